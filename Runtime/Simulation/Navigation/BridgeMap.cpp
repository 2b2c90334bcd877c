/*
 * Numbers the bridges and banks of a map by flood fill, then answers whether blocking a square of
 * cells would cut a bridge that can be crossed now. Build labels the terrain and passes the labels
 * to the constructor, which derives banks, bounds and exits once. WouldSeal then runs IsCrossable
 * up to twice for a bridge whose window the footprint meets: with nothing blocked, then with the
 * footprint blocked. The searches share one queue and one stamp array, so two of them must not
 * overlap on the same map.
 */
#include "Simulation/Navigation/BridgeMap.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Navigation/NavGrid.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace Duskvane
{

namespace
{

// Must stay negative: the code below tells a real number from none by its sign.
constexpr int32_t NoLabel = -1;

} // namespace

// --- Construction -------------------------------------------------------------------------------

template <typename Admit>
int32_t BridgeMap::Label(int32_t width, int32_t depth, std::vector<int32_t>& labels,
                         std::vector<int32_t>& queue, Admit admit)
{
    const int32_t cellCount = width * depth;
    std::fill(labels.begin(), labels.end(), NoLabel);
    int32_t count = 0;
    // Scanning upwards gives each group its number at its lowest cell. In a 4 x 1 grid with cells
    // 0, 1 and 3 admitted, the labels become 0, 0, -1, 1 and the answer is 2.
    for (int32_t start = 0; start < cellCount; ++start)
    {
        if (labels[static_cast<size_t>(start)] != NoLabel || !admit(start))
        {
            continue;
        }
        // The queue is reused from its start for each group. One slot per grid cell is enough,
        // since a cell enters it at most once.
        int32_t head = 0;
        int32_t tail = 0;
        // A cell is labelled when queued, not when taken out; otherwise two neighbours could both
        // queue it.
        labels[static_cast<size_t>(start)] = count;
        queue[static_cast<size_t>(tail++)] = start;
        while (head < tail)
        {
            const int32_t cell = queue[static_cast<size_t>(head++)];
            const int32_t x = cell % width;
            const int32_t z = cell / width;
            // West, east, south, north.
            const int32_t nx[4] = {x - 1, x + 1, x, x};
            const int32_t nz[4] = {z, z, z - 1, z + 1};
            for (int32_t d = 0; d < 4; ++d)
            {
                // Column and row are tested before the index is formed. At width 5, the east
                // neighbour of cell 4 would get index 5, which is the first cell of the next row.
                if (nx[d] < 0 || nx[d] >= width || nz[d] < 0 || nz[d] >= depth)
                {
                    continue;
                }
                const int32_t n = nx[d] + nz[d] * width;
                if (labels[static_cast<size_t>(n)] == NoLabel && admit(n))
                {
                    labels[static_cast<size_t>(n)] = count;
                    queue[static_cast<size_t>(tail++)] = n;
                }
            }
        }
        ++count;
    }
    return count;
}

std::unique_ptr<BridgeMap> BridgeMap::Build(const ScenarioDef& scenario)
{
    const int64_t cells = static_cast<int64_t>(scenario.GridWidth) * scenario.GridDepth;
    // Tested before the length check, because two negative sizes multiply to a positive cell
    // count.
    if (scenario.GridWidth <= 0 || scenario.GridDepth <= 0)
    {
        return nullptr;
    }
    // Cell indexes are 32-bit throughout, so a larger grid could not be addressed.
    if (cells > std::numeric_limits<int32_t>::max() || static_cast<int64_t>(scenario.Terrain.size()) != cells)
    {
        throw ArgumentError("scenario terrain does not have one entry per grid cell", "scenario");
    }
    const auto& terrain = scenario.Terrain;
    if (std::find(terrain.begin(), terrain.end(), TerrainKind::Bridge) == terrain.end())
    {
        return nullptr;
    }

    // Both labelling passes share this queue; nothing in it needs to survive from one to the next.
    const auto count = static_cast<size_t>(cells);
    std::vector<int32_t> queue(count);
    std::vector<int32_t> bridgeOf(count);
    std::vector<int32_t> bankOf(count);
    const int32_t bridgeCount =
        Label(scenario.GridWidth, scenario.GridDepth, bridgeOf, queue,
              [&](int32_t cell) { return terrain[static_cast<size_t>(cell)] == TerrainKind::Bridge; });
    // Bridge cells are left out so that the land at the two ends is not joined through the bridge
    // itself. Ends that also meet by land elsewhere form one bank. The group count is not needed,
    // as bank numbers are only compared with each other.
    Label(scenario.GridWidth, scenario.GridDepth, bankOf, queue,
          [&](int32_t cell)
          {
              const TerrainKind kind = terrain[static_cast<size_t>(cell)];
              return ScenarioDef::IsWalkable(kind) && kind != TerrainKind::Bridge;
          });
    return std::make_unique<BridgeMap>(scenario.GridWidth, scenario.GridDepth, std::move(bridgeOf),
                                       bridgeCount, std::move(bankOf));
}

BridgeMap::BridgeMap(int32_t width, int32_t depth, std::vector<int32_t> bridgeOf, int32_t bridgeCount,
                     std::vector<int32_t> bankOf)
{
    const int64_t cells = static_cast<int64_t>(width) * depth;
    if (width < 0 || depth < 0 || cells > std::numeric_limits<int32_t>::max())
    {
        throw ArgumentError("bridge map grid size out of range", "width");
    }
    if (static_cast<int64_t>(bridgeOf.size()) != cells)
    {
        throw ArgumentError("bridge labels must have one entry per grid cell", "bridgeOf");
    }
    if (static_cast<int64_t>(bankOf.size()) != cells)
    {
        throw ArgumentError("bank labels must have one entry per grid cell", "bankOf");
    }
    if (bridgeCount < 0)
    {
        throw ArgumentOutOfRangeError("bridgeCount");
    }
    // Bridge numbers index the per-bridge arrays below, so each one is checked before use.
    for (const int32_t bridge : bridgeOf)
    {
        if (bridge < NoLabel || bridge >= bridgeCount)
        {
            throw ArgumentError("bridge label outside 0..bridgeCount-1", "bridgeOf");
        }
    }

    _width = width;
    _depth = depth;
    _count = bridgeCount;
    _bridgeOf = std::move(bridgeOf);
    _bankOf = std::move(bankOf);

    const auto bridges = static_cast<size_t>(bridgeCount);
    _bankA.assign(bridges, NoLabel);
    _bankB.assign(bridges, NoLabel);
    _bankCount.assign(bridges, 0);
    _exitsA.resize(bridges);
    _exitsBCount.assign(bridges, 0);
    // Inverted extremes let the first cell of a bridge set all four bounds. A number that no cell
    // carries keeps them, and its window comes out empty.
    _x0.assign(bridges, std::numeric_limits<int32_t>::max());
    _z0.assign(bridges, std::numeric_limits<int32_t>::max());
    _x1.assign(bridges, -1);
    _z1.assign(bridges, -1);
    _queue.assign(static_cast<size_t>(cells), 0);
    // Stamps start at 1, so 0 means not visited by any search.
    _visit.assign(static_cast<size_t>(cells), 0);

    // Bounds and the banks of each bridge, in the order the ascending scan first sees them.
    std::vector<std::vector<int32_t>> banks(bridges);
    const auto cellCount = static_cast<int32_t>(cells);
    for (int32_t cell = 0; cell < cellCount; ++cell)
    {
        const int32_t bridge = _bridgeOf[static_cast<size_t>(cell)];
        const int32_t x = cell % _width;
        const int32_t z = cell / _width;
        // Bounds are gathered before the bank test, which skips cells without a bank.
        if (bridge >= 0)
        {
            const auto b = static_cast<size_t>(bridge);
            _x0[b] = std::min(_x0[b], x);
            _z0[b] = std::min(_z0[b], z);
            _x1[b] = std::max(_x1[b], x);
            _z1[b] = std::max(_z1[b], z);
        }
        const int32_t bank = _bankOf[static_cast<size_t>(cell)];
        if (bank < 0)
        {
            continue;
        }
        // Contact is found from the land side. A bridge therefore meets its banks in the order of
        // their lowest touching cell, and that order decides which is A and which is B.
        for (int32_t d = 0; d < 4; ++d)
        {
            const int32_t n = Neighbour(cell, d);
            if (n < 0)
            {
                continue;
            }
            const int32_t touched = _bridgeOf[static_cast<size_t>(n)];
            if (touched < 0)
            {
                continue;
            }
            auto& list = banks[static_cast<size_t>(touched)];
            // A bank usually touches a bridge along several cells but must be listed once, or it
            // could be taken as both A and B.
            if (std::find(list.begin(), list.end(), bank) == list.end())
            {
                list.push_back(bank);
            }
        }
    }

    for (size_t b = 0; b < bridges; ++b)
    {
        // Counts every touching bank, although a third or later one is never used as a start or
        // goal of a crossing.
        _bankCount[b] = static_cast<int32_t>(banks[b].size());
        _bankA[b] = banks[b].empty() ? NoLabel : banks[b][0];
        _bankB[b] = banks[b].size() < 2 ? NoLabel : banks[b][1];

        // The window depends on the finished bounds, so exits need this second pass after the full
        // scan.
        const Window window = WindowOf(static_cast<int32_t>(b));
        for (int32_t z = window.Z0; z <= window.Z1; ++z)
        {
            for (int32_t x = window.X0; x <= window.X1; ++x)
            {
                const int32_t cell = x + z * _width;
                // Exits of A are stored because each search starts from them. Those of B are only
                // counted, since the search recognises them with IsExit on arrival. A cell has one
                // bank number and A differs from B, so the else loses nothing.
                if (_bankA[b] >= 0 && IsExit(window, cell, _bankA[b]))
                {
                    _exitsA[b].push_back(cell);
                }
                else if (_bankB[b] >= 0 && IsExit(window, cell, _bankB[b]))
                {
                    ++_exitsBCount[b];
                }
            }
        }
    }
}

// --- Bridges ------------------------------------------------------------------------------------

int32_t BridgeMap::BankCount(int32_t bridge) const noexcept
{
    assert(IsValidBridge(bridge) && "BridgeMap::BankCount: bad bridge number");
    return _bankCount[static_cast<size_t>(bridge)];
}

bool BridgeMap::LandsBeyondWindow(int32_t bridge) const noexcept
{
    assert(IsValidBridge(bridge) && "BridgeMap::LandsBeyondWindow: bad bridge number");
    const auto b = static_cast<size_t>(bridge);
    // Fails when a bank ends inside the window, for example a small island or a strip cut off by
    // the grid edge, because off-grid neighbours never make an exit.
    return !_exitsA[b].empty() && _exitsBCount[b] > 0;
}

void BridgeMap::Bounds(int32_t bridge, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1) const noexcept
{
    assert(IsValidBridge(bridge) && "BridgeMap::Bounds: bad bridge number");
    const auto b = static_cast<size_t>(bridge);
    x0 = _x0[b];
    z0 = _z0[b];
    x1 = _x1[b];
    z1 = _z1[b];
}

int32_t BridgeMap::BridgeAt(int32_t cell) const noexcept
{
    // The cast turns a negative index into a huge one, so a single comparison covers both ends of
    // the range.
    assert(static_cast<size_t>(cell) < _bridgeOf.size() && "BridgeMap::BridgeAt: bad cell index");
    return _bridgeOf[static_cast<size_t>(cell)];
}

// --- Internal steps -----------------------------------------------------------------------------

int32_t BridgeMap::Neighbour(int32_t cell, int32_t direction) const noexcept
{
    // The column tests keep a step from wrapping into another row: at width 10, west of cell 20
    // would otherwise be cell 19, the end of the row before.
    const int32_t x = cell % _width;
    const int32_t z = cell / _width;
    switch (direction)
    {
    case 0:
        return x > 0 ? cell - 1 : -1;
    case 1:
        return x < _width - 1 ? cell + 1 : -1;
    case 2:
        return z > 0 ? cell - _width : -1;
    default:
        return z < _depth - 1 ? cell + _width : -1;
    }
}

// A bridge over columns 10..12 has window columns 4..18 on a grid 30 wide, and 4..14 on one 15
// wide.
BridgeMap::Window BridgeMap::WindowOf(int32_t bridge) const noexcept
{
    const auto b = static_cast<size_t>(bridge);
    Window window;
    window.X0 = std::max(0, _x0[b] - WindowMarginCells);
    window.Z0 = std::max(0, _z0[b] - WindowMarginCells);
    window.X1 = std::min(_width - 1, _x1[b] + WindowMarginCells);
    window.Z1 = std::min(_depth - 1, _z1[b] + WindowMarginCells);
    return window;
}

bool BridgeMap::IsExit(const Window& window, int32_t cell, int32_t bank) const noexcept
{
    if (_bankOf[static_cast<size_t>(cell)] != bank)
    {
        return false;
    }
    const auto inWindow = [&](int32_t c)
    {
        const int32_t x = c % _width;
        const int32_t z = c / _width;
        return x >= window.X0 && x <= window.X1 && z >= window.Z0 && z <= window.Z1;
    };
    if (!inWindow(cell))
    {
        return false;
    }
    for (int32_t d = 0; d < 4; ++d)
    {
        const int32_t n = Neighbour(cell, d);
        // The neighbour must be of the same bank, which shows that this land goes on past the
        // window.
        if (n >= 0 && _bankOf[static_cast<size_t>(n)] == bank && !inWindow(n))
        {
            return true;
        }
    }
    return false;
}

bool BridgeMap::Free(const NavGrid& grid, int32_t cell, int32_t x, int32_t z, int32_t bx0, int32_t bz0,
                     int32_t bx1, int32_t bz1) noexcept
{
    // The rectangle is inclusive. With 1, 1, 0, 0 every column is either below 1 or above 0, so no
    // cell counts as blocked.
    return grid.IsWalkable(cell) && (x < bx0 || x > bx1 || z < bz0 || z > bz1);
}

// --- Crossings ----------------------------------------------------------------------------------

bool BridgeMap::IsCrossable(const NavGrid& grid, int32_t bridge, int32_t bx0, int32_t bz0, int32_t bx1,
                            int32_t bz1) const noexcept
{
    assert(IsValidBridge(bridge) && "BridgeMap::IsCrossable: bad bridge number");
    assert(grid.Width() == _width && grid.Depth() == _depth && "BridgeMap: grid of another size");
    const auto b = static_cast<size_t>(bridge);
    // Without two banks that both lead out of the window there is no crossing to lose, so such a
    // bridge never makes WouldSeal refuse a footprint.
    if (_bankCount[b] <= 1 || !LandsBeyondWindow(bridge))
    {
        return false;
    }
    // Restarting the numbering requires clearing the old marks, or a mark from an earlier search
    // could equal a new stamp and hide a cell.
    if (_stamp == std::numeric_limits<int32_t>::max())
    {
        std::fill(_visit.begin(), _visit.end(), 0);
        _stamp = 0;
    }
    // A fresh stamp makes all earlier marks stale at once, sparing a clear of the whole grid for
    // each search.
    const int32_t stamp = ++_stamp;

    const Window window = WindowOf(bridge);
    const int32_t bankB = _bankB[b];
    int32_t tail = 0;
    // All free exits of A start the search together, so one pass covers every way in.
    for (const int32_t cell : _exitsA[b])
    {
        if (_visit[static_cast<size_t>(cell)] != stamp &&
            Free(grid, cell, cell % _width, cell / _width, bx0, bz0, bx1, bz1))
        {
            _visit[static_cast<size_t>(cell)] = stamp;
            _queue[static_cast<size_t>(tail++)] = cell;
        }
    }
    int32_t head = 0;
    while (head < tail)
    {
        const int32_t cell = _queue[static_cast<size_t>(head++)];
        // The first exit of B reached settles the answer. The bank comparison comes first to spare
        // most cells the neighbour scan in IsExit.
        if (_bankOf[static_cast<size_t>(cell)] == bankB && IsExit(window, cell, bankB))
        {
            return true;
        }
        for (int32_t d = 0; d < 4; ++d)
        {
            const int32_t n = Neighbour(cell, d);
            if (n < 0)
            {
                continue;
            }
            const int32_t x = n % _width;
            const int32_t z = n / _width;
            // Leaving the window is not allowed, so a long way round outside it does not count,
            // and the cost stays bounded by the window's size.
            if (x < window.X0 || x > window.X1 || z < window.Z0 || z > window.Z1)
            {
                continue;
            }
            const auto i = static_cast<size_t>(n);
            const int32_t other = _bridgeOf[i];
            // A second bridge inside the same window must not stand in for this one, so its cells
            // are refused. Land is not filtered by bank, so the walk may also pass over a third
            // one.
            if (_visit[i] == stamp || (other >= 0 && other != bridge) ||
                !Free(grid, n, x, z, bx0, bz0, bx1, bz1))
            {
                continue;
            }
            // Marked on queueing, which keeps the queue within its one slot per cell.
            _visit[i] = stamp;
            _queue[static_cast<size_t>(tail++)] = n;
        }
    }
    return false;
}

bool BridgeMap::WouldSeal(const NavGrid& grid, int32_t fx, int32_t fz, int32_t size) const noexcept
{
    // The footprint's inclusive range, widened so a far-off or huge square cannot wrap.
    const int64_t fx1 = static_cast<int64_t>(fx) + size - 1;
    const int64_t fz1 = static_cast<int64_t>(fz) + size - 1;
    // Clamping loses no blocked cell, because every grid column and row lies within the 32-bit
    // range.
    const auto clampToInt = [](int64_t v)
    {
        return static_cast<int32_t>(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    for (int32_t bridge = 0; bridge < _count; ++bridge)
    {
        const Window window = WindowOf(bridge);
        // The search never leaves the window, so a footprint wholly outside it cannot change the
        // result, and both searches are skipped.
        if (fx1 < window.X0 || fx > window.X1 || fz1 < window.Z0 || fz > window.Z1)
        {
            continue;
        }
        // A bridge that is already cut does not refuse the footprint, since nothing is taken away.
        // The order also saves the second search in that case. Both calls must see the same grid
        // state for the comparison to mean anything.
        if (IsCrossable(grid, bridge, 1, 1, 0, 0) &&
            !IsCrossable(grid, bridge, fx, fz, clampToInt(fx1), clampToInt(fz1)))
        {
            return true;
        }
    }
    return false;
}

} // namespace Duskvane
