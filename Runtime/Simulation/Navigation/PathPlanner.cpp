#include "Simulation/Navigation/PathPlanner.h"

#include "Simulation/Navigation/NavGrid.h"

#include <cassert>

namespace Duskvane
{

PathPlanner::PathPlanner(const NavGrid& grid) : _grid(grid), _astar(grid)
{
    const auto count = static_cast<size_t>(grid.CellCount()) + 1;
    _points.assign(count, LogicalPoint{});
    _waypoints.assign(count, LogicalPoint{});
}

int32_t PathPlanner::Plan(LogicalPoint start, LogicalPoint goal, int32_t maxExpanded) noexcept
{
    const int32_t startCell = _grid.CellIndexOf(start);
    const int32_t goalCell = _grid.CellIndexOf(goal);
    if (!_astar.FindPath(startCell, goalCell, maxExpanded))
    {
        // A failed plan writes nothing: the last successful plan's waypoints stay readable.
        return -1;
    }
    _waypointCount = 0;
    const int32_t length = _astar.PathLength();
    if (length == 1)
    {
        if (start == goal)
        {
            return 0;
        }
        _waypoints[0] = goal;
        _waypointCount = 1;
        return 1;
    }

    // The exact start, the centres of the inner cells, the exact goal.
    _points[0] = start;
    for (int32_t i = 1; i < length - 1; ++i)
    {
        _points[static_cast<size_t>(i)] = _grid.CellCenter(_astar.GetPathCell(i));
    }
    _points[static_cast<size_t>(length - 1)] = goal;

    // Greedy smoothing: from each anchor jump to the farthest point reachable by clear segments
    // tested in order, stopping at the first blocked one.
    const int32_t last = length - 1;
    int32_t anchor = 0;
    while (anchor < last)
    {
        int32_t next = anchor + 1;
        for (int32_t candidate = anchor + 2; candidate <= last; ++candidate)
        {
            if (!_grid.IsSegmentClear(_points[static_cast<size_t>(anchor)],
                                      _points[static_cast<size_t>(candidate)]))
            {
                break;
            }
            next = candidate;
        }
        _waypoints[static_cast<size_t>(_waypointCount++)] = _points[static_cast<size_t>(next)];
        anchor = next;
    }
    return _waypointCount;
}

LogicalPoint PathPlanner::GetWaypoint(int32_t index) const noexcept
{
    assert(index >= 0 && index < _waypointCount && "PathPlanner::GetWaypoint: index outside the last plan");
    return _waypoints[static_cast<size_t>(index)];
}

} // namespace Duskvane
