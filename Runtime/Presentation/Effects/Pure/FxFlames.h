#pragma once
// The timeline of the flames on a wreck's or structure's roof anchors: more anchors catch fire
// as the health falls below half, and each flame grows in after its anchor ignites, then
// flickers.

#include <cstdint>

namespace Duskvane::Presentation
{

class FxFlames
{
public:
    // --- Tuning (health share, seconds, model millimetres and shares) -------------------------
    static constexpr float BurnBelowHp = 0.5f;
    static constexpr float IgniteSeconds = 0.4f;
    static constexpr float HeightMm = 7.0f;
    static constexpr float WidthShare = 0.5f;

    // --- Anchors and poses -------------------------------------------------------------------
    // How many of anchorCount anchors burn at a health share: 0 at half health or above (and
    // for NaN), then at least one, all of them at zero health.
    static int32_t ActiveAnchors(float hpFraction, int32_t anchorCount) noexcept;
    // The flame on one anchor at clock time, burning seconds after the anchor caught fire.
    static bool Flame(int32_t anchor, int32_t anchorCount, float hpFraction, float time, float burning,
                      uint32_t seed, float u, float& height, float& width, int32_t& frame) noexcept;
};

} // namespace Duskvane::Presentation
