#pragma once
// The base numbers of one structure type: health, square footprint, cost, build time and how
// many one side may have.

#include <cstdint>

namespace Duskvane
{

struct StructureStats
{
    int32_t MaxHealthMilli = 0; // thousandths of a health point
    int32_t FootprintCells = 0; // edge of the square footprint in cells
    int32_t CostMilli = 0;      // thousandths of Alloy
    int32_t BuildTicks = 0;
    int32_t MaxPerSide = 0;

    constexpr StructureStats() noexcept = default;
    constexpr StructureStats(int32_t maxHealthMilli, int32_t footprintCells, int32_t costMilli,
                             int32_t buildTicks, int32_t maxPerSide) noexcept
        : MaxHealthMilli(maxHealthMilli), FootprintCells(footprintCells), CostMilli(costMilli),
          BuildTicks(buildTicks), MaxPerSide(maxPerSide)
    {
    }

    friend constexpr bool operator==(const StructureStats&, const StructureStats&) noexcept = default;
};

} // namespace Duskvane
