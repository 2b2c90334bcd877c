#pragma once
// The bridges of a scenario map and the land on either side of each, so that a structure
// footprint can be refused when it would take away the last way across a bridge.
//
// A bridge is a 4-connected group of Bridge cells, a bank a 4-connected group of walkable
// non-Bridge cells (Ground, Hill, Shore); both are numbered by their lowest cell index. Each
// bridge keeps the first two banks that touch it (A and B), its bounds, and the exit cells of
// those banks out of its window (the bounds widened by WindowMarginCells, clamped to the grid).
// Labels, bounds and exits never change; only the grid's live occupants change whether a bridge
// can be crossed. The crossing search keeps its own stamps and queue, changed through const
// members so that read-only placement checks can ask; one thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Duskvane
{

class NavGrid;
struct ScenarioDef;

class BridgeMap
{
public:
    static constexpr int32_t WindowMarginCells = 6;

    // --- Construction ---------------------------------------------------------------------------
    // The bridge map of a scenario; nullptr when the grid has no cells or no cell is Bridge
    // terrain. A terrain list of another length than GridWidth * GridDepth raises ArgumentError
    // on "scenario".
    static std::unique_ptr<BridgeMap> Build(const ScenarioDef& scenario);

    // Computes banks, bounds and exits from per-cell bridge numbers (-1 = not a bridge) and bank
    // numbers (-1 = not bank land), both row-major of width * depth entries. Arrays of another
    // length, or bridge numbers outside -1..bridgeCount-1, raise ArgumentError.
    BridgeMap(int32_t width, int32_t depth, std::vector<int32_t> bridgeOf, int32_t bridgeCount,
              std::vector<int32_t> bankOf);

    BridgeMap(const BridgeMap&) = delete;
    BridgeMap& operator=(const BridgeMap&) = delete;

    // --- Bridges --------------------------------------------------------------------------------
    // Number of bridges.
    int32_t Count() const noexcept { return _count; }
    // Number of distinct banks touching a bridge (0 <= bridge < Count).
    int32_t BankCount(int32_t bridge) const noexcept;
    // Bank A and bank B both have at least one exit cell out of the bridge's window.
    bool LandsBeyondWindow(int32_t bridge) const noexcept;
    // The inclusive column and row range of the bridge's cells (without the margin).
    void Bounds(int32_t bridge, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1) const noexcept;
    // The bridge number of a valid cell index, -1 for none.
    int32_t BridgeAt(int32_t cell) const noexcept;

    // --- Crossings ------------------------------------------------------------------------------
    // True when a size x size footprint with lowest cell (fx, fz) would take away the last
    // crossing of some bridge that can be crossed now. `grid` is the battle's grid of the same
    // scenario.
    bool WouldSeal(const NavGrid& grid, int32_t fx, int32_t fz, int32_t size) const noexcept;
    // A walk inside the bridge's window from a bank-A exit to a bank-B exit exists over the
    // grid's walkable cells while the inclusive rectangle bx0..bx1 x bz0..bz1 counts as blocked;
    // the empty rectangle 1, 1, 0, 0 blocks nothing. Cells of other bridges are never used.
    bool IsCrossable(const NavGrid& grid, int32_t bridge, int32_t bx0, int32_t bz0, int32_t bx1,
                     int32_t bz1) const noexcept;

private:
    struct Window
    {
        int32_t X0 = 0;
        int32_t Z0 = 0;
        int32_t X1 = -1;
        int32_t Z1 = -1;
    };

    // Groups the admitted cells into 4-connected groups numbered by their lowest cell; answers
    // the group count. `labels` must have width * depth entries.
    template <typename Admit>
    static int32_t Label(int32_t width, int32_t depth, std::vector<int32_t>& labels,
                         std::vector<int32_t>& queue, Admit admit);
    // The cell index of neighbour `direction` (0 west, 1 east, 2 south, 3 north), -1 off the grid.
    int32_t Neighbour(int32_t cell, int32_t direction) const noexcept;
    Window WindowOf(int32_t bridge) const noexcept;
    // The cell belongs to `bank`, lies inside the window and has an on-grid edge neighbour of the
    // same bank outside it.
    bool IsExit(const Window& window, int32_t cell, int32_t bank) const noexcept;
    // Walkable in the grid and outside the blocked rectangle.
    static bool Free(const NavGrid& grid, int32_t cell, int32_t x, int32_t z, int32_t bx0, int32_t bz0,
                     int32_t bx1, int32_t bz1) noexcept;
    bool IsValidBridge(int32_t bridge) const noexcept
    {
        return static_cast<uint32_t>(bridge) < static_cast<uint32_t>(_count);
    }

    int32_t _width = 0;
    int32_t _depth = 0;
    std::vector<int32_t> _bridgeOf;
    std::vector<int32_t> _bankOf;
    std::vector<int32_t> _bankA;
    std::vector<int32_t> _bankB;
    std::vector<int32_t> _bankCount;
    std::vector<std::vector<int32_t>> _exitsA;
    std::vector<int32_t> _exitsBCount;
    std::vector<int32_t> _x0;
    std::vector<int32_t> _z0;
    std::vector<int32_t> _x1;
    std::vector<int32_t> _z1;
    mutable std::vector<int32_t> _queue;
    mutable std::vector<int32_t> _visit;
    mutable int32_t _stamp = 0;
    int32_t _count = 0;
};

} // namespace Duskvane
