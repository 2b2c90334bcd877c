#pragma once
// The chart look's static scenery mesh under construction: one set of vertex lists with a range
// per part (terrain surface, water plane, slab and frame, features), turned into one mesh.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Presentation/MeshRange.h"

#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::Presentation
{

class MeshBuilder;

class SceneryData
{
public:
    // A grid mesh whose vertex arrays may hold vertices that no triangle uses.
    struct GridMeshData
    {
        std::vector<Platform::Vector3> Positions;
        std::vector<Platform::Vector3> Normals;
        std::vector<Platform::Color32> Colors;
        std::vector<int32_t> Indices;
    };

    SceneryData();

    std::vector<Platform::Vector3> Positions;
    std::vector<Platform::Vector3> Normals;
    std::vector<Platform::Color32> Colors;
    std::vector<int32_t> Indices;
    MeshRange Terrain;
    MeshRange Water;
    MeshRange Slab;
    MeshRange Features;

    int32_t VertexCount() const noexcept { return static_cast<int32_t>(Positions.size()); }

    // Only the vertices the grid's triangles use, in the order of their first use.
    MeshRange Add(const GridMeshData& grid);
    MeshRange Add(const MeshBuilder& builder);
    // 32-bit indices above 65535 vertices.
    std::unique_ptr<Platform::Mesh> ToMesh(std::string name) const;
};

} // namespace Duskvane::Presentation
