/*
 * Derives every colour of a key from its inputs alone. For cleans up the pulse, settles whether
 * the key has a plate, and sends disabled keys to Disabled. For enabled keys it layers the states
 * in order: style sets the base, hover and highlight raise the glow, and pressing overrides both.
 * The order matters, since each layer builds on the strengths left by the one before.
 */
#include "UI/KeyLook.h"

#include "UI/UiColor.h"
#include "UI/UiPalette.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{
namespace
{
using Platform::Color;

// Of the state only Highlighted matters here; hover, press and hold are ignored. Apart from the
// toggle's accent, all styles look the same.
KeyLook Disabled(KeyState state, RailStyle style, LabelPlacement placement, bool plate, float p) noexcept
{
    KeyLook look;
    look.Shell = UiPalette::WithAlpha(UiPalette::CeramicDisabled, 0.0f);
    look.Emission = KeyLook::NoEmission;
    look.Accent = style == RailStyle::ModeToggle ? UiPalette::TrackDisabled : UiPalette::PlateDisabled;
    const Color ink = plate ? UiPalette::PlateInkDisabled : UiPalette::InkDisabled;
    look.Glyph = ink;
    look.Sublabel = ink;
    look.Hold = ink;
    // A label off the cap lies on the bezel or the table, never on a plate.
    look.Label = placement == LabelPlacement::Cap ? ink : UiPalette::InkDisabled;
    // A highlighted disabled key still pulses faintly, its rim alpha going from 0.15 to 0.40;
    // otherwise the rim is fully transparent.
    look.Rim = UiPalette::WithAlpha(UiPalette::GlowDisabled, state.Highlighted ? 0.15f + 0.25f * p : 0.0f);
    look.Shadow = UiPalette::WithAlpha(UiPalette::Shadow, KeyLook::DisabledShadowAlpha);
    look.Fill = UiPalette::GlowDisabled;
    look.FillGlow = UiPalette::WithAlpha(UiPalette::GlowDisabled, 0.25f);
    return look;
}

Color PlateColour(RailStyle style) noexcept
{
    switch (style)
    {
    case RailStyle::Primary:
        return UiPalette::PlatePrimary;
    case RailStyle::ModeToggle:
        return UiPalette::Groove;
    case RailStyle::Danger:
        return UiPalette::PlateDanger;
    default:
        return UiPalette::Plate;
    }
}

Color InkOnKey(RailStyle style, bool plate) noexcept
{
    // Tested first so that a toggle keeps its own ink whatever the plate flag says.
    if (style == RailStyle::ModeToggle)
        return UiPalette::ToggleInk;
    if (plate)
        return UiPalette::PlateInk;
    return style == RailStyle::Danger ? UiPalette::RustDeep : UiPalette::Ink;
}

} // namespace

KeyLook KeyLook::For(KeyState state, RailStyle style, LabelPlacement placement, bool plateShader,
                     float pulse) noexcept
{
    const float p = std::isnan(pulse) ? 0.0f : std::clamp(pulse, 0.0f, 1.0f);
    const bool plate = plateShader && style != RailStyle::ModeToggle;
    if (!state.Enabled)
        return Disabled(state, style, placement, plate, p);

    const bool danger = style == RailStyle::Danger;
    const Color a = danger ? UiPalette::Rust : UiPalette::Teal;
    const Color b = danger ? UiPalette::RustBright : UiPalette::TealBright;
    Color shell = style == RailStyle::Primary ? UiPalette::CeramicPrimary : UiPalette::Ceramic;

    KeyLook look;
    look.Accent = PlateColour(style);
    const Color ink = InkOnKey(style, plate);
    // A label beside the key ignores plate and toggle inks, because it lies on another surface.
    const Color offCapInk = danger ? UiPalette::RustDeep : UiPalette::Ink;
    look.Glyph = ink;
    look.Sublabel = ink;
    look.Label = placement == LabelPlacement::Cap ? ink : offCapInk;
    look.Hold = plate ? b : (danger ? UiPalette::RustDeep : UiPalette::TealDeep);

    // (u0, u1): emission strength and rim alpha before pressing.
    float u0 = 0.0f;
    float u1 = 0.0f;
    if (state.Hovered)
    {
        u0 = 0.3f;
        u1 = 0.85f;
        shell = Color::Lerp(shell, danger ? UiPalette::CeramicDanger : UiPalette::CeramicHover, 0.6f);
    }
    else if (style == RailStyle::Primary)
    {
        u0 = 0.05f;
        u1 = 0.35f;
    }

    Color edge = a;
    if (state.Highlighted)
    {
        // Taking the maximum means a highlight can only add to hover: on a hovered key the
        // emission goes from 0.3 to 0.4 and the rim from 0.85 to 1 over the beat.
        u0 = std::max(u0, 0.12f + 0.28f * p);
        u1 = std::max(u1, 0.45f + 0.55f * p);
        edge = Color::Lerp(a, b, 0.75f * p);
    }

    float e0 = u0;
    float e1 = u1;
    if (state.Pressed)
    {
        // Highlight reaches 0.4 at most, so a pressed key always ends at 0.5 and outshines every
        // other state.
        e0 = std::max(u0, 0.5f);
        e1 = 1.0f;
    }
    // A held toggle shows its fill ring instead of the rim.
    if (style == RailStyle::ModeToggle && state.Holding)
        e1 = 0.0f;

    look.Shell = UiPalette::WithAlpha(shell, 1.0f);
    // An enabled key at rest that isn't primary has strength 0 and takes the plain black.
    look.Emission = e0 > 0.0f ? UiColor::ScaleLinear(a, e0, 1.0f) : NoEmission;
    look.Rim = UiPalette::WithAlpha(state.Pressed ? b : edge, e1);
    look.Shadow = UiPalette::WithAlpha(UiPalette::Shadow, ShadowAlpha);
    if (state.HoldComplete)
    {
        look.Fill = b;
        // A finished hold glows halfway to white and more opaquely, setting it apart from one
        // still running.
        look.FillGlow = UiPalette::WithAlpha(Color::Lerp(b, Color::White(), 0.5f), 0.85f);
    }
    else
    {
        look.Fill = a;
        look.FillGlow = UiPalette::WithAlpha(b, 0.6f);
    }
    return look;
}

} // namespace Duskvane::UI
