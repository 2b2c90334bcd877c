#pragma once
// Turns two millimetre points into a short list of straight-line waypoints: the points are
// mapped to cells, the grid search finds a cell chain, and the chain is smoothed greedily by
// skipping every intermediate point that a clear segment can bypass. The start point is never
// a waypoint; the last waypoint is always exactly the goal.
//
// Both point arrays are sized to the grid once (CellCount + 1 entries); planning allocates
// nothing. Results stay valid until the next Plan.

#include "Contracts/LogicalPoint.h"
#include "Simulation/Navigation/GridPathfinder.h"

#include <cstdint>
#include <vector>

namespace Duskvane
{

class NavGrid;

class PathPlanner
{
public:
    // Plans on `grid`, which must outlive the planner; its size must not change.
    explicit PathPlanner(const NavGrid& grid);

    PathPlanner(const PathPlanner&) = delete;
    PathPlanner& operator=(const PathPlanner&) = delete;

    // The number of waypoints written (0 when start equals goal exactly), or -1 when no path was
    // found within `maxExpanded` search nodes. Points off the map are clamped onto its edge cells
    // for the search.
    int32_t Plan(LogicalPoint start, LogicalPoint goal, int32_t maxExpanded) noexcept;
    // Waypoint `index` of the last successful plan, 0 <= index < the count it returned.
    LogicalPoint GetWaypoint(int32_t index) const noexcept;
    // The search behind the planner, for LastExpanded after each plan.
    const GridPathfinder& Pathfinder() const noexcept { return _astar; }

private:
    const NavGrid& _grid;
    GridPathfinder _astar;
    std::vector<LogicalPoint> _points;
    std::vector<LogicalPoint> _waypoints;
    int32_t _waypointCount = 0;
};

} // namespace Duskvane
