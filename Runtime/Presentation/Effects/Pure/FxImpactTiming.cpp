/*
 * Gives flight times in seconds, either from a pair of ticks or from a weapon kind and distance.
 */
#include "Presentation/Effects/Pure/FxImpactTiming.h"

#include "Presentation/Effects/Pure/FxMath.h"

namespace Duskvane::Presentation
{

float FxImpactTiming::SecondsBetween(int32_t launchTick, int32_t landTick, int32_t ticksPerSecond) noexcept
{
    // Equal or reversed ticks, or a rate of 0 or less, give 0 instead of a negative time or a
    // division by zero.
    if (!(launchTick < landTick) || ticksPerSecond <= 0)
        return 0.0f;
    // Widened: the tick difference can pass 32 bits for ticks of opposite signs.
    const int64_t ticks = static_cast<int64_t>(landTick) - static_cast<int64_t>(launchTick);
    return static_cast<float>(ticks) / static_cast<float>(ticksPerSecond);
}

float FxImpactTiming::FlightSeconds(FxWeaponKind kind, float distanceMm) noexcept
{
    // A negative or NaN distance counts as 0, so the clamps below return the kind's minimum time.
    const float d = distanceMm > 0.0f ? distanceMm : 0.0f;
    switch (kind)
    {
    case FxWeaponKind::Shell:
        return FxMath::Clamp(d / ShellSpeedMmPerSecond, ShellMinSeconds, ShellMaxSeconds);
    case FxWeaponKind::Rocket:
        return FxMath::Clamp(d / RocketSpeedMmPerSecond, RocketMinSeconds, RocketMaxSeconds);
    case FxWeaponKind::Missile:
        return FxMath::Clamp(d / MissileSpeedMmPerSecond, MissileMinSeconds, MissileMaxSeconds);
    default:
        return 0.0f;
    }
}

} // namespace Duskvane::Presentation
