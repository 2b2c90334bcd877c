#pragma once
// Every threshold of fingertip contact: the heights (metres above the hand's contact level,
// along the table normal) and dwell times of re-arm, enter and leave, the approach test, the
// tracking gaps, the provisional lift window, the tap, hold and drag limits, the touch-region
// margin and the smoothing filter. Shared by the arbiter and both its detectors; its fields may
// be changed at run time and take effect on the next sample.

#include "Interaction/Contact/ContactEnums.h"

#include <memory>
#include <string>

namespace Duskvane::Interaction
{

class ContactTuning
{
public:
    // --- Defaults ---------------------------------------------------------------------------
    static constexpr double DefaultRearmHeightM = 0.02;
    static constexpr double DefaultRearmDwellS = 0.1;
    static constexpr double DefaultEnterHeightM = 0.008;
    static constexpr double DefaultEnterDwellS = 0.03;
    static constexpr double DefaultApproachHeightM = 0.014;
    static constexpr double DefaultApproachWindowS = 0.4;
    static constexpr double DefaultLeaveHeightM = 0.014;
    static constexpr double DefaultLeaveDwellS = 0.03;
    static constexpr double DefaultPenetrationDepthM = 0.008;
    static constexpr double DefaultTrackingLossCancelS = 0.1;
    static constexpr double DefaultMaxContinuousGapS = 0.05;
    static constexpr double DefaultLiftWindowS = 0.05;
    static constexpr double DefaultTapMinS = 0.04;
    static constexpr double DefaultTapMaxS = 0.35;
    static constexpr double DefaultHoldMinS = 0.6;
    static constexpr double DefaultDragDisplacementM = 0.008;
    static constexpr double DefaultRegionMarginM = 0.02;
    static constexpr double DefaultFilterMinCutoffHz = 2.0;
    static constexpr double DefaultFilterBeta = 30.0;
    static constexpr double DefaultFilterDerivativeCutoffHz = 1.0;

    // --- Construction -----------------------------------------------------------------------
    // Every field at its default.
    ContactTuning() = default;
    static std::shared_ptr<ContactTuning> CreateDefault();

    // --- Rules ------------------------------------------------------------------------------
    // True with an empty text when every rule holds; otherwise false with the sentence of the
    // first failing rule. A NaN fails every comparison.
    bool IsValid(std::string& error) const;

    // Drag at the drag displacement or more; else Tap inside the tap window, Hold from the hold
    // threshold on, Ignored in between or below.
    ContactClassification Classify(double durationS, double displacementM) const noexcept;

    // --- Fields -----------------------------------------------------------------------------
    double RearmHeightM = DefaultRearmHeightM;
    double RearmDwellS = DefaultRearmDwellS;
    double EnterHeightM = DefaultEnterHeightM;
    double EnterDwellS = DefaultEnterDwellS;
    double ApproachHeightM = DefaultApproachHeightM;
    double ApproachWindowS = DefaultApproachWindowS;
    double LeaveHeightM = DefaultLeaveHeightM;
    double LeaveDwellS = DefaultLeaveDwellS;
    double PenetrationDepthM = DefaultPenetrationDepthM;
    double TrackingLossCancelS = DefaultTrackingLossCancelS;
    double MaxContinuousGapS = DefaultMaxContinuousGapS;
    double LiftWindowS = DefaultLiftWindowS;
    double TapMinS = DefaultTapMinS;
    double TapMaxS = DefaultTapMaxS;
    double HoldMinS = DefaultHoldMinS;
    double DragDisplacementM = DefaultDragDisplacementM;
    double RegionMarginM = DefaultRegionMarginM;
    double FilterMinCutoffHz = DefaultFilterMinCutoffHz;
    double FilterBeta = DefaultFilterBeta;
    double FilterDerivativeCutoffHz = DefaultFilterDerivativeCutoffHz;
};

} // namespace Duskvane::Interaction
