#pragma once
// Which of the player's hands a tracked hand or an aim device belongs to.

#include <cstdint>
#include <string>

namespace Duskvane::Platform
{

enum class XRHand : uint8_t
{
    Left = 0,
    Right = 1,
};
constexpr int XRHandCount = 2;

// "Left", "Right"; the decimal number for a value outside the list.
std::string ToString(XRHand hand);

} // namespace Duskvane::Platform
