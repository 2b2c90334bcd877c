#pragma once
// A scenario's hints for the v3 opponent: where to gather, defend and build, in which order
// to take deposits and derricks, and the lanes to attack along.

#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Duskvane
{

struct AiHintsDef
{
    // Every list starts empty; std::nullopt is an absent list, which the scenario validator
    // reports ("ai_hints lists must not be null").
    std::optional<std::vector<LogicalPoint>> Staging{std::in_place}; // gathering points
    std::optional<std::vector<LogicalPoint>> DefenceSpots{std::in_place};
    std::optional<std::vector<GridCell>> BuildSpots{std::in_place};
    std::optional<std::vector<int32_t>> ExpansionOrder{std::in_place}; // indices into the deposits
    std::optional<std::vector<int32_t>> DerrickOrder{std::in_place};   // indices into the objectives
    // One polyline per lane; a lane with fewer than two waypoints is reported by the validator.
    std::optional<std::vector<std::vector<LogicalPoint>>> Lanes{std::in_place};
};

} // namespace Duskvane
