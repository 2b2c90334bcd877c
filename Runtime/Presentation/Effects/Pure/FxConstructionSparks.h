#pragma once
// The timeline of the welding sparks over a building site: a burst every 0.3 s from a seeded
// point on the site, four streaks per burst thrown up and falling back, each drawn from its
// head to where it was 0.035 s earlier.

#include "Presentation/Effects/Pure/FxVec3.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class FxConstructionSparks
{
public:
    // --- Tuning (seconds, counts and model millimetres) ---------------------------------------
    static constexpr float BurstIntervalSeconds = 0.3f;
    static constexpr float StreakSeconds = 0.22f;
    static constexpr float TrailSeconds = 0.035f;
    static constexpr int32_t StreaksPerBurst = 4;
    static constexpr float SpeedMmPerSecond = 55.0f;
    static constexpr float GravityMm = 300.0f;
    static constexpr float WidthMm = 0.5f;

    // --- Pose ------------------------------------------------------------------------------
    // Streak k (0..3) at clock time; visible during the first 0.22 s of each burst. footprint
    // is the site's size and cutHeight how high it stands so far.
    static bool Streak(int32_t k, float time, uint32_t seed, const FxVec3& baseCentre, float footprint,
                       float cutHeight, float u, FxVec3& head, FxVec3& tail, float& width,
                       float& heat) noexcept;
};

} // namespace Duskvane::Presentation
