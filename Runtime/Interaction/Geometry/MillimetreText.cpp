#include "Interaction/Geometry/MillimetreText.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

std::string MillimetreText(double metres)
{
    double tenths = metres * 1000.0 * 10.0;
    if (std::isfinite(tenths) && std::fabs(tenths) < 1e16)
    {
        // nearbyint rounds halves to even in the default rounding mode.
        tenths = std::nearbyint(tenths);
    }
    return General(tenths / 10.0) + " mm";
}

} // namespace Duskvane::Interaction
