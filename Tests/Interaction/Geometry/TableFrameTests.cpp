/*
 * Checks that a table frame, an origin with axes U, V and N, takes in only usable axes and
 * converts points both ways. Explicit axes go through the throwing constructor or the non-throwing
 * TryCreate, while TryCreateFromHints derives axes from rough directions. The conversion test then
 * takes a hinted frame and sends one coordinate out to world space and back. The constants below
 * are shared, and the non-zero origin makes a forgotten offset show up in the results.
 */
#include "Interaction/ErrorExpectations.h"
#include "Interaction/Geometry/TableFrame.h"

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
const Vec3d Origin(0.1, 0.75, 0.3);
const Vec3d Away = Vec3d::UnitZ;

} // namespace

TEST(TableFrame, HandednessFollowsTheTripleProduct)
{
    // X cross Z is (0, -1, 0), and its dot product with N = Y is -1, which counts as left-handed.
    // Negating V below turns the product into +1 without touching U or N.
    const TableFrame left(Origin, Vec3d::UnitX, Away, Vec3d::UnitY);
    EXPECT_DOUBLE_EQ(-1.0, left.TripleProduct());
    EXPECT_TRUE(left.MatchesConvention(AxisConvention::EngineLeftHanded));
    EXPECT_TRUE(left.MatchesConvention(AxisConvention::Any));
    EXPECT_FALSE(left.MatchesConvention(AxisConvention::RightHanded));
    // An undeclared enum value such as 9 does not make the check fail for this frame. Any and
    // EngineLeftHanded both accept it too, so the result does not tell which of them the value is
    // treated like.
    EXPECT_TRUE(left.MatchesConvention(static_cast<AxisConvention>(9)));

    const TableFrame right(Origin, Vec3d::UnitX, -Away, Vec3d::UnitY);
    EXPECT_DOUBLE_EQ(1.0, right.TripleProduct());
    EXPECT_TRUE(right.MatchesConvention(AxisConvention::RightHanded));
    EXPECT_FALSE(right.MatchesConvention(AxisConvention::EngineLeftHanded));
}

TEST(TableFrame, RefusesAxesOutsideTheToleranceAndStoresAcceptedOnesUnchanged)
{
    const std::string axesMessage = "table axes must be finite and orthonormal (tolerance 1E-06)";
    // The length is off by 2e-6, twice the tolerance of 1e-6.
    ExpectError<ArgumentError>([] { TableFrame(Origin, Vec3d(1 + 2e-6, 0, 0), Away, Vec3d::UnitY); },
                               axesMessage);
    // Here the length is almost exactly 1, but the dot product of U and V is 2e-6, so the
    // orthogonality check has to refuse it.
    ExpectError<ArgumentError>([] { TableFrame(Origin, Vec3d(1, 0, 2e-6), Away, Vec3d::UnitY); },
                               axesMessage);
    ExpectError<ArgumentError>([] { TableFrame(Origin, Vec3d(NaN, 0, 0), Away, Vec3d::UnitY); }, axesMessage);
    ExpectError<ArgumentError>([] { TableFrame(Vec3d(NaN, 0, 0), Vec3d::UnitX, Away, Vec3d::UnitY); },
                               "origin must be finite", "origin");

    // Both the length error of U and the dot product of U and V stay near 5e-7, half the
    // tolerance, so the frame is accepted.
    const Vec3d slightlyLong(1 + 5e-7, 0, 0);
    const TableFrame frame(Origin, slightlyLong, Vec3d(5e-7, 0, 1), Vec3d::UnitY);
    // The comparison is exact on purpose: normalising accepted axes would change these components
    // and fail here.
    EXPECT_EQ(slightlyLong, frame.U());
    EXPECT_EQ(Vec3d(5e-7, 0, 1), frame.V());

    std::shared_ptr<const TableFrame> created;
    // The same axes that make the constructor throw give false and a null pointer here.
    EXPECT_FALSE(TableFrame::TryCreate(Origin, Vec3d(1 + 2e-6, 0, 0), Away, Vec3d::UnitY, created));
    EXPECT_EQ(nullptr, created);
    EXPECT_TRUE(TableFrame::TryCreate(Origin, Vec3d::UnitX, Away, Vec3d::UnitY, created));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(Origin, created->Origin());
}

TEST(TableFrame, FromHintsBuildsTheEngineLeftHandedFrameAndRefusesMissingSides)
{
    std::shared_ptr<const TableFrame> frame;
    ASSERT_TRUE(
        TableFrame::TryCreateFromHints(Origin, Vec3d(0, 2, 0), Vec3d(1, 0.3, 0), Vec3d(0.2, 0.1, 3), frame));
    // The normal hint (0, 2, 0) is scaled to unit length. The 0.3 of the U hint that lies along
    // the normal drops out, which leaves X, and the sideways parts of the away hint do not tilt V.
    EXPECT_TRUE(frame->U().ApproximatelyEquals(Vec3d::UnitX, 1e-12));
    EXPECT_TRUE(frame->V().ApproximatelyEquals(Vec3d::UnitZ, 1e-12));
    EXPECT_TRUE(frame->N().ApproximatelyEquals(Vec3d::UnitY, 1e-12));
    EXPECT_TRUE(frame->MatchesConvention(AxisConvention::EngineLeftHanded));

    // The away hint chooses V's side: pointing towards the player flips V, and the frame.
    ASSERT_TRUE(TableFrame::TryCreateFromHints(Origin, Vec3d::UnitY, Vec3d::UnitX, -Away, frame));
    EXPECT_TRUE(frame->V().ApproximatelyEquals(-Vec3d::UnitZ, 1e-12));

    // A U hint parallel to the normal has nothing left in the table plane, so no U can be built.
    EXPECT_FALSE(TableFrame::TryCreateFromHints(Origin, Vec3d::UnitY, Vec3d(0, 5, 0), Away, frame));
    // The pointer still held the frame from the previous call, so null proves that a failed call
    // clears it.
    EXPECT_EQ(nullptr, frame);
    // This away hint lies along U and has no component on either side of it, so V's side stays
    // undecided.
    EXPECT_FALSE(TableFrame::TryCreateFromHints(Origin, Vec3d::UnitY, Vec3d::UnitX, Vec3d(2, 0, 0), frame));
    EXPECT_FALSE(TableFrame::TryCreateFromHints(Origin, Vec3d::Zero, Vec3d::UnitX, Away, frame));
    EXPECT_FALSE(TableFrame::TryCreateFromHints(Origin, Vec3d::UnitY, Vec3d::UnitX, Vec3d(0, 0, NaN), frame));
}

TEST(TableFrame, ConversionsRoundTrip)
{
    std::shared_ptr<const TableFrame> frame;
    // A tilted normal and a skewed U hint keep the axes off the world axes, where swapped
    // components could otherwise go unnoticed.
    ASSERT_TRUE(TableFrame::TryCreateFromHints(Origin, Vec3d(0.05, 1, -0.02), Vec3d(1, 0, 0.3), Away, frame));
    const TableCoord coord(0.42, -0.17, 0.013);
    const TableCoord back = frame->ToTable(frame->FromTable(coord));
    EXPECT_NEAR(coord.U, back.U, 1e-12);
    EXPECT_NEAR(coord.V, back.V, 1e-12);
    EXPECT_NEAR(coord.N, back.N, 1e-12);
    // Directions go through their own pair of methods.
    const TableCoord direction = frame->DirectionToTable(frame->DirectionFromTable(coord));
    EXPECT_NEAR(coord.V, direction.V, 1e-12);
    EXPECT_TRUE(
        frame->FromTable(coord.Planar(), coord.N).ApproximatelyEquals(frame->FromTable(coord), 1e-15));

    const auto raised = frame->OffsetAlongNormal(0.01);
    // Raising the frame by 0.01 lowers the N coordinate of a fixed world point by the same amount,
    // here from 0.013 to 0.003.
    EXPECT_NEAR(coord.N - 0.01, raised->ToTable(frame->FromTable(coord)).N, 1e-12);
    EXPECT_EQ(frame->U(), raised->U());
    EXPECT_EQ("TableFrame(o (0.1, 0.75, 0.3), u (1, 0, 0), v (0, 0, 1), n (0, 1, 0))",
              TableFrame(Origin, Vec3d::UnitX, Away, Vec3d::UnitY).ToString());
}
