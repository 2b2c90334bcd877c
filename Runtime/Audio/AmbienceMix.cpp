/*
 * Turns a view amount into two bed levels, with SmoothStep shaping the crossfade; at lambda 1.5
 * both come out at about 0.707.
 */
#include "Audio/AmbienceMix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Duskvane::Audio
{

void AmbienceMix::ForView(double lambda, float& sea, float& wide) noexcept
{
    // std::clamp lets NaN through, so it has to be replaced before the clamps below.
    if (std::isnan(lambda))
    {
        lambda = 1.0;
    }
    const double level = ScreenSeaLevel + (1.0 - ScreenSeaLevel) * std::clamp(lambda, 0.0, 1.0);
    const double c = SmoothStep(CrossfadeStart, CrossfadeEnd, std::clamp(lambda - 1.0, 0.0, 1.0));
    if (c <= 0.0)
    {
        sea = static_cast<float>(level);
        wide = 0.0f;
        return;
    }
    // Written out because cos(pi / 2) comes out slightly above zero in floating point, and
    // AmbiencePlayer stops a bed only at zero.
    if (c >= 1.0)
    {
        sea = 0.0f;
        wide = 1.0f;
        return;
    }
    const double angle = c * std::numbers::pi / 2.0;
    sea = static_cast<float>(level * std::cos(angle));
    wide = static_cast<float>(std::sin(angle));
}

double AmbienceMix::SmoothStep(double e0, double e1, double x) noexcept
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace Duskvane::Audio
