/*
 * Joins separately built parts into one set of vertex lists and turns the result into a single
 * mesh. Each Add appends to the shared lists and returns the range it filled, with indices already
 * counted from the start of the whole mesh. The vertex count comes from the positions alone, so
 * normals and colours must grow in step with them.
 */
#include "Presentation/SceneryData.h"

#include "Platform/Render/Mesh.h"
#include "Presentation/MeshBuilder.h"

#include <unordered_map>

namespace Duskvane::Presentation
{

SceneryData::SceneryData()
{
    Positions.reserve(16384);
    Normals.reserve(16384);
    Colors.reserve(16384);
    Indices.reserve(49152);
}

MeshRange SceneryData::Add(const GridMeshData& grid)
{
    const int32_t vertexStart = VertexCount();
    const int32_t indexStart = static_cast<int32_t>(Indices.size());
    std::unordered_map<int32_t, int32_t> renumbered;
    for (const int32_t source : grid.Indices)
    {
        // The next free index is offered for each source vertex and kept only on first use. With
        // 100 vertices present, grid indices 7, 3, 7 become 100, 101, 100 and add two vertices.
        const auto [found, added] = renumbered.try_emplace(source, VertexCount());
        if (added)
        {
            const size_t s = static_cast<size_t>(source);
            Positions.push_back(grid.Positions[s]);
            Normals.push_back(grid.Normals[s]);
            Colors.push_back(grid.Colors[s]);
        }
        Indices.push_back(found->second);
    }
    return MeshRange(vertexStart, VertexCount() - vertexStart, indexStart,
                     static_cast<int32_t>(Indices.size()) - indexStart);
}

MeshRange SceneryData::Add(const MeshBuilder& builder)
{
    const int32_t vertexStart = VertexCount();
    const int32_t indexStart = static_cast<int32_t>(Indices.size());
    Positions.insert(Positions.end(), builder.Positions().begin(), builder.Positions().end());
    Normals.insert(Normals.end(), builder.Normals().begin(), builder.Normals().end());
    Colors.insert(Colors.end(), builder.Colors().begin(), builder.Colors().end());
    // The builder counts from zero, so its indices move up by the vertices already present.
    for (const int32_t index : builder.Indices())
        Indices.push_back(index + vertexStart);
    return MeshRange(vertexStart, VertexCount() - vertexStart, indexStart,
                     static_cast<int32_t>(Indices.size()) - indexStart);
}

std::unique_ptr<Platform::Mesh> SceneryData::ToMesh(std::string name) const
{
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    // At exactly 65535 vertices the highest index is 65534, which still fits 16 bits.
    mesh->SetIndexFormat(VertexCount() > 65535 ? Platform::IndexFormat::Bits32
                                               : Platform::IndexFormat::Bits16);
    mesh->SetVertices(Positions);
    mesh->SetNormals(Normals);
    mesh->SetColors(Colors);
    mesh->SetTriangles(Indices, 0, false);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace Duskvane::Presentation
