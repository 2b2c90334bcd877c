/*
 * Shows a short message on a pill-shaped plate with a dot or a warning triangle beside it, and
 * folds it open and shut. Show builds the content on first use, sets text and look, and starts the
 * clock; LateUpdate then turns the age into opacity and fold until the duration is over and the
 * content is hidden. The values last applied are remembered, so that small changes are skipped.
 * Negative remembered values mean that nothing has been applied yet, and force the next update
 * through.
 */
#include "UI/ToastView.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/TextLabel.h"
#include "UI/FrameShape.h"
#include "UI/ToastTiming.h"
#include "UI/UiChange.h"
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

ToastView::ToastView() = default;
ToastView::~ToastView() = default;

namespace
{

constexpr Platform::Color NoEmission{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float MarkerY = 0.0022f;
// Slightly above the markers, which in turn share one height.
constexpr float TextY = 0.0023f;

// Compares with the value last applied, not the last one computed, so slow changes add up until
// they reach a step. The end check lets a curve arrive at its limit even when the remaining change
// is smaller than that.
bool WorthApplying(float value, float shown, float step, float low, float high) noexcept
{
    return std::fabs(value - shown) >= step || UiChange::ReachesEnd(value, shown, low, high);
}

} // namespace

void ToastView::Show(std::string_view text, bool warning, float seconds)
{
    if (!_content.Built())
    {
        Build();
    }
    // Read before the content is made visible and _alpha is reset below; afterwards the old state
    // would be lost.
    const bool wasShown = IsVisible() && _alpha > 0.5f;
    if (UiText::SetIfChanged(*_text, _shownText, text))
    {
        FitText();
    }
    if (warning != _warning || _fold < 0.0f)
    {
        _warning = warning;
        TintPlate();
    }

    // NaN needs its own test, because std::max with NaN as its first argument returns NaN, and the
    // toast's age would then never reach its duration.
    _duration = std::isnan(seconds) ? DefaultSeconds : std::max(seconds, MinSeconds);
    const float now = Platform::Time::UnscaledTime();
    // A toast already on screen starts at the age where the opening has ended, so a new message
    // replaces the old one without unfolding again.
    _start = wasShown ? now - FadeIn : now;

    // A marker without a material stays off instead of being drawn without one.
    const bool dotOn = !warning && _dot->SharedMaterial() != nullptr;
    const bool triangleOn = warning && _triangle->SharedMaterial() != nullptr;
    if (_dot->Enabled() != dotOn)
    {
        _dot->SetEnabled(dotOn);
    }
    if (_triangle->Enabled() != triangleOn)
    {
        _triangle->SetEnabled(triangleOn);
    }
    UiText::SetColorIfChanged(*_text, _textColor, warning ? UiPalette::RustDeep : UiPalette::Ink);

    _content.SetVisible(true);
    // The marker may have changed with the look, so its tint must be set again even if the opacity
    // is the same as before.
    _alpha = -1.0f;
    _fold = -1.0f;
    // Applied at once, so that the content just made visible does not keep the scale and opacity
    // of its previous use.
    ApplyCurves(now - _start);
}

void ToastView::Hide()
{
    _content.SetVisible(false);
}

void ToastView::SetSize(Platform::Vector2 size)
{
    // The minimum comes first so that a size that is not a number takes it.
    width = std::max(MinWidth, size.x);
    height = std::max(MinHeight, size.y);
    // All meshes and positions derive from the size, so they are made anew. Before the first Show
    // there is nothing to replace, and the size is used when that builds.
    if (_content.Built())
    {
        Build();
    }
}

// Runs on unscaled time, as Show does for the start, so pausing or slowing the game does not hold
// a toast on screen.
void ToastView::LateUpdate()
{
    if (!IsVisible())
    {
        return;
    }
    const float age = Platform::Time::UnscaledTime() - _start;
    if (age >= _duration)
    {
        _content.SetVisible(false);
        return;
    }
    ApplyCurves(age);
}

void ToastView::OnDestroy()
{
    // The content goes first: its renderers draw the meshes.
    _content.Destroy();
    UiObjects::DestroySafe(_plateMesh);
    UiObjects::DestroySafe(_dotMesh);
    UiObjects::DestroySafe(_triangleMesh);
}

// Replaces the whole content and restores what outlives it: the text, the look of the plate and
// the visibility. The start time and duration are untouched, so a toast resized while showing
// keeps its age. The one builder serves three meshes in turn and is cleared before each.
void ToastView::Build()
{
    // The content goes first: its renderers draw the meshes.
    const bool wasVisible = _content.Renew(Node(), "Toast");
    UiObjects::DestroySafe(_plateMesh);
    UiObjects::DestroySafe(_dotMesh);
    UiObjects::DestroySafe(_triangleMesh);
    Platform::SceneNode* content = _content.Node();
    Platform::MeshFilter* filter = nullptr;

    // The pill: ends fully round.
    _builder.Clear();
    UiLitShapes::FramedPanel(_builder, 0.0f, 0.0f, width, height, height / 2.0f,
                             FrameShape::For(PillHeight, FrameWidth, FrameRise, width, height), 8);
    _plateMesh = _builder.ToMesh("ToastPlate");
    _plate = UiObjects::CreateMeshObject("Plate", content, _plateMesh.get(), UiMaterials::LitCard(), filter);
    // Sorted before the markers, which use 1, so that they draw over the plate.
    _plate->SetSortingOrder(-1);
    TintPlate();

    // The markers of the two looks, left of the text.
    const float x0 = -width / 2.0f + 0.62f * height;
    _builder.Clear();
    UiShapes::Disc(_builder, x0, 0.0f, 0.22f * height, MarkerY, 16);
    _dotMesh = _builder.ToMesh("ToastDot");
    _dot = UiObjects::CreateMeshObject("Dot", content, _dotMesh.get(), UiMaterials::Glow(), filter);
    _dot->SetSortingOrder(1);

    // The tip points to +z and the base lies towards -z. At a height of 0.04, f is 0.012, so the
    // tip is at 0.0126, the base at -0.009, and the base is 0.024 wide.
    const float f = 0.3f * height;
    const Platform::Vector3 up{0.0f, 1.0f, 0.0f};
    _builder.Clear();
    const int32_t a = _builder.Add({x0, MarkerY, 1.05f * f}, up, UiShapes::SolidUv);
    const int32_t b = _builder.Add({x0 + f, MarkerY, -0.75f * f}, up, UiShapes::SolidUv);
    const int32_t c = _builder.Add({x0 - f, MarkerY, -0.75f * f}, up, UiShapes::SolidUv);
    _builder.TriUp(a, b, c);
    _triangleMesh = _builder.ToMesh("ToastWarning");
    _triangle =
        UiObjects::CreateMeshObject("Warning", content, _triangleMesh.get(), UiMaterials::Glow(), filter);
    _triangle->SetSortingOrder(1);
    _triangle->SetEnabled(false);

    // The text, right of the markers.
    _textWidth = width - 1.6f * height;
    _textHeight = 0.9f * height;
    _text = UiText::Create("Text", *content, _textWidth, _textHeight, TextMaxCap, Platform::FontStyle::Bold,
                           Platform::HorizontalAlignment::Center, Platform::VerticalAlignment::Middle,
                           UiPalette::Ink, false);
    // Shifted right by 0.35 heights to leave the room at the left end to the marker.
    _text->Node().SetLocalPosition({0.35f * height, TextY, 0.0f});
    _text->SetOverflow(Platform::TextOverflow::Ellipsis);
    _textRenderer = _text->GetRenderer();
    _text->SetText(_shownText);
    FitText();

    _alpha = -1.0f;
    _fold = -1.0f;
    // No real colour has negative parts, so the next Show finds a difference and sets the colour
    // on the new label.
    _textColor = {-1.0f, -1.0f, -1.0f, -1.0f};
    _content.SetVisible(wasVisible);
}

// Has to run after a change of text or of the box, since the cap height depends on both.
void ToastView::FitText()
{
    const auto measure = UiText::Measure(_text->GetFontShared());
    const float maxCap = std::min(0.55f * height, TextMaxCap);
    const float fitted = measure->FitLine(_shownText, true, _textWidth, maxCap);
    // Long texts shrink only down to TextMinCap, or to maxCap when a low pill makes that smaller
    // still. Beyond that the label's ellipsis overflow takes over.
    const float cap = std::max(std::min(maxCap, TextMinCap), fitted);
    UiText::FixedSize(*_text, cap, true);
    UiText::Place(*_text, _text->Node().LocalPosition(), _textWidth,
                  UiText::RectHeight(*measure, _textHeight, cap, 1));
}

void ToastView::TintPlate()
{
    UiMaterials::TintLit(_plate, _block, _warning ? UiPalette::CeramicDanger : UiPalette::Card,
                         UiPalette::Plate, NoEmission);
}

void ToastView::ApplyCurves(float age)
{
    Apply(ToastTiming::TextAlpha(age, _duration, FadeIn, FadeOut),
          ToastTiming::Fold(age, _duration, FadeIn, FadeOut));
}

void ToastView::Apply(float alpha, float fold)
{
    // Limited before the comparison, so that _fold holds the scale really set and a shut pill is
    // not applied again every frame.
    fold = std::max(fold, MinFold);
    if (WorthApplying(fold, _fold, FoldStep, MinFold, 1.0f))
    {
        // The pill and its text flatten towards the centre line, never to nothing.
        _fold = fold;
        _content.Node()->SetLocalScale({1.0f, 1.0f, fold});
    }
    if (WorthApplying(alpha, _alpha, AlphaStep, 0.0f, 1.0f))
    {
        _alpha = alpha;
        // Only the marker of the current look is tinted; the other one is switched off by Show.
        Platform::MeshRenderer* marker = _warning ? _triangle : _dot;
        UiMaterials::Tint(marker, _block,
                          UiPalette::WithAlpha(_warning ? UiPalette::Rust : UiPalette::TealDeep, alpha));
        // The block was just used for the marker's tint, so it is emptied before it carries the
        // text's opacity.
        _block.Clear();
        _block.SetColor(UiMaterials::FaceColorId, {1.0f, 1.0f, 1.0f, alpha});
        if (_textRenderer != nullptr)
        {
            _textRenderer->SetPropertyBlock(_block);
        }
    }
}

} // namespace Duskvane::UI
