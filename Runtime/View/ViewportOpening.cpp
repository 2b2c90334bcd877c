/*
 * Clamps the window centre on each map axis independently, so one axis may fall back to the middle
 * while the other follows the core.
 */
#include "View/ViewportOpening.h"

#include <cmath>
#include <limits>

namespace Duskvane::View
{

double ViewportOpening::Clamp(double core, double mapM, double visibleM) noexcept
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The negated test also catches NaN.
    if (!(mapM > 0.0) || mapM == infinity)
    {
        return core;
    }
    if (!(visibleM > 0.0) || !std::isfinite(core) || visibleM == infinity || mapM <= visibleM)
    {
        return mapM / 2.0;
    }
    // A 10 m map and a 4 m window allow centres from 2 to 8: core 1 gives 2, core 9 gives 8.
    const double lo = visibleM / 2.0;
    const double hi = mapM - visibleM / 2.0;
    return core < lo ? lo : (core > hi ? hi : core);
}

void ViewportOpening::Centre(double coreX, double coreZ, double mapWidthM, double mapDepthM, double visibleWidthM,
                             double visibleDepthM, double& x, double& z) noexcept
{
    x = Clamp(coreX, mapWidthM, visibleWidthM);
    z = Clamp(coreZ, mapDepthM, visibleDepthM);
}

} // namespace Duskvane::View
