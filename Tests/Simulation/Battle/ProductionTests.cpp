// Production queues, spawning and rally points: when items start and spawn, where the unit is
// placed and sent, what cancelling gives back, the refusals of the three commands, and the queue
// views read by the table controls and the AIs.

#include "Simulation/Fixtures/ProductionFixtures.h"

#include "Contracts/Ruleset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using namespace ProductionFixtures;
using T = SimEventType;

// Costs are in thousandths of an Alloy, so half a refund stays a whole number: 40000 gives 20000.
// This value and the 160 ticks below must match the rule sets the tests start, because exact event
// ticks and amounts are built from them.
constexpr int32_t SkimmerCost = 40000;
constexpr int32_t SkimmerTicks = 160;

// The field with a finished player Foundry at [6,6] (id 3, centre (7500, 7500)).
ScenarioDef FoundryField()
{
    ScenarioDef s = Field();
    // The footprint is three cells wide, so it covers cells 6 to 8 and its centre lies at 6000 +
    // 1500 = 7500 mm on both axes. Tests that add units to this field look the Foundry up with
    // FirstOf, as scenario units take ids ahead of it.
    AddStructure(s, Side::Player, EntityType::Foundry, GridCell{6, 6});
    return s;
}

ReservationView ReservationOf(const Simulation& sim, int32_t id)
{
    ReservationView view;
    // EXPECT and not ASSERT: GoogleTest's fatal assertions need a function returning void, and
    // this one returns the view. After a failure the caller still goes on, with whatever the view
    // holds.
    EXPECT_TRUE(sim.TryGetReservation(id, view)) << "reservation " << id;
    return view;
}

// =================================================================================================
// Start, spawn and the automatic rally
// =================================================================================================

TEST(Production, AQueuedUnitSpawnsAfterItsProductionTimeAndWalksTowardTheRelay)
{
    auto sim = Start(FoundryField());
    // Starting at tick 10 keeps absolute ticks apart from durations: a spawn stamped 160 instead
    // of 170 would show up.
    StepTicks(*sim, 10);

    // Queued at an idle producer: queued and started in the same tick.
    ASSERT_EQ(Produce(*sim, "p-1", 3, EntityType::Skimmer), RejectReason::None);
    // A submitted command takes effect only in the next step. Its events carry the tick on which
    // that step began, here 10, and the clock then stands at 11.
    sim->Step();
    EXPECT_EQ(TickEvents(*sim),
              (std::vector<std::string>{
                  Ev(T::CommandAccepted, 10, "p-1", 0, 0, 0, EntityType::Skimmer, Side::Player),
                  Ev(T::ProductionQueued, 10, "p-1", 0, 3, 1, EntityType::Skimmer, Side::Player, {7500, 7500},
                     SkimmerCost),
                  Ev(T::ProductionStarted, 10, nullptr, 0, 3, 1, EntityType::Skimmer, Side::Player),
              }));
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), SkimmerCost);

    ProductionItemView item;
    ASSERT_TRUE(sim->TryGetProducerQueueItem(3, 0, item));
    // After one step of work the progress in thousandths is 1000 / 160 = 6, rounded down, with 159
    // ticks left. The last value is what cancelling would give back now, half the cost because
    // work has begun.
    EXPECT_EQ(item, ProductionItemView(1, 3, EntityType::Skimmer, ReservationState::Building, 0,
                                       1000 / SkimmerTicks, SkimmerTicks - 1, SkimmerCost, SkimmerCost / 2));

    // Spawned at tick 10 + 160 on the ring cell nearest the relay, and nothing before.
    EXPECT_TRUE(Collect(*sim, 10 + SkimmerTicks - 11, {T::UnitSpawned, T::ProductionCompleted}).empty());
    // The clock stood at 11 and 159 steps were collected, so it now reads 170 while the step of
    // tick 170 is still to run. That step must do the spawning.
    ASSERT_EQ(sim->Tick(), 10 + SkimmerTicks);
    sim->Step();
    // The new unit takes the next free id, 4, and both events name the reservation as well as the
    // unit. The position is the centre of ring cell [9,8], one cell east of the footprint.
    EXPECT_EQ(TickEvents(*sim, {T::UnitSpawned, T::ProductionCompleted}),
              (std::vector<std::string>{
                  Ev(T::UnitSpawned, 170, nullptr, 4, 3, 1, EntityType::Skimmer, Side::Player, {9500, 8500}),
                  Ev(T::ProductionCompleted, 170, nullptr, 4, 3, 1, EntityType::Skimmer, Side::Player,
                     {9500, 8500}),
              }));
    // A finished reservation can still be read by its id although it has left the queue. It holds
    // no unit slot any more, since the living unit now counts itself; keeping both would count it
    // twice against the cap.
    const ReservationView done = ReservationOf(*sim, 1);
    EXPECT_EQ(done.State, ReservationState::Complete);
    EXPECT_EQ(done.ReservedUnitSlots, 0);
    EXPECT_EQ(sim->GetProducerQueueLength(3), 0);

    // The automatic rally: the cell toward the relay two cells off the footprint, by a move that
    // no command gave.
    const EntityView unit = Fixtures::ViewOf(*sim, 4);
    EXPECT_EQ(unit.Order, OrderKind::Move);
    EXPECT_FALSE(unit.OrderCommandId.has_value());
    // The footprint ends at x cell 8, so two cells off is cell 10, with its centre at 10500. The
    // unit spawned on cell 9 and has one cell to walk.
    EXPECT_EQ(unit.OrderDestination, LogicalPoint(10500, 8500));

    // Forty ticks are ample for a walk of 1000 mm, and exactly one completed order in that time
    // shows that the unit is not sent on again.
    const std::vector<std::string> later = Collect(*sim, 40, {T::OrderCompleted});
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 4).Position, LogicalPoint(10500, 8500));
    EXPECT_EQ(Fixtures::ViewOf(*sim, 4).Order, OrderKind::Idle);
}

TEST(Production, TheNextItemStartsInTheTickTheFrontSpawns)
{
    auto sim = Start(FoundryField());
    ASSERT_EQ(Produce(*sim, "p-1", 3, EntityType::Skimmer), RejectReason::None);
    ASSERT_EQ(Produce(*sim, "p-2", 3, EntityType::Lancer), RejectReason::None);
    sim->Step();
    // Both commands are handled in one step, in the order submitted. Only the first finds the
    // producer idle, so the second gets a queued event without a started one.
    EXPECT_EQ(
        TickEvents(*sim, {T::ProductionQueued, T::ProductionStarted}),
        (std::vector<std::string>{
            Ev(T::ProductionQueued, 0, "p-1", 0, 3, 1, EntityType::Skimmer, Side::Player, {7500, 7500},
               SkimmerCost),
            Ev(T::ProductionStarted, 0, nullptr, 0, 3, 1, EntityType::Skimmer, Side::Player),
            Ev(T::ProductionQueued, 0, "p-2", 0, 3, 2, EntityType::Lancer, Side::Player, {7500, 7500}, 70000),
        }));
    EXPECT_EQ(ReservationOf(*sim, 2).QueueIndex, 1);
    // Queued items hold unit slots from the moment they are accepted, so one item in production
    // and one waiting already use 2.
    EXPECT_EQ(sim->GetUnitSlotsUsed(Side::Player), 2);

    // One step has run, so 159 more bring the clock to 160. The Step after that runs the tick in
    // which the first item is due.
    StepTicks(*sim, SkimmerTicks - 1);
    sim->Step();
    EXPECT_EQ(TickEvents(*sim, {T::UnitSpawned, T::ProductionCompleted, T::ProductionStarted}),
              (std::vector<std::string>{
                  Ev(T::UnitSpawned, 160, nullptr, 4, 3, 1, EntityType::Skimmer, Side::Player, {9500, 8500}),
                  Ev(T::ProductionCompleted, 160, nullptr, 4, 3, 1, EntityType::Skimmer, Side::Player,
                     {9500, 8500}),
                  Ev(T::ProductionStarted, 160, nullptr, 0, 3, 2, EntityType::Lancer, Side::Player),
              }));
    const ReservationView next = ReservationOf(*sim, 2);
    EXPECT_EQ(next.QueueIndex, 0);
    // The next item is timed from the tick of the spawn, so no tick is lost between two items. It
    // has also moved to index 0 in that same step.
    EXPECT_EQ(next.StartTick, 160);
    EXPECT_EQ(next.FinishTick, 160 + sim->Rules().Unit(EntityType::Lancer).ProductionTicks);
    EXPECT_EQ(sim->GetUnitSlotsUsed(Side::Player), 2); // the new unit, and the item still held
}

TEST(Production, WithTheRelayOnTheProducerNewUnitsGetNoRallyOrder)
{
    ScenarioDef s = FoundryField();
    // This is the exact centre of the Foundry, which leaves no direction to rally in.
    s.Relay = LogicalPoint{7500, 7500};
    auto sim = Start(std::move(s));
    ASSERT_EQ(Produce(*sim, "p-1", 3, EntityType::Skimmer), RejectReason::None);
    // Steps 0 to 160 make 161, so the spawn tick itself is included.
    StepTicks(*sim, SkimmerTicks + 1);

    const EntityView unit = Fixtures::ViewOf(*sim, 4);
    ASSERT_EQ(unit.Type, EntityType::Skimmer);
    EXPECT_EQ(unit.Order, OrderKind::Idle);
    // Equal positions show that the unit has not moved since it appeared, which the idle order
    // alone would not prove.
    EXPECT_EQ(unit.Position, unit.PreviousPosition);
}

// =================================================================================================
// Blocked spawns
// =================================================================================================

// A Foundry at [1,1] walled in by water but for the ring cell [4,2].
ScenarioDef WalledFoundry()
{
    // The first row is z 0 and each character is one cell. The dots at x 1 to 3 in rows 1 to 3
    // hold the footprint, and only row 2 goes on eastward through [4,2]. Changing one of the
    // surrounding water cells opens a second exit and defeats the blocked spawn tests.
    ScenarioDef s = Fixtures::FromPicture({
        "~~~~~~..........",
        "~...~~..........",
        "~...............",
        "~...~~..........",
        "~~~~~~..........",
        "..........R.....",
        "......P.........",
        "................",
        "................",
    });
    AddStructure(s, Side::Player, EntityType::Foundry, GridCell{1, 1});
    return s;
}

TEST(Production, AWalledInProducerWaitsWithOneSpawnBlockedAndSpawnsOnceACellFrees)
{
    ScenarioDef s = WalledFoundry();
    // The Bulwark stands on the exact centre of the exit cell. As a scenario unit it gets its id
    // before the added Foundry, which is why the commands below name producer 3.
    AddUnits(s, Side::Player, EntityType::Bulwark, {LogicalPoint{4500, 2500}}); // id 2 on the only exit
    auto sim = Start(std::move(s));                                             // the Foundry is id 3
    ASSERT_EQ(Produce(*sim, "p-1", 3, EntityType::Skimmer), RejectReason::None);
    ASSERT_EQ(Produce(*sim, "p-2", 3, EntityType::Skimmer), RejectReason::None);
    // This runs ticks 0 to 159. The item falls due in the next step, the first of the 40 that are
    // collected.
    StepTicks(*sim, SkimmerTicks);

    // Due, but no cell: one SpawnBlocked, then quiet waiting.
    const std::vector<std::string> waiting = Collect(*sim, 40, {T::SpawnBlocked, T::UnitSpawned});
    // The event names the producer and the reservation but no unit, as none exists yet, and its
    // position is the Foundry's centre. One entry in 40 ticks shows that the retry in each later
    // tick is silent.
    EXPECT_EQ(waiting, (std::vector<std::string>{Ev(T::SpawnBlocked, SkimmerTicks, nullptr, 0, 3, 1,
                                                    EntityType::Skimmer, Side::Player, {2500, 2500})}));
    ProductionItemView item;
    ASSERT_TRUE(sim->TryGetProducerQueueItem(3, 0, item));
    // Waiting is a state of its own: progress is full at 1000 and no ticks are left, yet the item
    // keeps index 0 and blocks the item behind it.
    EXPECT_EQ(item, ProductionItemView(1, 3, EntityType::Skimmer, ReservationState::WaitingForSpawn, 0, 1000,
                                       0, SkimmerCost, SkimmerCost / 2));

    // A waiting item refunds as a started one; the next starts in the same tick.
    ASSERT_EQ(CancelProduction(*sim, "p-3", 1), RejectReason::None);
    // The tick is read before the step because the step advances the clock. With 160 + 40 steps
    // behind it the cancellation falls in tick 200.
    const int32_t cancelTick = sim->Tick();
    sim->Step();
    EXPECT_EQ(TickEvents(*sim, {T::AlloyRefunded, T::ProductionCancelled, T::ProductionStarted}),
              (std::vector<std::string>{
                  Ev(T::AlloyRefunded, cancelTick, nullptr, 0, 3, 1, EntityType::Skimmer, Side::Player, {},
                     SkimmerCost / 2),
                  Ev(T::ProductionCancelled, cancelTick, "p-3", 0, 3, 1, EntityType::Skimmer, Side::Player,
                     {2500, 2500}),
                  Ev(T::ProductionStarted, cancelTick, nullptr, 0, 3, 2, EntityType::Skimmer, Side::Player),
              }));

    // The second item is blocked too; once the exit is cleared it spawns on the next tick.
    StepTicks(*sim, SkimmerTicks + 5);
    // The second item started at tick 200 and was due at 360. The clock now reads 366, so it has
    // already failed to spawn several times.
    EXPECT_EQ(ReservationOf(*sim, 2).State, ReservationState::WaitingForSpawn);
    // Writing the position directly moves the Bulwark at once, so the exit is free before the next
    // step and the expected spawn tick is exact. A move command would add walking time.
    EntityOf(*sim, 2).Position = LogicalPoint{10500, 7500};
    const int32_t freedTick = sim->Tick();
    sim->Step();
    // The cancelled first item never made a unit, so the unit of reservation 2 is the first to
    // spawn and gets id 4.
    EXPECT_EQ(TickEvents(*sim, {T::UnitSpawned}),
              (std::vector<std::string>{Ev(T::UnitSpawned, freedTick, nullptr, 4, 3, 2, EntityType::Skimmer,
                                           Side::Player, {4500, 2500})}));
}

TEST(Production, TheSpawnSearchGoesOnInRingOrderFromTheCellNearestTheRelayAndWraps)
{
    // The Foundry at [6,6] covers cells 6..8; its ring runs the row z 9 eastward, the column x 9
    // southward (z falling), the row z 5 westward and the column x 5 northward, ending at [5,8].
    struct Case
    {
        const char* Name;
        LogicalPoint Relay;
        LogicalPoint Blocker; // a Bulwark standing on the cell nearest the relay
        LogicalPoint Expected;
    };
    // Relay (12500, 8500) makes [9,8] the nearest cell; with that taken, the next one south is
    // [9,7]. Relay (500, 8500) picks [5,8], the end of the ring, so the search must wrap to its
    // start at [5,9]. In the last case the Bulwark is 10101 - 9500 = 601 mm from the cell centre,
    // just too far to block it.
    const std::vector<Case> cases{
        {"east: on down the column", {12500, 8500}, {9500, 8500}, {9500, 7500}},
        {"west: from the last ring cell back to the first", {500, 8500}, {5500, 8500}, {5500, 9500}},
        {"a unit 601 mm off leaves the cell free", {12500, 8500}, {10101, 8500}, {9500, 8500}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = FoundryField();
        s.Relay = c.Relay;
        AddUnits(s, Side::Player, EntityType::Bulwark, {c.Blocker});
        auto sim = Start(std::move(s));
        // The added Bulwark shifts the Foundry's id, so it is looked up instead of written as 3.
        const int32_t foundry = FirstOf(*sim, Side::Player, EntityType::Foundry);
        ASSERT_EQ(Produce(*sim, "p-1", foundry, EntityType::Skimmer), RejectReason::None);
        StepTicks(*sim, SkimmerTicks);
        sim->Step();
        const std::vector<SimEvent> spawned = EventsOf(*sim, T::UnitSpawned);
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(spawned[0].Position, c.Expected);
    }
}

// =================================================================================================
// Cancelling
// =================================================================================================

TEST(Production, CancellingRefundsAllBeforeTheStartAndHalfAfterAndStartsTheNext)
{
    auto sim = Start(FoundryField());
    for (const char* id : {"p-1", "p-2", "p-3"})
    {
        ASSERT_EQ(Produce(*sim, id, 3, EntityType::Skimmer), RejectReason::None);
    }
    // The first item started at tick 0 and is five ticks into its work, while the other two have
    // only been queued. That puts both refund rules within reach of one queue.
    StepTicks(*sim, 5);

    // The queued middle item: everything back, the last moves up one place.
    ASSERT_EQ(CancelProduction(*sim, "p-4", 2), RejectReason::None);
    sim->Step();
    EXPECT_EQ(
        TickEvents(*sim),
        (std::vector<std::string>{
            Ev(T::CommandAccepted, 5, "p-4", 0, 0, 0, EntityType::Skimmer, Side::Player),
            Ev(T::AlloyRefunded, 5, nullptr, 0, 3, 2, EntityType::Skimmer, Side::Player, {}, SkimmerCost),
            Ev(T::ProductionCancelled, 5, "p-4", 0, 3, 2, EntityType::Skimmer, Side::Player, {7500, 7500}),
        }));
    // Item 3 was at index 2. Reservation ids stay fixed while queue indexes close up, so later
    // commands must name the id.
    EXPECT_EQ(ReservationOf(*sim, 3).QueueIndex, 1);
    EXPECT_EQ(ReservationOf(*sim, 2).State, ReservationState::Cancelled);

    // The item being built: half back, and the next starts at once.
    ASSERT_EQ(CancelProduction(*sim, "p-5", 1), RejectReason::None);
    // Four things happen in this one step, in the order listed: the command is accepted, the
    // refund is paid, the item ends and the next one starts. Callers that follow the events depend
    // on this order.
    sim->Step();
    EXPECT_EQ(
        TickEvents(*sim),
        (std::vector<std::string>{
            Ev(T::CommandAccepted, 6, "p-5", 0, 0, 0, EntityType::Skimmer, Side::Player),
            Ev(T::AlloyRefunded, 6, nullptr, 0, 3, 1, EntityType::Skimmer, Side::Player, {}, SkimmerCost / 2),
            Ev(T::ProductionCancelled, 6, "p-5", 0, 3, 1, EntityType::Skimmer, Side::Player, {7500, 7500}),
            Ev(T::ProductionStarted, 6, nullptr, 0, 3, 3, EntityType::Skimmer, Side::Player),
        }));
    EXPECT_EQ(ReservationOf(*sim, 3).QueueIndex, 0);
    // The item gets its full 160 ticks from tick 6, so it finishes at 166; time spent waiting in
    // the queue does not count.
    EXPECT_EQ(ReservationOf(*sim, 3).FinishTick, 6 + SkimmerTicks);
    // 40000 for the queued item and 20000 for the started one make 60000. Refunds have a running
    // total of their own.
    EXPECT_EQ(sim->GetTotalRefundedMilli(Side::Player), SkimmerCost + SkimmerCost / 2);

    // An ended item cannot be cancelled again; an unknown id names nothing.
    ASSERT_EQ(CancelProduction(*sim, "p-6", 1), RejectReason::None);
    ASSERT_EQ(CancelProduction(*sim, "p-7", 99), RejectReason::None);
    sim->Step();
    // Both submissions returned None, as the ids are only looked up when the command is handled in
    // the step. Refusals of this kind must therefore be read from the events and not from the
    // return value.
    EXPECT_EQ(RejectionOf(*sim, "p-6"), RejectReason::ReservationNotCancellable);
    EXPECT_EQ(RejectionOf(*sim, "p-7"), RejectReason::ReservationNotFound);
}

TEST(Production, AnotherSidesItemCannotBeCancelled)
{
    ScenarioDef s = FoundryField();
    AddStructure(s, Side::Opponent, EntityType::Foundry, GridCell{16, 6}); // id 4
    auto sim = Start(std::move(s));
    ASSERT_EQ(sim->SubmitFromAi(GameCommand::Produce("ai-1", Issuer::Opponent, 0, 0, 4, EntityType::Skimmer)),
              RejectReason::None);
    // The opponent's item must exist before it can be refused: without this step reservation 1
    // would not be there and the answer could not be about ownership.
    sim->Step();
    ASSERT_EQ(CancelProduction(*sim, "p-1", 1), RejectReason::None);
    sim->Step();
    EXPECT_EQ(RejectionOf(*sim, "p-1"), RejectReason::NotOwned);
    // A refused cancellation leaves the item at work.
    EXPECT_EQ(ReservationOf(*sim, 1).State, ReservationState::Building);
}

// =================================================================================================
// Refusals of Produce
// =================================================================================================

struct ProduceCase
{
    const char* Name;
    std::string Ruleset;
    // Scenario changes are made before Start and may shift entity ids, so a case that adds units
    // names its producer by side and type.
    std::function<void(ScenarioDef&)> Arrange;         // before the battle starts
    std::function<void(Simulation&, int32_t)> Prepare; // on the running battle, given the Foundry
    // The producer named: an id, or (with id 0) the first entity of this side and type.
    int32_t ProducerId;
    Side ProducerSide;
    EntityType ProducerType;
    EntityType Type;
    RejectReason Expected;
};

TEST(Production, ProduceIsRefusedByTheFirstFailingCheck)
{
    using E = EntityType;
    // These stand in for cases that need no setup, so the loop can call both functions without
    // testing for empty ones, which would throw.
    const auto none = [](ScenarioDef&) {};
    const auto idle = [](Simulation&, int32_t) {};
    // Several cases could fail more than one check, so the expected reason also fixes the order of
    // the checks. Keep each case's setup narrow: one that also breaks an earlier rule would report
    // that rule instead.
    const std::vector<ProduceCase> cases{
        {"unknown producer", "r2", none, idle, 99, Side::Player, E::Foundry, E::Skimmer,
         RejectReason::UnknownEntity},
        {"the other side's producer", "r2", none, idle, 0, Side::Opponent, E::Foundry, E::Skimmer,
         RejectReason::NotOwned},
        {"a unit", "r2",
         [](ScenarioDef& s) {
             AddUnits(s, Side::Player, E::Skimmer, {LogicalPoint{12500, 3500}});
         },
         idle, 0, Side::Player, E::Skimmer, E::Skimmer, RejectReason::MalformedCommand},
        {"a Core in r2", "r2", none, idle, 0, Side::Player, E::Core, E::Skimmer,
         RejectReason::MalformedCommand},
        {"a Core asked for a Skimmer in v3", "v3", none, idle, 0, Side::Player, E::Core, E::Skimmer,
         RejectReason::MalformedCommand},
        {"a Foundry asked for a Wright in v3", "v3", none, idle, 0, Side::Player, E::Foundry, E::Wright,
         RejectReason::MalformedCommand},
        {"a Foundry under construction", "r2", none,
         [](Simulation& sim, int32_t foundry) { EntityOf(sim, foundry).UnderConstruction = true; }, 0,
         Side::Player, E::Foundry, E::Skimmer, RejectReason::FoundryNotReady},
        {"a full queue", "r2", none,
         [](Simulation& sim, int32_t foundry)
         {
             // Three items fill a queue under r2. The v3 cases further down queue five at one
             // Foundry.
             for (const char* id : {"p-a", "p-b", "p-c"})
             {
                 Produce(sim, id, foundry, E::Skimmer);
             }
             // Without this step the three commands would be handled together with the tested one,
             // and the counts taken before it would miss them.
             sim.Step();
         },
         0, Side::Player, E::Foundry, E::Skimmer, RejectReason::QueueFull},
        {"units and queued items at the cap", "r2",
         [](ScenarioDef& s)
         {
             // The 11 Skimmers stand one per cell along z 14500, at x 500 to 10500. With the one
             // item queued in the preparation they fill 12 slots, which shows that queued items
             // count toward the cap as well as living units.
             for (int32_t i = 0; i < 11; ++i)
             {
                 AddUnits(s, Side::Player, E::Skimmer, {LogicalPoint{1000 * i + 500, 14500}});
             }
         },
         [](Simulation& sim, int32_t foundry)
         {
             Produce(sim, "p-a", foundry, E::Skimmer);
             sim.Step();
         },
         0, Side::Player, E::Foundry, E::Skimmer, RejectReason::UnitCapReached},
        {"too little Alloy", "r2", [](ScenarioDef& s) { s.Player->StartAlloyMilli = SkimmerCost - 1; }, idle,
         0, Side::Player, E::Foundry, E::Skimmer, RejectReason::InsufficientAlloy},
    };

    for (const ProduceCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = FoundryField();
        AddStructure(s, Side::Opponent, E::Foundry, GridCell{16, 6});
        c.Arrange(s);
        auto sim = Start(std::move(s), c.Ruleset);
        c.Prepare(*sim, FirstOf(*sim, Side::Player, E::Foundry));
        const int32_t producer =
            c.ProducerId != 0 ? c.ProducerId : FirstOf(*sim, c.ProducerSide, c.ProducerType);
        // Zero means that FirstOf found no match. Stopping here keeps a broken setup from passing
        // as an unknown producer.
        ASSERT_NE(producer, 0);
        // The baselines are taken after the preparation, because some cases have already queued
        // and paid for items. Only the effect of the refused command is compared.
        const int32_t reservations = sim->TotalReservationCount();
        const int64_t spent = sim->GetTotalSpentMilli(Side::Player);
        ASSERT_EQ(Produce(*sim, "p-x", producer, c.Type), RejectReason::None);
        sim->Step();
        EXPECT_EQ(RejectionOf(*sim, "p-x"), c.Expected);
        EXPECT_TRUE(EventsOf(*sim, T::ProductionQueued).empty());
        // A refusal must leave no trace: no reservation, no payment and no queued event.
        EXPECT_EQ(sim->TotalReservationCount(), reservations);
        EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), spent);
    }
}

// =================================================================================================
// Rally points
// =================================================================================================

// A v3 field with two player Foundries, at [6,6] (id 4) and [6,10] (id 5), a Skimmer (id 2)
// standing on the rally point (14500, 4500) and water on the cell east of it.
ScenarioDef RallyField()
{
    // Scenario units get their ids before the opponent's Core and the added structures. That order
    // gives the Skimmer 2 and the Foundries 4 and 5, ids which later tests write out as numbers.
    ScenarioDef s = Field();
    Fixtures::SetTerrain(s, 15, 4, TerrainKind::Water);
    // A million thousandths covers the fullest queues used here: five Skimmers at 40000 and four
    // Lancers at 70000 come to 480000. Too little Alloy would refuse some of them and leave the
    // queues shorter than the tests assume.
    s.Player->StartAlloyMilli = 1000000;
    AddUnits(s, Side::Player, EntityType::Skimmer, {LogicalPoint{14500, 4500}});
    AddStructure(s, Side::Player, EntityType::Foundry, GridCell{6, 6});
    AddStructure(s, Side::Player, EntityType::Foundry, GridCell{6, 10});
    return s;
}

TEST(Production, UnitsFillTheRallyFormationSkippingTakenAndBlockedSlots)
{
    auto sim = Start(RallyField(), "v3");
    const LogicalPoint rally{14500, 4500};
    ASSERT_EQ(SetRally(*sim, "p-1", 4, rally), RejectReason::None);
    ASSERT_EQ(SetRally(*sim, "p-2", 5, rally), RejectReason::None);
    ASSERT_EQ(Produce(*sim, "p-3", 4, EntityType::Skimmer), RejectReason::None);
    ASSERT_EQ(Produce(*sim, "p-4", 5, EntityType::Skimmer), RejectReason::None);
    sim->Step();
    // The final 1 is the event's value for a point that was set. Clearing a point gives the
    // default value and position instead.
    EXPECT_EQ(TickEvents(*sim, {T::RallySet}),
              (std::vector<std::string>{
                  Ev(T::RallySet, 0, "p-1", 4, 0, 0, EntityType::Foundry, Side::Player, rally, 1),
                  Ev(T::RallySet, 0, "p-2", 5, 0, 0, EntityType::Foundry, Side::Player, rally, 1),
              }));
    LogicalPoint point;
    ASSERT_TRUE(sim->TryGetRallyPoint(5, point));
    EXPECT_EQ(point, rally);

    // Both spawn in one tick. The point itself is taken by the standing Skimmer and the slot
    // east of it is water; the first unit takes the slot south (+Z), the second must pass it by
    // because the first is already heading there, and takes the slot west.
    StepTicks(*sim, SkimmerTicks - 1);
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, T::UnitSpawned).size(), 2u);
    // The ids 6 and 7 follow directly on Foundry 5, the last entity of the scenario.
    const EntityView first = Fixtures::ViewOf(*sim, 6);
    const EntityView second = Fixtures::ViewOf(*sim, 7);
    EXPECT_EQ(first.Order, OrderKind::Move);
    EXPECT_FALSE(first.OrderCommandId.has_value());
    // Slots lie one cell, 1000 mm, from the point and are tried as point, east, south, west,
    // north. South is z 4500 + 1000 = 5500, and west is x 14500 - 1000 = 13500.
    EXPECT_EQ(first.OrderDestination, LogicalPoint(14500, 5500));
    EXPECT_EQ(second.OrderDestination, LogicalPoint(13500, 4500));

    // Once there, the next unit of Foundry 4 takes the following slot (north, -Z).
    ASSERT_EQ(Produce(*sim, "p-5", 4, EntityType::Skimmer), RejectReason::None);
    // The clock stands at 161 and Foundry 4 is idle, so the item starts there and is due at 321.
    // The 161 steps include that tick, and they also give unit 6 the time to arrive.
    StepTicks(*sim, SkimmerTicks + 1);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 6).Position, LogicalPoint(14500, 5500));
    EXPECT_EQ(Fixtures::ViewOf(*sim, 8).OrderDestination, LogicalPoint(14500, 3500));
}

TEST(Production, ARallySlotIsTakenOnlyByAUnitCloserThan750Millimetres)
{
    struct Case
    {
        LogicalPoint Standing; // the Skimmer near the rally point (14500, 4500)
        LogicalPoint Expected; // the new unit's slot; east of the point is water
    };
    // 4500 - 3750 is exactly 750 mm, which leaves the point free. At 3751 the gap is 749, so the
    // point is taken, east is water and the unit gets the south slot at z 5500.
    for (const Case& c : {Case{{14500, 3750}, {14500, 4500}}, Case{{14500, 3751}, {14500, 5500}}})
    {
        SCOPED_TRACE(c.Standing.Z);
        ScenarioDef s = Field();
        Fixtures::SetTerrain(s, 15, 4, TerrainKind::Water);
        AddUnits(s, Side::Player, EntityType::Skimmer, {c.Standing});
        AddStructure(s, Side::Player, EntityType::Foundry, GridCell{6, 6});
        auto sim = Start(std::move(s), "v3");
        // The Skimmer placed in the scenario changes the ids, so the Foundry is looked up.
        const int32_t foundry = FirstOf(*sim, Side::Player, EntityType::Foundry);
        ASSERT_EQ(SetRally(*sim, "p-1", foundry, LogicalPoint{14500, 4500}), RejectReason::None);
        ASSERT_EQ(Produce(*sim, "p-2", foundry, EntityType::Skimmer), RejectReason::None);
        StepTicks(*sim, SkimmerTicks);
        sim->Step();
        const std::vector<SimEvent> spawned = EventsOf(*sim, T::UnitSpawned);
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(Fixtures::ViewOf(*sim, spawned[0].EntityId).OrderDestination, c.Expected);
    }
}

TEST(Production, ARallyPointOnTheOwnFootprintClearsItAndUnitsRallyTowardTheRelayAgain)
{
    auto sim = Start(RallyField(), "v3");
    ASSERT_EQ(SetRally(*sim, "p-1", 4, LogicalPoint{14500, 4500}), RejectReason::None);
    sim->Step();
    // The footprint spans 6000 up to 9000 mm on both axes. This point is inside it but away from
    // the centre, so it shows that the whole footprint clears the rally point.
    ASSERT_EQ(SetRally(*sim, "p-2", 4, LogicalPoint{7900, 6100}), RejectReason::None);
    ASSERT_EQ(Produce(*sim, "p-3", 4, EntityType::Skimmer), RejectReason::None);
    sim->Step();
    // The event is still sent when a point is cleared, but with default position and value; a
    // reader tells the two uses apart by the value.
    EXPECT_EQ(
        TickEvents(*sim, {T::RallySet}),
        (std::vector<std::string>{Ev(T::RallySet, 1, "p-2", 4, 0, 0, EntityType::Foundry, Side::Player)}));
    // The start value is deliberately not the default, so the check below proves that a failed
    // lookup resets its output.
    LogicalPoint point{1, 1};
    EXPECT_FALSE(sim->TryGetRallyPoint(4, point));
    EXPECT_EQ(point, LogicalPoint());

    StepTicks(*sim, SkimmerTicks);
    const EntityView unit = Fixtures::ViewOf(*sim, 6);
    ASSERT_EQ(unit.Type, EntityType::Skimmer);
    // This is the same cell as in the automatic rally of the first test, since the Foundry stands
    // in the same place.
    EXPECT_EQ(unit.OrderDestination, LogicalPoint(10500, 8500));
}

TEST(Production, SetRallyIsRefusedByTheFirstFailingCheck)
{
    struct Case
    {
        const char* Name;
        int32_t Producer;
        LogicalPoint Point;
        RejectReason Expected;
    };
    // Ids: player Core 1, Skimmer 2, opponent Core 3, Foundries 4 and 5. The cells [22..23, 0..1]
    // are cut off from the relay by water.
    const std::vector<Case> cases{
        {"unknown producer", 99, {14500, 4500}, RejectReason::UnknownEntity},
        {"the other side's Core", 3, {14500, 4500}, RejectReason::NotOwned},
        {"a unit", 2, {14500, 4500}, RejectReason::MalformedCommand},
        {"off the map", 4, {24000, 4500}, RejectReason::OutOfBounds},
        {"below zero", 4, {-1, 4500}, RejectReason::OutOfBounds},
        {"cut off from the relay", 4, {23500, 500}, RejectReason::Unreachable},
    };
    // Valid map cells end at x 23, so 24000 is the first coordinate outside. The case at -1
    // matters by itself: integer division truncates toward zero, and -1 / 1000 would land in cell
    // 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = RallyField();
        // The water runs down column 21 from z 0 to 2 and along row 2 to x 23. With the map edges
        // it closes off four cells, among them [23,0], the target of the last case.
        for (const GridCell water :
             {GridCell{21, 0}, GridCell{21, 1}, GridCell{21, 2}, GridCell{22, 2}, GridCell{23, 2}})
        {
            Fixtures::SetTerrain(s, water.X, water.Z, TerrainKind::Water);
        }
        auto sim = Start(std::move(s), "v3");
        ASSERT_EQ(SetRally(*sim, "p-x", c.Producer, c.Point), RejectReason::None);
        sim->Step();
        EXPECT_EQ(RejectionOf(*sim, "p-x"), c.Expected);
        LogicalPoint point;
        // A refused command stores no entry, not even for a producer that does not exist.
        EXPECT_FALSE(sim->TryGetRallyPoint(c.Producer, point));
    }

    // The smaller rule set has no rally points at all.
    auto r2 = Start(FoundryField());
    // Here the refusal comes straight back from the submission and no step is needed, unlike the
    // cases above, which are accepted first and refused in the step.
    EXPECT_EQ(SetRally(*r2, "p-1", 3, LogicalPoint{14500, 4500}), RejectReason::MalformedCommand);
}

TEST(Production, RallyEntriesStaySortedByProducerAndGoWithTheirProducer)
{
    auto sim = Start(RallyField(), "v3");
    // The points are set for producers 4, 1 and 5 in that order, so one entry has to go in ahead
    // of an existing one and one behind it. Each gets a different x, so a mixed-up entry would
    // show.
    ASSERT_EQ(SetRally(*sim, "p-1", 4, LogicalPoint{4500, 14500}), RejectReason::None);
    ASSERT_EQ(SetRally(*sim, "p-2", 1, LogicalPoint{3500, 14500}), RejectReason::None); // the Core: before
    ASSERT_EQ(SetRally(*sim, "p-3", 5, LogicalPoint{5500, 14500}), RejectReason::None);
    sim->Step();
    ASSERT_EQ(SetRally(*sim, "p-4", 4, LogicalPoint{6500, 14500}), RejectReason::None); // replaces
    sim->Step();

    // Reading 4 and then 1 shows that replacing one entry has changed that entry and left its
    // neighbour alone.
    LogicalPoint point;
    ASSERT_TRUE(sim->TryGetRallyPoint(4, point));
    EXPECT_EQ(point, LogicalPoint(6500, 14500));
    ASSERT_TRUE(sim->TryGetRallyPoint(1, point));
    EXPECT_EQ(point, LogicalPoint(3500, 14500));

    // A destroyed producer takes its entry along; the others keep theirs.
    EntityOf(*sim, 5).HealthMilli = 0;
    // The step removes the Foundry whose health was set to zero, and the rally entry has to go in
    // the same step, or a lookup could still answer for a producer that is gone.
    sim->Step();
    EXPECT_FALSE(sim->TryGetRallyPoint(5, point));
    ASSERT_TRUE(sim->TryGetRallyPoint(1, point));
    EXPECT_EQ(point, LogicalPoint(3500, 14500));
    ASSERT_TRUE(sim->TryGetRallyPoint(4, point));
    EXPECT_EQ(point, LogicalPoint(6500, 14500));
}

// =================================================================================================
// Queue views
// =================================================================================================

TEST(Production, TheQueueViewsReadEachItemInPlaceAndNothingBeyond)
{
    auto sim = Start(FoundryField());
    ASSERT_EQ(Produce(*sim, "p-1", 3, EntityType::Skimmer), RejectReason::None);
    ASSERT_EQ(Produce(*sim, "p-2", 3, EntityType::Bulwark), RejectReason::None);
    StepTicks(*sim, 41);

    EXPECT_EQ(sim->GetProducerQueueLength(3), 2);
    EXPECT_EQ(sim->GetQueueLength(3), 2);
    // The Core exists but has nothing queued, so its length is 0.
    EXPECT_EQ(sim->GetProducerQueueLength(1), 0);
    ProductionItemView item;
    ASSERT_TRUE(sim->TryGetProducerQueueItem(3, 0, item));
    // After 41 ticks the progress is 41000 / 160 = 256, rounded down, and 119 ticks are left.
    EXPECT_EQ(item, ProductionItemView(1, 3, EntityType::Skimmer, ReservationState::Building, 0,
                                       41 * 1000 / 160, 160 - 41, SkimmerCost, SkimmerCost / 2));
    ASSERT_TRUE(sim->TryGetProducerQueueItem(3, 1, item));
    // A queued item shows no progress and its whole production time, 240 ticks. Its refund is
    // still the full 60000, because work has not begun.
    EXPECT_EQ(item, ProductionItemView(2, 3, EntityType::Bulwark, ReservationState::Queued, 1, 0, 240, 60000,
                                       60000));

    // Index 2 is the first place past the two items, and -1 checks the lower end.
    for (const int32_t index : {2, -1})
    {
        // Dirtying the item before each call makes the comparison below meaningful, as it would
        // otherwise pass on a default left over from the previous round.
        item.CostMilli = 5;
        EXPECT_FALSE(sim->TryGetProducerQueueItem(3, index, item));
        EXPECT_EQ(item, ProductionItemView());
    }
    EXPECT_FALSE(sim->TryGetProducerQueueItem(99, 0, item));
}

TEST(Production, TheLeastBusyProducerHasRoomFirstThenTheShorterQueueThenLessWork)
{
    struct Case
    {
        const char* Name;
        std::vector<EntityType> First;  // queued at Foundry 4
        std::vector<EntityType> Second; // queued at Foundry 5
        int32_t Expected;
    };
    using E = EntityType;
    // Each case lets one rule decide against the rules below it. Five Skimmers fill a v3 queue
    // with 800 ticks of work, yet a Foundry with four Lancers wins because it still has room. Two
    // Skimmers are 320 ticks and lose to one Lancer on length alone.
    const std::vector<Case> cases{
        {"both empty: the earlier", {}, {}, 4},
        {"an empty one before a busy one", {E::Skimmer}, {}, 5},
        {"room before a full queue with less work",
         {E::Skimmer, E::Skimmer, E::Skimmer, E::Skimmer, E::Skimmer},
         {E::Lancer, E::Lancer, E::Lancer, E::Lancer},
         5},
        {"the shorter queue before less work", {E::Lancer}, {E::Skimmer, E::Skimmer}, 4},
        {"equal lengths: less work", {E::Lancer}, {E::Skimmer}, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto sim = Start(RallyField(), "v3");
        // The counter runs on through both loops, which keeps every command id unique.
        int32_t n = 0;
        for (const E type : c.First)
        {
            Produce(*sim, "p-a" + std::to_string(n++), 4, type);
        }
        for (const E type : c.Second)
        {
            Produce(*sim, "p-b" + std::to_string(n++), 5, type);
        }
        // All submissions are handled in this one step; before it both queues would look empty and
        // the answer would be 4 in each case.
        sim->Step();
        EXPECT_EQ(sim->FindLeastBusyProducer(Side::Player, E::Skimmer), c.Expected);
    }

    // Nobody makes Wrights but the Core, and the opponent has no Foundry.
    auto sim = Start(RallyField(), "v3");
    EXPECT_EQ(sim->FindLeastBusyProducer(Side::Player, EntityType::Wright), 1);
    // Zero is the answer when the side has no producer for the type.
    EXPECT_EQ(sim->FindLeastBusyProducer(Side::Opponent, EntityType::Skimmer), 0);
}

// =================================================================================================
// The packed maps
// =================================================================================================

class PackedProduction : public ::testing::TestWithParam<std::string>
{
};

// A Foundry (raised first where the map has none and the side builds in Range mode; in Builder
// mode without a Foundry the Core's Wrights) makes a unit that walks to its rally point: the
// slot next to the player's first start unit under rule sets with rally points, otherwise the
// automatic rally cell toward the relay.
TEST_P(PackedProduction, AProducerMakesAUnitThatWalksToItsRallyPoint)
{
    auto sim = StartPacked(GetParam());
    const Ruleset& rules = sim->Rules();
    int32_t producer = FirstOf(*sim, Side::Player, EntityType::Foundry);
    // Three setups come out of this: a Foundry already on the map, a Foundry raised here, or none,
    // in which case producer stays 0 and the Core is used further down.
    if (producer == 0 && sim->BuildModeOf(Side::Player) == BuildMode::Range)
    {
        GridCell cell{-1, -1};
        // Cells are tried in index order and the search stops at the first one that passes the
        // placement check, so the choice is the same in each run. The negative X marks that
        // nothing has been found yet.
        for (int32_t i = 0; i < sim->Grid().CellCount() && cell.X < 0; ++i)
        {
            const GridCell candidate{sim->Grid().CellX(i), sim->Grid().CellZ(i)};
            if (sim->CheckPlacement(Side::Player, EntityType::Foundry, candidate) == RejectReason::None)
            {
                cell = candidate;
            }
        }
        ASSERT_GE(cell.X, 0);
        ASSERT_EQ(Build(*sim, "p-0", EntityType::Foundry, cell), RejectReason::None);
        const int32_t placedAt = sim->Tick();
        sim->Step();
        ASSERT_EQ(EventsOf(*sim, T::StructurePlaced).size(), 1u);
        producer = EventsOf(*sim, T::StructurePlaced)[0].EntityId;
        // The build time counts from the tick in which the order is handled. Waiting for
        // completion also matters for what follows, since a Foundry under construction refuses to
        // produce.
        EXPECT_EQ(StepUntil(*sim, T::StructureCompleted),
                  placedAt + rules.Structure(EntityType::Foundry).BuildTicks);
    }
    // The type has to be chosen before the fallback to the Core below changes producer from 0.
    const EntityType type = producer != 0 ? EntityType::Skimmer : EntityType::Wright;
    if (producer == 0)
    {
        producer = FirstOf(*sim, Side::Player, EntityType::Core);
    }

    std::optional<LogicalPoint> rally;
    if (rules.Rally())
    {
        // The first player unit in index order gives the point. Its cell is certain to be
        // occupied, which forces the new unit onto a neighbouring slot.
        for (int32_t i = 0; i < sim->EntityCount() && !rally; ++i)
        {
            const EntityView e = sim->GetEntityByIndex(i);
            if (e.IsUnit() && e.Side == Side::Player)
            {
                rally = e.Position;
            }
        }
        ASSERT_TRUE(rally.has_value());
        ASSERT_EQ(SetRally(*sim, "p-1", producer, *rally), RejectReason::None);
        sim->Step();
        ASSERT_EQ(EventsOf(*sim, T::RallySet).size(), 1u);
        EXPECT_EQ(EventsOf(*sim, T::RallySet)[0].Value, 1);
    }

    ASSERT_EQ(Produce(*sim, "p-2", producer, type), RejectReason::None);
    // The producer is idle, so the item starts in the step of this tick and the spawn tick is
    // simply this plus the production time. The limit of 1000 steps ends the wait if nothing
    // spawns.
    const int32_t queuedAt = sim->Tick();
    EXPECT_EQ(StepUntil(*sim, T::UnitSpawned, 1000), queuedAt + rules.Unit(type).ProductionTicks);
    const int32_t unit = EventsOf(*sim, T::UnitSpawned).at(0).EntityId;
    // The view is taken in the spawn tick, before the unit can finish its walk and lose its order
    // and destination.
    const EntityView spawned = Fixtures::ViewOf(*sim, unit);
    ASSERT_EQ(spawned.Order, OrderKind::Move);
    EXPECT_FALSE(spawned.OrderCommandId.has_value());
    const LogicalPoint goal = spawned.OrderDestination;
    if (rally)
    {
        // A slot of the formation around the point, not the point itself: a unit stands there.
        const int32_t dx = goal.X - rally->X;
        const int32_t dz = goal.Z - rally->Z;
        // Formation slots are whole cells away from the point, so both differences are multiples
        // of 1000. The remainder test also holds for negative differences, and 0, 0 is excluded
        // because it would be the occupied point itself.
        EXPECT_TRUE(dx % 1000 == 0 && dz % 1000 == 0 && (dx != 0 || dz != 0)) << dx << ", " << dz;
    }

    bool arrived = false;
    // Other units may finish orders too, so only an event with this unit's id counts. The bound of
    // 1500 steps turns a unit that gets stuck into a failure instead of an endless loop.
    for (int32_t i = 0; i < 1500 && !arrived; ++i)
    {
        sim->Step();
        for (const SimEvent& e : EventsOf(*sim, T::OrderCompleted))
        {
            arrived = arrived || e.EntityId == unit;
        }
    }
    ASSERT_TRUE(arrived);
    // Arriving may leave the unit a little off its goal, so up to 500 mm, half a cell, is
    // accepted. Comparing squares avoids a square root.
    EXPECT_LE(Fixtures::ViewOf(*sim, unit).Position.DistanceSquared(goal), 500 * 500);
}

INSTANTIATE_TEST_SUITE_P(Maps, PackedProduction, ::testing::ValuesIn(PackedIds()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the hyphens are dropped. Names must also be unique: two
                             // ids that differ only in hyphens would clash.
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

// =================================================================================================
// Whole runs
// =================================================================================================

TEST(Production, TwoIdenticalRunsGiveIdenticalEventStreams)
{
    // Each call builds its own simulation, so any difference between two runs must come from the
    // simulation itself. The submission results are not checked here; a refusal would show up in
    // the spawn count at the end.
    const auto run = []
    {
        auto sim = Start(RallyField(), "v3");
        SetRally(*sim, "p-1", 5, LogicalPoint{16500, 9500});
        Produce(*sim, "p-2", 4, EntityType::Skimmer);
        Produce(*sim, "p-3", 4, EntityType::Bulwark);
        Produce(*sim, "p-4", 5, EntityType::Lancer);
        Produce(*sim, "p-5", 1, EntityType::Wright);
        // With no event types given, the whole stream is collected, so the comparison covers more
        // than production.
        std::vector<std::string> events = Collect(*sim, 300);
        // Reservation 2 is the Bulwark, the second item of Foundry 4. It started at tick 160 when
        // the Skimmer spawned and needs 240 ticks, so at tick 300 it is still being built and the
        // cancellation takes effect.
        CancelProduction(*sim, "p-6", 2);
        for (std::string& e : Collect(*sim, 400))
        {
            events.push_back(std::move(e));
        }
        return events;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(first, run());
    // Four units were ordered and the Bulwark was cancelled, which leaves the Skimmer, the Lancer
    // and the Wright. The count also keeps two equally empty runs from passing as identical.
    EXPECT_EQ(std::count_if(first.begin(), first.end(),
                            [](const std::string& e) { return e.starts_with("UnitSpawned"); }),
              3);
}

} // namespace
} // namespace Duskvane
