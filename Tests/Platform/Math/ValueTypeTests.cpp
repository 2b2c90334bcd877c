/*
 * Pins the numeric behaviour of the scalar helpers and of the small colour, box, ray and rectangle
 * types. The tests share no state. Clamped results, end points and simple fractions are compared
 * exactly, while the sRGB curve gets a tolerance. Much of what is pinned are edge cases: NaN,
 * empty or reversed ranges, and points lying exactly on a border.
 */
#include "Platform/Math/Bounds.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Math/Ray.h"
#include "Platform/Math/Rect.h"
#include "Platform/Math/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Platform
{
namespace
{

TEST(MathFunctionsTest, ApproximatelyUsesRelativeAndDenormalFloors)
{
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.00001f));
    // The tolerance grows with the values: a gap of about 0.0005 passes at 1000, while 0.00001 is
    // refused at 1.
    EXPECT_TRUE(Approximately(1000.0f, 1000.0005f));
    // Near zero only the floor of eight denormal minimums is left.
    EXPECT_TRUE(Approximately(0.0f, 7.0f * SmallestPositiveFloat));
    EXPECT_FALSE(Approximately(0.0f, 9.0f * SmallestPositiveFloat));
    EXPECT_FALSE(Approximately(0.0f, 1e-30f));
    // NaN is not close to anything, so the comparison must come out false.
    EXPECT_FALSE(Approximately(std::numeric_limits<float>::quiet_NaN(), 0.0f));
}

TEST(MathFunctionsTest, ClampLerpAndSteps)
{
    EXPECT_EQ(0.0f, Clamp01(-2.0f));
    EXPECT_EQ(1.0f, Clamp01(3.0f));
    // NaN passes through the clamp and is not turned into a bound.
    EXPECT_TRUE(std::isnan(Clamp01(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(5.0f, Lerp(0.0f, 10.0f, 0.5f));
    EXPECT_EQ(10.0f, Lerp(0.0f, 10.0f, 2.0f));
    EXPECT_EQ(20.0f, LerpUnclamped(0.0f, 10.0f, 2.0f));
    EXPECT_EQ(0.25f, InverseLerp(2.0f, 6.0f, 3.0f));
    // An empty range gives 0 where the plain formula would divide by zero.
    EXPECT_EQ(0.0f, InverseLerp(2.0f, 2.0f, 3.0f));
    // A range may run downwards: (0 - 6) / (2 - 6) = 1.5, which is clamped to 1.
    EXPECT_EQ(1.0f, InverseLerp(6.0f, 2.0f, 0.0f));
    EXPECT_EQ(0.5f, SmoothStep(0.0f, 2.0f, 1.0f));
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(0.15625f, SmoothStep(0.0f, 1.0f, 0.25f));
    EXPECT_EQ(0.0f, SmoothStep(1.0f, 2.0f, 0.0f));
    // Unlike InverseLerp, an empty range gives 1 when the value sits on the edge.
    EXPECT_EQ(1.0f, SmoothStep(1.0f, 1.0f, 1.0f));
    // The step of 1.5 is longer than the gap of 1, so the result stops at the target.
    EXPECT_EQ(3.0f, MoveTowards(2.0f, 3.0f, 1.5f));
    EXPECT_EQ(2.5f, MoveTowards(2.0f, 3.0f, 0.5f));
    EXPECT_EQ(-1.5f, MoveTowards(-1.0f, -9.0f, 0.5f));
}

TEST(ColorTest, SrgbCurveBothWays)
{
    EXPECT_NEAR(0.2140411f, Color::GammaToLinear(0.5f), 1e-6f);
    EXPECT_NEAR(0.7353570f, Color::LinearToGamma(0.5f), 1e-6f);
    // Dark values lie on the straight part of the curve, a plain division by 12.92.
    EXPECT_NEAR(0.01f / 12.92f, Color::GammaToLinear(0.01f), 1e-9f);
    // The samples fall on both the straight and the curved part, so the two must invert each other
    // on either side of the join.
    for (const float v : {0.0f, 0.002f, 0.04f, 0.3f, 0.8f, 1.0f})
    {
        EXPECT_NEAR(v, Color::LinearToGamma(Color::GammaToLinear(v)), 1e-5f);
    }
    const Color c = Color{0.5f, 1.0f, 0.0f, 0.3f}.Linear();
    EXPECT_NEAR(0.2140411f, c.r, 1e-6f);
    EXPECT_EQ(1.0f, c.g);
    EXPECT_EQ(0.3f, c.a); // alpha is not a colour channel
}

TEST(ColorTest, PackingRoundsAndClamps)
{
    // 0.5 * 255 = 127.5 rounds up to 128 and 0.25 * 255 = 63.75 to 64; 1.2 and -0.1 are clamped to
    // 255 and 0.
    EXPECT_EQ((Color32{128, 255, 0, 64}), Color32::FromColor({0.5f, 1.2f, -0.1f, 0.25f}));
    // NaN packs to 0, and a value of exactly half a step rounds up to 1.
    EXPECT_EQ((Color32{0, 1, 254, 255}), Color32::FromColor({std::nanf(""), 0.5f / 255.0f, 0.996f, 1.0f}));
    EXPECT_EQ((Color{1.0f, 0.0f, 51.0f / 255.0f, 1.0f}), (Color32{255, 0, 51, 255}).ToColor());
}

TEST(BoundsTest, CentreExtentsAndEncapsulate)
{
    // The second argument is the full size, so the extents are half of it.
    Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ((Vector3{1, 2, 3}), b.extents);
    EXPECT_EQ((Vector3{0, 0, 0}), b.Min());
    EXPECT_EQ((Vector3{2, 4, 6}), b.Max());
    // Only x and z grow, because y = 1 already lies within 0 to 4.
    b.Encapsulate(Vector3{-1, 1, 10});
    EXPECT_EQ((Vector3{-1, 0, 0}), b.Min());
    EXPECT_EQ((Vector3{2, 4, 10}), b.Max());
    b.Encapsulate(Bounds::FromMinMax({0, -5, 1}, {1, 1, 2}));
    EXPECT_EQ((Vector3{-1, -5, 0}), b.Min());
    EXPECT_TRUE(b.Contains({2, 4, 10}));
    EXPECT_FALSE(b.Contains({2.01f, 4, 10}));
    // Boxes that share no more than a corner count as intersecting.
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({2, 4, 10}, {3, 5, 11})));
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({2.5f, 0, 0}, {3, 1, 1})));
}

TEST(RayAndRectTest, Basics)
{
    const Ray ray({1, 0, 0}, {0, 0, 5});
    // The direction is normalized, so GetPoint takes a distance: 2 gives z = 2, not 10.
    EXPECT_EQ((Vector3{0, 0, 1}), ray.direction);
    EXPECT_EQ((Vector3{1, 0, 2}), ray.GetPoint(2));
    // Position, then size: the far edges are -1 + 4 = 3 and 2 + 3 = 5.
    const Rect r(-1, 2, 4, 3);
    EXPECT_EQ(3.0f, r.XMax());
    EXPECT_EQ(5.0f, r.YMax());
    EXPECT_EQ((Vector2{1, 3.5f}), r.Center());
    EXPECT_TRUE(r.Contains({-1, 2}));
    // The lower edges belong to the rectangle and the upper ones do not, so x = 3 is outside.
    EXPECT_FALSE(r.Contains({3, 2}));
    EXPECT_EQ(r, Rect::FromMinMax(-1, 2, 3, 5));
}

} // namespace
} // namespace Duskvane::Platform
