/*
 * Checks the value types behind the geometry: world vectors, points on the table plane and table
 * coordinates with a height. Most cases are numeric edges, where tiny, infinite or NaN input must
 * give a defined result. Two kinds of equality run through the tests: operator== follows
 * floating-point rules, while Equals accepts NaN as equal to itself and has to agree with
 * GetHashCode.
 */
#include "Interaction/Geometry/TableCoord.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/Vec3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Duskvane::Interaction;

namespace
{

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Vec3d, NormalizedIsZeroForTinyInfiniteAndNaNVectors)
{
    EXPECT_EQ(Vec3d::Zero, Vec3d(1e-13, 0, 0).Normalized());
    // Dividing infinity by an infinite length would give NaN, so the result is the zero vector
    // instead.
    EXPECT_EQ(Vec3d::Zero, Vec3d(Inf, 0, 0).Normalized());
    EXPECT_EQ(Vec3d::Zero, Vec3d(NaN, 1, 0).Normalized());
    EXPECT_EQ(Vec3d(0.6, 0, 0.8), Vec3d(3, 0, 4).Normalized());
}

TEST(Vec3d, AngleDegreesIsNaNForZeroAndZeroForEqualVectorsDespiteRounding)
{
    EXPECT_TRUE(std::isnan(Vec3d::AngleDegrees(Vec3d::Zero, Vec3d::UnitX)));
    // A vector too short to normalise has no direction, so its angle is NaN, just as for the zero
    // vector.
    EXPECT_TRUE(std::isnan(Vec3d::AngleDegrees(Vec3d::UnitY, Vec3d(1e-13, 0, 0))));
    // The dot product of this unit vector with itself rounds above 1; unclamped, acos is NaN.
    const Vec3d unit = Vec3d(1, 1, 1).Normalized();
    ASSERT_GT(Vec3d::Dot(unit, unit) / (unit.Length() * unit.Length()), 1.0 - 1e-15);
    EXPECT_EQ(0.0, Vec3d::AngleDegrees(unit, unit));
    EXPECT_NEAR(90.0, Vec3d::AngleDegrees(Vec3d::UnitX, Vec3d::UnitZ), 1e-12);
    EXPECT_NEAR(180.0, Vec3d::AngleDegrees(Vec3d::UnitX, -Vec3d::UnitX), 1e-12);
}

TEST(Vec3d, CrossUsesOneFormulaAndProjectionKeepsTheNormalAsGiven)
{
    EXPECT_EQ(Vec3d::UnitZ, Vec3d::Cross(Vec3d::UnitX, Vec3d::UnitY));
    // The second component is z1 * x2 - x1 * z2 = 0 - 1 = -1. Handedness tests elsewhere depend on
    // this sign.
    EXPECT_EQ(Vec3d(0, -1, 0), Vec3d::Cross(Vec3d::UnitX, Vec3d::UnitZ));
    // A non-unit normal is not normalised: the projection removes its component twice over.
    EXPECT_EQ(Vec3d(1, -3, 0), Vec3d::ProjectOnPlane(Vec3d(1, 1, 0), Vec3d(0, 2, 0)));
    // With a unit normal the dot product is 1 and exactly (0, 1, 0) is removed.
    EXPECT_EQ(Vec3d(1, 0, 0), Vec3d::ProjectOnPlane(Vec3d(1, 1, 0), Vec3d::UnitY));
    // The factor is not clamped to 1: the first component is 1 + 0.5 * 2 = 2.
    EXPECT_EQ(Vec3d(2, 4, 6), Vec3d::Lerp(Vec3d(1, 2, 3), Vec3d(1.5, 3, 4.5), 2.0));
}

TEST(Vec3d, ExactOperatorAndEqualsDifferOnNaNAndSignedZero)
{
    const Vec3d withNaN(NaN, 1, 2);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN.Equals(withNaN));
    EXPECT_TRUE(Vec3d(0.0, 1, 2) == Vec3d(-0.0, 1, 2));
    EXPECT_TRUE(Vec3d(0.0, 1, 2).Equals(Vec3d(-0.0, 1, 2)));
    // Equals treats 0.0 and -0.0 as the same, so their hashes must match although their bits
    // differ. The same holds for NaNs of either sign.
    EXPECT_EQ(Vec3d(0.0, 1, 2).GetHashCode(), Vec3d(-0.0, 1, 2).GetHashCode());
    EXPECT_EQ(withNaN.GetHashCode(), Vec3d(-NaN, 1, 2).GetHashCode());
    EXPECT_FALSE(Vec3d(1, 2, 3).Equals(TablePoint(1, 2)));
    EXPECT_NE(Vec3d(1, 2, 3).GetHashCode(), Vec3d(3, 2, 1).GetHashCode());
    // Two components differ by 0.001, a distance of about 0.0014, so the tolerance applies to each
    // component and not to the length. The extra 1e-12 absorbs rounding.
    EXPECT_TRUE(Vec3d(1, 2, 3).ApproximatelyEquals(Vec3d(1.001, 2, 2.999), 0.001 + 1e-12));
    EXPECT_FALSE(Vec3d(1, 2, 3).ApproximatelyEquals(Vec3d(1.002, 2, 3), 0.001));
}

TEST(Vec3d, TextsUseAtMostTheirDecimalsAndAPoint)
{
    // The types differ in precision: six decimals here, five for the table point. Small values are
    // written out, without an exponent.
    EXPECT_EQ("(1.234568, -0.5, 0)", Vec3d(1.23456789, -0.5, 0).ToString());
    EXPECT_EQ("(u 0.12346 m, v 2 m)", TablePoint(0.123456, 2.0).ToString());
    EXPECT_EQ("(u 0.1, v 0.2, n 0.00001)", TableCoord(0.1, 0.2, 0.00001).ToString());
}

TEST(TablePoint, ArithmeticAndEquality)
{
    const TablePoint a(0.3, 0.4);
    EXPECT_DOUBLE_EQ(0.5, a.Length());
    EXPECT_DOUBLE_EQ(0.5, TablePoint::Distance(a, TablePoint::Zero));
    EXPECT_EQ(TablePoint(0.6, 0.8), a * 2.0);
    EXPECT_EQ(TablePoint(0.0, 0.0), a - a);
    EXPECT_FALSE(TablePoint(NaN, 0).IsFinite());
    EXPECT_FALSE(TablePoint(NaN, 0) == TablePoint(NaN, 0));
    // Equals ignores the sign of zero and accepts NaN in the same comparison, and the hash below
    // follows it.
    EXPECT_TRUE(TablePoint(NaN, 0).Equals(TablePoint(NaN, -0.0)));
    EXPECT_EQ(TablePoint(NaN, 0).GetHashCode(), TablePoint(NaN, -0.0).GetHashCode());
    EXPECT_EQ(TablePoint(0.1, 0.2), TableCoord(0.1, 0.2, 5.0).Planar());
}
