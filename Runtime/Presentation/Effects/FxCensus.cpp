/*
 * Turns a position in the Names table into the counter of that name; the cases must keep the order
 * of Names, so that k = 3 reads Trail beside "trail".
 */
#include "Presentation/Effects/FxCensus.h"

namespace Duskvane::Presentation
{

int32_t FxCensus::CountAt(int32_t k) const noexcept
{
    switch (k)
    {
    case 0:
        return Flash;
    case 1:
        return Tracer;
    case 2:
        return Rocket;
    case 3:
        return Trail;
    case 4:
        return Shell;
    case 5:
        return Fireball;
    case 6:
        return Shockwave;
    case 7:
        return Debris;
    case 8:
        return Smoke;
    case 9:
        return Flames;
    case 10:
        return Wreck;
    case 11:
        return Scorch;
    default:
        return 0;
    }
}

} // namespace Duskvane::Presentation
