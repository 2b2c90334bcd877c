/*
 * Drives a calibration sampler with scripted fingertip motion and checks how it gathers three
 * table points and solves a play surface from them. A script feeds samples to its sampler, moves
 * its own clock on and keeps the answers for counting. A point is taken when an armed hand rests
 * through the dwell window; taking or refusing it disarms the hand until the tip has moved away.
 * The near left, near right and far centre points come in that order, and the last one triggers
 * the solve. Scripts carry position and time from call to call, so the order of the calls matters.
 */
#include "Interaction/Calibration/CalibrationSampler.h"
#include "Interaction/Calibration/FingertipScript.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;
using Duskvane::Interaction::Testing::FingertipScript;
using Result = CalibrationFeedResult;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The tests expect a tip radius of 0.008 m, and 0.758 - 0.008 gives the 0.75 m table height.
constexpr double TipHeight = 0.758; // fingertip centre resting on a 0.75 m table
// The near points lie 0.62 m apart and the far one 0.5 m deeper, which are the usable width and
// depth expected from the solve.
const Vec3d NearLeft(-0.31, TipHeight, 0.3);
const Vec3d NearRight(0.31, TipHeight, 0.3);
const Vec3d FarCentre(0.0, TipHeight, 0.8);
// Must stay above the 0.04 m that arms a hand again, or a touch would leave the hand disarmed for
// the next one.
const Vec3d Lift(0.0, 0.06, 0.0);

// Changes one switch and leaves the other defaults alone, so the limits met in the tests, such as
// the 0.4 s dwell window, are the default ones.
std::shared_ptr<CalibrationTuning> FixedBoardTuning()
{
    auto tuning = CalibrationTuning::CreateDefault();
    tuning->V3ScreenSizes = false;
    return tuning;
}

// Lowers the fingertip onto the target, rests there for the given seconds and lifts it.
void Touch(FingertipScript& script, const Vec3d& target, double restSeconds = 0.8)
{
    // Starting from the script's current position lets touches follow one another without a jump.
    script.Move(script.At(), target + Lift, 0.4);
    // Covers 0.06 m in 0.25 s, or 0.24 m/s, far too fast to count as resting.
    script.Move(target + Lift, target, 0.25);
    // The default rest is twice the 0.4 s window, which leaves room for a dwell that starts late.
    script.Rest(target, restSeconds);
    script.Move(target, target + Lift, 0.15);
}

} // namespace

TEST(CalibrationSampler, ANoisyScriptedCalibrationTakesThreePointsAndSolves)
{
    // The up vector has length 3: it need not be a unit vector.
    CalibrationSampler sampler(Vec3d(0, 3, 0), FixedBoardTuning());
    FingertipScript script(sampler, Handedness::Right, 72.0, 0.0007);
    // The hand starts disarmed, so this hover takes no point; the way down from 0.12 m above the
    // corner then arms it.
    script.Rest(NearLeft + Lift * 2.0, 0.3);
    Touch(script, NearLeft);
    EXPECT_EQ(CalibrationStep::NearRight, sampler.Step());
    EXPECT_EQ(Handedness::Right, sampler.CalibratingHand());
    Touch(script, NearRight);
    Touch(script, FarCentre);

    // The third point answers Completed instead of PointAccepted, hence two and one.
    EXPECT_EQ(2, script.CountOf(Result::PointAccepted));
    EXPECT_EQ(1, script.CountOf(Result::Completed));
    EXPECT_EQ(0, script.CountOf(Result::PointRejected));
    EXPECT_EQ(0, script.CountOf(Result::DwellRestarted));
    EXPECT_EQ(0, sampler.RejectionCount());
    EXPECT_EQ(0, sampler.DwellRestartCount());
    EXPECT_EQ(0, sampler.RejectedSampleCount());
    ASSERT_TRUE(sampler.IsComplete());
    EXPECT_EQ(0.0, sampler.DwellProgress());
    EXPECT_FALSE(sampler.AwaitingLift());

    const Vec3d targets[] = {NearLeft, NearRight, FarCentre};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(sampler.GetPoint(i).ApproximatelyEquals(targets[i], 0.001))
            << sampler.GetPoint(i).ToString();
    }
    const auto& result = sampler.Result();
    // The result is a pointer that stays null until a solve succeeds, so it is checked before use.
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(result->Success()) << result->ToString();
    // 0.31 - (-0.31) = 0.62 across and 0.8 - 0.3 = 0.5 in depth, with 3 mm allowed for the noisy
    // samples.
    EXPECT_NEAR(0.62, result->UsableWidthM, 0.003);
    EXPECT_NEAR(0.5, result->UsableDepthM, 0.003);
    EXPECT_DOUBLE_EQ(0.6, result->Layout->BoardSizeU());
    EXPECT_DOUBLE_EQ(0.008, result->CalibratingRadiusM);
    EXPECT_NEAR(0.75, result->Frame->Origin().Y, 0.002) << "the origin lies on the table surface";
    EXPECT_TRUE(result->Calibration->IsBiasMeasured(Handedness::Right));

    // Once complete every sample is ignored until a restart.
    EXPECT_EQ(Result::None, script.Feed(NearLeft));
}

TEST(CalibrationSampler, DropoutsAndTimeGlitchesAreCountedWithoutBreakingTheCalibration)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript script(sampler, Handedness::Left, 72.0, 0.0007, 11);
    Touch(script, NearLeft);

    // Tracking lost mid-dwell on the second corner: the window restarts, the dwell completes later.
    script.Move(script.At(), NearRight + Lift, 0.4);
    script.Move(NearRight + Lift, NearRight, 0.25);
    // Half the dwell window, so the loss below strikes while a dwell is under way.
    script.Rest(NearRight, 0.2);
    EXPECT_EQ(Result::DwellRestarted, script.Lose());
    EXPECT_EQ(CalibrationError::TrackingLost, sampler.LastRejection());
    EXPECT_EQ(Result::None, script.Lose()) << "an empty window has nothing to restart";

    // A repeated time and a NaN time are ignored and counted, never raised.
    const double now = script.Time();
    // Feeding moves the script's clock on, so it is set back to the same time to make the next
    // sample a repeat.
    script.Feed(NearRight);
    script.SetTime(now);
    EXPECT_EQ(Result::None, script.Feed(NearRight));
    script.SetTime(NaN);
    EXPECT_EQ(Result::None, script.Feed(NearRight));
    // Half a sample interval after the last good sample: the clock is a number again and later
    // than that sample, so feeding can go on.
    script.SetTime(now + 0.5 / 72.0);
    EXPECT_EQ(2, sampler.RejectedSampleCount());

    script.Rest(NearRight, 0.8);
    EXPECT_EQ(CalibrationStep::FarCentre, sampler.Step());
    // Taking the point clears the TrackingLost left by the dropout.
    EXPECT_EQ(CalibrationError::None, sampler.LastRejection());
    script.Move(NearRight, NearRight + Lift, 0.15);
    Touch(script, FarCentre);

    EXPECT_TRUE(sampler.IsComplete());
    EXPECT_TRUE(sampler.Result()->Success());
    // Only the first loss counts; the loss on an empty window and the two bad times add nothing.
    EXPECT_EQ(1, sampler.DwellRestartCount());
    EXPECT_EQ(1, script.CountOf(Result::DwellRestarted));
    EXPECT_EQ(Handedness::Left, sampler.Result()->CalibratingHand);
}

TEST(CalibrationSampler, ATipRestingFromTheStartMustFirstMoveAway)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript script(sampler, Handedness::Right);
    script.Rest(NearLeft, 1.0);
    // Equal counts mean that every answer so far was None.
    EXPECT_EQ(script.Answers().size(), static_cast<std::size_t>(script.CountOf(Result::None)));
    EXPECT_TRUE(sampler.AwaitingLift());
    EXPECT_EQ(0.0, sampler.DwellProgress());

    // 0.039 m is not far enough; 0.041 m arms the hand.
    EXPECT_EQ(Result::None, script.Feed(NearLeft + Vec3d(0.039, 0, 0)));
    EXPECT_TRUE(sampler.AwaitingLift());
    const Vec3d rest = NearLeft + Vec3d(0.041, 0, 0);
    // Read before feeding, because the feed moves the clock past the arming sample.
    const double armedAt = script.Time();
    EXPECT_EQ(Result::None, script.Feed(rest));
    EXPECT_FALSE(sampler.AwaitingLift());

    // A perfectly still tip is taken on the first sample at least 0.4 s after the arming one.
    double lastProgress = 0.0;
    Result answer = Result::None;
    // Stops at the first answer other than None. With samples 1/72 s apart, 0.4 s is 28.8
    // intervals: the 28th sample after arming comes at 0.389 s and must still wait, the 29th at
    // 0.403 s is taken.
    while (answer == Result::None)
    {
        const double time = script.Time();
        answer = script.Feed(rest);
        if (answer == Result::None)
        {
            EXPECT_LT(time - armedAt, 0.4);
            EXPECT_GE(sampler.DwellProgress(), lastProgress);
            lastProgress = sampler.DwellProgress();
        }
        else
        {
            // The small allowance absorbs rounding in the summed times; the upper bound permits at
            // most one interval of delay.
            EXPECT_GE(time - armedAt, 0.4 - 1e-9);
            EXPECT_LT(time - armedAt, 0.4 + 1.0 / 72.0);
        }
    }
    EXPECT_EQ(Result::PointAccepted, answer);
    EXPECT_GT(lastProgress, 0.9);
    EXPECT_TRUE(sampler.AwaitingLift()) << "disarmed at the point just taken";
    EXPECT_EQ(0.0, sampler.DwellProgress());
}

TEST(CalibrationSampler, DriftAndJitterNeverCompleteADwell)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript drifting(sampler, Handedness::Right);
    // The descent arms the hand. Without it the missing points below would prove nothing about
    // drift.
    drifting.Move(NearLeft + Lift, NearLeft, 0.2);
    // 0.03 m/s for two seconds: within 8 mm of the mean over any 0.4 s, but too fast.
    drifting.Move(NearLeft, NearLeft + Vec3d(0.06, 0, 0), 2.0);
    // In 0.4 s the tip covers 0.012 m, about 6 mm to either side of the mean, so the spread alone
    // would pass and speed has to refuse it.
    EXPECT_EQ(0, drifting.CountOf(Result::PointAccepted));

    // A fresh sampler keeps the drifting hand's window and times out of the second case.
    CalibrationSampler other(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript jitter(other, Handedness::Right);
    jitter.Move(NearLeft + Lift, NearLeft, 0.2);
    // Swinging 9 mm to either side puts the samples beyond the 8 mm allowed around the mean,
    // although the tip never travels anywhere.
    for (int i = 0; i < 144; ++i)
    {
        jitter.Feed(NearLeft + Vec3d(i % 2 == 0 ? 0.009 : -0.009, 0, 0));
    }
    EXPECT_EQ(0, jitter.CountOf(Result::PointAccepted));
    EXPECT_EQ(CalibrationStep::NearLeft, other.Step());
}

TEST(CalibrationSampler, PausesAndLostTrackingRestartTheDwell)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript script(sampler, Handedness::Right);
    script.Move(NearLeft + Lift, NearLeft, 0.2);
    script.Rest(NearLeft, 0.2);
    // Long enough to break the dwell. The gap shows only when the next sample arrives, so that
    // feed gives the restart answer.
    script.Pause(0.15);
    EXPECT_EQ(Result::DwellRestarted, script.Feed(NearLeft));
    EXPECT_EQ(1, sampler.DwellRestartCount());
    EXPECT_EQ(CalibrationError::TrackingLost, sampler.LastRejection());
    EXPECT_FALSE(sampler.AwaitingLift()) << "a restart empties the window without disarming";

    // A pause just under the limit keeps the dwell going.
    script.Rest(NearLeft, 0.1);
    script.Pause(0.08);
    EXPECT_EQ(Result::None, script.Feed(NearLeft));
    EXPECT_EQ(Result::DwellRestarted, script.Lose());
    EXPECT_EQ(2, sampler.DwellRestartCount());
    EXPECT_EQ(0.0, sampler.DwellProgress());
    // Enough for a whole new window, with no lift before it: a restart throws away the samples but
    // not the arming.
    script.Rest(NearLeft, 0.5);
    EXPECT_EQ(1, script.CountOf(Result::PointAccepted));
}

TEST(CalibrationSampler, PointsTooCloseAreRefusedAndTheTipMustMoveAway)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript script(sampler, Handedness::Right);
    script.Rest(NearLeft + Lift, 0.1);
    Touch(script, NearLeft);
    ASSERT_EQ(CalibrationStep::NearRight, sampler.Step());

    // Only 0.2 m from the first point, which is too close for a second corner.
    const Vec3d close = NearLeft + Vec3d(0.2, 0, 0);
    script.Move(script.At(), close + Lift, 0.3);
    script.Move(close + Lift, close, 0.2);
    script.Rest(close, 0.6);
    // One refusal although the rest outlasts the window, because a refused point disarms the hand
    // just as a taken one does.
    EXPECT_EQ(1, script.CountOf(Result::PointRejected));
    EXPECT_EQ(CalibrationError::PointsTooClose, sampler.LastRejection());
    // The distance check refuses the point before any solve is tried, so there is no failed solve
    // to show.
    EXPECT_EQ(nullptr, sampler.LastRejectedSolve());
    EXPECT_EQ(1, sampler.RejectionCount());
    EXPECT_EQ(CalibrationStep::NearRight, sampler.Step());
    EXPECT_TRUE(sampler.AwaitingLift());

    // Still resting there: nothing until the tip has moved 0.04 m from the refused point.
    script.Rest(close, 1.0);
    EXPECT_EQ(1, script.CountOf(Result::PointRejected));
    script.Move(close, close + Lift, 0.15);
    Touch(script, NearRight);
    EXPECT_EQ(CalibrationStep::FarCentre, sampler.Step());
}

TEST(CalibrationSampler, TheOtherHandOnlyFeedsItsRadiusAverage)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    // Both scripts feed the same sampler, yet each has its own clock. The clocks are handed over
    // below so that the two hands take turns in time.
    FingertipScript right(sampler, Handedness::Right);
    FingertipScript left(sampler, Handedness::Left);
    left.Radius = 0.011;
    right.Rest(NearLeft + Lift, 0.1);
    Touch(right, NearLeft);
    ASSERT_EQ(Handedness::Right, sampler.CalibratingHand());

    left.SetTime(right.Time());
    left.Rest(NearLeft + Lift, 0.1);
    Touch(left, NearRight);
    // Had 0.5 entered the average, the left bias expected below could not stay at 0.011.
    left.Radius = 0.5; // implausible radii are left out of the average
    left.Rest(NearRight + Lift, 0.2);
    EXPECT_EQ(left.Answers().size(), static_cast<std::size_t>(left.CountOf(Result::None)));
    EXPECT_EQ(CalibrationStep::NearRight, sampler.Step());

    right.SetTime(left.Time());
    Touch(right, NearRight);
    Touch(right, FarCentre);
    ASSERT_TRUE(sampler.IsComplete());
    // Refers to an object held by the result, so it is read while the sampler still exists.
    const SurfaceCalibration& calibration = *sampler.Result()->Calibration;
    EXPECT_FALSE(calibration.IsBiasMeasured(Handedness::Left));
    // The left hand took no points, so its bias is its average radius and is marked as not
    // measured.
    EXPECT_NEAR(0.011, calibration.GetContactBias(Handedness::Left), 1e-15);
    EXPECT_TRUE(calibration.IsBiasMeasured(Handedness::Right));
    EXPECT_NEAR(0.008, calibration.GetContactBias(Handedness::Right), 1e-15);
}

TEST(CalibrationSampler, TimesAreKeptPerHand)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    // Samples are built by hand here, since a script would move the time on by itself.
    EXPECT_EQ(Result::None, sampler.Feed(HandSample(true, 1.0, NearLeft, 0.008, Handedness::Right)));
    EXPECT_EQ(Result::None, sampler.Feed(HandSample(true, 1.0, NearLeft, 0.008, Handedness::Right)));
    EXPECT_EQ(1, sampler.RejectedSampleCount());
    // Time 1.0 was already used by the right hand but is new for the left, so the count stays at
    // 1. The next sample goes back to 0.5 and raises it to 2.
    EXPECT_EQ(Result::None, sampler.Feed(HandSample(true, 1.0, NearLeft, 0.008, Handedness::Left)));
    EXPECT_EQ(Result::None, sampler.Feed(HandSample(true, 0.5, NearLeft, 0.008, Handedness::Left)));
    EXPECT_EQ(2, sampler.RejectedSampleCount());
    EXPECT_EQ(Result::None, sampler.Feed(HandSample(true, 2.0, NearLeft, 0.008, static_cast<Handedness>(2))));
    EXPECT_EQ(2, sampler.RejectedSampleCount()) << "a stray hand value counts nothing";
}

TEST(CalibrationSampler, ASolverRefusalOfTheThirdPointKeepsTheStep)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript script(sampler, Handedness::Right);
    script.Rest(NearRight + Lift, 0.1);
    // The corners are 0.62 m apart in either order, so both are accepted; the mirroring shows only
    // when the third point lets the solver see a triangle.
    Touch(script, NearRight); // right corner first: the triangle is mirrored
    Touch(script, NearLeft);
    Touch(script, FarCentre);
    EXPECT_EQ(1, script.CountOf(Result::PointRejected));
    EXPECT_EQ(CalibrationStep::FarCentre, sampler.Step());
    EXPECT_EQ(CalibrationError::Mirrored, sampler.LastRejection());
    // Unlike a point that is too close, this one reached the solver, so the failed solve is kept
    // for the caller.
    ASSERT_NE(nullptr, sampler.LastRejectedSolve());
    EXPECT_EQ(CalibrationError::Mirrored, sampler.LastRejectedSolve()->Error);
    EXPECT_EQ(nullptr, sampler.Result());
    // The two earlier points survive the refusal, while index 2 stays empty and asking for it
    // throws.
    EXPECT_TRUE(sampler.GetPoint(1).ApproximatelyEquals(NearLeft, 0.001));
    ExpectError<ArgumentOutOfRangeError>([&] { sampler.GetPoint(2); }, "point not collected yet", "index");
}

TEST(CalibrationSampler, RestartKeepsTheCounters)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    FingertipScript script(sampler, Handedness::Right);
    script.Rest(NearLeft + Lift, 0.1);
    Touch(script, NearLeft);
    ExpectError<ArgumentOutOfRangeError>([&] { sampler.GetPoint(1); }, "point not collected yet", "index");
    for (int i = 0; i < 2; ++i)
    {
        // The first spot is 0.1 m from the corner and the second about 0.141 m, both too close, so
        // each touch adds one refusal.
        Touch(script, NearLeft + Vec3d(0.1, 0, 0.1 * i));
    }
    ASSERT_EQ(2, sampler.RejectionCount());
    script.Lose();

    sampler.Restart();
    // A restart drops the points, the chosen hand and the last rejection, but the refusal count
    // carries on.
    EXPECT_EQ(2, sampler.RejectionCount());
    EXPECT_EQ(CalibrationStep::NearLeft, sampler.Step());
    EXPECT_EQ(std::nullopt, sampler.CalibratingHand());
    EXPECT_EQ(CalibrationError::None, sampler.LastRejection());
    EXPECT_THROW(sampler.GetPoint(0), ArgumentOutOfRangeError);
    EXPECT_TRUE(sampler.AwaitingLift()) << "both hands start unarmed again";

    // A full calibration after the restart.
    Touch(script, NearLeft);
    Touch(script, NearRight);
    Touch(script, FarCentre);
    EXPECT_TRUE(sampler.IsComplete());
    EXPECT_TRUE(sampler.GetPoint(2).ApproximatelyEquals(FarCentre, 0.001));
}

TEST(CalibrationSampler, ARequiredHandIsTheOnlyOneThatCalibrates)
{
    // The third argument ties the calibration to the left hand, so the same touch that would take
    // a point with the right hand does nothing.
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning(), Handedness::Left);
    FingertipScript right(sampler, Handedness::Right);
    right.Rest(NearLeft + Lift, 0.1);
    Touch(right, NearLeft);
    EXPECT_EQ(right.Answers().size(), static_cast<std::size_t>(right.CountOf(Result::None)));
    EXPECT_EQ(CalibrationStep::NearLeft, sampler.Step());
    EXPECT_EQ(0.0, sampler.DwellProgress());

    FingertipScript left(sampler, Handedness::Left);
    left.SetTime(right.Time());
    left.Rest(NearLeft + Lift, 0.1);
    Touch(left, NearLeft);
    EXPECT_EQ(CalibrationStep::NearRight, sampler.Step());
}

TEST(CalibrationSampler, RefusesAnUnusableWorldUp)
{
    // The last vector is finite and not exactly zero, but too short to give a direction, and gets
    // the same error as zero.
    for (const Vec3d up : {Vec3d::Zero, Vec3d(0, NaN, 0), Vec3d(1e-13, 0, 0)})
    {
        ExpectError<ArgumentError>([&] { CalibrationSampler sampler(up); },
                                   "world up must be a finite non-zero vector", "worldUp");
    }
    // With no tuning passed, the sampler supplies the defaults itself.
    const CalibrationSampler defaults(Vec3d(0, 2, 0));
    ASSERT_NE(nullptr, defaults.Tuning());
    EXPECT_DOUBLE_EQ(0.4, defaults.Tuning()->DwellWindowS);
}

TEST(CalibrationSampler, AHighSampleRateStaysWithinTheRing)
{
    CalibrationSampler sampler(Vec3d::UnitY, FixedBoardTuning());
    // At 2000 samples a second, a 0.4 s window spans about 800 samples instead of some 29 at 72 a
    // second. Progress must stay between 0 and 1 even then.
    FingertipScript script(sampler, Handedness::Right, 2000.0);
    script.Move(NearLeft + Lift, NearLeft, 0.05);
    script.Rest(NearLeft, 1.0);
    EXPECT_LE(sampler.DwellProgress(), 1.0);
    EXPECT_GE(sampler.DwellProgress(), 0.0);
}

TEST(HandSample, UsabilityAndText)
{
    const HandSample untracked = HandSample::Untracked(Handedness::Left, 2.5);
    EXPECT_FALSE(untracked.IsUsable());
    EXPECT_EQ(Vec3d::Zero, untracked.TipPosition);
    // NaN never equals itself, so an equality check could not confirm the unknown radius.
    EXPECT_TRUE(std::isnan(untracked.TipRadius));
    EXPECT_EQ("Left untracked", untracked.ToString());
    const HandSample sample(true, 1.23456, Vec3d(0.1, 0.75, -0.2), 0.008, Handedness::Right);
    EXPECT_TRUE(sample.IsUsable());
    EXPECT_EQ("Right @1.235 (0.1, 0.75, -0.2)", sample.ToString());
    // 1.2345 lies just below the tie in binary: the time rounds from its 15-digit decimal form.
    EXPECT_EQ("Right @1.235 (0.1, 0.75, -0.2)",
              HandSample(true, 1.2345, Vec3d(0.1, 0.75, -0.2), 0.008, Handedness::Right).ToString());
    // Being tracked is not enough: a NaN time or a single NaN coordinate makes the sample
    // unusable.
    EXPECT_FALSE(HandSample(true, NaN, Vec3d::Zero, 0.008, Handedness::Right).IsUsable());
    EXPECT_FALSE(HandSample(true, 1.0, Vec3d(0, NaN, 0), 0.008, Handedness::Right).IsUsable());
}
