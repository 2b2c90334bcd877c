/*
 * Judges a scenario as a battle map and appends a readable message for what it finds wrong.
 * AddContentChecks blocks a navigation grid with the Cores and extra structures, floods it once
 * from the relay cell and hands that one grid to the reachability checks. Deposits, unit spacing,
 * bridges and point symmetry are then judged from the scenario and rule set alone, symmetry only
 * when there is an opponent. Validate gets here only after a structural pass without errors, and
 * AddContentErrors repeats that pass and throws if it finds any. That order matters because the
 * checks dereference optionals and index lists without guards.
 */
#include "Simulation/Content/ScenarioValidator.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Content/ScenarioValidatorText.h"
#include "Simulation/Navigation/BridgeMap.h"
#include "Simulation/Navigation/NavGrid.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace Duskvane
{

// The content tier: judges a structurally sound scenario as a battle map. Everything it reads
// (rule set, stats, lists, positions in the map) was vouched for by the structural tier.

namespace
{

using ScenarioValidatorText::Compose;
using ScenarioValidatorText::Report;

// Occupant ids of the flood grid: the Cores, then one per extra entity.
constexpr int32_t PlayerCoreOccupant = 1;
constexpr int32_t OpponentCoreOccupant = 2;
// Extra entity i occupies the grid under this id plus i, so the third entry (index 2) gets 5 and
// cannot collide with either Core.
constexpr int32_t FirstExtraOccupant = 3;

// The point mirror about the map centre of a cell, a footprint's lowest cell and a point.
GridCell MirrorCell(const ScenarioDef& s, GridCell cell) noexcept
{
    // Cells count from 0, hence the extra 1: on a grid 10 wide, column 2 mirrors to column 7, and
    // column 7 back to 2.
    return {s.GridWidth - 1 - cell.X, s.GridDepth - 1 - cell.Z};
}

GridCell MirrorFootprint(const ScenarioDef& s, GridCell min, int32_t size) noexcept
{
    // The result is again the lowest cell, so the whole size is subtracted. With width 20 and size
    // 3, a square starting at 4 covers 4..6, its mirror covers 13..15, and 20 - 3 - 4 gives 13.
    return {s.GridWidth - size - min.X, s.GridDepth - size - min.Z};
}

LogicalPoint MirrorPoint(const ScenarioDef& s, LogicalPoint point) noexcept
{
    // Points measure distance rather than count cells, so nothing is taken off for the last index:
    // on a map 10000 mm wide, X 2500 mirrors to 7500.
    return {s.WidthMm() - point.X, s.DepthMm() - point.Z};
}

int32_t IndexOf(const ScenarioDef& s, GridCell cell) noexcept
{
    // Row by row index, the same x + z * width layout that AnyExitReached uses to query the grid.
    // It does no range check, so the cell must already be on the grid.
    return cell.X + cell.Z * s.GridWidth;
}

// The flood reached the cell of a point (the structural tier keeps every judged point on the map).
bool PointReached(const ScenarioDef& s, const NavGrid& grid, LogicalPoint point) noexcept
{
    return grid.Reached(IndexOf(s, s.CellOf(point)));
}

Side OtherSide(Side side) noexcept
{
    // Any value other than Player yields Player; the structural tier has already refused extra
    // entities of an unknown side.
    return side == Side::Player ? Side::Opponent : Side::Player;
}

// This accessor and the next dereference without a test. AddSideErrors reports a side whose two
// unit lists are not both present and equally long, so neither is empty of a value here.
const std::vector<EntityType>& UnitTypesOf(const SideStart& side)
{
    return *side.UnitTypes;
}

const std::vector<LogicalPoint>& UnitPositionsOf(const SideStart& side)
{
    return *side.UnitPositions;
}

} // namespace

// --- Full validation ----------------------------------------------------------------------------

std::vector<std::string> ScenarioValidator::Validate(const ScenarioDef* scenario)
{
    std::vector<std::string> errors;
    AddStructureErrors(scenario, errors);
    // A null scenario also leaves an error behind, so the dereference below happens only for a
    // real definition.
    if (errors.empty())
    {
        AddContentChecks(*scenario, Ruleset::ForId(scenario->RulesetId), errors);
    }
    return errors;
}

// Appends to the caller's list, which may already hold messages. The structural pass therefore
// runs into a list of its own, and only that result decides whether to throw.
void ScenarioValidator::AddContentErrors(const ScenarioDef& scenario, std::vector<std::string>& errors)
{
    // The checks index terrain, lists and stats without guarding them; a definition the
    // structural tier refuses would read out of bounds.
    if (!ValidateStructure(scenario).empty())
    {
        throw InvalidOperationError("content checks need a structurally sound scenario");
    }
    AddContentChecks(scenario, Ruleset::ForId(scenario.RulesetId), errors);
}

// Resolves one index that runs over both sides, player units first and opponent units after them.
// With 4 player units, index 6 is opponent unit 2.
ScenarioValidator::StartUnitInfo ScenarioValidator::StartUnit(const ScenarioDef& scenario,
                                                              int32_t playerCount, int32_t index)
{
    const bool isPlayer = index < playerCount;
    const std::optional<SideStart>& side = isPlayer ? scenario.Player : scenario.Opponent;
    const int32_t within = isPlayer ? index : index - playerCount;
    // The negative test comes first so that the casts to size_t below never see a negative number,
    // which would turn into a huge position. Both lists are measured because either could be the
    // shorter one.
    if (index < 0 || !side.has_value() || !side->UnitTypes.has_value() || !side->UnitPositions.has_value() ||
        static_cast<size_t>(within) >= side->UnitTypes->size() ||
        static_cast<size_t>(within) >= side->UnitPositions->size())
    {
        throw ArgumentOutOfRangeError("index");
    }
    StartUnitInfo info;
    info.Label = Compose(isPlayer ? "player" : "opponent", " unit ", within);
    info.Type = (*side->UnitTypes)[static_cast<size_t>(within)];
    info.Position = (*side->UnitPositions)[static_cast<size_t>(within)];
    return info;
}

// --- The checks in order ------------------------------------------------------------------------

void ScenarioValidator::AddContentChecks(const ScenarioDef& scenario, const Ruleset& rules,
                                         std::vector<std::string>& errors)
{
    // Cores and extra structures block the flood; deposits do not.
    NavGrid grid(scenario);
    // All blockers must be in place before the flood; one added later would not change which cells
    // count as reached.
    grid.Occupy(scenario.Player->CoreCell, CoreFootprintCells, PlayerCoreOccupant);
    if (scenario.Opponent.has_value())
    {
        grid.Occupy(scenario.Opponent->CoreCell, CoreFootprintCells, OpponentCoreOccupant);
    }
    const auto& extras = *scenario.ExtraEntities;
    for (size_t i = 0; i < extras.size(); ++i)
    {
        // The size comes from the rule set's structure stats, which exist for each entry because
        // the structural tier refuses types the rule set cannot place.
        grid.Occupy(extras[i]->Cell, rules.Structure(extras[i]->Type).FootprintCells,
                    FirstExtraOccupant + static_cast<int32_t>(i));
    }

    // The structural tier requires the relay to lie on a walkable cell of the map, so the seed
    // index is within the grid.
    const GridCell relayCell = scenario.CellOf(scenario.Relay);
    const std::array<int32_t, 1> seed{IndexOf(scenario, relayCell)};
    grid.Flood(seed, 1, 1, 1, 0, 0);
    // Composed once and passed down, so that the reachability messages share the same opening and
    // differ only in the place they name.
    const std::string prefix = Compose("relay cell ", relayCell, " is unreachable from ");

    AddReachabilityErrors(scenario, grid, *scenario.Player, "player", prefix, errors);
    if (scenario.Opponent.has_value())
    {
        AddReachabilityErrors(scenario, grid, *scenario.Opponent, "opponent", prefix, errors);
    }
    AddV3ReachabilityErrors(scenario, rules, grid, prefix, errors);
    AddDepositErrors(scenario, errors);
    AddStartOverlapErrors(scenario, rules, errors);
    AddBridgeErrors(scenario, errors);
    // A map without an opponent has no second side to compare with, so it may be as lopsided as it
    // likes.
    if (scenario.Opponent.has_value())
    {
        AddSymmetryErrors(scenario, errors);
        AddV3SymmetryErrors(scenario, rules, errors);
    }
}

// --- Reachability -------------------------------------------------------------------------------

void ScenarioValidator::AddReachabilityErrors(const ScenarioDef& scenario, const NavGrid& grid,
                                              const SideStart& side, std::string_view name,
                                              std::string_view prefix, std::vector<std::string>& errors)
{
    // The Core's own cells are occupied, so the test looks at the cells bordering its four edges,
    // corners left out. A single reached border cell is enough.
    if (!AnyExitReached(grid, side.CoreCell, CoreFootprintCells))
    {
        Report(errors, prefix, "the ", name, " Core exits");
    }
    const std::vector<LogicalPoint>& positions = UnitPositionsOf(side);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        if (!PointReached(scenario, grid, positions[i]))
        {
            Report(errors, prefix, name, " unit ", i, " at ", positions[i]);
        }
    }
}

void ScenarioValidator::AddV3ReachabilityErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                                const NavGrid& grid, std::string_view prefix,
                                                std::vector<std::string>& errors)
{
    // Entries are optionals, but the structural tier reports null ones, so they can be
    // dereferenced directly.
    const auto& objectives = *scenario.Objectives;
    for (size_t j = 0; j < objectives.size(); ++j)
    {
        if (!PointReached(scenario, grid, objectives[j]->Position))
        {
            Report(errors, prefix, "objective ", j, " at ", objectives[j]->Position);
        }
    }

    // Squared in 64 bits: a radius of 50000 mm gives 2,500,000,000, which is beyond the range of
    // int32_t.
    const int64_t radiusSquared = static_cast<int64_t>(scenario.RelayRadiusMm) * scenario.RelayRadiusMm;
    const auto& extras = *scenario.ExtraEntities;
    for (size_t i = 0; i < extras.size(); ++i)
    {
        const ExtraEntityDef& extra = *extras[i];
        const int32_t size = rules.Structure(extra.Type).FootprintCells;
        const std::string label = Compose("extra entity ", i, " (", extra.Type, " at ", extra.Cell, ")");
        // Only a Foundry is held to having a reachable exit; other extra structures may be walled
        // in without an error.
        if (extra.Type == EntityType::Foundry && !AnyExitReached(grid, extra.Cell, size))
        {
            Report(errors, prefix, "the exits of ", label);
        }
        // The test measures from the relay to the nearest point of the footprint and is strict, so
        // a structure may touch the circle. With radius 2000, an edge exactly 2000 mm away passes
        // and one 1999 mm away is reported.
        if (FootprintInRelayDisc(extra.Cell, size, scenario.CellMm, scenario.Relay, radiusSquared))
        {
            Report(errors, label, " reaches into the relay capture disc");
        }
    }

    // Hints are optional. Of their lists only staging points and defence spots are tested against
    // the flood; build spots and lane waypoints get no more than the structural checks.
    if (scenario.AiHints.has_value())
    {
        AddHintReachabilityErrors(scenario, grid, *scenario.AiHints->Staging, "ai_hints staging", prefix,
                                  errors);
        AddHintReachabilityErrors(scenario, grid, *scenario.AiHints->DefenceSpots, "ai_hints defence spot",
                                  prefix, errors);
    }
}

// The structural tier only keeps hint points on the map and does not ask whether their cell is
// walkable, so this is the first look at the ground they stand on.
void ScenarioValidator::AddHintReachabilityErrors(const ScenarioDef& scenario, const NavGrid& grid,
                                                  const std::vector<LogicalPoint>& points,
                                                  std::string_view label, std::string_view prefix,
                                                  std::vector<std::string>& errors)
{
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (!PointReached(scenario, grid, points[i]))
        {
            Report(errors, prefix, label, " ", i, " at ", points[i]);
        }
    }
}

// --- Deposits, start spacing and bridges ----------------------------------------------------------

void ScenarioValidator::AddDepositErrors(const ScenarioDef& scenario, std::vector<std::string>& errors)
{
    const int64_t radiusSquared = static_cast<int64_t>(scenario.RelayRadiusMm) * scenario.RelayRadiusMm;
    const std::vector<GridCell>& deposits = *scenario.Deposits;
    for (size_t i = 0; i < deposits.size(); ++i)
    {
        // An Extractor has to stand exactly on a deposit, so the deposit's own square stands in
        // for the building that would later cover it.
        if (FootprintInRelayDisc(deposits[i], DepositFootprintCells, scenario.CellMm, scenario.Relay,
                                 radiusSquared))
        {
            Report(errors, "deposit ", i, " ", deposits[i],
                   " reaches into the relay capture disc (no Extractor may be built there)");
        }
    }
}

void ScenarioValidator::AddStartOverlapErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                              std::vector<std::string>& errors)
{
    // Both sides are numbered through as one sequence, in the form StartUnit expects, so pairs
    // across the two sides are compared as well as pairs within one.
    const auto playerCount = static_cast<int32_t>(UnitTypesOf(*scenario.Player).size());
    const int32_t opponentCount =
        scenario.Opponent.has_value() ? static_cast<int32_t>(UnitTypesOf(*scenario.Opponent).size()) : 0;
    const int32_t total = playerCount + opponentCount;
    for (int32_t a = 0; a < total; ++a)
    {
        const StartUnitInfo first = StartUnit(scenario, playerCount, a);
        const int32_t radiusA = rules.Unit(first.Type).RadiusMm;
        // Starting at a + 1 visits each pair once and never compares a unit with itself.
        for (int32_t b = a + 1; b < total; ++b)
        {
            const StartUnitInfo second = StartUnit(scenario, playerCount, b);
            // The least allowed distance is the sum of both radii, and touching is allowed. Radii
            // 500 and 700 give 1200: centres 1200 mm apart pass, 1199 mm apart are reported.
            // Comparing squares avoids a square root.
            const int64_t apart = static_cast<int64_t>(radiusA) + rules.Unit(second.Type).RadiusMm;
            if (first.Position.DistanceSquared(second.Position) < apart * apart)
            {
                Report(errors, first.Label, " at ", first.Position, " overlaps ", second.Label, " at ",
                       second.Position, " (centres must be at least ", apart, " mm apart)");
            }
        }
    }
}

void ScenarioValidator::AddBridgeErrors(const ScenarioDef& scenario, std::vector<std::string>& errors)
{
    const std::unique_ptr<BridgeMap> bridges = BridgeMap::Build(scenario);
    // Without a bridge map there is nothing to judge, and the scenario passes this check.
    if (bridges == nullptr)
    {
        return;
    }
    for (int32_t b = 0; b < bridges->Count(); ++b)
    {
        int32_t x0 = 0;
        int32_t z0 = 0;
        int32_t x1 = 0;
        int32_t z1 = 0;
        bridges->Bounds(b, x0, z0, x1, z1);
        const std::string label = Compose("bridge ", b, " (cells [", x0, ",", z0, "]-[", x1, ",", z1, "])");
        const int32_t banks = bridges->BankCount(b);
        // The window test applies only to a bridge with exactly two banks, so one bridge yields at
        // most one message.
        if (banks != 2)
        {
            Report(errors, label, " lands on ", banks, " land areas, expected 2");
        }
        else if (!bridges->LandsBeyondWindow(b))
        {
            Report(errors, label, " lands on a land area that lies wholly within ",
                   BridgeMap::WindowMarginCells, " cells of it; both banks must extend past that window");
        }
    }
}

// --- Point symmetry -----------------------------------------------------------------------------

void ScenarioValidator::AddSymmetryErrors(const ScenarioDef& scenario, std::vector<std::string>& errors)
{
    // Terrain: each differing pair counts from both of its cells.
    int32_t asymmetric = 0;
    // The walk covers the whole grid, so the total is even: a differing pair counts twice, and a
    // cell that is its own mirror, as in the middle of an odd-sized grid, cannot differ.
    for (int32_t z = 0; z < scenario.GridDepth; ++z)
    {
        for (int32_t x = 0; x < scenario.GridWidth; ++x)
        {
            const GridCell cell{x, z};
            const GridCell mirror = MirrorCell(scenario, cell);
            const TerrainKind kind = scenario.TerrainAt(cell);
            const TerrainKind mirrorKind = scenario.TerrainAt(mirror);
            if (kind == mirrorKind)
            {
                continue;
            }
            // Counting goes on after the messages stop, so the closing line can give the
            // remainder. If the limit were 10, then 14 differing cells would give 10 messages and
            // "... 4 more".
            ++asymmetric;
            if (asymmetric <= MaxReportedCellErrors)
            {
                Report(errors, "map is not point-symmetric: cell ", cell, " is ", kind, " but its mirror ",
                       mirror, " is ", mirrorKind);
            }
        }
    }
    if (asymmetric > MaxReportedCellErrors)
    {
        Report(errors, "... ", asymmetric - MaxReportedCellErrors, " more asymmetric cells");
    }

    const SideStart& player = *scenario.Player;
    const SideStart& opponent = *scenario.Opponent;
    const GridCell expectedCore = MirrorFootprint(scenario, player.CoreCell, CoreFootprintCells);
    if (opponent.CoreCell != expectedCore)
    {
        Report(errors, "opponent Core ", opponent.CoreCell,
               " is not the point mirror of the player Core (expected ", expectedCore, ")");
    }

    const std::vector<GridCell>& deposits = *scenario.Deposits;
    for (const GridCell deposit : deposits)
    {
        // The search below includes the deposit itself, so one centred on the map is its own
        // partner: with width 20 and size 2, a square starting at 9 mirrors to 9.
        const GridCell mirror = MirrorFootprint(scenario, deposit, DepositFootprintCells);
        bool found = false;
        for (const GridCell other : deposits)
        {
            found = found || other == mirror;
        }
        if (!found)
        {
            Report(errors, "deposit ", deposit, " has no point-mirrored deposit at ", mirror);
        }
    }

    const int32_t widthMm = scenario.WidthMm();
    const int32_t depthMm = scenario.DepthMm();
    const LogicalPoint centre{widthMm / 2, depthMm / 2};
    // Halving truncates, so an odd extent has no exact centre in whole millimetres. For 10001 the
    // half is 5000, which mirrors to 5001; the parity tests report that even when the relay equals
    // the truncated value.
    if (scenario.Relay != centre || widthMm % 2 != 0 || depthMm % 2 != 0)
    {
        Report(errors, "two-sided map needs the relay at the exact map centre ", centre, ", found ",
               scenario.Relay);
    }

    if (player.StartAlloyMilli != opponent.StartAlloyMilli)
    {
        Report(errors, "player and opponent start Alloy differ");
    }

    const std::vector<EntityType>& playerTypes = UnitTypesOf(player);
    const std::vector<LogicalPoint>& playerPositions = UnitPositionsOf(player);
    const std::vector<EntityType>& opponentTypes = UnitTypesOf(opponent);
    const std::vector<LogicalPoint>& opponentPositions = UnitPositionsOf(opponent);
    // Unequal counts cannot pair up, so one message replaces a list of unmatched units. Only the
    // pairing is skipped, as it is the last step here.
    if (playerTypes.size() != opponentTypes.size())
    {
        Report(errors, "player and opponent start with different unit counts");
        return;
    }
    // Each player unit takes the first free opponent unit that mirrors it, in list order.
    std::vector<bool> taken(opponentTypes.size(), false);
    // The counts are equal and an opponent unit can be taken only once, so if every player unit
    // finds a partner no opponent unit is left over. That is why no second pass from the
    // opponent's side is needed.
    for (size_t i = 0; i < playerTypes.size(); ++i)
    {
        const LogicalPoint mirror = MirrorPoint(scenario, playerPositions[i]);
        bool matched = false;
        for (size_t j = 0; j < opponentTypes.size() && !matched; ++j)
        {
            // The taken flag matters for duplicates: two equal player units at one spot need two
            // opponent units and cannot both claim the same one.
            if (!taken[j] && opponentTypes[j] == playerTypes[i] && opponentPositions[j] == mirror)
            {
                taken[j] = true;
                matched = true;
            }
        }
        if (!matched)
        {
            Report(errors, "player unit ", i, " (", playerTypes[i], " at ", playerPositions[i],
                   ") has no point-mirrored opponent unit at ", mirror);
        }
    }
}

void ScenarioValidator::AddV3SymmetryErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                            std::vector<std::string>& errors)
{
    const std::vector<GridCell>& deposits = *scenario.Deposits;
    const std::vector<int32_t>& amounts = *scenario.DepositAmountsMilli;
    // An empty amounts list is valid and leaves nothing to compare. The size test keeps amounts[i]
    // and amounts[j] in range.
    if (!amounts.empty() && amounts.size() == deposits.size())
    {
        for (size_t i = 0; i < deposits.size(); ++i)
        {
            const GridCell mirror = MirrorFootprint(scenario, deposits[i], DepositFootprintCells);
            for (size_t j = 0; j < deposits.size(); ++j)
            {
                // A deposit without a mirror is passed over here because AddSymmetryErrors reports
                // it. Unequal amounts are reported from each deposit of the pair.
                if (deposits[j] == mirror && amounts[j] != amounts[i])
                {
                    Report(errors, "deposit ", deposits[i], " holds ", amounts[i], " but its mirror ", mirror,
                           " holds ", amounts[j]);
                }
            }
        }
    }

    const auto& objectives = *scenario.Objectives;
    for (size_t i = 0; i < objectives.size(); ++i)
    {
        const ObjectiveDef& objective = *objectives[i];
        const LogicalPoint mirror = MirrorPoint(scenario, objective.Position);
        bool found = false;
        for (const std::optional<ObjectiveDef>& other : objectives)
        {
            // A twin must agree in kind, radius and capture time as well as position. The search
            // includes the objective itself, so one at the exact centre matches itself.
            found = found || (other->Kind == objective.Kind && other->RadiusMm == objective.RadiusMm &&
                              other->CaptureTicks == objective.CaptureTicks && other->Position == mirror);
        }
        if (!found)
        {
            Report(errors, "objective ", i, " (", objective.Kind, " at ", objective.Position,
                   ") has no point-mirrored twin at ", mirror);
        }
    }

    const auto& extras = *scenario.ExtraEntities;
    for (size_t i = 0; i < extras.size(); ++i)
    {
        const ExtraEntityDef& extra = *extras[i];
        const GridCell mirror =
            MirrorFootprint(scenario, extra.Cell, rules.Structure(extra.Type).FootprintCells);
        bool found = false;
        for (const std::optional<ExtraEntityDef>& other : extras)
        {
            // The twin must belong to the other side, so an extra structure centred on the map
            // cannot be its own twin, unlike a deposit or an objective.
            found = found || (other->Type == extra.Type && other->Side == OtherSide(extra.Side) &&
                              other->Cell == mirror);
        }
        if (!found)
        {
            Report(errors, "extra entity ", i, " (", extra.Side, " ", extra.Type, " at ", extra.Cell,
                   ") has no point-mirrored twin of the other side at ", mirror);
        }
    }
}

} // namespace Duskvane
