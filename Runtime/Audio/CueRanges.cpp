/*
 * Interpolates a voice's minimum and maximum distance separately, then repairs the pair so that
 * the maximum stays above the minimum.
 */
#include "Audio/CueRanges.h"

#include <cmath>

namespace Duskvane::Audio
{

float CueRanges::Geometric(float a, float b, float t) noexcept
{
    if (a > 0.0f && b > 0.0f)
    {
        // Equal steps of t multiply by equal factors: 0.6 to 15 at t = 0.5 gives 3, not the linear
        // 7.8.
        const double ratio = static_cast<double>(b) / static_cast<double>(a);
        return static_cast<float>(static_cast<double>(a) * std::pow(ratio, static_cast<double>(t)));
    }
    return a + (b - a) * t;
}

void CueRanges::Blend(float baseMin, float baseMax, float diveMin, float diveMax, float t, float& min,
                      float& max) noexcept
{
    if (!(t > 0.0f))
    {
        min = baseMin;
        max = baseMax;
    }
    else if (t >= 1.0f)
    {
        min = diveMin;
        max = diveMax;
    }
    else
    {
        min = Geometric(baseMin, diveMin, t);
        max = Geometric(baseMax, diveMax, t);
    }
    // The negated comparison also catches NaN; the minimum is repaired first because the maximum
    // is measured from it.
    if (!(min > 0.0f) || std::isinf(min))
    {
        min = baseMin > 0.0f && !std::isinf(baseMin) ? baseMin : 1.0f;
    }
    if (!(max >= min + MinSpan) || std::isinf(max))
    {
        max = min + MinSpan;
    }
}

} // namespace Duskvane::Audio
