/*
 * Pins down the integer arithmetic, conversion, hashing and text of two pairs of 32-bit numbers, a
 * point in millimetres and a grid cell. The static asserts keep the two types apart at compile
 * time; the tests then check values at run time. Expected results lean on the 32-bit limits, where
 * rounding, wrap-around and widening to 64 bits show.
 */
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <unordered_set>

using namespace Duskvane;

namespace
{

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();
constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();

// A point and a cell name different things: no comparison between them may compile.
static_assert(!std::equality_comparable_with<LogicalPoint, GridCell>);
static_assert(!std::convertible_to<LogicalPoint, GridCell>);
static_assert(!std::convertible_to<GridCell, LogicalPoint>);
static_assert(LogicalPoint::Zero == LogicalPoint(0, 0));
// Eight bytes hold just the two 32-bit components, so adding a field or a virtual method to either
// type stops the build here.
static_assert(sizeof(LogicalPoint) == 8 && sizeof(GridCell) == 8);

} // namespace

TEST(LogicalPoint, TryFromMetersRoundsHalvesAwayFromZero)
{
    struct Case
    {
        double X, Z;
        LogicalPoint Expected;
    };
    // 1.0005 m is 1000.5 mm and becomes 1001, and -0.5 mm becomes -1; rounding halves to even
    // would give 1000 and 0.
    const Case cases[] = {
        {1.0005, -0.0005, {1001, -1}},
        {-1.0005, 0.0005, {-1001, 1}},
        {0.0004, -0.0004, {0, 0}},
        {1.5, 24.0, {1500, 24000}},
        {-2147483.648, 2147483.647, {Min32, Max32}},
    };
    for (const Case& c : cases)
    {
        // Starts away from zero so that the {0, 0} case fails if the call leaves its output
        // untouched.
        LogicalPoint point(9, 9);
        EXPECT_TRUE(LogicalPoint::TryFromMeters(c.X, c.Z, point)) << c.X << ", " << c.Z;
        EXPECT_EQ(c.Expected, point) << c.X << ", " << c.Z;
    }
}

TEST(LogicalPoint, TryFromMetersRefusesNonFiniteAndOutOfRangeLeavingZero)
{
    const std::pair<double, double> refused[] = {
        {Inf, 0.0},          {0.0, -Inf},  {NaN, 1.0},    {1.0, NaN},          {2147483.648, 0.0},
        {0.0, -2147483.649}, {1e300, 0.0}, {0.0, -1e300}, {2147483.6479, 0.0}, // rounds up past the 32-bit
                                                                               // range
    };
    for (const auto& [x, z] : refused)
    {
        // One bad coordinate must clear both: {NaN, 1.0} gives (0, 0), neither (0, 1000) nor the
        // old (5, 7).
        LogicalPoint point(5, 7);
        EXPECT_FALSE(LogicalPoint::TryFromMeters(x, z, point)) << x << ", " << z;
        EXPECT_EQ(LogicalPoint::Zero, point) << x << ", " << z;
    }
}

TEST(LogicalPoint, MetersAreMillimetresOverAThousand)
{
    const LogicalPoint point(1500, -20);
    EXPECT_DOUBLE_EQ(1.5, point.XMeters());
    EXPECT_DOUBLE_EQ(-0.02, point.ZMeters());
}

// The largest case sums two squares of 2000000000, giving 8000000000000000000, still under the
// signed 64-bit limit of about 9.22e18.
TEST(LogicalPoint, DistanceSquaredIsSixtyFourBit)
{
    EXPECT_EQ(25000000, LogicalPoint(0, 0).DistanceSquared(LogicalPoint(3000, 4000)));
    EXPECT_EQ(3600000000LL, LogicalPoint(-30000, 0).DistanceSquared(LogicalPoint(30000, 0)));
    // Differences that do not fit 32 bits themselves.
    EXPECT_EQ(8000000000000000000LL,
              LogicalPoint(-1000000000, -1000000000).DistanceSquared(LogicalPoint(1000000000, 1000000000)));
    EXPECT_EQ(LogicalPoint(7, -3).DistanceSquared(LogicalPoint(-2, 11)),
              LogicalPoint(-2, 11).DistanceSquared(LogicalPoint(7, -3)));
}

TEST(LogicalPoint, SumAndDifferenceWrapAround)
{
    EXPECT_EQ(LogicalPoint(4, -6), LogicalPoint(1, -2) + LogicalPoint(3, -4));
    EXPECT_EQ(LogicalPoint(-2, 2), LogicalPoint(1, -2) - LogicalPoint(3, -4));
    // Each component wraps on its own: Max32 + 1 becomes Min32 while Min32 - 1 becomes Max32.
    EXPECT_EQ(LogicalPoint(Min32, Max32), LogicalPoint(Max32, Min32) + LogicalPoint(1, -1));
    EXPECT_EQ(LogicalPoint(Max32, Min32), LogicalPoint(Min32, Max32) - LogicalPoint(1, -1));
    // Max32 doubled is 2^32 - 2, which reads as -2 in 32 bits; Min32 doubled is -2^32, which
    // leaves 0.
    EXPECT_EQ(LogicalPoint(-2, 0), LogicalPoint(Max32, Min32) + LogicalPoint(Max32, Min32));
}

TEST(LogicalPoint, EqualityAndHashCode)
{
    const LogicalPoint a(1500, -20);
    const LogicalPoint b(1500, -20);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a != LogicalPoint(1500, -21));
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // 1500 * 397 is 595500, and XOR with -20 gives -595520.
    EXPECT_EQ((1500 * 397) ^ -20, a.GetHashCode());
    // X * 397 wraps in 32 bits.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(Max32) * 397u) ^ 5,
              LogicalPoint(Max32, 5).GetHashCode());
    // 397 is odd, so Min32 * 397 keeps only the top bit and the hash is Min32 again.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(Min32) * 397u),
              LogicalPoint(Min32, 0).GetHashCode());

    // Equals of an object of another type is false, even with the same components.
    EXPECT_FALSE(a.Equals(GridCell(1500, -20)));
    EXPECT_FALSE(GridCell(3, 7).Equals(LogicalPoint(3, 7)));
    EXPECT_FALSE(a.Equals(1500));

    // Needs std::hash to agree with ==: a and b collapse into one entry, so three inserts leave
    // two.
    std::unordered_set<LogicalPoint> points{a, b, LogicalPoint(0, 0)};
    EXPECT_EQ(2u, points.size());
}

TEST(LogicalPoint, ToStringInPlainDecimalMillimetres)
{
    EXPECT_EQ("(1500mm, -20mm)", LogicalPoint(1500, -20).ToString());
    EXPECT_EQ("(0mm, 0mm)", LogicalPoint::Zero.ToString());
    EXPECT_EQ("(-2147483648mm, 2147483647mm)", LogicalPoint(Min32, Max32).ToString());
}

TEST(GridCell, EqualityHashCodeAndText)
{
    const GridCell cell(3, 7);
    EXPECT_TRUE(cell == GridCell(3, 7));
    EXPECT_TRUE(cell != GridCell(7, 3));
    EXPECT_TRUE(cell.Equals(GridCell(3, 7)));
    EXPECT_FALSE(cell.Equals(GridCell(3, 8)));
    // 3 * 397 is 1191, whose low three bits are all set, so XOR with 7 gives 1184.
    EXPECT_EQ((3 * 397) ^ 7, cell.GetHashCode());
    EXPECT_EQ(GridCell(-1, Max32).GetHashCode(), GridCell(-1, Max32).GetHashCode());
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(Max32) * 397u) ^ -1,
              GridCell(Max32, -1).GetHashCode());

    EXPECT_EQ("[3,7]", cell.ToString());
    EXPECT_EQ("[-1,-20]", GridCell(-1, -20).ToString());
    EXPECT_EQ("[0,0]", GridCell().ToString());
}
