#include "UI/UiMeshBuilder.h"

#include "Platform/Render/Mesh.h"

namespace Duskvane::UI
{

UiMeshBuilder::UiMeshBuilder()
{
    Positions.reserve(256);
    Normals.reserve(256);
    Uvs.reserve(256);
    Colors.reserve(256);
    Indices.reserve(768);
}

void UiMeshBuilder::Clear() noexcept
{
    Positions.clear();
    Normals.clear();
    Uvs.clear();
    Colors.clear();
    Indices.clear();
    HasColors = false;
}

int32_t UiMeshBuilder::Add(Platform::Vector3 position, Platform::Vector3 normal, Platform::Vector2 uv)
{
    const int32_t index = VertexCount();
    Positions.push_back(position);
    Normals.push_back(normal);
    Uvs.push_back(uv);
    Colors.push_back(s_white);
    return index;
}

int32_t UiMeshBuilder::Add(Platform::Vector3 position, Platform::Vector3 normal, Platform::Vector2 uv,
                           Platform::Color32 color)
{
    const int32_t index = Add(position, normal, uv);
    Colors.back() = color;
    HasColors = true;
    return index;
}

void UiMeshBuilder::Tri(int32_t a, int32_t b, int32_t c)
{
    Indices.push_back(a);
    Indices.push_back(b);
    Indices.push_back(c);
}

void UiMeshBuilder::TriUp(int32_t a, int32_t b, int32_t c)
{
    const Platform::Vector3 pa = Positions[static_cast<std::size_t>(a)];
    const Platform::Vector3 pb = Positions[static_cast<std::size_t>(b)];
    const Platform::Vector3 pc = Positions[static_cast<std::size_t>(c)];
    // The y component of (Pb - Pa) x (Pc - Pa): positive when the triangle runs clockwise seen
    // from above, which the engine draws as a face towards +y.
    const float up = (pb.z - pa.z) * (pc.x - pa.x) - (pb.x - pa.x) * (pc.z - pa.z);
    if (up >= 0.0f)
    {
        Tri(a, b, c);
    }
    else
    {
        Tri(a, c, b);
    }
}

std::unique_ptr<Platform::Mesh> UiMeshBuilder::ToMesh(std::string name) const
{
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    WriteTo(*mesh);
    return mesh;
}

void UiMeshBuilder::WriteTo(Platform::Mesh& mesh) const
{
    // Without the layout: a mesh that held coloured content before must not keep a colour
    // channel (zero-filled, so black and clear) for an uncoloured one.
    mesh.Clear(false);
    mesh.SetIndexFormat(VertexCount() > Max16BitVertices ? Platform::IndexFormat::Bits32
                                                         : Platform::IndexFormat::Bits16);
    mesh.SetVertices(Positions);
    mesh.SetNormals(Normals);
    mesh.SetUVs(0, std::span<const Platform::Vector2>(Uvs));
    if (HasColors)
    {
        mesh.SetColors(Colors);
    }
    mesh.SetTriangles(Indices, 0, true);
}

} // namespace Duskvane::UI
