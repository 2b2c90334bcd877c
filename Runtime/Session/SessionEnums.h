#pragma once
// The one-byte enumerations of the session stage machine: where the session is, which overlay
// interrupts a battle stage, and the signals the game sends it. A member's name is its text
// (the performance probe writes stage and overlay into its context).

#include <cstdint>
#include <string>

namespace Duskvane
{

// Where the player is, from putting on the headset to the results. Stages compare by value:
// Tutorial and the three after it are "Tutorial or later"; Tutorial and Match are the battle
// stages.
enum class SessionStage : uint8_t
{
    Boot = 0,
    AwaitingHands = 1,
    Calibrating = 2,
    Tutorial = 3,
    TutorialComplete = 4,
    Match = 5,
    Results = 6,
};
constexpr int SessionStageCount = 7;
constexpr bool IsDefined(SessionStage value) noexcept
{
    return static_cast<int>(value) < SessionStageCount;
}
std::string ToString(SessionStage value);

// What interrupts a battle stage; None lets the battle run.
enum class SessionOverlay : uint8_t
{
    None = 0,
    Paused = 1,
    Recovery = 2,
    DiagnosticPause = 3,
};
constexpr int SessionOverlayCount = 4;
constexpr bool IsDefined(SessionOverlay value) noexcept
{
    return static_cast<int>(value) < SessionOverlayCount;
}
std::string ToString(SessionOverlay value);

// What the game tells the session: hand tracking, calibration, rail and deck actions, battle
// outcomes, focus, recentring and clock stalls.
enum class SessionSignal : uint8_t
{
    HandsAvailable = 0,
    HandsLost = 1,
    HandsRecovered = 2,
    CalibrationAccepted = 3,
    RecalibrateRequested = 4,
    RecenterDetected = 5,
    TutorialObjectiveComplete = 6,
    ContinueToMatch = 7,
    SkipTutorial = 8,
    MatchEnded = 9,
    RestartConfirmed = 10,
    PauseRequested = 11,
    ResumeRequested = 12,
    FocusLost = 13,
    FocusRegained = 14,
    DiagnosticStall = 15,
};
constexpr int SessionSignalCount = 16;
constexpr bool IsDefined(SessionSignal value) noexcept
{
    return static_cast<int>(value) < SessionSignalCount;
}
std::string ToString(SessionSignal value);

} // namespace Duskvane
