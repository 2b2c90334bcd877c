// Alloy, income, reservations, refunds and the placing of construction sites, on small open
// fields. The economy's private steps are reached through EconomyTestAccess.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Fixtures/EconomyFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using EconomyFixtures::BuildCommand;
using EconomyFixtures::LastOfType;
using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::Battlefield;
using Fixtures::LastEvents;
using Fixtures::StepTo;
using Fixtures::ViewOf;

// Largest balance a side can hold. The cap tests start at or just below it, so that adding one
// more payment would overflow 32 bits.
constexpr int32_t MaxInt = std::numeric_limits<int32_t>::max();

// The r2 battlefield (player Core [1,1], opponent Core [20,12], relay (12500mm, 8500mm)) with a
// deposit at [5,1] inside the player's build range and one at [1,6] for an extra Extractor.
ScenarioDef EconomyField()
{
    ScenarioDef s = Battlefield();
    // The order of these two lines fixes the deposit indices: [5,1] is 0 and [1,6] is 1. The
    // finite-deposit test lists its amounts in that order.
    s.Deposits->push_back(GridCell{5, 1});
    s.Deposits->push_back(GridCell{1, 6});
    return s;
}

// Alloy of the side after one step, minus before it.
int32_t StepGain(Simulation& sim, Side side)
{
    // The balance has to be read before the step. The result is the net change, so a charge made
    // in the same step is included and the gain can be negative.
    const int32_t before = sim.GetAlloyMilli(side);
    sim.Step();
    return sim.GetAlloyMilli(side) - before;
}

// --- Alloy ----------------------------------------------------------------------------------------

TEST(EconomyAlloy, AddAlloyNeverLiftsASideAboveTheLargest32BitValue)
{
    struct Case
    {
        // Start is the opening balance, Milli the amount offered, and Added the part that fits
        // below MaxInt.
        int32_t Start;
        int32_t Milli;
        int32_t Added;
    };
    // In the first row the room left is 2147483647 - 2147483000 = 647, so only 647 of the 1000 is
    // added. A side already at MaxInt takes nothing.
    const std::array<Case, 5> cases{{
        {2147483000, 1000, 647},
        {0, 1000, 1000},
        {MaxInt - 1, 1, 1},
        {MaxInt, 5, 0},
        {1, MaxInt, MaxInt - 1}, // the sum itself would wrap in 32 bits
    }};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Start);
        ScenarioDef s = EconomyField();
        s.Player->StartAlloyMilli = c.Start;
        const auto sim = Battle(s);
        EXPECT_EQ(EconomyTestAccess::AddAlloy(*sim, Side::Player, c.Milli), c.Added);
        // This sum cannot wrap in the test itself, because Added is at most MaxInt - Start in each
        // row.
        EXPECT_EQ(sim->GetAlloyMilli(Side::Player), c.Start + c.Added);
        // The ledger must follow the amount added, not the amount offered, or it would drift from
        // the balance once the cap is reached.
        EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Player), c.Added);
        EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Opponent), 0);
    }
}

// Charge is called directly and no step runs, so no income mixes into the figures: 160000 at the
// start minus 60000 leaves 100000.
TEST(EconomyAlloy, ChargeAndShare)
{
    const auto sim = Battle(EconomyField());
    EconomyTestAccess::Charge(*sim, Side::Opponent, 60000);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Opponent), 100000);
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Opponent), 60000);
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), 0);

    // 64-bit before the division, truncated toward zero.
    EXPECT_EQ(Simulation::Share(60000, 500), 30000);
    // The second argument counts thousandths. 1001 * 500 / 1000 is 500.5, which is cut to 500.
    EXPECT_EQ(Simulation::Share(1001, 500), 500);
    // The product MaxInt * 1000 needs 64 bits. Multiplying in 32 bits would overflow before the
    // division could bring it back into range.
    EXPECT_EQ(Simulation::Share(MaxInt, 1000), MaxInt);
    // -500.5 becomes -500. Rounding down instead of toward zero would give -501.
    EXPECT_EQ(Simulation::Share(-1001, 500), -500);
    EXPECT_EQ(Simulation::Share(80000, 0), 0);
}

// --- Income ---------------------------------------------------------------------------------------

TEST(EconomyIncome, FinishedLivingStructuresPayEveryTickAndSitesDoNot)
{
    ScenarioDef s = EconomyField();
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Extractor, GridCell{1, 6}});
    // The Foundry and the Skimmer are here to show that they add nothing: the expected income
    // stays at Core plus Extractor, 150 per tick.
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{6, 6}});
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{10500, 10500});
    const auto sim = Battle(s);
    const int32_t core = Ruleset::R2.IncomeMilliPerTick(EntityType::Core);
    const int32_t extractor = Ruleset::R2.IncomeMilliPerTick(EntityType::Extractor);
    // Pins the two rates, since other tests in this suite use the literal 50 for a Core.
    ASSERT_EQ(core, 50);
    ASSERT_EQ(extractor, 100);

    EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Player), core + extractor);
    EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Opponent), core);
    EXPECT_EQ(StepGain(*sim, Side::Player), core + extractor);
    EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Player), core + extractor);
    EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Opponent), core);

    // A site is charged in the command phase and yields nothing while it stands unfinished.
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 1, EntityType::Extractor, GridCell{5, 1})),
              RejectReason::None);
    // The charge and the income of finished structures fall in the same step: 150 - 60000 =
    // -59850.
    EXPECT_EQ(StepGain(*sim, Side::Player), core + extractor - 60000);
    EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Player), core + extractor);
    // Total income is a gross figure. Two ticks give 300, and the 60000 spent shows up only in the
    // spending total.
    EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Player), 2 * (core + extractor));
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), 60000);
}

// Income has to skip a structure that has no health left even though its record still exists,
// because removal comes only at the end of the tick.
TEST(EconomyIncome, ADestroyedStructureYieldsNothing)
{
    ScenarioDef s = EconomyField();
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Opponent, EntityType::Extractor, GridCell{1, 6}});
    const auto sim = Battle(s);
    // The two Cores hold ids 1 and 2, so the first extra entity gets id 3. Writing the health
    // directly leaves the removal to the next step.
    EconomyTestAccess::Record(*sim, 3)->HealthMilli = 0; // the opponent's Extractor
    // The rate view already leaves the Extractor out before any step has run: 50 for the Core
    // instead of 150.
    EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Opponent), 50);
    EXPECT_EQ(StepGain(*sim, Side::Opponent), 50);
    EntityView removed;
    EXPECT_FALSE(sim->TryGetEntity(3, removed)); // removed at the end of the tick
}

// The Core offers 50 per tick but only 20 fits, so the first step adds 20 and the second adds 0.
TEST(EconomyIncome, IncomeStopsAtTheCapAndTheLedgerCountsOnlyWhatWasAdded)
{
    ScenarioDef s = EconomyField();
    s.Player->StartAlloyMilli = MaxInt - 20;
    const auto sim = Battle(s);
    sim->Step();
    EXPECT_EQ(sim->GetAlloyMilli(Side::Player), MaxInt);
    EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Player), 20);
    sim->Step();
    EXPECT_EQ(sim->GetAlloyMilli(Side::Player), MaxInt);
    EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Player), 20);
    // The rate view still tells what the structures yield.
    EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Player), 50);
}

// Tells apart what an Extractor could earn from what its deposit still holds, including the last,
// partly paid tick.
TEST(EconomyIncome, AnExtractorOnAFiniteDepositEarnsUntilItRunsDry)
{
    // The small deposit first in the list and second: the first deposit has index 0.
    struct Case
    {
        GridCell Extractor;
        // Amounts follow the index order of the scenario's deposits, and Deposit is the index of
        // the one the Extractor stands on.
        std::vector<int32_t> Amounts;
        int32_t Deposit;
    };
    // The other deposit holds 5000, far more than five ticks can take. An Extractor tied to the
    // wrong index would therefore earn the full 100 each tick and fail the test.
    const Case cases[] = {
        {GridCell{1, 6}, {5000, 250}, 1},
        {GridCell{5, 1}, {250, 5000}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Deposit);
        ScenarioDef s = EconomyField();
        // The expected rates below are read from Ruleset::V3, so the battle has to run under the
        // matching ruleset.
        s.RulesetId = "v3";
        s.TimeoutTicks = 24000;
        *s.DepositAmountsMilli = c.Amounts;
        s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Extractor, c.Extractor});
        const auto sim = Battle(s);
        const int32_t core = Ruleset::V3.IncomeMilliPerTick(EntityType::Core);
        ASSERT_EQ(Ruleset::V3.IncomeMilliPerTick(EntityType::Extractor), 100);

        // What the deposit lets the Extractor take, tick by tick: the rate view shows it ahead.
        const std::array<int32_t, 5> taken{100, 100, 50, 0, 0};
        // The 250 in the deposit splits into 100 + 100 + 50. The third tick pays half the rate,
        // and the last two pay only the Core's income.
        int64_t ledger = 0;
        int32_t depleted = 0;
        for (size_t tick = 0; tick < taken.size(); ++tick)
        {
            SCOPED_TRACE(tick);
            // The view must be read before the step, because it tells what the coming tick will
            // pay.
            EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Player), core + taken[tick]);
            EXPECT_EQ(StepGain(*sim, Side::Player), core + taken[tick]);
            ledger += core + taken[tick];
            EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Player), ledger);
            // LastOfType looks at the latest step only, so the count has to be gathered tick by
            // tick.
            depleted += static_cast<int32_t>(LastOfType(*sim, SimEventType::DepositDepleted).size());
        }
        // The event is sent once, when the deposit runs out, and is not repeated on the two dry
        // ticks that follow.
        EXPECT_EQ(depleted, 1);
        EXPECT_EQ(sim->GetDepositRemainingMilli(c.Deposit), 0);
        EXPECT_EQ(sim->GetIncomeMilliPerTick(Side::Player), core);
    }
}

// --- Reservations ---------------------------------------------------------------------------------

TEST(EconomyReservations, IdsFollowCreationAndEndedOnesStayFindable)
{
    const auto sim = Battle(EconomyField());
    // The references a and b are used again after more reservations are created and after b has
    // ended. This relies on the simulation never moving a reservation in memory.
    Reservation& a =
        EconomyTestAccess::NewReservation(*sim, Side::Player, 1, EntityType::Skimmer, 40000, 1, false);
    Reservation& b =
        EconomyTestAccess::NewReservation(*sim, Side::Opponent, 2, EntityType::Lancer, 70000, 1, false);
    Reservation& c =
        EconomyTestAccess::NewReservation(*sim, Side::Player, 1, EntityType::Foundry, 80000, 0, true);
    EXPECT_EQ(a.Id, 1);
    EXPECT_EQ(b.Id, 2);
    EXPECT_EQ(c.Id, 3);
    EXPECT_EQ(EconomyTestAccess::NextReservationId(*sim), 4);
    // A new reservation waits: not started, not ended, nothing refunded or spawned.
    EXPECT_EQ(b.State, ReservationState::Queued);
    EXPECT_TRUE(b.IsActive());
    EXPECT_EQ(b.StartTick, -1);
    EXPECT_EQ(b.FinishTick, -1);
    EXPECT_EQ(b.EndTick, -1);
    EXPECT_EQ(b.QueueIndex, 0);
    EXPECT_FALSE(b.SpawnBlockedReported);
    EXPECT_EQ(b.RefundedMilli, 0);
    EXPECT_EQ(b.SpawnedEntityId, 0);
    EXPECT_EQ(sim->GetReservationByIndex(1), ReservationView(2, Side::Opponent, 2, EntityType::Lancer, 70000,
                                                             1, -1, -1, ReservationState::Queued, 0, false));

    // Ending a reservation gives its unit slot back and stamps the tick passed in, here 7.
    EconomyTestAccess::EndReservation(*sim, b, ReservationState::Complete, 7);
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(b.ReservedUnitSlots, 0);
    EXPECT_EQ(b.EndTick, 7);
    // ReservationCount and the index access cover active reservations only, so id 3 moves up to
    // index 1 once id 2 has ended. The total count still includes the ended one.
    ASSERT_EQ(sim->ReservationCount(), 2);
    EXPECT_EQ(sim->GetReservationByIndex(0).Id, 1);
    EXPECT_EQ(sim->GetReservationByIndex(1).Id, 3);
    EXPECT_EQ(sim->TotalReservationCount(), 3);
    // The lookup by id returns the same object as before, not a copy kept for ended reservations.
    EXPECT_EQ(sim->FindReservation(2), &b);

    ReservationView view;
    ASSERT_TRUE(sim->TryGetReservation(2, view));
    EXPECT_EQ(view, ReservationView(2, Side::Opponent, 2, EntityType::Lancer, 70000, 0, -1, -1,
                                    ReservationState::Complete, 0, false));

    // Ids are never reused.
    EXPECT_EQ(EconomyTestAccess::NewReservation(*sim, Side::Player, 1, EntityType::Skimmer, 1, 1, false).Id,
              4);

    // Ids 1 to 4 exist by now, so 5 is the first unused one, while 0 and the negative values lie
    // below the first id.
    for (const int32_t id : {0, -1, 5, std::numeric_limits<int32_t>::min()})
    {
        SCOPED_TRACE(id);
        // The view is filled with other values first, to prove that a failed lookup resets it and
        // does not leave old data behind.
        view = ReservationView(9, Side::Opponent, 9, EntityType::Core, 9, 9, 9, 9,
                               ReservationState::Cancelled, 9, true);
        EXPECT_FALSE(sim->TryGetReservation(id, view));
        EXPECT_EQ(view, ReservationView{});
        EXPECT_EQ(sim->FindReservation(id), nullptr);
    }
    // Ids 1, 3 and 4 are active, so the valid indices are 0 to 2, and 3 is the first one past the
    // end.
    for (const int32_t index : {-1, 3})
    {
        // Written as try and catch because the parameter name inside the error is checked as well
        // as its type.
        try
        {
            sim->GetReservationByIndex(index);
            ADD_FAILURE() << "no error for index " << index;
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ(e.ParamName(), "index");
        }
    }
}

// Slots used are living units plus the slots held by active reservations, so queued units count
// against the cap before they spawn.
TEST(EconomyReservations, UnitSlotsAndSideCapsCountTheActiveReservations)
{
    ScenarioDef s = EconomyField();
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{8500, 8500});
    AddUnit(s, Side::Player, EntityType::Skimmer, LogicalPoint{9500, 8500});
    const auto sim = Battle(s);
    Reservation& a =
        EconomyTestAccess::NewReservation(*sim, Side::Player, 1, EntityType::Skimmer, 1, 1, false);
    EconomyTestAccess::NewReservation(*sim, Side::Player, 1, EntityType::Lancer, 1, 1, false);
    EconomyTestAccess::NewReservation(*sim, Side::Opponent, 4, EntityType::Skimmer, 1, 1, false);
    EconomyTestAccess::NewReservation(*sim, Side::Player, 1, EntityType::Foundry, 1, 0, true);

    // Two living Skimmers plus one slot each for the queued Skimmer and Lancer make 4. The Foundry
    // reservation holds no slot.
    EXPECT_EQ(sim->GetUnitSlotsUsed(Side::Player), 4);
    EXPECT_EQ(sim->GetUnitSlotsUsed(Side::Opponent), 1);
    // The structure count is 1, the Core alone. The Foundry reservation has no site on the field
    // and does not raise it.
    EXPECT_EQ(sim->GetSideCaps(Side::Player),
              SideCapsView(2, 2, Ruleset::R2.UnitCapPerSide(), 1, Ruleset::R2.StructureCapPerSide()));
    EXPECT_EQ(sim->GetSideCaps(Side::Player).UnitSlotsUsed(), 4);
    EconomyTestAccess::EndReservation(*sim, a, ReservationState::Cancelled, 0);
    EXPECT_EQ(sim->GetUnitSlotsUsed(Side::Player), 3);
    EXPECT_EQ(sim->GetSideCaps(Side::Player).ReservedUnitSlots, 1);
}

// Refunds obey the same cap as income, but they are kept in a ledger of their own.
TEST(EconomyReservations, ARefundEmitsOnlyWhatWasActuallyGivenBack)
{
    struct Case
    {
        int32_t Start;
        int32_t Milli;
        int32_t Refunded;
    };
    // With 1000 of room left, a refund of 3000 gives back 1000. Zero and negative amounts change
    // nothing.
    const std::array<Case, 5> cases{{
        {160000, 30000, 30000},
        {160000, 0, 0},
        {160000, -5, 0},
        {MaxInt - 1000, 3000, 1000},
        {MaxInt, 3000, 0},
    }};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Milli);
        ScenarioDef s = EconomyField();
        s.Opponent->StartAlloyMilli = c.Start;
        const auto sim = Battle(s);
        Reservation& r =
            EconomyTestAccess::NewReservation(*sim, Side::Opponent, 2, EntityType::Bulwark, 60000, 1, false);
        r.RefundedMilli = 123; // overwritten whatever the outcome
        // Clears anything already pending, so the checks below see only what PayRefund emits.
        EconomyTestAccess::ClearEvents(*sim);
        EconomyTestAccess::PayRefund(*sim, r, c.Milli, 12);
        EXPECT_EQ(r.RefundedMilli, c.Refunded);
        EXPECT_EQ(sim->GetAlloyMilli(Side::Opponent), c.Start + c.Refunded);
        EXPECT_EQ(sim->GetTotalRefundedMilli(Side::Opponent), c.Refunded);
        // A refund must not count as income, or cancelling an order would inflate the side's
        // earnings.
        EXPECT_EQ(sim->GetTotalIncomeMilli(Side::Opponent), 0);
        const std::vector<SimEvent> events = EconomyTestAccess::PendingEvents(*sim);
        if (c.Refunded > 0)
        {
            ASSERT_EQ(events.size(), 1u);
            // The event carries the amount really paid, not the amount asked for, and the tick
            // passed in, 12.
            EXPECT_EQ(events[0], SimEvent(SimEventType::AlloyRefunded, 12, std::nullopt, 0, 2, r.Id,
                                          EntityType::Bulwark, Side::Opponent, LogicalPoint{}, c.Refunded,
                                          RejectReason::None, PowerKind::None));
        }
        else
        {
            EXPECT_TRUE(events.empty());
        }
    }
}

// Covers both kinds of reservation: production queued at a finished structure, and the one
// belonging to a site still being built.
TEST(EconomyReservations, ADestroyedStructureCancelsItsReservationsWithoutRefund)
{
    ScenarioDef s = EconomyField();
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{6, 6}}); // id 3
    const auto sim = Battle(s);
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 0, EntityType::Extractor, GridCell{5, 1})),
              RejectReason::None);
    sim->Step(); // the site is id 4 with reservation 1
    ASSERT_EQ(ViewOf(*sim, 4).Type, EntityType::Extractor);
    // Both positions are saved now, because the entities can no longer be looked up after the step
    // that removes them, while the events still report them.
    const LogicalPoint foundryAt = ViewOf(*sim, 3).Position;
    const LogicalPoint siteAt = ViewOf(*sim, 4).Position;

    // Two items of the Foundry back to back (the walk must not skip the second), one of the Core.
    Reservation& first =
        EconomyTestAccess::NewReservation(*sim, Side::Player, 3, EntityType::Skimmer, 40000, 1, false);
    Reservation& second =
        EconomyTestAccess::NewReservation(*sim, Side::Player, 3, EntityType::Lancer, 70000, 1, false);
    // This one belongs to the Core, which survives, so it must still be active at the end.
    Reservation& kept =
        EconomyTestAccess::NewReservation(*sim, Side::Player, 1, EntityType::Skimmer, 40000, 1, false);
    // Both structures die in the same tick, which makes the order of removal visible: id 3 first,
    // then id 4.
    EconomyTestAccess::Record(*sim, 3)->HealthMilli = 0;
    EconomyTestAccess::Record(*sim, 4)->HealthMilli = 0;
    const int32_t alloy = sim->GetAlloyMilli(Side::Player);
    sim->Step();

    std::vector<SimEvent> removal;
    for (const SimEvent& e : LastEvents(*sim))
    {
        // AlloyRefunded is kept in the filter on purpose: a refund paid by mistake would raise the
        // count above five and fail the test.
        if (e.Type == SimEventType::EntityDestroyed || e.Type == SimEventType::ProductionCancelled ||
            e.Type == SimEventType::ConstructionCancelled || e.Type == SimEventType::AlloyRefunded)
        {
            removal.push_back(e);
        }
    }
    ASSERT_EQ(removal.size(), 5u);
    EXPECT_EQ(removal[0].Type, SimEventType::EntityDestroyed);
    EXPECT_EQ(removal[0].EntityId, 3);
    // Cancellations follow directly after the destruction of their own structure, in the order the
    // reservations were created. The tick is 1 because the first step ran tick 0.
    EXPECT_EQ(removal[1],
              SimEvent(SimEventType::ProductionCancelled, 1, std::nullopt, 0, 3, first.Id,
                       EntityType::Skimmer, Side::Player, foundryAt, 0, RejectReason::None, PowerKind::None));
    EXPECT_EQ(removal[2],
              SimEvent(SimEventType::ProductionCancelled, 1, std::nullopt, 0, 3, second.Id,
                       EntityType::Lancer, Side::Player, foundryAt, 0, RejectReason::None, PowerKind::None));
    EXPECT_EQ(removal[3].Type, SimEventType::EntityDestroyed);
    EXPECT_EQ(removal[3].EntityId, 4);
    // A site stands for itself, so its event names entity 4 in both id fields, while a production
    // event has 0 in the first and the producer in the second.
    EXPECT_EQ(removal[4],
              SimEvent(SimEventType::ConstructionCancelled, 1, std::nullopt, 4, 4, 1, EntityType::Extractor,
                       Side::Player, siteAt, 0, RejectReason::None, PowerKind::None));

    for (const Reservation* r : {sim->FindReservation(1), &first, &second})
    {
        EXPECT_EQ(r->State, ReservationState::Cancelled);
        EXPECT_EQ(r->EndTick, 1);
        EXPECT_EQ(r->ReservedUnitSlots, 0);
        EXPECT_EQ(r->RefundedMilli, 0);
    }
    ASSERT_EQ(sim->ReservationCount(), 1);
    EXPECT_EQ(sim->GetReservationByIndex(0).Id, kept.Id);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Player), alloy + 50); // the Core's income, nothing given back
    EXPECT_EQ(sim->GetTotalRefundedMilli(Side::Player), 0);

    // The item is gone for good: cancelling it later is refused.
    ASSERT_EQ(sim->Submit(GameCommand::CancelProduction("p-2", Issuer::Player, 2, 2, first.Id)),
              RejectReason::None);
    sim->Step();
    // Submit took the command without complaint. The state of the reservation is judged only when
    // the step carries the command out, so the refusal arrives as an event.
    const std::vector<SimEvent> rejected = LastOfType(*sim, SimEventType::CommandRejected);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0].Reason, RejectReason::ReservationNotCancellable);
}

// --- Placing a site -------------------------------------------------------------------------------

TEST(EconomyBuild, ARangeModeSiteIsChargedSpawnedAndReserved)
{
    const auto sim = Battle(EconomyField());
    StepTo(*sim, 3);
    ASSERT_EQ(sim->Submit(BuildCommand("p-1", Side::Player, 3, EntityType::Extractor, GridCell{5, 1})),
              RejectReason::None);
    // Read after Submit and before the step, so the check below also shows that submitting alone
    // costs nothing.
    const int32_t before = sim->GetAlloyMilli(Side::Player);
    sim->Step();

    const StructureStats& stats = Ruleset::R2.Structure(EntityType::Extractor);
    const std::vector<SimEvent> events = LastEvents(*sim);
    ASSERT_GE(events.size(), 2u);
    // Acceptance is reported before the placement it leads to. The command asks for an Extractor,
    // yet this event shows Skimmer, the value also found in rejections, where the type field says
    // nothing about the command.
    EXPECT_EQ(events[0],
              SimEvent(SimEventType::CommandAccepted, 3, std::string("p-1"), 0, 0, 0, EntityType::Skimmer,
                       Side::Player, LogicalPoint{}, 0, RejectReason::None, PowerKind::None));
    // Cells are 1000mm wide and the footprint is 2 by 2, so a site at [5,1] has its centre at
    // (6000, 2000).
    EXPECT_EQ(events[1], SimEvent(SimEventType::StructurePlaced, 3, std::string("p-1"), 3, 0, 1,
                                  EntityType::Extractor, Side::Player, LogicalPoint{6000, 2000},
                                  stats.CostMilli, RejectReason::None, PowerKind::None));

    const EntityView site = ViewOf(*sim, 3);
    EXPECT_EQ(site.Type, EntityType::Extractor);
    EXPECT_TRUE(site.UnderConstruction);
    EXPECT_EQ(site.MaxHealthMilli, stats.MaxHealthMilli);
    // A new site starts with a quarter of its full health.
    EXPECT_EQ(site.HealthMilli, stats.MaxHealthMilli / 4);
    EXPECT_EQ(site.FootprintCell, (GridCell{5, 1}));
    // The far corner of the footprint is blocked as soon as the site is placed, not only when it
    // is finished.
    EXPECT_FALSE(sim->IsCellWalkable(GridCell{6, 2}));
    // Entity and reservation point at each other: the record holds reservation 1, and the
    // reservation names entity 3.
    EXPECT_EQ(EconomyTestAccess::Record(*sim, 3)->ReservationId, 1);
    ReservationView r;
    ASSERT_TRUE(sim->TryGetReservation(1, r));
    // Unlike queued production, a site's reservation is Building from its first tick, so start and
    // finish are known at once. It holds no unit slot.
    EXPECT_EQ(r, ReservationView(1, Side::Player, 3, EntityType::Extractor, stats.CostMilli, 0, 3,
                                 3 + stats.BuildTicks, ReservationState::Building, 0, true));
    // The 50 is the Core's income of the same tick. The unfinished Extractor adds nothing to it.
    EXPECT_EQ(sim->GetAlloyMilli(Side::Player), before - stats.CostMilli + 50);
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), stats.CostMilli);
    // Unfinished sites count as structures here, although they earn nothing yet.
    EXPECT_EQ(sim->GetStructureCount(Side::Player, EntityType::Extractor), 1);

    // One site at a time in range mode, per side.
    EXPECT_TRUE(sim->IsConstructorBusy(Side::Player));
    EXPECT_FALSE(sim->IsConstructorBusy(Side::Opponent));
    ASSERT_EQ(sim->Submit(BuildCommand("p-2", Side::Player, 4, EntityType::Foundry, GridCell{5, 5})),
              RejectReason::None);
    sim->Step();
    const std::vector<SimEvent> rejected = LastOfType(*sim, SimEventType::CommandRejected);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0],
              SimEvent(SimEventType::CommandRejected, 4, std::string("p-2"), 0, 0, 0, EntityType::Skimmer,
                       Side::Player, LogicalPoint{}, 0, RejectReason::ConstructorBusy, PowerKind::None));
    // A rejected build leaves the spending total as it was.
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), stats.CostMilli);
}

TEST(EconomyBuild, AnOpponentBuildPaysFromTheOpponentsAlloy)
{
    const auto sim = Battle(EconomyField());
    // The opponent's Core stands at [20,12]: a Foundry just west of it is in range.
    ASSERT_EQ(sim->Submit(BuildCommand("o-1", Side::Opponent, 0, EntityType::Foundry, GridCell{16, 12})),
              RejectReason::None);
    sim->Step();
    const std::vector<SimEvent> placed = LastOfType(*sim, SimEventType::StructurePlaced);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].Side, Side::Opponent);
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Opponent), 80000);
    EXPECT_EQ(sim->GetTotalSpentMilli(Side::Player), 0);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Opponent), 160000 - 80000 + 50);
}

// The same commands on the same field must give the same events in the same order. Any hidden
// state or unstable ordering would break this.
TEST(EconomyBuild, TwoIdenticalRunsGiveIdenticalEventStreams)
{
    const auto run = []
    {
        const auto sim = Battle(EconomyField());
        sim->Submit(BuildCommand("p-1", Side::Player, 2, EntityType::Extractor, GridCell{5, 1}));
        sim->Submit(BuildCommand("o-1", Side::Opponent, 2, EntityType::Foundry, GridCell{16, 12}));
        // Comes one tick after the player's first site, while that one is still being built, so
        // this build is turned down and the stream contains a rejection too.
        sim->Submit(BuildCommand("p-2", Side::Player, 3, EntityType::Foundry, GridCell{5, 5}));
        sim->Submit(GameCommand::CancelConstruction("o-2", Issuer::Opponent, 40, 40, 2));
        std::vector<SimEvent> events;
        for (int32_t t = 0; t < 200; ++t)
        {
            sim->Step();
            // Events have to be copied after each step, since LastEvents returns only those of the
            // latest one.
            for (const SimEvent& e : LastEvents(*sim))
            {
                events.push_back(e);
            }
        }
        // An event made up by the test, which carries the final tick and the player's alloy. A
        // difference in the balance that caused no event would still make the two streams unequal.
        events.push_back(SimEvent(SimEventType::MatchEnded, sim->Tick(), std::nullopt, 0, 0, 0,
                                  EntityType::Skimmer, Side::Player, LogicalPoint{},
                                  sim->GetAlloyMilli(Side::Player), RejectReason::None, PowerKind::None));
        return events;
    };
    const std::vector<SimEvent> first = run();
    EXPECT_EQ(first, run());
    // Both sites were placed.
    int32_t placed = 0;
    // Guards against a hollow pass: two runs in which nothing was placed would also compare equal.
    for (const SimEvent& e : first)
    {
        placed += e.Type == SimEventType::StructurePlaced ? 1 : 0;
    }
    EXPECT_EQ(placed, 2);
}

} // namespace
} // namespace Duskvane
