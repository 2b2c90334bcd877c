#include "Simulation/Content/ScenarioValidator.h"
#include "Simulation/Navigation/NavGrid.h"

#include <algorithm>

namespace Duskvane
{

// The footprint tests shared with placement, rally and route rules and both opponents. Every
// sum is taken in 64 bits so that far-off or huge squares cannot wrap into a false answer.

bool ScenarioValidator::FootprintsOverlap(GridCell a, int32_t sa, GridCell b, int32_t sb) noexcept
{
    return static_cast<int64_t>(b.X) < static_cast<int64_t>(a.X) + sa &&
           static_cast<int64_t>(a.X) < static_cast<int64_t>(b.X) + sb &&
           static_cast<int64_t>(a.Z) < static_cast<int64_t>(b.Z) + sb &&
           static_cast<int64_t>(b.Z) < static_cast<int64_t>(a.Z) + sa;
}

bool ScenarioValidator::InFootprint(GridCell c, GridCell min, int32_t size) noexcept
{
    return min.X <= c.X && static_cast<int64_t>(c.X) < static_cast<int64_t>(min.X) + size && min.Z <= c.Z &&
           static_cast<int64_t>(c.Z) < static_cast<int64_t>(min.Z) + size;
}

bool ScenarioValidator::AnyExitReached(const NavGrid& grid, GridCell min, int32_t size) noexcept
{
    if (size <= 0)
    {
        return false;
    }
    const int64_t width = grid.Width();
    const int64_t depth = grid.Depth();
    const int64_t x0 = min.X;
    const int64_t z0 = min.Z;
    const int64_t x1 = x0 + size; // one past the footprint
    const int64_t z1 = z0 + size;
    const auto reached = [&](int64_t x, int64_t z) {
        return x >= 0 && x < width && z >= 0 && z < depth &&
               grid.Reached(static_cast<int32_t>(x + z * width));
    };
    // The rows just below and above the footprint, limited to the columns on the grid.
    for (int64_t x = std::max<int64_t>(x0, 0); x < std::min(x1, width); ++x)
    {
        if (reached(x, z0 - 1) || reached(x, z1))
        {
            return true;
        }
    }
    // The columns just left and right of it, limited to the rows on the grid.
    for (int64_t z = std::max<int64_t>(z0, 0); z < std::min(z1, depth); ++z)
    {
        if (reached(x0 - 1, z) || reached(x1, z))
        {
            return true;
        }
    }
    return false;
}

bool ScenarioValidator::FootprintInRelayDisc(GridCell min, int32_t size, int32_t cellMm, LogicalPoint relay,
                                             int64_t radiusSquared) noexcept
{
    const int64_t extent = static_cast<int64_t>(size) * cellMm;
    const int64_t x0 = static_cast<int64_t>(min.X) * cellMm;
    const int64_t z0 = static_cast<int64_t>(min.Z) * cellMm;
    const int64_t x1 = x0 + extent;
    const int64_t z1 = z0 + extent;
    const int64_t dx = std::clamp<int64_t>(relay.X, std::min(x0, x1), std::max(x0, x1)) - relay.X;
    const int64_t dz = std::clamp<int64_t>(relay.Z, std::min(z0, z1), std::max(z0, z1)) - relay.Z;
    return dx * dx + dz * dz < radiusSquared;
}

} // namespace Duskvane
