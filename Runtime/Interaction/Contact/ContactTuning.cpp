/*
 * Checks a set of contact thresholds for consistency and classifies a touch from its duration and
 * displacement. Classify does not check the thresholds itself; its time windows are sure to be
 * ordered and apart only while the rules of IsValid hold, so validate again after changing fields.
 */
#include "Interaction/Contact/ContactTuning.h"

namespace Duskvane::Interaction
{

namespace
{

// Durations and displacements of real samples land a rounding step either side of a limit.
constexpr double Tolerance = 1e-9;

} // namespace

std::shared_ptr<ContactTuning> ContactTuning::CreateDefault()
{
    return std::make_shared<ContactTuning>();
}

bool ContactTuning::IsValid(std::string& error) const
{
    // Each rule is written as the condition that must hold, so that a NaN fails it.
    error.clear();
    // Strict, so that a band remains between the two limits, 8 to 14 mm by default.
    if (!(EnterHeightM < LeaveHeightM))
    {
        error = "enter height must be below leave height (hysteresis)";
    }
    else if (!(LeaveHeightM <= RearmHeightM))
    {
        error = "leave height must not exceed re-arm height";
    }
    else if (!(EnterHeightM < ApproachHeightM))
    {
        error = "approach height must be above enter height";
    }
    else if (!(PenetrationDepthM > 0.0))
    {
        error = "penetration depth must be positive";
    }
    else if (!(EnterDwellS >= 0.0 && LeaveDwellS >= 0.0 && RearmDwellS >= 0.0))
    {
        error = "dwell times must be non-negative";
    }
    else if (!(TapMinS <= TapMaxS && TapMaxS < HoldMinS))
    {
        // Strict on the hold side, which leaves durations between the windows, 0.35 to 0.6 s by
        // default, that count as neither.
        error = "tap window must precede the hold threshold";
    }
    else if (!(TrackingLossCancelS > 0.0 && MaxContinuousGapS > 0.0))
    {
        error = "tracking gap thresholds must be positive";
    }
    else if (!(LiftWindowS >= 0.0))
    {
        error = "lift window must be non-negative";
    }
    else if (!(DragDisplacementM > 0.0))
    {
        error = "drag displacement must be positive";
    }
    else if (!(FilterMinCutoffHz > 0.0 && FilterBeta >= 0.0 && FilterDerivativeCutoffHz > 0.0))
    {
        error = "filter parameters out of range";
    }
    return error.empty();
}

ContactClassification ContactTuning::Classify(double durationS, double displacementM) const noexcept
{
    // Tested first, so distance outranks time: a 0.2 s touch that moved 8 mm is a drag, not a tap.
    if (displacementM >= DragDisplacementM - Tolerance)
    {
        return ContactClassification::Drag;
    }
    if (durationS >= TapMinS - Tolerance && durationS <= TapMaxS + Tolerance)
    {
        return ContactClassification::Tap;
    }
    if (durationS >= HoldMinS - Tolerance)
    {
        return ContactClassification::Hold;
    }
    // With the defaults, a still touch of 0.02 s or 0.45 s ends here.
    return ContactClassification::Ignored;
}

} // namespace Duskvane::Interaction
