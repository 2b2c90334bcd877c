/*
 * Turns a stream of hand poses into committed points by a cycle of arming, holding and committing.
 * FeedPoint follows the fingertip in free space and Feed its projection onto a known surface; both
 * share the flags, timers, last capture and hold anchor. Either one first ignores the other hand,
 * then lets Forget drop everything on an unusable pose or time gap, and only then looks at the
 * position. Unarmed, RunAwayTimer has to see the finger away long enough; armed, a hold runs for
 * HoldSeconds and its commit disarms again.
 */
#include "Interaction/Calibration/PlacementDwell.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Interaction/Calibration/CalibrationTuning.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// Distances and times of real samples land a rounding step either side of a limit.
constexpr double Eps = 1e-9;
// An index tip nearer its knuckle than this is a curled finger, not a pointing one.
constexpr double MinFingerReachM = 0.035;
// Thumb and index this close are pinching (the pinch's press distance), this far apart open.
constexpr double PinchedM = 0.025;
// Feed asks for a wider opening than FeedPoint: 0.03 m passes PointUsable but is unusable to Feed.
constexpr double OpenPinchM = 0.04;

Handedness RequiredHand(Handedness hand)
{
    if (!IsDefined(hand))
    {
        throw ArgumentOutOfRangeError("hand");
    }
    return hand;
}

bool FingerStretched(const HandPose& pose) noexcept
{
    return Vec3d::Distance(pose.IndexTip, pose.IndexProximal) >= MinFingerReachM - Eps;
}

} // namespace

std::string ToString(PlacementDwellEvent value)
{
    switch (value)
    {
    case PlacementDwellEvent::None:
        return "None";
    case PlacementDwellEvent::Started:
        return "Started";
    case PlacementDwellEvent::Holding:
        return "Holding";
    case PlacementDwellEvent::Committed:
        return "Committed";
    case PlacementDwellEvent::Cancelled:
        return "Cancelled";
    }
    return IntegerText(static_cast<int>(value));
}

PlacementDwell::PlacementDwell(Handedness hand) : _hand(RequiredHand(hand))
{
}

// Unlike Forget, this keeps no time, so the next sample cannot count as a gap.
void PlacementDwell::Reset() noexcept
{
    _hasStart = false;
    _hasTime = false;
    _hasCapture = false;
    _armed = false;
    _progress = 0.0;
    _awaySince = -1.0;
    _holdSince = -1.0;
    _sampleCount = 0;
    _sampleNext = 0;
}

bool PlacementDwell::PointUsable(const HandPose& pose) noexcept
{
    return pose.IsPalmUsable() && pose.PinchDistance > PinchedM + Eps && FingerStretched(pose);
}

bool PlacementDwell::ArmPointAfterEntry(const HandPose& pose) noexcept
{
    if (pose.Hand != _hand)
    {
        return false;
    }
    Reset();
    if (!PointUsable(pose))
    {
        return false;
    }
    _startPoint = TipPoint(pose);
    _hasStart = true;
    _armed = true;
    return true;
}

PlacementDwellEvent PlacementDwell::FeedPoint(const HandPose& pose, bool blocked) noexcept
{
    if (pose.Hand != _hand)
    {
        return PlacementDwellEvent::None;
    }
    const double now = pose.TimeSeconds;
    const bool usable = !blocked && PointUsable(pose);
    if (!usable || IsGap(now))
    {
        // Forget also ends the hold, so Cancelled comes once and further bad frames give None.
        return Forget(now) ? PlacementDwellEvent::Cancelled : PlacementDwellEvent::None;
    }

    _hasTime = true;
    _lastTime = now;
    const Vec3d p = TipPoint(pose);
    if (!_hasStart)
    {
        _startPoint = p;
        _hasStart = true;
    }

    if (_armed)
    {
        // The anchor stays at the hold's first point, so slow drift adds up against it: a tip 0.02
        // m away still holds, 0.03 m restarts.
        if (!IsHolding() || Vec3d::Distance(p, _point) > PointStabilityM + Eps)
        {
            // Drifting out of the radius restarts the hold around the new point.
            _point = p;
            _progress = 0.0;
            _sampleCount = 0;
            _sampleNext = 0;
            _holdSince = now;
            SamplePoint(p, now);
            return PlacementDwellEvent::Started;
        }
        SamplePoint(p, now);
        _progress = std::min(1.0, (now - _holdSince) / HoldSeconds);
        if (_progress < 1.0 - Eps)
        {
            return PlacementDwellEvent::Holding;
        }

        // The committed point averages the most recent samples, which the current one always
        // belongs to, so that the tremor of a single frame does not decide the corner.
        Vec3d sum;
        // Cannot stay zero, as the sample just stored has age 0. At 100 samples a second about 16
        // points fall within 0.15 s, well inside the ring's 32.
        int32_t count = 0;
        for (int32_t k = 0; k < _sampleCount; ++k)
        {
            if (now - _pointTimes[k] <= MaxSampleGapS + Eps)
            {
                sum = sum + _pointSamples[k];
                ++count;
            }
        }
        _point = sum / static_cast<double>(count);
        _lastCapture = _point;
        _hasCapture = true;
        _armed = false;
        _progress = 1.0;
        _awaySince = -1.0;
        _holdSince = -1.0;
        return PlacementDwellEvent::Committed;
    }

    // Before the first capture the start point takes its place, so a finger that appears already
    // resting on a spot has to leave it first, unless ArmPointAfterEntry armed the detector.
    const Vec3d& reference = _hasCapture ? _lastCapture : _startPoint;
    if (Vec3d::Distance(p, reference) < PointRearmM - Eps)
    {
        _awaySince = -1.0;
        return PlacementDwellEvent::None;
    }
    RunAwayTimer(now);
    return PlacementDwellEvent::None;
}

PlacementDwellEvent PlacementDwell::Feed(const HandPose& pose, double surfaceY, bool blocked) noexcept
{
    if (pose.Hand != _hand)
    {
        return PlacementDwellEvent::None;
    }
    const double now = pose.TimeSeconds;
    const bool usable = !blocked && pose.IsPalmUsable() && std::isfinite(surfaceY) &&
                        pose.PinchDistance >= OpenPinchM - Eps && FingerStretched(pose);
    if (!usable || IsGap(now))
    {
        return Forget(now) ? PlacementDwellEvent::Cancelled : PlacementDwellEvent::None;
    }

    _hasTime = true;
    _lastTime = now;
    const double radius = CalibrationTuning::IsPlausibleTipRadius(pose.IndexTipRadius)
                              ? pose.IndexTipRadius
                              : CalibrationTuning::DefaultTipRadiusM;
    // Height of the tip's underside: Y 0.767 with radius 0.007 over a surface at 0.75 gives 0.01,
    // inside the touch band.
    const double height = pose.IndexTip.Y - radius - surfaceY;
    const Vec3d s(pose.IndexTip.X, surfaceY, pose.IndexTip.Z);

    if (!_armed)
    {
        const bool lifted = height >= LiftM - Eps;
        // Without a capture there is nothing to measure a sideways move from, so only a lift arms
        // the first hold.
        const bool movedAway = _hasCapture && Vec3d::Distance(s, _lastCapture) >= MoveAwayM - Eps;
        if (lifted || movedAway)
        {
            RunAwayTimer(now);
        }
        else
        {
            _awaySince = -1.0;
        }
        return PlacementDwellEvent::None;
    }

    // Leaving the height band ends the hold but keeps the detector armed, so coming back into it
    // starts a new hold without a lift.
    if (!(height >= -BelowSurfaceM - Eps && height <= NearSurfaceM + Eps))
    {
        const bool wasHolding = IsHolding();
        _progress = 0.0;
        _holdSince = -1.0;
        return wasHolding ? PlacementDwellEvent::Cancelled : PlacementDwellEvent::None;
    }

    if (IsHolding() && Vec3d::Distance(s, _point) <= StabilityM + Eps)
    {
        _progress = std::min(1.0, (now - _holdSince) / HoldSeconds);
        if (_progress < 1.0 - Eps)
        {
            return PlacementDwellEvent::Holding;
        }
        // The anchor is committed as it is; only FeedPoint averages.
        _lastCapture = _point;
        _hasCapture = true;
        _armed = false;
        _progress = 1.0;
        _awaySince = -1.0;
        _holdSince = -1.0;
        return PlacementDwellEvent::Committed;
    }

    // Reached without a hold and also when the tip slid beyond StabilityM, which restarts the hold
    // at the new place.
    _point = s;
    _progress = 0.0;
    _holdSince = now;
    return PlacementDwellEvent::Started;
}

Vec3d PlacementDwell::TipPoint(const HandPose& pose) noexcept
{
    const double radius = CalibrationTuning::IsPlausibleTipRadius(pose.IndexTipRadius)
                              ? pose.IndexTipRadius
                              : CalibrationTuning::DefaultTipRadiusM;
    return pose.IndexTip - Vec3d::UnitY * radius;
}

bool PlacementDwell::IsGap(double t) const noexcept
{
    // Once a time is known, the negated comparison makes a repeated, backward or NaN time a gap as
    // well.
    return _hasTime && (!(t > _lastTime) || t - _lastTime > MaxSampleGapS + Eps);
}

bool PlacementDwell::Forget(double t) noexcept
{
    // Losing the hand also forgets the last capture and the start point.
    const bool wasHolding = IsHolding();
    _hasStart = false;
    _hasTime = false;
    _hasCapture = false;
    _armed = false;
    _sampleCount = 0;
    _sampleNext = 0;
    _awaySince = -1.0;
    _holdSince = -1.0;
    _progress = 0.0;
    // The bad sample's time becomes the base of the next gap test, so a good pose within 0.15 s
    // after it is accepted, though unarmed.
    if (std::isfinite(t))
    {
        _hasTime = true;
        _lastTime = t;
    }
    return wasHolding;
}

void PlacementDwell::RunAwayTimer(double now) noexcept
{
    // The first call only sets the base, so one frame away cannot arm: counting from 1.00 s,
    // arming comes with the first sample at or after 1.12 s.
    if (_awaySince < 0.0)
    {
        _awaySince = now;
    }
    if (now - _awaySince >= RearmSeconds - Eps)
    {
        _armed = true;
    }
}

void PlacementDwell::SamplePoint(const Vec3d& p, double t) noexcept
{
    _pointSamples[_sampleNext] = p;
    _pointTimes[_sampleNext] = t;
    // Slots fill from 0 after each restart, so the first _sampleCount entries are valid even once
    // the ring has wrapped; the average does not depend on their order.
    _sampleNext = (_sampleNext + 1) % RingCapacity;
    _sampleCount = std::min(_sampleCount + 1, RingCapacity);
}

} // namespace Duskvane::Interaction
