/*
 * Checks the colours KeyLook::For returns for a rail key, given its state flags, style, label
 * placement, plate flag and pulse. Apart from the last test, each one is a table: a loop turns a
 * row into one For call and compares the parts of the look with palette colours, passing the row's
 * description so that a failure names its case. Colour mixes are worked out here by a separate
 * helper, so a wrong blend in KeyLook is not copied into the expectation. The tests share no
 * mutable state.
 */
#include "UI/KeyLook.h"
#include "UI/UiColor.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using UI::KeyLook;
using UI::KeyState;
using UI::LabelPlacement;
using UI::RailStyle;
using UI::UiColor;
using UI::UiPalette;

// Allows 1e-6 per channel, because blended values need not match bit for bit. The checks are
// EXPECTs, so one call reports every channel that is off and the test goes on.
void ExpectColour(Color expected, Color actual, const char* what, const std::string& row)
{
    EXPECT_NEAR(expected.r, actual.r, 1e-6f) << what << " r, " << row;
    EXPECT_NEAR(expected.g, actual.g, 1e-6f) << what << " g, " << row;
    EXPECT_NEAR(expected.b, actual.b, 1e-6f) << what << " b, " << row;
    EXPECT_NEAR(expected.a, actual.a, 1e-6f) << what << " a, " << row;
}

Color Alpha(Color c, float a)
{
    return UiPalette::WithAlpha(c, a);
}

// Halfway between two colours, written out channel by channel.
Color Mix(Color a, Color b, float t)
{
    // t of 0 gives a and 1 gives b; 0.75 takes a channel from 0.2 towards 0.6 as far as 0.5. Alpha
    // is mixed too, so the tests wrap the result in Alpha before comparing it.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

KeyState Enabled()
{
    return KeyState{.Enabled = true};
}

// Ink depends on what it lies on. The glyph takes plate ink whenever there is a plate, the label
// only when it also sits on the cap. The toggle differs: its accent is the track grey, and its
// glyph ignores the plate flag.
TEST(KeyLook, DisabledKeysAreGreyWhateverTheirStyleWithInkByPlateAndPlacement)
{
    const struct
    {
        RailStyle Style;
        bool Plate;
        LabelPlacement Placement;
        Color Accent, Glyph, Label;
    } rows[] = {
        {RailStyle::Key, true, LabelPlacement::Cap, UiPalette::PlateDisabled, UiPalette::PlateInkDisabled,
         UiPalette::PlateInkDisabled},
        {RailStyle::Key, true, LabelPlacement::Bezel, UiPalette::PlateDisabled, UiPalette::PlateInkDisabled,
         UiPalette::InkDisabled},
        {RailStyle::Primary, false, LabelPlacement::Cap, UiPalette::PlateDisabled, UiPalette::InkDisabled,
         UiPalette::InkDisabled},
        {RailStyle::Danger, true, LabelPlacement::Table, UiPalette::PlateDisabled,
         UiPalette::PlateInkDisabled, UiPalette::InkDisabled},
        // A round toggle never has a plate, even where the lit shader exists.
        {RailStyle::ModeToggle, true, LabelPlacement::Cap, UiPalette::TrackDisabled, UiPalette::InkDisabled,
         UiPalette::InkDisabled},
    };
    for (const auto& r : rows)
    {
        const std::string row = UI::ToString(r.Style) + (r.Plate ? " plate " : " flat ") +
                                std::to_string(static_cast<int>(r.Placement));
        // Pressing, hovering and holding do not show on a disabled key.
        const KeyState state{
            .Enabled = false, .Hovered = true, .Pressed = true, .Holding = true, .HoldComplete = true};
        // The pulse is at full strength but Highlighted is unset, so the rim must still have alpha
        // 0.
        const KeyLook look = KeyLook::For(state, r.Style, r.Placement, r.Plate, 1.0f);
        ExpectColour(Alpha(UiPalette::CeramicDisabled, 0.0f), look.Shell, "shell", row);
        ExpectColour(r.Accent, look.Accent, "accent", row);
        ExpectColour({0, 0, 0, 1}, look.Emission, "emission", row);
        ExpectColour(r.Glyph, look.Glyph, "glyph", row);
        // Sublabel and hold follow the glyph, not the label. The second row tells them apart:
        // plate ink for the glyph, plain ink for the label.
        ExpectColour(r.Glyph, look.Sublabel, "sublabel", row);
        ExpectColour(r.Glyph, look.Hold, "hold", row);
        ExpectColour(r.Label, look.Label, "label", row);
        ExpectColour(Alpha(UiPalette::GlowDisabled, 0.0f), look.Rim, "rim", row);
        ExpectColour(Alpha(UiPalette::Shadow, KeyLook::DisabledShadowAlpha), look.Shadow, "shadow", row);
        ExpectColour(UiPalette::GlowDisabled, look.Fill, "fill", row);
        ExpectColour(Alpha(UiPalette::GlowDisabled, 0.25f), look.FillGlow, "fill glow", row);
    }
}

// The rim alpha is 0.15 + 0.25 * pulse, so half a pulse gives 0.275. Pulses outside 0 to 1 stop at
// the nearer end: 3 gives 0.4 and -2 gives 0.15. NaN has its own row because comparisons with it
// are false, which can let it slip through a clamp; it must count as 0.
TEST(KeyLook, AHighlightedDisabledKeyPulsesAFaintGreyRim)
{
    const struct
    {
        float Pulse;
        float Alpha;
    } rows[] = {{0.0f, 0.15f}, {0.5f, 0.275f}, {1.0f, 0.4f},
                {3.0f, 0.4f},  {-2.0f, 0.15f}, {std::numeric_limits<float>::quiet_NaN(), 0.15f}};
    for (const auto& r : rows)
    {
        const KeyState state{.Enabled = false, .Highlighted = true};
        const KeyLook look = KeyLook::For(state, RailStyle::Key, LabelPlacement::Bezel, true, r.Pulse);
        ExpectColour(Alpha(UiPalette::GlowDisabled, r.Alpha), look.Rim, "rim",
                     "pulse " + std::to_string(r.Pulse));
    }
}

// Style picks the shell and accent; plate and placement pick the inks. Off the plate, a Danger
// label is RustDeep where Key and Primary use Ink. The toggle's label is ToggleInk on the cap even
// with the plate flag set, and Ink on the bezel.
TEST(KeyLook, EnabledKeysTakeTheirPlateInkAndHoldColourFromStylePlateAndPlacement)
{
    const struct
    {
        RailStyle Style;
        bool Plate;
        LabelPlacement Placement;
        // Hold is the bright shade on a plate and the deep one without, in rust for Danger and
        // teal for the rest. The toggle expects TealDeep in both of its rows, plate flag or not.
        Color Shell, Accent, Glyph, Label, Hold;
    } rows[] = {
        {RailStyle::Key, true, LabelPlacement::Bezel, UiPalette::Ceramic, UiPalette::Plate,
         UiPalette::PlateInk, UiPalette::Ink, UiPalette::TealBright},
        {RailStyle::Key, true, LabelPlacement::Cap, UiPalette::Ceramic, UiPalette::Plate, UiPalette::PlateInk,
         UiPalette::PlateInk, UiPalette::TealBright},
        {RailStyle::Key, false, LabelPlacement::Cap, UiPalette::Ceramic, UiPalette::Plate, UiPalette::Ink,
         UiPalette::Ink, UiPalette::TealDeep},
        {RailStyle::Primary, true, LabelPlacement::Table, UiPalette::CeramicPrimary, UiPalette::PlatePrimary,
         UiPalette::PlateInk, UiPalette::Ink, UiPalette::TealBright},
        {RailStyle::Primary, false, LabelPlacement::Bezel, UiPalette::CeramicPrimary, UiPalette::PlatePrimary,
         UiPalette::Ink, UiPalette::Ink, UiPalette::TealDeep},
        {RailStyle::Danger, true, LabelPlacement::Bezel, UiPalette::Ceramic, UiPalette::PlateDanger,
         UiPalette::PlateInk, UiPalette::RustDeep, UiPalette::RustBright},
        {RailStyle::Danger, true, LabelPlacement::Cap, UiPalette::Ceramic, UiPalette::PlateDanger,
         UiPalette::PlateInk, UiPalette::PlateInk, UiPalette::RustBright},
        {RailStyle::Danger, false, LabelPlacement::Cap, UiPalette::Ceramic, UiPalette::PlateDanger,
         UiPalette::RustDeep, UiPalette::RustDeep, UiPalette::RustDeep},
        {RailStyle::ModeToggle, true, LabelPlacement::Cap, UiPalette::Ceramic, UiPalette::Groove,
         UiPalette::ToggleInk, UiPalette::ToggleInk, UiPalette::TealDeep},
        {RailStyle::ModeToggle, false, LabelPlacement::Bezel, UiPalette::Ceramic, UiPalette::Groove,
         UiPalette::ToggleInk, UiPalette::Ink, UiPalette::TealDeep},
    };
    for (const auto& r : rows)
    {
        const std::string row = UI::ToString(r.Style) + (r.Plate ? " plate " : " flat ") +
                                std::to_string(static_cast<int>(r.Placement));
        const KeyLook look = KeyLook::For(Enabled(), r.Style, r.Placement, r.Plate, 0.0f);
        ExpectColour(r.Shell, look.Shell, "shell", row);
        ExpectColour(r.Accent, look.Accent, "accent", row);
        ExpectColour(r.Glyph, look.Glyph, "glyph", row);
        ExpectColour(r.Glyph, look.Sublabel, "sublabel", row);
        ExpectColour(r.Label, look.Label, "label", row);
        ExpectColour(r.Hold, look.Hold, "hold", row);
        ExpectColour(Alpha(UiPalette::Shadow, KeyLook::ShadowAlpha), look.Shadow, "shadow", row);
    }
}

// The glow of an enabled key: e0 scales the side colour into the emission, the rim shows the
// given colour at alpha e1.
TEST(KeyLook, HoverHighlightPressAndHoldSetEmissionAndRim)
{
    const Color teal = UiPalette::Teal;
    const Color tealBright = UiPalette::TealBright;
    const struct
    {
        const char* Name;
        RailStyle Style;
        KeyState State;
        float Pulse;
        // A highlight gives 0.12 + 0.28 * pulse, so 0.26 at half a pulse; hover gives 0.3 and a
        // press 0.5. Combined states take the larger value, not the sum: a hovered highlight at
        // pulse 0 shows 0.3.
        float E0;
        // A highlight moves the rim from the side colour towards its bright shade by 0.75 * pulse,
        // so half a pulse mixes in 0.375. A press goes all the way to the bright shade.
        Color Rim;
        // A highlight gives 0.45 + 0.55 * pulse, so 0.725 at half a pulse. A held toggle drops to
        // 0 although its emission stays at the pressed 0.5.
        float RimAlpha;
    } rows[] = {
        {"resting key", RailStyle::Key, {.Enabled = true}, 0.0f, 0.0f, teal, 0.0f},
        {"resting primary", RailStyle::Primary, {.Enabled = true}, 0.0f, 0.05f, teal, 0.35f},
        {"hovered key", RailStyle::Key, {.Enabled = true, .Hovered = true}, 0.0f, 0.3f, teal, 0.85f},
        {"hovered primary", RailStyle::Primary, {.Enabled = true, .Hovered = true}, 0.0f, 0.3f, teal, 0.85f},
        {"highlight, pulse low",
         RailStyle::Key,
         {.Enabled = true, .Highlighted = true},
         0.0f,
         0.12f,
         teal,
         0.45f},
        {"highlight, pulse high",
         RailStyle::Key,
         {.Enabled = true, .Highlighted = true},
         1.0f,
         0.4f,
         Mix(teal, tealBright, 0.75f),
         1.0f},
        {"highlight, mid pulse",
         RailStyle::Key,
         {.Enabled = true, .Highlighted = true},
         0.5f,
         0.26f,
         Mix(teal, tealBright, 0.375f),
         0.725f},
        {"hovered highlight keeps the larger glow",
         RailStyle::Key,
         {.Enabled = true, .Hovered = true, .Highlighted = true},
         0.0f,
         0.3f,
         teal,
         0.85f},
        {"pressed", RailStyle::Key, {.Enabled = true, .Pressed = true}, 0.0f, 0.5f, tealBright, 1.0f},
        {"pressed highlight at full pulse",
         RailStyle::Key,
         {.Enabled = true, .Pressed = true, .Highlighted = true},
         1.0f,
         0.5f,
         tealBright,
         1.0f},
        {"holding key keeps its rim",
         RailStyle::Key,
         {.Enabled = true, .Pressed = true, .Holding = true},
         0.0f,
         0.5f,
         tealBright,
         1.0f},
        {"holding toggle hides its rim",
         RailStyle::ModeToggle,
         {.Enabled = true, .Pressed = true, .Holding = true},
         0.0f,
         0.5f,
         tealBright,
         0.0f},
        {"danger pressed",
         RailStyle::Danger,
         {.Enabled = true, .Pressed = true},
         0.0f,
         0.5f,
         UiPalette::RustBright,
         1.0f},
        {"danger highlight",
         RailStyle::Danger,
         {.Enabled = true, .Highlighted = true},
         1.0f,
         0.4f,
         Mix(UiPalette::Rust, UiPalette::RustBright, 0.75f),
         1.0f},
    };
    for (const auto& r : rows)
    {
        const KeyLook look = KeyLook::For(r.State, r.Style, LabelPlacement::Bezel, true, r.Pulse);
        // Emission scales the plain side colour even in rows whose rim uses the bright shade: a
        // pressed key expects Teal times 0.5 here but a TealBright rim.
        const Color side = r.Style == RailStyle::Danger ? UiPalette::Rust : teal;
        const Color emission = r.E0 > 0.0f ? UiColor::ScaleLinear(side, r.E0, 1.0f) : Color{0, 0, 0, 1};
        ExpectColour(emission, look.Emission, "emission", r.Name);
        ExpectColour(Alpha(r.Rim, r.RimAlpha), look.Rim, "rim", r.Name);
    }
}

// Hover goes 0.6 of the way from the base to the hover colour: a channel at 0.5 with a target of
// 1.0 ends at 0.8. Danger heads for its own ceramic, the other styles share CeramicHover.
TEST(KeyLook, HoverMovesTheShellMostOfTheWayToItsHoverCeramic)
{
    const struct
    {
        RailStyle Style;
        Color Base, Hover;
    } rows[] = {
        {RailStyle::Key, UiPalette::Ceramic, UiPalette::CeramicHover},
        {RailStyle::Primary, UiPalette::CeramicPrimary, UiPalette::CeramicHover},
        {RailStyle::Danger, UiPalette::Ceramic, UiPalette::CeramicDanger},
        {RailStyle::ModeToggle, UiPalette::Ceramic, UiPalette::CeramicHover},
    };
    for (const auto& r : rows)
    {
        const KeyLook look =
            KeyLook::For({.Enabled = true, .Hovered = true}, r.Style, LabelPlacement::Bezel, false, 0.0f);
        ExpectColour(Alpha(Mix(r.Base, r.Hover, 0.6f), 1.0f), look.Shell, "shell", UI::ToString(r.Style));
    }
}

// Completion steps both parts up. The fill goes from the side colour to its bright shade, and the
// glow goes from that bright shade at alpha 0.6 to half way towards white at 0.85.
TEST(KeyLook, TheFillBrightensWhenTheHoldCompletes)
{
    const struct
    {
        RailStyle Style;
        bool Complete;
        Color Fill, FillGlow;
    } rows[] = {
        {RailStyle::ModeToggle, false, UiPalette::Teal, Alpha(UiPalette::TealBright, 0.6f)},
        {RailStyle::ModeToggle, true, UiPalette::TealBright,
         Alpha(Mix(UiPalette::TealBright, Color::White(), 0.5f), 0.85f)},
        {RailStyle::Danger, false, UiPalette::Rust, Alpha(UiPalette::RustBright, 0.6f)},
        {RailStyle::Danger, true, UiPalette::RustBright,
         Alpha(Mix(UiPalette::RustBright, Color::White(), 0.5f), 0.85f)},
    };
    for (const auto& r : rows)
    {
        const KeyState state{.Enabled = true, .Pressed = true, .Holding = true, .HoldComplete = r.Complete};
        const KeyLook look = KeyLook::For(state, r.Style, LabelPlacement::Cap, false, 0.0f);
        const std::string row = UI::ToString(r.Style) + (r.Complete ? " complete" : " holding");
        ExpectColour(r.Fill, look.Fill, "fill", row);
        ExpectColour(r.FillGlow, look.FillGlow, "fill glow", row);
    }
}

// Compares rims with each other instead of with fixed numbers, so the test still holds if the
// highlight strengths are retuned.
TEST(KeyLook, APulseOutsideItsRangeIsClampedAndNaNIsRest)
{
    const KeyState state{.Enabled = true, .Highlighted = true};
    const auto rim = [&](float pulse)
    { return KeyLook::For(state, RailStyle::Key, LabelPlacement::Bezel, true, pulse).Rim; };
    ExpectColour(rim(1.0f), rim(7.0f), "rim", "pulse above 1");
    ExpectColour(rim(0.0f), rim(-7.0f), "rim", "pulse below 0");
    ExpectColour(rim(0.0f), rim(std::numeric_limits<float>::quiet_NaN()), "rim", "NaN pulse");
}

} // namespace
} // namespace Duskvane::Tests
