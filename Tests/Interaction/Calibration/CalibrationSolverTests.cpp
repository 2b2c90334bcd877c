/*
 * Exercises the calibration solver, which turns three fingertip touches and a tuning into a
 * surface frame, a board layout and a contact calibration, or into an error with a sentence. Most
 * tests build a level area, pick a fit mode through the tuning, solve, and compare numbers and
 * exact message text. Resize tests feed an earlier result back in and check what is refitted and
 * what is carried over. The last tests cover results that hold no calibration, the stored data
 * form and the tuning's own helpers. The only state shared between tests is a process-wide view
 * flag, which the final test sets and puts back.
 */
#include "Interaction/Calibration/CalibrationSolver.h"
#include "Interaction/ErrorExpectations.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

// Stands for a radius that was not measured, and serves as bad input for points and widths.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double TableHeight = 0.75;
// Touches are fingertip centres, so a tip of this radius resting on the table has its centre this
// far above TableHeight.
constexpr double Tip = 0.008;

// The three fingertip centres of a level table area, the player facing +Z.
struct Touches
{
    Vec3d NearLeft;
    Vec3d NearRight;
    Vec3d FarCentre;
};

// Builds touches whose width and depth come back as the usable size: all three share one height,
// so the tilt is 0, and the far point sits over the middle of the near edge.
Touches Area(double width, double depth)
{
    // Placed away from the world origin, so a frame that ignored the near-left touch would be
    // noticed.
    const Vec3d nearLeft(-0.3, TableHeight + Tip, 0.2);
    return {nearLeft, nearLeft + Vec3d(width, 0, 0), nearLeft + Vec3d(width / 2, 0, depth)};
}

// Solves touches given in the expected order with +Y as up. With otherRadius left at NaN, the hand
// that did not touch gets the default radius.
std::shared_ptr<CalibrationResult> SolveArea(const Touches& t, const CalibrationTuning& tuning,
                                             Handedness hand = Handedness::Right, double radius = Tip,
                                             double otherRadius = NaN)
{
    return CalibrationSolver::Solve(t.NearLeft, t.NearRight, t.FarCentre, Vec3d::UnitY, hand, radius,
                                    otherRadius, &tuning);
}

// The three fits under test, each made from two tuning flags: neither flag, V3ScreenSizes alone,
// or V3ScreenSizes together with AllowCompactV3.
enum class Mode
{
    FixedBoards,
    ScreenPicture,
    ClearArea,
};

// Sets both mode flags explicitly, so the result does not depend on their defaults. An inches
// value of 0 asks for the automatic fit, any other value for that screen size.
CalibrationTuning TuningFor(Mode mode, int inches = 0)
{
    CalibrationTuning tuning;
    tuning.V3ScreenSizes = mode != Mode::FixedBoards;
    tuning.AllowCompactV3 = mode == Mode::ClearArea;
    tuning.ScreenSizeOverrideInches = inches;
    return tuning;
}

} // namespace

TEST(CalibrationSolver, FitsEachModeOrRefusesWithItsSentence)
{
    struct Case
    {
        const char* Name;
        Mode FitMode;
        int Inches;
        double Width, Depth;
        CalibrationError Error;
        double BoardW, BoardD; // expected board when solved
        // The rounded diagonal of the fitted picture, or 0 for fixed boards, which have no screen
        // size.
        int ScreenInches;
        const char* Message;
    };
    // Fixed boards need their own depth plus 0.08 m: at 0.50 m deep the 0.40 m board fits (0.48),
    // at 0.47 m only the 0.32 m one does. Screen pictures lose 0.14 m of depth, counted from at
    // most 0.7 m: 0.6 gives 0.46, while 0.9 is capped and gives 0.56. A 30 inch screen thus needs
    // 0.374 + 0.14 = 0.514 m of depth and 0.664 + 0.04 = 0.704 m of width. In the compact row
    // width decides: 0.5 less 0.012 at each side leaves 0.476.
    const Case cases[] = {
        {"large board", Mode::FixedBoards, 0, 0.62, 0.5, CalibrationError::None, 0.6, 0.4, 0,
         "board 0.60 x 0.40 m in usable 0.620 x 0.500 m, tilt 0.0 deg, radius 8.0 mm"},
        {"small board", Mode::FixedBoards, 0, 0.62, 0.47, CalibrationError::None, 0.48, 0.32, 0,
         "board 0.48 x 0.32 m in usable 0.620 x 0.470 m, tilt 0.0 deg, radius 8.0 mm"},
        {"too narrow for boards", Mode::FixedBoards, 0, 0.47, 0.5, CalibrationError::TableTooSmall, 0, 0, 0,
         "usable 0.470 x 0.500 m; need at least 0.48 x 0.40 m (board + 0.08 m rail)"},
        {"automatic screen", Mode::ScreenPicture, 0, 1.0, 0.6, CalibrationError::None, 0.46 * 16.0 / 9.0,
         0.46, 37, "board 0.82 x 0.46 m in usable 1.000 x 0.600 m, tilt 0.0 deg, radius 8.0 mm"},
        {"reach capped at 0.7", Mode::ScreenPicture, 0, 1.2, 0.9, CalibrationError::None, 0.56 * 16.0 / 9.0,
         0.56, 45, "board 1.00 x 0.56 m in usable 1.200 x 0.900 m, tilt 0.0 deg, radius 8.0 mm"},
        {"too small for 30 inch", Mode::ScreenPicture, 0, 0.6, 0.5, CalibrationError::TableTooSmall, 0, 0, 0,
         "usable 0.600 x 0.500 m; a 30 inch screen needs at least 0.704 x 0.514 m (deck 0.12 m)"},
        {"chosen 40 inch", Mode::ScreenPicture, 40, 1.0, 0.7, CalibrationError::None, 0.886, 0.498, 40,
         "board 0.89 x 0.50 m in usable 1.000 x 0.700 m, tilt 0.0 deg, radius 8.0 mm"},
        {"chosen 50 inch too large", Mode::ScreenPicture, 50, 1.0, 0.7, CalibrationError::TableTooSmall, 0, 0,
         0, "a 50 inch screen (1.107 x 0.623 m) needs usable 1.147 x 0.763 m; have 1.000 x 0.700 m"},
        {"no such screen", Mode::ScreenPicture, 45, 1.0, 0.7, CalibrationError::TableTooSmall, 0, 0, 0,
         "no 45 inch screen size (30, 40 or 50)"},
        {"clear area, full deck", Mode::ClearArea, 0, 1.0, 0.6, CalibrationError::None, 0.452 * 16.0 / 9.0,
         0.452, 36, "board 0.80 x 0.45 m in usable 1.000 x 0.600 m, tilt 0.0 deg, radius 8.0 mm"},
        {"clear area, compact deck", Mode::ClearArea, 0, 0.5, 0.5, CalibrationError::None, 0.476,
         0.476 * 9.0 / 16.0, 22,
         "board 0.48 x 0.27 m in usable 0.500 x 0.500 m, tilt 0.0 deg, radius 8.0 mm"},
        {"clear area, chosen 40 inch", Mode::ClearArea, 40, 1.0, 0.8, CalibrationError::None, 0.886, 0.498,
         40, "board 0.89 x 0.50 m in usable 1.000 x 0.800 m, tilt 0.0 deg, radius 8.0 mm"},
        {"clear area too narrow", Mode::ClearArea, 0, 0.25, 0.5, CalibrationError::TableTooSmall, 0, 0, 0,
         "clear width 0.250 m cannot hold the 0.261 m compact controls plus edge margins; mark a wider clear "
         "area"},
        {"clear area too shallow", Mode::ClearArea, 0, 1.0, 0.1, CalibrationError::TableTooSmall, 0, 0, 0,
         "clear area cannot contain the controls and a usable map window; mark a deeper clear area"},
        {"clear area, chosen too large", Mode::ClearArea, 50, 1.0, 0.9, CalibrationError::TableTooSmall, 0, 0,
         0, "requested screen and controls do not fit inside the marked clear area; choose automatic fit"},
        {"clear area, no such screen", Mode::ClearArea, 45, 1.0, 0.9, CalibrationError::TableTooSmall, 0, 0,
         0, "unknown explicit screen size (30, 40 or 50)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const CalibrationTuning tuning = TuningFor(c.FitMode, c.Inches);
        const auto result = SolveArea(Area(c.Width, c.Depth), tuning);
        EXPECT_EQ(c.Error, result->Error) << result->ToString();
        EXPECT_EQ(c.Message, result->Message);
        // Checked before the error branch because a refusal over size still reports the usable
        // area it measured.
        EXPECT_NEAR(c.Width, result->UsableWidthM, 1e-12);
        EXPECT_NEAR(c.Depth, result->UsableDepthM, 1e-12);
        // A refusal leaves all three pointers null, so the row must end here, before the layout is
        // dereferenced.
        if (c.Error != CalibrationError::None)
        {
            EXPECT_EQ(nullptr, result->Frame);
            EXPECT_EQ(nullptr, result->Layout);
            EXPECT_EQ(nullptr, result->Calibration);
            continue;
        }
        // A failed ASSERT leaves the whole test, so the rows after it would not run; the lines
        // below would otherwise dereference null.
        ASSERT_NE(nullptr, result->Layout);
        EXPECT_NEAR(c.BoardW, result->Layout->BoardSizeU(), 1e-12);
        EXPECT_NEAR(c.BoardD, result->Layout->BoardSizeV(), 1e-12);
        // For the large board this is (0.62 - 0.60) / 2 = 0.01 m of margin on each side.
        EXPECT_NEAR((c.Width - c.BoardW) / 2, result->Layout->BoardMinU(), 1e-12)
            << "centred across the width";
        EXPECT_EQ(c.ScreenInches, result->ScreenInches);
        EXPECT_EQ(c.Inches != 0, result->ScreenSizeOverridden);
        EXPECT_EQ(9u, result->ValidationTargets.size());
        ASSERT_NE(nullptr, result->Calibration);
        // Compares pointers, not contents: the calibration must share the result's own frame and
        // layout objects.
        EXPECT_EQ(result->Frame, result->Calibration->Frame());
        EXPECT_EQ(result->Layout, result->Calibration->Layout());
    }
}

TEST(CalibrationSolver, SentencesRoundFromTheFifteenDigitDecimalForm)
{
    // 0.4695 and 0.5005 lie just below their ties in binary; the sentence still rounds them up.
    const CalibrationTuning tuning = TuningFor(Mode::FixedBoards);
    // Plain binary rounding to three places would print 0.469 and 0.500. The touches start at zero
    // so that width and depth are exactly these literals; the offset used by Area could disturb
    // the last digits.
    const auto result =
        CalibrationSolver::Solve(Vec3d(0, 0, 0), Vec3d(0.4695, 0, 0), Vec3d(0.23475, 0, 0.5005), Vec3d::UnitY,
                                 Handedness::Right, Tip, NaN, &tuning);
    EXPECT_EQ(CalibrationError::TableTooSmall, result->Error);
    EXPECT_EQ("usable 0.470 x 0.501 m; need at least 0.48 x 0.40 m (board + 0.08 m rail)", result->Message);
}

TEST(CalibrationSolver, FixedBoardsLieBehindTheDerivedRail)
{
    const auto result = SolveArea(Area(0.62, 0.5), TuningFor(Mode::FixedBoards));
    ASSERT_TRUE(result->Success());
    // The rail ends at v 0.07 and the board starts at 0.08. The 0.01 m gap and the rail together
    // make up the 0.08 m that the refusal sentence adds to the board depth.
    EXPECT_EQ("BoardLayout(board [u 0.01..0.61, v 0.08..0.48], rail [u 0.01..0.61, v 0..0.07])",
              result->Layout->ToString());
    EXPECT_FALSE(result->HasDeckPlacement());
    // The log line describes a screen size, so a fixed board yields no value rather than an empty
    // line.
    EXPECT_EQ(std::nullopt, result->ScreenLogLine());
}

TEST(CalibrationSolver, ClearAreaPlacesTheDeckAsTheRail)
{
    const auto result = SolveArea(Area(1.0, 0.6), TuningFor(Mode::ClearArea));
    ASSERT_TRUE(result->Success()) << result->ToString();
    EXPECT_TRUE(result->HasDeckPlacement());
    EXPECT_FALSE(result->UsesCompactDeck);
    // The deck spans the 1.0 m width less a 0.004 m margin at each end.
    EXPECT_NEAR(0.992, result->DeckWidthM(), 1e-12);
    EXPECT_NEAR(0.12, result->DeckDepthM(), 1e-12);
    const BoardLayout& layout = *result->Layout;
    EXPECT_NEAR(0.004, layout.RailRect().MinU, 1e-12);
    EXPECT_NEAR(0.124, layout.RailRect().MaxV, 1e-12);
    // Along v: margin 0.004, deck 0.12 up to 0.124, then a 0.012 gap up to 0.136. The 0.452 m
    // picture then ends at 0.588, which leaves another 0.012 m at the far edge of the 0.6 m area.
    EXPECT_NEAR(0.136, layout.BoardMinV(), 1e-12) << "the picture lies a bezel behind the deck";
    EXPECT_NEAR(0.12, layout.RailDepthM(), 1e-12);
    EXPECT_NEAR(0.012, layout.RailGapM(), 1e-12);

    // After the margins 0.492 m is left, below the 0.6615 m a full deck needs, so the shallower
    // compact deck is used.
    const auto compact = SolveArea(Area(0.5, 0.5), TuningFor(Mode::ClearArea));
    ASSERT_TRUE(compact->Success());
    EXPECT_TRUE(compact->UsesCompactDeck);
    EXPECT_NEAR(0.07, compact->DeckDepthM(), 1e-12);
}

TEST(CalibrationSolver, TheDeckLayoutChoosesFullOrCompact)
{
    // The full deck lays out from 0.6615 m: two pages of three cluster slots need 0.3315 m beside
    // the cameo grid, which starts 0.326 m in and leaves the edge inset at the right end.
    EXPECT_FALSE(CalibrationSolver::FullDeckFits(0.6614));
    // 0.326 + 0.3315 + 0.004 = 0.6615, and the limit itself counts as fitting.
    EXPECT_TRUE(CalibrationSolver::FullDeckFits(0.6615));
    EXPECT_FALSE(CalibrationSolver::FullDeckFits(NaN));
    // Sweeps whole millimetres to show a single switch, between 661 and 662, with no width further
    // up falling back to compact. Each width is divided afresh so that rounding errors do not add
    // up.
    for (int mm = 600; mm <= 1200; ++mm)
    {
        const double width = mm / 1000.0;
        EXPECT_EQ(width >= 0.6615, CalibrationSolver::FullDeckFits(width)) << width;
    }
    // The solver asks with the area's width less the edge margins (8 mm in all).
    EXPECT_TRUE(SolveArea(Area(0.669, 0.6), TuningFor(Mode::ClearArea))->UsesCompactDeck);
    // 0.6695 - 0.008 = 0.6615 just reaches the limit, while 0.669 leaves 0.661 and stays compact.
    EXPECT_FALSE(SolveArea(Area(0.6695, 0.6), TuningFor(Mode::ClearArea))->UsesCompactDeck);
    EXPECT_FALSE(SolveArea(Area(1.0, 0.6), TuningFor(Mode::ClearArea))->UsesCompactDeck);
}

// The rows follow the order of the solver's checks: finite input, distance, triangle shape, tilt,
// then corner order. Each triangle passes the checks before the one it is meant to fail.
TEST(CalibrationSolver, RefusesBadTrianglesWithTheirSentences)
{
    const CalibrationTuning tuning = TuningFor(Mode::FixedBoards);
    const Touches good = Area(0.62, 0.5);
    // Uses the left hand, unlike SolveArea's default, so the loop can tell that a refusal still
    // records which hand was calibrating.
    const auto solve = [&](const Vec3d& a, const Vec3d& b, const Vec3d& c, const Vec3d& up = Vec3d::UnitY)
    { return CalibrationSolver::Solve(a, b, c, up, Handedness::Left, Tip, NaN, &tuning); };

    struct Case
    {
        const char* Name;
        // Solved while the table is being built, so an exception from a solve would surface before
        // the loop and without a row name.
        std::shared_ptr<CalibrationResult> Result;
        CalibrationError Error;
        const char* Message;
    };
    const double tilt = 15.0 * 3.14159265358979323846 / 180.0;
    // Turns a 0.5 m depth about the near edge: the far point rises 0.129 m and lies 0.483 m away,
    // so the plane leans 15 degrees against a limit of 12.
    const Vec3d far15(0.31, 0.5 * std::sin(tilt), 0.5 * std::cos(tilt));
    // The sliver fails on angle alone: its area of 1.2 * 0.1 / 2 = 0.06 m^2 is ample, but atan(0.1
    // / 0.6) is about 9.5 degrees. The checks after the loop pick rows by index, so a row added
    // anywhere but at the end shifts them.
    const Case cases[] = {
        {"non-finite point", solve(Vec3d(NaN, 0, 0), good.NearRight, good.FarCentre),
         CalibrationError::InvalidInput, "calibration points and world up must be finite and non-zero"},
        {"zero up", solve(good.NearLeft, good.NearRight, good.FarCentre, Vec3d::Zero),
         CalibrationError::InvalidInput, "calibration points and world up must be finite and non-zero"},
        {"too close", solve(Vec3d(0, 0, 0), Vec3d(0.2, 0, 0), Vec3d(0.1, 0, 0.5)),
         CalibrationError::PointsTooClose, "points 0.200 m apart; need at least 0.25 m"},
        {"collinear", solve(Vec3d(0, 0, 0), Vec3d(0.6, 0, 0), Vec3d(0.3, 0, 0)), CalibrationError::Degenerate,
         "triangle area 0.0000 m^2, min angle 0.0 deg (need 0.02 m^2, 10 deg)"},
        {"sliver", solve(Vec3d(0, 0, 0), Vec3d(1.2, 0, 0), Vec3d(0.6, 0, 0.1)), CalibrationError::Degenerate,
         "triangle area 0.0600 m^2, min angle 9.5 deg (need 0.02 m^2, 10 deg)"},
        {"tilted 15 degrees", solve(Vec3d(0, 0, 0), Vec3d(0.62, 0, 0), far15), CalibrationError::Tilted,
         "plane tilted 15.0 deg from up (max 12.0)"},
        {"near corners swapped", solve(good.NearRight, good.NearLeft, good.FarCentre),
         CalibrationError::Mirrored,
         "corners mirrored: touch near-LEFT first, then near-RIGHT, then the far centre"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Error, c.Result->Error);
        EXPECT_EQ(c.Message, c.Result->Message);
        EXPECT_EQ(Handedness::Left, c.Result->CalibratingHand);
        EXPECT_EQ(nullptr, c.Result->Frame);
        EXPECT_EQ("Calibration " + ToString(c.Error) + ": " + c.Message, c.Result->ToString());
    }
    // What a refusal still carries: area and angle from the shape test on, tilt after it.
    EXPECT_NEAR(0.06, cases[4].Result->TriangleAreaM2, 1e-12);
    // NaN marks a value the solver had not reached when it refused, which keeps it apart from a
    // measured 0.
    EXPECT_TRUE(std::isnan(cases[4].Result->TiltDegrees));
    EXPECT_NEAR(15.0, cases[5].Result->TiltDegrees, 1e-9);
    EXPECT_TRUE(std::isnan(cases[5].Result->UsableWidthM));
    EXPECT_TRUE(std::isnan(cases[2].Result->TriangleAreaM2));

    // Coincident corners have no angle: the smallest counts as 0.
    EXPECT_EQ(0.0, CalibrationSolver::MinInteriorAngleDegrees(Vec3d::UnitX, Vec3d::UnitX, Vec3d::UnitZ));
    // A right triangle with two equal legs has angles of 45, 90 and 45 degrees.
    EXPECT_NEAR(45.0, CalibrationSolver::MinInteriorAngleDegrees(Vec3d::Zero, Vec3d::UnitX, Vec3d(1, 0, 1)),
                1e-12);
}

TEST(CalibrationSolver, TheCompactThresholdsLetCloseClearAreaPointsPass)
{
    // The near corners are 0.2 m apart, under the 0.25 m minimum of the default thresholds.
    const auto result = CalibrationSolver::Solve(Vec3d(0, 0, 0), Vec3d(0.2, 0, 0), Vec3d(0.1, 0, 0.5),
                                                 Vec3d::UnitY, Handedness::Right, Tip, NaN, nullptr);
    EXPECT_EQ(CalibrationError::PointsTooClose, result->Error) << "a missing tuning is the default one";
    const CalibrationTuning clear = TuningFor(Mode::ClearArea);
    // With the same points, the clear-area tuning gets past the distance check, and the refusal
    // now comes from fitting: 0.2 m is narrower than the 0.261 m controls.
    const auto compact = CalibrationSolver::Solve(Vec3d(0, 0, 0), Vec3d(0.2, 0, 0), Vec3d(0.1, 0, 0.5),
                                                  Vec3d::UnitY, Handedness::Right, Tip, NaN, &clear);
    EXPECT_NE(CalibrationError::PointsTooClose, compact->Error);
    EXPECT_EQ("clear width 0.200 m cannot hold the 0.261 m compact controls plus edge margins; mark a wider "
              "clear area",
              compact->Message);
}

TEST(CalibrationSolver, ConventionDecidesWhichOrderIsMirrored)
{
    const Touches t = Area(0.62, 0.5);
    CalibrationTuning any = TuningFor(Mode::FixedBoards);
    // With Any, neither corner order counts as mirrored, so swapping the near touches gives a
    // frame of the opposite handedness, seen in its positive triple product.
    any.Convention = AxisConvention::Any;
    const auto swapped = CalibrationSolver::Solve(t.NearRight, t.NearLeft, t.FarCentre, Vec3d::UnitY,
                                                  Handedness::Right, Tip, NaN, &any);
    ASSERT_TRUE(swapped->Success()) << swapped->ToString();
    EXPECT_GT(swapped->Frame->TripleProduct(), 0.0);

    CalibrationTuning right = TuningFor(Mode::FixedBoards);
    right.Convention = AxisConvention::RightHanded;
    // Under RightHanded the roles reverse: the usual order is refused and the swapped one is
    // accepted.
    EXPECT_EQ(CalibrationError::Mirrored, SolveArea(t, right)->Error);
    const auto rightSwapped = CalibrationSolver::Solve(t.NearRight, t.NearLeft, t.FarCentre, Vec3d::UnitY,
                                                       Handedness::Right, Tip, NaN, &right);
    EXPECT_TRUE(rightSwapped->Success());

    const auto normal = SolveArea(t, TuningFor(Mode::FixedBoards));
    EXPECT_TRUE(normal->Frame->MatchesConvention(AxisConvention::EngineLeftHanded));
}

TEST(CalibrationSolver, TheOriginLiesOneFingertipRadiusBelowTheNearLeftTouch)
{
    const Touches t = Area(0.62, 0.5);
    const CalibrationTuning tuning = TuningFor(Mode::FixedBoards);
    // The touching hand's radius comes first and the other hand's second, so here 0.009 belongs to
    // the left and 0.011 to the right.
    const auto measured = SolveArea(t, tuning, Handedness::Left, 0.009, 0.011);
    ASSERT_TRUE(measured->Success());
    // The touch is the centre of the tip, so the surface lies one radius lower: 0.758 - 0.009 =
    // 0.749 m.
    EXPECT_TRUE(measured->Frame->Origin().ApproximatelyEquals(t.NearLeft - Vec3d(0, 0.009, 0), 1e-12));
    EXPECT_FALSE(measured->CalibratingRadiusWasDefault);
    const SurfaceCalibration& calibration = *measured->Calibration;
    EXPECT_TRUE(calibration.IsBiasMeasured(Handedness::Left));
    EXPECT_DOUBLE_EQ(0.009, calibration.GetContactBias(Handedness::Left));
    // A plausible radius for the other hand is used as its bias, yet it does not count as
    // measured, because that hand did not touch the table.
    EXPECT_FALSE(calibration.IsBiasMeasured(Handedness::Right));
    EXPECT_DOUBLE_EQ(0.011, calibration.GetContactBias(Handedness::Right));

    // 0.03 is too large for a fingertip and NaN is missing; both are replaced by the 0.007 m
    // default, as is the other hand's 0.05. The solve still succeeds, but the result and its
    // message say that the default was used.
    for (const double implausible : {0.03, NaN})
    {
        const auto result = SolveArea(t, tuning, Handedness::Right, implausible, 0.05);
        ASSERT_TRUE(result->Success());
        EXPECT_TRUE(result->Frame->Origin().ApproximatelyEquals(t.NearLeft - Vec3d(0, 0.007, 0), 1e-12));
        EXPECT_TRUE(result->CalibratingRadiusWasDefault);
        EXPECT_DOUBLE_EQ(0.007, result->CalibratingRadiusM);
        EXPECT_EQ("board 0.60 x 0.40 m in usable 0.620 x 0.500 m, tilt 0.0 deg, radius 7.0 mm (default)",
                  result->Message);
        EXPECT_DOUBLE_EQ(0.007, result->Calibration->GetContactBias(Handedness::Left))
            << "other hand defaulted";
        // Touching is what makes a bias measured, even when the radius behind it was the default.
        EXPECT_TRUE(result->Calibration->IsBiasMeasured(Handedness::Right));
    }
    // A hand outside the enum throws instead of returning an error result.
    EXPECT_THROW(SolveArea(t, tuning, static_cast<Handedness>(2)), ArgumentOutOfRangeError);
}

TEST(CalibrationSolver, ResizeRefitsOnTheSameFrameAndKeepsTheContactLevels)
{
    CalibrationTuning tuning = TuningFor(Mode::ScreenPicture);
    const auto solved = SolveArea(Area(1.0, 0.7), tuning);
    ASSERT_TRUE(solved->Success());
    // Both changes come after the solve, so the resized calibration matches only if it takes its
    // levels from the live calibration and does not work them out again from the original touches.
    solved->Calibration->HeightAdjust(5);
    solved->Calibration->ObserveTipRadius(Handedness::Left, 0.01);

    const auto resized = CalibrationSolver::Resize(solved.get(), 30, &tuning);
    ASSERT_TRUE(resized->Success()) << resized->ToString();
    EXPECT_EQ(solved->Frame, resized->Frame) << "the same frame object";
    EXPECT_EQ(resized->Frame, resized->Calibration->Frame());
    EXPECT_EQ("screen 30 in (0.664 x 0.374 m, override) in usable 1.000 x 0.700 m", resized->Message);
    EXPECT_EQ("[Calibration] v3 size=30in w=0.664 d=0.374 mode=override", resized->ScreenLogLine());
    EXPECT_NEAR(0.664, resized->Layout->BoardSizeU(), 1e-12);
    // The layout has to be a new object, since the earlier result still describes its own board.
    EXPECT_NE(solved->Layout, resized->Layout);
    EXPECT_EQ(5, resized->Calibration->HeightAdjustMm());
    EXPECT_EQ(1, resized->Calibration->Revision());
    for (const Handedness hand : {Handedness::Left, Handedness::Right})
    {
        EXPECT_DOUBLE_EQ(solved->Calibration->GetContactLevel(hand),
                         resized->Calibration->GetContactLevel(hand));
        EXPECT_EQ(solved->Calibration->IsBiasMeasured(hand), resized->Calibration->IsBiasMeasured(hand));
    }
    EXPECT_EQ(solved->TiltDegrees, resized->TiltDegrees);
    EXPECT_EQ(solved->CalibratingHand, resized->CalibratingHand);
    EXPECT_EQ(0, tuning.ScreenSizeOverrideInches) << "the override lasts for the fit only";
    EXPECT_FALSE(tuning.AllowCompactV3);

    // Size 0 returns to the automatic fit, starting from an already resized result. Width is the
    // limit here: 1.0 - 0.04 = 0.96 m wide gives 0.54 m deep, less than the 0.56 m the depth would
    // allow, and the diagonal rounds to 43 inches.
    const auto automatic = CalibrationSolver::Resize(resized.get(), 0, &tuning);
    ASSERT_TRUE(automatic->Success());
    EXPECT_EQ(solved->Layout->BoardSizeU(), automatic->Layout->BoardSizeU());
    EXPECT_EQ(solved->Frame, automatic->Frame);
    EXPECT_EQ("[Calibration] v3 size=43in w=0.960 d=0.540 mode=auto", automatic->ScreenLogLine());
}

TEST(CalibrationSolver, ResizeRefusesWithItsSentences)
{
    CalibrationTuning tuning = TuningFor(Mode::ScreenPicture);
    const auto solved = SolveArea(Area(1.0, 0.7), tuning);
    const auto failed = SolveArea(Area(0.3, 0.3), tuning);
    ASSERT_FALSE(failed->Success());

    // A failed result and a null pointer get the same refusal, so a caller may pass on whatever it
    // holds.
    const CalibrationResult* nothing[] = {failed.get(), nullptr};
    for (const CalibrationResult* solvedOrNot : nothing)
    {
        const auto result = CalibrationSolver::Resize(solvedOrNot, 30, &tuning);
        EXPECT_EQ(CalibrationError::InvalidInput, result->Error);
        EXPECT_EQ("nothing to resize: no successful calibration", result->Message);
    }
    // A new result reports success but has no frame or layout, so Resize cannot rely on Success()
    // alone.
    const CalibrationResult fresh;
    EXPECT_EQ(CalibrationError::InvalidInput, CalibrationSolver::Resize(&fresh, 30, &tuning)->Error);

    // The tuning passed to Resize decides whether screen sizes are allowed, even though the
    // earlier solve was a screen fit.
    CalibrationTuning fixed = TuningFor(Mode::FixedBoards);
    const auto notV3 = CalibrationSolver::Resize(solved.get(), 30, &fixed);
    EXPECT_EQ(CalibrationError::InvalidInput, notV3->Error);
    EXPECT_EQ("screen sizes are v3 only (CalibrationTuning.V3ScreenSizes)", notV3->Message);
    // The refusal carries over the usable size of the result it was asked to resize.
    EXPECT_EQ(solved->UsableWidthM, notV3->UsableWidthM);

    const auto tooLarge = CalibrationSolver::Resize(solved.get(), 50, &tuning);
    EXPECT_EQ(CalibrationError::TableTooSmall, tooLarge->Error);
    EXPECT_EQ("a 50 inch screen (1.107 x 0.623 m) needs usable 1.147 x 0.763 m; have 1.000 x 0.700 m",
              tooLarge->Message);
    EXPECT_EQ(nullptr, tooLarge->Frame);
}

TEST(CalibrationSolver, ResizeOfAPlacedDeckRefitsTheClearAreaAndRestoresTheTuning)
{
    CalibrationTuning clear = TuningFor(Mode::ClearArea);
    const auto solved = SolveArea(Area(1.0, 0.8), clear);
    ASSERT_TRUE(solved->HasDeckPlacement());

    // Lacks AllowCompactV3 on purpose: the kind of fit must come from the deck placement in the
    // earlier result, not from this tuning.
    CalibrationTuning screen = TuningFor(Mode::ScreenPicture);
    const auto resized = CalibrationSolver::Resize(solved.get(), 40, &screen);
    ASSERT_TRUE(resized->Success()) << resized->ToString();
    EXPECT_TRUE(resized->HasDeckPlacement()) << "a placed deck keeps the clear-area fit";
    EXPECT_EQ(40, resized->ScreenInches);
    // The clear-area fit and the chosen size apply to the one call; the caller's tuning must read
    // as before afterwards.
    EXPECT_FALSE(screen.AllowCompactV3);
    EXPECT_EQ(0, screen.ScreenSizeOverrideInches);

}

TEST(CalibrationResult, FreshResultsAndStoredForms)
{
    const CalibrationResult fresh;
    EXPECT_TRUE(fresh.Success()) << "a new result reports success";
    EXPECT_EQ(nullptr, fresh.Frame);
    EXPECT_FALSE(fresh.IsV3Screen());
    EXPECT_FALSE(fresh.HasDeckPlacement());
    EXPECT_EQ(0.0, fresh.DeckWidthM());
    EXPECT_TRUE(std::isnan(fresh.CalibratingRadiusM));
    EXPECT_EQ("Calibration OK: ", fresh.ToString());
    // Success() is true here, so CreateData has to check for the calibration itself and gives a
    // different message from that of a failed solve below.
    ExpectError<InvalidOperationError>([&] { fresh.CreateData("a", "b", "c"); },
                                       "calibration holds no surface calibration");

    const CalibrationTuning tuning = TuningFor(Mode::FixedBoards);
    // The near corners are passed in swapped order to get a refusal whose error name can be
    // checked in the exception text.
    const auto mirrored = CalibrationSolver::Solve(Area(0.62, 0.5).NearRight, Area(0.62, 0.5).NearLeft,
                                                   Area(0.62, 0.5).FarCentre, Vec3d::UnitY, Handedness::Right,
                                                   Tip, NaN, &tuning);
    ExpectError<InvalidOperationError>([&] { mirrored->CreateData("a", "b", "c"); },
                                       "calibration failed: Mirrored");

    const auto solved = SolveArea(Area(0.62, 0.5), tuning, Handedness::Right, 0.01);
    const SurfaceCalibrationData data = solved->CreateData("desk", "space-1", "now");
    EXPECT_EQ("desk", data.id);
    EXPECT_FALSE(data.validated_on_device);
    EXPECT_DOUBLE_EQ(0.01, data.contact_bias_right_m);
    // The stored form keeps NaN for the hand that was not measured, although the live calibration
    // works with the default bias for it.
    EXPECT_TRUE(std::isnan(data.contact_bias_left_m));
    EXPECT_EQ("Calibration OK: " + solved->Message, solved->ToString());
}

TEST(CalibrationTuning, ScreenSizesAndTheProductFlag)
{
    // Starts at 1 so that the zeros written for an unknown size can be told from untouched
    // variables.
    double w = 1;
    double d = 1;
    EXPECT_TRUE(CalibrationTuning::TryGetScreenSize(40, w, d));
    EXPECT_EQ(0.886, w);
    EXPECT_EQ(0.498, d);
    EXPECT_FALSE(CalibrationTuning::TryGetScreenSize(32, w, d));
    EXPECT_EQ(0.0, w);
    EXPECT_EQ(0.0, d);
    EXPECT_EQ(30, CalibrationTuning::DiagonalInches(0.664, 0.374));
    EXPECT_EQ(50, CalibrationTuning::DiagonalInches(1.107, 0.623));
    // 0.0254 * 0.5 m is exactly half an inch, which must round up to 1; rounding halves to even
    // would give 0.
    EXPECT_EQ(1, CalibrationTuning::DiagonalInches(0.0254 * 0.5, 0.0)) << "halves away from zero";
    EXPECT_EQ(0, CalibrationTuning::DiagonalInches(NaN, 0.3));
    // Converting a value too large for int is undefined in C++, so such a diagonal has to be
    // caught first and gives 0, as NaN does.
    EXPECT_EQ(0, CalibrationTuning::DiagonalInches(1e300, 0.3));
    EXPECT_TRUE(CalibrationTuning::IsPlausibleTipRadius(0.002));
    // Both ends of the range, 2 mm and 20 mm, count as plausible.
    EXPECT_TRUE(CalibrationTuning::IsPlausibleTipRadius(0.02));
    EXPECT_FALSE(CalibrationTuning::IsPlausibleTipRadius(NaN));
    EXPECT_DOUBLE_EQ(16.0 / 9.0, CalibrationTuning::ScreenAspect);

    // The flag is copied when the tuning is made; later changes do not reach it.
    EXPECT_FALSE(CalibrationTuning().V3ScreenSizes);
    View::ViewFeatures::SetScreenFlatten(true);
    const auto tuning = CalibrationTuning::CreateDefault();
    // Switched back before the checks: a tuning that read the flag late would show false on the
    // next line, and the flag would otherwise stay on for later tests in the same process.
    View::ViewFeatures::SetScreenFlatten(false);
    EXPECT_TRUE(tuning->V3ScreenSizes);
    EXPECT_FALSE(CalibrationTuning().V3ScreenSizes);
}
