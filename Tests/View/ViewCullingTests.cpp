/*
 * Pins down which boxes get drawn, clipped or dropped, how fog thickens and where it hides things,
 * and how far apart stacked surfaces must lie in a 24-bit depth buffer. The culling tests share
 * one small window frame and change only its Dive. Box classification takes a clip flag and a
 * growth factor, the two values that ClipState derives from Dive. Expected values are mostly
 * recomputed from the frame's own scale and cotangent, so a changed default moves both sides of
 * the comparison. NaN and infinity are fed in throughout to fix the fallback of each function.
 */
#include "View/ScreenFlatten.h"
#include "View/ViewCulling.h"
#include "View/ViewDepthLayers.h"
#include "View/ViewFog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Duskvane::View;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A 0.6 x 0.4 m window over (12, 8) with a scene 0.05 m high above the plain at 0.
ViewFrame Window()
{
    // The minimum bounds, the plain and the offset stay at 0. The zoom stays at 1.44, which gives
    // 1.44 * 0.025 = 0.036 board metres per logical unit.
    ViewFrame frame;
    frame.WindowMaxX = 0.6;
    frame.WindowMaxZ = 0.4;
    frame.CentreX = 12.0;
    frame.CentreZ = 8.0;
    frame.YMax = 0.05;
    return frame;
}

} // namespace

TEST(ViewCulling, ClassifiesAgainstTheWindowWithASafetyMargin)
{
    const ViewFrame frame = Window();
    // With the default angle of 55 degrees this is 0.05 * 0.7002, about 0.035 m: the farthest a
    // point of this scene can lean in the picture.
    const double b = frame.BoundsMargin();
    ASSERT_NEAR(0.05 * frame.Cot(), b, 1e-15);
    struct Case
    {
        double minX, minZ, maxX, maxZ;
        ViewCullState expected;
    };
    // The safety margin lies between 3 and 5 mm, which the paired rows bracket. Pictures lean
    // toward larger z, so a box in front of the near edge can still show inside: that side allows
    // b as well, about 0.038 m for the Boundary row against 0.040 m for the Outside row. The far
    // edge gets the small margin alone.
    const Case cases[] = {
        {0.1, 0.1, 0.2, 0.2, ViewCullState::Inside},
        {0.0, 0.0, 0.6, 0.4, ViewCullState::Inside},         // touching the edges exactly
        {0.603, 0.1, 0.7, 0.2, ViewCullState::Boundary},     // 3 mm past the right edge
        {0.605, 0.1, 0.7, 0.2, ViewCullState::Outside},      // 5 mm past it
        {-0.2, 0.1, -0.005, 0.2, ViewCullState::Outside},
        {0.1, 0.405, 0.2, 0.5, ViewCullState::Outside},      // beyond the far edge
        {0.1, -0.3, 0.2, -(b + 0.003), ViewCullState::Boundary}, // near side: the lean counts too
        {0.1, -0.3, 0.2, -(b + 0.005), ViewCullState::Outside},
        {0.5, 0.1, 0.65, 0.2, ViewCullState::Boundary},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ViewCulling::Classify(frame, c.minX, c.minZ, c.maxX, c.maxZ, true, 1.0))
            << c.minX << " " << c.minZ << " " << c.maxX << " " << c.maxZ;
    }
    // With the clip off nothing is cut, so even a box far from the window is Inside.
    EXPECT_EQ(ViewCullState::Inside, ViewCulling::Classify(frame, 5, 5, 6, 6, false, 1.0));
    // A box with a NaN bound cannot be proved in or out, so it is kept and clipped rather than
    // dropped.
    EXPECT_EQ(ViewCullState::Boundary, ViewCulling::Classify(frame, NaN, 0.1, 0.2, 0.2, true, 1.0));
    // Growth 2 widens the window about its centre to -0.3..0.9 in x, which holds the box. On the
    // next line a NaN growth reads as 1 and the same box is out.
    EXPECT_EQ(ViewCullState::Inside, ViewCulling::Classify(frame, 0.61, 0.1, 0.7, 0.2, true, 2.0));
    EXPECT_EQ(ViewCullState::Outside, ViewCulling::Classify(frame, 0.61, 0.1, 0.7, 0.2, true, NaN));
    EXPECT_EQ("Boundary", ToString(ViewCullState::Boundary));
}

TEST(ViewCulling, ModelBoxesCountTheirFlattenedPicture)
{
    const ViewFrame frame = Window();
    const ViewMat4 flatten = ScreenFlatten::ToMatrix(frame);
    // A tall box standing right at the far edge: its picture leans past it.
    const double k = frame.BoardPerLogical();
    // 0.19 / 0.036 is about 5.28 logical units beyond the centre, so z is 13.28 * 0.025, about
    // 0.332 model metres, and lands 1 cm inside the far edge. The flat box stays Inside. A height
    // of 0.03 becomes 0.0432 m on the board, enough for the picture to lean past 0.4.
    const double z = (8.0 + 0.19 / k) * 0.025; // model z of board 0.39
    EXPECT_EQ(ViewCullState::Inside,
              ViewCulling::ClassifyModelBox(frame, flatten, 0.3, 0.0, z - 0.001, 0.31, 0.0, z, true, 1.0));
    EXPECT_EQ(ViewCullState::Boundary,
              ViewCulling::ClassifyModelBox(frame, flatten, 0.3, 0.0, z - 0.001, 0.31, 0.03, z, true, 1.0));
    EXPECT_EQ(ViewCullState::Inside,
              ViewCulling::ClassifyModelBox(frame, flatten, 100, 0, 100, 101, 1, 101, false, 1.0));

    double minX, minZ, maxX, maxZ;
    // The union covers the box and its picture: the far side comes from the flattened top corner,
    // the near side from the plain position of the low near corner.
    ViewCulling::ForwardUnion(frame, flatten, 0.3, 0.0, z - 0.001, 0.31, 0.03, z, minX, minZ, maxX, maxZ);
    const ViewVec3 top = flatten.TransformPoint(frame.ModelToBoard(ViewVec3(0.31, 0.03, z)));
    EXPECT_DOUBLE_EQ(top.Z, maxZ);
    EXPECT_DOUBLE_EQ(frame.ModelToBoard(ViewVec3(0.3, 0.0, z - 0.001)).Z, minZ);
    EXPECT_GE(ViewCulling::ImageReach(frame), frame.BoundsMargin());
}

TEST(ViewCulling, ClipStateFollowsTheDive)
{
    // Both start at values the first call must overwrite, so an output left unwritten would fail.
    bool clipOn = false;
    double growth = 0.0;
    ViewFrame frame = Window();
    ViewCulling::ClipState(frame, clipOn, growth);
    EXPECT_TRUE(clipOn);
    EXPECT_EQ(1.0, growth);
    frame.Dive = 0.35;
    ViewCulling::ClipState(frame, clipOn, growth);
    EXPECT_TRUE(clipOn);
    EXPECT_GT(growth, 1.0);
    frame.Dive = 0.6;
    ViewCulling::ClipState(frame, clipOn, growth);
    EXPECT_FALSE(clipOn);
    EXPECT_EQ(30.0, growth);
    // An unreadable Dive falls back to clipping, the same as at rest on the table.
    frame.Dive = NaN;
    ViewCulling::ClipState(frame, clipOn, growth);
    EXPECT_TRUE(clipOn);
}

TEST(ViewCulling, VisibleRectangleIsTheWindowOnTheMap)
{
    ViewFrame frame = Window();
    double minX, minZ, maxX, maxZ;
    ViewCulling::VisibleLogicalRect(frame, minX, minZ, maxX, maxZ);
    const double k = frame.BoardPerLogical();
    // Half the window is 0.3 / 0.036, about 8.33 logical units, so x runs from 3.67 to 20.33.
    // Growth 2 doubles that half width and takes the minimum to about -4.67, so the rectangle is
    // not cut at 0.
    EXPECT_NEAR(12.0 - 0.3 / k, minX, 1e-9);
    EXPECT_NEAR(12.0 + 0.3 / k, maxX, 1e-9);
    EXPECT_NEAR(8.0 - 0.2 / k, minZ, 1e-9);
    EXPECT_NEAR(8.0 + 0.2 / k, maxZ, 1e-9);
    ViewCulling::VisibleLogicalRect(frame, 2.0, minX, minZ, maxX, maxZ);
    EXPECT_NEAR(12.0 - 0.6 / k, minX, 1e-9);

    frame.Dive = 1.0;
    // The return value tells whether the clip is on. The rectangle is written in both cases.
    EXPECT_FALSE(ViewCulling::CurtainLogicalRect(frame, minX, minZ, maxX, maxZ));
    EXPECT_NEAR(12.0 - 0.3 / k, minX, 1e-9); // no clip: the window's own size
    frame.Dive = 0.35;
    EXPECT_TRUE(ViewCulling::CurtainLogicalRect(frame, minX, minZ, maxX, maxZ));
    EXPECT_LT(minX, 12.0 - 0.3 / k);
}

TEST(ViewCulling, FitZetaAndHelpers)
{
    // The zoom is the smaller of the two fits at 0.025 m per unit: 0.6 / (24 * 0.025) = 1 against
    // 0.5 / (16 * 0.025) = 1.25. In the next line depth decides, with 0.4 / (32 * 0.025) = 0.5. A
    // zero or non-finite size gives the default 1.44.
    EXPECT_DOUBLE_EQ(1.0, ViewCulling::FitZeta(24.0, 16.0, 0.6, 0.5));
    EXPECT_DOUBLE_EQ(0.5, ViewCulling::FitZeta(24.0, 32.0, 0.6, 0.4));
    EXPECT_EQ(1.44, ViewCulling::FitZeta(0.0, 16.0, 0.6, 0.4));
    EXPECT_EQ(1.44, ViewCulling::FitZeta(24.0, 16.0, Inf, 0.4));
    EXPECT_EQ(1.44, ViewCulling::FitZeta(24.0, NaN, 0.6, 0.4));
    EXPECT_EQ(0.0, ViewCulling::Finite(Inf));
    // An inverted infinite rectangle is the empty start: the first point sets all four bounds,
    // with no special case.
    double minX = Inf, minZ = Inf, maxX = -Inf, maxZ = -Inf;
    ViewCulling::Grow(minX, minZ, maxX, maxZ, 1.0, -2.0);
    ViewCulling::Grow(minX, minZ, maxX, maxZ, -1.0, 3.0);
    EXPECT_EQ(-1.0, minX);
    EXPECT_EQ(1.0, maxX);
    EXPECT_EQ(-2.0, minZ);
    EXPECT_EQ(3.0, maxZ);
}

TEST(ViewFog, AmountDensityAndCullDistance)
{
    EXPECT_EQ(0.0, ViewFog::Amount(0.0, 10.0));
    EXPECT_EQ(0.0, ViewFog::Amount(0.01, -1.0));
    EXPECT_EQ(0.0, ViewFog::Amount(Inf, 10.0));
    EXPECT_EQ(0.0, ViewFog::Amount(NaN, 10.0));
    EXPECT_EQ(1.0, ViewFog::Amount(0.01, Inf));
    // The amount is 1 - exp(-density * distance), here with 0.01 * 50 = 0.5.
    EXPECT_DOUBLE_EQ(1.0 - std::exp(-0.5), ViewFog::Amount(0.01, 50.0));

    EXPECT_EQ(0.0, ViewFog::DensityAt(0.002, 0.7));
    EXPECT_EQ(0.002, ViewFog::DensityAt(0.002, 1.0));
    EXPECT_EQ(0.0, ViewFog::DensityAt(Inf, 1.0));
    EXPECT_EQ(0.0, ViewFog::DensityAt(0.002, NaN));

    // This is ln(100) / 0.002, the distance at which fog hides 99 percent. No density means no
    // such distance, hence infinity, and a vanishing 1e-300 is treated the same way.
    EXPECT_NEAR(2302.585, ViewFog::CullDistanceWorldM(0.002), 0.01);
    EXPECT_NEAR(ViewFog::CullAmount, ViewFog::Amount(0.002, ViewFog::CullDistanceWorldM(0.002)), 1e-6);
    EXPECT_TRUE(std::isinf(ViewFog::CullDistanceWorldM(0.0)));
    EXPECT_TRUE(std::isinf(ViewFog::CullDistanceWorldM(NaN)));
    EXPECT_TRUE(std::isinf(ViewFog::CullDistanceWorldM(1e-300)));
}

TEST(ViewDepthLayers, BudgetRulesAndTheDocumentedPairs)
{
    EXPECT_DOUBLE_EQ(std::ldexp(1.0, -24), ViewDepthLayers::D24Quantum);
    const double q = ViewDepthLayers::QuantumMeters(1.3, 0.02);
    // The depth step grows with the square of the distance: 1.69 * 2^-24 / 0.02 is about 5.04
    // micrometres. A gap of 0.1 mm is then about 19.9 steps, and a bias of 4 brings it to 23.9.
    EXPECT_DOUBLE_EQ(1.3 * 1.3 * std::ldexp(1.0, -24) / 0.02, q);
    EXPECT_DOUBLE_EQ(4.0 * q, ViewDepthLayers::RequiredMeters(4.0, 1.3, 0.02));
    EXPECT_DOUBLE_EQ(0.0001 / q + 4.0, ViewDepthLayers::SeparationQuanta(0.0001, 4.0, 1.3, 0.02));
    EXPECT_DOUBLE_EQ(0.01 * 4.0 * 0.001 / 0.14, ViewDepthLayers::FlattenedLiftM(0.01, 4.0, 0.14));
    EXPECT_EQ(0.0, ViewDepthLayers::FlattenedLiftM(-0.01, 4.0, 0.14));
    EXPECT_EQ(0.0, ViewDepthLayers::FlattenedLiftM(0.01, 4.0, 0.0));
    EXPECT_EQ(6.0, ViewDepthLayers::EffectsBias(0));
    EXPECT_EQ(14.0, ViewDepthLayers::EffectsBias(2));

    const auto pairs = ViewDepthLayers::DocumentedPairs();
    // This is an assertion because the checks below index up to 15.
    ASSERT_EQ(16u, pairs.size());
    EXPECT_EQ("scorch blot over terrain", pairs[0].ToString());
    // The step is stored from a float, and 0.00015f widened to double differs from the double
    // 0.00015, so the test repeats the same conversion.
    EXPECT_EQ(static_cast<double>(0.00015f), pairs[0].HeightStepM);
    EXPECT_EQ(74.0, pairs[4].BiasQuanta);
    EXPECT_EQ(ViewDepthLayers::ShallowBedStepM, pairs[14].HeightStepM);
    EXPECT_EQ(2.0, pairs[14].BiasQuanta);
    EXPECT_EQ("effects over water", pairs[15].Name);
}
