/*
 * Checks the colour arithmetic of the terrain, from single channels up to contrast. Bytes are
 * converted to linear light and back, the palette mixes linear colours by depth, height and layer
 * weight, and the contrast gate derives the darkest terrain luminance allowed behind the enamel
 * colours. Inputs out of range, or not a number, are included on purpose.
 */
#include "Contracts/Errors.h"
#include "Presentation/Terrain/LinearRgb.h"
#include "Presentation/Terrain/Srgb.h"
#include "Presentation/Terrain/TerrainContrastGate.h"
#include "Presentation/Terrain/TerrainLayers.h"
#include "Presentation/Terrain/TerrainPalette.h"
#include "Presentation/Terrain/Wcag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{
namespace
{

// Allows a few units in the last place per channel. NaN equals nothing, so a NaN channel fails.
void ExpectSame(const LinearRgb& a, const LinearRgb& b)
{
    EXPECT_DOUBLE_EQ(a.R, b.R);
    EXPECT_DOUBLE_EQ(a.G, b.G);
    EXPECT_DOUBLE_EQ(a.B, b.B);
}

TEST(TerrainColours, TransferRoundTripsEveryChannel)
{
    EXPECT_EQ(Srgb::ToLinear(0), 0.0);
    EXPECT_EQ(Srgb::ToLinear(255), 1.0);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(LinearRgb::Byte(Srgb::ToLinear(static_cast<uint8_t>(c))), c);
    EXPECT_EQ(LinearRgb::Byte(-0.5), 0);
    EXPECT_EQ(LinearRgb::Byte(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(LinearRgb::Byte(3.0), 255);
    EXPECT_EQ(LinearRgb::Byte(std::numeric_limits<double>::infinity()), 255);
    EXPECT_EQ(TerrainPalette::GrassLow.ToString(), "#B9CC6E");
    // Small channels keep their leading zero: 10 is written as 0A.
    EXPECT_EQ(Srgb(0, 10, 255).ToString(), "#000AFF");
    EXPECT_EQ(TerrainPalette::Road.Linear().ToSrgb(), TerrainPalette::Road);
}

TEST(TerrainColours, PaletteMixersClampTheirInputs)
{
    ExpectSame(TerrainPalette::Water(0.0), TerrainPalette::WaterShallow.Linear());
    ExpectSame(TerrainPalette::Water(-1.0), TerrainPalette::WaterShallow.Linear());
    // The deep colour is reached at 0.12, and greater depths change nothing.
    ExpectSame(TerrainPalette::Water(0.12), TerrainPalette::WaterDeep.Linear());
    ExpectSame(TerrainPalette::Water(5.0), TerrainPalette::WaterDeep.Linear());
    ExpectSame(TerrainPalette::Grass(-1.0), TerrainPalette::Grass(0.0));
    ExpectSame(TerrainPalette::Grass(2.0), TerrainPalette::Grass(1.0));
    EXPECT_EQ(TerrainPalette::StrataBand(0.0), 1.0);
    EXPECT_NEAR(TerrainPalette::StrataBand(0.09), 0.0, 1e-12);
    EXPECT_EQ(TerrainPalette::StrataBand(std::numeric_limits<double>::quiet_NaN()), 0.0);
    ExpectSame(TerrainPalette::Rock(0.0), TerrainPalette::RockDark.Linear());
    ExpectSame(TerrainPalette::Skirt(0.05), TerrainPalette::Rock(0.05));

    const TerrainFieldSettings s;
    const TerrainSplat none;
    // Without any weight the mix is plain black, and the ratio is 1, not the result of 0 / 0.
    ExpectSame(TerrainPalette::Surface(s, none, 0.5, 0.5), LinearRgb(0, 0, 0));
    EXPECT_EQ(TerrainLayers::DarkestRatio(none), 1.0);
    const TerrainSplat sand(0, 1, 0, 0, 0);
    ExpectSame(TerrainPalette::Surface(s, sand, s.WaterSurfaceY, 0), TerrainPalette::Sand.Linear());
    // nextafter gives the closest double below the water line. Sand at exactly that height is
    // still dry, and one step lower it is seabed.
    ExpectSame(TerrainPalette::Surface(s, sand, std::nextafter(s.WaterSurfaceY, 0.0), 0), TerrainPalette::Seabed.Linear());
    // Weights are used as given, not renormalised.
    const TerrainSplat doubled(2, 0, 0, 0, 0);
    ExpectSame(TerrainPalette::Surface(s, doubled, 0.5, 0.3), TerrainPalette::Grass(0.3).Scaled(2.0));
    // A weighted mean, divided by the sum of the weights: (0.90 + 0.94 + 2 * 1.0) / 4 = 0.96.
    EXPECT_DOUBLE_EQ(TerrainLayers::DarkestRatio(TerrainSplat(1, 0, 1, 0, 2)), (0.90 + 0.94 + 2.0) / 4.0);
    EXPECT_EQ(TerrainLayers::DarkestRatio(TerrainLayers::Rock), 0.94);
    EXPECT_THROW((void)TerrainLayers::DarkestRatio(4), ArgumentOutOfRangeError);
    EXPECT_THROW((void)TerrainLayers::DarkestRatio(-1), ArgumentOutOfRangeError);
    ExpectSame(TerrainLayers::Reference()[TerrainLayers::Sand], TerrainPalette::Sand.Linear());
    EXPECT_EQ(TerrainLayers::Names[TerrainLayers::Road], "road");
}

TEST(TerrainColours, ContrastRatios)
{
    const Srgb white(255, 255, 255), black(0, 0, 0);
    // The ratio is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21, whichever colour
    // comes first.
    EXPECT_DOUBLE_EQ(Wcag::ContrastRatio(white, black), 21.0);
    EXPECT_DOUBLE_EQ(Wcag::ContrastRatio(black, white), 21.0);
    EXPECT_DOUBLE_EQ(Wcag::ContrastRatio(TeamMarkColors::Teal, TeamMarkColors::Backing),
                     Wcag::ContrastRatio(TeamMarkColors::Backing, TeamMarkColors::Teal));
    // For a body of luminance 0.10, a ratio of 3 needs terrain of at least 0.40, since 0.45 / 0.15
    // = 3. The brighter body therefore sets the floor.
    const double floor = TerrainContrastGate::MinTerrainLuminance();
    for (const Srgb& body : TerrainContrastGate::EnamelBodies)
        EXPECT_GE(Wcag::ContrastRatio(floor, body.Luminance()), TerrainContrastGate::MinContrast - 1e-12);
    // The brighter enamel sits exactly on the gate.
    EXPECT_NEAR(std::min(Wcag::ContrastRatio(floor, TeamMarkColors::TealEnamel.Luminance()),
                         Wcag::ContrastRatio(floor, TeamMarkColors::RustEnamel.Luminance())),
                3.0, 1e-9);
}

} // namespace
} // namespace Duskvane::Presentation
