#pragma once
// The handedness a table frame is required to have. A frame built from points does not fix
// its own handedness, so the calibration states which one it accepts.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class AxisConvention : uint8_t
{
    Any = 0,
    EngineLeftHanded = 1, // left-handed axes, as the engine's Y-up world
    RightHanded = 2,
};
constexpr int AxisConventionCount = 3;
constexpr bool IsDefined(AxisConvention value) noexcept
{
    return static_cast<int>(value) < AxisConventionCount;
}

// The member's name, or the decimal value for anything else.
std::string ToString(AxisConvention value);

} // namespace Duskvane::Interaction
