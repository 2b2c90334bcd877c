/*
 * Pins down the exact text, number and order of the findings that ScenarioValidator reports for a
 * scenario, and the edge rules of its geometry helpers. Table tests start from the valid scenario
 * made by Base(), apply one lambda to it and compare the whole returned list, so Base() itself
 * must stay free of findings. Several cases plant a second fault on purpose to show which checks
 * stop the run and which let it go on. The last tests call the footprint, exit and relay disc
 * helpers directly with boundary values.
 */
#include "Simulation/Content/ScenarioValidator.h"

#include "Contracts/ScenarioDef.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"
#include "Simulation/Navigation/NavGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

// A sound two-sided r2 scenario on a 16 x 16 open field of 1000 mm cells: Cores at [1,1] and
// [12,12], the relay at the centre of [8,8], deposits at [5,5] and [9,9], one Skimmer each.
ScenarioDef Base()
{
    // With 16 cells of 1000 mm per side, valid positions run from 0 to 15999 mm and the terrain
    // holds 256 entries. Many expected messages contain these numbers, so changing the size here
    // changes them too.
    ScenarioDef s = Fixtures::OpenField(16, 16);
    s.Id = "base";
    // A Core covers 3 x 3 cells from its lowest corner, here 1..3 on both axes, or 1000 to 3999
    // mm.
    s.Player->CoreCell = {1, 1};
    s.Player->UnitTypes = std::vector<EntityType>{EntityType::Skimmer};
    // The unit stands in cell [2,5], clear of the player Core's rows 1..3.
    s.Player->UnitPositions = std::vector<LogicalPoint>{{2500, 5500}};
    s.Opponent.emplace();
    s.Opponent->CoreCell = {12, 12};
    s.Opponent->UnitTypes = std::vector<EntityType>{EntityType::Skimmer};
    s.Opponent->UnitPositions = std::vector<LogicalPoint>{{13500, 10500}};
    s.OpponentAiEnabled = true;
    // Positions become cells by division with the cell size: 8000 / 1000 = 8, so the relay belongs
    // to [8,8], the cell that the water case changes.
    s.Relay = {8000, 8000};
    // Deposits cover 2 x 2 cells, so these take 5..6 and 9..10 on both axes and leave a gap to
    // both Cores. Their list index is the number that messages and AI hints use.
    s.Deposits = std::vector<GridCell>{{5, 5}, {9, 9}};
    return s;
}

void Set(ScenarioDef& s, int32_t x, int32_t z, TerrainKind kind)
{
    Fixtures::SetTerrain(s, x, z, kind);
}

ExtraEntityDef Extra(Side side, EntityType type, GridCell cell)
{
    ExtraEntityDef e;
    e.Side = side;
    e.Type = type;
    e.Cell = cell;
    return e;
}

// Kind keeps its default, which the derrick order check accepts as a Derrick; a case that needs
// another kind sets it afterwards.
ObjectiveDef Objective(LogicalPoint position, int32_t radiusMm, int32_t captureTicks)
{
    ObjectiveDef o;
    o.Position = position;
    o.RadiusMm = radiusMm;
    o.CaptureTicks = captureTicks;
    return o;
}

// One table row: a change to the base scenario and the complete list of findings it must cause. An
// empty Expected means the changed scenario is still valid.
struct Case
{
    const char* Name;
    std::function<void(ScenarioDef&)> Change;
    std::vector<std::string> Expected;
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        // A fresh copy per case keeps one case's damage out of the next.
        ScenarioDef s = Base();
        c.Change(s);
        // Comparing whole vectors makes a missing, extra or reordered finding fail the case.
        // EXPECT lets the remaining cases run, and the name tells which one failed.
        EXPECT_EQ(ScenarioValidator::ValidateStructure(s), c.Expected) << c.Name;
    }
}

TEST(ScenarioValidatorTest, SoundScenarioHasNoProblems)
{
    EXPECT_TRUE(ScenarioValidator::ValidateStructure(Base()).empty());
    ScenarioDef v3 = Base();
    // The builder mode and the Howler are both rejected under r2 in later tests, so this scenario
    // is valid only because the ruleset is changed along with them.
    v3.RulesetId = "v3";
    v3.OpponentBuildMode = "builder";
    v3.Player->UnitTypes = std::vector<EntityType>{EntityType::Howler};
    EXPECT_TRUE(ScenarioValidator::ValidateStructure(v3).empty());
}

TEST(ScenarioValidatorTest, NullScenario)
{
    // A null scenario gives one ordinary finding, so callers get a list back in this case too.
    EXPECT_EQ(ScenarioValidator::ValidateStructure(nullptr), std::vector<std::string>{"scenario is null"});
}

TEST(ScenarioValidatorTest, GridTerrainAndRulesetProblemsEndTheChecks)
{
    // Each of these also breaks later rules (no player, bad relay) to show nothing else runs.
    const auto breakLater = [](ScenarioDef& s)
    {
        // Without an early stop these two lines would add the missing player and the relay radius
        // of 0 to the findings.
        s.Player.reset();
        s.RelayRadiusMm = 0;
    };
    RunCases({
        {"grid too narrow",
         [&](ScenarioDef& s)
         {
             // The terrain keeps its 256 entries although 3 x 40 needs 120. The single expected
             // finding therefore also shows that the terrain count is not compared once the grid
             // size is bad.
             s.GridWidth = 3;
             s.GridDepth = 40;
             breakLater(s);
         },
         {"grid 3x40 outside the supported 4..256 cells per side"}},
        {"grid too deep",
         [&](ScenarioDef& s) { s.GridDepth = 257; },
         {"grid 16x257 outside the supported 4..256 cells per side"}},
        {"cell too small",
         [&](ScenarioDef& s)
         {
             // One below the lower limit; the next case takes 5001, one above the upper limit.
             s.CellMm = 99;
             breakLater(s);
         },
         {"cell_mm 99 outside 100..5000"}},
        {"cell too large", [&](ScenarioDef& s) { s.CellMm = 5001; }, {"cell_mm 5001 outside 100..5000"}},
        {"terrain too short",
         [&](ScenarioDef& s)
         {
             s.Terrain.resize(10);
             breakLater(s);
         },
         {"terrain has 10 cells, expected 256"}},
        {"terrain missing",
         [&](ScenarioDef& s) { s.Terrain.clear(); },
         {"terrain has 0 cells, expected 256"}},
        {"undefined terrain values: only the first is named",
         [&](ScenarioDef& s)
         {
             // Terrain is scanned row by row: [3,1] is index 1 * 16 + 3 = 19 and [0,2] is index
             // 32, so [3,1] is named although its x is larger.
             Set(s, 3, 1, static_cast<TerrainKind>(7));
             Set(s, 0, 2, static_cast<TerrainKind>(200));
             breakLater(s);
         },
         {"terrain cell [3,1] has undefined terrain value 7"}},
        {"unknown ruleset",
         [&](ScenarioDef& s)
         {
             // Ruleset ids are case-sensitive. "R2" is the spelling used inside messages, but as
             // an id only the lower-case form is known.
             s.RulesetId = "R2";
             breakLater(s);
         },
         {"unknown ruleset \"R2\" (expected r2, v3, v3-lite)"}},
    });
}

TEST(ScenarioValidatorTest, BuildModeRelayAndClock)
{
    // An unknown build mode is reported as such even under r2, where a known one gets the finding
    // about builders, so one bad value never yields both. The relay radius is accepted up to 16 *
    // 1000 = 16000 mm and refused at 16001.
    RunCases({
        {"build mode range needs builders under r2",
         [](ScenarioDef& s) { s.OpponentBuildMode = "range"; },
         {"opponent_build_mode needs a ruleset with builders (v3, v3-lite), not R2"}},
        {"unknown build mode",
         [](ScenarioDef& s) { s.OpponentBuildMode = "Builder"; },
         {"opponent_build_mode \"Builder\" must be builder or range"}},
        {"build mode under v3-lite",
         [](ScenarioDef& s)
         {
             s.RulesetId = "v3-lite";
             s.OpponentBuildMode = "range";
         },
         {}},
        {"relay radius equal to the map width", [](ScenarioDef& s) { s.RelayRadiusMm = 16000; }, {}},
        {"relay radius one more",
         [](ScenarioDef& s) { s.RelayRadiusMm = 16001; },
         {"relay radius_mm 16001 must be 1..16000"}},
        {"relay radius zero",
         [](ScenarioDef& s) { s.RelayRadiusMm = 0; },
         {"relay radius_mm 0 must be 1..16000"}},
        {"capture ticks",
         [](ScenarioDef& s) { s.RelayCaptureTicks = 0; },
         {"relay capture_ticks must be positive"}},
        {"no timeout", [](ScenarioDef& s) { s.TimeoutTicks = 0; }, {"timeout_ticks must be positive"}},
        {"relay active at the timeout",
         [](ScenarioDef& s)
         {
             // The activation tick must be lower than the timeout: with a timeout of 100 the valid
             // range is 0..99, so 100 fails here and 99 passes in the next case. The 0..9599
             // expected further down follows from the base timeout of 9600.
             s.TimeoutTicks = 100;
             s.RelayActiveFromTicks = 100;
         },
         {"relay active_from_ticks 100 must be 0..99 (before the timeout)"}},
        {"relay active just before the timeout",
         [](ScenarioDef& s)
         {
             s.TimeoutTicks = 100;
             s.RelayActiveFromTicks = 99;
         },
         {}},
        {"relay active before the start",
         [](ScenarioDef& s) { s.RelayActiveFromTicks = -1; },
         {"relay active_from_ticks -1 must be 0..9599 (before the timeout)"}},
        {"relay on the far map edge",
         [](ScenarioDef& s) {
             // 16000 is the first millimetre past the edge, since the last one on the map is
             // 15999.
             s.Relay = {16000, 5};
         },
         {"relay position (16000mm, 5mm) is outside the 16000 x 16000 mm map"}},
        {"relay on water",
         [](ScenarioDef& s) { Set(s, 8, 8, TerrainKind::Water); },
         {"relay position (8000mm, 8000mm) lies on Water (not walkable)"}},
    });
}

TEST(ScenarioValidatorTest, SideStarts)
{
    RunCases({
        {"player missing ends the checks",
         [](ScenarioDef& s)
         {
             // The relay checks run before the side checks, so this finding still appears. The
             // missing player then ends the run, which is why the missing deposit list is not
             // reported.
             s.RelayCaptureTicks = 0;
             s.Player.reset();
             s.Deposits.reset();
         },
         {"relay capture_ticks must be positive", "player start is missing"}},
        {"opponent ai without an opponent",
         [](ScenarioDef& s) { s.Opponent.reset(); },
         {"opponent_ai is true but there is no opponent"}},
        {"no opponent and no opponent ai",
         [](ScenarioDef& s)
         {
             // A scenario may have no opponent, but then the AI flag has to be cleared too; the
             // case before this one leaves it set and gets a finding.
             s.Opponent.reset();
             s.OpponentAiEnabled = false;
         },
         {}},
        {"core off the grid",
         [](ScenarioDef& s) {
             // The footprint would cover columns 14..16 while the last column is 15; 13 is the
             // highest corner that fits.
             s.Player->CoreCell = {14, 1};
         },
         {"player Core at [14,1]: 3x3 footprint leaves the 16x16 grid"}},
        {"core at a negative cell",
         [](ScenarioDef& s) {
             s.Opponent->CoreCell = {-1, 12};
         },
         {"opponent Core at [-1,12]: 3x3 footprint leaves the 16x16 grid"}},
        {"core on water and cliff, rows first",
         [](ScenarioDef& s)
         {
             // The cells are set in the opposite order to the expected findings. The footprint is
             // walked by rows, so [2,1] in row 1 comes before [1,3] in row 3.
             Set(s, 1, 3, TerrainKind::Cliff);
             Set(s, 2, 1, TerrainKind::Water);
         },
         {"player Core at [1,1]: footprint cell [2,1] is Water (not walkable)",
          "player Core at [1,1]: footprint cell [1,3] is Cliff (not walkable)"}},
        {"negative alloy",
         [](ScenarioDef& s) { s.Player->StartAlloyMilli = -1; },
         {"player start_alloy_milli must not be negative"}},
        {"arrays of different lengths",
         [](ScenarioDef& s) {
             // Types and positions belong together by index; two positions for one type leave a
             // unit without a type.
             s.Opponent->UnitPositions->push_back({13500, 9500});
         },
         {"opponent unit types and positions must be parallel arrays"}},
        {"unit types missing",
         [](ScenarioDef& s)
         {
             // An absent list does not count as an empty one: no types beside zero positions is
             // still a mismatch.
             s.Player->UnitTypes.reset();
             s.Player->UnitPositions = std::vector<LogicalPoint>{};
         },
         {"player unit types and positions must be parallel arrays"}},
        {"more units than the cap",
         [](ScenarioDef& s)
         {
             // Thirteen is one past the cap. All units share one point in cell [5,2], and the
             // single finding shows that units on the same spot are not reported.
             s.Player->UnitTypes = std::vector<EntityType>(13, EntityType::Skimmer);
             s.Player->UnitPositions = std::vector<LogicalPoint>(13, LogicalPoint{5500, 2500});
         },
         {"player starts with more than 12 units"}},
        {"non-unit and unknown types",
         [](ScenarioDef& s)
         {
             // Three outcomes in one list: Core and the undefined value 13 are not units, Howler
             // is a unit that r2 lacks, and Lancer passes. A value without a name is printed as
             // its number.
             s.Player->UnitTypes = std::vector<EntityType>{EntityType::Core, static_cast<EntityType>(13),
                                                           EntityType::Howler, EntityType::Lancer};
             s.Player->UnitPositions = std::vector<LogicalPoint>(4, LogicalPoint{5500, 2500});
         },
         {"player unit 0 has non-unit type Core", "player unit 1 has non-unit type 13",
          "player unit 2 has type Howler, which is not in the R2 roster"}},
        {"positions off the map",
         [](ScenarioDef& s)
         {
             s.Player->UnitTypes = std::vector<EntityType>(2, EntityType::Skimmer);
             // One position misses the low edge by a millimetre and the other sits on the first
             // millimetre past the high edge of z.
             s.Player->UnitPositions = std::vector<LogicalPoint>{{-1, 0}, {5000, 16000}};
         },
         {"player unit 0 position (-1mm, 0mm) is outside the map",
          "player unit 1 position (5000mm, 16000mm) is outside the map"}},
        {"type and position are checked independently",
         [](ScenarioDef& s)
         {
             // The division rounds down, so 7999 mm is still column 7 and 3000 mm is row 3, the
             // cell made water here. The wrong type does not keep the position from being checked.
             Set(s, 7, 3, TerrainKind::Water);
             s.Player->UnitTypes = std::vector<EntityType>{EntityType::Foundry};
             s.Player->UnitPositions = std::vector<LogicalPoint>{{7999, 3000}};
         },
         {"player unit 0 has non-unit type Foundry",
          "player unit 0 position (7999mm, 3000mm) lies on Water (not walkable)"}},
        {"on water inside its own Core",
         [](ScenarioDef& s)
         {
             // Cell [2,2] lies under the Core and also holds the unit. It gives one finding for
             // the Core and two for the unit, because the terrain check does not replace the
             // footprint check.
             Set(s, 2, 2, TerrainKind::Water);
             s.Player->UnitPositions = std::vector<LogicalPoint>{{2500, 2500}};
         },
         {"player Core at [1,1]: footprint cell [2,2] is Water (not walkable)",
          "player unit 0 position (2500mm, 2500mm) lies on Water (not walkable)",
          "player unit 0 position (2500mm, 2500mm) is inside a Core footprint"}},
        {"inside the other side's Core",
         [](ScenarioDef& s) {
             // The opponent's Core spans 12000 to 14999 mm, so this point has its last x and its
             // first z. A unit is tested against both Cores, not just its own side's.
             s.Player->UnitPositions = std::vector<LogicalPoint>{{14999, 12000}};
         },
         {"player unit 0 position (14999mm, 12000mm) is inside a Core footprint"}},
        {"Cores overlap",
         [](ScenarioDef& s) {
             // The moved Core covers 3..5. It shares cell [3,3] with the player's Core and cell
             // [5,5] with the first deposit, hence two findings from one change.
             s.Opponent->CoreCell = {3, 3};
         },
         {"player and opponent Core footprints overlap", "deposit 0 [5,5] overlaps the opponent Core"}},
        {"Cores touching edge to edge",
         [](ScenarioDef& s)
         {
             // Columns 4..6 begin right after the player's 1..3. No cell is shared, and touching
             // Cores are allowed.
             s.Opponent->CoreCell = {4, 1};
             s.Opponent->UnitPositions = std::vector<LogicalPoint>{{8500, 2500}};
         },
         {}},
    });
}

TEST(ScenarioValidatorTest, Deposits)
{
    RunCases({
        {"deposit list missing ends the checks",
         [](ScenarioDef& s)
         {
             // A missing deposit list ends the checks, so the missing objectives list leaves no
             // finding of its own.
             s.Deposits.reset();
             s.Objectives.reset();
         },
         {"deposits array is missing"}},
        {"too many deposits, each still checked",
         [](ScenarioDef& s)
         {
             std::vector<GridCell> cells;
             for (int32_t i = 0; i < 17; ++i)
             {
                 // Lays 2 x 2 deposits side by side without overlap: x runs 0, 2, ... 14, in row 5
                 // for the first eight and row 7 for the next eight. The player's unit at [2,5]
                 // then stands on a deposit, which is not a finding.
                 cells.push_back({(i % 8) * 2, 5 + (i / 8) * 2});
             }
             cells.back() = {15, 9}; // the 17th runs off the grid
             s.Deposits = cells;
         },
         {"too many deposits (17 > 16)", "deposit 16 [15,9]: 2x2 footprint leaves the 16x16 grid"}},
        {"a list over its limit is not compared pair by pair, each deposit still checked alone",
         [](ScenarioDef& s)
         {
             // Sixteen deposits on one cell would give 16 * 15 / 2 = 120 overlap findings if pairs
             // were compared. Over the limit of 16 that step is skipped, while the check against
             // the Cores still catches the last entry.
             s.Deposits = std::vector<GridCell>(17, GridCell{5, 5});
             s.Deposits->back() = {1, 1};
         },
         {"too many deposits (17 > 16)", "deposit 16 [1,1] overlaps the player Core"}},
        {"three deposits on one cell",
         [](ScenarioDef& s) {
             // Overlaps are reported once for each pair, under the later deposit and with the
             // earlier ones in rising order, so three equal cells give three findings.
             s.Deposits = std::vector<GridCell>{{5, 5}, {5, 5}, {5, 5}};
         },
         {"deposit 1 [5,5] overlaps deposit 0 [5,5]", "deposit 2 [5,5] overlaps deposit 0 [5,5]",
          "deposit 2 [5,5] overlaps deposit 1 [5,5]"}},
        {"deposits overlapping a neighbour and both Cores",
         [](ScenarioDef& s) {
             // [3,3] meets the player's Core in that cell and [11,11] meets the opponent's in
             // [12,12]. [12,10] covers rows 10..11, so it stops short of that Core but shares
             // [12,11] with deposit 1. [6,6] is clear of everything.
             s.Deposits = std::vector<GridCell>{{3, 3}, {11, 11}, {12, 10}, {6, 6}};
         },
         {"deposit 0 [3,3] overlaps the player Core", "deposit 1 [11,11] overlaps the opponent Core",
          "deposit 2 [12,10] overlaps deposit 1 [11,11]"}},
        {"deposit on water",
         [](ScenarioDef& s) { Set(s, 6, 6, TerrainKind::Water); },
         {"deposit 0 [5,5]: footprint cell [6,6] is Water (not walkable)"}},
    });
}

TEST(ScenarioValidatorTest, DepositAmountsAndObjectives)
{
    RunCases({
        {"content lists missing",
         [](ScenarioDef& s)
         {
             // One shared message covers the three content lists and ends the run: the missing
             // lane list in the hints is not reported after it.
             s.ExtraEntities.reset();
             s.AiHints.emplace();
             s.AiHints->Lanes.reset();
         },
         {"deposit_amounts, objectives and extra_entities must not be null (use empty arrays)"}},
        {"amounts of the wrong count",
         [](ScenarioDef& s) { s.DepositAmountsMilli = std::vector<int32_t>{5}; },
         {"deposit_amounts has 1 entries, expected one per deposit (2)"}},
        {"amounts not positive",
         [](ScenarioDef& s) {
             // The wrong count does not stop the check of the single values, so 0 and -3 are
             // reported with their index as well.
             s.DepositAmountsMilli = std::vector<int32_t>{0, -3, 1};
         },
         {"deposit_amounts has 3 entries, expected one per deposit (2)",
          "deposit_amounts[0] must be positive", "deposit_amounts[1] must be positive"}},
        {"objectives",
         [](ScenarioDef& s)
         {
             // Objective 2 lies in [6,10], because 10999 / 1000 rounds down to 10. The last
             // objective takes the largest position and radius allowed and gives no finding. A
             // null entry is reported and skipped, and the others keep their index.
             Set(s, 6, 10, TerrainKind::Water);
             s.Objectives = std::vector<std::optional<ObjectiveDef>>{
                 std::nullopt, Objective({-5, 0}, 0, 0), Objective({6000, 10999}, 16001, 1),
                 Objective({16000 - 1, 16000 - 1}, 16000, 1)};
         },
         {"objective 0 is null", "objective 1 radius_mm 0 must be 1..16000",
          "objective 1 capture_ticks must be positive", "objective 1 position (-5mm, 0mm) is outside the map",
          "objective 2 radius_mm 16001 must be 1..16000",
          "objective 2 position (6000mm, 10999mm) lies on Water (not walkable)"}},
    });
}

TEST(ScenarioValidatorTest, ExtraEntities)
{
    using Extras = std::vector<std::optional<ExtraEntityDef>>;
    RunCases({
        {"missing entry",
         [](ScenarioDef& s) { s.ExtraEntities = Extras{std::nullopt}; },
         {"extra entity 0 is null"}},
        {"unknown side",
         [](ScenarioDef& s)
         {
             // An unknown side ends the checks for that entity. The two Foundries share the side
             // value 2, yet the limit of one Foundry per side is not applied to them.
             s.ExtraEntities = Extras{Extra(static_cast<Side>(2), EntityType::Foundry, {6, 1}),
                                      Extra(static_cast<Side>(2), EntityType::Foundry, {9, 1})};
         },
         {"extra entity 0 (2 Foundry at [6,1]) has an unknown side",
          "extra entity 1 (2 Foundry at [9,1]) has an unknown side"}},
        {"a Core and a type r2 does not have",
         [](ScenarioDef& s)
         {
             // All three entries sit on the same cell, but no overlap is reported: an entity whose
             // type cannot be placed gets that one finding and nothing more.
             s.ExtraEntities = Extras{Extra(Side::Player, EntityType::Core, {6, 1}),
                                      Extra(Side::Opponent, EntityType::Battery, {6, 1}),
                                      Extra(Side::Player, EntityType::Skimmer, {6, 1})};
         },
         {"extra entity 0 (Player Core at [6,1]) is not a structure the R2 ruleset can place (a Core never "
          "is)",
          "extra entity 1 (Opponent Battery at [6,1]) is not a structure the R2 ruleset can place (a Core "
          "never is)",
          "extra entity 2 (Player Skimmer at [6,1]) is not a structure the R2 ruleset can place (a Core "
          "never is)"}},
        {"footprint off the grid and on cliff",
         [](ScenarioDef& s)
         {
             // The first Foundry would cover columns 14..16 and leaves the grid, yet it still
             // counts towards the limit, so the second one is reported as one too many besides
             // standing on the cliff at [7,2].
             Set(s, 7, 2, TerrainKind::Cliff);
             s.ExtraEntities = Extras{Extra(Side::Player, EntityType::Foundry, {14, 6}),
                                      Extra(Side::Player, EntityType::Foundry, {6, 1})};
         },
         {"extra entity 0 (Player Foundry at [14,6]): 3x3 footprint leaves the 16x16 grid",
          "extra entity 1 (Player Foundry at [6,1]): footprint cell [7,2] is Cliff (not walkable)",
          "extra entity 1 (Player Foundry at [6,1]): more than 1 Foundry for the Player"}},
        {"overlaps a Core, an earlier entity and a deposit",
         [](ScenarioDef& s)
         {
             // For one entity the order is Cores, earlier entities, deposits, then the Extractor
             // rule. The Extractor's corner [10,10] lies in the Foundry's 8..10 and in deposit 1.
             // It is not compared with entity 2 on the same cells, because that one was already
             // rejected for its type.
             s.ExtraEntities = Extras{Extra(Side::Player, EntityType::Foundry, {3, 3}),
                                      Extra(Side::Opponent, EntityType::Foundry, {8, 8}),
                                      Extra(Side::Opponent, EntityType::Core, {8, 8}),
                                      Extra(Side::Player, EntityType::Extractor, {10, 10})};
         },
         {"extra entity 0 (Player Foundry at [3,3]) overlaps a Core",
          "extra entity 0 (Player Foundry at [3,3]) overlaps deposit 0 [5,5]",
          "extra entity 1 (Opponent Foundry at [8,8]) overlaps deposit 1 [9,9]",
          "extra entity 2 (Opponent Core at [8,8]) is not a structure the R2 ruleset can place (a Core never "
          "is)",
          "extra entity 3 (Player Extractor at [10,10]) overlaps extra entity 1",
          "extra entity 3 (Player Extractor at [10,10]) overlaps deposit 1 [9,9]",
          "extra entity 3 (Player Extractor at [10,10]): an Extractor must stand exactly on a deposit"}},
        {"Extractor exactly on a deposit is accepted; one cell aside is not",
         [](ScenarioDef& s)
         {
             // On the deposit's own corner the overlap is wanted and not reported. At [10,9] the
             // Extractor still shares column 10 with the deposit at 9..10, so it gets both the
             // overlap and the exact position finding.
             s.ExtraEntities = Extras{Extra(Side::Player, EntityType::Extractor, {5, 5}),
                                      Extra(Side::Opponent, EntityType::Extractor, {10, 9})};
         },
         {"extra entity 1 (Opponent Extractor at [10,9]) overlaps deposit 1 [9,9]",
          "extra entity 1 (Opponent Extractor at [10,9]): an Extractor must stand exactly on a deposit"}},
        {"per-type cap for every entity past it, then the structure cap",
         [](ScenarioDef& s)
         {
             // The third deposit gives the third Extractor a valid place, so just the caps can
             // fail. The Core counts as a structure: 1 + 3 Extractors + 1 Foundry = 5, over the
             // cap of 4, and the surplus Extractor is included in that sum.
             s.Deposits = std::vector<GridCell>{{5, 5}, {9, 9}, {5, 9}};
             s.ExtraEntities = Extras{Extra(Side::Player, EntityType::Extractor, {5, 5}),
                                      Extra(Side::Player, EntityType::Extractor, {9, 9}),
                                      Extra(Side::Player, EntityType::Extractor, {5, 9}),
                                      Extra(Side::Player, EntityType::Foundry, {6, 1})};
         },
         {"extra entity 2 (Player Extractor at [5,9]): more than 2 Extractor for the Player",
          "player starts with 5 structures (cap 4)"}},
        {"structure cap of a side without its Core",
         [](ScenarioDef& s)
         {
             // Without an opponent start there is no Core to count, so the same four entities make
             // 4 structures and stay within the cap. The Extractor limit still applies to that
             // side.
             s.Opponent.reset();
             s.OpponentAiEnabled = false;
             s.Deposits = std::vector<GridCell>{{5, 5}, {9, 9}, {5, 9}};
             s.ExtraEntities = Extras{Extra(Side::Opponent, EntityType::Extractor, {5, 5}),
                                      Extra(Side::Opponent, EntityType::Extractor, {9, 9}),
                                      Extra(Side::Opponent, EntityType::Foundry, {6, 1}),
                                      Extra(Side::Opponent, EntityType::Extractor, {5, 9})};
         },
         {"extra entity 3 (Opponent Extractor at [5,9]): more than 2 Extractor for the Opponent"}},
    });
}

TEST(ScenarioValidatorTest, AiHints)
{
    RunCases({
        {"a hint list missing",
         [](ScenarioDef& s)
         {
             s.AiHints.emplace();
             // One missing hint list ends the hint checks, so the staging point at x = -1 is not
             // reported.
             s.AiHints->DerrickOrder.reset();
             s.AiHints->Staging = std::vector<LogicalPoint>{{-1, 0}};
         },
         {"ai_hints lists must not be null"}},
        {"points and build spots outside",
         [](ScenarioDef& s)
         {
             s.AiHints.emplace();
             // Positions are tested in millimetres and build spots in cells: 16000 mm and cell 16
             // are both the first value outside, while (0, 0) and [15,15] are the corners still
             // inside. The index in each message restarts with its list.
             s.AiHints->Staging = std::vector<LogicalPoint>{{0, 0}, {16000, 0}};
             s.AiHints->DefenceSpots = std::vector<LogicalPoint>{{-1, -1}};
             s.AiHints->BuildSpots = std::vector<GridCell>{{15, 15}, {16, 0}};
         },
         {"ai_hints staging 1 (16000mm, 0mm) is outside the map",
          "ai_hints defence spot 0 (-1mm, -1mm) is outside the map",
          "ai_hints build spot 1 [16,0] is outside the grid"}},
        {"index lists",
         [](ScenarioDef& s)
         {
             s.AiHints.emplace();
             // Repeats are counted by pairs, so three equal entries give the same message three
             // times, ahead of the range findings. With two deposits the valid indices are 0 and
             // 1.
             s.AiHints->ExpansionOrder = std::vector<int32_t>{1, 1, 1, 2, -1};
             // Without objectives no index is valid, and the empty range is printed as 0..-1.
             s.AiHints->DerrickOrder = std::vector<int32_t>{0};
         },
         {"ai_hints expansion_order lists deposit 1 twice", "ai_hints expansion_order lists deposit 1 twice",
          "ai_hints expansion_order lists deposit 1 twice",
          "ai_hints expansion_order[3] = 2 is not a deposit index (0..1)",
          "ai_hints expansion_order[4] = -1 is not a deposit index (0..1)",
          "ai_hints derrick_order[0] = 0 is not a objective index (0..-1)"}},
        {"derrick order naming objectives",
         [](ScenarioDef& s)
         {
             ObjectiveDef odd = Objective({4000, 8000}, 500, 10);
             // The objective checks do not reject this kind; it matters only when the derrick
             // order names the objective. The repeated 0 is reported before the wrong kind,
             // although the wrong kind comes first in the list.
             odd.Kind = static_cast<ObjectiveKind>(1);
             s.Objectives = std::vector<std::optional<ObjectiveDef>>{Objective({8000, 4000}, 500, 10), odd};
             s.AiHints.emplace();
             s.AiHints->DerrickOrder = std::vector<int32_t>{1, 0, 0};
         },
         {"ai_hints derrick_order lists objective 0 twice",
          "ai_hints derrick_order[0] = 1 is not a Derrick"}},
        {"lanes",
         [](ScenarioDef& s)
         {
             s.AiHints.emplace();
             // A lane with one waypoint and an empty lane are both too short. In a long enough
             // lane each waypoint is checked by itself, so the valid point after 99999 adds
             // nothing, and 15999 is still on the map.
             s.AiHints->Lanes = std::vector<std::vector<LogicalPoint>>{
                 {{0, 0}}, {{0, 0}, {99999, 0}, {1, 1}}, {}, {{100, 100}, {15999, 15999}}};
         },
         {"ai_hints lane 0 needs at least two waypoints",
          "ai_hints lane 1 waypoint 1 (99999mm, 0mm) is outside the map",
          "ai_hints lane 2 needs at least two waypoints"}},
    });
}

TEST(ScenarioValidatorTest, FindingsComeInCheckOrder)
{
    ScenarioDef s = Base();
    // None of the faults planted here is one that ends the run, so each stage gets to add its
    // finding and the expected list shows the order of the stages.
    s.OpponentBuildMode = "range";
    s.RelayRadiusMm = 0;
    s.RelayCaptureTicks = 0;
    s.TimeoutTicks = 0;
    s.Relay = {-1, 0};
    s.Player->StartAlloyMilli = -5;
    s.Opponent->UnitTypes = std::vector<EntityType>{EntityType::Harpooners};
    // Covers 2..4 and so overlaps the player's 1..3. This comes after the findings about both
    // sides' own starts, because it needs the two Cores together.
    s.Opponent->CoreCell = {2, 2};
    // Both deposits lie below the Cores in rows 6..7 and share column 4, so their only finding is
    // the overlap with each other.
    s.Deposits = std::vector<GridCell>{{3, 6}, {4, 6}};
    s.DepositAmountsMilli = std::vector<int32_t>{0};
    s.Objectives = std::vector<std::optional<ObjectiveDef>>{std::nullopt};
    s.ExtraEntities = std::vector<std::optional<ExtraEntityDef>>{std::nullopt};
    s.AiHints.emplace();
    s.AiHints->BuildSpots = std::vector<GridCell>{{-1, 0}};
    const std::vector<std::string> expected{
        "opponent_build_mode needs a ruleset with builders (v3, v3-lite), not R2",
        "relay radius_mm 0 must be 1..16000",
        "relay capture_ticks must be positive",
        "timeout_ticks must be positive",
        "relay position (-1mm, 0mm) is outside the 16000 x 16000 mm map",
        "player start_alloy_milli must not be negative",
        "opponent unit 0 has type Harpooners, which is not in the R2 roster",
        "player and opponent Core footprints overlap",
        "deposit 1 [4,6] overlaps deposit 0 [3,6]",
        "deposit_amounts has 1 entries, expected one per deposit (2)",
        "deposit_amounts[0] must be positive",
        "objective 0 is null",
        "extra entity 0 is null",
        "ai_hints build spot 0 [-1,0] is outside the grid",
    };
    EXPECT_EQ(ScenarioValidator::ValidateStructure(s), expected);

    // AddStructureErrors appends to a list that already holds findings.
    std::vector<std::string> list{"earlier"};
    ScenarioValidator::AddStructureErrors(&s, list);
    // ASSERT stops the test on a wrong size, so front() is never called on an empty list.
    ASSERT_EQ(list.size(), expected.size() + 1);
    EXPECT_EQ(list.front(), "earlier");
}

// --- Footprint tests --------------------------------------------------------------------------------

TEST(ScenarioValidatorTest, FootprintOverlapAndMembershipAreHalfOpen)
{
    // Size 3 from [0,0] covers 0..2, so the squares share just the cell [2,2]. In the next check
    // the second square starts at 3, the first cell outside.
    EXPECT_TRUE(ScenarioValidator::FootprintsOverlap({0, 0}, 3, {2, 2}, 2));
    EXPECT_FALSE(ScenarioValidator::FootprintsOverlap({0, 0}, 3, {3, 0}, 2)) << "touching edges";
    EXPECT_FALSE(ScenarioValidator::FootprintsOverlap({0, 0}, 3, {0, 3}, 3));
    EXPECT_TRUE(ScenarioValidator::FootprintsOverlap({4, 4}, 2, {1, 1}, 5)) << "one inside the other";
    // The first square runs past the largest 32-bit value. With wrapping arithmetic the second
    // would seem to start 2 cells after it, within its size of 3. The smallest value is written as
    // a subtraction because its positive counterpart does not fit an int literal.
    EXPECT_FALSE(ScenarioValidator::FootprintsOverlap({2147483646, 0}, 3, {-2147483647 - 1, 0}, 2))
        << "far-off squares must not wrap into an overlap";
    // The footprint covers 2..4 on both axes: 4 is the last cell inside, while 5 and 1 are the
    // first ones outside.
    EXPECT_TRUE(ScenarioValidator::InFootprint({2, 4}, {2, 2}, 3));
    EXPECT_FALSE(ScenarioValidator::InFootprint({5, 4}, {2, 2}, 3));
    EXPECT_FALSE(ScenarioValidator::InFootprint({1, 2}, {2, 2}, 3));
}

// An exit is a cell sharing an edge with the footprint, and it counts once the flood has reached
// it; being walkable is not enough.
TEST(ScenarioValidatorTest, AnyExitReachedLooksAtTheEdgeRingOnly)
{
    // Open ground except the cells named per case; the flood starts at the far corner.
    struct Case
    {
        const char* Name;
        std::vector<const char*> Picture;
        GridCell Min;
        int32_t Size;
        bool Reached;
    };
    // In the diagonal case [1,0], [0,1] and [0,2] are open but walled off, and the reached cell
    // [3,3] touches just a corner, so the answer is false. The last two cases differ in whether
    // the exit [0,2] connects to the open ground; neighbours beyond the map edge must not count as
    // exits.
    const std::vector<Case> cases{
        {"open ring", {"......", "......", "......", "......", "......", "......"}, {1, 1}, 2, true},
        {"only a diagonal neighbour is reached",
         {"~.~~..", ".  ~..", ".  ~..", "~~~...", "......", "......"},
         {1, 1},
         2,
         false},
        {"flush against the map edge, one exit inside",
         {"  ~...", "  ~...", ".~~...", "~~~...", "......", "......"},
         {0, 0},
         2,
         false},
        {"flush against the map edge, exit below reached",
         {"  ~...", "  ~...", "..~...", "......", "......", "......"},
         {0, 0},
         2,
         true},
    };
    for (const Case& c : cases)
    {
        // Blanks mark the footprint itself, drawn as Ground.
        std::vector<std::string> rows;
        for (const char* row : c.Picture)
        {
            std::string r(row);
            for (char& ch : r)
            {
                ch = ch == ' ' ? '.' : ch;
            }
            rows.push_back(r);
        }
        // The six rows are indexed directly, so a picture with fewer rows would read past the
        // vector.
        ScenarioDef s = Fixtures::FromPicture({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]});
        NavGrid grid(s);
        // The steps depend on each other: the footprint is placed first, then the flood runs, and
        // AnyExitReached gets its result through the grid alone.
        grid.Occupy(c.Min, c.Size, 1);
        // Cell [5,5] is open ground in every picture, so the flood has a valid start.
        const int32_t seeds[] = {grid.IndexOf(5, 5)};
        grid.Flood(seeds, 1, 1, 1, 0, 0);
        EXPECT_EQ(ScenarioValidator::AnyExitReached(grid, c.Min, c.Size), c.Reached) << c.Name;
    }
}

TEST(ScenarioValidatorTest, FootprintInRelayDiscIncludesTheRectangleEdges)
{
    // Footprint [2,2] size 2 with 1000 mm cells: millimetres 2000..4000 on both axes.
    const GridCell min{2, 2};
    // The last argument is a squared distance in mm. A relay on the edge is at distance 0, and 0 <
    // 1 holds, so the rectangle includes its far edge at 4000, unlike the half-open cell
    // footprints.
    EXPECT_TRUE(ScenarioValidator::FootprintInRelayDisc(min, 2, 1000, {4000, 3000}, 1))
        << "relay on the edge";
    EXPECT_TRUE(ScenarioValidator::FootprintInRelayDisc(min, 2, 1000, {3000, 3000}, 1)) << "relay inside";
    // The comparison is strict: 5000 is 1000 mm from the edge, and 1000 * 1000 is not less than
    // itself. At 4999 the square is 999 * 999 = 998001, which is inside.
    EXPECT_FALSE(ScenarioValidator::FootprintInRelayDisc(min, 2, 1000, {5000, 3000}, 1000LL * 1000))
        << "exactly the radius away";
    EXPECT_TRUE(ScenarioValidator::FootprintInRelayDisc(min, 2, 1000, {4999, 3000}, 1000LL * 1000));
    // Corner distance: (5000, 5000) is 1000 mm from (4000, 4000) on each axis.
    EXPECT_FALSE(ScenarioValidator::FootprintInRelayDisc(min, 2, 1000, {5000, 5000}, 2000000));
    // The corner case adds both axes: 1000 * 1000 twice is 2000000, so the limit has to be at
    // least one higher.
    EXPECT_TRUE(ScenarioValidator::FootprintInRelayDisc(min, 2, 1000, {5000, 5000}, 2000001));
    // With a limit of 0 even a relay on the corner itself is outside, as 0 < 0 is false.
    EXPECT_FALSE(ScenarioValidator::FootprintInRelayDisc(min, 2, 1000, {4000, 4000}, 0));
}

TEST(ScenarioValidatorTest, SharedHelpers)
{
    const ScenarioDef s = Fixtures::FromPicture({"..~", "...", "#.."}, 500);
    // Indices run row by row over a width of 3: 7 = 2 * 3 + 1, giving x 1 and z 2.
    EXPECT_EQ(ScenarioValidator::CellText(s, 7), "[1,2]");
    // The map is 3 * 500 = 1500 mm wide, so 1499 is the last position inside.
    EXPECT_TRUE(ScenarioValidator::InMap(s, {1499, 0}));
    EXPECT_FALSE(ScenarioValidator::InMap(s, {1500, 0}));
    EXPECT_FALSE(ScenarioValidator::InMap(s, {0, -1}));
    EXPECT_TRUE(ScenarioValidator::Walkable(s, {1, 0}));
    EXPECT_FALSE(ScenarioValidator::Walkable(s, {2, 0}));
    EXPECT_FALSE(ScenarioValidator::Walkable(s, {0, 2}));
    // Column 3 is off the grid; the answer is a plain false, so callers may ask about such cells
    // without a bounds check first.
    EXPECT_FALSE(ScenarioValidator::Walkable(s, {3, 0}));
}

} // namespace
} // namespace Duskvane
