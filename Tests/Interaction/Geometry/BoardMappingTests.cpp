/*
 * Checks the conversion between points on the table, whole millimetres on the map and positions in
 * the world. A BoardMapping takes a shared layout and a map size, derives one scale per axis and
 * uses them in both directions. Going to the map it rounds to millimetres and reports separately
 * whether the point lies on the map; the world versions first pass through a TableFrame supplied
 * with each call.
 */
#include "Interaction/ErrorExpectations.h"
#include "Interaction/Geometry/BoardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Each call makes a new layout; the mapping receives it as a shared pointer, so the temporary can
// be passed straight in.
std::shared_ptr<BoardLayout> StandardBoard()
{
    return std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
}

} // namespace

TEST(BoardMapping, ConstructorRefusesMissingLayoutAndEmptyMaps)
{
    ExpectError<ArgumentNullError>([] { BoardMapping(nullptr, 24000, 16000); }, "Value cannot be null.",
                                   "layout");
    // The map size must be above zero on both axes, since the scales divide by it.
    ExpectError<ArgumentOutOfRangeError>([] { BoardMapping(StandardBoard(), 0, 16000); },
                                         "logical map size must be positive", "logicalWidthMm");
    ExpectError<ArgumentOutOfRangeError>([] { BoardMapping(StandardBoard(), 24000, -1); },
                                         "logical map size must be positive", "logicalWidthMm");
}

TEST(BoardMapping, MapsTheStandardBoardOntoTheMap)
{
    const BoardMapping mapping(StandardBoard(), 24000, 16000);
    // 0.6 m of board over 24 m of map gives 0.025, and 0.4 m over 16 m gives the same, which makes
    // the scale uniform.
    EXPECT_DOUBLE_EQ(0.025, mapping.MetersPerLogicalMeterU());
    EXPECT_DOUBLE_EQ(0.025, mapping.MetersPerLogicalMeterV());
    EXPECT_TRUE(mapping.IsUniformScale());
    EXPECT_DOUBLE_EQ(0.025, mapping.MetersPerLogicalMeter());

    LogicalPoint point;
    EXPECT_TRUE(mapping.TryTableToSim(TablePoint(0.35, 0.29), point));
    EXPECT_EQ(LogicalPoint(12000, 8000), point);
    // The far corner belongs to the map: both edges are inclusive.
    EXPECT_TRUE(mapping.TryTableToSim(TablePoint(0.65, 0.49), point));
    EXPECT_EQ(LogicalPoint(24000, 16000), point);
    EXPECT_TRUE(mapping.TryTableToSim(TablePoint(0.05, 0.09), point));
    EXPECT_EQ(LogicalPoint(0, 0), point);

    // Starts as true so that the check proves the call writes false.
    bool inside = true;
    // (0.651 - 0.05) / 0.025 = 24.04 m, which is 40 mm past the edge.
    mapping.TableToSim(0.651, 0.29, point, inside);
    EXPECT_FALSE(inside);
    EXPECT_EQ(LogicalPoint(24040, 8000), point) << "off the map the point is still computed";
    double x = 0;
    double z = 0;
    mapping.TableToSimMeters(0.651, 0.29, x, z);
    EXPECT_NEAR(24.04, x, 1e-12);
    EXPECT_NEAR(8.0, z, 1e-12);

    // Where no point can be computed the output is reset to the origin, which is itself a valid
    // map point, so callers must look at the flag.
    mapping.TableToSim(NaN, 0.29, point, inside);
    EXPECT_FALSE(inside);
    EXPECT_EQ(LogicalPoint(0, 0), point);
    mapping.TableToSim(1e12, 0.29, point, inside);
    EXPECT_FALSE(inside);
    EXPECT_EQ(LogicalPoint(0, 0), point) << "beyond 32 bits of millimetres";
}

// Maps that are not whole metres, and sides of different scales: millimetres are divided into
// metres in floating point.
TEST(BoardMapping, PartialMetreMapsScaleExactly)
{
    const BoardMapping mapping(StandardBoard(), 24500, 16250);
    // Dividing whole millimetres by 1000 as integers would give 24 m and a scale of 0.025 instead
    // of about 0.02449.
    EXPECT_DOUBLE_EQ(0.6 / 24.5, mapping.MetersPerLogicalMeterU());
    EXPECT_DOUBLE_EQ(0.4 / 16.25, mapping.MetersPerLogicalMeterV());
    EXPECT_FALSE(mapping.IsUniformScale());
    // When the axes differ, the single scale is the mean of the two.
    EXPECT_DOUBLE_EQ((0.6 / 24.5 + 0.4 / 16.25) / 2.0, mapping.MetersPerLogicalMeter());
    LogicalPoint point;
    EXPECT_TRUE(mapping.TryTableToSim(TablePoint(0.65, 0.49), point));
    EXPECT_EQ(LogicalPoint(24500, 16250), point);
    const TablePoint corner = mapping.SimToTable(LogicalPoint(24500, 16250));
    EXPECT_NEAR(0.65, corner.U, 1e-12);
    EXPECT_NEAR(0.49, corner.V, 1e-12);
    const TablePoint half = mapping.SimToTable(LogicalPoint(1250, 0));
    EXPECT_NEAR(0.05 + 0.6 * 1.25 / 24.5, half.U, 1e-15);
}

TEST(BoardMapping, LogicalMillimetresRoundTripThroughTheTable)
{
    const BoardMapping mapping(StandardBoard(), 24000, 16000);
    // The points include corners, single millimetres and places off the map on either side. One
    // millimetre is only 0.000025 m on the table, and rounding on the way back absorbs the
    // floating-point error, so the match is exact.
    for (const LogicalPoint p :
         {LogicalPoint(0, 0), LogicalPoint(1, 1), LogicalPoint(12345, 6789), LogicalPoint(23999, 15999),
          LogicalPoint(24000, 16000), LogicalPoint(-1, -7), LogicalPoint(30001, -16001)})
    {
        LogicalPoint back;
        bool inside = false;
        mapping.TableToSim(mapping.SimToTable(p).U, mapping.SimToTable(p).V, back, inside);
        EXPECT_EQ(p, back) << p.ToString();
        EXPECT_EQ(p.X >= 0 && p.X <= 24000 && p.Z >= 0 && p.Z <= 16000, inside) << p.ToString();
    }
}

TEST(BoardMapping, HalfMillimetresRoundAwayFromZero)
{
    // One table metre per logical metre from the origin: metres on the table are map metres.
    const BoardMapping mapping(std::make_shared<BoardLayout>(0.0, 0.0, 1.0, 1.0), 1000, 1000);
    struct Case
    {
        double U, V;
        LogicalPoint Expected;
    };
    // 2.5 mm must become 3, where rounding to even would give 2, and -2.5 mm must become -3, where
    // adding a half and flooring would give -2. The last row shows the same rule beyond both
    // edges.
    const Case cases[] = {
        {0.0025, 0.0005, {3, 1}},   {-0.0025, -0.0005, {-3, -1}},  {0.0125, 0.4995, {13, 500}},
        {0.00249, 0.00051, {2, 1}}, {-0.0015, 1.0005, {-2, 1001}},
    };
    for (const Case& c : cases)
    {
        LogicalPoint point;
        bool inside = false;
        mapping.TableToSim(c.U, c.V, point, inside);
        EXPECT_EQ(c.Expected, point) << c.U << ", " << c.V;
    }
}

TEST(BoardMapping, WorldConversionsGoThroughTheFrame)
{
    const BoardMapping mapping(StandardBoard(), 24000, 16000);
    const TableFrame frame(Vec3d(1, 0.75, 2), Vec3d::UnitX, Vec3d::UnitZ, Vec3d::UnitY);
    // The map's middle is (0.35, 0.29) on the table. Added to the frame's origin along X and Z,
    // with 0.02 m along the normal, it gives (1.35, 0.77, 2.29).
    const Vec3d world = mapping.SimToWorld(&frame, LogicalPoint(12000, 8000), 0.02);
    EXPECT_TRUE(world.ApproximatelyEquals(Vec3d(1.35, 0.77, 2.29), 1e-12)) << world.ToString();
    LogicalPoint point;
    bool inside = false;
    // Height above the table is ignored: a point 5 m higher maps to the same place.
    mapping.WorldToSim(&frame, world + Vec3d(0, 5, 0), point, inside);
    EXPECT_TRUE(inside);
    EXPECT_EQ(LogicalPoint(12000, 8000), point);
    ExpectError<ArgumentNullError>([&] { mapping.SimToWorld(nullptr, point, 0); }, "Value cannot be null.",
                                   "frame");
    ExpectError<ArgumentNullError>([&] { mapping.WorldToSim(nullptr, world, point, inside); },
                                   "Value cannot be null.", "frame");
}
