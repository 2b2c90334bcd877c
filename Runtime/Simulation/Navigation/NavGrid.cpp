/*
 * Builds a cell grid from a scenario, tracks which entity holds each cell, and answers
 * reachability and straight-line questions about it. Terrain flags are fixed by the constructor,
 * while Occupy and Release change the occupants and raise the version. ComponentOf compares that
 * version with the one its labels were built at and relabels when they differ. Flood, FloodSteps
 * and the relabelling share one queue, so FloodOrder must be read before the next of them runs.
 * Trace walks a segment cell by cell for both the movement and the fire test.
 */
#include "Simulation/Navigation/NavGrid.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>

namespace Duskvane
{

namespace
{

constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();

// The grid's sizes must fit the 32-bit arithmetic every cell index and millimetre uses.
void CheckGridShape(const ScenarioDef& scenario)
{
    // Widened to 64 bits so that the products below can be compared with the limit instead of
    // overflowing. A 50000 by 50000 grid would have 2500000000 cells, more than 2147483647, and is
    // rejected. A width or depth of zero passes if the terrain list is empty too.
    const int64_t width = scenario.GridWidth;
    const int64_t depth = scenario.GridDepth;
    if (width < 0 || depth < 0 || scenario.CellMm < 1 || width * depth > Int32Max ||
        width * scenario.CellMm > Int32Max || depth * scenario.CellMm > Int32Max)
    {
        throw ArgumentError("scenario grid size or cell size cannot form a navigation grid", "scenario");
    }
    if (static_cast<int64_t>(scenario.Terrain.size()) != width * depth)
    {
        throw ArgumentError("scenario terrain does not have one entry per grid cell", "scenario");
    }
}

} // namespace

NavGrid::NavGrid(const ScenarioDef& scenario)
{
    // Must come first: the 32-bit products and the reads of Terrain below rely on the ranges
    // checked here.
    CheckGridShape(scenario);
    _width = scenario.GridWidth;
    _depth = scenario.GridDepth;
    _cellMm = scenario.CellMm;
    _cellCount = _width * _depth;
    _widthMm = _width * _cellMm;
    _depthMm = _depth * _cellMm;

    const auto count = static_cast<size_t>(_cellCount);
    _terrainWalkable.resize(count);
    _terrainBlocksFire.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        _terrainWalkable[i] = ScenarioDef::IsWalkable(scenario.Terrain[i]) ? 1 : 0;
        _terrainBlocksFire[i] = ScenarioDef::BlocksLineOfFire(scenario.Terrain[i]) ? 1 : 0;
    }
    // Occupant 0 means free, so an id given to Occupy has to be non-zero to block a cell.
    _occupant.assign(count, 0);
    _component.assign(count, NoLabel);
    // A cell enters the queue at most once per flood or per labelled region, so one slot per cell
    // is enough.
    _queue.assign(count, 0);
    _visit.assign(count, 0);
    _steps.assign(count, 0);
}

// --- Geometry -------------------------------------------------------------------------------------

int32_t NavGrid::IndexOf(int32_t x, int32_t z) const noexcept
{
    assert(InGrid(x, z) && "NavGrid::IndexOf: cell off the grid");
    return x + z * _width;
}

int32_t NavGrid::CellX(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::CellX: bad cell index");
    return index % _width;
}

int32_t NavGrid::CellZ(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::CellZ: bad cell index");
    return index / _width;
}

int32_t NavGrid::CellIndexOf(LogicalPoint p) const noexcept
{
    // With CellMm 1000, X = -1500 gives column 0 and X = 2999 gives column 2. On a grid 10 cells
    // wide, X = 12000 divides to 12 and is then limited to 9.
    int32_t x = p.X < 0 ? 0 : p.X / _cellMm;
    int32_t z = p.Z < 0 ? 0 : p.Z / _cellMm;
    x = std::min(x, _width - 1);
    z = std::min(z, _depth - 1);
    return x + z * _width;
}

LogicalPoint NavGrid::CellCenter(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::CellCenter: bad cell index");
    const int32_t x = index % _width;
    const int32_t z = index / _width;
    // With CellMm 1000, column 3 gives 3500. An odd CellMm rounds the half down (5 gives 2), so
    // the point still lies inside its own cell.
    return {x * _cellMm + _cellMm / 2, z * _cellMm + _cellMm / 2};
}

// --- Walkability and occupancy --------------------------------------------------------------------

bool NavGrid::IsTerrainWalkable(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::IsTerrainWalkable: bad cell index");
    return _terrainWalkable[static_cast<size_t>(index)] != 0;
}

int32_t NavGrid::OccupantAt(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::OccupantAt: bad cell index");
    return _occupant[static_cast<size_t>(index)];
}

void NavGrid::Occupy(GridCell min, int32_t size, int32_t entityId) noexcept
{
    // Only the part of the square on the grid is walked, so a huge or far-off square costs
    // nothing more than its overlap.
    const int64_t x0 = std::max<int64_t>(min.X, 0);
    const int64_t z0 = std::max<int64_t>(min.Z, 0);
    // Widened before the addition, so a large corner plus a large size cannot overflow. The end is
    // exclusive: min.X = -1 with size 3 gives x1 = 2, hence columns 0 and 1. A size of zero or
    // less leaves the loops empty.
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(min.X) + size, _width);
    const int64_t z1 = std::min<int64_t>(static_cast<int64_t>(min.Z) + size, _depth);
    for (int64_t z = z0; z < z1; ++z)
    {
        for (int64_t x = x0; x < x1; ++x)
        {
            // Replaces an earlier holder without a test; a later Release by that earlier id then
            // leaves the cell as it is.
            _occupant[static_cast<size_t>(x + z * _width)] = entityId;
        }
    }
    ++_version;
}

void NavGrid::Release(GridCell min, int32_t size, int32_t entityId) noexcept
{
    const int64_t x0 = std::max<int64_t>(min.X, 0);
    const int64_t z0 = std::max<int64_t>(min.Z, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(min.X) + size, _width);
    const int64_t z1 = std::min<int64_t>(static_cast<int64_t>(min.Z) + size, _depth);
    for (int64_t z = z0; z < z1; ++z)
    {
        for (int64_t x = x0; x < x1; ++x)
        {
            int32_t& occupant = _occupant[static_cast<size_t>(x + z * _width)];
            // The holder is compared because squares may overlap. If 5 took a square and 8 then
            // took part of it, releasing 5 frees only the cells still marked 5.
            if (occupant == entityId)
            {
                occupant = 0;
            }
        }
    }
    ++_version;
}

void NavGrid::ResetVersion() noexcept
{
    _version = 0;
    // Without this, labels built at version 0 would look current again after the reset, even if
    // footprints had changed since. The occupants themselves are not touched.
    _componentVersion = -1;
}

// --- Regions and floods ---------------------------------------------------------------------------

int32_t NavGrid::AdvanceStamp() const noexcept
{
    // Stamp 0 is kept for never visited. At the limit the marks are wiped and the next stamp is 1,
    // so no old mark can match a reused number.
    if (_visitStamp == std::numeric_limits<int32_t>::max())
    {
        std::fill(_visit.begin(), _visit.end(), 0);
        _visitStamp = 0;
    }
    return ++_visitStamp;
}

void NavGrid::EnsureComponents() const noexcept
{
    // Labels are built on demand, so a run of Occupy and Release calls costs a single rebuild at
    // the next ComponentOf.
    if (_componentVersion == _version)
    {
        return;
    }
    std::fill(_component.begin(), _component.end(), NoLabel);
    int32_t next = 0;
    for (int32_t start = 0; start < _cellCount; ++start)
    {
        // Scanning in index order numbers the regions by their lowest cell index, so the same
        // walkable cells always give the same labels.
        if (_component[static_cast<size_t>(start)] != NoLabel || !IsWalkable(start))
        {
            continue;
        }
        const int32_t label = next++;
        // The queue restarts for each region, since the entries of the finished one are no longer
        // needed.
        int32_t head = 0;
        int32_t tail = 0;
        _component[static_cast<size_t>(start)] = label;
        _queue[static_cast<size_t>(tail++)] = start;
        while (head < tail)
        {
            const int32_t cell = _queue[static_cast<size_t>(head++)];
            const int32_t x = cell % _width;
            const int32_t z = cell / _width;
            // West, east, south, north.
            const int32_t nx[4] = {x - 1, x + 1, x, x};
            const int32_t nz[4] = {z, z, z - 1, z + 1};
            // Four directions are enough to agree with GridPathfinder between walkable cells: its
            // diagonal step needs both side cells walkable, and those already join the two cells
            // by orthogonal steps.
            for (int32_t d = 0; d < 4; ++d)
            {
                if (!InGrid(nx[d], nz[d]))
                {
                    continue;
                }
                const int32_t n = nx[d] + nz[d] * _width;
                if (_component[static_cast<size_t>(n)] == NoLabel && IsWalkable(n))
                {
                    // Labelled when queued and not when taken, otherwise a cell next to two queued
                    // cells would enter the queue twice.
                    _component[static_cast<size_t>(n)] = label;
                    _queue[static_cast<size_t>(tail++)] = n;
                }
            }
        }
    }
    _componentVersion = _version;
}

int32_t NavGrid::ComponentOf(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::ComponentOf: bad cell index");
    EnsureComponents();
    return _component[static_cast<size_t>(index)];
}

int32_t NavGrid::Flood(std::span<const int32_t> seeds, int32_t seedCount, int32_t bx0, int32_t bz0,
                       int32_t bx1, int32_t bz1) const noexcept
{
    // Taken before the early return, so after a flood without seeds Reached answers false for
    // every cell instead of repeating the previous result.
    const int32_t stamp = AdvanceStamp();
    if (seedCount <= 0)
    {
        return 0;
    }
    assert(static_cast<size_t>(seedCount) <= seeds.size() && "NavGrid::Flood: seedCount exceeds the seeds");
    // Keeps the loop inside the span even in builds where the assertion is compiled out.
    const size_t usedSeeds = std::min(static_cast<size_t>(seedCount), seeds.size());

    // Not yet stamped, walkable, and outside the excluded rectangle.
    const auto canEnter = [&](int32_t cell, int32_t x, int32_t z)
    {
        const auto i = static_cast<size_t>(cell);
        if (_visit[i] == stamp || _terrainWalkable[i] == 0 || _occupant[i] != 0)
        {
            return false;
        }
        // The bounds 1, 1, 0, 0 exclude nothing, as every x is below 1 or above 0. With columns
        // 2..4 and row 3 excluded, cell (3, 3) is refused and (5, 3) is allowed.
        return x < bx0 || x > bx1 || z < bz0 || z > bz1;
    };

    int32_t tail = 0;
    for (size_t s = 0; s < usedSeeds; ++s)
    {
        const int32_t seed = seeds[s];
        assert(IsValidIndex(seed) && "NavGrid::Flood: bad seed cell index");
        // Seeds pass the same test as other cells, so unwalkable, excluded and repeated seeds are
        // dropped and not counted.
        if (canEnter(seed, seed % _width, seed / _width))
        {
            _visit[static_cast<size_t>(seed)] = stamp;
            _queue[static_cast<size_t>(tail++)] = seed;
        }
    }
    int32_t head = 0;
    while (head < tail)
    {
        const int32_t cell = _queue[static_cast<size_t>(head++)];
        const int32_t x = cell % _width;
        const int32_t z = cell / _width;
        // The column test must come first: at x = 0, cell - 1 is the last cell of the previous row
        // and not a neighbour.
        if (x > 0 && canEnter(cell - 1, x - 1, z))
        {
            _visit[static_cast<size_t>(cell - 1)] = stamp;
            _queue[static_cast<size_t>(tail++)] = cell - 1;
        }
        if (x < _width - 1 && canEnter(cell + 1, x + 1, z))
        {
            _visit[static_cast<size_t>(cell + 1)] = stamp;
            _queue[static_cast<size_t>(tail++)] = cell + 1;
        }
        if (z > 0 && canEnter(cell - _width, x, z - 1))
        {
            _visit[static_cast<size_t>(cell - _width)] = stamp;
            _queue[static_cast<size_t>(tail++)] = cell - _width;
        }
        if (z < _depth - 1 && canEnter(cell + _width, x, z + 1))
        {
            _visit[static_cast<size_t>(cell + _width)] = stamp;
            _queue[static_cast<size_t>(tail++)] = cell + _width;
        }
    }
    // Taken cells stay in the queue, so tail is both the number reached and the end of the
    // positions FloodOrder can meaningfully read.
    return tail;
}

int32_t NavGrid::FloodSteps(int32_t seed, int32_t maxSteps) const noexcept
{
    assert(IsValidIndex(seed) && "NavGrid::FloodSteps: bad seed cell index");
    const int32_t stamp = AdvanceStamp();
    if (!IsWalkable(seed))
    {
        return 0;
    }
    int32_t tail = 0;
    _visit[static_cast<size_t>(seed)] = stamp;
    _steps[static_cast<size_t>(seed)] = 0;
    _queue[static_cast<size_t>(tail++)] = seed;
    int32_t head = 0;
    while (head < tail)
    {
        const int32_t cell = _queue[static_cast<size_t>(head++)];
        const int32_t step = _steps[static_cast<size_t>(cell)];
        // A cell at the limit is counted but not expanded. On open ground away from the edges,
        // maxSteps 0 reaches 1 cell and maxSteps 1 reaches 5.
        if (step >= maxSteps)
        {
            continue;
        }
        const int32_t x = cell % _width;
        const int32_t z = cell / _width;
        const int32_t nx[4] = {x - 1, x + 1, x, x};
        const int32_t nz[4] = {z, z, z - 1, z + 1};
        for (int32_t d = 0; d < 4; ++d)
        {
            if (!InGrid(nx[d], nz[d]))
            {
                continue;
            }
            const int32_t n = nx[d] + nz[d] * _width;
            const auto i = static_cast<size_t>(n);
            if (_visit[i] != stamp && IsWalkable(n))
            {
                // Breadth-first order makes the first arrival the shortest, so the count is
                // written once. Cells not reached keep values from earlier floods, so FloodStepsTo
                // means something only where Reached is true.
                _steps[i] = step + 1;
                _visit[i] = stamp;
                _queue[static_cast<size_t>(tail++)] = n;
            }
        }
    }
    return tail;
}

bool NavGrid::Reached(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::Reached: bad cell index");
    // Before the first flood the stamp and all marks are 0, and without the zero test every cell
    // would count as reached.
    return _visitStamp != 0 && _visit[static_cast<size_t>(index)] == _visitStamp;
}

int32_t NavGrid::FloodOrder(int32_t order) const noexcept
{
    assert(IsValidIndex(order) && "NavGrid::FloodOrder: order outside the grid");
    return _queue[static_cast<size_t>(order)];
}

int32_t NavGrid::FloodStepsTo(int32_t index) const noexcept
{
    assert(IsValidIndex(index) && "NavGrid::FloodStepsTo: bad cell index");
    return _steps[static_cast<size_t>(index)];
}

// --- Lines ----------------------------------------------------------------------------------------

bool NavGrid::Passable(int32_t x, int32_t z, bool fire) const noexcept
{
    if (!InGrid(x, z))
    {
        return false;
    }
    const auto i = static_cast<size_t>(x + z * _width);
    if (fire)
    {
        return _terrainBlocksFire[i] == 0;
    }
    return _terrainWalkable[i] != 0 && _occupant[i] == 0;
}

bool NavGrid::Trace(LogicalPoint a, LogicalPoint b, bool fire) const noexcept
{
    // Inside the map no coordinate is negative, so the divisions below round down and give columns
    // and rows on the grid.
    if (!InMap(a.X, a.Z) || !InMap(b.X, b.Z))
    {
        return false;
    }
    int32_t x = a.X / _cellMm;
    int32_t z = a.Z / _cellMm;
    if (!Passable(x, z, fire))
    {
        return false;
    }
    const int32_t targetX = b.X / _cellMm;
    const int32_t targetZ = b.Z / _cellMm;

    const int64_t dx = static_cast<int64_t>(b.X) - a.X;
    const int64_t dz = static_cast<int64_t>(b.Z) - a.Z;
    const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int32_t sz = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t adz = dz < 0 ? -dz : dz;
    // Each pass that goes on crosses at least one cell border, so the column distance plus the row
    // distance covers the whole walk. The extra 2 leaves room for the pass that finds nothing left
    // to cross.
    const int32_t maxSteps = std::abs(targetX - x) + std::abs(targetZ - z) + 2;

    for (int32_t step = 0; step < maxSteps; ++step)
    {
        // Distance along each axis from a to the boundary the segment would cross next. A point
        // on a cell's low edge belongs to that cell, so moving down the boundary is crossed only
        // when the segment goes strictly beyond it.
        int64_t xDist = 0;
        bool crossX = false;
        if (sx > 0)
        {
            xDist = static_cast<int64_t>(_cellMm) * (x + 1) - a.X;
            // Ending exactly on the border enters the next cell: with CellMm 1000, going from 1500
            // to 2000 gives 500 <= 500 and column 2.
            crossX = xDist <= adx;
        }
        else if (sx < 0)
        {
            xDist = a.X - static_cast<int64_t>(_cellMm) * x;
            // Going down from 1500 to 1000 gives 500 < 500, which is false, so the walk stays in
            // column 1, where 1000 / 1000 also puts the end point.
            crossX = xDist < adx;
        }
        int64_t zDist = 0;
        bool crossZ = false;
        if (sz > 0)
        {
            zDist = static_cast<int64_t>(_cellMm) * (z + 1) - a.Z;
            crossZ = zDist <= adz;
        }
        else if (sz < 0)
        {
            zDist = a.Z - static_cast<int64_t>(_cellMm) * z;
            crossZ = zDist < adz;
        }

        if (!crossX && !crossZ)
        {
            break;
        }
        bool stepX = crossX;
        bool stepZ = crossZ;
        if (crossX && crossZ)
        {
            // Compare the parameters xDist / |dx| and zDist / |dz| without dividing.
            const int64_t xProduct = xDist * adz;
            // Both crossings lie within the segment here, so each factor is below 2^31 and the
            // products fit 64 bits. With CellMm 1000, from (500, 500) to (2500, 1500), both
            // distances are 500, |dx| is 2000 and |dz| is 1000. The products are 500000 and
            // 1000000, so x is crossed first. The walk visits (0, 0), (1, 0), (1, 1) and (2, 1).
            const int64_t zProduct = zDist * adx;
            if (xProduct < zProduct)
            {
                stepZ = false;
            }
            else if (zProduct < xProduct)
            {
                stepX = false;
            }
            else if (!Passable(x + sx, z, fire) || !Passable(x, z + sz, fire))
            {
                // Through a corner exactly: both cells beside the corner must be open.
                return false;
            }
        }
        // Both flags are still set only at an exact corner, where the walk enters the diagonal
        // cell in one pass.
        if (stepX)
        {
            x += sx;
        }
        if (stepZ)
        {
            z += sz;
        }
        if (!Passable(x, z, fire))
        {
            return false;
        }
    }
    // The cells passed so far were open; the answer is true only if the walk also ended in the
    // cell that holds b.
    return x == targetX && z == targetZ;
}

} // namespace Duskvane
