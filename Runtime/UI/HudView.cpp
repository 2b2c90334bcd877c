/*
 * Builds the plaque from meshes and text labels, then keeps them in step with the values it is
 * given. Initialize removes the old objects, computes the layout, builds and fits everything, and
 * resets the caches last. SetValues compares its inputs with those caches and passes changes to
 * the Show methods, which format numbers into one character buffer and recolour or resize labels
 * where needed. The relay is the exception: it is passed on every time and filtered by its own
 * thresholds. Between calls only the halo moves, tinted again by LateUpdate. The property block,
 * mesh builder and character buffer are shared, so each use must finish before the next starts.
 */
#include "UI/HudView.h"

#include "Platform/Math/MathFunctions.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/TextLabel.h"
#include "UI/CharFormat.h"
#include "UI/FrameShape.h"
#include "UI/ProgressRing.h"
#include "UI/TextMeasure.h"
#include "UI/UiLitShapes.h"
#include "UI/UiMaterials.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"
#include "UI/UiShapes.h"
#include "UI/UiText.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace Duskvane::UI
{

namespace
{

constexpr Platform::Color NoEmission{0.0f, 0.0f, 0.0f, 1.0f};
// Its negative components match no palette colour, so the first colour after a reset always counts
// as a change and is written.
constexpr Platform::Color NoColor{-1.0f, -1.0f, -1.0f, -1.0f};

// Heights above the plaque's base: the track under the fill, the halo under both.
constexpr float TrackY = 0.0042f;
// The layers are 0.1 mm (halo to track) and 0.15 mm (track to fill) apart; flat sheets at one
// height would flicker against each other in the depth test.
constexpr float FillY = 0.00435f;
constexpr float HaloY = 0.0041f;
constexpr int32_t PanelCornerSegments = 6;
constexpr int32_t DialSegments = 48;
constexpr int32_t FillSegments = 64;
constexpr int32_t HaloCornerSegments = 12;
// How far the progress must move before the ring is redrawn.
constexpr float RelayStep = 0.0005f;
// A bold caption fit this close to the box cap counts as fitting.
constexpr float BoldFitShare = 0.999f;

using Platform::FontStyle;
using Platform::HorizontalAlignment;
using Platform::TextLabel;

// A label in the box, set at the box's cap and placed at its centre.
TextLabel* BoxText(std::string name, Platform::SceneNode& root, const HudTextBox& box, float textY, bool bold,
                   HorizontalAlignment alignment, Platform::Color colour, std::string_view text)
{
    TextLabel* label = UiText::Create(std::move(name), root, box.Width, box.Height, box.Cap,
                                      bold ? FontStyle::Bold : FontStyle::Normal, alignment,
                                      Platform::VerticalAlignment::Middle, colour, false);
    UiText::Place(*label, {box.X, textY, box.Z}, box.Width, box.Height);
    label->SetText(text);
    return label;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares Mesh and
// ProgressRing, and a unique_ptr needs the complete type to delete its object.
HudView::HudView() = default;
HudView::~HudView() = default;

// --- Building ------------------------------------------------------------------------------------

void HudView::Initialize(float width, float depth)
{
    // The adjusted size is stored before building because Build reads _width and _depth, not the
    // arguments.
    _width = HudLayout::PlaqueWidth(width);
    _depth = HudLayout::PlaqueDepth(depth);
    TearDown();
    Build();
    _initialized = true;
    // Has to follow Build: it writes to the new labels and fits the relay caption with the new
    // measure.
    ResetCaches();
}

// Runs before every build and again from OnDestroy, so it must also cope with nothing having been
// built yet.
void HudView::TearDown()
{
    // The objects go first: their renderers draw the meshes.
    if (_relay != nullptr)
    {
        _relay->Destroy(true);
        _relay.reset();
    }
    _root.Destroy();
    UiObjects::DestroySafe(_plaqueMesh);
    UiObjects::DestroySafe(_trackMesh);
    UiObjects::DestroySafe(_haloMesh);
    // These pointers own nothing; their objects went with the root. Clearing them makes the
    // inspection getters return null and lets LateUpdate notice that the halo is gone.
    _plaque = nullptr;
    _track = nullptr;
    _halo = nullptr;
    _alloyCaption = _alloyRate = _alloyValue = nullptr;
    _unitsCaption = _unitsValue = _timeCaption = _timeValue = nullptr;
    _relayPercent = _relayCaption = _objective = nullptr;
}

void HudView::Build()
{
    // The layout comes first because meshes and labels both take their positions from it. Fitting
    // comes last because it reads the font from a finished label.
    _layout = HudLayout::Compute(_width, _depth);
    _root.Renew(Node(), "Hud");
    Platform::SceneNode* root = _root.Node();
    BuildMeshes(root);
    BuildTexts(*root);
    FitFixedTexts();
}

void HudView::BuildMeshes(Platform::SceneNode* root)
{
    const HudLayout& l = _layout;
    const float s = l.Scale;
    const float w = l.Width;
    const float d = l.Depth;
    Platform::MeshFilter* filter = nullptr;

    // The framed ceramic plaque with the brass dial around the ring, in one mesh.
    _builder.Clear();
    // The plaque's origin is its lower-left corner, so the panel is centred at half its width and
    // depth.
    UiLitShapes::FramedPanel(
        _builder, w / 2.0f, d / 2.0f, w, d, l.Corner,
        FrameShape::For(HudLayout::PlaqueHeight, HudLayout::FrameWidth * s, HudLayout::FrameRise * s, w, d),
        PanelCornerSegments);
    const float dialInner = l.RingOuter + HudLayout::DialGap * s;
    const float dialOuter = dialInner + HudLayout::DialWidth * s;
    // Appended without clearing the builder, which is what puts the dial into the plaque's mesh.
    // Its vertices are placed directly at the ring's centre.
    UiLitShapes::BrassRing(_builder, l.RingX, l.RingZ, dialInner, dialOuter, HudLayout::PlaqueHeight,
                           HudLayout::DialRise * s, DialSegments);
    // The member keeps ownership of the mesh and the renderer only gets a raw pointer, so the mesh
    // has to outlive the object drawing it.
    _plaqueMesh = _builder.ToMesh("HudPlaque");
    _plaque = UiObjects::CreateMeshObject("Plaque", root, _plaqueMesh.get(), UiMaterials::LitCard(), filter);
    _plaque->SetSortingOrder(-1);
    UiMaterials::TintLit(_plaque, _block, UiPalette::Card, UiPalette::Groove, NoEmission);

    // The track the fill runs over.
    _builder.Clear();
    // Built around its own origin and moved into place by its node, as are the fill and the halo,
    // unlike the dial.
    UiShapes::Annulus(_builder, 0.0f, 0.0f, l.RingInner, l.RingOuter, 0.0f, 0.0f, 2.0f * Platform::Pi,
                      DialSegments, UiShapes::SolidUv, UiShapes::SolidUv);
    _trackMesh = _builder.ToMesh("HudRelayTrack");
    _track = UiObjects::CreateMeshObject("RelayTrack", root, _trackMesh.get(), UiMaterials::Flat(), filter);
    _track->Node().SetLocalPosition({l.RingX, TrackY, l.RingZ});
    UiMaterials::Tint(_track, _block, UiPalette::Track);

    // Uses the same radii as the track, so the fill covers the track exactly wherever it has
    // advanced.
    _relay = std::make_unique<ProgressRing>("RelayFill", root, l.RingInner, l.RingOuter, FillSegments,
                                            UiMaterials::Flat());
    _relay->Transform()->SetLocalPosition({l.RingX, FillY, l.RingZ});
    UiMaterials::Tint(_relay->Renderer(), _block, UiPalette::Teal);

    // A round glow band just outside the brass dial, shown while the relay is contested.
    const float haloRadius = dialOuter;
    _builder.Clear();
    // A rounded square whose corner radius is half its side is a circle: with a radius of 0.02 the
    // side is 0.04, and the corners meet with no straight edge between them.
    UiShapes::FlatRoundedRing(_builder, 0.0f, 0.0f, 2.0f * haloRadius, 2.0f * haloRadius, haloRadius, 0.0f,
                              HudLayout::HaloBand * s, HaloCornerSegments);
    _haloMesh = _builder.ToMesh("HudRelayHalo");
    _halo = UiObjects::CreateMeshObject("RelayHalo", root, _haloMesh.get(), UiMaterials::Glow(), filter);
    _halo->Node().SetLocalPosition({l.RingX, HaloY, l.RingZ});
    // Stays hidden until ShowContested turns it on.
    _halo->SetEnabled(false);
}

void HudView::BuildTexts(Platform::SceneNode& root)
{
    const HudLayout& l = _layout;
    const float y = l.TextY;
    const auto left = HorizontalAlignment::Left;
    const auto centre = HorizontalAlignment::Center;
    // Labels created with empty text hold live values; ResetCaches gives them their placeholders
    // or leaves them blank.
    _relayPercent = BoxText("RelayPercent", root, l.RelayPercent, y, true, centre, UiPalette::Ink, {});
    _relayCaption =
        BoxText("RelayCaption", root, l.RelayCaption, y, true, centre, UiPalette::TealDeep, RelayText);
    _alloyCaption =
        BoxText("AlloyCaption", root, l.AlloyCaption, y, true, left, UiPalette::TealDeep, "ALLOY");
    _alloyRate = BoxText("AlloyRate", root, l.AlloyRate, y, false, HorizontalAlignment::Right,
                         UiPalette::TealDeep, {});
    _alloyValue = BoxText("AlloyValue", root, l.AlloyValue, y, true, left, UiPalette::Ink, {});
    _unitsCaption =
        BoxText("UnitsCaption", root, l.UnitsCaption, y, true, left, UiPalette::TealDeep, "UNITS");
    _timeCaption = BoxText("TimeCaption", root, l.TimeCaption, y, true, left, UiPalette::TealDeep, "TIME");
    _unitsValue = BoxText("UnitsValue", root, l.UnitsValue, y, true, left, UiPalette::Ink, {});
    _timeValue = BoxText("TimeValue", root, l.TimeValue, y, true, left, UiPalette::Ink, {});
    _objective = BoxText("Objective", root, l.Objective, y, false, left, UiPalette::Ink, {});
    // The one label here set to wrap. The ellipsis covers an objective too long for its box even
    // at the smallest cap.
    _objective->SetWordWrap(true);
    _objective->SetOverflow(Platform::TextOverflow::Ellipsis);
}

void HudView::FitFixedTexts()
{
    // One label's font supplies the measure used to fit all the texts.
    _measure = UiText::Measure(_alloyValue->GetFontShared());
    const TextMeasure& m = *_measure;
    // Sizes a label once for the widest text it must hold, so its digits don't change size as the
    // value changes. Returns the chosen cap.
    const auto fitBold = [&m](TextLabel& text, const HudTextBox& box, std::string_view widest)
    {
        const float cap = m.FitLine(widest, true, box.Width, box.Cap);
        UiText::FixedSize(text, cap, true);
        return cap;
    };
    // This cap is kept because the caption's real width decides how much room the rate gets.
    const float alloyCaptionCap = fitBold(*_alloyCaption, _layout.AlloyCaption, "ALLOY");
    fitBold(*_unitsCaption, _layout.UnitsCaption, "UNITS");
    fitBold(*_timeCaption, _layout.TimeCaption, "TIME");
    fitBold(*_alloyValue, _layout.AlloyValue, WorstAlloy);
    fitBold(*_unitsValue, _layout.UnitsValue, WorstUnits);
    fitBold(*_timeValue, _layout.TimeValue, WorstClock);

    // The percentage is the largest one-line text that stays inside the ring.
    const float percentCap = HudLayout::DiscCap(m.WidthPerCap(WorstPercent, true), _layout.PercentRadius,
                                                _layout.RelayPercent.Cap);
    UiText::FixedSize(*_relayPercent, percentCap, true);

    // The rate shares the top row with the caption and takes what the caption leaves.
    _rateRoom = std::max(
        _layout.AlloyRate.Width - m.Width("ALLOY", alloyCaptionCap, true) - _layout.RateGapScaled, 0.0f);
    // Only starting sizes: ShowRate and FitObjective choose the cap again for each new text.
    UiText::FixedSize(*_alloyRate, _layout.AlloyRate.Cap, false);
    UiText::FixedSize(*_objective, _layout.ObjectiveMaxCapScaled, false);
}

// Must run after every rebuild: the labels are new, and a cache still holding an old value would
// suppress the write that fills them.
void HudView::ResetCaches()
{
    _alloy = Unset;
    _rate = Unset;
    _units = Unset;
    _cap = Unset;
    _seconds = Unset;
    // Progress is at least 0 after clamping, so even a first value of 0 differs from -1 by more
    // than RelayStep and is drawn.
    _relayShown = -1.0f;
    _relayPercentShown = -1;
    // _contested keeps its old value; this flag alone forces the next state to be applied. Until
    // then LateUpdate stays idle, because the rebuilt halo is disabled.
    _contestedValid = false;
    _unitsColor = NoColor;
    _timeColor = NoColor;
    _percentColor = NoColor;
    _relayCaptionColor = NoColor;

    _alloyValue->SetText(NoCount);
    _alloyRate->SetText(std::string_view());
    _unitsValue->SetText(NoCount);
    _timeValue->SetText(NoClock);
    _relayPercent->SetText(std::string_view());
    _relayCaptionText.assign(RelayText);
    _relayCaption->SetText(_relayCaptionText);
    // Needed here because the cached caption already equals RelayText, so an uncontested first
    // update sees no text change and would not fit it.
    FitRelayCaption();
    _objectiveText.clear();
    _objective->SetText(std::string_view());
}

// --- Values --------------------------------------------------------------------------------------

void HudView::SetValues(int32_t alloy, int32_t alloyPerMinute, int32_t unitsUsed, int32_t unitCap,
                        int32_t secondsLeft, float relayProgress01, bool relayContested,
                        std::string_view objective)
{
    if (!_initialized)
    {
        Initialize(DefaultWidth, DefaultDepth);
    }
    if (alloy != _alloy)
    {
        ShowAlloy(alloy);
    }
    if (alloyPerMinute != _rate)
    {
        ShowRate(alloyPerMinute);
    }
    // Both numbers share one text, so a change in either rewrites it.
    if (unitsUsed != _units || unitCap != _cap)
    {
        ShowUnits(unitsUsed, unitCap);
    }
    if (secondsLeft != _seconds)
    {
        ShowClock(secondsLeft);
    }
    // Called unconditionally because the ring and the percentage each have their own change test
    // inside.
    ShowRelay(relayProgress01);
    if (!_contestedValid || relayContested != _contested)
    {
        ShowContested(relayContested);
    }
    // The comparison must come first, since FitObjective measures the refreshed _objectiveText.
    if (UiText::SetIfChanged(*_objective, _objectiveText, objective))
    {
        FitObjective();
    }
}

void HudView::ShowAlloy(int32_t alloy)
{
    _alloy = alloy;
    ShowChars(*_alloyValue, CharFormat::Int(_chars, 0, alloy));
}

void HudView::ShowRate(int32_t perMinute)
{
    _rate = perMinute;
    const int32_t count = CharFormat::Rate(_chars, 0, perMinute);
    // As large as the room beside the caption allows, never below the smallest readable cap.
    const float boxCap = _layout.AlloyRate.Cap;
    const float widthPerCap = _measure->WidthPerCap(std::span<const char>(_chars), count, false);
    // Width grows in proportion to the cap, so room divided by width per cap is the largest cap
    // that fits: 0.022 / 4 gives 0.0055, then limited to the box cap. A zero width skips the
    // division.
    const float cap = widthPerCap > 0.0f ? std::min(_rateRoom / widthPerCap, boxCap) : boxCap;
    // The minimum wins over the room, so a long rate can run wider than the space left by the
    // caption.
    UiText::FixedSize(*_alloyRate, std::max(cap, _layout.RateMinCapScaled), false);
    ShowChars(*_alloyRate, count);
}

void HudView::ShowUnits(int32_t used, int32_t cap)
{
    _units = used;
    _cap = cap;
    ShowChars(*_unitsValue, CharFormat::Fraction(_chars, 0, used, cap));
    // A cap of 0 or less never counts as full. With a cap of 10, 9 used stays in ink while 10 or
    // more turns rust.
    const bool full = cap > 0 && used >= cap;
    UiText::SetColorIfChanged(*_unitsValue, _unitsColor, full ? UiPalette::RustDeep : UiPalette::Ink);
}

void HudView::ShowClock(int32_t seconds)
{
    _seconds = seconds;
    ShowChars(*_timeValue, CharFormat::Clock(_chars, 0, seconds));
    // 61 seconds is still in ink; 60 and everything below is rust.
    UiText::SetColorIfChanged(*_timeValue, _timeColor, seconds > 60 ? UiPalette::Ink : UiPalette::RustDeep);
}

void HudView::ShowRelay(float progress01)
{
    const float p = std::isnan(progress01) ? 0.0f : std::clamp(progress01, 0.0f, 1.0f);
    // Compares with the progress last drawn, not last received, so small steps add up: at 0.0002
    // per frame the ring is redrawn on the third frame, at 0.0006.
    if (std::fabs(p - _relayShown) > RelayStep)
    {
        _relayShown = p;
        _relay->SetProgress(p);
    }
    // The percentage follows the value itself, so a ring held back by its step never leaves the
    // text one whole percent behind.
    const auto whole = static_cast<int32_t>(p * 100.0f + 0.5f);
    // The rounded number only detects a change: 0.421 and 0.424 both give 42 and leave the text
    // alone, 0.426 gives 43. The text is formatted from p, so Percent must round the same way.
    if (whole != _relayPercentShown)
    {
        _relayPercentShown = whole;
        ShowChars(*_relayPercent, CharFormat::Percent(_chars, 0, p));
    }
}

void HudView::ShowContested(bool contested)
{
    _contested = contested;
    _contestedValid = true;
    UiMaterials::Tint(_relay->Renderer(), _block, contested ? UiPalette::RustBright : UiPalette::Teal);
    // The caption is refitted only when its words change, as the two texts differ in width.
    if (UiText::SetIfChanged(*_relayCaption, _relayCaptionText, contested ? ContestedText : RelayText))
    {
        FitRelayCaption();
    }
    UiText::SetColorIfChanged(*_relayCaption, _relayCaptionColor,
                              contested ? UiPalette::RustDeep : UiPalette::TealDeep);
    UiText::SetColorIfChanged(*_relayPercent, _percentColor,
                              contested ? UiPalette::RustDeep : UiPalette::Ink);

    // Without a glow material the halo stays off, while the ring and texts still change colour.
    const bool haloOn = contested && _halo->SharedMaterial() != nullptr;
    if (_halo->Enabled() != haloOn)
    {
        _halo->SetEnabled(haloOn);
    }
    if (haloOn)
    {
        // Tinted at once, so the halo never shows a frame in another colour.
        TintHalo();
    }
}

// Shows only the first count characters of _chars. The buffer isn't cleared between uses, so
// anything past count may belong to an earlier, longer text.
void HudView::ShowChars(TextLabel& text, int32_t count)
{
    text.SetText(std::span<const char>(_chars), 0, count);
}

void HudView::FitRelayCaption()
{
    const HudTextBox& box = _layout.RelayCaption;
    const std::string_view text = _relayCaptionText.empty() ? RelayText : std::string_view(_relayCaptionText);
    const float bold = _measure->FitLine(text, true, box.Width, box.Cap);
    // The small tolerance absorbs rounding in the fit: for a box cap of 0.004, a bold fit of
    // 0.003996 or more is accepted.
    if (bold >= BoldFitShare * box.Cap)
    {
        UiText::FixedSize(*_relayCaption, bold, true);
        return;
    }
    // A long caption is set in the lighter weight rather than shrunk in bold.
    const float regular = _measure->FitLine(text, false, box.Width, box.Cap);
    // Raised to the minimum cap when the fit is smaller, so legibility wins over staying within
    // the box width.
    UiText::FixedSize(*_relayCaption, std::max(regular, _layout.RelayCaptionMinCapScaled), false);
}

void HudView::FitObjective()
{
    const HudTextBox& box = _layout.Objective;
    bool fits = false;
    // The fits result is not used; text that is still too long is left to the label's ellipsis.
    const float cap =
        _measure->FitWrapped(_objectiveText, false, box.Width, box.Height, _layout.ObjectiveMinCapScaled,
                             _layout.ObjectiveMaxCapScaled, fits);
    UiText::FixedSize(*_objective, cap, false);
    // The rectangle's height depends on the cap just chosen, so it is set again after each fit.
    // The position is read back and stays the same.
    UiText::Place(*_objective, _objective->Node().LocalPosition(), box.Width,
                  UiText::RectHeight(*_measure, box.Height, cap, 1));
}

void HudView::TintHalo()
{
    const double t = Platform::Time::UnscaledTimeAsDouble();
    // Maps the sine from -1..1 to 0..1, so alpha runs from 0.25 through 0.55 to 0.85. The phase is
    // computed in double because a float would lose fine time steps after a long run.
    const auto x = static_cast<float>(0.5 + 0.5 * std::sin(static_cast<double>(PulseRadiansPerSecond) * t));
    const float alpha = HaloMinAlpha + HaloAlphaRange * std::clamp(x, 0.0f, 1.0f);
    UiMaterials::Tint(_halo, _block, UiPalette::WithAlpha(UiPalette::Rust, alpha));
}

// --- Component hooks -----------------------------------------------------------------------------

void HudView::LateUpdate()
{
    // The halo is enabled only for a contested relay with a glow material, so in other frames this
    // returns without touching the renderer.
    if (!_initialized || !_contested || _halo == nullptr || !_halo->Enabled())
    {
        return;
    }
    TintHalo();
}

void HudView::OnDestroy()
{
    TearDown();
    // With the flag cleared, a later SetValues would rebuild the plaque instead of writing through
    // null labels.
    _initialized = false;
}

} // namespace Duskvane::UI
