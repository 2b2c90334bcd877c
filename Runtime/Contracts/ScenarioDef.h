#pragma once
// The in-memory description of one battle: the grid and its terrain, deposits, relay,
// objectives, each side's start, extra structures, hints for the opponent and the default seed.
// The scenario reader fills one, the validator judges it, and a battle keeps it unchanged for
// its whole life (shared as std::shared_ptr<const ScenarioDef>).
//
// Lists that the validator can report as missing are std::optional: a new definition starts
// with empty lists, and std::nullopt stands for an absent one (only code-built definitions
// have those). Entries of Objectives and ExtraEntities may be absent in the same way.

#include "Contracts/AiHintsDef.h"
#include "Contracts/Enums.h"
#include "Contracts/ExtraEntityDef.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ObjectiveDef.h"
#include "Contracts/SideStart.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane
{

struct ScenarioDef
{
    // --- Identity -----------------------------------------------------------------------------
    std::string Id; // also the resource name under "Scenarios/"
    std::string Version;
    std::string DisplayName;
    std::string Sha256; // of the file bytes, filled by the reader
    std::string RulesetId = "r2";

    // --- Grid and terrain ---------------------------------------------------------------------
    int32_t GridWidth = 48; // cells
    int32_t GridDepth = 32; // cells
    int32_t CellMm = 500;   // cell edge
    // One entry per cell, row-major: cell (x, z) at index GridWidth * z + x.
    std::vector<TerrainKind> Terrain;

    // --- Economy ------------------------------------------------------------------------------
    std::optional<std::vector<GridCell>> Deposits{std::in_place};
    // Alloy in each deposit, parallel to Deposits (finite fields).
    std::optional<std::vector<int32_t>> DepositAmountsMilli{std::in_place};

    // --- Relay (r2) or Uplink (v3) and the clock ----------------------------------------------
    LogicalPoint Relay;
    int32_t RelayRadiusMm = 1500;
    int32_t RelayCaptureTicks = 900;  // uncontested ticks needed to capture
    int32_t TimeoutTicks = 9600;      // tick at which the match times out
    int32_t RelayActiveFromTicks = 0; // first tick at which the relay counts

    // --- Map content --------------------------------------------------------------------------
    std::optional<std::vector<std::optional<ObjectiveDef>>> Objectives{std::in_place};
    // Structures placed at the start besides the Cores.
    std::optional<std::vector<std::optional<ExtraEntityDef>>> ExtraEntities{std::in_place};
    std::optional<AiHintsDef> AiHints; // absent by default

    // --- Sides --------------------------------------------------------------------------------
    // "builder" or "range" overrides the rule set's opponent build mode; anything else keeps it.
    std::string OpponentBuildMode;
    std::optional<SideStart> Player{std::in_place};
    std::optional<SideStart> Opponent; // absent: a battle without an opponent side
    bool OpponentAiEnabled = true;
    uint32_t DefaultSeed = 1;

    // --- Map size -----------------------------------------------------------------------------
    // GridWidth * CellMm and GridDepth * CellMm, wrapping in 32 bits like every sum here.
    int32_t WidthMm() const noexcept { return Wrap(static_cast<int64_t>(GridWidth) * CellMm); }
    int32_t DepthMm() const noexcept { return Wrap(static_cast<int64_t>(GridDepth) * CellMm); }

    // --- Cells --------------------------------------------------------------------------------
    // 0 <= X < GridWidth and 0 <= Z < GridDepth.
    bool InGrid(GridCell cell) const noexcept
    {
        return cell.X >= 0 && cell.X < GridWidth && cell.Z >= 0 && cell.Z < GridDepth;
    }
    // The terrain of a cell; the caller makes sure the cell is in the grid.
    TerrainKind TerrainAt(GridCell cell) const noexcept
    {
        return Terrain[static_cast<size_t>(static_cast<int64_t>(GridWidth) * cell.Z + cell.X)];
    }
    // Ground, Hill, Shore and Bridge; not Water, Cliff or any value above Bridge.
    static constexpr bool IsWalkable(TerrainKind kind) noexcept
    {
        return kind == TerrainKind::Ground || kind == TerrainKind::Hill || kind == TerrainKind::Shore ||
               kind == TerrainKind::Bridge;
    }
    // Cliff alone stops shots.
    static constexpr bool BlocksLineOfFire(TerrainKind kind) noexcept { return kind == TerrainKind::Cliff; }

    // --- Points and cells ---------------------------------------------------------------------
    // The cell holding a point: each coordinate divided by CellMm, truncating toward zero, then
    // clamped into the grid, so a point off the map gives the nearest edge cell. A CellMm of 0
    // gives 0 before clamping.
    GridCell CellOf(LogicalPoint point) const noexcept
    {
        return {AxisCell(point.X, GridWidth), AxisCell(point.Z, GridDepth)};
    }
    // (X * CellMm + CellMm / 2, Z * CellMm + CellMm / 2).
    LogicalPoint CellCenter(GridCell cell) const noexcept
    {
        return {Wrap(static_cast<int64_t>(cell.X) * CellMm + CellMm / 2),
                Wrap(static_cast<int64_t>(cell.Z) * CellMm + CellMm / 2)};
    }
    // Centre of the size by size footprint at min: min * CellMm + (size * CellMm) / 2 on each
    // axis, the product halved by integer division.
    LogicalPoint FootprintCenter(GridCell min, int32_t size) const noexcept
    {
        const int32_t half = Wrap(static_cast<int64_t>(size) * CellMm) / 2;
        return {Wrap(static_cast<int64_t>(min.X) * CellMm + half),
                Wrap(static_cast<int64_t>(min.Z) * CellMm + half)};
    }

    // --- Copies -------------------------------------------------------------------------------
    // A copy whose RulesetId is the given id; this definition is unchanged. The lists are
    // copied rather than shared: neither definition can change, so the copy reads the same.
    std::shared_ptr<const ScenarioDef> WithRuleset(std::string_view rulesetId) const;

private:
    // The low 32 bits, as 32-bit arithmetic would wrap them.
    static constexpr int32_t Wrap(int64_t value) noexcept { return static_cast<int32_t>(value); }

    int32_t AxisCell(int32_t mm, int32_t cellCount) const noexcept
    {
        // Widened: the smallest 32-bit value divided by -1 does not fit in 32 bits.
        int64_t cell = CellMm == 0 ? 0 : static_cast<int64_t>(mm) / CellMm;
        if (cell > static_cast<int64_t>(cellCount) - 1)
        {
            cell = static_cast<int64_t>(cellCount) - 1;
        }
        if (cell < 0)
        {
            cell = 0;
        }
        return static_cast<int32_t>(cell);
    }
};

} // namespace Duskvane
