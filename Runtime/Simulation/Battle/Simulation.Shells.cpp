// Artillery shells and their impacts: an indirect shot puts a shell into a fixed queue of 64
// pending impacts, and the shell lands some ticks later on the point where its target stood,
// hurting everything inside its splash radius. The command powers' shells share the queue.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Battle/CombatRules.h"
#include "Simulation/Determinism/IntMath.h"

#include <algorithm>
#include <cstddef>

namespace Duskvane
{

// =================================================================================================
// Launching
// =================================================================================================

bool Simulation::FiresIndirect(const Entity& e) const noexcept
{
    // Both flags are needed: with artillery off in the rule set, a weapon marked Indirect counts
    // as direct fire here, so guards ask for a clear line of fire and ignore its minimum range.
    return _rules->Artillery() && _rules->Weapon(e.Type).Indirect;
}

// The distance is taken to the target entity, while LaunchShell times the flight centre to centre.
// LaunchShell does not test range itself, so this check belongs before it.
bool Simulation::InIndirectRange(const Entity& shooter, const Entity& target) const noexcept
{
    return CombatRules::InIndirectRange(_rules->Weapon(shooter.Type),
                                        DistanceSquaredToEntity(shooter.Position, target));
}

bool Simulation::LaunchShell(Entity& shooter, const Entity& target, int32_t t)
{
    // 1. A full queue fires nothing: the shooter keeps its cadence and tries again next tick.
    if (_impactCount >= ImpactQueueCapacity)
    {
        return false;
    }

    // 2. The flight runs centre to centre, even to a structure.
    const WeaponDef& weapon = _rules->Weapon(shooter.Type);
    // The rank is frozen at launch, because the shooter may be promoted or gone by the time the
    // shell lands.
    const VeterancyRank rank = RankOf(shooter);
    // Widening one operand first makes the subtraction 64-bit, so far-apart coordinates cannot
    // overflow.
    const int64_t distance = IntMath::Length(static_cast<int64_t>(target.Position.X) - shooter.Position.X,
                                             static_cast<int64_t>(target.Position.Z) - shooter.Position.Z);

    // 3.
    const int32_t value = CombatRules::SplashDamageMilli(*_rules, weapon.Class, weapon.DamageMilli,
                                                         target.Type, rank, RankOf(target));

    // 4.
    ImpactSlot& slot = _impacts[static_cast<size_t>(_impactCount)];
    // The slot is not reset first, so each of its fields must be assigned here; a new field left
    // out would keep whatever the slot held before.
    slot.LaunchTick = t;
    slot.LandTick = t + CombatRules::ImpactDelayTicks(weapon, distance);
    // The point is a copy and the shell never tracks: a target that moves out of the splash radius
    // in time is not hit.
    slot.Point = target.Position;
    slot.Side = shooter.Side;
    slot.SourceId = shooter.Id;
    slot.SourceType = shooter.Type;
    slot.TargetId = target.Id;
    slot.Power = PowerKind::None;
    slot.Class = weapon.Class;
    // This is the weapon's base damage, not the value computed above, which holds only for the
    // intended target. Land works out the damage again for each victim's type and rank.
    slot.DamageMilli = weapon.DamageMilli;
    slot.SplashRadiusMm = weapon.SplashRadiusMm;
    slot.SourceRank = rank;
    slot.FriendlyFire = RocketsFriendlyFire;
    ++_impactCount;

    // 5. and 6.
    RecordShot(shooter, target, weapon.PeriodTicks, value, t);
    return true;
}

// The caller supplies both ticks and the damage profile, since there is no shooter to derive them
// from. False means that the queue was full and nothing changed.
bool Simulation::QueuePowerShell(Side side, PowerKind power, LogicalPoint point, int32_t launchTick,
                                 int32_t landTick, WeaponClass weaponClass, int32_t damageMilli,
                                 int32_t splashRadiusMm) noexcept
{
    if (_impactCount >= ImpactQueueCapacity)
    {
        return false;
    }
    ImpactSlot& slot = _impacts[static_cast<size_t>(_impactCount)];
    slot = ImpactSlot{};
    slot.LaunchTick = launchTick;
    slot.LandTick = landTick;
    slot.Point = point;
    slot.Side = side;
    // Id 0 means no firer: Land then credits experience to the side alone, and UpdateGuard does
    // not answer the hits.
    slot.SourceId = 0;
    // With no firer this type is only a filler; Land still copies it into the Impact event, so
    // Power is what tells such a shell apart.
    slot.SourceType = EntityType::Skimmer;
    slot.TargetId = 0;
    slot.Power = power;
    slot.Class = weaponClass;
    slot.DamageMilli = damageMilli;
    slot.SplashRadiusMm = splashRadiusMm;
    slot.SourceRank = VeterancyRank::None;
    slot.FriendlyFire = false;
    ++_impactCount;
    return true;
}

// =================================================================================================
// Landing
// =================================================================================================

void Simulation::ResolveImpacts(int32_t t)
{
    // Shells still in flight close up in launch order; due ones land in queue order, each seeing
    // the health left by the ones before.
    const int32_t count = _impactCount;
    // Example at t = 10 with landing ticks 12, 10, 15: the second shell lands, 12 and 15 move to
    // slots 0 and 1, slot 2 is cleared and the count becomes 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const ImpactSlot slot = _impacts[static_cast<size_t>(i)];
        if (slot.LandTick > t)
        {
            // kept never exceeds i, so this write cannot overwrite a slot that is still to be
            // read.
            _impacts[static_cast<size_t>(kept++)] = slot;
            continue;
        }
        Land(slot, t);
    }
    std::fill(_impacts.begin() + kept, _impacts.begin() + count, ImpactSlot{});
    // The count is replaced only now, so a shell queued while the loop runs would be lost; landing
    // must not launch new ones.
    _impactCount = kept;
}

void Simulation::Land(ImpactSlot slot, int32_t t)
{
    // 1.
    SimEvent& impact = Emit(SimEventType::Impact, t);
    // The Impact event goes out before the Damaged events, and also when the shell hits nothing.
    impact.EntityId = slot.SourceId;
    impact.OtherEntityId = slot.TargetId;
    impact.EntityType = slot.SourceType;
    impact.Side = slot.Side;
    impact.Position = slot.Point;
    impact.Value = slot.SplashRadiusMm;
    impact.Power = slot.Power;

    // 2. The firer may be gone; a power shell has none (ids start at 1).
    Entity* firer = EntityById(slot.SourceId);

    // 3-5.
    const int64_t radius = slot.SplashRadiusMm;
    // The square needs 64 bits: a radius of 50,000 mm gives 2,500,000,000, more than an int32_t
    // holds.
    const int64_t radiusSq = radius * radius;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& victim = *entity;
        // Entities at zero health can still be in the list; skipping them keeps a second shell
        // from crediting the same kill again.
        if (victim.HealthMilli <= 0 || (victim.Side == slot.Side && !slot.FriendlyFire))
        {
            continue;
        }
        if (DistanceSquaredToEntity(slot.Point, victim) > radiusSq)
        {
            continue;
        }
        // No distance goes in, so damage does not fall off towards the edge of the radius.
        const int32_t damage = CombatRules::SplashDamageMilli(*_rules, slot.Class, slot.DamageMilli,
                                                              victim.Type, slot.SourceRank, RankOf(victim));
        if (damage < 1)
        {
            continue;
        }
        // The event reports health really lost: 30,000 damage against 12,000 left removes and
        // reports 12,000, and health stops at zero.
        const int32_t removed = std::min(damage, victim.HealthMilli);
        victim.HealthMilli -= removed;
        victim.LastAttackerId = slot.SourceId;
        SimEvent& damaged = Emit(SimEventType::Damaged, t);
        damaged.EntityId = victim.Id;
        damaged.OtherEntityId = slot.SourceId;
        damaged.EntityType = victim.Type;
        damaged.Side = victim.Side;
        damaged.Position = victim.Position;
        damaged.Value = removed;
        damaged.Power = slot.Power;

        // Friendly victims never credit anyone.
        if (victim.Side != slot.Side && victim.HealthMilli <= 0)
        {
            // The side is credited even when the firer no longer exists; only the unit's own
            // credit needs it.
            CreditSideXp(slot.Side, victim, t);
            if (firer != nullptr)
            {
                // A promotion here does not strengthen the rest of this blast, which keeps using
                // the rank stored in the slot.
                CreditKill(*firer, victim, t);
            }
        }
    }
}

// =================================================================================================
// Views
// =================================================================================================

ImpactView Simulation::GetImpact(int32_t index) const
{
    if (index < 0 || index >= _impactCount)
    {
        throw ArgumentOutOfRangeError("index");
    }
    const ImpactSlot& slot = _impacts[static_cast<size_t>(index)];
    // An index is only a place in the queue: after ResolveImpacts the same shell may sit at a
    // lower one.
    return ImpactView(slot.LaunchTick, slot.LandTick, slot.Point, slot.SplashRadiusMm, slot.Side,
                      slot.SourceId, slot.SourceType, slot.TargetId, slot.Power);
}

} // namespace Duskvane
