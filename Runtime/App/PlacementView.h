#pragma once
// Everything the four-corner placement draws: a card 0.9 m in front of the head with a title,
// a body, a status line and eight buttons; the outline and numbered corner handles on the
// table; per hand a pointer beam with a reticle, a fingertip cursor and a dwell ring. It also
// answers which enabled button a ray points at and whether a ray rests on the card. Created
// hidden; after Destroy every operation does nothing.

#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Rect.h"
#include "Platform/Math/Vector3.h"

#include <array>
#include <memory>
#include <string>

namespace Duskvane::Platform
{
class LineStrip;
class Material;
class Mesh;
class Renderer;
class Scene;
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class PlacementView final : public Interaction::IPlacementPanel
{
public:
    using PlacementAction = Interaction::PlacementAction;
    using PlacementPointerState = Interaction::PlacementPointerState;
    using PlacementRay = Interaction::PlacementRay;

    static constexpr Platform::Color Teal{0.07f, 0.36f, 0.36f, 1.0f};
    static constexpr Platform::Color Cream{0.95f, 0.91f, 0.8f, 1.0f};
    static constexpr Platform::Color Magenta{0.93f, 0.1f, 0.65f, 1.0f};
    static constexpr Platform::Color Muted{0.49f, 0.51f, 0.47f, 1.0f};
    static constexpr Platform::Color PressedInside{0.025f, 0.18f, 0.18f, 1.0f};
    static constexpr float HandleDiameterM = 0.05f;
    static constexpr float ButtonHeightM = 0.052f;
    static constexpr float PanelWidth = 0.52f;
    static constexpr float TextWidth = 0.476f;
    static constexpr std::array<int32_t, 4> Perimeter = {0, 1, 3, 2};
    static constexpr int32_t ButtonCount = 8;

    PlacementView(Platform::Scene& scene, Platform::SceneNode* head);
    ~PlacementView() override;
    PlacementView(const PlacementView&) = delete;
    PlacementView& operator=(const PlacementView&) = delete;

    // --- The flow's panel ---------------------------------------------------------------------
    void Show(const std::string& title, const std::string& body, std::span<const Interaction::Vec3d> corners,
              int32_t count, bool confirmEnabled, const std::string& surfaceStatus) override;
    void Hide() override;
    void SetSceneBound(bool sceneBound) override;
    void SetInteractionActive(bool active) override { _interactionActive = active; }
    PlacementAction HitTest(const PlacementRay& ray, Interaction::Vec3d& hit, bool& hasHit) override;
    bool BlocksRay(const PlacementRay& ray) override;
    void SetUiPointer(int32_t hand, const PlacementRay& ray, const Interaction::Vec3d& visualOrigin, bool visible,
                      PlacementPointerState state) override;
    void SetCursor(int32_t hand, const Interaction::Vec3d& position, bool visible, bool pinching) override;
    void SetDwellProgress(int32_t hand, const Interaction::Vec3d& position, float progress, bool visible) override;
    void SetHoveredAction(PlacementAction action) override;
    void SetPressedAction(PlacementAction action, bool stillInside) override;

    void HideUiPointer(int32_t hand);
    // Destroys the scene objects, the material and the meshes (at the end of the frame while the
    // game runs); every later call does nothing.
    void Destroy();
    // Where the ray meets the card's plane (within 3 m, entering its front), in world and card
    // coordinates.
    bool TryPanelPoint(const PlacementRay& ray, Platform::Vector3& hit, Platform::Vector2& local) const;
    // Where a pointer ray ends on the card's plane, as TryPanelPoint finds it; onCard tells
    // whether that point lies on the card itself (false whenever the plane is missed).
    bool TryGetPointerHit(const PlacementRay& ray, Platform::Vector3& hit, bool& onCard) const;

    // --- Generated meshes -----------------------------------------------------------------------
    // "PlacementQuad": a unit quad in the card plane facing the player (-Z).
    static std::unique_ptr<Platform::Mesh> BuildQuadMesh();
    // "PlacementHandle": a closed cylinder of radius 0.5 from y -1 to y 1 with 32 sides; per side
    // a bottom and a top vertex, then the bottom and the top cap centre (66 vertices).
    static std::unique_ptr<Platform::Mesh> BuildHandleMesh();
    // "PlacementCursor": a sphere of radius 0.5, 9 rings of 17 vertices from the top pole down.
    static std::unique_ptr<Platform::Mesh> BuildCursorMesh();

    // --- Reading ------------------------------------------------------------------------------
    Platform::SceneNode* Root() const noexcept { return _destroyed ? nullptr : _root; }
    Platform::SceneNode* Panel() const noexcept { return _destroyed ? nullptr : _panel; }
    bool Visible() const noexcept;
    bool Enabled(PlacementAction action) const noexcept;
    // The world centre of a button; ArgumentOutOfRangeError naming "action" outside 1..8.
    Platform::Vector3 GetActionPosition(PlacementAction action) const;
    Platform::Rect ButtonBounds(int32_t index) const { return _buttonBounds.at(static_cast<std::size_t>(index)); }
    Platform::Rect PanelBounds() const noexcept { return _panelBounds; }
    Platform::Rect TitleBounds() const noexcept { return _titleBounds; }
    Platform::Rect BodyBounds() const noexcept { return _bodyBounds; }
    Platform::Rect StatusBounds() const noexcept { return _statusBounds; }
    const std::string& Title() const noexcept { return _titleText; }
    const std::string& Body() const noexcept { return _bodyText; }
    const std::string& Status() const noexcept { return _statusText; }
    Platform::Color ButtonColour(int32_t index) const;
    const Platform::LineStrip* Outline() const noexcept { return _outline; }
    Platform::SceneNode* Handle(int32_t i) const { return _handles.at(static_cast<std::size_t>(i)); }
    Platform::SceneNode* Cursor(int32_t hand) const { return _cursors.at(static_cast<std::size_t>(hand)); }
    const Platform::LineStrip* Beam(int32_t hand) const { return _beams.at(static_cast<std::size_t>(hand)); }
    const Platform::LineStrip* DwellRing(int32_t hand) const { return _dwellRings.at(static_cast<std::size_t>(hand)); }
    int32_t LayoutCount() const noexcept { return _layouts; }
    // The view's own meshes; null once destroyed.
    const Platform::Mesh* QuadMesh() const noexcept { return _quadMesh.get(); }
    const Platform::Mesh* HandleMesh() const noexcept { return _cylinderMesh.get(); }
    const Platform::Mesh* CursorMesh() const noexcept { return _sphereMesh.get(); }

private:
    Platform::SceneNode* MakeMeshNode(const std::string& name, Platform::SceneNode* parent, Platform::Mesh& mesh,
                                      Platform::Color colour);
    Platform::TextLabel* MakeText(const std::string& name, Platform::SceneNode* parent, float size, bool bold,
                                  Platform::Color colour);
    Platform::LineStrip* MakeLine(const std::string& name, float width, int32_t points, bool loop);
    void Colour(Platform::SceneNode& node, Platform::Color colour);
    void Colour(Platform::Renderer& renderer, Platform::Color colour);
    void Layout();
    void RefreshButtons();
    void UpdatePose(float dt);
    bool Frozen() const noexcept;

    Platform::Scene& _scene;
    Platform::SceneNode* _head = nullptr;
    Platform::SceneNode* _root = nullptr;
    Platform::SceneNode* _panel = nullptr;
    Platform::SceneNode* _border = nullptr;
    Platform::SceneNode* _backplate = nullptr;
    Platform::TextLabel* _title = nullptr;
    Platform::TextLabel* _body = nullptr;
    Platform::TextLabel* _status = nullptr;
    std::unique_ptr<Platform::Material> _material;
    std::unique_ptr<Platform::Mesh> _quadMesh;
    std::unique_ptr<Platform::Mesh> _cylinderMesh;
    std::unique_ptr<Platform::Mesh> _sphereMesh;
    Platform::LineStrip* _outline = nullptr;
    std::array<Platform::SceneNode*, 4> _handles{};
    std::array<Platform::TextLabel*, 4> _cornerLabels{};
    std::array<Platform::SceneNode*, 2> _cursors{};
    std::array<Platform::LineStrip*, 2> _beams{};
    std::array<Platform::LineStrip*, 2> _rings{};
    std::array<Platform::SceneNode*, 2> _dots{};
    std::array<Platform::LineStrip*, 2> _dwellRings{};
    std::array<Platform::SceneNode*, ButtonCount> _buttons{};
    std::array<Platform::TextLabel*, ButtonCount> _buttonText{};
    std::array<Platform::Rect, ButtonCount> _buttonBounds{};
    std::array<Platform::Color, ButtonCount> _buttonColours{};
    bool _confirmEnabled = false;
    bool _adjustEnabled = false;
    bool _sceneBound = false;
    bool _interactionActive = false;
    bool _hasPose = false;
    bool _destroyed = false;
    bool _layoutDirty = false;
    PlacementAction _hovered = PlacementAction::None;
    PlacementAction _pressed = PlacementAction::None;
    bool _pressedInside = false;
    std::string _titleText;
    std::string _bodyText;
    std::string _statusText;
    Platform::Rect _titleBounds{};
    Platform::Rect _bodyBounds{};
    Platform::Rect _statusBounds{};
    Platform::Rect _panelBounds{};
    int32_t _layouts = 0;
};

} // namespace Duskvane::App
