#pragma once
// The small ceramic plaque on the status wall that shows the match at a glance: the player's
// alloy and its rate per minute, units used of the cap, the time left, the relay's capture
// progress as a ring with a percentage and a caption, and the objective. It is handed every
// value every frame and touches a text, colour or the ring only when what it shows changed;
// numbers are written into one character buffer, so a steady frame allocates nothing. While
// the relay is contested the ring and caption turn rust and a halo around the dial pulses,
// late in every frame on unscaled time.
//
// Plaque frame: origin at the lower-left corner, x across (0 .. Width), z up the plaque
// (0 .. Depth), y out of its face; metres.
#include "Platform/Math/Color.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Scene/Component.h"
#include "UI/HudLayout.h"
#include "UI/UiContent.h"
#include "UI/UiMeshBuilder.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class Mesh;
class MeshRenderer;
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class ProgressRing;
class TextMeasure;

class HudView : public Platform::Component
{
public:
    HudView();
    ~HudView() override;

    // --- Sizes, pulse and texts --------------------------------------------------------------
    static constexpr float DefaultWidth = 0.13f;
    static constexpr float DefaultDepth = 0.075f;
    // 1.6 cycles per second.
    static constexpr float PulseRadiansPerSecond = 10.053097f;
    static constexpr float HaloMinAlpha = 0.25f;
    static constexpr float HaloAlphaRange = 0.6f;
    static constexpr std::string_view RelayText = "RELAY";
    static constexpr std::string_view ContestedText = "CONTESTED";
    // The widest texts each fixed-size label must hold.
    static constexpr std::string_view WorstAlloy = "99999";
    static constexpr std::string_view WorstUnits = "99/99";
    static constexpr std::string_view WorstClock = "88:88";
    static constexpr std::string_view WorstPercent = "100%";
    // What the value texts show until their first value.
    static constexpr std::string_view NoCount = "--";
    static constexpr std::string_view NoClock = "-:--";

    // --- Building ------------------------------------------------------------------------------
    // (Re)builds the plaque at the size (not finite: the reference size; at least the smallest
    // plaque), tearing down an earlier one, and forgets every value shown.
    void Initialize(float width, float depth);
    bool IsInitialized() const noexcept { return _initialized; }
    float Width() const noexcept { return _width; }
    float Depth() const noexcept { return _depth; }

    // --- Values --------------------------------------------------------------------------------
    // Every frame; initializes at the default size when not yet initialized. Progress is
    // clamped to 0..1, NaN counting as 0.
    void SetValues(int32_t alloy, int32_t alloyPerMinute, int32_t unitsUsed, int32_t unitCap,
                   int32_t secondsLeft, float relayProgress01, bool relayContested,
                   std::string_view objective);

    // --- Inspection (null before the first Initialize) ------------------------------------------
    // The "Hud" child holding everything.
    Platform::SceneNode* Root() const noexcept { return _root.Node(); }
    const HudLayout& Layout() const noexcept { return _layout; }
    const ProgressRing* RelayRing() const noexcept { return _relay.get(); }
    Platform::MeshRenderer* Halo() const noexcept { return _halo; }
    Platform::TextLabel* AlloyValueText() const noexcept { return _alloyValue; }
    Platform::TextLabel* AlloyRateText() const noexcept { return _alloyRate; }
    Platform::TextLabel* UnitsValueText() const noexcept { return _unitsValue; }
    Platform::TextLabel* TimeValueText() const noexcept { return _timeValue; }
    Platform::TextLabel* RelayPercentText() const noexcept { return _relayPercent; }
    Platform::TextLabel* RelayCaptionText() const noexcept { return _relayCaption; }
    Platform::TextLabel* ObjectiveText() const noexcept { return _objective; }

protected:
    // --- Component hooks -----------------------------------------------------------------------
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void TearDown();
    void Build();
    void BuildMeshes(Platform::SceneNode* root);
    void BuildTexts(Platform::SceneNode& root);
    void FitFixedTexts();
    void ResetCaches();

    void ShowAlloy(int32_t alloy);
    void ShowRate(int32_t perMinute);
    void ShowUnits(int32_t used, int32_t cap);
    void ShowClock(int32_t seconds);
    void ShowRelay(float progress01);
    void ShowContested(bool contested);
    void ShowChars(Platform::TextLabel& text, int32_t count);
    void FitRelayCaption();
    void FitObjective();
    void TintHalo();

    static constexpr int32_t Unset = std::numeric_limits<int32_t>::min();

    bool _initialized = false;
    float _width = DefaultWidth;
    float _depth = DefaultDepth;

    // What the plaque made: the root, the owned meshes, the renderers and the relay fill.
    UiContent _root;
    std::unique_ptr<Platform::Mesh> _plaqueMesh;
    std::unique_ptr<Platform::Mesh> _trackMesh;
    std::unique_ptr<Platform::Mesh> _haloMesh;
    Platform::MeshRenderer* _plaque = nullptr;
    Platform::MeshRenderer* _track = nullptr;
    Platform::MeshRenderer* _halo = nullptr;
    std::unique_ptr<ProgressRing> _relay;

    // The text objects.
    Platform::TextLabel* _alloyCaption = nullptr;
    Platform::TextLabel* _alloyRate = nullptr;
    Platform::TextLabel* _alloyValue = nullptr;
    Platform::TextLabel* _unitsCaption = nullptr;
    Platform::TextLabel* _unitsValue = nullptr;
    Platform::TextLabel* _timeCaption = nullptr;
    Platform::TextLabel* _timeValue = nullptr;
    Platform::TextLabel* _relayPercent = nullptr;
    Platform::TextLabel* _relayCaption = nullptr;
    Platform::TextLabel* _objective = nullptr;

    // Reused so that building and showing allocate as little as they can.
    Platform::PropertyBlock _block;
    UiMeshBuilder _builder;
    std::array<char, 32> _chars{};

    // The layout of the current size and the measure the texts are fitted with.
    HudLayout _layout;
    std::shared_ptr<const TextMeasure> _measure;
    // Width the rate text may take beside the alloy caption.
    float _rateRoom = 0.0f;

    // What is shown (Unset, -1 or invalid: nothing yet, so the next value is applied).
    int32_t _alloy = Unset;
    int32_t _rate = Unset;
    int32_t _units = Unset;
    int32_t _cap = Unset;
    int32_t _seconds = Unset;
    float _relayShown = -1.0f;
    int32_t _relayPercentShown = -1;
    bool _contested = false;
    bool _contestedValid = false;
    std::string _objectiveText;
    std::string _relayCaptionText;

    // The colours last written.
    Platform::Color _unitsColor{-1.0f, -1.0f, -1.0f, -1.0f};
    Platform::Color _timeColor{-1.0f, -1.0f, -1.0f, -1.0f};
    Platform::Color _percentColor{-1.0f, -1.0f, -1.0f, -1.0f};
    Platform::Color _relayCaptionColor{-1.0f, -1.0f, -1.0f, -1.0f};
};

} // namespace Duskvane::UI
