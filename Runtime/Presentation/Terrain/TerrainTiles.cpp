/*
 * Divides the lattice into square tiles, gives each its index range, rectangle and mesh plan, and
 * flags the tiles that a window's edges touch. StepsPerTile is the base of it all: the counts and
 * TileRange both derive from it, which is what keeps them in agreement. TileRect scales a range to
 * logical metres, and MarkWindowEdges compares those rectangles with the window.
 */
#include "TerrainTiles.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

int32_t TerrainTiles::LodStride(int32_t lod) noexcept
{
    if (lod <= 0)
        return 1;
    return lod == 1 ? 2 : 4;
}

int32_t TerrainTiles::StepsPerTile(const TerrainField& f) noexcept
{
    // The quotient is clamped in double first: a vanishing step gives an infinite (or NaN)
    // quotient, which must not reach the integer conversion.
    const double steps = std::nearbyint(TileSizeM / f.StepM());
    // Written as a negation so that NaN also ends up at one step.
    if (!(steps > 1.0))
        return 1;
    // 2^30 fits an int32 and leaves room for the sums in the tile counts.
    constexpr double most = 1 << 30;
    return static_cast<int32_t>(std::min(steps, most));
}

int32_t TerrainTiles::TileCountX(const TerrainField& f) noexcept
{
    const int32_t steps = StepsPerTile(f);
    // n points have n - 1 steps between them, divided rounding up. 101 points at 32 steps give 131
    // / 32 = 4 tiles, the last only 4 steps wide.
    return (f.LatticeX() - 1 + steps - 1) / steps;
}

int32_t TerrainTiles::TileCountZ(const TerrainField& f) noexcept
{
    const int32_t steps = StepsPerTile(f);
    return (f.LatticeZ() - 1 + steps - 1) / steps;
}

void TerrainTiles::TileRange(const TerrainField& f, int32_t tx, int32_t tz, int32_t& i0, int32_t& i1, int32_t& j0,
                             int32_t& j1) noexcept
{
    // Neighbouring tiles share their border line: one tile's i1 is the next one's i0. The products
    // are taken in 64 bits and then clamped. An index past the end collapses to i0 == i1, which
    // TerrainTilePlan::Build refuses, while a negative one gets the range of tile 0.
    const int64_t steps = StepsPerTile(f);
    const auto clampToLattice = [](int64_t v, int32_t n) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, n - 1)); };
    i0 = clampToLattice(tx * steps, f.LatticeX());
    i1 = clampToLattice(static_cast<int64_t>(i0) + steps, f.LatticeX());
    j0 = clampToLattice(tz * steps, f.LatticeZ());
    j1 = clampToLattice(static_cast<int64_t>(j0) + steps, f.LatticeZ());
}

void TerrainTiles::TileRect(const TerrainField& f, int32_t tx, int32_t tz, double& x0, double& x1, double& z0,
                            double& z1) noexcept
{
    int32_t i0, i1, j0, j1;
    TileRange(f, tx, tz, i0, i1, j0, j1);
    x0 = i0 * f.StepM();
    x1 = i1 * f.StepM();
    z0 = j0 * f.StepM();
    z1 = j1 * f.StepM();
}

TerrainTilePlan TerrainTiles::Plan(const TerrainField* f, int32_t tx, int32_t tz, int32_t lod)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    int32_t i0, i1, j0, j1;
    TileRange(*f, tx, tz, i0, i1, j0, j1);
    return TerrainTilePlan::Build(f, i0, i1, j0, j1, LodStride(lod), TerrainTilePlan::MaxErrorM);
}

int32_t TerrainTiles::MarkWindowEdges(const TerrainField* f, double minX, double minZ, double maxX, double maxZ,
                                      bool south, bool north, bool west, bool east, std::span<bool> crossed)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    if (crossed.data() == nullptr)
        throw ArgumentNullError("crossed");
    const int32_t countX = TileCountX(*f);
    const int32_t countZ = TileCountZ(*f);
    const auto tiles = static_cast<size_t>(countX) * static_cast<size_t>(countZ);
    if (crossed.size() < tiles)
        throw ArgumentError("one flag per tile", "crossed");
    // Cleared before the early return, so a window with no shown edge also wipes old flags.
    std::fill(crossed.begin(), crossed.end(), false);
    // An inverted window, or one with a NaN bound, fails these comparisons and crosses nothing.
    const bool active = (south || north || west || east) && minX <= maxX && minZ <= maxZ;
    if (!active)
        return 0;
    int32_t count = 0;
    for (int32_t tz = 0; tz < countZ; ++tz)
        for (int32_t tx = 0; tx < countX; ++tx)
        {
            double x0, x1, z0, z1;
            TileRect(*f, tx, tz, x0, x1, z0, z1);
            // The bounds are inclusive, so an edge lying exactly on a border line flags the tiles
            // on both sides. With 16 m tiles a south edge at z = 16 hits rows 0 and 1, where x
            // overlaps. A tile wholly inside the window is not flagged.
            const bool xOverlap = maxX >= x0 && minX <= x1;
            const bool zOverlap = maxZ >= z0 && minZ <= z1;
            const bool hit = (south && xOverlap && z0 <= minZ && minZ <= z1) ||
                             (north && xOverlap && z0 <= maxZ && maxZ <= z1) ||
                             (west && zOverlap && x0 <= minX && minX <= x1) ||
                             (east && zOverlap && x0 <= maxX && maxX <= x1);
            if (hit)
            {
                crossed[static_cast<size_t>(tx) + static_cast<size_t>(tz) * static_cast<size_t>(countX)] = true;
                ++count;
            }
        }
    return count;
}

} // namespace Duskvane::Presentation
