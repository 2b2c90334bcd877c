/*
 * Drives whole battles through Simulation's public calls and checks what comes back: creation,
 * views, the tick, removal of the dead, and the r2 relay. The usual path is to take a ScenarioDef
 * from Battlefield(), adjust it, build it with Battle, submit commands, step, then read the events
 * and entity views. Two rules carry the expected numbers. Ids come from spawn order, so adding a
 * unit to a scenario shifts the literal ids after it. A step works on the current tick, stamps its
 * events with it and then advances Tick(), so fresh events bear Tick() - 1.
 */
#include "Simulation/Battle/Simulation.h"

#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Content/ScenarioValidator.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::Battlefield;
using Fixtures::LastEvents;
using Fixtures::LastEventTexts;
using Fixtures::Share;
using Fixtures::StepTo;
using Fixtures::ViewOf;

// Must agree with the relay position in the Battlefield() scenario, since event positions are
// compared with it. It is the centre of cell {12, 8} on the 1000 mm grid, which lets tests place
// units at round distances from it.
constexpr LogicalPoint RelayPoint{12500, 8500};

// --- Creation ------------------------------------------------------------------------------------

TEST(SimulationCreate, GivesIdsInSpawnOrderAndBuildsEachEntityFromItsStats)
{
    ScenarioDef s = Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, {11500, 8500}); // west of the relay
    AddUnit(s, Side::Player, EntityType::Bulwark, {12500, 6500}); // south of the relay
    AddUnit(s, Side::Opponent, EntityType::Lancer, RelayPoint);   // on the relay
    // Gives the two sides different stocks, so that the alloy checks at the end would notice a
    // swap: the player keeps the fixture's 160000 and the opponent has 90000.
    s.Opponent->StartAlloyMilli = 90000;
    // A structure is given by the lowest corner cell of its footprint, while its position is the
    // centre. For the 3-cell Foundry at {5, 8} that is 5000 + 1500 = 6500 and 8000 + 1500 = 9500.
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{5, 8}});
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Foundry, GridCell{15, 4}});
    const auto sim = Battle(s);

    struct Expected
    {
        int32_t Id;
        // The qualified type name is needed because the member is itself called Side and hides the
        // enum inside this struct.
        Duskvane::Side Side;
        EntityType Type;
        LogicalPoint Position;
    };
    // Ids run side by side, not type by type: the player's Core and then its units, the opponent's
    // Core and then its units, and last the extra entities in the order they were added, whichever
    // side they belong to.
    const std::array<Expected, 7> expected{{
        {1, Side::Player, EntityType::Core, {2500, 2500}},
        {2, Side::Player, EntityType::Skimmer, {11500, 8500}},
        {3, Side::Player, EntityType::Bulwark, {12500, 6500}},
        {4, Side::Opponent, EntityType::Core, {21500, 13500}},
        {5, Side::Opponent, EntityType::Lancer, RelayPoint},
        {6, Side::Player, EntityType::Foundry, {6500, 9500}},
        {7, Side::Opponent, EntityType::Foundry, {16500, 5500}},
    }};
    // Asserted rather than expected, because the loop below indexes up to 6 and GetEntityByIndex
    // raises past the end of the list.
    ASSERT_EQ(sim->EntityCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
    {
        const EntityView v = sim->GetEntityByIndex(i);
        const Expected& e = expected[static_cast<size_t>(i)];
        EXPECT_EQ(v.Id, e.Id);
        EXPECT_EQ(v.Side, e.Side) << v.Id;
        EXPECT_EQ(v.Type, e.Type) << v.Id;
        EXPECT_EQ(v.Position, e.Position) << v.Id;
        // A new entity has no earlier tick to look back on, so its previous position and facing
        // start equal to the current ones instead of at zero.
        EXPECT_EQ(v.PreviousPosition, v.Position) << v.Id;
        EXPECT_EQ(v.PreviousFacingMilliRad, v.FacingMilliRad) << v.Id;
        EXPECT_EQ(v.HealthMilli, v.MaxHealthMilli) << v.Id;
        EXPECT_FALSE(v.UnderConstruction) << v.Id;
        EXPECT_EQ(v.BuildProgressPermille, 1000) << v.Id;
        EXPECT_EQ(v.Order, OrderKind::Idle) << v.Id;
    }

    // Stats, facing toward the relay, footprints.
    EXPECT_EQ(ViewOf(*sim, 1).MaxHealthMilli, 1500000);
    EXPECT_EQ(ViewOf(*sim, 2).MaxHealthMilli, 70000);
    EXPECT_EQ(ViewOf(*sim, 2).FacingMilliRad, 0);    // relay lies toward +X
    // Facing is in thousandths of a radian, counted from +X toward +Z. A quarter turn is 1570.8
    // and rounds to 1571.
    EXPECT_EQ(ViewOf(*sim, 3).FacingMilliRad, 1571); // relay lies toward +Z
    // With no direction to the relay to work from, the facing falls back to 0.
    EXPECT_EQ(ViewOf(*sim, 5).FacingMilliRad, 0);    // standing on it
    EXPECT_EQ(ViewOf(*sim, 2).FootprintCells, 0);
    EXPECT_EQ(ViewOf(*sim, 2).FootprintCell, (GridCell{0, 0}));
    EXPECT_EQ(ViewOf(*sim, 6).FootprintCell, (GridCell{5, 8}));
    // The footprint is the side length in cells, not the area: a Foundry covers 3 by 3. Units
    // report 0 and the cell {0, 0}, so that cell means nothing unless the size is above 0.
    EXPECT_EQ(ViewOf(*sim, 6).FootprintCells, 3);

    // The start footprints are in place at navigation version 0.
    EXPECT_EQ(sim->NavigationVersion(), 0);
    // The player's Core is centred on {2500, 2500} and covers cells 1 to 3 on both axes. {1, 1}
    // and {3, 3} are its opposite corners and {4, 1} is the first free column beside it.
    EXPECT_FALSE(sim->IsCellWalkable({1, 1}));
    EXPECT_FALSE(sim->IsCellWalkable({3, 3}));
    EXPECT_TRUE(sim->IsCellWalkable({4, 1}));
    // A cell off the map answers false instead of raising, unlike the indexed entity reads.
    EXPECT_FALSE(sim->IsCellWalkable({-1, 0}));
    EXPECT_EQ(sim->GetStructureCount(Side::Player, EntityType::Foundry), 1);
    EXPECT_EQ(sim->GetStructureCount(Side::Opponent, EntityType::Core), 1);
    EXPECT_EQ(sim->GetStructureCount(Side::Opponent, EntityType::Extractor), 0);

    // Identity and sides.
    EXPECT_EQ(sim->Tick(), 0);
    EXPECT_EQ(sim->Phase(), MatchPhase::Running);
    EXPECT_EQ(sim->Result(), MatchResult::None);
    EXPECT_EQ(sim->Seed(), 1u);
    EXPECT_EQ(sim->RulesetId(), "r2");
    // Compares addresses: the simulation refers to the shared rule set object and does not hold a
    // copy of its own.
    EXPECT_EQ(&sim->Rules(), &Ruleset::R2);
    EXPECT_EQ(sim->MapWidthMm(), 24000);
    EXPECT_EQ(sim->MapDepthMm(), 16000);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Player), 160000);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Opponent), 90000);
}

// The message and parameter of the error a creation raises.
template <typename Error>
void ExpectCreateError(std::shared_ptr<const ScenarioDef> scenario, Difficulty difficulty,
                       const std::string& param, const std::string& message = {})
{
    try
    {
        Simulation::Create(std::move(scenario), 1, difficulty);
        // Reached only when Create returned normally; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no error raised";
    }
    catch (const Error& e)
    {
        EXPECT_EQ(e.ParamName(), param);
        if (!message.empty())
        {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Pins the order of the checks as well as the errors. Each input with two faults shows which one
// is reported: absent scenario, then difficulty, then the scenario's own content.
TEST(SimulationCreate, RefusesBadInputWithTheNamedErrors)
{
    ExpectCreateError<ArgumentNullError>(nullptr, Difficulty::Standard, "scenario");
    // The absent scenario is named first, the difficulty before the scenario's problems.
    ExpectCreateError<ArgumentNullError>(nullptr, static_cast<Difficulty>(2), "scenario");
    // The value 2 lies outside the enum's two accepted difficulties. The scenario is valid here,
    // so the difficulty alone is at fault.
    ExpectCreateError<ArgumentOutOfRangeError>(Share(Battlefield()), static_cast<Difficulty>(2),
                                               "difficulty");
    // Three cells is one short of the smallest side allowed. The same scenario is used twice:
    // first with a bad difficulty, which wins, then with a good one, which lets the grid error
    // through.
    ScenarioDef narrow = Fixtures::OpenField(3, 40);
    ExpectCreateError<ArgumentOutOfRangeError>(Share(narrow), static_cast<Difficulty>(2), "difficulty");

    ExpectCreateError<ArgumentError>(Share(narrow), Difficulty::Novice, "scenario",
                                     "Invalid scenario 'fixture': grid 3x40 outside the supported 4..256 "
                                     "cells per side");

    // The validator gathers its findings instead of stopping at the first. They are joined with ";
    // " in the order it checks them, relay before timeout, and the text starts with the scenario's
    // id.
    ScenarioDef twoProblems = Battlefield();
    twoProblems.Id = "two-problems";
    twoProblems.RelayCaptureTicks = 0;
    twoProblems.TimeoutTicks = 0;
    ExpectCreateError<ArgumentError>(Share(twoProblems), Difficulty::Novice, "scenario",
                                     "Invalid scenario 'two-problems': relay capture_ticks must be positive; "
                                     "timeout_ticks must be positive");

    // Both difficulties are accepted.
    EXPECT_EQ(Simulation::Create(Share(Battlefield()), 7, Difficulty::Novice)->Difficulty(),
              Difficulty::Novice);
    EXPECT_EQ(Simulation::Create(Share(Battlefield()), 7, Difficulty::Standard)->Difficulty(),
              Difficulty::Standard);
}

TEST(SimulationCreate, HostsTheOpponentAiTheRuleSetCallsFor)
{
    struct Case
    {
        std::string_view Ruleset;
        bool Opponent;
        bool AiEnabled;
        std::string OpponentBuildMode;
        OpponentAiKind Kind;
        BuildMode OpponentMode;
    };
    // Three things must agree before an AI is hosted: the scenario has an opponent, its AI is
    // enabled, and the rule set picks the kind. The build mode is settled separately, so it is
    // still reported when the kind is None.
    const std::vector<Case> cases{
        {"r2", true, true, "", OpponentAiKind::R2, BuildMode::Range},
        {"r2", true, false, "", OpponentAiKind::None, BuildMode::Range},
        {"r2", false, false, "", OpponentAiKind::None, BuildMode::Range},
        {"v3", true, true, "", OpponentAiKind::V3, BuildMode::Builder},
        {"v3", true, false, "", OpponentAiKind::None, BuildMode::Builder},
        // The rule set's own mode decides the AI, the scenario's override only the build mode.
        {"v3-lite", true, true, "builder", OpponentAiKind::R2, BuildMode::Builder},
        {"v3-lite", true, true, "", OpponentAiKind::R2, BuildMode::Range},
        {"v3", true, true, "range", OpponentAiKind::V3, BuildMode::Range},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Ruleset) + " override '" + c.OpponentBuildMode + "'");
        ScenarioDef s = Battlefield(c.AiEnabled);
        s.RulesetId = std::string(c.Ruleset);
        s.OpponentBuildMode = c.OpponentBuildMode;
        if (!c.Opponent)
        {
            // Without an opponent start there is no opponent Core either, which is why the entity
            // count below drops from 2 to 1.
            s.Opponent.reset();
        }
        const auto sim = Battle(s);
        EXPECT_EQ(sim->OpponentAiKind(), c.Kind);
        EXPECT_EQ(sim->HasOpponentAi(), c.Kind != OpponentAiKind::None);
        EXPECT_EQ(sim->OpponentMode(), AiMode::Expand);
        EXPECT_EQ(sim->BuildModeOf(Side::Opponent), c.OpponentMode);
        // The override belongs to the opponent alone; the player's mode keeps following the rule
        // set in each case.
        EXPECT_EQ(sim->BuildModeOf(Side::Player), sim->Rules().PlayerBuildMode());
        EXPECT_EQ(sim->EntityCount(), c.Opponent ? 2 : 1);
    }
    EXPECT_TRUE(Simulation::HostsOpponentAiV3(&Ruleset::V3));
    EXPECT_FALSE(Simulation::HostsOpponentAiV3(&Ruleset::V3Lite));
    EXPECT_FALSE(Simulation::HostsOpponentAiV3(&Ruleset::R2));
    // A null rule set is a legal question here and is answered with false.
    EXPECT_FALSE(Simulation::HostsOpponentAiV3(nullptr));
}

// --- Views ---------------------------------------------------------------------------------------

TEST(SimulationViews, IndexedReadsRaiseOutsideTheirListsAndLookupsAnswerEmpty)
{
    ScenarioDef s = Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, {5000, 5000});
    const auto sim = Battle(s);

    EXPECT_THROW(sim->GetEntityByIndex(-1), ArgumentOutOfRangeError);
    // The list holds the player's Core, the Skimmer and the opponent's Core at indices 0 to 2, so
    // 3 is the first index past its end.
    EXPECT_THROW(sim->GetEntityByIndex(3), ArgumentOutOfRangeError);
    EXPECT_THROW(sim->GetLastTickEvent(0), ArgumentOutOfRangeError);
    EXPECT_THROW(sim->GetImpact(0), ArgumentOutOfRangeError);
    EXPECT_THROW(sim->GetObjective(0), ArgumentOutOfRangeError);

    // Fills the view with a real entity first. The failed lookup that follows must then overwrite
    // it with a default view, which a view that started out empty could not prove.
    EntityView view = sim->GetEntityByIndex(0);
    EXPECT_FALSE(sim->TryGetEntity(99, view));
    EXPECT_EQ(view, EntityView{});
    // Ids start at 1, which leaves 0 free to mean "no entity" in targets and events.
    EXPECT_FALSE(sim->TryGetEntity(0, view));
    EXPECT_TRUE(sim->TryGetEntity(2, view));
    EXPECT_EQ(view.Type, EntityType::Skimmer);
    EXPECT_TRUE(view.IsUnit());

    std::array<LogicalPoint, 4> buffer{};
    // An empty buffer is accepted and yields 0 waypoints.
    EXPECT_EQ(sim->GetPathWaypoints(2, {}), 0);
    EXPECT_EQ(sim->GetPathWaypoints(2, buffer), 0); // idle: no waypoints
    EXPECT_EQ(sim->GetPathWaypoints(1, buffer), 0); // a structure
    EXPECT_EQ(sim->GetPathWaypoints(42, buffer), 0);
}

TEST(SimulationViews, PowersStartReadyAtTheirFirstTicks)
{
    const auto sim = Battle(Battlefield());
    // These are absolute ticks, not remaining waits: at tick 0 FieldRepair can be used at once,
    // while Barrage opens at tick 2400.
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, PowerKind::Barrage), 2400);
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, PowerKind::FieldRepair), 0);
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Opponent, PowerKind::Barrage), 2400);
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Opponent, PowerKind::FieldRepair), 0);
    EXPECT_EQ(sim->GetCommandStars(Side::Player), 0); // r2 has no command stars
}

// --- The tick ------------------------------------------------------------------------------------

TEST(SimulationStep, TheEventListHoldsOnlyTheLastTick)
{
    const auto sim = Battle(Battlefield());
    const std::array<int32_t, 1> unknown{99};
    // The second number is the tick the command runs in. Submit accepts an entity id that does not
    // exist, because ids are looked up only on execution; the refusal then arrives as an event of
    // that tick, 0 for p-1 and 1 for ai-1.
    ASSERT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 0, 0, unknown, {5000, 5000})),
              RejectReason::None);
    ASSERT_EQ(sim->SubmitFromAi(GameCommand::Move("ai-1", Issuer::Opponent, 0, 1, unknown, {5000, 5000})),
              RejectReason::None);

    sim->Step();
    ASSERT_EQ(sim->LastTickEventCount(), 1);
    const SimEvent rejected = sim->GetLastTickEvent(0);
    EXPECT_EQ(rejected.ToString(), "CommandRejected@0 cmd=p-1 UnknownEntity");
    EXPECT_EQ(rejected.Side, Side::Player);

    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"CommandRejected@1 cmd=ai-1 UnknownEntity"}));
    EXPECT_EQ(sim->GetLastTickEvent(0).Side, Side::Opponent);

    sim->Step();
    EXPECT_EQ(sim->LastTickEventCount(), 0);
    EXPECT_EQ(sim->Tick(), 3);
}

TEST(SimulationStep, TheTimeLimitEndsTheMatchInItsLastTick)
{
    struct Case
    {
        std::string_view Ruleset;
        MatchResult Result;
        MatchPhase Phase;
    };
    // The same expiry is scored by the rule set: v3 calls it a draw, while r2 and v3-lite count it
    // as a loss for the player.
    for (const Case& c : {Case{"r2", MatchResult::PlayerLostTimeout, MatchPhase::Lost},
                          Case{"v3", MatchResult::Draw, MatchPhase::Drawn},
                          Case{"v3-lite", MatchResult::PlayerLostTimeout, MatchPhase::Lost}})
    {
        SCOPED_TRACE(std::string(c.Ruleset));
        ScenarioDef s = Battlefield();
        s.RulesetId = std::string(c.Ruleset);
        ASSERT_EQ(s.TimeoutTicks, 9600);
        const auto sim = Battle(s);

        // Tick 9599 is still to be played at this point. The next step plays it, ends the match
        // and moves Tick() to 9600, so a limit of N allows exactly N steps, numbered 0 to N - 1.
        StepTo(*sim, 9599);
        EXPECT_EQ(sim->Phase(), MatchPhase::Running);
        EXPECT_EQ(sim->LastTickEventCount(), 0);

        sim->Step();
        EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"MatchEnded@9599"}));
        // For MatchEnded the event's value carries the MatchResult as a number.
        EXPECT_EQ(sim->GetLastTickEvent(0).Value, static_cast<int32_t>(c.Result));
        EXPECT_EQ(sim->Result(), c.Result);
        EXPECT_EQ(sim->Phase(), c.Phase);
        EXPECT_EQ(sim->Tick(), 9600);

        // After the end a step only empties the events, and submissions are refused.
        sim->Step();
        EXPECT_EQ(sim->LastTickEventCount(), 0);
        EXPECT_EQ(sim->Tick(), 9600);
        EXPECT_EQ(sim->Phase(), c.Phase);
        const std::array<int32_t, 1> ids{1};
        EXPECT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 0, 9600, ids, {5000, 5000})),
                  RejectReason::MatchOver);
        // The null check comes before the match-over check, so a missing command is malformed even
        // after the end.
        EXPECT_EQ(sim->Submit(nullptr), RejectReason::MalformedCommand);
    }
}

TEST(SimulationStep, AOneTickTimeLimitEndsTheFirstStep)
{
    ScenarioDef s = Battlefield();
    s.TimeoutTicks = 1;
    s.RelayActiveFromTicks = 0;
    const auto sim = Battle(s);
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"MatchEnded@0"}));
    EXPECT_EQ(sim->Tick(), 1);
}

TEST(SimulationStep, AQueuedCommandStaysUnexecutedAfterTheEnd)
{
    ScenarioDef s = Battlefield();
    s.TimeoutTicks = 5;
    const auto sim = Battle(s);
    const std::array<int32_t, 1> ids{99};
    // Due at tick 20, but the match ends at 5. The 30 extra steps would pass 20 if time still ran;
    // since Tick() stands still after the end, the command stays pending and is not counted as
    // executed.
    ASSERT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 0, 20, ids, {5000, 5000})),
              RejectReason::None);
    StepTo(*sim, 5);
    ASSERT_NE(sim->Phase(), MatchPhase::Running);
    for (int i = 0; i < 30; ++i)
    {
        sim->Step();
    }
    EXPECT_EQ(sim->PendingCommandCount(), 1);
    EXPECT_EQ(sim->ExecutedCommandCount(), 0);
}

// --- Removal of destroyed entities --------------------------------------------------------------

// The battle's own record of an entity, for a test to wound it as combat would.
Entity& Record(const Simulation& sim, int32_t id)
{
    for (const std::unique_ptr<Entity>& e : sim.Entities())
    {
        if (e->Id == id)
        {
            return *e;
        }
    }
    throw std::out_of_range("no entity " + std::to_string(id));
}

TEST(SimulationRemoval, RemovesTheDestroyedInListOrderThenEndsOrdersAimedAtThem)
{
    ScenarioDef s = Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, {5500, 5500});                                      // 2
    AddUnit(s, Side::Player, EntityType::Skimmer, {6500, 5500});                                      // 3
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {8500, 5500});                                    // 5
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {9500, 5500});                                    // 6
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Foundry, GridCell{15, 4}}); // 7
    const auto sim = Battle(s);
    const std::array<int32_t, 2> attackers{2, 3};
    ASSERT_EQ(sim->Submit(GameCommand::Attack("p-1", Issuer::Player, 0, 0, attackers, 5)),
              RejectReason::None);
    sim->Step();
    ASSERT_EQ(ViewOf(*sim, 3).Order, OrderKind::Attack);
    // Sets the targets by hand so the outcome does not depend on who would have picked whom.
    // Entity 6 keeps aiming at the survivor 3, which matters at the end of this test.
    Record(*sim, 6).CurrentTargetId = 3;
    Record(*sim, 7).CurrentTargetId = 2;

    // The attacker 2 and its target 5 fall in the same tick, and the Foundry with them.
    Record(*sim, 2).HealthMilli = 0;
    Record(*sim, 5).HealthMilli = -40;
    Record(*sim, 5).LastAttackerId = 3;
    Record(*sim, 7).HealthMilli = 0;
    const int32_t version = sim->NavigationVersion();
    ASSERT_FALSE(sim->IsCellWalkable({15, 4}));
    sim->Step();

    // Deaths come first, in list order, and finished orders after them. Units 2 and 3 share order
    // p-1, but only 3 reports completion, because 2 is gone by the time orders are examined.
    EXPECT_EQ(LastEventTexts(*sim),
              (std::vector<std::string>{"EntityDestroyed@1 e2", "EntityDestroyed@1 e5",
                                        "EntityDestroyed@1 e7", "OrderCompleted@1 cmd=p-1 e3"}));
    const std::vector<SimEvent> events = LastEvents(*sim);
    // A destroyed entity names its last attacker as the other entity, and 0 when none was
    // recorded, as for entity 2. In OrderCompleted the same field names the order's target, here
    // the fallen 5.
    EXPECT_EQ(events[1].OtherEntityId, 3);
    EXPECT_EQ(events[1].Side, Side::Opponent);
    EXPECT_EQ(events[1].EntityType, EntityType::Skimmer);
    EXPECT_EQ(events[0].OtherEntityId, 0);
    EXPECT_EQ(events[2].EntityType, EntityType::Foundry);
    EXPECT_EQ(events[2].Position, (LogicalPoint{16500, 5500}));
    EXPECT_EQ(events[3].OtherEntityId, 5);
    EXPECT_EQ(events[3].Position, ViewOf(*sim, 3).Position);

    // Survivors keep their order; ids are not reused.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < sim->EntityCount(); ++i)
    {
        ids.push_back(sim->GetEntityByIndex(i).Id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 4, 6}));
    EntityView gone;
    EXPECT_FALSE(sim->TryGetEntity(5, gone));
    EXPECT_EQ(ViewOf(*sim, 3).Order, OrderKind::Idle);
    EXPECT_EQ(ViewOf(*sim, 3).OrderCommandId, std::nullopt);

    // The Foundry's footprint is free again, one release later.
    EXPECT_TRUE(sim->IsCellWalkable({15, 4}));
    // {17, 6} is the corner opposite {15, 4}, so the whole 3 by 3 block was released. The version
    // rises by one for the block, not by one per cell.
    EXPECT_TRUE(sim->IsCellWalkable({17, 6}));
    EXPECT_EQ(sim->NavigationVersion(), version + 1);
    EXPECT_EQ(sim->GetStructureCount(Side::Opponent, EntityType::Foundry), 0);
    EXPECT_EQ(sim->Phase(), MatchPhase::Running);

    // Fire at an entity that is gone stops.
    Record(*sim, 3).HealthMilli = 0;
    sim->Step();
    EXPECT_EQ(ViewOf(*sim, 6).CurrentTargetId, 0);
}

TEST(SimulationRemoval, AFallenCoreEndsTheMatchAndBothFallingLosesIt)
{
    struct Case
    {
        std::vector<int32_t> Fallen;
        MatchResult Result;
        MatchPhase Phase;
    };
    // With no units placed, the player's Core is entity 1 and the opponent's is entity 2. When
    // both fall in one tick the player's loss takes precedence, so the third case expects the same
    // result as the first.
    for (const Case& c : {Case{{1}, MatchResult::PlayerLostCore, MatchPhase::Lost},
                          Case{{2}, MatchResult::PlayerWonCore, MatchPhase::Won},
                          Case{{1, 2}, MatchResult::PlayerLostCore, MatchPhase::Lost}})
    {
        SCOPED_TRACE(c.Fallen.size());
        const auto sim = Battle(Battlefield());
        sim->Step();
        for (const int32_t id : c.Fallen)
        {
            Record(*sim, id).HealthMilli = 0;
        }
        sim->Step();
        const std::vector<SimEvent> events = LastEvents(*sim);
        ASSERT_FALSE(events.empty());
        // MatchEnded is checked as the last event because the destruction events of the same tick
        // come before it.
        EXPECT_EQ(events.back().ToString(), "MatchEnded@1");
        EXPECT_EQ(events.back().Value, static_cast<int32_t>(c.Result));
        EXPECT_EQ(sim->Result(), c.Result);
        EXPECT_EQ(sim->Phase(), c.Phase);
    }
}

TEST(SimulationRemoval, WithoutAnOpponentStartOnlyThePlayersCoreDecides)
{
    ScenarioDef s = Battlefield();
    s.Opponent.reset();
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Foundry, GridCell{15, 4}});
    const auto sim = Battle(s);
    EXPECT_EQ(sim->OpponentAiKind(), OpponentAiKind::None);
    // With the opponent's Core absent, the Foundry moves up to id 2. Neither the missing Core nor
    // the loss of the side's last entity counts as a win for the player.
    EXPECT_EQ(sim->GetEntityByIndex(1).Id, 2);
    EXPECT_EQ(sim->GetEntityByIndex(1).Side, Side::Opponent);
    Record(*sim, 2).HealthMilli = 0;
    sim->Step();
    EXPECT_EQ(LastEventTexts(*sim), (std::vector<std::string>{"EntityDestroyed@0 e2"}));
    EXPECT_EQ(sim->Phase(), MatchPhase::Running);
}

TEST(SimulationStep, TwoBattlesOfTheSameInputsRunAlike)
{
    ScenarioDef s = Battlefield();
    s.RulesetId = "v3";
    for (int32_t i = 0; i < 5; ++i)
    {
        // The calls alternate between the sides, yet ids are still grouped by side: the player's
        // units get 2 to 6, the opponent's Core 7 and its units 8 to 12. The id arrays below
        // depend on this.
        AddUnit(s, Side::Player, EntityType::Skimmer, {4500 + 700 * i, 5500 + 300 * i});
        AddUnit(s, Side::Opponent, EntityType::Bulwark, {18500 - 600 * i, 10500 - 200 * i});
    }
    const auto a = Battle(s);
    const auto b = Battle(s);
    for (Simulation* sim : {a.get(), b.get()})
    {
        const std::array<int32_t, 5> player{2, 3, 4, 5, 6};
        const std::array<int32_t, 5> opponent{8, 9, 10, 11, 12};
        ASSERT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 0, 3, player, {16000, 9000})),
                  RejectReason::None);
        ASSERT_EQ(
            sim->SubmitFromAi(GameCommand::Move("ai-1", Issuer::Opponent, 0, 5, opponent, {6000, 6000})),
            RejectReason::None);
    }
    for (int32_t tick = 0; tick < 250; ++tick)
    {
        a->Step();
        b->Step();
        // Compared after each step and asserted, so a difference is reported at the first tick
        // where the battles part. The counts are compared before the entities, which keeps the
        // index valid in both lists.
        ASSERT_EQ(LastEvents(*a), LastEvents(*b)) << tick;
        ASSERT_EQ(a->EntityCount(), b->EntityCount());
        for (int32_t i = 0; i < a->EntityCount(); ++i)
        {
            ASSERT_EQ(a->GetEntityByIndex(i), b->GetEntityByIndex(i)) << tick;
        }
    }
}

// --- The r2 relay --------------------------------------------------------------------------------

// The relay events of every step until the match ends or `ticks` steps were taken.
std::vector<std::string> RelayEventsOver(Simulation& sim, int32_t ticks)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < ticks && sim.Phase() == MatchPhase::Running; ++i)
    {
        sim.Step();
        for (const SimEvent& e : LastEvents(sim))
        {
            texts.push_back(e.ToString() + " " + ToString(e.Side) + " " + std::to_string(e.Value));
        }
    }
    return texts;
}

TEST(SimulationRelay, AHeldRelayReportsEveryTwentyTicksAndIsCapturedAtItsCaptureTicks)
{
    // v3-lite has neither derricks nor the Uplink, so it plays the r2 relay too.
    for (const std::string_view ruleset : {"r2", "v3-lite"})
    {
        SCOPED_TRACE(std::string(ruleset));
        ScenarioDef s = Battlefield();
        s.RulesetId = std::string(ruleset);
        s.RelayCaptureTicks = 60;
        AddUnit(s, Side::Player, EntityType::Skimmer, RelayPoint);
        const auto sim = Battle(s);

        // Tick 0 already counts, so the count at tick t is t + 1: 20 at tick 19 and 60 at tick 59.
        // In that last tick the progress report, the capture and the end follow in this order. The
        // 1 after MatchEnded is the number of PlayerWonRelay.
        EXPECT_EQ(RelayEventsOver(*sim, 200), (std::vector<std::string>{
                                                  "RelayProgress@19 Player 20",
                                                  "RelayProgress@39 Player 40",
                                                  "RelayProgress@59 Player 60",
                                                  "RelayCaptured@59 Player 60",
                                                  "MatchEnded@59 Player 1",
                                              }));
        EXPECT_EQ(sim->Result(), MatchResult::PlayerWonRelay);
        EXPECT_EQ(sim->Phase(), MatchPhase::Won);
        EXPECT_TRUE(sim->RelayCaptured());
        EXPECT_EQ(sim->RelayUncontestedTicks(), 60);
        EXPECT_TRUE(sim->PlayerThreatensRelay());
        EXPECT_EQ(sim->Tick(), 60);
    }
}

TEST(SimulationRelay, EventsCarryTheRelayPosition)
{
    ScenarioDef s = Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, RelayPoint);
    const auto sim = Battle(s);
    StepTo(*sim, 20);
    ASSERT_EQ(sim->LastTickEventCount(), 1);
    EXPECT_EQ(sim->GetLastTickEvent(0).Position, RelayPoint);
    // A relay event belongs to no entity, so its id is 0; only the position says where it
    // happened.
    EXPECT_EQ(sim->GetLastTickEvent(0).EntityId, 0);
}

TEST(SimulationRelay, CountsUnitsUpToTheRadiusInclusive)
{
    struct Case
    {
        LogicalPoint Position;
        bool Inside;
    };
    // 900 and 1200 mm off make exactly the 1500 mm radius.
    for (const Case& c : {Case{{14000, 8500}, true}, Case{{14001, 8500}, false}, Case{{12500, 7000}, true},
                          Case{{11600, 7300}, true}, Case{{11599, 7300}, false}})
    {
        SCOPED_TRACE(c.Position.ToString());
        ScenarioDef s = Battlefield();
        AddUnit(s, Side::Player, EntityType::Bulwark, c.Position);
        const auto sim = Battle(s);
        sim->Step();
        EXPECT_EQ(sim->RelayUncontestedTicks(), c.Inside ? 1 : 0);
        EXPECT_EQ(sim->PlayerThreatensRelay(), c.Inside);
    }
}

TEST(SimulationRelay, CountsNothingBeforeItsActiveTick)
{
    ScenarioDef s = Battlefield();
    s.RelayActiveFromTicks = 50;
    AddUnit(s, Side::Player, EntityType::Skimmer, RelayPoint);
    const auto sim = Battle(s);
    const std::vector<std::string> events = RelayEventsOver(*sim, 70);
    // Ticks 0 to 49 leave no trace in the count. Tick 50 is the first one counted, which puts the
    // twentieth at 69, the last of the 70 steps.
    EXPECT_EQ(events, (std::vector<std::string>{"RelayProgress@69 Player 20"}));
}

TEST(SimulationRelay, AnOpponentUnitInsideHoldsItContestedWithoutProgress)
{
    ScenarioDef s = Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, RelayPoint);
    // One metre from the relay is well inside the 1500 mm radius, so the relay is contested from
    // the first tick and the count never leaves 0.
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {12500, 9500});
    const auto sim = Battle(s);
    // 50 ticks: the two Skimmers, a metre apart, fire at each other and fall by tick 96.
    for (const std::string& text : RelayEventsOver(*sim, 50))
    {
        EXPECT_EQ(text.find("Relay"), std::string::npos) << text; // no progress was lost: nothing to report
    }
    // Contested is a state that can be read at any time, while the event of the same name marks
    // lost progress. Here the state is true although no event was sent.
    EXPECT_TRUE(sim->RelayContested());
    EXPECT_EQ(sim->RelayUncontestedTicks(), 0);
    EXPECT_TRUE(sim->PlayerThreatensRelay());
}

TEST(SimulationRelay, AnOpponentUnitEnteringResetsProgressOnceAndProgressStartsAgain)
{
    ScenarioDef s = Battlefield();
    AddUnit(s, Side::Player, EntityType::Skimmer, RelayPoint);
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {12500, 12500}); // 4 m away
    const auto sim = Battle(s);
    // Id 4 follows from the spawn order: player's Core 1, its Skimmer 2, opponent's Core 3. The
    // assertion below catches a change in that order.
    const int32_t intruder = 4;
    ASSERT_EQ(ViewOf(*sim, intruder).Side, Side::Opponent);

    StepTo(*sim, 100);
    ASSERT_EQ(sim->RelayUncontestedTicks(), 100);

    const std::array<int32_t, 1> ids{intruder};
    ASSERT_EQ(sim->SubmitFromAi(GameCommand::Move("ai-1", Issuer::Opponent, 0, 100, ids, {12500, 9500})),
              RejectReason::None);
    int32_t contestedEvents = 0;
    int32_t contestedAt = -1;
    // The tick bound keeps a unit that gets stuck from hanging the test. The loop also ends with
    // the very step that makes the relay contested, so that step's events are still counted.
    while (sim->Tick() < 300 && !sim->RelayContested())
    {
        sim->Step();
        for (const SimEvent& e : LastEvents(*sim))
        {
            if (e.Type == SimEventType::RelayContested)
            {
                ++contestedEvents;
                EXPECT_EQ(e.Side, Side::Opponent);
                EXPECT_EQ(e.Position, RelayPoint);
                EXPECT_EQ(e.Value, 0);
                contestedAt = e.Tick;
            }
        }
    }
    ASSERT_TRUE(sim->RelayContested()) << "the intruder never reached the relay";
    EXPECT_EQ(contestedEvents, 1);
    // Ties the event to the state: it must come from the step that just ran, whose tick is one
    // behind Tick().
    EXPECT_EQ(contestedAt, sim->Tick() - 1);
    EXPECT_EQ(sim->RelayUncontestedTicks(), 0);

    // Staying inside reports nothing more.
    for (int i = 0; i < 30; ++i)
    {
        sim->Step();
        for (const SimEvent& e : LastEvents(*sim))
        {
            EXPECT_NE(e.Type, SimEventType::RelayContested) << e.ToString();
        }
    }

    // Sent away, it leaves the player alone again; the next progress report is at 20 ticks.
    ASSERT_EQ(
        sim->SubmitFromAi(GameCommand::Move("ai-2", Issuer::Opponent, 0, sim->Tick(), ids, {12500, 14500})),
        RejectReason::None);
    int32_t freedAt = -1;
    while (sim->Tick() < 600 && freedAt < 0)
    {
        sim->Step();
        // The step that finds the relay free already counts as 1. With that tick as freedAt, 20 is
        // reached at freedAt + 19 and 40 at freedAt + 39.
        if (!sim->RelayContested())
        {
            freedAt = sim->Tick() - 1;
        }
    }
    ASSERT_GE(freedAt, 0) << "the intruder never left";
    std::vector<std::string> progress;
    while (sim->Tick() <= freedAt + 40)
    {
        sim->Step();
        for (const SimEvent& e : LastEvents(*sim))
        {
            // The intruder's own move may finish within this window, at a tick that depends on its
            // travel. Leaving that event out keeps the comparison to the two progress reports.
            if (e.Type != SimEventType::OrderCompleted)
            {
                progress.push_back(e.ToString() + " " + std::to_string(e.Value));
            }
        }
    }
    EXPECT_EQ(progress, (std::vector<std::string>{"RelayProgress@" + std::to_string(freedAt + 19) + " 20",
                                                  "RelayProgress@" + std::to_string(freedAt + 39) + " 40"}));
}

} // namespace
} // namespace Duskvane
