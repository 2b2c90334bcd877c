/*
 * Turns one hand's fingertip samples into down, move, up and cancelled events. Each sample is
 * checked for order and tracking, converted to table coordinates, smoothed and measured as a
 * height above the contact level; that height then drives the state. The finger must stay high to
 * go from Unarmed to Armed, come down inside the region to reach Contact, and stay high again to
 * end it, after which it must rearm. Points between the enter and leave heights wait in a queue,
 * so the sideways slip of a lifting finger does not turn a tap into a drag. Tracking loss,
 * penetration and interruptions end in Unarmed.
 */
#include "Interaction/Contact/ContactDetector.h"

#include "Contracts/Errors.h"

#include <string>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

// Absorbs rounding in differences such as t - since, which could otherwise miss a limit by a hair
// and cost a whole extra sample.
constexpr double Eps = ContactDetector::TimeEpsilon;

// Comparisons of times, heights and distances that allow the tolerance; each is false for NaN.
constexpr bool AtLeast(double value, double limit) noexcept
{
    return value >= limit - Eps;
}
constexpr bool AtMost(double value, double limit) noexcept
{
    return value <= limit + Eps;
}

// The calibration is checked first, then the tuning.
std::shared_ptr<ContactTuning> ValidTuning(const std::shared_ptr<SurfaceCalibration>& calibration,
                                           std::shared_ptr<ContactTuning> tuning)
{
    // Needs the pointer before it is moved from, so _tuning has to be initialised before
    // _calibration takes it.
    if (calibration == nullptr)
    {
        throw ArgumentNullError("calibration");
    }
    if (tuning == nullptr)
    {
        return ContactTuning::CreateDefault();
    }
    std::string error;
    if (!tuning->IsValid(error))
    {
        throw ArgumentError("invalid contact tuning: " + error, "tuning");
    }
    return tuning;
}

} // namespace

// --- Provisional queue ------------------------------------------------------------------------

void ContactDetector::PointQueue::Push(const TimedPoint& point)
{
    if (_count == _items.size())
    {
        // Only a very fast sample rate or a long lift window fills the reserved ring.
        std::vector<TimedPoint> grown(_items.empty() ? 16 : _items.size() * 2);
        for (std::size_t i = 0; i < _count; ++i)
        {
            // Copies from the oldest point on, so the new ring starts at index 0. With four slots
            // and the head at 3, slots 3, 0, 1, 2 become 0, 1, 2, 3.
            grown[i] = _items[(_head + i) % _items.size()];
        }
        _items = std::move(grown);
        _head = 0;
    }
    // The write position wraps: with 16 slots, the head at 14 and three points held, the new one
    // goes to slot 1.
    _items[(_head + _count) % _items.size()] = point;
    ++_count;
}

// Must not be called on an empty queue, where the count would wrap below zero; the callers test
// Empty first.
void ContactDetector::PointQueue::Pop() noexcept
{
    _head = (_head + 1) % _items.size();
    --_count;
}

// The slots keep their storage, so later pushes need no allocation.
void ContactDetector::PointQueue::Clear() noexcept
{
    _head = 0;
    _count = 0;
}

// --- Construction -----------------------------------------------------------------------------

ContactDetector::ContactDetector(Handedness hand, std::shared_ptr<SurfaceCalibration> calibration,
                                 std::shared_ptr<ContactTuning> tuning)
    : _hand(hand), _tuning(ValidTuning(calibration, std::move(tuning))),
      _filter(_tuning->FilterMinCutoffHz, _tuning->FilterBeta, _tuning->FilterDerivativeCutoffHz),
      _calibration(std::move(calibration))
{
    // The contact level and every per-hand array are indexed by the hand.
    if (!IsDefined(hand))
    {
        throw ArgumentOutOfRangeError("hand");
    }
}

// --- Samples ----------------------------------------------------------------------------------

void ContactDetector::Feed(const HandSample& sample, std::vector<ContactEvent>* events)
{
    const double t = sample.TimeSeconds;
    // Refuses the other hand, a non-finite time, and a time that repeats or runs backwards. Apart
    // from the counter a refused sample changes nothing, so the last sample time only moves
    // forward.
    if (sample.Hand != _hand || !std::isfinite(t) || (_hasLastSample && !(t > _lastSampleTime + Eps)))
    {
        ++_rejectedSampleCount;
        return;
    }
    _hasLastSample = true;
    _lastSampleTime = t;
    const ContactTuning& tuning = *_tuning;

    // Tracking loss: the next usable sample is overdue by more than the cancel time.
    if (_hasLastTracked && !_lossHandled &&
        t - (_lastTrackedTime + _frameIntervalS) > tuning.TrackingLossCancelS + Eps)
    {
        // Set until the next usable sample, so one loss counts once. With the last tracked sample
        // at 1.00, a frame interval of 0.02 and a cancel time of 0.10, the loss is declared after
        // 1.12. As this precedes the usability test, a usable sample that ends a long gap also
        // cancels the old contact first.
        _lossHandled = true;
        ++_trackingLossCount;
        if (_state == ContactState::Contact)
        {
            EmitCancelled(t, ContactCancelReason::TrackingLost, events);
        }
        EnterUnarmed();
        // Smoothing starts afresh, so the first position after the loss is not pulled towards the
        // last one before it.
        _filter.Reset();
    }

    if (!sample.IsUsable())
    {
        if (!_gapOpen)
        {
            _gapOpen = true;
            // Unusable samples before the first tracked one are not a gap, and a run of them
            // counts once.
            if (_hasLastTracked)
            {
                ++_trackingGapCount;
            }
        }
        _tracked = false;
        // The contact itself stays open here; it is only cancelled once the loss time above has
        // passed.
        ClearDwellTimers();
        return;
    }

    // Continuity: a dwell only runs across samples that follow each other closely.
    const double interval = _hasLastTracked ? t - _lastTrackedTime : std::numeric_limits<double>::infinity();
    // Without an earlier tracked sample the interval is infinite, so the first sample is never
    // continuous.
    const bool continuous = !_gapOpen && AtMost(interval, tuning.MaxContinuousGapS);
    if (continuous)
    {
        // Learned only from continuous samples, so a gap cannot stretch the allowance used by the
        // loss test.
        _frameIntervalS = interval;
    }
    else
    {
        ClearDwellTimers();
    }
    _hasLastTracked = true;
    _lastTrackedTime = t;
    _lossHandled = false;
    _gapOpen = false;
    _tracked = true;

    // Measure.
    const TableCoord raw = _calibration->Frame()->ToTable(sample.TipPosition);
    // Copied for each sample, so changes to the shared tuning take effect without rebuilding the
    // filter.
    _filter.MinCutoffHz = tuning.FilterMinCutoffHz;
    _filter.Beta = tuning.FilterBeta;
    _filter.DerivativeCutoffHz = tuning.FilterDerivativeCutoffHz;
    const Vec3d smoothed = _filter.Filter(Vec3d(raw.U, raw.V, raw.N), t);
    const TableCoord filtered(smoothed.X, smoothed.Y, smoothed.Z);
    const double level = _calibration->GetContactLevel(_hand);
    _rawTable = raw;
    _filteredTable = filtered;
    // Heights are relative to the hand's contact level: a normal coordinate of 0.015 with a level
    // of 0.010 gives 0.005.
    _rawHeightM = raw.N - level;
    _filteredHeightM = filtered.N - level;
    _contactLevelM = level;
    const TablePoint p = filtered.Planar();
    _inRegion = _touchRegion.Contains(p);
    const double h = _filteredHeightM;

    if (AtLeast(h, tuning.ApproachHeightM))
    {
        // Recorded in every state, because UpdateArmed later asks how recently the finger was this
        // high.
        _lastHighTime = t;
    }
    if (h < -tuning.PenetrationDepthM - Eps)
    {
        // Returns before the state switch, so a finger this deep cannot arm, touch or lift.
        HandleBelowSurface(t, events);
        return;
    }
    _belowSurface = false;

    switch (_state)
    {
    case ContactState::Unarmed:
        UpdateUnarmed(t, h, _rawHeightM);
        break;
    case ContactState::Armed:
        UpdateArmed(t, h, _rawHeightM, p, events);
        break;
    case ContactState::Contact:
        UpdateContact(t, h, _rawHeightM, p, continuous, events);
        break;
    }
}

// --- Control ----------------------------------------------------------------------------------

void ContactDetector::RequireRearm(std::vector<ContactEvent>* events)
{
    if (_state == ContactState::Contact)
    {
        EmitCancelled(_hasLastSample ? _lastSampleTime : 0.0, ContactCancelReason::Interrupted, events);
    }
    EnterUnarmed();
}

void ContactDetector::Abort()
{
    EnterUnarmed();
}

void ContactDetector::SetCalibration(std::shared_ptr<SurfaceCalibration> calibration,
                                     std::vector<ContactEvent>* events)
{
    if (calibration == nullptr)
    {
        throw ArgumentNullError("calibration");
    }
    // Done before the swap, so the cancelled event belongs to the old calibration.
    RequireRearm(events);
    _calibration = std::move(calibration);
    _filter.Reset();
    _belowSurface = false;
    // Heights seen under the old calibration no longer count as an approach; the finger must reach
    // the approach height again, except in explicit calibration mode.
    _lastHighTime = NegInf;
}

void ContactDetector::Reset()
{
    // Ends an open contact silently. The counters, the calibration error flag and the contact
    // sequence are kept, so later contacts still get new numbers.
    EnterUnarmed();
    _filter.Reset();
    _hasLastSample = false;
    _hasLastTracked = false;
    _lossHandled = true;
    _gapOpen = false;
    _frameIntervalS = 0.0;
    _belowSurface = false;
    _lastHighTime = NegInf;
    _tracked = false;
    _rawHeightM = NaN;
    _filteredHeightM = NaN;
}

// --- Queries ----------------------------------------------------------------------------------

double ContactDetector::LastSampleTime() const noexcept
{
    return _hasLastSample ? _lastSampleTime : NaN;
}

ContactDiagnostics ContactDetector::GetDiagnostics() const noexcept
{
    ContactDiagnostics d;
    d.Hand = _hand;
    d.State = _state;
    d.Tracked = _tracked;
    d.Time = LastSampleTime();
    // The table positions and heights come from the last usable sample, so they can be older than
    // Time while Tracked is false.
    d.RawTable = _rawTable;
    d.FilteredTable = _filteredTable;
    d.RawHeightM = _rawHeightM;
    d.FilteredHeightM = _filteredHeightM;
    d.ContactLevelM = _contactLevelM;
    d.InRegion = _inRegion;
    d.FilterCutoffHz = FilterCutoffHz();
    d.CalibrationErrorFlagged = _calibrationErrorFlagged;
    d.ContactSequence = _contactSequence;
    return d;
}

// --- State updates ----------------------------------------------------------------------------

bool ContactDetector::Dwell(double& since, bool filteredHolds, bool rawHolds, double t,
                            double dwellS) noexcept
{
    if (!filteredHolds)
    {
        since = NaN;
        return false;
    }
    if (std::isnan(since))
    {
        // A raw sample that disagrees with the smoothed one cannot start a dwell, but it does
        // not stop one already running either.
        if (!rawHolds)
        {
            return false;
        }
        since = t;
    }
    // The raw value must agree at the start and at the end but not between. With a dwell of 0.03
    // begun at 1.00, a raw disagreement at 1.02 does no harm and agreement at 1.04 completes it.
    return rawHolds && AtLeast(t - since, dwellS);
}

void ContactDetector::EnterUnarmed() noexcept
{
    // Sends no event, so callers that owe listeners a cancel or an up emit it themselves. The down
    // data stays until the next down overwrites it.
    _state = ContactState::Unarmed;
    _leaveSince = NaN;
    _liftStart = NaN;
    _rearmSince = NaN;
    _lowSince = NaN;
    _provisional.Clear();
}

void ContactDetector::ClearDwellTimers() noexcept
{
    // _liftStart is left alone: after a gap the leave dwell starts over, but a lift already begun
    // keeps its start time.
    _leaveSince = NaN;
    _rearmSince = NaN;
    _lowSince = NaN;
}

void ContactDetector::UpdateUnarmed(double t, double h, double rawH)
{
    const ContactTuning& tuning = *_tuning;
    // One smoothed sample below the rearm height restarts the wait from zero.
    if (!AtLeast(h, tuning.RearmHeightM))
    {
        _rearmSince = NaN;
        return;
    }
    if (Dwell(_rearmSince, true, AtLeast(rawH, tuning.RearmHeightM), t, tuning.RearmDwellS))
    {
        _state = ContactState::Armed;
        ClearDwellTimers();
    }
}

void ContactDetector::UpdateArmed(double t, double h, double rawH, const TablePoint& p,
                                  std::vector<ContactEvent>* events)
{
    const ContactTuning& tuning = *_tuning;
    // Leaving the region also ends the low run, so a finger sliding in at touch height must
    // complete the dwell inside it.
    if (!AtMost(h, tuning.EnterHeightM) || !_inRegion)
    {
        _lowSince = NaN;
        return;
    }
    if (!Dwell(_lowSince, true, AtMost(rawH, tuning.EnterHeightM), t, tuning.EnterDwellS))
    {
        return;
    }
    // A finger that sank slowly, or rests, has not come down from above recently; the low run
    // keeps going, so it must rise to the approach height again.
    if (!_explicitCalibrationMode && !AtMost(t - _lastHighTime, tuning.ApproachWindowS))
    {
        return;
    }

    // The onset is when the finger first got low, not when the dwell ended: low from 2.00 with the
    // down sent at 2.03 gives an onset of 2.00. It is read before ClearDwellTimers wipes
    // _lowSince.
    _downOnset = _lowSince;
    _downPos = p;
    _lastContactPos = p;
    _maxDisplacement = 0.0;
    _lastInContactTime = t;
    _liftStart = NaN;
    _provisional.Clear();
    _state = ContactState::Contact;
    // Raised before the down is built, so the down and every later event of the contact carry the
    // same number.
    ++_contactSequence;
    ClearDwellTimers();
    if (events != nullptr)
    {
        ContactEvent e = OpenContactEvent(ContactEventType::Down, t);
        e.Position = p;
        e.DurationSeconds = 0.0;
        e.DisplacementM = 0.0;
        events->push_back(e);
    }
}

void ContactDetector::UpdateContact(double t, double h, double rawH, const TablePoint& p, bool continuous,
                                    std::vector<ContactEvent>* events)
{
    const ContactTuning& tuning = *_tuning;
    // At or above the leave height no move is sent and no point is queued; the sample only feeds
    // the lift.
    if (AtLeast(h, tuning.LeaveHeightM))
    {
        if (std::isnan(_liftStart))
        {
            _liftStart = t;
            // If the first high sample follows a gap, the true moment of the lift is unknown, and
            // EmitUp has to allow for that.
            _liftStartAfterGap = !continuous;
        }
        if (Dwell(_leaveSince, true, AtLeast(rawH, tuning.LeaveHeightM), t, tuning.LeaveDwellS))
        {
            EmitUp(t, events);
        }
        return;
    }

    _lastInContactTime = t;
    // Dropping below the leave height cancels a lift in progress, so a brief bounce does not split
    // the contact.
    _liftStart = NaN;
    _leaveSince = NaN;
    if (AtMost(h, tuning.EnterHeightM))
    {
        // Firm contact: everything queued before it was part of the touch after all.
        while (!_provisional.Empty())
        {
            Commit(_provisional.Front().Position);
            _provisional.Pop();
        }
        Commit(p);
    }
    else
    {
        // Between the enter and the leave height the finger may be lifting: the point counts
        // only once it is older than the lift window without a lift having begun.
        _provisional.Push({t, p});
        // With a lift window of 0.05, a sample at 3.00 commits the queued points up to 2.95.
        CommitQueuedUpTo(t - tuning.LiftWindowS);
    }
    if (events != nullptr)
    {
        ContactEvent e = OpenContactEvent(ContactEventType::Move, t);
        // The move shows the current point at once, while its displacement covers committed points
        // only and can lag behind.
        e.Position = p;
        events->push_back(e);
    }
}

void ContactDetector::HandleBelowSurface(double t, std::vector<ContactEvent>* events)
{
    if (!_belowSurface)
    {
        _belowSurface = true;
        // Decided on the first sample of the dip and kept until the finger comes back up, even if
        // it crosses the region's border meanwhile.
        _belowSurfaceIsPenetration = _inRegion;
        if (_belowSurfaceIsPenetration)
        {
            ++_penetrationCount;
        }
    }
    if (_belowSurfaceIsPenetration)
    {
        _calibrationErrorFlagged = true;
    }
    if (_state == ContactState::Contact)
    {
        EmitCancelled(t,
                      _belowSurfaceIsPenetration ? ContactCancelReason::Penetration
                                                 : ContactCancelReason::LeftSurface,
                      events);
    }
    // Happens on each deep sample, so arming has to start again after the finger has risen.
    EnterUnarmed();
}

void ContactDetector::EmitUp(double t, std::vector<ContactEvent>* events)
{
    const ContactTuning& tuning = *_tuning;
    // Points of the lift itself (the last window before it began) do not count.
    CommitQueuedUpTo(_liftStart - tuning.LiftWindowS);
    _provisional.Clear();

    // Measured to the start of the lift rather than to t, so the leave dwell does not lengthen a
    // tap.
    double duration = _liftStart - _downOnset;
    const double durationToLastContact = _lastInContactTime - _downOnset;
    ContactClassification classification;
    // Distance decides before time: enough movement is a drag however short the touch was.
    if (AtLeast(_maxDisplacement, tuning.DragDisplacementM))
    {
        classification = ContactClassification::Drag;
        if (_liftStartAfterGap)
        {
            duration = durationToLastContact;
        }
    }
    else
    {
        classification = tuning.Classify(duration, _maxDisplacement);
        if (_liftStartAfterGap)
        {
            // The lift happened somewhere in the gap: the class stands only if both ends of the
            // gap agree on it.
            const ContactClassification second = tuning.Classify(durationToLastContact, _maxDisplacement);
            duration = durationToLastContact;
            const bool agrees = (classification == ContactClassification::Tap ||
                                 classification == ContactClassification::Hold) &&
                                second == classification;
            // Onset 1.00, last contact 1.20 and a lift first seen at 1.60 give durations of 0.60
            // and 0.20. If one classifies as a hold and the other as a tap, the touch is ignored.
            if (!agrees)
            {
                classification = ContactClassification::Ignored;
            }
        }
    }

    if (events != nullptr)
    {
        // Its position is the last committed point, not where the finger is now that it has risen.
        ContactEvent e = OpenContactEvent(ContactEventType::Up, t);
        e.Classification = classification;
        e.DurationSeconds = duration;
        events->push_back(e);
    }
    EnterUnarmed();
}

void ContactDetector::Commit(const TablePoint& p) noexcept
{
    _lastContactPos = p;
    const double distance = TablePoint::Distance(p, _downPos);
    // Keeps the farthest distance from the down point, so moving 5 mm out and back still counts as
    // 5 mm.
    if (distance > _maxDisplacement)
    {
        _maxDisplacement = distance;
    }
}

void ContactDetector::CommitQueuedUpTo(double time) noexcept
{
    // Points are queued in time order, so the first one that is too recent ends the search.
    while (!_provisional.Empty() && AtMost(_provisional.Front().Time, time))
    {
        Commit(_provisional.Front().Position);
        _provisional.Pop();
    }
}

void ContactDetector::EmitCancelled(double t, ContactCancelReason reason,
                                    std::vector<ContactEvent>* events) const
{
    if (events == nullptr)
    {
        return;
    }
    ContactEvent e = OpenContactEvent(ContactEventType::Cancelled, t);
    e.CancelReason = reason;
    events->push_back(e);
}

ContactEvent ContactDetector::OpenContactEvent(ContactEventType type, double t) const noexcept
{
    // Fills in the fields shared by all event types; callers then overwrite those that differ,
    // such as the position of a move or the class of an up.
    ContactEvent e;
    e.Type = type;
    e.Hand = _hand;
    e.Sequence = _contactSequence;
    e.Time = t;
    e.OnsetTime = _downOnset;
    e.Position = _lastContactPos;
    e.DownPosition = _downPos;
    e.Classification = ContactClassification::None;
    e.DurationSeconds = t - _downOnset;
    e.DisplacementM = _maxDisplacement;
    e.CancelReason = ContactCancelReason::None;
    return e;
}

} // namespace Duskvane::Interaction
