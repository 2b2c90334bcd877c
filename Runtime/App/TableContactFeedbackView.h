#pragma once
// The soft rings on the table under each fingertip that hovers over or touches a control: the
// colour tells the state of that hand's contact detector (lift first, ready, touching). The late
// frame decides each frame, per hand, whether a ring shows, where, and in which state.

#include "Interaction/Contact/ContactEnums.h"
#include "Interaction/Deck/DeckKey.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/PropertyBlock.h"

#include <array>
#include <memory>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class TableContactFeedbackView
{
public:
    static constexpr float OuterRadiusM = 0.017f;
    static constexpr float SurfaceLiftM = 0.004f;
    static constexpr int32_t RingVertices = 48;
    static constexpr std::array<float, 4> RingRadii = {0.0105f, 0.0118f, 0.0155f, 0.017f};
    static constexpr double MaxHeightM = 0.1;
    static constexpr double MinHeightM = -0.015;
    static constexpr double MaxAgeS = 0.1;
    static constexpr std::string_view ShaderName = "Duskvane/Overlay";
    static constexpr std::string_view RootName = "TableContactFeedback";
    static constexpr std::string_view MeshName = "ContactHalo48";
    static constexpr int32_t RenderQueue = 3070;
    static const Platform::Color NeedsLiftColor;
    static const Platform::Color ReadyColor;
    static const Platform::Color ContactColor;

    // Builds the root under the parent; without the overlay shader the root is left inactive and
    // no ring is made.
    explicit TableContactFeedbackView(Platform::SceneNode& parent);
    ~TableContactFeedbackView();
    TableContactFeedbackView(const TableContactFeedbackView&) = delete;
    TableContactFeedbackView& operator=(const TableContactFeedbackView&) = delete;

    // Hand 0 left, 1 right; a position or rotation that is not finite hides the ring instead.
    void Show(int32_t hand, Platform::Vector3 position, Platform::Quaternion rotation, Interaction::ContactState state);
    void Hide(int32_t hand);
    void Hide();

    static bool CanShow(bool tracked, bool suppressed, bool overControl, double heightM, double ageS) noexcept;
    static bool IsDeckTarget(Interaction::DeckKey key) noexcept;
    static Platform::Color StateColor(Interaction::ContactState state) noexcept;
    static bool Finite(Platform::Vector3 position) noexcept;
    // The ring mesh: four rings of 48 vertices, three bands of quads, dark at both edges.
    static std::unique_ptr<Platform::Mesh> BuildRingMesh();

    Platform::SceneNode* Root() const noexcept { return _root; }
    Platform::SceneNode* Ring(int32_t hand) const noexcept { return hand == 0 || hand == 1 ? _hands[hand] : nullptr; }
    const Platform::Mesh* RingMesh() const noexcept { return _mesh.get(); }

private:
    std::array<Platform::SceneNode*, 2> _hands{};
    std::array<Platform::MeshRenderer*, 2> _rings{};
    Platform::PropertyBlock _properties;
    std::unique_ptr<Platform::Mesh> _mesh;
    std::unique_ptr<Platform::Material> _material;
    Platform::SceneNode* _root = nullptr;
};

} // namespace Duskvane::App
