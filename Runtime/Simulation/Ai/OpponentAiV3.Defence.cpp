// The v3 opponent's answer to an enemy unit near its base and the group orders every part of its
// military step gives through: move, attack and hold near the uplink, each one command for the
// members that need it.

#include "Simulation/Ai/OpponentAiV3.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Simulation.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Duskvane
{

namespace
{

constexpr size_t At(int32_t i) noexcept
{
    return static_cast<size_t>(i);
}

// Takes and multiplies 64-bit values: a distance of 50000 mm already squares to 2500000000, past
// the range of int32_t.
constexpr int64_t Squared(int64_t mm) noexcept
{
    return mm * mm;
}

constexpr int64_t DefendResponseRadiusSq = Squared(OpponentAiV3::DefendResponseRadiusMm);
// A commanded Move ending "below 6250001" of the hold point already goes there.
constexpr int64_t HoldMoveLimitSq = Squared(OpponentAiV3::MoveToleranceMm) + 1;
constexpr int64_t HoldRestToleranceSq = Squared(OpponentAiV3::UplinkHoldRestToleranceMm);

// Squared distance within a tolerance, ends included; a negative tolerance takes nothing in.
bool Within(int64_t distanceSq, int64_t toleranceMm) noexcept
{
    // The sign test has to come first, since squaring drops the sign: a tolerance of -1 would
    // otherwise become 1 and take in a unit standing on the point.
    return toleranceMm >= 0 && distanceSq <= toleranceMm * toleranceMm;
}

// A Move without a command id doesn't count as under way, so the group orders below still send
// such a unit a command of their own.
bool CommandedMove(const Entity& u) noexcept
{
    return u.Order == OrderKind::Move && u.OrderCommandId.has_value();
}

} // namespace

// =================================================================================================
// Response to a threat
// =================================================================================================

void OpponentAiV3::Respond(Simulation& sim, const Entity& threat)
{
    // Gathers the units that belong to no wave, have no task yet in this decision and stand within
    // the response radius of the threat. Their indices go into _pick in ascending order, and
    // AttackGroup then marks them tasked. With nobody in range the count stays 0 and no command is
    // made.
    int32_t count = 0;
    for (int32_t i = 0; i < _mineCount; ++i)
    {
        if (_mineWave[At(i)] == NoWave && !_tasked[At(i)] &&
            _mine[At(i)]->Position.DistanceSquared(threat.Position) <= DefendResponseRadiusSq)
        {
            _pick[At(count++)] = i;
        }
    }
    AttackGroup(sim, count, threat.Id);
}

// Searches two discs but ranks by the distance to `a` alone, even for a unit found only through
// `b`. A radiusB of 0 or less switches the second disc off. The strict comparison keeps the
// earlier unit of the list on a tie, and nullptr means neither disc holds an enemy.
const Entity* OpponentAiV3::NearestEnemyUnit(LogicalPoint a, int32_t radiusA, LogicalPoint b,
                                             int32_t radiusB) const noexcept
{
    const Entity* nearest = nullptr;
    int64_t nearestSq = 0;
    for (int32_t i = 0; i < _enemyCount; ++i)
    {
        const Entity* u = _enemies[At(i)];
        const int64_t d = u->Position.DistanceSquared(a);
        const bool inRange =
            Within(d, radiusA) || (radiusB > 0 && Within(u->Position.DistanceSquared(b), radiusB));
        if (inRange && (nearest == nullptr || d < nearestSq))
        {
            nearest = u;
            nearestSq = d;
        }
    }
    return nearest;
}

// =================================================================================================
// Group orders
// =================================================================================================

void OpponentAiV3::MoveGroup(Simulation& sim, int32_t count, LogicalPoint destination, int32_t toleranceMm,
                             int32_t restingToleranceMm)
{
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i = _pick[At(k)];
        const Entity& u = *_mine[At(i)];
        // Every pick becomes tasked, including those that need no new order, so that Respond
        // passes over a unit already on its way.
        _tasked[At(i)] = true;
        const bool going =
            CommandedMove(u) && Within(u.OrderDestination.DistanceSquared(destination), toleranceMm);
        // A negative resting tolerance makes no idle unit count as resting, so even one standing
        // on the destination is ordered.
        const bool resting =
            u.Order == OrderKind::Idle && Within(u.Position.DistanceSquared(destination), restingToleranceMm);
        // _join runs parallel to _pick by position k, whereas _tasked is indexed by the unit's
        // place in _mine.
        _join[At(k)] = !going && !resting;
    }
    const int32_t joining = CopyIds(count);
    if (joining > 0)
    {
        SubmitMove(sim, joining, destination);
    }
}

void OpponentAiV3::AttackGroup(Simulation& sim, int32_t count, int32_t targetId)
{
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i = _pick[At(k)];
        const Entity& u = *_mine[At(i)];
        _tasked[At(i)] = true;
        // A unit attacking another target is redirected; one already on this target is left out,
        // so repeated decisions don't reissue its order.
        _join[At(k)] = !(u.Order == OrderKind::Attack && u.OrderTargetId == targetId);
    }
    const int32_t joining = CopyIds(count);
    if (joining > 0)
    {
        SubmitAttack(sim, joining, targetId);
    }
}

void OpponentAiV3::HoldGroup(Simulation& sim, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i = _pick[At(k)];
        const Entity& u = *_mine[At(i)];
        _tasked[At(i)] = true;
        if (CommandedMove(u) && u.OrderDestination.DistanceSquared(_uplinkHold) < HoldMoveLimitSq)
        {
            _join[At(k)] = false;
            continue;
        }
        // An idle unit may stay only if it is close to the hold point and also outside the relay
        // disc, edge included. One resting inside the disc is sent to the hold point however near
        // it is.
        _join[At(k)] = u.Order != OrderKind::Idle ||
                       u.Position.DistanceSquared(_uplinkHold) > HoldRestToleranceSq ||
                       u.Position.DistanceSquared(_relay) <= _relayRadiusSq;
    }
    const int32_t joining = CopyIds(count);
    if (joining > 0)
    {
        SubmitMove(sim, joining, _uplinkHold);
    }
}

// Packs the ids of the joining picks to the front of _ids, in pick order, and returns how many
// there are. With picks 4, 7, 9 and joins true, false, true, it writes the ids of _mine[4] and
// _mine[9] and returns 2.
int32_t OpponentAiV3::CopyIds(int32_t count)
{
    int32_t joining = 0;
    for (int32_t k = 0; k < count && joining < ScanCapacity; ++k)
    {
        if (_join[At(k)])
        {
            _ids[At(joining++)] = _mine[At(_pick[At(k)])]->Id;
        }
    }
    return joining;
}

// Insertion sort in place over the first `count` picks. _key is indexed by _mine index, not by
// pick position, so it must be filled for every pick beforehand. Equal keys fall back to the lower
// id, which makes the result independent of the starting order: keys 9, 4, 4 with ids 12, 8, 3 end
// as ids 3, 8, 12.
void OpponentAiV3::SortPickByDistance(int32_t count)
{
    const auto before = [this](int32_t a, int32_t b)
    {
        const int64_t ka = _key[At(a)];
        const int64_t kb = _key[At(b)];
        return ka < kb || (ka == kb && _mine[At(a)]->Id < _mine[At(b)]->Id);
    };
    for (int32_t k = 1; k < count; ++k)
    {
        const int32_t moving = _pick[At(k)];
        int32_t j = k;
        while (j > 0 && before(moving, _pick[At(j - 1)]))
        {
            _pick[At(j)] = _pick[At(j - 1)];
            --j;
        }
        _pick[At(j)] = moving;
    }
}

int64_t OpponentAiV3::NearestOwnStructureSq(const Simulation& sim, LogicalPoint p) const noexcept
{
    // Without own structures this maximum is returned as it is, so a caller must not add to the
    // result before comparing it.
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (const Entity* s : _ownStructures)
    {
        nearest = std::min(nearest, sim.DistanceSquaredTo(p, *s));
    }
    return nearest;
}

} // namespace Duskvane
