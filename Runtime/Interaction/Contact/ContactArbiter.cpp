/*
 * Turns the samples of both hands into one event stream in which at most one hand holds a contact.
 * Feed sends a sample to that hand's detector, which writes its events to a shared scratch buffer,
 * and Route then decides for each event whether it opens, updates or closes the owned contact or
 * is dropped. Palm engagement works beside this path: it cancels an owned contact directly and
 * blocks later downs. The state of the owned contact is kept here, so a cancel can be built
 * without asking the detector for it.
 */
#include "Interaction/Contact/ContactArbiter.h"

#include "Contracts/Errors.h"
#include "Interaction/Contact/PalmDetector.h"

#include <cmath>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

std::shared_ptr<SurfaceCalibration> RequiredCalibration(std::shared_ptr<SurfaceCalibration> calibration)
{
    if (calibration == nullptr)
    {
        throw ArgumentNullError("calibration");
    }
    return calibration;
}

// The value indexes two-element arrays, so code taking a hand from outside checks IsDefined first.
constexpr std::size_t IndexOf(Handedness hand) noexcept
{
    return static_cast<std::size_t>(hand);
}

} // namespace

// --- Construction -----------------------------------------------------------------------------

ContactArbiter::ContactArbiter(std::shared_ptr<SurfaceCalibration> calibration,
                               std::shared_ptr<ContactTuning> tuning)
    : _tuning(tuning != nullptr ? std::move(tuning) : ContactTuning::CreateDefault()),
      _calibration(RequiredCalibration(std::move(calibration)))
{
    _detectors[0] = std::make_unique<ContactDetector>(Handedness::Left, _calibration, _tuning);
    _detectors[1] = std::make_unique<ContactDetector>(Handedness::Right, _calibration, _tuning);
    // The buffer is reused for every sample, so ordinary feeds need not allocate.
    _scratch.reserve(8);
    // Comes after both detectors exist, because SetRegion passes the region to each of them.
    SetRegion(DefaultRegion(_calibration.get(), _tuning.get()));
}

TableRect ContactArbiter::DefaultRegion(const SurfaceCalibration* calibration, const ContactTuning* tuning)
{
    if (calibration == nullptr || calibration->Layout() == nullptr)
    {
        return TableRect::Unbounded;
    }
    const double margin = tuning != nullptr ? tuning->RegionMarginM : ContactTuning::DefaultRegionMarginM;
    // An active rectangle from U 0 to 1 with a margin of 0.05 would accept touches from -0.05 to
    // 1.05.
    return calibration->Layout()->ActiveRect().Expanded(margin);
}

// --- Touch region -----------------------------------------------------------------------------

void ContactArbiter::SetRegion(const TableRegion& region)
{
    _touchRegion = region;
    for (const auto& detector : _detectors)
    {
        detector->SetTouchRegion(region);
    }
}

void ContactArbiter::SetRegion(const TableRect& rect)
{
    SetRegion(TableRegion(rect));
}

// --- Input ------------------------------------------------------------------------------------

void ContactArbiter::Feed(const HandSample& sample, std::vector<ContactEvent>* events)
{
    if (!IsDefined(sample.Hand))
    {
        return;
    }
    if (sample.IsUsable())
    {
        // The calibration uses it only for a hand whose contact level was never measured.
        _calibration->ObserveTipRadius(sample.Hand, sample.TipRadius);
    }
    ContactDetector& detector = *_detectors[IndexOf(sample.Hand)];
    // Cleared before each use, so events left from another hand cannot be routed under this
    // detector.
    _scratch.clear();
    detector.Feed(sample, &_scratch);
    RouteScratch(detector, events);
}

void ContactArbiter::RequireRearm(std::vector<ContactEvent>* events)
{
    for (const auto& detector : _detectors)
    {
        _scratch.clear();
        detector->RequireRearm(&_scratch);
        // Routed before the next detector reuses the buffer. Route lets a cancel through only for
        // the owning hand.
        RouteScratch(*detector, events);
    }
    _hasOwner = false;
}

void ContactArbiter::SetPalmEngaged(Handedness hand, bool engaged, double time,
                                    std::vector<ContactEvent>* events)
{
    if (!IsDefined(hand))
    {
        return;
    }
    const std::size_t index = IndexOf(hand);
    const bool was = _palmEngaged[index];
    // Stored before the edge test, so a disengaging palm clears its flag even though nothing else
    // happens.
    _palmEngaged[index] = engaged && !_targetingModal;
    // Only the change from not engaged to engaged goes on; repeated calls with an engaged palm
    // neither cancel nor count again.
    if (was || !_palmEngaged[index])
    {
        return;
    }

    ContactDetector& detector = *_detectors[index];
    if (_hasOwner && _owner == hand)
    {
        if (!std::isfinite(time))
        {
            // Without this a NaN time would spread into the event's time and duration.
            time = detector.LastSampleTime();
        }
        if (events != nullptr)
        {
            ContactEvent e;
            e.Type = ContactEventType::Cancelled;
            e.Hand = hand;
            // The event is built from the stored down and the last routed move, because Abort
            // below emits nothing. With an onset of 2.0 and a time of 2.35 the duration is 0.35.
            e.Sequence = _ownerDown.Sequence;
            e.Time = time;
            e.OnsetTime = _ownerDown.OnsetTime;
            e.Position = _ownerPosition;
            e.DownPosition = _ownerDown.DownPosition;
            e.Classification = ContactClassification::None;
            e.DurationSeconds = time - _ownerDown.OnsetTime;
            e.DisplacementM = _ownerDisplacement;
            e.CancelReason = ContactCancelReason::PalmGesture;
            events->push_back(e);
        }
        _hasOwner = false;
        // Counted even when no event list was given, as the contact ends either way.
        ++_palmCancelledContactCount;
    }
    // Also runs when this hand owns nothing: an armed finger goes back to Unarmed and must rise
    // again before it can touch.
    detector.Abort();
}

void ContactArbiter::SyncPalm(const PalmDetector* palm, std::vector<ContactEvent>* events)
{
    if (palm == nullptr)
    {
        throw ArgumentNullError("palm");
    }
    SetPalmEngaged(palm->Hand(), palm->State() == PalmState::Engaged, palm->LastSampleTime(), events);
}

void ContactArbiter::SetCalibration(std::shared_ptr<SurfaceCalibration> calibration,
                                    std::vector<ContactEvent>* events)
{
    if (calibration == nullptr)
    {
        throw ArgumentNullError("calibration");
    }
    // Runs before the swap, so an open contact is cancelled with positions measured under the old
    // calibration.
    RequireRearm(events);
    _calibration = std::move(calibration);
    for (const auto& detector : _detectors)
    {
        // Already Unarmed, so no event comes of it.
        detector->SetCalibration(_calibration, nullptr);
    }
    // The default region comes from the calibration's layout, so a region set earlier by a caller
    // is replaced.
    SetRegion(DefaultRegion(_calibration.get(), _tuning.get()));
}

// --- Detectors and state ----------------------------------------------------------------------

ContactDetector& ContactArbiter::GetDetector(Handedness hand)
{
    if (!IsDefined(hand))
    {
        throw ArgumentOutOfRangeError("hand");
    }
    return *_detectors[IndexOf(hand)];
}

const ContactDetector& ContactArbiter::GetDetector(Handedness hand) const
{
    if (!IsDefined(hand))
    {
        throw ArgumentOutOfRangeError("hand");
    }
    return *_detectors[IndexOf(hand)];
}

bool ContactArbiter::IsPalmEngaged(Handedness hand) const noexcept
{
    return IsDefined(hand) && _palmEngaged[IndexOf(hand)];
}

bool ContactArbiter::CalibrationErrorFlagged() const noexcept
{
    return _detectors[0]->CalibrationErrorFlagged() || _detectors[1]->CalibrationErrorFlagged();
}

void ContactArbiter::ClearCalibrationError() noexcept
{
    for (const auto& detector : _detectors)
    {
        detector->ClearCalibrationError();
    }
}

void ContactArbiter::SetExplicitCalibrationMode(bool value) noexcept
{
    _explicitCalibrationMode = value;
    // Each detector keeps its own copy of the mode and reads that one, so both must be told.
    for (const auto& detector : _detectors)
    {
        detector->SetExplicitCalibrationMode(value);
    }
}

// --- Routing ----------------------------------------------------------------------------------

void ContactArbiter::RouteScratch(ContactDetector& detector, std::vector<ContactEvent>* events)
{
    // Route may abort the detector inside this loop; that is no problem for the iteration, as
    // Abort does not write to the scratch buffer.
    for (const ContactEvent& e : _scratch)
    {
        Route(e, detector, events);
    }
    _scratch.clear();
}

void ContactArbiter::Route(const ContactEvent& e, ContactDetector& detector,
                           std::vector<ContactEvent>* events)
{
    const Handedness hand = detector.Hand();
    const bool isOwner = _hasOwner && _owner == hand;
    switch (e.Type)
    {
    case ContactEventType::Down:
        // The palm is tested before ownership, so a down that breaks both rules counts only as
        // palm-suppressed.
        if (_palmEngaged[IndexOf(hand)])
        {
            ++_palmSuppressedContactCount;
            detector.Abort();
            return;
        }
        if (_hasOwner && !isOwner)
        {
            ++_suppressedContactCount;
            // Back in Unarmed the detector sends no moves or up for the swallowed down, so
            // listeners never see half a contact.
            detector.Abort();
            return;
        }
        _hasOwner = true;
        _owner = hand;
        // Keeps the whole down event, since a palm cancel later needs its sequence, onset and down
        // position.
        _ownerDown = e;
        _ownerPosition = e.Position;
        _ownerDisplacement = 0.0;
        break;
    case ContactEventType::Move:
        if (!isOwner)
        {
            return;
        }
        _ownerPosition = e.Position;
        _ownerDisplacement = e.DisplacementM;
        break;
    case ContactEventType::Up:
    case ContactEventType::Cancelled:
        if (!isOwner)
        {
            return;
        }
        // Released before the event is appended, so the other hand's next down can take ownership.
        _hasOwner = false;
        break;
    default:
        return;
    }
    // Ownership has already been updated above, so a caller without a list still gets correct
    // state.
    if (events != nullptr)
    {
        events->push_back(e);
    }
}

} // namespace Duskvane::Interaction
