#pragma once
// What the game shows about the current selection on the deck's selection panel: the leading
// type and how many of it, the others, health, rank, what it is doing and its production queue.

#include "Contracts/Enums.h"

#include <cstdint>
#include <string>

namespace Duskvane::UI
{

struct DeckSelectionPanel
{
    // 0 or less: nothing selected.
    int32_t Count = 0;
    // The most numerous type, shown first.
    EntityType Portrait = EntityType::Skimmer;
    int32_t PortraitCount = 0;
    int32_t Others = 0;
    int32_t HealthPermille = 0;
    // None: no rank text.
    VeterancyRank Rank = VeterancyRank::None;
    // One of the game's fixed job texts, or null.
    const std::string* Job = nullptr;
    // QueueMax 0: no queue line.
    int32_t QueueCount = 0;
    int32_t QueueMax = 0;
    bool HasFront = false;
    EntityType FrontType = EntityType::Skimmer;
    int32_t FrontPermille = 0;

    // Every field equal; the job text by identity, since the game hands out fixed strings and a
    // comparison of their letters every frame would be wasted.
    bool SameAs(const DeckSelectionPanel& other) const noexcept
    {
        return Count == other.Count && Portrait == other.Portrait && PortraitCount == other.PortraitCount &&
               Others == other.Others && HealthPermille == other.HealthPermille && Rank == other.Rank &&
               Job == other.Job && QueueCount == other.QueueCount && QueueMax == other.QueueMax &&
               HasFront == other.HasFront && FrontType == other.FrontType &&
               FrontPermille == other.FrontPermille;
    }
};

} // namespace Duskvane::UI
