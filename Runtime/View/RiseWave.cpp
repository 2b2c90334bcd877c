/*
 * Shapes a soft front that crosses the window as the rise goes from 0 to 1. V01 turns a board
 * depth into a place q, S gives the wave there and SlopeV01 its slope; those two must keep the
 * same formula for t or shape and slope disagree. Nothing is stored between calls.
 */
#include "View/RiseWave.h"

#include <cmath>
#include <limits>

namespace Duskvane::View
{
namespace
{

double Clamp01(double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

} // namespace

double RiseWave::Width(double width) noexcept
{
    return (width > 0.0 && width != std::numeric_limits<double>::infinity()) ? width : DefaultWidth;
}

double RiseWave::Saturate(double v) noexcept
{
    if (std::isnan(v))
    {
        return v;
    }
    return Clamp01(v);
}

double RiseWave::S(double rise, double q, double width) noexcept
{
    if (std::isnan(rise) || std::isnan(q))
    {
        return 0.0;
    }
    const double w = Width(width);
    // The factor w + 1 lets the front clear the far edge: at rise 1 and q 1, t is (w + 1 - 1) / w
    // = 1. With w 0.35 and both rise and q 0.5, t is 0.175 / 0.35 = 0.5.
    const double t = ((w + 1.0) * Clamp01(rise) - Clamp01(q)) / w;
    if (!(t > 0.0))
    {
        return 0.0;
    }
    if (t >= 1.0)
    {
        return 1.0;
    }
    return t * t * (3.0 - 2.0 * t);
}

double RiseWave::SlopeV01(double rise, double q, double width) noexcept
{
    if (std::isnan(rise) || !(q > 0.0 && q < 1.0))
    {
        return 0.0;
    }
    const double w = Width(width);
    const double t = ((w + 1.0) * Clamp01(rise) - q) / w;
    if (!(t > 0.0 && t < 1.0))
    {
        return 0.0;
    }
    // Chain rule: 6t(1 - t) times dt/dq = -1 / w, about -4.29 at t 0.5 and w 0.35.
    return -6.0 * t * (1.0 - t) / w;
}

double RiseWave::V01(double boardZ, double windowMinZ, double windowMaxZ) noexcept
{
    const double depth = std::fmax(windowMaxZ - windowMinZ, MinSweepDepth);
    const double q = (boardZ - windowMinZ) / depth;
    if (std::isnan(q))
    {
        return 0.0;
    }
    return Clamp01(q);
}

double RiseWave::MaxVertexSpacing(double sweepDepth, double width) noexcept
{
    if (!(sweepDepth > 0.0) || sweepDepth == std::numeric_limits<double>::infinity())
    {
        return 0.0;
    }
    return Width(width) * sweepDepth * 0.125;
}

double RiseWave::ScanStrength(double rise) noexcept
{
    if (!(rise > 0.0))
    {
        return 0.0;
    }
    const double r = rise > 1.0 ? 1.0 : rise;
    return 4.0 * r * (1.0 - r);
}

} // namespace Duskvane::View
