/*
 * Turns deck keys and housings into text by handing EnumName a table whose positions follow the
 * enum values.
 */
#include "Interaction/Deck/DeckKey.h"

#include "Contracts/EnumNames.h"

#include <array>
#include <string_view>

namespace Duskvane::Interaction
{

namespace
{

// Order matters: DeckKey::Alert is 17, so its name must sit at index 17. A new key needs its name
// here and a larger DeckKeyCount, as a short list would still compile with empty names.
constexpr std::array<std::string_view, DeckKeyCount> KeyNames{
    "None",    "Radar",   "TabBase",  "TabArmy",  "Cameo0",         "Cameo1",  "Cameo2",
    "Cameo3",  "Cameo4",  "Cameo5",   "Cameo6",   "Cameo7",         "SelectionPanel",
    "Economy", "Power0",  "Power1",   "StarRank", "Alert",          "All",     "ZoomOut",
    "ZoomIn",  "ViewScreen", "ViewHolo", "ViewDive", "Pause",       "Page"};

constexpr std::array<std::string_view, DeckHousingIdCount> HousingNames{"Radar", "ViewTray", "Powers",
                                                                        "CameoGrid"};

} // namespace

std::string ToString(DeckKey value)
{
    return EnumName(value, KeyNames);
}

std::string ToString(DeckHousingId value)
{
    return EnumName(value, HousingNames);
}

} // namespace Duskvane::Interaction
