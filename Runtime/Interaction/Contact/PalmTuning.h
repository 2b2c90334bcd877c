#pragma once
// Every threshold of palm detection: the engage heights, back-of-hand dot product, fingertip
// and finger-extension counts and dwell; the looser release counterparts that give hysteresis;
// the depth below the surface at which a palm has left it; the move deadband and resolution;
// the tracking gaps and the smoothing filter. Heights are metres along the table normal above
// the calibrated table plane shifted by the player's height adjustment.

#include <cstdint>
#include <memory>
#include <string>

namespace Duskvane::Interaction
{

class PalmTuning
{
public:
    // --- Defaults ---------------------------------------------------------------------------
    static constexpr double DefaultPalmHeightM = 0.04;
    static constexpr double DefaultPalmDownDot = 0.75;
    static constexpr int32_t DefaultTipsNeeded = 3;
    static constexpr double DefaultTipHeightM = 0.015;
    static constexpr double DefaultDwellS = 0.12;
    static constexpr double DefaultReleasePalmHeightM = 0.06;
    static constexpr double DefaultInertiaDecayPerS = 4.0;
    static constexpr double DefaultReleasePalmDownDot = 0.6;
    static constexpr double DefaultReleaseDwellS = 0.03;
    static constexpr double DefaultLeftSurfaceDepthM = 0.03;
    static constexpr int32_t DefaultExtendedFingersNeeded = 3;
    static constexpr double DefaultReleaseTipHeightM = 0.05;
    static constexpr double DefaultExtensionMarginM = 0.03;
    static constexpr double DefaultMoveDeadbandM = 0.003;
    static constexpr double DefaultMoveResolutionM = 0.0005;
    static constexpr double DefaultTrackingLossS = 0.1;
    static constexpr double DefaultMaxContinuousGapS = 0.05;
    static constexpr double DefaultFilterMinCutoffHz = 2.0;
    static constexpr double DefaultFilterBeta = 30.0;
    static constexpr double DefaultFilterDerivativeCutoffHz = 1.0;

    // --- Construction -----------------------------------------------------------------------
    // Every field at its default.
    PalmTuning() = default;
    static std::shared_ptr<PalmTuning> CreateDefault();

    // --- Rules ------------------------------------------------------------------------------
    // True with an empty text when every rule holds; otherwise false with the sentence of the
    // first failing rule. A NaN fails every comparison; ExtensionMarginM may take any value.
    bool IsValid(std::string& error) const;

    // --- Fields -----------------------------------------------------------------------------
    double PalmHeightM = DefaultPalmHeightM;               // highest palm that can engage
    double PalmDownDot = DefaultPalmDownDot;               // back . normal must exceed this to engage
    int32_t TipsNeeded = DefaultTipsNeeded;                // low tips to engage, near tips to stay
    double TipHeightM = DefaultTipHeightM;                 // a tip at or below this is low
    double DwellS = DefaultDwellS;                         // engage dwell
    double ReleasePalmHeightM = DefaultReleasePalmHeightM; // higher releases, and ends a lift requirement
    double InertiaDecayPerS = DefaultInertiaDecayPerS;     // validated only; the viewport coasts on its own
    double ReleasePalmDownDot = DefaultReleasePalmDownDot; // a lower dot product releases
    double ReleaseDwellS = DefaultReleaseDwellS;
    double LeftSurfaceDepthM = DefaultLeftSurfaceDepthM; // deeper below the surface neither engages nor stays
    int32_t ExtendedFingersNeeded = DefaultExtendedFingersNeeded;
    double ReleaseTipHeightM = DefaultReleaseTipHeightM; // a tip at or below this is near
    double ExtensionMarginM =
        DefaultExtensionMarginM;                     // tip this much farther from the wrist than the knuckle
    double MoveDeadbandM = DefaultMoveDeadbandM;     // from the down position before the first Move
    double MoveResolutionM = DefaultMoveResolutionM; // from the last reported position before the next
    double TrackingLossS = DefaultTrackingLossS;
    double MaxContinuousGapS = DefaultMaxContinuousGapS;
    double FilterMinCutoffHz = DefaultFilterMinCutoffHz;
    double FilterBeta = DefaultFilterBeta;
    double FilterDerivativeCutoffHz = DefaultFilterDerivativeCutoffHz;
};

} // namespace Duskvane::Interaction
