#pragma once
// The command deck drawn on the table: a ceramic slab below the SCREEN picture carrying the tab
// keys, eight cameo keys with portraits, costs and queue badges, three text panels (selection,
// economy, star rank), two round power keys with cooldown rings, the alert, all, zoom, view,
// pause and page keys, the authored housings they sit in and the radar window. The command
// layer decides where every slot lies and on which pages it shows; the view only draws, from a
// declared layout and from the values the game pushes through the setters. Late in every frame
// the keys travel towards their target heights and only changed renderers are recoloured.
//
// The deck's own frame: x along the deck from 0 to Width(), z across it from 0 (the near edge)
// to Depth(), y up from the table; metres.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"
#include "UI/CameoTeam.h"
#include "UI/DeckHousings.h"
#include "UI/DeckLabels.h"
#include "UI/DeckPanelText.h"
#include "UI/DeckSelectionPanel.h"
#include "UI/KeyLayout.h"
#include "UI/KeyLook.h"
#include "UI/RailButtonSpec.h"
#include "UI/UiMeshBuilder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
class MeshRenderer;
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class DeckHousing;
class ProgressRing;

class DeckView : public Platform::Component
{
public:
    // --- Tuning ------------------------------------------------------------------------------------
    static constexpr float TravelSharpness = 38.0f;
    // 1.3 Hz.
    static constexpr float PulseRadiansPerSecond = 8.16814f;
    static constexpr float GlyphLift = 0.00025f;
    static constexpr float PanelHeight = 0.0012f;
    static constexpr float PanelFrameBand = 0.003f;
    static constexpr float PanelFrameRise = 0.0008f;
    static constexpr float PanelCorner = 0.004f;
    static constexpr float PanelTextCap = 0.0045f;
    static constexpr float PanelTextMargin = 0.002f;
    static constexpr float CooldownInner = 0.0166f;
    static constexpr float CooldownOuter = 0.0194f;
    static constexpr float PowerLabelFloorCap = 0.0036f;
    static constexpr float PlateShadowBand = 0.007f;
    static constexpr float CameoCostBand = 0.0068f;
    static constexpr float CameoTextCap = 0.0036f;
    static constexpr float BadgeRadius = 0.0056f;
    static constexpr float BadgeRingBand = 0.0011f;
    static constexpr float BadgeInset = 0.0006f;
    static constexpr float PlateShadowAlpha = 0.34f;
    static constexpr float DefaultScreenGap = 0.012f;
    // The slab's height, on which housings, panels and the radar window stand.
    static constexpr float PlateHeight = 0.006f;
    static constexpr int32_t MaxPages = 8;

    // Shell of the text panels, and the emission of lit housing wells.
    static const Platform::Color PanelGlass;
    static const Platform::Color WellGlowColor;

    // Makes the radar window (its own component) under the deck: the parent, the window's local
    // centre, whether a radar housing was declared (the window then makes its own housing) and
    // the slot's size (for a window without a housing). Answers the component, whose object
    // becomes the slot's root, or null.
    using RadarWindowFactory =
        std::function<Platform::Component*(Platform::SceneNode& parent, Platform::Vector3 centre,
                                           bool withHousing, float slotWidth, float slotDepth)>;

    // One slot of the deck and everything drawn for it.
    class Slot
    {
    public:
        DeckSlot Id = DeckSlot::None;
        bool Laid = false;
        float X0 = 0.0f;
        float Z0 = 0.0f;
        float X1 = 0.0f;
        float Z1 = 0.0f;
        // Bit n set: the slot shows on page n.
        int32_t PageMask = 0;
        Platform::SceneNode* Root = nullptr;
        Platform::SceneNode* Cap = nullptr;
        Platform::MeshRenderer* Body = nullptr;
        Platform::MeshRenderer* Glyph = nullptr;
        Platform::MeshRenderer* Rim = nullptr;
        Platform::MeshRenderer* Panel = nullptr;
        Platform::TextLabel* Label = nullptr;
        Platform::TextLabel* Text = nullptr;
        // The last label and panel string written (keeping their storage).
        std::string LabelText;
        std::string TextCache;
        KeyLayout Layout;
        bool Round = false;
        bool InHousing = false;
        // A DeckHousingKind number, or -1.
        int32_t Housing = -1;
        int32_t Well = -1;
        bool Enabled = true;
        bool Highlighted = false;
        bool Pressed = false;
        float Travel = 0.0f;
        bool CapDirty = true;
        bool ColorsValid = false;
        KeyLook Look{};
        bool CameoMaterial = false;
        bool HasPortrait = false;
        Platform::Vector4 CameoUv{};
        // (x, z, width, depth) of the portrait plate on the cap.
        Platform::Vector4 PlateRect{};
        CameoTeam Team = CameoTeam::Neutral;
        std::string CameoId;
        Platform::TextLabel* CostText = nullptr;
        Platform::TextLabel* BadgeText = nullptr;
        std::unique_ptr<ProgressRing> BadgeDisc;
        std::unique_ptr<ProgressRing> BadgeRing;
        int32_t Cost = std::numeric_limits<int32_t>::min();
        int32_t Badge = std::numeric_limits<int32_t>::min();
        float Progress = -1.0f;
        std::unique_ptr<ProgressRing> Cooldown;
        float Ready = 1.0f;
        bool Hidden = false;
        bool Latched = false;
        std::array<char, DeckPanelText::Capacity> Chars{};
        // Characters of Chars shown, or -1 while the panel shows a string.
        int32_t CharCount = -1;

        float Width() const noexcept { return X1 - X0; }
        float Depth() const noexcept { return Z1 - Z0; }
        float CenterX() const noexcept { return (X0 + X1) / 2.0f; }
        float CenterZ() const noexcept { return (Z0 + Z1) / 2.0f; }

        Slot();
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
    };

    DeckView();
    ~DeckView() override;

    // --- Placement -------------------------------------------------------------------------------
    // A new object "DeckView" under the parent at the local position (identity rotation) with a
    // deck on it.
    static DeckView* Attach(Platform::SceneNode* parent, Platform::Vector3 localPosition);
    // Moves the deck under the screen (when given and not already its parent), its near-left
    // corner below a picture of the given size centred on it.
    void PlaceAtScreen(Platform::SceneNode* screen, float imageWidth, float imageDepth, float gap);
    static Platform::Vector3 LocalPositionBelowScreen(float imageWidth, float imageDepth, float deckDepth,
                                                      float gap) noexcept
    {
        return {-imageWidth / 2.0f, 0.0f, -imageDepth / 2.0f - gap - deckDepth};
    }

    // --- Layout (always BeginLayout, the declarations, then EndLayout) -----------------------------
    void BeginLayout(float width, float depth);
    void SetSlotRect(DeckSlot slot, float x0, float z0, float x1, float z1, int32_t pageMask);
    void SetHousingRect(DeckHousingKind kind, float x0, float z0, float x1, float z1);
    void EndLayout(int32_t pages);
    // How the radar window is made; without one the radar slot is an empty object.
    void SetRadarWindowFactory(RadarWindowFactory factory) { _radarFactory = std::move(factory); }

    // --- Key and panel state ---------------------------------------------------------------------
    void SetPage(int32_t page);
    void SetHighlight(DeckSlot slot);
    void SetEnabled(DeckSlot slot, bool enabled);
    bool IsEnabled(DeckSlot slot) const noexcept;
    void SetPressed(DeckSlot slot, bool pressed);
    void SetLatched(DeckSlot slot, bool latched);
    bool IsLatched(DeckSlot slot) const noexcept;
    void SetSlotHidden(DeckSlot slot, bool hidden);
    bool IsSlotHidden(DeckSlot slot) const noexcept;
    // Power 0 or 1; readiness 0..1 (NaN as 0).
    void SetPowerCooldown(int32_t power, float ready01);
    // Cameo index 0..7; answers whether a portrait shows.
    bool SetCameo(int32_t index, std::string_view cameoId, CameoTeam team);
    void SetCameoState(int32_t index, bool enabled, int32_t cost, int32_t queueCount, float progress01);
    void SetText(DeckSlot panel, std::string_view text);
    void SetEconomy(int32_t alloy, int32_t incomeTenths, int32_t units, int32_t unitCap);
    void SetSelection(const DeckSelectionPanel& selection);
    void SetStars(int32_t stars);
    void SetVisible(bool visible);

    // --- Late frame --------------------------------------------------------------------------------
    // Key travel, colours and well glow for the unscaled frame time and time.
    void Tick(float dt, double time);

    // --- Reading -----------------------------------------------------------------------------------
    float Width() const noexcept { return _width; }
    float Depth() const noexcept { return _depth; }
    bool IsBuilt() const noexcept { return _built; }
    int32_t Page() const noexcept { return _page; }
    int32_t Pages() const noexcept { return _pages; }
    DeckSlot Highlighted() const noexcept { return _highlight; }
    // The radar window's component, once built.
    Platform::Component* Radar() const noexcept { return _radar; }
    void SetRadar(Platform::Component* radar) noexcept { _radar = radar; }
    // Null for a slot outside 1..25 or not laid out.
    const Slot* Get(DeckSlot slot) const noexcept;
    bool TryGetSlotCentre(DeckSlot slot, Platform::Vector2& centre) const noexcept;
    Platform::SceneNode* CapOf(DeckSlot slot) const noexcept;
    DeckHousing* HousingOf(int32_t kind) const noexcept;
    // The text a panel shows; empty for a slot not laid out.
    std::string_view PanelText(DeckSlot panel) const noexcept;
    int32_t CameoCost(int32_t index) const noexcept;
    int32_t CameoBadge(int32_t index) const noexcept;
    const ProgressRing* CameoBadgeRing(int32_t index) const noexcept;
    std::string_view CameoCostText(int32_t index) const noexcept;
    bool HasCameoCostText(int32_t index) const noexcept;
    bool CameoCostShown(int32_t index) const noexcept;
    // The meshes this view made and owns (bodies shared by size count once).
    int32_t OwnedMeshCount() const noexcept { return static_cast<int32_t>(_ownedMeshes.size()); }

    // --- Key geometry --------------------------------------------------------------------------------
    static RailButtonSpec SpecFor(DeckSlot slot, float centreX, float centreZ, float width, float depth);
    static KeyLayout KeyLayoutFor(const RailButtonSpec& spec, float deckWidth, float deckDepth) noexcept;

protected:
    // --- Engine hooks --------------------------------------------------------------------------------
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // --- Building ------------------------------------------------------------------------------------
    void Teardown();
    void BuildPlate();
    void BuildHousing(DeckHousingKind kind);
    void BuildRadar(Slot& slot);
    void BuildPanel(Slot& slot);
    void BuildKey(Slot& slot);
    void BuildCameoExtras(Slot& slot);
    Platform::Mesh* BodyMesh(const KeyLayout& layout);
    Platform::Mesh* Own(std::unique_ptr<Platform::Mesh> mesh);
    // The builder's content as an owned mesh, or null when it is empty.
    Platform::Mesh* OwnBuilt(std::string_view name);
    void SetKeyLabel(Slot& slot, std::string_view text);

    // --- State helpers -----------------------------------------------------------------------------------
    Slot* Find(DeckSlot slot) noexcept;
    const Slot* Find(DeckSlot slot) const noexcept;
    Slot* CameoSlot(int32_t index) noexcept;
    const Slot* CameoSlot(int32_t index) const noexcept;
    void ApplyActive(Slot& slot);
    void ApplyPortraitRect(Slot& slot);
    void SetPanelChars(Slot& slot, int32_t count);

    // --- Animation ---------------------------------------------------------------------------------------
    void UpdateKey(Slot& slot, float blend, float pulse);
    void ApplyLook(Slot& slot, const KeyLook& look);
    void UpdateWellGlow(Slot& slot, float pulse);

    // --- Slots and housings --------------------------------------------------------------------------------
    std::array<std::unique_ptr<Slot>, DeckSlotCount> _slots;
    std::array<Platform::Vector2, DeckHousingKindCount> _housingCentre{};
    std::array<bool, DeckHousingKindCount> _housingSet{};
    std::array<std::unique_ptr<DeckHousing>, DeckHousingKindCount> _housings;

    // --- Meshes and building -----------------------------------------------------------------------------
    std::vector<std::unique_ptr<Platform::Mesh>> _ownedMeshes;
    std::unordered_map<int64_t, Platform::Mesh*> _meshCache;
    UiMeshBuilder _builder;
    std::unique_ptr<Platform::PropertyBlock> _block;
    Platform::SceneRef<Platform::SceneNode> _root;
    RadarWindowFactory _radarFactory;
    Platform::Component* _radar = nullptr;

    // --- Deck state
    // -------------------------------------------------------------------------------------------
    float _width = 0.886f;
    float _depth = 0.12f;
    int32_t _page = 0;
    int32_t _pages = 1;
    bool _built = false;
    bool _plates = false;
    DeckSlot _highlight = DeckSlot::None;
    // Cost and badge digits.
    std::array<char, 16> _chars{};
    int32_t _ecoAlloy = std::numeric_limits<int32_t>::min();
    int32_t _ecoIncome = 0;
    int32_t _ecoUnits = 0;
    int32_t _ecoCap = 0;
    int32_t _stars = std::numeric_limits<int32_t>::min();
    DeckSelectionPanel _selection{};
    bool _selectionValid = false;
};

} // namespace Duskvane::UI
