#pragma once
// How a renderer is drawn against the view window: with its own material (Inside), with the
// clipping variant (Boundary), or not at all (Outside). Stored in one byte.

#include <cstdint>
#include <string>

namespace Duskvane::View
{

enum class ViewCullState : uint8_t
{
    Inside = 0,
    Boundary = 1,
    Outside = 2,
};

// The member's name, or the decimal value for anything else.
std::string ToString(ViewCullState value);

} // namespace Duskvane::View
