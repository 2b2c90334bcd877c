/*
 * Finds the cheapest route between two cells of a NavGrid with A*. FindPath opens the start, then
 * keeps taking the entry with the lowest key from the open heap, closes it and opens or improves
 * its neighbours; once the goal is taken, BuildPath turns the parent links into the stored path.
 * Successive searches share the per-cell arrays, whose values mean something only where a stamp
 * equals the current search number. The path and counters describe the latest FindPath call, so
 * they must be read before the next one.
 */
#include "Simulation/Navigation/GridPathfinder.h"

#include "Simulation/Navigation/NavGrid.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>

namespace Duskvane
{

GridPathfinder::GridPathfinder(const NavGrid& grid) : _grid(grid)
{
    const auto count = static_cast<size_t>(grid.CellCount());
    _g.assign(count, 0);
    _h.assign(count, 0);
    _f.assign(count, 0);
    _parent.assign(count, -1);
    // Stamp 0 means never touched: FindPath raises _stamp to at least 1 before using it, so these
    // zeroed marks match no search.
    _openStamp.assign(count, 0);
    _closedStamp.assign(count, 0);
    _heapPos.assign(count, 0);
    // One slot per cell is enough for heap and path, because a cell is opened once per search and
    // a path visits no cell twice.
    _heap.assign(count, HeapEntry{});
    _path.assign(count, 0);
}

int32_t GridPathfinder::Heuristic(int32_t x0, int32_t z0, int32_t x1, int32_t z1) noexcept
{
    const int32_t dx = std::abs(x1 - x0);
    const int32_t dz = std::abs(z1 - z0);
    // Going diagonally along the shorter axis and straight for the rest costs 14 * min + 10 * (max
    // - min), which is this formula. For dx = 5 and dz = 2 it gives 50 + 8 = 58, the same as two
    // diagonal steps (28) and three straight ones (30). One step never lowers the estimate by more
    // than the step costs, so a closed cell already has its final g.
    return 10 * std::max(dx, dz) + 4 * std::min(dx, dz);
}

int32_t GridPathfinder::GetPathCell(int32_t index) const noexcept
{
    assert(index >= 0 && index < _pathLength && "GridPathfinder::GetPathCell: index outside the path");
    return _path[static_cast<size_t>(index)];
}

bool GridPathfinder::FindPath(int32_t start, int32_t goal, int32_t maxExpanded) noexcept
{
    assert(static_cast<size_t>(_grid.CellCount()) == _g.size() && "GridPathfinder: the grid changed size");
    assert(start >= 0 && start < _grid.CellCount() && "GridPathfinder::FindPath: bad start cell index");
    assert(goal >= 0 && goal < _grid.CellCount() && "GridPathfinder::FindPath: bad goal cell index");

    // Cleared before the first return, so a failed search leaves an empty path and not the
    // previous one.
    _pathLength = 0;
    _lastExpanded = 0;
    if (!_grid.IsWalkable(goal))
    {
        return false;
    }
    // The next increment would overflow, so all marks are wiped and numbering restarts at 1.
    // Without the wipe, marks of an early search could equal a reused number.
    if (_stamp == std::numeric_limits<int32_t>::max())
    {
        std::fill(_openStamp.begin(), _openStamp.end(), 0);
        std::fill(_closedStamp.begin(), _closedStamp.end(), 0);
        _stamp = 0;
    }
    ++_stamp;

    if (start == goal)
    {
        _path[0] = start;
        _pathLength = 1;
        return true;
    }

    const int32_t width = _grid.Width();
    const int32_t goalX = goal % width;
    const int32_t goalZ = goal / width;

    _heapCount = 0;
    const auto s = static_cast<size_t>(start);
    _g[s] = 0;
    _h[s] = Heuristic(start % width, start / width, goalX, goalZ);
    _f[s] = _h[s];
    _parent[s] = -1;
    _openStamp[s] = _stamp;
    // HeapPush builds the key from _f and _h, so both must be written before this call; the same
    // holds for the neighbours below.
    HeapPush(start);

    while (_heapCount > 0)
    {
        const int32_t current = HeapPop();
        const auto c = static_cast<size_t>(current);
        _closedStamp[c] = _stamp;
        ++_lastExpanded;
        // The goal is tested when it leaves the heap, not when it is opened, since a cheaper way
        // to it may still turn up. The test also precedes the limit check, so a goal taken as
        // exactly the maxExpanded-th cell counts as found.
        if (current == goal)
        {
            BuildPath(start, goal);
            return true;
        }
        if (_lastExpanded >= maxExpanded)
        {
            return false;
        }
        const int32_t x = current % width;
        const int32_t z = current / width;
        for (size_t d = 0; d < DirX.size(); ++d)
        {
            const int32_t nx = x + DirX[d];
            const int32_t nz = z + DirZ[d];
            if (!_grid.InGrid(nx, nz))
            {
                continue;
            }
            const int32_t next = nx + nz * width;
            const auto n = static_cast<size_t>(next);
            // Skipping closed cells also protects the parent links: the start is closed first, so
            // its parent stays -1 and each chain leads back to it.
            if (_closedStamp[n] == _stamp || !_grid.IsWalkable(next))
            {
                continue;
            }
            int32_t cost = OrthogonalCost;
            if (d >= 4)
            {
                // No corner may be cut: both cells beside the diagonal step must be open.
                if (!_grid.IsWalkable(nx, z) || !_grid.IsWalkable(x, nz))
                {
                    continue;
                }
                cost = DiagonalCost;
            }
            const int32_t g = _g[c] + cost;
            if (_openStamp[n] == _stamp)
            {
                if (g < _g[n])
                {
                    _g[n] = g;
                    // _h depends only on the cell and the goal, so the value from the first
                    // opening is reused.
                    _f[n] = g + _h[n];
                    _parent[n] = current;
                    const int32_t position = _heapPos[n];
                    _heap[static_cast<size_t>(position)].Key = KeyOf(_f[n], _h[n]);
                    // A lower g can only lower the key, so the entry can only move towards the
                    // root and no SiftDown is needed.
                    SiftUp(position);
                }
                continue;
            }
            _g[n] = g;
            _h[n] = Heuristic(nx, nz, goalX, goalZ);
            _f[n] = g + _h[n];
            _parent[n] = current;
            _openStamp[n] = _stamp;
            HeapPush(next);
        }
    }
    // The heap ran empty, so every cell that can be reached from the start was closed without
    // meeting the goal.
    return false;
}

// --- Open heap ----------------------------------------------------------------------------------

void GridPathfinder::HeapPush(int32_t cell) noexcept
{
    // A cell is opened at most once per search, so the heap never holds more than CellCount.
    const int32_t position = _heapCount++;
    const auto c = static_cast<size_t>(cell);
    _heap[static_cast<size_t>(position)] = HeapEntry{KeyOf(_f[c], _h[c]), cell};
    _heapPos[c] = position;
    SiftUp(position);
}

int32_t GridPathfinder::HeapPop() noexcept
{
    // Needs a non-empty heap, which the loop condition in FindPath provides. The _heapPos of the
    // popped cell goes stale, but the cell is closed next and its position is not read again in
    // this search.
    const int32_t top = _heap[0].Cell;
    --_heapCount;
    if (_heapCount > 0)
    {
        // The last entry fills the gap at the root so that the heap stays contiguous, then sinks
        // to its place.
        _heap[0] = _heap[static_cast<size_t>(_heapCount)];
        _heapPos[static_cast<size_t>(_heap[0].Cell)] = 0;
        SiftDown(0);
    }
    return top;
}

void GridPathfinder::SiftUp(int32_t position) noexcept
{
    // This must be a copy, because the first parent moved down overwrites the slot. Parents slide
    // into the gap and the entry is written once at the end; each move also updates _heapPos,
    // which FindPath relies on to locate open cells.
    const HeapEntry entry = _heap[static_cast<size_t>(position)];
    while (position > 0)
    {
        const int32_t parentPosition = (position - 1) / 2;
        const HeapEntry& parent = _heap[static_cast<size_t>(parentPosition)];
        if (!Less(entry, parent))
        {
            break;
        }
        _heap[static_cast<size_t>(position)] = parent;
        _heapPos[static_cast<size_t>(parent.Cell)] = position;
        position = parentPosition;
    }
    _heap[static_cast<size_t>(position)] = entry;
    _heapPos[static_cast<size_t>(entry.Cell)] = position;
}

void GridPathfinder::SiftDown(int32_t position) noexcept
{
    const HeapEntry entry = _heap[static_cast<size_t>(position)];
    while (true)
    {
        const int32_t left = 2 * position + 1;
        if (left >= _heapCount)
        {
            break;
        }
        int32_t child = left;
        const int32_t right = left + 1;
        // The right child only when it comes strictly first.
        if (right < _heapCount && Less(_heap[static_cast<size_t>(right)], _heap[static_cast<size_t>(left)]))
        {
            child = right;
        }
        const HeapEntry& next = _heap[static_cast<size_t>(child)];
        if (!Less(next, entry))
        {
            break;
        }
        _heap[static_cast<size_t>(position)] = next;
        _heapPos[static_cast<size_t>(next.Cell)] = position;
        position = child;
    }
    _heap[static_cast<size_t>(position)] = entry;
    _heapPos[static_cast<size_t>(entry.Cell)] = position;
}

void GridPathfinder::BuildPath(int32_t start, int32_t goal) noexcept
{
    // The links run from goal to start, so the length is counted first and the path is then filled
    // from the back. With start 2 and links 7 to 4 to 2, length is 3 and _path becomes 2, 4, 7.
    int32_t length = 1;
    for (int32_t cell = goal; cell != start; cell = _parent[static_cast<size_t>(cell)])
    {
        ++length;
    }
    _pathLength = length;
    int32_t cell = goal;
    for (int32_t i = length - 1; i >= 0; --i)
    {
        _path[static_cast<size_t>(i)] = cell;
        // The last pass reads the start's parent, -1, but the loop ends before it could serve as
        // an index.
        cell = _parent[static_cast<size_t>(cell)];
    }
}

} // namespace Duskvane
