#pragma once
// How long a projectile flies: from the simulation's own launch and landing ticks when it has
// them, else from the distance at each kind's speed.

#include "Presentation/Effects/Pure/FxWeaponKind.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class FxImpactTiming
{
public:
    // --- Tuning (seconds and model millimetres a second) ---------------------------------------
    static constexpr float RocketMinSeconds = 0.9f;
    static constexpr float RocketMaxSeconds = 1.3f;
    static constexpr float RocketSpeedMmPerSecond = 420.0f;
    static constexpr float ShellMinSeconds = 0.8f;
    static constexpr float ShellMaxSeconds = 1.3f;
    static constexpr float ShellSpeedMmPerSecond = 520.0f;
    static constexpr float MissileMinSeconds = 0.1f;
    static constexpr float MissileMaxSeconds = 0.35f;
    static constexpr float MissileSpeedMmPerSecond = 700.0f;
    // When true, the impact of a shot matched to a queued shell waits for the simulation's own
    // impact event; when false it is spawned together with the shell.
    static constexpr bool FromImpactEvents = true;

    // --- Flight times ------------------------------------------------------------------------
    // (landTick - launchTick) / ticksPerSecond; 0 unless the landing is later and the rate
    // positive.
    static float SecondsBetween(int32_t launchTick, int32_t landTick, int32_t ticksPerSecond) noexcept;
    // The projectile kinds' flight over a distance (a negative or NaN distance counts as 0),
    // clamped to each kind's range; 0 for the direct shots.
    static float FlightSeconds(FxWeaponKind kind, float distanceMm) noexcept;
};

} // namespace Duskvane::Presentation
