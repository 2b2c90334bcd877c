#include "Interaction/Deck/RadarMath.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

constexpr double MaxInsetShare = 0.45;

bool Positive(double value) noexcept
{
    return value > 0.0 && !std::isinf(value);
}

double Finite(double value) noexcept
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

RadarFit RadarMath::Fit(double mapWidthM, double mapDepthM, double windowWidth, double windowDepth,
                        double insetM) noexcept
{
    if (!Positive(mapWidthM) || !Positive(mapDepthM) || !Positive(windowWidth) || !Positive(windowDepth))
    {
        return RadarFit(Finite(mapWidthM), Finite(mapDepthM), Finite(windowWidth), Finite(windowDepth), 0.0);
    }
    double inset = 0.0;
    if (Positive(insetM))
    {
        inset = std::min(insetM, MaxInsetShare * std::min(windowWidth, windowDepth));
    }
    const double scale =
        std::min((windowWidth - 2.0 * inset) / mapWidthM, (windowDepth - 2.0 * inset) / mapDepthM);
    return RadarFit(mapWidthM, mapDepthM, windowWidth, windowDepth, scale);
}

} // namespace Duskvane::Interaction
