// Builders, construction sites and repair: timed sites in Range mode, sites worked by builders
// in Builder mode with their schedule slipping while nobody works, the reach of a builder, the
// builder checks of placement, repair, and the Repair, Stop and CancelConstruction commands.

#include "Simulation/Fixtures/ProductionFixtures.h"

#include "Contracts/Ruleset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using namespace ProductionFixtures;
using T = SimEventType;

// Filter for TickEvents and Collect. It leaves out command, placement and refund events, so an
// exact comparison of the filtered list also proves that none of the other listed kinds was
// emitted in those ticks.
const std::vector<SimEventType> SiteEvents{T::BuildStarted, T::BuildPaused, T::BuildResumed,
                                           T::StructureCompleted, T::OrderCompleted};

// The field with a deposit at [10,3] (footprint x 10000..12000, z 3000..5000 mm, centre
// (11000, 4000)) and player Wrights standing west of it: ids 2, 3, ... in the given order.
ScenarioDef DepositField(std::initializer_list<LogicalPoint> wrights)
{
    // A site placed later takes the next free id after all scenario entities. With one Wright it
    // becomes 4, with two it becomes 5, which is why the expected ids differ between tests.
    ScenarioDef s = Field();
    s.Deposits->push_back(GridCell{10, 3});
    AddUnits(s, Side::Player, EntityType::Wright, wrights);
    return s;
}

// The deposit spans two cells of 1000 mm each way, so the centre lies one cell in from its corner:
// 10 * 1000 + 1000 = 11000 and 3 * 1000 + 1000 = 4000.
constexpr LogicalPoint ExtractorCentre{11000, 4000};
// Holds for the v3 rules. The default rule set used by the Range tests builds the same structure
// in 120 ticks, so this constant must not be used there.
constexpr int32_t ExtractorTicks = 160; // v3
// Thousandths of a health point. A new site starts with a quarter of it, 55000, and work supplies
// the rest.
constexpr int32_t ExtractorHealth = 220000;

// A point `mm` west of the deposit's footprint edge, level with its middle.
constexpr LogicalPoint WestOfSite(int32_t mm)
{
    // z 4000 lies inside the footprint's 3000..5000, so the distance to the structure is exactly
    // `mm`, with no diagonal part. WestOfSite(750) is (9250, 4000), right at the limit for
    // starting work.
    return LogicalPoint{10000 - mm, 4000};
}

// Places the Extractor with builder `builder` at the current tick and steps once; answers the
// site's id.
int32_t PlaceExtractor(Simulation& sim, int32_t builder, const std::string& id = "p-1")
{
    // None from Build means that the command was taken in, not that it succeeded; placement is
    // decided in the following Step. EXPECT is used because gtest's fatal ASSERT macros need a
    // function returning void.
    EXPECT_EQ(Build(sim, id, EntityType::Extractor, GridCell{10, 3}, builder), RejectReason::None);
    sim.Step();
    const std::vector<SimEvent> placed = EventsOf(sim, T::StructurePlaced);
    // When nothing was placed, the first event of the tick is printed with the failure, and 0 is
    // answered because no entity has that id.
    EXPECT_EQ(placed.size(), 1u) << (sim.LastTickEventCount() > 0 ? Full(sim.GetLastTickEvent(0)) : "");
    return placed.empty() ? 0 : placed.front().EntityId;
}

const Reservation& SiteReservation(const Simulation& sim, int32_t reservation)
{
    // A reservation can still be looked up after its site is finished or cancelled. The tests
    // depend on this when they read the Complete and Cancelled states here.
    const Reservation* r = sim.FindReservation(reservation);
    EXPECT_NE(r, nullptr);
    return *r;
}

// =================================================================================================
// Builder mode
// =================================================================================================

TEST(Construction, AWrightWalksToItsSiteAndRaisesAnExtractorOnADeposit)
{
    // The Wright starts 2500 mm west of the footprint, well outside the 750 mm at which work may
    // begin, so there must be walking ticks to observe.
    auto sim = Start(DepositField({LogicalPoint{7500, 3500}}), "v3");
    ASSERT_EQ(Build(*sim, "p-1", EntityType::Extractor, GridCell{10, 3}, 2), RejectReason::None);
    sim->Step();
    // The arguments of Ev run: type, tick, command id, entity, other entity, reservation, entity
    // type, side, position, amount. Here the site is the entity, its builder the other entity, and
    // 60000 the price, half of which comes back on cancelling.
    EXPECT_EQ(TickEvents(*sim, {T::StructurePlaced}),
              (std::vector<std::string>{Ev(T::StructurePlaced, 0, "p-1", 4, 2, 1, EntityType::Extractor,
                                           Side::Player, ExtractorCentre, 60000)}));
    const EntityView site = Fixtures::ViewOf(*sim, 4);
    EXPECT_TRUE(site.UnderConstruction);
    EXPECT_EQ(site.HealthMilli, ExtractorHealth / 4);
    const EntityView wright = Fixtures::ViewOf(*sim, 2);
    EXPECT_EQ(wright.Order, OrderKind::Build);
    EXPECT_EQ(wright.OrderTargetId, 4);
    EXPECT_EQ(wright.OrderCommandId, "p-1");
    EXPECT_TRUE(sim->IsBuilderBusy(2));

    // Walking: every tick without a worker pushes the whole schedule one tick later.
    std::vector<std::string> events;
    // -1 marks that work has not begun. The limit of 200 ticks ends the loop if the Wright fails
    // to arrive, and the ASSERT after the loop then reports it.
    int32_t started = -1;
    while (started < 0 && sim->Tick() < 200)
    {
        sim->Step();
        // Tick() already names the next tick once Step returns, while events carry the tick just
        // run, hence the minus one.
        const int32_t t = sim->Tick() - 1;
        if (!EventsOf(*sim, T::BuildStarted).empty())
        {
            started = t;
            break;
        }
        const Reservation& r = SiteReservation(*sim, 1);
        // Start and finish both move along, so the span stays 160 ticks: at idle tick 7 the
        // reservation runs from 7 to 167. Health must not grow meanwhile.
        EXPECT_EQ(r.StartTick, t);
        EXPECT_EQ(r.FinishTick, t + ExtractorTicks);
        EXPECT_EQ(Fixtures::ViewOf(*sim, 4).HealthMilli, ExtractorHealth / 4);
    }
    // Placement was tick 0, so a start later than 1 proves that the loop checked at least one idle
    // tick.
    ASSERT_GT(started, 1);
    EXPECT_EQ(TickEvents(*sim, SiteEvents),
              (std::vector<std::string>{Ev(T::BuildStarted, started, nullptr, 4, 2, 1, EntityType::Extractor,
                                           Side::Player, ExtractorCentre)}));
    // Squared distances to the footprint are compared, which spares a square root and stays exact
    // in integers.
    EXPECT_LE(sim->DistanceSquaredTo(Fixtures::ViewOf(*sim, 2).Position, EntityOf(*sim, 4)), 750 * 750);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 4).WorkerId, 2);
    // The last idle tick, started - 1, set the schedule for good. With a start at tick 10 the
    // finish is 9 + 160 = 169, and the ticks 10 to 169 are the 160 worked ones.
    EXPECT_EQ(SiteReservation(*sim, 1).FinishTick, started - 1 + ExtractorTicks);

    // 160 worked ticks, the first of them the start.
    sim->Step();
    // Two ticks are worked by now. 2 * 1000 / 160 is 12.5, which integer division cuts to 12.
    EXPECT_EQ(Fixtures::ViewOf(*sim, 4).BuildProgressPermille, 2 * 1000 / ExtractorTicks);
    // One start tick, one more step and these 158 make up 160, so the window ends exactly on the
    // completing tick and an early or late completion breaks the comparison.
    const std::vector<std::string> rest = Collect(*sim, ExtractorTicks - 2, SiteEvents);
    // Read after the last step, because OrderCompleted reports where the Wright stands when it is
    // released.
    const LogicalPoint at = Fixtures::ViewOf(*sim, 2).Position;
    EXPECT_EQ(rest, (std::vector<std::string>{
                        Ev(T::StructureCompleted, started + ExtractorTicks - 1, nullptr, 4, 2, 1,
                           EntityType::Extractor, Side::Player, ExtractorCentre),
                        Ev(T::OrderCompleted, started + ExtractorTicks - 1, "p-1", 2, 4, 0,
                           EntityType::Wright, Side::Player, at),
                    }));
    const EntityView built = Fixtures::ViewOf(*sim, 4);
    EXPECT_FALSE(built.UnderConstruction);
    EXPECT_EQ(built.HealthMilli, ExtractorHealth);
    EXPECT_EQ(built.BuildProgressPermille, 1000);
    EXPECT_EQ(built.WorkerId, 0);
    // The entity lets go of its reservation on completion, while the reservation itself stays
    // behind as a Complete record.
    EXPECT_EQ(EntityOf(*sim, 4).ReservationId, 0);
    EXPECT_EQ(SiteReservation(*sim, 1).State, ReservationState::Complete);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 2).Order, OrderKind::Idle);
    EXPECT_FALSE(sim->IsBuilderBusy(2));
}

TEST(Construction, AStoppedBuilderPausesTheSiteAndResumesWhenSentBack)
{
    auto sim = Start(DepositField({WestOfSite(500)}), "v3");
    const int32_t site = PlaceExtractor(*sim, 2);
    ASSERT_EQ(site, 4);
    // Already in reach: the first worked tick is the one after placement.
    sim->Step();
    EXPECT_EQ(TickEvents(*sim, SiteEvents),
              (std::vector<std::string>{Ev(T::BuildStarted, 1, nullptr, 4, 2, 1, EntityType::Extractor,
                                           Side::Player, ExtractorCentre)}));
    // The start at tick 1 and the ticks 2 to 20 make 20 worked ticks; the Stop below is therefore
    // carried out in tick 21.
    StepTicks(*sim, 19); // 20 worked ticks

    ASSERT_EQ(Stop(*sim, "p-2", {2}), RejectReason::None);
    sim->Step();
    // The list is unfiltered: the pause falls in the very tick that accepts Stop, and the stopped
    // Wright sends no OrderCompleted. CommandAccepted carries the type Skimmer although no Skimmer
    // takes part.
    EXPECT_EQ(
        TickEvents(*sim),
        (std::vector<std::string>{
            Ev(T::CommandAccepted, 21, "p-2", 0, 0, 0, EntityType::Skimmer, Side::Player),
            Ev(T::BuildPaused, 21, nullptr, 4, 2, 1, EntityType::Extractor, Side::Player, ExtractorCentre),
        }));
    const EntityView paused = Fixtures::ViewOf(*sim, 4);
    EXPECT_EQ(paused.WorkerId, 0);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 2).Order, OrderKind::Idle);

    // Health and progress wait; the finish moves on with every idle tick.
    const int32_t finishBefore = SiteReservation(*sim, 1).FinishTick;
    EXPECT_TRUE(Collect(*sim, 10, SiteEvents).empty());
    EXPECT_EQ(Fixtures::ViewOf(*sim, 4).HealthMilli, paused.HealthMilli);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 4).BuildProgressPermille, paused.BuildProgressPermille);
    EXPECT_EQ(SiteReservation(*sim, 1).FinishTick, finishBefore + 10);

    // A Repair command on a site gives a Build order: work resumes (not "starts") at once.
    ASSERT_EQ(Repair(*sim, "p-3", {2}, 4), RejectReason::None);
    // This is tick 32. BuildStarted belongs to the first work on a site; any later return of a
    // worker is reported as BuildResumed.
    sim->Step();
    EXPECT_EQ(TickEvents(*sim, SiteEvents),
              (std::vector<std::string>{Ev(T::BuildResumed, 32, nullptr, 4, 2, 1, EntityType::Extractor,
                                           Side::Player, ExtractorCentre)}));
    EXPECT_EQ(Fixtures::ViewOf(*sim, 2).Order, OrderKind::Build);

    // 20 + 1 worked so far: the rest completes 11 idle ticks late.
    const int32_t done = StepUntil(*sim, T::StructureCompleted);
    // 20 ticks were worked before the pause and 140 remain. Counting from tick 32 the last of them
    // is 32 + 139 = 171, the same as 160 + 11.
    EXPECT_EQ(done, ExtractorTicks + 11);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 4).HealthMilli, ExtractorHealth);
}

TEST(Construction, AChangeOfWorkerPausesTheOldOneAndResumesWithTheNew)
{
    // Wright 2 is already in reach, while Wright 3 stands 1500 mm beyond the z 5000 edge and has
    // to walk first.
    auto sim = Start(DepositField({WestOfSite(500), LogicalPoint{10500, 6500}}), "v3"); // Wrights 2 and 3
    const int32_t site = PlaceExtractor(*sim, 2);
    ASSERT_EQ(site, 5);
    ASSERT_EQ(Repair(*sim, "p-2", {3}, site), RejectReason::None);
    // Leaves Wright 3 time to arrive. The distance check below makes sure that it is passed over
    // because of its place in the list and not because it is still away.
    StepTicks(*sim, 40);

    // Both in reach; the earlier in the list works.
    EXPECT_LE(sim->DistanceSquaredTo(Fixtures::ViewOf(*sim, 3).Position, EntityOf(*sim, site)), 750 * 750);
    EXPECT_EQ(Fixtures::ViewOf(*sim, site).WorkerId, 2);

    ASSERT_EQ(Stop(*sim, "p-3", {2}), RejectReason::None);
    const int32_t t = sim->Tick();
    sim->Step();
    // The handover takes a single tick: the pause names the worker that left, the resume the one
    // that took its place, in that order. There is no idle tick between them.
    EXPECT_EQ(
        TickEvents(*sim, SiteEvents),
        (std::vector<std::string>{
            Ev(T::BuildPaused, t, nullptr, 5, 2, 1, EntityType::Extractor, Side::Player, ExtractorCentre),
            Ev(T::BuildResumed, t, nullptr, 5, 3, 1, EntityType::Extractor, Side::Player, ExtractorCentre),
        }));
    EXPECT_EQ(Fixtures::ViewOf(*sim, site).WorkerId, 3);

    // Sent back, the earlier in the list takes over again; the site completes with it as the
    // other entity, and every builder on it is released.
    ASSERT_EQ(Repair(*sim, "p-4", {2}, site), RejectReason::None);
    sim->Step();
    EXPECT_EQ(TickEvents(*sim, SiteEvents), (std::vector<std::string>{
                                                Ev(T::BuildPaused, t + 1, nullptr, 5, 3, 1,
                                                   EntityType::Extractor, Side::Player, ExtractorCentre),
                                                Ev(T::BuildResumed, t + 1, nullptr, 5, 2, 1,
                                                   EntityType::Extractor, Side::Player, ExtractorCentre),
                                            }));
    EXPECT_GT(StepUntil(*sim, T::StructureCompleted), 0);
    const std::vector<SimEvent> completed = EventsOf(*sim, T::StructureCompleted);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].OtherEntityId, 2);
    const std::vector<SimEvent> released = EventsOf(*sim, T::OrderCompleted);
    // Wright 3 was only waiting at the end, yet it is released too. Each event carries the command
    // of the builder's current order, so Wright 2 reports p-4 and not the p-1 that placed the
    // site.
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].EntityId, 2);
    EXPECT_EQ(released[0].CommandId, "p-4");
    EXPECT_EQ(released[1].EntityId, 3);
    EXPECT_EQ(released[1].CommandId, "p-2");
}

TEST(Construction, TheWorkerKeepsWorkingTo1000MillimetresButAnotherBuilderMustComeTo750)
{
    // Two limits are at work: a current worker stays on up to 1000 mm, any other builder has to be
    // within 750 mm. The gap keeps a worker near the edge from being dropped and taken on again in
    // turn.
    auto sim = Start(DepositField({WestOfSite(500), LogicalPoint{3500, 12500}}), "v3"); // Wrights 2 and 3
    const int32_t site = PlaceExtractor(*sim, 2);
    sim->Step(); // started
    // Gives Wright 3 an order for this site as well; without one it would not be a candidate
    // however near it is placed.
    ASSERT_EQ(Repair(*sim, "p-2", {3}, site), RejectReason::None);
    sim->Step();

    struct Step
    {
        const char* Name;
        LogicalPoint Worker; // Wright 2
        LogicalPoint Other;  // Wright 3
        std::vector<std::string> Events;
        int32_t WorkerAfter;
    };
    const auto event = [&](SimEventType type, int32_t builder, int32_t t)
    { return Ev(type, t, nullptr, site, builder, 1, EntityType::Extractor, Side::Player, ExtractorCentre); };
    const int32_t t0 = sim->Tick();
    const LogicalPoint far{3500, 12500};
    // The steps share one simulation, so their order matters: each starts from the worker the
    // previous one left. In the last, Wright 2 comes first in the list and would win within 750
    // mm, but at 900 mm it has lost the worker's longer reach, and Wright 3 stays on at 1000 mm.
    const std::vector<Step> steps{
        {"the worker at 1000 mm works on", WestOfSite(1000), far, {}, 2},
        {"the worker at 1001 mm leaves", WestOfSite(1001), far, {event(T::BuildPaused, 2, t0 + 1)}, 0},
        {"a builder at 751 mm does not start", far, WestOfSite(751), {}, 0},
        {"a builder at 750 mm starts", far, WestOfSite(750), {event(T::BuildResumed, 3, t0 + 3)}, 3},
        {"the old worker back at 900 mm is a stranger now", WestOfSite(900), WestOfSite(1000), {}, 3},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.Name);
        // Both Wrights have orders to walk to the site, so their positions are set anew before
        // every step. Otherwise the distance tested would depend on how far they had walked.
        EntityOf(*sim, 2).Position = step.Worker;
        EntityOf(*sim, 3).Position = step.Other;
        const int32_t progress = Fixtures::ViewOf(*sim, site).BuildProgressPermille;
        const int32_t finish = SiteReservation(*sim, 1).FinishTick;
        sim->Step();
        EXPECT_EQ(TickEvents(*sim, SiteEvents), step.Events);
        EXPECT_EQ(Fixtures::ViewOf(*sim, site).WorkerId, step.WorkerAfter);
        // A tick without a worker moves the finish by exactly one. A worked tick must leave it
        // alone, even when the worker has just changed.
        if (step.WorkerAfter == 0)
        {
            EXPECT_EQ(SiteReservation(*sim, 1).FinishTick, finish + 1);
        }
        else
        {
            EXPECT_EQ(SiteReservation(*sim, 1).FinishTick, finish);
            EXPECT_GE(Fixtures::ViewOf(*sim, site).BuildProgressPermille, progress);
        }
    }
}

TEST(Construction, CancellingABuilderSiteRefundsHalfRemovesItAndReleasesItsBuilder)
{
    auto sim = Start(DepositField({WestOfSite(500)}), "v3");
    const int32_t site = PlaceExtractor(*sim, 2);
    StepTicks(*sim, 5);
    // Counts the site as well, so after the cancellation the number must be exactly one lower.
    const int32_t units = sim->EntityCount();

    ASSERT_EQ(CancelConstruction(*sim, "p-2", 1), RejectReason::None);
    sim->Step();
    const LogicalPoint at = Fixtures::ViewOf(*sim, 2).Position;
    // Placement took tick 0 and five steps followed, so the cancel runs in tick 6. The order is
    // refund, cancellation, release of the builder. The refund is 30000, half of the 60000 paid,
    // and the builder's event names p-1, the command that gave it the order.
    EXPECT_EQ(
        TickEvents(*sim),
        (std::vector<std::string>{
            Ev(T::CommandAccepted, 6, "p-2", 0, 0, 0, EntityType::Skimmer, Side::Player),
            Ev(T::AlloyRefunded, 6, nullptr, 0, site, 1, EntityType::Extractor, Side::Player, {}, 30000),
            Ev(T::ConstructionCancelled, 6, "p-2", site, site, 1, EntityType::Extractor, Side::Player,
               ExtractorCentre),
            Ev(T::OrderCompleted, 6, "p-1", 2, site, 0, EntityType::Wright, Side::Player, at),
        }));
    EXPECT_EQ(sim->EntityCount(), units - 1);
    EntityView view;
    EXPECT_FALSE(sim->TryGetEntity(site, view));
    // The footprint has to be given back to movement together with the entity, or an invisible
    // obstacle would remain.
    EXPECT_TRUE(sim->IsCellWalkable(GridCell{10, 3}));
    EXPECT_EQ(SiteReservation(*sim, 1).State, ReservationState::Cancelled);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 2).Order, OrderKind::Idle);

    // Submitting still answers None, because the state of the reservation is examined only when
    // the command is carried out in Step.
    ASSERT_EQ(CancelConstruction(*sim, "p-3", 1), RejectReason::None);
    sim->Step();
    EXPECT_EQ(RejectionOf(*sim, "p-3"), RejectReason::ReservationNotCancellable);
}

// =================================================================================================
// Range mode
// =================================================================================================

// r2: a deposit at [6,2] within build range of the player's Core.
ScenarioDef RangeField()
{
    ScenarioDef s = Field();
    s.Deposits->push_back(GridCell{6, 2});
    return s;
}

TEST(Construction, ARangeSiteGrowsOverItsBuildTimeToExactlyItsMaximum)
{
    auto sim = Start(RangeField());
    // Placing at tick 50 instead of 0 shows that the schedule counts from the placement and not
    // from the beginning of the run.
    StepTicks(*sim, 50);
    ASSERT_EQ(Build(*sim, "p-1", EntityType::Extractor, GridCell{6, 2}), RejectReason::None);
    sim->Step();
    const std::vector<SimEvent> placed = EventsOf(*sim, T::StructurePlaced);
    ASSERT_EQ(placed.size(), 1u);
    const int32_t site = placed[0].EntityId;
    // No builder takes part in Range mode, so the other entity is 0 here and in the completion
    // event.
    EXPECT_EQ(placed[0].OtherEntityId, 0);
    const int32_t buildTicks = sim->Rules().Structure(EntityType::Extractor).BuildTicks;
    ASSERT_EQ(buildTicks, 120);

    // The next tick is 51, so 59 steps run 51 to 109. Tick 110 then is 60 ticks after placement,
    // 60 of 120, which makes 500 permille.
    StepTicks(*sim, 110 - 51);
    sim->Step(); // tick 110
    EXPECT_EQ(Fixtures::ViewOf(*sim, site).BuildProgressPermille, 500);
    // Covers the ticks 111 to 169. The site must still be unfinished one tick before 50 + 120 =
    // 170.
    EXPECT_TRUE(Collect(*sim, 59, {T::StructureCompleted}).empty());
    sim->Step(); // tick 170
    EXPECT_EQ(TickEvents(*sim, {T::StructureCompleted}),
              (std::vector<std::string>{Ev(T::StructureCompleted, 170, nullptr, site, 0, 1,
                                           EntityType::Extractor, Side::Player, placed[0].Position)}));
    const EntityView built = Fixtures::ViewOf(*sim, site);
    EXPECT_EQ(built.HealthMilli, built.MaxHealthMilli);
    EXPECT_EQ(built.BuildProgressPermille, 1000);
    EXPECT_FALSE(built.UnderConstruction);
}

TEST(Construction, TheGainOfEveryTickAddsUpToTheMissingThreeQuarters)
{
    // Odd maxima and build times, so that every tick's share is truncated.
    for (const int32_t max : {220000, 250001, 7, 5})
    {
        // 1 puts the whole gain into a single tick, and 0 gives a schedule that is already over
        // when the next step runs, so the division by the build time has nothing to divide by.
        for (const int32_t total : {120, 7, 1, 0})
        {
            SCOPED_TRACE(std::to_string(max) + " over " + std::to_string(total));
            auto sim = Start(RangeField());
            ASSERT_EQ(Build(*sim, "p-1", EntityType::Extractor, GridCell{6, 2}), RejectReason::None);
            sim->Step();
            const int32_t site = EventsOf(*sim, T::StructurePlaced).at(0).EntityId;
            Entity& e = EntityOf(*sim, site);
            // The values are replaced after placement, before any growth has happened. Health is
            // set to a quarter, rounded down, to match what placement itself does.
            e.MaxHealthMilli = max;
            e.HealthMilli = max / 4;
            Reservation* r = sim->FindReservation(1);
            r->FinishTick = r->StartTick + total;
            int32_t previous = e.HealthMilli;
            // The reservation is looked up anew each round. 200 rounds exceed the longest schedule
            // of 120 ticks, so a site that does not finish ends the loop and fails the comparison
            // with `max`.
            for (int32_t guard = 0; guard < 200 && sim->FindReservation(1)->IsActive(); ++guard)
            {
                sim->Step();
                // Not strictly greater, since a tick's share may be zero for the small maxima.
                // What must not happen is a loss of health.
                EXPECT_GE(e.HealthMilli, previous);
                previous = e.HealthMilli;
            }
            EXPECT_EQ(e.HealthMilli, max);
        }
    }
}

TEST(Construction, CancellingARangeSiteRefundsHalfAndOnlyOnce)
{
    auto sim = Start(RangeField());
    ASSERT_EQ(Build(*sim, "p-1", EntityType::Extractor, GridCell{6, 2}), RejectReason::None);
    sim->Step();
    const int32_t site = EventsOf(*sim, T::StructurePlaced).at(0).EntityId;
    StepTicks(*sim, 10);

    ASSERT_EQ(CancelConstruction(*sim, "p-2", 1), RejectReason::None);
    sim->Step();
    // EntityDestroyed is in the filter but not in the expected list: removing a cancelled site
    // must not be reported as a loss.
    EXPECT_EQ(
        TickEvents(*sim, {T::AlloyRefunded, T::ConstructionCancelled, T::EntityDestroyed}),
        (std::vector<std::string>{
            Ev(T::AlloyRefunded, 11, nullptr, 0, site, 1, EntityType::Extractor, Side::Player, {}, 30000),
            Ev(T::ConstructionCancelled, 11, "p-2", site, site, 1, EntityType::Extractor, Side::Player,
               LogicalPoint{7000, 3000}),
        }));
    EXPECT_EQ(sim->GetTotalRefundedMilli(Side::Player), 30000);
    // The one construction slot of the side is free again as soon as the site is cancelled.
    EXPECT_FALSE(sim->IsConstructorBusy(Side::Player));

    ASSERT_EQ(CancelConstruction(*sim, "p-3", 1), RejectReason::None);
    sim->Step();
    EXPECT_EQ(RejectionOf(*sim, "p-3"), RejectReason::ReservationNotCancellable);
    // The total is checked again after the refused second cancel, since a rejection alone would
    // not show that no Alloy was paid.
    EXPECT_EQ(sim->GetTotalRefundedMilli(Side::Player), 30000);
}

TEST(Construction, CancelConstructionIsRefusedByTheFirstFailingCheck)
{
    ScenarioDef s = RangeField();
    AddStructure(s, Side::Player, EntityType::Foundry, GridCell{6, 8}); // id 3
    s.Deposits->push_back(GridCell{19, 9});
    auto sim = Start(std::move(s));
    ASSERT_EQ(Produce(*sim, "p-1", 3, EntityType::Skimmer), RejectReason::None); // reservation 1
    ASSERT_EQ(sim->SubmitFromAi(
                  GameCommand::Build("ai-1", Issuer::Opponent, 0, 0, EntityType::Extractor, GridCell{19, 9})),
              RejectReason::None); // reservation 2
    sim->Step();
    // Makes sure that the opponent's site really exists; without it the last case would not test
    // ownership.
    ASSERT_EQ(EventsOf(*sim, T::StructurePlaced).size(), 1u);

    struct Case
    {
        int32_t Reservation;
        RejectReason Expected;
    };
    // Reservation ids are shared by production and construction and by both sides. Reservation 1
    // is the player's own but belongs to a Skimmer in production, so for this command it counts as
    // not found. Reservation 2 is a site, but the opponent's.
    for (const Case c : {Case{99, RejectReason::ReservationNotFound},
                         Case{1, RejectReason::ReservationNotFound}, Case{2, RejectReason::NotOwned}})
    {
        SCOPED_TRACE(c.Reservation);
        // Every case needs its own command id, because the rejection is looked up by it
        // afterwards.
        const std::string id = "p-x" + std::to_string(c.Reservation);
        ASSERT_EQ(CancelConstruction(*sim, id, c.Reservation), RejectReason::None);
        sim->Step();
        EXPECT_EQ(RejectionOf(*sim, id), c.Expected);
    }
}

// =================================================================================================
// Repair
// =================================================================================================

// v3: Wrights next to the player's Core (footprint 1000..4000 mm, centre (2500, 2500)).
ScenarioDef CoreField(std::initializer_list<LogicalPoint> wrights)
{
    ScenarioDef s = Field();
    AddUnits(s, Side::Player, EntityType::Wright, wrights);
    return s;
}

TEST(Construction, ARepairOfTheLastTwentiethOfAPercentCompletesInOneTick)
{
    // 500 mm from the Core's edge at x 4000, so the Wright repairs in the first tick without
    // walking.
    auto sim = Start(CoreField({LogicalPoint{4500, 2500}}), "v3");
    EntityOf(*sim, 1).HealthMilli = 1500000 - 750; // 99.95 %
    ASSERT_EQ(Repair(*sim, "p-1", {2}, 1), RejectReason::None);
    sim->Step();
    // A full tick would restore 1500, but only the missing 750 is added and reported. Repair,
    // completion and release of the Wright all fall in the same tick.
    EXPECT_EQ(TickEvents(*sim),
              (std::vector<std::string>{
                  Ev(T::CommandAccepted, 0, "p-1", 0, 0, 0, EntityType::Skimmer, Side::Player),
                  Ev(T::Repaired, 0, nullptr, 1, 2, 0, EntityType::Core, Side::Player, {2500, 2500}, 750),
                  Ev(T::RepairCompleted, 0, nullptr, 1, 2, 0, EntityType::Core, Side::Player, {2500, 2500}),
                  Ev(T::OrderCompleted, 0, "p-1", 2, 1, 0, EntityType::Wright, Side::Player, {4500, 2500}),
              }));
    EXPECT_EQ(Fixtures::ViewOf(*sim, 1).HealthMilli, 1500000);
    // WorkerId tells who repaired in the tick just run, so it outlasts the finished order by one
    // tick.
    EXPECT_EQ(Fixtures::ViewOf(*sim, 1).WorkerId, 2);
    sim->Step();
    EXPECT_EQ(Fixtures::ViewOf(*sim, 1).WorkerId, 0); // nobody repaired it this tick
}

TEST(Construction, RepairRestoresTwoPercentASecondAtLeastOnePerTickByOneBuilderAtATime)
{
    struct Case
    {
        const char* Name;
        int32_t Max;
        int32_t Health;
        int32_t PerTick;
    };
    // Two percent of 1500000 is 30000 a second, and 1500 a tick means 20 ticks a second. For a
    // maximum of 500 the share would be 10 / 20, which truncates to 0, so the minimum of 1
    // applies. Ten ticks bring 480 to 490, still short of completion.
    const std::vector<Case> cases{
        {"a Core at two thirds", 1500000, 1000000, 1500},
        {"a tiny maximum still gains one", 500, 480, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Both Wrights stand 500 mm from the Core, so distance does not decide who repairs; Wright
        // 2 does because it comes first.
        auto sim = Start(CoreField({LogicalPoint{4500, 2500}, LogicalPoint{4500, 3500}}), "v3"); // ids 2, 3
        Entity& core = EntityOf(*sim, 1);
        core.MaxHealthMilli = c.Max;
        core.HealthMilli = c.Health;
        ASSERT_EQ(Repair(*sim, "p-1", {2, 3}, 1), RejectReason::None);
        for (int32_t i = 0; i < 10; ++i)
        {
            sim->Step();
            // Exactly one event per tick with Wright 2 as the other entity shows that a second
            // builder in reach neither adds health nor takes turns.
            EXPECT_EQ(TickEvents(*sim, {T::Repaired}),
                      (std::vector<std::string>{Ev(T::Repaired, i, nullptr, 1, 2, 0, EntityType::Core,
                                                   Side::Player, {2500, 2500}, c.PerTick)}));
        }
        EXPECT_EQ(core.HealthMilli, c.Health + 10 * c.PerTick);
        // The waiting Wright keeps its order, so that it can step in when the first one drops out.
        EXPECT_EQ(Fixtures::ViewOf(*sim, 3).Order, OrderKind::Repair);
    }
}

TEST(Construction, TheLastRepairerKeepsItsReachOfOneMetre)
{
    // Wright 3 stands 700 mm beyond the Core's z 4000 edge, inside the 750 mm needed to take over.
    auto sim = Start(CoreField({LogicalPoint{4500, 2500}, LogicalPoint{3500, 4700}}), "v3"); // ids 2, 3
    EntityOf(*sim, 1).HealthMilli = 1000000;
    ASSERT_EQ(Repair(*sim, "p-1", {2, 3}, 1), RejectReason::None);
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, T::Repaired).at(0).OtherEntityId, 2);

    // Wright 2 at 1000 mm is still the repairer; Wright 3 at 700 mm waits its turn.
    EntityOf(*sim, 2).Position = LogicalPoint{5000, 2500};
    // Set again because Wright 3 may have walked during the previous step, which would blur the
    // distance being tested.
    EntityOf(*sim, 3).Position = LogicalPoint{3500, 4700};
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, T::Repaired).size(), 1u);
    EXPECT_EQ(EventsOf(*sim, T::Repaired)[0].OtherEntityId, 2);

    // Beyond it, the other takes over.
    EntityOf(*sim, 2).Position = LogicalPoint{5001, 2500};
    EntityOf(*sim, 3).Position = LogicalPoint{3500, 4700};
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, T::Repaired).size(), 1u);
    EXPECT_EQ(EventsOf(*sim, T::Repaired)[0].OtherEntityId, 3);
}

TEST(Construction, ABuilderHeadsForTheNearestFreeCellBesideTheStructureTheLowerOnATie)
{
    // The Core covers cells 1..3; its east column of ring cells has centres x 4500, z 1500..3500.
    struct Case
    {
        const char* Name;
        LogicalPoint Builder;
        std::optional<LogicalPoint> Crowder; // a Skimmer standing on a ring cell
        LogicalPoint Expected;
    };
    // From (8500, 2500) the cells at z 1500 and 3500 are both 1000 mm off the builder's line, so
    // the lower wins once the middle one is taken. From z 3000 the middle and upper cells tie at
    // 500 mm, and the crowded middle leaves the upper, with z 1500 further away. The last Skimmer
    // stands at x 5101, 601 mm from the cell centre.
    const std::vector<Case> cases{
        {"the nearest", {8500, 2500}, std::nullopt, {4500, 2500}},
        {"a crowded cell is passed over, the lower index on a tie",
         {8500, 2500},
         LogicalPoint{4500, 2500},
         {4500, 1500}},
        {"a crowded cell is passed over for the nearer free one",
         {8500, 3000},
         LogicalPoint{4500, 2500},
         {4500, 3500}},
        {"a unit 601 mm off leaves the cell free", {8500, 2500}, LogicalPoint{5101, 2500}, {4500, 2500}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = CoreField({c.Builder}); // Wright 2
        if (c.Crowder)
        {
            AddUnits(s, Side::Player, EntityType::Skimmer, {*c.Crowder});
        }
        auto sim = Start(std::move(s), "v3");
        // A Core at full health is not a valid repair target, so without this damage the order
        // would be refused and there would be no destination to check.
        EntityOf(*sim, 1).HealthMilli = 1000000;
        ASSERT_EQ(Repair(*sim, "p-1", {2}, 1), RejectReason::None);
        sim->Step();
        const EntityView wright = Fixtures::ViewOf(*sim, 2);
        EXPECT_EQ(wright.Order, OrderKind::Repair);
        // The destination is already fixed after one step, long before the Wright gets there.
        EXPECT_EQ(wright.OrderDestination, c.Expected);
    }
}

TEST(Construction, RepairIsRefusedByTheFirstFailingCheck)
{
    // v3-lite: the player raises structures with Wrights, the opponent builds in Range mode.
    // Ids: player Core 1, Wright 2, Skimmer 3, opponent Core 4, opponent Wright 5.
    ScenarioDef s = CoreField({LogicalPoint{4500, 2500}});
    AddUnits(s, Side::Player, EntityType::Skimmer, {LogicalPoint{4500, 4500}});
    AddUnits(s, Side::Opponent, EntityType::Wright, {LogicalPoint{19500, 11500}});
    s.Deposits->push_back(GridCell{17, 13});

    struct Case
    {
        const char* Name;
        bool FromAi;
        std::vector<int32_t> Units;
        int32_t Target;
        RejectReason Expected;
    };
    // The cases follow the order of the checks. The first four aim at the undamaged Core, which
    // alone would give TargetInvalid, so their answers show that the units are examined before the
    // target. In the first and fourth, one unfit unit is enough to refuse the whole command.
    const std::vector<Case> cases{
        {"an enemy unit", false, {2, 5}, 1, RejectReason::NotOwned},
        {"a structure", false, {1}, 1, RejectReason::NotAUnit},
        {"no living unit", false, {98}, 1, RejectReason::UnknownEntity},
        {"not a builder", false, {2, 3}, 1, RejectReason::NotABuilder},
        {"no target", false, {2}, 99, RejectReason::TargetInvalid},
        {"an enemy structure", false, {2}, 4, RejectReason::TargetInvalid},
        {"a unit as target", false, {2}, 3, RejectReason::TargetInvalid},
        {"a structure at full health", false, {2}, 1, RejectReason::TargetInvalid},
        {"a Range-mode site", true, {5}, 6, RejectReason::TargetInvalid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto sim = Start(s, "v3-lite");
        // The last case means nothing unless the opponent builds in Range mode: a site worked by
        // builders accepts Repair and turns it into a Build order.
        ASSERT_EQ(sim->BuildModeOf(Side::Opponent), BuildMode::Range);
        ASSERT_EQ(sim->SubmitFromAi(GameCommand::Build("ai-0", Issuer::Opponent, 0, 0, EntityType::Extractor,
                                                       GridCell{17, 13})),
                  RejectReason::None);
        sim->Step();
        ASSERT_EQ(EventsOf(*sim, T::StructurePlaced).size(), 1u); // the opponent's site, id 6
        const std::string id = c.FromAi ? "ai-x" : "p-x";
        const Issuer issuer = c.FromAi ? Issuer::Opponent : Issuer::Player;
        const auto command = GameCommand::Repair(id, issuer, 0, sim->Tick(), c.Units, c.Target);
        // The command gets past submission in all cases; the refusal appears as an event after the
        // Step.
        ASSERT_EQ(c.FromAi ? sim->SubmitFromAi(command) : sim->Submit(command), RejectReason::None);
        sim->Step();
        EXPECT_EQ(RejectionOf(*sim, id), c.Expected);
    }

    // Without the rule, Repair and Stop are malformed at once.
    auto r2 = Start(RangeField());
    EXPECT_EQ(Repair(*r2, "p-1", {1}, 1), RejectReason::MalformedCommand);
    EXPECT_EQ(Stop(*r2, "p-2", {1}), RejectReason::MalformedCommand);
}

TEST(Construction, StopMakesTheUnitsIdleAndSaysNothingElse)
{
    // The Wrights start 4500 mm from the Core's edge, so Stop catches them while they are still
    // walking and no repair has begun.
    auto sim = Start(CoreField({LogicalPoint{8500, 2500}, LogicalPoint{8500, 3500}}), "v3");
    EntityOf(*sim, 1).HealthMilli = 1000000;
    ASSERT_EQ(Repair(*sim, "p-1", {2, 3}, 1), RejectReason::None);
    sim->Step();
    // Id 99 does not exist and is passed over, since living units remain in the list.
    ASSERT_EQ(Stop(*sim, "p-2", {2, 3, 99}), RejectReason::None);
    sim->Step();
    // Compared without a filter, so an OrderCompleted for the broken-off repair would fail the
    // test.
    EXPECT_EQ(TickEvents(*sim), (std::vector<std::string>{Ev(T::CommandAccepted, 1, "p-2", 0, 0, 0,
                                                             EntityType::Skimmer, Side::Player)}));
    EXPECT_EQ(Fixtures::ViewOf(*sim, 2).Order, OrderKind::Idle);
    EXPECT_EQ(Fixtures::ViewOf(*sim, 3).Order, OrderKind::Idle);

    ASSERT_EQ(Stop(*sim, "p-3", {1}), RejectReason::None);
    sim->Step();
    EXPECT_EQ(RejectionOf(*sim, "p-3"), RejectReason::NotAUnit);
}

// =================================================================================================
// Builder checks of placement and the builder views
// =================================================================================================

TEST(Construction, ThePlacementCheckNamesWhatIsWrongWithTheChosenBuilder)
{
    // Ids: player Core 1, Wrights 2 and 3, Skimmer 4, opponent Core 5, opponent Wright 6.
    ScenarioDef s = DepositField({WestOfSite(500), LogicalPoint{3500, 12500}});
    AddUnits(s, Side::Player, EntityType::Skimmer, {LogicalPoint{5500, 8500}});
    AddUnits(s, Side::Opponent, EntityType::Wright, {LogicalPoint{19500, 11500}});
    auto sim = Start(std::move(s), "v3");
    const GridCell cell{10, 3};
    const EntityType type = EntityType::Extractor;
    // CheckPlacement answers directly, without a command or a Step. Type and cell stay the same in
    // these calls, so the differing answers come from the builder alone.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, type, cell, 2), RejectReason::None);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, type, cell, 99), RejectReason::UnknownEntity);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, type, cell, 6), RejectReason::NotOwned);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, type, cell, 1), RejectReason::NotAUnit);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, type, cell, 4), RejectReason::NotABuilder);

    // A busy builder; with no builder named, any free one will do.
    PlaceExtractor(*sim, 2);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{15, 9}, 2),
              RejectReason::ConstructorBusy);
    // Naming a busy builder is refused, but leaving the builder out is not, as Wright 3 is still
    // free. For the same reason the side as a whole does not count as busy yet.
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{15, 9}), RejectReason::None);
    EXPECT_FALSE(sim->IsConstructorBusy(Side::Player));
    // Wright 2 stands nearer to this point, but it has a Build order, so the search passes it
    // over.
    EXPECT_EQ(sim->FindIdleBuilder(Side::Player, EntityType::Foundry, LogicalPoint{11000, 4000}), 3);
    EXPECT_TRUE(sim->IsBuilderBusy(2));
    EXPECT_FALSE(sim->IsBuilderBusy(3));
    // A unit that is no builder and an id that does not exist both answer false, not an error.
    EXPECT_FALSE(sim->IsBuilderBusy(4));
    EXPECT_FALSE(sim->IsBuilderBusy(99));

    // A Repair order on a site occupies a builder just as placing one does. Now both Wrights are
    // taken, the search answers 0 for none, and the side becomes busy.
    ASSERT_EQ(Repair(*sim, "p-2", {3}, 7), RejectReason::None); // the site
    sim->Step();
    EXPECT_EQ(sim->FindIdleBuilder(Side::Player, EntityType::Foundry, LogicalPoint{11000, 4000}), 0);
    EXPECT_EQ(sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell{15, 9}),
              RejectReason::ConstructorBusy);
    EXPECT_TRUE(sim->IsConstructorBusy(Side::Player));
}

TEST(Construction, TheNearestIdleBuilderIsChosenTheEarlierOnATie)
{
    auto sim =
        Start(DepositField({LogicalPoint{5500, 8500}, LogicalPoint{9500, 8500}, LogicalPoint{7500, 6500}}),
              "v3"); // ids 2, 3, 4
    // All three Wrights are exactly 2000 mm from (7500, 8500), so the earliest wins. Moving the
    // point to z 7000 puts Wright 4 at 500 mm.
    EXPECT_EQ(sim->FindIdleBuilder(Side::Player, EntityType::Foundry, LogicalPoint{7500, 8500}), 2);
    EXPECT_EQ(sim->FindIdleBuilder(Side::Player, EntityType::Foundry, LogicalPoint{7500, 7000}), 4);
    // 0 means that nobody is suitable: first a side without any builder, then a type that Wrights
    // do not raise.
    EXPECT_EQ(sim->FindIdleBuilder(Side::Opponent, EntityType::Foundry, LogicalPoint{7500, 7000}), 0);
    EXPECT_EQ(sim->FindIdleBuilder(Side::Player, EntityType::Skimmer, LogicalPoint{7500, 7000}), 0);
}

TEST(Construction, TheDigestEncodingFollowsTheRuleSet)
{
    // The scenario is the same for all three rule sets, so a different encoding can only come from
    // the rules. A v3 rule set must hash its additional state, even the lite one.
    EXPECT_EQ(Start(RangeField())->HashEncodingVersion(), 4);
    EXPECT_FALSE(Start(RangeField())->HashesV3State());
    for (const char* rules : {"v3", "v3-lite"})
    {
        auto sim = Start(RangeField(), rules);
        EXPECT_TRUE(sim->HashesV3State());
        EXPECT_EQ(sim->HashEncodingVersion(), 5);
    }
}

// =================================================================================================
// The packed maps
// =================================================================================================

class PackedConstruction : public ::testing::TestWithParam<std::string>
{
};

// An Extractor is raised on the free deposit nearest the builder (the player's first Wright in
// Builder mode) or the Core (Range mode), and then pays its income.
TEST_P(PackedConstruction, AnExtractorIsRaisedOnAFreeDepositAndPays)
{
    auto sim = StartPacked(GetParam());
    const Ruleset& rules = sim->Rules();
    const bool builderMode = sim->BuildModeOf(Side::Player) == BuildMode::Builder;
    // 0 stands for no builder and is passed on unchanged to CheckPlacement and Build, so both
    // modes share the code below.
    const int32_t wright = builderMode ? FirstOf(*sim, Side::Player, EntityType::Wright) : 0;
    ASSERT_EQ(builderMode, wright != 0);
    const LogicalPoint from =
        Fixtures::ViewOf(*sim, builderMode ? wright : FirstOf(*sim, Side::Player, EntityType::Core)).Position;

    std::optional<GridCell> deposit;
    int64_t nearest = 0;
    for (const GridCell cell : *sim->Scenario()->Deposits)
    {
        // The check that Build has to pass also picks the candidates, so deposits that are taken
        // or out of range drop out here.
        if (sim->CheckPlacement(Side::Player, EntityType::Extractor, cell, wright) != RejectReason::None)
        {
            continue;
        }
        // A deposit covers two cells each way, so its centre is one cell length in from the corner
        // of `cell`: cell 10 at 1000 mm gives 11000.
        const LogicalPoint centre{cell.X * sim->Grid().CellMm() + sim->Grid().CellMm(),
                                  cell.Z * sim->Grid().CellMm() + sim->Grid().CellMm()};
        const int64_t d = centre.DistanceSquared(from);
        // The strict comparison keeps the earlier deposit on a tie, so the choice is the same in
        // every run.
        if (!deposit || d < nearest)
        {
            deposit = cell;
            nearest = d;
        }
    }
    ASSERT_TRUE(deposit.has_value());

    // Read before placement, so that the rise measured at the end belongs to this Extractor alone.
    const int32_t income = sim->GetIncomeMilliPerTick(Side::Player);
    const int32_t buildTicks = rules.Structure(EntityType::Extractor).BuildTicks;
    ASSERT_EQ(Build(*sim, "p-1", EntityType::Extractor, *deposit, wright), RejectReason::None);
    // Taken before Step, because this is the tick in which the command is carried out.
    const int32_t placedAt = sim->Tick();
    sim->Step();
    ASSERT_EQ(EventsOf(*sim, T::StructurePlaced).size(), 1u);
    const int32_t site = EventsOf(*sim, T::StructurePlaced)[0].EntityId;

    if (builderMode)
    {
        const int32_t started = StepUntil(*sim, T::BuildStarted, 2000);
        ASSERT_GT(started, placedAt);
        EXPECT_EQ(EventsOf(*sim, T::BuildStarted).at(0).OtherEntityId, wright);
        // The start tick already counts as work, hence the minus one: 160 ticks from tick 10 end
        // at 169. In Range mode the placement tick does not count, so the other branch expects the
        // full build time on top of it.
        EXPECT_EQ(StepUntil(*sim, T::StructureCompleted), started + buildTicks - 1);
        const std::vector<SimEvent> released = EventsOf(*sim, T::OrderCompleted);
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0].EntityId, wright);
        EXPECT_EQ(Fixtures::ViewOf(*sim, wright).Order, OrderKind::Idle);
    }
    else
    {
        EXPECT_EQ(StepUntil(*sim, T::StructureCompleted), placedAt + buildTicks);
    }
    const EntityView built = Fixtures::ViewOf(*sim, site);
    EXPECT_FALSE(built.UnderConstruction);
    EXPECT_EQ(built.HealthMilli, built.MaxHealthMilli);
    EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Player),
              income + rules.IncomeMilliPerTick(EntityType::Extractor));
}

INSTANTIATE_TEST_SUITE_P(Maps, PackedConstruction, ::testing::ValuesIn(PackedIds()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             // gtest allows no hyphens in test names, so an id such as v3-lite has
                             // to lose its own. Ids that differ only in hyphens would then clash,
                             // as names within a suite must be unique.
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

// =================================================================================================
// Whole runs
// =================================================================================================

TEST(Construction, TwoIdenticalRunsGiveIdenticalEventStreams)
{
    // Each call builds a fresh simulation and gives it the same commands at the same ticks, so any
    // difference must come from the simulation itself.
    const auto run = []
    {
        auto sim = Start(DepositField({LogicalPoint{7500, 3500}, LogicalPoint{5500, 9500}}), "v3");
        Build(*sim, "p-1", EntityType::Extractor, GridCell{10, 3}, 2);
        // 100000 is missing and a tick restores 1500, so the repair needs 67 ticks. It is still
        // going on when p-3 sends Wright 3 to the site after 60, which brings a change of orders
        // into the run.
        EntityOf(*sim, 1).HealthMilli = 1400000;
        Repair(*sim, "p-2", {3}, 1);
        std::vector<std::string> events = Collect(*sim, 60);
        Repair(*sim, "p-3", {3}, 5);
        // The collected vector lives until the loop ends, so its strings can be moved out instead
        // of copied.
        for (std::string& e : Collect(*sim, 250))
        {
            events.push_back(std::move(e));
        }
        return events;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(first, run());
    // Two empty streams would be equal as well. Asking for a completed structure proves that the
    // runs got through a whole construction.
    EXPECT_NE(std::find_if(first.begin(), first.end(),
                           [](const std::string& e) { return e.starts_with("StructureCompleted"); }),
              first.end());
}

} // namespace
} // namespace Duskvane
