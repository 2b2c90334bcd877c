#pragma once
// The three views of the battle: SCREEN, the flat chart on the table; HOLO, the battle risen
// out of it; DIVE, the player standing inside it. Stored in one byte; values past Dive occur
// and are read as Screen wherever a view is chosen.

#include <cstdint>
#include <string>

namespace Duskvane::View
{

enum class ViewTarget : uint8_t
{
    Screen = 0,
    Holo = 1,
    Dive = 2,
};
constexpr int ViewTargetCount = 3;
constexpr bool IsDefined(ViewTarget value) noexcept
{
    return static_cast<int>(value) < ViewTargetCount;
}

// The view's lambda: 0 SCREEN, 1 HOLO, 2 DIVE; any other value counts as Screen.
constexpr double LambdaOf(ViewTarget value) noexcept
{
    return IsDefined(value) ? static_cast<double>(static_cast<int>(value)) : 0.0;
}
// The value itself when it is a member, else Screen.
constexpr ViewTarget Sanitize(ViewTarget value) noexcept
{
    return IsDefined(value) ? value : ViewTarget::Screen;
}

// The member's name, or the decimal value for anything else.
std::string ToString(ViewTarget value);

} // namespace Duskvane::View
