#pragma once
// Engine-free vertex and index arrays of a chart mesh, which the chart assets turn into an engine
// mesh. Colour bytes per vertex: surface flag (0 on tops and the sea, 255 on walls and skirts),
// 255, sheet value (255 on tops and at the upper edge of walls, 0 at their lower edge), 255.

#include <cstdint>
#include <vector>

namespace Duskvane::Presentation
{

struct ChartMeshData
{
    static constexpr uint8_t TopFlag = 0;
    static constexpr uint8_t WallFlag = 255;

    std::vector<float> Positions; // x, y, z per vertex, board metres
    std::vector<float> Normals;
    std::vector<float> Uvs; // u, v per vertex
    std::vector<uint8_t> Colors;
    std::vector<int32_t> Indices;

    int32_t VertexCount() const noexcept { return static_cast<int32_t>(Positions.size() / 3); }
    int32_t TriangleCount() const noexcept { return static_cast<int32_t>(Indices.size() / 3); }
};

} // namespace Duskvane::Presentation
