/*
 * Converts one platform hand sample into either the fingertip sample or the full hand pose,
 * widening floats to doubles on the way. Both conversions treat tracking as the first question and
 * mark a missing radius with NaN, so consumers need only one test for it.
 */
#include "Interaction/Contact/AppMath.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// A radius the platform did not give is 0 in the sample and NaN in the pose.
double RadiusOrNaN(float radius) noexcept
{
    // The comparison is false for NaN as well, so zero, negative and NaN radii all come out as
    // NaN.
    return radius > 0.0f ? static_cast<double>(radius) : std::nan("");
}

} // namespace

HandSample AppMath::ToHandSample(const HandPoseSample& s, Handedness hand) noexcept
{
    if (!s.Tracked)
    {
        return HandSample::Untracked(hand, s.FrameTime);
    }
    return HandSample(true, s.FrameTime, ToVec3d(s.IndexTip),
                      s.HasRadius ? static_cast<double>(s.IndexTipRadius) : std::nan(""), hand);
}

HandPose AppMath::ToHandPose(const HandPoseSample& s, Handedness hand) noexcept
{
    if (!s.Tracked)
    {
        // Only the hand and the time are passed on; the joints of an untracked sample are not
        // read.
        return HandPose::Untracked(hand, s.FrameTime);
    }
    // The nine joints share one type and go by position, so a swapped pair would still compile.
    return HandPose(hand, true, s.HasPalmPose, s.FrameTime, ToVec3d(s.Wrist), ToVec3d(s.Palm),
                    ToVec3d(s.ThumbTip), ToVec3d(s.IndexProximal), ToVec3d(s.LittleProximal),
                    ToVec3d(s.IndexTip), ToVec3d(s.MiddleTip), ToVec3d(s.RingTip), ToVec3d(s.LittleTip),
                    s.HasRadius ? static_cast<double>(s.IndexTipRadius) : std::nan(""),
                    RadiusOrNaN(s.PalmRadius), RadiusOrNaN(s.ThumbTipRadius), RadiusOrNaN(s.MiddleTipRadius),
                    RadiusOrNaN(s.RingTipRadius), RadiusOrNaN(s.LittleTipRadius));
}

Vec3d AppMath::ToVec3d(const SampleVector3& v) noexcept
{
    return {static_cast<double>(v.X), static_cast<double>(v.Y), static_cast<double>(v.Z)};
}

SampleVector3 AppMath::ToVector3(const Vec3d& v) noexcept
{
    // Narrowing rounds, so a double sent through here and back through ToVec3d may differ
    // slightly.
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

std::string AppMath::F3(const Vec3d& v)
{
    return Fixed(v.X, 4) + "," + Fixed(v.Y, 4) + "," + Fixed(v.Z, 4);
}

} // namespace Duskvane::Interaction
