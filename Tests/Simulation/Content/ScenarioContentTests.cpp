/*
 * These tests feed small hand-built scenarios to ScenarioValidator and compare the complete list
 * of findings, text and order included, with the list they expect. A base map is drawn as a text
 * picture, patched field by field, and then either passed to Validate directly or wrapped by With
 * into a Case that RunCases builds and judges. Content findings appear only once the structural
 * check returns nothing, so RunCases asserts a sound structure before it looks at them. The base
 * maps satisfy the content rules too, which means that a finding in a table comes from the one
 * change its case makes. Since lists are compared whole, rewording a message or reordering checks
 * in the validator breaks these tests.
 */
#include "Simulation/Content/ScenarioValidator.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using Units = std::vector<EntityType>;
using Points = std::vector<LogicalPoint>;

constexpr EntityType Skimmer = EntityType::Skimmer;
constexpr EntityType Bulwark = EntityType::Bulwark;

// A sound two-sided r2 map of 16 x 12 cells of 1000 mm: Cores at [1,1] and its mirror [12,8],
// mirrored deposits, the relay at the exact centre (8000mm, 6000mm) in cell [8,6], and one
// Skimmer each at mirrored points.
ScenarioDef TwoSided()
{
    // Sizes count in the mirroring: a footprint of n cells at x mirrors to 16 - x - n. The 3 x 3
    // Core at [1,1] therefore lands on [16-1-3, 12-1-3] = [12,8], and the 2 x 2 deposit at [4,4]
    // on [10,6].
    ScenarioDef s = Fixtures::FromPicture({
        "................",
        ".P..............",
        "................",
        "................",
        "....D...........",
        "................",
        "..........D.....",
        "................",
        "............O...",
        "................",
        "................",
        "................",
    });
    // The picture holds no R on purpose. An R puts the relay in the middle of its cell, while the
    // centre of a map with even cell counts falls on a cell corner, so the exact point has to be
    // set by hand.
    s.Relay = {8000, 6000};
    s.Player->UnitTypes = Units{Skimmer};
    // Types and positions are parallel lists, so entry i of one belongs to entry i of the other
    // and both must be changed together. Points mirror without a size: (16000 - 5500, 12000 -
    // 2500) gives the opponent's (10500, 9500).
    s.Player->UnitPositions = Points{{5500, 2500}};
    s.Opponent->UnitTypes = Units{Skimmer};
    s.Opponent->UnitPositions = Points{{10500, 9500}};
    return s;
}

// The cell is the footprint's corner with the lowest x and z, not its middle: a 2 x 2 Battery at
// [4,2] covers [4,2] to [5,3].
ExtraEntityDef Extra(Side side, EntityType type, GridCell cell)
{
    ExtraEntityDef e;
    e.Side = side;
    e.Type = type;
    e.Cell = cell;
    return e;
}

// Takes a point in millimetres, unlike Extra, which takes a cell. Two derricks made with the
// default radius and capture time match as twins, so a test gets a mismatch by altering one field
// of one of them.
ObjectiveDef Derrick(LogicalPoint position, int32_t radiusMm = 1000, int32_t captureTicks = 200)
{
    ObjectiveDef o;
    o.Position = position;
    o.RadiusMm = radiusMm;
    o.CaptureTicks = captureTicks;
    return o;
}

// The same map under v3 with every content list in use: mirrored derricks, a Foundry for each
// side at mirrored footprints, and hints.
ScenarioDef TwoSidedV3()
{
    ScenarioDef s = TwoSided();
    s.RulesetId = "v3";
    // The order matters to the tests that index these lists: objective 0 is the derrick at (4500,
    // 9500) and objective 1 its mirror (16000 - 4500, 12000 - 9500) = (11500, 2500). Likewise
    // extra entity 0 is the player's Foundry and 1 the opponent's.
    s.Objectives->push_back(Derrick({4500, 9500}));
    s.Objectives->push_back(Derrick({11500, 2500}));
    s.ExtraEntities->push_back(Extra(Side::Player, EntityType::Foundry, {1, 5}));
    s.ExtraEntities->push_back(Extra(Side::Opponent, EntityType::Foundry, {12, 4}));
    // The hints object has to exist before its lists can be filled. The two points added here have
    // no mirrored partners and the map is still accepted, which shows that hints are not held to
    // point symmetry.
    s.AiHints.emplace();
    s.AiHints->Staging->push_back({6500, 6500});
    s.AiHints->DefenceSpots->push_back({3500, 4500});
    return s;
}

// One row of a table test. Make is called only when the row is run, and an empty Expected means
// the map must be accepted without findings.
struct Case
{
    const char* Name;
    std::function<ScenarioDef()> Make;
    std::vector<std::string> Expected;
};

// Builds each scenario, checks that it is structurally sound, then compares all findings in order.
// The name is streamed into both checks because rows share the same source lines and a failure
// could not otherwise be traced to its row.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        const ScenarioDef s = c.Make();
        // An unsound fixture would make Validate return structural findings instead of the content
        // findings under test. ASSERT leaves this function, so the rows after it are not run; it
        // also requires the function to return void.
        ASSERT_TRUE(ScenarioValidator::ValidateStructure(s).empty())
            << c.Name << ": the fixture must be sound";
        // EXPECT lets the loop go on, so one run shows all rows whose findings differ.
        EXPECT_EQ(ScenarioValidator::Validate(s), c.Expected) << c.Name;
    }
}

// Applies a change to a copy of a base map.
std::function<ScenarioDef()> With(ScenarioDef (*base)(), std::function<void(ScenarioDef&)> change)
{
    // Both values are captured by copy because the returned function is called after With has
    // returned, when its parameters are gone. The base map is built anew on each call, so no
    // change leaks from one case into another.
    return [base, change]()
    {
        ScenarioDef s = base();
        change(s);
        return s;
    };
}

TEST(ScenarioContentTest, SoundMapsAreAccepted)
{
    EXPECT_TRUE(ScenarioValidator::Validate(TwoSided()).empty());
    EXPECT_TRUE(ScenarioValidator::Validate(TwoSidedV3()).empty());
    ScenarioDef lite = TwoSidedV3();
    // The same content, objectives and extra structures included, must pass under this second
    // ruleset id as well.
    lite.RulesetId = "v3-lite";
    EXPECT_TRUE(ScenarioValidator::Validate(lite).empty());
}

TEST(ScenarioContentTest, StructuralProblemsHideTheContentTier)
{
    // The pointer form answers null with a single finding rather than an exception, so callers can
    // treat it like any other rejected scenario.
    EXPECT_EQ(ScenarioValidator::Validate(nullptr), std::vector<std::string>{"scenario is null"});

    // Asymmetric terrain and unequal Alloy are not reported while the structure is unsound.
    ScenarioDef s = TwoSided();
    Fixtures::SetTerrain(s, 0, 0, TerrainKind::Hill);
    s.Opponent->StartAlloyMilli = 1;
    // This is the one structural problem. The two changes above it are content problems, and the
    // single expected finding proves that Validate stopped before reaching them.
    s.RelayCaptureTicks = 0;
    EXPECT_EQ(ScenarioValidator::Validate(s),
              std::vector<std::string>{"relay capture_ticks must be positive"});
}

TEST(ScenarioContentTest, AddContentErrorsAppendsAndRefusesUnsoundScenarios)
{
    ScenarioDef s = TwoSided();
    s.Opponent->StartAlloyMilli = 1;
    std::vector<std::string> errors{"earlier"};
    // The findings go behind what the vector already holds; the earlier entry must survive in
    // first place.
    ScenarioValidator::AddContentErrors(s, errors);
    EXPECT_EQ(errors, (std::vector<std::string>{"earlier", "player and opponent start Alloy differ"}));

    // Content checks of a definition with a missing player or a short terrain would read out of
    // bounds; they refuse instead.
    ScenarioDef noPlayer = TwoSided();
    noPlayer.Player.reset();
    EXPECT_THROW(ScenarioValidator::AddContentErrors(noPlayer, errors), InvalidOperationError);
    ScenarioDef shortTerrain = TwoSided();
    shortTerrain.Terrain.resize(3);
    EXPECT_THROW(ScenarioValidator::AddContentErrors(shortTerrain, errors), InvalidOperationError);
    // Still the two entries from the first call: both refusals throw before anything is appended,
    // so the caller's list is unchanged after a failure.
    EXPECT_EQ(errors.size(), 2U);
}

TEST(ScenarioContentTest, FindingsFollowTheCheckOrder)
{
    // Breaks several rules at once to pin the order in which they are checked: deposits against
    // the relay disc, then unit spacing, then the two-sided rules with Alloy ahead of unit counts.
    ScenarioDef s = TwoSided();
    // Deposit 0 covers 4000 to 6000 mm on both axes, so its nearest point to the relay at (8000,
    // 6000) is (6000, 6000), exactly 2000 mm away. A radius of 2300 reaches past that.
    s.RelayRadiusMm = 2300; // both deposits now come within 2000 mm of the relay
    s.Player->UnitTypes = Units{Skimmer, Skimmer};
    // The units stand 500 mm apart, less than the 800 two Skimmers need. Unit 1 also has no
    // mirrored partner, but with 2 units against 1 only the differing counts are reported, not the
    // single units left unpaired.
    s.Player->UnitPositions = Points{{5500, 2500}, {5500, 3000}};
    s.Opponent->StartAlloyMilli = 100000;
    EXPECT_EQ(
        ScenarioValidator::Validate(s),
        (std::vector<std::string>{
            "deposit 0 [4,4] reaches into the relay capture disc (no Extractor may be built there)",
            "deposit 1 [10,6] reaches into the relay capture disc (no Extractor may be built there)",
            "player unit 0 at (5500mm, 2500mm) overlaps player unit 1 at (5500mm, 3000mm) (centres must be "
            "at least 800 mm apart)",
            "player and opponent start Alloy differ",
            "player and opponent start with different unit counts",
        }));
}

// --- Reachability from the relay ----------------------------------------------------------------

TEST(ScenarioContentTest, ACoveredRelayCellReachesNothing)
{
    // A Battery over the relay cell stops the flood at its seed.
    ScenarioDef s = Fixtures::FromPicture({
        "............",
        ".P..........",
        "............",
        "............",
        "............",
        "............",
        "......R.....",
        "............",
        "............",
        "............",
        "............",
        "............",
    });
    s.RulesetId = "v3";
    s.Player->UnitTypes = Units{Skimmer};
    s.Player->UnitPositions = Points{{5500, 2500}};
    s.Objectives->push_back(Derrick({9500, 9500}));
    // The 2 x 2 footprint covers [6,6] to [7,7] and so the relay's own cell. The rest of the map
    // is open ground, yet nothing counts as reached, because the search starts at the relay and
    // spreads outwards. The Battery itself gets only the disc finding, listed between the
    // objectives and the hints.
    s.ExtraEntities->push_back(Extra(Side::Player, EntityType::Battery, {6, 6}));
    s.AiHints.emplace();
    s.AiHints->Staging->push_back({9500, 3500});
    s.AiHints->DefenceSpots->push_back({2500, 9500});
    ASSERT_TRUE(ScenarioValidator::ValidateStructure(s).empty());
    EXPECT_EQ(ScenarioValidator::Validate(s),
              (std::vector<std::string>{
                  "relay cell [6,6] is unreachable from the player Core exits",
                  "relay cell [6,6] is unreachable from player unit 0 at (5500mm, 2500mm)",
                  "relay cell [6,6] is unreachable from objective 0 at (9500mm, 9500mm)",
                  "extra entity 0 (Battery at [6,6]) reaches into the relay capture disc",
                  "relay cell [6,6] is unreachable from ai_hints staging 0 at (9500mm, 3500mm)",
                  "relay cell [6,6] is unreachable from ai_hints defence spot 0 at (2500mm, 9500mm)",
              }));
}

// A map whose corner x 9..11, z 8..11 is walled off by Cliff; the relay sits at [6,5].
ScenarioDef Pocket()
{
    // The relay, the Core and the ground around them stay connected, so the map is accepted as
    // drawn. A case provokes a finding by placing something in the corner, whose only ways out are
    // Cliff cells or the map edge.
    ScenarioDef s = Fixtures::FromPicture({
        "............",
        ".P..........",
        "............",
        "............",
        "............",
        "......R.....",
        "............",
        "........####",
        "........#...",
        "........#...",
        "........#...",
        "........#...",
    });
    s.RulesetId = "v3";
    return s;
}

TEST(ScenarioContentTest, EverythingThatMustMeetTheRelayIsReached)
{
    RunCases({
        {"a unit in the walled-off corner",
         With(Pocket,
              [](ScenarioDef& s)
              {
                  s.Player->UnitTypes = Units{Skimmer, Skimmer};
                  // Unit 0 is in the open and must stay unreported; unit 1 is in cell [10,9],
                  // behind the Cliff. The finding has to carry index 1.
                  s.Player->UnitPositions = Points{{5500, 2500}, {10500, 9500}};
              }),
         {"relay cell [6,5] is unreachable from player unit 1 at (10500mm, 9500mm)"}},
        {"a unit inside an extra structure's footprint",
         With(Pocket,
              [](ScenarioDef& s)
              {
                  // The Battery covers [4,2] to [5,3] and the unit at (5500, 3500) is in cell
                  // [5,3]. Extra structures block the flood just as terrain does, so a unit
                  // beneath one is unreachable even on open ground.
                  s.ExtraEntities->push_back(Extra(Side::Player, EntityType::Battery, {4, 2}));
                  s.Player->UnitTypes = Units{Skimmer};
                  s.Player->UnitPositions = Points{{5500, 3500}};
              }),
         {"relay cell [6,5] is unreachable from player unit 0 at (5500mm, 3500mm)"}},
        {"an objective in the corner",
         With(Pocket,
              [](ScenarioDef& s) {
                  // The map is 12000 mm wide, so 11999 is the last millimetre on each axis and
                  // falls in cell [11,11]. This covers the upper bound of the conversion from
                  // point to cell.
                  s.Objectives->push_back(Derrick({11999, 11999}));
              }),
         {"relay cell [6,5] is unreachable from objective 0 at (11999mm, 11999mm)"}},
        {"a Foundry whose exits all lie in the corner or on Cliff",
         With(Pocket,
              [](ScenarioDef& s) {
                  // The 3 x 3 Foundry fills [9,8] to [11,10]. Cells above and to the left are
                  // Cliff, those to the right are off the map, and the row below is the last row
                  // of the sealed corner, so no exit leads to the relay.
                  s.ExtraEntities->push_back(Extra(Side::Player, EntityType::Foundry, {9, 8}));
              }),
         {"relay cell [6,5] is unreachable from the exits of extra entity 0 (Foundry at [9,8])"}},
        {"a Battery cut off the same way is not asked for exits",
         With(Pocket,
              [](ScenarioDef& s) {
                  // Same place, but the empty expectation shows that the exit rule depends on the
                  // structure's type and not on whether it is cut off.
                  s.ExtraEntities->push_back(Extra(Side::Player, EntityType::Battery, {9, 8}));
              }),
         {}},
        {"hint points in the corner; build spots are not asked",
         With(Pocket,
              [](ScenarioDef& s)
              {
                  s.AiHints.emplace();
                  // The first staging point is reachable and the second is not, so the finding
                  // must name index 1 of its own list. The defence spot is counted separately and
                  // starts again at 0.
                  s.AiHints->Staging = Points{{5000, 3000}, {9000, 8000}};
                  s.AiHints->DefenceSpots = Points{{11000, 11000}};
                  // Build spots are cells rather than points. This one is in the same sealed
                  // corner and must give no finding.
                  s.AiHints->BuildSpots->push_back({10, 10});
              }),
         {"relay cell [6,5] is unreachable from ai_hints staging 1 at (9000mm, 8000mm)",
          "relay cell [6,5] is unreachable from ai_hints defence spot 0 at (11000mm, 11000mm)"}},
    });
}

TEST(ScenarioContentTest, ACoreWithOnlyADiagonalOpeningIsCutOff)
{
    // Every edge neighbour of the Core at [1,1] is Cliff; the corner [4,4] is open Ground.
    ScenarioDef s = Fixtures::FromPicture({
        ".###........",
        "#P..#.......",
        "#...#.......",
        "#...#.......",
        ".###........",
        "............",
        "........R...",
        "............",
    });
    EXPECT_EQ(ScenarioValidator::Validate(s),
              std::vector<std::string>{"relay cell [8,6] is unreachable from the player Core exits"});
    // Cell [4,3] shares an edge with the Core's cell [3,3], so it is a proper exit, and Shore can
    // be walked on. This single change makes the map acceptable, which proves that edge contact
    // was what it lacked.
    Fixtures::SetTerrain(s, 4, 3, TerrainKind::Shore);
    EXPECT_TRUE(ScenarioValidator::Validate(s).empty());
}

TEST(ScenarioContentTest, DepositsAndExtraStructuresStayOutOfTheRelayDisc)
{
    // The relay is at (6500mm, 6500mm); a footprint whose near edge is 1500 mm away is outside a
    // 1500 mm disc and inside a 1501 mm one.
    const auto make = [](int32_t radiusMm)
    {
        ScenarioDef s = Fixtures::FromPicture({
            "............",
            ".P..........",
            "............",
            "............",
            "............",
            "............",
            "......R.D...",
            "............",
            "............",
            "............",
            "............",
            "............",
        });
        s.RulesetId = "v3";
        s.RelayRadiusMm = radiusMm;
        // The Battery covers x from 3000 to 5000 and the deposit at [8,6] starts at x 8000, both
        // 1500 mm from the relay at 6500. One radius thus tests the limit for both kinds of
        // footprint, from opposite sides.
        s.ExtraEntities->push_back(Extra(Side::Player, EntityType::Battery, {3, 6}));
        return s;
    };
    EXPECT_TRUE(ScenarioValidator::Validate(make(1500)).empty());
    EXPECT_EQ(ScenarioValidator::Validate(make(1501)),
              (std::vector<std::string>{
                  "extra entity 0 (Battery at [3,6]) reaches into the relay capture disc",
                  "deposit 0 [8,6] reaches into the relay capture disc (no Extractor may be built there)",
              }));
}

// --- Start spacing ------------------------------------------------------------------------------

ScenarioDef Field()
{
    // A one-sided map with plenty of open ground, so that the spacing cases can move units around
    // without touching the symmetry rules or the relay's reachability.
    return Fixtures::FromPicture({
        "P...........",
        "............",
        "............",
        "............",
        "............",
        "......R.....",
        "............",
        "............",
    });
}

TEST(ScenarioContentTest, StartUnitsKeepTheirRadiiApart)
{
    const auto units = [](Units types, Points positions)
    {
        // The lists are captured by copy because RunCases applies the change long after this
        // helper has returned.
        return With(Field,
                    [types, positions](ScenarioDef& s)
                    {
                        s.Player->UnitTypes = types;
                        s.Player->UnitPositions = positions;
                    });
    };
    // The required distance is the sum of both radii, 400 for a Skimmer and 550 for a Bulwark, and
    // touching is allowed. On the diagonal, 600 and 700 give 360000 + 490000 = 850000, below 950
    // squared = 902500, so the pair overlaps; 600 and 800 give exactly 1000 mm and pass.
    RunCases({
        {"two Skimmers 1 mm too close",
         units({Skimmer, Skimmer}, {{5000, 5000}, {5799, 5000}}),
         {"player unit 0 at (5000mm, 5000mm) overlaps player unit 1 at (5799mm, 5000mm) (centres must be at "
          "least 800 mm apart)"}},
        {"two Skimmers exactly their radii apart",
         units({Skimmer, Skimmer}, {{5000, 5000}, {5800, 5000}}),
         {}},
        {"a Skimmer and a Bulwark on a diagonal",
         units({Skimmer, Bulwark}, {{5000, 5000}, {5600, 5700}}),
         {"player unit 0 at (5000mm, 5000mm) overlaps player unit 1 at (5600mm, 5700mm) (centres must be at "
          "least 950 mm apart)"}},
        {"the same pair just far enough", units({Skimmer, Bulwark}, {{5000, 5000}, {5600, 5800}}), {}},
        {"three on one spot: every pair once, in order",
         units({Skimmer, Skimmer, Bulwark}, {{8000, 2000}, {8000, 2000}, {8000, 2000}}),
         {"player unit 0 at (8000mm, 2000mm) overlaps player unit 1 at (8000mm, 2000mm) (centres must be at "
          "least 800 mm apart)",
          "player unit 0 at (8000mm, 2000mm) overlaps player unit 2 at (8000mm, 2000mm) (centres must be at "
          "least 950 mm apart)",
          "player unit 1 at (8000mm, 2000mm) overlaps player unit 2 at (8000mm, 2000mm) (centres must be at "
          "least 950 mm apart)"}},
    });

    // Across the sides, on a mirrored pair next to the centre.
    ScenarioDef s = TwoSided();
    // 16000 - 7700 = 8300, so the units mirror each other and symmetry has nothing to report. They
    // are 600 mm apart, which leaves spacing between the sides as the only finding.
    s.Player->UnitPositions = Points{{7700, 6000}};
    s.Opponent->UnitPositions = Points{{8300, 6000}};
    EXPECT_EQ(
        ScenarioValidator::Validate(s),
        std::vector<std::string>{"player unit 0 at (7700mm, 6000mm) overlaps opponent unit 0 at (8300mm, "
                                 "6000mm) (centres must be at least 800 mm apart)"});
}

TEST(ScenarioContentTest, StartUnitCountsBothSidesPlayerFirst)
{
    ScenarioDef s = TwoSided();
    s.Player->UnitTypes = Units{Skimmer, Bulwark};
    s.Player->UnitPositions = Points{{5500, 2500}, {4500, 2500}};
    s.Opponent->UnitTypes = Units{EntityType::Lancer};
    s.Opponent->UnitPositions = Points{{10500, 9500}};

    // The second argument is the player's unit count and the third an index running through both
    // sides. Indices below the count are the player's; from there on the count is subtracted, so
    // index 2 becomes opponent unit 0.
    const ScenarioValidator::StartUnitInfo second = ScenarioValidator::StartUnit(s, 2, 1);
    EXPECT_EQ(second.Label, "player unit 1");
    EXPECT_EQ(second.Type, Bulwark);
    EXPECT_EQ(second.Position, (LogicalPoint{4500, 2500}));
    const ScenarioValidator::StartUnitInfo third = ScenarioValidator::StartUnit(s, 2, 2);
    EXPECT_EQ(third.Label, "opponent unit 0");
    EXPECT_EQ(third.Type, EntityType::Lancer);
    EXPECT_EQ(third.Position, (LogicalPoint{10500, 9500}));
    // Three units in all, so index 3 is the first one past the end.
    EXPECT_THROW(ScenarioValidator::StartUnit(s, 2, 3), ArgumentOutOfRangeError);
    EXPECT_THROW(ScenarioValidator::StartUnit(s, 2, -1), ArgumentOutOfRangeError);
    s.Opponent.reset();
    // Index 2 was valid a moment ago; without an opponent the range ends at the player's two
    // units.
    EXPECT_THROW(ScenarioValidator::StartUnit(s, 2, 2), ArgumentOutOfRangeError);
}

// --- Bridges ------------------------------------------------------------------------------------

TEST(ScenarioContentTest, BridgesJoinTwoBanksThatReachPastTheirWindow)
{
    // A bridge needs exactly two separate land areas at its edges, each with a cell more than 6
    // cells away from it. In the first map the bridge fills rows 7 and 8, so the window spans rows
    // 1 to 14 and the banks escape it only through rows 0 and 15. In the second map all ten rows
    // lie inside the window.
    RunCases({
        {"a bridge over a channel between two wide banks, crossed by the flood",
         []
         {
             return Fixtures::FromPicture({
                 "............",
                 ".P..........",
                 "............",
                 "............",
                 "............",
                 "............",
                 "............",
                 "~~~~~==~~~~~",
                 "~~~~~==~~~~~",
                 "............",
                 "............",
                 "............",
                 ".....R......",
                 "............",
                 "............",
                 "............",
             });
         },
         {}},
        {"both banks end inside the window",
         []
         {
             return Fixtures::FromPicture({
                 "............",
                 ".P..........",
                 "............",
                 "............",
                 "~~~~~==~~~~~",
                 "~~~~~==~~~~~",
                 "............",
                 ".....R......",
                 "............",
                 "............",
             });
         },
         {"bridge 0 (cells [5,4]-[6,5]) lands on a land area that lies wholly within 6 cells of it; both "
          "banks "
          "must extend past that window"}},
        {"a bridge across a pond lands twice on the same land",
         []
         {
             // Both ends of the bridge touch ground, but that ground runs round the pond as a
             // single area, so it counts once.
             return Fixtures::FromPicture({
                 "............",
                 ".P..........",
                 "............",
                 "............",
                 "....====....",
                 "....~~~~....",
                 "............",
                 "......R.....",
             });
         },
         {"bridge 0 (cells [4,4]-[7,4]) lands on 1 land areas, expected 2"}},
        {"a bridge in open water touches no land; each bridge is judged",
         []
         {
             // Bridges are numbered row by row: the one at [11,1] comes before [5,5] despite its
             // larger x. Water surrounds both, so each has 0 land areas, and the first failure
             // does not end the check.
             return Fixtures::FromPicture({
                 "..........~~",
                 ".P........~=",
                 "..........~~",
                 "............",
                 "....~~~~....",
                 "....~==~....",
                 "....~~~~....",
                 "......R.....",
             });
         },
         {"bridge 0 (cells [11,1]-[11,1]) lands on 0 land areas, expected 2",
          "bridge 1 (cells [5,5]-[6,5]) lands on 0 land areas, expected 2"}},
    });
}

// --- Point symmetry -----------------------------------------------------------------------------

TEST(ScenarioContentTest, TwoSidedMapsArePointSymmetric)
{
    // Cells, objectives and structures without a match are reported from both partners, whereas
    // units are reported from the player's side only. The expected lists differ in length for that
    // reason.
    RunCases({
        {"one differing pair is reported from both cells",
         With(TwoSided, [](ScenarioDef& s) { Fixtures::SetTerrain(s, 0, 0, TerrainKind::Hill); }),
         {"map is not point-symmetric: cell [0,0] is Hill but its mirror [15,11] is Ground",
          "map is not point-symmetric: cell [15,11] is Ground but its mirror [0,0] is Hill"}},
        {"seven differing pairs: twelve cells listed, two counted",
         With(TwoSided,
              [](ScenarioDef& s)
              {
                  // Seven pairs make 14 differing cells. The scan goes row by row, so row 0 gives
                  // 7 findings and row 11 gives 5 more from x = 9 to 13. That reaches the limit of
                  // 12, and [14,11] and [15,11] are only counted.
                  for (int32_t x = 0; x < 7; ++x)
                  {
                      Fixtures::SetTerrain(s, x, 0, TerrainKind::Hill);
                  }
              }),
         {"map is not point-symmetric: cell [0,0] is Hill but its mirror [15,11] is Ground",
          "map is not point-symmetric: cell [1,0] is Hill but its mirror [14,11] is Ground",
          "map is not point-symmetric: cell [2,0] is Hill but its mirror [13,11] is Ground",
          "map is not point-symmetric: cell [3,0] is Hill but its mirror [12,11] is Ground",
          "map is not point-symmetric: cell [4,0] is Hill but its mirror [11,11] is Ground",
          "map is not point-symmetric: cell [5,0] is Hill but its mirror [10,11] is Ground",
          "map is not point-symmetric: cell [6,0] is Hill but its mirror [9,11] is Ground",
          "map is not point-symmetric: cell [9,11] is Ground but its mirror [6,0] is Hill",
          "map is not point-symmetric: cell [10,11] is Ground but its mirror [5,0] is Hill",
          "map is not point-symmetric: cell [11,11] is Ground but its mirror [4,0] is Hill",
          "map is not point-symmetric: cell [12,11] is Ground but its mirror [3,0] is Hill",
          "map is not point-symmetric: cell [13,11] is Ground but its mirror [2,0] is Hill",
          "... 2 more asymmetric cells"}},
        {"opponent Core off the mirror",
         With(TwoSided,
              [](ScenarioDef& s) {
                  s.Opponent->CoreCell = {11, 8};
              }),
         {"opponent Core [11,8] is not the point mirror of the player Core (expected [12,8])"}},
        {"a deposit without a mirror",
         With(TwoSided,
              [](ScenarioDef& s) {
                  // The mirror allows for the 2 x 2 size: [16-4-2, 12-8-2] = [10,2]. The original
                  // two deposits still match each other and stay unreported.
                  s.Deposits->push_back({4, 8});
              }),
         {"deposit [4,8] has no point-mirrored deposit at [10,2]"}},
        {"relay off the centre",
         With(TwoSided,
              [](ScenarioDef& s) {
                  // One millimetre off is enough; there is no tolerance.
                  s.Relay = {8000, 6001};
              }),
         {"two-sided map needs the relay at the exact map centre (8000mm, 6000mm), found (8000mm, 6001mm)"}},
        {"unequal start Alloy",
         With(TwoSided, [](ScenarioDef& s) { s.Opponent->StartAlloyMilli = 150000; }),
         {"player and opponent start Alloy differ"}},
        {"an opponent unit of another type at the mirror point",
         With(TwoSided, [](ScenarioDef& s) { s.Opponent->UnitTypes = Units{Bulwark}; }),
         {"player unit 0 (Skimmer at (5500mm, 2500mm)) has no point-mirrored opponent unit at (10500mm, "
          "9500mm)"}},
        {"mirrored units may be listed in another order",
         With(TwoSided,
              [](ScenarioDef& s)
              {
                  s.Player->UnitTypes = Units{Skimmer, Bulwark};
                  s.Player->UnitPositions = Points{{5500, 2500}, {7000, 2500}};
                  // The Bulwark at (7000, 2500) mirrors to (9000, 9500), which is the opponent's
                  // unit 0 and not its unit 1. Partners are found by type and position, so list
                  // indices need not agree.
                  s.Opponent->UnitTypes = Units{Bulwark, Skimmer};
                  s.Opponent->UnitPositions = Points{{9000, 9500}, {10500, 9500}};
              }),
         {}},
        {"one opponent unit answers one player unit only",
         With(TwoSided,
              [](ScenarioDef& s)
              {
                  // Player units 0 and 1 mirror to the same point; the opponent's second unit
                  // stands elsewhere.
                  s.Player->UnitTypes = Units{Skimmer, Skimmer};
                  s.Player->UnitPositions = Points{{5500, 2500}, {5500, 2500}};
                  s.Opponent->UnitTypes = Units{Skimmer, Skimmer};
                  // Unit 0 uses up the opponent unit at (10500, 9500), which leaves none for unit
                  // 1. Counts are equal here, so the pairing itself has to catch it. The spacing
                  // finding comes first because both player units share a spot.
                  s.Opponent->UnitPositions = Points{{10500, 9500}, {6500, 9500}};
              }),
         {"player unit 0 at (5500mm, 2500mm) overlaps player unit 1 at (5500mm, 2500mm) (centres must be at "
          "least 800 mm apart)",
          "player unit 1 (Skimmer at (5500mm, 2500mm)) has no point-mirrored opponent unit at (10500mm, "
          "9500mm)"}},
        {"a map without an opponent is never asked for symmetry",
         With(TwoSided,
              [](ScenarioDef& s)
              {
                  s.Opponent.reset();
                  s.OpponentAiEnabled = false;
                  // The relay position, the Hill and the extra deposit would each break symmetry
                  // on a two-sided map; with the opponent gone they are all accepted.
                  s.Relay = {1500, 9500};
                  Fixtures::SetTerrain(s, 0, 0, TerrainKind::Hill);
                  s.Deposits->push_back({4, 8});
              }),
         {}},
    });
}

TEST(ScenarioContentTest, ARelayAtTheRoundedCentreOfAnOddMapIsRefused)
{
    // 15 cells of 1001 mm make 15015 mm: no point is the exact centre.
    ScenarioDef s = Fixtures::FromPicture(
        {
            "...............",
            ".P.............",
            "...............",
            "...............",
            "...............",
            "...............",
            "...............",
            "...............",
            "...........O...",
            "...............",
            "...............",
            "...............",
        },
        1001);
    // Half of 15015 is 7507.5, so the x here is the centre rounded down, while 12 x 1001 / 2 =
    // 6006 is exact. The refusal shows that the check does not compare with the rounded point. The
    // message prints that point as the expected one, so both places read the same.
    s.Relay = {7507, 6006};
    EXPECT_EQ(ScenarioValidator::Validate(s),
              std::vector<std::string>{"two-sided map needs the relay at the exact map centre (7507mm, "
                                       "6006mm), found (7507mm, 6006mm)"});
}

TEST(ScenarioContentTest, RuleSetContentIsPointSymmetricToo)
{
    RunCases({
        {"equal deposit amounts",
         With(TwoSidedV3,
              [](ScenarioDef& s) {
                  // Amounts are parallel to the deposit list: entry 0 belongs to [4,4] and entry 1
                  // to [10,6].
                  s.DepositAmountsMilli = std::vector<int32_t>{7000, 7000};
              }),
         {}},
        {"unequal amounts on a mirrored pair, reported from both deposits",
         With(TwoSidedV3,
              [](ScenarioDef& s) {
                  s.DepositAmountsMilli = std::vector<int32_t>{500000, 400000};
              }),
         {"deposit [4,4] holds 500000 but its mirror [10,6] holds 400000",
          "deposit [10,6] holds 400000 but its mirror [4,4] holds 500000"}},
        {"an objective at the exact centre is its own twin",
         With(TwoSidedV3,
              [](ScenarioDef& s)
              {
                  s.Objectives->clear();
                  // (16000 - 8000, 12000 - 6000) is the same point again, so this objective needs
                  // no second one.
                  s.Objectives->push_back(Derrick({8000, 6000}));
              }),
         {}},
        {"twin objectives must match in radius",
         With(TwoSidedV3, [](ScenarioDef& s) { (*s.Objectives)[1]->RadiusMm = 900; }),
         {"objective 0 (Derrick at (4500mm, 9500mm)) has no point-mirrored twin at (11500mm, 2500mm)",
          "objective 1 (Derrick at (11500mm, 2500mm)) has no point-mirrored twin at (4500mm, 9500mm)"}},
        {"twin objectives must match in capture time",
         With(TwoSidedV3, [](ScenarioDef& s) { (*s.Objectives)[0]->CaptureTicks = 201; }),
         {"objective 0 (Derrick at (4500mm, 9500mm)) has no point-mirrored twin at (11500mm, 2500mm)",
          "objective 1 (Derrick at (11500mm, 2500mm)) has no point-mirrored twin at (4500mm, 9500mm)"}},
        {"twin structures must belong to the other side",
         With(TwoSidedV3, [](ScenarioDef& s) { (*s.ExtraEntities)[1]->Side = Side::Player; }),
         {"extra entity 0 (Player Foundry at [1,5]) has no point-mirrored twin of the other side at [12,4]",
          "extra entity 1 (Player Foundry at [12,4]) has no point-mirrored twin of the other side at [1,5]"}},
        {"the mirror footprint uses the structure's own size",
         With(TwoSidedV3,
              [](ScenarioDef& s)
              {
                  // A 2 x 2 Battery at [2,9] mirrors to [12,1], not to the 3 x 3 mirror [11,0].
                  s.ExtraEntities->push_back(Extra(Side::Player, EntityType::Battery, {2, 9}));
                  // A 3 x 3 calculation would give [16-2-3, 12-9-3] = [11,0] and wrongly accept
                  // this pair. With the real size of 2 the player's Battery expects [12,1], and
                  // this one expects [16-11-2, 12-0-2] = [3,10].
                  s.ExtraEntities->push_back(Extra(Side::Opponent, EntityType::Battery, {11, 0}));
              }),
         {"extra entity 2 (Player Battery at [2,9]) has no point-mirrored twin of the other side at [12,1]",
          "extra entity 3 (Opponent Battery at [11,0]) has no point-mirrored twin of the other side at "
          "[3,10]"}},
    });
}

} // namespace
} // namespace Duskvane
