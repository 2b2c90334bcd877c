#pragma once
// The base numbers of one unit type: health, speed, direct-fire weapon, cost, build time and
// body size, in the battle's integer units.

#include <cstdint>

namespace Duskvane
{

struct UnitStats
{
    int32_t MaxHealthMilli = 0; // thousandths of a health point
    int32_t SpeedMmPerTick = 0;
    int32_t RangeMm = 0;
    int32_t DamageMilli = 0;       // per shot
    int32_t AttackPeriodTicks = 0; // ticks between shots
    int32_t CostMilli = 0;         // thousandths of Alloy
    int32_t ProductionTicks = 0;
    int32_t RadiusMm = 0; // body radius
    bool Piercing = false;

    constexpr UnitStats() noexcept = default;
    constexpr UnitStats(int32_t maxHealthMilli, int32_t speedMmPerTick, int32_t rangeMm, int32_t damageMilli,
                        int32_t attackPeriodTicks, int32_t costMilli, int32_t productionTicks,
                        int32_t radiusMm, bool piercing) noexcept
        : MaxHealthMilli(maxHealthMilli), SpeedMmPerTick(speedMmPerTick), RangeMm(rangeMm),
          DamageMilli(damageMilli), AttackPeriodTicks(attackPeriodTicks), CostMilli(costMilli),
          ProductionTicks(productionTicks), RadiusMm(radiusMm), Piercing(piercing)
    {
    }

    friend constexpr bool operator==(const UnitStats&, const UnitStats&) noexcept = default;
};

} // namespace Duskvane
