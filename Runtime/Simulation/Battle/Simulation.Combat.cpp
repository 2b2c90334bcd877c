// The combat phase and direct fire: every armed unit and armed structure that may fire this tick
// is collected first, then all of them fire in entity order, so fire within one tick is
// simultaneous; shells, guards and Heroic repair follow under their rules.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"
#include "Simulation/Battle/CombatRules.h"

#include <algorithm>
#include <cstddef>

namespace Duskvane
{

// =================================================================================================
// The combat phase
// =================================================================================================

void Simulation::UpdateCombat(int32_t t)
{
    // 1. Collection: who may fire this tick, before anyone does.
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (e.HealthMilli < 1)
        {
            continue;
        }
        // A structure is armed (and its range filled in) only while structures carry weapons.
        if (!e.IsUnit && (!_rules->StructureWeapons() || !ArmStructure(e)))
        {
            continue;
        }
        if (!_rules->Weapon(e.Type).IsArmed())
        {
            continue;
        }
        if (e.CurrentTargetId != 0)
        {
            const Entity* current = EntityById(e.CurrentTargetId);
            if (current != nullptr && CanFireAt(e, *current))
            {
                e.Facing = FacingToward(e.Position, current->Position);
            }
            else
            {
                e.CurrentTargetId = 0;
            }
        }
        if (t >= e.NextAttackTick)
        {
            if (_shooters.size() == _shooters.capacity())
            {
                _shooters.reserve(_shooters.capacity() * 2);
            }
            _shooters.push_back(&e);
        }
    }

    // 2. Firing, in collection order. A shooter's own health is not looked at again: one brought
    // to 0 by an earlier shot of this tick still fires. Those that fired move to the front.
    size_t fired = 0;
    for (size_t i = 0; i < _shooters.size(); ++i)
    {
        Entity& shooter = *_shooters[i];
        Entity* target = SelectTarget(shooter);
        if (target == nullptr)
        {
            shooter.CurrentTargetId = 0;
            continue;
        }
        bool didFire = true;
        if (FiresIndirect(shooter))
        {
            didFire = LaunchShell(shooter, *target, t);
        }
        else
        {
            Fire(shooter, *target, t);
        }
        if (didFire)
        {
            _shooters[fired++] = &shooter;
        }
    }

    // 3. Those that fired face what they fired at, even when it has just been destroyed.
    for (size_t i = 0; i < fired; ++i)
    {
        Entity& shooter = *_shooters[i];
        const Entity* target = EntityById(shooter.CurrentTargetId);
        if (target != nullptr)
        {
            shooter.Facing = FacingToward(shooter.Position, target->Position);
        }
    }

    // 4. No reference outlives the phase: removal follows.
    _shooters.clear();

    // 5.
    if (_rules->Artillery())
    {
        ResolveImpacts(t);
    }
    if (_rules->Guard())
    {
        UpdateGuard(t);
    }
    if (_rules->Veterancy())
    {
        RegenerateHeroic(t);
    }
}

// =================================================================================================
// Who fires at whom
// =================================================================================================

bool Simulation::ArmStructure(Entity& e)
{
    if (e.UnderConstruction)
    {
        return false;
    }
    const WeaponDef& weapon = _rules->Weapon(e.Type);
    if (!weapon.IsArmed())
    {
        return false;
    }
    if (e.RangeMm == 0)
    {
        e.RangeMm = weapon.RangeMm;
    }
    return true;
}

Entity* Simulation::SelectTarget(Entity& shooter)
{
    // 1. An ordered target in reach wins, however near the others are.
    if (shooter.Order == OrderKind::Attack)
    {
        Entity* ordered = EntityById(shooter.OrderTargetId);
        if (ordered != nullptr && CanFireAt(shooter, *ordered))
        {
            return ordered;
        }
    }

    // 2-5. Otherwise the nearest enemy in reach; the earlier entity on equal distance.
    const bool indirect = FiresIndirect(shooter);
    const bool matrix = _rules->DamageModel() == DamageModel::Matrix;
    const int64_t range = shooter.RangeMm;
    const int64_t rangeSq = range * range;
    const int64_t minRange = indirect ? _rules->Weapon(shooter.Type).MinRangeMm : 0;
    const int64_t minSq = minRange * minRange;
    Entity* best = nullptr;
    int64_t bestSq = 0;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& candidate = *entity;
        if (candidate.Side == shooter.Side || candidate.HealthMilli <= 0)
        {
            continue;
        }
        if (matrix && CombatRules::TypeModifierPermille(*_rules, shooter.Type, candidate.Type) == 0)
        {
            continue;
        }
        const int64_t d2 = DistanceSquaredToEntity(shooter.Position, candidate);
        int64_t allowedSq = rangeSq;
        if (_hill.has_value() && !indirect)
        {
            const int64_t effective = EffectiveRangeMm(shooter, candidate);
            allowedSq = effective * effective;
        }
        if (d2 > allowedSq || (best != nullptr && d2 >= bestSq))
        {
            continue;
        }
        const bool clear =
            indirect ? d2 >= minSq : _grid.IsLineOfFireClear(shooter.Position, candidate.Position);
        if (!clear)
        {
            continue;
        }
        best = &candidate;
        bestSq = d2;
    }
    return best;
}

bool Simulation::CanFireAt(const Entity& shooter, const Entity& target) const
{
    if (target.Side == shooter.Side || target.HealthMilli <= 0)
    {
        return false;
    }
    if (FiresIndirect(shooter))
    {
        return InIndirectRange(shooter, target);
    }
    return InAttackRange(shooter, target) && _grid.IsLineOfFireClear(shooter.Position, target.Position);
}

// =================================================================================================
// One direct shot
// =================================================================================================

void Simulation::RecordShot(Entity& shooter, const Entity& target, int32_t periodTicks, int32_t value,
                            int32_t t)
{
    shooter.CurrentTargetId = target.Id;
    shooter.NextAttackTick = t + periodTicks;

    SimEvent& shot = Emit(SimEventType::ShotFired, t);
    shot.EntityId = shooter.Id;
    shot.OtherEntityId = target.Id;
    shot.EntityType = shooter.Type;
    shot.Side = shooter.Side;
    shot.Position = shooter.Position;
    shot.Value = value;
}

void Simulation::Fire(Entity& shooter, Entity& target, int32_t t)
{
    const WeaponDef& weapon = _rules->Weapon(shooter.Type);

    // 1. The Bulwark's front, measured along the line from the Bulwark back to the shooter.
    bool frontal = false;
    if (target.Type == EntityType::Bulwark && !weapon.Piercing)
    {
        frontal = CombatRules::IsInFrontalArc(*_rules, target.Facing,
                                              static_cast<int64_t>(shooter.Position.X) - target.Position.X,
                                              static_cast<int64_t>(shooter.Position.Z) - target.Position.Z);
    }

    // 2.
    const int32_t damage = _rules->Veterancy()
                               ? CombatRules::DamageMilli(*_rules, shooter.Type, target.Type, frontal,
                                                          RankOf(shooter), RankOf(target))
                               : CombatRules::DamageMilli(*_rules, shooter.Type, target.Type, frontal);

    // 3. and 4.
    RecordShot(shooter, target, weapon.PeriodTicks, damage, t);

    // 5. Only what the target still had is removed.
    const int32_t applied = std::min(damage, target.HealthMilli);
    target.HealthMilli -= applied;
    target.LastAttackerId = shooter.Id;
    SimEvent& damaged = Emit(SimEventType::Damaged, t);
    damaged.EntityId = target.Id;
    damaged.OtherEntityId = shooter.Id;
    damaged.EntityType = target.Type;
    damaged.Side = target.Side;
    damaged.Position = target.Position;
    damaged.Value = applied;

    // 6.
    if (applied > 0 && target.HealthMilli == 0)
    {
        CreditSideXp(shooter.Side, target, t);
        CreditKill(shooter, target, t);
    }
}

// =================================================================================================
// Reach
// =================================================================================================

bool Simulation::InAttackRange(const Entity& e, const Entity& target) const
{
    const int64_t range = EffectiveRangeMm(e, target);
    return range * range >= DistanceSquaredToEntity(e.Position, target);
}

int64_t Simulation::DistanceSquaredToEntity(LogicalPoint p, const Entity& target) const noexcept
{
    if (target.IsUnit)
    {
        return p.DistanceSquared(target.Position);
    }
    // The nearest point of the footprint square, both edges included.
    const int64_t cellMm = _grid.CellMm();
    const int64_t x0 = static_cast<int64_t>(target.FootprintCell.X) * cellMm;
    const int64_t z0 = static_cast<int64_t>(target.FootprintCell.Z) * cellMm;
    const int64_t size = static_cast<int64_t>(target.FootprintCells) * cellMm;
    const int64_t dx = std::clamp<int64_t>(p.X, x0, x0 + size) - p.X;
    const int64_t dz = std::clamp<int64_t>(p.Z, z0, z0 + size) - p.Z;
    return dx * dx + dz * dz;
}

} // namespace Duskvane
