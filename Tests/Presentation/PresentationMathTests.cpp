/*
 * Pins the numbers behind the board's relief: scaling curves, angle and millimetre interpolation,
 * corner heights, and the way relief sinks near a fingertip. Heights are built per grid corner
 * from the terrain cells and then sampled inside a cell, with or without the finger's fade.
 * FingerFade holds the state for that fade and is advanced frame by frame with the fingertip's
 * position. Much of the checking concerns edges: values that are not numbers, zero durations,
 * empty terrain and positions outside the grid.
 */
#include "Presentation/PresentationMath.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"
#include "Presentation/FingerFade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::FingerFade;
using M = Presentation::PresentationMath;

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(PresentationMath, CurvesHoldTheirEdgeValues)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
    };
    // Several curves are ramps that these rows pin at both ends and in the middle.
    // FingerHeightWeight is 1 up to 0.03, 0.5 at 0.055 and 0 from 0.08. FingerFadeWeight is 1 at
    // half the radius and 0 at the radius. FadeReliefHeight keeps 15 % of what rises above the
    // floor: 0.01 + 0.15 * 0.01 = 0.0115. A relay total of 0 is treated as 900, so 450 gives one
    // half.
    const Case cases[] = {
        {"Clamp01(NaN)", M::Clamp01(Nan), 0.0f},
        {"Clamp01(-1)", M::Clamp01(-1.0f), 0.0f},
        {"Clamp01(2)", M::Clamp01(2.0f), 1.0f},
        {"Smoothstep(0.5)", M::Smoothstep(0.5f), 0.5f},
        {"HeightScale(0)", M::HeightScale(0.0f), 0.02f},
        {"HeightScale(1)", M::HeightScale(1.0f), 1.0f},
        {"HeightScale(NaN)", M::HeightScale(Nan), 0.02f},
        {"ImpostorScale(1)", M::ImpostorScale(1.0f), 0.0f},
        {"ImpostorScale(0)", M::ImpostorScale(0.0f), 1.0f},
        {"MiniatureNormalScale(0)", M::MiniatureNormalScale(0.0f), 20.0f},
        {"MiniatureNormalScale(1)", M::MiniatureNormalScale(1.0f), 1.0f},
        {"StemGrowth(0.05)", M::StemGrowth(0.05f), 0.0f},
        {"StemGrowth(0.35)", M::StemGrowth(0.35f), 1.0f},
        {"StemGrowth(0.2)", M::StemGrowth(0.2f), 0.5f},
        {"VisualHeight(0.014, 1)", M::VisualHeight(0.014f, 1.0f), 0.016f},
        {"ModelScale(0.05)", M::ModelScale(0.05f), 2.0f},
        {"FingerHeightWeight(0.08)", M::FingerHeightWeight(0.08f), 0.0f},
        {"FingerHeightWeight(0.03)", M::FingerHeightWeight(0.03f), 1.0f},
        {"FingerHeightWeight(0.055)", M::FingerHeightWeight(0.055f), 0.5f},
        {"FingerHeightWeight(-0.01)", M::FingerHeightWeight(-0.01f), 1.0f},
        {"FingerHeightWeight(NaN)", M::FingerHeightWeight(Nan), 0.0f},
        {"FingerFadeWeight(0.03, 0.06)", M::FingerFadeWeight(0.03f, 0.06f), 1.0f},
        {"FingerFadeWeight(0.045, 0.06)", M::FingerFadeWeight(0.045f, 0.06f), 0.5f},
        {"FingerFadeWeight(0.06, 0.06)", M::FingerFadeWeight(0.06f, 0.06f), 0.0f},
        {"FingerFadeWeight(0, 0)", M::FingerFadeWeight(0.0f, 0.0f), 0.0f},
        {"FingerFadeWeight(0, NaN)", M::FingerFadeWeight(0.0f, Nan), 0.0f},
        {"FadeReliefHeight(0.02, 0.01, 1)", M::FadeReliefHeight(0.02f, 0.01f, 1.0f), 0.0115f},
        {"FadeReliefHeight at the floor", M::FadeReliefHeight(0.01f, 0.01f, 1.0f), 0.01f},
        {"FadeReliefHeight below the floor", M::FadeReliefHeight(0.005f, 0.01f, 1.0f), 0.005f},
        {"RelayCaptureFraction(450, 0)", M::RelayCaptureFraction(450, 0), 0.5f},
        {"RelayCaptureFraction(1000, 900)", M::RelayCaptureFraction(1000, 900), 1.0f},
        {"RelayCaptureFraction(-5, 900)", M::RelayCaptureFraction(-5, 900), 0.0f},
        {"LerpMm(1000, 2000, 0.25)", M::LerpMm(1000, 2000, 0.25f), 1250.0f},
        {"LerpMm(1000, 2000, 3)", M::LerpMm(1000, 2000, 3.0f), 2000.0f},
        {"FacingToYawDegrees(pi)", M::FacingToYawDegrees(M::Pi), -180.0f},
    };
    for (const Case& c : cases)
    {
        // The tolerance grows with the expected value, because a float near 1250 cannot be held to
        // 1e-5; small values keep the absolute limit.
        EXPECT_NEAR(c.actual, c.expected, 1e-5f * std::max(1.0f, std::fabs(c.expected))) << c.what;
    }
    for (int kind = 0; kind < 8; ++kind)
    {
        // Indexed by the numeric value of the terrain kind, so reordering the enum breaks this
        // table.
        const float expected[] = {0.014f, 0.004f, 0.048f, 0.026f, 0.008f, 0.014f, 0.014f, 0.014f};
        EXPECT_EQ(M::RaisedHeight(static_cast<TerrainKind>(kind)), expected[kind]) << kind;
    }
}

TEST(PresentationMath, AnglesWrapIntoTheHalfOpenTurnAndTurnTheShortWay)
{
    EXPECT_FLOAT_EQ(M::WrapAngle(M::Pi), M::Pi);
    // The range is open at -pi and closed at pi, so both ends of the seam give the same angle.
    EXPECT_FLOAT_EQ(M::WrapAngle(-M::Pi), M::Pi);
    EXPECT_NEAR(M::WrapAngle(3.0f * M::Pi), M::Pi, 1e-5f);
    EXPECT_EQ(M::WrapAngle(Inf), 0.0f);
    EXPECT_EQ(M::WrapAngle(Nan), 0.0f);
    // From 3 to -3 the short way is forwards by 0.283, and the result 3.283 is not wrapped back
    // into range.
    EXPECT_NEAR(M::LerpAngle(3.0f, -3.0f, 1.0f), 3.0f + (2.0f * M::Pi - 6.0f), 1e-5f);

    // Across the seam the facing keeps going past 2 pi instead of turning back.
    EXPECT_NEAR(M::InterpolatedFacing(6200, 100, 0.5f), 6.2f + 0.5f * 0.18319f, 1e-4f);
    // A fraction of 2 is held at 1. The inputs are thousandths of a radian, so the full turn is
    // 0.1 + 2 pi - 6.2 = 0.18319.
    EXPECT_NEAR(M::InterpolatedFacing(6200, 100, 2.0f), 6.2f + 0.18319f, 1e-4f);
}

TEST(PresentationMath, LerpMmWrapsTheDifferenceInsteadOfOverflowing)
{
    // A difference beyond 32 bits wraps as the tick arithmetic does (no undefined overflow).
    const int32_t low = std::numeric_limits<int32_t>::min();
    const int32_t high = std::numeric_limits<int32_t>::max();
    // The true difference is 2^32 - 1, which wraps to -1 in 32 bits, so the result stays beside
    // the low end instead of reaching the high one.
    EXPECT_FLOAT_EQ(M::LerpMm(low, high, 1.0f), static_cast<float>(low) - 1.0f);
    EXPECT_FLOAT_EQ(M::LerpMm(-500, 500, 0.5f), 0.0f);
}

TEST(PresentationMath, EaseTowardStopsOnBadInputAndLandsOnTheTarget)
{
    // No time, or a time that is not a number, leaves the value where it is, while a duration of 0
    // jumps straight to the target.
    EXPECT_EQ(M::EaseToward(1.0f, 2.0f, 0.0f, 0.1f), 1.0f);
    EXPECT_EQ(M::EaseToward(1.0f, 2.0f, Nan, 0.1f), 1.0f);
    EXPECT_EQ(M::EaseToward(1.0f, 2.0f, 0.016f, 0.0f), 2.0f);
    // The remaining gap of 0.000005 is closed exactly, so easing comes to an end instead of
    // creeping towards the target.
    EXPECT_EQ(M::EaseToward(1.0f, 1.000005f, 0.016f, 0.1f), 1.000005f);
    const float v = M::EaseToward(0.0f, 1.0f, 0.1f, 0.1f);
    // After one full duration the gap has shrunk to exp(-3), so about 95 % of the way is covered.
    EXPECT_NEAR(v, 1.0f - std::exp(-3.0f), 1e-6f);
}

TEST(PresentationMath, CornerHeightsAverageTheCellsTheyTouch)
{
    // 2 x 1 grid: Water | Cliff.
    const std::vector<TerrainKind> terrain = {TerrainKind::Water, TerrainKind::Cliff};
    // Two cells by one have 3 * 2 corners, stored row by row along the width. Outer corners touch
    // one cell and the middle ones both: (0.004 + 0.048) / 2 * 2 = 0.052.
    const std::vector<float> corners = M::BuildCornerHeights(terrain, 2, 1, 2.0f);
    ASSERT_EQ(corners.size(), 6u);
    const float w = 0.004f * 2.0f;
    const float c = 0.048f * 2.0f;
    const float mid = (0.004f + 0.048f) / 2.0f * 2.0f;
    const float expected[] = {w, mid, c, w, mid, c};
    for (size_t i = 0; i < corners.size(); ++i)
    {
        EXPECT_NEAR(corners[i], expected[i], 1e-7f) << i;
    }

    // A 1 x 1 grid of a missing terrain array is Ground everywhere.
    const std::vector<float> single = M::BuildCornerHeights({}, 1, 1, 1.0f);
    // Even a single cell needs four corners.
    ASSERT_EQ(single.size(), 4u);
    for (const float h : single)
    {
        EXPECT_FLOAT_EQ(h, 0.014f);
    }
}

TEST(PresentationMath, CornerBuildRefusesBadGridsAndShortBuffers)
{
    // One value more than a 1 x 1 grid needs; the first case below cuts it to 3, one too few.
    std::vector<float> buffer(5);
    try
    {
        M::FillCornerHeights({}, 1, 1, 1.0f, std::span<float>(buffer).first(3));
        FAIL() << "a short buffer must be refused";
    }
    catch (const ArgumentError& error)
    {
        EXPECT_STREQ(error.what(), "corner buffer must hold (w + 1) * (d + 1) values");
        EXPECT_EQ(error.ParamName(), "corners");
    }
    try
    {
        // The whole buffer is long enough here, so the refusal can only be about the width.
        M::FillCornerHeights({}, 0, 1, 1.0f, buffer);
        FAIL();
    }
    catch (const ArgumentOutOfRangeError& error)
    {
        EXPECT_EQ(error.ParamName(), "gridWidth");
    }
    try
    {
        (void)M::BuildCornerHeights({}, 3, -1, 1.0f);
        FAIL();
    }
    catch (const ArgumentOutOfRangeError& error)
    {
        EXPECT_EQ(error.ParamName(), "gridDepth");
    }
}

TEST(PresentationMath, SamplingFollowsTheSplitDiagonalAndClampsToTheGrid)
{
    // One cell with four distinct corners: h00 0, h10 1, h01 2, h11 4.
    const std::vector<float> corners = {0.0f, 1.0f, 2.0f, 4.0f};
    EXPECT_FLOAT_EQ(M::SampleCornerHeights(corners, 1, 1, 0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(M::SampleCornerHeights(corners, 1, 1, 1.0f, 1.0f), 4.0f);
    // The other diagonal would give (1 + 2) / 2 = 1.5, so this value shows which way the cell is
    // split. Sampling has to use the same split as the drawn triangles, or objects would float
    // above or sink into the surface.
    EXPECT_FLOAT_EQ(M::SampleCornerHeights(corners, 1, 1, 0.5f, 0.5f), 2.0f); // mean of h00 and h11
    // Below the diagonal (fz < fx) the triangle (h00, h10, h11), above it (h00, h01, h11).
    EXPECT_FLOAT_EQ(M::SampleCornerHeights(corners, 1, 1, 1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(M::SampleCornerHeights(corners, 1, 1, 0.0f, 1.0f), 2.0f);
    // 7 is clamped to the far edge and the NaN counts as 0, which lands on corner h10.
    EXPECT_FLOAT_EQ(M::SampleCornerHeights(corners, 1, 1, 7.0f, Nan), 1.0f);

    int32_t i = -1;
    int32_t j = -1;
    float fx = -1.0f;
    float fz = -1.0f;
    // The far corner of the grid belongs to the last cell with fractions of 1. Cell (4, 3) would
    // need corners beyond the end of the height array.
    M::LocateCell(4, 3, 4.0f, 3.0f, i, j, fx, fz);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(j, 2);
    EXPECT_FLOAT_EQ(fx, 1.0f);
    EXPECT_FLOAT_EQ(fz, 1.0f);
}

TEST(PresentationMath, FadedSamplingSinksOnlyTheCornersNearTheFinger)
{
    // A flat cell, so a difference in the samples can come only from the finger.
    const std::vector<float> corners = {0.02f, 0.02f, 0.02f, 0.02f};
    // No strength: the plain sample.
    EXPECT_FLOAT_EQ(M::SampleFadedCornerHeights(corners, 1, 1, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.06f, 0.0f, 0.0f), 0.02f);
    // The finger over corner (0, 0) of a 1 m cell: only that corner sinks to 15 % of its height.
    EXPECT_NEAR(M::SampleFadedCornerHeights(corners, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.06f, 1.0f, 0.0f),
                0.02f * 0.15f, 1e-8f);
    // This corner is more than a metre from the finger, far outside the 0.06 radius, and keeps its
    // full height.
    EXPECT_FLOAT_EQ(M::SampleFadedCornerHeights(corners, 1, 1, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.06f, 1.0f, 0.0f), 0.02f);
}

TEST(PresentationMath, SameBoardLayoutComparesOnlyTheBoard)
{
    auto a = std::make_shared<ScenarioDef>();
    a->GridWidth = 2;
    a->GridDepth = 1;
    a->Terrain = {TerrainKind::Ground, TerrainKind::Water};
    a->Deposits = std::vector<GridCell>{GridCell(1, 0)};
    auto b = std::make_shared<ScenarioDef>(*a);
    // Identity, objectives and starting stock do not shape the board, so changing them must not
    // make the layouts differ.
    b->Id = "other";
    b->Objectives->push_back(std::nullopt);
    b->Player->StartAlloyMilli += 5;
    EXPECT_TRUE(M::SameBoardLayout(a.get(), b.get()));
    EXPECT_TRUE(M::SameBoardLayout(a.get(), a.get()));
    EXPECT_FALSE(M::SameBoardLayout(a.get(), nullptr));
    // Two missing scenarios do not count as the same layout, although the pointers are equal.
    EXPECT_FALSE(M::SameBoardLayout(nullptr, nullptr));

    b->Terrain[1] = TerrainKind::Hill;
    EXPECT_FALSE(M::SameBoardLayout(a.get(), b.get()));
    // Each field is put back before the next is changed, so every refusal has a single cause.
    b->Terrain = a->Terrain;
    b->Relay = LogicalPoint(1, 0);
    EXPECT_FALSE(M::SameBoardLayout(a.get(), b.get()));
    b->Relay = a->Relay;
    b->Deposits = std::nullopt;
    EXPECT_FALSE(M::SameBoardLayout(a.get(), b.get()));

    // An absent list equals an empty one.
    a->Deposits = std::vector<GridCell>{};
    EXPECT_TRUE(M::SameBoardLayout(a.get(), b.get()));
}

TEST(FingerFade, FollowsAHoveringFingertipAndReleasesOnAJump)
{
    // Holds the centre, the current amount and the target that the amount moves towards at a fixed
    // rate.
    FingerFade fade;
    // 2 cm above the table, held still: full after 0.15 s (one more frame absorbs the
    // rounding of three thirds).
    for (int i = 0; i < 3; ++i)
    {
        fade.Advance(true, 0.1f, 0.1f, 0.02f, 0.05f);
    }
    EXPECT_NEAR(fade.Amount(), 1.0f, 1e-6f);
    fade.Advance(true, 0.1f, 0.1f, 0.02f, 0.05f);
    EXPECT_FLOAT_EQ(fade.Amount(), 1.0f);
    EXPECT_TRUE(fade.Settled());
    // Strength scales the amount by its argument, so a relief scale of 0 leaves nothing to fade.
    EXPECT_FLOAT_EQ(fade.Strength(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(fade.Strength(0.0f), 0.0f);

    // Small moves keep the fade and carry the centre.
    fade.Advance(true, 0.15f, 0.1f, 0.02f, 0.05f);
    // The move was 5 cm in one frame, still short of a jump.
    EXPECT_FLOAT_EQ(fade.X(), 0.15f);
    EXPECT_FLOAT_EQ(fade.Target(), 1.0f);

    // A jump of 7 cm releases the fade and leaves the centre behind.
    fade.Advance(true, 0.22f, 0.1f, 0.02f, 0.15f);
    // The centre stays at the old place, so the relief rises again where the finger was. The 0.15
    // s passed in is the full fade time and takes the amount from 1 to 0 in one call.
    EXPECT_FLOAT_EQ(fade.Target(), 0.0f);
    EXPECT_FLOAT_EQ(fade.Amount(), 0.0f);
    EXPECT_FLOAT_EQ(fade.X(), 0.15f);
    // Once released, the next frame starts a new fade at the new place.
    fade.Advance(true, 0.22f, 0.1f, 0.02f, 0.05f);
    EXPECT_FLOAT_EQ(fade.X(), 0.22f);
    EXPECT_FLOAT_EQ(fade.Target(), 1.0f);
}

TEST(FingerFade, HiddenOrNotANumberCountsAsNoFingertip)
{
    FingerFade fade;
    // Sets up a finished fade directly, without the frames it would take to build one.
    fade.SetAmount(1.0f);
    fade.SetX(0.3f);
    fade.Advance(false, 0.0f, 0.0f, 0.0f, 0.075f);
    // 0.075 s is half the fade time, so half the amount is gone. The coordinates of a hidden
    // fingertip are ignored and the centre holds.
    EXPECT_FLOAT_EQ(fade.Amount(), 0.5f);
    EXPECT_FLOAT_EQ(fade.X(), 0.3f);
    fade.Advance(true, Nan, 0.0f, 0.0f, 0.075f);
    // The fingertip is reported as present, but its x is not a number, so the fade goes on
    // shrinking as if it were hidden.
    EXPECT_FLOAT_EQ(fade.Amount(), 0.0f);

    // At 5.5 cm the target is half; no time passing leaves the amount alone.
    fade.Advance(true, 0.3f, 0.0f, 0.055f, 0.0f);
    // 0.055 is midway between full weight at 0.03 and none at 0.08. The target is updated even
    // when no time passes; only the amount needs time.
    EXPECT_FLOAT_EQ(fade.Target(), 0.5f);
    EXPECT_FLOAT_EQ(fade.Amount(), 0.0f);
    // The target stood at 0.5 with the amount at 0, so Reset has to bring the two together. It
    // leaves the centre where it was.
    fade.Reset();
    EXPECT_TRUE(fade.Settled());
    EXPECT_FLOAT_EQ(fade.X(), 0.3f);
}

} // namespace
} // namespace Duskvane::Tests
