/*
 * Checks that a scenario is well formed, so that later code may index its terrain and lists
 * without guards. AddStructureErrors works from the outside in and returns at once when something
 * fails that later steps build on: the pointer, grid and cell size, terrain, rule set, player
 * start or deposit list. Other faults are collected side by side, so one run can report many. It
 * passes each side to AddSideErrors and ends with AddV3StructureErrors, which covers deposit
 * amounts, objectives, extra structures and AI hints. An empty error list is the condition on
 * which the content checks run.
 */
#include "Simulation/Content/ScenarioValidator.h"

#include "Contracts/Catalog.h"
#include "Contracts/Enums.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Content/ScenarioValidatorText.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace Duskvane
{

namespace
{

using ScenarioValidatorText::Compose;
using ScenarioValidatorText::Report;

// Anything that is not Player lands in slot 1, so a value of no known side must be filtered out
// with IsKnownSide before it is counted.
constexpr int32_t SideIndex(Side side) noexcept
{
    return side == Side::Player ? 0 : 1;
}

constexpr bool IsKnownSide(Side side) noexcept
{
    return side == Side::Player || side == Side::Opponent;
}

// A present extra entity whose type the rule set defines as a structure other than the Core.
bool IsPlaceableExtra(const Ruleset& rules, const std::optional<ExtraEntityDef>& extra)
{
    // The presence test has to stay first, since the other two read through the optional. The Core
    // is excluded by name because it comes from the side's start and not from this list.
    return extra.has_value() && extra->Type != EntityType::Core && rules.DefinesStructure(extra->Type);
}

} // namespace

// --- Structural tier ----------------------------------------------------------------------------

std::vector<std::string> ScenarioValidator::ValidateStructure(const ScenarioDef* scenario)
{
    std::vector<std::string> errors;
    AddStructureErrors(scenario, errors);
    return errors;
}

void ScenarioValidator::AddStructureErrors(const ScenarioDef* scenario, std::vector<std::string>& errors)
{
    if (scenario == nullptr)
    {
        Report(errors, "scenario is null");
        return;
    }
    const ScenarioDef& s = *scenario;
    const int32_t width = s.GridWidth;
    const int32_t depth = s.GridDepth;
    // These limits come before the cell count and every loop over the grid, so the product below
    // is taken from bounded, positive sides.
    if (width < MinGridSize || width > MaxGridSize || depth < MinGridSize || depth > MaxGridSize)
    {
        Report(errors, "grid ", width, "x", depth, " outside the supported ", MinGridSize, "..", MaxGridSize,
               " cells per side");
        return;
    }
    // The cell size enters the map extents in millimetres and the conversion from points to cells,
    // so nothing further is judged with a bad one.
    if (s.CellMm < MinCellMm || s.CellMm > MaxCellMm)
    {
        Report(errors, "cell_mm ", s.CellMm, " outside ", MinCellMm, "..", MaxCellMm);
        return;
    }
    const int32_t cellCount = width * depth;
    // Terrain is one flat list for the whole grid. A 20 x 30 grid needs exactly 600 entries; any
    // other length would make later lookups miss or run past the end.
    if (s.Terrain.size() != static_cast<size_t>(cellCount))
    {
        Report(errors, "terrain has ", s.Terrain.size(), " cells, expected ", cellCount);
        return;
    }
    for (int32_t i = 0; i < cellCount; ++i)
    {
        const TerrainKind kind = s.Terrain[static_cast<size_t>(i)];
        // Bridge is taken as the highest defined value. A terrain kind added after it would be
        // refused here until this bound is moved.
        if (static_cast<uint8_t>(kind) > static_cast<uint8_t>(TerrainKind::Bridge))
        {
            Report(errors, "terrain cell ", CellText(s, i), " has undefined terrain value ",
                   static_cast<int32_t>(kind));
            // One bad value ends the whole pass, so the walkability checks below meet only defined
            // terrain kinds.
            return;
        }
    }
    const Ruleset* found = nullptr;
    if (!Ruleset::TryGet(s.RulesetId, found))
    {
        std::string known;
        for (const std::string_view id : Ruleset::KnownIds)
        {
            // The separator goes in only once there is text, which gives "a, b, c" with no comma
            // at either end.
            if (!known.empty())
            {
                known += ", ";
            }
            known += id;
        }
        Report(errors, "unknown ruleset \"", s.RulesetId, "\" (expected ", known, ")");
        return;
    }
    const Ruleset& rules = *found;

    // An empty text means that no mode was given and is accepted under any rule set.
    if (!s.OpponentBuildMode.empty())
    {
        // The parsed mode is only a by-product of the spelling check and is not used further. An
        // unknown word and a rule set without builders exclude each other, so at most one message
        // appears.
        BuildMode mode = BuildMode::Range;
        if (!Ruleset::TryParseBuildMode(s.OpponentBuildMode, mode))
        {
            Report(errors, "opponent_build_mode \"", s.OpponentBuildMode, "\" must be builder or range");
        }
        else if (!rules.HasBuilders())
        {
            Report(errors, "opponent_build_mode needs a ruleset with builders (v3, v3-lite), not ",
                   rules.DisplayName());
        }
    }

    const int32_t widthMm = s.WidthMm();
    const int32_t depthMm = s.DepthMm();
    if (s.RelayRadiusMm < 1 || s.RelayRadiusMm > widthMm)
    {
        Report(errors, "relay radius_mm ", s.RelayRadiusMm, " must be 1..", widthMm);
    }
    if (s.RelayCaptureTicks < 1)
    {
        Report(errors, "relay capture_ticks must be positive");
    }
    if (s.TimeoutTicks < 1)
    {
        Report(errors, "timeout_ticks must be positive");
    }
    // The relay must become active before the timeout: with a timeout of 600 the highest valid
    // value is 599. The upper bound is skipped when the timeout itself is not positive, as that
    // has just been reported.
    if (s.RelayActiveFromTicks < 0 || (s.TimeoutTicks > 0 && s.RelayActiveFromTicks >= s.TimeoutTicks))
    {
        // Widened before subtracting because the timeout may be any int32_t here, even the lowest
        // one, where taking off 1 would overflow.
        Report(errors, "relay active_from_ticks ", s.RelayActiveFromTicks, " must be 0..",
               static_cast<int64_t>(s.TimeoutTicks) - 1, " (before the timeout)");
    }
    // The map test goes first, so the point is turned into a cell only when it lies on the map.
    if (!InMap(s, s.Relay))
    {
        Report(errors, "relay position ", s.Relay, " is outside the ", widthMm, " x ", depthMm, " mm map");
    }
    else if (!Walkable(s, s.CellOf(s.Relay)))
    {
        Report(errors, "relay position ", s.Relay, " lies on ", s.TerrainAt(s.CellOf(s.Relay)),
               " (not walkable)");
    }

    if (!s.Player.has_value())
    {
        Report(errors, "player start is missing");
        // The side, deposit and extra structure checks all read the player's Core, so none of them
        // can run without it.
        return;
    }
    // Only this direction is an error; an opponent whose AI is switched off is accepted.
    if (s.OpponentAiEnabled && !s.Opponent.has_value())
    {
        Report(errors, "opponent_ai is true but there is no opponent");
    }
    AddSideErrors(s, rules, *s.Player, "player", errors);
    if (s.Opponent.has_value())
    {
        AddSideErrors(s, rules, *s.Opponent, "opponent", errors);
        // Squares that merely touch do not overlap. With size 3, Cores at columns 4 and 7 cover
        // 4..6 and 7..9 and pass.
        if (FootprintsOverlap(s.Player->CoreCell, CoreFootprintCells, s.Opponent->CoreCell,
                              CoreFootprintCells))
        {
            Report(errors, "player and opponent Core footprints overlap");
        }
    }

    if (!s.Deposits.has_value())
    {
        Report(errors, "deposits array is missing");
        // AddV3StructureErrors dereferences the deposit list without testing it, so the pass must
        // end here when the list is absent.
        return;
    }
    const std::vector<GridCell>& deposits = *s.Deposits;
    // A list already over its limit is refused as a whole; comparing it pair by pair would cost
    // the square of its length and tell nothing more.
    const bool tooManyDeposits = deposits.size() > static_cast<size_t>(MaxDeposits);
    if (tooManyDeposits)
    {
        Report(errors, "too many deposits (", deposits.size(), " > ", MaxDeposits, ")");
    }
    // Even when there are too many deposits, each one is still checked for its own ground and
    // against the Cores, which costs only linear time. Just the pairwise comparison is dropped.
    for (size_t i = 0; i < deposits.size(); ++i)
    {
        const std::string label = Compose("deposit ", i, " ", deposits[i]);
        AddFootprintErrors(s, label, deposits[i], DepositFootprintCells, errors);
        // Looking back at earlier entries only reports an overlapping pair once, under the later
        // deposit.
        for (size_t j = 0; j < i && !tooManyDeposits; ++j)
        {
            if (FootprintsOverlap(deposits[i], DepositFootprintCells, deposits[j], DepositFootprintCells))
            {
                Report(errors, label, " overlaps deposit ", j, " ", deposits[j]);
            }
        }
        if (FootprintsOverlap(deposits[i], DepositFootprintCells, s.Player->CoreCell, CoreFootprintCells))
        {
            Report(errors, label, " overlaps the player Core");
        }
        if (s.Opponent.has_value() &&
            FootprintsOverlap(deposits[i], DepositFootprintCells, s.Opponent->CoreCell, CoreFootprintCells))
        {
            Report(errors, label, " overlaps the opponent Core");
        }
    }

    // Runs last because it relies on the player start and the deposit list being present.
    AddV3StructureErrors(s, rules, errors);
}

void ScenarioValidator::AddFootprintErrors(const ScenarioDef& scenario, std::string_view label, GridCell min,
                                           int32_t size, std::vector<std::string>& errors)
{
    const int32_t width = scenario.GridWidth;
    const int32_t depth = scenario.GridDepth;
    // The sums are 64-bit so that a cell near the int32_t limit cannot wrap and look valid. With
    // width 20 and size 3, column 17 still fits and column 18 does not.
    if (min.X < 0 || min.Z < 0 || static_cast<int64_t>(min.X) + size > width ||
        static_cast<int64_t>(min.Z) + size > depth)
    {
        Report(errors, label, ": ", size, "x", size, " footprint leaves the ", width, "x", depth, " grid");
        return;
    }
    // The bounds test above has passed, so these sums stay within the grid. Each unwalkable cell
    // gets its own message.
    for (int32_t z = min.Z; z < min.Z + size; ++z)
    {
        for (int32_t x = min.X; x < min.X + size; ++x)
        {
            const GridCell cell{x, z};
            if (!Walkable(scenario, cell))
            {
                Report(errors, label, ": footprint cell ", cell, " is ", scenario.TerrainAt(cell),
                       " (not walkable)");
            }
        }
    }
}

// The scenario must have a player start even when the opponent is being judged, since units are
// tested against both Cores.
void ScenarioValidator::AddSideErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                      const SideStart& side, std::string_view name,
                                      std::vector<std::string>& errors)
{
    AddFootprintErrors(scenario, Compose(name, " Core at ", side.CoreCell), side.CoreCell, CoreFootprintCells,
                       errors);
    if (side.StartAlloyMilli < 0)
    {
        Report(errors, name, " start_alloy_milli must not be negative");
    }
    // The loop below reads both lists with one index, so a missing list or unequal lengths ends
    // the check of this side.
    if (!side.UnitTypes.has_value() || !side.UnitPositions.has_value() ||
        side.UnitTypes->size() != side.UnitPositions->size())
    {
        Report(errors, name, " unit types and positions must be parallel arrays");
        return;
    }
    const std::vector<EntityType>& types = *side.UnitTypes;
    const std::vector<LogicalPoint>& positions = *side.UnitPositions;
    // Exceeding the cap gives one message, and the units are still checked one by one.
    if (types.size() > static_cast<size_t>(rules.UnitCapPerSide()))
    {
        Report(errors, name, " starts with more than ", rules.UnitCapPerSide(), " units");
    }
    for (size_t i = 0; i < types.size(); ++i)
    {
        const std::string label = Compose(name, " unit ", i);
        const EntityType type = types[i];
        // A type that is no unit at all gets only the first message, not the roster one as well.
        // Neither keeps the position from being checked.
        if (!Catalog::IsUnit(type))
        {
            Report(errors, label, " has non-unit type ", type);
        }
        else if (!rules.AllowsStartUnit(type))
        {
            Report(errors, label, " has type ", type, ", which is not in the ", rules.DisplayName(),
                   " roster");
        }

        const LogicalPoint position = positions[i];
        if (!InMap(scenario, position))
        {
            Report(errors, label, " position ", position, " is outside the map");
            // The cell lookups that follow are meant for points on the map, so the rest is skipped
            // for this unit.
            continue;
        }
        const GridCell cell = scenario.CellOf(position);
        if (!Walkable(scenario, cell))
        {
            Report(errors, label, " position ", position, " lies on ", scenario.TerrainAt(cell),
                   " (not walkable)");
        }
        // A unit of either side may stand in neither Core. The cell under its centre decides, so
        // its radius plays no part here.
        const bool inPlayerCore = InFootprint(cell, scenario.Player->CoreCell, CoreFootprintCells);
        const bool inOpponentCore = scenario.Opponent.has_value() &&
                                    InFootprint(cell, scenario.Opponent->CoreCell, CoreFootprintCells);
        if (inPlayerCore || inOpponentCore)
        {
            Report(errors, label, " position ", position, " is inside a Core footprint");
        }
    }
}

void ScenarioValidator::AddV3StructureErrors(const ScenarioDef& scenario, const Ruleset& rules,
                                             std::vector<std::string>& errors)
{
    // Absent and empty are different things here: an empty list is valid, an absent one would be
    // dereferenced further down.
    if (!scenario.DepositAmountsMilli.has_value() || !scenario.Objectives.has_value() ||
        !scenario.ExtraEntities.has_value())
    {
        Report(errors, "deposit_amounts, objectives and extra_entities must not be null (use empty arrays)");
        return;
    }
    // The structural pass reaches here only with a deposit list.
    const std::vector<GridCell>& deposits = *scenario.Deposits;
    const std::vector<int32_t>& amounts = *scenario.DepositAmountsMilli;
    // Leaving the amounts out altogether is allowed; giving them for only some of the deposits is
    // not.
    if (!amounts.empty() && amounts.size() != deposits.size())
    {
        Report(errors, "deposit_amounts has ", amounts.size(), " entries, expected one per deposit (",
               deposits.size(), ")");
    }
    for (size_t i = 0; i < amounts.size(); ++i)
    {
        if (amounts[i] < 1)
        {
            Report(errors, "deposit_amounts[", i, "] must be positive");
        }
    }

    const int32_t widthMm = scenario.WidthMm();
    const auto& objectives = *scenario.Objectives;
    for (size_t i = 0; i < objectives.size(); ++i)
    {
        const std::string label = Compose("objective ", i);
        if (!objectives[i].has_value())
        {
            Report(errors, label, " is null");
            // The remaining tests read the objective's fields, so a null entry is reported and
            // passed over while the others are still judged.
            continue;
        }
        const ObjectiveDef& objective = *objectives[i];
        if (objective.RadiusMm < 1 || objective.RadiusMm > widthMm)
        {
            Report(errors, label, " radius_mm ", objective.RadiusMm, " must be 1..", widthMm);
        }
        if (objective.CaptureTicks < 1)
        {
            Report(errors, label, " capture_ticks must be positive");
        }
        if (!InMap(scenario, objective.Position))
        {
            Report(errors, label, " position ", objective.Position, " is outside the map");
        }
        else if (!Walkable(scenario, scenario.CellOf(objective.Position)))
        {
            Report(errors, label, " position ", objective.Position, " lies on ",
                   scenario.TerrainAt(scenario.CellOf(objective.Position)), " (not walkable)");
        }
    }

    // Extra structures, counted per side and per type for the caps.
    std::array<int32_t, 2> structureCount{};
    // Indexed by side and then by the type's numeric value. An entry is counted only after
    // IsPlaceableExtra has accepted its type.
    std::array<std::array<int32_t, Catalog::TypeCount>, 2> typeCount{};
    const auto& extras = *scenario.ExtraEntities;
    for (size_t i = 0; i < extras.size(); ++i)
    {
        if (!extras[i].has_value())
        {
            Report(errors, "extra entity ", i, " is null");
            continue;
        }
        const ExtraEntityDef& extra = *extras[i];
        const std::string label =
            Compose("extra entity ", i, " (", extra.Side, " ", extra.Type, " at ", extra.Cell, ")");
        const bool knownSide = IsKnownSide(extra.Side);
        // An unknown side does not end the checks for this entity: its type, ground and overlaps
        // can be judged without knowing the owner.
        if (!knownSide)
        {
            Report(errors, label, " has an unknown side");
        }
        if (!IsPlaceableExtra(rules, extras[i]))
        {
            Report(errors, label, " is not a structure the ", rules.DisplayName(),
                   " ruleset can place (a Core never is)");
            // Everything below needs the structure's stats, which are looked up only for a type
            // the rule set defines.
            continue;
        }
        const StructureStats& stats = rules.Structure(extra.Type);
        const int32_t size = stats.FootprintCells;
        AddFootprintErrors(scenario, label, extra.Cell, size, errors);

        // An entity of no known side belongs to neither side's counts.
        if (knownSide)
        {
            const auto side = static_cast<size_t>(SideIndex(extra.Side));
            ++structureCount[side];
            int32_t& ofType = typeCount[side][static_cast<size_t>(extra.Type)];
            // Counted before comparing, so with a limit of 2 the third such structure is reported,
            // and so is each further one of that side.
            ++ofType;
            if (ofType > stats.MaxPerSide)
            {
                Report(errors, label, ": more than ", stats.MaxPerSide, " ", extra.Type, " for the ",
                       extra.Side);
            }
        }

        const bool overlapsPlayerCore =
            FootprintsOverlap(extra.Cell, size, scenario.Player->CoreCell, CoreFootprintCells);
        const bool overlapsOpponentCore =
            scenario.Opponent.has_value() &&
            FootprintsOverlap(extra.Cell, size, scenario.Opponent->CoreCell, CoreFootprintCells);
        if (overlapsPlayerCore || overlapsOpponentCore)
        {
            Report(errors, label, " overlaps a Core");
        }
        for (size_t j = 0; j < i; ++j)
        {
            // The order of this condition matters: IsPlaceableExtra guards both the dereference
            // and the stats lookup for an earlier entry that was null or had a refused type.
            if (IsPlaceableExtra(rules, extras[j]) &&
                FootprintsOverlap(extra.Cell, size, extras[j]->Cell,
                                  rules.Structure(extras[j]->Type).FootprintCells))
            {
                Report(errors, label, " overlaps extra entity ", j);
            }
        }
        const bool isExtractor = extra.Type == EntityType::Extractor;
        bool standsOnDeposit = false;
        for (size_t k = 0; k < deposits.size(); ++k)
        {
            // An Extractor on exactly the deposit's lowest cell is the one permitted overlap, so
            // this deposit skips the test below. One that covers a deposit only partly is reported
            // twice: for the overlap and for not standing on a deposit.
            if (isExtractor && size == DepositFootprintCells && extra.Cell == deposits[k])
            {
                standsOnDeposit = true;
                continue;
            }
            if (FootprintsOverlap(extra.Cell, size, deposits[k], DepositFootprintCells))
            {
                Report(errors, label, " overlaps deposit ", k, " ", deposits[k]);
            }
        }
        if (isExtractor && !standsOnDeposit)
        {
            Report(errors, label, ": an Extractor must stand exactly on a deposit");
        }
    }

    const int32_t cap = rules.StructureCapPerSide();
    // The Core counts as a structure and the player has one, hence the 1. With a cap of 30, 29
    // extra structures pass and 30 are reported as 31.
    const int32_t playerTotal = structureCount[0] + 1;
    if (playerTotal > cap)
    {
        Report(errors, "player starts with ", playerTotal, " structures (cap ", cap, ")");
    }
    // Without an opponent start there is no Core to add, but extra structures listed for that side
    // still count against the cap.
    const int32_t opponentTotal = structureCount[1] + (scenario.Opponent.has_value() ? 1 : 0);
    if (opponentTotal > cap)
    {
        Report(errors, "opponent starts with ", opponentTotal, " structures (cap ", cap, ")");
    }

    if (!scenario.AiHints.has_value())
    {
        return;
    }
    const AiHintsDef& hints = *scenario.AiHints;
    // Hints as a whole may be absent, but once given, all of their lists must be present, because
    // they are dereferenced from here on.
    if (!hints.Staging.has_value() || !hints.DefenceSpots.has_value() || !hints.BuildSpots.has_value() ||
        !hints.ExpansionOrder.has_value() || !hints.DerrickOrder.has_value() || !hints.Lanes.has_value())
    {
        Report(errors, "ai_hints lists must not be null");
        return;
    }
    AddHintPointErrors(scenario, *hints.Staging, "ai_hints staging", errors);
    AddHintPointErrors(scenario, *hints.DefenceSpots, "ai_hints defence spot", errors);
    const std::vector<GridCell>& buildSpots = *hints.BuildSpots;
    for (size_t i = 0; i < buildSpots.size(); ++i)
    {
        // A build spot is tested as a single cell inside the grid; neither terrain nor the size of
        // a later building is considered.
        if (!scenario.InGrid(buildSpots[i]))
        {
            Report(errors, "ai_hints build spot ", i, " ", buildSpots[i], " is outside the grid");
        }
    }
    // The entries are positions in the deposit list, so its length sets the valid range.
    AddIndexErrors(*hints.ExpansionOrder, static_cast<int32_t>(deposits.size()), "ai_hints expansion_order",
                   "deposit", errors);
    const std::vector<int32_t>& derrickOrder = *hints.DerrickOrder;
    AddIndexErrors(derrickOrder, static_cast<int32_t>(objectives.size()), "ai_hints derrick_order",
                   "objective", errors);
    for (size_t i = 0; i < derrickOrder.size(); ++i)
    {
        const int32_t v = derrickOrder[i];
        // AddIndexErrors has reported out-of-range values but leaves them in the list, so the
        // range is tested again before indexing. Null objectives were reported earlier and are
        // passed over too.
        if (v >= 0 && static_cast<size_t>(v) < objectives.size() &&
            objectives[static_cast<size_t>(v)].has_value() &&
            objectives[static_cast<size_t>(v)]->Kind != ObjectiveKind::Derrick)
        {
            Report(errors, "ai_hints derrick_order[", i, "] = ", v, " is not a Derrick");
        }
    }
    const auto& lanes = *hints.Lanes;
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        // A lane with fewer than two points gets this message alone; its single waypoint, if it
        // has one, is not checked against the map.
        if (lanes[i].size() < 2)
        {
            Report(errors, "ai_hints lane ", i, " needs at least two waypoints");
            continue;
        }
        AddHintPointErrors(scenario, lanes[i], Compose("ai_hints lane ", i, " waypoint"), errors);
    }
}

void ScenarioValidator::AddHintPointErrors(const ScenarioDef& scenario,
                                           const std::vector<LogicalPoint>& points, std::string_view label,
                                           std::vector<std::string>& errors)
{
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (!InMap(scenario, points[i]))
        {
            Report(errors, label, " ", i, " ", points[i], " is outside the map");
        }
    }
}

// Checks a list that refers to entries of another list by position. It may name only some of them
// in any order, but each at most once.
void ScenarioValidator::AddIndexErrors(const std::vector<int32_t>& values, int32_t count,
                                       std::string_view label, std::string_view word,
                                       std::vector<std::string>& errors)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const int32_t v = values[i];
        // With a count of 0 no value is valid, and the message then shows the range as 0..-1; the
        // subtraction is widened to 64 bits.
        if (v < 0 || v >= count)
        {
            Report(errors, label, "[", i, "] = ", v, " is not a ", word, " index (0..",
                   static_cast<int64_t>(count) - 1, ")");
            continue;
        }
        // Each value is compared with all earlier ones, so repeats add up: a valid index listed
        // three times gives one message at the second place and two at the third.
        for (size_t j = 0; j < i; ++j)
        {
            if (values[j] == v)
            {
                Report(errors, label, " lists ", word, " ", v, " twice");
            }
        }
    }
}

// --- Helpers shared by both tiers ---------------------------------------------------------------

bool ScenarioValidator::InMap(const ScenarioDef& scenario, LogicalPoint point) noexcept
{
    // The far edges are excluded: on a map 20000 mm wide, X may be 0..19999. A point at 20000
    // would belong to a column past the last one.
    return point.X >= 0 && point.X < scenario.WidthMm() && point.Z >= 0 && point.Z < scenario.DepthMm();
}

bool ScenarioValidator::Walkable(const ScenarioDef& scenario, GridCell cell) noexcept
{
    // The tests run from cheap to dependent: the cell must be on the grid and its index inside the
    // terrain list before TerrainAt reads it. A cell off the grid simply counts as not walkable.
    return scenario.InGrid(cell) &&
           static_cast<int64_t>(scenario.Terrain.size()) >
               static_cast<int64_t>(scenario.GridWidth) * cell.Z + cell.X &&
           ScenarioDef::IsWalkable(scenario.TerrainAt(cell));
}

std::string ScenarioValidator::CellText(const ScenarioDef& scenario, int32_t index)
{
    const int32_t width = scenario.GridWidth;
    // A width of zero would make the division below undefined, so the bare index is shown as the
    // column instead.
    if (width <= 0)
    {
        return GridCell{index, 0}.ToString();
    }
    // Turns the flat index back into column and row: with width 20, index 47 is column 7 of row 2.
    return GridCell{index % width, index / width}.ToString();
}

} // namespace Duskvane
