// The rail view's set-up and tear-down: the bezel, the key pool and the mesh cache.

#include "UI/RailView.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Text/TextLabel.h"
#include "UI/ProgressRing.h"
#include "UI/RailGlyphs.h"
#include "UI/RailLayout.h"
#include "UI/RailMetrics.h"
#include "UI/UiLitShapes.h"
#include "UI/UiMaterials.h"
#include "UI/UiMeshAssets.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"
#include "UI/UiShapes.h"
#include "UI/UiText.h"

#include <cmath>
#include <limits>

namespace Duskvane::UI
{
namespace
{

// Creates the rail's scene objects, pooled keys and generated meshes, and tears them down again.
// Initialize can run repeatedly: it rewrites the bezel meshes in place, creates what is not there
// yet and lays out a shown page again. Key meshes are shared through a cache: a mesh function asks
// Cached first and, on a miss, usually fills the shared _builder and passes it to Store under the
// same key. The builder holds one shape at a time, so its content must be written out before the
// next Clear. The cache owns its meshes until OnDestroy, while mesh filters are given plain
// pointers.
std::string KeyName(int32_t index)
{
    std::string digits = std::to_string(index);
    // Pads to two digits: 7 gives Key07, 12 gives Key12 and 123 gives Key123.
    return digits.size() < 2 ? "Key0" + digits : "Key" + digits;
}

} // namespace

// --- MeshKey -------------------------------------------------------------------------------------

RailView::MeshKey::MeshKey(MeshKind kind, float a, float b, float c, float d) noexcept
    : _kind(kind), _a(Q(a)), _b(Q(b)), _c(Q(c)), _d(Q(d))
{
}

// The integers are stored unscaled and the two spare fields are zeroed, since equality and the
// hash both read all five fields.
RailView::MeshKey::MeshKey(MeshKind kind, int32_t a, int32_t b) noexcept
    : _kind(kind), _a(a), _b(b), _c(0), _d(0)
{
}

int32_t RailView::MeshKey::Q(float v) noexcept
{
    // The product is taken in single precision, so its halves round to even as keys expect.
    const float scaled = std::nearbyint(v * 100000.0f);
    // Out of range the cast would be undefined; such sizes are all one (degenerate) key.
    if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled < -2147483648.0f)
    {
        // NaN and infinities end here as well. The upper limit is tested as 2 to the 31st because
        // the largest int has no exact float.
        return std::numeric_limits<int32_t>::min();
    }
    // The value is whole and within range here, so the cast loses nothing.
    return static_cast<int32_t>(scaled);
}

int32_t RailView::MeshKey::GetHashCode() const noexcept
{
    // Unsigned arithmetic makes the wrap-around well defined. The hash only picks the bucket;
    // equality still compares the fields, so a collision cannot mix up two meshes.
    uint32_t h = static_cast<uint32_t>(_kind);
    h = (h * 397u) ^ static_cast<uint32_t>(_a);
    h = (h * 397u) ^ static_cast<uint32_t>(_b);
    h = (h * 397u) ^ static_cast<uint32_t>(_c);
    h = (h * 397u) ^ static_cast<uint32_t>(_d);
    return static_cast<int32_t>(h);
}

// --- Lifetime ------------------------------------------------------------------------------------

RailView::Key::Key() = default;
// Defined here, where ProgressRing is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
RailView::Key::~Key() = default;

RailView::RailView()
{
    _pool.reserve(RailMetrics::PrePooledKeys);
    _active.reserve(RailMetrics::PrePooledKeys);
    _claims.reserve(RailMetrics::PrePooledKeys);
    _specScratch.reserve(RailMetrics::PrePooledKeys);
    _meshes.reserve(64);
    // The label arrays are resized, not just reserved, because EnsureLabelArrays compares their
    // size with the page's key count.
    _labelWidths.resize(RailMetrics::PrePooledKeys);
    _labelStarts.resize(RailMetrics::PrePooledKeys);
}

// The header only declares Mesh, so the destructor that frees the owned meshes has to be defined
// where Mesh is complete.
RailView::~RailView() = default;

void RailView::Initialize(float railWidth, float railDepth)
{
    // The lower limits keep the rail from collapsing: a width of 0.01 becomes 0.05 and a depth of
    // 0.01 becomes 0.02.
    _railWidth = std::max(RailLayout::Finite(railWidth, RailMetrics::DefaultRailWidth), 0.05f);
    _railDepth = std::max(RailLayout::Finite(railDepth, RailMetrics::DefaultRailDepth), 0.02f);
    if (!_block)
    {
        // BuildBezel tints through this block, so it has to exist before that call.
        _block = std::make_unique<Platform::PropertyBlock>();
    }
    // Read before the relayout at the end, because ConfigureKey decides from it whether round keys
    // need a flat track.
    _plates = UiMaterials::HasLitShader();
    Platform::Scene& scene = Node().GetScene();
    if (!_bezelRoot)
    {
        _bezelRoot = scene.CreateNode("Bezel", &Node());
    }
    if (!_keysRoot)
    {
        _keysRoot = scene.CreateNode("Keys", &Node());
    }
    BuildBezel();
    // The index is the pool's current size, so it matches the new key's position. A pool that has
    // already grown past this number is left as it is.
    while (static_cast<int32_t>(_pool.size()) < RailMetrics::PrePooledKeys)
    {
        CreateKey(static_cast<int32_t>(_pool.size()));
    }
    _initialized = true;
    if (!_active.empty())
    {
        // Layouts depend on the rail size, so the shown keys are set up again; they keep their ids
        // and animation state.
        Relayout();
    }
}

void RailView::BuildBezel()
{
    const float w = _railWidth;
    const float d = _railDepth;
    const float r = RailMetrics::BezelCornerRadius(d);
    // Writes the builder's present content into the mesh, creating it the first time. Later calls
    // keep the same mesh object, so the renderers made below need no new pointer.
    const auto write = [this](std::unique_ptr<Platform::Mesh>& mesh, std::string_view name)
    {
        if (mesh)
        {
            _builder.WriteTo(*mesh);
        }
        else
        {
            mesh = _builder.ToMesh(std::string(name));
        }
    };

    _builder.Clear();
    // The slab is centred at half the width and depth because the rail's origin is its minimum
    // corner.
    UiLitShapes::BeadedSlab(_builder, w / 2.0f, d / 2.0f, w, d, r, RailMetrics::BezelHeight,
                            RailMetrics::BezelTopBevel, RailMetrics::BeadBottom, RailMetrics::BeadTop,
                            RailMetrics::BeadProtrusion, 8);
    write(_bezelMesh, "RailBezel");

    // One band along the slab's board-side top edge, one on the table beyond it.
    _builder.Clear();
    // Both bands stop short of the rounded corners by the corner radius. At a depth of 0.07 the
    // first runs from z 0.0674 back to 0.058 and the second from 0.0702 out to 0.0795.
    UiShapes::GlowBand(_builder, r, w - r, d - 0.0026f, d - 0.012f, 0.00615f, 0.03f);
    UiShapes::GlowBand(_builder, r, w - r, d + 0.0002f, d + 0.0095f, 0.0003f, 0.03f);
    write(_bezelGlowMesh, "RailBezelGlow");

    _builder.Clear();
    // The outline is 0.8 mm larger in each direction, which is 0.4 mm per side, so the corner
    // radius grows by the same 0.4 mm to stay parallel to the slab.
    UiShapes::FlatRoundedRing(_builder, w / 2.0f, d / 2.0f, w + 0.0008f, d + 0.0008f, r + 0.0004f, 0.0001f,
                              RailMetrics::BezelShadowBand, 8);
    write(_bezelShadowMesh, "RailBezelShadow");

    // The objects are made once. The filter is not kept, as a resize changes the meshes and not
    // which mesh is shown.
    if (_bezel == nullptr)
    {
        Platform::MeshFilter* filter = nullptr;
        Platform::SceneNode* root = _bezelRoot.Get();
        _bezel = UiObjects::CreateMeshObject("BezelSlab", root, _bezelMesh.get(), UiMaterials::Lit(), filter);
        _bezel->SetSortingOrder(-1);
        _bezelGlow =
            UiObjects::CreateMeshObject("BezelGlow", root, _bezelGlowMesh.get(), UiMaterials::Glow(), filter);
        UiMaterials::Tint(_bezelGlow, *_block, UiPalette::WithAlpha(UiPalette::Teal, BezelGlowAlpha));
        _bezelShadow = UiObjects::CreateMeshObject("BezelShadow", root, _bezelShadowMesh.get(),
                                                   UiMaterials::Glow(), filter);
        // Sorting orders form one scale across the view: -3 here, -2 for key shadows, -1 for the
        // slab, pedestals and housings, and 1 for the fill glow.
        _bezelShadow->SetSortingOrder(-3);
        UiMaterials::Tint(_bezelShadow, *_block, UiPalette::WithAlpha(UiPalette::Shadow, BezelShadowAlpha));
    }
    UiMaterials::TintLit(_bezel, *_block, UiPalette::Ceramic, UiPalette::Plate, KeyLook::NoEmission);
}

// Builds the parts common to every key shape. Body, glyph, hold bar and sublabel hang under Cap
// and move with it; shadow and rim hang under Root and stay still. Filters start without a mesh
// until ConfigureKey supplies one, and pedestal, housing, track and rings are added there when
// first needed.
void RailView::CreateKey(int32_t index)
{
    Platform::Scene& scene = Node().GetScene();
    auto key = std::make_unique<Key>();
    key->Root = scene.CreateNode(KeyName(index), _keysRoot.Get());
    key->Cap = scene.CreateNode("Cap", key->Root);

    Platform::MeshFilter* holdFilter = nullptr;
    key->Body = UiObjects::CreateMeshObject("Body", key->Cap, nullptr, UiMaterials::Lit(), key->BodyFilter);
    key->Glyph =
        UiObjects::CreateMeshObject("Glyph", key->Cap, nullptr, UiMaterials::Flat(), key->GlyphFilter);
    key->GlyphT = &key->Glyph->Node();
    // All hold bars share this one mesh. It is built with the first key, and since that uses the
    // shared builder, no caller may have a half-built shape in it.
    if (!_holdMesh)
    {
        _builder.Clear();
        UiShapes::UnitBar(_builder);
        _holdMesh = _builder.ToMesh("RailHoldBar");
    }
    key->Hold =
        UiObjects::CreateMeshObject("Hold", key->Cap, _holdMesh.get(), UiMaterials::Flat(), holdFilter);
    key->Hold->SetEnabled(false);
    key->HoldT = &key->Hold->Node();

    key->Shadow =
        UiObjects::CreateMeshObject("Shadow", key->Root, nullptr, UiMaterials::Glow(), key->ShadowFilter);
    key->Shadow->SetSortingOrder(-2);
    key->ShadowT = &key->Shadow->Node();
    key->Rim = UiObjects::CreateMeshObject("Rim", key->Root, nullptr, UiMaterials::Glow(), key->RimFilter);
    key->Rim->SetEnabled(false);
    key->RimT = &key->Rim->Node();

    // The box and size given here are placeholders; ConfigureLabels sets both for the actual
    // layout and moves the label under Cap when it belongs there.
    key->Label =
        UiText::Create("Label", *key->Root, 0.04f, RailMetrics::LabelBoxDepth, RailMetrics::LabelCapMax,
                       Platform::FontStyle::Bold, Platform::HorizontalAlignment::Center,
                       Platform::VerticalAlignment::Middle, UiPalette::Ink, false);
    key->Sublabel = UiText::Create("Sublabel", *key->Cap, 0.014f, 0.008f, RailMetrics::SublabelCap,
                                   Platform::FontStyle::Bold, Platform::HorizontalAlignment::Center,
                                   Platform::VerticalAlignment::Middle, UiPalette::Ink, false);
    key->Sublabel->Node().SetActive(false);
    // The key stays hidden until ConfigureKey has given it its meshes and position.
    key->Root->SetActive(false);
    // The pool takes ownership last, once the key is complete; TakeFreeKey relies on it being the
    // back element.
    _pool.push_back(std::move(key));
}

void RailView::OnDestroy()
{
    // The rings are destroyed through their own call, while the key nodes they hang from still
    // exist.
    for (const auto& key : _pool)
    {
        if (key->Fill)
        {
            key->Fill->Destroy(true);
        }
        if (key->FillGlow)
        {
            key->FillGlow->Destroy(true);
        }
    }
    // Removing only the component must not leave objects drawing meshes that are gone.
    UiObjects::DestroySafe(_bezelRoot.Get());
    UiObjects::DestroySafe(_keysRoot.Get());
    // The cached meshes go after the key nodes whose filters refer to them.
    for (auto& [key, mesh] : _meshes)
    {
        UiObjects::DestroySafe(mesh);
    }
    _meshes.clear();
    UiObjects::DestroySafe(_bezelMesh);
    UiObjects::DestroySafe(_bezelGlowMesh);
    UiObjects::DestroySafe(_bezelShadowMesh);
    UiObjects::DestroySafe(_holdMesh);
}

// --- Mesh cache ------------------------------------------------------------------------------------

Platform::Mesh* RailView::Cached(const MeshKey& key)
{
    // A hit leaves the builder untouched. A miss clears it, so the caller can add shapes straight
    // away but must not expect earlier content to remain.
    const auto found = _meshes.find(key);
    if (found != _meshes.end())
    {
        return found->second.get();
    }
    _builder.Clear();
    return nullptr;
}

Platform::Mesh* RailView::Store(const MeshKey& key, std::string_view name)
{
    // Because an empty shape is not cached, asking for it again repeats the lookup and the build,
    // and again gives null.
    if (_builder.VertexCount() == 0)
    {
        return nullptr;
    }
    return Store(key, _builder.ToMesh(std::string(name)));
}

Platform::Mesh* RailView::Store(const MeshKey& key, std::unique_ptr<Platform::Mesh> mesh)
{
    // The pointer is taken before ownership moves into the map. The key must have missed in Cached
    // first: emplace does not replace an existing entry, and the new mesh would be lost. Later
    // growth of the map does not move the meshes.
    Platform::Mesh* raw = mesh.get();
    _meshes.emplace(key, std::move(mesh));
    return raw;
}

Platform::Mesh* RailView::BodyMesh(const KeyLayout& layout)
{
    // Layouts that agree in these four values share one body, so the bevel, the body's bottom and
    // the Cap profile have to follow from them. The flag keeps a round cap apart from a square key
    // of equal size.
    const MeshKey key(MeshKind::Body, layout.Width, layout.Depth, layout.Round ? 1.0f : 0.0f, layout.CapTop);
    if (Platform::Mesh* mesh = Cached(key))
    {
        return mesh;
    }
    if (layout.Round)
    {
        UiLitShapes::RoundCap(_builder, layout.Width / 2.0f, layout.BodyBottom, layout.CapTop,
                              layout.BevelRadius, 48);
    }
    else
    {
        UiLitShapes::Keycap(_builder, layout.Cap, 5);
    }
    return Store(key, "RailKeyBody");
}

Platform::Mesh* RailView::GlyphMesh(RailIcon icon, int32_t digit)
{
    // No size takes part in the key, as ConfigureKey scales the glyph's node.
    const MeshKey key(MeshKind::Glyph, static_cast<int32_t>(icon), digit);
    if (Platform::Mesh* mesh = Cached(key))
    {
        return mesh;
    }
    RailGlyphs::Build(_builder, icon, digit);
    return Store(key, "RailGlyph");
}

Platform::Mesh* RailView::RimMesh(const KeyLayout& layout)
{
    if (layout.Round)
    {
        // The halo has its own kind, so a pair of ring radii cannot be mistaken for a square rim's
        // width and depth.
        const MeshKey key(MeshKind::RingHalo, layout.RingInner, layout.RingOuter, 0.0f, 0.0f);
        if (Platform::Mesh* mesh = Cached(key))
        {
            return mesh;
        }
        // Bright at the ring's middle, fading inwards and outwards.
        const float m = (layout.RingInner + layout.RingOuter) / 2.0f;
        // One full circle in radians.
        constexpr float turn = 6.28318531f;
        UiShapes::Annulus(_builder, 0.0f, 0.0f, layout.RingInner - FillGlowInside, m, 0.0f, 0.0f, turn, 64,
                          s_glowFaded, s_glowBright);
        UiShapes::Annulus(_builder, 0.0f, 0.0f, m, layout.RingOuter + FillGlowOutside, 0.0f, 0.0f, turn, 64,
                          s_glowBright, s_glowFaded);
        return Store(key, "RailKeyRim");
    }
    const MeshKey key(MeshKind::Rim, layout.RimWidth, layout.RimDepth, layout.RimRadius, layout.RimBand);
    if (Platform::Mesh* mesh = Cached(key))
    {
        return mesh;
    }
    // Built at y 0; ConfigureKey lifts the node to the rim's height, so keys with rims at
    // different heights can share it.
    UiShapes::FlatRoundedRing(_builder, 0.0f, 0.0f, layout.RimWidth, layout.RimDepth, layout.RimRadius, 0.0f,
                              layout.RimBand, 6);
    return Store(key, "RailKeyRim");
}

Platform::Mesh* RailView::ShadowMesh(const KeyLayout& layout)
{
    // A round key's shadow follows the housing's footprint, not the smaller cap, and takes more
    // corner steps because its corners make up a larger curve.
    const bool round = layout.Round;
    const float w = round ? layout.PedestalWidth : layout.Width;
    const float d = round ? layout.PedestalDepth : layout.Depth;
    const float r = round ? layout.PedestalRadius : layout.CornerRadius;
    const float band = round ? RailMetrics::HousingShadowBand : RailMetrics::KeyShadowBand;
    const MeshKey key(MeshKind::Shadow, w, d, r, band);
    if (Platform::Mesh* mesh = Cached(key))
    {
        return mesh;
    }
    UiShapes::FlatRoundedRing(_builder, 0.0f, 0.0f, w, d, r, 0.0f, band, round ? 16 : 6);
    return Store(key, "RailKeyShadow");
}

Platform::Mesh* RailView::PedestalMesh(const KeyLayout& layout)
{
    // The mesh is keyed by its height, not by where it stands, since the node is placed at the
    // pedestal's bottom.
    const float h = layout.PedestalTop - layout.PedestalBottom;
    const MeshKey key(MeshKind::Pedestal, layout.PedestalWidth, layout.PedestalDepth, layout.PedestalRadius,
                      h);
    if (Platform::Mesh* mesh = Cached(key))
    {
        return mesh;
    }
    // The bevel takes 60 percent of the height up to 2 mm: a height of 0.002 gives 0.0012, while
    // 0.005 would give 0.003 and is held at 0.002.
    UiLitShapes::BeadedSlab(_builder, 0.0f, 0.0f, layout.PedestalWidth, layout.PedestalDepth,
                            layout.PedestalRadius, h, std::min(0.6f * h, 0.002f), RailMetrics::BeadBottom,
                            RailMetrics::BeadTop, RailMetrics::BeadProtrusion, 6);
    return Store(key, "RailPedestal");
}

Platform::Mesh* RailView::HousingMesh(const KeyLayout& layout)
{
    const float f = layout.Width / 2.0f;
    const float o = layout.PedestalWidth / 2.0f;
    // Negative when the bottom lies below the top, because the mesh hangs down from y 0.
    const float b = layout.PedestalBottom - layout.PedestalTop;
    const MeshKey key(MeshKind::Housing, f, layout.RingOuter, o, b);
    if (Platform::Mesh* mesh = Cached(key))
    {
        return mesh;
    }
    // A ready-made housing is preferred when one is returned. It bypasses the builder, so it is
    // stored through the overload that takes a mesh.
    if (std::unique_ptr<Platform::Mesh> authored = UiMeshAssets::CreateHousing(f, layout.RingOuter, o, b))
    {
        authored->SetName("RailToggleHousing");
        return Store(key, std::move(authored));
    }
    // The limits keep the generated shape from degenerating: f of 0.011 gives an inner radius of
    // 0.009, f of 0.0025 is held at 0.001, and a depth of -0.0002 becomes -0.0005.
    UiLitShapes::Housing(_builder, std::max(f - 0.002f, 0.001f), layout.RingOuter, o,
                         RailMetrics::ToggleLipHeight, std::min(b, -0.0005f), 72);
    return Store(key, "RailToggleHousing");
}

Platform::Mesh* RailView::TrackMesh(const KeyLayout& layout)
{
    // The radii are the same pair the halo uses, and the kind keeps the two meshes apart.
    const MeshKey key(MeshKind::Track, layout.RingInner, layout.RingOuter, 0.0f, 0.0f);
    if (Platform::Mesh* mesh = Cached(key))
    {
        return mesh;
    }
    // Both edges use the same texture point, so the track has an even tone with no fade.
    UiShapes::Annulus(_builder, 0.0f, 0.0f, layout.RingInner, layout.RingOuter, 0.0f, 0.0f, 6.28318531f, 64,
                      UiShapes::SolidUv, UiShapes::SolidUv);
    return Store(key, "RailRingTrack");
}

} // namespace Duskvane::UI
