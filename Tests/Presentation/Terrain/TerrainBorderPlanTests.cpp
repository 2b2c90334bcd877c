/*
 * Checks where islands and headlands are placed around a map. A scenario becomes a TerrainField,
 * the field gives a seed and a plan, and the finished features are put through the plan's own
 * Fits, Clear and MapGap rules again. Smaller tests call the steps beneath Build directly: the
 * hash, the random stream, the coast search, the chunk choice and the clearance rule.
 */
#include "Contracts/Errors.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/Terrain/TerrainBorderPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Duskvane::Presentation
{
namespace
{

using Testing::LoadPacked;
using Testing::PackedIds;

// Compares bit patterns, so 0.0 and -0.0 count as different and even the last bit of a double must
// match. The doubles are gathered into arrays first, which keeps struct padding out of memcmp. A
// field added to the feature goes unchecked until it is added to both arrays, in the same
// position.
bool SameBytes(const TerrainBorderFeature& a, const TerrainBorderFeature& b)
{
    const double av[] = {a.CentreX, a.CentreZ, a.AxisX, a.AxisZ, a.A, a.B, a.PeakY, a.Exponent, a.Phase2, a.Phase3, a.Phase5, a.PhaseCrest};
    const double bv[] = {b.CentreX, b.CentreZ, b.AxisX, b.AxisZ, b.A, b.B, b.PeakY, b.Exponent, b.Phase2, b.Phase3, b.Phase5, b.PhaseCrest};
    return a.Kind == b.Kind && a.Chunk == b.Chunk && std::memcmp(av, bv, sizeof av) == 0;
}

// A map of water with an optional land strip along the near edge (z = 0) of the given length.
ScenarioDef Coast(int32_t w, int32_t d, int32_t from, int32_t length)
{
    ScenarioDef s;
    s.GridWidth = w;
    s.GridDepth = d;
    s.Terrain.assign(static_cast<size_t>(w * d), TerrainKind::Water);
    // Cells are stored row by row as x + w * z, so the strip lies on row z = 2: with w = 80 and
    // from = 10 the first ground cell is index 170. from + length must not exceed w, or the strip
    // runs on into the next row.
    for (int32_t x = from; x < from + length; ++x)
        s.Terrain[static_cast<size_t>(x + w * 2)] = TerrainKind::Ground;
    return s;
}

TEST(TerrainBorderPlan, PackedScenariosArePlacedDeterministicallyAndWithinBounds)
{
    for (std::string_view id : PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        const auto scenario = LoadPacked(id);
        const TerrainField f = TerrainField::Build(scenario.get());
        const TerrainBorderPlan plan = TerrainBorderPlan::Build(&f);
        // The field is rebuilt as well, so a difference in either step, field or plan, would show
        // up.
        const TerrainField again = TerrainField::Build(scenario.get());
        const TerrainBorderPlan second = TerrainBorderPlan::Build(&again);
        EXPECT_EQ(plan.Seed(), second.Seed());
        ASSERT_EQ(plan.Features().size(), second.Features().size());
        for (size_t k = 0; k < plan.Features().size(); ++k)
            EXPECT_TRUE(SameBytes(plan.Features()[k], second.Features()[k])) << k;
        EXPECT_GE(plan.Features().size(), 5u);
        // A feature whose chunk lay outside 0 to ChunkCount - 1 would be missing from this sum.
        int32_t total = 0;
        for (int32_t chunk = 0; chunk < TerrainBorderPlan::ChunkCount; ++chunk)
            total += plan.FeatureCount(chunk);
        EXPECT_EQ(total, static_cast<int32_t>(plan.Features().size()));
        const TerrainBorderPlan::Placement at(&f, plan.ExtentM(), plan.MaxVantageDistanceM());
        for (size_t k = 0; k < plan.Features().size(); ++k)
        {
            const TerrainBorderFeature& b = plan.Features()[k];
            EXPECT_TRUE(TerrainBorderPlan::Fits(at, b)) << k;
            // Each feature is held against those before it in the list, which covers every pair
            // once and never compares a feature with itself.
            EXPECT_TRUE(TerrainBorderPlan::Clear(plan.Features().subspan(0, k), b)) << k;
            EXPECT_GT(TerrainBorderPlan::MapGap(f, b), 0.0) << k; // nothing overlaps the map
            EXPECT_EQ(b.Chunk, TerrainBorderPlan::ChunkOf(f, plan.ExtentM(), b.CentreX, b.CentreZ));
            // The second argument runs outward from the peak: 0 gives PeakY, 1 lies 0.03 above the
            // water, and 1.2 is already 0.4 below it, so the rim ends under the surface.
            EXPECT_DOUBLE_EQ(plan.FeatureHeight(static_cast<int32_t>(k), 0.0, 1.0), b.PeakY);
            EXPECT_NEAR(plan.FeatureHeight(static_cast<int32_t>(k), 1.0, 1.0), f.WaterSurfaceY() + 0.03, 1e-12);
            EXPECT_NEAR(plan.FeatureHeight(static_cast<int32_t>(k), 1.2, 1.0), f.WaterSurfaceY() - 0.4, 1e-12);
        }
    }
}

TEST(TerrainBorderPlan, TheSeedFollowsEveryCell)
{
    const auto scenario = LoadPacked("harbour-delta");
    const TerrainField f = TerrainField::Build(scenario.get());
    ScenarioDef changed = *scenario;
    // Flips the cell whatever it holds, so the two maps differ even if the packed scenario is
    // edited later.
    changed.Terrain[777] = changed.Terrain[777] == TerrainKind::Water ? TerrainKind::Ground : TerrainKind::Water;
    const TerrainField g = TerrainField::Build(&changed);
    EXPECT_NE(TerrainBorderPlan::ScenarioSeed(&f), TerrainBorderPlan::ScenarioSeed(&g));
    TerrainFieldSettings other;
    other.NoiseSeed += 1;
    const TerrainField h = TerrainField::Build(scenario.get(), &other);
    EXPECT_NE(TerrainBorderPlan::ScenarioSeed(&f), TerrainBorderPlan::ScenarioSeed(&h));
    EXPECT_NE(TerrainBorderPlan::ScenarioSeed(&f), 0u);
    EXPECT_THROW((void)TerrainBorderPlan::ScenarioSeed(nullptr), ArgumentError);
    EXPECT_THROW((void)TerrainBorderPlan::FarthestFromVantage(nullptr, TerrainBorderFeature()), ArgumentError);

    // FNV-1a folds the bytes least significant first.
    uint32_t h1 = 0x811C9DC5u;
    // 0x01020304 splits into 04, 03, 02, 01. Each byte is xored in before the multiplication, so
    // another byte order would give another hash.
    for (uint32_t byte : {0x04u, 0x03u, 0x02u, 0x01u})
        h1 = (h1 ^ byte) * 16777619u;
    EXPECT_EQ(TerrainBorderPlan::Fnv(0x811C9DC5u, 0x01020304u), h1);

    // A seed of 0 must give the same stream as 0x9E3779B9.
    TerrainBorderPlan::Rng zero(0), golden(0x9E3779B9u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(zero.Next(), golden.Next());
    TerrainBorderPlan::Rng r(5);
    for (int k = 0; k < 100; ++k)
    {
        const double u = r.Unit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

TEST(TerrainBorderPlan, RefusesShortOrNonFiniteDistances)
{
    const auto scenario = LoadPacked("tutorial-delta");
    const TerrainField f = TerrainField::Build(scenario.get());
    EXPECT_THROW((void)TerrainBorderPlan::Build(nullptr), ArgumentNullError);
    // NaN needs its own case because a plain "less than 64" is false for it, and infinity passes
    // such a test too.
    for (double bad : {63.9, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -100.0})
    {
        for (int which = 0; which < 2; ++which)
        {
            // Caught by hand because the message and the parameter name are checked, not just the
            // type.
            try
            {
                (void)TerrainBorderPlan::Build(&f, which == 0 ? bad : 256.0, which == 1 ? bad : 230.0);
                ADD_FAILURE() << bad;
            }
            catch (const ArgumentOutOfRangeError& e)
            {
                EXPECT_STREQ(e.what(), "at least 64 logical m");
                EXPECT_EQ(e.ParamName(), which == 0 ? "extentM" : "maxVantageDistanceM");
            }
        }
    }
    EXPECT_NO_THROW((void)TerrainBorderPlan::Build(&f, 64.0, 64.0));

    // A map at least 64 m wide and deep leaves no feature within a vantage distance of 64.
    ScenarioDef wide;
    wide.GridWidth = 130;
    wide.GridDepth = 130;
    wide.Terrain.assign(130 * 130, TerrainKind::Ground);
    const TerrainField big = TerrainField::Build(&wide);
    EXPECT_TRUE(TerrainBorderPlan::Build(&big, 256.0, 64.0).Features().empty());
}

TEST(TerrainBorderPlan, HeadlandsNeedACoastRunOfSixCells)
{
    struct Case
    {
        int32_t From, Length;
        bool Drawn;
    };
    const Case cases[] = {{10, 6, true}, {10, 5, false}, {0, 0, false}, {30, 40, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Length << " cells");
        const ScenarioDef s = Coast(80, 40, c.From, c.Length);
        const TerrainField f = TerrainField::Build(&s);
        const TerrainBorderPlan::Placement at(&f, 256.0, 230.0);
        // Both generators start from the same seed. If AddHeadlands takes no number from rng, the
        // next value of each is equal, so later draws do not shift when a side has no headland.
        TerrainBorderPlan::Rng rng(42), untouched(42);
        std::vector<TerrainBorderFeature> into;
        TerrainBorderPlan::AddHeadlands(at, 0, rng, into);
        if (!c.Drawn)
        {
            EXPECT_TRUE(into.empty());
            EXPECT_EQ(rng.Next(), untouched.Next()); // a side without a headland draws nothing
            continue;
        }
        ASSERT_EQ(into.size(), 1u);
        const TerrainBorderFeature& b = into[0];
        EXPECT_EQ(b.Kind, TerrainBorderKind::Headland);
        EXPECT_EQ(b.Chunk, 0);
        EXPECT_LT(b.CentreZ, 0.0);
        // Centred within the middle 70 % of the run.
        const double cell = f.CellSizeM();
        // For the run of 6 cells from cell 10 the bounds are 10 + 0.9 = 10.9 and 10 + 5.1 = 15.1
        // cells.
        EXPECT_GE(b.CentreX, cell * (c.From + 0.15 * c.Length) - 1e-9);
        EXPECT_LE(b.CentreX, cell * (c.From + 0.85 * c.Length) + 1e-9);
        // Its foot stays 9 to 12 m clear of the near edge.
        const double clearance = -b.CentreZ - b.Support(0.0, 1.0);
        // The centre has a negative z, so -CentreZ is its distance from the edge, and the support
        // along z is how far the foot reaches back. A centre at -20 with a support of 9 leaves 11.
        EXPECT_GE(clearance, 9.0 - 1e-9);
        EXPECT_LE(clearance, 12.0 + 1e-9);
    }

    // Of two equal runs the first along the side wins.
    ScenarioDef two = Coast(80, 40, 5, 8);
    for (int32_t x = 50; x < 58; ++x)
        two.Terrain[static_cast<size_t>(x + 80 * 2)] = TerrainKind::Ground;
    const TerrainField f = TerrainField::Build(&two);
    const TerrainBorderPlan::Placement at(&f, 256.0, 230.0);
    TerrainBorderPlan::Rng rng(42);
    std::vector<TerrainBorderFeature> into;
    TerrainBorderPlan::AddHeadlands(at, 0, rng, into);
    ASSERT_EQ(into.size(), 1u);
    // The first run covers cells 5 to 12 and so ends at 13 cells. A headland on the second, which
    // starts at cell 50, could not pass.
    EXPECT_LT(into[0].CentreX, 13 * f.CellSizeM());
}

TEST(TerrainBorderPlan, ChunksAndClearance)
{
    const auto scenario = LoadPacked("last-harbor");
    const TerrainField f = TerrainField::Build(scenario.get());
    const double e = 256.0, w = f.WidthM(), d = f.DepthM();
    // On the diagonals of the border rectangle: a z side.
    EXPECT_EQ(TerrainBorderPlan::ChunkOf(f, e, -e, -e), 0);
    EXPECT_EQ(TerrainBorderPlan::ChunkOf(f, e, w + e, d + e), 1);
    EXPECT_EQ(TerrainBorderPlan::ChunkOf(f, e, -e, d + e), 1);
    EXPECT_EQ(TerrainBorderPlan::ChunkOf(f, e, w + e, -e), 0);
    EXPECT_EQ(TerrainBorderPlan::ChunkOf(f, e, -100, d / 2), 2);
    EXPECT_EQ(TerrainBorderPlan::ChunkOf(f, e, w + 100, d / 2), 3);

    TerrainBorderFeature a(TerrainBorderKind::Island, 100, 100, 1, 0, 10, 5, 1, 1, 0, 0, 0, 0, 1);
    TerrainBorderFeature b = a;
    // Two features need the sum of their supports along the line between them plus 5 %. The cases
    // below sit 0.01 on either side of that distance.
    const double needed = 1.05 * (a.Support(1, 0) + b.Support(1, 0));
    b.CentreX = a.CentreX + needed - 0.01;
    const TerrainBorderFeature placed[] = {a};
    EXPECT_FALSE(TerrainBorderPlan::Clear(placed, b));
    b.CentreX = a.CentreX + needed + 0.01;
    EXPECT_TRUE(TerrainBorderPlan::Clear(placed, b));
    // Here the centres coincide, so there is no direction between them, and the answer must still
    // be a refusal.
    EXPECT_FALSE(TerrainBorderPlan::Clear(placed, a));
    EXPECT_TRUE(TerrainBorderPlan::Clear({}, a));

    // The support bounds the outline with its foot in every direction.
    for (int k = 0; k < 64; ++k)
    {
        // 64 steps of 0.1 reach 6.3, just past a full turn of about 6.283.
        const double theta = k * 0.1;
        double x, z;
        a.FootPoint(theta, x, z);
        const double dx = x - a.CentreX, dz = z - a.CentreZ;
        const double len = std::sqrt(dx * dx + dz * dz);
        EXPECT_LE(len, a.Support(dx / len, dz / len) + 1e-9);
        EXPECT_LE(len, a.Reach() + 1e-9);
    }
    // Arguments such as 5 and -1 raise no error: they still give 16 angles and five rings.
    EXPECT_EQ(TerrainBorderPlan::Angles(0), 32);
    EXPECT_EQ(TerrainBorderPlan::Angles(5), 16);
    EXPECT_EQ(TerrainBorderPlan::LandRings(-1).size(), 5u);
    EXPECT_EQ(TerrainBorderPlan::LandRings(1), (std::vector<double>{0.6, 1.0}));
}

} // namespace
} // namespace Duskvane::Presentation
