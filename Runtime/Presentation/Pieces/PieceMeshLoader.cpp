/*
 * Turns checked mesh content into an engine mesh, from bytes in memory or from a packed resource.
 * The Load overloads end in the pointer version, which runs Read before it creates anything, so a
 * refused file leaves no half-built mesh behind. LoadFromResources finds the bytes, hands them to
 * Load and gives the resource back on both exits.
 */
#include "Presentation/Pieces/PieceMeshLoader.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Services/Resources.h"

namespace Duskvane::Presentation
{

std::unique_ptr<Platform::Mesh> PieceMeshLoader::Load(std::span<const uint8_t> data, const std::string& name)
{
    // A span is never the absent array: an empty one is content of 0 bytes.
    static constexpr uint8_t none = 0;
    return Load(data.data() != nullptr ? data.data() : &none, data.size(), name);
}

std::unique_ptr<Platform::Mesh> PieceMeshLoader::Load(const uint8_t* data, std::size_t length,
                                                      const std::string& name)
{
    const PieceMeshData content = Read(data, length, name);
    auto mesh = std::make_unique<Platform::Mesh>(name);
    if (content.Positions.size() >= static_cast<std::size_t>(Min32BitVertices))
    {
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    mesh->SetVertices(content.Positions);
    mesh->SetNormals(content.Normals);
    mesh->SetUVs(0, std::span<const Platform::Vector2>(content.Uvs));
    mesh->SetTriangles(content.Indices, 0, false);
    mesh->SetBounds(content.Bounds);
    // Comes last because tangents are derived from the positions, normals, uvs and triangles set
    // above.
    mesh->RecalculateTangents();
    return mesh;
}

std::unique_ptr<Platform::Mesh> PieceMeshLoader::LoadFromResources(std::string_view id)
{
    std::string path(ResourceFolder);
    path += id;
    std::shared_ptr<const Platform::TextResource> resource = Platform::Resources::Default()->LoadText(path);
    if (resource == nullptr)
    {
        return nullptr;
    }
    try
    {
        // The resource is held until Load has finished with the bytes, and only then released.
        auto mesh = Load(resource->Bytes(), "Duskvane.Piece." + std::string(id));
        Platform::Resources::Release(resource);
        return mesh;
    }
    catch (...)
    {
        // Catches everything merely to release the resource; the error itself goes on to the
        // caller unchanged.
        Platform::Resources::Release(resource);
        throw;
    }
}

} // namespace Duskvane::Presentation
