/*
 * Keeps the fixed table of packed scenarios and answers lookups by index, by id and by role. The
 * index and id lookups and the id list all read the one static array behind Entries, while IdFor
 * picks from the id constants alone. Spans and references handed out point into that array, so
 * callers need not keep a copy.
 */
#include "Contracts/ScenarioTable.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"

#include <array>

namespace Duskvane
{

std::string ScenarioEntry::ResourcePath() const
{
    std::string path(ScenarioTable::ResourceFolder);
    path += Id;
    return path;
}

std::span<const ScenarioEntry> ScenarioTable::Entries()
{
    // Built on first use: the entries hold strings, which cannot be constant-initialised.
    static const std::array<ScenarioEntry, Count> entries{{
        {std::string(R2MatchId), ScenarioRole::Match, std::string(Ruleset::R2Id)},
        {std::string(R2TutorialId), ScenarioRole::Tutorial, std::string(Ruleset::R2Id)},
        {std::string(V3MatchId), ScenarioRole::Match, std::string(Ruleset::V3Id)},
        {std::string(V3TutorialId), ScenarioRole::Tutorial, std::string(Ruleset::V3Id)},
    }};
    return entries;
}

const ScenarioEntry& ScenarioTable::At(int32_t index)
{
    // Tested while still signed: -1 cast to size_t would become a huge index, and the span's
    // operator[] need not check bounds.
    if (index < 0 || index >= Count)
    {
        throw ArgumentOutOfRangeError("index");
    }
    return Entries()[static_cast<size_t>(index)];
}

std::vector<std::string> ScenarioTable::BundledIds()
{
    std::vector<std::string> ids;
    ids.reserve(Count);
    for (const ScenarioEntry& entry : Entries())
    {
        ids.push_back(entry.Id);
    }
    return ids;
}

bool ScenarioTable::TryGet(std::string_view id, ScenarioEntry& entry)
{
    for (const ScenarioEntry& candidate : Entries())
    {
        if (candidate.Id == id)
        {
            entry = candidate;
            return true;
        }
    }
    // Overwrites whatever the caller passed in, so a miss cannot leave an earlier match behind.
    entry = ScenarioEntry{};
    return false;
}

std::string_view ScenarioTable::IdFor(ScenarioRole role, std::string_view family) noexcept
{
    const bool tutorial = role == ScenarioRole::Tutorial;
    // No table entry carries V3LiteId, so that family shares the v3 scenarios.
    if (family == Ruleset::V3Id || family == Ruleset::V3LiteId)
    {
        return tutorial ? V3TutorialId : V3MatchId;
    }
    return tutorial ? R2TutorialId : R2MatchId;
}

} // namespace Duskvane
