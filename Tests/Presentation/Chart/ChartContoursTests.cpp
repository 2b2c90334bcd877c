/*
 * Checks on tracing level lines through a small sampled height grid, joining the pieces and
 * measuring distance to them. Trace turns a row-major field into directed segments, Chain links
 * segments whose edge keys match into polylines, and ContourSegmentIndex answers nearest-distance
 * queries over the same segment type. Crossing, PlaneGradient and EdgeKey are the per-edge and
 * per-triangle helpers, tested on their own with numbers small enough to work out by hand.
 */
#include "Presentation/Chart/Pure/ChartContours.h"

#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ContourSegmentIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::ChartContours;
using Presentation::ContourPolyline;
using Presentation::ContourSegment;
using Presentation::ContourSegmentIndex;

// A 5 x 5 grid with one raised sample in the middle.
std::vector<float> Peak()
{
    std::vector<float> f(25, 0.0f);
    // Index 12 is x + z * 5 with x = 2 and z = 2, so the raised sample is an interior one and its
    // contour can close without meeting the border.
    f[12] = 2.0f;
    return f;
}

TEST(ChartContoursTest, NothingIsTracedAtOrAboveTheHighestValue)
{
    // A flat field at exactly the level gives no line, because a sample counts as high only when
    // it is above the level.
    const std::vector<float> low(16, 1.0f);
    EXPECT_TRUE(ChartContours::Trace(low, 4, 4, 1.0).empty()) << "a plateau at the level counts as low";
    EXPECT_TRUE(ChartContours::Trace(low, 4, 4, 2.0).empty());
    std::vector<float> cell{0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(ChartContours::Trace(cell, 2, 2, 1.0).empty())
        << "the level must lie below the largest value";
    // Only sample 3, at (1, 1), is above 0.5. Two segments mean that both triangles contain it, so
    // the cell is split along the diagonal from sample 0 to sample 3. The other diagonal would
    // give a single segment.
    EXPECT_EQ(2u, ChartContours::Trace(cell, 2, 2, 0.5).size()) << "one per triangle of the cell";
}

TEST(ChartContoursTest, SegmentsKeepHigherGroundOnTheLeftAndChainIntoOneClosedLoop)
{
    const std::vector<float> f = Peak();
    // Six triangles meet at an interior sample under this split, so the loop around the peak is
    // made of six short segments.
    const std::vector<ContourSegment> segments = ChartContours::Trace(f, 5, 5, 1.0);
    ASSERT_FALSE(segments.empty());
    for (const ContourSegment& s : segments)
    {
        // The peak (2, 2) lies to the left of every segment's direction.
        const double cross = (s.X1 - s.X0) * (2.0 - s.Z0) - (s.Z1 - s.Z0) * (2.0 - s.X0);
        EXPECT_GT(cross, 0.0);
        EXPECT_NE(s.Key0, s.Key1);
    }
    const std::vector<ContourPolyline> lines = ChartContours::Chain(segments);
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(lines[0].Closed);
    // A closed loop has as many points as segments; the Closed flag alone carries the last link
    // back to the start.
    EXPECT_EQ(static_cast<int32_t>(segments.size()), lines[0].Count()) << "the first point is not repeated";
    EXPECT_FALSE(lines[0].X.front() == lines[0].X.back() && lines[0].Z.front() == lines[0].Z.back());
    EXPECT_TRUE(ChartContours::Chain({}).empty());
}

TEST(ChartContoursTest, ARidgeCutByTheBorderGivesOpenLinesFromBorderToBorder)
{
    // A ridge along column 2 of a 5 x 4 grid.
    std::vector<float> f(20, 0.0f);
    for (int32_t z = 0; z < 4; ++z)
        f[static_cast<size_t>(2 + z * 5)] = 2.0f;
    // The level is halfway between 0 and 2, so the two lines run at x = 1.5 and x = 2.5, one on
    // each flank of the ridge.
    const std::vector<ContourPolyline> lines = ChartContours::Chain(ChartContours::Trace(f, 5, 4, 1.0));
    ASSERT_EQ(2u, lines.size());
    for (const ContourPolyline& line : lines)
    {
        EXPECT_FALSE(line.Closed);
        EXPECT_TRUE(line.Z.front() == 0.0 || line.Z.front() == 3.0);
        EXPECT_TRUE(line.Z.back() == 0.0 || line.Z.back() == 3.0);
        // Different end rows show that the line crosses the whole grid, from z = 0 to z = 3 or
        // back, and does not return to the border it left.
        EXPECT_NE(line.Z.front(), line.Z.back());
    }
}

TEST(ChartContoursTest, ChainingFollowsTheFirstSegmentOfAStartKey)
{
    // Two segments start on edge key 1; the chain follows the earlier one and the later one
    // becomes a line of its own.
    const std::vector<ContourSegment> segments{{0, 0, 1, 0, 0, 1}, {1, 0, 2, 0, 1, 2}, {1, 0, 1, 1, 1, 3}};
    // Keys 0 to 1 and 1 to 2 join into three points ending at x = 2. The third segment, 1 to 3,
    // finds its start key already used up and stays a line of two points ending at z = 1.
    const std::vector<ContourPolyline> lines = ChartContours::Chain(segments);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(3, lines[0].Count());
    EXPECT_EQ(2.0, lines[0].X.back());
    EXPECT_EQ(2, lines[1].Count());
    EXPECT_EQ(1.0, lines[1].Z.back());
}

TEST(ChartContoursTest, CrossingsAgreeWhicheverWayAnEdgeIsNamed)
{
    // Two samples per row: 0 and 3 at z = 0, then 1 and 1 at z = 1.
    const std::vector<float> f{0.0f, 3.0f, 1.0f, 1.0f};
    double x0, z0, x1, z1;
    ChartContours::Crossing(f, 2, 0, 1, 1.0, x0, z0);
    ChartContours::Crossing(f, 2, 1, 0, 1.0, x1, z1);
    // Exact equality is intended. Two triangles sharing an edge may name its ends in opposite
    // order, and both must get the same point or the chained line would show a gap.
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(z0, z1);
    // Level 1 lies a third of the way from 0 to 3.
    EXPECT_NEAR(1.0 / 3.0, x0, 1e-15);
    ChartContours::Crossing(f, 2, 2, 3, 1.0, x0, z0);
    EXPECT_EQ(0.5, x0) << "equal ends cross at the middle";
    // Unclamped, the position would be 9 / 3 = 3, far outside the edge.
    ChartContours::Crossing(f, 2, 0, 1, 9.0, x0, z0);
    EXPECT_EQ(1.0, x0) << "clamped";
    double gx, gz;
    // Samples 0, 1 and 2 are the corners (0, 0), (1, 0) and (0, 1), so the slopes are 3 - 0 along
    // x and 1 - 0 along z.
    ChartContours::PlaneGradient(f, 2, 0, 1, 2, gx, gz);
    EXPECT_DOUBLE_EQ(3.0, gx);
    EXPECT_DOUBLE_EQ(1.0, gz);
    // A repeated corner spans no area and has no plane, so the gradient comes back as zero and not
    // as a division by zero.
    ChartContours::PlaneGradient(f, 2, 0, 0, 1, gx, gz);
    EXPECT_EQ(0.0, gx);
    EXPECT_EQ(0.0, gz);
    EXPECT_EQ(ChartContours::EdgeKey(7, 3, 100), ChartContours::EdgeKey(3, 7, 100));
    // The expected key is the smaller index times the sample count plus the larger one, 3 *
    // 1,000,000,000 + 7, which is beyond the 32-bit limit of 2,147,483,647.
    EXPECT_EQ(3'000'000'007LL, ChartContours::EdgeKey(3, 7, 1'000'000'000)) << "computed in 64 bits";
}

TEST(ChartContoursTest, AFieldTooSmallIsRefused)
{
    const std::vector<float> f(6, 0.0f);
    // The field has six samples. 1 x 6 and 6 x 1 match that number but have a side without any
    // cell, and 3 x 3 would need nine samples.
    for (const auto& [sx, sz] : {std::pair{1, 6}, std::pair{3, 3}, std::pair{6, 1}})
    {
        try
        {
            ChartContours::Trace(f, sx, sz, 0.5);
            ADD_FAILURE();
        }
        catch (const ArgumentError& e)
        {
            EXPECT_EQ("field", e.ParamName());
            EXPECT_EQ(std::string("field too small"), e.what());
        }
    }
    EXPECT_THROW(ContourSegmentIndex({}, 4, 4, 0.0), ArgumentOutOfRangeError);
}

TEST(ChartContoursTest, TheIndexAnswersTheNearestSegmentCappedAtTheSearchRadius)
{
    const ContourSegmentIndex empty({}, 10, 10, 1.0);
    // With no segments to measure, the search radius itself is the answer, so callers need no
    // special case for an empty index.
    EXPECT_EQ(0.85, empty.NearestDistance(3, 3, 0.85));
    // The first segment runs from (2, 2) to (6, 2); the second starts and ends at (8, 8).
    const std::vector<ContourSegment> segments{{2, 2, 6, 2, 1, 2}, {8, 8, 8, 8, 3, 4}};
    const ContourSegmentIndex index(segments, 10, 10, 1.0);
    EXPECT_EQ(2, index.SegmentCount());
    EXPECT_DOUBLE_EQ(0.5, index.NearestDistance(4, 2.5, 15));
    EXPECT_DOUBLE_EQ(1.0, index.NearestDistance(1, 2, 15)) << "beyond the end: the end point";
    EXPECT_DOUBLE_EQ(std::sqrt(2.0), index.NearestDistance(9, 9, 15)) << "a zero-length segment is a point";
    for (const double cap : {0.85, 2.2, 15.0})
    {
        // The nearest point to (4, 30) is (8, 8), about 22.4 away and so beyond even the largest
        // cap. The equality is exact, so a caller can compare the result with the cap to learn
        // that nothing was found.
        EXPECT_EQ(cap, index.NearestDistance(4, 30, cap)) << "exactly the cap";
    }
    // Far points outside the grid still search the nearest buckets.
    EXPECT_DOUBLE_EQ(3.0, index.NearestDistance(-1, 2, 15));
}

} // namespace
} // namespace Duskvane::Tests
