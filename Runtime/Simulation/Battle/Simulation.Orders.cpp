// Unit orders, formation slots and the path requests behind them: how an order is set and
// cleared, how a move spreads a group over slots around its goal, how path wishes are queued and
// served within a per-tick budget, how a unit reuses a companion's path, and how footprint
// changes invalidate paths.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"
#include "Simulation/Determinism/IntMath.h"
#include "Simulation/Determinism/StateHasher.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>

namespace Duskvane
{

namespace
{

struct FormationTable
{
    std::array<int32_t, Simulation::FormationOffsetCount> X{};
    std::array<int32_t, Simulation::FormationOffsetCount> Z{};
};

// The slot offsets nearest first. Equal lengths never share an angle, so the cell-order key only
// makes the order total.
FormationTable BuildFormationTable()
{
    struct Offset
    {
        int32_t Dx;
        int32_t Dz;
        int32_t LengthSq;
        int32_t Angle;
        int32_t Key;
    };
    constexpr int32_t r = Simulation::FormationRadiusSlots;
    constexpr int32_t side = 2 * r + 1;
    std::array<Offset, Simulation::FormationOffsetCount> offsets{};
    size_t n = 0;
    for (int32_t dz = -r; dz <= r; ++dz)
    {
        for (int32_t dx = -r; dx <= r; ++dx)
        {
            offsets[n++] =
                Offset{dx, dz, dx * dx + dz * dz, IntMath::Atan2MilliRad(dz, dx), (dz + r) * side + (dx + r)};
        }
    }
    std::sort(offsets.begin(), offsets.end(),
              [](const Offset& a, const Offset& b)
              {
                  if (a.LengthSq != b.LengthSq)
                  {
                      return a.LengthSq < b.LengthSq;
                  }
                  if (a.Angle != b.Angle)
                  {
                      return a.Angle < b.Angle;
                  }
                  return a.Key < b.Key;
              });
    FormationTable table;
    for (size_t k = 0; k < offsets.size(); ++k)
    {
        table.X[k] = offsets[k].Dx;
        table.Z[k] = offsets[k].Dz;
    }
    return table;
}

const FormationTable& Formation()
{
    static const FormationTable table = BuildFormationTable();
    return table;
}

bool IsMoveOrAttack(OrderKind kind) noexcept
{
    return kind == OrderKind::Move || kind == OrderKind::Attack;
}

} // namespace

const std::array<int32_t, Simulation::FormationOffsetCount> Simulation::FormationOffsetX = Formation().X;
const std::array<int32_t, Simulation::FormationOffsetCount> Simulation::FormationOffsetZ = Formation().Z;

// =================================================================================================
// Orders
// =================================================================================================

void Simulation::SetOrder(Entity& e, std::optional<std::string_view> commandId, OrderKind kind,
                          LogicalPoint destination, int32_t targetId)
{
    e.Order = kind;
    if (commandId.has_value())
    {
        // Reuses the string's room when the unit had an id before.
        if (e.OrderCommandId.has_value())
        {
            e.OrderCommandId->assign(*commandId);
        }
        else
        {
            e.OrderCommandId.emplace(*commandId);
        }
    }
    else
    {
        e.OrderCommandId.reset();
    }
    e.OrderCommandHash = StateHasher::HashString(commandId);
    e.OrderDestination = destination;
    e.OrderTargetId = targetId;
    e.PathCount = 0;
    e.PathIndex = 0;
    e.RepathCount = 0;
    e.ResetPathTracking();
    RequestPath(e);
}

void Simulation::SetIdle(Entity& e)
{
    // PathPending stays: a queued request of an idle unit is dropped when it is served.
    e.Order = OrderKind::Idle;
    e.OrderCommandId.reset();
    e.OrderCommandHash = 0;
    e.OrderDestination = LogicalPoint{};
    e.OrderTargetId = 0;
    e.PathCount = 0;
    e.PathIndex = 0;
    e.RepathCount = 0;
    e.ResetPathTracking();
}

// =================================================================================================
// Formations and snapping
// =================================================================================================

void Simulation::AssignFormation(int32_t count, LogicalPoint goal, int32_t goalComponent,
                                 std::optional<std::string_view> commandId, OrderKind kind, int32_t targetId)
{
    // A command never carries more units than the scratch arrays hold.
    count =
        IntMath::Clamp(count, 0, static_cast<int32_t>(std::min(_commandUnits.size(), _slotScratch.size())));

    // 1. Slots on walkable cells of the goal's region, nearest offsets first; exact points.
    const FormationTable& formation = Formation();
    int32_t filled = 0;
    for (int32_t k = 0; k < FormationOffsetCount && filled < count; ++k)
    {
        const int64_t x =
            static_cast<int64_t>(goal.X) + static_cast<int64_t>(FormationSpacingMm) * formation.X[k];
        const int64_t z =
            static_cast<int64_t>(goal.Z) + static_cast<int64_t>(FormationSpacingMm) * formation.Z[k];
        if (x < 0 || x >= _grid.WidthMm() || z < 0 || z >= _grid.DepthMm())
        {
            continue;
        }
        const LogicalPoint slot(static_cast<int32_t>(x), static_cast<int32_t>(z));
        const int32_t cell = _grid.CellIndexOf(slot);
        if (!_grid.IsWalkable(cell) || _grid.ComponentOf(cell) != goalComponent)
        {
            continue;
        }
        _slotScratch[static_cast<size_t>(filled++)] = slot;
    }
    // 2. Too few slots: the rest share the goal.
    for (int32_t k = filled; k < count; ++k)
    {
        _slotScratch[static_cast<size_t>(k)] = goal;
    }

    // 3. The unit nearest the goal first; equal distances by the lower id.
    std::sort(_commandUnits.begin(), _commandUnits.begin() + count,
              [goal](const Entity* a, const Entity* b)
              {
                  const int64_t da = a->Position.DistanceSquared(goal);
                  const int64_t db = b->Position.DistanceSquared(goal);
                  if (da != db)
                  {
                      return da < db;
                  }
                  return a->Id < b->Id;
              });

    // 4. Unit j takes slot j.
    for (int32_t j = 0; j < count; ++j)
    {
        SetOrder(*_commandUnits[static_cast<size_t>(j)], commandId, kind,
                 _slotScratch[static_cast<size_t>(j)], targetId);
    }
}

bool Simulation::TrySnapToWalkable(LogicalPoint p, LogicalPoint& snapped) const
{
    snapped = LogicalPoint{};
    if (!_grid.InMap(p.X, p.Z))
    {
        return false;
    }
    const int32_t own = _grid.CellIndexOf(p);
    if (_grid.IsWalkable(own))
    {
        snapped = p;
        return true;
    }

    // The nearest walkable cell centre within the snap radius; scanning rows then columns
    // ascending visits cells in index order, so a strict comparison keeps the lower index on ties.
    const int32_t reach = SnapRadiusMm / _grid.CellMm() + 1;
    const int64_t limitSq = static_cast<int64_t>(SnapRadiusMm) * SnapRadiusMm;
    const int32_t cx = _grid.CellX(own);
    const int32_t cz = _grid.CellZ(own);
    int32_t best = -1;
    int64_t bestSq = 0;
    for (int32_t z = cz - reach; z <= cz + reach; ++z)
    {
        for (int32_t x = cx - reach; x <= cx + reach; ++x)
        {
            if (!_grid.InGrid(x, z))
            {
                continue;
            }
            const int32_t cell = _grid.IndexOf(x, z);
            if (!_grid.IsWalkable(cell))
            {
                continue;
            }
            const int64_t d = p.DistanceSquared(_grid.CellCenter(cell));
            if (d > limitSq || (best >= 0 && d >= bestSq))
            {
                continue;
            }
            best = cell;
            bestSq = d;
        }
    }
    if (best < 0)
    {
        return false;
    }
    snapped = _grid.CellCenter(best);
    return true;
}

// =================================================================================================
// Path requests
// =================================================================================================

void Simulation::RequestPath(Entity& e)
{
    if (e.PathPending)
    {
        return;
    }
    e.PathPending = true;
    const int32_t length = static_cast<int32_t>(_pathQueue.size());
    if (_pathQueueCount == length)
    {
        // Full: double the ring, keeping the waiting ids in their order from the head.
        std::vector<int32_t> grown(static_cast<size_t>(length > 0 ? length * 2 : 64), 0);
        for (int32_t i = 0; i < _pathQueueCount; ++i)
        {
            grown[static_cast<size_t>(i)] = _pathQueue[static_cast<size_t>((_pathQueueHead + i) % length)];
        }
        _pathQueue.swap(grown);
        _pathQueueHead = 0;
    }
    const int32_t size = static_cast<int32_t>(_pathQueue.size());
    _pathQueue[static_cast<size_t>((_pathQueueHead + _pathQueueCount) % size)] = e.Id;
    ++_pathQueueCount;
}

int32_t Simulation::PopPathRequest() noexcept
{
    assert(_pathQueueCount > 0);
    const int32_t id = _pathQueue[static_cast<size_t>(_pathQueueHead)];
    _pathQueueHead = (_pathQueueHead + 1) % static_cast<int32_t>(_pathQueue.size());
    --_pathQueueCount;
    return id;
}

Entity* Simulation::TakePathRequest()
{
    Entity* e = EntityById(PopPathRequest());
    if (e == nullptr)
    {
        return nullptr;
    }
    e->PathPending = false;
    return e->Order == OrderKind::Idle ? nullptr : e;
}

void Simulation::ProcessPathRequests()
{
    _fullPlansThisTick = 0;
    _groupJoinsThisTick = 0;
    _localJoinsThisTick = 0;

    const int32_t budget = _rules->PathNodeBudgetPerTick();
    if (budget <= 0)
    {
        // A fixed number of searches per tick; dropped entries do not count.
        int32_t computed = 0;
        while (computed < MaxPathRequestsPerTick && _pathQueueCount > 0)
        {
            Entity* e = TakePathRequest();
            if (e == nullptr)
            {
                continue;
            }
            ComputePath(*e);
            ++computed;
        }
        return;
    }

    // Budgeted: at least one request is served, and the one that crosses the budget completes.
    int32_t served = 0;
    int64_t nodes = 0;
    int64_t cost = 0;
    while (_pathQueueCount > 0)
    {
        if (served > 0 && cost >= budget)
        {
            break;
        }
        Entity* e = TakePathRequest();
        if (e == nullptr)
        {
            continue;
        }
        ++served;
        const int32_t spent = ComputePath(*e);
        nodes += spent;
        cost += static_cast<int64_t>(spent) + PathRequestBaseCost;
    }
    _pathNodesLastTick = static_cast<int32_t>(nodes);
    _pathRequestsServedLastTick = served;
    _fullPlansLastTick = _fullPlansThisTick;
    _groupJoinsLastTick = _groupJoinsThisTick;
    _localJoinsLastTick = _localJoinsThisTick;
    _pathNodesTotal += nodes;
}

int32_t Simulation::ComputePath(Entity& e)
{
    // 1-2. Orders aimed at an entity first decide where to walk.
    if (e.Order == OrderKind::Build || e.Order == OrderKind::Repair)
    {
        if (!PrepareBuilderPath(e))
        {
            return 0;
        }
    }
    else if (e.Order == OrderKind::Attack)
    {
        const Entity* target = EntityById(e.OrderTargetId);
        if (target == nullptr)
        {
            SetIdle(e);
            return 0;
        }
        e.OrderDestination = target->Position;
        if (CanEngage(e, *target))
        {
            e.PathCount = 0;
            e.PathIndex = 0;
            e.ResetPathTracking();
            return 0;
        }
    }

    // 3-4. A goal on walkable ground in the unit's own region.
    LogicalPoint goal;
    if (!TrySnapToWalkable(e.OrderDestination, goal))
    {
        SetIdle(e);
        return 0;
    }
    const int32_t region = _grid.ComponentOf(_grid.CellIndexOf(e.Position));
    if (region != -1 && region != _grid.ComponentOf(_grid.CellIndexOf(goal)))
    {
        SetIdle(e);
        return 0;
    }

    // 5. Ride along a companion's path when the rule set shares them.
    int32_t nodes = 0;
    if (_rules->SharedGroupPaths() && TryJoinGroupPath(e, goal, nodes))
    {
        FinishPath(e, goal);
        return nodes;
    }

    // 6. A full plan.
    const int32_t count = _planner.Plan(e.Position, goal, std::numeric_limits<int32_t>::max());
    ++_fullPlansThisTick;
    ++_fullPlansTotal;
    nodes += _planner.Pathfinder().LastExpanded();
    if (count < 0)
    {
        SetIdle(e);
        return nodes;
    }
    e.EnsurePathCapacity(count);
    for (int32_t i = 0; i < count; ++i)
    {
        e.Path[static_cast<size_t>(i)] = _planner.GetWaypoint(i);
    }
    e.PathCount = count;
    FinishPath(e, goal);
    return nodes;
}

const Entity* Simulation::FindPathMate(const Entity& e) const
{
    if (!e.OrderCommandId.has_value())
    {
        return nullptr;
    }
    const int32_t version = _grid.Version();
    const Entity* best = nullptr;
    int64_t bestSq = 0;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& other = *entity;
        if (&other == &e || !other.IsUnit || other.Side != e.Side || other.Order != e.Order ||
            other.PathPending || other.RemainingWaypoints() <= 0 || other.PathNavVersion != version ||
            other.OrderCommandHash != e.OrderCommandHash || !other.OrderCommandId.has_value() ||
            *other.OrderCommandId != *e.OrderCommandId)
        {
            continue;
        }
        if (e.Order == OrderKind::Attack && other.OrderTargetId != e.OrderTargetId)
        {
            continue;
        }
        const int64_t d = e.Position.DistanceSquared(other.Position);
        if (best == nullptr || d < bestSq)
        {
            best = &other;
            bestSq = d;
        }
    }
    return best;
}

bool Simulation::TryJoinGroupPath(Entity& e, LogicalPoint goal, int32_t& nodes)
{
    if (!IsMoveOrAttack(e.Order))
    {
        return false;
    }
    const Entity* mate = FindPathMate(e);
    if (mate == nullptr)
    {
        return false;
    }

    // 2-3. Nothing to share when the goal is here or in plain sight.
    if (e.Position == goal)
    {
        e.PathCount = 0;
        ++_groupJoinsThisTick;
        ++_groupJoinsTotal;
        return true;
    }
    if (_grid.IsSegmentClear(e.Position, goal))
    {
        e.EnsurePathCapacity(1);
        e.Path[0] = goal;
        e.PathCount = 1;
        ++_groupJoinsThisTick;
        ++_groupJoinsTotal;
        return true;
    }

    // 4. The farthest of the mate's remaining waypoints in sight, or a short plan to its next one.
    const std::vector<LogicalPoint>& matePath = mate->Path;
    int32_t start = -1;
    for (int32_t k = mate->PathCount - 1; k >= mate->PathIndex; --k)
    {
        if (_grid.IsSegmentClear(e.Position, matePath[static_cast<size_t>(k)]))
        {
            start = k;
            break;
        }
    }
    bool local = false;
    int32_t prefix = 0;
    if (start < 0)
    {
        const int32_t planned = _planner.Plan(e.Position, matePath[static_cast<size_t>(mate->PathIndex)],
                                              _rules->GroupJoinNodeCap());
        nodes += _planner.Pathfinder().LastExpanded();
        if (planned <= 0)
        {
            return false;
        }
        // Its last waypoint is the mate's next waypoint itself.
        local = true;
        prefix = planned - 1;
        start = mate->PathIndex;
    }

    // 5. The first waypoint from there on that sees the goal.
    int32_t end = -1;
    for (int32_t k = start; k < mate->PathCount; ++k)
    {
        if (_grid.IsSegmentClear(matePath[static_cast<size_t>(k)], goal))
        {
            end = k;
            break;
        }
    }
    if (end < 0)
    {
        return false;
    }

    // 6. Prefix, the shared stretch, then the goal. The length is known before the path array is
    // sized, because sizing it discards what it held.
    const bool endsOnGoal = matePath[static_cast<size_t>(end)] == goal;
    const int32_t total = prefix + (end - start + 1) + (endsOnGoal ? 0 : 1);
    e.EnsurePathCapacity(total);
    int32_t n = 0;
    for (int32_t i = 0; i < prefix; ++i)
    {
        e.Path[static_cast<size_t>(n++)] = _planner.GetWaypoint(i);
    }
    for (int32_t k = start; k <= end; ++k)
    {
        e.Path[static_cast<size_t>(n++)] = matePath[static_cast<size_t>(k)];
    }
    if (!endsOnGoal)
    {
        e.Path[static_cast<size_t>(n++)] = goal;
    }
    e.PathCount = n;

    // 7.
    ++_groupJoinsThisTick;
    ++_groupJoinsTotal;
    if (local)
    {
        ++_localJoinsThisTick;
        ++_localJoinsTotal;
    }
    return true;
}

void Simulation::FinishPath(Entity& e, LogicalPoint goal)
{
    e.PathIndex = 0;
    e.PathNavVersion = _grid.Version();
    e.ResetPathTracking();
    if (e.Order == OrderKind::Move)
    {
        e.OrderDestination = goal;
    }
}

// =================================================================================================
// Footprint reactions
// =================================================================================================

void Simulation::OnFootprintReleased()
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        if (entity->IsUnit && entity->IsFollowingPath())
        {
            RequestPath(*entity);
        }
    }
}

void Simulation::RevalidatePaths()
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (!e.IsUnit || !e.IsFollowingPath())
        {
            continue;
        }
        if (RemainingPathClear(e))
        {
            e.PathNavVersion = _grid.Version();
        }
        else
        {
            RequestPath(e);
        }
    }
}

bool Simulation::RemainingPathClear(const Entity& e) const
{
    if (e.RemainingWaypoints() <= 0)
    {
        return true;
    }
    if (!_grid.IsSegmentClear(e.Position, e.Path[static_cast<size_t>(e.PathIndex)]))
    {
        return false;
    }
    for (int32_t k = e.PathIndex; k + 1 < e.PathCount; ++k)
    {
        if (!_grid.IsSegmentClear(e.Path[static_cast<size_t>(k)], e.Path[static_cast<size_t>(k + 1)]))
        {
            return false;
        }
    }
    return true;
}

} // namespace Duskvane
