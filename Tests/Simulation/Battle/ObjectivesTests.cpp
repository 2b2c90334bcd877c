// Derricks, the Uplink and finite deposits of the v3 rules, on small open fields. Presence is
// shown with Wrights: they are units but unarmed, so two sides can share a disc without a fight.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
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
using Fixtures::StepTo;
using Fixtures::ViewOf;

// Points are in millimetres at cell centres: 12500 is the middle of cell 12. This one has to equal
// the relay of Battlefield(), because the Uplink tests compare event positions with it and place
// units on it.
constexpr LogicalPoint RelayPoint{12500, 8500};
// DerrickA and DerrickB lie 4000 mm apart, so with the 1000 mm radii used when both are on the
// field, a Wright at one centre cannot count for the other.
constexpr LogicalPoint DerrickA{5500, 12500};
constexpr LogicalPoint DerrickB{9500, 12500};
constexpr LogicalPoint DerrickC{17500, 3500};
constexpr LogicalPoint DerrickD{5500, 7500};

// The fixture battlefield (24 x 16 cells of 1 m, player Core 1 at [1,1], relay at (12500,
// 8500)) under the v3 rules, with a long time limit and no opponent AI.
ScenarioDef V3Field()
{
    ScenarioDef s = Battlefield();
    s.RulesetId = "v3";
    // This lies far beyond the step limits of the loops below, so a time-out draw cannot cut a
    // test short. The time limit test sets its own value.
    s.TimeoutTicks = 24000;
    return s;
}

// The order of calls gives each derrick its index: the first one added is GetObjective(0), and the
// same number comes back as the Value of its ObjectiveCaptured event. Swapping two calls changes
// what the tests expect.
void AddDerrick(ScenarioDef& s, LogicalPoint at, int32_t radiusMm, int32_t captureTicks)
{
    s.Objectives->push_back(ObjectiveDef{ObjectiveKind::Derrick, at, radiusMm, captureTicks});
}

// Passes tick for both numbers that follow the issuer, where the scripted matches pass two
// different ones, such as 2 and 90. The tick may be the current one or lie ahead: an order
// submitted at tick 3 may carry tick 60.
std::shared_ptr<const GameCommand> MoveOne(const std::string& id, Side side, int32_t tick, int32_t unit,
                                           LogicalPoint to)
{
    const std::array<int32_t, 1> ids{unit};
    return GameCommand::Move(id, side == Side::Opponent ? Issuer::Opponent : Issuer::Player, tick, tick, ids,
                             to);
}

// The events of the last step of the given types, in order.
std::vector<SimEvent> EventsOf(const Simulation& sim, std::initializer_list<SimEventType> types)
{
    // The result keeps the order in which the step raised the events, not the order of types.
    // Since it covers just the last step, a caller that wants a whole history has to collect after
    // each Step().
    std::vector<SimEvent> kept;
    for (const SimEvent& e : LastEvents(sim))
    {
        for (const SimEventType type : types)
        {
            if (e.Type == type)
            {
                kept.push_back(e);
                // Leaves the inner loop after a match, so a type listed twice in types would still
                // add the event once.
                break;
            }
        }
    }
    return kept;
}

// Steps once and answers how much the side's Alloy changed in that step.
int32_t StepGain(Simulation& sim, Side side)
{
    // This is the net change of one side, with Core income, derrick income and bonus together.
    // Tests therefore measure a plain step first and compare later ones with it. The step moves
    // both sides, so the other side's gain has to be read separately around the same call.
    const int32_t before = sim.GetAlloyMilli(side);
    sim.Step();
    return sim.GetAlloyMilli(side) - before;
}

// Steps until the condition holds after a step; fails the test after `limit` steps.
void StepUntil(Simulation& sim, const std::function<bool()>& done, int32_t limit = 400)
{
    // The condition is asked once per step and after it, so at least one step runs even if it
    // already holds. Conditions that remember the previous value rely on this.
    for (int32_t i = 0; i < limit; ++i)
    {
        sim.Step();
        if (done())
        {
            return;
        }
    }
    // FAIL returns from this function alone. The calling test is marked failed but goes on with
    // its next line, so later mismatches may just follow from this one.
    FAIL() << "condition not reached by tick " << sim.Tick();
}

// Builds an event that belongs to no single unit. Tests compare whole events, so the filler has to
// match as well: zero ids, no reject reason, and Skimmer as the entity type even where just
// Wrights are on the field. The tick is the one the step worked on, which is Tick() - 1 once the
// step is done.
SimEvent Expected(SimEventType type, int32_t tick, Side side, LogicalPoint position, int32_t value)
{
    return SimEvent(type, tick, std::nullopt, 0, 0, 0, EntityType::Skimmer, side, position, value,
                    RejectReason::None, PowerKind::None);
}

// The array behind a namespace-scope initializer_list lives as long as the list itself, so handing
// this to EventsOf by value is valid in every test.
const std::initializer_list<SimEventType> UplinkEvents{SimEventType::RelayProgress,
                                                       SimEventType::RelayContested,
                                                       SimEventType::RelayCaptured, SimEventType::MatchEnded};

// --- Set-up and views ---------------------------------------------------------------------------

TEST(ObjectivesSetUp, DerricksStartWithoutOwnerOnlyUnderRuleSetsWithDerricks)
{
    ScenarioDef s = V3Field();
    AddDerrick(s, DerrickA, 1200, 30);
    AddDerrick(s, DerrickC, 800, 45);

    const auto v3 = Battle(s);
    ASSERT_EQ(v3->ObjectiveCount(), 2);
    // An unowned derrick still reads Player in its side fields, so Owner means something only
    // together with HasOwner, which is false here.
    EXPECT_EQ(v3->GetObjective(0), ObjectiveView(0, ObjectiveKind::Derrick, DerrickA, 1200, 30, false,
                                                 Side::Player, 0, Side::Player));
    EXPECT_EQ(v3->GetObjective(1), ObjectiveView(1, ObjectiveKind::Derrick, DerrickC, 800, 45, false,
                                                 Side::Player, 0, Side::Player));
    // Two derricks give the valid indices 0 and 1. The first index past the end and the first
    // below zero both throw, unlike GetDepositRemainingMilli, which answers -1.
    EXPECT_THROW(v3->GetObjective(2), ArgumentOutOfRangeError);
    EXPECT_THROW(v3->GetObjective(-1), ArgumentOutOfRangeError);
    EXPECT_EQ(v3->UplinkSide(), Side::Player);
    EXPECT_EQ(v3->GetObjectiveIncomeMilliPerTick(Side::Player), 0);
    EXPECT_EQ(v3->GetObjectiveIncomeMilliPerTick(Side::Opponent), 0);

    // For v3-lite the scenario keeps both derricks and the count is still 0, so it is the rule set
    // that decides whether they enter the battle.
    for (const char* id : {"v3-lite", "r2"})
    {
        ScenarioDef other = s;
        other.RulesetId = id;
        if (other.RulesetId == "r2")
        {
            other.Objectives->clear(); // r2 maps carry no objectives
        }
        EXPECT_EQ(Battle(other)->ObjectiveCount(), 0) << id;
    }
}

// --- Derricks -----------------------------------------------------------------------------------

TEST(Derricks, ALoneSideCapturesAtItsCaptureTicksGetsTheBonusAndIsPaidFromTheNextTick)
{
    ScenarioDef s = V3Field();
    AddDerrick(s, DerrickA, 1000, 5);
    AddUnit(s, Side::Player, EntityType::Wright, DerrickA); // id 2
    const auto sim = Battle(s);

    // The Cores' own income is whatever the economy pays; the derrick's comes on top of it.
    const int32_t base = StepGain(*sim, Side::Player);
    // The Wright starts on the centre, so the very first step, tick 0, already counts. With 5
    // capture ticks, progress 1 to 4 falls on ticks 0 to 3 and the capture on tick 4.
    EXPECT_EQ(sim->GetObjective(0).ProgressTicks, 1);
    for (int32_t progress = 2; progress <= 4; ++progress)
    {
        EXPECT_EQ(StepGain(*sim, Side::Player), base);
        EXPECT_EQ(sim->GetObjective(0).ProgressTicks, progress);
        EXPECT_FALSE(sim->GetObjective(0).HasOwner);
    }

    // Tick 4: captured, the first-capture bonus, no income yet.
    EXPECT_EQ(StepGain(*sim, Side::Player), base + 100000);
    const std::vector<SimEvent> captured = EventsOf(*sim, {SimEventType::ObjectiveCaptured});
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], Expected(SimEventType::ObjectiveCaptured, 4, Side::Player, DerrickA, 0));
    // The capture puts the progress back to 0 instead of leaving it at 5, and HasOwner turns true.
    EXPECT_EQ(sim->GetObjective(0), ObjectiveView(0, ObjectiveKind::Derrick, DerrickA, 1000, 5, true,
                                                  Side::Player, 0, Side::Player));
    // The rate shows 75 as soon as the derrick is taken, although the step that took it paid none
    // of it. The first payment is seen in the next step.
    EXPECT_EQ(sim->GetObjectiveIncomeMilliPerTick(Side::Player), 75);

    // From tick 5 the derrick pays; the owner standing alone in it shows no progress.
    for (int32_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(StepGain(*sim, Side::Player), base + 75);
        EXPECT_EQ(sim->GetObjective(0).ProgressTicks, 0);
        EXPECT_TRUE(EventsOf(*sim, {SimEventType::ObjectiveCaptured}).empty());
    }
}

// Runs four derricks side by side with different capture times, so that captures in the same tick
// and a later one can be told apart by the Alloy gained. The gain of a step separates the cases:
// 100000 for a bonus, 75 for each derrick already held.
TEST(Derricks, EachSidesFirstCaptureAloneIsPaidTheBonusAndTheLowerIndexWinsATie)
{
    ScenarioDef s = V3Field();
    AddDerrick(s, DerrickA, 1000, 3);
    AddDerrick(s, DerrickB, 1000, 3);
    AddDerrick(s, DerrickC, 1000, 3);
    // Six capture ticks instead of three put this capture on tick 5, well after the bonus was paid
    // on tick 2.
    AddDerrick(s, DerrickD, 1000, 6);
    AddUnit(s, Side::Player, EntityType::Wright, DerrickA);
    AddUnit(s, Side::Player, EntityType::Wright, DerrickB);
    AddUnit(s, Side::Player, EntityType::Wright, DerrickD);
    AddUnit(s, Side::Opponent, EntityType::Wright, DerrickC);
    const auto sim = Battle(s);

    // StepGain watches one side, so the opponent's base is taken by hand around the same step.
    const int32_t opponentBefore = sim->GetAlloyMilli(Side::Opponent);
    const int32_t playerBase = StepGain(*sim, Side::Player);
    const int32_t opponentBase = sim->GetAlloyMilli(Side::Opponent) - opponentBefore;
    EXPECT_EQ(StepGain(*sim, Side::Player), playerBase);

    // Tick 2: the player takes 0 and 1 (one bonus), the opponent takes 2 (its own bonus).
    const int32_t opponentAtTwo = sim->GetAlloyMilli(Side::Opponent);
    // Two derricks fall to the player in this step, yet the gain is 100000 and not 200000.
    EXPECT_EQ(StepGain(*sim, Side::Player), playerBase + 100000);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Opponent) - opponentAtTwo, opponentBase + 100000);
    const std::vector<SimEvent> captured = EventsOf(*sim, {SimEventType::ObjectiveCaptured});
    // The events come in index order, 0, 1, 2, and not grouped by the moment or side in any other
    // way. The last argument of each expected event is that index.
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(captured[0], Expected(SimEventType::ObjectiveCaptured, 2, Side::Player, DerrickA, 0));
    EXPECT_EQ(captured[1], Expected(SimEventType::ObjectiveCaptured, 2, Side::Player, DerrickB, 1));
    EXPECT_EQ(captured[2], Expected(SimEventType::ObjectiveCaptured, 2, Side::Opponent, DerrickC, 2));

    // Ticks 3 and 4: two derricks pay the player, one the opponent.
    const int32_t opponentAtThree = sim->GetAlloyMilli(Side::Opponent);
    EXPECT_EQ(StepGain(*sim, Side::Player), playerBase + 150);
    EXPECT_EQ(sim->GetAlloyMilli(Side::Opponent) - opponentAtThree, opponentBase + 75);
    EXPECT_EQ(StepGain(*sim, Side::Player), playerBase + 150);

    // Tick 5: the player's third derrick pays no second bonus.
    EXPECT_EQ(StepGain(*sim, Side::Player), playerBase + 150);
    ASSERT_EQ(EventsOf(*sim, {SimEventType::ObjectiveCaptured}).size(), 1u);
    EXPECT_EQ(EventsOf(*sim, {SimEventType::ObjectiveCaptured})[0],
              Expected(SimEventType::ObjectiveCaptured, 5, Side::Player, DerrickD, 3));
    EXPECT_EQ(StepGain(*sim, Side::Player), playerBase + 225);
    EXPECT_EQ(sim->GetObjectiveIncomeMilliPerTick(Side::Player), 225);
    EXPECT_EQ(sim->GetObjectiveIncomeMilliPerTick(Side::Opponent), 75);
}

// Walks one derrick through its four situations in turn: held by one side, empty, shared, and held
// by the other side. Each part starts from the state the previous one left, so the order of the
// moves matters.
TEST(Derricks, AnEmptyDiscFreezesProgressAContestedOneResetsItAndANewSideStartsOver)
{
    ScenarioDef s = V3Field();
    // The 1000 capture ticks keep the derrick unowned for the whole test. A capture would also set
    // the progress to 0 and could then be mistaken for a contested disc.
    AddDerrick(s, DerrickA, 1500, 1000);
    AddUnit(s, Side::Player, EntityType::Wright, DerrickA);                     // id 2
    // Ids are given to the player's Core and units first, then to the opponent's: 1, 2, then 3 for
    // the Core and 4 for this Wright. Another player unit would shift the opponent's ids and the
    // orders that name them.
    AddUnit(s, Side::Opponent, EntityType::Wright, {DerrickA.X + 7000, 12500}); // id 4
    const auto sim = Battle(s);
    const auto progress = [&] { return sim->GetObjective(0).ProgressTicks; };

    StepTo(*sim, 10);
    EXPECT_EQ(progress(), 10);

    // Out of the disc: the progress stops where it was and stays.
    ASSERT_EQ(sim->Submit(MoveOne("p-out", Side::Player, 10, 2, {5500, 5500})), RejectReason::None);
    int32_t last = progress();
    // The condition updates last on each call, so it compares neighbouring steps and stops at the
    // first one without progress, which is when the Wright has left the disc.
    StepUntil(*sim,
              [&]
              {
                  const bool frozen = progress() == last;
                  last = progress();
                  return frozen;
              });
    const int32_t frozenAt = progress();
    // The Wright needs some ticks to walk the 1500 mm to the rim and counts until then, so the
    // frozen value is above 10. The exact number depends on its speed and is not fixed here.
    EXPECT_GT(frozenAt, 10);
    for (int32_t i = 0; i < 30; ++i)
    {
        sim->Step();
        EXPECT_EQ(progress(), frozenAt);
    }
    // An empty disc keeps the capturing side as well as the progress, which is what lets the same
    // side resume.
    EXPECT_EQ(sim->GetObjective(0).CapturingSide, Side::Player);

    // Back in: it resumes from there.
    ASSERT_EQ(sim->Submit(MoveOne("p-back", Side::Player, sim->Tick(), 2, DerrickA)), RejectReason::None);
    StepUntil(*sim, [&] { return progress() != frozenAt; });
    EXPECT_EQ(progress(), frozenAt + 1);

    // Both sides inside: 0 every tick, the capturing side unchanged.
    ASSERT_EQ(sim->Submit(MoveOne("o-in", Side::Opponent, sim->Tick(), 4, {DerrickA.X + 1100, 12500})),
              RejectReason::None);
    StepUntil(*sim, [&] { return progress() == 0; });
    for (int32_t i = 0; i < 20; ++i)
    {
        sim->Step();
        EXPECT_EQ(progress(), 0);
        EXPECT_EQ(sim->GetObjective(0).CapturingSide, Side::Player);
    }

    // The player leaves: the opponent alone becomes the capturing side and counts from 1.
    ASSERT_EQ(sim->Submit(MoveOne("p-away", Side::Player, sim->Tick(), 2, {5500, 5500})), RejectReason::None);
    // The change of capturing side and the first counted tick fall in the same step, so the
    // progress reads 1 and not 0.
    StepUntil(*sim, [&] { return sim->GetObjective(0).CapturingSide == Side::Opponent; });
    EXPECT_EQ(progress(), 1);
    EXPECT_FALSE(sim->GetObjective(0).HasOwner);
}

// Follows a derrick from its first owner to the second, checking both sides' Alloy in each step.
// With the capture in tick T, the player still gets 75 in T while the opponent gets the 100000
// bonus; in T + 1 the player is back to its base and the opponent gets 75.
TEST(Derricks, AHeldDerrickPaysItsOldOwnerUntilTheOtherSideTakesItOver)
{
    ScenarioDef s = V3Field();
    AddDerrick(s, DerrickA, 1500, 3);
    AddUnit(s, Side::Player, EntityType::Wright, DerrickA);                     // id 2
    AddUnit(s, Side::Opponent, EntityType::Wright, {DerrickA.X + 7000, 12500}); // id 4
    const auto sim = Battle(s);

    // Each side's own income, before anybody owns the derrick.
    const int32_t opponentBefore = sim->GetAlloyMilli(Side::Opponent);
    const int32_t playerBase = StepGain(*sim, Side::Player);
    const int32_t opponentBase = sim->GetAlloyMilli(Side::Opponent) - opponentBefore;
    StepTo(*sim, 3);
    ASSERT_TRUE(sim->GetObjective(0).HasOwner);

    ASSERT_EQ(sim->Submit(MoveOne("p-out", Side::Player, 3, 2, {5500, 3500})), RejectReason::None);
    // Ordered for tick 60 so that the player's Wright is out of the disc before the opponent
    // arrives. If both were inside, the disc would be contested.
    ASSERT_EQ(sim->Submit(MoveOne("o-in", Side::Opponent, 60, 4, DerrickA)), RejectReason::None);

    // Until the capture the derrick stays the player's and pays the player; it then changes owner
    // directly, the opponent is paid its first-capture bonus, and the income follows from the next
    // tick.
    int32_t captureTick = -1;
    while (sim->Tick() < 400)
    {
        const int32_t playerAlloy = sim->GetAlloyMilli(Side::Player);
        const int32_t opponentAlloy = sim->GetAlloyMilli(Side::Opponent);
        // Read before the step, so it says whether an earlier step made the capture. The step that
        // captures is thus still checked against the old owner's income.
        const bool captured = captureTick >= 0;
        ASSERT_TRUE(sim->GetObjective(0).HasOwner);
        // HasOwner and Owner are checked in each round, so a moment without an owner between the
        // two sides would end the test.
        ASSERT_EQ(sim->GetObjective(0).Owner, captured ? Side::Opponent : Side::Player);
        sim->Step();
        const int32_t playerGain = sim->GetAlloyMilli(Side::Player) - playerAlloy;
        const int32_t opponentGain = sim->GetAlloyMilli(Side::Opponent) - opponentAlloy;
        if (captured)
        {
            EXPECT_EQ(playerGain, playerBase);
            EXPECT_EQ(opponentGain, opponentBase + 75);
            break;
        }
        EXPECT_EQ(playerGain, playerBase + 75);
        const std::vector<SimEvent> events = EventsOf(*sim, {SimEventType::ObjectiveCaptured});
        if (events.empty())
        {
            EXPECT_EQ(opponentGain, opponentBase);
            continue;
        }
        // Tick() has already moved on after the step, so the capture belongs to the tick before.
        captureTick = sim->Tick() - 1;
        EXPECT_EQ(events, std::vector<SimEvent>{Expected(SimEventType::ObjectiveCaptured, captureTick,
                                                         Side::Opponent, DerrickA, 0)});
        EXPECT_EQ(opponentGain, opponentBase + 100000);
    }
    // Stays at -1 if nobody took the derrick over, so this also fails when the loop ran out at
    // tick 400.
    ASSERT_GE(captureTick, 60);
    EXPECT_EQ(sim->GetObjectiveIncomeMilliPerTick(Side::Player), 0);
    EXPECT_EQ(sim->GetObjectiveIncomeMilliPerTick(Side::Opponent), 75);
}

// One step is enough for each case: a unit that counts shows progress 1 at once, one that does not
// leaves it at 0.
TEST(Derricks, OnlyLivingUnitsWithinTheRadiusCount)
{
    // A unit exactly on the rim counts, one a millimetre further does not, and a structure inside
    // never does.
    struct Case
    {
        LogicalPoint Unit;
        bool Counts;
    };
    // The third point is off both axes: 600² + 800² = 1000², so it lies exactly on the rim. It
    // would fail if the offsets were simply added up, 1400 against 1000.
    const std::array<Case, 3> cases{{
        {{DerrickA.X + 1000, DerrickA.Z}, true},
        {{DerrickA.X + 1001, DerrickA.Z}, false},
        {{DerrickA.X + 600, DerrickA.Z + 800}, true},
    }};
    for (const Case& c : cases)
    {
        ScenarioDef s = V3Field();
        AddDerrick(s, DerrickA, 1000, 50);
        AddUnit(s, Side::Player, EntityType::Wright, c.Unit);
        const auto sim = Battle(s);
        sim->Step();
        EXPECT_EQ(sim->GetObjective(0).ProgressTicks, c.Counts ? 1 : 0) << c.Unit.X << "," << c.Unit.Z;
    }

    ScenarioDef s = V3Field();
    AddDerrick(s, {6500, 10500}, 1500, 50);
    // The centre of cell [5,9] is (5500, 9500), about 1414 mm from the disc's centre and so inside
    // the 1500 mm radius. The progress of 0 therefore comes from the Foundry being a structure,
    // not from distance.
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{5, 9}});
    const auto sim = Battle(s);
    sim->Step();
    EXPECT_EQ(sim->GetObjective(0).ProgressTicks, 0);
}

// --- The Uplink ---------------------------------------------------------------------------------

TEST(Uplink, ALoneSideReportsEveryTwentyTicksAndCapturesAtItsCaptureTicksToDecideTheMatch)
{
    struct Case
    {
        // Written with the namespace because the member has the same name as its type.
        Duskvane::Side Side;
        int32_t CaptureTicks;
        MatchResult Result;
        MatchPhase Phase;
    };
    // With 45 the capture comes five ticks after the report of 40. With 40 the report and the
    // capture fall in the same step, which fixes their order: progress first, then capture, then
    // match end.
    const std::array<Case, 3> cases{{
        {Side::Player, 45, MatchResult::PlayerWonRelay, MatchPhase::Won},
        {Side::Player, 40, MatchResult::PlayerWonRelay, MatchPhase::Won},
        {Side::Opponent, 45, MatchResult::PlayerLostRelay, MatchPhase::Lost},
    }};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "capture " << c.CaptureTicks << " side " << static_cast<int>(c.Side));
        ScenarioDef s = V3Field();
        s.RelayActiveFromTicks = 30;
        s.RelayCaptureTicks = c.CaptureTicks;
        AddUnit(s, c.Side, EntityType::Wright, RelayPoint);
        const auto sim = Battle(s);

        std::vector<SimEvent> events;
        // The bound of 500 ends the loop if the match is never decided; the comparisons below then
        // fail instead of the test hanging.
        while (sim->Phase() == MatchPhase::Running && sim->Tick() < 500)
        {
            sim->Step();
            if (sim->Tick() == 30)
            {
                EXPECT_EQ(sim->RelayUncontestedTicks(), 0); // nothing counts before the active tick
            }
            for (const SimEvent& e : EventsOf(*sim, UplinkEvents))
            {
                events.push_back(e);
            }
        }

        // Progress n is reached in tick 29 + n.
        std::vector<SimEvent> expected{Expected(SimEventType::RelayProgress, 49, c.Side, RelayPoint, 20),
                                       Expected(SimEventType::RelayProgress, 69, c.Side, RelayPoint, 40)};
        // Tick 30 is the first that counts and gives progress 1, hence 29 + n. For 45 capture
        // ticks the end is tick 74, for 40 it is tick 69.
        const int32_t end = 29 + c.CaptureTicks;
        expected.push_back(Expected(SimEventType::RelayCaptured, end, c.Side, RelayPoint, c.CaptureTicks));
        // The end event carries Player and an empty position whoever wins. The outcome is in its
        // value, the MatchResult as a number.
        SimEvent ended =
            Expected(SimEventType::MatchEnded, end, Side::Player, {}, static_cast<int32_t>(c.Result));
        expected.push_back(ended);
        EXPECT_EQ(events, expected);
        EXPECT_EQ(sim->Result(), c.Result);
        EXPECT_EQ(sim->Phase(), c.Phase);
        EXPECT_EQ(sim->UplinkSide(), c.Side);
        EXPECT_TRUE(sim->RelayCaptured());
    }
}

// Here the newcomer joins while the player is still inside, so nobody counts. The opponent's
// target is 1100 mm from the Uplink, within its 1500 mm radius.
TEST(Uplink, BothSidesPresentDropProgressOnceAndHoldItContested)
{
    ScenarioDef s = V3Field();
    AddUnit(s, Side::Player, EntityType::Wright, RelayPoint);       // id 2
    AddUnit(s, Side::Opponent, EntityType::Wright, {12500, 14500}); // id 4, outside
    const auto sim = Battle(s);
    StepTo(*sim, 10);
    ASSERT_EQ(sim->RelayUncontestedTicks(), 10);
    ASSERT_EQ(sim->Submit(MoveOne("o-in", Side::Opponent, 10, 4, {12500, 9600})), RejectReason::None);

    StepUntil(*sim, [&] { return sim->RelayContested(); });
    // The event names the opponent, whose arrival broke the progress, while UplinkSide() below
    // stays with the player.
    EXPECT_EQ(EventsOf(*sim, UplinkEvents),
              std::vector<SimEvent>{
                  Expected(SimEventType::RelayContested, sim->Tick() - 1, Side::Opponent, RelayPoint, 0)});
    EXPECT_EQ(sim->RelayUncontestedTicks(), 0);
    // Forty steps is twice the reporting interval, so progress that kept counting unseen would
    // show up as a report. The contested event is not repeated while the state lasts.
    for (int32_t i = 0; i < 40; ++i)
    {
        sim->Step();
        EXPECT_TRUE(EventsOf(*sim, UplinkEvents).empty()) << sim->Tick();
        EXPECT_EQ(sim->RelayUncontestedTicks(), 0);
        EXPECT_TRUE(sim->RelayContested());
    }
    EXPECT_EQ(sim->UplinkSide(), Side::Player);
}

// The opponent enters an empty disc, since its order waits for tick 80 and the player left after
// tick 10. The player's frozen progress is dropped with a contested event, as with a shared disc,
// but the count goes to 1 instead of 0 because the newcomer is alone.
TEST(Uplink, ANewcomerAloneResetsTheProgressAndCountsItsFirstTickAtOnce)
{
    ScenarioDef s = V3Field();
    AddUnit(s, Side::Player, EntityType::Wright, RelayPoint);       // id 2
    AddUnit(s, Side::Opponent, EntityType::Wright, {12500, 14500}); // id 4, outside
    const auto sim = Battle(s);
    StepTo(*sim, 10);
    ASSERT_EQ(sim->Submit(MoveOne("p-out", Side::Player, 10, 2, {12500, 2500})), RejectReason::None);
    ASSERT_EQ(sim->Submit(MoveOne("o-in", Side::Opponent, 80, 4, RelayPoint)), RejectReason::None);

    // The player's progress stays while the disc is empty.
    StepTo(*sim, 80);
    // Above 10 because the player's Wright goes on counting while it walks to the rim.
    const int32_t held = sim->RelayUncontestedTicks();
    EXPECT_GT(held, 10);
    EXPECT_FALSE(sim->RelayContested());

    StepUntil(*sim, [&] { return sim->UplinkSide() == Side::Opponent; });
    EXPECT_EQ(EventsOf(*sim, UplinkEvents),
              std::vector<SimEvent>{
                  Expected(SimEventType::RelayContested, sim->Tick() - 1, Side::Opponent, RelayPoint, 0)});
    EXPECT_EQ(sim->RelayUncontestedTicks(), 1);
    sim->Step();
    EXPECT_EQ(sim->RelayUncontestedTicks(), 2);
}

// The Uplink's radius is not set by this scenario as a derrick's is, so both offsets have to
// follow if the 1500 mm changes.
TEST(Uplink, CountsUnitsUpToTheRadiusInclusive)
{
    for (const int32_t offset : {1500, 1501})
    {
        ScenarioDef s = V3Field();
        AddUnit(s, Side::Player, EntityType::Wright, {RelayPoint.X, RelayPoint.Z + offset});
        const auto sim = Battle(s);
        sim->Step();
        EXPECT_EQ(sim->RelayUncontestedTicks(), offset == 1500 ? 1 : 0) << offset;
    }
}

// --- A whole v3 match ---------------------------------------------------------------------------

// Three Skimmers walk from home to the Uplink on a player's orders and hold it; the opponent
// has nobody near. The match is won by the Uplink.
std::unique_ptr<Simulation> UplinkMatch()
{
    ScenarioDef s = V3Field();
    s.RelayCaptureTicks = 100;
    AddUnit(s, Side::Player, EntityType::Skimmer, {5500, 2500}); // ids 2..4
    AddUnit(s, Side::Player, EntityType::Skimmer, {5500, 4500});
    AddUnit(s, Side::Player, EntityType::Skimmer, {6500, 3500});
    AddDerrick(s, {9500, 5500}, 1000, 20); // on the way
    auto sim = Battle(s, 7);
    const std::array<int32_t, 3> squad{2, 3, 4};
    // EXPECT is used here because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 1, 0, squad, {9500, 5500})),
              RejectReason::None);
    // Submitted before the first step but dated tick 90. The squad has until then to reach the
    // derrick and stand there for its 20 capture ticks.
    EXPECT_EQ(sim->Submit(GameCommand::Move("p-2", Issuer::Player, 2, 90, squad, RelayPoint)),
              RejectReason::None);
    return sim;
}

// Collects one line for each event of the match. Value and side are appended to the text so that
// two runs differing just in those do not compare equal.
std::vector<std::string> RunToEnd(Simulation& sim)
{
    std::vector<std::string> texts;
    while (sim.Phase() == MatchPhase::Running && sim.Tick() < 2000)
    {
        sim.Step();
        for (const SimEvent& e : LastEvents(sim))
        {
            texts.push_back(e.ToString() + " v" + std::to_string(e.Value) + " s" +
                            std::to_string(static_cast<int>(e.Side)));
        }
    }
    return texts;
}

TEST(V3Match, AScriptedMatchIsWonByTheUplinkAndRunsAlikeTwice)
{
    const auto sim = UplinkMatch();
    const std::vector<std::string> events = RunToEnd(*sim);

    EXPECT_EQ(sim->Phase(), MatchPhase::Won);
    EXPECT_EQ(sim->Result(), MatchResult::PlayerWonRelay);
    EXPECT_TRUE(sim->RelayCaptured());
    EXPECT_EQ(sim->GetObjective(0).Owner, Side::Player); // the derrick on the way was taken
    EXPECT_TRUE(sim->GetObjective(0).HasOwner);
    const std::vector<SimEvent> last = EventsOf(*sim, UplinkEvents);
    // Just the last step is left in the event list. Its three events rely on the 100 capture ticks
    // being a multiple of 20: the final progress report then falls in the capturing step.
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].Type, SimEventType::RelayProgress);
    EXPECT_EQ(last[0].Value, 100);
    EXPECT_EQ(last[1].Type, SimEventType::RelayCaptured);
    EXPECT_EQ(last[1].Value, 100);
    EXPECT_EQ(last[2].Value, static_cast<int32_t>(MatchResult::PlayerWonRelay));

    // After the end a step only empties the event list.
    const int32_t endTick = sim->Tick();
    sim->Step();
    EXPECT_EQ(sim->Tick(), endTick);
    EXPECT_EQ(sim->LastTickEventCount(), 0);

    // A second simulation is built from the same set-up and orders, and its whole event text has
    // to match the first, order included.
    const auto again = UplinkMatch();
    EXPECT_EQ(RunToEnd(*again), events);
}

TEST(V3Match, TheTimeLimitIsADrawUnderV3)
{
    ScenarioDef s = V3Field();
    // Ticks 0 to 49 are played, so the match is over once Tick() reads 50. Nobody stands on the
    // Uplink, so nothing decides it earlier.
    s.TimeoutTicks = 50;
    const auto sim = Battle(s);
    StepTo(*sim, 50);
    EXPECT_EQ(sim->Result(), MatchResult::Draw);
    EXPECT_EQ(sim->Phase(), MatchPhase::Drawn);
}

// The packed v3 map, without its opponent AI: the player's army takes the derrick north of its
// base, then holds the Uplink once it opens and wins.
TEST(V3Match, OnHarbourDeltaTheArmyTakesADerrickAndThenTheUplink)
{
    std::ifstream in(std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/harbour-delta.json",
                     std::ios::binary);
    ASSERT_TRUE(in) << "harbour-delta is not packed";
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ScenarioLoadResult loaded = ScenarioLoader::Load(bytes);
    // Has to come before the result is dereferenced below, since a failed load would leave nothing
    // to copy.
    ASSERT_TRUE(loaded.Scenario());
    // A copy, so that the opponent AI can be switched off for this test.
    ScenarioDef s = *loaded.Scenario();
    s.OpponentAiEnabled = false;
    ASSERT_EQ(s.RulesetId, "v3");
    ASSERT_EQ(s.Objectives->size(), 2u);
    // Index 1 is used again below as the Value expected in the capture event, so reordering the
    // map's objectives would break both places.
    const LogicalPoint derrick = (*s.Objectives)[1]->Position;
    const auto sim = Battle(s, 11);

    EXPECT_EQ(sim->ObjectiveCount(), 2);
    // Amounts run parallel to the deposits: entry i belongs to deposit i, and each one starts the
    // battle full.
    for (size_t i = 0; i < s.Deposits->size(); ++i)
    {
        EXPECT_EQ(sim->GetDepositRemainingMilli(static_cast<int32_t>(i)), (*s.DepositAmountsMilli)[i]);
    }

    // Player: Core 1, Wright 2, then the army 3..7.
    const std::array<int32_t, 5> army{3, 4, 5, 6, 7};
    ASSERT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 1, 0, army, derrick)), RejectReason::None);
    // Leaving at tick 1500 gives the army 900 ticks to be in place when the Uplink opens at 2400.
    ASSERT_EQ(sim->Submit(GameCommand::Move("p-2", Issuer::Player, 2, 1500, army, s.Relay)),
              RejectReason::None);

    int32_t derrickTick = -1;
    int32_t captureTick = -1;
    while (sim->Phase() == MatchPhase::Running && sim->Tick() < 6000)
    {
        sim->Step();
        for (const SimEvent& e : LastEvents(*sim))
        {
            if (e.Type == SimEventType::ObjectiveCaptured)
            {
                // The event's own tick is used for the comparison, so this checks side, place and
                // index. When the capture happened is checked after the loop.
                EXPECT_EQ(e, Expected(SimEventType::ObjectiveCaptured, e.Tick, Side::Player, derrick, 1));
                derrickTick = e.Tick;
            }
            if (e.Type == SimEventType::RelayCaptured)
            {
                EXPECT_EQ(e, Expected(SimEventType::RelayCaptured, e.Tick, Side::Player, s.Relay, 900));
                captureTick = e.Tick;
            }
        }
    }
    // Also fails if the derrick was not taken, as the value is then still -1.
    EXPECT_GT(derrickTick, 300);
    EXPECT_LT(derrickTick, 1500);
    EXPECT_EQ(sim->GetObjectiveIncomeMilliPerTick(Side::Player), 75);
    // The Uplink opens at tick 2400 and takes 900 ticks alone.
    EXPECT_EQ(captureTick, 2400 + 900 - 1);
    EXPECT_EQ(sim->Result(), MatchResult::PlayerWonRelay);
}

// --- Finite deposits ----------------------------------------------------------------------------

// Two deposits; the player's Extractor (id 3, after both Cores) stands on the second, at [8,4].
ScenarioDef DepositField(std::vector<int32_t> amounts)
{
    // The order of the two deposits gives them the indices 0 and 1, and amounts has to follow it.
    // An empty list stands for deposits without a limit.
    ScenarioDef s = V3Field();
    s.Deposits->push_back(GridCell{4, 8});
    s.Deposits->push_back(GridCell{8, 4});
    *s.DepositAmountsMilli = std::move(amounts);
    s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Extractor, GridCell{8, 4}});
    return s;
}

// The Extractor pays what it takes: with 250 in the ground it earns 100, 100 and 50, then nothing.
// The side's gain, the amount left and the event are checked in the same step.
TEST(FiniteDeposits, AnExtractorDrawsItsDepositDryOnceAndThenEarnsNothing)
{
    const int32_t coreIncome = Ruleset::V3.IncomeMilliPerTick(EntityType::Core);
    const int32_t extractorIncome = Ruleset::V3.IncomeMilliPerTick(EntityType::Extractor);
    // The Taken lists below are worked out for 100 a tick, so the test stops here if the rule set
    // changes that.
    ASSERT_EQ(extractorIncome, 100);

    // Amounts left after each tick; the tick that takes the last of it reports the deposit.
    struct Case
    {
        int32_t Amount;
        std::vector<int32_t> Taken;
        int32_t DryTick;
    };
    const std::array<Case, 3> cases{{
        {250, {100, 100, 50, 0, 0}, 2},
        {200, {100, 100, 0, 0}, 1}, // exactly used up: still reported, in the tick that empties it
        {1, {1, 0, 0}, 0},
    }};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Amount);
        const auto sim = Battle(DepositField({5000, c.Amount}));
        ASSERT_EQ(ViewOf(*sim, 3).Type, EntityType::Extractor);
        EXPECT_EQ(sim->GetDepositRemainingMilli(0), 5000);
        EXPECT_EQ(sim->GetDepositRemainingMilli(1), c.Amount);

        int32_t left = c.Amount;
        int32_t depletedEvents = 0;
        // The battle starts at tick 0 and each round makes one step, so the index is also the tick
        // the step works on.
        for (size_t tick = 0; tick < c.Taken.size(); ++tick)
        {
            EXPECT_EQ(StepGain(*sim, Side::Player), coreIncome + c.Taken[tick]) << tick;
            left -= c.Taken[tick];
            EXPECT_EQ(sim->GetDepositRemainingMilli(1), left) << tick;
            for (const SimEvent& e : EventsOf(*sim, {SimEventType::DepositDepleted}))
            {
                ++depletedEvents;
                EXPECT_EQ(static_cast<int32_t>(tick), c.DryTick);
                const EntityView extractor = ViewOf(*sim, 3);
                // Unlike the events made by Expected, this one names an entity: id 3 with its type
                // and position. Its value is the index of the deposit, 1.
                EXPECT_EQ(e, SimEvent(SimEventType::DepositDepleted, c.DryTick, std::nullopt, 3, 0, 0,
                                      EntityType::Extractor, Side::Player, extractor.Position, 1,
                                      RejectReason::None, PowerKind::None));
            }
        }
        // The steps after the deposit ran dry are part of each case, so a report repeated on them
        // would be counted here.
        EXPECT_EQ(depletedEvents, 1);
        EXPECT_EQ(sim->GetDepositRemainingMilli(0), 5000); // nobody draws on the first
    }
}

// Covers the ways to get -1: no amounts given, a rule set without finite deposits, and an index
// out of range. A caller cannot tell an unlimited deposit from a wrong index by this value.
TEST(FiniteDeposits, DepositsAreUnlimitedWithoutAmountsOrWithoutFiniteFields)
{
    const int32_t coreIncome = Ruleset::V3.IncomeMilliPerTick(EntityType::Core);
    const auto unlimited = Battle(DepositField({}));
    for (int32_t tick = 0; tick < 5; ++tick)
    {
        EXPECT_EQ(StepGain(*unlimited, Side::Player), coreIncome + 100);
    }
    EXPECT_EQ(unlimited->GetDepositRemainingMilli(0), -1);
    EXPECT_EQ(unlimited->GetDepositRemainingMilli(1), -1);

    // The amounts are given here, but v3-lite does not use them.
    ScenarioDef lite = DepositField({50, 50});
    lite.RulesetId = "v3-lite";
    EXPECT_EQ(Battle(lite)->GetDepositRemainingMilli(1), -1);

    const auto finite = Battle(DepositField({50, 60}));
    // With two deposits, -1 and 2 are the nearest indices outside the range. Both get an answer
    // instead of an exception, while index 1 still gives its amount.
    EXPECT_EQ(finite->GetDepositRemainingMilli(-1), -1);
    EXPECT_EQ(finite->GetDepositRemainingMilli(2), -1);
    EXPECT_EQ(finite->GetDepositRemainingMilli(1), 60);
}

} // namespace
} // namespace Duskvane
