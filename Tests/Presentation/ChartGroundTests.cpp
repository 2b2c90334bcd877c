/*
 * Checks the height and fade queries of ChartGround on a generated three-terrace chart, and the
 * ChartTopIndex that finds the top triangle under a point. While the relief mesh can be read on
 * the CPU, the fade blends weights taken at the corners of the located triangle; once that copy is
 * released it follows plain distance. The ground tests share a fixture that generates a real chart
 * set, while the index tests feed hand-written vertex arrays straight to Build.
 */
#include "Presentation/ChartGround.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartMetrics.h"
#include "Presentation/ChartTopIndex.h"
#include "Presentation/PresentationMath.h"
#include "Support/SyntheticScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::ChartAssets;
using Presentation::ChartGround;
using Presentation::ChartHeightField;
using Presentation::ChartMetrics;
using Presentation::ChartSet;
using Presentation::ChartTopIndex;

// Board metres per map metre. Test points below are written as map metres times K.
constexpr double K = 0.025;

// Sample heights by column band: columns of 1 m cells at terrace bands 2, 6 and 5, the set
// generated at the reference scale.
std::unique_ptr<ChartSet> Terraces()
{
    const int32_t gw = 3, gd = 2;
    const int32_t sx = gw * 3 + 1, sz = gd * 3 + 1;
    std::vector<float> h(static_cast<size_t>(sx * sz));
    for (int32_t z = 0; z < sz; ++z)
        for (int32_t x = 0; x < sx; ++x)
            h[static_cast<size_t>(x + z * sx)] = x <= 3 ? 2.5f : (x <= 6 ? 6.5f : 5.5f);
    auto field = std::make_shared<const ChartHeightField>(
        gw, gd, 1.0, ChartAssets::FieldSettings().SeaLevel01, std::move(h),
        std::vector<TerrainKind>(static_cast<size_t>(gw * gd), TerrainKind::Ground));
    const ChartMetrics m = ChartMetrics::For(field.get(), K);
    return ChartAssets::Generate("terraces", field, m, 32, 0);
}

class ChartGroundTest : public RenderTest
{
protected:
    // GoogleTest constructs a new fixture object for each test, so a test that releases the mesh
    // copy does not disturb the others.
    std::unique_ptr<ChartSet> set = Terraces();
};

TEST_F(ChartGroundTest, UnitsAndFootprintsStopAtTheWalkableCeiling)
{
    const ChartGround g(set.get());
    const ChartMetrics& m = set->Metrics();
    // The ceiling is the top of band 4, which puts the columns of bands 5 and 6 above it and the
    // column of band 2 below.
    EXPECT_FLOAT_EQ(static_cast<float>(m.TerraceTopM(4)), g.WalkableCeiling());
    EXPECT_NEAR(0.0332, g.WalkableCeiling(), 1e-6);
    EXPECT_FLOAT_EQ(static_cast<float>(m.TerraceTopM(1)), g.FadeFloor());
    const float band2X = 0.2f * K, cliffX = 1.5f * K, band5X = 2.7f * K, z = 1.0f * K;
    EXPECT_FLOAT_EQ(static_cast<float>(m.TerraceTopM(2)), g.Unit(band2X, z));
    // Relief reports the true height of the cliff, while Unit at the same point is capped at the
    // ceiling.
    EXPECT_FLOAT_EQ(static_cast<float>(m.TerraceTopM(6)), g.Relief(cliffX, z));
    EXPECT_EQ(g.WalkableCeiling(), g.Unit(cliffX, z)) << "a cliff top";
    // The rectangle spans 2.5 m to 2.7 m in map x, wholly on band 5, so its maximum is capped too.
    EXPECT_EQ(g.WalkableCeiling(), g.Footprint(band5X - 0.005f, z, band5X, z + 0.005f));
    EXPECT_FLOAT_EQ(static_cast<float>(m.TerraceTopM(2)), g.Footprint(0.0f, 0.0f, band2X, z));
    EXPECT_THROW(ChartGround(nullptr), ArgumentNullError);
}

TEST_F(ChartGroundTest, TheFadeBlendsTheCornerWeightsOfTheTopTriangle)
{
    const ChartGround g(set.get());
    ASSERT_TRUE(g.FadeFollowsMesh());
    const float x = 0.2f * K, z = 0.5f * K;
    EXPECT_EQ(0.0f, g.FadeWeight(x, z, x, z, 0.0f));
    EXPECT_EQ(0.0f, g.FadeWeight(x, z, x, z, -1.0f));
    int32_t a, b, c;
    double wa, wb, wc;
    // Repeats the lookup by hand: corner numbers and their barycentric weights, from which the
    // expected blend is formed.
    ASSERT_TRUE(g.TopIndex()->Locate(x, z, a, b, c, wa, wb, wc));
    const double blend =
        wa * g.VertexWeight(a, x, z) + wb * g.VertexWeight(b, x, z) + wc * g.VertexWeight(c, x, z);
    // The blend is clamped to 0..1 before the strength of 0.6 is applied, so the result cannot
    // exceed 0.6.
    EXPECT_FLOAT_EQ(Presentation::PresentationMath::Clamp01(static_cast<float>(blend)) * 0.6f,
                    g.FadeWeight(x, z, x, z, 0.6f))
        << "the corners' weights, not the point's own";
    // Faded footprints only lower: no strength is the plain capped maximum; a floor above the
    // relief changes nothing.
    const float x1 = 2.0f * K;
    EXPECT_EQ(g.Footprint(0.0f, 0.0f, x1, z), g.FadedFootprint(0.0f, 0.0f, x1, z, x, z, 0.0f, 0.0f));
    // The last argument is the floor; 1.0 is far above the ceiling of about 0.033, so even full
    // strength lowers nothing.
    EXPECT_EQ(g.Footprint(0.0f, 0.0f, x1, z), g.FadedFootprint(0.0f, 0.0f, x1, z, x, z, 1.0f, 1.0f));
    EXPECT_LT(g.FadedFootprint(0.0f, 0.0f, 0.3f * K, z, x, z, 1.0f, 0.0f),
              g.Footprint(0.0f, 0.0f, 0.3f * K, z));
}

TEST_F(ChartGroundTest, WithoutAReadableReliefTheFadeFollowsTheDistance)
{
    // Released before the ground is constructed, so the constructor already finds no readable mesh
    // to index.
    set->Relief()->ReleaseCpuCopy();
    const ChartGround g(set.get());
    EXPECT_FALSE(g.FadeFollowsMesh());
    // At distance zero the weight is full and only the strength of 0.5 remains; 0.06 along x or
    // 0.07 along z is already out of reach.
    EXPECT_EQ(0.5f, g.FadeWeight(0.01f, 0.01f, 0.01f, 0.01f, 0.5f));
    EXPECT_EQ(0.0f, g.FadeWeight(0.0f, 0.0f, 0.06f, 0.0f, 1.0f));
    EXPECT_EQ(0.0f, g.FadeWeight(0.0f, 0.0f, 0.0f, 0.07f, 1.0f));
}

TEST(ChartTopIndexTest, BuildChecksItsArraysAndKeepsOnlyTrianglesWithPlanArea)
{
    // A unit square at height 0 with its corners in order around the edge; the two triangles below
    // share the diagonal from vertex 0 to vertex 2.
    const std::vector<float> quad{0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const std::vector<int32_t> two{0, 3, 2, 0, 2, 1};
    EXPECT_THROW(ChartTopIndex::Build(std::vector<float>{0, 0}, two, 1.0), ArgumentError);
    EXPECT_THROW(ChartTopIndex::Build(quad, std::vector<int32_t>{0, 1}, 1.0), ArgumentError);
    // Infinity and NaN are listed because both would pass a plain test for size <= 0.
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_THROW(ChartTopIndex::Build(quad, two, bad), ArgumentOutOfRangeError);
    try
    {
        // Index 4 is one past the last vertex. The try block is used instead of EXPECT_THROW
        // because the message and parameter name are checked as well, and ADD_FAILURE covers the
        // case where nothing is thrown.
        ChartTopIndex::Build(quad, std::vector<int32_t>{0, 1, 4}, 1.0);
        ADD_FAILURE();
    }
    catch (const ArgumentError& e)
    {
        EXPECT_EQ(std::string("triangle 0 indexes a missing vertex"), e.what());
        EXPECT_EQ("indices", e.ParamName());
    }
    // A wall only: no buckets, nothing found.
    const std::vector<float> wall{0, 0, 0, 1, 0, 0, 1, 1, 0};
    const ChartTopIndex walls = ChartTopIndex::Build(wall, std::vector<int32_t>{0, 1, 2}, 1.0);
    EXPECT_EQ(0, walls.TriangleCount());
    EXPECT_EQ(0, walls.BucketsX());
    int32_t a, b, c;
    double wa, wb, wc;
    EXPECT_FALSE(walls.Locate(0.5, 0.0, a, b, c, wa, wb, wc));
    EXPECT_EQ(-1, a);

    // A point on the shared diagonal: the first triangle of the bucket.
    const ChartTopIndex index = ChartTopIndex::Build(quad, two, 1.0);
    // Both triangles contain this point, so the order of the index list decides which one is
    // returned.
    ASSERT_TRUE(index.Locate(0.5, 0.5, a, b, c, wa, wb, wc));
    EXPECT_EQ((std::vector<int32_t>{0, 3, 2}), (std::vector<int32_t>{a, b, c}));
    EXPECT_NEAR(1.0, wa + wb + wc, 1e-12);
    EXPECT_TRUE(index.Locate(1.0 + 5e-10, 0.5, a, b, c, wa, wb, wc)) << "within the edge tolerance";
    // A point accepted just outside the edge gets a slightly negative weight, so callers must not
    // assume weights within 0..1.
    EXPECT_LT(std::min({wa, wb, wc}), 0.0);
    EXPECT_FALSE(index.Locate(1.01, 0.5, a, b, c, wa, wb, wc));
    EXPECT_FALSE(index.Locate(std::nan(""), 0.5, a, b, c, wa, wb, wc));
}

TEST(ChartTopIndexTest, TooManyBucketsDoubleTheBucketSize)
{
    const std::vector<float> wide{0, 0, 0, 2000, 0, 0, 2000, 0, 2000};
    // At size 1 the extent needs 2000 x 2000 = 4 million buckets; one doubling brings that down to
    // 1000 x 1000.
    const ChartTopIndex index = ChartTopIndex::Build(wide, std::vector<int32_t>{0, 1, 2}, 1.0);
    EXPECT_EQ(2.0, index.BucketSize());
    EXPECT_EQ(1000, index.BucketsX());
    EXPECT_EQ(1000, index.BucketsZ());
    // A huge extent stays finite instead of overflowing the count.
    const std::vector<float> huge{0, 0, 0, 3e38f, 0, 0, 3e38f, 0, 3e38f};
    // 3e38 / 1e-6 is about 3e44 buckets per axis, far more than an integer can hold, and
    // converting such a value is undefined in C++.
    const ChartTopIndex far = ChartTopIndex::Build(huge, std::vector<int32_t>{0, 1, 2}, 1e-6);
    // Widened to 64 bits so that the product in this check cannot overflow itself.
    EXPECT_LE(static_cast<int64_t>(far.BucketsX()) * far.BucketsZ(), ChartTopIndex::MaxBuckets);
}

} // namespace
} // namespace Duskvane::Tests
