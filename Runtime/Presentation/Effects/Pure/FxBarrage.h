#pragma once
// The timeline of a barrage: a warning flare that climbs and hovers over the target, then the
// shells that rain down on it on a slanted fall.

#include "Presentation/Effects/Pure/FxVec3.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class FxBarrage
{
public:
    // --- Tuning (seconds, shares and model millimetres) ----------------------------------------
    static constexpr float WarningSeconds = 2.0f;
    static constexpr float FlareRiseSeconds = 0.45f;
    static constexpr float FlareHeightMm = 40.0f;
    static constexpr float FlareDriftMmPerSecond = 6.0f;
    static constexpr float FlareMm = 4.5f;
    static constexpr float FlareFadeSeconds = 0.3f;
    static constexpr float RainFallSeconds = 0.6f;
    static constexpr float RainHeightMm = 90.0f;
    static constexpr float RainSlantShare = 0.35f;
    static constexpr float FlareSeconds = 2.3f;

    // --- Poses -----------------------------------------------------------------------------
    // The flare: full brightness through the warning, then fading for 0.3 s.
    static bool Flare(float age, uint32_t seed, const FxVec3& centre, float u, FxVec3& position, float& size,
                      float& intensity) noexcept;
    // One falling shell over its 0.6 s, landing on impact.
    static bool RainShell(float age, const FxVec3& impact, uint32_t seed, float u, FxVec3& position,
                          FxVec3& forward) noexcept;
};

} // namespace Duskvane::Presentation
