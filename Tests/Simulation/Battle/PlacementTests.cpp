// The placement check row by row in both build modes, the placing of a site and the footprint
// reactions, on small pictured maps and on the packed r2 match.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioTable.h"
#include "Simulation/Fixtures/EconomyFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane
{
namespace
{

using EconomyFixtures::BuildCommand;
using EconomyFixtures::LastOfType;
using EconomyFixtures::LoadPacked;
using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::FromPicture;
using Fixtures::ViewOf;

// r2, 24 x 16 cells of 1 m. The player's Core at [6,6] (centre (7500mm, 7500mm), build range
// 6 m), the opponent's at [19,11], the relay at [20,3], water at [4,9], a deposit at [10,6] in
// range and one at [13,11] out of it. A player Skimmer (id 2) stands at (5500mm, 3500mm).
ScenarioDef RangeField()
{
    // The picture is read with the row as z and the column as x, and a structure's letter marks
    // the lowest cell of its footprint. P at column 6 of row 6 is a 3 x 3 Core over cells 6..8,
    // which gives the centre 7500 mm. Moving a letter shifts the distances that the range cases
    // below depend on.
    ScenarioDef s = FromPicture({
        "........................", // z 0
        "........................",
        "........................",
        "....................R...", // z 3
        "........................",
        "........................",
        "......P...D.............", // z 6
        "........................",
        "........................",
        "....~...................", // z 9
        "........................",
        ".............D.....O....", // z 11
        "........................",
        "........................",
        "........................",
        "........................",
    });
    // With the AI off, the opponent does nothing by itself when a test steps the battle, so entity
    // counts, ids and caps change through the test's own commands.
    s.OpponentAiEnabled = false;
    // The Skimmer stands 500 mm short of z 4000, where the Foundry site at [3,4] used throughout
    // begins. It leaves that site free but blocks a Foundry at [4,2], which covers z 2000 to 4999.
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{5500, 3500});
    return s;
}

// One question to the placement check with its expected answer. The range mode and builder mode
// tables share this type.
struct PlacementCase
{
    // Goes into the trace, so a failing row can be told from the others in the loop.
    const char* Name;
    // The type needs its namespace here because the field has the same name and hides it inside
    // the struct.
    Duskvane::Side Side;
    EntityType Type;
    GridCell Cell;
    // 0 means that no builder is named. Range mode refuses any other value used here, while
    // builder mode takes 0 as a request for any free builder.
    int32_t BuilderId;
    // The first rule that fails decides the reason, so a row that breaks several rules also pins
    // their order.
    RejectReason Expected;
};

// Covers the check for a side that builds near its own structures. The rows follow the order of
// the rules, and the accepted rows come first to show that the field itself allows building.
TEST(PlacementCheck, RangeModeRefusalsRowByRow)
{
    // One battle serves the whole table. That works because asking has no effect on the battle,
    // which the expectations after the loop confirm.
    const auto sim = Battle(RangeField());
    // Distances run from centre to centre. The Foundry at [3,4] has its centre at (4500, 5500),
    // 3.6 m from the Core's, and passes. The one at [14,2] has its centre at (15500, 3500), 8.9 m
    // away, and is refused. The Foundry at [7,3] covers cells 7..9 by 3..5 and the deposit starts
    // at [10,6], so they share a corner point but no cell. At [9,4] it covers row 6 too and
    // overlaps.
    const std::vector<PlacementCase> cases{
        {"an Extractor on a free deposit in range",
         Side::Player,
         EntityType::Extractor,
         {10, 6},
         0,
         RejectReason::None},
        {"a Foundry on open ground in range",
         Side::Player,
         EntityType::Foundry,
         {3, 4},
         0,
         RejectReason::None},
        {"a Foundry touching a deposit only at a corner",
         Side::Player,
         EntityType::Foundry,
         {7, 3},
         0,
         RejectReason::None},
        {"the opponent near its own Core",
         Side::Opponent,
         EntityType::Foundry,
         {15, 11},
         0,
         RejectReason::None},
        // 2. Buildable types only.
        {"a Core", Side::Player, EntityType::Core, {3, 4}, 0, RejectReason::MalformedCommand},
        {"a unit type", Side::Player, EntityType::Skimmer, {3, 4}, 0, RejectReason::MalformedCommand},
        {"a structure r2 does not have",
         Side::Player,
         EntityType::Battery,
         {3, 4},
         0,
         RejectReason::MalformedCommand},
        {"a value beyond the catalogue",
         Side::Player,
         static_cast<EntityType>(13),
         {3, 4},
         0,
         RejectReason::MalformedCommand},
        // 4b. No builder in range mode.
        {"a builder id in range mode",
         Side::Player,
         EntityType::Foundry,
         {3, 4},
         2,
         RejectReason::MalformedCommand},
        // 5. The square must fit.
        {"left of the grid", Side::Player, EntityType::Foundry, {-1, 4}, 0, RejectReason::OutOfBounds},
        {"below the grid", Side::Player, EntityType::Foundry, {3, -1}, 0, RejectReason::OutOfBounds},
        {"past the east edge", Side::Player, EntityType::Foundry, {22, 0}, 0, RejectReason::OutOfBounds},
        {"past the north edge", Side::Player, EntityType::Foundry, {0, 14}, 0, RejectReason::OutOfBounds},
        {"an Extractor fitting exactly at the edge",
         Side::Player,
         EntityType::Extractor,
         {22, 14},
         0,
         RejectReason::PlacementNotOnDeposit},
        // 6-10.
        {"water under the footprint",
         Side::Player,
         EntityType::Foundry,
         {3, 8},
         0,
         RejectReason::InvalidPlacement},
        {"on the Core", Side::Player, EntityType::Foundry, {8, 8}, 0, RejectReason::PlacementOverlaps},
        {"on a standing unit", Side::Player, EntityType::Foundry, {4, 2}, 0, RejectReason::PlacementOverlaps},
        {"a Foundry sharing a deposit cell",
         Side::Player,
         EntityType::Foundry,
         {9, 4},
         0,
         RejectReason::PlacementOverlaps},
        {"into the relay disc",
         Side::Player,
         EntityType::Foundry,
         {17, 1},
         0,
         RejectReason::PlacementOverlaps},
        // 11. Extractors on free deposits.
        {"an Extractor a cell off its deposit",
         Side::Player,
         EntityType::Extractor,
         {11, 6},
         0,
         RejectReason::PlacementNotOnDeposit},
        {"an Extractor on open ground",
         Side::Player,
         EntityType::Extractor,
         {3, 4},
         0,
         RejectReason::PlacementNotOnDeposit},
        // 12c. Build range counts the side's own structures only.
        {"a deposit out of range",
         Side::Player,
         EntityType::Extractor,
         {13, 11},
         0,
         RejectReason::PlacementOutOfBuildRange},
        {"a Foundry out of range",
         Side::Player,
         EntityType::Foundry,
         {14, 2},
         0,
         RejectReason::PlacementOutOfBuildRange},
        {"the opponent at the player's deposit",
         Side::Opponent,
         EntityType::Extractor,
         {10, 6},
         0,
         RejectReason::PlacementOutOfBuildRange},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(sim->CheckPlacement(c.Side, c.Type, c.Cell, c.BuilderId), c.Expected);
        // Leaving the builder out must give the same answer as passing 0. Rows that name a builder
        // have no such short form.
        if (c.BuilderId == 0)
        {
            EXPECT_EQ(sim->CheckPlacement(c.Side, c.Type, c.Cell), c.Expected);
        }
    }
    // The check changes nothing of the battle.
    EXPECT_EQ(sim->NavigationVersion(), 0);
    // The two Cores and the Skimmer: the accepted rows left no site behind, and the alloy below is
    // still the starting amount.
    EXPECT_EQ(sim->EntityCount(), 3);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Player), 160000);
}

// The end of the match is tested before anything about the request itself.
TEST(PlacementCheck, AnEndedMatchAnswersMatchOverWhateverTheCell)
{
    ScenarioDef s = RangeField();
    // A limit of one tick ends the match in the single step below, without any fighting.
    s.TimeoutTicks = 1;
    const auto sim = Battle(s);
    sim->Step();
    ASSERT_NE(sim->Phase(), MatchPhase::Running);
    // A Core is not buildable and the cell is off the map, so any other reason here would mean
    // that the type or the bounds were looked at first.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Core, GridCell{-9, -9}), RejectReason::MatchOver);
    // The same request is accepted in a running match, so the refusal comes from the phase alone.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{10, 6}, 0),
              RejectReason::MatchOver);
}

// Caps are counted per side, include unfinished sites and are tested before both the free
// constructor and the cell.
TEST(PlacementCheck, CapsCountSitesAndComeBeforeTheCell)
{
    ScenarioDef s = RangeField();
    // Extra entities stand finished from the start. They count toward the caps and, unlike sites,
    // extend the build range.
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{3, 4}});
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Extractor, GridCell{10, 6}});
    const auto sim = Battle(s);
    // One Foundry per side in r2; the cell is not even looked at.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{-5, -5}),
              RejectReason::BuildingCapReached);
    // The player's Foundry does not use up the opponent's allowance.
    EXPECT_EQ(sim->CheckPlacement(Side::Opponent, EntityType::Foundry, GridCell{15, 11}), RejectReason::None);
    // A finished Extractor widens the build range: the far deposit is now in reach.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{13, 11}), RejectReason::None);

    // Placing it makes four structures with the site: the cap of the side.
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Extractor, GridCell{13, 11})),
              RejectReason::None);
    // The command takes effect in the step, not in Submit, so the site counts from here on.
    sim->Step();
    ASSERT_EQ(LastOfType(*sim, SimEventType::StructurePlaced).size(), 1u);
    // The Core, the Foundry, the finished Extractor and the new site.
    EXPECT_EQ(sim->GetSideCaps(Side::Player).Structures, 4);
    // Two other rules would refuse this request as well: a site is already under construction and
    // the cell is off the map. The cap must be reported first.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{-5, -5}),
              RejectReason::BuildingCapReached);
}

// Fills a side to the overall limit with a mix of types, then asks for two different types to show
// that the total is what refuses them.
TEST(PlacementCheck, TheStructureCapCountsEveryTypeTogether)
{
    // v3: 16 structures per side, more than any one type may have.
    ScenarioDef s = Fixtures::OpenField(30, 20);
    s.RulesetId = "v3";
    s.TimeoutTicks = 24000;
    s.Player->CoreCell = GridCell{0, 0};
    s.Relay = LogicalPoint{27500, 17500};
    AddUnit(s, Side::Player, EntityType::Wright, LogicalPoint{1500, 10500});
    // Fifteen structures, which together with the Core make exactly the 16 allowed. Adding or
    // removing an entry breaks the premise asserted below.
    const std::array<EntityType, 15> extras{
        EntityType::Foundry, EntityType::Foundry,   EntityType::Muster,   EntityType::Battery,
        EntityType::Battery, EntityType::Battery,   EntityType::Battery,  EntityType::Battery,
        EntityType::Battery, EntityType::Dynamo,    EntityType::Dynamo,   EntityType::Dynamo,
        EntityType::Dynamo,  EntityType::Extractor, EntityType::Extractor};
    for (size_t i = 0; i < extras.size(); ++i)
    {
        const int32_t slot = static_cast<int32_t>(i) + 1; // slot 0 is the Core's
        // Lays the structures out eight to a row at a spacing of 3 cells, so that footprints of up
        // to 3 x 3 cannot overlap. Slot 7 lands on [21,0], slot 8 on [0,3] and slot 15 on [21,3].
        // Everything stays in rows 0 to 5, clear of the Wright at z 10500 and of the cell asked
        // about below.
        const GridCell cell{(slot % 8) * 3, (slot / 8) * 3};
        s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, extras[i], cell});
        if (extras[i] == EntityType::Extractor)
        {
            // Puts a deposit under the Extractor at the same cell, which is the position the
            // placement check demands of a built one.
            s.Deposits->push_back(cell);
        }
    }
    const auto sim = Battle(s);
    // Guards the premise: with fewer structures the refusals below would test something else.
    ASSERT_EQ(sim->GetSideCaps(Side::Player).Structures, 16);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{20, 12}),
              RejectReason::BuildingCapReached);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Battery, GridCell{20, 12}),
              RejectReason::BuildingCapReached);
}

// Covers both ends of the order of rules: a busy constructor is reported before the cell is
// examined, and missing alloy after all the cell rules have passed.
TEST(PlacementCheck, OneSiteAtATimeAndAlloyLast)
{
    struct Case
    {
        // In thousandths, like the other alloy amounts.
        int32_t Alloy;
        GridCell Cell;
        RejectReason Expected;
    };
    // The Extractor costs 60000, so that exact amount is enough and 59999 is one short. The last
    // two rows have no alloy at all and still report the fault of the cell, which shows that the
    // price is checked last.
    const std::array<Case, 4> cases{{
        {60000, {10, 6}, RejectReason::None},
        {59999, {10, 6}, RejectReason::InsufficientAlloy},
        {0, {13, 11}, RejectReason::PlacementOutOfBuildRange}, // range before price
        {0, {11, 6}, RejectReason::PlacementNotOnDeposit},
    }};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Alloy);
        ScenarioDef s = RangeField();
        // Set in the scenario before the battle is made from it, so each case needs a battle of
        // its own.
        s.Player->StartAlloyMilli = c.Alloy;
        const auto sim = Battle(s);
        EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, c.Cell), c.Expected);
    }

    const auto sim = Battle(RangeField());
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Extractor, GridCell{10, 6})),
              RejectReason::None);
    sim->Step();
    // A site under construction neither widens the range nor lets a second one start.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{3, 4}),
              RejectReason::ConstructorBusy);
    // The cell is off the map, yet the busy constructor is reported: this rule comes before the
    // bounds.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{-1, -1}),
              RejectReason::ConstructorBusy);
    // This is the centre of an Extractor at [13,11]. A finished Extractor at [10,6] has its centre
    // at (11000, 7000), 5.8 m away and within the 6 m range. The Core is 7.9 m away, so the point
    // stays out of range while the Extractor is still a site.
    EXPECT_FALSE(EconomyTestAccess::InBuildRange(*sim, Side::Player, LogicalPoint{14000, 12000}));
    // A deposit stops being free as soon as a site stands on it, not when the Extractor is
    // finished.
    EXPECT_FALSE(EconomyTestAccess::IsFreeDeposit(*sim, GridCell{10, 6}));
    EXPECT_TRUE(EconomyTestAccess::IsFreeDeposit(*sim, GridCell{13, 11}));
    // This cell belongs to the 2 x 2 deposit at [13,11] but is not its lowest cell. A deposit is
    // matched by that cell alone, so an Extractor cannot sit on it shifted.
    EXPECT_FALSE(EconomyTestAccess::IsFreeDeposit(*sim, GridCell{14, 11}));
    // An Extractor onto the used deposit runs into the site's footprint first.
    EXPECT_EQ(sim->CheckPlacement(Side::Opponent, EntityType::Extractor, GridCell{10, 6}),
              RejectReason::PlacementOverlaps);
}

// The lower edges belong to the footprint and the upper edges do not, so units on the border of
// two neighbouring squares count for one of them.
TEST(PlacementCheck, AUnitInsideTheHalfOpenMillimetreSquareOverlaps)
{
    // The Foundry at [3,4] covers 3000..5999 mm by 4000..6999 mm; units of either side count.
    struct Case
    {
        Duskvane::Side Side;
        LogicalPoint At;
        RejectReason Expected;
    };
    // Pairs the first and last millimetre inside with points just outside. 5999 is still covered
    // while 6000 is the start of the next cell, and (2999, 3999) misses the lower corner by one
    // millimetre on both axes.
    const std::array<Case, 6> cases{{
        {Side::Player, {3000, 4000}, RejectReason::PlacementOverlaps},
        {Side::Player, {5999, 6999}, RejectReason::PlacementOverlaps},
        {Side::Opponent, {4500, 5500}, RejectReason::PlacementOverlaps},
        {Side::Player, {6000, 5000}, RejectReason::None},
        {Side::Player, {4500, 7000}, RejectReason::None},
        {Side::Opponent, {2999, 3999}, RejectReason::None},
    }};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.At.X << "," << c.At.Z);
        ScenarioDef s = RangeField();
        // Starts far from the site, so it counts only in the rows that move it. Ids go to the
        // player's entities first: Core 1, Skimmer 2, then the opponent's Core 3 and this unit 4.
        AddUnit(s, Side::Opponent, EntityType::Skimmer, LogicalPoint{15500, 7500}); // id 4
        const auto sim = Battle(s);
        // Writes the position straight into the record and asks without a step in between, so no
        // movement can shift the unit off the exact millimetre. The unit that is not moved stays
        // outside the square.
        EconomyTestAccess::Record(*sim, c.Side == Side::Opponent ? 4 : 2)->Position = c.At;
        EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{3, 4}), c.Expected);
    }
}

// v3 (builder mode for both sides) on the r2 battlefield's layout: the player's Core at [1,1],
// a Wright (id 2) and a Skimmer (id 3); the opponent's Core (id 4) at [20,12] and its Wright
// (id 5). Deposits at [5,1] and, far from every Core, at [16,2].
ScenarioDef BuilderField(std::string_view ruleset = "v3")
{
    // The player's entities get their ids before the opponent's, whatever the order of the calls
    // below. Another player unit would therefore shift ids 4 and 5, which the tests use as plain
    // numbers.
    ScenarioDef s = Fixtures::Battlefield();
    s.RulesetId = std::string(ruleset);
    s.TimeoutTicks = 24000;
    s.Deposits->push_back(GridCell{5, 1});
    s.Deposits->push_back(GridCell{16, 2});
    // The player's sole Wright. The tests rely on that: once it is at work, the whole side counts
    // as busy.
    AddUnit(s, Side::Player, EntityType::Wright, LogicalPoint{6500, 6500});
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{8500, 8500});
    AddUnit(s, Side::Opponent, EntityType::Wright, LogicalPoint{16500, 10500});
    return s;
}

// In builder mode the range rule gives way to questions about the builder: whether it exists,
// belongs to the side, is a unit, can build and is free. These come before the bounds of the cell.
TEST(PlacementCheck, BuilderModeAsksTheBuilderAndHasNoBuildRange)
{
    const auto sim = Battle(BuilderField());
    // If the ruleset gave the player range mode, the rows naming a builder would fail for an
    // unrelated reason.
    ASSERT_EQ(sim->BuildModeOf(Side::Player), BuildMode::Builder);
    // The deposit at [16,2] has its centre 14.5 m from that of the player's Core, well beyond the
    // 6 m that range mode allows in r2, so accepting it proves that no range applies.
    const std::vector<PlacementCase> cases{
        {"any free builder, far from the Core",
         Side::Player,
         EntityType::Extractor,
         {16, 2},
         0,
         RejectReason::None},
        {"the chosen Wright", Side::Player, EntityType::Extractor, {16, 2}, 2, RejectReason::None},
        {"a Battery", Side::Player, EntityType::Battery, {10, 4}, 2, RejectReason::None},
        {"no such builder", Side::Player, EntityType::Extractor, {16, 2}, 99, RejectReason::UnknownEntity},
        {"the opponent's Wright", Side::Player, EntityType::Extractor, {16, 2}, 5, RejectReason::NotOwned},
        {"the Core", Side::Player, EntityType::Extractor, {16, 2}, 1, RejectReason::NotAUnit},
        {"a Skimmer", Side::Player, EntityType::Extractor, {16, 2}, 3, RejectReason::NotABuilder},
        {"the builder passes, then the bounds",
         Side::Player,
         EntityType::Foundry,
         {22, 0},
         2,
         RejectReason::OutOfBounds},
        {"the opponent's own Wright", Side::Opponent, EntityType::Extractor, {5, 1}, 5, RejectReason::None},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(sim->CheckPlacement(c.Side, c.Type, c.Cell, c.BuilderId), c.Expected);
    }

    // A builder at work is not free; the side is busy only when no builder of any kind is.
    EXPECT_FALSE(sim->IsConstructorBusy(Side::Player));
    // Setting the order by hand is enough to make the Wright busy; no site has to exist.
    EconomyTestAccess::Record(*sim, 2)->Order = OrderKind::Build;
    EXPECT_TRUE(sim->IsConstructorBusy(Side::Player));
    // The opponent has a Wright of its own, and work on one side does not occupy the other.
    EXPECT_FALSE(sim->IsConstructorBusy(Side::Opponent));
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{16, 2}),
              RejectReason::ConstructorBusy);
    // Naming the busy Wright gives the same reason as asking for any free one.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{16, 2}, 2),
              RejectReason::ConstructorBusy);
}

// The mode belongs to the side, not to the match: the same cell gets different answers depending
// on who asks.
TEST(PlacementCheck, EachSideUsesItsOwnBuildMode)
{
    // v3-lite: the player builds with Wrights, the opponent within range of its Core.
    const auto sim = Battle(BuilderField("v3-lite"));
    ASSERT_EQ(sim->BuildModeOf(Side::Opponent), BuildMode::Range);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, GridCell{16, 2}), RejectReason::None);
    EXPECT_EQ(sim->CheckPlacement(Side::Opponent, EntityType::Extractor, GridCell{16, 2}),
              RejectReason::PlacementOutOfBuildRange);
    // Id 5 is the opponent's own idle Wright. It is refused all the same, because a side in range
    // mode may not name a builder.
    EXPECT_EQ(sim->CheckPlacement(Side::Opponent, EntityType::Extractor, GridCell{16, 2}, 5),
              RejectReason::MalformedCommand);
    // The centre (17500, 12500) is 4.1 m from that of the opponent's Core at (21500, 13500). The
    // Wright at z 10500 stands 500 mm below the footprint's edge, so it does not block the site.
    EXPECT_EQ(sim->CheckPlacement(Side::Opponent, EntityType::Foundry, GridCell{16, 11}), RejectReason::None);
}

// Repeats the range rule on the packed match data. The deposits are chosen by distance rather than
// by fixed cells, so the test survives changes to the map as long as one deposit is in range and
// one is not.
TEST(PackedPlacement, OnTheR2MatchADepositBeyondBuildRangeIsRefusedAndANearOneIsBuilt)
{
    const auto scenario = LoadPacked(ScenarioTable::R2MatchId);
    ASSERT_NE(scenario, nullptr);
    const auto sim = Simulation::Create(scenario, 1, Difficulty::Standard);
    // The 3 is the width of the Core's footprint in cells; the deposits below use 2. Both must
    // match the real sizes or the centres shift by half a cell.
    const LogicalPoint core = scenario->FootprintCenter(scenario->Player->CoreCell, 3);
    // The deposits nearest to and farthest from the player's Core.
    GridCell nearest = scenario->Deposits->front();
    // Both searches start from the first deposit, so the list must not be empty. The strict
    // comparisons keep the earlier deposit on a tie.
    GridCell farthest = nearest;
    for (const GridCell d : *scenario->Deposits)
    {
        // Squared millimetres need 64 bits: 50 m is 50000 mm, and its square of 2500000000 no
        // longer fits in 32.
        const int64_t distance = scenario->FootprintCenter(d, 2).DistanceSquared(core);
        if (distance < scenario->FootprintCenter(nearest, 2).DistanceSquared(core))
        {
            nearest = d;
        }
        if (distance > scenario->FootprintCenter(farthest, 2).DistanceSquared(core))
        {
            farthest = d;
        }
    }
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, farthest),
              RejectReason::PlacementOutOfBuildRange);
    // Asked before submitting, so that a refusal shows up here with its reason and not as a
    // missing event after the step.
    ASSERT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, nearest), RejectReason::None);
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Extractor, nearest)),
              RejectReason::None);
    sim->Step();
    ASSERT_EQ(LastOfType(*sim, SimEventType::StructurePlaced).size(), 1u);
    // The full price counts as spent as soon as the site is placed, not bit by bit while it is
    // built.
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), Ruleset::R2.Structure(EntityType::Extractor).CostMilli);
    // The deposit is now taken as well, but the busy constructor is reported first.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Extractor, nearest),
              RejectReason::ConstructorBusy);
}

// --- Footprint reactions --------------------------------------------------------------------------

TEST(FootprintReactions, UnitsInsideANewFootprintGoToTheNearestFreeCellCentre)
{
    ScenarioDef s = Fixtures::Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{8500, 8500});  // id 2
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{10500, 8500}); // id 3
    const auto sim = Battle(s);
    // Put both inside the player's Core ([1,1], 3 x 3); the one with an order wants a new path.
    Entity& idle = *EconomyTestAccess::Record(*sim, 2);
    // Both references point at the live records, so the expectations below read what the reaction
    // wrote without fetching the units again.
    Entity& moving = *EconomyTestAccess::Record(*sim, 3);
    idle.Position = LogicalPoint{2500, 2500}; // the centre: four cells at 2 m, the lowest index wins
    moving.Position = LogicalPoint{3900, 2600};
    moving.Order = OrderKind::Move;
    // A count other than zero, so that the reset checked below can be seen.
    moving.StuckTicks = 4;
    // Calls the reaction directly for the Core's cells, which are blocked already. No step runs,
    // so nothing but the reaction can move the units.
    EconomyTestAccess::OnFootprintBlocked(*sim, GridCell{1, 1}, 3);
    // The free centres 2 m away are (2500, 500), (500, 2500), (4500, 2500) and (2500, 4500). Cells
    // are numbered row by row along z, so the one in row 0 has the lowest index.
    EXPECT_EQ(idle.Position, (LogicalPoint{2500, 500}));
    EXPECT_FALSE(idle.PathPending);
    // The nearest free centre is 600 mm east and 100 mm south of (3900, 2600). Having been moved,
    // the unit keeps its order but needs a new path from here, so its progress along the old one
    // is reset.
    EXPECT_EQ(moving.Position, (LogicalPoint{4500, 2500}));
    EXPECT_TRUE(moving.PathPending);
    EXPECT_EQ(moving.StuckTicks, 0);
    EXPECT_EQ(moving.LegPathIndex, -1);
}

// Removing a structure outside the normal step must free its cells, end orders aimed at it and
// report just those orders.
TEST(FootprintReactions, ASiteRemovedAtOnceLeavesNoTraceButItsReservation)
{
    ScenarioDef s = Fixtures::Battlefield();
    s.Deposits->push_back(GridCell{5, 1});
    AddUnit(s, Side::Opponent, EntityType::Skimmer, LogicalPoint{16500, 8500}); // id 3
    const auto sim = Battle(s);
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Extractor, GridCell{5, 1})),
              RejectReason::None);
    sim->Step();
    ASSERT_EQ(ViewOf(*sim, 4).Type, EntityType::Extractor); // the site
    // The opponent's Skimmer. The site got id 4 because the two Cores and this unit already held 1
    // to 3.
    const std::array<int32_t, 1> attacker{3};
    ASSERT_EQ(sim->Submit(GameCommand::Attack("o-1", Issuer::Opponent, 1, 1, attacker, 4)),
              RejectReason::None);
    sim->Step();
    ASSERT_EQ(ViewOf(*sim, 3).Order, OrderKind::Attack);

    // Read after the site was placed, so the comparison below measures the removal alone.
    const int32_t version = sim->NavigationVersion();
    // Drops what the steps above reported; otherwise the exact count of one event below would not
    // hold.
    EconomyTestAccess::ClearEvents(*sim);
    EconomyTestAccess::RemoveStructureNow(*sim, 4, 2);
    EntityView gone;
    EXPECT_FALSE(sim->TryGetEntity(4, gone));
    EXPECT_EQ(sim->EntityCount(), 3);
    EXPECT_EQ(sim->GetStructureCount(Side::Player, EntityType::Extractor), 0);
    // This cell and the next one checked are opposite corners of the 2 x 2 footprint.
    EXPECT_TRUE(sim->IsCellWalkable(GridCell{5, 1}));
    EXPECT_TRUE(sim->IsCellWalkable(GridCell{6, 2}));
    // One rise for the whole footprint, not one per cell.
    EXPECT_EQ(sim->NavigationVersion(), version + 1);
    // The target is gone, so the attack ends at once instead of in the next step.
    EXPECT_EQ(ViewOf(*sim, 3).Order, OrderKind::Idle);
    const std::vector<SimEvent> events = EconomyTestAccess::PendingEvents(*sim);
    // The single event closes the attacker's order and names the unit, its lost target and the
    // command behind it. The removal does not announce the structure's own end.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, SimEventType::OrderCompleted);
    EXPECT_EQ(events[0].EntityId, 3);
    EXPECT_EQ(events[0].OtherEntityId, 4);
    EXPECT_EQ(events[0].CommandId, std::optional<std::string>("o-1"));
    // The caller decides what becomes of the reservation.
    EXPECT_EQ(sim->FindReservation(1)->State, ReservationState::Building);
}

// Placing a site in builder mode also gives the named Wright its order, within the same step.
TEST(EconomyBuild, ABuilderModeSiteSendsItsBuilder)
{
    const auto sim = Battle(BuilderField());
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Extractor, GridCell{16, 2}, 2)),
              RejectReason::None);
    sim->Step();
    const std::vector<SimEvent> placed = LastOfType(*sim, SimEventType::StructurePlaced);
    ASSERT_EQ(placed.size(), 1u);
    const int32_t site = placed[0].EntityId;
    // Compares the whole event, so a change to any field shows up. The position is the centre of
    // the 2 x 2 footprint at [16,2], that is (17000, 3000), and the builder's id 2 follows the
    // site's id.
    EXPECT_EQ(placed[0], SimEvent(SimEventType::StructurePlaced, 0, std::string("p-1"), site, 2, 1,
                                  EntityType::Extractor, Side::Player, LogicalPoint{17000, 3000}, 60000,
                                  RejectReason::None, PowerKind::None));
    const EntityView wright = ViewOf(*sim, 2);
    // The order carries the id of the build command, so what the Wright reports later can be
    // traced back to the player's request.
    EXPECT_EQ(wright.Order, OrderKind::Build);
    EXPECT_EQ(wright.OrderTargetId, site);
    EXPECT_EQ(wright.OrderCommandId, std::optional<std::string>("p-1"));
}

} // namespace
} // namespace Duskvane
