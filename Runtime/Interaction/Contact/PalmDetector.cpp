/*
 * Turns a stream of hand poses into Down, Move and Up events through a small state machine. Feed
 * first rejects stale poses, then handles tracking loss, then lets Measure refresh the heights,
 * counts and filtered points that the idle or engaged update judges. Two NaN-marked timers carry
 * the engage and release dwells, and a gap in the poses clears both. The lift flag keeps an
 * interrupted palm from engaging again while it still rests on the table. Events copy the
 * engagement fields, so those are set before a Down or Move and cleared only after an Up.
 */
#include "Interaction/Contact/PalmDetector.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Interaction/Geometry/TableCoord.h"
#include "Interaction/Geometry/Vec3d.h"

#include <utility>

namespace Duskvane::Interaction
{

namespace
{

constexpr double Eps = PalmDetector::TimeEpsilon;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Heights and distances of real poses land a rounding step either side of a limit: within the
// tolerance a value counts as on the limit. Every test fails for NaN.
constexpr bool AtMost(double value, double limit) noexcept
{
    return value <= limit + Eps;
}
constexpr bool AtLeast(double value, double limit) noexcept
{
    return value >= limit - Eps;
}
constexpr bool Above(double value, double limit) noexcept
{
    return value > limit + Eps;
}
constexpr bool Below(double value, double limit) noexcept
{
    return value < limit - Eps;
}

std::shared_ptr<SurfaceCalibration> RequiredCalibration(std::shared_ptr<SurfaceCalibration> calibration)
{
    if (calibration == nullptr)
    {
        throw ArgumentNullError("calibration");
    }
    return calibration;
}

// The calibration is checked first, then the tuning.
std::shared_ptr<PalmTuning> ValidTuning(const std::shared_ptr<SurfaceCalibration>& calibration,
                                        std::shared_ptr<PalmTuning> tuning)
{
    if (calibration == nullptr)
    {
        throw ArgumentNullError("calibration");
    }
    // The default tuning is returned without passing through IsValid.
    if (tuning == nullptr)
    {
        return PalmTuning::CreateDefault();
    }
    std::string reason;
    if (!tuning->IsValid(reason))
    {
        throw ArgumentError("invalid palm tuning: " + reason, "tuning");
    }
    return tuning;
}

TablePoint Planar(const TableCoord& c) noexcept
{
    return {c.U, c.V};
}

} // namespace

std::string ToString(PalmState value)
{
    switch (value)
    {
    case PalmState::Idle:
        return "Idle";
    case PalmState::Dwell:
        return "Dwell";
    case PalmState::Engaged:
        return "Engaged";
    }
    return IntegerText(static_cast<int>(value));
}

// Members initialise in declaration order, and this relies on it: _tuning reads calibration first,
// the filters then read the checked tuning, and _calibration moves the pointer out last. Declaring
// _calibration above _tuning would leave ValidTuning an empty pointer and make construction throw.
PalmDetector::PalmDetector(Handedness hand, std::shared_ptr<SurfaceCalibration> calibration,
                           std::shared_ptr<PalmTuning> tuning)
    : _hand(hand), _tuning(ValidTuning(calibration, std::move(tuning))),
      _filter(_tuning->FilterMinCutoffHz, _tuning->FilterBeta, _tuning->FilterDerivativeCutoffHz),
      _anchorFilter(_tuning->FilterMinCutoffHz, _tuning->FilterBeta, _tuning->FilterDerivativeCutoffHz),
      _calibration(RequiredCalibration(std::move(calibration)))
{
}

// --- Poses --------------------------------------------------------------------------------------

void PalmDetector::Feed(const HandPose& pose, const TableRect& activeRect, std::vector<PalmEvent>* events)
{
    const double t = pose.TimeSeconds;
    // A rejected pose changes nothing but the counter, so running dwells survive it. An accepted
    // but unusable pose still advances the last sample time.
    if (pose.Hand != _hand || !std::isfinite(t) || (_hasLastSample && !(t > _lastSampleTime)))
    {
        ++_rejectedSampleCount;
        return;
    }
    _hasLastSample = true;
    _lastSampleTime = t;

    const PalmTuning& tuning = *_tuning;
    // Loss is counted from when the next pose was due, not from the last usable one. With the last
    // at 1.00, an interval of 0.02 and a limit of 0.2, it fires after 1.22. This runs before the
    // usability test, so a usable pose that arrives too late also ends the old engagement.
    // _lossHandled limits it to once per loss.
    if (_hasLastUsable && !_lossHandled &&
        t - (_lastUsableTime + _frameIntervalS) > tuning.TrackingLossS + Eps)
    {
        _lossHandled = true;
        ++_trackingLossCount;
        if (IsEngaged())
        {
            // Must come before _moved is cleared, because the event copies it.
            EmitUp(t, PalmEndReason::TrackingLost, events);
        }
        _state = PalmState::Idle;
        _moved = false;
        ClearDwellTimers();
        ResetFilters();
        _needsLift = false;
    }

    // A short dropout leaves the state alone, so an engaged palm stays engaged until the loss
    // limit passes. Only the dwells start over, since nothing vouches for the palm during the gap.
    if (!pose.IsPalmUsable())
    {
        _tracked = false;
        _gapOpen = true;
        ClearDwellTimers();
        return;
    }

    // Infinity makes the first usable pose fail any finite gap limit, so it does not set the frame
    // interval.
    const double interval = _hasLastUsable ? t - _lastUsableTime : std::numeric_limits<double>::infinity();
    if (!_gapOpen && interval <= tuning.MaxContinuousGapS + Eps)
    {
        _frameIntervalS = interval;
    }
    else
    {
        ClearDwellTimers();
    }
    _hasLastUsable = true;
    _lastUsableTime = t;
    _lossHandled = false;
    _gapOpen = false;
    _tracked = true;

    Measure(pose, activeRect, t);

    // Needs the height just measured, so it follows Measure; running it before the update lets the
    // cleared flag count for this same pose.
    if (_needsLift && Above(_palmHeightM, tuning.ReleasePalmHeightM))
    {
        _needsLift = false;
    }

    if (IsEngaged())
    {
        EngagedUpdate(t, events);
    }
    else
    {
        IdleUpdate(t, events);
    }
}

void PalmDetector::Interrupt(std::vector<PalmEvent>* events)
{
    if (IsEngaged())
    {
        EmitUp(_hasLastSample ? _lastSampleTime : 0.0, PalmEndReason::Interrupted, events);
    }
    _state = PalmState::Idle;
    _moved = false;
    ClearDwellTimers();
    // Set even when nothing was engaged, so a dwell in progress cannot simply resume. A rise above
    // the release height, a tracking loss or Reset clears it.
    _needsLift = true;
}

void PalmDetector::SetCalibration(std::shared_ptr<SurfaceCalibration> calibration,
                                  std::vector<PalmEvent>* events)
{
    if (calibration == nullptr)
    {
        throw ArgumentNullError("calibration");
    }
    // Runs before the swap so that the Up belongs to the old calibration's table coordinates. The
    // filters are reset afterwards because their values are in those coordinates too.
    Interrupt(events);
    _calibration = std::move(calibration);
    ResetFilters();
}

// Takes no event list and emits no Up; a caller that needs one for an engaged palm calls Interrupt
// first. Forgetting the last sample also lets the next pose carry an earlier time.
void PalmDetector::Reset()
{
    _state = PalmState::Idle;
    _moved = false;
    ClearDwellTimers();
    ResetFilters();
    _hasLastSample = false;
    _lastSampleTime = 0.0;
    _hasLastUsable = false;
    _lastUsableTime = 0.0;
    // True means there is nothing to lose yet; the next usable pose arms the loss check again.
    _lossHandled = true;
    _gapOpen = false;
    _frameIntervalS = 0.0;
    _needsLift = false;
    _tracked = false;
    _lastPalmLikeTime = -std::numeric_limits<double>::infinity();
    _palmHeightM = NaN;
    _palmDownDot = NaN;
    _lowTipCount = 0;
    _nearTipCount = 0;
    _extendedFingerCount = 0;
    _inActiveRect = false;
}

TablePoint PalmDetector::PanPosition() const noexcept
{
    return IsEngaged() ? _filteredAnchor + _anchorOffset : _filteredCentroid;
}

// --- Measurement --------------------------------------------------------------------------------

void PalmDetector::Measure(const HandPose& pose, const TableRect& activeRect, double t)
{
    const PalmTuning& tuning = *_tuning;
    const TableFrame& frame = *_calibration->Frame();
    // Subtracted from the palm and tip heights alike, so all of them share one zero level.
    const double adjust = _calibration->HeightAdjustM();

    const TableCoord palm = frame.ToTable(pose.Palm);
    _palmHeightM = palm.N - adjust;
    _palmDownDot = Vec3d::Dot(pose.BackNormal, frame.N());
    _inActiveRect = activeRect.Contains(Planar(palm));

    // The middle and ring knuckles are not tracked joints here: they are estimated along the
    // line from the index to the little knuckle.
    const Vec3d knuckles[HandPose::NonThumbTipCount] = {
        pose.IndexProximal, Vec3d::Lerp(pose.IndexProximal, pose.LittleProximal, 1.0 / 3.0),
        Vec3d::Lerp(pose.IndexProximal, pose.LittleProximal, 2.0 / 3.0), pose.LittleProximal};
    const Vec3d tips[HandPose::NonThumbTipCount] = {pose.IndexTip, pose.MiddleTip, pose.RingTip,
                                                    pose.LittleTip};

    _lowTipCount = 0;
    _nearTipCount = 0;
    _extendedFingerCount = 0;
    TablePoint centroid = Planar(palm);
    for (int32_t i = 0; i < HandPose::NonThumbTipCount; ++i)
    {
        // Each tip is judged against two limits: the low count decides whether the palm may
        // engage, the near count whether it may stay engaged.
        const TableCoord tip = frame.ToTable(tips[i]);
        const double height = tip.N - adjust;
        if (AtMost(height, tuning.TipHeightM))
        {
            ++_lowTipCount;
        }
        if (AtMost(height, tuning.ReleaseTipHeightM))
        {
            ++_nearTipCount;
        }
        // How much farther the tip is from the wrist than its knuckle is. A straight finger at
        // 0.17 with its knuckle at 0.09 reaches 0.08; curled to 0.10 it reaches only 0.01.
        const double reach = Vec3d::Distance(tips[i], pose.Wrist) - Vec3d::Distance(knuckles[i], pose.Wrist);
        if (AtLeast(reach, tuning.ExtensionMarginM))
        {
            ++_extendedFingerCount;
        }
        centroid = centroid + Planar(tip);
    }
    _rawCentroid = centroid * (1.0 / CentroidJointCount);

    // Leaves the fingertips out, so fingers that bend or spread during a pan do not shift the
    // anchor.
    const TablePoint anchor = Planar(frame.ToTable(pose.Wrist)) + Planar(palm) +
                              Planar(frame.ToTable(pose.IndexProximal)) +
                              Planar(frame.ToTable(pose.LittleProximal));
    _rawAnchor = anchor * (1.0 / AnchorJointCount);

    // Tuning() hands out the live record, so edits to it reach the filters with the next usable
    // pose.
    for (OneEuroFilter3* filter : {&_filter, &_anchorFilter})
    {
        filter->MinCutoffHz = tuning.FilterMinCutoffHz;
        filter->Beta = tuning.FilterBeta;
        filter->DerivativeCutoffHz = tuning.FilterDerivativeCutoffHz;
    }
    // The third component stays 0, so the filter's speed, and with it the cut-off, depends on
    // motion in the table plane alone.
    const Vec3d filteredCentroid = _filter.Filter(Vec3d(_rawCentroid.U, _rawCentroid.V, 0.0), t);
    const Vec3d filteredAnchor = _anchorFilter.Filter(Vec3d(_rawAnchor.U, _rawAnchor.V, 0.0), t);
    _filteredCentroid = {filteredCentroid.X, filteredCentroid.Y};
    _filteredAnchor = {filteredAnchor.X, filteredAnchor.Y};

    // Asks only for height and tilt, not for fingers, board or lift, so a palm can count as
    // palm-like without being able to engage.
    if (AtMost(_palmHeightM, tuning.PalmHeightM) && AtLeast(_palmHeightM, -tuning.LeftSurfaceDepthM) &&
        _palmDownDot > tuning.PalmDownDot)
    {
        _lastPalmLikeTime = t;
    }
}

bool PalmDetector::EngageConditionsHold() const noexcept
{
    const PalmTuning& tuning = *_tuning;
    return _tracked && !_needsLift && AtLeast(_palmHeightM, -tuning.LeftSurfaceDepthM) &&
           AtMost(_palmHeightM, tuning.PalmHeightM) && _palmDownDot > tuning.PalmDownDot &&
           _lowTipCount >= tuning.TipsNeeded && _extendedFingerCount >= tuning.ExtendedFingersNeeded &&
           _inActiveRect;
}

// --- Updates ------------------------------------------------------------------------------------

void PalmDetector::IdleUpdate(double t, std::vector<PalmEvent>* events)
{
    // One failing pose ends the dwell; there is no grace period here, unlike on release.
    if (!EngageConditionsHold())
    {
        _state = PalmState::Idle;
        _engageSince = NaN;
        return;
    }
    if (std::isnan(_engageSince))
    {
        _engageSince = t;
        _dwellCentroid = _filteredCentroid;
        _dwellAnchor = _filteredAnchor;
    }
    _state = PalmState::Dwell;
    // The tolerance absorbs rounding: 1.2 - 1.0 comes out just under 0.2 yet completes a dwell of
    // 0.2. A dwell of 0 engages on the first pose.
    if (t - _engageSince < _tuning->DwellS - Eps)
    {
        return;
    }

    // The palm comes down where it was when the dwell began; from now on the pan follows the
    // steadier anchor, shifted so that it starts at that point.
    _state = PalmState::Engaged;
    _downPos = _dwellCentroid;
    _lastReported = _dwellCentroid;
    // Raised before Emit, so the Down and its later Move and Up events share one number.
    ++_sequence;
    _downTime = t;
    // With a dwell centroid of (0.50, 0.30) and anchor of (0.48, 0.25) the offset is (0.02, 0.05).
    // An anchor later at (0.52, 0.25) then pans to (0.54, 0.30), exactly the anchor's own travel
    // of 0.04.
    _anchorOffset = _dwellCentroid - _dwellAnchor;
    _moved = false;
    ClearDwellTimers();
    Emit(PalmEventType::Down, t, _downPos, events);
}

void PalmDetector::EngagedUpdate(double t, std::vector<PalmEvent>* events)
{
    const PalmTuning& tuning = *_tuning;
    const bool lifted = Above(_palmHeightM, tuning.ReleasePalmHeightM);
    const bool leftSurface = Below(_palmHeightM, -tuning.LeftSurfaceDepthM);
    const bool tilted = _palmDownDot < tuning.ReleasePalmDownDot;
    const bool curled = _extendedFingerCount < tuning.ExtendedFingersNeeded;
    const bool tipsAway = _nearTipCount < tuning.TipsNeeded;

    // All five conditions share one timer, so a palm that first tilts and then lifts does not
    // start the dwell again. No Move is emitted while the release is pending.
    if (lifted || leftSurface || tilted || curled || tipsAway)
    {
        if (std::isnan(_releaseSince))
        {
            _releaseSince = t;
        }
        if (!(t - _releaseSince >= tuning.ReleaseDwellS - Eps))
        {
            return;
        }
        // The reason comes from the pose that completes the dwell, and the first match in this
        // order wins. Tips that are too high without any earlier cause are reported as Curled.
        const PalmEndReason reason = lifted        ? PalmEndReason::Lifted
                                     : leftSurface ? PalmEndReason::LeftSurface
                                     : tilted      ? PalmEndReason::Tilted
                                                   : PalmEndReason::Curled;
        EmitUp(t, reason, events);
        _state = PalmState::Idle;
        _moved = false;
        ClearDwellTimers();
        if (reason == PalmEndReason::LeftSurface)
        {
            // Without this a palm that sank below the surface could engage again just by coming
            // back up to table height.
            _needsLift = true;
        }
        return;
    }

    _releaseSince = NaN;
    const TablePoint p = PanPosition();
    // The first Move is measured from the down point, later ones from the last report. With a
    // deadband of 0.010 and a resolution of 0.002, travel of 0.008 is silent, 0.011 reports, and
    // 0.013 reports again.
    const bool report = _moved ? AtLeast(TablePoint::Distance(p, _lastReported), tuning.MoveResolutionM)
                               : AtLeast(TablePoint::Distance(p, _downPos), tuning.MoveDeadbandM);
    if (!report)
    {
        return;
    }
    // Updated only on a report, so slow drift adds up until it crosses the resolution.
    _lastReported = p;
    _moved = true;
    Emit(PalmEventType::Move, t, p, events);
}

// --- Helpers ------------------------------------------------------------------------------------

void PalmDetector::EmitUp(double t, PalmEndReason reason, std::vector<PalmEvent>* events) const
{
    if (events == nullptr)
    {
        return;
    }
    PalmEvent e;
    e.Type = PalmEventType::Up;
    e.Hand = _hand;
    e.Sequence = _sequence;
    e.Time = t;
    e.DownTime = _downTime;
    // The last reported point, not the current one, so motion while the palm lifts off does not
    // shift where the pan ends.
    e.Position = _lastReported;
    e.DownPosition = _downPos;
    e.Moved = _moved;
    e.EndReason = reason;
    events->push_back(e);
}

// Leaves EndReason at PalmEvent's default; only EmitUp sets it.
void PalmDetector::Emit(PalmEventType type, double t, const TablePoint& position,
                        std::vector<PalmEvent>* events) const
{
    if (events == nullptr)
    {
        return;
    }
    PalmEvent e;
    e.Type = type;
    e.Hand = _hand;
    e.Sequence = _sequence;
    e.Time = t;
    e.DownTime = _downTime;
    e.Position = position;
    e.DownPosition = _downPos;
    e.Moved = _moved;
    events->push_back(e);
}

void PalmDetector::ClearDwellTimers() noexcept
{
    _engageSince = NaN;
    _releaseSince = NaN;
}

// The stored filtered points keep their old values until the next Measure.
void PalmDetector::ResetFilters() noexcept
{
    _filter.Reset();
    _anchorFilter.Reset();
}

} // namespace Duskvane::Interaction
