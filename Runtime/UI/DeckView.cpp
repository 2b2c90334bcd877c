// The deck view's layout protocol, the building of its plate, housings, panels, radar window and
// keys, and their tear-down.

#include "UI/DeckView.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Text/TextLabel.h"
#include "UI/CameoAtlas.h"
#include "UI/DeckHousing.h"
#include "UI/FrameShape.h"
#include "UI/ProgressRing.h"
#include "UI/RailGlyphs.h"
#include "UI/RailLayout.h"
#include "UI/RailMetrics.h"
#include "UI/UiColor.h"
#include "UI/UiLitShapes.h"
#include "UI/UiMaterials.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"
#include "UI/UiShapes.h"
#include "UI/UiText.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{

// Holds the deck's declared slot and housing rectangles and turns them into scene objects.
// BeginLayout clears the deck and sets its size, the Set...Rect calls only record rectangles, and
// EndLayout builds everything under one root node: the plate first, then housings, then slots,
// because a key looks up its housing while it is being built. Meshes are generated in one shared
// builder, which is cleared before each shape, and are kept in an owned list; scene objects get
// raw pointers. Teardown undoes a build but keeps the declarations, so it can run both before a
// new layout and before a rebuild.
const Platform::Color DeckView::PanelGlass{0.078f, 0.149f, 0.161f, 0.35f};
const Platform::Color DeckView::WellGlowColor = UiColor::ScaleLinear(UiPalette::Teal, 0.55f, 1.0f);

namespace
{

constexpr float DefaultWidth = 0.886f;
constexpr float DefaultDepth = 0.12f;
// Floors for the declared size, so a zero or negative width or depth still yields a slab with some
// area.
constexpr float MinWidth = 0.05f;
constexpr float MinDepth = 0.02f;
// 0.4 mm above the slab's top, which lies at PlateHeight (0.006).
constexpr float RoundKeyBaseY = 0.0064f;
// 0.15 mm above RoundKeyBaseY, so the ring and the base of the round key do not share a plane.
constexpr float CooldownY = 0.00655f;
constexpr float LabelBoxDepth = 0.0095f;
// Only the size a label is created with; SetKeyLabel replaces it with the fitted one.
constexpr float LabelCap = 0.0065f;
// Smallest side given to a text box. Boxes are computed by subtracting margins, which could
// otherwise go to zero or below on a small slot.
constexpr float MinBox = 0.005f;
// Storage reserved up front, not a limit: both containers may grow past these numbers.
constexpr int32_t OwnedMeshCapacity = 64;
constexpr int32_t MeshCacheCapacity = 32;

// Turns metres into whole steps of 0.01 mm, so 0.04 becomes 4000. Sizes that differ only by float
// noise then usually give the same mesh key.
int64_t Quantised(float v) noexcept
{
    // Halves to even, as the mesh keys of the rail; widened before the key is shifted together.
    return static_cast<int64_t>(static_cast<int32_t>(std::nearbyint(v * 100000.0f)));
}

} // namespace

DeckView::Slot::Slot() = default;
// Defined here, where ProgressRing is a complete type; the header only forward-declares it, and
// the slot's unique_ptr members need the full type to delete it.
DeckView::Slot::~Slot() = default;

DeckView::DeckView()
{
    _ownedMeshes.reserve(OwnedMeshCapacity);
    _meshCache.reserve(MeshCacheCapacity);
}

// Out of line for the same reason as the slot's destructor: the housings are held by unique_ptr to
// a type the header only declares.
DeckView::~DeckView() = default;

// --- Placement ------------------------------------------------------------------------------------

DeckView* DeckView::Attach(Platform::SceneNode* parent, Platform::Vector3 localPosition)
{
    // Without a parent the deck becomes a node of the active scene, so one must exist in that
    // case.
    Platform::Scene* scene = parent != nullptr ? &parent->GetScene() : Platform::Scene::Active();
    Platform::SceneNode* node = scene->CreateNode("DeckView", parent);
    node->SetLocalPosition(localPosition);
    node->SetLocalRotation(Platform::Quaternion::Identity());
    return node->AddComponent<DeckView>();
}

// Uses the current _depth, so it has to be called again after a layout that changes the depth.
// With a picture of 0.886 by 0.5, a depth of 0.12 and a gap of 0.012, the deck's corner lands at x
// -0.443, z -0.382; its far edge is then at -0.262, 12 mm short of the picture's edge at -0.25. A
// null screen keeps the present parent and only moves the deck.
void DeckView::PlaceAtScreen(Platform::SceneNode* screen, float imageWidth, float imageDepth, float gap)
{
    if (screen != nullptr && Node().Parent() != screen)
    {
        Node().SetParent(screen, false);
    }
    Node().SetLocalRotation(Platform::Quaternion::Identity());
    Node().SetLocalPosition(LocalPositionBelowScreen(imageWidth, imageDepth, _depth, gap));
}

// --- Layout protocol ----------------------------------------------------------------------------------

void DeckView::BeginLayout(float width, float depth)
{
    // Must come before the slots are dropped, because Teardown reaches the progress rings through
    // them.
    Teardown();
    // One NaN or infinite value discards both, so the deck never mixes a declared side with a
    // default one.
    if (!std::isfinite(width) || !std::isfinite(depth))
    {
        width = DefaultWidth;
        depth = DefaultDepth;
    }
    _width = std::max(width, MinWidth);
    _depth = std::max(depth, MinDepth);
    for (auto& slot : _slots)
    {
        slot.reset();
    }
    // The old centres stay in _housingCentre, but they are read only where this flag is set.
    _housingSet.fill(false);
    _page = 0;
    _pages = 1;
}

// Records one slot; nothing is drawn until EndLayout. A later valid call for the same slot
// replaces the earlier one together with its state.
void DeckView::SetSlotRect(DeckSlot slot, float x0, float z0, float x1, float z1, int32_t pageMask)
{
    const auto id = static_cast<int32_t>(slot);
    // The sum is NaN as soon as one corner is, so a single test covers all four. An empty page
    // mask is refused because such a slot would show on no page.
    if (id < 1 || id > DeckLabels::SlotKinds || pageMask == 0 || std::isnan(x0 + z0 + x1 + z1))
    {
        return;
    }
    auto entry = std::make_unique<Slot>();
    entry->Id = slot;
    entry->Laid = true;
    // Corners may be given in either order; sorting them keeps Width() and Depth() from being
    // negative.
    entry->X0 = std::min(x0, x1);
    entry->X1 = std::max(x0, x1);
    entry->Z0 = std::min(z0, z1);
    entry->Z1 = std::max(z0, z1);
    entry->PageMask = pageMask;
    // A rectangle without area is dropped, and an earlier declaration of the slot stays in force.
    if (entry->Width() > 0.0f && entry->Depth() > 0.0f)
    {
        _slots[static_cast<std::size_t>(id)] = std::move(entry);
    }
}

void DeckView::SetHousingRect(DeckHousingKind kind, float x0, float z0, float x1, float z1)
{
    const auto k = static_cast<int32_t>(kind);
    if (k < 0 || k >= DeckHousingKindCount || std::isnan(x0 + z0 + x1 + z1))
    {
        return;
    }
    // Only the centre is kept, since the housing brings its own mesh and size. Corners 0.2 and 0.4
    // in x give 0.3, in whichever order they come.
    _housingCentre[static_cast<std::size_t>(k)] = {(x0 + x1) / 2.0f, (z0 + z1) / 2.0f};
    _housingSet[static_cast<std::size_t>(k)] = true;
}

void DeckView::EndLayout(int32_t pages)
{
    // Lets EndLayout run again on the same declarations without leaving a second set of objects
    // behind.
    Teardown();
    if (!_block)
    {
        _block = std::make_unique<Platform::PropertyBlock>();
    }
    _plates = UiMaterials::HasLitShader();
    _pages = std::clamp(pages, 1, MaxPages);
    _root = Node().GetScene().CreateNode("Deck", &Node());
    BuildPlate();
    // The radar housing is left out here: its flag is passed to the radar window's factory
    // instead, and the window makes its own.
    for (const DeckHousingKind kind :
         {DeckHousingKind::ViewTray, DeckHousingKind::Powers, DeckHousingKind::CameoGrid})
    {
        if (_housingSet[static_cast<std::size_t>(kind)])
        {
            BuildHousing(kind);
        }
    }
    // Empty entries are slots that were not declared. The rest follow in slot number order,
    // whatever the order of declaration.
    for (auto& entry : _slots)
    {
        if (!entry)
        {
            continue;
        }
        if (DeckLabels::IsPanel(entry->Id))
        {
            BuildPanel(*entry);
        }
        else if (entry->Id == DeckSlot::Radar)
        {
            BuildRadar(*entry);
        }
        else
        {
            BuildKey(*entry);
        }
    }
    _built = true;
    // Comes last, when the slots' objects exist for the page to act on. The page is 0 after
    // BeginLayout and the current one when only EndLayout is repeated.
    SetPage(_page);
}

// --- Tear-down -------------------------------------------------------------------------------------------

void DeckView::Teardown()
{
    _built = false;
    for (auto& entry : _slots)
    {
        if (!entry)
        {
            continue;
        }
        Slot& s = *entry;
        for (std::unique_ptr<ProgressRing>* ring : {&s.Cooldown, &s.BadgeDisc, &s.BadgeRing})
        {
            if (*ring)
            {
                (*ring)->Destroy(false);
                ring->reset();
            }
        }
        // These point to objects below the deck's root, which is destroyed at the end of this
        // method, so they must not outlive it.
        s.Root = nullptr;
        s.Cap = nullptr;
        s.Body = s.Glyph = s.Rim = s.Panel = nullptr;
        s.Label = s.Text = s.CostText = s.BadgeText = nullptr;
        s.LabelText.clear();
        s.TextCache.clear();
        s.CameoId.clear();
        s.Chars.fill('\0');
        // The smallest integer marks "nothing shown yet"; 0 would not do, because it can be a real
        // cost or count.
        s.Cost = std::numeric_limits<int32_t>::min();
        s.Badge = std::numeric_limits<int32_t>::min();
        s.Progress = -1.0f;
        s.CharCount = -1;
        // BuildKey only ever sets this to true, so a rebuild that finds no atlas material relies
        // on the reset.
        s.CameoMaterial = false;
        s.HasPortrait = false;
        s.Highlighted = false;
        s.Pressed = false;
        s.CapDirty = true;
        s.ColorsValid = false;
        s.Travel = 0.0f;
        // As with CameoMaterial, BuildKey writes InHousing and Well only when a housing was built.
        // Without the reset, a key could keep pointing to a well that is gone.
        s.InHousing = false;
        s.Well = -1;
    }
    _highlight = DeckSlot::None;
    // The labels that showed these values go away with the root, so the remembered values must be
    // forgotten too.
    _ecoAlloy = std::numeric_limits<int32_t>::min();
    _stars = std::numeric_limits<int32_t>::min();
    _selectionValid = false;
    for (auto& housing : _housings)
    {
        if (housing)
        {
            housing->Destroy();
            housing.reset();
        }
    }
    for (auto& mesh : _ownedMeshes)
    {
        UiObjects::DestroySafe(mesh);
    }
    _ownedMeshes.clear();
    // Has to be emptied together with _ownedMeshes: it holds plain pointers to the same meshes,
    // and BodyMesh would otherwise hand out a destroyed one.
    _meshCache.clear();
    // Only the pointer is dropped here; the deck does not destroy the component itself.
    _radar = nullptr;
    UiObjects::DestroySafe(_root.Get());
    _root = nullptr;
}

// Releases the rings, housings and meshes when the component goes. Unlike Teardown it does not
// touch the root node or reset the slots.
void DeckView::OnDestroy()
{
    for (auto& entry : _slots)
    {
        if (!entry)
        {
            continue;
        }
        for (std::unique_ptr<ProgressRing>* ring : {&entry->Cooldown, &entry->BadgeDisc, &entry->BadgeRing})
        {
            if (*ring)
            {
                (*ring)->Destroy(false);
            }
        }
    }
    for (auto& housing : _housings)
    {
        if (housing)
        {
            housing->Destroy();
        }
    }
    for (auto& mesh : _ownedMeshes)
    {
        UiObjects::DestroySafe(mesh);
    }
    _ownedMeshes.clear();
    _meshCache.clear();
}

// --- Meshes ----------------------------------------------------------------------------------------------

Platform::Mesh* DeckView::Own(std::unique_ptr<Platform::Mesh> mesh)
{
    Platform::Mesh* raw = mesh.get();
    _ownedMeshes.push_back(std::move(mesh));
    return raw;
}

Platform::Mesh* DeckView::OwnBuilt(std::string_view name)
{
    if (_builder.VertexCount() == 0)
    {
        return nullptr;
    }
    return Own(_builder.ToMesh(std::string(name)));
}

// Keys of equal size and shape share one body mesh, so a row of like cameo keys costs a single
// mesh. Only width, depth and roundness enter the lookup; the other measures that shape the body
// must follow from these.
Platform::Mesh* DeckView::BodyMesh(const KeyLayout& layout)
{
    // Width sits in the upper 32 bits, depth above bit 0, and bit 0 tells round from square. A
    // square key of 0.04 by 0.03 gives 4000 shifted by 32, combined with 6000; the round one of
    // that size ends in 6001.
    const int64_t key =
        ((Quantised(layout.Width) << 32) ^ (Quantised(layout.Depth) << 1)) | (layout.Round ? 1 : 0);
    if (const auto found = _meshCache.find(key); found != _meshCache.end())
    {
        return found->second;
    }
    _builder.Clear();
    std::string_view name = "DeckKey";
    if (layout.Round)
    {
        UiLitShapes::RoundCap(_builder, layout.Width / 2.0f, layout.BodyBottom, layout.CapTop,
                              layout.BevelRadius, 48);
        name = "DeckRoundKey";
    }
    else
    {
        UiLitShapes::Keycap(_builder, layout.Cap, 5);
    }
    Platform::Mesh* mesh = OwnBuilt(name);
    // An empty result is not remembered, so the next key of this size tries to build again.
    if (mesh != nullptr)
    {
        _meshCache.emplace(key, mesh);
    }
    return mesh;
}

// --- Plate and housings ------------------------------------------------------------------------------------

void DeckView::BuildPlate()
{
    const float r = RailMetrics::BezelCornerRadius(_depth);
    Platform::MeshFilter* filter = nullptr;
    _builder.Clear();
    // The deck's origin is its near-left corner, so the slab is centred on half its size and spans
    // 0 to _width and 0 to _depth.
    UiLitShapes::BeadedSlab(_builder, _width / 2.0f, _depth / 2.0f, _width, _depth, r, PlateHeight,
                            RailMetrics::BezelTopBevel, RailMetrics::BeadBottom, RailMetrics::BeadTop,
                            RailMetrics::BeadProtrusion, 8);
    Platform::MeshRenderer* plate =
        UiObjects::CreateMeshObject("Plate", _root.Get(), OwnBuilt("DeckPlate"), UiMaterials::Lit(), filter);
    plate->SetSortingOrder(-1);
    UiMaterials::TintLit(plate, *_block, UiPalette::Ceramic, UiPalette::Plate, KeyLook::NoEmission);

    _builder.Clear();
    // The ring is 0.8 mm larger than the slab in each direction, 0.4 mm per side. The corner
    // radius grows by the same 0.4 mm, which keeps the gap even around the corners.
    UiShapes::FlatRoundedRing(_builder, _width / 2.0f, _depth / 2.0f, _width + 0.0008f, _depth + 0.0008f,
                              r + 0.0004f, 0.0001f, PlateShadowBand, 8);
    Platform::MeshRenderer* shadow = UiObjects::CreateMeshObject(
        "PlateShadow", _root.Get(), OwnBuilt("DeckPlateShadow"), UiMaterials::Glow(), filter);
    // Below the plate's -1, so the shadow sorts behind the slab.
    shadow->SetSortingOrder(-3);
    UiMaterials::Tint(shadow, *_block, UiPalette::WithAlpha(UiPalette::Shadow, PlateShadowAlpha));
}

void DeckView::BuildHousing(DeckHousingKind kind)
{
    std::unique_ptr<DeckHousing> housing = DeckHousings::Create(kind, DeckHousings::Bottom);
    // With no housing made, the entry stays null and BuildKey treats the keys meant for it as
    // standing free.
    if (!housing)
    {
        return;
    }
    const Platform::Vector2 c = _housingCentre[static_cast<std::size_t>(kind)];
    Platform::MeshFilter* filter = nullptr;
    // The mesh belongs to the housing and does not pass through Own, so the housing must be kept
    // for as long as this renderer is in use.
    Platform::MeshRenderer* renderer = UiObjects::CreateMeshObject(
        "Housing" + ToString(kind), _root.Get(), housing->Mesh(), UiMaterials::Lit(), filter);
    renderer->Node().SetLocalPosition({c.x, PlateHeight, c.y});
    UiMaterials::TintLit(renderer, *_block, UiPalette::Ceramic, UiPalette::Groove, WellGlowColor);
    _housings[static_cast<std::size_t>(kind)] = std::move(housing);
}

// --- Radar window and panels
// ----------------------------------------------------------------------------------

void DeckView::BuildRadar(Slot& slot)
{
    const bool withHousing = _housingSet[static_cast<std::size_t>(DeckHousingKind::Radar)];
    // A declared housing decides the position; the slot's own centre serves only when there is
    // none. The slot's size is passed on in both cases.
    const Platform::Vector2 c = withHousing ? _housingCentre[static_cast<std::size_t>(DeckHousingKind::Radar)]
                                            : Platform::Vector2{slot.CenterX(), slot.CenterZ()};
    const Platform::Vector3 centre{c.x, PlateHeight, c.y};
    if (_radarFactory)
    {
        _radar = _radarFactory(*_root.Get(), centre, withHousing, slot.Width(), slot.Depth());
    }
    // Teardown has already cleared _radar, so a value here comes from the factory. With no
    // factory, or one that answers null, an empty node takes the window's place and the slot still
    // has a root.
    if (_radar != nullptr)
    {
        slot.Root = &_radar->Node();
        return;
    }
    slot.Root = Node().GetScene().CreateNode(ToString(slot.Id), _root.Get());
    slot.Root->SetLocalPosition(centre);
}

void DeckView::BuildPanel(Slot& slot)
{
    Platform::Scene& scene = Node().GetScene();
    slot.Root = scene.CreateNode(ToString(slot.Id), _root.Get());
    slot.Root->SetLocalPosition({slot.CenterX(), PlateHeight, slot.CenterZ()});

    const FrameShape frame =
        FrameShape::For(PanelHeight, PanelFrameBand, PanelFrameRise, slot.Width(), slot.Depth());
    _builder.Clear();
    UiLitShapes::FramedPanel(_builder, 0.0f, 0.0f, slot.Width(), slot.Depth(), PanelCorner, frame, 4);
    Platform::MeshFilter* filter = nullptr;
    slot.Panel =
        UiObjects::CreateMeshObject("Panel", slot.Root, OwnBuilt("DeckPanel"), UiMaterials::Lit(), filter);
    UiMaterials::TintLit(slot.Panel, *_block, PanelGlass, UiPalette::Groove, KeyLook::NoEmission);

    // Inset and margin are doubled because they are taken off on both sides. The 2 mm margin alone
    // costs each direction 4 mm.
    const float a = 2.0f * (frame.PanelInset + PanelTextMargin);
    const bool centred = slot.Id == DeckSlot::StarRank;
    slot.Text =
        UiText::Create("Text", *slot.Root, std::max(slot.Width() - a, MinBox),
                       std::max(slot.Depth() - a, MinBox), PanelTextCap, Platform::FontStyle::Bold,
                       centred ? Platform::HorizontalAlignment::Center : Platform::HorizontalAlignment::Left,
                       centred ? Platform::VerticalAlignment::Middle : Platform::VerticalAlignment::Top,
                       UiPalette::PlateInk, true);
    // 0.3 mm above PanelHeight, measured from the slab's top, where the panel's root stands.
    slot.Text->Node().SetLocalPosition({0.0f, 0.0015f, 0.0f});
    slot.Text->SetOverflow(Platform::TextOverflow::Truncate);
    slot.CharCount = -1;
}

// --- Keys
// ---------------------------------------------------------------------------------------------------------

RailButtonSpec DeckView::SpecFor(DeckSlot slot, float centreX, float centreZ, float width, float depth)
{
    RailButtonSpec spec;
    spec.Id = static_cast<int32_t>(slot);
    spec.CenterX = centreX;
    spec.CenterZ = centreZ;
    spec.Width = width;
    spec.Depth = depth;
    spec.Label = std::string(DeckLabels::LabelFor(slot));
    spec.Icon = DeckLabels::IconFor(slot);
    spec.Style = DeckLabels::StyleFor(slot);
    return spec;
}

KeyLayout DeckView::KeyLayoutFor(const RailButtonSpec& spec, float deckWidth, float deckDepth) noexcept
{
    // A label band past the deck's far edge keeps every label on its key.
    KeyLayout layout = RailLayout::Compute(spec, deckWidth, deckDepth, 0.0f, 2.0f * deckDepth + 1.0f);
    if (layout.Round)
    {
        // Round keys do not keep the computed base height; they get a fixed one just above the
        // slab and their own lower limit for the label size.
        layout.BaseY = RoundKeyBaseY;
        layout.LabelFloorCap = PowerLabelFloorCap;
    }
    return layout;
}

void DeckView::BuildKey(Slot& slot)
{
    const RailButtonSpec spec = SpecFor(slot.Id, slot.CenterX(), slot.CenterZ(), slot.Width(), slot.Depth());
    slot.Layout = KeyLayoutFor(spec, _width, _depth);
    slot.Round = slot.Layout.Round;
    const KeyLayout& layout = slot.Layout;

    // Cameo, view and power keys have a housing assigned; -1 marks the others. The number is kept
    // even if that housing was not declared, so InHousing is what tells whether the key really
    // sits in one.
    slot.Housing =
        DeckLabels::IsCameo(slot.Id) || DeckLabels::IsViewKey(slot.Id) || DeckLabels::IsPower(slot.Id)
            ? DeckLabels::HousingOf(slot.Id)
            : -1;
    if (slot.Housing >= 0 && _housings[static_cast<std::size_t>(slot.Housing)])
    {
        const auto kind = static_cast<DeckHousingKind>(slot.Housing);
        const Platform::Vector2 h = _housingCentre[static_cast<std::size_t>(slot.Housing)];
        slot.InHousing = true;
        // Wells are looked up relative to the housing's centre: a key at x 0.50 in a housing
        // centred at 0.45 is searched at 0.05.
        slot.Well =
            DeckHousingGeometry::NearestWell(kind, {slot.CenterX() - h.x, 0.0f, slot.CenterZ() - h.y});
    }

    Platform::Scene& scene = Node().GetScene();
    slot.Root = scene.CreateNode(ToString(slot.Id), _root.Get());
    slot.Root->SetLocalPosition({slot.CenterX(), 0.0f, slot.CenterZ()});
    // Body, glyph and label hang on this inner node, while the rim and cooldown ring hang on the
    // slot's root. Moving the cap therefore carries the key's face and leaves those two in place.
    slot.Cap = scene.CreateNode("Cap", slot.Root);
    slot.Cap->SetLocalPosition({0.0f, layout.BaseY, 0.0f});

    Platform::Material* body = UiMaterials::Lit();
    if (DeckLabels::IsCameo(slot.Id))
    {
        // Without an atlas material the key keeps the plain lit one, and CameoMaterial stays
        // false.
        if (Platform::Material* cameo = CameoAtlas::SharedMaterial())
        {
            body = cameo;
            slot.CameoMaterial = true;
            const float w = layout.Cap.PlateWidth();
            const float d = layout.Cap.PlateDepth();
            // Centred on the cap, so a plate of 0.04 by 0.03 gives (-0.02, -0.015, 0.04, 0.03).
            slot.PlateRect = {-w / 2.0f, -d / 2.0f, w, d};
        }
    }
    Platform::MeshFilter* filter = nullptr;
    slot.Body = UiObjects::CreateMeshObject("Body", slot.Cap, BodyMesh(layout), body, filter);

    if (DeckLabels::IsCameo(slot.Id))
    {
        BuildCameoExtras(slot);
    }

    if (spec.Icon != RailIcon::None)
    {
        _builder.Clear();
        RailGlyphs::Build(_builder, spec.Icon, -1);
        // An icon that yields no geometry gets no object, so slot.Glyph can be null even when the
        // slot has an icon.
        if (Platform::Mesh* glyph = OwnBuilt("DeckGlyph"))
        {
            slot.Glyph = UiObjects::CreateMeshObject("Glyph", slot.Cap, glyph, UiMaterials::Flat(), filter);
            Platform::SceneNode& node = slot.Glyph->Node();
            node.SetLocalPosition({layout.GlyphX, layout.DecalY + GlyphLift, layout.GlyphZ});
            node.SetLocalScale({layout.GlyphHalf, 1.0f, layout.GlyphHalf});
        }
    }

    // Only square keys outside a housing get a rim, so slot.Rim is null for the others. It starts
    // disabled.
    if (!slot.InHousing && !slot.Round)
    {
        _builder.Clear();
        UiShapes::FlatRoundedRing(_builder, 0.0f, 0.0f, layout.RimWidth, layout.RimDepth, layout.RimRadius,
                                  0.0f, layout.RimBand, 6);
        slot.Rim = UiObjects::CreateMeshObject("Rim", slot.Root, OwnBuilt("DeckKeyRim"), UiMaterials::Glow(),
                                               filter);
        slot.Rim->Node().SetLocalPosition({0.0f, layout.RimY, 0.0f});
        slot.Rim->SetEnabled(false);
    }

    if (slot.Round)
    {
        slot.Cooldown = std::make_unique<ProgressRing>("Cooldown", slot.Root, CooldownInner, CooldownOuter,
                                                       64, UiMaterials::Flat());
        slot.Cooldown->Transform()->SetLocalPosition({0.0f, CooldownY, 0.0f});
        slot.Cooldown->SetProgress(1.0f);
    }

    slot.Label = UiText::Create("Label", *slot.Cap, std::max(layout.LabelWidth, MinBox), LabelBoxDepth,
                                LabelCap, Platform::FontStyle::Bold, Platform::HorizontalAlignment::Center,
                                Platform::VerticalAlignment::Middle, UiPalette::PlateInk, false);
    SetKeyLabel(slot, spec.Label);
    slot.CapDirty = true;
    // The renderers are new and carry no key colours yet, so a remembered look must not count as
    // already applied.
    slot.ColorsValid = false;
}

void DeckView::BuildCameoExtras(Slot& slot)
{
    const KeyLayout& layout = slot.Layout;
    const float w = layout.Cap.PlateWidth();
    const float d = layout.Cap.PlateDepth();
    const float y = layout.DecalY;
    // The strip is 1 mm narrower than the plate on each side. Its centre lies 0.0034, half of
    // CameoCostBand, inside the near edge, so the band starts exactly at that edge.
    slot.CostText =
        UiText::Create("Cost", *slot.Cap, std::max(w - 0.002f, MinBox), CameoCostBand, CameoTextCap,
                       Platform::FontStyle::Bold, Platform::HorizontalAlignment::Center,
                       Platform::VerticalAlignment::Middle, UiPalette::PlateInk, false);
    slot.CostText->Node().SetLocalPosition({0.0f, y + 0.0003f, 0.0034f - d / 2.0f});
    slot.CostText->Node().SetActive(false);

    // Inside the plate's corner at positive x and z, away from the cost strip.
    const float bx = w / 2.0f - BadgeRadius - BadgeInset;
    // For a plate 0.03 deep this gives 0.015 - 0.0056 - 0.0006 = 0.0088; the disc then ends at
    // 0.0144, leaving the 0.6 mm inset to the edge.
    const float bz = d / 2.0f - BadgeRadius - BadgeInset;
    slot.BadgeDisc =
        std::make_unique<ProgressRing>("BadgeDisc", slot.Cap, 0.0f, BadgeRadius, 32, UiMaterials::Flat());
    // Disc, ring and digits are stacked in steps of 0.1 mm so that they do not fight for the same
    // depth.
    slot.BadgeDisc->Transform()->SetLocalPosition({bx, y + 0.0001f, bz});
    slot.BadgeRing = std::make_unique<ProgressRing>("BadgeRing", slot.Cap, BadgeRadius - BadgeRingBand,
                                                    BadgeRadius, 48, UiMaterials::Flat());
    slot.BadgeRing->Transform()->SetLocalPosition({bx, y + 0.0002f, bz});
    slot.BadgeText = UiText::Create("Badge", *slot.Cap, 2.0f * BadgeRadius, 2.0f * BadgeRadius, CameoTextCap,
                                    Platform::FontStyle::Bold, Platform::HorizontalAlignment::Center,
                                    Platform::VerticalAlignment::Middle, UiPalette::PlateInk, false);
    slot.BadgeText->Node().SetLocalPosition({bx, y + 0.0003f, bz});
    slot.BadgeText->Node().SetActive(false);

    // Starts from an empty queue: no progress and a badge of 0, in line with the hidden badge
    // text. The cost stays marked as not yet shown.
    slot.Progress = 0.0f;
    slot.Cost = std::numeric_limits<int32_t>::min();
    slot.Badge = 0;
    ApplyPortraitRect(slot);
}

void DeckView::SetKeyLabel(Slot& slot, std::string_view text)
{
    // Slots without a key label, such as the panels, are passed over.
    if (slot.Label == nullptr)
    {
        return;
    }
    Platform::TextLabel& label = *slot.Label;
    // An empty text only hides the label. LabelText is left alone because the hidden label still
    // holds that string, which keeps the later comparison correct.
    if (text.empty())
    {
        if (label.Node().ActiveSelf())
        {
            label.Node().SetActive(false);
        }
        return;
    }
    const std::shared_ptr<const TextMeasure> measure = UiText::Measure(label.GetFontShared());
    // The fit chooses size, weight and the string to show. If even that does not fit the key, the
    // label is cut with an ellipsis instead of running over the edge.
    const LabelFit fit = RailLayout::FitLabel(measure.get(), text, slot.Layout);
    UiText::FixedSize(label, fit.Cap, fit.Bold);
    label.SetOverflow(fit.Fits ? Platform::TextOverflow::Overflow : Platform::TextOverflow::Ellipsis);
    UiText::Place(label, {slot.Layout.LabelX, slot.Layout.LabelY, slot.Layout.LabelZ}, slot.Layout.LabelWidth,
                  UiText::RectHeight(*measure, slot.Layout.LabelHeight, fit.Cap, 1));
    // Compares with the last string written, so setting the same label again does not rewrite the
    // text.
    UiText::SetIfChanged(label, slot.LabelText, fit.Text);
    if (!label.Node().ActiveSelf())
    {
        label.Node().SetActive(true);
    }
}

} // namespace Duskvane::UI
