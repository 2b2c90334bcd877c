/*
 * Checks how authored colours become vertex bytes. Palette::Vertex takes a float colour, a flag
 * for linear output and an opacity factor, and OverlayColors keeps such converted colours ready
 * for one setting of that flag. Many checks compare finished bytes, so a change in rounding,
 * clamping or decoding shows up as a different number.
 */
#include "Presentation/Palette.h"

#include "Presentation/OverlayColors.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Presentation::OverlayColors;
using Presentation::Palette;

TEST(Palette, GammaVertexColoursAreTheAuthoredBytes)
{
    EXPECT_EQ(Palette::Vertex(Palette::Backing, false, 1.0f), Color32(11, 20, 22, 255));
    EXPECT_EQ(Palette::Vertex(Palette::MarkerRust, false, 1.0f), Color32(224, 98, 63, 255));
    EXPECT_EQ(Palette::Vertex(Palette::Ceramic, false, 0.45f).a, 115); // 114.75
    // Values outside 0 to 1 are clamped on the way to bytes, for the opacity and for a colour
    // scaled past 1 alike, so nothing wraps around.
    EXPECT_EQ(Palette::Vertex(Palette::Teal, false, -1.0f).a, 0);
    EXPECT_EQ(Palette::Vertex(Palette::Teal, false, 2.0f).a, 255);
    EXPECT_EQ(Palette::Vertex(Palette::Scale(Palette::Teal, 3.0f), false, 1.0f).g, 255);
    // Halves round to even: 0.5 / 255 and 1.5 / 255 of a byte.
    EXPECT_EQ(Palette::Vertex({0.5f / 255.0f, 1.5f / 255.0f, 2.5f / 255.0f, 1.0f}, false, 1.0f),
              Color32(0, 2, 2, 255));
}

TEST(Palette, LinearVertexColoursDecodeOnlyTheColourChannels)
{
    const Color32 linear = Palette::Vertex(Palette::Ceramic, true, 0.45f);
    const Color32 gamma = Palette::Vertex(Palette::Ceramic, false, 0.45f);
    // Decoding darkens a mid-range channel, while opacity is not a colour and keeps its byte.
    // White decodes to itself.
    EXPECT_LT(linear.r, gamma.r);
    EXPECT_EQ(linear.a, gamma.a);
    EXPECT_EQ(Palette::Vertex(Palette::White, true, 1.0f), Color32(255, 255, 255, 255));
}

TEST(Palette, SidesAndKindsPickTheirColours)
{
    EXPECT_EQ(Palette::Team(Side::Player), Palette::Teal);
    EXPECT_EQ(Palette::Team(Side::Opponent), Palette::Rust);
    // A value that is neither side takes the opponent's colour instead of failing.
    EXPECT_EQ(Palette::Team(static_cast<Side>(7)), Palette::Rust);
    EXPECT_EQ(Palette::TeamMarker(Side::Opponent), Palette::MarkerRust);
    EXPECT_EQ(Palette::Enamel(Side::Player), Palette::TealEnamel);
    EXPECT_EQ(Palette::TeamLight(Side::Opponent), Palette::RustLight);
    EXPECT_EQ(Palette::Terrain(TerrainKind::Water), Palette::Seabed);
    EXPECT_EQ(Palette::Terrain(TerrainKind::Bridge), Palette::Ground);
    EXPECT_EQ(Palette::Hex(255, 0, 51), Platform::Color(1.0f, 0.0f, 0.2f, 1.0f));
}

TEST(Palette, MixExtrapolatesAndContrastIsSymmetric)
{
    const Platform::Color a(0.2f, 0.2f, 0.2f, 1.0f);
    const Platform::Color b(0.4f, 0.6f, 0.8f, 1.0f);
    // Mix clamps neither its weight nor its result: blue becomes 0.2 + 1.5 * 0.6 = 1.1.
    const Platform::Color m = Palette::Mix(a, b, 1.5f);
    EXPECT_FLOAT_EQ(m.r, 0.5f);
    EXPECT_FLOAT_EQ(m.b, 1.1f);
    EXPECT_FLOAT_EQ(Palette::ContrastRatio(Palette::White, Palette::Backing),
                    Palette::ContrastRatio(Palette::Backing, Palette::White));
    EXPECT_FLOAT_EQ(Palette::ContrastRatio(Palette::Teal, Palette::Teal), 1.0f);
    EXPECT_NEAR(Palette::ContrastRatio({0.0f, 0.0f, 0.0f, 1.0f}, Palette::White), 21.0f, 1e-4f);
    // 0.5 lies on the power part of the sRGB curve, 0.04 on the straight part near black.
    EXPECT_NEAR(Palette::Channel(0.5f), 0.21404114f, 1e-7f);
    EXPECT_FLOAT_EQ(Palette::Channel(0.04f), 0.04f / 12.92f);
}

TEST(OverlayColors, ConvertedOnceWithThePlayerFirst)
{
    const OverlayColors colors(false);
    EXPECT_EQ(colors.Backing, Color32(11, 20, 22, 255));
    EXPECT_EQ(colors.TeamOf(Side::Opponent), Color32(224, 98, 63, 255));
    EXPECT_EQ(colors.TeamOf(Side::Player), Color32(46, 196, 182, 255));
    EXPECT_EQ(colors.TeamLightOf(Side::Opponent), Color32(255, 179, 138, 255));
    EXPECT_EQ(colors.ChipEnamelOf(Side::Player), Color32(31, 111, 116, 255));
    EXPECT_EQ(colors.AlloyDeep, Color32(184, 138, 42, 255));
    // The limits belong to the lower band: 0.6 is already mid and 0.3 already low.
    EXPECT_EQ(colors.Health(0.61f), colors.HealthGood);
    EXPECT_EQ(colors.Health(0.6f), colors.HealthMid);
    EXPECT_EQ(colors.Health(0.3f), colors.HealthLow);

    const OverlayColors linear(true);
    EXPECT_EQ(linear.Backing, Palette::Vertex(Palette::Backing, true, 1.0f));
    EXPECT_NE(linear.Backing, colors.Backing);
}

} // namespace
} // namespace Duskvane::Tests
