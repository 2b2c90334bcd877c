// The rail view's late-frame animation: press travel and disabled sink, the colours of each key's
// state, and the hold bar or ring fill. Writes only what changed, so a steady frame allocates
// nothing and touches no renderer.

#include "UI/RailView.h"

#include "UI/UiColor.h"

#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/TextLabel.h"
#include "UI/ProgressRing.h"
#include "UI/RailMetrics.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{
namespace
{

// Easing only approaches its target, so the last 0.02 mm is jumped; otherwise the cap would go on
// being moved by invisible amounts.
constexpr float TravelSnap = 0.00002f;
// Twice the disabled sink: a disabled key still gives a little under the finger, but less than the
// 0.003 of an enabled one.
constexpr float PressedDisabledTravel = -0.0024f;
constexpr float HoldingThreshold = 0.001f;
constexpr float HoldCompleteThreshold = 0.999f;
// A step of hold progress (0 to 1), not a length; smaller changes do not rescale the bar.
constexpr float HoldBarStep = 0.0005f;

float TargetTravel(bool pressed, bool enabled) noexcept
{
    if (pressed)
    {
        return enabled ? -RailMetrics::KeyTravel : PressedDisabledTravel;
    }
    return enabled ? 0.0f : -RailMetrics::DisabledSink;
}

bool HasMaterial(const Platform::MeshRenderer* renderer) noexcept
{
    return renderer != nullptr && renderer->SharedMaterial() != nullptr;
}

void ShowRenderer(Platform::MeshRenderer* renderer, bool enabled)
{
    if (renderer != nullptr && renderer->Enabled() != enabled)
    {
        renderer->SetEnabled(enabled);
    }
}

} // namespace

void RailView::LateUpdate()
{
    if (_active.empty())
    {
        return;
    }
    // After a long stall the step counts as at most 0.1 s, so the easing is limited in how far it
    // can jump in one frame.
    const float dt = std::min(Platform::Time::UnscaledDeltaTime(), 0.1f);
    // The exponential makes the easing independent of frame rate: two half steps leave the same
    // remaining distance as one whole step.
    const float blend = 1.0f - std::exp(-TravelSharpness * dt);
    // The beat is taken in double so that it keeps its shape after hours of play.
    const double phase = static_cast<double>(PulseRadiansPerSecond) * Platform::Time::UnscaledTimeAsDouble();
    // Moves the sine from -1..1 to 0..1; all keys of the frame get the same value, so they pulse
    // together.
    const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(phase));
    for (Key* key : _active)
    {
        Animate(*key, blend, pulse);
    }
}

// Eases the cap first, then derives the look from the key's state, applies it and remembers it for
// the next frame's comparison.
void RailView::Animate(Key& key, float blend, float pulse)
{
    const float target = TargetTravel(key.Pressed, key.Enabled);
    float travel = key.Travel + (target - key.Travel) * blend;
    if (std::fabs(target - travel) < TravelSnap)
    {
        travel = target;
    }
    // After the snap, travel equals the stored value exactly, so a resting key skips the write.
    // CapDirty forces one write even when travel has not changed.
    if (key.CapDirty || travel != key.Travel)
    {
        key.Travel = travel;
        key.CapDirty = false;
        key.Cap->SetLocalPosition({0.0f, travel + key.Layout.BaseY, 0.0f});
    }

    KeyState state;
    state.Enabled = key.Enabled;
    // -1 is no hover, even for a key whose id happens to be -1.
    state.Hovered = key.Enabled && _hoveredId != -1 && key.Spec.Id == _hoveredId;
    state.Pressed = key.Pressed;
    state.Highlighted = key.Highlighted;
    state.Holding = key.HoldProgress > HoldingThreshold;
    state.HoldComplete = key.HoldProgress >= HoldCompleteThreshold;
    const KeyLook look = KeyLook::For(state, key.Spec.Style, key.Layout.Label, _plates, pulse);
    ApplyLook(key, look);

    if (key.Layout.Round)
    {
        key.Fill->SetProgress(key.HoldProgress);
        key.FillGlow->SetProgress(key.HoldProgress);
    }
    else if (key.Layout.HasHoldBar)
    {
        // Progress up to the threshold counts as no hold, which hides the bar instead of leaving a
        // sliver at its left end.
        const bool shown = key.HoldProgress > HoldingThreshold && HasMaterial(key.Hold);
        ShowRenderer(key.Hold, shown);
        // HoldShown is the progress last drawn. At 0.5 with a HoldMaxWidth of 0.026 the bar is
        // 0.013 wide; the lower limit keeps its scale above zero.
        if (shown && std::fabs(key.HoldProgress - key.HoldShown) > HoldBarStep)
        {
            key.HoldShown = key.HoldProgress;
            // The unit bar grows from its left end.
            key.HoldT->SetLocalScale(
                {std::max(key.HoldProgress * key.Layout.HoldMaxWidth, 0.0001f), 1.0f, key.Layout.HoldDepth});
        }
    }
    // Stored only after ApplyLook, which compares against it; stored earlier, every colour would
    // seem unchanged and none would be written.
    key.Look = look;
    key.ColorsValid = true;
}

void RailView::ApplyLook(Key& key, const KeyLook& look)
{
    // While ColorsValid is false the stored look says nothing about the renderers, so every group
    // is written regardless of the comparison.
    const bool all = !key.ColorsValid;
    const KeyLook& was = key.Look;
    Platform::PropertyBlock& block = *_block;

    // TintLit takes shell, accent and emission together, so a change in one rewrites all three.
    // Housing and pedestal carry the same accent and are therefore recoloured here too, but
    // without emission.
    if (all || UiColor::Differs(look.Shell, was.Shell) || UiColor::Differs(look.Accent, was.Accent) ||
        UiColor::Differs(look.Emission, was.Emission))
    {
        UiMaterials::TintLit(key.Body, block, look.Shell, look.Accent, look.Emission);
        if (key.Layout.Round)
        {
            UiMaterials::TintLit(key.Housing, block, UiPalette::Ceramic, look.Accent, KeyLook::NoEmission);
        }
        else if (key.Pedestal != nullptr)
        {
            const Platform::Color shell =
                key.Enabled ? UiPalette::Ceramic : UiPalette::WithAlpha(UiPalette::CeramicDisabled, 0.0f);
            UiMaterials::TintLit(key.Pedestal, block, shell, look.Accent, KeyLook::NoEmission);
        }
        if (key.Track != nullptr)
        {
            UiMaterials::Tint(key.Track, block, key.Enabled ? UiPalette::Track : UiPalette::TrackDisabled);
        }
    }
    if (all || UiColor::Differs(look.Glyph, was.Glyph))
    {
        UiMaterials::Tint(key.Glyph, block, look.Glyph);
    }
    if (all || UiColor::Differs(look.Label, was.Label))
    {
        key.Label->SetColor(look.Label);
    }
    if (all || UiColor::Differs(look.Sublabel, was.Sublabel))
    {
        key.Sublabel->SetColor(look.Sublabel);
    }
    if (all || UiColor::Differs(look.Shadow, was.Shadow))
    {
        UiMaterials::Tint(key.Shadow, block, look.Shadow);
    }
    if (all || UiColor::Differs(look.Hold, was.Hold))
    {
        UiMaterials::Tint(key.Hold, block, look.Hold);
    }
    if (all || UiColor::Differs(look.Rim, was.Rim))
    {
        // A rim that is almost transparent is switched off, not drawn. Its tint can be skipped
        // meanwhile, because turning visible again is itself a colour change that leads back here.
        const bool rim = look.Rim.a > 0.001f && HasMaterial(key.Rim);
        ShowRenderer(key.Rim, rim);
        if (rim)
        {
            UiMaterials::Tint(key.Rim, block, look.Rim);
        }
    }
    // The fill rings are touched only for round keys, matching Animate, which sets their progress
    // only there.
    if (key.Layout.Round)
    {
        if (all || UiColor::Differs(look.Fill, was.Fill))
        {
            UiMaterials::Tint(key.Fill->Renderer(), block, look.Fill);
        }
        if (all || UiColor::Differs(look.FillGlow, was.FillGlow))
        {
            UiMaterials::Tint(key.FillGlow->Renderer(), block, look.FillGlow);
        }
    }
}

} // namespace Duskvane::UI
