#pragma once
// Merges the two hands' contact detectors into one stream of touches with a single owner: only
// one hand's contact is open at a time, and a hand whose palm is engaged on the table cannot
// touch. A touch that would break these rules is swallowed (its detector sent back to Unarmed)
// and counted. It also passes each usable fingertip radius to the calibration for its contact
// level estimate. Runs on the main thread inside the frame's input step.

#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Contact/ContactDetector.h"
#include "Interaction/Contact/ContactEvent.h"
#include "Interaction/Contact/ContactTuning.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"
#include "Interaction/Geometry/TableRegion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Duskvane::Interaction
{

class PalmDetector;

class ContactArbiter
{
public:
    // --- Construction -----------------------------------------------------------------------
    // ArgumentNullError naming "calibration" without a calibration; a missing tuning is
    // replaced by a default one (an invalid one raises in the detectors). Creates the left,
    // then the right detector, and a touch region of DefaultRegion.
    ContactArbiter(std::shared_ptr<SurfaceCalibration> calibration,
                   std::shared_ptr<ContactTuning> tuning = nullptr);

    ContactArbiter(const ContactArbiter&) = delete;
    ContactArbiter& operator=(const ContactArbiter&) = delete;

    // The board's active rectangle grown by the tuning's region margin (a default tuning when
    // none is given), or TableRect::Unbounded without a calibration or board layout.
    static TableRect DefaultRegion(const SurfaceCalibration* calibration, const ContactTuning* tuning);

    // --- Touch region -----------------------------------------------------------------------
    // Stored here and in both detectors.
    void SetRegion(const TableRegion& region);
    void SetRegion(const TableRect& rect);

    // --- Input ------------------------------------------------------------------------------
    // One fingertip sample of one hand; the routed events are appended to the list when one is
    // given (ownership changes all the same). A hand other than Left or Right is ignored.
    void Feed(const HandSample& sample, std::vector<ContactEvent>* events);
    // Cancels the open contacts (Interrupted), left then right, routing their events; both
    // detectors end Unarmed and no hand owns a contact.
    void RequireRearm(std::vector<ContactEvent>* events);
    // The hand's palm flag becomes engaged && !TargetingModal. On a rising edge an owned contact
    // of that hand is cancelled (PalmGesture; a non-finite time is replaced by the detector's
    // last sample time) and counted, and the detector enters Unarmed without an event of its own.
    void SetPalmEngaged(Handedness hand, bool engaged, double time, std::vector<ContactEvent>* events);
    // SetPalmEngaged with the palm's hand, whether it is engaged and its last sample time;
    // ArgumentNullError naming "palm" without one.
    void SyncPalm(const PalmDetector* palm, std::vector<ContactEvent>* events);
    // ArgumentNullError naming "calibration" when missing; otherwise RequireRearm, then both
    // detectors take the calibration and the region returns to DefaultRegion for it.
    void SetCalibration(std::shared_ptr<SurfaceCalibration> calibration, std::vector<ContactEvent>* events);

    // --- Detectors --------------------------------------------------------------------------
    // ArgumentOutOfRangeError naming "hand" for a hand other than Left or Right.
    ContactDetector& GetDetector(Handedness hand);
    const ContactDetector& GetDetector(Handedness hand) const;
    ContactDetector& Left() noexcept { return *_detectors[0]; }
    const ContactDetector& Left() const noexcept { return *_detectors[0]; }
    ContactDetector& Right() noexcept { return *_detectors[1]; }
    const ContactDetector& Right() const noexcept { return *_detectors[1]; }

    // --- State ------------------------------------------------------------------------------
    bool AnyContactDown() const noexcept { return _hasOwner; }
    bool HasOwner() const noexcept { return _hasOwner; }
    // Meaningful while HasOwner.
    Handedness Owner() const noexcept { return _owner; }
    // False for a hand other than Left or Right.
    bool IsPalmEngaged(Handedness hand) const noexcept;
    bool CalibrationErrorFlagged() const noexcept;
    void ClearCalibrationError() noexcept;
    bool ExplicitCalibrationMode() const noexcept { return _explicitCalibrationMode; }
    void SetExplicitCalibrationMode(bool value) noexcept;
    // While set, palm engagement is ignored.
    bool TargetingModal() const noexcept { return _targetingModal; }
    void SetTargetingModal(bool value) noexcept { _targetingModal = value; }

    const std::shared_ptr<ContactTuning>& Tuning() const noexcept { return _tuning; }
    const std::shared_ptr<SurfaceCalibration>& Calibration() const noexcept { return _calibration; }
    TableRect Region() const noexcept { return _touchRegion.Bounds(); }
    const TableRegion& TouchRegion() const noexcept { return _touchRegion; }

    // --- Counters ---------------------------------------------------------------------------
    // Downs swallowed because the other hand owned a contact.
    int32_t SuppressedContactCount() const noexcept { return _suppressedContactCount; }
    // Owned contacts cancelled by that hand's palm engaging.
    int32_t PalmCancelledContactCount() const noexcept { return _palmCancelledContactCount; }
    // Downs swallowed because the hand's palm was engaged.
    int32_t PalmSuppressedContactCount() const noexcept { return _palmSuppressedContactCount; }

private:
    void Route(const ContactEvent& e, ContactDetector& detector, std::vector<ContactEvent>* events);
    void RouteScratch(ContactDetector& detector, std::vector<ContactEvent>* events);

    std::array<std::unique_ptr<ContactDetector>, 2> _detectors; // indexed by Handedness
    std::vector<ContactEvent> _scratch;
    std::shared_ptr<ContactTuning> _tuning;
    std::shared_ptr<SurfaceCalibration> _calibration;
    bool _explicitCalibrationMode = false;
    std::array<bool, 2> _palmEngaged{};

    // The owned contact.
    ContactEvent _ownerDown;
    TablePoint _ownerPosition;
    double _ownerDisplacement = 0.0;
    bool _hasOwner = false;
    Handedness _owner = Handedness::Left;

    int32_t _suppressedContactCount = 0;
    TableRegion _touchRegion;
    bool _targetingModal = false;
    int32_t _palmCancelledContactCount = 0;
    int32_t _palmSuppressedContactCount = 0;
};

} // namespace Duskvane::Interaction
