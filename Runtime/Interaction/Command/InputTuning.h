#pragma once
// The named constants of table input, and the one log line that lists them. The components
// that apply them (palm detector, touch targets, interpreter tuning) carry equal values. M is
// table metres, L logical metres of the map, S seconds.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

class InputTuning
{
public:
    InputTuning() = delete;

    static constexpr double PalmDwellS = 0.12;
    static constexpr int32_t PalmCurlExtendedFingersNeeded = 3;
    static constexpr double PalmCurlReleaseTipHeightM = 0.05;
    static constexpr double ImageTargetRadiusM = 0.016;
    static constexpr double SkimmerMidHeightL = 0.244;
    static constexpr double BulwarkMidHeightL = 0.282;
    static constexpr double LancerMidHeightL = 0.26;
    static constexpr double WrightMidHeightL = 0.3;
    static constexpr double HowlerMidHeightL = 0.3;
    static constexpr double SquadMidHeightL = 0.2;
    static constexpr double DefaultUnitMidHeightL = 0.25;
    static constexpr double CoreRoofHeightL = 1.0;
    static constexpr double FoundryRoofHeightL = 0.74;
    static constexpr double ExtractorRoofHeightL = 1.28;
    static constexpr double DefaultStructureRoofHeightL = 0.8;
    static constexpr double RadarPickRadiusM = 0.006;
    static constexpr double RadarTouchMarginM = 0.004;
    static constexpr double TallestModelSeedM = 0.06;
    static constexpr double ViewKeyCooldownS = 0.3;
    static constexpr bool ViewKeyRefusalHint = true;
    static constexpr bool DiveRequiresPress = false;
    static constexpr double DivePressS = 0.25;
    static constexpr double BoxSelectMinDragM = 0.008;
    static constexpr double DoubleTapS = 0.35;
    static constexpr double AllDoubleTapS = 0.35;

    // "[Input] tuning palmDwell=0.120 curlFingers=3 ..." with three decimals.
    static std::string Summary();
};

} // namespace Duskvane::Interaction
