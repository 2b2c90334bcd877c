/*
 * Turns rail pages and buttons into their names through two tables that are looked up by the
 * enum's numeric value.
 */
#include "Interaction/Rail/RailButtonId.h"
#include "Interaction/Rail/RailPage.h"

#include "Contracts/EnumNames.h"

#include <array>
#include <string_view>

namespace Duskvane::Interaction
{

namespace
{

// The order must follow the values of RailPage.
constexpr std::array<std::string_view, RailPageCount> PageNames{
    "Main", "Build", "Produce", "Modal", "Candidates", "Paused"};

// Position equals value, so index 19 is "Confirm". A new button needs its name at the matching
// place; with too few names the array still compiles and its last entries are empty.
constexpr std::array<std::string_view, RailButtonIdCount> ButtonNames{
    "None",        "ModeToggle",     "Clear",          "Group",          "RecallSkimmer",
    "RecallBulwark", "RecallLancer", "BuildMenu",      "ProduceMenu",    "Pause",
    "Back",        "BuildFoundry",   "BuildExtractor", "ProduceSkimmer", "ProduceBulwark",
    "ProduceLancer", "Queue0",       "Queue1",         "Queue2",         "Confirm",
    "Cancel",      "Candidate0",     "Candidate1",     "Candidate2",     "Candidate3",
    "Resume",      "Restart",        "Recalibrate",    "HeightUp",       "HeightDown",
    "ViewScreen",  "ViewHolo",       "ViewDive",       "Size30",         "Size40",
    "Size50",      "DiveStyle",      "All",            "Quit"};

} // namespace

std::string ToString(RailPage value)
{
    return EnumName(value, PageNames);
}

std::string ToString(RailButtonId value)
{
    return EnumName(value, ButtonNames);
}

} // namespace Duskvane::Interaction
