/*
 * Shows up to two flat rings, one per hand, coloured by contact state. The constructor makes one
 * mesh and one material that both rings share, so colour is set per ring through a property block.
 * Show places, tints and activates a ring, and Hide deactivates it; between calls a ring keeps its
 * last state. CanShow and IsDeckTarget are plain tests that Show does not consult, so the caller
 * has to apply them first.
 */
#include "App/TableContactFeedbackView.h"

#include "Interaction/Deck/DeckLayout.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Duskvane::App
{

const Platform::Color TableContactFeedbackView::NeedsLiftColor{1.0f, 0.59f, 0.08f, 1.0f};
const Platform::Color TableContactFeedbackView::ReadyColor{0.05f, 0.90f, 1.0f, 1.0f};
const Platform::Color TableContactFeedbackView::ContactColor{0.30f, 1.0f, 0.40f, 1.0f};

namespace
{

// Indexed by hand, in the same order as _hands and _rings: 0 left, 1 right.
constexpr std::string_view RingNames[2] = {"LeftContact", "RightContact"};

} // namespace

TableContactFeedbackView::TableContactFeedbackView(Platform::SceneNode& parent)
{
    Platform::Scene& scene = parent.GetScene();
    _root = scene.CreateNode(std::string(RootName), &parent);
    const auto shader = Platform::ShaderLibrary::Find(ShaderName);
    // Returning here leaves the ring and node arrays null, which Show and Hide test for, so the
    // view can still be called and simply does nothing.
    if (shader == nullptr || !shader->IsSupported())
    {
        _root->SetActive(false);
        return;
    }
    _material = std::make_unique<Platform::Material>(shader, std::string(RootName));
    _material->SetRenderQueue(RenderQueue);
    _material->SetFloat(Platform::ShaderProperty::ToId("_DvProject"), 0.0f);
    _material->SetFloat(Platform::ShaderProperty::ToId("_ZTest"), 8.0f);
    _material->SetFloat(Platform::ShaderProperty::ToId("_ZWrite"), 0.0f);
    _mesh = BuildRingMesh();
    for (int32_t hand = 0; hand < 2; ++hand)
    {
        Platform::SceneNode* ring = scene.CreateNode(std::string(RingNames[hand]), _root);
        ring->AddComponent<Platform::MeshFilter>(_mesh.get());
        Platform::MeshRenderer* renderer = ring->AddComponent<Platform::MeshRenderer>();
        renderer->SetSharedMaterial(_material.get());
        renderer->SetCastShadows(false);
        renderer->SetReceiveShadows(false);
        renderer->SetLightProbes(false);
        renderer->SetReflectionProbes(false);
        // Starts hidden, since it has neither a position nor a state colour until the first Show.
        ring->SetActive(false);
        _hands[static_cast<std::size_t>(hand)] = ring;
        _rings[static_cast<std::size_t>(hand)] = renderer;
    }
}

TableContactFeedbackView::~TableContactFeedbackView()
{
    // The rings go with the root; the mesh and the material, which they borrow, after it.
    if (_root != nullptr)
    {
        // Has to happen in the body: the mesh and material members are released after it ends, and
        // the rings hold plain pointers to both.
        _root->GetScene().Destroy(_root);
        _root = nullptr;
    }
}

std::unique_ptr<Platform::Mesh> TableContactFeedbackView::BuildRingMesh()
{
    constexpr int32_t n = RingVertices;
    std::vector<Platform::Vector3> vertices;
    std::vector<Platform::Color32> colours;
    vertices.reserve(4 * n);
    colours.reserve(4 * n);
    for (int32_t r = 0; r < 4; ++r)
    {
        // Dark at the inner and outer edge, bright across the two middle rings.
        const uint8_t grey = r == 0 || r == 3 ? static_cast<uint8_t>(std::lround(0.08 * 255.0)) : uint8_t{255};
        for (int32_t j = 0; j < n; ++j)
        {
            // Vertex j of ring r has index 48 r + j, so equal j on neighbouring rings lie at the
            // same angle and the bands can be joined by adding n.
            const double angle = 2.0 * std::numbers::pi * j / n;
            const double radius = RingRadii[static_cast<std::size_t>(r)];
            vertices.emplace_back(static_cast<float>(radius * std::cos(angle)), 0.0f,
                                  static_cast<float>(radius * std::sin(angle)));
            colours.emplace_back(grey, grey, grey, uint8_t{255});
        }
    }
    std::vector<int32_t> indices;
    indices.reserve(3 * n * 6);
    for (int32_t b = 0; b < 3; ++b)
    {
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t a = n * b + k;
            // The modulo joins the last quad to the first: in band 1 with k = 47, a is 95 and next
            // is 48, not 96. Three bands of 48 quads give 864 indices.
            const int32_t next = n * b + (k + 1) % n;
            indices.insert(indices.end(), {a, a + n, next, next, a + n, next + n});
        }
    }
    auto mesh = std::make_unique<Platform::Mesh>(std::string(MeshName));
    mesh->SetVertices(vertices);
    mesh->SetColors(colours);
    mesh->SetTriangles(indices, 0);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    return mesh;
}

void TableContactFeedbackView::Show(int32_t hand, Platform::Vector3 position, Platform::Quaternion rotation,
                                    Interaction::ContactState state)
{
    // The range test comes first because it guards the array access after it.
    if (hand < 0 || hand > 1 || _rings[static_cast<std::size_t>(hand)] == nullptr)
    {
        return;
    }
    const bool finiteRotation =
        std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) && std::isfinite(rotation.w);
    // One bad component is enough to hide the ring; leaving it shown would keep the previous pose
    // on the table as if it were current.
    if (!Finite(position) || !finiteRotation)
    {
        Hide(hand);
        return;
    }
    Platform::SceneNode* ring = _hands[static_cast<std::size_t>(hand)];
    // Pose and colour are written before the node is activated, so a ring coming back does not
    // appear with its old place or state.
    ring->SetPosition(position);
    ring->SetRotation(rotation);
    _properties.SetColor(Platform::ShaderProperty::ToId("_BaseColor"), StateColor(state));
    _rings[static_cast<std::size_t>(hand)]->SetPropertyBlock(_properties);
    ring->SetActive(true);
}

void TableContactFeedbackView::Hide(int32_t hand)
{
    // Also accepts a hand whose ring was never made, so callers need not know whether the shader
    // was found.
    if ((hand == 0 || hand == 1) && _hands[static_cast<std::size_t>(hand)] != nullptr)
    {
        _hands[static_cast<std::size_t>(hand)]->SetActive(false);
    }
}

void TableContactFeedbackView::Hide()
{
    Hide(0);
    Hide(1);
}

bool TableContactFeedbackView::CanShow(bool tracked, bool suppressed, bool overControl, double heightM,
                                       double ageS) noexcept
{
    // The limits are inclusive: heights from 15 mm below zero to 0.1 m above it pass, and so does
    // an age of exactly 0.1 s. A NaN height or age fails its comparisons and gives false, as does
    // a negative age.
    return heightM <= MaxHeightM && heightM >= MinHeightM && tracked && overControl && !suppressed && ageS >= 0.0 &&
           ageS <= MaxAgeS;
}

bool TableContactFeedbackView::IsDeckTarget(Interaction::DeckKey key) noexcept
{
    return key == Interaction::DeckKey::Radar || key == Interaction::DeckKey::SelectionPanel ||
           Interaction::DeckLayout::IsKeycap(key);
}

Platform::Color TableContactFeedbackView::StateColor(Interaction::ContactState state) noexcept
{
    switch (state)
    {
    case Interaction::ContactState::Armed:
        return ReadyColor;
    case Interaction::ContactState::Contact:
        return ContactColor;
    // Takes every state other than Armed and Contact, so a state added to the enum would show the
    // lift colour until it gets its own case.
    default:
        return NeedsLiftColor;
    }
}

bool TableContactFeedbackView::Finite(Platform::Vector3 position) noexcept
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

} // namespace Duskvane::App
