#pragma once
// The one-byte enumerations of the smaller product's tutorial: the steps it walks through in
// order and what the board and the rail mark for each step.

#include <cstdint>
#include <string>

namespace Duskvane
{

// The tutorial's steps, in the order they are taught; Complete ends it.
enum class TutorialStep : uint8_t
{
    SelectUnit = 0,
    MoveToBeacon = 1,
    RaiseWhileMoving = 2,
    CommandInRaised = 3,
    Flatten = 4,
    CaptureRelay = 5,
    Complete = 6,
};
constexpr int TutorialStepCount = 7;
constexpr bool IsDefined(TutorialStep value) noexcept
{
    return static_cast<int>(value) < TutorialStepCount;
}
std::string ToString(TutorialStep value);

// What the board or the rail marks for the current step.
enum class TutorialHighlight : uint8_t
{
    None = 0,
    UnitMarker = 1,
    GroundPoint = 2,
    ModeButton = 3,
    Relay = 4,
};
constexpr int TutorialHighlightCount = 5;
constexpr bool IsDefined(TutorialHighlight value) noexcept
{
    return static_cast<int>(value) < TutorialHighlightCount;
}
std::string ToString(TutorialHighlight value);

} // namespace Duskvane
