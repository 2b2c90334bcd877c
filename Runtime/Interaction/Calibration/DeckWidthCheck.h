#pragma once
// The question the clear-area fit asks of the command deck: can the full deck be laid out
// across this width (right hand, default deck tuning, at the table origin)? The answer chooses
// between the full and the compact deck. The deck layout installs its own answer through
// CalibrationSolver::SetDeckWidthCheck; until it does, the solver uses the narrowest width at
// which the default full deck lays out.

#include <functional>

namespace Duskvane::Interaction
{

using DeckWidthCheck = std::function<bool(double deckWidthM)>;

} // namespace Duskvane::Interaction
