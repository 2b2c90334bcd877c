#pragma once
// The weapon of one entity type under a rule set: class, reach, damage and rate, and for
// indirect weapons the shell's minimum range, splash and flight time. The all-zero value is
// the unarmed weapon.

#include "Contracts/Enums.h"

#include <cstdint>

namespace Duskvane
{

struct WeaponDef
{
    static constexpr int32_t ClassCount = 8;

    WeaponClass Class = WeaponClass::None;
    int32_t RangeMm = 0;
    int32_t DamageMilli = 0; // per shot
    int32_t PeriodTicks = 0; // between shots
    bool Piercing = false;
    bool Indirect = false; // fires shells that land later
    int32_t MinRangeMm = 0;
    int32_t SplashRadiusMm = 0;
    int32_t ImpactDelayMinTicks = 0;
    int32_t ImpactDelayMaxTicks = 0;

    constexpr WeaponDef() noexcept = default;
    constexpr WeaponDef(WeaponClass weaponClass, int32_t rangeMm, int32_t damageMilli, int32_t periodTicks,
                        bool piercing, bool indirect, int32_t minRangeMm, int32_t splashRadiusMm,
                        int32_t impactDelayMinTicks, int32_t impactDelayMaxTicks) noexcept
        : Class(weaponClass), RangeMm(rangeMm), DamageMilli(damageMilli), PeriodTicks(periodTicks),
          Piercing(piercing), Indirect(indirect), MinRangeMm(minRangeMm), SplashRadiusMm(splashRadiusMm),
          ImpactDelayMinTicks(impactDelayMinTicks), ImpactDelayMaxTicks(impactDelayMaxTicks)
    {
    }

    constexpr bool IsArmed() const noexcept { return Class != WeaponClass::None; }

    friend constexpr bool operator==(const WeaponDef&, const WeaponDef&) noexcept = default;
};

} // namespace Duskvane
