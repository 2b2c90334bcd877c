/*
 * Checks how terrain heights along the four edges of a rectangle are sampled, packed into 16-bit
 * texels and read back. The first test covers the half-float conversion on its own; the later ones
 * run profiles in both the integer and the half-float mode and compare decoded heights with the
 * field they were built from. A profile keeps its texels, rectangle and shown faces between calls
 * to Fill, so the checks after a refused Fill depend on the successful one just before it.
 */
#include "Contracts/Errors.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/Terrain/TerrainCurtainProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Duskvane::Presentation
{
namespace
{

using Testing::Synthetic;

// FromHalf returns a double; narrowing it loses nothing, because a float holds every finite half
// value exactly.
float HalfToFloat(uint16_t h) { return static_cast<float>(TerrainCurtainProfile::FromHalf(h)); }

TEST(TerrainCurtainProfile, HalfConversionIsRoundToNearestEven)
{
    struct Case
    {
        float In;
        uint16_t Out;
    };
    // 65520 is the midpoint between the largest finite half, 65504, and 65536, so it already
    // rounds to infinity. 5.9604645e-8 is 2^-24, the smallest subnormal, while 1e-8 is less than
    // half of that and goes to zero.
    const Case cases[] = {{0.0f, 0x0000},      {-0.0f, 0x8000},     {0.5f, 0x3800},    {1.0f, 0x3C00},
                          {-2.0f, 0xC000},     {65504.0f, 0x7BFF},  {65520.0f, 0x7C00}, {65536.0f, 0x7C00},
                          {1e-8f, 0x0000},     {5.9604645e-8f, 0x0001}};
    for (const Case& c : cases)
        EXPECT_EQ(TerrainCurtainProfile::ToHalf(c.In), c.Out) << c.In;
    // NaN takes the bit pattern of positive infinity, and FromHalf below likewise reads a NaN
    // pattern as infinity.
    EXPECT_EQ(TerrainCurtainProfile::ToHalf(std::numeric_limits<float>::quiet_NaN()), 0x7C00);
    EXPECT_EQ(TerrainCurtainProfile::ToHalf(-std::numeric_limits<float>::infinity()), 0xFC00);
    EXPECT_EQ(TerrainCurtainProfile::FromHalf(0x7C01), std::numeric_limits<double>::infinity());

    // Every finite half below the largest survives the round trip, and every midpoint between
    // neighbours goes to the even one (subnormals and the normal range alike); the step into
    // infinity is in the table above.
    for (uint32_t h = 0; h < 0x7BFF; ++h)
    {
        const auto bits = static_cast<uint16_t>(h);
        ASSERT_EQ(TerrainCurtainProfile::ToHalf(HalfToFloat(bits)), bits) << h;
        ASSERT_EQ(TerrainCurtainProfile::ToHalf(-HalfToFloat(bits)), bits | 0x8000) << h;
        const double mid = (TerrainCurtainProfile::FromHalf(bits) + TerrainCurtainProfile::FromHalf(static_cast<uint16_t>(h + 1))) / 2.0;
        const auto midF = static_cast<float>(mid); // exact: a half midpoint needs at most 12 bits
        ASSERT_EQ(static_cast<double>(midF), mid);
        // For h = 0x3C00 (1.0) the midpoint 1 + 2^-11 goes down to 0x3C00; for h = 0x3C01 it goes
        // up to 0x3C02.
        const uint16_t even = (h & 1u) == 0 ? bits : static_cast<uint16_t>(h + 1);
        ASSERT_EQ(TerrainCurtainProfile::ToHalf(midF), even) << h;
        // One float step to either side of the midpoint is no longer a tie, so the nearer
        // neighbour must win whatever its parity.
        ASSERT_EQ(TerrainCurtainProfile::ToHalf(std::nextafter(midF, 0.0f)), bits) << h;
        ASSERT_EQ(TerrainCurtainProfile::ToHalf(std::nextafter(midF, 1e9f)), static_cast<uint16_t>(h + 1)) << h;
    }
}

TEST(TerrainCurtainProfile, FillSamplesTheEdgesAndKeepsOldDataWhenEmpty)
{
    const ScenarioDef s = Synthetic({"..~~~.", "..~~~.", "..^^..", "..##.."});
    const TerrainField f = TerrainField::Build(&s);
    EXPECT_THROW(TerrainCurtainProfile(nullptr, 8, false), ArgumentNullError);
    try
    {
        TerrainCurtainProfile bad(&f, 1, false);
        ADD_FAILURE();
    }
    catch (const ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ(e.ParamName(), "samples");
        EXPECT_STREQ(e.what(), "at least 2 samples per edge");
    }

    for (bool half : {false, true})
    {
        SCOPED_TRACE(half ? "half" : "unorm");
        TerrainCurtainProfile p(&f, 11, half);
        // The whole field: every face lies on the field's own edge.
        ASSERT_TRUE(p.Fill(-5, -5, 100, 100));
        for (int32_t face = 0; face < 4; ++face)
            EXPECT_FALSE(p.FaceShown(face));
        // Bounds beyond the field are clamped, so the requested 100 becomes the field's width.
        EXPECT_EQ(p.MaxX(), f.WidthM());

        ASSERT_TRUE(p.Fill(0.0000005, 0.4, 2.5, 1.6));
        EXPECT_FALSE(p.FaceShown(TerrainCurtainProfile::West)); // within 1e-6 of the edge
        EXPECT_TRUE(p.FaceShown(TerrainCurtainProfile::South));
        EXPECT_TRUE(p.FaceShown(TerrainCurtainProfile::North));
        EXPECT_TRUE(p.FaceShown(TerrainCurtainProfile::East));
        // 11 samples over 2.5 m stand 0.25 m apart, so sample 6 lies at 0.25 + 6 * 0.25 = 1.75.
        ASSERT_TRUE(p.Fill(0.25, 0.25, 2.75, 1.6));
        // DecodeScale / 65535 is one full step of the integer encoding, twice its largest rounding
        // error. Half floats are coarser near 1, hence the wider allowance.
        const double tol = half ? p.DecodeScale() / 1024.0 : p.DecodeScale() / 65535.0;
        for (int32_t i = 0; i < p.Samples(); ++i)
        {
            const double x = 0.25 + 2.5 * i / (p.Samples() - 1);
            const double bed = f.MeshHeightAt(x, 0.25);
            // The row at the face's own index holds the curtain's top; adding BedRow selects the
            // ground under the same sample.
            EXPECT_NEAR(p.HeightAt(TerrainCurtainProfile::BedRow + TerrainCurtainProfile::South, i), bed, tol);
            EXPECT_NEAR(p.HeightAt(TerrainCurtainProfile::South, i), std::max(bed, f.WaterSurfaceY()), tol);
        }
        // Over the water the top is the water surface and the bed the ground below it.
        const int32_t overWater = 6; // x = 1.75, the centre of cell (3, 0)
        EXPECT_NEAR(p.HeightAt(TerrainCurtainProfile::South, overWater), f.WaterSurfaceY(), tol);
        EXPECT_LT(p.HeightAt(TerrainCurtainProfile::BedRow + TerrainCurtainProfile::South, overWater), f.WaterSurfaceY());

        // Texels() is a view, so the contents must be copied before the refused calls for the
        // comparison to prove anything.
        const std::vector<uint16_t> before(p.Texels().begin(), p.Texels().end());
        EXPECT_FALSE(p.Fill(50, 0, 60, 1));     // wholly outside
        EXPECT_FALSE(p.Fill(1, 0, 1, 1));       // no width
        EXPECT_FALSE(p.Fill(std::nan(""), 0, 1, 1));
        // After a refused Fill no face is shown, but the texels and the rectangle stay those of
        // the last good one, here with MinZ 0.25.
        for (int32_t face = 0; face < 4; ++face)
            EXPECT_FALSE(p.FaceShown(face));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), p.Texels().begin(), p.Texels().end()));
        EXPECT_EQ(p.MinZ(), 0.25);
    }
}

TEST(TerrainCurtainProfile, EncodingSpansTheFieldsHeights)
{
    const ScenarioDef s = Synthetic({".~", "^#"});
    const TerrainField f = TerrainField::Build(&s);
    const TerrainCurtainProfile unorm(&f, 2, false);
    const double lo = unorm.DecodeOffset(), hi = lo + unorm.DecodeScale();
    EXPECT_EQ(unorm.Encode(lo), 0);
    EXPECT_EQ(unorm.Encode(hi), 65535);
    EXPECT_EQ(unorm.Encode(lo - 1), 0);
    // NaN encodes like a height below the range, as 0.
    EXPECT_EQ(unorm.Encode(std::nan("")), 0);
    EXPECT_EQ(unorm.Encode((lo + hi) / 2), 32768); // 32767.5 goes to the even neighbour
    const TerrainCurtainProfile half(&f, 2, true);
    EXPECT_EQ(half.Encode(lo), 0);
    // In this mode the normalised height is stored as a half: 0.5 is 0x3800 and 1.0 is 0x3C00.
    EXPECT_EQ(half.Encode((lo + hi) / 2), 0x3800);
    EXPECT_EQ(half.Encode(hi), 0x3C00);
    EXPECT_DOUBLE_EQ(half.Decode(0x3C00), hi);

    // A flat field exactly at the water surface: scale 1, every texel 0.
    TerrainFieldSettings level;
    // All class levels sit at the water surface, and the crest, margin, clearance and noise are
    // zeroed below because each could bring back a height range. Without a range there is nothing
    // to normalise by, hence the expected scale of 1.
    level.SeaFloorY = level.ShoreY = level.GroundY = level.HillY = level.WaterSurfaceY;
    level.CliffCrest = 0.0;
    level.WaterlineMargin = 0.0;
    level.BridgeClearance = 0.0;
    level.GroundNoise = level.WaterNoise = level.ShoreNoise = level.HillNoise = level.CliffNoise = 0.0;
    const ScenarioDef plain = Synthetic({"..", ".."});
    const TerrainField flat = TerrainField::Build(&plain, &level);
    TerrainCurtainProfile p(&flat, 4, false);
    EXPECT_EQ(p.DecodeScale(), 1.0);
    ASSERT_TRUE(p.Fill(0.2, 0.2, 0.8, 0.8));
    for (uint16_t t : p.Texels())
        EXPECT_EQ(t, 0);

    EXPECT_EQ(TerrainCurtainProfile::Fade(0.9), 0.0);
    EXPECT_EQ(TerrainCurtainProfile::Fade(std::nan("")), 0.0);
    EXPECT_EQ(TerrainCurtainProfile::Fade(1.0), 1.0);
    EXPECT_EQ(TerrainCurtainProfile::Fade(7.0), 1.0);
    EXPECT_NEAR(TerrainCurtainProfile::Fade(0.95), 0.5, 1e-12);
}

} // namespace
} // namespace Duskvane::Presentation
