// Relay play and the assault on the player's Core of the first-generation opponent, and the group
// orders and small measures that every military step shares.

#include "Simulation/Ai/OpponentAi.h"

#include "Contracts/Ruleset.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Determinism/IntMath.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Duskvane
{

namespace
{

// An army unit standing this near the relay counts toward starting an assault ("below
// 16000001").
constexpr int64_t AssaultGatherRadiusSq =
    static_cast<int64_t>(OpponentAi::AssaultGatherRadiusMm) * OpponentAi::AssaultGatherRadiusMm;
// How much the resting tolerance at the relay stays inside its radius.
constexpr int32_t RelayInsideMarginMm = 250;

// The untasked flag cleared: what a unit was given at the start of the decision.
constexpr uint8_t BaseRole(uint8_t role) noexcept
{
    // The operands of & are promoted to int, hence the cast back. UpdateAssault needs the flag
    // removed so that units already tasked in this decision still count as army.
    return static_cast<uint8_t>(role & ~OpponentAi::RoleTasked);
}

} // namespace

// =================================================================================================
// The assault
// =================================================================================================

void OpponentAi::UpdateAssault(int32_t tick)
{
    // Starting and keeping an assault follow different tests. A start needs the tick, the army
    // size and enough units gathered at the relay; a running assault needs only AssaultAbortGroup
    // units whose current order is to attack the Core, wherever they stand.
    if (_playerCore == nullptr)
    {
        _assaulting = false;
        return;
    }
    if (_assaulting)
    {
        const int32_t attackers = static_cast<int32_t>(std::count_if(
            _mine.begin(), _mine.end(), [&](const Entity* u) { return AttackingPlayerCore(*u); }));
        _assaulting = attackers >= AssaultAbortGroup;
        return;
    }
    if (tick < _assaultTick)
    {
        return;
    }
    int32_t army = 0;
    int32_t gathered = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        if (BaseRole(_role[static_cast<size_t>(i)]) != RoleArmy)
        {
            continue;
        }
        ++army;
        if (_mine[static_cast<size_t>(i)]->Position.DistanceSquared(_relay) <= AssaultGatherRadiusSq)
        {
            ++gathered;
        }
    }
    // The whole army must reach the needed size, but the gathered part is capped by the budget.
    // With 2 holders, a minimum group of 4 and a budget of 5, needed is 6: six army units must
    // exist, and five of them near the relay are enough.
    const int32_t needed = _relayHolders + _assaultMinGroup;
    if (army >= needed && gathered >= std::min(needed, _budget))
    {
        _assaulting = true;
    }
}

void OpponentAi::ContestOrAssault(Simulation& sim, int32_t tick, bool calm)
{
    // 1-2.
    const Entity* nearest = NearestEnemyToRelay(RelayWatchRadiusMm);
    _contestTarget = nearest != nullptr ? nearest->Id : 0;
    // With none of its own units inside the relay, the resting tolerance becomes the relay radius
    // less a margin. An idle unit standing just outside the radius then no longer passes as
    // resting and is ordered in.
    const int32_t restingMm = AnyUnitInsideRelay() ? RelayOrderToleranceMm : InsideRelayToleranceMm();

    // 3.
    if (_assaulting && _playerCore != nullptr)
    {
        Assault(sim, tick, restingMm);
        return;
    }

    // 4. Those already holding the relay first, then the nearest.
    const int32_t count = PickRole(RoleArmy);
    for (int32_t k = 0; k < count; ++k)
    {
        const size_t i = static_cast<size_t>(_pick[static_cast<size_t>(k)]);
        // The group sits in the high bits and the squared distance below it, so distance decides
        // only within a group. This holds while squared distances stay below 1 << KeyGroupShift.
        // Keys are stored by unit index, not by position in _pick, so sorting does not move them.
        const int64_t group = Contesting(*_mine[i], RelayOrderToleranceMm) ? 0 : 1;
        _key[i] = (group << KeyGroupShift) + _mine[i]->Position.DistanceSquared(_relay);
    }
    SortPickByKey(0, count);

    // 5-6. Without an alarm the army goes only when it is big enough (and, for a Standard
    // opponent, no weaker than the player's units at the relay).
    const bool ready =
        !calm || (count >= _minAttackArmy &&
                  (!_efficient || count >= PlayerUnitsNear(_relay, RelayWatchRadiusMm) || ArmyMaxed(sim)));
    // The nearest units up to the budget go to the relay and the rest go home. With 8 picked and a
    // budget of 5, five are sent, three return and the budget drops to 0. When not ready, sent
    // stays 0 and the whole pick goes home.
    int32_t sent = 0;
    if (ready)
    {
        sent = std::min(count, _budget);
        MoveGroupRange(sim, tick, 0, sent, _relay, RelayOrderToleranceMm, restingMm);
        _budget -= sent;
    }
    MoveGroupRange(sim, tick, sent, count - sent, _home, HomeToleranceMm, HomeToleranceMm);
}

// Splits the army into three consecutive ranges of _pick: relay holders, attackers, and a
// remainder that is sent home. The caller must have checked that _playerCore is not null, because
// its id is read here without a test.
void OpponentAi::Assault(Simulation& sim, int32_t tick, int32_t restingToleranceMm)
{
    // 1. Relay holders first, then the rest, then those already at the Core.
    const int32_t count = PickRole(RoleArmy);
    for (int32_t k = 0; k < count; ++k)
    {
        const size_t i = static_cast<size_t>(_pick[static_cast<size_t>(k)]);
        const Entity& u = *_mine[i];
        // Units already attacking the Core sort last, so they are taken off it to hold the relay
        // only when the others do not suffice.
        const int64_t group = Contesting(u, RelayOrderToleranceMm) ? 0 : (AttackingPlayerCore(u) ? 2 : 1);
        _key[i] = (group << KeyGroupShift) + u.Position.DistanceSquared(_relay);
    }
    SortPickByKey(0, count);

    // 2. Holders, then attackers (those already at the Core first), both within the budget.
    const int32_t holders = std::max(0, std::min({_relayHolders, count, _budget}));
    // Only the slots behind the holders get new keys and are sorted again, so the holders just
    // chosen keep their places.
    for (int32_t k = holders; k < count; ++k)
    {
        const size_t i = static_cast<size_t>(_pick[static_cast<size_t>(k)]);
        const Entity& u = *_mine[i];
        const int64_t group = AttackingPlayerCore(u) ? 0 : 1;
        _key[i] = (group << KeyGroupShift) + u.Position.DistanceSquared(_relay);
    }
    SortPickByKey(holders, count - holders);
    // Holders are served from the budget first. With 9 units, 3 holders wanted and a budget of 7,
    // there are 3 holders, min(6, 4) = 4 attackers and 2 units sent home.
    const int32_t attackers = std::max(0, std::min(count - holders, _budget - holders));
    _budget -= holders + attackers;

    // 3.
    const Entity* intruder = NearestEnemyToRelay(_relayRadiusMm + AssaultClearMarginMm);
    if (intruder != nullptr)
    {
        AttackGroupRange(sim, tick, 0, holders, intruder->Id);
    }
    else
    {
        MoveGroupRange(sim, tick, 0, holders, _relay, RelayOrderToleranceMm, restingToleranceMm);
    }
    AttackGroupRange(sim, tick, holders, attackers, _playerCore->Id);
    MoveGroupRange(sim, tick, holders + attackers, count - holders - attackers, _home, HomeToleranceMm,
                   HomeToleranceMm);
    // Replaces the relay enemy that ContestOrAssault stored before calling this.
    _contestTarget = _playerCore->Id;
}

// =================================================================================================
// Group orders
// =================================================================================================

void OpponentAi::MoveGroupRange(Simulation& sim, int32_t tick, int32_t first, int32_t count,
                                LogicalPoint destination, int32_t toleranceMm, int32_t restingToleranceMm)
{
    // first and count address slots of _pick as the last PickRole and sort left them. At most one
    // command is submitted, and none when every unit already complies.
    int32_t joining = 0;
    for (int32_t k = first; k < first + count; ++k)
    {
        const size_t i = static_cast<size_t>(_pick[static_cast<size_t>(k)]);
        // Set even for units that need no new order, so that a later PickRole for the plain role
        // passes over them.
        _role[i] = static_cast<uint8_t>(_role[i] | RoleTasked);
        const Entity& u = *_mine[i];
        // A Move without a command id does not count as going there, so such a unit is ordered
        // again.
        const bool goingThere = u.Order == OrderKind::Move && u.OrderCommandId.has_value() &&
                                Within(u.OrderDestination.DistanceSquared(destination), toleranceMm);
        const bool restingThere =
            u.Order == OrderKind::Idle && Within(u.Position.DistanceSquared(destination), restingToleranceMm);
        // Units beyond MaxIdsPerCommand keep their present order, though they are already marked
        // as tasked.
        if (goingThere || restingThere || joining >= MaxIdsPerCommand)
        {
            continue;
        }
        _ids[static_cast<size_t>(joining++)] = u.Id;
    }
    if (joining > 0)
    {
        SubmitMove(sim, tick, std::span<const int32_t>(_ids.data(), static_cast<size_t>(joining)),
                   destination);
    }
}

void OpponentAi::AttackGroupRange(Simulation& sim, int32_t tick, int32_t first, int32_t count,
                                  int32_t targetId)
{
    int32_t joining = 0;
    for (int32_t k = first; k < first + count; ++k)
    {
        const size_t i = static_cast<size_t>(_pick[static_cast<size_t>(k)]);
        _role[i] = static_cast<uint8_t>(_role[i] | RoleTasked);
        const Entity& u = *_mine[i];
        // An attack on another target does not count, so that unit is redirected to targetId.
        const bool attacking = u.Order == OrderKind::Attack && u.OrderTargetId == targetId;
        if (attacking || joining >= MaxIdsPerCommand)
        {
            continue;
        }
        _ids[static_cast<size_t>(joining++)] = u.Id;
    }
    if (joining > 0)
    {
        SubmitAttack(sim, tick, std::span<const int32_t>(_ids.data(), static_cast<size_t>(joining)),
                     targetId);
    }
}

int32_t OpponentAi::PickRole(uint8_t role)
{
    int32_t count = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        // Compares the whole byte, flag included, so asking for RoleArmy finds only untasked army
        // units. Each call overwrites the previous pick.
        if (_role[static_cast<size_t>(i)] == role)
        {
            _pick[static_cast<size_t>(count++)] = i;
        }
    }
    return count;
}

void OpponentAi::SortPickByKey(int32_t first, int32_t count)
{
    const auto before = [this](int32_t a, int32_t b)
    {
        const int64_t ka = _key[static_cast<size_t>(a)];
        const int64_t kb = _key[static_cast<size_t>(b)];
        // Equal keys are settled by the lower id, so the result does not depend on the order in
        // which the units were picked.
        return ka < kb || (ka == kb && _mine[static_cast<size_t>(a)]->Id < _mine[static_cast<size_t>(b)]->Id);
    };
    // Insertion sort in place, confined to the given slots. Keys 5, 3, 4 become 3, 5, 4 and then
    // 3, 4, 5.
    for (int32_t k = first + 1; k < first + count; ++k)
    {
        const int32_t moving = _pick[static_cast<size_t>(k)];
        int32_t j = k;
        while (j > first && before(moving, _pick[static_cast<size_t>(j - 1)]))
        {
            _pick[static_cast<size_t>(j)] = _pick[static_cast<size_t>(j - 1)];
            --j;
        }
        _pick[static_cast<size_t>(j)] = moving;
    }
}

// =================================================================================================
// Small helpers
// =================================================================================================

int32_t OpponentAi::PlayerUnitsNear(LogicalPoint p, int32_t radiusMm) const noexcept
{
    // Widened before multiplying, since a 32-bit square overflows from a radius of 46341 mm on. A
    // unit exactly on the radius counts.
    const int64_t radiusSq = static_cast<int64_t>(radiusMm) * radiusMm;
    return static_cast<int32_t>(std::count_if(_enemies.begin(), _enemies.end(),
                                              [&](const Entity* u)
                                              { return u->Position.DistanceSquared(p) <= radiusSq; }));
}

bool OpponentAi::ArmyMaxed(const Simulation& sim) const
{
    return sim.GetUnitSlotsUsed(Side::Opponent) >= _rules->UnitCapPerSide();
}

const Entity* OpponentAi::NearestEnemyToRelay(int32_t radiusMm) const noexcept
{
    const int64_t radiusSq = static_cast<int64_t>(radiusMm) * radiusMm;
    const Entity* nearest = nullptr;
    int64_t nearestSq = 0;
    for (const Entity* u : _enemies)
    {
        const int64_t d = u->Position.DistanceSquared(_relay);
        // The strict comparison keeps the earlier entry of _enemies when two are equally near. The
        // result is null when nobody is within the radius.
        if (d <= radiusSq && (nearest == nullptr || d < nearestSq))
        {
            nearest = u;
            nearestSq = d;
        }
    }
    return nearest;
}

bool OpponentAi::AnyUnitInsideRelay() const noexcept
{
    return std::any_of(_mine.begin(), _mine.end(),
                       [&](const Entity* u)
                       { return u->Position.DistanceSquared(_relay) <= _relayRadiusSq; });
}

int32_t OpponentAi::InsideRelayToleranceMm() const noexcept
{
    // A squared radius of 36000000 gives 6000 - 250 = 5750 mm. A radius below the margin gives a
    // negative tolerance, which Within answers with false.
    return static_cast<int32_t>(IntMath::Sqrt(_relayRadiusSq)) - RelayInsideMarginMm;
}

bool OpponentAi::Contesting(const Entity& unit, int32_t toleranceMm) const noexcept
{
    // A moving unit is judged by its destination, an idle one by where it stands. Under any other
    // order it is not contesting, even on the relay itself.
    if (unit.Order == OrderKind::Move)
    {
        return unit.OrderCommandId.has_value() &&
               Within(unit.OrderDestination.DistanceSquared(_relay), toleranceMm);
    }
    return unit.Order == OrderKind::Idle && Within(unit.Position.DistanceSquared(_relay), toleranceMm);
}

bool OpponentAi::AttackingPlayerCore(const Entity& unit) const noexcept
{
    return _playerCore != nullptr && unit.Order == OrderKind::Attack && unit.OrderTargetId == _playerCore->Id;
}

int64_t OpponentAi::NearestOwnStructureSq(const Simulation& sim, LogicalPoint p) const noexcept
{
    // Without own structures the maximum is returned, so the point counts as far from all of them.
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (const Entity* s : _ownStructures)
    {
        nearest = std::min(nearest, sim.DistanceSquaredTo(p, *s));
    }
    return nearest;
}

bool OpponentAi::Within(int64_t distanceSq, int64_t toleranceMm) noexcept
{
    // The sign is tested first because squaring would lose it: -100 would otherwise act like 100.
    return toleranceMm >= 0 && distanceSq <= toleranceMm * toleranceMm;
}

} // namespace Duskvane
