#pragma once
// The control rail lying on the table along the board's near edge: a ceramic bezel slab with a
// teal glow along its board-side edge and a soft shadow, and on it one page of keys drawn from a
// pool of pre-made keys. The game pushes a page and each key's state; the view keeps the keys
// whose id stays on the page, pops new ones in from below, and animates press travel, disabled
// sink, hover, highlight pulse and hold progress late in every frame on unscaled time.
//
// The rail's own frame: x along the rail from 0 to its width, z across from 0 (the player's
// side) to its depth (the board's side), y up from the table; metres. The component's node
// stands at the rail rectangle's minimum corner.

#include "Platform/Math/Vector2.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"
#include "UI/KeyLayout.h"
#include "UI/KeyLook.h"
#include "UI/RailButtonSpec.h"
#include "UI/UiMeshBuilder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
class MeshFilter;
class MeshRenderer;
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class ProgressRing;

class RailView : public Platform::Component
{
public:
    // --- Tuning ------------------------------------------------------------------------------
    static constexpr float TravelSharpness = 38.0f;
    // 1.3 Hz.
    static constexpr float PulseRadiansPerSecond = 8.16814f;
    static constexpr float GlyphLift = 0.00025f;
    static constexpr float PopInDepth = 0.005f;
    static constexpr float BezelGlowAlpha = 0.6f;
    static constexpr float BezelShadowAlpha = 0.34f;
    static constexpr float FillGlowInside = 0.0012f;
    static constexpr float FillGlowOutside = 0.0018f;
    // Texture u of the three rows of the hold-fill glow ring, and the glow ramp's ends (u 0 is
    // full glow, u 1 none).
    static constexpr std::array<float, 3> s_fillGlowUs{1.0f, 0.0f, 1.0f};
    static constexpr Platform::Vector2 s_glowBright{0.0f, 0.5f};
    static constexpr Platform::Vector2 s_glowFaded{1.0f, 0.5f};

    // The kinds of generated mesh, one byte.
    enum class MeshKind : uint8_t
    {
        Body = 0,
        Rim = 1,
        Pedestal = 2,
        Track = 3,
        Glyph = 4,
        Shadow = 5,
        Housing = 6,
        RingHalo = 7,
    };

    // A cache key: the kind and four sizes quantised to 10 micrometres, so keys whose sizes
    // differ by less share a mesh; or the kind and two integers (a glyph's icon and digit).
    class MeshKey
    {
    public:
        MeshKey(MeshKind kind, float a, float b, float c, float d) noexcept;
        MeshKey(MeshKind kind, int32_t a, int32_t b) noexcept;

        // round(v x 100000), ties to even; a product that is not finite or does not fit an
        // int gives the smallest int.
        static int32_t Q(float v) noexcept;
        int32_t GetHashCode() const noexcept;
        friend bool operator==(const MeshKey&, const MeshKey&) noexcept = default;

    private:
        MeshKind _kind;
        int32_t _a;
        int32_t _b;
        int32_t _c;
        int32_t _d;
    };

    // One pooled key and everything drawn for it.
    class Key
    {
    public:
        Platform::SceneNode* Root = nullptr;
        Platform::SceneNode* Cap = nullptr;
        Platform::SceneNode* GlyphT = nullptr;
        Platform::SceneNode* RimT = nullptr;
        Platform::SceneNode* HoldT = nullptr;
        Platform::SceneNode* ShadowT = nullptr;
        Platform::MeshFilter* BodyFilter = nullptr;
        Platform::MeshFilter* GlyphFilter = nullptr;
        Platform::MeshFilter* RimFilter = nullptr;
        Platform::MeshFilter* PedestalFilter = nullptr;
        Platform::MeshFilter* TrackFilter = nullptr;
        Platform::MeshFilter* ShadowFilter = nullptr;
        Platform::MeshFilter* HousingFilter = nullptr;
        Platform::MeshRenderer* Body = nullptr;
        Platform::MeshRenderer* Glyph = nullptr;
        Platform::MeshRenderer* Rim = nullptr;
        Platform::MeshRenderer* Hold = nullptr;
        // Made when first needed.
        Platform::MeshRenderer* Pedestal = nullptr;
        Platform::MeshRenderer* Track = nullptr;
        Platform::MeshRenderer* Shadow = nullptr;
        Platform::MeshRenderer* Housing = nullptr;
        // Round toggles only, and the ring radii they were built for.
        std::unique_ptr<ProgressRing> Fill;
        std::unique_ptr<ProgressRing> FillGlow;
        float FillInner = 0.0f;
        float FillOuter = 0.0f;
        Platform::TextLabel* Label = nullptr;
        Platform::TextLabel* Sublabel = nullptr;
        // The texts last written, keeping their storage.
        std::string LabelText;
        std::string SublabelText;
        RailButtonSpec Spec;
        KeyLayout Layout;
        float LabelWidthParam = 0.0f;
        float LabelStartParam = 0.0f;
        bool Active = false;
        bool Claimed = false;
        bool Enabled = true;
        bool Highlighted = false;
        bool Pressed = false;
        float HoldProgress = 0.0f;
        // The cap's vertical offset from its rest height.
        float Travel = 0.0f;
        bool CapDirty = false;
        // The progress the hold bar was last scaled for, -1 for none.
        float HoldShown = -1.0f;
        // Look holds the colours applied.
        bool ColorsValid = false;
        KeyLook Look{};

        Key();
        ~Key();
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;
    };

    RailView();
    ~RailView() override;

    // --- Set-up --------------------------------------------------------------------------------
    // Sets the rail size (metres), builds or rewrites the bezel, tops up the key pool and lays
    // the shown page out again for the new size.
    void Initialize(float railWidth, float railDepth);

    // --- The page and its keys -------------------------------------------------------------------
    // Shows this page; an empty one shows no keys.
    void SetPage(std::span<const RailButtonSpec> buttons);
    // The state of the first shown key with this id; nothing when none has it.
    void SetButtonState(int32_t id, bool enabled, bool highlighted, bool pressed, float holdProgress);
    // Replaces that key's label (the page's label widths stay as they were).
    void SetLabel(int32_t id, std::string_view label);
    // -1 for none.
    void SetHovered(int32_t id) noexcept { _hoveredId = id; }

    // --- Reading -----------------------------------------------------------------------------------
    float RailWidth() const noexcept { return _railWidth; }
    float RailDepth() const noexcept { return _railDepth; }
    bool IsInitialized() const noexcept { return _initialized; }
    int32_t ButtonCount() const noexcept { return static_cast<int32_t>(_active.size()); }
    int32_t HoveredId() const noexcept { return _hoveredId; }
    // The shown keys in page order, and every key ever made.
    std::span<Key* const> ActiveKeys() const noexcept { return _active; }
    // The first shown key with this id, or null.
    Key* FindShown(int32_t id) const noexcept;
    int32_t PoolCount() const noexcept { return static_cast<int32_t>(_pool.size()); }
    const Key& PooledKey(int32_t index) const { return *_pool.at(static_cast<std::size_t>(index)); }

protected:
    // --- Engine hooks ------------------------------------------------------------------------------
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct MeshKeyHash
    {
        std::size_t operator()(const MeshKey& key) const noexcept
        {
            return static_cast<std::size_t>(static_cast<uint32_t>(key.GetHashCode()));
        }
    };

    // --- Building ----------------------------------------------------------------------------------
    void BuildBezel();
    void CreateKey(int32_t index);
    Key& TakeFreeKey();
    void ConfigureKey(Key& key, const RailButtonSpec& spec, float labelWidth, float labelStart);
    void ConfigureRoundKey(Key& key);
    void ConfigureLabels(Key& key);
    void Relayout();
    void EnsureLabelArrays(std::size_t count);

    // --- The mesh cache ------------------------------------------------------------------------------
    Platform::Mesh* BodyMesh(const KeyLayout& layout);
    Platform::Mesh* GlyphMesh(RailIcon icon, int32_t digit);
    Platform::Mesh* RimMesh(const KeyLayout& layout);
    Platform::Mesh* ShadowMesh(const KeyLayout& layout);
    Platform::Mesh* PedestalMesh(const KeyLayout& layout);
    Platform::Mesh* HousingMesh(const KeyLayout& layout);
    Platform::Mesh* TrackMesh(const KeyLayout& layout);
    // The cached mesh, or null on a miss (the builder is then cleared for the caller).
    Platform::Mesh* Cached(const MeshKey& key);
    // The builder's content as a new cached mesh; null (and nothing cached) when it is empty.
    Platform::Mesh* Store(const MeshKey& key, std::string_view name);
    Platform::Mesh* Store(const MeshKey& key, std::unique_ptr<Platform::Mesh> mesh);

    // --- Animation -----------------------------------------------------------------------------------
    void Animate(Key& key, float blend, float pulse);
    void ApplyLook(Key& key, const KeyLook& look);

    // --- Rail --------------------------------------------------------------------------------------
    float _railWidth = 0.6f;
    float _railDepth = 0.07f;
    bool _initialized = false;
    // Keys get icon plates: the lit UI shader exists.
    bool _plates = false;

    // --- Bezel and shared meshes -------------------------------------------------------------------
    Platform::SceneRef<Platform::SceneNode> _bezelRoot;
    Platform::SceneRef<Platform::SceneNode> _keysRoot;
    std::unique_ptr<Platform::Mesh> _bezelMesh;
    std::unique_ptr<Platform::Mesh> _bezelGlowMesh;
    std::unique_ptr<Platform::Mesh> _bezelShadowMesh;
    // The unit bar every hold bar shows.
    std::unique_ptr<Platform::Mesh> _holdMesh;
    Platform::MeshRenderer* _bezel = nullptr;
    Platform::MeshRenderer* _bezelGlow = nullptr;
    Platform::MeshRenderer* _bezelShadow = nullptr;

    // --- Keys ----------------------------------------------------------------------------------------
    std::vector<std::unique_ptr<Key>> _pool;
    // The shown page's keys in page order.
    std::vector<Key*> _active;
    // SetPage's scratch: the key chosen for each spec, or null.
    std::vector<Key*> _claims;
    std::vector<RailButtonSpec> _specScratch;
    std::unordered_map<MeshKey, std::unique_ptr<Platform::Mesh>, MeshKeyHash> _meshes;
    UiMeshBuilder _builder;
    // For each key of the page: the label's width and band start; grown by doubling.
    std::vector<float> _labelWidths;
    std::vector<float> _labelStarts;
    // Reused for every tint.
    std::unique_ptr<Platform::PropertyBlock> _block;
    int32_t _hoveredId = -1;
    bool _warnedGrow = false;
    bool _warnedDuplicate = false;
};

} // namespace Duskvane::UI
