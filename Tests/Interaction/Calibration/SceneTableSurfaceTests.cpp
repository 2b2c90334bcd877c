/*
 * Checks the geometry that turns scene anchors into level table rectangles, finds the table under
 * a point, and fits a preview rectangle onto a table. A surface is a centre, a right and a forward
 * unit axis, a width and a depth; planes, boxes and previews all come out in this form, so the
 * tests share one set of validity rules. Results go through an out parameter beside a bool, and
 * several tests fill it with junk first to prove that a refusal resets it to the default surface.
 * Most limits are tested by a value just inside and one just outside. The tests share constants
 * but no mutable state, so they can run in any order.
 */
#include "Interaction/Calibration/SceneTableSurfaceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Duskvane::Interaction;

namespace
{

using Geometry = SceneTableSurfaceGeometry;

// Comparisons with NaN are false, so a check such as "width <= 0" would let it through. The NaN
// cases below pin down that such input is refused explicitly.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr double Pi = 3.14159265358979323846;
// In metres this is a hundredth of a millimetre: well above float rounding at table-sized
// coordinates, well below the centimetre margins under test.
constexpr float Tol = 1e-5f;

// A rotation of the degrees about a unit axis.
SampleRotation AboutAxis(double degrees, double x, double y, double z)
{
    // The division by 360 rather than 180 converts to radians and halves the angle at once, as a
    // quaternion needs. For -90 degrees about X, half is -pi/4 and the result is about (-0.707, 0,
    // 0, 0.707). The axis must have unit length, or the quaternion will not.
    const double half = degrees * Pi / 360.0;
    const double s = std::sin(half);
    return {static_cast<float>(x * s), static_cast<float>(y * s), static_cast<float>(z * s),
            static_cast<float>(std::cos(half))};
}

const SampleRotation Identity(0.0f, 0.0f, 0.0f, 1.0f);
// X as right and Z as forward make an upward-facing pair: right.X * forward.Z - right.Z *
// forward.X is 1. Reversing one of them gives -1, which the geometry treats as facing down.
const SampleVector3 X(1.0f, 0.0f, 0.0f);
const SampleVector3 Z(0.0f, 0.0f, 1.0f);

// The label tells apart several calls in one test, since a failure inside this helper reports the
// helper's own line.
void ExpectNear(const SampleVector3& expected, const SampleVector3& actual, const std::string& what = {})
{
    EXPECT_NEAR(expected.X, actual.X, Tol) << what;
    EXPECT_NEAR(expected.Y, actual.Y, Tol) << what;
    EXPECT_NEAR(expected.Z, actual.Z, Tol) << what;
}

// A surface filled with rubbish, to see that a refusal zeroes it.
SceneTableSurface Rubbish()
{
    return {{9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}, 9.0f, 9.0f};
}

// The centre is the middle of the top, so the table spans x - width / 2 to x + width / 2, and
// likewise along Z for the depth.
SceneTableSurface Level(float x, float y, float z, float width, float depth)
{
    return {{x, y, z}, X, Z, width, depth};
}

// --- Validity -----------------------------------------------------------------------------------

TEST(SceneTableSurfaceTest, MakeSurfaceStoresOnlyALevelUpwardTopWithUnitAxes)
{
    SceneTableSurface s = Rubbish();
    ASSERT_TRUE(Geometry::MakeSurface({0.1f, 0.75f, 0.2f}, X, Z, 1.2f, 0.8f, s));
    EXPECT_TRUE(s == Level(0.1f, 0.75f, 0.2f, 1.2f, 0.8f));

    // The vector keeps unit length and stays perpendicular to X at any angle, so the tilt alone
    // decides the case. The upward part of the normal is the cosine: 0.982 at 11 degrees and 0.974
    // at 13, on either side of 0.978 at the 12 degree limit.
    const auto tilted = [](double degrees)
    {
        // Right along X, forward tipped up about X by the degrees.
        const auto c = static_cast<float>(std::cos(degrees * Pi / 180.0));
        const auto n = static_cast<float>(std::sin(degrees * Pi / 180.0));
        return SampleVector3(0.0f, n, c);
    };
    struct Case
    {
        const char* Name;
        SampleVector3 Right;
        SampleVector3 Forward;
        float Width;
        float Depth;
        bool Valid;
    };
    // Each refused row breaks one rule and keeps the others. The "not perpendicular" forward, for
    // example, has a length of about 1.000002, so it passes as a unit vector and fails on its dot
    // product of 0.002 with right.
    const std::vector<Case> cases = {
        {"tilted 11 degrees", X, tilted(11.0), 1.0f, 1.0f, true},
        {"tilted 13 degrees", X, tilted(13.0), 1.0f, 1.0f, false},
        {"facing down", X, {0.0f, 0.0f, -1.0f}, 1.0f, 1.0f, false},
        {"zero width", X, Z, 0.0f, 1.0f, false},
        {"negative depth", X, Z, 1.0f, -1.0f, false},
        {"NaN width", X, Z, NaN, 1.0f, false},
        {"infinite depth", X, Z, 1.0f, std::numeric_limits<float>::infinity(), false},
        {"right not unit", {1.01f, 0.0f, 0.0f}, Z, 1.0f, 1.0f, false},
        {"right nearly unit", {1.0004f, 0.0f, 0.0f}, Z, 1.0f, 1.0f, true},
        {"not perpendicular", X, {0.002f, 0.0f, 1.0f}, 1.0f, 1.0f, false},
        {"NaN axis", {NaN, 0.0f, 0.0f}, Z, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SceneTableSurface out = Rubbish();
        EXPECT_EQ(c.Valid,
                  Geometry::MakeSurface({0.0f, 0.75f, 0.0f}, c.Right, c.Forward, c.Width, c.Depth, out))
            << c.Name;
        if (!c.Valid)
        {
            EXPECT_TRUE(out == SceneTableSurface{}) << c.Name;
        }
    }
    SceneTableSurface out = Rubbish();
    EXPECT_FALSE(Geometry::MakeSurface({0.0f, NaN, 0.0f}, X, Z, 1.0f, 1.0f, out));
    EXPECT_TRUE(out == SceneTableSurface{});
}

TEST(SceneTableSurfaceTest, APoseNeedsAFinitePositionAndAUnitRotation)
{
    // The rotation's length may be off by 0.00004 but not by 0.0001, which leaves room for float
    // rounding and little else. A default rotation is refused too, so a pose has to be given one
    // explicitly.
    EXPECT_TRUE(Geometry::ValidPose({{1.0f, 2.0f, 3.0f}, Identity}));
    EXPECT_TRUE(Geometry::ValidPose({{}, {0.0f, 0.0f, 0.0f, 1.00004f}}));
    EXPECT_FALSE(Geometry::ValidPose({{}, {0.0f, 0.0f, 0.0f, 1.0001f}}));
    EXPECT_FALSE(Geometry::ValidPose({{}, {}}));
    EXPECT_FALSE(Geometry::ValidPose({{0.0f, NaN, 0.0f}, Identity}));
    EXPECT_FALSE(Geometry::ValidPose({{}, {NaN, 0.0f, 0.0f, 1.0f}}));
}

// --- Planes and boxes ---------------------------------------------------------------------------

TEST(SceneTableSurfaceTest, APlaneFacingUpGivesItsRectangleAsTheTop)
{
    // The plane's local Z (its normal) turned up: local X stays along world X, local -Y runs
    // along world Z.
    const SceneAnchorPose pose{{0.5f, 0.74f, 1.0f}, AboutAxis(-90.0, 1.0, 0.0, 0.0)};
    SceneTableSurface s = Rubbish();
    // The rectangle is its minimum corner followed by its size, so its middle in Y is -0.5 + 0.8 /
    // 2 = -0.1.
    ASSERT_TRUE(Geometry::TryFromPlane(pose, {-0.6f, -0.5f, 1.2f, 0.8f}, s));
    ExpectNear(X, s.Right, "right");
    ExpectNear(Z, s.Forward, "forward");
    // The rectangle's middle, local (0, -0.1, 0), is 0.1 m along world +Z.
    ExpectNear({0.5f, 0.74f, 1.1f}, s.Center, "centre");
    // Exact equality holds because a plane's sizes pass through unchanged. A box's sizes are
    // worked out from half extents and are compared with a tolerance instead.
    EXPECT_EQ(1.2f, s.Width);
    EXPECT_EQ(0.8f, s.Depth);

    // Facing down, the top is still read from above: forward turns round.
    const SceneAnchorPose down{{0.5f, 0.74f, 1.0f}, AboutAxis(90.0, 1.0, 0.0, 0.0)};
    // Here the rectangle is centred on the anchor. At +90 degrees local Z points down and local +Y
    // runs along world Z, so forward has to come from +Y, where the upward plane used -Y.
    ASSERT_TRUE(Geometry::TryFromPlane(down, {-0.6f, -0.4f, 1.2f, 0.8f}, s));
    ExpectNear(X, s.Right, "right, facing down");
    ExpectNear(Z, s.Forward, "forward, facing down");
    // This is the upward component of the surface normal, near 1 for a level top. It would be near
    // -1 if forward had kept the sign used for the upward plane.
    EXPECT_GT(s.Right.X * s.Forward.Z - s.Right.Z * s.Forward.X, 0.99f);
}

TEST(SceneTableSurfaceTest, APlaneMoreThanTwelveDegreesOffLevelIsNoTable)
{
    SceneTableSurface s = Rubbish();
    // Turning by -90 degrees levels the plane exactly, so the added 11 and 13 degrees are the tilt
    // away from level.
    EXPECT_TRUE(
        Geometry::TryFromPlane({{}, AboutAxis(-90.0 + 11.0, 1.0, 0.0, 0.0)}, {0.0f, 0.0f, 1.0f, 1.0f}, s));
    EXPECT_FALSE(
        Geometry::TryFromPlane({{}, AboutAxis(-90.0 + 13.0, 1.0, 0.0, 0.0)}, {0.0f, 0.0f, 1.0f, 1.0f}, s));
    EXPECT_TRUE(s == SceneTableSurface{});
    EXPECT_FALSE(Geometry::TryFromPlane({{}, AboutAxis(-90.0, 1.0, 0.0, 0.0)}, {0.0f, 0.0f, 0.0f, 1.0f}, s));
    EXPECT_FALSE(Geometry::TryFromPlane({{}, AboutAxis(-90.0, 1.0, 0.0, 0.0)}, {NaN, 0.0f, 1.0f, 1.0f}, s));
    EXPECT_FALSE(Geometry::TryFromPlane({{}, {0.0f, 0.0f, 0.0f, 2.0f}}, {0.0f, 0.0f, 1.0f, 1.0f}, s));
}

TEST(SceneTableSurfaceTest, ABoxGivesItsTopFaceWhicheverAxisIsVertical)
{
    SceneTableSurface s = Rubbish();
    // Upright: local Y up.
    ASSERT_TRUE(Geometry::TryFromVolume({{1.0f, 0.0f, 2.0f}, Identity},
                                        {{0.0f, 0.36f, 0.1f}, {0.6f, 0.36f, 0.4f}}, s));
    // The volume is a local centre and half extents. The top is therefore at 0.36 + 0.36 = 0.72 m,
    // and the width is 2 * 0.6 = 1.2 m.
    ExpectNear(X, s.Right, "upright right");
    ExpectNear(Z, s.Forward, "upright forward");
    ExpectNear({1.0f, 0.72f, 2.1f}, s.Center, "upright centre");
    EXPECT_NEAR(1.2f, s.Width, Tol);
    EXPECT_NEAR(0.8f, s.Depth, Tol);

    // On its side with local Z pointing down: the height is the Z size, right = X', and
    // forward = +-Y' turned to face up.
    const SceneAnchorPose side{{0.0f, 0.0f, 0.0f}, AboutAxis(90.0, 1.0, 0.0, 0.0)};
    ASSERT_TRUE(Geometry::TryFromVolume(side, {{0.0f, 0.0f, -0.3f}, {0.5f, 0.4f, 0.3f}}, s));
    ExpectNear(X, s.Right, "side right");
    ExpectNear(Z, s.Forward, "side forward");
    ExpectNear({0.0f, 0.6f, 0.0f}, s.Center, "side centre"); // box centre 0.3 up, plus half of 0.6
    EXPECT_NEAR(1.0f, s.Width, Tol);
    EXPECT_NEAR(0.8f, s.Depth, Tol);

    // Lying with local X up: right = Y', forward = Z'.
    const SceneAnchorPose onX{{0.0f, 0.0f, 0.0f}, AboutAxis(90.0, 0.0, 0.0, 1.0)};
    ASSERT_TRUE(Geometry::TryFromVolume(onX, {{0.0f, 0.0f, 0.0f}, {0.35f, 0.5f, 0.3f}}, s));
    EXPECT_NEAR(0.35f, s.Center.Y, Tol);
    EXPECT_NEAR(1.0f, s.Width, Tol);
    EXPECT_NEAR(0.6f, s.Depth, Tol);
    // Local Y turns to world -X while local Z stays on world Z, a pair that faces down: -1 * 1 =
    // -1. One axis has to be reversed for this check to hold, which is why it tests the pair and
    // not the direction of either axis.
    EXPECT_GT(s.Right.X * s.Forward.Z - s.Right.Z * s.Forward.X, 0.99f);

    // A box without height is refused although its top would still measure 1.0 by 0.6 m, so all
    // three extents must be positive.
    EXPECT_FALSE(Geometry::TryFromVolume({{}, Identity}, {{}, {0.5f, 0.0f, 0.3f}}, s));
    EXPECT_TRUE(s == SceneTableSurface{});
    EXPECT_FALSE(Geometry::TryFromVolume({{}, Identity}, {{}, {0.5f, NaN, 0.3f}}, s));
    EXPECT_FALSE(Geometry::TryFromVolume({{}, {}}, {{}, {0.5f, 0.4f, 0.3f}}, s));
}

// --- Searches -----------------------------------------------------------------------------------

TEST(SceneTableSurfaceTest, FindsTheTableWhoseHeightIsNearestThePoint)
{
    const std::vector<SceneTableSurface> stacked = {Level(0.0f, 0.72f, 0.0f, 1.0f, 1.0f),
                                                    Level(0.0f, 0.75f, 0.0f, 1.0f, 1.0f)};
    SceneTableSurface s = Rubbish();
    // The fourth argument is the largest height difference allowed. At 0.74 the errors are 0.02
    // and 0.01, so the upper table wins; at 0.70 they are 0.02 and 0.05, so the lower one does; at
    // 0.90 the nearer is 0.15 away, beyond 0.08.
    ASSERT_TRUE(Geometry::TryFindSurfaceAt(stacked, {0.1f, 0.74f, 0.1f}, 0.08f, s));
    EXPECT_EQ(0.75f, s.Center.Y);
    ASSERT_TRUE(Geometry::TryFindSurfaceAt(stacked, {0.1f, 0.70f, 0.1f}, 0.08f, s));
    EXPECT_EQ(0.72f, s.Center.Y);
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(stacked, {0.1f, 0.90f, 0.1f}, 0.08f, s));
    EXPECT_TRUE(s == SceneTableSurface{});

    // Equal errors: the later table wins.
    const std::vector<SceneTableSurface> twins = {Level(0.0f, 0.75f, 0.0f, 1.0f, 1.0f),
                                                  Level(0.2f, 0.75f, 0.0f, 1.0f, 1.0f)};
    // The point lies on both tops at zero height error, so list order decides. Reordering the
    // tables, or replacing a match only on a strictly smaller error, would change the result.
    ASSERT_TRUE(Geometry::TryFindSurfaceAt(twins, {0.1f, 0.75f, 0.1f}, 0.08f, s));
    EXPECT_EQ(0.2f, s.Center.X);
}

TEST(SceneTableSurfaceTest, APointJustBeyondAnEdgeStillFindsTheTable)
{
    const std::vector<SceneTableSurface> tables = {Level(1.0f, 0.75f, 2.0f, 1.0f, 0.6f)};
    SceneTableSurface s;
    // The right edge is at 1.0 + 0.5 = 1.5 and the near edge at 2.0 - 0.3 = 1.7. A point may lie
    // about 1 cm outside either, so 1.509 and 1.691 are found while 1.511 and 1.689 are not.
    EXPECT_TRUE(Geometry::TryFindSurfaceAt(tables, {1.509f, 0.75f, 2.0f}, 0.08f, s));
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(tables, {1.511f, 0.75f, 2.0f}, 0.08f, s));
    EXPECT_TRUE(Geometry::TryFindSurfaceAt(tables, {1.0f, 0.75f, 1.691f}, 0.08f, s));
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(tables, {1.0f, 0.75f, 1.689f}, 0.08f, s));

    // A table turned 30 degrees: the coordinates follow its own axes.
    const auto c = static_cast<float>(std::cos(Pi / 6.0));
    const auto n = static_cast<float>(std::sin(Pi / 6.0));
    const std::vector<SceneTableSurface> turned = {
        {{0.0f, 0.75f, 0.0f}, {c, 0.0f, -n}, {n, 0.0f, c}, 1.0f, 0.4f}};
    // The point is about (0.433, -0.25) in world X and Z. Measured along world axes, 0.25 would
    // exceed the 0.2 m half depth plus the 1 cm allowance, so the lookup succeeds only if it
    // projects onto the table's own axes.
    EXPECT_TRUE(
        Geometry::TryFindSurfaceAt(turned, {0.5f * c, 0.75f, -0.5f * n}, 0.08f, s)); // on the right edge
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(turned, {0.25f * n, 0.75f, 0.25f * c}, 0.08f,
                                            s)); // 5 cm past the far edge
}

TEST(SceneTableSurfaceTest, RefusesBadInputAndSkipsInvalidTables)
{
    // Both tables lie right under the point, so nothing but their own invalidity can rule them
    // out: the first has no width, the second faces down.
    const std::vector<SceneTableSurface> tables = {Level(0.0f, 0.75f, 0.0f, 0.0f, 1.0f),
                                                   {{0.0f, 0.75f, 0.0f}, X, {0.0f, 0.0f, -1.0f}, 1.0f, 1.0f}};
    SceneTableSurface s = Rubbish();
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(tables, {0.0f, 0.75f, 0.0f}, 0.08f, s));
    EXPECT_TRUE(s == SceneTableSurface{});
    const std::vector<SceneTableSurface> good = {Level(0.0f, 0.75f, 0.0f, 1.0f, 1.0f)};
    EXPECT_FALSE(Geometry::TryFindSurfaceAt({}, {0.0f, 0.75f, 0.0f}, 0.08f, s));
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(good, {NaN, 0.75f, 0.0f}, 0.08f, s));
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(good, {0.0f, 0.75f, 0.0f}, -0.01f, s));
    EXPECT_FALSE(Geometry::TryFindSurfaceAt(good, {0.0f, 0.75f, 0.0f}, NaN, s));
    // Zero is a valid height tolerance and accepts an exact match; a negative or NaN one is
    // refused.
    EXPECT_TRUE(Geometry::TryFindSurfaceAt(good, {0.0f, 0.75f, 0.0f}, 0.0f, s));
}

// --- Previews -----------------------------------------------------------------------------------

TEST(SceneTableSurfaceTest, APreviewFitsWholeOnALargeTableAndIsClampedAtItsMargin)
{
    const SceneTableSurface table = Level(0.0f, 0.75f, 0.0f, 2.0f, 1.0f);
    SceneTableSurface p = Rubbish();
    // The preview's centre keeps the hand point's height of 0.76, not the table's 0.75. Only the
    // position across the top is limited by the table.
    ASSERT_TRUE(Geometry::TryFitPreview(table, {0.1f, 0.76f, 0.05f}, Z, 0.926f, 0.638f, p));
    EXPECT_EQ(0.926f, p.Width);
    EXPECT_EQ(0.638f, p.Depth);
    ExpectNear({0.1f, 0.76f, 0.05f}, p.Center, "centred at the hand");
    ExpectNear(X, p.Right);
    ExpectNear(Z, p.Forward);

    // Near the corner the centre stops where the preview keeps the margin from the edges.
    ASSERT_TRUE(Geometry::TryFitPreview(table, {0.9f, 0.75f, 0.4f}, {0.0f, -0.3f, 2.0f}, 0.926f, 0.638f, p));
    const double margin = 0.01 + 2e-6 * 2.0;
    EXPECT_NEAR(1.0 - margin - 0.463, p.Center.X, Tol);
    EXPECT_NEAR(0.5 - margin - 0.319, p.Center.Z, Tol);
    EXPECT_EQ(0.926f, p.Width);
}

TEST(SceneTableSurfaceTest, APreviewShrinksUniformlyOnASmallTable)
{
    const SceneTableSurface table = Level(0.3f, 0.72f, -0.2f, 0.6f, 0.4f);
    SceneTableSurface p;
    ASSERT_TRUE(Geometry::TryFitPreview(table, {0.31f, 0.72f, -0.1f}, Z, 0.926f, 0.638f, p));
    const double margin = 0.01 + 2e-6 * 1.0;
    // The depth allows a scale of about 0.596 and the width about 0.626. The smaller one applies
    // to both sides to keep the proportions, giving about 0.552 by 0.380 m.
    const double scale = (0.2 - margin) / (0.638 / 2.0); // the depth is the tighter direction
    EXPECT_NEAR(0.926 * scale, p.Width, Tol);
    EXPECT_NEAR(0.638 * scale, p.Depth, Tol);
    EXPECT_NEAR(0.926 / 0.638, p.Width / p.Depth, 1e-5);
    EXPECT_NEAR(-0.2, p.Center.Z, Tol); // no slack across the depth: centred
    EXPECT_NEAR(0.31, p.Center.X, Tol); // a little slack remains across the width

    // Toward the right edge the centre stops where the preview keeps the margin.
    ASSERT_TRUE(Geometry::TryFitPreview(table, {0.55f, 0.72f, -0.1f}, Z, 0.926f, 0.638f, p));
    // The table's right edge is at 0.3 + 0.3 = 0.6. The width has about 1.4 cm of slack each way,
    // so the centre stops near 0.314 however far right the hand goes.
    EXPECT_NEAR(0.6 - margin, p.Center.X + p.Width / 2.0, Tol);
}

TEST(SceneTableSurfaceTest, APreviewTurnedWithTheHandStaysInsideTheTable)
{
    const SceneTableSurface table = Level(0.0f, 0.75f, 0.0f, 2.0f, 1.0f);
    const auto c = static_cast<float>(std::cos(Pi / 6.0));
    const auto s = static_cast<float>(std::sin(Pi / 6.0));
    SceneTableSurface p;
    ASSERT_TRUE(Geometry::TryFitPreview(table, {0.0f, 0.75f, 0.0f}, {s, 0.0f, c}, 0.926f, 0.638f, p));
    ExpectNear({s, 0.0f, c}, p.Forward);
    ExpectNear({c, 0.0f, -s}, p.Right);
    // Turned, the rectangle reaches (w sin + d cos) / 2 along the table's depth, more than
    // the 0.5 m less the margin there is: it shrinks until it fits.
    const double margin = 0.01 + 2e-6 * 2.0;
    const double halfDepth = (0.926 * 0.5 + 0.638 * std::cos(Pi / 6.0)) / 2.0;
    const double scale = (0.5 - margin) / halfDepth;
    // The expected sizes below make sense only if shrinking is needed. Here halfDepth is about
    // 0.508 against 0.490 available, a scale of about 0.965.
    ASSERT_LT(scale, 1.0);
    EXPECT_NEAR(0.926 * scale, p.Width, Tol);
    EXPECT_NEAR(0.638 * scale, p.Depth, Tol);
    EXPECT_NEAR(0.0, p.Center.Z, Tol);
}

TEST(SceneTableSurfaceTest, APreviewNeedsAHorizontalHandDirectionAndSensibleSizes)
{
    const SceneTableSurface table = Level(0.0f, 0.75f, 0.0f, 2.0f, 1.0f);
    SceneTableSurface p = Rubbish();
    // A hand pointing straight down has no horizontal part to take a forward direction from.
    EXPECT_FALSE(Geometry::TryFitPreview(table, {0.0f, 0.75f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.926f, 0.638f, p));
    EXPECT_TRUE(p == SceneTableSurface{});
    EXPECT_FALSE(Geometry::TryFitPreview(table, {0.0f, 0.75f, 0.0f}, {NaN, 0.0f, 1.0f}, 0.926f, 0.638f, p));
    EXPECT_FALSE(Geometry::TryFitPreview(table, {0.0f, 0.75f, 0.0f}, Z, 0.0f, 0.638f, p));
    EXPECT_FALSE(Geometry::TryFitPreview(table, {0.0f, NaN, 0.0f}, Z, 0.926f, 0.638f, p));
    // The table is 2 cm wide, so its 1 cm half width is used up by the margin on each side and no
    // scale above zero fits.
    EXPECT_FALSE(Geometry::TryFitPreview(Level(0.0f, 0.75f, 0.0f, 0.02f, 1.0f), {}, Z, 0.926f, 0.638f, p));
    EXPECT_FALSE(Geometry::TryFitPreview(SceneTableSurface{}, {}, Z, 0.926f, 0.638f, p));
}

} // namespace
