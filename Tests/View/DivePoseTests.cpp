/*
 * Checks the matrix that carries a tabletop model from its board pose to a walk-in pose, and the
 * visual curves that go with the move. The pose tests follow one path: fixed inputs give the end
 * pose, a progress value from 0 to 1 becomes a blend weight, and the result is held against the
 * two end matrices or against properties of the motion between them. Results that should come back
 * untouched or clamped are compared exactly, computed ones within a tolerance. Bad numbers are fed
 * in beside good ones to pin the fallback values.
 */
#include "View/DivePose.h"
#include "View/IHeightField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace Duskvane::View;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Ground of one constant height, so the expected vantage height is plain arithmetic wherever the
// code samples it.
class Plateau final : public IHeightField
{
public:
    double HeightAt(double, double) const override { return 1.5; }
    double MinHeight() const override { return 1.5; }
    double MaxHeight() const override { return 1.5; }
};

// Walks sixteen elements by one flat index while the first argument of Get stays 0. A NaN in
// either matrix fails as well, because EXPECT_NEAR needs the difference to lie within the
// tolerance.
void ExpectNearMatrix(const ViewMat4& a, const ViewMat4& b, double tolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(a.Get(0, i), b.Get(0, i), tolerance) << "element " << i;
    }
}

// A HOLO world root: the board at 0.035 world metres per model metre, turned 30 degrees about
// up, standing on a table 0.75 m high.
ViewMat4 Holo()
{
    // The 3x3 part is a turn about y times s, and the fourth column is the translation. Its
    // determinant is therefore s cubed, which is why a cube root reads 0.035 back in the blend
    // test.
    const double s = 0.035;
    const double c = std::cos(std::numbers::pi / 6.0);
    const double n = std::sin(std::numbers::pi / 6.0);
    return {s * c, 0, s * n, 0.2, 0, s, 0, 0.75, -s * n, 0, s * c, 0.4, 0, 0, 0, 1};
}

// The floor point lies straight under the head, so x = 0.1 is expected whether the floor is used
// or the head stands in for it. The vantage is off the origin and the yaw is not zero, so applying
// shift, turn and scale in the wrong order would show.
DivePoseInputs Inputs()
{
    DivePoseInputs inputs;
    inputs.HeadAtDiveStart = ViewVec3(0.1, 1.6, 0.0);
    inputs.FloorPoint = ViewVec3(0.1, 0.0, 0.0);
    inputs.VantageModel = ViewVec3(0.3, 0.01, 0.05);
    inputs.Sigma = 240.0;
    inputs.YawRad = 0.5;
    return inputs;
}

} // namespace

TEST(DivePose, CurvesAtTheEndsAndBreakpoints)
{
    // NaN progress has to read as the start of the dive, with the same values as 0.0, rather than
    // spread NaN through the curves.
    const DiveCurves none = DivePose::Curves(NaN, DiveStyle::Swoop);
    const DiveCurves zero = DivePose::Curves(0.0, DiveStyle::Swoop);
    EXPECT_EQ(0.0, none.SkyAlpha);
    EXPECT_TRUE(none.ClipOn);
    EXPECT_EQ(1.0, none.WindowGrowth);
    EXPECT_EQ(0.0, none.ScaleBlend);
    EXPECT_EQ(0.0, none.WhiteFade);
    EXPECT_EQ(0.0, none.Vignette);
    EXPECT_EQ(0.0, none.Fog);
    EXPECT_EQ(zero.WindowGrowth, none.WindowGrowth);

    const DiveCurves full = DivePose::Curves(1.0, DiveStyle::Swoop);
    EXPECT_EQ(1.0, full.SkyAlpha);
    EXPECT_FALSE(full.ClipOn);
    EXPECT_EQ(30.0, full.WindowGrowth);
    EXPECT_EQ(1.0, full.ScaleBlend);
    EXPECT_EQ(0.0, full.WhiteFade);
    EXPECT_NEAR(0.0, full.Vignette, 1e-15);
    EXPECT_EQ(1.0, full.Fog);

    EXPECT_EQ(1.0, DivePose::Curves(0.3, DiveStyle::Swoop).SkyAlpha);
    // The window is still at 1 at 0.15 and has reached 30 at 0.55, where clipping also ends. The
    // pair 0.5499 and 0.55 fixes the side of that boundary: at 0.55 itself the clip is already
    // off.
    EXPECT_EQ(1.0, DivePose::Curves(0.15, DiveStyle::Swoop).WindowGrowth);
    EXPECT_EQ(30.0, DivePose::Curves(0.55, DiveStyle::Swoop).WindowGrowth);
    EXPECT_TRUE(DivePose::Curves(0.5499, DiveStyle::Swoop).ClipOn);
    EXPECT_FALSE(DivePose::Curves(0.55, DiveStyle::Swoop).ClipOn);
    EXPECT_NEAR(0.6, DivePose::Curves(0.55, DiveStyle::Swoop).Vignette, 1e-12);
    EXPECT_EQ(0.0, DivePose::Curves(0.25, DiveStyle::Swoop).Vignette);
    EXPECT_EQ(0.0, DivePose::Curves(0.7, DiveStyle::Swoop).Fog);
    EXPECT_NEAR(0.5, DivePose::Curves(0.85, DiveStyle::Swoop).Fog, 1e-12);
}

TEST(DivePose, BlinkSwitchesBehindAFullFadeAndSwoopBlendsSmoothly)
{
    // A blink has no scale in between: the weight steps from 0 to 1 at 0.55, exactly where the
    // white fade is full. The fade is gone 1/14 (about 0.071) to either side, so moving the step
    // without the fade would expose the jump.
    EXPECT_EQ(0.0, DivePose::ScaleBlend(0.5499, DiveStyle::Blink));
    EXPECT_EQ(1.0, DivePose::ScaleBlend(0.55, DiveStyle::Blink));
    EXPECT_EQ(1.0, DivePose::Curves(0.55, DiveStyle::Blink).WhiteFade);
    EXPECT_NEAR(0.0, DivePose::Curves(0.55 + 1.0 / 14.0, DiveStyle::Blink).WhiteFade, 1e-12);
    EXPECT_NEAR(0.0, DivePose::Curves(0.55 - 1.0 / 14.0, DiveStyle::Blink).WhiteFade, 1e-12);
    EXPECT_EQ(0.0, DivePose::Curves(0.9, DiveStyle::Blink).WhiteFade);
    EXPECT_EQ(0.0, DivePose::Curves(0.55, DiveStyle::Swoop).WhiteFade);

    EXPECT_EQ(0.0, DivePose::ScaleBlend(0.3, DiveStyle::Swoop));
    // The swoop runs from 0.3 to 0.8, so its middle is (0.3 + 0.8) / 2 = 0.55, the same progress
    // at which the blink switches.
    EXPECT_NEAR(0.5, DivePose::ScaleBlend(0.55, DiveStyle::Swoop), 1e-12);
    EXPECT_EQ(1.0, DivePose::ScaleBlend(0.8, DiveStyle::Swoop));
    EXPECT_EQ(0.0, DivePose::ScaleBlend(NaN, DiveStyle::Swoop));
    EXPECT_EQ("Blink", ToString(DiveStyle::Blink));
}

TEST(DivePose, InputHelpers)
{
    EXPECT_EQ(240.0, DivePose::SigmaFor(6.0));
    // In proportion to the 240 for 6.0, an input of 1 would give 40 and 50 would give 2000; the
    // results stop at 120 and 400 instead. An infinite input does not go to the upper limit but
    // reads 240, as NaN does.
    EXPECT_EQ(120.0, DivePose::SigmaFor(1.0));
    EXPECT_EQ(400.0, DivePose::SigmaFor(50.0));
    EXPECT_EQ(240.0, DivePose::SigmaFor(NaN));
    EXPECT_EQ(240.0, DivePose::SigmaFor(Inf));
    EXPECT_TRUE(DivePose::FloorPointBelow(ViewVec3(1, 2, 3), -0.5) == ViewVec3(1, -0.5, 3));

    // Yaw drops the y part and is measured from +z towards +x, so (2, 5, 0) is a quarter turn.
    // Directions with no usable heading read 0.
    EXPECT_EQ(0.0, DivePose::LevelledYaw(ViewVec3(0, 1, 0)));
    EXPECT_EQ(0.0, DivePose::LevelledYaw(ViewVec3(0, 0, 0)));
    EXPECT_EQ(0.0, DivePose::LevelledYaw(ViewVec3(NaN, 0, 1)));
    EXPECT_NEAR(std::numbers::pi / 2.0, DivePose::LevelledYaw(ViewVec3(2, 5, 0)), 1e-15);

    const Plateau plateau;
    const ViewVec3 vantage = DivePose::VantageModel(12.0, 8.0, &plateau, 0.1, NaN);
    // Logical metres become model metres at 0.025. The height is the plateau's 1.5 plus the 0.1
    // passed in, and z = 8 comes out as 2, so a NaN last argument still sets the vantage back by
    // 6.
    EXPECT_NEAR(12.0 * 0.025, vantage.X, 1e-15);
    EXPECT_NEAR(1.6 * 0.025, vantage.Y, 1e-15);
    EXPECT_NEAR(2.0 * 0.025, vantage.Z, 1e-15);
    EXPECT_TRUE(DivePose::VantageModel(NaN, NaN, nullptr, NaN, 0.0) == ViewVec3(0, 0, 0));
}

TEST(DivePose, WorldPutsTheVantageOnTheFloorLevelledAndTurned)
{
    const DivePoseInputs inputs = Inputs();
    const ViewMat4 world = DivePose::World(inputs);
    const ViewVec3 feet = world.TransformPoint(inputs.VantageModel);
    EXPECT_NEAR(0.1, feet.X, 1e-12);
    EXPECT_NEAR(0.0, feet.Y, 1e-12);
    EXPECT_NEAR(0.0, feet.Z, 1e-12);
    // A turn leaves the determinant alone, so it is sigma cubed, 13,824,000; against that size a
    // tolerance of 1e-3 is tight.
    EXPECT_NEAR(240.0 * 240.0 * 240.0, world.Determinant3x3(), 1e-3);
    // Model +z turns to the heading.
    const ViewVec3 forward = world.TransformVector(ViewVec3(0, 0, 1));
    EXPECT_NEAR(0.5, DivePose::LevelledYaw(forward), 1e-12);
    EXPECT_EQ(0.0, forward.Y);

    // Fallbacks: no floor takes the head at 0; a bad sigma reads 240; a bad vantage the origin.
    DivePoseInputs odd = inputs;
    odd.FloorPoint = ViewVec3(NaN, 0, 0);
    odd.Sigma = -1.0;
    odd.VantageModel = ViewVec3(Inf, 0, 0);
    odd.YawRad = NaN;
    const ViewMat4 fallback = DivePose::World(odd);
    // With the yaw read as 0 the first element is sigma itself, and with the vantage at the origin
    // the translation column is the floor point. No rounding enters, so exact comparison works.
    EXPECT_EQ(240.0, fallback.M00);
    EXPECT_EQ(0.1, fallback.M03);
    EXPECT_EQ(0.0, fallback.M13);
}

TEST(DivePose, EvaluateIsExactAtTheEndsAndKeepsTheFixedPoint)
{
    const ViewMat4 holo = Holo();
    const DivePoseInputs inputs = Inputs();
    EXPECT_TRUE(DivePose::Evaluate(holo, inputs, 0.0, DiveStyle::Swoop).Equals(holo));
    EXPECT_TRUE(DivePose::Evaluate(holo, inputs, 0.3, DiveStyle::Swoop).Equals(holo));
    EXPECT_TRUE(DivePose::Evaluate(holo, inputs, NaN, DiveStyle::Swoop).Equals(holo));
    EXPECT_TRUE(DivePose::Evaluate(holo, inputs, 0.8, DiveStyle::Swoop).Equals(DivePose::World(inputs)));
    EXPECT_TRUE(DivePose::Evaluate(holo, inputs, 0.55, DiveStyle::Blink).Equals(DivePose::World(inputs)));

    ViewVec3 pivot;
    ASSERT_TRUE(DivePose::TryFixedPivot(holo, inputs, pivot));
    const ViewMat4 dive = DivePose::World(inputs);
    ViewMat4 holoInverse;
    ASSERT_TRUE(holo.TryInverseAffine(holoInverse));
    // dive * holoInverse is the world motion that takes the board pose to the DIVE pose. The pivot
    // is the one point this motion leaves where it is, which lets the blend scale and turn about
    // it without a separate shift.
    const ViewVec3 moved = (dive * holoInverse).TransformPoint(pivot);
    EXPECT_NEAR(pivot.X, moved.X, 1e-9);
    EXPECT_NEAR(pivot.Y, moved.Y, 1e-9);
    EXPECT_NEAR(pivot.Z, moved.Z, 1e-9);

    double previousScale = std::cbrt(holo.Determinant3x3());
    for (const double d : {0.35, 0.45, 0.55, 0.65, 0.75})
    {
        const ViewMat4 g = DivePose::Evaluate(holo, inputs, d, DiveStyle::Swoop);
        // The pivot's world point stays in place for every blend...
        const ViewVec3 stays = (g * holoInverse).TransformPoint(pivot);
        EXPECT_NEAR(pivot.X, stays.X, 1e-9) << d;
        EXPECT_NEAR(pivot.Y, stays.Y, 1e-9) << d;
        EXPECT_NEAR(pivot.Z, stays.Z, 1e-9) << d;
        // ...the scale grows geometrically and the world stays levelled.
        const double scale = std::cbrt(g.Determinant3x3());
        const double a = DivePose::ScaleBlend(d, DiveStyle::Swoop);
        // The weight acts as an exponent on the ratio 240 / 0.035. Halfway, at d = 0.55, the scale
        // is the geometric mean sqrt(0.035 * 240), about 2.9, not the arithmetic mean near 120.
        // The tolerance is relative because the scale spans almost four powers of ten.
        EXPECT_NEAR(std::pow(240.0 / 0.035, a) * 0.035, scale, 1e-9 * scale) << d;
        EXPECT_GT(scale, previousScale);
        previousScale = scale;
        EXPECT_NEAR(0.0, g.M10, 1e-12);
        EXPECT_NEAR(0.0, g.M12, 1e-12);
    }
    // Just below the end the blend is all but the DIVE pose.
    ExpectNearMatrix(DivePose::World(inputs), DivePose::Evaluate(holo, inputs, 0.79999999, DiveStyle::Swoop), 1e-6);
}

TEST(DivePose, EvaluateFallsBackOnASingularHoloAndBlendsAPureTranslationLinearly)
{
    ViewMat4 singular = Holo();
    // Clearing the second column flattens the model's up axis, so the determinant is 0 and no
    // inverse exists.
    singular.M11 = 0.0;
    singular.M01 = 0.0;
    singular.M21 = 0.0;
    const DivePoseInputs inputs = Inputs();
    EXPECT_TRUE(DivePose::Evaluate(singular, inputs, 0.5, DiveStyle::Swoop).Equals(singular)); // a = 0.16
    // Without an inverse there is no relative motion to blend, so the result is one end pose or
    // the other: the board pose at 0.5, before the middle of the swoop, and the DIVE pose at 0.6,
    // after it.
    EXPECT_TRUE(DivePose::Evaluate(singular, inputs, 0.6, DiveStyle::Swoop).Equals(DivePose::World(inputs)));

    DivePoseInputs same;
    same.Sigma = 240.0;
    same.FloorPoint = ViewVec3(1.0, 2.0, 3.0);
    const ViewMat4 dive = DivePose::World(same);
    ViewMat4 holo = dive;
    holo.M03 -= 4.0; // the same pose four metres to the side
    ViewVec3 point;
    ViewMat4 holoInverse;
    ASSERT_TRUE(holo.TryInverseAffine(holoInverse));
    // Two poses that differ by a shift alone have no fixed point, so the call reports false and
    // leaves the shift of 4 in the output. The blend then covers it linearly: at weight 0.5, M03
    // has moved by 2.
    EXPECT_FALSE(DivePose::TryFixedPoint(dive * holoInverse, point));
    EXPECT_NEAR(4.0, point.X, 1e-9);
    const ViewMat4 half = DivePose::Evaluate(holo, same, 0.55, DiveStyle::Swoop);
    EXPECT_NEAR(holo.M03 + 2.0, half.M03, 1e-9);
    EXPECT_NEAR(240.0, half.M00, 1e-9);
}

TEST(DivePose, RotationHelpers)
{
    double r00, r01, r02, r10, r11, r12, r20, r21, r22;
    DivePose::FromAxisAngle(0, 1, 0, std::numbers::pi / 2.0, r00, r01, r02, r10, r11, r12, r20, r21, r22);
    EXPECT_NEAR(0.0, r00, 1e-15);
    EXPECT_NEAR(1.0, r02, 1e-15);
    EXPECT_NEAR(-1.0, r20, 1e-15);
    double x, y, z, angle;
    DivePose::ToAxisAngle(r00, r01, r02, r10, r11, r12, r20, r21, r22, x, y, z, angle);
    EXPECT_NEAR(1.0, y, 1e-12);
    EXPECT_NEAR(std::numbers::pi / 2.0, angle, 1e-12);

    // A half turn (trace -1) goes through the largest-diagonal branch.
    DivePose::FromAxisAngle(1, 0, 0, std::numbers::pi, r00, r01, r02, r10, r11, r12, r20, r21, r22);
    DivePose::ToAxisAngle(r00, r01, r02, r10, r11, r12, r20, r21, r22, x, y, z, angle);
    // A half turn about x equals one about -x, so the sign of the axis is free.
    EXPECT_NEAR(1.0, std::fabs(x), 1e-12);
    EXPECT_NEAR(std::numbers::pi, angle, 1e-7);

    DivePose::ToAxisAngle(1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z, angle);
    EXPECT_EQ(0.0, angle);
    EXPECT_EQ(1.0, y);

    // Gram-Schmidt: a zero first column reads +x; a second column along the first is replaced.
    DivePose::Orthonormalise(0, 0, 0, 1, 0, 0, r00, r01, r02, r10, r11, r12, r20, r21, r22);
    EXPECT_EQ(1.0, r00);
    // The columns are (r00, r10, r20) and so on. These checks ask for a second column at right
    // angles to the first and of unit length, and the determinant of +1 rules out a mirrored third
    // column.
    EXPECT_NEAR(0.0, r00 * r01 + r10 * r11 + r20 * r21, 1e-15);
    EXPECT_NEAR(1.0, r01 * r01 + r11 * r11 + r21 * r21, 1e-15);
    const double det = r00 * (r11 * r22 - r12 * r21) - r01 * (r10 * r22 - r12 * r20) + r02 * (r10 * r21 - r11 * r20);
    EXPECT_NEAR(1.0, det, 1e-12);

    EXPECT_EQ(0.5, DivePose::SmoothStep(0.0, 2.0, 1.0));
    // This Saturate turns NaN into 0.
    EXPECT_EQ(0.0, DivePose::Saturate(NaN));
    EXPECT_EQ(3.0, DivePose::Finite(Inf, 3.0));
}
