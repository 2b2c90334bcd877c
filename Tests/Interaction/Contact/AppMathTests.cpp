/*
 * Checks how a hand sample in single precision becomes the double precision types of the contact
 * code. One base sample is changed a flag at a time, and the results must hold exactly the widened
 * float values, NaN where a radius is missing, and zero positions where the hand is untracked. The
 * back normal, the vector conversions and the text form of a vector are tested on their own.
 */
#include "Interaction/Contact/AppMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Duskvane::Interaction;

namespace
{

// A right hand lying flat 0.8 m up, palm down, fingers forward, as a source delivers it.
HandPoseSample FlatSample()
{
    HandPoseSample s;
    s.Tracked = true;
    s.HasPalmPose = true;
    s.HasRadius = true;
    // Has more digits than a float can hold, so a conversion that narrowed the time would fail the
    // exact comparisons in the tests.
    s.FrameTime = 12.345678901;
    s.Frame = 700;
    s.Wrist = {0.0f, 0.8f, 0.0f};
    s.Palm = {0.005f, 0.8f, 0.05f};
    s.ThumbTip = {-0.06f, 0.8f, 0.05f};
    s.IndexProximal = {-0.03f, 0.8f, 0.08f};
    s.LittleProximal = {0.04f, 0.8f, 0.07f};
    s.IndexTip = {-0.03f, 0.79f, 0.16f};
    s.MiddleTip = {-0.01f, 0.79f, 0.17f};
    s.RingTip = {0.01f, 0.79f, 0.16f};
    s.LittleTip = {0.04f, 0.79f, 0.13f};
    s.IndexTipRadius = 0.0085f;
    s.PalmRadius = 0.03f;
    s.ThumbTipRadius = 0.0f; // not given
    s.MiddleTipRadius = 0.008f;
    s.RingTipRadius = -0.001f; // nonsense counts as not given
    s.LittleTipRadius = 0.007f;
    return s;
}

} // namespace

TEST(HandPoseSample, EmptySampleIsAllZero)
{
    const HandPoseSample s;
    EXPECT_FALSE(s.Tracked || s.HasPalmPose || s.HasAimPose || s.AimSuppressed || s.HighFidelity ||
                 s.HasRadius || s.IsLeft || s.Synthetic);
    EXPECT_TRUE(s.IndexTip == SampleVector3());
    // The empty rotation is four zeros, not an identity rotation with one component at 1.
    EXPECT_TRUE(s.IndexTipRotationTracking == SampleRotation(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0.0f, s.PinchDistance);
    EXPECT_EQ(0.0f, s.IndexTipRadius);
    EXPECT_EQ(0, s.Frame);
    EXPECT_EQ(0.0, s.FrameTime);
}

TEST(HandPoseSample, BackNormalPointsUpForEitherHandPalmDown)
{
    const SampleVector3 wrist{0.0f, 0.8f, 0.0f};
    // The offsets from the wrist are (-0.03, 0, 0.08) and (0.04, 0, 0.07). Their cross product has
    // Y = 0.08 * 0.04 + 0.03 * 0.07 = 0.0053, which is positive, so the right hand needs no change
    // of sign.
    const SampleVector3 up =
        HandPoseSample::ComputeBackNormal(wrist, {-0.03f, 0.8f, 0.08f}, {0.04f, 0.8f, 0.07f}, false);
    EXPECT_NEAR(0.0f, up.X, 1e-6f);
    EXPECT_NEAR(1.0f, up.Y, 1e-6f);
    EXPECT_NEAR(0.0f, up.Z, 1e-6f);
    // Mirroring X turns that cross product over, so the left flag has to flip it back for the
    // normal to point up.
    const SampleVector3 leftUp =
        HandPoseSample::ComputeBackNormal(wrist, {0.03f, 0.8f, 0.08f}, {-0.04f, 0.8f, 0.07f}, true);
    EXPECT_NEAR(1.0f, leftUp.Y, 1e-6f);
    // Both knuckles lie on one line through the wrist, which leaves no plane; the answer is an
    // exact zero vector, not NaN.
    EXPECT_TRUE(HandPoseSample::ComputeBackNormal(wrist, {0.0f, 0.8f, 0.05f}, {0.0f, 0.8f, 0.1f}, true) ==
                SampleVector3());
}

TEST(AppMath, UntrackedSamplesBecomeUntrackedOfTheGivenHand)
{
    HandPoseSample s = FlatSample();
    s.Tracked = false;
    // The base sample leaves IsLeft false, so a result of Left shows that the hand comes from the
    // argument.
    const HandSample sample = AppMath::ToHandSample(s, Handedness::Left);
    EXPECT_FALSE(sample.Tracked);
    EXPECT_EQ(Handedness::Left, sample.Hand);
    EXPECT_EQ(s.FrameTime, sample.TimeSeconds);
    EXPECT_TRUE(sample.TipPosition == Vec3d::Zero);
    EXPECT_TRUE(std::isnan(sample.TipRadius));

    const HandPose pose = AppMath::ToHandPose(s, Handedness::Left);
    EXPECT_FALSE(pose.Tracked);
    // The sample still claims a palm pose; losing tracking overrides that flag.
    EXPECT_FALSE(pose.HasPalmPose);
    EXPECT_EQ(s.FrameTime, pose.TimeSeconds);
    EXPECT_TRUE(pose.Wrist == Vec3d::Zero);
    EXPECT_TRUE(std::isnan(pose.PalmRadius));
}

TEST(AppMath, FingertipSampleWidensTheTipAndItsMeasuredRadius)
{
    HandPoseSample s = FlatSample();
    const HandSample sample = AppMath::ToHandSample(s, Handedness::Right);
    EXPECT_TRUE(sample.Tracked);
    EXPECT_EQ(s.FrameTime, sample.TimeSeconds);
    EXPECT_EQ(static_cast<double>(s.IndexTip.X), sample.TipPosition.X);
    EXPECT_EQ(static_cast<double>(s.IndexTip.Y), sample.TipPosition.Y);
    EXPECT_EQ(static_cast<double>(s.IndexTip.Z), sample.TipPosition.Z);
    // Widening a float is exact, but 0.0085f is not the double 0.0085, so the expected value goes
    // through float as well.
    EXPECT_EQ(static_cast<double>(0.0085f), sample.TipRadius);

    s.HasRadius = false;
    EXPECT_TRUE(std::isnan(AppMath::ToHandSample(s, Handedness::Right).TipRadius));
}

TEST(AppMath, HandPoseWidensJointsAndDropsMissingRadii)
{
    HandPoseSample s = FlatSample();
    const HandPose pose = AppMath::ToHandPose(s, Handedness::Right);
    EXPECT_TRUE(pose.Tracked && pose.HasPalmPose && pose.IsPalmUsable());
    EXPECT_EQ(Handedness::Right, pose.Hand);
    EXPECT_EQ(s.FrameTime, pose.TimeSeconds);
    EXPECT_TRUE(pose.LittleProximal == AppMath::ToVec3d(s.LittleProximal));
    EXPECT_TRUE(pose.RingTip == AppMath::ToVec3d(s.RingTip));
    EXPECT_EQ(static_cast<double>(0.0085f), pose.IndexTipRadius);
    EXPECT_EQ(static_cast<double>(0.03f), pose.PalmRadius);
    EXPECT_TRUE(std::isnan(pose.ThumbTipRadius));
    EXPECT_EQ(static_cast<double>(0.008f), pose.MiddleTipRadius);
    EXPECT_TRUE(std::isnan(pose.RingTipRadius));
    EXPECT_EQ(static_cast<double>(0.007f), pose.LittleTipRadius);
    // Derived again in double precision from the widened joints.
    EXPECT_TRUE(pose.BackNormal.ApproximatelyEquals(Vec3d::UnitY, 1e-6));
    // The sample's own PinchDistance is left at 0, so this value must come from the joints:
    // offsets of 0.03, 0.01 and 0.11 m give about 0.1145 m.
    EXPECT_NEAR(Vec3d::Distance(pose.ThumbTip, pose.IndexTip), pose.PinchDistance, 1e-15);

    // A measured-looking index radius without the flag is not used.
    s.HasRadius = false;
    EXPECT_TRUE(std::isnan(AppMath::ToHandPose(s, Handedness::Right).IndexTipRadius));
    s.HasPalmPose = false;
    const HandPose noPalm = AppMath::ToHandPose(s, Handedness::Right);
    // Losing the palm pose does not cost the hand its tracking, so the fingertip sample below
    // stays usable.
    EXPECT_TRUE(noPalm.Tracked);
    EXPECT_FALSE(noPalm.HasPalmPose);
    EXPECT_TRUE(noPalm.ToHandSample().Tracked);
}

TEST(AppMath, VectorConversionsAndText)
{
    const Vec3d v = AppMath::ToVec3d(SampleVector3(0.1f, -2.0f, 3.5f));
    EXPECT_EQ(static_cast<double>(0.1f), v.X);
    EXPECT_EQ(-2.0, v.Y);
    const SampleVector3 back = AppMath::ToVector3(Vec3d(0.1, -2.0, 3.5));
    // Narrowing the double 0.1 gives the float nearest to it, which is 0.1f, so exact equality
    // holds.
    EXPECT_TRUE(back == SampleVector3(0.1f, -2.0f, 3.5f));
    // Four decimals, commas and no spaces; 0.12345 rounds up to 0.1235.
    EXPECT_EQ("1.0000,-0.5000,0.1235", AppMath::F3(Vec3d(1.0, -0.5, 0.12345)));
}
