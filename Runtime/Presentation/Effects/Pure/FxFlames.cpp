/*
 * Turns health into a number of burning anchors and a flame size, both through the same severity
 * value. Flame asks ActiveAnchors whether its index is lit, so anchors catch fire in index order.
 */
#include "Presentation/Effects/Pure/FxFlames.h"

#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

// 0 at half health, 1 at none.
float Severity(float hpFraction) noexcept
{
    // The factor 2 stretches the half-health range to 0..1: health 0.25 gives 0.5. It must follow
    // BurnBelowHp.
    return FxMath::Clamp01((FxFlames::BurnBelowHp - hpFraction) * 2.0f);
}

} // namespace

int32_t FxFlames::ActiveAnchors(float hpFraction, int32_t anchorCount) noexcept
{
    if (!(hpFraction < BurnBelowHp) || anchorCount <= 0)
        return 0;
    // The small offset keeps rounding from lighting an extra anchor: 0.5 * 4 stays at 2.
    const float n = std::ceil(Severity(hpFraction) * static_cast<float>(anchorCount) - 0.0001f);
    const int32_t lit = FxMath::TruncateToInt(n);
    if (lit <= 0)
        return 1;
    return std::min(lit, anchorCount);
}

bool FxFlames::Flame(int32_t anchor, int32_t anchorCount, float hpFraction, float time, float burning,
                     uint32_t seed, float u, float& height, float& width, int32_t& frame) noexcept
{
    height = 0.0f;
    width = 0.0f;
    frame = 0;
    if (anchor < 0 || !(burning >= 0.0f) || anchor >= ActiveAnchors(hpFraction, anchorCount))
        return false;
    const float phase = FxRandom::Value(seed, anchor);
    // The two sines keep the factor between 0.76 and 1.0.
    const float flicker = 0.88f + 0.08f * std::sin(9.1f * time + FxMath::TwoPi * phase) +
                          0.04f * std::sin(23.7f * time + 5.0f * phase);
    const float h = flicker * (HeightMm * u) * (0.7f + 0.6f * Severity(hpFraction)) *
                    FxMath::Smoothstep(burning / IgniteSeconds);
    if (!(h > 0.0f))
        return false;
    height = h;
    width = WidthShare * h;
    // The anchor's phase shifts the flipbook so that neighbouring flames need not play in step.
    frame = FxSequences::FrameAt(FxSequence::Flames, time + phase);
    return true;
}

} // namespace Duskvane::Presentation
