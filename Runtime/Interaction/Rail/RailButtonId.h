#pragma once
// Every button the control rail can show. The values are shared with the deck controller's
// fall-back keys and the table UI, so they never change.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class RailButtonId : uint8_t
{
    None = 0,
    ModeToggle = 1,
    Clear = 2,
    Group = 3,
    RecallSkimmer = 4,
    RecallBulwark = 5,
    RecallLancer = 6,
    BuildMenu = 7,
    ProduceMenu = 8,
    Pause = 9,
    Back = 10,
    BuildFoundry = 11,
    BuildExtractor = 12,
    ProduceSkimmer = 13,
    ProduceBulwark = 14,
    ProduceLancer = 15,
    Queue0 = 16,
    Queue1 = 17,
    Queue2 = 18,
    Confirm = 19,
    Cancel = 20,
    Candidate0 = 21,
    Candidate1 = 22,
    Candidate2 = 23,
    Candidate3 = 24,
    Resume = 25,
    Restart = 26,
    Recalibrate = 27,
    HeightUp = 28,
    HeightDown = 29,
    ViewScreen = 30,
    ViewHolo = 31,
    ViewDive = 32,
    Size30 = 33,
    Size40 = 34,
    Size50 = 35,
    DiveStyle = 36,
    All = 37,
    Quit = 38,
};
constexpr int RailButtonIdCount = 39;
constexpr bool IsDefined(RailButtonId value) noexcept
{
    return static_cast<int>(value) < RailButtonIdCount;
}

// The member's name, or the decimal value for anything else.
std::string ToString(RailButtonId value);

} // namespace Duskvane::Interaction
