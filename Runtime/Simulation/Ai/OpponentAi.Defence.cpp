// The military half of a decision of the first-generation opponent: roles, the defender, answers
// to a threat, raids on exposed player Extractors, and the final mode. Relay play and the
// assault are in OpponentAi.Assault.cpp.

#include "Simulation/Ai/OpponentAi.h"

#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Simulation.h"

#include <algorithm>
#include <cstddef>

namespace Duskvane
{

namespace
{

// The parameter is 64 bits wide so that the product is too. In 32 bits, a radius above 46340 mm
// would overflow when squared.
constexpr int64_t Squared(int64_t mm) noexcept
{
    return mm * mm;
}

constexpr int64_t DefenseRadiusSq = Squared(OpponentAi::DefenseRadiusMm);
constexpr int64_t DefenseResponseRadiusSq = Squared(OpponentAi::DefenseResponseRadiusMm);

// The defender's score: the sturdier the type the better, and a unit already near the Core best.
constexpr int32_t DefenderScore(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Bulwark:
        return 3;
    case EntityType::Lancer:
        return 4;
    default:
        return 5;
    }
}
constexpr int32_t DefenderNearCoreBonus = 3;

// Membership of a raid or a response is read from the unit's current order, not kept in a list.
// The test for 0 matters because _raidTargetId is 0 when no raid runs, and no unit may then count
// as a raider.
bool Attacks(const Entity& unit, int32_t targetId) noexcept
{
    return targetId != 0 && unit.Order == OrderKind::Attack && unit.OrderTargetId == targetId;
}

} // namespace

// =================================================================================================
// The military step
// =================================================================================================

void OpponentAi::Military(Simulation& sim, int32_t tick, const Entity* threat)
{
    // 1-2.
    AssignRoles(sim, tick);
    // The budget is refilled at each decision. Respond subtracts the units it sends, so one
    // decision does not commit the same allowance twice.
    _budget = _maxGroup;

    // 3-4. The relay alarm outlasts the player's last visit by RelayHoldTicks.
    if (sim.PlayerThreatensRelay())
    {
        // The max keeps a later deadline from being shortened. This runs before calm is computed,
        // so a fresh visit to the relay already counts in this decision.
        _contestUntilTick = std::max(_contestUntilTick, tick + RelayHoldTicks);
    }
    const bool early = tick < _firstAttackTick;
    const bool calm = tick >= _contestUntilTick;

    // 5.
    if (threat != nullptr)
    {
        // Respond and TryLaunchRaid both filter on _role, so AssignRoles must have run first. A
        // threat also rules out starting a raid in the same decision, although a raid already
        // under way goes on.
        Respond(sim, tick, *threat);
    }
    else if (!early && _raids)
    {
        TryLaunchRaid(sim, tick);
    }

    // 6.
    if (early && calm)
    {
        _assaulting = false;
        _contestTarget = 0;
        Stage(sim, tick);
    }
    else
    {
        if (calm)
        {
            UpdateAssault(tick);
        }
        else
        {
            _assaulting = false;
        }
        ContestOrAssault(sim, tick, calm);
    }

    // 7-8.
    Guard(sim, tick);
    // The mode is settled last so that a raid launched above already shows here. The result also
    // feeds the next decision: FindThreat reads _mode and _targetId to stay on the unit being
    // fought. A threat is recorded as Defend even when Respond declined to send anyone.
    if (threat != nullptr)
    {
        _mode = AiMode::Defend;
        _targetId = threat->Id;
    }
    else if (_raidTargetId != 0)
    {
        _mode = AiMode::Raid;
        _targetId = _raidTargetId;
    }
    else if (early && calm)
    {
        _mode = AiMode::Expand;
        _targetId = 0;
    }
    else
    {
        _mode = AiMode::Contest;
        _targetId = _contestTarget;
    }
}

// =================================================================================================
// Roles and the defender
// =================================================================================================

void OpponentAi::AssignRoles(const Simulation& sim, int32_t tick)
{
    // A raid ends with its target, with its last raider, or with the army.
    if (_raidTargetId != 0)
    {
        const Entity* target = sim.FindEntity(_raidTargetId);
        const bool targetGone = target == nullptr || target->HealthMilli <= 0;
        const bool attacked = std::any_of(_mine.begin(), _mine.end(),
                                          [&](const Entity* u) { return Attacks(*u, _raidTargetId); });
        // A raid whose attack orders never took hold ends here as well, because no unit is then
        // found attacking the target. The cooldown starts at the decision that notices the end,
        // not at the moment the target fell.
        if (targetGone || !attacked || _mineCount == 0)
        {
            _raidTargetId = 0;
            _nextRaidTick = tick + RaidCooldownTicks;
        }
    }

    // One unit stays home, but never the only one.
    if (_mineCount <= 1)
    {
        _defenderId = 0;
    }
    else
    {
        // The defender is kept by id across decisions, since the pointers in _mine are collected
        // anew by each Scan. It is replaced only once its id is no longer among the living units,
        // so the post does not wander from unit to unit.
        const bool stillMine =
            std::any_of(_mine.begin(), _mine.end(), [&](const Entity* u) { return u->Id == _defenderId; });
        if (_defenderId != 0 && !stillMine)
        {
            _defenderId = 0;
        }
        if (_defenderId == 0)
        {
            PickDefender(sim);
        }
    }

    for (size_t i = 0; i < _mine.size(); ++i)
    {
        const Entity& u = *_mine[i];
        // The defender test comes first, so the defender keeps its role even if it is attacking
        // the raid target.
        if (_defenderId != 0 && u.Id == _defenderId)
        {
            _role[i] = RoleDefender;
        }
        else if (Attacks(u, _raidTargetId))
        {
            _role[i] = RoleRaider;
        }
        else
        {
            _role[i] = RoleArmy;
        }
    }
}

// Picks the unit with the lowest score, and the nearer one to the Core on a tie. Raiders are
// passed over so that a running raid is not broken up. If every unit is raiding, _defenderId stays
// 0 and nobody guards until a later decision.
void OpponentAi::PickDefender(const Simulation& sim)
{
    const Entity* best = nullptr;
    int32_t bestScore = 0;
    int64_t bestSq = 0;
    for (const Entity* u : _mine)
    {
        if (Attacks(*u, _raidTargetId))
        {
            continue;
        }
        const int64_t d = sim.DistanceSquaredTo(u->Position, *_core);
        // Lower is better. A Skimmer within the defence radius scores 5 - 3 = 2 and beats a
        // distant Bulwark at 3, while a Bulwark that is also near scores 0 and beats both.
        const int32_t score = DefenderScore(u->Type) - (d <= DefenseRadiusSq ? DefenderNearCoreBonus : 0);
        if (best == nullptr || score < bestScore || (score == bestScore && d < bestSq))
        {
            best = u;
            bestScore = score;
            bestSq = d;
        }
    }
    _defenderId = best != nullptr ? best->Id : 0;
}

// =================================================================================================
// Answering a threat and raiding
// =================================================================================================

void OpponentAi::Respond(Simulation& sim, int32_t tick, const Entity& threat)
{
    const bool threatNearCore = NearCore(sim, threat.Position);
    int32_t count = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        const uint8_t role = _role[static_cast<size_t>(i)];
        // The defender joins only when the fight is near the Core. Raiders are never called back.
        const bool eligible = role == RoleArmy || (threatNearCore && role == RoleDefender);
        if (eligible && _mine[static_cast<size_t>(i)]->Position.DistanceSquared(threat.Position) <=
                            DefenseResponseRadiusSq)
        {
            _pick[static_cast<size_t>(count++)] = i;
        }
    }

    // Away from the Core a Standard opponent does not throw a smaller force at a larger one,
    // unless it can build no more.
    if (_efficient && !threatNearCore && count < PlayerUnitsNear(threat.Position, StrengthRadiusMm) &&
        !ArmyMaxed(sim))
    {
        // Nothing is spent from the budget on this path. For example, two eligible units facing
        // three player units hold back, but they go if the army is maxed.
        return;
    }
    if (count > _budget)
    {
        // Units already on it first, then the nearest.
        for (int32_t k = 0; k < count; ++k)
        {
            const size_t i = static_cast<size_t>(_pick[static_cast<size_t>(k)]);
            const int64_t group = Attacks(*_mine[i], threat.Id) ? 0 : 1;
            // The shifted group outranks the distance as long as the squared distance stays below
            // 1 << KeyGroupShift. Keys are indexed by the unit's place in _mine, not by its place
            // in _pick. Sorting is needed only here, since otherwise every eligible unit goes.
            _key[i] = (group << KeyGroupShift) + _mine[i]->Position.DistanceSquared(threat.Position);
        }
        SortPickByKey(0, count);
        count = _budget;
    }
    _budget -= count;
    AttackGroupRange(sim, tick, 0, count, threat.Id);
}

void OpponentAi::TryLaunchRaid(Simulation& sim, int32_t tick)
{
    if (_raidTargetId != 0 || tick < _nextRaidTick)
    {
        return;
    }

    // The unwatched player Extractor nearest the own Core.
    const Entity* target = nullptr;
    int64_t targetSq = 0;
    for (const Entity* extractor : _playerExtractors)
    {
        if (PlayerUnitsNear(extractor->Position, RaidExposedRadiusMm) > 0)
        {
            continue;
        }
        const int64_t d = extractor->Position.DistanceSquared(_coreCentre);
        // The strict comparison keeps the first Extractor in scan order when two are equally far.
        if (target == nullptr || d < targetSq)
        {
            target = extractor;
            targetSq = d;
        }
    }
    if (target == nullptr)
    {
        return;
    }

    int32_t count = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        const Entity& u = *_mine[static_cast<size_t>(i)];
        if (_role[static_cast<size_t>(i)] == RoleArmy && u.Type == EntityType::Skimmer)
        {
            _pick[static_cast<size_t>(count++)] = i;
            _key[static_cast<size_t>(i)] = sim.DistanceSquaredTo(u.Position, *target);
        }
    }
    if (count < RaidMinSkimmers)
    {
        // Returning before any order is given leaves _raidTargetId at 0 and sets no cooldown, so
        // the next decision may try again.
        return;
    }
    SortPickByKey(0, count);
    count = std::min(count, RaidMaxSkimmers);
    AttackGroupRange(sim, tick, 0, count, target->Id);
    for (int32_t k = 0; k < count; ++k)
    {
        // The combined value no longer equals RoleArmy, so equality tests for free army units pass
        // these by for the rest of the decision. _pick must still hold the raiders in sorted order
        // at this point.
        _role[static_cast<size_t>(_pick[static_cast<size_t>(k)])] = RoleRaider | RoleTasked;
    }
    _raidTargetId = target->Id;
}

// =================================================================================================
// Home and the defender's upkeep
// =================================================================================================

void OpponentAi::Stage(Simulation& sim, int32_t tick)
{
    const int32_t count = PickRole(RoleArmy);
    MoveGroupRange(sim, tick, 0, count, _home, HomeToleranceMm, HomeToleranceMm);
}

void OpponentAi::Guard(Simulation& sim, int32_t tick)
{
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        if (_role[static_cast<size_t>(i)] != RoleDefender)
        {
            continue;
        }
        // A defender standing to fight is left to it.
        const Entity& u = *_mine[static_cast<size_t>(i)];
        // An idle unit with a current target is already fighting where it stands, and a move order
        // would pull it out of that fight.
        if (u.Order == OrderKind::Idle && u.CurrentTargetId != 0)
        {
            return;
        }
        LogicalPoint snapped;
        if (!sim.TrySnapReachable(_home, snapped))
        {
            return;
        }
        // Overwrites the shared pick buffer, which is harmless here because Guard is the last step
        // of Military to use it.
        _pick[0] = i;
        MoveGroupRange(sim, tick, 0, 1, snapped, GuardToleranceMm, GuardToleranceMm);
        return;
    }
}

} // namespace Duskvane
