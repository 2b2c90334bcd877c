#pragma once
// The per-unit record of the motion integrator: last position and heading, smoothed velocity,
// acceleration and turn rate, the sprung pitch and roll, and the distance travelled. Positions
// in model millimetres, heading in radians, pitch and roll in degrees.

#include <cmath>

namespace Duskvane::Presentation
{

struct UnitMotionState
{
    bool Valid = false;
    float X = 0.0f;
    float Z = 0.0f;
    float Facing = 0.0f;
    float VelX = 0.0f;
    float VelZ = 0.0f;
    float AccelForward = 0.0f;
    float AccelLeft = 0.0f;
    float TurnRate = 0.0f;
    float Pitch = 0.0f;
    float PitchVelocity = 0.0f;
    float Roll = 0.0f;
    float RollVelocity = 0.0f;
    float TreadMm = 0.0f;

    float SpeedMm() const noexcept { return std::sqrt(VelX * VelX + VelZ * VelZ); }
};

} // namespace Duskvane::Presentation
