/*
 * Checks on the conversion from a logical map in metres to a physical board with its sea level and
 * terraces. ChartMetrics takes the map size, the board scale and two reference heights, and
 * everything else follows from these: board size, layer height and the top of each terrace.
 * ChartWalkable then combines such metrics with the field settings to find the highest terrace
 * that is still below the cliffs. The expected numbers come from a reference board at a scale of
 * 0.025, where the heights apply unchanged.
 */
#include "Presentation/Chart/Pure/ChartMetrics.h"

#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ChartFieldSettings.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartWalkable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Presentation::ChartFieldSettings;
using Presentation::ChartMetrics;
using Presentation::ChartWalkable;

// A 40 x 30 map of 1000 mm cells with the reference sea at 0.104 of the top.
ChartMetrics Map(double scale)
{
    // The sea level is passed as a height, not as a fraction, so the 0.104 is multiplied by the
    // top of 0.05 to give 0.0052.
    return ChartMetrics(40.0, 30.0, scale, ChartMetrics::DefaultSeaLevel01 * 0.05, 0.05);
}

TEST(ChartMetricsTest, TheReferenceBoardHasEightEqualTerraces)
{
    // A scale of 0.025 turns 40 m by 30 m into a board of 1 m by 0.75 m.
    const ChartMetrics m = Map(0.025);
    EXPECT_DOUBLE_EQ(1.0, m.BoardWidthM());
    EXPECT_DOUBLE_EQ(0.75, m.BoardDepthM());
    EXPECT_DOUBLE_EQ(1.0, m.ModelScale());
    EXPECT_NEAR(0.0052, m.SeaLevelM(), 1e-12);
    EXPECT_DOUBLE_EQ(0.05, m.MaxTerrainHeightM());
    // The height above the sea is split into eight layers: (0.05 - 0.0052) / 8 = 0.0056.
    EXPECT_NEAR(0.0056, m.LayerHeightM(), 1e-12);
    // The first entry is the sea and each later one adds a layer, so the top of band b is at index
    // b + 1.
    const double tops[] = {0.0052, 0.0108, 0.0164, 0.022, 0.0276, 0.0332, 0.0388, 0.0444, 0.05};
    for (int32_t band = -1; band <= 7; ++band)
    {
        EXPECT_NEAR(tops[band + 1], m.TerraceTopM(band), 1e-12) << band;
    }
    // Bands past either end clamp: anything above 7 gives the highest terrace, anything below -1
    // the sea.
    EXPECT_EQ(m.TerraceTopM(7), m.TerraceTopM(12));
    EXPECT_EQ(m.SeaLevelM(), m.TerraceTopM(-5));
    ChartFieldSettings settings;
    EXPECT_EQ(4, ChartWalkable::CeilingBand(&settings));
    // Band 4 is the fifth layer above the sea: 0.0052 + 5 * 0.0056 = 0.0332.
    EXPECT_NEAR(0.0332, ChartWalkable::CeilingM(&m, &settings), 1e-12);
    EXPECT_DOUBLE_EQ(40.0, m.BoardToLogical(1.0));
}

TEST(ChartMetricsTest, HeightsGrowWithTheBoardScale)
{
    const ChartMetrics m = Map(0.05);
    ChartFieldSettings settings;
    // Twice the reference scale doubles every height along with the board, while the sea level as
    // a fraction of the top stays at 0.104.
    EXPECT_DOUBLE_EQ(2.0, m.ModelScale());
    EXPECT_NEAR(0.0104, m.SeaLevelM(), 1e-12);
    EXPECT_NEAR(0.1, m.MaxTerrainHeightM(), 1e-12);
    EXPECT_NEAR(0.0664, ChartWalkable::CeilingM(&m, &settings), 1e-12);
    EXPECT_NEAR(0.104, m.SeaLevel01(), 1e-12);
}

TEST(ChartMetricsTest, BadSizesScalesAndHeightsAreRefusedInOrder)
{
    struct Case
    {
        double width, depth, scale, sea, top;
        const char* param;
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The second row has both a bad depth and a NaN scale and expects the size message, which
    // fixes the order of the checks. A bad depth is also reported under the name of the width. A
    // sea level equal to the top is refused, since it would leave layers of zero height.
    const Case cases[] = {
        {0.0, 30.0, 0.025, 0.0052, 0.05, "logicalWidthM", "logical size must be positive"},
        {40.0, -1.0, nan, 0.0052, 0.05, "logicalWidthM", "logical size must be positive"},
        {40.0, 30.0, 0.0, 0.0052, 0.05, "metersPerLogicalMeter", "must be a positive finite scale"},
        {40.0, 30.0, -0.025, 0.0052, 0.05, "metersPerLogicalMeter", "must be a positive finite scale"},
        {40.0, 30.0, nan, 0.0052, 0.05, "metersPerLogicalMeter", "must be a positive finite scale"},
        {40.0, 30.0, inf, 0.0052, 0.05, "metersPerLogicalMeter", "must be a positive finite scale"},
        {40.0, 30.0, 0.025, 0.05, 0.05, "defaultMaxTerrainHeightM",
         "need 0 <= sea level < max terrain height"},
        {40.0, 30.0, 0.025, -0.001, 0.05, "defaultMaxTerrainHeightM",
         "need 0 <= sea level < max terrain height"},
    };
    for (const Case& c : cases)
    {
        try
        {
            ChartMetrics(c.width, c.depth, c.scale, c.sea, c.top);
            ADD_FAILURE() << c.message;
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ(c.param, e.ParamName());
            EXPECT_EQ(std::string(c.message), e.what());
        }
    }
    // A sea level of zero is the lowest one accepted.
    const ChartMetrics dry(40.0, 30.0, 0.025, 0.0, 0.05);
    EXPECT_EQ(0.0, dry.SeaLevel01());
    EXPECT_THROW(ChartMetrics::For(nullptr, 0.025), ArgumentNullError);
    EXPECT_THROW(ChartWalkable::CeilingBand(nullptr), ArgumentNullError);
    ChartFieldSettings settings;
    EXPECT_THROW(ChartWalkable::CeilingM(nullptr, &settings), ArgumentNullError);
}

TEST(ChartMetricsTest, TheWalkableCeilingIsTheHighestBandBelowTheCliffLevel)
{
    const ChartMetrics m = Map(0.025);
    ChartFieldSettings settings;
    settings.CliffLevel = 5.0005f;
    // Band 4 ends at level 5, just under 5.0005, while band 5 would reach 6.
    EXPECT_EQ(4, ChartWalkable::CeilingBand(&settings));
    settings.CliffLevel = 0.0005f;
    // Even band 0 ends at level 1, above this cliff level, so no terrace qualifies and the ceiling
    // falls back to the sea.
    EXPECT_EQ(Presentation::ChartHeightField::SeaBand, ChartWalkable::CeilingBand(&settings));
    EXPECT_EQ(m.SeaLevelM(), ChartWalkable::CeilingM(&m, &settings));
}

TEST(ChartMetricsTest, ForTakesTheFieldsMapAndSeaLevel)
{
    const std::vector<TerrainKind> terrain(6, TerrainKind::Ground);
    // Six cells of 1000 mm in a 3 x 2 grid make a map of 3 m by 2 m. Without settings the field
    // picks its own sea level, which is why the last check reads it back from the field.
    const Presentation::ChartHeightField field =
        Presentation::ChartHeightField::Build(terrain, 3, 2, 1000, nullptr);
    const ChartMetrics m = ChartMetrics::For(&field, 0.025);
    EXPECT_DOUBLE_EQ(3.0 * 0.025, m.BoardWidthM());
    EXPECT_DOUBLE_EQ(2.0 * 0.025, m.BoardDepthM());
    EXPECT_NEAR(field.SeaLevel01() * 0.05, m.SeaLevelM(), 1e-15);
}

} // namespace
} // namespace Duskvane::Tests
