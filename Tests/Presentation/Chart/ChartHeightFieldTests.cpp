/*
 * Checks on the height field that is built from a grid of terrain kinds. Build turns each cell
 * into three samples per side and keeps heights inside bounds set by the cell's class: water below
 * sea level, cliffs above the walkable terraces, other ground between them. The bounds are tested
 * at cell centres and at border midpoints, first on packed scenarios and then on tiny maps drawn
 * as text. GuardLevels keeps samples away from whole-number heights, so every bound here allows
 * for a small shift. The rest covers refused input, clamped queries, terrace bands and the noise
 * functions.
 */
#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartNoise.h"
#include "Presentation/PackedScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Presentation
{
namespace
{

using Testing::LoadPacked;
using Testing::PackedIds;
using Testing::Synthetic;

// Serves both as the open end of a height range and as an extreme query coordinate.
constexpr double Inf = std::numeric_limits<double>::infinity();
// The level guard may shift a centre by up to 0.002 after the centre repair.
constexpr double GuardShift = 0.002;

struct Range
{
    // Both ends belong to the range; the checks widen them by GuardShift.
    double Lo, Hi;
};

// The ranges leave gaps, from -0.2 to 0.15 and from 4.75 to 5.25, so the sea line at 0 and the
// cliff line at 5 fall between cell centres of different classes.
Range CenterRange(TerrainKind kind)
{
    switch (ChartHeightField::ClassOf(kind))
    {
    case ChartHeightField::ClassWater: return {-Inf, -0.2};
    case ChartHeightField::ClassCliff: return {5.25, Inf};
    default: return {0.15, 4.75};
    }
}

// Grid coordinates count samples, three to a cell, so the centre of cell 0 is at 1.5. That point
// is halfway along the diagonal between samples 1 and 2, and the result is the mean of those two
// samples.
double Centre(const ChartHeightField& f, int32_t x, int32_t z) { return f.HeightAtGrid((x + 0.5) * 3.0, (z + 0.5) * 3.0); }

TEST(ChartHeightField, PackedScenariosKeepEveryCentreBoundAndTheLevelGuard)
{
    for (std::string_view id : PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        const auto scenario = LoadPacked(id);
        const ChartHeightField f = ChartHeightField::Build(scenario.get());
        // Neighbouring cells share the samples on their border, hence the single extra one at the
        // end: a map 4 cells wide has 13 samples per row.
        ASSERT_EQ(f.SamplesX(), 3 * scenario->GridWidth + 1);
        ASSERT_EQ(f.SamplesZ(), 3 * scenario->GridDepth + 1);
        for (int32_t z = 0; z < f.GridDepth(); ++z)
            for (int32_t x = 0; x < f.GridWidth(); ++x)
            {
                // The kind is read back from the field, so the expected range follows the class
                // that the field itself works with.
                const Range r = CenterRange(f.KindAtCell(x, z));
                const double c = Centre(f, x, z);
                EXPECT_GE(c, r.Lo - GuardShift) << "cell " << x << ", " << z;
                EXPECT_LE(c, r.Hi + GuardShift) << "cell " << x << ", " << z;
            }
        for (float h : f.Heights())
        {
            // An assertion that stops the test, since rounding and comparing a NaN below would
            // tell nothing.
            ASSERT_TRUE(std::isfinite(h));
            const double d = std::nearbyint(h);
            // Only levels 0 to 8 are guarded. A height just under the sea line such as -0.0005
            // rounds to negative zero, which still passes d >= 0 and is checked too.
            if (d >= 0.0 && d <= 8.0)
            {
                // The factor 0.999 leaves room for float rounding. With a guard of 0.001 the slack
                // is 0.000001, while floats near 8 are about that far apart and round by at most
                // half of it.
                EXPECT_GE(std::fabs(h - d), ChartHeightField::LevelGuard * 0.999) << h;
            }
        }
    }
}

TEST(ChartHeightField, PackedScenariosKeepTheirBorderBounds)
{
    for (std::string_view id : PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        const auto scenario = LoadPacked(id);
        const ChartHeightField f = ChartHeightField::Build(scenario.get());
        // Checks the midpoint of the border between two neighbouring cells. Water beside water
        // must stay below the sea, and land beside land above it. The upper limit of 4.85 holds
        // only between two walkable cells, because a border with a cliff may climb. Where water
        // meets land no bound applies, since the surface has to cross the sea level there.
        const auto check = [&](TerrainKind a, TerrainKind b, double gx, double gz) {
            const int32_t ca = ChartHeightField::ClassOf(a), cb = ChartHeightField::ClassOf(b);
            const double v = f.HeightAtGrid(gx, gz);
            const bool wa = ca == ChartHeightField::ClassWater, wb = cb == ChartHeightField::ClassWater;
            if (wa && wb)
            {
                EXPECT_LE(v, -0.1 + GuardShift) << gx << ", " << gz;
            }
            else if (!wa && !wb)
            {
                EXPECT_GE(v, 0.1 - GuardShift) << gx << ", " << gz;
                if (ca == ChartHeightField::ClassWalkable && cb == ChartHeightField::ClassWalkable)
                {
                    EXPECT_LE(v, 4.85 + GuardShift) << gx << ", " << gz;
                }
            }
        };
        for (int32_t z = 0; z < f.GridDepth(); ++z)
            for (int32_t x = 0; x < f.GridWidth(); ++x)
            {
                // Looking only at the next cell in x and in z visits each inner border once. The
                // border after cell x lies at grid coordinate (x + 1) * 3.
                if (x + 1 < f.GridWidth())
                    check(f.KindAtCell(x, z), f.KindAtCell(x + 1, z), (x + 1) * 3.0, (z + 0.5) * 3.0);
                if (z + 1 < f.GridDepth())
                    check(f.KindAtCell(x, z), f.KindAtCell(x, z + 1), (x + 0.5) * 3.0, (z + 1) * 3.0);
            }
    }
}

TEST(ChartHeightField, SmallMapsReadAsTheirKinds)
{
    // A lone water cell has nothing else near: every sample stays under the sea.
    const ScenarioDef pond = Synthetic({"~"});
    const ChartHeightField water = ChartHeightField::Build(&pond);
    // One cell gives 3 * 1 + 1 = 4 samples per side, so 16 in all.
    ASSERT_EQ(water.SampleCount(), 16);
    for (float h : water.Heights())
    {
        EXPECT_LE(h, -0.2f + 0.0011f);
    }
    EXPECT_LE(Centre(water, 0, 0), -0.2 + GuardShift);

    // Ground only: every sample on a walkable terrace.
    const ScenarioDef plain = Synthetic({"....", "....", "...."});
    const ChartHeightField ground = ChartHeightField::Build(&plain);
    for (float h : ground.Heights())
    {
        // The 0.0011 allows for a shift of 0.001 by the level guard plus a little float rounding.
        EXPECT_GE(h, 0.15f - 0.0011f);
        EXPECT_LE(h, 4.75f + 0.0011f);
    }

    // A single cliff stands clear of the walkable cells around it.
    const ScenarioDef peak = Synthetic({".....", ".....", "..#..", ".....", "....."});
    const ChartHeightField cliff = ChartHeightField::Build(&peak);
    EXPECT_GE(Centre(cliff, 2, 2), 5.25 - GuardShift);
    // Visits the eight neighbours of the cliff, diagonals included, and skips the cliff itself.
    for (int32_t z = 1; z <= 3; ++z)
        for (int32_t x = 1; x <= 3; ++x)
            if (x != 2 || z != 2)
            {
                EXPECT_LE(Centre(cliff, x, z), 4.75 + GuardShift) << x << ", " << z;
            }

    // A 2 x 2 pond keeps its water-water borders under -0.1.
    const ScenarioDef basin = Synthetic({"....", ".~~.", ".~~.", "...."});
    const ChartHeightField b = ChartHeightField::Build(&basin);
    // The pond covers cells 1 and 2 both ways. Grid coordinate 6.0 is the border between them, and
    // 4.5 and 7.5 are their centres, so these four points are the midpoints of the four inner
    // borders.
    EXPECT_LE(b.HeightAtGrid(6.0, 4.5), -0.1 + GuardShift);
    EXPECT_LE(b.HeightAtGrid(6.0, 7.5), -0.1 + GuardShift);
    EXPECT_LE(b.HeightAtGrid(4.5, 6.0), -0.1 + GuardShift);
    EXPECT_LE(b.HeightAtGrid(7.5, 6.0), -0.1 + GuardShift);
}

TEST(ChartHeightField, TheLevelGuardPushesHeightsOffTheTerraceLines)
{
    struct Case
    {
        float In, Out;
    };
    // A height closer than 0.001 to a level moves to exactly 0.001 from it, on the side where it
    // already was: 3.9995 drops to 3.999. A height exactly on a level goes up, as 8 becomes 8.001.
    // Values farther away, such as 2.5, and those near whole numbers outside 0 to 8, such as
    // 9.0002 and -1, stay as they are.
    const Case cases[] = {{0.0f, 0.001f},       {-0.0005f, -0.001f}, {3.9995f, 3.999f},  {9.0002f, 9.0002f},
                          {2.5f, 2.5f},         {8.0f, 8.001f},      {-1.0f, -1.0f},     {7.9999f, 7.999f}};
    for (const Case& c : cases)
    {
        float h[1] = {c.In};
        ChartHeightField::GuardLevels(h);
        EXPECT_FLOAT_EQ(h[0], c.Out) << c.In;
    }
    // NaN and both infinities become -1, an ordinary height below the sea, so later steps meet
    // finite numbers only.
    float odd[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()};
    ChartHeightField::GuardLevels(odd);
    for (float h : odd)
    {
        EXPECT_EQ(h, -1.0f);
    }
}

TEST(ChartHeightField, RefusesBadGridsAndSettings)
{
    const std::vector<TerrainKind> none;
    // Expects Build to throw for the given grid, cell size and settings, and compares both the
    // parameter name and the message. The error therefore has to point at the right argument and
    // not merely occur.
    const auto expectRange = [&](int32_t w, int32_t d, int32_t mm, const ChartFieldSettings* s, const char* param,
                                 const char* message) {
        try
        {
            (void)ChartHeightField::Build(none, w, d, mm, s);
            ADD_FAILURE() << "no error for " << param;
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ(e.ParamName(), param);
            EXPECT_STREQ(e.what(), message);
        }
    };
    expectRange(0, 4, 500, nullptr, "gridWidth", "grid must be non-empty");
    expectRange(4, -1, 500, nullptr, "gridDepth", "grid must be non-empty");
    expectRange(4, 4, 0, nullptr, "cellMm", "cell size must be positive");
    // 667 cells per side make 2002 samples per side, or 4,008,004 samples in all.
    expectRange(667, 667, 500, nullptr, "gridWidth", "grid too large for the chart field");
    ChartFieldSettings top;
    // The upper end is excluded because a sea level at the very top would leave no height for the
    // terraces.
    top.SeaLevel01 = 1.0;
    expectRange(2, 2, 500, &top, "settings", "SeaLevel01 must be in [0, 1)");
    ChartFieldSettings nan;
    // Every ordered comparison with NaN is false, so the range check must be written in a way that
    // still rejects it.
    nan.SeaLevel01 = std::numeric_limits<double>::quiet_NaN();
    expectRange(2, 2, 500, &nan, "settings", "SeaLevel01 must be in [0, 1)");
    ChartFieldSettings zero;
    zero.SeaLevel01 = 0.0;
    EXPECT_NO_THROW((void)ChartHeightField::Build(none, 2, 2, 500, &zero)); // a missing terrain reads as Ground

    // The cast gives the null a type, which selects the overload that takes a scenario.
    EXPECT_THROW((void)ChartHeightField::Build(static_cast<const ScenarioDef*>(nullptr)), ArgumentNullError);
}

TEST(ChartHeightField, QueriesClampOntoTheGrid)
{
    const ScenarioDef s = Synthetic({"~..", ".#.", "..^"});
    const ChartHeightField f = ChartHeightField::Build(&s);
    // KindAt takes map positions, not sample indices. Negative coordinates and NaN land in the
    // first cell, and huge or infinite ones in the last.
    EXPECT_EQ(f.KindAt(-3.0, -0.1), TerrainKind::Water);
    EXPECT_EQ(f.KindAt(std::numeric_limits<double>::quiet_NaN(), 0.0), TerrainKind::Water);
    EXPECT_EQ(f.KindAt(1e300, Inf), TerrainKind::Hill);
    EXPECT_EQ(f.KindAt(0.75, 0.75), TerrainKind::Cliff);
    // The column clamps to 0 and the row to the last one. Three cells per side give ten samples,
    // so the expected index is 10 * 9 = 90.
    EXPECT_EQ(f.HeightAtSample(-5, 1000000), f.Heights()[static_cast<size_t>(f.SamplesX() * (f.SamplesZ() - 1))]);
    // The grid interpolation meets the samples exactly and agrees on both sides of a diagonal.
    EXPECT_DOUBLE_EQ(f.HeightAtGrid(4.0, 5.0), f.HeightAtSample(4, 5));
    // The point is the middle of the diagonal from sample (4, 5) to sample (5, 6), so only those
    // two samples count and either triangle gives their mean.
    EXPECT_NEAR(f.HeightAtGrid(4.5, 5.5), (f.HeightAtSample(4, 5) + f.HeightAtSample(5, 6)) / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(f.HeightAtGrid(-10, -10), f.HeightAtSample(0, 0));
    EXPECT_TRUE(std::isfinite(f.HeightAtGrid(std::numeric_limits<double>::quiet_NaN(), 2.0)));
    // The static interpolation refuses grids too small for a triangle without reading past them.
    const float tiny[3] = {1.5f, 2.0f, 3.0f};
    // Three samples in one row, or a row width of zero, cannot form a cell, so the first sample is
    // returned. With no samples at all the answer is 0.
    EXPECT_EQ(ChartHeightField::InterpolateGrid(tiny, 3, 1.0, 1.0), 1.5);
    EXPECT_EQ(ChartHeightField::InterpolateGrid(tiny, 0, 1.0, 1.0), 1.5);
    EXPECT_EQ(ChartHeightField::InterpolateGrid({}, 2, 0.0, 0.0), 0.0);

    EXPECT_EQ(f.TerraceTop01(7), 1.0);
    EXPECT_DOUBLE_EQ(f.TerraceTop01(-1), f.SeaLevel01());
    // Eight equal terraces lie between the sea and the top. Band 3 is the fourth of them, so its
    // top is 0.104 + 4 / 8 * 0.896 = 0.552. Bands outside the range clamp to the sea level or to
    // 1.
    EXPECT_DOUBLE_EQ(f.TerraceTop01(3), 0.104 + 0.5 * (1 - 0.104));
}

TEST(ChartHeightField, BandsAndNoise)
{
    struct Case
    {
        float H;
        int32_t Band;
    };
    // A band is the whole part of the height, capped at 7. Exactly 0 still counts as sea and gives
    // -1, as does NaN.
    const Case cases[] = {{0.0f, -1}, {-3.0f, -1}, {0.5f, 0}, {6.99f, 6}, {7.0f, 7}, {100.0f, 7},
                          {std::numeric_limits<float>::quiet_NaN(), -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ChartHeightField::BandOf(c.H), c.Band) << c.H;
    }

    // Hash01 reaches exactly 1 when the low 24 bits are set; search a few seeds for such a hash.
    bool sawOne = false;
    // One value in 2^24 has all low 24 bits set, and the loop tries up to 2^25 inputs, so about
    // two hits would be expected from an even hash. It stops at the first one.
    for (int32_t x = 0; x < 1 << 25 && !sawOne; ++x)
        if ((ChartNoise::Hash(x, 3, 11u) & 0xFFFFFFu) == 0xFFFFFFu)
        {
            // Because 1 itself can occur, code that scales the result to an index must handle the
            // top value.
            EXPECT_EQ(ChartNoise::Hash01(x, 3, 11u), 1.0f);
            sawOne = true;
        }
    EXPECT_TRUE(sawOne);
    // With no octaves there is nothing to sum, and the result is a plain 0.
    EXPECT_EQ(ChartNoise::Fbm(1.3, 2.7, 5u, 0), 0.0);
    for (int k = 0; k < 200; ++k)
    {
        // The second coordinate runs negative, so cells on both sides of the origin are covered.
        const double v = ChartNoise::Fbm(k * 0.37, k * -0.11, 9u, 3);
        EXPECT_GE(v, -1.0);
        EXPECT_LE(v, 1.0);
        const float n = ChartNoise::Value(k * 0.53, k * 0.29, 9u);
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
    }
    // Lattice points read their own hash.
    EXPECT_EQ(ChartNoise::Value(4.0, -2.0, 7u), ChartNoise::Hash01(4, -2, 7u));
    // Far-off arguments are pinned rather than converted out of range.
    (void)ChartNoise::Value(1e300, -1e300, 7u);
    (void)ChartNoise::Fbm(-1e300, std::numeric_limits<double>::quiet_NaN(), 7u, 2);
}

} // namespace
} // namespace Duskvane::Presentation
