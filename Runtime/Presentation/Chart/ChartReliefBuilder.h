#pragma once
// Turns the chart's engine-free relief and sea arrays into engine meshes ("Duskvane.ChartRelief",
// "Duskvane.ChartSea"): positions, normals, the first UV channel and RGBA vertex colours, one
// triangle list, 32-bit indices from 65,536 vertices on.

#include <memory>
#include <string>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::Presentation
{

class ChartHeightField;
class ChartMetrics;
struct ChartMeshData;

class ChartReliefBuilder
{
public:
    ChartReliefBuilder() = delete;

    static constexpr const char* ReliefName = "Duskvane.ChartRelief";
    static constexpr const char* SeaName = "Duskvane.ChartSea";
    static constexpr int32_t Min32BitVertices = 65536;

    static std::unique_ptr<Platform::Mesh> BuildRelief(const ChartHeightField* field,
                                                       const ChartMetrics* metrics);
    static std::unique_ptr<Platform::Mesh> BuildSea(const ChartHeightField* field,
                                                    const ChartMetrics* metrics);
    // ArgumentNullError("data").
    static std::unique_ptr<Platform::Mesh> ToMesh(const ChartMeshData* data, std::string name);
};

} // namespace Duskvane::Presentation
