#pragma once
// The command deck's keys and panels. The value indexes every per-key table of the deck.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class DeckKey : uint8_t
{
    None = 0,
    Radar = 1,
    TabBase = 2,
    TabArmy = 3,
    Cameo0 = 4,
    Cameo1 = 5,
    Cameo2 = 6,
    Cameo3 = 7,
    Cameo4 = 8,
    Cameo5 = 9,
    Cameo6 = 10,
    Cameo7 = 11,
    SelectionPanel = 12,
    Economy = 13,
    Power0 = 14,
    Power1 = 15,
    StarRank = 16,
    Alert = 17,
    All = 18,
    ZoomOut = 19,
    ZoomIn = 20,
    ViewScreen = 21,
    ViewHolo = 22,
    ViewDive = 23,
    Pause = 24,
    Page = 25,
};
constexpr int DeckKeyCount = 26;
constexpr bool IsDefined(DeckKey value) noexcept
{
    return static_cast<int>(value) < DeckKeyCount;
}

// The member's name, or the decimal value for anything else.
std::string ToString(DeckKey value);

// The raised housings drawn under groups of keys.
enum class DeckHousingId : uint8_t
{
    Radar = 0,
    ViewTray = 1,
    Powers = 2,
    CameoGrid = 3,
};
constexpr int DeckHousingIdCount = 4;

std::string ToString(DeckHousingId value);

} // namespace Duskvane::Interaction
