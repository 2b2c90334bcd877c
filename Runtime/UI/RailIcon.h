#pragma once
// The picture and the colour scheme of a key on the rail or the deck. Both are stored in one
// byte; values past the last member occur and draw nothing (icons) or read as a plain key.

#include <cstdint>
#include <string>

namespace Duskvane::UI
{

enum class RailIcon : uint8_t
{
    None = 0,
    Clear = 1,
    Group = 2,
    Skimmer = 3,
    Bulwark = 4,
    Lancer = 5,
    Build = 6,
    Produce = 7,
    Pause = 8,
    Back = 9,
    Foundry = 10,
    Extractor = 11,
    Queue = 12,
    Confirm = 13,
    Cancel = 14,
    Candidate = 15,
    Resume = 16,
    Restart = 17,
    Recalibrate = 18,
    HeightUp = 19,
    HeightDown = 20,
    Raise = 21,
    Flatten = 22,
    ViewScreen = 23,
    ViewHolo = 24,
    ViewDive = 25,
};
constexpr int RailIconCount = 26;
constexpr bool IsDefined(RailIcon value) noexcept
{
    return static_cast<int>(value) < RailIconCount;
}
std::string ToString(RailIcon value);

// ModeToggle makes the key round.
enum class RailStyle : uint8_t
{
    Key = 0,
    Primary = 1,
    Danger = 2,
    ModeToggle = 3,
};
constexpr int RailStyleCount = 4;
constexpr bool IsDefined(RailStyle value) noexcept
{
    return static_cast<int>(value) < RailStyleCount;
}
std::string ToString(RailStyle value);

} // namespace Duskvane::UI
