#pragma once
// The timeline of a crater decal: it pops open in 0.08 s, lies at a seeded rotation and fades
// over the last 30 % of its life.

#include <cstdint>

namespace Duskvane::Presentation
{

class FxCrater
{
public:
    // --- Tuning (seconds and shares) ---------------------------------------------------------
    // A crater's life.
    static constexpr float Seconds = 6.0f;
    static constexpr float PopSeconds = 0.08f;
    static constexpr float FadeFrom = 0.7f;
    static constexpr float StartShare = 0.6f;

    // --- Pose ------------------------------------------------------------------------------
    static bool Decal(float age, float life, float radius, uint32_t seed, float& decalRadius, float& coverage,
                      float& rotation) noexcept;
};

} // namespace Duskvane::Presentation
