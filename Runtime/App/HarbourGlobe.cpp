/*
 * Builds a small textured sphere with two brass discs at its foot from generated meshes, and shows
 * or hides the whole by switching the component's own node. Initialize checks the panorama and
 * shader first and creates nothing when either is unusable, which leaves SetVisible without
 * effect. Filters and renderers get raw pointers, while the unique_ptr vectors keep the meshes and
 * materials at fixed addresses even when the vectors grow.
 */
#include "App/HarbourGlobe.h"

#include "App/AppShaders.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"

#include <cmath>
#include <numbers>
#include <string>

namespace Duskvane::App
{

void HarbourGlobe::Initialize()
{
    Platform::Texture2D* panorama = Platform::RenderResources::LoadTexture(PanoramaResource);
    const auto vista = Platform::ShaderLibrary::Find(VistaShader);
    if (panorama == nullptr || vista == nullptr || !vista->IsSupported())
    {
        Node().SetActive(false);
        return;
    }
    _available = true;

    _globe = GetScene().CreateNode("Globe", &Node());
    // Lifted by its own radius, the sphere touches y = 0 of this node at its lowest point. The
    // mesh has radius 1, so the scale gives the real size.
    _globe->SetLocalPosition({0.0f, Radius, 0.0f});
    _globe->SetLocalScale({Radius, Radius, Radius});
    _meshes.push_back(BuildSphere(24, 48));
    _globe->AddComponent<Platform::MeshFilter>(_meshes.back().get());
    auto* renderer = _globe->AddComponent<Platform::MeshRenderer>();
    _materials.push_back(std::make_unique<Platform::Material>(vista, "Duskvane.HarbourGlobe"));
    _materials.back()->SetTexture(Platform::ShaderProperty::ToId("_Pano"), panorama);
    renderer->SetSharedMaterial(_materials.back().get());

    // Without the unlit shader only the rings are left out; the globe still counts as available.
    if (AppShaders::Unlit() != nullptr)
    {
        AddRing("BrassRing", 0.62f, 0.004f, 0.0f, {0.72f, 0.56f, 0.30f, 1.0f});
        // The top face lies at -0.006 + 0.006 = 0, exactly where BrassRing begins. The radius is
        // 0.82 * 0.055 = 0.0451 against 0.0341 for BrassRing, so the foot stands out around it.
        AddRing("BrassFoot", 0.82f, 0.006f, -0.006f, {0.55f, 0.41f, 0.21f, 1.0f});
    }
}

void HarbourGlobe::AddRing(std::string_view name, float radiusFactor, float height, float y, Platform::Color color)
{
    Platform::SceneNode* ring = GetScene().CreateNode(std::string(name), &Node());
    ring->SetLocalPosition({0.0f, y, 0.0f});
    _meshes.push_back(BuildDisc(radiusFactor * Radius, height, 40));
    ring->AddComponent<Platform::MeshFilter>(_meshes.back().get());
    auto* renderer = ring->AddComponent<Platform::MeshRenderer>();
    _materials.push_back(std::make_unique<Platform::Material>(AppShaders::Unlit(), "Duskvane.Globe." + std::string(name)));
    _materials.back()->SetColor(Platform::ShaderProperty::ToId("_BaseColor"), color);
    renderer->SetSharedMaterial(_materials.back().get());
}

void HarbourGlobe::SetVisible(bool visible)
{
    if (!_available || Node().ActiveSelf() == visible)
    {
        return;
    }
    Node().SetActive(visible);
}

std::unique_ptr<Platform::Mesh> HarbourGlobe::BuildSphere(int32_t rings, int32_t segments)
{
    auto mesh = std::make_unique<Platform::Mesh>("HarbourGlobeSphere");
    std::vector<Platform::Vector3> vertices;
    vertices.reserve(static_cast<std::size_t>((rings + 1) * (segments + 1)));
    for (int32_t i = 0; i <= rings; ++i)
    {
        const double phi = std::numbers::pi * i / rings;
        for (int32_t j = 0; j <= segments; ++j)
        {
            const double theta = 2.0 * std::numbers::pi * j / segments;
            vertices.emplace_back(static_cast<float>(std::sin(phi) * std::sin(theta)), static_cast<float>(std::cos(phi)),
                                  static_cast<float>(std::sin(phi) * std::cos(theta)));
        }
    }
    std::vector<int32_t> indices;
    indices.reserve(static_cast<std::size_t>(rings * segments * 6));
    for (int32_t i = 0; i < rings; ++i)
    {
        for (int32_t k = 0; k < segments; ++k)
        {
            // Rows are segments + 1 vertices apart. With 48 segments, i = 1 and k = 2 give v = 51
            // with vertex 100 below it, so the quad becomes 51, 100, 52 and 52, 100, 101.
            const int32_t v = i * (segments + 1) + k;
            indices.insert(indices.end(), {v, v + segments + 1, v + 1, v + 1, v + segments + 1, v + segments + 2});
        }
    }
    mesh->SetVertices(vertices);
    // On a unit sphere around the origin each position is also its outward normal; building with
    // another radius would break that.
    mesh->SetNormals(vertices);
    mesh->SetTriangles(indices, 0);
    mesh->RecalculateBounds();
    return mesh;
}

std::unique_ptr<Platform::Mesh> HarbourGlobe::BuildDisc(float radius, float height, int32_t segments)
{
    auto mesh = std::make_unique<Platform::Mesh>("HarbourGlobeRing");
    // For 40 segments, 0 to 39 are the lower rim, 40 to 79 the upper rim, 80 the bottom centre and
    // 81 the top centre.
    std::vector<Platform::Vector3> vertices(static_cast<std::size_t>(2 * segments + 2));
    for (int32_t k = 0; k < segments; ++k)
    {
        const double theta = 2.0 * std::numbers::pi * k / segments;
        const auto x = static_cast<float>(radius * std::sin(theta));
        const auto z = static_cast<float>(radius * std::cos(theta));
        vertices[static_cast<std::size_t>(k)] = {x, 0.0f, z};
        vertices[static_cast<std::size_t>(segments + k)] = {x, height, z};
    }
    vertices[static_cast<std::size_t>(2 * segments)] = {0.0f, 0.0f, 0.0f};
    vertices[static_cast<std::size_t>(2 * segments + 1)] = {0.0f, height, 0.0f};
    std::vector<int32_t> indices;
    indices.reserve(static_cast<std::size_t>(segments * 12));
    const int32_t b = segments;
    const int32_t top = 2 * segments + 1;
    const int32_t bottom = 2 * segments;
    for (int32_t k = 0; k < segments; ++k)
    {
        // Wraps the last column to the first: k = 39 gives n = 0, which closes the side without a
        // doubled seam. Each column adds two side triangles and one per cap, hence 12 indices.
        const int32_t n = (k + 1) % segments;
        indices.insert(indices.end(), {k, n, b + k, n, b + n, b + k, top, b + k, b + n, bottom, n, k});
    }
    mesh->SetVertices(vertices);
    mesh->SetTriangles(indices, 0);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace Duskvane::App
