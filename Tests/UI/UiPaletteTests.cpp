/*
 * Checks the named UI colours, the hex unpacking, the key light directions and the colour maths
 * against figures written out by hand in each test. Several tests walk a local table of inputs and
 * expected results, and mostly stream a name or input so that a failing row can be told from its
 * neighbours. The colour maths tests take their inputs from the palette, so changing Teal, Rust,
 * Ceramic or Ink also means working out new luminance and contrast figures here. No state passes
 * from one test to another.
 */
#include "UI/UiColor.h"
#include "UI/UiLighting.h"
#include "UI/UiPalette.h"

#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <string_view>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using UI::UiColor;
using UI::UiPalette;

// The named colours as sRGB bytes, written out independently of their hex form in the header.
TEST(UiPalette, EveryNamedColourIsItsSrgbBytesOver255WithAlphaOne)
{
    const struct
    {
        std::string_view Name;
        Color Value;
        int R, G, B;
    } colours[] = {
        {"Teal", UiPalette::Teal, 46, 196, 182},
        {"TealBright", UiPalette::TealBright, 143, 245, 234},
        {"TealDeep", UiPalette::TealDeep, 17, 112, 106},
        {"Rust", UiPalette::Rust, 200, 85, 61},
        {"RustBright", UiPalette::RustBright, 242, 154, 128},
        {"RustDeep", UiPalette::RustDeep, 150, 64, 45},
        {"Ceramic", UiPalette::Ceramic, 239, 231, 213},
        {"CeramicPrimary", UiPalette::CeramicPrimary, 205, 237, 230},
        {"CeramicHover", UiPalette::CeramicHover, 221, 243, 238},
        {"CeramicDanger", UiPalette::CeramicDanger, 245, 226, 218},
        {"CeramicDisabled", UiPalette::CeramicDisabled, 194, 193, 187},
        {"Card", UiPalette::Card, 246, 240, 226},
        {"Plate", UiPalette::Plate, 31, 78, 84},
        {"PlatePrimary", UiPalette::PlatePrimary, 23, 106, 100},
        {"PlateDanger", UiPalette::PlateDanger, 122, 49, 35},
        {"PlateDisabled", UiPalette::PlateDisabled, 74, 82, 84},
        {"PlateInk", UiPalette::PlateInk, 244, 237, 218},
        {"PlateInkDisabled", UiPalette::PlateInkDisabled, 211, 209, 201},
        {"Brass", UiPalette::Brass, 214, 174, 99},
        {"ToggleInk", UiPalette::ToggleInk, 14, 95, 90},
        {"Groove", UiPalette::Groove, 28, 44, 46},
        {"Shadow", UiPalette::Shadow, 6, 16, 18},
        {"Ink", UiPalette::Ink, 35, 71, 75},
        {"InkDisabled", UiPalette::InkDisabled, 72, 80, 80},
        {"CardInk", UiPalette::CardInk, 29, 78, 81},
        {"Track", UiPalette::Track, 36, 56, 58},
        {"TrackDisabled", UiPalette::TrackDisabled, 95, 103, 103},
        {"GlowDisabled", UiPalette::GlowDisabled, 147, 163, 161},
    };
    for (const auto& c : colours)
    {
        // The division is done in float for each channel: Teal's red byte 46 becomes 46 / 255,
        // about 0.1804.
        const Color expected{static_cast<float>(c.R) / 255.0f, static_cast<float>(c.G) / 255.0f,
                             static_cast<float>(c.B) / 255.0f, 1.0f};
        EXPECT_EQ(c.Value, expected) << c.Name;
    }
}

TEST(UiPalette, HexSplitsTheBytesAndWithAlphaKeepsTheChannels)
{
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 46, 196 and 182 pack to
    // 0x2EC4B6.
    EXPECT_EQ(UiPalette::Hex((46u << 16) | (196u << 8) | 182u, 1.0f), UiPalette::Teal);
    // The second argument becomes the alpha as given, and no part of the hex value feeds it.
    EXPECT_EQ(UiPalette::Hex(0xFF0080, 0.25f), Color(1.0f, 0.0f, 128.0f / 255.0f, 0.25f));
    // Bits above the three bytes are ignored.
    EXPECT_EQ(UiPalette::Hex(0xAB000000u | 0x2EC4B6u), UiPalette::Teal);
    EXPECT_EQ(UiPalette::WithAlpha(UiPalette::Rust, 0.34f),
              Color(UiPalette::Rust.r, UiPalette::Rust.g, UiPalette::Rust.b, 0.34f));
}

TEST(UiLighting, KeyLightsAreTheUnnormalisedDirections)
{
    // The two lengths are about 1.023 and 1.027, so storing either direction normalised would fail
    // here.
    EXPECT_EQ(UI::UiLighting::RailKeyLight, Platform::Vector4(-0.35f, 0.85f, -0.45f, 0.0f));
    EXPECT_EQ(UI::UiLighting::WallKeyLight, Platform::Vector4(-0.35f, 0.80f, 0.54f, 0.0f));
}

TEST(UiColor, TransferCurvesAreTheSrgbPiecesOnEitherSideOfTheirKnee)
{
    // Each row is run in both directions. Up to 0.04045 the curve is a division by 12.92, and
    // above it a power curve. The last row starts from the linear knee, 0.0031308, which lands
    // just under 0.04045 in sRGB.
    const struct
    {
        float Srgb;
        float Linear;
    } cases[] = {{0.0f, 0.0f},
                 {0.04045f, 0.04045f / 12.92f},
                 {0.5f, 0.2140411f},
                 {1.0f, 1.0f},
                 {0.0031308f * 12.92f, 0.0031308f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(UiColor::ToLinear(c.Srgb), c.Linear, 1e-6f) << c.Srgb;
        // The tolerance is ten times wider than for ToLinear because near black this direction
        // multiplies an error in its input by 12.92.
        EXPECT_NEAR(UiColor::ToSrgb(c.Linear), c.Srgb, 1e-5f) << c.Linear;
    }
}

TEST(UiColor, ScaleLinearScalesInLinearSpaceWithoutClampingAndReplacesAlpha)
{
    // Each channel is decoded, multiplied by K and encoded again. Teal's red is about 0.0273 in
    // linear light, 0.0150 after the factor 0.55, and 0.1285 once encoded. Scaling the sRGB value
    // directly would give 0.0992 instead.
    const struct
    {
        Color In;
        float K;
        float Alpha;
        Color Out;
    } cases[] = {
        // The glow of the lit housing wells.
        {UiPalette::Teal, 0.55f, 1.0f, {0.1284889f, 0.5870201f, 0.5442238f, 1.0f}},
        {UiPalette::Teal, 1.0f, 0.3f, {UiPalette::Teal.r, UiPalette::Teal.g, UiPalette::Teal.b, 0.3f}},
        // Negative light is none.
        {UiPalette::Rust, -2.0f, 1.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
        // Brightening past white is left to the caller.
        {{0.5f, 1.0f, 0.0f, 1.0f}, 4.0f, 1.0f, {0.9338976f, 1.8247963f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        const Color out = UiColor::ScaleLinear(c.In, c.K, c.Alpha);
        EXPECT_NEAR(out.r, c.Out.r, 1e-4f) << c.K;
        EXPECT_NEAR(out.g, c.Out.g, 1e-3f) << c.K;
        EXPECT_NEAR(out.b, c.Out.b, 1e-4f) << c.K;
        // Alpha is taken from the argument without any curve, so it is compared without a
        // tolerance.
        EXPECT_EQ(out.a, c.Out.a) << c.K;
    }
}

TEST(UiColor, LuminanceAndContrastFollowTheWcagDefinitions)
{
    EXPECT_FLOAT_EQ(UiColor::Luminance(Color::White()), 1.0f);
    EXPECT_FLOAT_EQ(UiColor::Luminance(Color::Black()), 0.0f);
    EXPECT_NEAR(UiColor::Luminance(UiPalette::Teal), 0.434381f, 1e-5f);

    // The ratio is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21
    // and equal colours give 1. The swapped Ink and Ceramic rows hold the result independent of
    // argument order.
    const struct
    {
        Color A;
        Color B;
        float Ratio;
    } cases[] = {{Color::White(), Color::Black(), 21.0f},
                 {UiPalette::Ink, UiPalette::Ceramic, 8.224863f},
                 {UiPalette::Ceramic, UiPalette::Ink, 8.224863f},
                 {UiPalette::Teal, UiPalette::Teal, 1.0f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(UiColor::Contrast(c.A, c.B), c.Ratio, 1e-4f);
    }
}

TEST(UiColor, ContrastOnLitLightsTheAlbedoAndSaturatesEachChannel)
{
    // Only the ceramic is lit: its luminance of about 0.803 halves to 0.402, while the ink's term
    // stays at about 0.104, giving 0.452 / 0.104, or about 4.35.
    EXPECT_NEAR(UiColor::ContrastOnLit(UiPalette::Ink, UiPalette::Ceramic, 0.5f), 4.353470f, 1e-4f);
    EXPECT_NEAR(UiColor::ContrastOnLit(UiPalette::Ink, UiPalette::Ceramic, 1.0f),
                UiColor::Contrast(UiPalette::Ink, UiPalette::Ceramic), 1e-4f);
    // Ten times the light whitens every channel of the ceramic, and no further.
    EXPECT_NEAR(UiColor::ContrastOnLit(UiPalette::Ink, UiPalette::Ceramic, 10.0f), 10.123603f, 1e-4f);
    EXPECT_NEAR(UiColor::ContrastOnLit(UiPalette::Ink, UiPalette::Ceramic, 10.0f),
                UiColor::Contrast(UiPalette::Ink, Color::White()), 1e-5f);
    // The albedo's alpha plays no part.
    EXPECT_EQ(UiColor::ContrastOnLit(UiPalette::Ink, UiPalette::WithAlpha(UiPalette::Ceramic, 0.0f), 0.7f),
              UiColor::ContrastOnLit(UiPalette::Ink, UiPalette::Ceramic, 0.7f));
}

TEST(UiColor, ColourMathsAllocateNothing)
{
    Testing::AllocationScope scope;
    // The results are summed and checked at the end so that the calls have a visible effect and
    // cannot be dropped as unused.
    float sink = 0.0f;
    // The factor runs from 0 to 1.5, which covers both dimming and brightening past full light.
    for (int i = 0; i < 16; ++i)
    {
        const float k = static_cast<float>(i) * 0.1f;
        sink += UiColor::ScaleLinear(UiPalette::Teal, k, 1.0f).g;
        sink += UiColor::ContrastOnLit(UiPalette::Ink, UiPalette::Card, k);
        sink += UiPalette::WithAlpha(UiPalette::Hex(0x123456u), k).a;
    }
    EXPECT_EQ(scope.Close(), 0);
    EXPECT_GT(sink, 0.0f);
}

} // namespace
} // namespace Duskvane::Tests
