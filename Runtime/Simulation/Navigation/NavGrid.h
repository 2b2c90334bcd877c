#pragma once
// The battle's cell grid as the mechanics see it: where a unit may stand (terrain and structure
// footprints), which cells stop a shot, which walkable cells form one connected region, and the
// flood fills and straight-line traces over them.
//
// A cell is addressed by column and row (x, z) or by its index x + z * Width (row-major, x
// fastest); cell (x, z) covers millimetres x * CellMm (inclusive) to (x + 1) * CellMm
// (exclusive) on each axis. Every array is sized once at construction: floods, labelling and
// traces allocate nothing and clear nothing per call (visit stamps instead).
//
// Index forms (taking an `index`) expect a valid cell index; keeping it in range is the
// caller's duty, checked by assertions in debug builds. Column-and-row forms and the line
// tests answer false off the grid or map instead.
//
// The flood results (Reached, FloodOrder, FloodStepsTo) and the lazily rebuilt region labels
// are scratch state: they change through const members so that read-only callers (placement
// checks of a const simulation view) can flood. The grid is used from one thread only.

#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane
{

struct ScenarioDef;

class NavGrid
{
public:
    // --- Construction ---------------------------------------------------------------------------
    // Copies the grid size and cell size, fills the terrain flags from the scenario's terrain,
    // zeroes the occupants and sizes the scratch arrays. Version 0, labels never built.
    // A definition that cannot describe a grid (negative sizes, a CellMm below 1, sizes whose
    // cell count or millimetre extent leaves the 32-bit range, or a terrain list of another
    // length than GridWidth * GridDepth) raises ArgumentError on "scenario".
    explicit NavGrid(const ScenarioDef& scenario);

    NavGrid(const NavGrid&) = delete;
    NavGrid& operator=(const NavGrid&) = delete;

    // --- Geometry -------------------------------------------------------------------------------
    int32_t Width() const noexcept { return _width; }
    int32_t Depth() const noexcept { return _depth; }
    int32_t CellMm() const noexcept { return _cellMm; }
    int32_t CellCount() const noexcept { return _cellCount; }
    int32_t WidthMm() const noexcept { return _widthMm; }
    int32_t DepthMm() const noexcept { return _depthMm; }

    // 0 <= x < Width and 0 <= z < Depth.
    bool InGrid(int32_t x, int32_t z) const noexcept { return x >= 0 && x < _width && z >= 0 && z < _depth; }
    // 0 <= xMm < WidthMm and 0 <= zMm < DepthMm.
    bool InMap(int32_t xMm, int32_t zMm) const noexcept
    {
        return xMm >= 0 && xMm < _widthMm && zMm >= 0 && zMm < _depthMm;
    }
    // x + z * Width; (x, z) must lie on the grid.
    int32_t IndexOf(int32_t x, int32_t z) const noexcept;
    // index % Width and index / Width of a valid index.
    int32_t CellX(int32_t index) const noexcept;
    int32_t CellZ(int32_t index) const noexcept;
    // The cell holding a point, always a valid index: a coordinate below 0 counts as 0, others
    // are divided by CellMm (truncating) and limited to the last column or row.
    int32_t CellIndexOf(LogicalPoint p) const noexcept;
    // (x * CellMm + CellMm / 2, z * CellMm + CellMm / 2) of a valid index.
    LogicalPoint CellCenter(int32_t index) const noexcept;

    // --- Walkability and occupancy --------------------------------------------------------------
    // The raw per-cell values of a valid index.
    bool IsTerrainWalkable(int32_t index) const noexcept;
    int32_t OccupantAt(int32_t index) const noexcept; // 0 = no structure
    // Walkable terrain and no occupant, for a valid index.
    bool IsWalkable(int32_t index) const noexcept
    {
        assert(IsValidIndex(index) && "NavGrid::IsWalkable: bad cell index");
        const auto i = static_cast<size_t>(index);
        return _terrainWalkable[i] != 0 && _occupant[i] == 0;
    }
    // False off the grid, else as above.
    bool IsWalkable(int32_t x, int32_t z) const noexcept
    {
        if (!InGrid(x, z))
        {
            return false;
        }
        const auto i = static_cast<size_t>(x + z * _width);
        return _terrainWalkable[i] != 0 && _occupant[i] == 0;
    }

    // Marks the size by size square with lowest cell `min` as held by `entityId` (cells off the
    // grid are skipped); Version grows by one.
    void Occupy(GridCell min, int32_t size, int32_t entityId) noexcept;
    // Frees the cells of the square that `entityId` holds (cells held by another id stay held);
    // Version grows by one even when nothing changed.
    void Release(GridCell min, int32_t size, int32_t entityId) noexcept;
    // Footprint change counter: +1 per Occupy and per Release.
    int32_t Version() const noexcept { return _version; }
    // Version 0 and the region labels stale.
    void ResetVersion() noexcept;

    // --- Regions and floods ---------------------------------------------------------------------
    // The connected-region label (0, 1, ...) of a valid index, -1 when it is not walkable. The
    // labels are rebuilt on the first call after a footprint change; a rebuild overwrites the
    // FloodOrder of the last flood (its Reached stamps survive).
    int32_t ComponentOf(int32_t index) const noexcept;

    // Breadth-first flood from the first `seedCount` seed cell indices over walkable cells,
    // never entering the inclusive rectangle of columns bx0..bx1 and rows bz0..bz1 (pass the
    // empty rectangle 1, 1, 0, 0 to exclude nothing); answers the number of cells reached.
    // `seedCount` must not exceed the length of `seeds`.
    int32_t Flood(std::span<const int32_t> seeds, int32_t seedCount, int32_t bx0, int32_t bz0, int32_t bx1,
                  int32_t bz1) const noexcept;
    // Flood from one valid cell index that records each reached cell's step distance and does not
    // expand past `maxSteps`; answers the number of cells reached (0 for an unwalkable seed).
    int32_t FloodSteps(int32_t seed, int32_t maxSteps) const noexcept;
    // The valid index was reached by the most recent Flood or FloodSteps.
    bool Reached(int32_t index) const noexcept;
    // The cell index reached in position `order` (0 = the first seed) by the most recent flood.
    int32_t FloodOrder(int32_t order) const noexcept;
    // The step count the most recent FloodSteps recorded for a reached cell.
    int32_t FloodStepsTo(int32_t index) const noexcept;

    // --- Lines ----------------------------------------------------------------------------------
    // Every cell the segment passes through is walkable; false when an end lies off the map.
    bool IsSegmentClear(LogicalPoint a, LogicalPoint b) const noexcept { return Trace(a, b, false); }
    // No cell the segment passes through is Cliff (walkability and occupants do not matter).
    bool IsLineOfFireClear(LogicalPoint a, LogicalPoint b) const noexcept { return Trace(a, b, true); }
    // False off the grid; with `fire` the cell does not block fire, otherwise it is walkable.
    bool Passable(int32_t x, int32_t z, bool fire) const noexcept;

private:
    static constexpr int32_t NoLabel = -1;

    bool IsValidIndex(int32_t index) const noexcept
    {
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(_cellCount);
    }
    // The next flood stamp; clears the visit array first when the stamp would overflow.
    int32_t AdvanceStamp() const noexcept;
    // Rebuilds every region label when they are stale.
    void EnsureComponents() const noexcept;
    // The cell walk behind both line tests.
    bool Trace(LogicalPoint a, LogicalPoint b, bool fire) const noexcept;

    int32_t _width = 0;
    int32_t _depth = 0;
    int32_t _cellMm = 1;
    int32_t _cellCount = 0;
    int32_t _widthMm = 0;
    int32_t _depthMm = 0;
    std::vector<uint8_t> _terrainWalkable;
    std::vector<uint8_t> _terrainBlocksFire;
    std::vector<int32_t> _occupant;
    mutable std::vector<int32_t> _component;
    mutable int32_t _componentVersion = -1;
    mutable std::vector<int32_t> _queue;
    mutable std::vector<int32_t> _visit;
    mutable std::vector<int32_t> _steps;
    mutable int32_t _visitStamp = 0;
    int32_t _version = 0;
};

} // namespace Duskvane
