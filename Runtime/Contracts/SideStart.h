#pragma once
// One side's start in a scenario: where its Core stands, the units it begins with and its
// starting Alloy.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Duskvane
{

struct SideStart
{
    // Lowest-x, lowest-z cell of the Core's 3 by 3 footprint.
    GridCell CoreCell;
    // Start units, parallel arrays. They start empty; std::nullopt is an absent list, which
    // the scenario validator reports, as it does arrays of different lengths.
    std::optional<std::vector<EntityType>> UnitTypes{std::in_place};
    std::optional<std::vector<LogicalPoint>> UnitPositions{std::in_place};
    int32_t StartAlloyMilli = 160000;
};

} // namespace Duskvane
