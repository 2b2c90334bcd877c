/*
 * Turns a dive amount into a fog density, and a density into a hidden share or a cull distance; no
 * fog means density 0 and an infinite cull distance.
 */
#include "View/ViewFog.h"

#include "View/DivePose.h"

#include <cmath>
#include <limits>

namespace Duskvane::View
{

double ViewFog::Amount(double density, double distanceM) noexcept
{
    if (!(density > 0.0) || !(distanceM > 0.0) || std::isinf(density))
    {
        return 0.0;
    }
    if (std::isinf(distanceM))
    {
        return 1.0;
    }
    return 1.0 - std::exp(-density * distanceM);
}

double ViewFog::DensityAt(double peakDensity, double d) noexcept
{
    if (!(peakDensity > 0.0) || std::isinf(peakDensity) || !(d > 0.0))
    {
        return 0.0;
    }
    return peakDensity * DivePose::Curves(d, DiveStyle::Swoop).Fog;
}

float ViewFog::CullDistanceWorldM(double density) noexcept
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (!(density > 0.0))
    {
        return infinity;
    }
    // -ln(1 - CullAmount).
    const double distance = 4.605170185988091 / density;
    // A tiny density can push the quotient past the float range, so it is caught before the
    // narrowing cast.
    if (!(distance < static_cast<double>(std::numeric_limits<float>::max())))
    {
        return infinity;
    }
    return static_cast<float>(distance);
}

} // namespace Duskvane::View
