/*
 * Tests whether a point lies inside a closed polygon and measures the polygon's area, each in one
 * pass over the edges, with the last vertex joined to the first.
 */
#include "Interaction/Command/LassoGeometry.h"

#include <cmath>
#include <cstddef>

namespace Duskvane::Interaction
{

bool LassoGeometry::Contains(std::span<const LogicalPoint> polygon, LogicalPoint p) noexcept
{
    const std::size_t n = polygon.size();
    if (n < 3)
    {
        return false;
    }
    const double px = p.X;
    const double pz = p.Z;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const double xi = polygon[i].X;
        const double zi = polygon[i].Z;
        const double xj = polygon[j].X;
        const double zj = polygon[j].Z;
        // The first comparison holds only when the edge's ends lie on different sides of pz, so zj
        // - zi is not zero when the division runs.
        if ((pz < zj) != (pz < zi) && px < (pz - zi) * (xj - xi) / (zj - zi) + xi)
        {
            inside = !inside;
        }
    }
    return inside;
}

double LassoGeometry::Area(std::span<const LogicalPoint> polygon) noexcept
{
    const std::size_t n = polygon.size();
    if (n < 3)
    {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        sum += static_cast<double>(polygon[prev].X) * polygon[i].Z - static_cast<double>(polygon[i].X) * polygon[prev].Z;
    }
    // The sum's sign depends on the winding direction; the square (0,0), (2,0), (2,2), (0,2) sums
    // to 8 and gives 4 either way round.
    return std::abs(sum) / 2.0;
}

} // namespace Duskvane::Interaction
