#pragma once
// How the terrain lattice is cut into tiles of about 16 logical metres, and which tiles a
// window's shown edges cross.

#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainTilePlan.h"

#include <cstdint>
#include <span>

namespace Duskvane::Presentation
{

class TerrainTiles
{
public:
    TerrainTiles() = delete;

    static constexpr double TileSizeM = 16.0;
    static constexpr int32_t LodCount = 3;

    // 1 for lod <= 0, 2 for lod 1, 4 above.
    static int32_t LodStride(int32_t lod) noexcept;
    static int32_t StepsPerTile(const TerrainField& f) noexcept;
    static int32_t TileCountX(const TerrainField& f) noexcept;
    static int32_t TileCountZ(const TerrainField& f) noexcept;
    static void TileRange(const TerrainField& f, int32_t tx, int32_t tz, int32_t& i0, int32_t& i1, int32_t& j0,
                          int32_t& j1) noexcept;
    static void TileRect(const TerrainField& f, int32_t tx, int32_t tz, double& x0, double& x1, double& z0,
                         double& z1) noexcept;
    // A null field raises ArgumentNullError("f").
    static TerrainTilePlan Plan(const TerrainField* f, int32_t tx, int32_t tz, int32_t lod);
    // Sets crossed[tx + tz x TileCountX] for every tile a shown window edge crosses, clears the
    // others, answers the count. Allocates nothing.
    static int32_t MarkWindowEdges(const TerrainField* f, double minX, double minZ, double maxX, double maxZ, bool south,
                                   bool north, bool west, bool east, std::span<bool> crossed);
};

} // namespace Duskvane::Presentation
