#pragma once
// The two-state view of the smaller product: the board flat on the table (Surface) or raised
// as miniatures (Raised), and the two moves between them. Stored in one byte.

#include <cstdint>
#include <string>

namespace Duskvane::View
{

enum class ViewState : uint8_t
{
    Surface = 0,
    ToRaised = 1,
    Raised = 2,
    ToSurface = 3,
};

// The member's name, or the decimal value for anything else.
std::string ToString(ViewState value);

} // namespace Duskvane::View
