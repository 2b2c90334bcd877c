#pragma once
// Judges a scenario definition that is already in memory and holds the footprint tests that
// placement, rally, route rules and both opponents share. Every problem is one English text;
// a bad scenario is never raised. Stateless: every call builds its own list.
//
// Two tiers: the structural tier here makes sure a definition can be simulated at all (sizes,
// terrain values, rule set, relay, both sides' starts, deposits, objectives, extra structures,
// AI hints); the content tier judges a structurally sound definition as a battle map
// (reachability, relay disc, start spacing, bridges, symmetry) and the full Validate entry runs
// both. The content tier lives in ScenarioValidator.Content.cpp beside this class (see the
// marked section below).

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{

class NavGrid;
class Ruleset;
struct ScenarioDef;
struct SideStart;

class ScenarioValidator
{
public:
    static constexpr int32_t MinGridSize = 4;
    static constexpr int32_t MaxGridSize = 256;
    static constexpr int32_t MinCellMm = 100;
    static constexpr int32_t MaxCellMm = 5000;
    static constexpr int32_t MaxDeposits = 16;
    static constexpr int32_t CoreFootprintCells = 3;
    static constexpr int32_t DepositFootprintCells = 2;
    // Cap on the cell-by-cell findings of one kind that the content tier lists one by one.
    static constexpr int32_t MaxReportedCellErrors = 12;

    ScenarioValidator() = delete;

    // --- Structural tier ------------------------------------------------------------------------
    // The structural problems alone, in check order; empty when the structure is sound. A null
    // scenario gives the single text "scenario is null".
    static std::vector<std::string> ValidateStructure(const ScenarioDef* scenario);
    static std::vector<std::string> ValidateStructure(const ScenarioDef& scenario)
    {
        return ValidateStructure(&scenario);
    }
    // Appends the structural problems to `errors`.
    static void AddStructureErrors(const ScenarioDef* scenario, std::vector<std::string>& errors);

    // --- Content tier and full validation -------------------------------------------------------
    // The full validation: the structural problems, then, only when there were none, the content
    // problems. Empty means the scenario is accepted. A null scenario gives "scenario is null".
    static std::vector<std::string> Validate(const ScenarioDef* scenario);
    static std::vector<std::string> Validate(const ScenarioDef& scenario) { return Validate(&scenario); }
    // Appends the content problems (reachability, relay disc, start spacing, bridges, symmetry).
    // Judges only a structurally sound scenario: the rule set, the stats of every start unit and
    // extra entity and the lists are taken as the structural tier left them. A scenario with
    // structural problems is a caller's mistake and raises InvalidOperationError.
    static void AddContentErrors(const ScenarioDef& scenario, std::vector<std::string>& errors);

    // One start unit of both sides taken together, the player's first.
    struct StartUnitInfo
    {
        // "player unit " i or "opponent unit " i, i counted from 0 within the side.
        std::string Label;
        EntityType Type = EntityType::Skimmer;
        LogicalPoint Position;
    };
    // The index-th start unit of both sides, where the player has `playerCount` units; an index
    // outside both sides' units raises ArgumentOutOfRangeError on "index".
    static StartUnitInfo StartUnit(const ScenarioDef& scenario, int32_t playerCount, int32_t index);

private:
    // The content checks in order, for a scenario known to be structurally sound.
    static void AddContentChecks(const ScenarioDef& scenario, const Ruleset& rules,
                                 std::vector<std::string>& errors);
    // Core exits and start units of one side that the relay flood did not reach.
    static void AddReachabilityErrors(const ScenarioDef& scenario, const NavGrid& grid, const SideStart& side,
                                      std::string_view name, std::string_view prefix,
                                      std::vector<std::string>& errors);
    // Objectives, Foundry exits, extra structures in the relay disc and unreached hint points.
    static void AddV3ReachabilityErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                        const NavGrid& grid, std::string_view prefix,
                                        std::vector<std::string>& errors);
    // prefix label " " i " at " point for each hint point the relay flood did not reach.
    static void AddHintReachabilityErrors(const ScenarioDef& scenario, const NavGrid& grid,
                                          const std::vector<LogicalPoint>& points, std::string_view label,
                                          std::string_view prefix, std::vector<std::string>& errors);
    // Deposits whose 2 by 2 footprint reaches into the relay disc.
    static void AddDepositErrors(const ScenarioDef& scenario, std::vector<std::string>& errors);
    // Pairs of start units standing closer than their two radii.
    static void AddStartOverlapErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                      std::vector<std::string>& errors);
    // Bridges that do not join exactly two banks reaching past the bridge's window.
    static void AddBridgeErrors(const ScenarioDef& scenario, std::vector<std::string>& errors);
    // Point symmetry of terrain, Cores, deposits, relay, start Alloy and start units.
    static void AddSymmetryErrors(const ScenarioDef& scenario, std::vector<std::string>& errors);
    // Point symmetry of deposit amounts, objectives and extra structures.
    static void AddV3SymmetryErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                    std::vector<std::string>& errors);

public:
    // --- Footprint tests shared with the battle and the opponents --------------------------------
    // Footprints are squares given by their lowest cell and side length in cells.
    // Half-open ranges overlap on both axes.
    static bool FootprintsOverlap(GridCell a, int32_t sa, GridCell b, int32_t sb) noexcept;
    // min.X <= c.X < min.X + size and min.Z <= c.Z < min.Z + size.
    static bool InFootprint(GridCell c, GridCell min, int32_t size) noexcept;
    // Some exit of the footprint (an on-grid cell sharing an edge with it; the four diagonal
    // corners do not count) was reached by the grid's last flood.
    static bool AnyExitReached(const NavGrid& grid, GridCell min, int32_t size) noexcept;
    // The footprint's closed millimetre rectangle comes strictly nearer the relay than the
    // radius: squared distance from the relay to the rectangle below radiusSquared (64-bit).
    static bool FootprintInRelayDisc(GridCell min, int32_t size, int32_t cellMm, LogicalPoint relay,
                                     int64_t radiusSquared) noexcept;

    // --- Helpers shared by both tiers -----------------------------------------------------------
    // 0 <= X < WidthMm and 0 <= Z < DepthMm.
    static bool InMap(const ScenarioDef& scenario, LogicalPoint point) noexcept;
    // Inside the grid and of walkable terrain.
    static bool Walkable(const ScenarioDef& scenario, GridCell cell) noexcept;
    // "[x,z]" of a row-major terrain index.
    static std::string CellText(const ScenarioDef& scenario, int32_t index);

private:
    // Label ": " size "x" size " footprint leaves the ..." or one text per unwalkable cell.
    static void AddFootprintErrors(const ScenarioDef& scenario, std::string_view label, GridCell min,
                                   int32_t size, std::vector<std::string>& errors);
    // The checks of one side's start; `name` is "player" or "opponent".
    static void AddSideErrors(const ScenarioDef& scenario, const Ruleset& rules, const SideStart& side,
                              std::string_view name, std::vector<std::string>& errors);
    // Deposit amounts, objectives, extra entities, structure caps and AI hints.
    static void AddV3StructureErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                     std::vector<std::string>& errors);
    // label " " i " " point " is outside the map" for each point off the map.
    static void AddHintPointErrors(const ScenarioDef& scenario, const std::vector<LogicalPoint>& points,
                                   std::string_view label, std::vector<std::string>& errors);
    // Entries outside 0..count-1 and repeated entries of an index list.
    static void AddIndexErrors(const std::vector<int32_t>& values, int32_t count, std::string_view label,
                               std::string_view word, std::vector<std::string>& errors);
};

} // namespace Duskvane
