#pragma once
// The engine meshes of the layered terrain: one mesh per tile and level of detail with skirts
// that hide the cracks between tiles drawn at different levels, one flat water sheet per tile
// over its wet cells, and the procedural deck slab of the bridge cells. Every vertex carries
// the terrain shaders' layout: position (board metres), normal, colour, channel 0 (four splat
// weights, or the water depth), channel 1 (water weight, height, cliff mask, wall flag, or the
// water surface), channel 2 (the lattice point's logical x, z). Heights in the texture
// channels stay in logical metres.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Presentation/Terrain/LinearRgb.h"
#include "Presentation/Terrain/TerrainTiles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::Presentation
{

class TerrainField;
class TerrainTilePlan;

class TerrainTileBuilder
{
public:
    TerrainTileBuilder() = delete;

    static constexpr float TileSizeM = 16.0f;
    static constexpr int32_t LodCount = 3;

    static int32_t LodStride(int32_t lod) noexcept { return TerrainTiles::LodStride(lod); }
    static int32_t StepsPerTile(const TerrainField& f) noexcept { return TerrainTiles::StepsPerTile(f); }
    static int32_t TileCountX(const TerrainField& f) noexcept { return TerrainTiles::TileCountX(f); }
    static int32_t TileCountZ(const TerrainField& f) noexcept { return TerrainTiles::TileCountZ(f); }
    static void TileRange(const TerrainField& f, int32_t tx, int32_t tz, int32_t& i0, int32_t& i1,
                          int32_t& j0, int32_t& j1) noexcept
    {
        TerrainTiles::TileRange(f, tx, tz, i0, i1, j0, j1);
    }

    // One mesh under construction, created with its final capacity.
    class Buffers
    {
    public:
        Buffers(int32_t vertices, int32_t indices);
        void Add(Platform::Vector3 position, Platform::Vector3 normal, Platform::Color32 colour,
                 Platform::Vector4 channel0, Platform::Vector4 channel1, Platform::Vector2 channel2);
        void Tri(int32_t a, int32_t b, int32_t c);
        int32_t Count() const noexcept { return static_cast<int32_t>(Positions.size()); }
        // A new generated mesh; 32-bit indices above 65535 vertices.
        std::unique_ptr<Platform::Mesh> ToMesh(std::string name) const;

        std::vector<Platform::Vector3> Positions;
        std::vector<Platform::Vector3> Normals;
        std::vector<Platform::Color32> Colours;
        std::vector<Platform::Vector4> Channel0;
        std::vector<Platform::Vector4> Channel1;
        std::vector<Platform::Vector2> Channel2;
        std::vector<int32_t> Indices;
    };

    // The vertex colour: linear channels quantised directly when the renderer works in linear
    // colour space, else sRGB-encoded; alpha 255.
    static Platform::Color32 Vertex(const LinearRgb& c, bool linear) noexcept;
    // v clamped into [0, 1] times 255, rounded half to even (NaN gives 0).
    static uint8_t Byte(double v) noexcept;

    // "TerrainTile_<tx>_<tz>_LOD<lod>". A null field raises ArgumentNullError("f").
    static std::unique_ptr<Platform::Mesh> BuildTile(const TerrainField* f, int32_t tx, int32_t tz,
                                                     int32_t lod, float k, bool linear);
    // Null field or plan raise ArgumentNullError("f") / ("plan").
    static std::unique_ptr<Platform::Mesh> BuildTile(const TerrainField* f, const TerrainTilePlan* plan,
                                                     std::string name, float k, bool linear);
    // "TerrainWater_<tx>_<tz>", or null when the tile has no wet cell.
    static std::unique_ptr<Platform::Mesh> BuildWater(const TerrainField* f, int32_t tx, int32_t tz, float k,
                                                      bool linear);
    // "TerrainBridges", or null without bridge cells.
    static std::unique_ptr<Platform::Mesh> BuildBridges(const TerrainField* f, float k, bool linear);

    // A vertical strip from the tile's rim (edge: plan vertex indices) down to height 0.
    static void Skirt(Buffers& buffers, const TerrainField& f, const TerrainTilePlan& plan,
                      std::span<const int32_t> edge, Platform::Vector3 outward, float k, bool linear);
    // The water corner (cx, cz) of a tile's cell window, shared through the corner map.
    static int32_t Corner(Buffers& buffers, const TerrainField& f, std::vector<int32_t>& map, int32_t cw,
                          int32_t cx0, int32_t cz0, int32_t cx, int32_t cz, float y, double ws, float k,
                          Platform::Vector3 up, bool linear);
};

} // namespace Duskvane::Presentation
