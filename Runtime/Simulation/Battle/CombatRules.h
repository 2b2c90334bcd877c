#pragma once
// The battle's pure damage rules, shared by direct fire, shells and veterancy: type modifiers,
// the Bulwark's frontal armour, the damage of one shot or one shell, indirect reach and flight
// time, and the veterancy ranks with their factors. Integer arithmetic only; every product that
// can pass 32 bits is taken in 64 bits.

#include "Contracts/Enums.h"
#include "Contracts/WeaponDef.h"

#include <cstdint>

namespace Duskvane
{

class Ruleset;

class CombatRules
{
public:
    CombatRules() = delete;

    // --- Constants ----------------------------------------------------------------------------
    // The neutral multiplier.
    static constexpr int32_t FullPermille = 1000;
    // XP for each rank, in multiples of the unit's cost.
    static constexpr int32_t VeteranCostMultiple = 1;
    static constexpr int32_t EliteCostMultiple = 2;
    static constexpr int32_t HeroicCostMultiple = 4;
    // A Heroic unit repairs this much of its maximum health per second.
    static constexpr int32_t HeroicRegenPermillePerSecond = 10;

    // --- Direct fire --------------------------------------------------------------------------
    // The attacker's multiplier against the target type in permille: the damage-matrix entry of
    // the attacker's weapon class and the target's armour under the matrix model (0 = cannot
    // hurt), else the Lancer/Skimmer pair modifiers or 1000.
    static int32_t TypeModifierPermille(const Ruleset& rules, EntityType attacker,
                                        EntityType target) noexcept;
    static int32_t TypeModifierPermille(EntityType attacker, EntityType target) noexcept;
    // Whether the direction (dx, dz) lies inside the frontal arc of something facing
    // `facingMilliRad`; the zero vector counts as inside.
    static bool IsInFrontalArc(const Ruleset& rules, int32_t facingMilliRad, int64_t dx, int64_t dz) noexcept;
    static bool IsInFrontalArc(int32_t facingMilliRad, int64_t dx, int64_t dz) noexcept;
    // Damage of one direct shot in milli-health, without and with the veterancy factors.
    static int32_t DamageMilli(const Ruleset& rules, EntityType attacker, EntityType target,
                               bool frontalArc) noexcept;
    static int32_t DamageMilli(EntityType attacker, EntityType target, bool frontalArc) noexcept;
    static int32_t DamageMilli(const Ruleset& rules, EntityType attacker, EntityType target, bool frontalArc,
                               VeterancyRank attackerRank, VeterancyRank targetRank) noexcept;

    // --- Shells -------------------------------------------------------------------------------
    // Damage of one shell to one victim: no falloff inside the splash radius.
    static int32_t SplashDamageMilli(const Ruleset& rules, WeaponClass weaponClass, int32_t baseDamageMilli,
                                     EntityType target, VeterancyRank attackerRank,
                                     VeterancyRank targetRank) noexcept;
    // MinRangeMm squared <= distanceSquared <= RangeMm squared, with the weapon's own range.
    static bool InIndirectRange(const WeaponDef& weapon, int64_t distanceSquared) noexcept;
    // Flight time: the weapon's minimum delay at minimum range rising linearly to its maximum at
    // full range.
    static int32_t ImpactDelayTicks(const WeaponDef& weapon, int64_t distanceMm) noexcept;

    // --- Veterancy ----------------------------------------------------------------------------
    // The rank earned by this much XP on a unit of this cost; None for a cost of 0 or below.
    static VeterancyRank RankForXp(int32_t xpMilli, int32_t unitCostMilli) noexcept;
    static int32_t DamageDealtPermille(VeterancyRank rank) noexcept;
    static int32_t DamageTakenPermille(VeterancyRank rank) noexcept;
    // The Heroic repair of the tick, spread so that any run of ticks sums without drift.
    static int32_t HeroicRegenMilli(int32_t maxHealthMilli, int32_t tick) noexcept;
};

} // namespace Duskvane
