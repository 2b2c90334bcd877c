#pragma once
// Lengths in the layout error texts: millimetres with at most one decimal.

#include <string>

namespace Duskvane::Interaction
{

// Metres x 1000 rounded to one decimal place, halves to even, in the shortest invariant decimal
// form, then " mm" (0.261 -> "261 mm", 0.3315 -> "331.5 mm").
std::string MillimetreText(double metres);

} // namespace Duskvane::Interaction
