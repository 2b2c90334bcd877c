/*
 * Turns one unit's displayed movement into body tilt. Step derives velocity from the change in
 * position, acceleration from the change in smoothed velocity, then feeds clamped tilt targets to
 * two springs. All memory is in the caller's UnitMotionState, so each unit needs its own, passed
 * to Step once per frame.
 */
#include "Presentation/Pieces/UnitMotion.h"

#include "Presentation/PresentationMath.h"

#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

constexpr double Rad2DegD = 57.29577951308232;

} // namespace

void UnitMotion::Reset(UnitMotionState& state, float xMm, float zMm, float facing) noexcept
{
    state = UnitMotionState{};
    state.Valid = true;
    state.X = xMm;
    state.Z = zMm;
    state.Facing = facing;
}

void UnitMotion::Step(UnitMotionState& s, float x, float z, float facing, float slopePitchDeg, float slopeRollDeg,
                      bool hover, float dt) noexcept
{
    if (!s.Valid)
    {
        Reset(s, x, z, facing);
        return;
    }
    // A skipped frame leaves the state untouched, so the next valid step measures movement from
    // the older position.
    if (!(dt > 0.0f) || std::isinf(dt))
    {
        return;
    }
    const float dx = x - s.X;
    const float dz = z - s.Z;
    const float distanceSquared = dx * dx + dz * dz;
    // Written so that a NaN (a position that is not finite) restarts the state as a jump does.
    if (!(distanceSquared <= TeleportMm * TeleportMm))
    {
        Reset(s, x, z, facing);
        return;
    }

    // The exponential makes the smoothing independent of frame rate: a dt of 0.016 closes about
    // 12.5% of the gap.
    const float k = 1.0f - std::exp(-dt / VelocitySmoothing);
    const float oldVx = s.VelX;
    const float oldVz = s.VelZ;
    const float newVx = oldVx + (dx / dt - oldVx) * k;
    const float newVz = oldVz + (dz / dt - oldVz) * k;
    const float ax = (newVx - oldVx) / dt;
    const float az = (newVz - oldVz) / dt;

    // Without the wrap, a heading crossing the half-turn seam would read as almost a full turn in
    // one frame.
    const float turn = WrapRadians(facing - s.Facing);
    s.VelX = newVx;
    s.VelZ = newVz;
    s.Facing = facing;
    s.TurnRate += k * (turn / dt - s.TurnRate);

    s.X = x;
    s.Z = z;
    s.TreadMm += std::sqrt(distanceSquared);

    const auto c = static_cast<float>(std::cos(static_cast<double>(facing)));
    const auto sn = static_cast<float>(std::sin(static_cast<double>(facing)));
    const float forward = ax * c + az * sn;
    // Forward speed times turn rate is the sideways acceleration of a curve; it uses the turn rate
    // already updated above.
    const float sideways = (newVx * c + newVz * sn) * s.TurnRate;

    const float k2 = 1.0f - std::exp(-dt / AccelSmoothing);
    s.AccelForward += (forward - s.AccelForward) * k2;
    s.AccelLeft += (sideways - s.AccelLeft) * k2;

    const float pitchTarget = Clamp(PitchPerAccel * s.AccelForward + slopePitchDeg, -MaxPitchDeg, MaxPitchDeg);
    // The opposite signs make a hovering unit bank one way and a ground vehicle roll the other in
    // the same curve.
    const float rollTarget = hover ? Clamp(slopeRollDeg + BankPerAccel * s.AccelLeft, -MaxBankDeg, MaxBankDeg)
                                   : Clamp(slopeRollDeg - RollPerAccel * s.AccelLeft, -MaxRollDeg, MaxRollDeg);
    Spring(s.Pitch, s.PitchVelocity, pitchTarget, dt);
    Spring(s.Roll, s.RollVelocity, rollTarget, dt);
}

void UnitMotion::Spring(float& value, float& velocity, float target, float dt) noexcept
{
    // A dt of 1/60 gives 2 substeps. Beyond 32/120 s the count stays at 32 and each substep grows
    // instead.
    const float quotient = dt / MaxSubstep;
    int n = 1;
    if (std::isfinite(quotient))
    {
        const float steps = std::ceil(quotient);
        // Compared before the conversion so that no out-of-range float becomes an int.
        n = steps >= static_cast<float>(MaxSubsteps) ? MaxSubsteps : (steps > 1.0f ? static_cast<int>(steps) : 1);
    }
    const float h = dt / static_cast<float>(n);
    constexpr float stiffness = SpringOmega * SpringOmega;
    constexpr float damping = 2.0f * SpringDamping * SpringOmega;
    for (int i = 0; i < n; ++i)
    {
        // Velocity is updated first and the value uses the new one; the other order would add
        // energy to the spring.
        velocity += h * ((target - value) * stiffness - velocity * damping);
        value += h * velocity;
    }
    if (!std::isfinite(value) || !std::isfinite(velocity))
    {
        value = target;
        velocity = 0.0f;
    }
}

float UnitMotion::SlopeDeg(float riseMm, float runMm) noexcept
{
    // Also catches a NaN run. A rise of 10 over 100 gives about 5.7 degrees.
    if (!(runMm > 0.001f))
    {
        return 0.0f;
    }
    const double degrees = std::atan2(static_cast<double>(riseMm), static_cast<double>(runMm)) * Rad2DegD;
    return Clamp(static_cast<float>(degrees), -MaxPitchDeg, MaxPitchDeg);
}

float UnitMotion::WrapRadians(float a) noexcept
{
    // The same wrap as the board's angles.
    return PresentationMath::WrapAngle(a);
}

} // namespace Duskvane::Presentation
