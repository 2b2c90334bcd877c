// The stepping half of movement: once per tick every unit with an order walks its waypoints in
// whole millimetres, attackers stop once they can fire, overlapping units push each other apart,
// and a watchdog re-plans or gives up on units that make no progress.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Ruleset.h"
#include "Simulation/Determinism/IntMath.h"

#include <algorithm>
#include <cstddef>

namespace Duskvane
{

namespace
{

int32_t ClampAxis(int64_t v, int32_t extent) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, static_cast<int64_t>(extent) - 1));
}

} // namespace

// =================================================================================================
// The movement phase
// =================================================================================================

void Simulation::UpdateMovement(int32_t t)
{
    // 1. Requests made last tick are served first.
    ProcessPathRequests();

    // 2. Every unit in entity order; nothing is added or removed during the phase.
    for (size_t i = 0; i < _entities.size(); ++i)
    {
        Entity& e = *_entities[i];
        if (!e.IsUnit)
        {
            continue;
        }
        if (e.Order == OrderKind::Build || e.Order == OrderKind::Repair)
        {
            if (!UpdateBuilderOrder(e, t))
            {
                continue;
            }
        }
        if (e.Order == OrderKind::Idle)
        {
            continue;
        }
        if (e.Order == OrderKind::Attack)
        {
            const Entity* target = EntityById(e.OrderTargetId);
            if (target == nullptr)
            {
                SetIdle(e);
                continue;
            }
            if (CanEngage(e, *target))
            {
                e.PathCount = 0;
                e.PathIndex = 0;
                e.ResetPathTracking();
                e.Facing = FacingToward(e.Position, target->Position);
                continue;
            }
            if (t >= e.NextRetargetTick)
            {
                e.NextRetargetTick = t + RetargetPeriodTicks;
                const int64_t limitSq = static_cast<int64_t>(RetargetDistanceMm) * RetargetDistanceMm;
                if (e.RemainingWaypoints() <= 0 ||
                    target->Position.DistanceSquared(e.OrderDestination) > limitSq)
                {
                    RequestPath(e);
                }
            }
        }
        if (e.RemainingWaypoints() > 0)
        {
            // A path planned on another footprint layout is still walked until the new one comes.
            if (e.PathNavVersion != _grid.Version())
            {
                RequestPath(e);
            }
            MoveAlongPath(e);
        }
        if (e.Order == OrderKind::Move && !e.PathPending && e.RemainingWaypoints() <= 0)
        {
            CompleteMove(e, t);
        }
    }

    // 3.
    ApplySeparation();
    UpdateProgressWatchdog();
}

// =================================================================================================
// Walking
// =================================================================================================

void Simulation::MoveAlongPath(Entity& e)
{
    int64_t budget = e.SpeedMmPerTick;
    if (budget <= 0)
    {
        return;
    }
    LogicalPoint cur = e.Position;
    while (e.PathIndex < e.PathCount)
    {
        // Anything else that moved the unit re-anchors the leg.
        if (e.LegPathIndex != e.PathIndex || e.LegPosition != cur)
        {
            e.BeginLeg(cur);
        }
        const LogicalPoint waypoint = e.Path[static_cast<size_t>(e.PathIndex)];
        const int64_t dx = static_cast<int64_t>(waypoint.X) - e.LegAnchor.X;
        const int64_t dz = static_cast<int64_t>(waypoint.Z) - e.LegAnchor.Z;
        const int64_t length = IntMath::LengthCeiling(dx, dz);
        const int64_t remaining = length - e.LegTravelledMm;
        if (remaining <= 0)
        {
            ++e.PathIndex;
            continue;
        }

        const int64_t travel = static_cast<int64_t>(e.LegTravelledMm) + budget;
        const bool beyond = remaining > budget;
        const LogicalPoint next = beyond ? LogicalPoint(LegAxis(e.LegAnchor.X, dx, travel, length),
                                                        LegAxis(e.LegAnchor.Z, dz, travel, length))
                                         : waypoint;
        e.Facing = IntMath::Atan2MilliRad(dz, dx);

        if (!CanStep(cur, next))
        {
            // Slide along whichever axis is free. The leg stays stale, so the walk ends here and
            // the next tick starts a new leg from wherever the unit stands.
            const LogicalPoint alongX(next.X, cur.Z);
            const LogicalPoint alongZ(cur.X, next.Z);
            if (alongX != cur && CanStep(cur, alongX))
            {
                cur = alongX;
            }
            else if (alongZ != cur && CanStep(cur, alongZ))
            {
                cur = alongZ;
            }
            break;
        }

        e.LegPosition = next;
        cur = next;
        if (beyond)
        {
            e.LegTravelledMm = static_cast<int32_t>(travel);
            break;
        }
        // Reached: what is left of the budget carries on towards the following waypoint.
        budget -= remaining;
        ++e.PathIndex;
        if (budget < 1)
        {
            break;
        }
    }
    e.Position = cur;
}

int32_t Simulation::LegAxis(int32_t anchor, int64_t delta, int64_t travel, int64_t length) const noexcept
{
    const int64_t product = delta * travel;
    int64_t q = product / length;
    // Truncation moves a point on a leg heading towards -X or -Z up onto the next cell's low edge,
    // which belongs to that next cell; keep it in the cell the exact point lies in.
    if (product < 0 && product % length != 0 && (static_cast<int64_t>(anchor) + q) % _grid.CellMm() == 0)
    {
        q -= 1;
    }
    return static_cast<int32_t>(static_cast<int64_t>(anchor) + q);
}

bool Simulation::CanStep(LogicalPoint from, LogicalPoint to) const
{
    if (!_grid.InMap(to.X, to.Z) || !_grid.IsWalkable(_grid.CellIndexOf(to)))
    {
        return false;
    }
    // A unit standing in a blocked cell (a footprint that rose under it) may always step out.
    if (!_grid.IsWalkable(_grid.CellIndexOf(from)))
    {
        return true;
    }
    return _grid.IsSegmentClear(from, to);
}

bool Simulation::CanEngage(const Entity& e, const Entity& target) const
{
    // Combat's own range test (high ground included), so an attacker stops where it can fire.
    return InAttackRange(e, target) &&
           (FiresIndirect(e) || _grid.IsLineOfFireClear(e.Position, target.Position));
}

void Simulation::CompleteMove(Entity& e, int32_t t)
{
    SimEvent& completed = Emit(SimEventType::OrderCompleted, t);
    completed.CommandId = e.OrderCommandId;
    completed.EntityId = e.Id;
    completed.EntityType = e.Type;
    completed.Side = e.Side;
    completed.Position = e.Position;
    SetIdle(e);
}

// =================================================================================================
// Separation
// =================================================================================================

void Simulation::ApplySeparation()
{
    // 1.
    _unitScratch.clear();
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        if (entity->IsUnit)
        {
            _unitScratch.push_back(entity.get());
        }
    }
    const size_t n = _unitScratch.size();
    if (n < 2)
    {
        return;
    }
    if (_pushX.size() < n)
    {
        _pushX.assign(n * 2, 0);
        _pushZ.assign(n * 2, 0);
    }
    std::fill_n(_pushX.begin(), n, 0);
    std::fill_n(_pushZ.begin(), n, 0);

    // 2. Every overlapping pair shares its overlap; a unit on its way is not held up by one that
    // stands still.
    bool overlapped = false;
    for (size_t i = 0; i < n; ++i)
    {
        const Entity& a = *_unitScratch[i];
        for (size_t j = i + 1; j < n; ++j)
        {
            const Entity& b = *_unitScratch[j];
            const int64_t dx = static_cast<int64_t>(b.Position.X) - a.Position.X;
            const int64_t dz = static_cast<int64_t>(b.Position.Z) - a.Position.Z;
            const int64_t r = static_cast<int64_t>(a.RadiusMm) + b.RadiusMm;
            const int64_t d2 = dx * dx + dz * dz;
            if (d2 >= r * r)
            {
                continue;
            }
            overlapped = true;
            const int64_t dist = IntMath::Sqrt(d2);
            int64_t dirX = dx;
            int64_t dirZ = dz;
            int64_t divisor = dist;
            if (dist == 0)
            {
                const size_t k = static_cast<size_t>((a.Id + b.Id) & 7);
                dirX = SeparationDirX[k];
                dirZ = SeparationDirZ[k];
                divisor = 1000;
            }
            const int64_t overlap = r - dist;
            const bool aFollows = a.IsFollowingPath();
            const bool bFollows = b.IsFollowingPath();
            int64_t shareA = 0;
            int64_t shareB = 0;
            if (aFollows && !bFollows)
            {
                shareB = overlap;
            }
            else if (bFollows && !aFollows)
            {
                shareA = overlap;
            }
            else if (!aFollows)
            {
                shareA = overlap / 2;
                shareB = overlap - shareA;
            }
            else
            {
                shareA = overlap / 4;
                shareB = overlap / 4;
            }
            _pushX[i] = static_cast<int32_t>(_pushX[i] - dirX * shareA / divisor);
            _pushZ[i] = static_cast<int32_t>(_pushZ[i] - dirZ * shareA / divisor);
            _pushX[j] = static_cast<int32_t>(_pushX[j] + dirX * shareB / divisor);
            _pushZ[j] = static_cast<int32_t>(_pushZ[j] + dirZ * shareB / divisor);
        }
    }
    if (!overlapped)
    {
        return;
    }

    // 3. Apply each push: never backwards against the next waypoint, at most the cap, inside the
    // map and only where the unit may step.
    for (size_t i = 0; i < n; ++i)
    {
        int64_t px = _pushX[i];
        int64_t pz = _pushZ[i];
        if (px == 0 && pz == 0)
        {
            continue;
        }
        Entity& e = *_unitScratch[i];
        const LogicalPoint pos = e.Position;
        if (e.IsFollowingPath())
        {
            const LogicalPoint waypoint = e.Path[static_cast<size_t>(e.PathIndex)];
            const int64_t vx = static_cast<int64_t>(waypoint.X) - pos.X;
            const int64_t vz = static_cast<int64_t>(waypoint.Z) - pos.Z;
            const int64_t vv = vx * vx + vz * vz;
            const int64_t dot = px * vx + pz * vz;
            if (vv != 0 && dot < 0)
            {
                px -= dot * vx / vv;
                pz -= dot * vz / vv;
                if (px == 0 && pz == 0)
                {
                    continue;
                }
            }
        }
        const int64_t length = IntMath::Length(px, pz);
        if (length > MaxSeparationPushMm)
        {
            px = px * MaxSeparationPushMm / length;
            pz = pz * MaxSeparationPushMm / length;
        }
        const LogicalPoint target(ClampAxis(pos.X + px, _grid.WidthMm()),
                                  ClampAxis(pos.Z + pz, _grid.DepthMm()));
        if (target == pos)
        {
            continue;
        }
        const LogicalPoint alongX(target.X, pos.Z);
        const LogicalPoint alongZ(pos.X, target.Z);
        if (CanStep(pos, target))
        {
            e.Position = target;
        }
        else if (target.X != pos.X && CanStep(pos, alongX))
        {
            e.Position = alongX;
        }
        else if (target.Z != pos.Z && CanStep(pos, alongZ))
        {
            e.Position = alongZ;
        }
    }
}

// =================================================================================================
// The stuck watchdog
// =================================================================================================

void Simulation::UpdateProgressWatchdog()
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (!e.IsUnit || !e.IsFollowingPath())
        {
            continue;
        }
        const LogicalPoint waypoint = e.Path[static_cast<size_t>(e.PathIndex)];
        const int32_t dist =
            static_cast<int32_t>(IntMath::Length(static_cast<int64_t>(waypoint.X) - e.Position.X,
                                                 static_cast<int64_t>(waypoint.Z) - e.Position.Z));
        if (e.ProgressWaypoint != e.PathIndex || dist < e.BestWaypointDistance)
        {
            e.ProgressWaypoint = e.PathIndex;
            e.BestWaypointDistance = dist;
            e.StuckTicks = 0;
            continue;
        }
        ++e.StuckTicks;
        if (e.StuckTicks < StuckRepathTicks)
        {
            continue;
        }
        e.StuckTicks = 0;
        ++e.RepathCount;
        if (e.RepathCount > MaxRepathsPerOrder)
        {
            SetIdle(e);
        }
        else
        {
            RequestPath(e);
        }
    }
}

} // namespace Duskvane
