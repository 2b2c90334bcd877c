/*
 * Checks two building blocks of hand input: a pose value that derives its back normal, pinch
 * distance and usability from raw joints, and a speed-adaptive smoothing filter for 3D points. The
 * pose tests start from one synthetic flat hand or the untracked factory and compare derived
 * values, the reduced fingertip sample and the text form. The filter tests feed timed points in
 * order, since each result depends on the value, velocity and time kept from the previous accepted
 * sample. Expected filter results are recomputed from the published static Alpha function or from
 * a steady-state equation.
 */
#include "Interaction/Contact/HandPose.h"
#include "Interaction/Contact/OneEuroFilter3.h"

#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

// NaN serves as a bad time, a bad coordinate and an absent radius. It never compares equal to
// itself, so results are tested with std::isnan rather than EXPECT_EQ.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A hand lying flat 0.8 m up, palm down, fingers pointing forward (+Z). The thumb side of a
// right hand is on the left (-X); a left hand is its mirror image.
HandPose FlatHand(Handedness hand, bool tracked = true, bool hasPalmPose = true, double time = 2.5)
{
    // Only X is multiplied by the side, so the left hand is an exact mirror image and both hands
    // must give the same normal and pinch distance.
    const double side = hand == Handedness::Right ? 1.0 : -1.0;
    // The four non-thumb radii all differ (0.008, 0.0081, 0.0082, 0.007), so a mix-up between
    // fingers shows up in the accessor tests.
    return HandPose(hand, tracked, hasPalmPose, time, Vec3d(0.0, 0.8, 0.0), Vec3d(0.005 * side, 0.8, 0.05),
                    Vec3d(-0.06 * side, 0.8, 0.05), Vec3d(-0.03 * side, 0.8, 0.08),
                    Vec3d(0.04 * side, 0.8, 0.07), Vec3d(-0.03 * side, 0.79, 0.16),
                    Vec3d(-0.01 * side, 0.79, 0.17), Vec3d(0.01 * side, 0.79, 0.16),
                    Vec3d(0.04 * side, 0.79, 0.13), 0.008, 0.03, 0.009, 0.0081, 0.0082, 0.007);
}

} // namespace

// --- Back normal and pinch -----------------------------------------------------------------------

TEST(HandPose, EitherHandPalmDownHasItsBackUp)
{
    for (const Handedness hand : {Handedness::Left, Handedness::Right})
    {
        const HandPose pose = FlatHand(hand);
        EXPECT_TRUE(pose.HasPalmPose);
        EXPECT_TRUE(pose.BackNormal.ApproximatelyEquals(Vec3d::UnitY, 1e-12)) << pose.BackNormal.ToString();
        EXPECT_TRUE(pose.IsPalmUsable());
        // Pinch distance runs from thumb tip to index tip without subtracting the radii: (-0.06,
        // 0.8, 0.05) to (-0.03, 0.79, 0.16) differs by 0.03, 0.01 and 0.11.
        EXPECT_NEAR(std::hypot(0.03, 0.01, 0.11), pose.PinchDistance, 1e-12);
    }
    // The same joints read as the other hand give a palm-up hand.
    const HandPose right = FlatHand(Handedness::Right);
    // For the right hand, the cross product of the wrist-to-index and wrist-to-little spans has Y
    // = 0.08 * 0.04 + 0.03 * 0.07 = 0.0053, which points up. Mirroring reverses that sign, so the
    // handedness argument has to flip it back; with the wrong hand the normal points down.
    const Vec3d asLeft =
        HandPose::ComputeBackNormal(right.Wrist, right.IndexProximal, right.LittleProximal, Handedness::Left);
    EXPECT_TRUE(asLeft.ApproximatelyEquals(-Vec3d::UnitY, 1e-12));
}

// A zero vector is the agreed "no normal" result, compared exactly, so callers never receive NaN
// components or an arbitrary direction.
TEST(HandPose, BackNormalIsZeroWhenItCannotBeFormed)
{
    const Vec3d w(0.0, 0.8, 0.0);
    // Wrist and both knuckles on one line; a knuckle on the wrist; infinite and NaN joints.
    EXPECT_TRUE(HandPose::ComputeBackNormal(w, Vec3d(0.0, 0.8, 0.05), Vec3d(0.0, 0.8, 0.1),
                                            Handedness::Right) == Vec3d::Zero);
    EXPECT_TRUE(HandPose::ComputeBackNormal(w, w, Vec3d(0.04, 0.8, 0.07), Handedness::Left) == Vec3d::Zero);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(HandPose::ComputeBackNormal(w, Vec3d(inf, 0.8, 0.0), Vec3d(0.04, 0.8, 0.07),
                                            Handedness::Left) == Vec3d::Zero);
    EXPECT_TRUE(HandPose::ComputeBackNormal(w, Vec3d(NaN, 0.8, 0.0), Vec3d(0.04, 0.8, 0.07),
                                            Handedness::Left) == Vec3d::Zero);
    // Tiny but real knuckle spans still give a unit normal.
    const Vec3d small =
        HandPose::ComputeBackNormal(w, Vec3d(-1e-4, 0.8, 1e-4), Vec3d(1e-4, 0.8, 1e-4), Handedness::Right);
    // These spans have a cross product only 2e-8 long, so a degeneracy threshold above that would
    // wrongly reject them.
    EXPECT_NEAR(1.0, small.Length(), 1e-12);

    // The palm flag records that a palm pose was supplied, not that its geometry works. Joints on
    // one line leave the flag true, and only IsPalmUsable reports the problem.
    HandPose collinear(Handedness::Right, true, true, 1.0, w, w, w, Vec3d(0.0, 0.8, 0.05),
                       Vec3d(0.0, 0.8, 0.1), w, w, w, w, NaN, NaN, NaN, NaN, NaN, NaN);
    EXPECT_TRUE(collinear.HasPalmPose);
    EXPECT_FALSE(collinear.IsPalmUsable());
}

TEST(HandPose, WithoutAPalmPoseOnlyTheFingertipIsMeaningful)
{
    const HandPose pose = FlatHand(Handedness::Right, true, false);
    EXPECT_TRUE(pose.Tracked);
    EXPECT_FALSE(pose.HasPalmPose);
    EXPECT_TRUE(pose.BackNormal == Vec3d::Zero);
    // NaN rather than zero, because a distance of zero would read as a closed pinch.
    EXPECT_TRUE(std::isnan(pose.PinchDistance));
    EXPECT_FALSE(pose.IsPalmUsable());
    const HandSample sample = pose.ToHandSample();
    EXPECT_TRUE(sample.Tracked);
    EXPECT_TRUE(sample.TipPosition == pose.IndexTip);
    EXPECT_EQ(0.008, sample.TipRadius);
    EXPECT_EQ(2.5, sample.TimeSeconds);
    EXPECT_EQ(Handedness::Right, sample.Hand);

    // An untracked hand never has a palm pose, whatever it was given.
    const HandPose untracked = FlatHand(Handedness::Left, false, true);
    // Tracked overrides the palm flag passed to the constructor, so code that sees HasPalmPose
    // true can rely on the hand being tracked.
    EXPECT_FALSE(untracked.HasPalmPose);
    EXPECT_TRUE(std::isnan(untracked.PinchDistance));
    EXPECT_FALSE(untracked.ToHandSample().Tracked);
}

TEST(HandPose, PalmUsableNeedsAFiniteTimeAndEveryJointFinite)
{
    // Infinity is tried as well as NaN, since a check for NaN alone would accept it.
    EXPECT_FALSE(FlatHand(Handedness::Right, true, true, NaN).IsPalmUsable());
    EXPECT_FALSE(
        FlatHand(Handedness::Right, true, true, std::numeric_limits<double>::infinity()).IsPalmUsable());
    for (int joint = 0; joint < 9; ++joint)
    {
        HandPose pose = FlatHand(Handedness::Right);
        Vec3d* joints[] = {&pose.Wrist,         &pose.Palm,           &pose.ThumbTip,
                           &pose.IndexProximal, &pose.LittleProximal, &pose.IndexTip,
                           &pose.MiddleTip,     &pose.RingTip,        &pose.LittleTip};
        // Breaking a joint after construction leaves BackNormal at its earlier unit value, so
        // IsPalmUsable has to inspect the joints themselves when called. Only Z is damaged, which
        // also catches a check that looks at X or Y alone.
        joints[joint]->Z = NaN;
        EXPECT_FALSE(pose.IsPalmUsable()) << "joint " << joint;
    }
}

TEST(HandPose, UntrackedPoseHasNoJointsAndNoRadii)
{
    const HandPose pose = HandPose::Untracked(Handedness::Right, 3.25);
    EXPECT_EQ(Handedness::Right, pose.Hand);
    EXPECT_FALSE(pose.Tracked);
    EXPECT_FALSE(pose.HasPalmPose);
    EXPECT_EQ(3.25, pose.TimeSeconds);
    // Zero is a finite, possible position, so joints alone cannot tell an untracked hand from one
    // at the origin; readers must consult Tracked first. The radii use NaN instead.
    EXPECT_TRUE(pose.Wrist == Vec3d::Zero && pose.IndexTip == Vec3d::Zero && pose.LittleTip == Vec3d::Zero);
    for (int i = 0; i < HandPose::NonThumbTipCount; ++i)
    {
        EXPECT_TRUE(std::isnan(pose.NonThumbTipRadius(i)));
    }
    EXPECT_TRUE(std::isnan(pose.PalmRadius) && std::isnan(pose.ThumbTipRadius));
    EXPECT_TRUE(pose.BackNormal == Vec3d::Zero);
    EXPECT_TRUE(std::isnan(pose.PinchDistance));
    const HandSample sample = pose.ToHandSample();
    EXPECT_FALSE(sample.Tracked);
    EXPECT_EQ(3.25, sample.TimeSeconds);
    EXPECT_EQ(Handedness::Right, sample.Hand);
}

TEST(HandPose, NonThumbTipsInFixedOrderAndRefuseOtherIndexes)
{
    const HandPose pose = FlatHand(Handedness::Right);
    EXPECT_TRUE(pose.NonThumbTip(0) == pose.IndexTip);
    EXPECT_TRUE(pose.NonThumbTip(1) == pose.MiddleTip);
    EXPECT_TRUE(pose.NonThumbTip(2) == pose.RingTip);
    EXPECT_TRUE(pose.NonThumbTip(3) == pose.LittleTip);
    EXPECT_EQ(0.008, pose.NonThumbTipRadius(0));
    EXPECT_EQ(0.0081, pose.NonThumbTipRadius(1));
    EXPECT_EQ(0.0082, pose.NonThumbTipRadius(2));
    EXPECT_EQ(0.0070, pose.NonThumbTipRadius(3));
    const std::string outOfRange = "Specified argument was out of the range of valid values.";
    // Valid indexes are 0 to 3. One accessor is tried just past the end and the other just before
    // the start, and the error must name the parameter "i".
    ExpectError<ArgumentOutOfRangeError>([&] { pose.NonThumbTip(4); }, outOfRange, "i");
    ExpectError<ArgumentOutOfRangeError>([&] { pose.NonThumbTipRadius(-1); }, outOfRange, "i");
}

TEST(HandPose, TextNamesTheHandTimeTipAndPalm)
{
    const HandPose right = FlatHand(Handedness::Right);
    EXPECT_EQ("Right @2.500 tip " + right.IndexTip.ToString() + " palm " + right.Palm.ToString() + " back " +
                  right.BackNormal.ToString(),
              right.ToString());
    const HandPose noPalm = FlatHand(Handedness::Left, true, false, 0.0004);
    EXPECT_EQ("Left @0.000 tip " + noPalm.IndexTip.ToString() + " no-palm", noPalm.ToString());
    EXPECT_EQ("Left untracked", HandPose::Untracked(Handedness::Left, 1.0).ToString());
    // A value outside the enum prints as its number instead of failing.
    EXPECT_EQ("2 untracked", HandPose::Untracked(static_cast<Handedness>(2), 1.0).ToString());
    // 1.2345 is just below the half in binary; the time is rounded as written.
    const HandPose late = FlatHand(Handedness::Left, true, false, 1.2345);
    // Formatting the binary value directly to three decimals would give 1.234, so the expected
    // 1.235 pins decimal rounding.
    EXPECT_EQ("Left @1.235 tip " + late.IndexTip.ToString() + " no-palm", late.ToString());
}

// --- One Euro filter -----------------------------------------------------------------------------

TEST(OneEuroFilter3, FirstSampleIsTakenAsIsAndRepeatedTimesChangeNothing)
{
    // The arguments are the minimum cut-off in Hz, the gain of cut-off per unit of speed, and the
    // cut-off used to smooth the velocity.
    OneEuroFilter3 filter(2.0, 30.0, 1.0);
    EXPECT_FALSE(filter.IsInitialized());
    EXPECT_EQ(0.0, filter.LastCutoffHz());

    const Vec3d first(0.1234567, -2.5, 7.0);
    EXPECT_TRUE(filter.Filter(first, 1.0) == first);
    EXPECT_TRUE(filter.IsInitialized());
    EXPECT_EQ(2.0, filter.LastCutoffHz());
    EXPECT_TRUE(filter.Velocity() == Vec3d::Zero);

    // The same, an earlier or a NaN time: the current value, nothing moves.
    for (const double t : {1.0, 0.5, NaN})
    {
        // A NaN time fails every ordered comparison, so a guard that only asks whether the time is
        // at or before the last one would let it through and spoil the state.
        EXPECT_TRUE(filter.Filter(Vec3d(5.0, 5.0, 5.0), t) == first);
        EXPECT_EQ(2.0, filter.LastCutoffHz());
        EXPECT_TRUE(filter.Velocity() == Vec3d::Zero);
    }
    // The time did not move either: the next step measures dt from 1.0.
    const Vec3d raw(0.2, -2.5, 7.0);
    const double dt = 0.1;
    const Vec3d rawVelocity = (raw - first) / dt;
    // Velocity is smoothed first, then sets the cut-off for the position. Here X moves 0.0765 in
    // 0.1 s, a raw speed of 0.765; alpha 0.386 reduces it to 0.295, the cut-off becomes 2 + 30 *
    // 0.295 = 10.9 Hz, and position alpha 0.872 puts X near 0.190.
    const Vec3d velocity = OneEuroFilter3::Alpha(1.0, dt) * rawVelocity;
    const double cutoff = 2.0 + 30.0 * velocity.Length();
    const Vec3d expected = first + OneEuroFilter3::Alpha(cutoff, dt) * (raw - first);
    EXPECT_TRUE(filter.Filter(raw, 1.1).ApproximatelyEquals(expected, 1e-15));
    EXPECT_NEAR(cutoff, filter.LastCutoffHz(), 1e-12);
    EXPECT_TRUE(filter.Velocity().ApproximatelyEquals(velocity, 1e-12));
}

TEST(OneEuroFilter3, AlphaFollowsTheTimeConstant)
{
    // The time constant is 1 / (2 pi * cut-off), about 0.0796 s at 2 Hz. With a 0.01 s step alpha
    // is about 0.112; at 20 Hz it is about 0.557, so a higher cut-off follows the input more
    // closely.
    const double tau = 1.0 / (6.283185307179586 * 2.0);
    EXPECT_DOUBLE_EQ(1.0 / (1.0 + tau / 0.01), OneEuroFilter3::Alpha(2.0, 0.01));
    EXPECT_GT(OneEuroFilter3::Alpha(20.0, 0.01), OneEuroFilter3::Alpha(2.0, 0.01));
}

TEST(OneEuroFilter3, CutoffRisesWithSpeedOnlyWithBeta)
{
    // A fingertip moving at 0.1 m/s, sampled at 90 Hz.
    const auto settle = [](double beta)
    {
        // Five seconds of steady motion let the start-up transient die out before the cut-off is
        // read.
        OneEuroFilter3 filter(2.0, beta, 1.0);
        for (int i = 0; i <= 450; ++i)
        {
            const double t = i / 90.0;
            filter.Filter(Vec3d(0.1 * t, 0.75, 0.2), t);
        }
        return filter.LastCutoffHz();
    };
    EXPECT_EQ(2.0, settle(0.0));
    // The raw velocity is measured against the previous filtered value, so the settled
    // estimate includes the lag: v / alpha(cutoff) rather than v itself, and the cut-off
    // settles where c = 2 + 30 v (1 + tau(c) / dt), above the 5 Hz that v alone would give.
    const double c = settle(30.0);
    const double dt = 1.0 / 90.0;
    EXPECT_GT(c, 5.0);
    // With these numbers the equation reduces to c = 5 + 42.97 / c, which gives about 9.5 Hz. The
    // check puts the measured c into its own right-hand side, so it needs no separate solver.
    EXPECT_NEAR(2.0 + 30.0 * 0.1 * (1.0 + 1.0 / (6.283185307179586 * c) / dt), c, 1e-3);
}

TEST(OneEuroFilter3, ResetStartsAfresh)
{
    OneEuroFilter3 filter(2.0, 30.0, 1.0);
    filter.Filter(Vec3d(0.0, 0.0, 0.0), 1.0);
    filter.Filter(Vec3d(1.0, 0.0, 0.0), 1.1);
    EXPECT_GT(filter.LastCutoffHz(), 2.0);
    // Changed between samples to show that Reset reads the current minimum: the reported cut-off
    // becomes 3, neither the constructor's 2 nor the raised value left by the fast move.
    filter.MinCutoffHz = 3.0;
    filter.Reset();
    EXPECT_FALSE(filter.IsInitialized());
    EXPECT_EQ(3.0, filter.LastCutoffHz());
    EXPECT_TRUE(filter.Value() == Vec3d::Zero && filter.Velocity() == Vec3d::Zero);
    // Even an earlier time is taken as is now.
    EXPECT_TRUE(filter.Filter(Vec3d(4.0, 5.0, 6.0), 0.5) == Vec3d(4.0, 5.0, 6.0));
}
