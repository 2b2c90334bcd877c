/*
 * Shows a floating card with text and buttons, marks the corners and outline of a surface, and
 * draws each hand's cursor, beam and dwell ring. The constructor creates the nodes once and leaves
 * them hidden; Show then updates text, layout, pose and corner markers on each call. Rays are cut
 * with the card's plane by TryPanelPoint and compared with the rectangles that Layout stored, so
 * what is drawn and what can be hit come from the same numbers. Hover and press state colour the
 * buttons, and hovering also holds the card still. After Destroy the view cannot be shown again.
 */
#include "App/PlacementView.h"

#include "App/AppMath.h"
#include "App/AppShaders.h"
#include "App/PromptPanel.h"
#include "Contracts/Errors.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Duskvane::App
{

using Interaction::Vec3d;
using Platform::Vector3;

namespace
{

// One button's node name, caption and cell in a grid of four columns and two rows, with rows
// counted from 1. The entry at index i belongs to the action with value i + 1, so the table's
// order is tied to the values of PlacementAction.
struct ButtonPlace
{
    const char* Name;
    const char* Label;
    int32_t Column;
    int32_t Row;
};

constexpr std::array<ButtonPlace, PlacementView::ButtonCount> Buttons = {{
    {"Manual", "MANUAL", 0, 1},
    {"FindTable", "FIND TABLE", 1, 1},
    {"Undo", "UNDO", 0, 2},
    {"StartOver", "START OVER", 1, 2},
    {"Confirm", "CONFIRM", 3, 2},
    {"RotateLeft", "TURN LEFT", 2, 1},
    {"RotateRight", "TURN RIGHT", 3, 1},
    {"UseManualArea", "USE MY AREA", 2, 2},
}};

bool Finite(Vector3 v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Left and lower edges belong to the rectangle, right and upper ones do not, so a point on an edge
// shared by two rectangles lies in just one of them.
bool Inside(const Platform::Rect& r, Platform::Vector2 p) noexcept
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

Vector3 F(const Vec3d& v) noexcept
{
    return AppMath::ToVector3(v);
}

// Hover and Pressed share magenta, Cancelled and Blocked are muted, and the remaining states, Idle
// and Committed among them, fall through to teal.
Platform::Color StateColour(Interaction::PlacementPointerState state) noexcept
{
    switch (state)
    {
    case Interaction::PlacementPointerState::Hover:
    case Interaction::PlacementPointerState::Pressed:
        return PlacementView::Magenta;
    case Interaction::PlacementPointerState::Cancelled:
    case Interaction::PlacementPointerState::Blocked:
        return PlacementView::Muted;
    default:
        return PlacementView::Teal;
    }
}

// Positions and triangles as given; the normals and bounds are measured from them.
std::unique_ptr<Platform::Mesh> MakeMesh(const char* name, std::span<const Vector3> vertices,
                                         std::span<const int32_t> triangles)
{
    auto mesh = std::make_unique<Platform::Mesh>(name);
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace

// A unit square around the origin, so a node's scale is its width and height. The winding makes it
// face -z, the side the viewer sees, because UpdatePose points the card's forward axis away from
// the head.
std::unique_ptr<Platform::Mesh> PlacementView::BuildQuadMesh()
{
    const std::array<Vector3, 4> vertices{Vector3(-0.5f, -0.5f, 0.0f), Vector3(0.5f, -0.5f, 0.0f),
                                          Vector3(0.5f, 0.5f, 0.0f), Vector3(-0.5f, 0.5f, 0.0f)};
    const std::array<int32_t, 6> triangles{0, 2, 1, 0, 3, 2};
    return MakeMesh("PlacementQuad", vertices, triangles);
}

// A closed cylinder of diameter 1 that reaches from y = -1 to y = 1, so a y scale of 0.002 makes a
// disc 0.004 thick. Its 32 segments use 64 rim vertices plus two cap centres, and four triangles
// each: two for the side and one for each cap.
std::unique_ptr<Platform::Mesh> PlacementView::BuildHandleMesh()
{
    constexpr int32_t Segments = 32;
    std::vector<Vector3> vertices;
    vertices.reserve(2 * Segments + 2);
    for (int32_t s = 0; s < Segments; ++s)
    {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(Segments);
        const float x = 0.5f * std::cos(a);
        const float z = 0.5f * std::sin(a);
        vertices.emplace_back(x, -1.0f, z);
        vertices.emplace_back(x, 1.0f, z);
    }
    const int32_t bottom = 2 * Segments;
    const int32_t top = bottom + 1;
    vertices.emplace_back(0.0f, -1.0f, 0.0f);
    vertices.emplace_back(0.0f, 1.0f, 0.0f);
    std::vector<int32_t> triangles;
    triangles.reserve(12 * Segments);
    for (int32_t s = 0; s < Segments; ++s)
    {
        const int32_t b0 = 2 * s;
        const int32_t t0 = b0 + 1;
        // The modulo joins the last segment to the first pair of vertices, as this mesh does not
        // repeat its seam.
        const int32_t b1 = 2 * ((s + 1) % Segments);
        const int32_t t1 = b1 + 1;
        // Clockwise seen from outside: the side faces out, the caps face down and up.
        triangles.insert(triangles.end(), {b0, t0, b1, b1, t0, t1, bottom, b0, b1, top, t1, t0});
    }
    return MakeMesh("PlacementHandle", vertices, triangles);
}

// A sphere of diameter 1, so a node's scale is the cursor's diameter. Each ring holds 17 vertices
// for 16 segments: the last repeats the position of the first, and s + 1 therefore needs no wrap,
// unlike in BuildHandleMesh.
std::unique_ptr<Platform::Mesh> PlacementView::BuildCursorMesh()
{
    constexpr int32_t Bands = 8;
    constexpr int32_t Segments = 16;
    constexpr int32_t RingSize = Segments + 1;
    std::vector<Vector3> vertices;
    vertices.reserve((Bands + 1) * RingSize);
    for (int32_t r = 0; r <= Bands; ++r)
    {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(r) / static_cast<float>(Bands);
        for (int32_t s = 0; s <= Segments; ++s)
        {
            const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(Segments);
            vertices.emplace_back(0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta),
                                  0.5f * std::sin(theta) * std::sin(phi));
        }
    }
    std::vector<int32_t> triangles;
    triangles.reserve(6 * Bands * Segments);
    for (int32_t r = 0; r < Bands; ++r)
    {
        for (int32_t s = 0; s < Segments; ++s)
        {
            const int32_t a = r * RingSize + s;
            const int32_t b = a + 1;
            const int32_t c = a + RingSize;
            const int32_t d = c + 1;
            // At the poles one triangle of each pair has no area; it is left out.
            if (r != 0)
            {
                triangles.insert(triangles.end(), {a, b, c});
            }
            if (r != Bands - 1)
            {
                triangles.insert(triangles.end(), {b, d, c});
            }
        }
    }
    return MakeMesh("PlacementCursor", vertices, triangles);
}

// Creates the card's parts below _panel and the surface and hand markers below _root, so that the
// markers do not move with the card. Meshes and material come first because the nodes are given
// pointers to them. Without an unlit shader _material stays null and is passed on as null.
PlacementView::PlacementView(Platform::Scene& scene, Platform::SceneNode* head) : _scene(scene), _head(head)
{
    _root = scene.CreateNode("PlacementView");
    _panel = scene.CreateNode("Panel", _root);
    if (const auto unlit = AppShaders::Unlit())
    {
        _material = std::make_unique<Platform::Material>(unlit, "PlacementUnlit");
    }
    _quadMesh = BuildQuadMesh();
    _cylinderMesh = BuildHandleMesh();
    _sphereMesh = BuildCursorMesh();
    _border = MakeMeshNode("Border", _panel, *_quadMesh, Teal);
    // Local z sets the layers, with smaller values nearer the viewer: border 0.004, backplate
    // 0.003, buttons 0.001 and button captions -0.001. Equal depths would make these flat quads
    // compete for the same pixels.
    _border->SetLocalPosition({0.0f, 0.0f, 0.004f});
    _backplate = MakeMeshNode("Backplate", _panel, *_quadMesh, Cream);
    _backplate->SetLocalPosition({0.0f, 0.0f, 0.003f});
    _title = MakeText("Title", _panel, 0.25f, true, Teal);
    _body = MakeText("Body", _panel, 0.17f, false, Teal);
    _status = MakeText("SurfaceStatus", _panel, 0.145f, false, Teal);
    for (int32_t i = 0; i < ButtonCount; ++i)
    {
        const ButtonPlace& place = Buttons[static_cast<std::size_t>(i)];
        _buttons[static_cast<std::size_t>(i)] = MakeMeshNode(place.Name, _panel, *_quadMesh, Teal);
        Platform::TextLabel* label = MakeText(std::string(place.Label) + " label", _panel, 0.145f, true, Cream);
        label->SetText(place.Label);
        _buttonText[static_cast<std::size_t>(i)] = label;
    }
    _outline = MakeLine("SurfaceOutline", 0.003f, 0, true);
    _outline->SetCornerVertices(3);
    _outline->SetColors(Teal, Teal);
    for (int32_t i = 0; i < 4; ++i)
    {
        Platform::SceneNode* handle = MakeMeshNode("Corner" + std::to_string(i), _root, *_cylinderMesh, Magenta);
        handle->SetLocalScale({HandleDiameterM, 0.002f, HandleDiameterM});
        handle->SetActive(false);
        _handles[static_cast<std::size_t>(i)] = handle;
        Platform::TextLabel* label = MakeText("CornerLabel" + std::to_string(i), _root, 0.14f, true, Cream);
        label->SetText(std::to_string(i + 1));
        label->SetRectSize({0.04f, 0.04f});
        // Turned a quarter about x, the number lies flat above its corner disc instead of standing
        // upright.
        label->Node().SetLocalRotation(Platform::Quaternion::Euler(90.0f, 0.0f, 0.0f));
        label->Node().SetActive(false);
        _cornerLabels[static_cast<std::size_t>(i)] = label;
    }
    for (int32_t hand = 0; hand < 2; ++hand)
    {
        const std::string h = std::to_string(hand);
        Platform::SceneNode* cursor = MakeMeshNode("Cursor" + h, _root, *_sphereMesh, Teal);
        cursor->SetLocalScale({0.012f, 0.012f, 0.012f});
        cursor->SetActive(false);
        _cursors[static_cast<std::size_t>(hand)] = cursor;
        _beams[static_cast<std::size_t>(hand)] = MakeLine("UiBeam" + h, 0.0018f, 2, false);
        _rings[static_cast<std::size_t>(hand)] = MakeLine("UiReticle" + h, 0.0013f, 32, true);
        _dots[static_cast<std::size_t>(hand)] = MakeMeshNode("UiDot" + h, _root, *_quadMesh, Teal);
        _dwellRings[static_cast<std::size_t>(hand)] = MakeLine("DwellProgress" + h, 0.004f, 0, false);
        _dwellRings[static_cast<std::size_t>(hand)]->Node().SetActive(false);
        HideUiPointer(hand);
    }
    // Gives the buttons their rectangles and colours before the first Show. That Show lays the
    // card out again if it brings any text that differs from the empty initial one.
    Layout();
    RefreshButtons();
    _root->SetActive(false);
}

PlacementView::~PlacementView() = default;

Platform::SceneNode* PlacementView::MakeMeshNode(const std::string& name, Platform::SceneNode* parent,
                                                 Platform::Mesh& mesh, Platform::Color colour)
{
    Platform::SceneNode* node = _scene.CreateNode(name, parent);
    node->AddComponent<Platform::MeshFilter>(&mesh);
    node->AddComponent<Platform::MeshRenderer>();
    Colour(*node, colour);
    return node;
}

Platform::TextLabel* PlacementView::MakeText(const std::string& name, Platform::SceneNode* parent, float size, bool bold,
                                             Platform::Color colour)
{
    Platform::SceneNode* node = _scene.CreateNode(name, parent);
    auto* text = node->AddComponent<Platform::TextLabel>();
    text->SetFontSize(size);
    text->SetStyle(bold ? Platform::FontStyle::Bold : Platform::FontStyle::Normal);
    text->SetColor(colour);
    text->SetAlignment(Platform::HorizontalAlignment::Center, Platform::VerticalAlignment::Middle);
    text->SetWordWrap(true);
    text->SetRichText(false);
    text->SetOverflow(Platform::TextOverflow::Ellipsis);
    return text;
}

// Points are given in world space, so callers pass positions that are already transformed. The
// beams and reticles keep the point count set here, and SetUiPointer fills exactly 2 and 32
// points; the outline and dwell rings start empty and are resized when used.
Platform::LineStrip* PlacementView::MakeLine(const std::string& name, float width, int32_t points, bool loop)
{
    Platform::SceneNode* node = _scene.CreateNode(name, _root);
    auto* line = node->AddComponent<Platform::LineStrip>();
    line->SetWidth(width);
    line->SetPointCount(points);
    line->SetLoop(loop);
    line->SetWorldSpace(true);
    line->SetCapVertices(3);
    line->SetCastShadows(false);
    line->SetReceiveShadows(false);
    line->SetSharedMaterial(_material.get());
    return line;
}

// The renderers share one material; the colour travels in a property block, so tinting one node
// leaves the others as they are.
void PlacementView::Colour(Platform::Renderer& renderer, Platform::Color colour)
{
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    renderer.SetSharedMaterial(_material.get());
    Platform::PropertyBlock block;
    block.SetColor(Platform::ShaderProperty::ToId("_BaseColor"), colour);
    renderer.SetPropertyBlock(block);
}

void PlacementView::Colour(Platform::SceneNode& node, Platform::Color colour)
{
    if (auto* renderer = node.GetComponent<Platform::MeshRenderer>())
    {
        Colour(*renderer, colour);
    }
}

// --- Card -------------------------------------------------------------------------------------

void PlacementView::Layout()
{
    // Heights are measured first, because the card grows with its text and is centred on its
    // origin: the top edge is at h / 2 and the blocks are stacked downwards from there.
    ++_layouts;
    _layoutDirty = false;
    const float titleHeight = PromptPanel::FitText(*_title, TextWidth, 0.036f, 0.062f, 0.25f);
    const float bodyHeight = PromptPanel::FitText(*_body, TextWidth, 0.043f, 0.11f, 0.17f);
    const float statusHeight = PromptPanel::FitText(*_status, TextWidth, 0.02f, 0.038f, 0.145f);
    // The 0.04 covers the top margin of 0.02 and two gaps of 0.01 between the texts. The 0.104 and
    // 0.012 for the button rows, like the row step of 0.064 below, are literals that do not follow
    // ButtonHeightM, so a new button height means changing them as well.
    const float h = titleHeight + 0.04f + bodyHeight + statusHeight + 0.03f + 0.104f + 0.012f;
    // The left edge is a literal too: -0.26 centres the card for a PanelWidth of 0.52.
    _panelBounds = {-0.26f, -h / 2.0f, PanelWidth, h};
    _backplate->SetLocalScale({PanelWidth, h, 1.0f});
    _border->SetLocalScale({0.528f, h + 0.008f, 1.0f});
    _titleBounds = PromptPanel::PlaceText(*_title, TextWidth, titleHeight, h / 2.0f - 0.02f);
    _bodyBounds = PromptPanel::PlaceText(*_body, TextWidth, bodyHeight, _titleBounds.y - 0.01f);
    _statusBounds = PromptPanel::PlaceText(*_status, TextWidth, statusHeight, _bodyBounds.y - 0.01f);
    const float row1 = _statusBounds.y - 0.01f - ButtonHeightM;
    for (int32_t i = 0; i < ButtonCount; ++i)
    {
        const ButtonPlace& place = Buttons[static_cast<std::size_t>(i)];
        // Columns are 0.122 apart and buttons 0.11 wide, which leaves gaps of 0.012. Column 0
        // covers -0.238 to -0.128 and column 3 covers 0.128 to 0.238, so the grid is centred.
        const float x = static_cast<float>(place.Column) * 0.122f - 0.238f;
        const float y = place.Row == 1 ? row1 : row1 - 0.064f;
        const Platform::Rect r{x, y, 0.11f, ButtonHeightM};
        _buttonBounds[static_cast<std::size_t>(i)] = r;
        Platform::SceneNode* button = _buttons[static_cast<std::size_t>(i)];
        button->SetLocalPosition({x + 0.055f, y + ButtonHeightM / 2.0f, 0.001f});
        button->SetLocalScale({0.11f, ButtonHeightM, 1.0f});
        Platform::TextLabel* label = _buttonText[static_cast<std::size_t>(i)];
        label->Node().SetLocalPosition({x + 0.055f, y + ButtonHeightM / 2.0f, -0.001f});
        label->SetRectSize({0.102f, 0.044f});
        label->SetAutoSizeRange(0.11f, 0.145f);
        label->SetAutoSize(true);
    }
}

// Decides both the muted colour and whether HitTest can return the action. Turning needs four
// valid corners, and UseManualArea also needs a bound scene; actions without a case of their own
// are enabled as long as they have a button.
bool PlacementView::Enabled(PlacementAction action) const noexcept
{
    switch (action)
    {
    case PlacementAction::Confirm:
        return _confirmEnabled;
    case PlacementAction::RotateLeft:
    case PlacementAction::RotateRight:
        return _adjustEnabled;
    case PlacementAction::UseManualArea:
        return _adjustEnabled && _sceneBound;
    case PlacementAction::None:
        return false;
    default:
        return static_cast<int32_t>(action) >= 1 && static_cast<int32_t>(action) <= ButtonCount;
    }
}

// The tests are ordered by priority: disabled beats pressed, and pressed beats hovered. A pressed
// button turns muted while the pointer is off it, which shows that the press is no longer inside.
void PlacementView::RefreshButtons()
{
    for (int32_t i = 0; i < ButtonCount; ++i)
    {
        const auto action = static_cast<PlacementAction>(i + 1);
        Platform::Color colour = Teal;
        if (!Enabled(action))
        {
            colour = Muted;
        }
        else if (action == _pressed)
        {
            colour = _pressedInside ? PressedInside : Muted;
        }
        else if (action == _hovered)
        {
            colour = Magenta;
        }
        _buttonColours[static_cast<std::size_t>(i)] = colour;
        Colour(*_buttons[static_cast<std::size_t>(i)], colour);
    }
}

// An index outside the buttons throws std::out_of_range, through at().
Platform::Color PlacementView::ButtonColour(int32_t index) const
{
    return _buttonColours.at(static_cast<std::size_t>(index));
}

// While this holds, neither the layout nor the pose changes, so a button stays where the user is
// aiming. Before the first pose it is false, so a newly shown card can still be placed.
bool PlacementView::Frozen() const noexcept
{
    return _hasPose && (_interactionActive || _hovered != PlacementAction::None);
}

// Meant to be called repeatedly while the card is up, since each call also moves it a step towards
// the head. New text is set at once, but its layout may wait: _layoutDirty stays set until a call
// finds the card not frozen.
void PlacementView::Show(const std::string& title, const std::string& body, std::span<const Vec3d> corners,
                         int32_t count, bool confirmEnabled, const std::string& surfaceStatus)
{
    if (_destroyed)
    {
        return;
    }
    _root->SetActive(true);
    if (title != _titleText || body != _bodyText || surfaceStatus != _statusText)
    {
        _titleText = title;
        _bodyText = body;
        _statusText = surfaceStatus;
        _title->SetText(title);
        _body->SetText(body);
        _status->SetText(surfaceStatus);
        _layoutDirty = true;
    }
    // The buttons do not move under the pointer.
    if (_layoutDirty && !Frozen())
    {
        Layout();
    }
    if (confirmEnabled != _confirmEnabled)
    {
        _confirmEnabled = confirmEnabled;
        // A disabled button must not stay hovered: the hover would keep the card frozen. Clearing
        // it here lets the UpdatePose below move the card in this same call.
        if (!confirmEnabled && _hovered == PlacementAction::Confirm)
        {
            _hovered = PlacementAction::None;
        }
        RefreshButtons();
    }
    UpdatePose(Platform::Time::UnscaledDeltaTime());
    // At most four corners are used, and no more than the span holds. One corner that is not
    // finite drops them all, rather than leaving a partial set with a gap in its numbering.
    int32_t n = std::min({count, static_cast<int32_t>(corners.size()), 4});
    if (count < 0)
    {
        n = 0;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        if (!Finite(F(corners[static_cast<std::size_t>(i)])))
        {
            n = 0;
            break;
        }
    }
    // Fewer than four corners are a surface still being marked: their discs are teal, there is no
    // outline, and turning is disabled. The fourth turns the discs magenta and enables both.
    const bool adjust = n == 4;
    if (adjust != _adjustEnabled)
    {
        _adjustEnabled = adjust;
        RefreshButtons();
    }
    if (adjust)
    {
        _outline->SetPointCount(4);
        for (int32_t k = 0; k < 4; ++k)
        {
            // Perimeter gives the order in which the corners are joined; the numbers on the labels
            // follow the order of the span instead.
            _outline->SetPoint(k, F(corners[static_cast<std::size_t>(Perimeter[static_cast<std::size_t>(k)])]) +
                                      Vector3(0.0f, 0.003f, 0.0f));
        }
    }
    else
    {
        _outline->SetPointCount(0);
    }
    _outline->SetEnabled(adjust);
    for (int32_t i = 0; i < 4; ++i)
    {
        Platform::SceneNode* handle = _handles[static_cast<std::size_t>(i)];
        Platform::SceneNode& label = _cornerLabels[static_cast<std::size_t>(i)]->Node();
        const bool shown = i < n;
        handle->SetActive(shown);
        label.SetActive(shown);
        if (shown)
        {
            const Vector3 c = F(corners[static_cast<std::size_t>(i)]);
            // The disc reaches 0.002 to each side of its centre, so this lift rests its underside
            // on the corner. The label, at 0.006, floats 0.002 above the disc's top.
            handle->SetPosition(c + Vector3(0.0f, 0.002f, 0.0f));
            label.SetPosition(c + Vector3(0.0f, 0.006f, 0.0f));
            Colour(*handle, adjust ? Magenta : Teal);
        }
    }
}

// Eases the card towards a place 0.9 ahead of the head and slightly below it, facing along the
// line of sight. Without a head no pose is set here, and TryPanelPoint then rejects every ray.
void PlacementView::UpdatePose(float dt)
{
    if (_head == nullptr || Frozen())
    {
        return;
    }
    Vector3 f = _head->Forward();
    f.y = 0.0f;
    // Looking almost straight up or down leaves no usable level direction. The card's own heading
    // is kept then, or world forward if it has none yet, so it does not spin around the user.
    if (f.x * f.x + f.z * f.z < 1e-4f)
    {
        f = _hasPose ? _panel->Forward() : Vector3::Forward();
        f.y = 0.0f;
    }
    const Vector3 head = _head->Position();
    const Vector3 target = head + f.Normalized() * 0.9f + Vector3::Down() * 0.02f;
    const Platform::Quaternion rotation = Platform::Quaternion::LookRotation(target - head, Vector3::Up());
    // The share of the remaining way covered in this step: about 5.4 percent for a frame of 1/72
    // s, and 63 percent after a quarter of a second, whatever the frame rate. The first pose uses
    // 1 and jumps straight to the target.
    const float c = _hasPose ? std::clamp(1.0f - std::exp(-4.0f * std::max(dt, 0.0f)), 0.0f, 1.0f) : 1.0f;
    const Vector3 current = _hasPose ? _panel->Position() : target;
    _panel->SetPosition(current + (target - current) * c);
    _panel->SetRotation(_hasPose ? Platform::Quaternion::Slerp(_panel->Rotation(), rotation, c) : rotation);
    _hasPose = true;
}

// Forgetting the pose makes the next Show place the card directly before the head instead of
// gliding from its old position. Hover, press and interaction are cleared too, so that none of
// them freezes or colours the card when it returns.
void PlacementView::Hide()
{
    if (_destroyed)
    {
        return;
    }
    _root->SetActive(false);
    _interactionActive = false;
    _hasPose = false;
    _hovered = PlacementAction::None;
    _pressed = PlacementAction::None;
    _pressedInside = false;
    for (int32_t hand = 0; hand < 2; ++hand)
    {
        _cursors[static_cast<std::size_t>(hand)]->SetActive(false);
        _dwellRings[static_cast<std::size_t>(hand)]->Node().SetActive(false);
        HideUiPointer(hand);
    }
    RefreshButtons();
}

// Removes the nodes, which were all created below _root; the defaulted destructor does not do
// this. The flag is set first and makes the public methods that change the view return before they
// use the node pointers. Material and meshes go after the nodes, whose renderers were given plain
// pointers to them.
void PlacementView::Destroy()
{
    if (_destroyed)
    {
        return;
    }
    _destroyed = true;
    _scene.Destroy(_root);
    _scene.DestroyObject(std::move(_material));
    _scene.DestroyObject(std::move(_quadMesh));
    _scene.DestroyObject(std::move(_cylinderMesh));
    _scene.DestroyObject(std::move(_sphereMesh));
}

bool PlacementView::Visible() const noexcept
{
    return !_destroyed && _root->ActiveSelf();
}

void PlacementView::SetSceneBound(bool sceneBound)
{
    if (_destroyed || sceneBound == _sceneBound)
    {
        return;
    }
    _sceneBound = sceneBound;
    RefreshButtons();
}

// --- Rays -------------------------------------------------------------------------------------

bool PlacementView::TryPanelPoint(const PlacementRay& ray, Vector3& hit, Platform::Vector2& local) const
{
    // Both results get defined values before any early return, so a caller that ignores the return
    // value reads zeros.
    hit = Vector3::Zero();
    local = Platform::Vector2(0.0f, 0.0f);
    if (!Visible() || !_hasPose)
    {
        return false;
    }
    const Vector3 origin = F(ray.Origin);
    const Vector3 direction = F(ray.Direction);
    if (!Finite(origin) || !Finite(direction))
    {
        return false;
    }
    const Vector3 forward = _panel->Forward();
    const float facing = Vector3::Dot(direction, forward);
    // Accepts rays that travel along the card's forward axis, which means from the viewer's side.
    // Rays from behind, nearly parallel ones and NaN fail the negated test.
    if (!(facing > 1e-4f))
    {
        return false;
    }
    // For a unit direction this is the length along the ray: 0.9 straight before the card, or 0.9
    // / 0.5 = 1.8 at 60 degrees from its forward axis. Anything behind the origin or beyond 3 is a
    // miss.
    const float distance = Vector3::Dot(_panel->Position() - origin, forward) / facing;
    if (!(distance >= 0.0f && distance <= 3.0f))
    {
        return false;
    }
    hit = origin + direction * distance;
    const Vector3 inCard = _panel->InverseTransformPoint(hit);
    local = Platform::Vector2(inCard.x, inCard.y);
    return true;
}

// hasHit tells that the ray met the card's plane, even beside the card, while the result names the
// enabled button under it. A disabled button therefore gives None with hasHit still true.
PlacementView::PlacementAction PlacementView::HitTest(const PlacementRay& ray, Vec3d& hit, bool& hasHit)
{
    Vector3 point;
    Platform::Vector2 local;
    hasHit = TryPanelPoint(ray, point, local);
    hit = hasHit ? AppMath::ToVec3d(point) : Vec3d();
    if (!hasHit)
    {
        return PlacementAction::None;
    }
    for (int32_t i = 0; i < ButtonCount; ++i)
    {
        const auto action = static_cast<PlacementAction>(i + 1);
        if (Enabled(action) && Inside(_buttonBounds[static_cast<std::size_t>(i)], local))
        {
            return action;
        }
    }
    return PlacementAction::None;
}

// The whole card blocks, including the space between buttons and those that are disabled, so a ray
// cannot act on what lies behind it.
bool PlacementView::BlocksRay(const PlacementRay& ray)
{
    Vector3 point;
    bool onCard = false;
    return TryGetPointerHit(ray, point, onCard) && onCard;
}

bool PlacementView::TryGetPointerHit(const PlacementRay& ray, Vector3& hit, bool& onCard) const
{
    Platform::Vector2 local;
    const bool onPlane = TryPanelPoint(ray, hit, local);
    // A missed plane leaves local at the card's centre, which must not count as on the card.
    onCard = onPlane && Inside(_panelBounds, local);
    return onPlane;
}

// The button's centre in world space, on the plane z = 0 that TryPanelPoint cuts, so a ray aimed
// at it from the front lands inside the button's rectangle. None and values without a button
// throw.
Vector3 PlacementView::GetActionPosition(PlacementAction action) const
{
    const int32_t index = static_cast<int32_t>(action) - 1;
    if (index < 0 || index >= ButtonCount)
    {
        throw ArgumentOutOfRangeError("action");
    }
    const Platform::Rect& r = _buttonBounds[static_cast<std::size_t>(index)];
    return _panel->TransformPoint({r.x + r.width / 2.0f, r.y + r.height / 2.0f, 0.0f});
}

// A disabled action counts as no hover. The value feeds Frozen as well as the colours, so passing
// None is what lets the card follow the head again.
void PlacementView::SetHoveredAction(PlacementAction action)
{
    if (_destroyed)
    {
        return;
    }
    if (!Enabled(action))
    {
        action = PlacementAction::None;
    }
    if (action == _hovered)
    {
        return;
    }
    _hovered = action;
    RefreshButtons();
}

void PlacementView::SetPressedAction(PlacementAction action, bool stillInside)
{
    if (_destroyed)
    {
        return;
    }
    if (!Enabled(action))
    {
        action = PlacementAction::None;
    }
    // Both values are compared, because moving off a button and back changes its colour while the
    // action stays the same.
    if (action == _pressed && stillInside == _pressedInside)
    {
        return;
    }
    _pressed = action;
    _pressedInside = stillInside;
    RefreshButtons();
}

// --- Pointer, cursor, dwell ring ----------------------------------------------------------------

void PlacementView::HideUiPointer(int32_t hand)
{
    if (hand < 0 || hand > 1)
    {
        return;
    }
    _beams[static_cast<std::size_t>(hand)]->Node().SetActive(false);
    _rings[static_cast<std::size_t>(hand)]->Node().SetActive(false);
    _dots[static_cast<std::size_t>(hand)]->SetActive(false);
}

// The ray decides what is hit, while the beam is drawn from visualOrigin, which may be another
// point on the hand. A ray that meets the plane gets beam, ring and dot, also beside the card;
// otherwise a stub of 0.35 is drawn without a reticle.
void PlacementView::SetUiPointer(int32_t hand, const PlacementRay& ray, const Vec3d& visualOriginIn, bool visible,
                                 PlacementPointerState state)
{
    if (hand < 0 || hand > 1 || _destroyed)
    {
        return;
    }
    const Vector3 visualOrigin = F(visualOriginIn);
    const Vector3 origin = F(ray.Origin);
    const Vector3 direction = F(ray.Direction);
    // A unit direction has a squared length of 1; below 0.5 it is missing or badly scaled, and the
    // pointer is hidden.
    if (!visible || !Visible() || !_hasPose || !Finite(visualOrigin) || !Finite(origin) || !Finite(direction) ||
        Vector3::Dot(direction, direction) < 0.5f)
    {
        HideUiPointer(hand);
        return;
    }
    Vector3 hit;
    bool onCard = false;
    const bool onPlane = TryGetPointerHit(ray, hit, onCard);
    const Vector3 end = onPlane ? hit : visualOrigin + direction * 0.35f;
    // As the two origins may differ, the hit can lie beside or behind the visual one. The beam
    // starts 0.008 ahead, so an end beyond 0.01 keeps it from pointing backwards.
    if (!(Vector3::Dot(end - visualOrigin, direction) > 0.01f))
    {
        HideUiPointer(hand);
        return;
    }
    const std::size_t h = static_cast<std::size_t>(hand);
    const Platform::Color colour = StateColour(state);
    Platform::LineStrip* beam = _beams[h];
    beam->Node().SetActive(true);
    beam->SetPoint(0, visualOrigin + direction * 0.008f);
    beam->SetPoint(1, end);
    const Platform::Color beamColour = state == PlacementPointerState::Idle ? Cream : colour;
    beam->SetColors(beamColour, beamColour);
    if (!onPlane)
    {
        _rings[h]->Node().SetActive(false);
        _dots[h]->SetActive(false);
        return;
    }
    // Moved towards the viewer by more than the 0.001 of the button captions, so the reticle is
    // drawn in front of them.
    const Vector3 centre = hit - _panel->Forward() * 0.0025f;
    const float radius = state == PlacementPointerState::Pressed     ? 0.0055f
                         : state == PlacementPointerState::Committed ? 0.011f
                         : state == PlacementPointerState::Hover     ? 0.009f
                                                                     : 0.007f;
    Platform::LineStrip* ring = _rings[h];
    ring->Node().SetActive(true);
    const Vector3 right = _panel->Right();
    const Vector3 up = _panel->Up();
    for (int32_t k = 0; k < 32; ++k)
    {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / 32.0f;
        ring->SetPoint(k, centre + (right * std::cos(a) + up * std::sin(a)) * radius);
    }
    // A hovered button is magenta, the same as the hover colour, so the ring switches to cream to
    // stand out against it.
    const Platform::Color ringColour = state == PlacementPointerState::Hover ? Cream : colour;
    ring->SetColors(ringColour, ringColour);
    Platform::SceneNode* dot = _dots[h];
    dot->SetActive(true);
    dot->SetPosition(centre);
    dot->SetRotation(_panel->Rotation());
    const float scale = state == PlacementPointerState::Pressed ? 0.007f : 0.0035f;
    dot->SetLocalScale({scale, scale, scale});
    Colour(*dot, colour);
}

void PlacementView::SetCursor(int32_t hand, const Vec3d& position, bool visible, bool pinching)
{
    if (hand < 0 || hand > 1 || _destroyed)
    {
        return;
    }
    Platform::SceneNode* cursor = _cursors[static_cast<std::size_t>(hand)];
    const Vector3 p = F(position);
    if (!visible || !Finite(p))
    {
        cursor->SetActive(false);
        return;
    }
    cursor->SetActive(true);
    cursor->SetPosition(p);
    const float scale = pinching ? 0.018f : 0.012f;
    cursor->SetLocalScale({scale, scale, scale});
    Colour(*cursor, pinching ? Magenta : Teal);
}

// Draws progress as an arc around the position, level and slightly raised, starting at +z and
// turning towards +x. Half progress gives 24 segments with 25 points over half a turn; at 1 the
// last point meets the first, and the closed circle turns cream.
void PlacementView::SetDwellProgress(int32_t hand, const Vec3d& position, float progress, bool visible)
{
    if (hand < 0 || hand > 1 || _destroyed)
    {
        return;
    }
    Platform::LineStrip* ring = _dwellRings[static_cast<std::size_t>(hand)];
    const Vector3 p = F(position);
    if (!visible || !Finite(p))
    {
        ring->Node().SetActive(false);
        return;
    }
    // Progress that is not finite counts as 0, since std::clamp would pass a NaN on to the segment
    // count.
    const float clamped = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    const int32_t segments = std::max(1, static_cast<int32_t>(std::ceil(48.0f * clamped)));
    ring->Node().SetActive(true);
    ring->SetPointCount(segments + 1);
    for (int32_t k = 0; k <= segments; ++k)
    {
        // The arc never gets shorter than 0.02 of a turn, about 7 degrees, so the ring can be seen
        // from the moment the dwell begins.
        const float a = std::max(clamped, 0.02f) * (static_cast<float>(k) / static_cast<float>(segments)) * 2.0f *
                        std::numbers::pi_v<float>;
        ring->SetPoint(k, p + Vector3(0.0f, 0.005f, 0.0f) + Vector3(std::sin(a), 0.0f, std::cos(a)) * 0.028f);
    }
    const Platform::Color colour = clamped < 1.0f ? Teal : Cream;
    ring->SetColors(colour, colour);
}

} // namespace Duskvane::App
