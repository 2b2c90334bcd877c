/*
 * Lays out the flat parts that dress a picture on the board and fades them in over a short
 * power-on. Place checks the size, builds the parts on its first good call, then resizes and moves
 * them on that call and later ones. Looks are stored as amounts from 0 to 1 and combined in
 * ApplyPower, ApplyGlow and ApplyScan, which send them through SetTint; that writes to a renderer
 * just when the amount differs from the last one shown. PowerOn enables the component, Update
 * advances the progress, and the last step disables it again. Parts that could not be made stay
 * null and are skipped.
 */
#include "App/ScreenFrame.h"

#include "Contracts/Text.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "UI/UiMaterials.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace Duskvane::App
{

namespace
{

using Platform::Vector2;
using Platform::Vector3;

// The bezel band (12 mm) and the rail clearance (1 mm) that the picture's near side keeps.
constexpr float NearKeep = 0.013f;
// The halo's outer edge: 18 mm beyond the band.
constexpr float HaloOuter = 0.03f;
// The layers rise from the halo at 0.2 mm through the backing at 0.3, the shutter at 5.2, and the
// sheen and inner glow at 5.3 to the scan bar at 5.6. The shutter has to stay below the last
// three, or it would cover the glow and the sweep that play while it is still closed.
constexpr float HaloHeight = 0.0002f;
constexpr float ShutterHeight = 0.0052f;
constexpr float ScanHeight = 0.0056f;
// A part's renderer is on only above this amount.
constexpr float VisibleAmount = 0.001f;
constexpr Platform::Color Black{0.0f, 0.0f, 0.0f, 1.0f};

// Glow ramp coordinates: the bright edge of each ring, and the fading edge of both.
constexpr float InnerRingU = 0.0f;
// The halo starts a quarter of the way down the ramp, so it begins further along the fade than the
// inner ring does.
constexpr float HaloRingU = 0.25f;
constexpr float FadedU = 1.0f;
constexpr int32_t RingVertices = 16;

// NaN counts as 0, so a value that is not a number never reaches a renderer.
float Clamp01(float v) noexcept
{
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

bool Finite(float v) noexcept
{
    return std::isfinite(v);
}

// u runs from uNear on the near edge (z = -0.5) to uFar on the far edge.
std::unique_ptr<Platform::Mesh> BuildUnitQuad(const char* name, float uNear, float uFar)
{
    // One unit on each side and centred on the origin, so a node's x and z scale are directly the
    // part's width and depth in metres.
    const Vector3 positions[] = {
        {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}};
    const Vector3 normals[] = {Vector3::Up(), Vector3::Up(), Vector3::Up(), Vector3::Up()};
    const Vector2 uvs[] = {{uNear, 0.5f}, {uFar, 0.5f}, {uFar, 0.5f}, {uNear, 0.5f}};
    const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
    auto mesh = std::make_unique<Platform::Mesh>(name);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, std::span<const Vector2>(uvs));
    mesh->SetTriangles(triangles, 0);
    return mesh;
}

// A dynamic mesh of fixed topology whose positions are written by the layout.
std::unique_ptr<Platform::Mesh> BuildDynamic(const char* name, std::span<const Vector3> positions,
                                             std::span<const Vector2> uvs, std::span<const int32_t> triangles)
{
    // Place has not laid anything out when Build calls this, so the positions passed in are still
    // zeros. LayoutGlow and LayoutScan write the real ones and recalculate the bounds afterwards.
    auto mesh = std::make_unique<Platform::Mesh>(name);
    mesh->MarkDynamic();
    mesh->SetVertices(positions);
    std::vector<Vector3> normals(positions.size(), Vector3::Up());
    mesh->SetNormals(normals);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles, 0, false);
    return mesh;
}

// A rectangle round the picture's centre by its half width and its far and near half depths;
// corners 0 (-x, far), 1 (+x, far), 2 (+x, near), 3 (-x, near).
struct RingRect
{
    float HalfWidth;
    float Far;
    float Near;

    // Near is a positive half depth and is negated here: with HalfWidth 0.3 and Near 0.192, corner
    // 2 is (0.3, y, -0.192).
    Vector3 Corner(int32_t k, float y) const noexcept
    {
        const float x = k == 0 || k == 3 ? -HalfWidth : HalfWidth;
        const float z = k < 2 ? Far : -Near;
        return {x, y, z};
    }
};

// Ring r: per side k a quad from the first rectangle's corners k, k + 1 to the second's k + 1, k.
void WriteRing(std::span<Vector3> vertices, int32_t ring, const RingRect& first, const RingRect& second,
               float y)
{
    for (int32_t k = 0; k < 4; ++k)
    {
        // Has to match the vertex numbering in Build: ring 1, side 2 starts at 16 + 8 = 24. The
        // modulo lets side 3 close the ring back to corner 0.
        const auto a = static_cast<std::size_t>(RingVertices * ring + 4 * k);
        const int32_t next = (k + 1) % 4;
        vertices[a] = first.Corner(k, y);
        vertices[a + 1] = first.Corner(next, y);
        vertices[a + 2] = second.Corner(next, y);
        vertices[a + 3] = second.Corner(k, y);
    }
}

std::string Millimetres(float metres)
{
    return Padded(static_cast<double>(metres) * 1000.0, 1) + "mm";
}

} // namespace

// --- Making and placing ------------------------------------------------------------------------------

ScreenFrame* ScreenFrame::Create(Platform::SceneNode& board, float imageWidth, float imageDepth,
                                 float nearClearM)
{
    // If Place rejects the size, the component is still returned but has no parts; a later Place
    // with a good size builds them.
    Platform::SceneNode* node = board.GetScene().CreateNode("ScreenFrame", &board);
    auto* frame = node->AddComponent<ScreenFrame>();
    frame->Place(imageWidth, imageDepth, nearClearM);
    return frame;
}

void ScreenFrame::Place(float imageWidth, float imageDepth, float nearClearM)
{
    // The negated comparisons also catch NaN, which would pass a plain "<= 0.01" test; Finite is
    // left to catch infinity. Nothing has been changed yet at this point, so the old layout stays
    // whole.
    if (!(imageWidth > 0.01f) || !(imageDepth > 0.01f) || !Finite(imageWidth) || !Finite(imageDepth))
    {
        Platform::Log::Warning("[Screen] bad image size " + General(imageWidth) + " x " +
                               General(imageDepth) + "; frame unchanged");
        return;
    }
    // These fields come first because Build and both layout methods read them. The inset is capped
    // at a quarter of the depth, so a small picture close to the rail keeps at least three
    // quarters of it.
    _width = imageWidth;
    _height = imageDepth;
    _nearClear = nearClearM;
    _nearInset = std::min(NearInsetFor(nearClearM), imageDepth * 0.25f);
    if (!_built)
    {
        Build();
    }

    // Moves the origin to the picture's centre: a 0.6 x 0.4 picture puts the node at (0.3, 0,
    // 0.2). The scale is reset to one because the parts below are sized in metres.
    Node().SetLocalPose({_width / 2.0f, 0.0f, _height / 2.0f}, Platform::Quaternion::Identity());
    Node().SetLocalScale(Vector3::One());

    // Just the near edge is pulled in, so the centre shifts away by half the inset. With depth 0.4
    // and inset 0.008 the picture is 0.392 deep at z = 0.004, spanning -0.192 to 0.2.
    const float pictureDepth = _height - _nearInset;
    const float pictureZ = _nearInset / 2.0f;
    if (_bezel != nullptr)
    {
        _bezel->SetImageSize(_width, pictureDepth);
    }
    if (_bezelT != nullptr)
    {
        _bezelT->SetLocalPosition({0.0f, 0.0f, pictureZ});
    }
    if (_backingT != nullptr)
    {
        // Doubled because the margin applies on both sides: a width of 0.6 gives 0.608. The
        // backing ignores the inset and stays centred under the full picture.
        const float margin = 2.0f * BackingMargin;
        _backingT->SetLocalPosition({0.0f, BackingHeight, 0.0f});
        _backingT->SetLocalScale({_width + margin, 1.0f, _height + margin});
    }
    if (_shutterT != nullptr)
    {
        _shutterT->SetLocalPosition({0.0f, ShutterHeight, pictureZ});
        _shutterT->SetLocalScale({_width, 1.0f, pictureDepth});
    }
    if (_sheenT != nullptr)
    {
        _sheenT->SetLocalPosition({0.0f, OverlayHeight, pictureZ});
        _sheenT->SetLocalScale({_width, 1.0f, pictureDepth});
    }
    LayoutGlow();
    LayoutScan();

    // The bar's position depends on the height, so an unchanged front must still be written again
    // after a resize; -1 can never equal a clamped front. A power-on in progress keeps its place
    // in the animation.
    _shownScanFront = -1.0f;
    ApplyPower(_powering ? Clamp01(_powerT) : 1.0f);
    LogPlacement();
}

void ScreenFrame::Build()
{
    // Set before anything can return early, so a build that ends without the glow material is not
    // tried again and no part is made twice.
    _built = true;
    _block.Clear();
    // Shared by the backing and the shutter, which differ just in node scale, material and tint.
    // Its u is 0 everywhere, so it has no fade.
    _quad = BuildUnitQuad("ScreenQuad", 0.0f, 0.0f);

    _bezel = UI::BezelMesh::Create(_width, _height, true);
    _bezelRenderer =
        AddPart("Bezel", _bezel != nullptr ? _bezel->Mesh() : nullptr, UI::UiMaterials::Lit(), 0);
    UI::UiMaterials::TintLit(_bezelRenderer, _block, UI::UiPalette::Ceramic, UI::BezelMesh::GlassColor,
                             UI::BezelMesh::GlowColor);
    _backing = AddPart("Backing", _quad.get(), UI::UiMaterials::Flat(), 0);
    UI::UiMaterials::Tint(_backing, _block, BackingColor);
    _bezelT = _bezelRenderer != nullptr ? &_bezelRenderer->Node() : nullptr;
    _backingT = _backing != nullptr ? &_backing->Node() : nullptr;

    Platform::Material* glow = UI::UiMaterials::Glow();
    // Without this material the shutter, sheen, glow and scan bar stay null; the layout methods
    // and SetTint skip them, leaving the bezel and the backing.
    if (glow == nullptr)
    {
        return;
    }
    _shutter = AddPart("Shutter", _quad.get(), glow, 0);
    // u falls from 1 at the near edge to 0 at the far edge, so the sheen fades out towards the
    // player.
    _sheenMesh = BuildUnitQuad("ScreenSheen", 1.0f, 0.0f);
    _sheen = AddPart("Sheen", _sheenMesh.get(), glow, 1);

    std::array<Vector2, 32> glowUvs{};
    std::array<int32_t, 48> glowTriangles{};
    for (int32_t ring = 0; ring < 2; ++ring)
    {
        for (int32_t k = 0; k < 4; ++k)
        {
            // Each side has its own four vertices in the order WriteRing fills them: the first two
            // on the first rectangle, the last two on the second. Ring 1, side 2 uses vertices 24
            // to 27 and triangle entries 36 to 41.
            const int32_t a = RingVertices * ring + 4 * k;
            const float inner = ring == 0 ? InnerRingU : HaloRingU;
            glowUvs[a] = glowUvs[a + 1] = {inner, 0.5f};
            glowUvs[a + 2] = glowUvs[a + 3] = {FadedU, 0.5f};
            const int32_t quad[] = {a, a + 1, a + 2, a, a + 2, a + 3};
            std::copy(std::begin(quad), std::end(quad), glowTriangles.begin() + 6 * (4 * ring + k));
        }
    }
    _glowMesh = BuildDynamic("ScreenEdgeGlow", _glowVerts, glowUvs, glowTriangles);
    _glow = AddPart("EdgeGlow", _glowMesh.get(), glow, 2);

    // Vertices 0 to 2 run along z on the left and 3 to 5 on the right. The middle pair has the
    // bright coordinate, so the bar fades towards both long edges.
    const Vector2 scanUvs[] = {{1.0f, 0.5f}, {0.0f, 0.5f}, {1.0f, 0.5f},
                               {1.0f, 0.5f}, {0.0f, 0.5f}, {1.0f, 0.5f}};
    const int32_t scanTriangles[] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    _scanMesh = BuildDynamic("ScreenScanBar", _scanVerts, scanUvs, scanTriangles);
    _scan = AddPart("ScanBar", _scanMesh.get(), glow, 3);

    _shutterT = _shutter != nullptr ? &_shutter->Node() : nullptr;
    _sheenT = _sheen != nullptr ? &_sheen->Node() : nullptr;
    _scanT = _scan != nullptr ? &_scan->Node() : nullptr;
    // The bar and the shutter start hidden; SetTint enables each when its amount rises above
    // VisibleAmount.
    if (_scan != nullptr)
    {
        _scan->SetEnabled(false);
    }
    if (_shutter != nullptr)
    {
        _shutter->SetEnabled(false);
    }
}

Platform::MeshRenderer* ScreenFrame::AddPart(const char* name, Platform::Mesh* mesh,
                                             Platform::Material* material, int32_t sortingOrder)
{
    if (mesh == nullptr || material == nullptr)
    {
        return nullptr;
    }
    Platform::MeshFilter* filter = nullptr;
    Platform::MeshRenderer* renderer = UI::UiObjects::CreateMeshObject(name, &Node(), mesh, material, filter);
    renderer->SetSortingOrder(sortingOrder);
    return renderer;
}

void ScreenFrame::LayoutGlow()
{
    if (_glowMesh == nullptr)
    {
        return;
    }
    const float hx = _width / 2.0f;
    const float hz = _height / 2.0f;
    const float i = _nearInset;
    // Unknown clearance counts as none, like the inset's.
    const float c = _nearClear > 0.0f ? _nearClear : 0.0f;
    // The bright band just inside the picture's edge.
    WriteRing(_glowVerts, 0, {hx, hz, hz - i},
              {hx - InnerGlowWidth, hz - InnerGlowWidth, hz - i - InnerGlowWidth}, OverlayHeight);
    // The halo outside the picture; on the near side it stops short of the rail when that is
    // nearer, but never before its own inner edge.
    const float haloNear = std::max(HaloStart - i, std::min(HaloOuter - i, c - RailClearance));
    // With 5 mm of clearance the inset is 8 mm, so haloNear is max(0, min(0.022, 0.004)) = 0.004:
    // the halo ends 4 mm past the uninset edge, 1 mm short of the rail.
    WriteRing(_glowVerts, 1, {hx + HaloStart, hz + HaloStart, hz + HaloStart - i},
              {hx + HaloOuter, hz + HaloOuter, hz + haloNear}, HaloHeight);
    _glowMesh->SetVertices(_glowVerts);
    _glowMesh->RecalculateBounds();
}

void ScreenFrame::LayoutScan()
{
    if (_scanMesh == nullptr)
    {
        return;
    }
    // The strip is laid out round z = 0 and its node is moved instead, so a sweep never rewrites
    // the mesh; just a new width does.
    const float hw = _width / 2.0f;
    const float zs[] = {-ScanHalfWidth, 0.0f, ScanHalfWidth};
    for (std::size_t k = 0; k < 3; ++k)
    {
        _scanVerts[k] = {-hw, 0.0f, zs[k]};
        _scanVerts[k + 3] = {hw, 0.0f, zs[k]};
    }
    _scanMesh->SetVertices(_scanVerts);
    _scanMesh->RecalculateBounds();
}

void ScreenFrame::LogPlacement() const
{
    // The clearance may be infinite, which is also its initial value, so that case is logged as a
    // word instead of a length.
    Platform::Log::Info(
        "[Screen] frame " + Fixed(_width, 3) + " x " + Fixed(_height, 3) +
        " m bezel=" + (_bezel != nullptr ? "ok" : "MISSING") + " nearInset=" + Millimetres(_nearInset) +
        " nearClear=" + (std::isinf(_nearClear) ? std::string("inf") : Millimetres(_nearClear)));
}

// --- Power and look -------------------------------------------------------------------------------------

void ScreenFrame::PowerOn()
{
    // A call during a running power-on starts it over. _powering has to be set before ApplyPower,
    // because ApplyScan reads it to choose the sweep.
    _powerT = 0.0f;
    _powering = true;
    ApplyPower(0.0f);
    SetEnabled(true);
}

void ScreenFrame::PowerOnInstant()
{
    // Cleared before ApplyPower so that the scan bar goes straight to the requested front and
    // strength.
    _powering = false;
    _powerT = 1.0f;
    SetEnabled(false);
    ApplyPower(1.0f);
}

void ScreenFrame::SetVisible(bool visible)
{
    // Visibility is the node's active flag; the component's enabled flag is kept apart for running
    // the power-on.
    if (Node().ActiveSelf() != visible)
    {
        Node().SetActive(visible);
    }
}

bool ScreenFrame::IsVisible() const noexcept
{
    return Node().ActiveSelf();
}

void ScreenFrame::SetHighlight(float highlight01)
{
    const float highlight = Clamp01(highlight01);
    if (highlight == _highlight)
    {
        return;
    }
    _highlight = highlight;
    ApplyGlow();
}

void ScreenFrame::SetScan(float front01, float strength)
{
    // The request is kept even while powering on, when ApplyScan may let the sweep win; it takes
    // effect once the sweep has faded below it.
    _scanFront = Clamp01(front01);
    _scanStrength = Clamp01(strength);
    ApplyScan(_powering ? _powerT : 1.0f);
}

void ScreenFrame::SetSheen(float strength01)
{
    // Scaled by the current power, so a sheen requested during a power-on does not appear at full
    // strength early.
    _sheenStrength = Clamp01(strength01);
    SetTint(_sheen, _sheenStrength * _power, SheenColor, _shownSheen);
}

float ScreenFrame::NearInsetFor(float nearClearM) noexcept
{
    // A clearance of 5 mm gives an inset of 8 mm; NaN fails the comparison and gives the full 13
    // mm.
    const float clear = nearClearM > 0.0f ? nearClearM : 0.0f;
    return clear >= NearKeep ? 0.0f : NearKeep - clear;
}

float ScreenFrame::Smooth01(float x) noexcept
{
    x = Clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}

void ScreenFrame::ApplyPower(float t)
{
    // The shutter opens from t = 0.2 to 1 and the halo rises from 0.15 to 0.75. At t = 0.6 the
    // opening is 0.5 and the halo about 0.84. The finished state is set to exactly 1, so it does
    // not depend on rounding in the division.
    const bool on = t >= 1.0f;
    const float opening = Smooth01((t - 0.2f) / 0.8f);
    _power = on ? 1.0f : opening;
    if (_bezel != nullptr)
    {
        // The glow sweeps across the bezel in the first 0.6 s.
        _bezel->SetGlowFront(on ? 1.0f : Smooth01(t / 0.6f));
    }
    _halo = Smooth01((t - 0.15f) / 0.6f);
    ApplyGlow();
    SetTint(_shutter, 1.0f - opening, Black, _shownShutter);
    SetTint(_sheen, _sheenStrength * _power, SheenColor, _shownSheen);
    ApplyScan(t);
}

void ScreenFrame::ApplyGlow()
{
    // The gain runs from 1 to 1.8, so a highlight of 0.5 multiplies the halo by 1.4. Even at full
    // highlight the alpha is 0.55 x 1.8 = 0.99, still below 1.
    SetTint(_glow, _halo * (1.0f + (HighlightGain - 1.0f) * _highlight), EdgeGlowColor, _shownGlow);
}

void ScreenFrame::ApplyScan(float t)
{
    float amount = _scanStrength;
    float front = _scanFront;
    if (_powering)
    {
        // While powering the bar sweeps from the near edge to the far edge in the first 0.6 s.
        const float p = Clamp01(std::min(std::max(t, 0.0f), 1.0f) / 0.6f);
        // A half sine that peaks at 0.8 when t = 0.3, with the bar in mid-picture, and dies away
        // at 0.6. The stronger of sweep and request supplies both amount and front, so a request
        // of 0.9 is never displaced.
        const float pulse = 0.8f * std::sin(std::numbers::pi_v<float> * p);
        if (_scanStrength < pulse)
        {
            amount = pulse;
            front = Smooth01(p);
        }
    }
    if (front != _shownScanFront && _scanT != nullptr)
    {
        _shownScanFront = front;
        _scanT->SetLocalPosition({0.0f, ScanHeight, (front - 0.5f) * _height});
    }
    SetTint(_scan, amount, ScanColor, _shownScanStrength);
}

void ScreenFrame::SetTint(Platform::MeshRenderer* renderer, float amount, Platform::Color colour,
                          float& shown)
{
    // The caller passes the cache that belongs to this renderer; sharing one between parts would
    // suppress needed writes.
    if (renderer == nullptr || amount == shown)
    {
        return;
    }
    shown = amount;
    const bool on = amount > VisibleAmount;
    if (renderer->Enabled() != on)
    {
        renderer->SetEnabled(on);
    }
    // A hidden part gets no tint. Any later visible amount differs from the cached one, so its
    // colour is written when it comes back.
    if (on)
    {
        UI::UiMaterials::Tint(renderer, _block, UI::UiPalette::WithAlpha(colour, colour.a * amount));
    }
}

// --- Component hooks --------------------------------------------------------------------------------------

void ScreenFrame::Awake()
{
    // No per-frame work until a power-on asks for it (one may already have, under a hidden board).
    if (!_powering)
    {
        SetEnabled(false);
    }
}

void ScreenFrame::Update()
{
    if (!_powering)
    {
        SetEnabled(false);
        return;
    }
    // A negative delta adds nothing, and a long stall adds 0.05 at most, so a full run takes at
    // least 20 updates.
    _powerT += std::clamp(Platform::Time::UnscaledDeltaTime(), 0.0f, MaxPowerOnStep) / PowerOnSeconds;
    if (_powerT >= PowerOnSeconds)
    {
        // Cleared before the final ApplyPower so that the last write already shows the requested
        // scan bar, not the sweep.
        _powering = false;
        _powerT = 1.0f;
        SetEnabled(false);
    }
    ApplyPower(_powerT);
}

void ScreenFrame::OnDestroy()
{
    // The bezel and the four meshes are owned here and released explicitly; the renderer and node
    // pointers are not owned and are left alone.
    if (_bezel != nullptr)
    {
        _bezel->Destroy();
    }
    UI::UiObjects::DestroySafe(_quad);
    UI::UiObjects::DestroySafe(_glowMesh);
    UI::UiObjects::DestroySafe(_sheenMesh);
    UI::UiObjects::DestroySafe(_scanMesh);
}

} // namespace Duskvane::App
