/*
 * Checks rectangles on the table plane and regions made of up to three of them. Rectangles store
 * their bounds as given, even inverted or NaN, so the tests pin down what containment, union and
 * text do with such values. Regions build on that: With returns a larger copy, and the queries
 * combine the rectangles in use. The count passed to the region constructor is kept unchecked,
 * which is why counts of 7 and -2 get a test of their own.
 */
#include "Interaction/ErrorExpectations.h"
#include "Interaction/Geometry/TableRect.h"
#include "Interaction/Geometry/TableRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Three unit squares with gaps between them: B lies one unit to the right of A, and C one unit
// further along v. Their common bounds therefore include points that belong to none of them.
const TableRect A{0.0, 0.0, 1.0, 1.0};
const TableRect B{2.0, 0.0, 3.0, 1.0};
const TableRect C{0.0, 2.0, 1.0, 3.0};

// NaN compares unequal to itself, so a rectangle with NaN bounds fails here even against itself.
// Such bounds are tested with std::isnan instead.
void ExpectRect(const TableRect& expected, const TableRect& actual)
{
    EXPECT_DOUBLE_EQ(expected.MinU, actual.MinU);
    EXPECT_DOUBLE_EQ(expected.MinV, actual.MinV);
    EXPECT_DOUBLE_EQ(expected.MaxU, actual.MaxU);
    EXPECT_DOUBLE_EQ(expected.MaxV, actual.MaxV);
}

} // namespace

TEST(TableRect, ContainsEveryEdgeButNeverNaN)
{
    const TableRect rect(0.1, 0.2, 0.5, 0.6);
    // The first four points lie on one edge each and the last two on opposite corners, so a strict
    // comparison on any side would fail.
    for (const TablePoint p : {TablePoint(0.1, 0.4), TablePoint(0.5, 0.4), TablePoint(0.3, 0.2),
                               TablePoint(0.3, 0.6), TablePoint(0.1, 0.2), TablePoint(0.5, 0.6)})
    {
        EXPECT_TRUE(rect.Contains(p)) << p.ToString();
    }
    EXPECT_FALSE(rect.Contains(TablePoint(0.5000001, 0.4)));
    EXPECT_FALSE(rect.Contains(TablePoint(NaN, 0.4)));
    // Huge finite coordinates are inside, but NaN fails each comparison and stays outside even
    // without limits.
    EXPECT_TRUE(TableRect::Unbounded.Contains(TablePoint(-1e300, 1e300)));
    EXPECT_FALSE(TableRect::Unbounded.Contains(TablePoint(0.0, NaN)));
}

TEST(TableRect, StoresAsGivenAndUnionKeepsNaN)
{
    // The bounds are not swapped into order: the sizes come out as 0 - 1 = -1 and 0.5 - 1 = -0.5,
    // and no point can have u >= 1 and u <= 0 at once.
    const TableRect inverted(1.0, 1.0, 0.0, 0.5);
    EXPECT_DOUBLE_EQ(-1.0, inverted.SizeU());
    EXPECT_DOUBLE_EQ(-0.5, inverted.SizeV());
    EXPECT_FALSE(inverted.Contains(TablePoint(0.5, 0.75)));
    // FromMinSize adds the sizes to the minimum corner: 0.1 + 0.3 = 0.4 and 0.2 + 0.5 = 0.7.
    ExpectRect({0.1, 0.2, 0.4, 0.7}, TableRect::FromMinSize(0.1, 0.2, 0.3, 0.5));
    ExpectRect({-0.1, 0.1, 1.1, 1.1}, TableRect(0.0, 0.2, 1.0, 1.0).Expanded(0.1));

    // The NaN stays whichever side it comes from; the other coordinates unite normally.
    const TableRect withNaN(NaN, 0.0, 1.0, 1.0);
    // Both argument orders are needed, because a plain less-than minimum keeps or loses a NaN
    // depending on which side it stands.
    for (const TableRect& u : {TableRect::Union(withNaN, B), TableRect::Union(B, withNaN)})
    {
        EXPECT_TRUE(std::isnan(u.MinU));
        EXPECT_DOUBLE_EQ(0.0, u.MinV);
        EXPECT_DOUBLE_EQ(3.0, u.MaxU);
        EXPECT_DOUBLE_EQ(1.0, u.MaxV);
    }
    EXPECT_TRUE(TableRect::Unbounded.IsUnbounded());
    // Very large finite bounds do not count as unbounded.
    EXPECT_FALSE(TableRect(-1e308, -1e308, 1e308, 1e308).IsUnbounded());
    EXPECT_EQ("[u 0.05..0.65, v 0.01..0.08]", TableRect(0.05, 0.01, 0.65, 0.08).ToString());
    // Texts carry at most four decimals and drop trailing zeros.
    EXPECT_EQ("[u 0.1235..1, v -0.5..0]", TableRect(0.12345, -0.5, 1.0, 0.0).ToString());
}

TEST(TableRegion, EmptyRegionHoldsNothing)
{
    const TableRegion empty;
    EXPECT_EQ(0, empty.Count());
    EXPECT_FALSE(empty.Contains(TablePoint(0.5, 0.5)));
    // An empty region answers with NaN bounds, since a zero rectangle would look like a real one
    // at the origin.
    const TableRect bounds = empty.Bounds();
    EXPECT_TRUE(std::isnan(bounds.MinU) && std::isnan(bounds.MinV) && std::isnan(bounds.MaxU) &&
                std::isnan(bounds.MaxV));
    EXPECT_EQ("{}", empty.ToString());
    ExpectError<ArgumentOutOfRangeError>([&] { empty.Get(0); },
                                         "Specified argument was out of the range of valid values.", "index");
}

TEST(TableRegion, AppendsUpToThreeRectanglesAndRefusesAFourth)
{
    const TableRegion one(A);
    const TableRegion three = one.With(B).With(C);
    EXPECT_EQ(1, one.Count()) << "With leaves the receiver unchanged";
    EXPECT_EQ(3, three.Count());
    ExpectRect(C, three.Get(2));
    // (3, 1) is the far corner of B and (0.5, 2) lies on the near edge of C, so edges count in
    // regions too. (1.5, 0.5) falls into the gap between A and B although the bounds cover it.
    EXPECT_TRUE(three.Contains(TablePoint(3.0, 1.0)));
    EXPECT_TRUE(three.Contains(TablePoint(0.5, 2.0)));
    EXPECT_FALSE(three.Contains(TablePoint(1.5, 0.5)));
    ExpectRect({0.0, 0.0, 3.0, 3.0}, three.Bounds());
    EXPECT_EQ("{[u 0..1, v 0..1] | [u 2..3, v 0..1] | [u 0..1, v 2..3]}", three.ToString());

    ExpectError<InvalidOperationError>([&] { three.With(A); }, "a TableRegion holds at most 3 rectangles");
    ExpectError<ArgumentOutOfRangeError>([&] { three.Get(3); },
                                         "Specified argument was out of the range of valid values.", "index");
    ExpectError<ArgumentOutOfRangeError>([&] { three.Get(-1); },
                                         "Specified argument was out of the range of valid values.", "index");

    const TableRegion grown = one.With(B).Expanded(0.5);
    EXPECT_EQ(2, grown.Count());
    // Each side of B moves out by 0.5: u 2..3 becomes 1.5..3.5 and v 0..1 becomes -0.5..1.5.
    ExpectRect({1.5, -0.5, 3.5, 1.5}, grown.Get(1));
    EXPECT_TRUE(grown.Equals(TableRegion(2, A.Expanded(0.5), B.Expanded(0.5), TableRect())));
}

// A region built with a count outside 0..3 keeps that count but reads only its three slots:
// nothing past them is ever touched, and Get refuses every index beyond the third.
TEST(TableRegion, StrayCountsNeverReadPastTheThreeSlots)
{
    const TableRegion tooMany(7, A, B, C);
    EXPECT_EQ(7, tooMany.Count());
    // The point lies in C, so the third slot is still searched when the count is too large.
    EXPECT_TRUE(tooMany.Contains(TablePoint(0.5, 2.5)));
    EXPECT_FALSE(tooMany.Contains(TablePoint(5.0, 5.0)));
    ExpectRect({0.0, 0.0, 3.0, 3.0}, tooMany.Bounds());
    EXPECT_EQ(TableRegion(3, A, B, C).ToString(), tooMany.ToString());
    ExpectError<ArgumentOutOfRangeError>([&] { tooMany.Get(3); },
                                         "Specified argument was out of the range of valid values.", "index");
    // The count of 7 is already past the limit, so With refuses just as it does for a full region.
    EXPECT_THROW(tooMany.With(A), InvalidOperationError);
    const TableRegion expanded = tooMany.Expanded(1.0);
    EXPECT_EQ(7, expanded.Count());
    ExpectRect(C.Expanded(1.0), expanded.Get(2));

    // Reads treat a negative count like an empty region, even though three rectangles were passed
    // in. With differs: it throws here, whereas an empty region could grow.
    const TableRegion negative(-2, A, B, C);
    EXPECT_FALSE(negative.Contains(TablePoint(0.5, 0.5)));
    EXPECT_TRUE(std::isnan(negative.Bounds().MinU));
    EXPECT_EQ("{}", negative.ToString());
    EXPECT_THROW(negative.Get(0), ArgumentOutOfRangeError);
    EXPECT_THROW(negative.With(A), InvalidOperationError);
}

TEST(TableRegion, EqualityIsExactAndTheHashFollowsTheUsedRectangles)
{
    const TableRegion a = TableRegion(A).With(B);
    EXPECT_TRUE(a.Equals(TableRegion(A).With(B)));
    // The order of the rectangles is part of equality, although both regions cover the same
    // points.
    EXPECT_FALSE(a.Equals(TableRegion(B).With(A)));
    EXPECT_FALSE(a.Equals(TableRegion(A)));
    EXPECT_EQ(a.GetHashCode(), TableRegion(A).With(B).GetHashCode());
    EXPECT_NE(a.GetHashCode(), TableRegion(A).GetHashCode());
    const TableRegion withNaN(TableRect(NaN, 0, 1, 1));
    // Equality is therefore not reflexive for such a region, and a lookup based on Equals would
    // not find it again.
    EXPECT_FALSE(withNaN.Equals(withNaN)) << "exact comparison: NaN is never equal";
    EXPECT_EQ(TableRegion().GetHashCode(), 0);
    EXPECT_TRUE(TableRegion::Unbounded.Contains(TablePoint(1e9, -1e9)));
    EXPECT_EQ(1, TableRegion::Unbounded.Count());
}
