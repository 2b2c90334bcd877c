/*
 * Supplies a default set of palm thresholds and checks a set for consistency. IsValid walks one
 * chain of rules and stops at the first that fails, so a set with several faults reports only one
 * of them at a time.
 */
#include "Interaction/Contact/PalmTuning.h"

namespace Duskvane::Interaction
{

std::shared_ptr<PalmTuning> PalmTuning::CreateDefault()
{
    // Each call makes a new object, so changing its public fields leaves other callers' tunings
    // alone.
    return std::make_shared<PalmTuning>();
}

bool PalmTuning::IsValid(std::string& error) const
{
    // Each rule is written as the condition that must hold, so that a NaN fails it.
    error.clear();
    // At the defaults, 0.04 is below 0.06: a palm at 0.05 is too high to engage but not high
    // enough to release.
    if (!(PalmHeightM > 0.0 && PalmHeightM < ReleasePalmHeightM))
    {
        error = "palm engage height must be positive and below the release height (hysteresis)";
    }
    else if (!(PalmDownDot > 0.0 && PalmDownDot <= 1.0))
    {
        error = "palm-down dot must be in (0, 1]: a palm-up hand must never engage";
    }
    else if (!(ReleasePalmDownDot > 0.0 && PalmDownDot >= ReleasePalmDownDot))
    {
        // Equal dots pass, unlike equal palm heights; the release dot cannot exceed 1 because the
        // engage dot does not.
        error = "release dot must be positive and not above the engage dot (hysteresis)";
    }
    else if (!(TipsNeeded >= 1 && TipsNeeded <= 4))
    {
        error = "tips needed must be 1..4";
    }
    else if (!(ExtendedFingersNeeded >= 0 && ExtendedFingersNeeded <= 4))
    {
        error = "extended fingers needed must be 0..4";
    }
    else if (!(TipHeightM > 0.0))
    {
        error = "tip height must be positive";
    }
    else if (!(TipHeightM <= ReleaseTipHeightM))
    {
        error = "release tip height must not be below the engage tip height (hysteresis)";
    }
    else if (!(LeftSurfaceDepthM > 0.0))
    {
        error = "left-surface depth must be positive (it is a depth below the surface)";
    }
    else if (!(DwellS >= 0.0 && ReleaseDwellS >= 0.0))
    {
        error = "dwell times must be non-negative";
    }
    else if (!(MoveDeadbandM >= 0.0 && MoveResolutionM >= 0.0))
    {
        error = "deadband and resolution must be non-negative";
    }
    else if (!(TrackingLossS > 0.0 && MaxContinuousGapS > 0.0))
    {
        error = "tracking gap thresholds must be positive";
    }
    else if (!(InertiaDecayPerS >= 0.0))
    {
        error = "inertia decay must be non-negative";
    }
    else if (!(FilterMinCutoffHz > 0.0 && FilterBeta >= 0.0 && FilterDerivativeCutoffHz > 0.0))
    {
        error = "filter parameters out of range";
    }
    // The text doubles as the result, so a new rule must set a non-empty sentence or its failure
    // would count as valid.
    return error.empty();
}

} // namespace Duskvane::Interaction
