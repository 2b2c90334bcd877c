#pragma once
// The one-byte enumerations of the default product's tutorial: its steps, what it highlights,
// which key it points at, and which view the player is in.

#include <cstdint>
#include <string>

namespace Duskvane
{

// The tour's steps in order: the three views first, then the battle; Complete ends it.
enum class TutorialStepV3 : uint8_t
{
    LookAtScreen = 0,
    PanWithPalm = 1,
    TapHolo = 2,
    Dive = 3,
    BackToScreen = 4,
    SelectUnit = 5,
    MoveUnit = 6,
    BuildWithWright = 7,
    Produce = 8,
    Rally = 9,
    SelectArmy = 10,
    AttackOutpost = 11,
    Complete = 12,
};
constexpr int TutorialStepV3Count = 13;
constexpr bool IsDefined(TutorialStepV3 value) noexcept
{
    return static_cast<int>(value) < TutorialStepV3Count;
}
std::string ToString(TutorialStepV3 value);

// What the game marks for the current step.
enum class TutorialHighlightV3 : uint8_t
{
    None = 0,
    Screen = 1,
    PanTarget = 2,
    ViewKeyHolo = 3,
    ViewKeyDive = 4,
    ViewKeyScreen = 5,
    UnitMarker = 6,
    GroundPoint = 7,
    BuildSite = 8,
    Foundry = 9,
    RallyPoint = 10,
    Outpost = 11,
    KeyOnly = 12,
};
constexpr int TutorialHighlightV3Count = 13;
constexpr bool IsDefined(TutorialHighlightV3 value) noexcept
{
    return static_cast<int>(value) < TutorialHighlightV3Count;
}
std::string ToString(TutorialHighlightV3 value);

// The deck or rail key the current step points at.
enum class TutorialKeyV3 : uint8_t
{
    None = 0,
    ViewScreen = 1,
    ViewHolo = 2,
    ViewDive = 3,
    BuildCameo = 4,
    ProduceCameo = 5,
    All = 6,
    Group = 7,
};
constexpr int TutorialKeyV3Count = 8;
constexpr bool IsDefined(TutorialKeyV3 value) noexcept
{
    return static_cast<int>(value) < TutorialKeyV3Count;
}
std::string ToString(TutorialKeyV3 value);

// The view shown, or being moved to.
enum class TutorialView : uint8_t
{
    Screen = 0,
    Holo = 1,
    Dive = 2,
};
constexpr int TutorialViewCount = 3;
constexpr bool IsDefined(TutorialView value) noexcept
{
    return static_cast<int>(value) < TutorialViewCount;
}
std::string ToString(TutorialView value);

} // namespace Duskvane
