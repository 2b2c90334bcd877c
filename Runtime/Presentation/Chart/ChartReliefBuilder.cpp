/*
 * Converts flat number arrays into a mesh object ready for drawing. BuildRelief and BuildSea each
 * have ChartReliefGeometry compute the arrays and then hand them to ToMesh, which regroups them
 * per vertex and uploads them. Null fields or metrics are not tested here but passed on to the
 * geometry code.
 */
#include "Presentation/Chart/ChartReliefBuilder.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Presentation/Chart/Pure/ChartMeshData.h"
#include "Presentation/Chart/Pure/ChartReliefGeometry.h"

#include <vector>

namespace Duskvane::Presentation
{

std::unique_ptr<Platform::Mesh> ChartReliefBuilder::BuildRelief(const ChartHeightField* field,
                                                                const ChartMetrics* metrics)
{
    const ChartMeshData data = ChartReliefGeometry::BuildRelief(field, metrics);
    return ToMesh(&data, ReliefName);
}

std::unique_ptr<Platform::Mesh> ChartReliefBuilder::BuildSea(const ChartHeightField* field,
                                                             const ChartMetrics* metrics)
{
    const ChartMeshData data = ChartReliefGeometry::BuildSea(field, metrics);
    return ToMesh(&data, SeaName);
}

std::unique_ptr<Platform::Mesh> ChartReliefBuilder::ToMesh(const ChartMeshData* data, std::string name)
{
    if (data == nullptr)
        throw ArgumentNullError("data");
    // The vertex count sizes all four arrays. Positions must hold three numbers for each vertex,
    // since they are read without a length test.
    const size_t n = static_cast<size_t>(data->VertexCount());
    std::vector<Platform::Vector3> positions(n);
    std::vector<Platform::Vector3> normals(n);
    std::vector<Platform::Vector2> uvs(n);
    std::vector<Platform::Color32> colors(n);
    for (size_t i = 0; i < n; ++i)
    {
        positions[i] = {data->Positions[i * 3], data->Positions[i * 3 + 1], data->Positions[i * 3 + 2]};
        // Normals, UVs and colours may be missing or short; vertices beyond their end keep the
        // default element. With 6 normal values, vertices 0 and 1 pass the test (6 >= 6) and
        // vertex 2 does not (6 < 9).
        if (data->Normals.size() >= (i + 1) * 3)
            normals[i] = {data->Normals[i * 3], data->Normals[i * 3 + 1], data->Normals[i * 3 + 2]};
        if (data->Uvs.size() >= (i + 1) * 2)
            uvs[i] = {data->Uvs[i * 2], data->Uvs[i * 2 + 1]};
        if (data->Colors.size() >= (i + 1) * 4)
            colors[i] = {data->Colors[i * 4], data->Colors[i * 4 + 1], data->Colors[i * 4 + 2],
                         data->Colors[i * 4 + 3]};
    }
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    // At 65,535 vertices the highest index is 65534, so a 16-bit mesh does not use index 65535.
    mesh->SetIndexFormat(n >= static_cast<size_t>(Min32BitVertices) ? Platform::IndexFormat::Bits32
                                                                    : Platform::IndexFormat::Bits16);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, std::span<const Platform::Vector2>(uvs));
    mesh->SetColors(colors);
    mesh->SetTriangles(data->Indices, 0, false);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace Duskvane::Presentation
