/*
 * Builds a flat ring and, on request, a pillar under a board node, and shows them as one marker
 * that can be moved and pulsed. The constructor makes the shared material, both meshes and the
 * nodes, and leaves the root inactive until the first call to Show. Show moves the root and
 * rescales only the ring, so it has to be called again and again for the pulse to run. The class
 * owns the material and meshes while the nodes merely refer to them, which is why Destroy removes
 * the nodes first.
 */
#include "App/TutorialBeacon.h"

#include "App/AppShaders.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Presentation/RenderSetup.h"
#include "UI/UiPalette.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace Duskvane::App
{

namespace
{

constexpr float ZTestAlways = 8.0f;

std::unique_ptr<Platform::Mesh> RingMesh()
{
    // Each of the n steps adds an inner vertex at index 2i and an outer one at 2i + 1, with two
    // triangles filling the strip to the next step.
    constexpr int32_t n = TutorialBeacon::RingSegments;
    std::vector<Platform::Vector3> vertices(static_cast<size_t>(2 * n));
    std::vector<int32_t> triangles;
    triangles.reserve(static_cast<size_t>(6 * n));
    for (int32_t i = 0; i < n; ++i)
    {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        const float c = std::cos(a);
        const float s = std::sin(a);
        vertices[static_cast<size_t>(2 * i)] = {TutorialBeacon::RingInner * c, TutorialBeacon::RingLift,
                                                TutorialBeacon::RingInner * s};
        vertices[static_cast<size_t>(2 * i + 1)] = {TutorialBeacon::RingOuter * c, TutorialBeacon::RingLift,
                                                    TutorialBeacon::RingOuter * s};
        // The modulo closes the ring: with 40 segments, step 39 joins back to vertices 0 and 1
        // instead of reaching for 80 and 81.
        const int32_t j = (i + 1) % n;
        // Both triangles of a segment wind the same way, so the ring faces one side throughout;
        // for i = 0 they are 0, 2, 1 and 1, 2, 3.
        triangles.insert(triangles.end(), {2 * i, 2 * j, 2 * i + 1, 2 * i + 1, 2 * j, 2 * j + 1});
    }
    auto mesh = std::make_unique<Platform::Mesh>("BeaconRing");
    mesh->SetVertices(vertices);
    mesh->SetColors(std::vector<Platform::Color32>(vertices.size(), Platform::Color32(255, 255, 255, 255)));
    mesh->SetTriangles(triangles, 0);
    return mesh;
}

std::unique_ptr<Platform::Mesh> PillarMesh()
{
    constexpr float w = TutorialBeacon::PillarHalfWidth;
    constexpr float h = TutorialBeacon::PillarHeight;
    // Two upright rectangles cross at right angles on the pillar's axis, vertices 0 to 3 across x
    // and 4 to 7 across z, so it keeps some width when seen from either direction. The feet lie at
    // y = 0, so the pillar rises from the root's position.
    const std::array<Platform::Vector3, 8> vertices{
        {{-w, 0, 0}, {w, 0, 0}, {w, h, 0}, {-w, h, 0}, {0, 0, -w}, {0, 0, w}, {0, h, w}, {0, h, -w}}};
    const std::array<int32_t, 12> triangles{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    auto mesh = std::make_unique<Platform::Mesh>("BeaconPillar");
    mesh->SetVertices(vertices);
    std::array<Platform::Color32, 8> colours{};
    colours.fill(Platform::Color32(255, 255, 255, 255));
    mesh->SetColors(colours);
    mesh->SetTriangles(triangles, 0);
    return mesh;
}

// The node refers to a mesh and a material that the beacon owns, so both must outlive it. The
// material is null when no shader was found.
Platform::SceneNode* Part(Platform::Scene& scene, const char* name, Platform::SceneNode* parent,
                          Platform::Mesh& mesh, Platform::Material* material)
{
    Platform::SceneNode* node = scene.CreateNode(name, parent);
    node->AddComponent<Platform::MeshFilter>(&mesh);
    auto* renderer = node->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    return node;
}

} // namespace

TutorialBeacon::TutorialBeacon(Platform::SceneNode& board, bool pillar, const std::string& name)
{
    Platform::Scene& scene = board.GetScene();
    _root = scene.CreateNode(name, &board);
    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find("Duskvane/Overlay");
    // The fallback shader may have other properties than the overlay one, hence the HasProperty
    // checks before each value is set.
    if (shader == nullptr)
    {
        shader = AppShaders::Unlit();
    }
    if (shader != nullptr)
    {
        _material = std::make_unique<Platform::Material>(shader, "TutorialBeacon");
        _material->SetRenderQueue(RenderQueue);
        if (_material->HasProperty("_BaseColor"))
        {
            _material->SetColor(Platform::ShaderProperty::ToId("_BaseColor"), UI::UiPalette::Teal);
        }
        // Always passing the depth test, so that the beacon shows through the terrain.
        if (_material->HasProperty("_ZTest"))
        {
            _material->SetFloat(Platform::ShaderProperty::ToId("_ZTest"), ZTestAlways);
        }
    }
    _ringMesh = RingMesh();
    _pillarMesh = PillarMesh();
    _ring = Part(scene, "Ring", _root, *_ringMesh, _material.get());
    if (pillar)
    {
        _pillar = Part(scene, "Pillar", _root, *_pillarMesh, _material.get());
    }
    _root->SetActive(false);
}

TutorialBeacon::~TutorialBeacon()
{
    Destroy();
}

// Swings between 0.82 and 1.18 about once every 0.91 s, starting from 1 at time zero. The phase is
// worked out in double, so a large clock value doesn't make the pulse stutter.
float TutorialBeacon::PulseAt(double now) noexcept
{
    return 1.0f + PulseAmount * static_cast<float>(std::sin(2.0 * std::numbers::pi * PulseHz * now));
}

bool TutorialBeacon::Visible() const noexcept
{
    return _root != nullptr && _root->ActiveSelf();
}

void TutorialBeacon::Show(Platform::Vector3 boardLocal)
{
    if (_root == nullptr)
    {
        return;
    }
    if (!_root->ActiveSelf())
    {
        _root->SetActive(true);
    }
    // Height is dropped so that the marker stands on the board's own plane whatever point is
    // passed.
    _root->SetLocalPosition({boardLocal.x, 0.0f, boardLocal.z});
    const float s = PulseAt(Platform::Time::UnscaledTimeAsDouble());
    // The y scale stays 1, which leaves the ring's lift unchanged, and the pillar keeps its width
    // because the root isn't scaled.
    _ring->SetLocalScale({s, 1.0f, s});
}

void TutorialBeacon::Hide()
{
    if (_root != nullptr && _root->ActiveSelf())
    {
        _root->SetActive(false);
    }
}

void TutorialBeacon::Destroy()
{
    // A null root marks a destroyed beacon, and Show, Hide and Visible test it; this also makes
    // the destructor harmless after an explicit call.
    if (_root != nullptr)
    {
        Presentation::RenderSetup::DestroySafe(_root);
        _root = nullptr;
        _ring = nullptr;
        _pillar = nullptr;
    }
    _material.reset();
    _ringMesh.reset();
    _pillarMesh.reset();
}

} // namespace Duskvane::App
