/*
 * Refuses a missing layout first and then a map side of zero or less, so the projections that call
 * it can later divide by the map size.
 */
#include "Interaction/Geometry/ProjectionChecks.h"

#include "Contracts/Errors.h"
#include "Interaction/Geometry/BoardLayout.h"

namespace Duskvane::Interaction::ProjectionChecks
{

void RequireLayoutAndSize(const std::shared_ptr<BoardLayout>& layout, int32_t mapWidthMm, int32_t mapDepthMm)
{
    if (!layout)
    {
        throw ArgumentNullError("layout");
    }
    if (mapWidthMm <= 0 || mapDepthMm <= 0)
    {
        throw ArgumentOutOfRangeError("mapWidthMm", "logical map size must be positive");
    }
}

} // namespace Duskvane::Interaction::ProjectionChecks
