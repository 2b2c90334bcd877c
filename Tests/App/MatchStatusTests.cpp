// The plain pieces behind the status wall: the HUD's numbers read from a battle, the first
// match's hints in their order and gaps, and the statistics with the results card. Each is
// checked on a real battle from a packed scenario and on tables of hand-made battle states.

#include "App/HudModel.h"
#include "App/MatchHints.h"
#include "App/MatchStats.h"

#include "../Interaction/FakeSimulationView.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/SimEvent.h"
#include "Simulation/Battle/Simulation.h"
#include "Support/PackedScenarios.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::HudModel;
using App::MatchHints;
using App::MatchStats;
using Hint = MatchHints::Hint;

// A battle state set by hand; structure counts are read from its entity list.
class StatusView : public Interaction::Testing::FakeSimulationView
{
public:
    // Handed back as it stands by RelayUncontestedTicks, so a test can set 450 ticks of holding
    // without stepping anything.
    int32_t RelayTicks = 0;
    bool Contested = false;

    // Sites still being built are included. With two finished player Extractors and one site this
    // returns 3, so a caller that wants finished structures must look at UnderConstruction itself.
    int32_t GetStructureCount(Side side, EntityType type) const override
    {
        int32_t n = 0;
        for (const EntityView& e : Entities)
        {
            // && binds tighter than ?:, so both the side and the type must match before the entity
            // adds 1.
            n += e.Side == side && e.Type == type ? 1 : 0;
        }
        return n;
    }
    int32_t RelayUncontestedTicks() const override { return RelayTicks; }
    bool RelayContested() const override { return Contested; }

    // Ids run 1, 2, 3 from the size of the list, so they stay unique only while nothing is
    // removed. Use the returned reference before the next Put, as the list may move its entries
    // when it grows.
    EntityView& Put(Side side, EntityType type, bool underConstruction = false)
    {
        EntityView& e = Add(static_cast<int32_t>(Entities.size()) + 1, side, type, LogicalPoint{});
        e.UnderConstruction = underConstruction;
        return e;
    }
};

// The ticks are stored unchecked, so tests can pass zero or negative capture times. All other
// fields keep the ScenarioDef defaults.
std::shared_ptr<ScenarioDef> Scenario(int32_t timeoutTicks, int32_t captureTicks, bool opponent)
{
    auto def = std::make_shared<ScenarioDef>();
    def->TimeoutTicks = timeoutTicks;
    def->RelayCaptureTicks = captureTicks;
    if (opponent)
    {
        // A default opponent is enough, because the tests here depend only on whether one is
        // present.
        def->Opponent.emplace();
    }
    return def;
}

// A timeout of 0 or less keeps the one packed with the scenario. The scenario's own seed is used,
// so each run of a test starts the same battle.
std::unique_ptr<Simulation> Battle(std::string_view id, int32_t timeoutTicks = 0)
{
    std::shared_ptr<const ScenarioDef> scenario = Duskvane::Testing::LoadPacked(id);
    if (timeoutTicks > 0)
    {
        // The loaded scenario is const and may be shared, so the timeout is changed on a copy.
        auto changed = std::make_shared<ScenarioDef>(*scenario);
        changed->TimeoutTicks = timeoutTicks;
        scenario = changed;
    }
    return Simulation::Create(scenario, scenario->DefaultSeed, Difficulty::Standard);
}

// --- HudModel -----------------------------------------------------------------------------------

TEST(HudModel, ReadsAFreshBattle)
{
    // The seconds are the packed timeouts at 20 ticks a second: 1200 s is 24000 ticks and 900 s is
    // 18000.
    for (const auto& [id, opponent, alloy, seconds] :
         {std::tuple{"harbour-delta", true, 300, 1200}, std::tuple{"tutorial-capture", false, 160, 900}})
    {
        SCOPED_TRACE(id);
        auto sim = Battle(id);
        HudModel model = HudModel::From(sim.get());
        EXPECT_EQ(model.Alloy, alloy);
        // The Core alone: no Extractor stands yet.
        EXPECT_EQ(model.AlloyPerMinute, 60);
        EXPECT_EQ(model.UnitsUsed, sim->GetUnitSlotsUsed(Side::Player));
        // Without this, the comparison above would also pass if both counts were zero.
        EXPECT_GT(model.UnitsUsed, 0);
        EXPECT_EQ(model.UnitCap, 12);
        EXPECT_EQ(model.SecondsLeft, seconds);
        EXPECT_EQ(model.RelayProgress01, 0.0f);
        EXPECT_FALSE(model.RelayContested);
        EXPECT_EQ(model.HasOpponent, opponent);

        // One tick gone leaves a part second, which still counts whole; a full second does not.
        sim->Step();
        // For the first row 23999 ticks are left, which is 1199.95 s and rounds up to 1200.
        EXPECT_EQ(HudModel::From(sim.get()).SecondsLeft, seconds);
        // Starts at 1 because one step is already taken; 19 more make the 20 ticks of a full
        // second.
        for (int i = 1; i < 20; ++i)
        {
            sim->Step();
        }
        EXPECT_EQ(HudModel::From(sim.get()).SecondsLeft, seconds - 1);
    }
}

// A null battle is a valid argument: From must give back a zeroed model and not read through the
// pointer.
TEST(HudModel, NoBattleIsAllZero)
{
    const HudModel model = HudModel::From(nullptr);
    EXPECT_EQ(model.Alloy, 0);
    EXPECT_EQ(model.AlloyPerMinute, 0);
    EXPECT_EQ(model.UnitsUsed, 0);
    EXPECT_EQ(model.UnitCap, 0);
    EXPECT_EQ(model.SecondsLeft, 0);
    EXPECT_EQ(model.RelayProgress01, 0.0f);
    EXPECT_FALSE(model.RelayContested);
    EXPECT_FALSE(model.HasOpponent);
}

TEST(HudModel, RateCountsFinishedPlayerExtractorsAndTheCore)
{
    StatusView view;
    view.ScenarioValue = Scenario(100, 900, true);
    // With neither a Core nor an Extractor the rate is 0, so the 60 a minute seen in a fresh
    // battle belongs to the Core and is no fixed base.
    EXPECT_EQ(HudModel::From(&view).AlloyPerMinute, 0);
    view.Put(Side::Player, EntityType::Extractor);
    view.Put(Side::Player, EntityType::Extractor);
    view.Put(Side::Player, EntityType::Extractor, true); // still being built
    view.Put(Side::Opponent, EntityType::Extractor);
    view.Put(Side::Opponent, EntityType::Core);
    // Two finished Extractors at 120 a minute each. The site and both opponent structures add
    // nothing; counting the site would give 360.
    EXPECT_EQ(HudModel::From(&view).AlloyPerMinute, 240);
    view.Put(Side::Player, EntityType::Core);
    // The player's Core adds its 60 to the 240.
    EXPECT_EQ(HudModel::From(&view).AlloyPerMinute, 300);
}

// The battle holds alloy in thousandths, and the HUD must not show a unit the player can't spend
// yet: 1999 gives 1, not 2.
TEST(HudModel, AlloyIsTruncatedToWholeUnits)
{
    StatusView view;
    for (const auto& [milli, whole] : {std::pair{1999, 1}, std::pair{999, 0}, std::pair{2000, 2}, std::pair{0, 0}})
    {
        view.Alloy[0] = milli;
        EXPECT_EQ(HudModel::From(&view).Alloy, whole) << milli;
    }
}

TEST(HudModel, TimeAndRelayFromTheScenario)
{
    struct Row
    {
        const char* Name;
        std::shared_ptr<ScenarioDef> Def;
        int32_t Tick, RelayTicks, Seconds;
        float Progress;
    };
    // Each row gives the scenario, the current tick and the relay ticks, then the expected seconds
    // and progress. The timeout of 100 ticks is 5 seconds.
    const Row rows[] = {
        {"rounded up", Scenario(100, 900, false), 79, 450, 2, 0.5f},
        {"exact second", Scenario(100, 900, false), 80, 0, 1, 0.0f},
        {"last tick", Scenario(100, 900, false), 99, 0, 1, 0.0f},
        {"at timeout", Scenario(100, 900, false), 100, 0, 0, 0.0f},
        {"past timeout", Scenario(100, 900, false), 140, 0, 0, 0.0f},
        {"far timeout does not wrap", Scenario(INT_MAX, 900, false), 0, 0, 107374183, 0.0f},
        {"no capture time", Scenario(100, 0, false), 0, 450, 5, 0.5f},
        {"negative capture time", Scenario(100, -10, false), 0, 90, 5, 0.1f},
        {"own capture time", Scenario(100, 200, false), 0, 50, 5, 0.25f},
        {"captured at most whole", Scenario(100, 200, false), 0, 500, 5, 1.0f},
        {"no scenario", nullptr, 0, 450, 0, 0.5f},
    };
    for (const Row& row : rows)
    {
        // A new view for each row, so no tick or relay count carries over.
        StatusView view;
        view.ScenarioValue = row.Def;
        view.TickValue = row.Tick;
        view.RelayTicks = row.RelayTicks;
        const HudModel model = HudModel::From(&view);
        // Ticks left are divided by 20 and rounded up: at tick 79, 21 are left, 1.05 s, shown as
        // 2. Past the timeout the result stays at 0. INT_MAX ticks give 107374182.35, so
        // 107374183; adding 19 in 32 bits before dividing would overflow.
        EXPECT_EQ(model.SecondsLeft, row.Seconds) << row.Name;
        // Progress is relay ticks over the capture time, capped at 1: 50 of 200 is 0.25, and 500
        // of 200 is 1. A capture time of zero or less, or no scenario at all, falls back to 900
        // ticks, so 450 gives 0.5 and 90 gives 0.1.
        EXPECT_FLOAT_EQ(model.RelayProgress01, row.Progress) << row.Name;
    }
}

// The order of precedence matters: the tutorial's text wins over a contested relay, and a
// contested relay wins over the choice made by opponent. The first row sets all three flags to pin
// the top of that order.
TEST(HudModel, ObjectiveByTutorialContestAndOpponent)
{
    struct Row
    {
        bool Tutorial, Contested, Opponent;
        std::string_view Text;
    };
    const Row rows[] = {
        {true, true, true, "Capture the relay"},
        {false, true, false, "Relay contested - clear it"},
        {false, true, true, "Relay contested - clear it"},
        {false, false, true, "Hold the relay 45 s or destroy the rival Core"},
        {false, false, false, "Capture the relay"},
    };
    for (const Row& row : rows)
    {
        // No battle is needed, since the text comes from these two fields and the argument alone.
        HudModel model;
        model.RelayContested = row.Contested;
        model.HasOpponent = row.Opponent;
        EXPECT_EQ(model.Objective(row.Tutorial), row.Text) << row.Tutorial << row.Contested << row.Opponent;
    }
}

// --- MatchHints ---------------------------------------------------------------------------------

std::string_view TextOf(Hint hint) { return MatchHints::Text(hint).value(); }

// The units in the view at this moment become the starting army that later counts are compared
// with. Put starting units in before the call and produced ones after it.
MatchHints BegunOn(const ISimulationView& view)
{
    MatchHints hints;
    hints.Reset();
    hints.BeginMatch(&view);
    return hints;
}

TEST(MatchHints, FreshBattleAsksForAnExtractor)
{
    auto sim = Battle("harbour-delta");
    // Two Bulwarks, a Lancer and two Skimmers; the Wright builds and does not fight.
    EXPECT_EQ(MatchHints::CountUnits(*sim), 5);
    EXPECT_FALSE(MatchHints::HasProduction(*sim));
    EXPECT_FALSE(MatchHints::HasReadyFoundry(*sim));

    MatchHints hints;
    hints.Reset();
    // A valid battle is not enough; Update stays silent until BeginMatch has been called.
    EXPECT_EQ(hints.Update(sim.get(), 0.0f), std::nullopt) << "before the match begins";
    hints.BeginMatch(sim.get());
    // The first hint has no gap before it and shows on the first update of the match.
    EXPECT_EQ(hints.Update(sim.get(), 0.5f), TextOf(Hint::Extractor));
    // A missing battle hides the hint but does not move the sequence on, as the next check shows.
    EXPECT_EQ(hints.Update(nullptr, 0.6f), std::nullopt);
    EXPECT_EQ(hints.Current, Hint::Extractor);
}

TEST(MatchHints, BeginningWithoutABattleShowsNothing)
{
    StatusView view;
    MatchHints hints;
    hints.Reset();
    hints.BeginMatch(nullptr);
    // Passing a real view later does not make up for the null one: the match still counts as not
    // begun.
    EXPECT_EQ(hints.Update(&view, 1.0f), std::nullopt);
}

// A step already met is passed over without its text being shown, yet the two second gap still
// runs from that update: passed at 3.0, so 4.99 is silent and 5.0 shows the next hint.
TEST(MatchHints, AStandingExtractorIsSkippedAfterTheGap)
{
    StatusView view;
    view.Put(Side::Player, EntityType::Extractor);
    MatchHints hints = BegunOn(view);
    EXPECT_EQ(hints.Update(&view, 3.0f), std::nullopt);
    EXPECT_EQ(hints.Current, Hint::Foundry);
    EXPECT_EQ(hints.Update(&view, 4.99f), std::nullopt);
    EXPECT_EQ(hints.Update(&view, 5.0f), TextOf(Hint::Foundry));
}

TEST(MatchHints, TeachesEachStepInTurn)
{
    StatusView view;
    // The starting army is one unit and no other is added in this test, so only a reservation can
    // finish the Produce step.
    view.Put(Side::Player, EntityType::Skimmer);
    MatchHints hints = BegunOn(view);

    EXPECT_EQ(hints.Update(&view, 1.0f), TextOf(Hint::Extractor));
    view.Put(Side::Player, EntityType::Extractor, true); // a site counts as soon as it stands
    EXPECT_EQ(hints.Update(&view, 2.0f), std::nullopt);
    // The Extractor step ended at 2.0, so the two second gap is over at exactly 4.0.
    EXPECT_EQ(hints.Update(&view, 4.0f), TextOf(Hint::Foundry));

    // While the constructor is on its way to build, the Foundry hint waits.
    view.ConstructorBusy[0] = true;
    EXPECT_EQ(hints.Update(&view, 5.0f), std::nullopt);
    view.ConstructorBusy[0] = false;
    // The hint comes back at once with no new gap, because the step was only hidden and never
    // finished.
    EXPECT_EQ(hints.Update(&view, 6.0f), TextOf(Hint::Foundry));
    // The reference is kept to finish the Foundry later; no other entity is put in before that.
    EntityView& foundry = view.Put(Side::Player, EntityType::Foundry, true);
    EXPECT_EQ(hints.Update(&view, 7.0f), std::nullopt);
    EXPECT_EQ(hints.Current, Hint::Produce);

    // No production hint until the Foundry can produce.
    EXPECT_EQ(hints.Update(&view, 10.0f), std::nullopt);
    foundry.UnderConstruction = false;
    EXPECT_EQ(hints.Update(&view, 11.0f), TextOf(Hint::Produce));
    // One reservation is altered in place through the next checks, so each result turns on a
    // single field. It must be both the player's and not construction to count.
    view.Reservations.push_back(ReservationView{});
    view.Reservations.back().IsConstruction = true; // a building site is not production
    EXPECT_EQ(hints.Update(&view, 12.0f), TextOf(Hint::Produce));
    view.Reservations.back().Side = Side::Opponent;
    view.Reservations.back().IsConstruction = false; // nor is the opponent's
    EXPECT_EQ(hints.Update(&view, 12.5f), TextOf(Hint::Produce));
    view.Reservations.back().Side = Side::Player;
    EXPECT_EQ(hints.Update(&view, 13.0f), std::nullopt);
    EXPECT_EQ(hints.Current, Hint::Relay);

    // The relay hint is the last; once it goes, nothing more is shown.
    EXPECT_EQ(hints.Update(&view, 15.0f), TextOf(Hint::Relay));
    // A single tick of holding is enough to finish the step; the relay need not be captured.
    view.RelayTicks = 1;
    EXPECT_EQ(hints.Update(&view, 16.0f), std::nullopt);
    EXPECT_EQ(hints.Current, Hint::Done);
    EXPECT_EQ(hints.Update(&view, 100.0f), std::nullopt);

    // Reset also drops the begun state, so the first hint is current again but stays hidden until
    // BeginMatch.
    hints.Reset();
    EXPECT_EQ(hints.Current, Hint::Extractor);
    EXPECT_EQ(hints.Update(&view, 101.0f), std::nullopt) << "a reset waits for the next match";
}

TEST(MatchHints, MoreCombatUnitsThanAtTheStartCountAsProduced)
{
    StatusView view;
    view.Put(Side::Player, EntityType::Extractor);
    view.Put(Side::Player, EntityType::Foundry);
    view.Put(Side::Player, EntityType::Bulwark);
    view.Put(Side::Player, EntityType::Wright);
    MatchHints hints = BegunOn(view);
    // One update passes at most one step, and the next waits for the gap: Extractor goes at 0.0,
    // Foundry at 2.0, and Produce may show from 4.0.
    hints.Update(&view, 0.0f);
    hints.Update(&view, 2.0f);
    ASSERT_EQ(hints.Current, Hint::Produce);
    EXPECT_EQ(hints.Update(&view, 4.0f), TextOf(Hint::Produce));
    view.Put(Side::Opponent, EntityType::Lancer);
    // The starting count is 1, the Bulwark. A second Wright leaves it at 1, and the Lancer put in
    // below raises it to 2.
    view.Put(Side::Player, EntityType::Wright);
    EXPECT_EQ(hints.Update(&view, 5.0f), TextOf(Hint::Produce)) << "neither counts as an army";
    view.Put(Side::Player, EntityType::Lancer);
    EXPECT_EQ(hints.Update(&view, 6.0f), std::nullopt);
    EXPECT_EQ(hints.Current, Hint::Relay);
}

TEST(MatchHints, RelayHintGoesTwentyFiveSecondsAfterItFirstShowed)
{
    StatusView view;
    view.Put(Side::Player, EntityType::Extractor);
    view.Put(Side::Player, EntityType::Foundry);
    view.Put(Side::Player, EntityType::Skimmer);
    MatchHints hints = BegunOn(view);
    // Put in after the match began, so two fighters against a start of one finish the Produce step
    // with no reservation.
    view.Put(Side::Player, EntityType::Skimmer);
    for (float t : {0.0f, 2.0f, 4.0f})
    {
        hints.Update(&view, t);
    }
    ASSERT_EQ(hints.Current, Hint::Relay);
    // The hint becomes current at 4.0 but is first shown here, and its 25 seconds run from the
    // showing. It is therefore still up at exactly 35.0 and gone at 35.01.
    EXPECT_EQ(hints.Update(&view, 10.0f), TextOf(Hint::Relay));
    EXPECT_EQ(hints.Update(&view, 35.0f), TextOf(Hint::Relay));
    EXPECT_EQ(hints.Update(&view, 35.01f), std::nullopt);
    EXPECT_EQ(hints.Current, Hint::Done);
}

TEST(MatchHints, HintNamesAndTexts)
{
    // A value outside the enum is named by its number and must not fail.
    const std::pair<Hint, const char*> names[] = {{Hint::Extractor, "Extractor"}, {Hint::Foundry, "Foundry"},
                                                  {Hint::Produce, "Produce"},     {Hint::Relay, "Relay"},
                                                  {Hint::Done, "Done"},           {static_cast<Hint>(9), "9"}};
    for (const auto& [hint, name] : names)
    {
        EXPECT_EQ(ToString(hint), name);
    }
    // Text is called directly because TextOf unwraps the optional and would throw where there is
    // no text.
    EXPECT_EQ(MatchHints::Text(Hint::Done), std::nullopt);
    EXPECT_EQ(MatchHints::Text(static_cast<Hint>(9)), std::nullopt);
    EXPECT_EQ(TextOf(Hint::Foundry), "Now BUILD a FOUNDRY on open ground near your Core - it makes your army.");
}

// --- MatchStats ---------------------------------------------------------------------------------

SimEvent Event(SimEventType type, Side side, EntityType entity, int32_t tick = 0)
{
    // Only these four fields are set; the others stay at the SimEvent defaults.
    SimEvent e;
    e.Type = type;
    e.Side = side;
    e.EntityType = entity;
    e.Tick = tick;
    return e;
}

// The two kill counts differ on purpose in the rows: a lost player structure is not counted, while
// a destroyed opponent structure is. Units count when production completes and not when they
// spawn, which would count one unit twice. Structures count when completed, not when placed.
TEST(MatchStats, CountsWhatThePlayerDid)
{
    struct Row
    {
        // The member shares its name with the helper function, but the rows are built outside the
        // struct, so their calls still reach the function.
        SimEvent Event;
        int32_t Built, Lost, Destroyed, Structures;
    };
    const Row rows[] = {
        {Event(SimEventType::EntityDestroyed, Side::Player, EntityType::Lancer), 0, 1, 0, 0},
        {Event(SimEventType::EntityDestroyed, Side::Player, EntityType::Foundry), 0, 0, 0, 0},
        {Event(SimEventType::EntityDestroyed, Side::Opponent, EntityType::Skimmer), 0, 0, 1, 0},
        {Event(SimEventType::EntityDestroyed, Side::Opponent, EntityType::Extractor), 0, 0, 1, 0},
        {Event(SimEventType::StructureCompleted, Side::Player, EntityType::Foundry), 0, 0, 0, 1},
        {Event(SimEventType::StructureCompleted, Side::Opponent, EntityType::Foundry), 0, 0, 0, 0},
        {Event(SimEventType::ProductionCompleted, Side::Player, EntityType::Bulwark), 1, 0, 0, 0},
        {Event(SimEventType::ProductionCompleted, Side::Opponent, EntityType::Bulwark), 0, 0, 0, 0},
        {Event(SimEventType::UnitSpawned, Side::Player, EntityType::Bulwark), 0, 0, 0, 0},
        {Event(SimEventType::StructurePlaced, Side::Player, EntityType::Foundry), 0, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        MatchStats stats;
        stats.Consume(row.Event);
        EXPECT_EQ(stats.UnitsBuilt, row.Built) << row.Event.ToString();
        EXPECT_EQ(stats.UnitsLost, row.Lost) << row.Event.ToString();
        EXPECT_EQ(stats.EnemiesDestroyed, row.Destroyed) << row.Event.ToString();
        EXPECT_EQ(stats.StructuresBuilt, row.Structures) << row.Event.ToString();
        // -1 means no MatchEnded event has been consumed; 0 would be a real tick.
        EXPECT_EQ(stats.EndTick, -1);
    }

    MatchStats stats;
    stats.UnitsBuilt = 3;
    // The tick is taken from the event itself, and the counts gathered so far are left alone.
    stats.Consume(Event(SimEventType::MatchEnded, Side::Player, EntityType::Skimmer, 1300));
    EXPECT_EQ(stats.EndTick, 1300);
    stats.Reset();
    EXPECT_EQ(stats.UnitsBuilt, 0);
    EXPECT_EQ(stats.EndTick, -1);
}

// The flag picks VICTORY or DEFEAT and the result picks the reason, except that a Draw overrides
// the flag. A result with no reason leaves the heading with its trailing space.
TEST(MatchStats, SummaryHeadsWithTheOutcomeAndItsReason)
{
    struct Row
    {
        bool Won;
        MatchResult Result;
        std::string_view Head;
    };
    const Row rows[] = {
        {true, MatchResult::PlayerWonRelay, "VICTORY. Relay held."},
        {true, MatchResult::PlayerWonCore, "VICTORY. Rival Core destroyed."},
        {false, MatchResult::PlayerLostCore, "DEFEAT. Your Core fell."},
        {false, MatchResult::PlayerLostTimeout, "DEFEAT. Time ran out."},
        {false, MatchResult::PlayerLostRelay, "DEFEAT. The enemy held the Uplink."},
        {false, MatchResult::Draw, "DRAW. Time ran out with no winner."},
        {true, MatchResult::Draw, "DRAW. Time ran out with no winner."},
        {false, MatchResult::None, "DEFEAT. "},
        {true, static_cast<MatchResult>(40), "VICTORY. "},
    };
    MatchStats stats;
    for (const Row& row : rows)
    {
        const std::string summary = stats.Summary(row.Won, row.Result);
        // Only the first line is compared; the time and counts below it have their own test.
        EXPECT_EQ(summary.substr(0, summary.find('\n')), row.Head);
    }
}

TEST(MatchStats, SummaryGivesTheMatchTimeAndCounts)
{
    struct Row
    {
        int32_t EndTick;
        std::string_view Time;
    };
    // Ticks are divided by 20 and rounded down, unlike the HUD's countdown: 1199 is 59.95 s and
    // reads 0:59. Minutes are not split into hours, so 72000 reads 60:00, and an unset end of -1
    // reads 0:00.
    const Row rows[] = {{1300, "1:05"}, {-1, "0:00"}, {0, "0:00"}, {19, "0:00"},
                        {1199, "0:59"}, {1200, "1:00"}, {72000, "60:00"}};
    for (const Row& row : rows)
    {
        // The four counts all differ, so a swapped pair would change the text.
        MatchStats stats;
        stats.UnitsBuilt = 7;
        stats.StructuresBuilt = 2;
        stats.UnitsLost = 4;
        stats.EnemiesDestroyed = 11;
        stats.EndTick = row.EndTick;
        EXPECT_EQ(stats.Summary(false, MatchResult::PlayerLostCore),
                  "DEFEAT. Your Core fell.\n" + std::string(row.Time) +
                      " | built 7 units, 2 structures | lost 4 | destroyed 11\nTouch AGAIN for another battle.");
    }
}

TEST(MatchStats, ABattleRunToItsTimeout)
{
    // The match ends while the tick before the timeout is stepped: 1300, 65 seconds.
    auto sim = Battle("tutorial-capture", 1301);
    MatchStats stats;
    std::optional<SimEvent> ended;
    // The limit lies well above the 1301 ticks needed, so a battle that never ends fails the check
    // below and does not hang the run.
    for (int guard = 0; guard < 2000 && sim->Phase() == MatchPhase::Running; ++guard)
    {
        sim->Step();
        // Events are read after each step, before the next one replaces the last tick's list.
        for (int32_t i = 0; i < sim->LastTickEventCount(); ++i)
        {
            const SimEvent e = sim->GetLastTickEvent(i);
            stats.Consume(e);
            if (e.Type == SimEventType::MatchEnded)
            {
                ended = e;
            }
        }
    }
    // Must stop the test here, since the optional is read on the next line.
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->Tick, 1300);
    EXPECT_EQ(stats.EndTick, 1300);
    // The counters start at 0 and only count up, so a zero sum proves that each one is zero.
    EXPECT_EQ(stats.UnitsBuilt + stats.UnitsLost + stats.EnemiesDestroyed + stats.StructuresBuilt, 0);
    const MatchResult result = sim->Result();
    // Summary does not work out the winner from the result, so the caller passes it; a timeout is
    // neither of the two wins.
    const bool won = result == MatchResult::PlayerWonRelay || result == MatchResult::PlayerWonCore;
    EXPECT_EQ(stats.Summary(won, result), "DEFEAT. Time ran out.\n1:05 | built 0 units, 0 structures | lost 0 | "
                                          "destroyed 0\nTouch AGAIN for another battle.");
}

} // namespace
} // namespace Duskvane::Tests
