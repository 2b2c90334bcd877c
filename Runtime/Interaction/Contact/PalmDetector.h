#pragma once
// Recognises, for one hand, a flat palm resting on the calibrated table and follows it while it
// slides, so that the player can pan the map by pushing the table with an open hand. Each pose
// is measured in the table frame (palm height, how squarely the back faces up, low and near
// fingertips, stretched fingers, over the board or not); when every engage condition has held
// for a dwell the palm engages (Down), reports its pan position while engaged (Move, past a
// deadband and a resolution) and disengages with a reason once a looser release condition has
// held for a shorter dwell (Up). Owned by the orchestration, one per hand, fed once per frame
// on the main thread.

#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Contact/HandPose.h"
#include "Interaction/Contact/OneEuroFilter3.h"
#include "Interaction/Contact/PalmEvent.h"
#include "Interaction/Contact/PalmTuning.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Interaction
{

enum class PalmState : uint8_t
{
    Idle = 0,
    Dwell = 1,
    Engaged = 2,
};

// The member's name, or the decimal value for anything else.
std::string ToString(PalmState value);

class PalmDetector
{
public:
    // The tolerance of every time (and height and distance) comparison.
    static constexpr double TimeEpsilon = 1e-9;
    static constexpr int32_t CentroidJointCount = 5; // palm and the four non-thumb tips
    static constexpr int32_t AnchorJointCount = 4;   // wrist, palm, index and little knuckles

    // --- Construction -----------------------------------------------------------------------
    // ArgumentNullError naming "calibration" without a calibration; a missing tuning is
    // replaced by a default one; a tuning failing IsValid raises ArgumentError "invalid palm
    // tuning: " + the sentence, naming "tuning".
    PalmDetector(Handedness hand, std::shared_ptr<SurfaceCalibration> calibration,
                 std::shared_ptr<PalmTuning> tuning = nullptr);

    PalmDetector(const PalmDetector&) = delete;
    PalmDetector& operator=(const PalmDetector&) = delete;

    // --- Poses ------------------------------------------------------------------------------
    // One pose of this hand against the board's active rectangle. Events are appended to the
    // list when one is given; without it the same state changes happen. Poses of the other
    // hand and times that are not finite or not later than the last accepted one are counted
    // in RejectedSampleCount, never raised.
    void Feed(const HandPose& pose, const TableRect& activeRect, std::vector<PalmEvent>* events);

    // An engaged palm ends (Up, Interrupted, at the last accepted sample time, 0 if none);
    // either way the detector is Idle and the palm must rise above the release height before it
    // can engage again.
    void Interrupt(std::vector<PalmEvent>* events);

    // ArgumentNullError naming "calibration" when missing; otherwise Interrupt, then the new
    // calibration is adopted and both filters start afresh.
    void SetCalibration(std::shared_ptr<SurfaceCalibration> calibration, std::vector<PalmEvent>* events);

    // Idle with everything about the last samples forgotten; Sequence, the counters and the
    // centroid and anchor values are kept.
    void Reset();

    // True when the palm looked like a resting palm at that time or later.
    bool WasPalmLikeSince(double time) const noexcept { return time <= _lastPalmLikeTime; }

    // --- Parts ------------------------------------------------------------------------------
    Handedness Hand() const noexcept { return _hand; }
    const std::shared_ptr<PalmTuning>& Tuning() const noexcept { return _tuning; }
    const std::shared_ptr<SurfaceCalibration>& Calibration() const noexcept { return _calibration; }

    // --- State ------------------------------------------------------------------------------
    PalmState State() const noexcept { return _state; }
    bool IsEngaged() const noexcept { return _state == PalmState::Engaged; }
    int32_t Sequence() const noexcept { return _sequence; }
    bool NeedsLift() const noexcept { return _needsLift; }
    bool IsReleasePending() const noexcept { return IsEngaged() && !std::isnan(_releaseSince); }
    bool HasMoved() const noexcept { return IsEngaged() && _moved; }
    bool Tracked() const noexcept { return _tracked; }
    // NaN before the first accepted sample (and after Reset).
    double LastSampleTime() const noexcept
    {
        return _hasLastSample ? _lastSampleTime : std::numeric_limits<double>::quiet_NaN();
    }
    // While engaged the filtered anchor shifted to start at the down position; otherwise the
    // filtered centroid.
    TablePoint PanPosition() const noexcept;
    double LastPalmLikeTime() const noexcept { return _lastPalmLikeTime; }

    // --- The last measurement ---------------------------------------------------------------
    double PalmHeightM() const noexcept { return _palmHeightM; }
    double PalmDownDot() const noexcept { return _palmDownDot; }
    int32_t LowTipCount() const noexcept { return _lowTipCount; }
    int32_t NearTipCount() const noexcept { return _nearTipCount; }
    int32_t ExtendedFingerCount() const noexcept { return _extendedFingerCount; }
    bool InActiveRect() const noexcept { return _inActiveRect; }
    const TablePoint& RawCentroid() const noexcept { return _rawCentroid; }
    const TablePoint& FilteredCentroid() const noexcept { return _filteredCentroid; }
    const TablePoint& RawAnchor() const noexcept { return _rawAnchor; }
    const TablePoint& FilteredAnchor() const noexcept { return _filteredAnchor; }

    // --- Counters ---------------------------------------------------------------------------
    int32_t RejectedSampleCount() const noexcept { return _rejectedSampleCount; }
    int32_t TrackingLossCount() const noexcept { return _trackingLossCount; }

private:
    void Measure(const HandPose& pose, const TableRect& activeRect, double t);
    bool EngageConditionsHold() const noexcept;
    void IdleUpdate(double t, std::vector<PalmEvent>* events);
    void EngagedUpdate(double t, std::vector<PalmEvent>* events);
    void EmitUp(double t, PalmEndReason reason, std::vector<PalmEvent>* events) const;
    void Emit(PalmEventType type, double t, const TablePoint& position, std::vector<PalmEvent>* events) const;
    void ClearDwellTimers() noexcept;
    void ResetFilters() noexcept;

    Handedness _hand;
    std::shared_ptr<PalmTuning> _tuning;
    OneEuroFilter3 _filter;       // the centroid
    OneEuroFilter3 _anchorFilter; // the anchor
    std::shared_ptr<SurfaceCalibration> _calibration;

    // Sample bookkeeping.
    bool _hasLastSample = false;
    double _lastSampleTime = 0.0;
    bool _hasLastUsable = false;
    double _lastUsableTime = 0.0;
    double _frameIntervalS = 0.0;
    bool _lossHandled = true;
    bool _gapOpen = false;

    // Dwell timers, NaN while not running.
    double _engageSince = std::numeric_limits<double>::quiet_NaN();
    double _releaseSince = std::numeric_limits<double>::quiet_NaN();

    // The engagement.
    double _downTime = 0.0;
    TablePoint _downPos;
    TablePoint _dwellCentroid;
    TablePoint _dwellAnchor;
    TablePoint _lastReported;
    TablePoint _anchorOffset;
    bool _moved = false;

    PalmState _state = PalmState::Idle;
    int32_t _sequence = 0;
    bool _needsLift = false;
    bool _tracked = false;
    double _lastPalmLikeTime = -std::numeric_limits<double>::infinity();
    int32_t _rejectedSampleCount = 0;
    int32_t _trackingLossCount = 0;

    // The last measurement.
    double _palmHeightM = std::numeric_limits<double>::quiet_NaN();
    double _palmDownDot = std::numeric_limits<double>::quiet_NaN();
    int32_t _lowTipCount = 0;
    int32_t _nearTipCount = 0;
    int32_t _extendedFingerCount = 0;
    bool _inActiveRect = false;
    TablePoint _rawCentroid;
    TablePoint _filteredCentroid;
    TablePoint _rawAnchor;
    TablePoint _filteredAnchor;
};

} // namespace Duskvane::Interaction
