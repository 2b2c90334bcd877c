#pragma once
// The command interpreter's settings, read whenever a rule needs one, so a host may change a
// field while the interpreter runs. The feature switches are read once, when it is made.

#include <cstdint>

namespace Duskvane::Interaction
{

class ContactTuning;

class InterpreterTuning
{
public:
    static constexpr double DefaultUnitTargetRadiusM = 0.016;
    static constexpr double DefaultStructureTargetMarginM = 0.008;
    static constexpr double DefaultToggleHoldSeconds = 0.6;
    static constexpr double DefaultDragDisplacementM = 0.008;
    static constexpr double DefaultLassoPointSpacingM = 0.004;
    static constexpr int32_t DefaultLassoMaxPoints = 512;
    static constexpr double DefaultLassoMinAreaM2 = 0.0001;
    static constexpr double DefaultGestureStaleSeconds = 0.5;
    static constexpr double DefaultRailSwapGuardSeconds = 0.5;
    static constexpr double DefaultDivePressSeconds = 0.25;
    static constexpr double DefaultRadarTouchMarginM = 0.004;
    static constexpr double DefaultRadarPickRadiusM = 0.006;
    static constexpr double DefaultRadarJumpSeconds = 0.35;

    double UnitTargetRadiusM = DefaultUnitTargetRadiusM;
    double StructureTargetMarginM = DefaultStructureTargetMarginM;
    double ToggleHoldSeconds = DefaultToggleHoldSeconds;
    double DragDisplacementM = DefaultDragDisplacementM;
    double LassoPointSpacingM = DefaultLassoPointSpacingM;
    int32_t LassoMaxPoints = DefaultLassoMaxPoints;
    double LassoMinAreaM2 = DefaultLassoMinAreaM2;
    double GestureStaleSeconds = DefaultGestureStaleSeconds;
    double RailSwapGuardSeconds = DefaultRailSwapGuardSeconds;
    bool DiveRequiresPress = false;
    double DivePressSeconds = DefaultDivePressSeconds;
    double RadarTouchMarginM = DefaultRadarTouchMarginM;
    double RadarPickRadiusM = DefaultRadarPickRadiusM;
    double RadarJumpSeconds = DefaultRadarJumpSeconds;
    double ImageTargetRadiusM = 0.016;
    double ViewKeyCooldownSeconds = 0.3;
    bool ViewKeyRefusalHint = true;
    bool BoxSelect;
    bool DoubleTapSelectsType;
    bool AllKey;
    double BoxSelectMinDragM = 0.008;
    double DoubleTapSeconds = 0.35;
    double AllDoubleTapSeconds = 0.35;
    bool Deck;
    bool ReportSimulationRejections = true;

    InterpreterTuning() noexcept;

    static InterpreterTuning CreateDefault() noexcept { return InterpreterTuning(); }
    // The defaults, with the hold time and drag distance of the contact tuning when one is given.
    static InterpreterTuning FromContactTuning(const ContactTuning* contact) noexcept;
};

} // namespace Duskvane::Interaction
