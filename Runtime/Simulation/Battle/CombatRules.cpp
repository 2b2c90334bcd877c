/*
 * Turns attacker, target, arc and ranks into damage by multiplying permille factors in 64 bits and
 * dividing once at the end, so a result is rounded toward zero a single time. Nothing is kept
 * between calls: the inputs are the arguments and the rule set's tables. Simulation::Fire settles
 * the frontal arc first and passes the answer to DamageMilli, which combines it with the type
 * modifier and, in the ranked form, with both veterancy factors. Shell damage has no frontal
 * factor. The overloads without a rule set read Ruleset::R2.
 */
#include "Simulation/Battle/CombatRules.h"

#include "Contracts/Balance.h"
#include "Contracts/Catalog.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Determinism/IntMath.h"

namespace Duskvane
{

// =================================================================================================
// Direct fire
// =================================================================================================

int32_t CombatRules::TypeModifierPermille(const Ruleset& rules, EntityType attacker,
                                          EntityType target) noexcept
{
    // The matrix replaces the pair modifiers below instead of stacking with them. SelectTarget
    // skips candidates whose entry is 0.
    if (rules.DamageModel() == DamageModel::Matrix)
    {
        return rules.DamageMatrixPermille(rules.Weapon(attacker).Class, Catalog::Armour(target));
    }
    if (attacker == EntityType::Lancer && target == EntityType::Skimmer)
    {
        return rules.LancerVsSkimmerPermille();
    }
    if (attacker == EntityType::Skimmer && target == EntityType::Lancer)
    {
        return rules.SkimmerVsLancerPermille();
    }
    return FullPermille;
}

int32_t CombatRules::TypeModifierPermille(EntityType attacker, EntityType target) noexcept
{
    return TypeModifierPermille(Ruleset::R2, attacker, target);
}

// The vector must run from the armoured target out to the shooter, as Simulation::Fire passes it;
// reversed, front and rear would swap.
bool CombatRules::IsInFrontalArc(const Ruleset& rules, int32_t facingMilliRad, int64_t dx,
                                 int64_t dz) noexcept
{
    if (dx == 0 && dz == 0)
    {
        return true;
    }
    int32_t cos = 0;
    int32_t sin = 0;
    IntMath::CosSinMicro(facingMilliRad, cos, sin);
    const int64_t length = IntMath::Length(dx, dz);
    // The projection on the facing against the arc's half-angle cosine, both scaled to
    // millionths of a millimetre times a thousand.
    const int64_t along = (dx * cos + dz * sin) * 1000;
    // Both sides carry the length, so no division is needed. With cosine 1000000, sine 0 and the
    // vector (300, 400), the length is 500 and along is 300000000000; a half-arc cosine of 500
    // permille gives an edge of 250000000000, so the point is inside. The edge itself counts as
    // inside.
    const int64_t edge = length * rules.BulwarkFrontalHalfArcCosPermille() * 1000000;
    return along >= edge;
}

bool CombatRules::IsInFrontalArc(int32_t facingMilliRad, int64_t dx, int64_t dz) noexcept
{
    return IsInFrontalArc(Ruleset::R2, facingMilliRad, dx, dz);
}

namespace
{

// The frontal factor: the Bulwark's front turns aside what does not pierce.
int64_t FrontalPermille(const Ruleset& rules, EntityType attacker, EntityType target,
                        bool frontalArc) noexcept
{
    // Piercing is tested here as well as in Simulation::Fire, so the rule also holds for a caller
    // that passes a true arc flag for a piercing weapon.
    if (target == EntityType::Bulwark && frontalArc && !rules.Weapon(attacker).Piercing)
    {
        return rules.BulwarkFrontalNonPiercingPermille();
    }
    return CombatRules::FullPermille;
}

} // namespace

int32_t CombatRules::DamageMilli(const Ruleset& rules, EntityType attacker, EntityType target,
                                 bool frontalArc) noexcept
{
    const int64_t damage = rules.Weapon(attacker).DamageMilli;
    const int64_t modifier = TypeModifierPermille(rules, attacker, target);
    const int64_t frontal = FrontalPermille(rules, attacker, target, frontalArc);
    // Two permille factors are divided out together: 10000 at 1500 and 500 permille gives 7500.
    return static_cast<int32_t>(damage * modifier * frontal / 1000000);
}

int32_t CombatRules::DamageMilli(EntityType attacker, EntityType target, bool frontalArc) noexcept
{
    return DamageMilli(Ruleset::R2, attacker, target, frontalArc);
}

int32_t CombatRules::DamageMilli(const Ruleset& rules, EntityType attacker, EntityType target,
                                 bool frontalArc, VeterancyRank attackerRank,
                                 VeterancyRank targetRank) noexcept
{
    // Five factors, four of them in permille: the product stays below 2^63 for every table of
    // the game, and the one division keeps the rounding the same as the unranked form's.
    const int64_t damage = rules.Weapon(attacker).DamageMilli;
    const int64_t modifier = TypeModifierPermille(rules, attacker, target);
    const int64_t frontal = FrontalPermille(rules, attacker, target, frontalArc);
    const int64_t dealt = DamageDealtPermille(attackerRank);
    const int64_t taken = DamageTakenPermille(targetRank);
    // Without ranks both extra factors are 1000 and cancel against the larger divisor. A Veteran
    // hitting an Elite for 10000 with neutral modifiers deals 10000 * 1100 * 850 / 1000000 = 9350.
    return static_cast<int32_t>(damage * modifier * frontal * dealt * taken / 1000000000000);
}

// =================================================================================================
// Shells
// =================================================================================================

int32_t CombatRules::SplashDamageMilli(const Ruleset& rules, WeaponClass weaponClass, int32_t baseDamageMilli,
                                       EntityType target, VeterancyRank attackerRank,
                                       VeterancyRank targetRank) noexcept
{
    // The weapon class comes in as an argument, so no attacker type is needed. Outside the matrix
    // model the Lancer and Skimmer modifiers do not apply to shells.
    const int64_t modifier = rules.DamageModel() == DamageModel::Matrix
                                 ? rules.DamageMatrixPermille(weaponClass, Catalog::Armour(target))
                                 : FullPermille;
    const int64_t product = static_cast<int64_t>(baseDamageMilli) * modifier *
                            DamageDealtPermille(attackerRank) * DamageTakenPermille(targetRank);
    return static_cast<int32_t>(product / 1000000000);
}

bool CombatRules::InIndirectRange(const WeaponDef& weapon, int64_t distanceSquared) noexcept
{
    // Widened before multiplying, since the square of a range above 46340 mm no longer fits 32
    // bits.
    const int64_t minSq = static_cast<int64_t>(weapon.MinRangeMm) * weapon.MinRangeMm;
    const int64_t maxSq = static_cast<int64_t>(weapon.RangeMm) * weapon.RangeMm;
    return minSq <= distanceSquared && distanceSquared <= maxSq;
}

int32_t CombatRules::ImpactDelayTicks(const WeaponDef& weapon, int64_t distanceMm) noexcept
{
    const int64_t minTicks = weapon.ImpactDelayMinTicks;
    const int64_t extraTicks = static_cast<int64_t>(weapon.ImpactDelayMaxTicks) - minTicks;
    const int64_t span = static_cast<int64_t>(weapon.RangeMm) - weapon.MinRangeMm;
    // Also keeps the division below from meeting a span of 0.
    if (extraTicks <= 0 || span <= 0)
    {
        return weapon.ImpactDelayMinTicks;
    }
    int64_t d = distanceMm - weapon.MinRangeMm;
    if (d < 0)
    {
        d = 0;
    }
    else if (d > span)
    {
        d = span;
    }
    // The distance was clamped to the span, so the delay stays between both limits. With delays 10
    // to 30 and ranges 2000 to 10000, a distance of 6000 gives 10 + 20 * 4000 / 8000 = 20.
    return static_cast<int32_t>(minTicks + extraTicks * d / span);
}

// =================================================================================================
// Veterancy
// =================================================================================================

VeterancyRank CombatRules::RankForXp(int32_t xpMilli, int32_t unitCostMilli) noexcept
{
    // With a cost of 0 every threshold would be 0, and a unit without XP would come out Heroic.
    if (unitCostMilli <= 0)
    {
        return VeterancyRank::None;
    }
    const int64_t xp = xpMilli;
    const int64_t cost = unitCostMilli;
    // Highest rank first, because XP that reaches it also passes the lower thresholds. At a cost
    // of 50000, 49999 is None, 50000 Veteran, 100000 Elite and 200000 Heroic.
    if (xp >= HeroicCostMultiple * cost)
    {
        return VeterancyRank::Heroic;
    }
    if (xp >= EliteCostMultiple * cost)
    {
        return VeterancyRank::Elite;
    }
    if (xp >= VeteranCostMultiple * cost)
    {
        return VeterancyRank::Veteran;
    }
    return VeterancyRank::None;
}

int32_t CombatRules::DamageDealtPermille(VeterancyRank rank) noexcept
{
    switch (rank)
    {
    case VeterancyRank::Veteran:
        return 1100;
    case VeterancyRank::Elite:
        return 1200;
    case VeterancyRank::Heroic:
        return 1300;
    default:
        return FullPermille;
    }
}

int32_t CombatRules::DamageTakenPermille(VeterancyRank rank) noexcept
{
    switch (rank)
    {
    case VeterancyRank::Veteran:
        return 900;
    case VeterancyRank::Elite:
        return 850;
    case VeterancyRank::Heroic:
        return 800;
    default:
        return FullPermille;
    }
}

// Neither the rank nor the missing health is looked at, so the caller must pick the units and cap
// the result.
int32_t CombatRules::HeroicRegenMilli(int32_t maxHealthMilli, int32_t tick) noexcept
{
    // 10 permille per second at 20 ticks per second is max / 2000 per tick; the difference of
    // two running totals carries the remainders from tick to tick.
    constexpr int64_t perTickDivisor =
        static_cast<int64_t>(FullPermille) * Balance::TicksPerSecond / HeroicRegenPermillePerSecond;
    const int64_t max = maxHealthMilli;
    const int64_t t = tick;
    // A maximum of 5000 is owed 2.5 per tick: tick 0 gives 2 - 0 = 2, tick 1 gives 5 - 2 = 3.
    return static_cast<int32_t>(max * (t + 1) / perTickDivisor - max * t / perTickDivisor);
}

} // namespace Duskvane
