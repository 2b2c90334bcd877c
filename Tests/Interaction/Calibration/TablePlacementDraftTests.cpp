/*
 * Exercises a draft of a table area: how it takes shape, how it is edited and undone, and how it
 * becomes a calibration result. A draft starts either with BeginManual, which takes touched points
 * and works out the height from them, or with SetPlane, which fixes the height before corners or a
 * rectangle are placed. Both routes lead to four corners that MoveCorner and Rotate edit and
 * TryBuild passes to the solver. A refused call returns false and leaves its reason in Error(), so
 * the tests check the message as well as the geometry that must survive the refusal. Coordinates
 * are in metres with Y up, Right along +X and Forward along +Z, away from the player.
 */
#include "Interaction/Calibration/TablePlacementDraft.h"

#include "Interaction/Calibration/CalibrationTuning.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Absorbs rounding only. The geometric limits tested here are in centimetres, so a real error
// cannot hide inside it.
constexpr double Tol = 1e-9;
const Vec3d Right = Vec3d::UnitX;
const Vec3d Forward = Vec3d::UnitZ;

// Compares axis by axis, so the tolerance applies to each coordinate and not to the distance. A
// NaN coordinate fails, because EXPECT_NEAR needs a difference that compares as within the
// tolerance.
void ExpectNear(const Vec3d& expected, const Vec3d& actual, const std::string& what = {})
{
    EXPECT_NEAR(expected.X, actual.X, Tol) << what;
    EXPECT_NEAR(expected.Y, actual.Y, Tol) << what;
    EXPECT_NEAR(expected.Z, actual.Z, Tol) << what;
}

// The corners, back-left, back-right, front-left, front-right.
std::array<Vec3d, 4> Corners(const TablePlacementDraft& draft)
{
    // Needs a complete outline: GetCorner throws for an index at or past PointCount.
    return {draft.GetCorner(0), draft.GetCorner(1), draft.GetCorner(2), draft.GetCorner(3)};
}

void ExpectRectangle(const TablePlacementDraft& draft, double minX, double minZ, double maxX, double maxZ,
                     double y)
{
    // Stops before GetCorner can throw on a short outline. A fatal assertion leaves only this
    // helper, so the calling test carries on after the failure.
    ASSERT_EQ(4, draft.PointCount());
    // The back edge has the larger z, because Forward points away from the player. The expected
    // positions hold only for a rectangle aligned with the world axes.
    ExpectNear({minX, y, maxZ}, draft.GetCorner(0), "back-left");
    ExpectNear({maxX, y, maxZ}, draft.GetCorner(1), "back-right");
    ExpectNear({minX, y, minZ}, draft.GetCorner(2), "front-left");
    ExpectNear({maxX, y, minZ}, draft.GetCorner(3), "front-right");
}

// A plane at table height 0.75 facing +Z with the rectangle x 0..1, z 0..0.6.
TablePlacementDraft PlacedTable()
{
    TablePlacementDraft draft;
    // EXPECT is used because ASSERT can't appear in a function that returns a value. The two calls
    // leave two undo steps, which the undo tests count on.
    EXPECT_TRUE(draft.SetPlane({0.0, 0.75, 0.0}, Right, Forward));
    // The centre is given at 0.9, but the corners land at the plane's 0.75. Half of 1.0 and 0.6
    // around (0.5, 0.3) gives x 0..1 and z 0..0.6.
    EXPECT_TRUE(draft.SetRectangle({0.5, 0.9, 0.3}, 1.0, 0.6));
    return draft;
}

// --- Manual surface points ----------------------------------------------------------------------

TEST(TablePlacementDraftManualTest, FourTouchedCornersInAnyOrderGiveTheSameRectangle)
{
    // A 1.0 x 0.6 m area touched at heights within 2 cm of each other.
    const std::array<Vec3d, 4> touched = {Vec3d(0.0, 0.75, 0.6), Vec3d(1.0, 0.76, 0.6), Vec3d(0.0, 0.77, 0.0),
                                          Vec3d(1.0, 0.755, 0.0)};
    // With an even count the median is the mean of the two middle heights: 0.75, 0.755, 0.76, 0.77
    // gives 0.7575.
    const double median = (0.755 + 0.76) / 2.0;
    // Must start sorted: next_permutation stops after the last ordering, so a different start
    // would skip some of the 24.
    std::array<int, 4> order = {0, 1, 2, 3};
    int orders = 0;
    do
    {
        TablePlacementDraft draft;
        // Facing a little off the table's own axes: the back edge still decides Right.
        ASSERT_TRUE(draft.BeginManual(Vec3d(1.0, 0.3, 0.15), Vec3d(-0.1, -0.5, 1.0)));
        EXPECT_TRUE(draft.UsesSampledHeight());
        for (int i : order)
        {
            ASSERT_TRUE(draft.AddSurfaceCorner(touched[i])) << draft.Error();
        }
        EXPECT_EQ("", draft.Error());
        ExpectRectangle(draft, 0.0, 0.0, 1.0, 0.6, median);
        // The starting directions were tilted and turned, yet the result is exact, so the finished
        // outline replaces them with directions taken from its own back edge.
        ExpectNear(Right, draft.Right());
        ExpectNear(Forward, draft.Forward());
        EXPECT_NEAR(median, draft.Origin().Y, Tol);
        // The origin keeps the horizontal position of the first touch, whichever corner that was,
        // while its height follows the median of all touches.
        EXPECT_EQ(touched[order[0]].X, draft.Origin().X);
        EXPECT_TRUE(draft.HasPlane());
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(24, orders);
}

// Until the fourth point arrives, indices follow the order of touching and not the back-left to
// front-right order. Every new point moves all the earlier ones to the new median height.
TEST(TablePlacementDraftManualTest, FewerThanFourPointsAreLevelledInTouchOrder)
{
    TablePlacementDraft draft;
    ASSERT_TRUE(draft.BeginManual(Right, Forward));
    ASSERT_TRUE(draft.AddSurfaceCorner({0.0, 0.70, 0.0}));
    ASSERT_TRUE(draft.AddSurfaceCorner({0.5, 0.80, 0.0}));
    EXPECT_EQ(2, draft.PointCount());
    // Two points give the mean of 0.70 and 0.80, so both stored corners move to 0.75.
    ExpectNear({0.0, 0.75, 0.0}, draft.GetCorner(0));
    ExpectNear({0.5, 0.75, 0.0}, draft.GetCorner(1));
    ASSERT_TRUE(draft.AddSurfaceCorner({0.5, 0.71, 0.4}));
    ExpectNear({0.0, 0.71, 0.0}, draft.GetCorner(0)); // median of three
    EXPECT_NEAR(0.71, draft.Origin().Y, Tol);
    // The upper bound is the number of points placed, not four: with three points, index 3 already
    // throws.
    ExpectError<ArgumentOutOfRangeError>([&] { draft.GetCorner(3); },
                                         "Specified argument was out of the range of valid values.", "i");
    ExpectError<ArgumentOutOfRangeError>([&] { draft.GetCorner(-1); },
                                         "Specified argument was out of the range of valid values.", "i");
}

// Four points make an outline only if each one is an outer corner. A refusal must leave the three
// earlier points exactly as they were, so that the user can simply touch another place.
TEST(TablePlacementDraftManualTest, AFourthPointInsideOrOnAnEdgeIsRefused)
{
    const std::string outer =
        "Mark four OUTER corners of one clear area. This point is inside the others or on "
        "an edge; try another corner.";
    // The three corners form a triangle whose long side is z = 0.6x. At x 0.7 that side is at z
    // 0.42, so z 0.2 is inside; at x 0.5 it is at 0.3, so the second point lies right on it.
    for (const Vec3d& fourth : {Vec3d(0.7, 0.75, 0.2), Vec3d(0.5, 0.75, 0.3)})
    {
        TablePlacementDraft draft;
        ASSERT_TRUE(draft.BeginManual(Right, Forward));
        ASSERT_TRUE(draft.AddSurfaceCorner({0.0, 0.75, 0.0}));
        ASSERT_TRUE(draft.AddSurfaceCorner({1.0, 0.75, 0.0}));
        ASSERT_TRUE(draft.AddSurfaceCorner({1.0, 0.75, 0.6}));
        const std::array<Vec3d, 3> before = {draft.GetCorner(0), draft.GetCorner(1), draft.GetCorner(2)};
        EXPECT_FALSE(draft.AddSurfaceCorner(fourth)); // inside the triangle; on the diagonal
        EXPECT_EQ(outer, draft.Error());
        EXPECT_EQ(3, draft.PointCount());
        for (int i = 0; i < 3; ++i)
        {
            // Exact comparison on purpose: a refused point may not shift the stored ones even by
            // rounding.
            EXPECT_TRUE(before[i] == draft.GetCorner(i));
        }
        // A good corner after the refusal completes the outline and clears the old error text.
        ASSERT_TRUE(draft.AddSurfaceCorner({0.0, 0.75, 0.6}));
        EXPECT_EQ("", draft.Error());
    }
}

// The rectangle runs from the back edge to the shallower front corner, and its sides are as far
// apart as the slanting side edges allow over that depth.
TEST(TablePlacementDraftManualTest, ATrapezoidGivesTheLargestRectangleInsideIt)
{
    TablePlacementDraft draft;
    ASSERT_TRUE(draft.BeginManual(Right, Forward));
    // The far edge is 1 m wide, the near edge 0.6 m.
    for (const Vec3d& p :
         {Vec3d(0.0, 0.75, 0.6), Vec3d(1.0, 0.75, 0.6), Vec3d(0.2, 0.75, 0.0), Vec3d(0.8, 0.75, 0.0)})
    {
        ASSERT_TRUE(draft.AddSurfaceCorner(p)) << draft.Error();
    }
    // At the near edge only x 0.2..0.8 is left, so the narrower edge sets the width for the full
    // depth.
    ExpectRectangle(draft, 0.2, 0.0, 0.8, 0.6, 0.75);

    // With the near-left corner 5 cm deeper in, the rectangle reaches only that far, and is
    // as wide as the side edges allow at that depth.
    TablePlacementDraft uneven;
    ASSERT_TRUE(uneven.BeginManual(Right, Forward));
    for (const Vec3d& p :
         {Vec3d(0.0, 0.75, 0.6), Vec3d(1.0, 0.75, 0.6), Vec3d(0.2, 0.75, 0.05), Vec3d(0.8, 0.75, 0.0)})
    {
        ASSERT_TRUE(uneven.AddSurfaceCorner(p)) << uneven.Error();
    }
    // The right side edge runs from (1.0, 0.6) to (0.8, 0.0). At z 0.05 it has covered 0.55 of its
    // 0.6 depth, so x is 1.0 - 0.2 * 0.55 / 0.6, about 0.817.
    ExpectRectangle(uneven, 0.2, 0.05, 1.0 - 0.2 * 0.55 / 0.6, 0.6, 0.75);
}

// Distance is measured in the horizontal plane, so a height difference can't make two touches of
// the same spot count as separate corners.
TEST(TablePlacementDraftManualTest, PointsCloserThanFiveCentimetresHorizontallyAreRefused)
{
    TablePlacementDraft draft;
    ASSERT_TRUE(draft.BeginManual(Right, Forward));
    ASSERT_TRUE(draft.AddSurfaceCorner({0.0, 0.75, 0.0}));
    // In three dimensions this point is about 20 cm away, but only 4 cm horizontally, so it is
    // refused.
    EXPECT_FALSE(draft.AddSurfaceCorner({0.04, 0.95, 0.0})); // far only vertically
    EXPECT_EQ("Choose a different outer corner, at least 5 cm from the others.", draft.Error());
    EXPECT_FALSE(draft.AddSurfaceCorner({21.0, 0.75, 0.0})); // beyond the largest extent
    EXPECT_EQ(1, draft.PointCount());
    // The limit is inclusive: exactly 5 cm is accepted.
    EXPECT_TRUE(draft.AddSurfaceCorner({0.05, 0.75, 0.0}));
    // The horizontal position is usable here; the NaN height alone is enough for a refusal.
    EXPECT_FALSE(draft.AddSurfaceCorner({0.2, NaN, 0.3}));
    EXPECT_EQ("Point tracking is invalid. Move away and touch that corner again.", draft.Error());
}

// Uneven touches are accepted while marking and are refused only by TryBuild. The median hides the
// spread in the stored corners, so the check has to work from the raw touched heights.
TEST(TablePlacementDraftManualTest, TheHeightSpreadOfTheTouchesIsCheckedWhenBuilding)
{
    const auto build = [](double spread)
    {
        TablePlacementDraft draft;
        EXPECT_TRUE(draft.BeginManual(Right, Forward));
        EXPECT_TRUE(draft.AddSurfaceCorner({0.0, 0.75, 0.6}));
        // The lowest touch is 0.75 and this one is the highest, so the spread parameter is the
        // whole range: 0.82 - 0.75 fails at 7 cm, 0.81 - 0.75 passes at 6 cm.
        EXPECT_TRUE(draft.AddSurfaceCorner({1.0, 0.75 + spread, 0.6}));
        EXPECT_TRUE(draft.AddSurfaceCorner({0.0, 0.76, 0.0}));
        EXPECT_TRUE(draft.AddSurfaceCorner({1.0, 0.76, 0.0}));
        std::shared_ptr<CalibrationResult> result;
        const CalibrationTuning tuning;
        const bool built = draft.TryBuild(&tuning, Handedness::Right, 0.009, result);
        return std::make_pair(built, draft.Error());
    };
    const auto [spread7, error7] = build(0.07);
    EXPECT_FALSE(spread7);
    EXPECT_EQ(
        "Points are at different heights. Touch the same tabletop at every corner; Undo the last point or "
        "Start Over.",
        error7);
    const auto [spread6, error6] = build(0.06);
    EXPECT_TRUE(spread6) << error6;
    EXPECT_EQ("", error6);
}

// Points are accepted only between a successful BeginManual and the fourth point, and each way of
// breaking that has its own message.
TEST(TablePlacementDraftManualTest, RefusesOutsideManualModeAndAfterFourPoints)
{
    TablePlacementDraft draft;
    EXPECT_FALSE(draft.AddSurfaceCorner({0.0, 0.75, 0.0}));
    EXPECT_EQ("Choose Manual to mark four surface points.", draft.Error());
    // Once flattened to the horizontal, a vertical direction has no length left, so it can't say
    // where right is.
    EXPECT_FALSE(draft.BeginManual(Vec3d(0.0, 1.0, 0.0), Forward)); // right points straight up
    EXPECT_EQ("Face the tabletop and choose Manual again.", draft.Error());
    // With right along +Z, right cross up is -X, the opposite of the +X given as forward, so the
    // pair is mirrored.
    EXPECT_FALSE(draft.BeginManual(Forward, Right)); // the wrong way round
    EXPECT_FALSE(draft.BeginManual(Right, Vec3d(NaN, 0.0, 1.0)));
    EXPECT_EQ("Face the tabletop and choose Manual again.", draft.Error());
    ASSERT_TRUE(draft.BeginManual(Right, Forward));
    EXPECT_EQ("", draft.Error());
    for (const Vec3d& p :
         {Vec3d(0.0, 0.75, 0.6), Vec3d(1.0, 0.75, 0.6), Vec3d(0.0, 0.75, 0.0), Vec3d(1.0, 0.75, 0.0)})
    {
        ASSERT_TRUE(draft.AddSurfaceCorner(p));
    }
    EXPECT_FALSE(draft.AddSurfaceCorner({2.0, 0.75, 2.0}));
    EXPECT_EQ("All four points are set. Resize, Undo, or Start Over.", draft.Error());
    // AddCorner reports a full outline too, but with its own wording, because its callers drag
    // corners instead of touching them.
    EXPECT_FALSE(draft.AddCorner({2.0, 0.75, 2.0}));
    EXPECT_EQ("All four corners are set. Drag a corner, Undo, or Start again.", draft.Error());
}

// --- A known plane ------------------------------------------------------------------------------

TEST(TablePlacementDraftPlaneTest, SetsAPlaneAndARectangleOnIt)
{
    TablePlacementDraft draft;
    // A rectangle takes its height and directions from the plane, so SetPlane has to succeed
    // first.
    EXPECT_FALSE(draft.SetRectangle({0.5, 0.75, 0.3}, 1.0, 0.6));
    EXPECT_EQ("Set the table height first.", draft.Error());
    EXPECT_FALSE(draft.SetPlane({0.0, NaN, 0.0}, Right, Forward));
    EXPECT_EQ("Table position and direction must be finite. Try setting the table height again.",
              draft.Error());
    EXPECT_FALSE(draft.SetPlane({0.0, 0.75, 0.0}, Vec3d(0.0, -1.0, 0.0), Forward));
    EXPECT_EQ("Table directions must point right and away from you. Face the table and try again.",
              draft.Error());
    // Right is valid, but right cross up is +Z, so a forward of -Z points toward the player.
    EXPECT_FALSE(draft.SetPlane({0.0, 0.75, 0.0}, Right, -Forward));
    EXPECT_FALSE(draft.HasPlane());

    // The given forward is not square to right. It only has to agree roughly, because the stored
    // forward is computed from right, and the 0.3 leaves no trace.
    ASSERT_TRUE(draft.SetPlane({0.0, 0.75, 0.0}, Vec3d(2.0, 0.5, 0.0), Vec3d(0.3, 0.0, 1.0)));
    ExpectNear(Right, draft.Right()); // flattened and normalised; Forward = Right x up
    ExpectNear(Forward, draft.Forward());
    EXPECT_EQ(0, draft.PointCount());
    EXPECT_FALSE(draft.UsesSampledHeight());

    // 4.9 cm is just under the minimum that the last call of this test, at exactly 5 cm, meets.
    EXPECT_FALSE(draft.SetRectangle({0.5, 0.75, 0.3}, 0.049, 0.6));
    EXPECT_EQ("Choose a finite table area at least 5 cm wide and deep.", draft.Error());
    // The size has an upper limit as well: a depth of 20.5 m is refused.
    EXPECT_FALSE(draft.SetRectangle({0.5, 0.75, 0.3}, 1.0, 20.5));
    EXPECT_FALSE(draft.SetRectangle({NaN, 0.75, 0.3}, 1.0, 0.6));
    EXPECT_TRUE(draft.SetRectangle({0.5, 3.0, 0.3}, 1.0, 0.6)); // any height: the plane's is used
    ExpectRectangle(draft, 0.0, 0.0, 1.0, 0.6, 0.75);
    EXPECT_TRUE(draft.SetRectangle({0.5, 0.75, 0.3}, 0.05, 0.05));
}

// Here corners go in a fixed order: back-left, back-right, front-left, front-right. Each is
// checked against those already placed, so the message can name the corner that is wrong.
TEST(TablePlacementDraftPlaneTest, AddsCornersInOrderAndInsetsTheFourth)
{
    TablePlacementDraft draft;
    EXPECT_FALSE(draft.AddCorner({0.0, 0.75, 0.6}));
    EXPECT_EQ("Set the table height first.", draft.Error());
    ASSERT_TRUE(draft.SetPlane({0.0, 0.75, 0.0}, Right, Forward));
    EXPECT_FALSE(draft.AddCorner({NaN, 0.75, 0.6}));
    EXPECT_EQ("Corner position is invalid. Try that corner again.", draft.Error());
    ASSERT_TRUE(draft.AddCorner({0.0, 0.9, 0.6}));
    ExpectNear({0.0, 0.75, 0.6}, draft.GetCorner(0)); // projected onto the plane

    EXPECT_FALSE(draft.AddCorner({0.04, 0.75, 0.6}));
    EXPECT_EQ("Place back-right at least 5 cm from back-left.", draft.Error());
    // One metre away, so the distance rule is met; the refusal comes from the side it lies on.
    EXPECT_FALSE(draft.AddCorner({-1.0, 0.75, 0.6}));
    EXPECT_EQ("Back-right must be to the right of back-left. Undo if the first corner is wrong.",
              draft.Error());
    // A slanted back edge turns the directions.
    ASSERT_TRUE(draft.AddCorner({1.0, 0.75, 0.65}));
    // The edge vector (1.0, 0, 0.05) has length sqrt(1 + 0.0025), so the normalised z is 0.05 /
    // sqrt(1.0025).
    EXPECT_NEAR(0.05 / std::sqrt(1.0025), draft.Right().Z, Tol);
    EXPECT_NEAR(0.0, Vec3d::Dot(draft.Right(), draft.Forward()), Tol);

    TablePlacementDraft plain;
    ASSERT_TRUE(plain.SetPlane({0.0, 0.75, 0.0}, Right, Forward));
    ASSERT_TRUE(plain.AddCorner({0.0, 0.75, 0.6}));
    ASSERT_TRUE(plain.AddCorner({1.0, 0.75, 0.6}));
    // At z 0.56 this is only 4 cm in front of the back edge at 0.6.
    EXPECT_FALSE(plain.AddCorner({0.0, 0.75, 0.56}));
    EXPECT_EQ("Front corners must be nearer you than the back edge (at least 5 cm).", plain.Error());
    // Still left of back-right at x 1.0, but by only 4 cm.
    EXPECT_FALSE(plain.AddCorner({0.96, 0.75, 0.0}));
    EXPECT_EQ("Place front-left on the left side. Undo to correct a back corner.", plain.Error());
    ASSERT_TRUE(plain.AddCorner({0.1, 0.75, 0.0}));
    EXPECT_FALSE(plain.AddCorner({0.12, 0.75, 0.0}));
    EXPECT_EQ("The corners cross or are too close. Undo and place front-left, then front-right.",
              plain.Error());
    // The line from front-left (0.1, 0) to back-right (1.0, 0.6) is at z 0.267 when x is 0.5. A
    // point at 0.3 is behind it, inside the triangle of the other three corners, so the outline
    // would fold.
    EXPECT_FALSE(plain.AddCorner({0.5, 0.75, 0.3}));
    EXPECT_EQ("The corners fold inward. Undo the last corner and mark a clear rectangular area.",
              plain.Error());
    EXPECT_EQ(3, plain.PointCount());
    ASSERT_TRUE(plain.AddCorner({0.9, 0.75, 0.02}));
    // The shallower front corner (front-right) sets the depth; the left edge slants in to it.
    ExpectRectangle(plain, 0.1 * 0.58 / 0.6, 0.02, 0.9, 0.6, 0.75);
}

// The four points pass as outer corners, so this refusal comes later, when the rectangle is
// fitted. By then the draft has been worked on, and the earlier points, origin and directions must
// all come back.
TEST(TablePlacementDraftManualTest, AnOutlineThatHoldsNoClearRectangleIsRefusedAndRestored)
{
    // A sheared outline: the near edge lies wholly to the right of the far edge.
    TablePlacementDraft draft;
    ASSERT_TRUE(draft.BeginManual(Right, Forward));
    ASSERT_TRUE(draft.AddSurfaceCorner({0.0, 0.75, 0.6}));
    ASSERT_TRUE(draft.AddSurfaceCorner({1.0, 0.75, 0.6}));
    ASSERT_TRUE(draft.AddSurfaceCorner({1.2, 0.79, 0.0}));
    const std::array<Vec3d, 3> before = {draft.GetCorner(0), draft.GetCorner(1), draft.GetCorner(2)};
    const Vec3d origin = draft.Origin();
    // Over the full depth the left side can start no earlier than x 1.2 and the right side must
    // end by 1.0, so no width is left.
    EXPECT_FALSE(draft.AddSurfaceCorner({1.6, 0.70, 0.0}));
    EXPECT_EQ("No clear rectangle fits inside these corners. Undo or Start again with a wider area.",
              draft.Error());
    EXPECT_EQ(3, draft.PointCount());
    // Exact equality shows that the earlier state is back, not a recomputed one that is merely
    // close.
    EXPECT_TRUE(origin == draft.Origin());
    ExpectNear(Right, draft.Right());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(before[i] == draft.GetCorner(i)) << i;
    }
}

// --- Editing ------------------------------------------------------------------------------------

TEST(TablePlacementDraftEditTest, MovesACornerKeepingTheOppositeOneAndTheRectangle)
{
    TablePlacementDraft draft = PlacedTable();
    // Back-left must stay left of the fixed front-right corner at x 1.0; 1.03 would turn the
    // rectangle inside out.
    EXPECT_FALSE(draft.MoveCorner(0, {1.03, 0.75, 0.8})); // right of front-right's line
    EXPECT_EQ("Keep this corner on its own side, at least 5 cm from the opposite edges.", draft.Error());
    EXPECT_FALSE(draft.MoveCorner(0, {0.96, 0.75, 0.8})); // closer than 5 cm
    EXPECT_FALSE(draft.MoveCorner(4, {0.0, 0.75, 0.6}));
    EXPECT_EQ("Choose one of the four corner handles.", draft.Error());
    EXPECT_FALSE(draft.MoveCorner(1, {NaN, 0.75, 0.6}));
    EXPECT_EQ("Corner position is invalid. Release and try again.", draft.Error());
    // None of the refused moves may have changed a corner.
    ExpectRectangle(draft, 0.0, 0.0, 1.0, 0.6, 0.75);

    // Index i keeps corner 3 - i fixed, here front-right at (1.0, 0.0), and the other two corners
    // follow. The height 0.5 is ignored, since the corners stay on the plane.
    ASSERT_TRUE(draft.MoveCorner(0, {0.2, 0.5, 0.8}));
    ExpectRectangle(draft, 0.2, 0.0, 1.0, 0.8, 0.75);
    ASSERT_TRUE(draft.MoveCorner(3, {0.7, 0.75, 0.1}));
    ExpectRectangle(draft, 0.2, 0.1, 0.7, 0.8, 0.75);
    ASSERT_TRUE(draft.MoveCorner(1, {0.9, 0.75, 0.9})); // front-left fixed
    ExpectRectangle(draft, 0.2, 0.1, 0.9, 0.9, 0.75);
    ASSERT_TRUE(draft.MoveCorner(2, {0.0, 0.75, 0.0})); // back-right fixed
    ExpectRectangle(draft, 0.0, 0.0, 0.9, 0.9, 0.75);

    TablePlacementDraft empty;
    EXPECT_FALSE(empty.MoveCorner(0, {0.0, 0.75, 0.0}));
    EXPECT_EQ("Place all four corners before resizing.", empty.Error());
}

// One call turns the outline by at most 45 degrees either way, and the limit itself is allowed.
// Size, centre and height must stay the same.
TEST(TablePlacementDraftEditTest, RotatesClockwiseSeenFromAboveAboutTheCentre)
{
    TablePlacementDraft draft = PlacedTable();
    EXPECT_FALSE(draft.Rotate(45.1));
    EXPECT_EQ("Rotate in small steps of at most 45 degrees.", draft.Error());
    EXPECT_FALSE(draft.Rotate(NaN));
    EXPECT_FALSE(draft.Rotate(-45.1));
    ASSERT_TRUE(draft.Rotate(45.0));
    ASSERT_TRUE(draft.Rotate(-45.0));
    // Equal and opposite turns cancel, which would fail if the pivot were anything that moves with
    // the rotation.
    ExpectRectangle(draft, 0.0, 0.0, 1.0, 0.6, 0.75);

    ASSERT_TRUE(draft.Rotate(90.0 / 3.0));
    const double theta = 3.14159265358979323846 / 6.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // For 30 degrees right becomes about (0.866, 0, -0.5). The negative z is what makes a positive
    // angle clockwise seen from above.
    ExpectNear({c, 0.0, -s}, draft.Right()); // the right direction swings toward the player
    ExpectNear({s, 0.0, c}, draft.Forward());
    const std::array<Vec3d, 4> turned = Corners(draft);
    // Corners 0 and 3 are diagonal opposites, so their midpoint is the centre of the rectangle.
    ExpectNear({0.5, 0.75, 0.3}, (turned[0] + turned[3]) / 2.0, "centre");
    EXPECT_NEAR(1.0, Vec3d::Distance(turned[0], turned[1]), Tol);
    EXPECT_NEAR(0.6, Vec3d::Distance(turned[0], turned[2]), Tol);
    EXPECT_NEAR(0.0, Vec3d::Dot(turned[1] - turned[0], draft.Forward()), Tol);

    TablePlacementDraft empty;
    EXPECT_FALSE(empty.Rotate(5.0));
    EXPECT_EQ("Place all four corners before rotating.", empty.Error());
}

// The plane, the rectangle and 31 turns make 33 changes, one more than the history holds, so the
// oldest saved state is discarded.
TEST(TablePlacementDraftEditTest, KeepsThirtyTwoUndoSteps)
{
    TablePlacementDraft draft;
    ASSERT_TRUE(draft.SetPlane({0.0, 0.75, 0.0}, Right, Forward));
    ASSERT_TRUE(draft.SetRectangle({0.5, 0.75, 0.3}, 1.0, 0.6));
    for (int i = 0; i < 31; ++i)
    {
        ASSERT_TRUE(draft.Rotate(1.0));
    }
    // Takes back the 31 turns and then the rectangle, which uses up all 32 saved states.
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_TRUE(draft.Undo()) << i;
        EXPECT_EQ("", draft.Error());
    }
    // The oldest state, before the plane, was dropped: the plane itself remains.
    EXPECT_TRUE(draft.HasPlane());
    EXPECT_EQ(0, draft.PointCount());
    EXPECT_FALSE(draft.CanUndo());
    EXPECT_FALSE(draft.Undo());
    EXPECT_EQ("Nothing to undo. You can Start again.", draft.Error());
}

// Moves between BeginEdit and CommitEdit are grouped, so a drag with many small updates doesn't
// fill the history. A commit without a change must add no step, or the user would press Undo and
// see nothing happen.
TEST(TablePlacementDraftEditTest, ADragIsOneUndoStepAndAnEmptyDragNone)
{
    TablePlacementDraft draft = PlacedTable(); // two steps: the plane, the rectangle
    draft.BeginEdit();
    EXPECT_TRUE(draft.IsEditing());
    EXPECT_TRUE(draft.CanUndo());
    for (int k = 1; k <= 10; ++k)
    {
        ASSERT_TRUE(draft.MoveCorner(3, {1.0 + 0.01 * k, 0.75, 0.0}));
    }
    draft.CommitEdit();
    EXPECT_FALSE(draft.IsEditing());
    ExpectRectangle(draft, 0.0, 0.0, 1.1, 0.6, 0.75);
    // One Undo takes back all ten moves, from x 1.1 to 1.0.
    ASSERT_TRUE(draft.Undo());
    ExpectRectangle(draft, 0.0, 0.0, 1.0, 0.6, 0.75);

    draft.BeginEdit();
    draft.CommitEdit();
    // Had the empty edit been recorded, this Undo would only remove that step and the four corners
    // would still be there.
    ASSERT_TRUE(draft.Undo()); // the rectangle
    EXPECT_EQ(0, draft.PointCount());
    ASSERT_TRUE(draft.Undo()); // the plane
    EXPECT_FALSE(draft.HasPlane());
    EXPECT_FALSE(draft.Undo());
}

// While an edit has unsaved changes, Undo acts as a cancel and doesn't touch the history.
TEST(TablePlacementDraftEditTest, UndoOrCancelDuringADragRestoresItsStart)
{
    TablePlacementDraft draft = PlacedTable();
    draft.BeginEdit();
    ASSERT_TRUE(draft.MoveCorner(0, {0.2, 0.75, 0.7}));
    // If this call took a new start, the Undo below would return to the corner at (0.2, 0.7)
    // instead of the original rectangle.
    draft.BeginEdit(); // already open: the start is kept
    ASSERT_TRUE(draft.MoveCorner(0, {0.3, 0.75, 0.7}));
    ASSERT_TRUE(draft.Undo()); // this was the undo: the history is untouched
    EXPECT_FALSE(draft.IsEditing());
    ExpectRectangle(draft, 0.0, 0.0, 1.0, 0.6, 0.75);
    // Four points show that the rectangle's own history step was not used up as well.
    EXPECT_EQ(4, draft.PointCount());

    draft.BeginEdit();
    ASSERT_TRUE(draft.MoveCorner(0, {0.2, 0.75, 0.7}));
    draft.CancelEdit();
    ExpectRectangle(draft, 0.0, 0.0, 1.0, 0.6, 0.75);

    // An unchanged open edit is cancelled by Undo, which then steps back in the history.
    draft.BeginEdit();
    ASSERT_TRUE(draft.Undo());
    EXPECT_FALSE(draft.IsEditing());
    EXPECT_EQ(0, draft.PointCount());
}

// Starting over can't be undone: both BeginManual and Reset drop the saved states along with the
// plane.
TEST(TablePlacementDraftEditTest, ResetAndManualStartClearTheHistory)
{
    TablePlacementDraft draft = PlacedTable();
    ASSERT_TRUE(draft.BeginManual(Right, Forward));
    EXPECT_FALSE(draft.CanUndo());
    EXPECT_FALSE(draft.HasPlane());
    TablePlacementDraft other = PlacedTable();
    other.Reset();
    EXPECT_FALSE(other.CanUndo());
    EXPECT_EQ(0, other.PointCount());
    EXPECT_TRUE(other.Origin() == Vec3d::Zero);
    EXPECT_TRUE(other.Right() == Vec3d::Zero);
}

// --- Building -----------------------------------------------------------------------------------

TEST(TablePlacementDraftBuildTest, LiftsThePointsByAPlausibleRadiusAndSolves)
{
    TablePlacementDraft draft = PlacedTable();
    const CalibrationTuning tuning;
    // One radius the draft replaces with its default and one it uses as given.
    for (double radius : {0.03, 0.01})
    {
        std::shared_ptr<CalibrationResult> result;
        ASSERT_TRUE(draft.TryBuild(&tuning, Handedness::Left, radius, result)) << draft.Error();
        ASSERT_NE(nullptr, result);
        ASSERT_NE(nullptr, result->Frame);
        EXPECT_EQ("", draft.Error());
        EXPECT_EQ(Handedness::Left, result->CalibratingHand);
        // The solver takes a fingertip radius back off the touch points: the table surface
        // comes out at the plane's height only when the draft lifted them by that same radius
        // (0.007 for an implausible 0.03, which reaches the solver unchanged).
        EXPECT_EQ(radius == 0.03, result->CalibratingRadiusWasDefault);
        // With the default, the points go in at 0.757 and come back to 0.75. Lifting them by the
        // raw 0.03 would leave the surface at 0.773.
        EXPECT_NEAR(0.75, result->Frame->Origin().Y, 1e-9);
        EXPECT_NEAR(1.0, Vec3d::Dot(result->Frame->V(), Forward), 1e-9);
    }
}

TEST(TablePlacementDraftBuildTest, RefusesAnIncompleteOutlineAnUnknownHandAndASolverRefusal)
{
    const CalibrationTuning tuning;
    // Starts non-null to show that a refusal before solving clears the caller's pointer instead of
    // leaving an old result in it.
    std::shared_ptr<CalibrationResult> result = std::make_shared<CalibrationResult>();
    TablePlacementDraft empty;
    EXPECT_FALSE(empty.TryBuild(&tuning, Handedness::Right, 0.009, result));
    EXPECT_EQ("Mark all four outer corners before confirming.", empty.Error());
    EXPECT_EQ(nullptr, result);

    TablePlacementDraft draft = PlacedTable();
    result = std::make_shared<CalibrationResult>();
    // The outline is complete here, so only the hand value, which is neither Left nor Right, can
    // cause the refusal.
    EXPECT_FALSE(draft.TryBuild(&tuning, static_cast<Handedness>(2), 0.009, result));
    EXPECT_EQ("Choose a tracked left or right hand.", draft.Error());
    EXPECT_EQ(nullptr, result);

    TablePlacementDraft small;
    ASSERT_TRUE(small.SetPlane({0.0, 0.75, 0.0}, Right, Forward));
    // 20 by 10 cm meets the draft's own 5 cm minimum, so the refusal has to come from the solver.
    ASSERT_TRUE(small.SetRectangle({0.0, 0.75, 0.0}, 0.2, 0.1));
    EXPECT_FALSE(small.TryBuild(&tuning, Handedness::Right, 0.009, result));
    // A solver refusal still hands back a result, so callers must go by the return value or
    // Success() and not by whether the pointer is set.
    ASSERT_NE(nullptr, result); // returned for inspection
    EXPECT_FALSE(result->Success());
    EXPECT_FALSE(result->Message.empty());
    EXPECT_EQ(result->Message, small.Error());
}

} // namespace
