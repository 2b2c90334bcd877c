#pragma once
// The four scenarios packed with the application, and which one to play for a role under a
// rule-set family.

#include "Contracts/Enums.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{

// One packed scenario: its id, its role and the rule set it is written for.
struct ScenarioEntry
{
    std::string Id;
    ScenarioRole Role = ScenarioRole::Match;
    std::string RulesetId;

    // "Scenarios/" followed by Id.
    std::string ResourcePath() const;
};

class ScenarioTable
{
public:
    // --- Names --------------------------------------------------------------------------------
    static constexpr std::string_view ResourceFolder = "Scenarios/";
    static constexpr std::string_view R2MatchId = "last-harbor";
    static constexpr std::string_view R2TutorialId = "tutorial-capture";
    static constexpr std::string_view V3MatchId = "harbour-delta";
    static constexpr std::string_view V3TutorialId = "tutorial-delta";

    // --- The table ----------------------------------------------------------------------------
    static constexpr int32_t Count = 4;
    // last-harbor (Match, r2), tutorial-capture (Tutorial, r2), harbour-delta (Match, v3),
    // tutorial-delta (Tutorial, v3), in this order.
    static std::span<const ScenarioEntry> Entries();
    // The entry at the index; ArgumentOutOfRangeError on "index" outside 0..Count-1.
    static const ScenarioEntry& At(int32_t index);
    // A new list of the four ids in table order.
    static std::vector<std::string> BundledIds();

    // --- Lookups ------------------------------------------------------------------------------
    // The first entry whose Id equals the id exactly; false with an empty entry when none does.
    static bool TryGet(std::string_view id, ScenarioEntry& entry);
    // For the family "v3" or "v3-lite": tutorial-delta for Tutorial, harbour-delta otherwise;
    // for any other family: tutorial-capture for Tutorial, last-harbor otherwise.
    static std::string_view IdFor(ScenarioRole role, std::string_view family) noexcept;
};

} // namespace Duskvane
