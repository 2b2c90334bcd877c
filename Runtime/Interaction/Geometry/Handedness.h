#pragma once
// Which hand a sample, pose or touch belongs to. The value indexes every per-hand array, so
// code that indexes by it checks IsDefined first: values other than Left and Right do arrive.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class Handedness : uint8_t
{
    Left = 0,
    Right = 1,
};
constexpr int HandednessCount = 2;
constexpr bool IsDefined(Handedness value) noexcept
{
    return static_cast<int>(value) < HandednessCount;
}

// The other hand of Left or Right.
constexpr Handedness Other(Handedness hand) noexcept
{
    return hand == Handedness::Left ? Handedness::Right : Handedness::Left;
}

// "Left", "Right", or the decimal value for anything else.
std::string ToString(Handedness value);

} // namespace Duskvane::Interaction
