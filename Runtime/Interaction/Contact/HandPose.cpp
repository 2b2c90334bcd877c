/*
 * Derives what can be computed from a hand's joints once, in the full constructor, and answers
 * queries from the stored fields. The back normal and pinch distance do not follow later writes to
 * the public joints. Tracked gates the fingertip sample and the text, while IsPalmUsable is the
 * stricter gate for anything that reads the palm joints. Failure to form a normal travels as the
 * Zero vector, which that gate then turns into an unusable pose.
 */
#include "Interaction/Contact/HandPose.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

HandPose::HandPose(Handedness hand, bool tracked, bool hasPalmPose, double timeSeconds, const Vec3d& wrist,
                   const Vec3d& palm, const Vec3d& thumbTip, const Vec3d& indexProximal,
                   const Vec3d& littleProximal, const Vec3d& indexTip, const Vec3d& middleTip,
                   const Vec3d& ringTip, const Vec3d& littleTip, double indexTipRadius, double palmRadius,
                   double thumbTipRadius, double middleTipRadius, double ringTipRadius,
                   double littleTipRadius) noexcept
    : Hand(hand), Tracked(tracked), HasPalmPose(tracked && hasPalmPose), TimeSeconds(timeSeconds),
      Wrist(wrist), Palm(palm), ThumbTip(thumbTip), IndexProximal(indexProximal),
      LittleProximal(littleProximal), IndexTip(indexTip), MiddleTip(middleTip), RingTip(ringTip),
      LittleTip(littleTip), IndexTipRadius(indexTipRadius), PalmRadius(palmRadius),
      ThumbTipRadius(thumbTipRadius), MiddleTipRadius(middleTipRadius), RingTipRadius(ringTipRadius),
      LittleTipRadius(littleTipRadius)
{
    // Tests the member, not the parameter: a call with tracked false and hasPalmPose true must not
    // derive values from meaningless joints.
    if (HasPalmPose)
    {
        BackNormal = ComputeBackNormal(wrist, indexProximal, littleProximal, hand);
        PinchDistance = Vec3d::Distance(thumbTip, indexTip);
    }
}

HandPose HandPose::Untracked(Handedness hand, double timeSeconds) noexcept
{
    // The defaults leave HasPalmPose false, so IsPalmUsable rejects this pose without looking at
    // its Zero joints.
    HandPose pose;
    pose.Hand = hand;
    pose.TimeSeconds = timeSeconds;
    return pose;
}

Vec3d HandPose::ComputeBackNormal(const Vec3d& wrist, const Vec3d& indexProximal, const Vec3d& littleProximal,
                                  Handedness hand) noexcept
{
    const Vec3d a = indexProximal - wrist;
    const Vec3d b = littleProximal - wrist;
    // Mirrored operand order, so that either hand lying palm down has its back pointing up.
    const Vec3d c = hand == Handedness::Left ? Vec3d::Cross(b, a) : Vec3d::Cross(a, b);
    const double length = c.Length();
    // The negated comparison also catches a NaN length, and the second test an infinite one.
    // Coincident or collinear joints give a length near 0, where dividing would blow up noise into
    // a direction.
    if (!(length > 1e-9) || !std::isfinite(length))
    {
        return Vec3d::Zero;
    }
    return c / length;
}

bool HandPose::IsPalmUsable() const noexcept
{
    // Radii are not tested, so a usable pose may still carry NaN radii.
    return HasPalmPose && std::isfinite(TimeSeconds) && !(BackNormal == Vec3d::Zero) && Wrist.IsFinite() &&
           Palm.IsFinite() && ThumbTip.IsFinite() && IndexProximal.IsFinite() && LittleProximal.IsFinite() &&
           IndexTip.IsFinite() && MiddleTip.IsFinite() && RingTip.IsFinite() && LittleTip.IsFinite();
}

Vec3d HandPose::NonThumbTip(int32_t i) const
{
    switch (i)
    {
    case 0:
        return IndexTip;
    case 1:
        return MiddleTip;
    case 2:
        return RingTip;
    case 3:
        return LittleTip;
    default:
        throw ArgumentOutOfRangeError("i");
    }
}

// Uses the same index order as NonThumbTip, so one i gives a matching tip and radius.
double HandPose::NonThumbTipRadius(int32_t i) const
{
    switch (i)
    {
    case 0:
        return IndexTipRadius;
    case 1:
        return MiddleTipRadius;
    case 2:
        return RingTipRadius;
    case 3:
        return LittleTipRadius;
    default:
        throw ArgumentOutOfRangeError("i");
    }
}

HandSample HandPose::ToHandSample() const noexcept
{
    if (!Tracked)
    {
        return HandSample::Untracked(Hand, TimeSeconds);
    }
    return HandSample(true, TimeSeconds, IndexTip, IndexTipRadius, Hand);
}

std::string HandPose::ToString() const
{
    // Qualified because the member ToString hides the free function of that name here.
    std::string text = Interaction::ToString(Hand);
    if (!Tracked)
    {
        return text + " untracked";
    }
    text += " @" + Padded(TimeSeconds, 3) + " tip " + IndexTip.ToString();
    if (HasPalmPose)
    {
        return text + " palm " + Palm.ToString() + " back " + BackNormal.ToString();
    }
    return text + " no-palm";
}

} // namespace Duskvane::Interaction
