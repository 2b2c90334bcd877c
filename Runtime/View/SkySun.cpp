/*
 * Turns the table's forward direction into a sun azimuth, and an azimuth into the panorama's yaw
 * or a unit vector.
 */
#include "View/SkySun.h"

#include <cmath>
#include <numbers>

namespace Duskvane::View
{

double SkySun::SunAzimuthDeg(double forwardX, double forwardZ) noexcept
{
    // With signed zeros atan2 could answer 180 degrees, so a zero direction is caught first and
    // reads as +z.
    if (forwardX == 0.0 && forwardZ == 0.0)
    {
        return BearingFromTableDeg;
    }
    return std::atan2(forwardX, forwardZ) * 180.0 / std::numbers::pi + BearingFromTableDeg;
}

double SkySun::PanoYawTurns(double sunAzimuthDeg) noexcept
{
    // Azimuth 33.5 gives -0.0931 + 0.0088 = -0.0843, which wraps to 0.9157.
    const double turns = -sunAzimuthDeg / 360.0 + (PanoSunU - 0.5);
    double fraction = turns - std::floor(turns);
    // Rounding can land a tiny negative value exactly on 1.
    if (fraction >= 1.0)
    {
        fraction = 0.0;
    }
    return fraction;
}

void SkySun::Direction(double sunAzimuthDeg, double& x, double& y, double& z) noexcept
{
    const double a = sunAzimuthDeg * std::numbers::pi / 180.0;
    x = std::sin(a) * CosElevation;
    y = SinElevation;
    z = std::cos(a) * CosElevation;
}

} // namespace Duskvane::View
