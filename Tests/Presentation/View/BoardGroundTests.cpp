/*
 * Exercises BoardGround, which answers height and fade queries from one of two sources. Built from
 * a chart it passes each query on to the ChartGround; built from a terrain field it converts board
 * metres to logical metres, samples the field and scales the height back. The tests compare both
 * with their source directly, then cover NaN input, swapped corners, oversized rectangles and
 * refused arguments.
 */
#include "Presentation/View/BoardGround.h"

#include "Contracts/Errors.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/ChartGround.h"
#include "Presentation/Terrain/TerrainSceneFixture.h"
#include "Support/SyntheticScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardGround;

// Board metres per logical metre: 4 logical metres become 0.1 m.
constexpr float K = 0.025f;

// Results are compared exactly, not within a tolerance, because forwarding must not add any
// arithmetic of its own.
TEST(BoardGroundTest, TheChartLookForwardsEveryQuery)
{
    const ScenarioDef s =
        Duskvane::Testing::Synthetic({"~~~..^^^##", "~~,..^^###", "~~,...^^##", "~~~,..^^^#"});
    auto field =
        std::make_shared<const Presentation::ChartHeightField>(Presentation::ChartAssets::BuildField(s));
    const Presentation::ChartMetrics metrics = Presentation::ChartMetrics::For(field.get(), K);
    const std::unique_ptr<Presentation::ChartSet> set =
        Presentation::ChartAssets::Generate("synthetic", field, metrics, 64, 0);
    const auto chart = std::make_shared<const Presentation::ChartGround>(set.get());
    const BoardGround g = BoardGround::FromChart(chart);
    EXPECT_EQ(g.WalkableCeiling(), chart->WalkableCeiling());
    EXPECT_EQ(g.FadeFloor(), chart->FadeFloor());
    EXPECT_EQ(g.Chart(), chart);
    for (const float x : {0.001f, 0.05f, 0.11f})
    {
        // Moves z along with x, so the samples are (0.001, 0.0201), (0.05, 0.025) and (0.11,
        // 0.031).
        const float z = 0.02f + x * 0.1f;
        EXPECT_EQ(g.Relief(x, z), chart->Relief(x, z));
        EXPECT_EQ(g.Unit(x, z), chart->Unit(x, z));
        EXPECT_EQ(g.Footprint(x, z, x + 0.02f, z + 0.01f), chart->Footprint(x, z, x + 0.02f, z + 0.01f));
        EXPECT_EQ(g.FadeWeight(x, z, 0.06f, 0.03f, 0.8f), chart->FadeWeight(x, z, 0.06f, 0.03f, 0.8f));
        EXPECT_EQ(g.FadedFootprint(x, z, x + 0.02f, z + 0.01f, 0.06f, 0.03f, 0.8f, 0.0f),
                  chart->FadedFootprint(x, z, x + 0.02f, z + 0.01f, 0.06f, 0.03f, 0.8f, 0.0f));
    }
    // Field belongs to the terrain look, so it is null here.
    EXPECT_EQ(g.Field(), nullptr);
    EXPECT_THROW(BoardGround::FromChart(nullptr), ArgumentError);
}

// Coordinates are written as logical metres times K: 3.3 becomes 0.0825 m on the board. In this
// look Surface, Relief and Unit all return the same height.
TEST(BoardGroundTest, TheTerrainLookSamplesTheFieldInLogicalMetres)
{
    const auto field = TerrainSceneTest::PackedField("harbour-delta");
    const BoardGround g = BoardGround::FromTerrain(field, K);
    EXPECT_FLOAT_EQ(g.WalkableCeiling(), static_cast<float>(field->MaxHeight() * K));
    EXPECT_FLOAT_EQ(g.FadeFloor(), static_cast<float>(field->GroundY() * K));
    const float x = 3.3f * K;
    const float z = 7.1f * K;
    // Divides the rounded floats by K in double instead of using 3.3 and 7.1 directly, so the
    // field is sampled where the query lands.
    const float surface = static_cast<float>(
        field->SurfaceHeightAt(x / static_cast<double>(K), z / static_cast<double>(K)) * K);
    EXPECT_FLOAT_EQ(g.Surface(x, z), surface);
    EXPECT_EQ(g.Relief(x, z), surface);
    EXPECT_EQ(g.Unit(x, z), surface);
    // A degenerate rectangle is its point; corners in any order give the same footprint.
    EXPECT_EQ(g.Footprint(x, z, x, z), surface);
    // The footprint is never lower than the surface at the two corners given, and passing those
    // corners in reverse must not change it.
    const float a = g.Footprint(1.0f * K, 2.0f * K, 9.0f * K, 6.0f * K);
    EXPECT_EQ(g.Footprint(9.0f * K, 6.0f * K, 1.0f * K, 2.0f * K), a);
    EXPECT_GE(a, g.Surface(1.0f * K, 2.0f * K));
    EXPECT_GE(a, g.Surface(9.0f * K, 6.0f * K));
    // A rectangle of far more than 4096 steps is still sampled (clamped), not skipped.
    EXPECT_GE(g.Footprint(-1e6f, 0.0f, 1e6f, 0.1f), g.Surface(0.0f, 0.05f));
    // NaN: the point query gives the fade floor, the footprint its first corner's point query.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(g.Surface(nan, 0.0f), g.FadeFloor());
    // With NaN the order of the corners does matter: the first corner is valid here and gives its
    // own height, while in the next call it is NaN and gives the fade floor.
    EXPECT_EQ(g.Footprint(x, z, nan, 0.0f), surface);
    EXPECT_EQ(g.Footprint(nan, z, x, z), g.FadeFloor());
    // No faded footprint in this look; the fade weight reaches 0 at 0.06 m.
    EXPECT_EQ(g.FadedFootprint(1.0f * K, 2.0f * K, 9.0f * K, 6.0f * K, 0.0f, 0.0f, 1.0f, -5.0f), a);
    // The last argument is the full weight: at 0.01 m it comes back unchanged as 0.5, at 0.06 m
    // nothing is left, and 0.045 m lies strictly between.
    EXPECT_EQ(g.FadeWeight(0.0f, 0.0f, 0.01f, 0.0f, 0.5f), 0.5f);
    EXPECT_EQ(g.FadeWeight(0.0f, 0.0f, 0.06f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(g.FadeWeight(0.0f, 0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    const float mid = g.FadeWeight(0.0f, 0.0f, 0.045f, 0.0f, 1.0f);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
}

// The scale must be both positive and finite. A test for k <= 0 would let infinity and NaN
// through, which is why both are in the list.
TEST(BoardGroundTest, FromTerrainRefusesANullFieldAndABadScale)
{
    EXPECT_THROW(BoardGround::FromTerrain(nullptr, K), ArgumentError);
    // A valid field, so only the scale can cause the exception.
    const auto field = TerrainSceneTest::MapField({"...", "..."});
    for (const float k :
         {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        // Caught by hand instead of with EXPECT_THROW so that the parameter name and message can
        // be checked as well.
        try
        {
            BoardGround::FromTerrain(field, k);
            FAIL() << k;
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ(e.ParamName(), "metersPerLogicalMeter");
            EXPECT_STREQ(e.what(), "must be a positive finite scale");
        }
    }
}

} // namespace
} // namespace Duskvane::Tests
