/*
 * Converts points between map metres, map fractions and window-local metres, and computes how a
 * ping grows and fades. Fit comes first: it picks one scale for both axes, and the conversions
 * take the RadarFit it returns. Bad input is answered with zeros, false or the end state of a ping
 * instead of an exception. There is no stored state, so results depend on the arguments alone.
 */
#include "Interaction/Deck/RadarMath.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// An inset is taken from both sides, so this limit leaves at least a tenth of the smaller side and
// the scale stays above 0.
constexpr double MaxInsetShare = 0.45;
// Rounding can put a point on the map's edge slightly outside after a conversion; this margin
// still counts it as inside.
constexpr double MapSlack = 1e-9;

} // namespace

bool RadarMath::IsFinite(double v) noexcept
{
    return std::isfinite(v);
}

bool RadarMath::Positive(double v) noexcept
{
    // NaN fails the first comparison, so it needs no test of its own.
    return v > 0.0 && !std::isinf(v);
}

double RadarMath::Finite(double v) noexcept
{
    return std::isfinite(v) ? v : 0.0;
}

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
    // The smaller ratio lets both axes fit. A 120 x 100 map in a 0.096 x 0.055 window gives 0.0008
    // and 0.00055; the scale is 0.00055 and the picture 0.066 x 0.055.
    const double scale =
        std::min((windowWidth - 2.0 * inset) / mapWidthM, (windowDepth - 2.0 * inset) / mapDepthM);
    return RadarFit(mapWidthM, mapDepthM, windowWidth, windowDepth, scale);
}

RadarFit RadarMath::FitRadar(double mapWidthM, double mapDepthM) noexcept
{
    return Fit(mapWidthM, mapDepthM, RadarWindowWidthM, RadarWindowDepthM, 0.0);
}

namespace
{

bool Refuse(double& a, double& b) noexcept
{
    a = 0.0;
    b = 0.0;
    return false;
}

} // namespace

bool RadarMath::MapToUv(const RadarFit& fit, double x, double z, double& u, double& v) noexcept
{
    // Written as a negated comparison so that a NaN scale is refused too. For a result of Fit, a
    // positive scale also means positive map sizes, which makes the divisions below valid.
    if (!(fit.Scale > 0.0) || !IsFinite(x) || !IsFinite(z))
    {
        return Refuse(u, v);
    }
    u = x / fit.MapWidthM;
    v = z / fit.MapDepthM;
    return true;
}

bool RadarMath::UvToMap(const RadarFit& fit, double u, double v, double& x, double& z) noexcept
{
    if (!(fit.Scale > 0.0) || !IsFinite(u) || !IsFinite(v))
    {
        return Refuse(x, z);
    }
    // Fractions outside 0..1 are not limited here and give points beyond the map.
    x = fit.MapWidthM * u;
    z = fit.MapDepthM * v;
    return true;
}

bool RadarMath::MapToLocal(const RadarFit& fit, double x, double z, double& localX, double& localZ) noexcept
{
    if (!(fit.Scale > 0.0) || !IsFinite(x) || !IsFinite(z))
    {
        return Refuse(localX, localZ);
    }
    // Local coordinates start at the window's centre, so half the picture is subtracted. With a
    // scale of 0.00055 and a 120 m wide map, x = 60 gives 0.033 - 0.033 = 0.
    localX = fit.Scale * x - fit.ContentWidth / 2.0;
    localZ = fit.Scale * z - fit.ContentDepth / 2.0;
    return true;
}

bool RadarMath::LocalToMap(const RadarFit& fit, double localX, double localZ, double& x, double& z) noexcept
{
    if (!(fit.Scale > 0.0) || !IsFinite(localX) || !IsFinite(localZ))
    {
        return Refuse(x, z);
    }
    x = (fit.ContentWidth / 2.0 + localX) / fit.Scale;
    z = (fit.ContentDepth / 2.0 + localZ) / fit.Scale;
    // Must be tested before the clamping below, after which any point would pass. On the same 120
    // m map a local x of 0.04 gives about 132.7, so the result is false and x becomes 120.
    const bool inside =
        x >= -MapSlack && x <= fit.MapWidthM + MapSlack && z >= -MapSlack && z <= fit.MapDepthM + MapSlack;
    x = Clamp(x, 0.0, fit.MapWidthM);
    z = Clamp(z, 0.0, fit.MapDepthM);
    return inside;
}

bool RadarMath::InWindow(const RadarFit& fit, double localX, double localZ) noexcept
{
    return IsFinite(localX) && IsFinite(localZ) && std::fabs(localX) <= fit.WindowWidth / 2.0 &&
           std::fabs(localZ) <= fit.WindowDepth / 2.0;
}

void RadarMath::ClampToMap(const RadarFit& fit, double& x, double& z) noexcept
{
    // The inner max keeps the upper limit from falling below 0 when the fit holds a negative size.
    x = IsFinite(x) ? Clamp(x, 0.0, std::max(0.0, fit.MapWidthM)) : 0.0;
    z = IsFinite(z) ? Clamp(z, 0.0, std::max(0.0, fit.MapDepthM)) : 0.0;
}

bool RadarMath::ClipRectToUv(double mapWidthM, double mapDepthM, double x0, double z0, double x1, double z1,
                             double& u0, double& v0, double& u1, double& v1) noexcept
{
    u0 = v0 = u1 = v1 = 0.0;
    if (!Positive(mapWidthM) || !Positive(mapDepthM) || !IsFinite(x0) || !IsFinite(z0) || !IsFinite(x1) ||
        !IsFinite(z1))
    {
        return false;
    }
    // Sorting the corners and cutting at the edges happen together: on a 100 m wide map, x from
    // 120 to 80 becomes 80 to 100, or fractions 0.8 to 1.
    const double ua = std::max(0.0, std::min(x0, x1));
    const double ub = std::min(mapWidthM, std::max(x0, x1));
    const double va = std::max(0.0, std::min(z0, z1));
    const double vb = std::min(mapDepthM, std::max(z0, z1));
    // A rectangle without area on the map, including one that only touches the edge, is refused
    // with the outputs still 0.
    if (!(ua < ub) || !(va < vb))
    {
        return false;
    }
    u0 = ua / mapWidthM;
    u1 = ub / mapWidthM;
    v0 = va / mapDepthM;
    v1 = vb / mapDepthM;
    return true;
}

double RadarMath::PingAge01(double ageSeconds) noexcept
{
    return IsFinite(ageSeconds) ? Clamp(ageSeconds / PingDurationS, 0.0, 1.0) : 1.0;
}

double RadarMath::PingRadius(double age01) noexcept
{
    const double a = IsFinite(age01) ? Clamp(age01, 0.0, 1.0) : 1.0;
    const double rest = 1.0 - a;
    // The cubic makes the ring grow fast at first and slow down later. At half its life the growth
    // is 1 - 0.125 = 0.875, so the radius is 0.03 + 0.17 * 0.875 = 0.17875.
    return PingStartRadius + (PingEndRadius - PingStartRadius) * (1.0 - rest * rest * rest);
}

double RadarMath::PingAlpha(double age01) noexcept
{
    if (!IsFinite(age01) || age01 >= 1.0)
    {
        return 0.0;
    }
    const double a = std::max(0.0, age01);
    const double t = 1.0 - a;
    const double fadeIn = a < PingFadeIn ? a / PingFadeIn : 1.0;
    // A smooth fall over the remaining life, multiplied by a short linear rise. At age 0.5 the
    // opacity is 0.5; at age 0 it is 0, because the rise has not begun.
    return t * t * (3.0 - 2.0 * t) * fadeIn;
}

} // namespace Duskvane::Interaction
