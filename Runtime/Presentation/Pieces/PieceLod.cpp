#include "Presentation/Pieces/PieceLod.h"

#include <cmath>

namespace Duskvane::Presentation
{

bool PieceLod::DiveNext(bool lod1, double distanceL) noexcept
{
    if (std::isnan(distanceL))
        return lod1;
    return lod1 ? distanceL >= DiveLod0BelowM : distanceL > DiveLod1AboveM;
}

bool PieceLod::ScreenNext(bool lod1, double zeta) noexcept
{
    if (!(zeta > 0.0) || std::isinf(zeta))
        return lod1;
    return lod1 ? zeta <= ScreenLod0AboveZeta : zeta < ScreenLod1BelowZeta;
}

} // namespace Duskvane::Presentation
