// The deck view's late-frame animation: press travel and disabled sink, the colours of each
// key's state (only renderers whose colours moved are touched), the cooldown rings and the glow
// of the housing wells.

#include "UI/DeckView.h"

#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/TextLabel.h"
#include "UI/CameoAtlas.h"
#include "UI/DeckHousing.h"
#include "UI/ProgressRing.h"
#include "UI/UiColor.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{
namespace
{

// Within this distance the travel jumps to its target, since the easing only approaches it and the
// cap would otherwise be moved frame after frame.
constexpr float TravelSnap = 0.00002f;
constexpr float MaxStep = 0.1f;
constexpr float GlowStep = 0.004f;
constexpr float ReadyGlow = 0.35f;
constexpr float DisabledSaturation = 0.2f;

// A disabled key rests 0.0012 lower and still gives when pressed, but less than an enabled one: it
// sinks another 0.0012, against the full 0.003.
float TargetTravel(bool pressed, bool enabled) noexcept
{
    if (pressed)
    {
        return enabled ? -0.003f : -0.0024f;
    }
    return enabled ? 0.0f : -0.0012f;
}

void ShowRenderer(Platform::MeshRenderer* renderer, bool enabled)
{
    if (renderer != nullptr && renderer->Enabled() != enabled)
    {
        renderer->SetEnabled(enabled);
    }
}

} // namespace

void DeckView::LateUpdate()
{
    Tick(Platform::Time::UnscaledDeltaTime(), Platform::Time::UnscaledTimeAsDouble());
}

void DeckView::Tick(float dt, double time)
{
    if (!_built)
    {
        return;
    }
    // NaN is caught first because clamp would pass it through, and one NaN step would stay in each
    // travel it touched. Negative time counts as 0 and a long frame as 0.1 s at most.
    const float step = std::isnan(dt) ? 0.0f : std::clamp(dt, 0.0f, MaxStep);
    // Exponential easing: the share of the remaining way depends on elapsed time, so two steps of
    // 0.01 s move a key as far as one of 0.02 s.
    const float blend = 1.0f - std::exp(-TravelSharpness * step);
    // The beat is taken in double so that it keeps its shape after hours of play.
    const float pulse =
        0.5f + 0.5f * static_cast<float>(std::sin(static_cast<double>(PulseRadiansPerSecond) * time));
    for (auto& entry : _slots)
    {
        if (entry && entry->Cap != nullptr && entry->Root != nullptr && entry->Root->ActiveSelf())
        {
            UpdateKey(*entry, blend, pulse);
        }
    }
}

void DeckView::UpdateKey(Slot& slot, float blend, float pulse)
{
    const float target = TargetTravel(slot.Pressed, slot.Enabled);
    float travel = slot.Travel + blend * (target - slot.Travel);
    if (std::fabs(target - travel) < TravelSnap)
    {
        travel = target;
    }
    // CapDirty forces the position out even when the travel stands still; otherwise a resting cap
    // is left alone.
    if (slot.CapDirty || travel != slot.Travel)
    {
        slot.Travel = travel;
        slot.CapDirty = false;
        slot.Cap->SetLocalPosition({0.0f, travel + slot.Layout.BaseY, 0.0f});
    }

    KeyState state;
    state.Enabled = slot.Enabled;
    state.Pressed = slot.Pressed;
    state.Highlighted = slot.Highlighted;
    // Latching picks the style only for ordinary keys; the powers and the pause key keep their own
    // style, latched or not.
    RailStyle style = slot.Latched ? RailStyle::Primary : RailStyle::Key;
    if (DeckLabels::IsPower(slot.Id))
    {
        style = RailStyle::ModeToggle;
    }
    else if (slot.Id == DeckSlot::Pause)
    {
        style = RailStyle::Danger;
    }
    const KeyLook look =
        KeyLook::For(state, style, LabelPlacement::Cap, _plates, slot.Highlighted ? pulse : 0.0f);
    // Must run before the new look is stored: ApplyLook compares it with slot.Look, and storing it
    // earlier would make the two equal and hide the change.
    ApplyLook(slot, look);
    UpdateWellGlow(slot, pulse);
    slot.Look = look;
    slot.ColorsValid = true;
}

// Writes a group of renderers only if its colours moved or ColorsValid is false. Inputs that the
// look does not carry, such as the portrait, plate rectangle, team or readiness, are sure to reach
// the renderers only when their setter clears ColorsValid.
void DeckView::ApplyLook(Slot& slot, const KeyLook& look)
{
    const bool all = !slot.ColorsValid;
    const KeyLook& was = slot.Look;
    Platform::PropertyBlock& block = *_block;

    if (all || UiColor::Differs(look.Shell, was.Shell) || UiColor::Differs(look.Accent, was.Accent) ||
        UiColor::Differs(look.Emission, was.Emission))
    {
        if (slot.CameoMaterial)
        {
            const Platform::Vector4 portrait =
                slot.HasPortrait ? slot.CameoUv : Platform::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
            CameoAtlas::Apply(slot.Body, &block, look.Shell, look.Accent, look.Emission, portrait,
                              slot.PlateRect, DeckLabels::TeamTint(slot.Team),
                              slot.Enabled ? 1.0f : DisabledSaturation);
        }
        else
        {
            UiMaterials::TintLit(slot.Body, block, look.Shell, look.Accent, look.Emission);
        }
    }
    if (all || UiColor::Differs(look.Glyph, was.Glyph))
    {
        UiMaterials::Tint(slot.Glyph, block, look.Glyph);
    }
    if (all || UiColor::Differs(look.Label, was.Label))
    {
        slot.Label->SetColor(look.Label);
        if (slot.CostText != nullptr)
        {
            slot.CostText->SetColor(look.Label);
        }
        if (slot.BadgeText != nullptr)
        {
            slot.BadgeText->SetColor(UiPalette::PlateInk);
        }
    }
    if (slot.BadgeDisc && (all || UiColor::Differs(look.Accent, was.Accent)))
    {
        UiMaterials::Tint(slot.BadgeDisc->Renderer(), block, UiPalette::Groove);
    }
    if (slot.BadgeRing && (all || UiColor::Differs(look.Fill, was.Fill)))
    {
        UiMaterials::Tint(slot.BadgeRing->Renderer(), block,
                          slot.Enabled ? UiPalette::TealBright : look.Fill);
    }
    if (slot.Rim != nullptr && (all || UiColor::Differs(look.Rim, was.Rim)))
    {
        // A rim needs both a visible alpha and a material; otherwise its renderer is switched off
        // instead of being tinted.
        const bool rim = look.Rim.a > 0.001f && slot.Rim->SharedMaterial() != nullptr;
        ShowRenderer(slot.Rim, rim);
        if (rim)
        {
            UiMaterials::Tint(slot.Rim, block, look.Rim);
        }
    }
    if (slot.Cooldown && (all || UiColor::Differs(look.Fill, was.Fill)))
    {
        slot.Cooldown->SetProgress(slot.Ready);
        // Bright only when full and usable; a disabled power keeps the look's fill colour even at
        // 1.
        const bool ready = slot.Ready >= 1.0f && slot.Enabled;
        UiMaterials::Tint(slot.Cooldown->Renderer(), block, ready ? UiPalette::TealBright : look.Fill);
    }
}

// Picks the glow by priority: 0 when disabled, 1 when pressed, 0.55 to 1 with the beat when
// highlighted, else 0. An enabled power that is ready does not fall under 0.35.
void DeckView::UpdateWellGlow(Slot& slot, float pulse)
{
    if (!slot.InHousing || slot.Well < 0)
    {
        return;
    }
    DeckHousing* housing = HousingOf(slot.Housing);
    if (housing == nullptr)
    {
        return;
    }
    float target = 0.0f;
    if (slot.Enabled)
    {
        if (slot.Pressed)
        {
            target = 1.0f;
        }
        else if (slot.Highlighted)
        {
            target = 0.55f + 0.45f * std::clamp(pulse, 0.0f, 1.0f);
        }
        if (DeckLabels::IsPower(slot.Id) && slot.Ready >= 1.0f)
        {
            target = std::max(target, ReadyGlow);
        }
    }
    const float current = housing->WellGlow(slot.Well);
    // Off and full are written exactly, however small the change, so a well cannot stick just
    // short of them. In between, a move from 0.550 to 0.553 is skipped and one to 0.555 is
    // written.
    if (current != target && (target == 0.0f || target == 1.0f || std::fabs(target - current) > GlowStep))
    {
        housing->SetWellGlow(slot.Well, target);
    }
}

} // namespace Duskvane::UI
