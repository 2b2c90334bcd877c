#pragma once
// Decides, for one hand, when its index fingertip touches the calibrated table and when it
// leaves it, and reports each touch as Down, Move per in-contact sample, and Up (tap, hold,
// drag or ignored) or Cancelled. It compares the smoothed height of the fingertip above the
// hand's contact level with separate re-arm, enter and leave heights, each with a dwell, and
// requires a recent approach from above, so resting or hovering fingers do not touch by
// accident. Owned by the contact arbiter, fed once per frame on the main thread.

#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Contact/ContactDiagnostics.h"
#include "Interaction/Contact/ContactEnums.h"
#include "Interaction/Contact/ContactEvent.h"
#include "Interaction/Contact/ContactTuning.h"
#include "Interaction/Contact/OneEuroFilter3.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableCoord.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"
#include "Interaction/Geometry/TableRegion.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Duskvane::Interaction
{

class ContactDetector
{
public:
    // The tolerance of every time (and height) comparison.
    static constexpr double TimeEpsilon = 1e-9;

    // A fingertip point whose place in the touch is not yet certain.
    struct TimedPoint
    {
        double Time = 0.0;
        TablePoint Position;
    };

    // --- Construction -----------------------------------------------------------------------
    // ArgumentNullError naming "calibration" without a calibration; a missing tuning is
    // replaced by a default one; a tuning failing IsValid raises ArgumentError "invalid contact
    // tuning: " + the sentence, naming "tuning"; a hand other than Left or Right raises
    // ArgumentOutOfRangeError naming "hand".
    ContactDetector(Handedness hand, std::shared_ptr<SurfaceCalibration> calibration,
                    std::shared_ptr<ContactTuning> tuning);

    ContactDetector(const ContactDetector&) = delete;
    ContactDetector& operator=(const ContactDetector&) = delete;

    // --- Samples ----------------------------------------------------------------------------
    // One sample of this hand. Events are appended to the list when one is given; without it
    // the same state changes happen. Samples of the other hand, with a time that is not
    // finite or not later than the last accepted one (within 1e-9 counts as the same), are
    // counted as rejected, never raised.
    void Feed(const HandSample& sample, std::vector<ContactEvent>* events);

    // --- Control ----------------------------------------------------------------------------
    // An open contact is cancelled (Interrupted, at the last accepted sample time, 0 if none)
    // into the list when one is given; then Unarmed.
    void RequireRearm(std::vector<ContactEvent>* events);
    // Unarmed without any event.
    void Abort();
    // ArgumentNullError naming "calibration" when missing; otherwise RequireRearm, adopts the
    // calibration, resets the filter, ends any below-surface episode and forgets the last
    // high sample.
    void SetCalibration(std::shared_ptr<SurfaceCalibration> calibration, std::vector<ContactEvent>* events);
    // Unarmed, filter reset, last samples forgotten, heights NaN, Tracked false; the counters and
    // the contact sequence are kept.
    void Reset();
    void ClearCalibrationError() noexcept { _calibrationErrorFlagged = false; }

    // --- Configuration ----------------------------------------------------------------------
    Handedness Hand() const noexcept { return _hand; }
    const std::shared_ptr<ContactTuning>& Tuning() const noexcept { return _tuning; }
    const std::shared_ptr<SurfaceCalibration>& Calibration() const noexcept { return _calibration; }
    const TableRegion& TouchRegion() const noexcept { return _touchRegion; }
    void SetTouchRegion(const TableRegion& region) noexcept { _touchRegion = region; }
    // The bounds of the touch region; setting makes a region of the one rectangle.
    TableRect Region() const noexcept { return _touchRegion.Bounds(); }
    void SetRegion(const TableRect& rect) noexcept { _touchRegion = TableRegion(rect); }
    // Lifts the approach test.
    bool ExplicitCalibrationMode() const noexcept { return _explicitCalibrationMode; }
    void SetExplicitCalibrationMode(bool value) noexcept { _explicitCalibrationMode = value; }

    // --- State ------------------------------------------------------------------------------
    ContactState State() const noexcept { return _state; }
    bool IsArmed() const noexcept { return _state == ContactState::Armed; }
    bool InContact() const noexcept { return _state == ContactState::Contact; }
    bool CalibrationErrorFlagged() const noexcept { return _calibrationErrorFlagged; }
    bool BelowSurface() const noexcept { return _belowSurface; }

    // --- Counters ---------------------------------------------------------------------------
    int32_t PenetrationCount() const noexcept { return _penetrationCount; }
    int32_t ContactSequence() const noexcept { return _contactSequence; }
    int32_t RejectedSampleCount() const noexcept { return _rejectedSampleCount; }
    int32_t TrackingGapCount() const noexcept { return _trackingGapCount; }
    int32_t TrackingLossCount() const noexcept { return _trackingLossCount; }

    // --- Last measurement -------------------------------------------------------------------
    bool Tracked() const noexcept { return _tracked; }
    // NaN before the first accepted sample.
    double LastSampleTime() const noexcept;
    const TableCoord& RawTable() const noexcept { return _rawTable; }
    const TableCoord& FilteredTable() const noexcept { return _filteredTable; }
    double RawHeightM() const noexcept { return _rawHeightM; }
    double FilteredHeightM() const noexcept { return _filteredHeightM; }
    double ContactLevelM() const noexcept { return _contactLevelM; }
    bool InRegion() const noexcept { return _inRegion; }
    double FilterCutoffHz() const noexcept { return _filter.LastCutoffHz(); }
    ContactDiagnostics GetDiagnostics() const noexcept;

private:
    // A first-in first-out queue of provisional points that keeps its storage between touches.
    class PointQueue
    {
    public:
        explicit PointQueue(std::size_t capacity) : _items(capacity) {}
        bool Empty() const noexcept { return _count == 0; }
        std::size_t Count() const noexcept { return _count; }
        const TimedPoint& Front() const noexcept { return _items[_head]; }
        void Push(const TimedPoint& point);
        void Pop() noexcept;
        void Clear() noexcept;

    private:
        std::vector<TimedPoint> _items;
        std::size_t _head = 0;
        std::size_t _count = 0;
    };

    // The three tests of a dwell on one sample; true when the dwell has lasted.
    static bool Dwell(double& since, bool filteredHolds, bool rawHolds, double t, double dwellS) noexcept;

    void EnterUnarmed() noexcept;
    void ClearDwellTimers() noexcept;
    void UpdateUnarmed(double t, double h, double rawH);
    void UpdateArmed(double t, double h, double rawH, const TablePoint& p, std::vector<ContactEvent>* events);
    void UpdateContact(double t, double h, double rawH, const TablePoint& p, bool continuous,
                       std::vector<ContactEvent>* events);
    void HandleBelowSurface(double t, std::vector<ContactEvent>* events);
    void EmitUp(double t, std::vector<ContactEvent>* events);
    void Commit(const TablePoint& p) noexcept;
    void CommitQueuedUpTo(double time) noexcept;
    void EmitCancelled(double t, ContactCancelReason reason, std::vector<ContactEvent>* events) const;
    ContactEvent OpenContactEvent(ContactEventType type, double t) const noexcept;

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr double NegInf = -std::numeric_limits<double>::infinity();

    // Configuration.
    Handedness _hand;
    std::shared_ptr<ContactTuning> _tuning;
    OneEuroFilter3 _filter;
    std::shared_ptr<SurfaceCalibration> _calibration;
    TableRegion _touchRegion = TableRegion::Unbounded;
    bool _explicitCalibrationMode = false;

    // Sample bookkeeping.
    bool _hasLastSample = false;
    double _lastSampleTime = 0.0;
    bool _hasLastTracked = false;
    double _lastTrackedTime = 0.0;
    double _frameIntervalS = 0.0;
    bool _lossHandled = true;
    bool _gapOpen = false;

    // Below-surface episode.
    bool _belowSurface = false;
    bool _belowSurfaceIsPenetration = false;

    // Dwell timers (NaN while not running) and the last time the fingertip was high.
    double _rearmSince = NaN;
    double _lowSince = NaN;
    double _leaveSince = NaN;
    double _lastHighTime = NegInf;

    // The open contact.
    double _downOnset = 0.0;
    TablePoint _downPos;
    TablePoint _lastContactPos;
    double _maxDisplacement = 0.0;
    double _lastInContactTime = 0.0;
    double _liftStart = NaN;
    bool _liftStartAfterGap = false;
    PointQueue _provisional{16};

    // Public state and counters.
    ContactState _state = ContactState::Unarmed;
    bool _calibrationErrorFlagged = false;
    int32_t _penetrationCount = 0;
    int32_t _contactSequence = 0;
    int32_t _rejectedSampleCount = 0;
    int32_t _trackingGapCount = 0;
    int32_t _trackingLossCount = 0;

    // Last measurement.
    bool _tracked = false;
    TableCoord _rawTable;
    TableCoord _filteredTable;
    double _rawHeightM = NaN;
    double _filteredHeightM = NaN;
    double _contactLevelM = 0.0;
    bool _inRegion = false;
};

} // namespace Duskvane::Interaction
