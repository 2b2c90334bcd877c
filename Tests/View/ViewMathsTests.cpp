/*
 * Checks the numbers under every view: vectors and matrices, the frame that maps the map onto the
 * board, the viewport that feeds it, and the sun's direction. A point goes from logical units to
 * board metres by subtracting the view centre, scaling by zoom * 0.025 and adding the window
 * centre, with heights scaled the same way and shifted by the offset. Bad stored values are
 * replaced when a frame is read and not when they are written, so its fields keep what they were
 * given. Equality and hashing must agree, including for NaN and signed zero.
 */
#include "View/MapViewport.h"
#include "View/SkySun.h"
#include "View/ViewFrame.h"
#include "View/ViewMat4.h"
#include "View/ViewVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Duskvane::View;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ViewVec3, EqualityOperatorIsPlainButEqualsTreatsNaNAndSignedZeroAlike)
{
    const ViewVec3 nan(NaN, 1.0, 2.0);
    // The operator follows IEEE rules, where NaN differs from itself. Equals must treat it as the
    // same value, or a vector holding NaN would not even equal its own copy.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_TRUE(nan.Equals(ViewVec3(NaN, 1.0, 2.0)));
    // The two NaNs differ in their sign bit, so the hash must map every NaN to one value before it
    // reads the bits. The two zeros below need the same care.
    EXPECT_EQ(nan.GetHashCode(), ViewVec3(-NaN, 1.0, 2.0).GetHashCode());

    const ViewVec3 zero(0.0, 0.0, 0.0);
    const ViewVec3 negativeZero(-0.0, -0.0, -0.0);
    EXPECT_TRUE(zero == negativeZero);
    EXPECT_TRUE(zero.Equals(negativeZero));
    EXPECT_EQ(zero.GetHashCode(), negativeZero.GetHashCode());
    // Equals has no tolerance: a difference of 1e-300 counts.
    EXPECT_FALSE(zero.Equals(ViewVec3(0.0, 0.0, 1e-300)));

    EXPECT_EQ("(1.5, -0.12346, 3)", ViewVec3(1.5, -0.123456, 3.0).ToString());
    EXPECT_FALSE(nan.IsFinite());
    EXPECT_TRUE((ViewVec3(1, 2, 3) + ViewVec3(1, 1, 1) - ViewVec3(0, 1, 0)) * 2.0 == ViewVec3(4, 4, 8));
}

TEST(ViewMat4, GetReadsByFlatIndexAndNaNOutside)
{
    const ViewMat4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The position is row * 4 + column and only that sum is checked, so column 5 of row 0 runs on
    // into the next row. Positions 16, -4 and -1 below lie outside 0..15 and give NaN.
    EXPECT_EQ(5.0, m.Get(0, 5)); // index 5 is M11
    EXPECT_EQ(m.M11, m.Get(1, 1));
    EXPECT_EQ(15.0, m.Get(3, 3));
    EXPECT_TRUE(std::isnan(m.Get(3, 4)));
    EXPECT_TRUE(std::isnan(m.Get(-1, 0)));
    EXPECT_TRUE(std::isnan(m.Get(0, -1)));
}

TEST(ViewMat4, ProductAppliesTheRightFactorFirst)
{
    const ViewMat4 scale(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    const ViewMat4 shift = ViewMat4::Translation(ViewVec3(1, 2, 3));
    // The shift acts first: (1, 1, 1) becomes (2, 3, 4) and then doubles to (4, 6, 8). In the
    // other order it doubles to (2, 2, 2) and then shifts to (3, 4, 5).
    EXPECT_TRUE((scale * shift).TransformPoint(ViewVec3(1, 1, 1)) == ViewVec3(4, 6, 8));
    EXPECT_TRUE((shift * scale).TransformPoint(ViewVec3(1, 1, 1)) == ViewVec3(3, 4, 5));
    EXPECT_TRUE(ViewMat4::Multiply(shift, scale).Equals(shift * scale));
    // Vectors ignore the translation.
    EXPECT_TRUE(shift.TransformVector(ViewVec3(1, 1, 1)) == ViewVec3(1, 1, 1));
}

TEST(ViewMat4, TransformPointDividesUnlessWIsOneZeroOrNaN)
{
    ViewMat4 m = ViewMat4::Identity;
    m.M33 = 2.0;
    // The resulting w is 2, so the point is halved. With w at 0 or NaN the division would ruin
    // every coordinate, so the point is returned undivided.
    EXPECT_TRUE(m.TransformPoint(ViewVec3(2, 4, 6)) == ViewVec3(1, 2, 3));
    m.M33 = 0.0;
    EXPECT_TRUE(m.TransformPoint(ViewVec3(2, 4, 6)) == ViewVec3(2, 4, 6));
    m.M33 = NaN;
    EXPECT_TRUE(m.TransformPoint(ViewVec3(2, 4, 6)) == ViewVec3(2, 4, 6));
}

TEST(ViewMat4, AffineInverseUndoesTheMatrixOrFailsToIdentity)
{
    // A quarter turn about y and x mixed with unequal scales, whose determinant is 2, plus a
    // translation. Swapped rows or a forgotten translation in the inverse would show up in the
    // round trip.
    const ViewMat4 m(0, -2, 0, 1, 2, 0, 0, -3, 0, 0, 0.5, 4, 0, 0, 0, 1);
    ViewMat4 inverse;
    ASSERT_TRUE(m.TryInverseAffine(inverse));
    const ViewVec3 p(0.3, -1.7, 2.5);
    const ViewVec3 back = inverse.TransformPoint(m.TransformPoint(p));
    EXPECT_NEAR(p.X, back.X, 1e-12);
    EXPECT_NEAR(p.Y, back.Y, 1e-12);
    EXPECT_NEAR(p.Z, back.Z, 1e-12);
    EXPECT_EQ(0.0, inverse.M30);
    EXPECT_EQ(1.0, inverse.M33);

    ViewMat4 singular = ViewMat4::Identity;
    singular.M22 = 0.0;
    singular.M03 = 5.0;
    // Filled with another matrix first, so the identity found afterwards must have been written by
    // the failing call.
    inverse = m;
    EXPECT_FALSE(singular.TryInverseAffine(inverse));
    EXPECT_TRUE(inverse.Equals(ViewMat4::Identity));
    singular.M22 = NaN;
    EXPECT_FALSE(singular.TryInverseAffine(inverse));
    // This determinant is not zero, yet it is refused: the inverse needs a determinant of some
    // minimum size, not merely a nonzero one.
    singular.M22 = 1e-301;
    EXPECT_FALSE(singular.TryInverseAffine(inverse));
}

TEST(ViewMat4, HashFollowsEqualsAndReadsOnlyDiagonalAndTranslation)
{
    ViewMat4 a = ViewMat4::Identity;
    ViewMat4 b = ViewMat4::Identity;
    a.M03 = NaN;
    b.M03 = NaN;
    a.M13 = 0.0;
    b.M13 = -0.0;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    b.M01 = 7.0; // not hashed, but compared
    EXPECT_FALSE(a.Equals(b));
    // Equal matrices must share a hash, but unequal ones may collide. Leaving M01 out of the hash
    // is therefore allowed, while leaving it out of Equals would not be.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    b.M22 = 3.0;
    EXPECT_NE(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ("[1 0 0 0.1235; 0 2 0 0; 0 0 1 -3; 0 0 0 1]",
              ViewMat4(1, 0, 0, 0.12345, 0, 2, 0, 0, 0, 0, 1, -3, 0, 0, 0, 1).ToString());
}

TEST(ViewFrame, SafeAngleReadsFiftyFiveOutsideTheOpenRangeAndKeepsTheField)
{
    // Valid angles lie above 0 and go up to 90 inclusive, as the straight-down case below shows.
    // Each bad one must act exactly like the default of 55.
    for (const double bad : {0.0, -10.0, 90.5, NaN, Inf})
    {
        ViewFrame frame;
        frame.ThetaDeg = bad;
        const ViewFrame reference;
        EXPECT_EQ(55.0, frame.SafeThetaDeg());
        EXPECT_EQ(reference.Cot(), frame.Cot());
        EXPECT_EQ(reference.CosTheta(), frame.CosTheta());
        EXPECT_EQ(reference.SinTheta(), frame.SinTheta());
        // NaN never compares equal to itself, so it needs its own check that the stored field was
        // left alone.
        EXPECT_TRUE(std::isnan(bad) ? std::isnan(frame.ThetaDeg) : frame.ThetaDeg == bad);
    }
    ViewFrame straight;
    straight.ThetaDeg = 90.0;
    // These are exact comparisons. The cosine of a rounded pi / 2 comes out near 6e-17, so 90
    // degrees has to yield a true zero, and the viewing direction then points straight down.
    EXPECT_EQ(0.0, straight.Cot());
    EXPECT_EQ(0.0, straight.CosTheta());
    EXPECT_EQ(1.0, straight.SinTheta());
    EXPECT_TRUE(straight.VcDirection() == ViewVec3(0.0, -1.0, 0.0));
    EXPECT_NEAR(0.7002075382097097, ViewFrame().Cot(), 1e-15);
}

TEST(ViewFrame, BadZoomAndWindowBehaveAsDefaultsInEveryTransform)
{
    ViewFrame good;
    good.WindowMaxX = 0.0;
    good.CentreX = 3.0;
    good.CentreZ = -2.0;
    for (const double zeta : {0.0, -1.0, NaN, Inf})
    {
        // Starting from the good frame keeps its centre, so only the zoom and two window bounds
        // differ. Those bounds are 0 in the good frame, which is also what the non-finite ones
        // must read as.
        ViewFrame frame = good;
        frame.Zeta = zeta;
        frame.WindowMinX = NaN;
        frame.WindowMaxZ = -Inf;
        EXPECT_EQ(1.44 * 0.025, frame.BoardPerLogical());
        const ViewVec3 p(1.25, 0.5, -0.75);
        EXPECT_TRUE(frame.ModelToBoard(p).Equals(good.ModelToBoard(p)));
        EXPECT_TRUE(frame.LogicalToBoard(4, 1, 5).Equals(good.LogicalToBoard(4, 1, 5)));
        EXPECT_TRUE(frame.WorldMatrix().Equals(good.WorldMatrix()));
        EXPECT_TRUE(std::isnan(frame.WindowMinX)); // the stored value is kept
    }
}

TEST(ViewFrame, LogicalToBoardAndBackReturnThePointAndMatchTheWorldMatrix)
{
    ViewFrame frame;
    frame.Zeta = 2.0;
    frame.WindowMaxX = 0.6;
    frame.WindowMaxZ = 0.4;
    frame.CentreX = 10.0;
    frame.CentreZ = 7.0;
    frame.YOffset = 0.01;
    // Zoom 2 gives 2 * 0.025 = 0.05 board metres per logical unit, and the window centre is (0.3,
    // 0.2). The point lies 2 units right of and 2 units before the view centre, so it lands at
    // (0.4, 0.05, 0.1).
    const ViewVec3 board = frame.LogicalToBoard(12.0, 0.8, 5.0);
    EXPECT_NEAR(0.3 + 2.0 * 0.05, board.X, 1e-15);
    EXPECT_NEAR(0.8 * 0.05 + 0.01, board.Y, 1e-15);
    EXPECT_NEAR(0.2 - 2.0 * 0.05, board.Z, 1e-15);
    const ViewVec3 back = frame.BoardToLogical(board);
    EXPECT_NEAR(12.0, back.X, 1e-12);
    EXPECT_NEAR(0.8, back.Y, 1e-12);
    EXPECT_NEAR(5.0, back.Z, 1e-12);

    const ViewVec3 model(0.3, 0.02, 0.125); // logical (12, 0.8, 5) in model metres
    // The matrix and the direct transform are separate ways to the same place and must agree, or
    // geometry drawn with one would drift from points computed with the other.
    const ViewVec3 viaMatrix = frame.WorldMatrix().TransformPoint(model);
    const ViewVec3 direct = frame.ModelToBoard(model);
    EXPECT_NEAR(direct.X, viaMatrix.X, 1e-15);
    EXPECT_NEAR(direct.Y, viaMatrix.Y, 1e-15);
    EXPECT_NEAR(direct.Z, viaMatrix.Z, 1e-15);
    EXPECT_NEAR(board.X, direct.X, 1e-15);
}

TEST(ViewFrame, InWindowIncludesTheBoundsAndGrowsAboutTheCentre)
{
    ViewFrame frame;
    frame.WindowMaxX = 0.6;
    frame.WindowMaxZ = 0.4;
    // Height plays no part in the test: only x and z are compared, and a point exactly on a bound
    // counts as in.
    EXPECT_TRUE(frame.InWindow(ViewVec3(0.6, 5.0, 0.4), 1.0));
    EXPECT_TRUE(frame.InWindow(ViewVec3(0.0, -5.0, 0.0), 1.0));
    EXPECT_FALSE(frame.InWindow(ViewVec3(0.61, 0.0, 0.2), 1.0));
    // Growth 2 stretches x from 0..0.6 to -0.3..0.9 about the centre 0.3.
    EXPECT_TRUE(frame.InWindow(ViewVec3(0.61, 0.0, 0.2), 2.0));
    // A growth that is not positive and finite reads 1.
    for (const double bad : {0.0, -2.0, NaN, Inf})
    {
        EXPECT_FALSE(frame.InWindow(ViewVec3(0.61, 0.0, 0.2), bad));
    }
    EXPECT_FALSE(frame.InWindow(ViewVec3(NaN, 0.0, 0.2), 1.0));
}

TEST(ViewFrame, SetLambdaSplitsRiseAndDive)
{
    struct Case
    {
        double lambda, rise, dive;
    };
    // Rise is lambda held to 0..1 and Dive is lambda - 1 held to 0..1, so 1.5 gives 1 and 0.5. NaN
    // reads as 0, while the infinities go to the ends.
    for (const Case c : {Case{NaN, 0, 0}, Case{-1, 0, 0}, Case{0.25, 0.25, 0}, Case{1.5, 1, 0.5}, Case{2, 1, 1},
                         Case{Inf, 1, 1}, Case{-Inf, 0, 0}})
    {
        ViewFrame frame;
        frame.SetLambda(c.lambda);
        EXPECT_EQ(c.rise, frame.Rise) << c.lambda;
        EXPECT_EQ(c.dive, frame.Dive) << c.lambda;
    }
}

TEST(ViewFrame, SetHeightsScalesLogicalHeightsAndThePieceByZetaAlone)
{
    ViewFrame flat;
    flat.YOffset = 0.02;
    flat.SetHeights(0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(0.02, flat.Y0);
    EXPECT_EQ(0.02, flat.YMin);
    EXPECT_EQ(0.02, flat.YMax);

    ViewFrame frame;
    frame.Zeta = 2.0;
    // The plain, lowest and highest heights are logical and scale by 0.05. The piece is already in
    // model metres and scales by the zoom alone, so YMax is 0.02 + 0.15 = 0.17.
    frame.SetHeights(1.0, -0.5, 3.0, 0.01);
    const double k = 0.05;
    EXPECT_DOUBLE_EQ(1.0 * k, frame.Y0);
    EXPECT_DOUBLE_EQ(-0.5 * k, frame.YMin);
    EXPECT_DOUBLE_EQ(0.01 * 2.0 + 3.0 * k, frame.YMax);
    // The margin counts only height above the plain: 0.7002 * (0.17 - 0.05), about 0.084 m.
    EXPECT_DOUBLE_EQ(frame.Cot() * (frame.YMax - frame.Y0), frame.BoundsMargin());

    // Non-finite heights read 0; a bad tallest piece counts as none; heights never cross Y0.
    ViewFrame odd;
    // NaN makes the plain 0. The minimum of 5 and the maximum of -5 are on the wrong sides of it,
    // so both are pulled back to the plain, and the margin cannot go negative.
    odd.SetHeights(NaN, 5.0, -5.0, Inf);
    EXPECT_EQ(0.0, odd.Y0);
    EXPECT_EQ(0.0, odd.YMin);
    EXPECT_EQ(0.0, odd.YMax);
    EXPECT_EQ(0.0, odd.BoundsMargin());
}

TEST(ViewFrame, FromViewportCopiesZoomCentreAndWindowOrKeepsTheDefaults)
{
    // Without a viewport the window is the single point (0, 0), which still contains itself
    // because the bounds are included. The NaN offset reads as 0.
    const ViewFrame none = ViewFrame::FromViewport(nullptr, 1.0, NaN, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(1.44, none.Zeta);
    EXPECT_EQ(0.0, none.CentreX);
    EXPECT_EQ(0.0, none.YOffset);
    EXPECT_EQ(0.0, none.WindowMaxX);
    EXPECT_TRUE(none.InWindow(ViewVec3(0.0, 0.0, 0.0), 1.0));
    EXPECT_FALSE(none.InWindow(ViewVec3(1e-9, 0.0, 0.0), 1.0));

    MapViewport viewport(24.0, 16.0, 0.6, 0.4, 2.0);
    // At zoom 2 the window spans 0.6 / 0.05 = 12 units, so a centre of 5 shows x from -1 to 11.
    // The centre is kept although the view runs past the map's edge. The untouched z centre is
    // half the depth, 8.
    viewport.SetCentreX(5.0);
    const ViewFrame frame = ViewFrame::FromViewport(&viewport, 1.5, 0.003, nullptr, 0.4, 0.0);
    EXPECT_EQ(2.0, frame.Zeta);
    EXPECT_EQ(5.0, frame.CentreX);
    EXPECT_EQ(8.0, frame.CentreZ);
    EXPECT_EQ(0.6, frame.WindowMaxX);
    EXPECT_EQ(0.4, frame.WindowMaxZ);
    EXPECT_EQ(0.003, frame.YOffset);
    // The plain's height of 0.4 scales by 0.05 and sits on the offset, giving 0.023.
    EXPECT_DOUBLE_EQ(0.003 + 0.4 * 0.05, frame.Y0);
    EXPECT_EQ(frame.Y0, frame.YMin); // without a field both bounds are the plain
    EXPECT_EQ(frame.Y0, frame.YMax);
    EXPECT_EQ(1.0, frame.Rise);
    EXPECT_EQ(0.5, frame.Dive);
}

TEST(ViewFrame, GroundedOffsetLaysTheLowestTerrainOnTheTable)
{
    // Terrain whose lowest point is -0.4 is raised by 0.4 * 0.05 = 0.02 m, so that point rests at
    // board height 0. A NaN zoom in the next line reads as 1.44.
    EXPECT_DOUBLE_EQ(-2.0 * 0.025 * -0.4, ViewFrame::GroundedYOffset(2.0, -0.4));
    EXPECT_DOUBLE_EQ(-1.44 * 0.025 * 1.0, ViewFrame::GroundedYOffset(NaN, 1.0));
    const double zero = ViewFrame::GroundedYOffset(1.44, 0.0);
    EXPECT_EQ(0.0, zero);
    // Negating a product of zero gives -0.0, so the function has to return a plain positive zero
    // instead.
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_FALSE(std::signbit(ViewFrame::GroundedYOffset(1.44, NaN)));
}

TEST(ViewFrame, VcDepthMeasuresAlongTheViewingDirection)
{
    ViewFrame frame;
    frame.Y0 = 0.01;
    const ViewVec3 p(0.1, 0.03, 0.2);
    // Depth grows with z and shrinks with height above the plain, here 0.03 - 0.01 = 0.02. A NaN
    // plain reads as 0, so the full 0.03 counts below.
    EXPECT_DOUBLE_EQ(0.2 * frame.CosTheta() - frame.SinTheta() * 0.02, frame.VcDepth(p));
    frame.Y0 = NaN;
    EXPECT_DOUBLE_EQ(0.2 * frame.CosTheta() - frame.SinTheta() * 0.03, frame.VcDepth(p));
}

TEST(SkySun, PlacesTheSunFromTheTablesForward)
{
    EXPECT_NEAR(8.784, SkySun::ElevationDeg, 1e-12);
    // A zero forward vector has no direction and is treated like straight ahead along z. Facing
    // along x adds 90 degrees: 33.5 + 90 = 123.5.
    EXPECT_EQ(33.5, SkySun::SunAzimuthDeg(0.0, 0.0));
    EXPECT_NEAR(33.5, SkySun::SunAzimuthDeg(0.0, 1.0), 1e-12);
    EXPECT_NEAR(123.5, SkySun::SunAzimuthDeg(1.0, 0.0), 1e-12);

    for (const double azimuth : {0.0, 33.5, 359.0, -720.25, 1e6})
    {
        const double turns = SkySun::PanoYawTurns(azimuth);
        EXPECT_GE(turns, 0.0);
        EXPECT_LT(turns, 1.0);
        const double raw = -azimuth / 360.0 + 0.0088;
        // The yaw is wrapped into 0..1, so only the fraction of a turn can be compared. For 33.5
        // degrees the raw value is about -0.0843 and the wrapped one 0.9157; they differ by a
        // whole turn, for which std::remainder leaves 0.
        EXPECT_NEAR(0.0, std::remainder(turns - raw, 1.0), 1e-9);
    }

    double x = 0, y = 0, z = 0;
    SkySun::Direction(90.0, x, y, z);
    // At azimuth 90 the horizontal part lies wholly along x, so x is the cosine of the elevation,
    // y its sine, and the vector has length 1.
    EXPECT_NEAR(0.9882710646187888, x, 1e-15);
    EXPECT_EQ(0.15270986489826305, y);
    EXPECT_NEAR(0.0, z, 1e-15);
    EXPECT_NEAR(1.0, x * x + y * y + z * z, 1e-12);
}

TEST(ViewFrame, EqualsComparesEveryFieldWithNaNAndSignedZeroAlike)
{
    ViewFrame a;
    ViewFrame b;
    EXPECT_TRUE(a.Equals(b));
    a.CentreX = NaN;
    b.CentreX = NaN;
    a.YOffset = 0.0;
    b.YOffset = -0.0;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    b.WaveWidth = 0.36; // the last field counts too
    EXPECT_FALSE(a.Equals(b));
    b = a;
    // Equality looks at the stored fields and not at what they read as, so two frames that draw
    // the same picture can still be unequal.
    b.ThetaDeg = 0.0; // reads as 55, but the stored values differ
    EXPECT_FALSE(a.Equals(b));
}
