#pragma once
// An eight-direction A* search over the cells of a NavGrid: orthogonal steps cost 10, diagonal
// steps 14 and may not cut a corner, the estimate is the octile distance, and every tie is
// broken by explicit keys, so equal inputs and grid state always give the same path.
//
// All per-cell arrays are sized to the grid once; searches allocate nothing and clear nothing
// (open and closed stamps), and the open set is a binary heap with position tracking.

#include <array>
#include <cstdint>
#include <vector>

namespace Duskvane
{

class NavGrid;

class GridPathfinder
{
public:
    static constexpr int32_t OrthogonalCost = 10;
    static constexpr int32_t DiagonalCost = 14;
    // The eight step directions in the order they are examined: 0..3 orthogonal, 4..7 diagonal.
    static constexpr std::array<int32_t, 8> DirX{+1, -1, 0, 0, +1, -1, +1, -1};
    static constexpr std::array<int32_t, 8> DirZ{0, 0, +1, -1, +1, +1, -1, -1};

    // Searches `grid`, which must outlive the pathfinder; its size must not change.
    explicit GridPathfinder(const NavGrid& grid);

    GridPathfinder(const GridPathfinder&) = delete;
    GridPathfinder& operator=(const GridPathfinder&) = delete;

    // Searches from cell index `start` to cell index `goal` (both valid indices), taking at most
    // `maxExpanded` cells from the open set. True when a path was found: GetPathCell(0) is the
    // start and GetPathCell(PathLength() - 1) the goal. An unwalkable goal fails at once; the
    // start cell is never tested.
    bool FindPath(int32_t start, int32_t goal, int32_t maxExpanded) noexcept;

    // Cell `index` of the last path found, 0 <= index < PathLength().
    int32_t GetPathCell(int32_t index) const noexcept;
    // Cells in the last path found, 0 when the last search failed.
    int32_t PathLength() const noexcept { return _pathLength; }
    // Cells taken from the open set by the last search.
    int32_t LastExpanded() const noexcept { return _lastExpanded; }

    // The octile estimate in cost units: 10 * max(dx, dz) + 4 * min(dx, dz).
    static int32_t Heuristic(int32_t x0, int32_t z0, int32_t x1, int32_t z1) noexcept;

private:
    // One open-heap entry: the cell with its f and h packed as (f << 32) | h, so that comparing
    // entries reads only the heap itself.
    struct HeapEntry
    {
        uint64_t Key = 0;
        int32_t Cell = 0;
    };

    static uint64_t KeyOf(int32_t f, int32_t h) noexcept
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(f)) << 32) | static_cast<uint32_t>(h);
    }
    // Heap order: lower f, then lower h, then lower cell index.
    static bool Less(const HeapEntry& a, const HeapEntry& b) noexcept
    {
        return a.Key != b.Key ? a.Key < b.Key : a.Cell < b.Cell;
    }
    void HeapPush(int32_t cell) noexcept;
    int32_t HeapPop() noexcept;
    void SiftUp(int32_t position) noexcept;
    void SiftDown(int32_t position) noexcept;
    void BuildPath(int32_t start, int32_t goal) noexcept;

    const NavGrid& _grid;
    std::vector<int32_t> _g;
    std::vector<int32_t> _h;
    std::vector<int32_t> _f;
    std::vector<int32_t> _parent;
    std::vector<int32_t> _openStamp;
    std::vector<int32_t> _closedStamp;
    std::vector<int32_t> _heapPos;
    std::vector<HeapEntry> _heap;
    std::vector<int32_t> _path;
    int32_t _heapCount = 0;
    int32_t _stamp = 0;
    int32_t _pathLength = 0;
    int32_t _lastExpanded = 0;
};

} // namespace Duskvane
