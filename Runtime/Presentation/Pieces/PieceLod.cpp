/*
 * Picks the next mesh level from the current one and a measured value, with a separate threshold
 * for each direction of change.
 */
#include "Presentation/Pieces/PieceLod.h"

#include <cmath>

namespace Duskvane::Presentation
{

bool PieceLod::ScreenNext(bool lod1, double zeta) noexcept
{
    // Unusable input keeps the current level instead of forcing a switch.
    if (!std::isfinite(zeta) || !(zeta > 0.0))
    {
        return lod1;
    }
    return lod1 ? zeta <= ScreenLod0AboveZeta : zeta < ScreenLod1BelowZeta;
}

bool PieceLod::DiveNext(bool lod1, double distanceL) noexcept
{
    // Only NaN is held back here; an infinite distance still goes through the comparison.
    if (std::isnan(distanceL))
    {
        return lod1;
    }
    return lod1 ? distanceL >= DiveLod0WithinL : distanceL > DiveLod1BeyondL;
}

} // namespace Duskvane::Presentation
