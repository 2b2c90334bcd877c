#pragma once
// The timeline of a missile or rocket: a short Bezier arc from the launcher to the target, the
// body that flies it (slow off the rail, fast at the end), its exhaust glow and the trail of
// smoke puffs it leaves behind. Pure functions of the spawn inputs, seed and age; a function
// that reports visibility zeroes its outputs first and leaves them zero when it returns false.

#include "Presentation/Effects/Pure/FxBezier3.h"
#include "Presentation/Effects/Pure/FxVec3.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class FxMissile
{
public:
    // --- Tuning (seconds, shares, and model millimetres scaled by u) ------------------------
    static constexpr float MaxFlightSeconds = 0.35f;
    static constexpr float MinFlightSeconds = 0.1f;
    static constexpr float SpeedMmPerSecond = 700.0f;
    static constexpr float ArcShare = 0.16f;
    static constexpr float MaxArcMm = 12.0f;
    static constexpr float SwayShare = 0.08f;
    static constexpr float NozzleBackMm = 3.6f;
    static constexpr float PuffIntervalSeconds = 0.03f;
    static constexpr int32_t MaxTrailPuffs = 12;
    static constexpr float PuffSeconds = 0.75f;
    static constexpr float PuffStartMm = 1.0f;
    static constexpr float PuffEndMm = 2.8f;
    static constexpr float PuffRiseMmPerSecond = 5.0f;
    static constexpr float ExhaustMm = 2.4f;
    static constexpr float RocketArcShare = 0.45f;
    static constexpr float RocketMaxArcMm = 50.0f;

    // --- Flight and trail timing -------------------------------------------------------------
    // The straight-line distance at 700 mm a second, clamped to 0.1 .. 0.35 s.
    static float FlightSeconds(const FxVec3& from, const FxVec3& to, float u) noexcept;
    // When the hit effects start: the flight clamped to 0 .. 0.35 s.
    static float HitDelay(float flight) noexcept;
    // Time between two trail puffs: flight / 12, at least 0.03 s (also for a NaN flight).
    static float PuffInterval(float flight) noexcept;
    // 1 .. 12 puffs, one per interval of the flight.
    static int32_t TrailPuffCount(float flight) noexcept;
    // The last puff's birth plus a puff's life.
    static float LifeSeconds(float flight) noexcept;

    // --- Path ------------------------------------------------------------------------------
    // A missile's arc, lifted and swayed by the seed.
    static FxBezier3 Arc(const FxVec3& from, const FxVec3& to, uint32_t seed, float u) noexcept;
    static FxBezier3 Arc(const FxVec3& from, const FxVec3& to, uint32_t seed, float u, float arcShare,
                         float maxArcMm) noexcept;
    // A rocket's higher arc.
    static FxBezier3 RocketArc(const FxVec3& from, const FxVec3& to, uint32_t seed, float u) noexcept;
    // The curve parameter at flight share t (clamped): accelerating from 0.55 to 1.45 of the
    // mean speed.
    static float PathAt(float t) noexcept;

    // --- Poses -----------------------------------------------------------------------------
    // Visible while 0 <= age < flight.
    static bool Body(const FxBezier3& arc, float age, float flight, FxVec3& position,
                     FxVec3& forward) noexcept;
    // The glow behind the nozzle, flickering at 60 Hz; visible with the body.
    static bool Exhaust(const FxBezier3& arc, float age, float flight, uint32_t seed, float u,
                        FxVec3& position, float& size) noexcept;
    // Puff k of the trail, born at the nozzle at k intervals into the flight, rising and
    // growing for 0.75 s.
    static bool TrailPuff(const FxBezier3& arc, int32_t k, float age, float flight, uint32_t seed, float u,
                          FxVec3& position, float& size, int32_t& frame) noexcept;
};

} // namespace Duskvane::Presentation
