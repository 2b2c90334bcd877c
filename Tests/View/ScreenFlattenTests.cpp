/*
 * Checks the flat picture drawn on a table, the way back from a touch to the ground, and the wave
 * that raises the flat picture into a standing model. The flattening matrix squeezes heights into
 * a few millimetres and slides points in z according to their height, so one touched point can
 * match several ground points. The inverse therefore walks a ray down through a height field until
 * it meets the ground, and synthetic fields with false limits, NaN or thin spikes probe its
 * limits. The wave then mixes flat and standing positions by distance from the near edge.
 */
#include "Support/PackedScenarios.h"
#include "Support/ScenarioHeightField.h"
#include "View/IHeightField.h"
#include "View/MapViewport.h"
#include "View/RiseWave.h"
#include "View/ScreenFlatten.h"
#include "View/ViewFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Duskvane;
using namespace Duskvane::View;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A height field given by a function, counting its samples.
class FunctionField final : public IHeightField
{
public:
    // The limits are passed apart from the function and are not checked against it, so a test can
    // build a field that misstates its own range.
    FunctionField(std::function<double(double, double)> height, double minHeight, double maxHeight)
        : _height(std::move(height)), _min(minHeight), _max(maxHeight)
    {
    }
    double HeightAt(double x, double z) const override
    {
        ++Samples;
        return _height(x, z);
    }
    double MinHeight() const override { return _min; }
    double MaxHeight() const override { return _max; }

    // Mutable because HeightAt is const in the interface, yet the march tests need to count its
    // calls.
    mutable int Samples = 0;

private:
    std::function<double(double, double)> _height;
    double _min;
    double _max;
};

// The SCREEN frame of a 0.6 x 0.4 m window over the map's middle.
ViewFrame ScreenFrame(const IHeightField* field, double mapWidthM, double mapDepthM, double zeta)
{
    MapViewport viewport(mapWidthM, mapDepthM, 0.6, 0.4, zeta);
    const double minHeight = field != nullptr ? field->MinHeight() : 0.0;
    // The offset is derived from the lowest ground and the zoom, so the ground's minimum lands on
    // the plain. Without a field that minimum is taken as 0.
    const double yOffset = ViewFrame::GroundedYOffset(zeta, minHeight);
    return ViewFrame::FromViewport(&viewport, 0.0, yOffset, field, 0.3, 0.0);
}

} // namespace

TEST(ScreenFlatten, MatrixSqueezesTheHeightRangeAndLeansByCot)
{
    ViewFrame frame;
    frame.Y0 = 0.01;
    frame.YMin = 0.0;
    frame.YMax = 0.05;
    const ViewMat4 m = ScreenFlatten::ToMatrix(frame);
    // The slope spreads 4 mm over the height range: 0.004 / 0.05 = 0.08. A height of 0.05
    // therefore rises to 0.001 + 0.08 * 0.05 = 0.005.
    const double a = 0.004 / 0.05;
    EXPECT_DOUBLE_EQ(a, ScreenFlatten::LiftSlope(frame));
    EXPECT_TRUE(m.Equals(ViewMat4(1, 0, 0, 0, 0, a, 0, 0.001, 0, frame.Cot(), 1, -0.01 * frame.Cot(), 0, 0, 0, 1)));
    // The whole range lies between 1 mm and 5 mm above the table.
    EXPECT_NEAR(0.001, m.TransformPoint(ViewVec3(0, 0.0, 0)).Y, 1e-15);
    EXPECT_NEAR(0.005, m.TransformPoint(ViewVec3(0, 0.05, 0)).Y, 1e-15);

    // A point 0.1 m above the plain slides 0.07002 m along +z at 55 degrees.
    ViewFrame plain;
    plain.YMax = 0.2;
    const ViewVec3 p = ScreenFlatten::ToMatrix(plain).TransformPoint(ViewVec3(0.3, 0.1, 0.2));
    // The slide is height times the cotangent of the view angle, 0.1 * 0.7002. Height is measured
    // from Y0, and x is never moved.
    EXPECT_NEAR(0.2 + 0.07002, p.Z, 1e-5);
    EXPECT_EQ(0.3, p.X);
}

TEST(ScreenFlatten, TinyHeightRangesFlattenToTheLiftAndBadFieldsFallBack)
{
    ViewFrame frame;
    frame.YMin = 0.02;
    // Dividing 4 mm by a range of 5e-7 m would give a slope of 8000. A range this small is treated
    // as flat, so the slope becomes 0.
    frame.YMax = 0.02 + 5e-7;
    const ViewMat4 m = ScreenFlatten::ToMatrix(frame);
    EXPECT_EQ(0.0, m.M10);
    EXPECT_EQ(0.0, m.M11);
    EXPECT_EQ(0.0, m.M12);
    EXPECT_EQ(0.001, m.M13); // L0 - YMin x 0: every point at the lift

    ViewFrame odd;
    odd.L0Mm = NaN;
    odd.LrMm = Inf;
    odd.YMin = NaN;
    odd.YMax = 1.0;
    odd.Y0 = NaN;
    // Each unusable value falls back by itself: the lift to 1 mm, the range to 4 mm, and YMin and
    // Y0 to 0. YMax = 1 is kept, so the slope is 0.004 / 1.
    const ViewMat4 fallback = ScreenFlatten::ToMatrix(odd);
    EXPECT_DOUBLE_EQ(0.004, fallback.M11);
    EXPECT_DOUBLE_EQ(0.001, fallback.M13);
    EXPECT_EQ(0.0, fallback.M23);
}

TEST(ScreenFlatten, InverseWithoutUsableInputs)
{
    ViewFrame frame = ScreenFrame(nullptr, 24.0, 16.0, 1.44);
    ViewVec3 hit;
    EXPECT_FALSE(ScreenFlatten::TryInverse(frame, nullptr, 0.25, NaN, 0.1, hit));
    // A touch that is not finite overwrites the output with NaN, so a caller that ignores the
    // false result cannot pick up an old hit.
    EXPECT_TRUE(std::isnan(hit.X) && std::isnan(hit.Y) && std::isnan(hit.Z));
    EXPECT_FALSE(ScreenFlatten::TryInverse(frame, nullptr, 0.25, 0.1, Inf, hit));

    // No field: the flat inverse at plain height.
    ASSERT_TRUE(ScreenFlatten::TryInverse(frame, nullptr, 0.25, 0.3, 0.2, hit));
    EXPECT_NEAR(12.0, hit.X, 1e-12);
    EXPECT_NEAR(8.0, hit.Z, 1e-12);
    // This is the plain's height in logical metres: the board height with the offset taken off,
    // divided by the scale. The misses further down fall back to the same value.
    EXPECT_NEAR((frame.Y0 - frame.YOffset) / frame.BoardPerLogical(), hit.Y, 1e-12);
}

TEST(ScreenFlatten, FlatGroundAtThePlainGivesThePointUnderTheTouch)
{
    const FunctionField flat([](double, double) { return 0.3; }, 0.3, 0.3);
    const ViewFrame frame = ScreenFrame(&flat, 24.0, 16.0, 1.44);
    ViewVec3 hit;
    ASSERT_TRUE(ScreenFlatten::TryInverse(frame, &flat, 0.25, 0.15, 0.1, hit));
    const double k = frame.BoardPerLogical();
    // Flattening leaves x alone, so x comes straight from the scale: 12 - 0.15 / 0.036 is about
    // 7.83. z is found by the march, hence its looser tolerance.
    EXPECT_NEAR(12.0 + (0.15 - 0.3) / k, hit.X, 1e-9);
    EXPECT_NEAR(8.0 + (0.1 - 0.2) / k, hit.Z, 1e-6);
    EXPECT_NEAR(0.3, hit.Y, 1e-6);
}

TEST(ScreenFlatten, FlattenAndInverseRoundTripOnAPackedMap)
{
    const auto scenario = Testing::LoadPacked("harbour-delta");
    const Testing::ScenarioHeightField field(*scenario);
    const ViewFrame frame = ScreenFrame(&field, field.WidthM(), field.DepthM(), 1.44);
    const ViewMat4 flatten = ScreenFlatten::ToMatrix(frame);
    const double k = frame.BoardPerLogical();

    int total = 0;
    int same = 0;
    int behind = 0;
    for (double x = 0.2; x < field.WidthM(); x += 0.37)
    {
        for (double z = 0.2; z < field.DepthM(); z += 0.41)
        {
            const double h = field.HeightAt(x, z);
            // The logical point is scaled by KBase into model units before it is put on the board
            // and flattened, in the same way that the hit is projected again below.
            const ViewVec3 board = frame.ForwardBoard(flatten, ViewVec3(x, h, z) * frame.KBase);
            ViewVec3 hit;
            ASSERT_TRUE(ScreenFlatten::TryInverse(frame, &field, 0.25, board.X, board.Z, hit)) << x << " " << z;
            // The hit is a point of the ground that the picture shows at the touch...
            EXPECT_NEAR(x, hit.X, 1e-9);
            // Several ground points can share a board z: at 55 degrees, ground 1 m nearer matches
            // if it is about 1.43 m higher. So the test asks for a hit on the ground with the same
            // picture position, not for the original point.
            EXPECT_NEAR(field.HeightAt(hit.X, hit.Z), hit.Y, 2e-3);
            const ViewVec3 back = frame.ForwardBoard(flatten, hit * frame.KBase);
            EXPECT_NEAR(board.Z, back.Z, 1e-4 * k);
            // ...and lies before the true point when a hill in front hides it; only where the
            // ray grazes a crest thinner than a step can it fall beyond.
            if (hit.Z > z + 1e-3)
            {
                ++behind;
            }
            ++total;
            if (std::fabs(hit.Z - z) < 1e-3)
            {
                ++same;
            }
        }
    }
    // Guards the two ratios below against a map so small that they would prove little.
    ASSERT_GT(total, 3000);
    EXPECT_GT(same, total * 9 / 10);
    EXPECT_LT(behind, total / 100);
}

TEST(ScreenFlatten, StraightDownViewReadsOnePoint)
{
    const FunctionField slope([](double x, double) { return x * 0.1; }, 0.0, 2.4);
    ViewFrame frame = ScreenFrame(&slope, 24.0, 16.0, 1.44);
    frame.ThetaDeg = 90.0;
    ViewVec3 hit;
    ASSERT_TRUE(ScreenFlatten::TryInverse(frame, &slope, 0.25, 0.3, 0.2, hit));
    // At 90 degrees height no longer slides a point in z, so there is no ray to walk. One sample
    // at x = 12 settles it: 12 * 0.1 = 1.2.
    EXPECT_NEAR(12.0, hit.X, 1e-12);
    EXPECT_NEAR(1.2, hit.Y, 1e-12);
    EXPECT_NEAR(8.0, hit.Z, 1e-12);

    const FunctionField broken([](double, double) { return NaN; }, 0.0, 1.0);
    // A NaN height is no hit, but the output still receives the plain's height.
    EXPECT_FALSE(ScreenFlatten::TryInverse(frame, &broken, 0.25, 0.3, 0.2, hit));
    EXPECT_NEAR((frame.Y0 - frame.YOffset) / frame.BoardPerLogical(), hit.Y, 1e-12);
}

TEST(ScreenFlatten, GroundAboveItsOwnTopGivesTheRaysTopPoint)
{
    const FunctionField liar([](double, double) { return 5.0; }, 0.0, 1.0);
    const ViewFrame frame = ScreenFrame(&liar, 24.0, 16.0, 1.44);
    ViewVec3 hit;
    // The ground of 5 lies above the claimed top of 1, so the ray starts underground. That counts
    // as a hit at the start point, not as a miss.
    EXPECT_TRUE(ScreenFlatten::TryInverse(frame, &liar, 0.25, 0.3, 0.2, hit));
    const double k = frame.BoardPerLogical();
    EXPECT_NEAR(1.0 + 1e-6 / k, hit.Y, 1e-9); // the top of the scene plus the ray's margin

    const FunctionField nan([](double, double) { return NaN; }, 0.0, 1.0);
    EXPECT_FALSE(ScreenFlatten::TryInverse(frame, &nan, 0.25, 0.3, 0.2, hit));
}

TEST(ScreenFlatten, AMarchThatNeverMeetsTheGroundIsBoundedAndFallsThrough)
{
    // The field claims a huge range but lies far below it: the ray never meets it.
    FunctionField deep([](double, double) { return -5000.0; }, -1000.0, 1000.0);
    const ViewFrame frame = ScreenFrame(&deep, 24.0, 16.0, 1.44);
    ViewVec3 hit;
    EXPECT_FALSE(ScreenFlatten::TryInverse(frame, &deep, 0.25, 0.3, 0.2, hit));
    // One sample at the top and two per step bound the cost. The lower limit of 8000 samples shows
    // that the ray was really followed for thousands of steps instead of being given up early.
    EXPECT_LE(deep.Samples, 1 + 2 * (ScreenFlatten::MaxMarchSteps + 2));
    EXPECT_GT(deep.Samples, 2 * 4000);
    const double k = frame.BoardPerLogical();
    EXPECT_NEAR(8.0, hit.Z, 1e-9);
    EXPECT_NEAR((frame.Y0 - frame.YOffset) / k, hit.Y, 1e-9);

    // A spike narrower than the step is stepped over.
    const FunctionField spike(
        [](double, double z) { return std::fabs(z - 8.05) < 0.001 ? 2.0 : -5.0; }, 0.0, 2.0);
    const ViewFrame spikeFrame = ScreenFrame(&spike, 24.0, 16.0, 1.44);
    // The touch is at z = 8.05, in the middle of the spike, but the spike is only 0.002 m wide and
    // the step is 4 m. Around it the ground is at -5, below the claimed minimum, so nothing else
    // can stop the ray.
    EXPECT_FALSE(ScreenFlatten::TryInverse(spikeFrame, &spike, 4.0, 0.3, 0.2 + 0.05 * 0.036, hit));
}

TEST(ScreenFlatten, ACrossingIsRefinedByEightBisections)
{
    FunctionField flat([](double, double) { return 0.0; }, 0.0, 2.0);
    const ViewFrame frame = ScreenFrame(&flat, 24.0, 16.0, 1.44);
    ViewVec3 hit;
    ASSERT_TRUE(ScreenFlatten::TryInverse(frame, &flat, 0.25, 0.3, 0.2, hit));
    EXPECT_NEAR(0.0, hit.Y, 1e-9); // a plane: the secant step lands on it
    // 1 top sample, two per step, eight bisections.
    EXPECT_GT(flat.Samples, 1 + 2 + ScreenFlatten::Bisections);
    // After taking off the top sample and the bisections, an even number must remain, since steps
    // cost two each. An extra sample anywhere in the march would upset this count.
    EXPECT_EQ(0, (flat.Samples - 1 - ScreenFlatten::Bisections) % 2);
}

TEST(RiseWave, FrontSweepsFromTheNearEdge)
{
    for (const double q : {0.0, 0.25, 0.5, 1.0})
    {
        // With no rise the whole depth lies flat, and with full rise the trailing edge is at 1.35
        // - 0.35 = 1, so even the far edge stands completely.
        EXPECT_EQ(0.0, RiseWave::S(0.0, q, 0.35));
        EXPECT_EQ(1.0, RiseWave::S(1.0, q, 0.35));
    }
    EXPECT_DOUBLE_EQ(0.5, RiseWave::S(0.5, 0.5, 0.35));
    // Leading edge (S = 0) at q = (w + 1) rise, trailing edge (S = 1) at (w + 1) rise - w.
    const double rise = 0.4;
    // For rise 0.4 the front reaches from 0.19, where points already stand, to 0.54, where they
    // still lie flat.
    EXPECT_EQ(0.0, RiseWave::S(rise, 1.35 * rise + 1e-9, 0.35));
    EXPECT_NEAR(1.0, RiseWave::S(rise, 1.35 * rise - 0.35, 0.35), 1e-12);
    EXPECT_EQ(0.0, RiseWave::S(NaN, 0.5, 0.35));
    EXPECT_EQ(0.0, RiseWave::S(0.5, NaN, 0.35));
    EXPECT_EQ(RiseWave::S(0.5, 0.3, 0.35), RiseWave::S(0.5, 0.3, -2.0)); // bad width reads 0.35

    // The slope is the derivative of S inside the front and 0 elsewhere.
    const double q = 0.4;
    const double numeric = (RiseWave::S(0.5, q + 1e-6, 0.35) - RiseWave::S(0.5, q - 1e-6, 0.35)) / 2e-6;
    // At rise 0.5 the front covers 0.325 to 0.675, so 0.4 is inside it and the central difference
    // is valid. Position 0 is behind the front, and at rise 1 so is 0.4, which makes both slopes
    // 0.
    EXPECT_NEAR(numeric, RiseWave::SlopeV01(0.5, q, 0.35), 1e-6);
    EXPECT_EQ(0.0, RiseWave::SlopeV01(0.5, 0.0, 0.35));
    EXPECT_EQ(0.0, RiseWave::SlopeV01(NaN, 0.4, 0.35));
    EXPECT_EQ(0.0, RiseWave::SlopeV01(1.0, 0.4, 0.35));
}

TEST(RiseWave, HelperRules)
{
    EXPECT_EQ(0.25, RiseWave::V01(0.1, 0.0, 0.4));
    EXPECT_EQ(1.0, RiseWave::V01(5.0, 0.0, 0.4));
    EXPECT_EQ(0.0, RiseWave::V01(NaN, 0.0, 0.4));
    EXPECT_EQ(1.0, RiseWave::V01(0.1 + 1e-6, 0.1, 0.1)); // a window without depth divides by 1e-6
    // The front is 0.35 * 0.4 = 0.14 m deep on the board, and vertices may be at most an eighth of
    // that apart, 0.0175 m, so that it bends over several of them.
    EXPECT_DOUBLE_EQ(0.35 * 0.4 * 0.125, RiseWave::MaxVertexSpacing(0.4, 0.35));
    EXPECT_EQ(0.0, RiseWave::MaxVertexSpacing(Inf, 0.35));
    EXPECT_EQ(1.0, RiseWave::ScanStrength(0.5));
    EXPECT_EQ(0.0, RiseWave::ScanStrength(1.0));
    EXPECT_EQ(0.0, RiseWave::ScanStrength(NaN));
    EXPECT_EQ(0.0, RiseWave::ScanStrength(7.0));
    EXPECT_EQ(0.35, RiseWave::Width(Inf));
    // Unlike DivePose::Saturate, this one passes NaN through, so callers have to test for it
    // themselves.
    EXPECT_TRUE(std::isnan(RiseWave::Saturate(NaN)));
    EXPECT_EQ(1.0, RiseWave::Saturate(3.0));
}

TEST(ViewFrame, ForwardBoardIsFlatAtRestInScreenAndTrueInHolo)
{
    ViewFrame frame;
    frame.WindowMaxX = 0.6;
    frame.WindowMaxZ = 0.4;
    frame.CentreX = 12.0;
    frame.CentreZ = 8.0;
    // The heights must be set before the matrix is built, because its slope and slide are computed
    // from them.
    frame.SetHeights(0.0, 0.0, 2.0, 0.0);
    const ViewMat4 flatten = ScreenFlatten::ToMatrix(frame);
    const ViewVec3 model(0.3, 0.02, 0.2);

    frame.SetLambda(0.0);
    EXPECT_TRUE(frame.ForwardBoard(model).Equals(flatten.TransformPoint(frame.ModelToBoard(model))));
    frame.SetLambda(1.0);
    EXPECT_TRUE(frame.ForwardBoard(flatten, model).Equals(frame.ModelToBoard(model)));

    // Halfway through the rise a near point already stands, a far point still lies flat; a
    // piece whose pivot is near rises whole.
    frame.SetLambda(0.5);
    // Dividing by the zoom of 1.44 puts the points 0.15 m on the board before and behind the
    // middle, at z = 0.05 and 0.35. Those are 0.125 and 0.875 of the depth, clear of the front's
    // 0.325 to 0.675.
    const ViewVec3 nearPoint(0.3, 0.02, 0.2 - 0.15 / 1.44);
    const ViewVec3 farPoint(0.3, 0.02, 0.2 + 0.15 / 1.44);
    EXPECT_TRUE(frame.ForwardBoard(nearPoint).Equals(frame.ModelToBoard(nearPoint)));
    EXPECT_TRUE(frame.ForwardBoard(farPoint).Equals(flatten.TransformPoint(frame.ModelToBoard(farPoint))));
    // The second argument supplies the wave position, so the far point takes the near pivot's full
    // rise and the piece is not bent by the front.
    EXPECT_TRUE(frame.ForwardBoard(farPoint, nearPoint).Equals(frame.ModelToBoard(farPoint)));
    const double s = frame.WaveS(frame.ModelToBoard(model).Z);
    EXPECT_GT(s, 0.0);
    EXPECT_LT(s, 1.0);
    const ViewVec3 p = flatten.TransformPoint(frame.ModelToBoard(model));
    // Inside the front the result is a straight mix: the flat position plus the share s of the way
    // to the standing one.
    const ViewVec3 blended = p + (frame.ModelToBoard(model) - p) * s;
    EXPECT_TRUE(frame.ForwardBoard(model).Equals(blended));
}
