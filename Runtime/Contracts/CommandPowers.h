/*
 * Holds the tuning values of both powers at compile time and picks them by PowerKind through small
 * constexpr lookups. StarsForXp turns a side's experience into stars, the same unit StarsRequired
 * answers in: a side with no experience already has the one star Barrage needs, while
 * FieldRepair's two need SecondStarXpMilli.
 */
#pragma once
// The constants of the two command powers, the Barrage and the Field Repair, and the command
// stars a side earns from its experience.

#include "Contracts/Enums.h"

#include <cstdint>

namespace Duskvane
{

class CommandPowers
{
public:
    // --- Command stars ------------------------------------------------------------------------
    static constexpr int32_t StartStars = 1;
    static constexpr int32_t SecondStarXpMilli = 600000;

    // --- Barrage ------------------------------------------------------------------------------
    static constexpr int32_t BarrageStars = 1;
    // At Balance::TicksPerSecond, 2400 / 20 = 120 seconds into the battle.
    static constexpr int32_t BarrageFirstReadyTick = 2400;
    static constexpr int32_t BarrageCooldownTicks = 3000;
    // SimEventCuesV3::BarrageFlightTicks keeps its own literal 40, so a change here does not reach
    // it.
    static constexpr int32_t BarrageWarningTicks = 40;
    static constexpr int32_t BarrageShells = 6;
    static constexpr int32_t BarrageShellSpacingTicks = 8;
    static constexpr int32_t BarrageRadiusMm = 3000;
    static constexpr int32_t BarrageShellDamageMilli = 35000;
    static constexpr WeaponClass BarrageWeaponClass = WeaponClass::Rockets;
    static constexpr int32_t BarrageSplashRadiusMm = 1500;

    // --- Field repair -------------------------------------------------------------------------
    static constexpr int32_t FieldRepairStars = 2;
    static constexpr int32_t FieldRepairFirstReadyTick = 0;
    static constexpr int32_t FieldRepairCooldownTicks = 2400;
    static constexpr int32_t FieldRepairHealPermille = 500;
    static constexpr int32_t FieldRepairRadiusMm = 4000;

    // --- By power (any other value, None included, is no power) -------------------------------
    static constexpr bool IsPower(PowerKind power) noexcept
    {
        return power == PowerKind::Barrage || power == PowerKind::FieldRepair;
    }
    // Gives 0 for a value that is no power, which any star count meets; the comparison alone does
    // not rule out None, so IsPower has to be asked as well.
    static constexpr int32_t StarsRequired(PowerKind power) noexcept
    {
        switch (power)
        {
        case PowerKind::Barrage:
            return BarrageStars;
        case PowerKind::FieldRepair:
            return FieldRepairStars;
        default:
            return 0;
        }
    }
    static constexpr int32_t CooldownTicks(PowerKind power) noexcept
    {
        switch (power)
        {
        case PowerKind::Barrage:
            return BarrageCooldownTicks;
        case PowerKind::FieldRepair:
            return FieldRepairCooldownTicks;
        default:
            return 0;
        }
    }
    static constexpr int32_t FirstReadyTick(PowerKind power) noexcept
    {
        // Any value but Barrage gets a literal 0, equal to FieldRepairFirstReadyTick, which is not
        // read here; keep the two in step.
        return power == PowerKind::Barrage ? BarrageFirstReadyTick : 0;
    }
    // 1 below SecondStarXpMilli, otherwise 2.
    static constexpr int32_t StarsForXp(int32_t sideXpMilli) noexcept
    {
        // The threshold itself earns the star: 599999 gives 1 and 600000 gives 2.
        return sideXpMilli < SecondStarXpMilli ? 1 : 2;
    }
};

} // namespace Duskvane
