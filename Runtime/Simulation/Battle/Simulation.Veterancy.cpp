// Three rules around the combat phase of the larger rule sets: idle armed units guard the spot
// where they stand, units earn experience and ranks from their kills (and heal once Heroic), and
// direct fire from a hill reaches further over lower ground.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/EnumNames.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Battle/CombatRules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Duskvane
{

namespace
{

// Doubles a table's length until it holds index `id`.
template <typename T>
void GrowToHold(std::vector<T>& table, int32_t id, const T& fill)
{
    // An empty table starts at 1, because doubling zero would never end. With 4 entries and id 9
    // the length goes 4, 8, 16. The id must not be negative: cast to size_t it would be huge, so
    // callers reject it first.
    size_t length = table.empty() ? 1 : table.size();
    while (length <= static_cast<size_t>(id))
    {
        length *= 2;
    }
    table.resize(length, fill);
}

} // namespace

// =================================================================================================
// Guard
// =================================================================================================

std::string ToString(Simulation::GuardState value)
{
    static constexpr std::array<std::string_view, 4> names = {
        "None",
        "Engaged",
        "Returning",
        "Passive",
    };
    return EnumName(value, names);
}

// The first pass lets idle guards answer attackers from beyond their own range; the second moves
// each armed unit through its guard states. A unit engaged in the first pass is already Engaged
// when the second reaches it.
void Simulation::UpdateGuard(int32_t t)
{
    // 1. Answering the hits of this tick so far (the count is taken once).
    const size_t eventCount = _events.size();
    // Reading by index up to a fixed count stays valid if _events grows during the loop, and
    // leaves events added meanwhile unanswered.
    for (size_t i = 0; i < eventCount; ++i)
    {
        // Power shells carry no attacker and are never answered.
        if (_events[i].Type != SimEventType::Damaged || _events[i].OtherEntityId == 0)
        {
            continue;
        }
        Entity* victim = EntityById(_events[i].EntityId);
        const Entity* attacker = EntityById(_events[i].OtherEntityId);
        // IsIdleGuard requires the state None, so once a hit has been answered, later hits on the
        // same unit this tick do not change its target: the first in event order wins.
        if (victim == nullptr || attacker == nullptr || !IsIdleGuard(*victim) ||
            !CanGuardTarget(*victim, *attacker))
        {
            continue;
        }
        // With a range of 8,000 mm and a leash of 5,000 mm, an attacker up to 13,000 mm away is
        // answered. Unlike AcquireInRange, this asks for no clear line of fire.
        const int64_t reach = static_cast<int64_t>(EffectiveRangeMm(*victim, *attacker)) + GuardLeashMm;
        if (DistanceSquaredToEntity(victim->Position, *attacker) > reach * reach)
        {
            continue;
        }
        EnsureGuardCapacity(victim->Id);
        // The point must be stored before the unit starts to move, since the leash is measured
        // from it.
        _guardPoint[static_cast<size_t>(victim->Id)] = victim->Position;
        Engage(*victim, *attacker, t);
    }

    // 2. Standing guard.
    const int64_t leashSq = static_cast<int64_t>(GuardLeashMm) * GuardLeashMm;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (!e.IsUnit || e.HealthMilli <= 0 || !_rules->Weapon(e.Type).IsArmed())
        {
            continue;
        }
        // The tables must cover the id before the direct indexing below.
        EnsureGuardCapacity(e.Id);
        const size_t id = static_cast<size_t>(e.Id);
        switch (_guardState[id])
        {
        case GuardState::None:
            if (e.Order == OrderKind::Idle)
            {
                // The point is renewed on each tick spent idle, so a unit guards wherever its last
                // order left it.
                _guardPoint[id] = e.Position;
                if (const Entity* target = AcquireInRange(e))
                {
                    Engage(e, *target, t);
                }
            }
            break;
        // A passive unit never picks a fight here, and IsIdleGuard keeps it from answering hits
        // too.
        case GuardState::Passive:
            break;
        case GuardState::Engaged:
        case GuardState::Returning:
            // An order from a submitted command ends the guard's own business.
            if (e.OrderCommandId.has_value())
            {
                _guardState[id] = GuardState::None;
            }
            else if (_guardState[id] == GuardState::Engaged)
            {
                // The leash comes first, so a guard breaks off even while its target lives. The
                // distance is from the guard point to the unit, not to the target; exactly at the
                // leash it fights on.
                if (e.Position.DistanceSquared(_guardPoint[id]) > leashSq)
                {
                    ReturnToGuardPoint(e);
                }
                else if (e.Order != OrderKind::Attack)
                {
                    // The attack order has ended, so the guard looks for another target before
                    // going home. The guard point stays the same, so a chain of fights cannot drag
                    // the unit further and further away.
                    if (const Entity* target = AcquireInRange(e))
                    {
                        Engage(e, *target, t);
                    }
                    else
                    {
                        ReturnToGuardPoint(e);
                    }
                }
            }
            else if (e.Order == OrderKind::Idle)
            {
                // The way home has ended. From the next tick the None case guards the spot where
                // the unit now stands; until then a returning unit acquires nothing.
                _guardState[id] = GuardState::None;
            }
            break;
        }
    }
}

// An id beyond the table reads as None, the same value new entries are filled with, so readers
// need not grow the table.
Simulation::GuardState Simulation::GuardStateOf(int32_t id) const noexcept
{
    if (id < 0 || static_cast<size_t>(id) >= _guardState.size())
    {
        return GuardState::None;
    }
    return _guardState[static_cast<size_t>(id)];
}

// An unset point also reads as the default one, so check GuardStateOf before relying on the
// result.
LogicalPoint Simulation::GuardPointOf(int32_t id) const noexcept
{
    if (id < 0 || static_cast<size_t>(id) >= _guardPoint.size())
    {
        return LogicalPoint{};
    }
    return _guardPoint[static_cast<size_t>(id)];
}

// Growing can move the tables' storage, so hold no reference into them across this call; index
// again afterwards, as UpdateGuard does.
void Simulation::EnsureGuardCapacity(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) < _guardState.size())
    {
        return;
    }
    // The two tables always grow together.
    GrowToHold(_guardState, id, GuardState::None);
    _guardPoint.resize(_guardState.size(), LogicalPoint{});
}

bool Simulation::IsIdleGuard(const Entity& e) const
{
    return e.IsUnit && e.HealthMilli > 0 && e.Order == OrderKind::Idle &&
           GuardStateOf(e.Id) == GuardState::None && _rules->Weapon(e.Type).IsArmed();
}

// This tests only whether the target is worth firing at; maximum range and line of fire are left
// to the callers.
bool Simulation::CanGuardTarget(const Entity& guard, const Entity& target) const
{
    if (target.Side == guard.Side || target.HealthMilli <= 0)
    {
        return false;
    }
    // A modifier of 0 means the shots would do nothing to this type, and the guard would be tied
    // up in a useless attack.
    if (_rules->DamageModel() == DamageModel::Matrix &&
        CombatRules::TypeModifierPermille(*_rules, guard.Type, target.Type) == 0)
    {
        return false;
    }
    if (FiresIndirect(guard))
    {
        // A target exactly at the minimum range is accepted. The 64-bit type keeps the square from
        // overflowing.
        const int64_t minRange = _rules->Weapon(guard.Type).MinRangeMm;
        return DistanceSquaredToEntity(guard.Position, target) >= minRange * minRange;
    }
    return true;
}

// Picks the nearest target in range. On equal distances the earlier entity in the list wins, which
// keeps the choice the same from run to run.
Entity* Simulation::AcquireInRange(const Entity& guard)
{
    const bool direct = !FiresIndirect(guard);
    Entity* best = nullptr;
    int64_t bestSq = 0;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& candidate = *entity;
        if (!CanGuardTarget(guard, candidate))
        {
            continue;
        }
        const int64_t d2 = DistanceSquaredToEntity(guard.Position, candidate);
        // The range is worked out per candidate, because the high-ground bonus depends on the
        // target's cell.
        const int64_t range = EffectiveRangeMm(guard, candidate);
        if (d2 > range * range || (best != nullptr && d2 >= bestSq))
        {
            continue;
        }
        // The line of fire is tested last, only for candidates that would become the best. A
        // blocked one leaves the best unchanged, so a more distant target in the open can still be
        // chosen.
        if (direct && !_grid.IsLineOfFireClear(guard.Position, candidate.Position))
        {
            continue;
        }
        best = &candidate;
        bestSq = d2;
    }
    return best;
}

// The guard point is not touched here: callers set it when a guard begins and keep it when the
// target merely changes.
void Simulation::Engage(Entity& guard, const Entity& target, int32_t t)
{
    SetOrder(guard, std::nullopt, OrderKind::Attack, target.Position, target.Id);
    guard.NextRetargetTick = t + RetargetPeriodTicks;
    EnsureGuardCapacity(guard.Id);
    // The state is written after SetOrder, so Engaged stands whatever the change of order did to
    // it.
    _guardState[static_cast<size_t>(guard.Id)] = GuardState::Engaged;
}

void Simulation::ReturnToGuardPoint(Entity& guard)
{
    EnsureGuardCapacity(guard.Id);
    const size_t id = static_cast<size_t>(guard.Id);
    const LogicalPoint home = _guardPoint[id];
    const int64_t toleranceSq = static_cast<int64_t>(GuardHomeToleranceMm) * GuardHomeToleranceMm;
    // Close enough counts as home, which spares the unit a tiny move and frees it to guard again
    // at once.
    if (guard.Position.DistanceSquared(home) <= toleranceSq)
    {
        SetIdle(guard);
        _guardState[id] = GuardState::None;
        return;
    }
    // Without a command id UpdateGuard sees this as the guard's own move and keeps the state
    // Returning.
    SetOrder(guard, std::nullopt, OrderKind::Move, home, 0);
    _guardState[id] = GuardState::Returning;
}

void Simulation::EndGuard(const Entity& e) noexcept
{
    // A missing entry already means None, so nothing is grown; an allocation could throw inside
    // this noexcept method.
    if (e.Id < 0 || static_cast<size_t>(e.Id) >= _guardState.size())
    {
        return;
    }
    GuardState& state = _guardState[static_cast<size_t>(e.Id)];
    // Passive survives, so ending a guard does not make such a unit start guarding again.
    if (state != GuardState::Passive)
    {
        state = GuardState::None;
    }
}

// =================================================================================================
// Veterancy
// =================================================================================================

VeterancyRank Simulation::RankOf(const Entity& e) const
{
    // The rank is never stored but derived from experience and the unit's own cost, so it changes
    // as soon as SetXp does. Structures leave here, before the lookup in the unit table.
    if (!_rules->Veterancy() || !e.IsUnit)
    {
        return VeterancyRank::None;
    }
    return CombatRules::RankForXp(XpOf(e.Id), _rules->Unit(e.Type).CostMilli);
}

int32_t Simulation::XpOf(int32_t id) const noexcept
{
    if (id < 0 || static_cast<size_t>(id) >= _veterancyXpMilli.size())
    {
        return 0;
    }
    return _veterancyXpMilli[static_cast<size_t>(id)];
}

// This replaces the total rather than adding to it; CreditKill does the sum. Negative ids are
// dropped because GrowToHold cannot take them.
void Simulation::SetXp(int32_t id, int32_t xpMilli)
{
    if (id < 0)
    {
        return;
    }
    if (static_cast<size_t>(id) >= _veterancyXpMilli.size())
    {
        GrowToHold(_veterancyXpMilli, id, 0);
    }
    _veterancyXpMilli[static_cast<size_t>(id)] = xpMilli;
}

int32_t Simulation::CostOf(const Entity& e) const
{
    return e.IsUnit ? _rules->Unit(e.Type).CostMilli : _rules->Structure(e.Type).CostMilli;
}

void Simulation::CreditKill(Entity& killer, const Entity& victim, int32_t t)
{
    // 1.
    if (!_rules->Veterancy() || !killer.IsUnit)
    {
        return;
    }
    // A kill is worth the victim's full cost, for structures as well as units.
    const int32_t gain = CostOf(victim);
    if (gain <= 0)
    {
        return;
    }

    // 2. Saturating: XP only grows.
    const VeterancyRank before = RankOf(killer);
    // The sum needs 64 bits: 2,147,000,000 + 1,000,000 passes the int32_t maximum and is stored as
    // 2,147,483,647, where a wrapped negative total would cost the unit its rank.
    const int64_t total = static_cast<int64_t>(XpOf(killer.Id)) + gain;
    SetXp(killer.Id, static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max())));
    const VeterancyRank after = RankOf(killer);

    // 3. One event with the final rank, however many steps one kill climbs.
    if (static_cast<int>(after) > static_cast<int>(before))
    {
        SimEvent& promoted = Emit(SimEventType::UnitPromoted, t);
        promoted.EntityId = killer.Id;
        promoted.OtherEntityId = victim.Id;
        promoted.EntityType = killer.Type;
        promoted.Side = killer.Side;
        promoted.Position = killer.Position;
        promoted.Value = static_cast<int32_t>(after);
    }
}

void Simulation::RegenerateHeroic(int32_t t)
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        // Full health is ruled out before the rank is worked out, so most of the cost falls on
        // wounded units.
        if (!e.IsUnit || e.HealthMilli <= 0 || e.HealthMilli >= e.MaxHealthMilli ||
            RankOf(e) != VeterancyRank::Heroic)
        {
            continue;
        }
        const int64_t healed =
            static_cast<int64_t>(e.HealthMilli) + CombatRules::HeroicRegenMilli(e.MaxHealthMilli, t);
        // Healing stops at the maximum: 99,800 of 100,000 plus 500 gives 100,000.
        e.HealthMilli = static_cast<int32_t>(std::min<int64_t>(healed, e.MaxHealthMilli));
    }
}

// =================================================================================================
// High ground
// =================================================================================================

int32_t Simulation::EffectiveRangeMm(const Entity& shooter, const Entity& target) const
{
    // Without a hill map, or for an indirect weapon, height changes nothing. The weapon's flag
    // alone decides here, whether or not the rule set has artillery on.
    if (!_hill.has_value() || _rules->Weapon(shooter.Type).Indirect)
    {
        return shooter.RangeMm;
    }
    const std::vector<uint8_t>& hill = *_hill;
    const size_t own = static_cast<size_t>(_grid.CellIndexOf(shooter.Position));
    const size_t theirs = static_cast<size_t>(_grid.CellIndexOf(target.Position));
    // The bonus needs the shooter on the hill and the target off it. A negative cell index would
    // turn huge in the cast and fail the size test, so it earns no bonus.
    if (own >= hill.size() || theirs >= hill.size() || hill[own] == 0 || hill[theirs] != 0)
    {
        return shooter.RangeMm;
    }
    const int64_t range = shooter.RangeMm;
    // A range of 10,000 mm with a bonus of 150 permille becomes 11,500. The product is 64-bit, and
    // the division drops fractions of a millimetre.
    return static_cast<int32_t>(range + range * _rules->HighGroundRangeBonusPermille() / 1000);
}

// =================================================================================================
// Views
// =================================================================================================

VeterancyRank Simulation::GetVeterancyRank(int32_t entityId) const
{
    const Entity* e = FindEntity(entityId);
    return e != nullptr ? RankOf(*e) : VeterancyRank::None;
}

int32_t Simulation::GetVeterancyXpMilli(int32_t entityId) const
{
    const Entity* e = FindEntity(entityId);
    // XpOf looks at neither the rule nor the entity type, so both are checked here.
    if (!_rules->Veterancy() || e == nullptr || !e->IsUnit)
    {
        return 0;
    }
    return XpOf(entityId);
}

} // namespace Duskvane
