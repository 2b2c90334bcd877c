/*
 * Pure angle and recoil functions without state, used by TurretRig for its yaw and body offset.
 * Angles pass through WrapDeg, which keeps results comparable across the half-turn seam.
 */
#include "Presentation/Pieces/TurretRigMath.h"

#include <cmath>

namespace Duskvane::Presentation
{

float TurretRigMath::WrapDeg(float deg) noexcept
{
    if (!std::isfinite(deg))
    {
        return 0.0f;
    }
    // fmod keeps the sign of its input, so r lies between -360 and 360 and one correction is
    // enough: 270 becomes -90, and -180 becomes 180.
    const float r = std::fmod(deg, 360.0f);
    if (r > 180.0f)
    {
        return r - 360.0f;
    }
    if (r <= -180.0f)
    {
        return r + 360.0f;
    }
    return r;
}

float TurretRigMath::DeltaDeg(float fromDeg, float toDeg) noexcept
{
    const float difference = toDeg - fromDeg;
    return std::isfinite(difference) ? WrapDeg(difference) : 0.0f;
}

float TurretRigMath::Slew(float currentDeg, float targetDeg, float maxDegPerSecond, float dt) noexcept
{
    const float a = WrapDeg(currentDeg);
    const float b = WrapDeg(targetDeg);
    // From 170 to -170 the raw difference is -340, wrapped to 20, so the turn crosses the seam
    // instead of going back through 0.
    const float c = WrapDeg(b - a);
    const float step = std::isfinite(dt) && dt > 0.0f ? maxDegPerSecond * dt : 0.0f;
    if (std::fabs(c) <= step)
    {
        // Landing exactly on the target prevents overshoot and jitter.
        return b;
    }
    const float next = c > 0.0f ? a + step : a - step;
    return std::isfinite(next) ? WrapDeg(next) : 0.0f;
}

float TurretRigMath::YawTowardDeg(float dx, float dz) noexcept
{
    if (dx == 0.0f && dz == 0.0f)
    {
        return 0.0f;
    }
    // dz is negated because positive yaw turns towards -z: (0, -1) gives 90.
    const double degrees = std::atan2(-static_cast<double>(dz), static_cast<double>(dx)) * (180.0 / 3.14159265358979323846);
    const float yaw = WrapDeg(static_cast<float>(degrees));
    return std::isfinite(yaw) ? yaw : 0.0f;
}

float TurretRigMath::RecoilOffset(float t, float distance, float duration) noexcept
{
    // The negated comparisons also catch NaN.
    if (!(duration > 0.0f) || !(t >= 0.0f) || !(t < duration))
    {
        return 0.0f;
    }
    // With 0.08 s and a share of 0.15 the kick lasts 0.012 s; at 0.006 s u is 0.5 and the body is
    // at 0.75 of the distance.
    const float kick = duration * RecoilKickShare;
    if (t < kick)
    {
        const float u = t / kick;
        return distance * u * (2.0f - u);
    }
    const float s = (t - kick) / (duration - kick);
    return distance * (1.0f - s * s * (3.0f - 2.0f * s));
}

} // namespace Duskvane::Presentation
