// The v3 opponent: its set-up in both seats, the economy (Wrights, build order, production), the
// response to a threat, the waves (launch, uplink contest, retreat) and whole matches on
// "harbour-delta" on both difficulties, which must replay command for command.

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Ai/AiBuildSteps.h"
#include "Simulation/Ai/OpponentAiV3.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

// These tests put an AI into a battle in two ways: hosted by the simulation, which runs it inside
// Step(), or built by the test for the player's seat and called before each step. A decision only
// submits commands; they show up in the executed command log once a step has run, so a test that
// checks orders must step after the decision. Wave membership, mode and targets can be read from
// the AI straight after it decides. Battles start either from harbour-delta, read here from the
// source tree, or from a small open field that a test fills with exactly the units it counts.
std::shared_ptr<const ScenarioDef> HarbourDelta()
{
    std::ifstream in(std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/harbour-delta.json",
                     std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ScenarioLoader::LoadOrThrow(bytes);
}

// A copy of harbour-delta whose opponent side plays no AI, for an AI driven in the player's seat.
std::shared_ptr<const ScenarioDef> HarbourDeltaWithoutOpponentAi()
{
    // The whole definition is copied by value, so switching the flag leaves the loaded scenario as
    // it was.
    auto copy = std::make_shared<ScenarioDef>(*HarbourDelta());
    // With no hosted AI, records marked FromAi can come only from the AI that the test drives
    // itself.
    copy->OpponentAiEnabled = false;
    return copy;
}

// A profile that differs from Standard only where the test says.
struct ProfileSettings
{
    int32_t WrightsKept = 2;
    int32_t FirstWaveTick = 3600;
    // Counted after the home guard is set aside: with HomeGuard 2, eight gathered units are needed
    // before six may leave.
    int32_t WaveMinUnits = 6;
    int32_t WaveCapUnits = 12;
    int32_t WaveTimerTicks = 1800;
    bool EscalateOnePerWave = false;
    // In thousandths, so 1200 means 1.2 times. Tests that send a wave whatever the odds set it to
    // 0.
    int32_t UplinkAttemptArmyPermille = 1200;
    int32_t DecisionPeriodMultiplier = 1;
    // At 0 the AI produces no army units, which keeps the force exactly as the test placed it.
    int32_t ArmyCap = 30;
    int32_t QueueTarget = 2;
    int32_t Foundries = 2;
    int32_t HomeGuard = 2;
    int32_t ExpandMinArmy = 2;

    OpponentAiV3Profile Make() const
    {
        // The arguments are positional and mostly share one type, so the compiler will not notice
        // two swapped numbers. The fixed false and the two -1 values are the same for every test
        // profile. The AI keeps the address of its profile, so callers store the result in a local
        // that outlives the AI.
        return OpponentAiV3Profile("Test", WrightsKept, FirstWaveTick, WaveMinUnits, WaveCapUnits,
                                   WaveTimerTicks, EscalateOnePerWave, false, -1, -1,
                                   UplinkAttemptArmyPermille, DecisionPeriodMultiplier, ArmyCap, QueueTarget,
                                   Foundries, HomeGuard, ExpandMinArmy);
    }
};

// Filters a copy of the log and keeps its order, so front() is the earliest AI command and back()
// the latest.
std::vector<ExecutedCommandRecord> AiRecords(const Simulation& sim)
{
    std::vector<ExecutedCommandRecord> records;
    for (const ExecutedCommandRecord& r : sim.CopyExecutedCommandLog())
    {
        if (r.FromAi)
        {
            records.push_back(r);
        }
    }
    return records;
}

// Builds on the overload above, so player commands are already gone and log order still holds.
std::vector<ExecutedCommandRecord> AiRecords(const Simulation& sim, CommandAction action)
{
    std::vector<ExecutedCommandRecord> records;
    for (const ExecutedCommandRecord& r : AiRecords(sim))
    {
        if (r.Command->Action() == action)
        {
            records.push_back(r);
        }
    }
    return records;
}

// Records reach their command through a pointer, which would differ between two battles. As text,
// the logs of two runs can be compared by value, player commands included.
std::vector<std::string> LogTexts(const Simulation& sim)
{
    std::vector<std::string> texts;
    for (const ExecutedCommandRecord& r : sim.CopyExecutedCommandLog())
    {
        texts.push_back(r.ToString());
    }
    return texts;
}

// Entities without health are skipped because a destroyed one may still be listed. Whether a
// structure is finished is not asked, so one under construction counts as well.
int32_t CountOwn(const Simulation& sim, Side side, EntityType type)
{
    int32_t count = 0;
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        const EntityView v = sim.GetEntityByIndex(i);
        if (v.Side == side && v.Type == type && v.HealthMilli > 0)
        {
            ++count;
        }
    }
    return count;
}

// Takes the first match in index order, structures included, and does not look at health. The
// result 0 means no such entity, the same value the AI reports for a wave without a target.
int32_t FirstUnitOf(const Simulation& sim, Side side, EntityType type)
{
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        const EntityView v = sim.GetEntityByIndex(i);
        if (v.Side == side && v.Type == type)
        {
            return v.Id;
        }
    }
    return 0;
}

// Steps the battle with an AI in the player's seat deciding before every step.
void RunPlayerSeat(Simulation& sim, OpponentAiV3& ai, int32_t ticks,
                   const std::function<void()>& afterStep = nullptr)
{
    // The loop also ends when the match does, so a test may get fewer ticks than it asked for.
    for (int32_t i = 0; i < ticks && sim.Phase() == MatchPhase::Running; ++i)
    {
        // The AI must decide before the step: its commands are for the tick that this very step
        // executes.
        ai.UpdateBeforeStep(sim);
        sim.Step();
        // The default nullptr gives an empty std::function, and calling that would throw.
        if (afterStep)
        {
            afterStep();
        }
    }
}

// The hosted AI decides inside Step(), so nothing is called for it here. The callback sees the
// state after both the step and any decision made in it.
void RunHosted(Simulation& sim, int32_t ticks, const std::function<void()>& afterStep = nullptr)
{
    for (int32_t i = 0; i < ticks && sim.Phase() == MatchPhase::Running; ++i)
    {
        sim.Step();
        if (afterStep)
        {
            afterStep();
        }
    }
}

// An open v3 field, 40 x 24 cells of a metre: the player's Core on the west, the opponent's on
// the east, the uplink in the middle, live from the start.
ScenarioDef OpenV3Field()
{
    ScenarioDef s = Fixtures::OpenField(40, 24);
    s.RulesetId = "v3";
    s.Player->CoreCell = GridCell{2, 10};
    // The side is optional and has to exist before its fields can be set.
    s.Opponent.emplace();
    // 40 - 3 - 2 = 35: a Core three cells wide stands as far from the east edge as the player's
    // does from the west edge.
    s.Opponent->CoreCell = GridCell{35, 10};
    // Tests in the player's seat want an opponent that gives no orders. Those about the hosted AI
    // switch this back on.
    s.OpponentAiEnabled = false;
    s.Relay = LogicalPoint(20000, 12000);
    s.RelayRadiusMm = 2000;
    s.RelayActiveFromTicks = 0;
    s.TimeoutTicks = 24000;
    // Neither side has alloy to spend at the start, so the units a test places decide what happens
    // first.
    s.Player->StartAlloyMilli = 0;
    s.Opponent->StartAlloyMilli = 0;
    return s;
}

// Lays the units out in rows of four, the rows following each other along Z. Six units from (7000,
// 9000) with step 1000 fill X 7000 to 10000 on the first row, and the sixth stands at (8000,
// 10000). A step of 0 would stack them all on one point, so it suits a single unit only.
void AddUnits(SideStart& side, EntityType type, int32_t count, LogicalPoint first, int32_t stepMm)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Types and positions are parallel lists; each unit needs one entry in both.
        side.UnitTypes->push_back(type);
        side.UnitPositions->push_back(LogicalPoint(first.X + (i % 4) * stepMm, first.Z + (i / 4) * stepMm));
    }
}

// =================================================================================================
// Creation and seats
// =================================================================================================

TEST(OpponentAiV3Creation, RefusesMissingArgumentsAndSeats)
{
    const auto scenario = HarbourDelta();
    const Ruleset& rules = Ruleset::ForId("v3");
    const OpponentAiV3Profile& profile = OpponentAiV3Profile::Standard();

    // Runs a constructor call and turns what it throws into text, so one comparison checks both
    // the kind of error and the parameter it names. A call that throws neither kind of argument
    // error and simply returns gives "nothing".
    const auto paramOf = [](const std::function<void()>& make)
    {
        try
        {
            // ArgumentNullError is caught first, so a null argument cannot be reported by the
            // general branch below.
            make();
        }
        catch (const ArgumentNullError& e)
        {
            return "null " + e.ParamName();
        }
        catch (const ArgumentError& e)
        {
            return e.ParamName() + ": " + e.what();
        }
        // The return type is deduced, and all the returns must agree on std::string; a bare
        // literal would not compile.
        return std::string("nothing");
    };
    EXPECT_EQ(paramOf([&] { OpponentAiV3(nullptr, &rules, Side::Opponent, &profile); }), "null scenario");
    EXPECT_EQ(paramOf([&] { OpponentAiV3(scenario.get(), nullptr, Side::Opponent, &profile); }),
              "null rules");
    EXPECT_EQ(paramOf([&] { OpponentAiV3(scenario.get(), &rules, Side::Opponent, nullptr); }),
              "null profile");

    // Works on a copy with one seat removed, so the shared scenario still has both sides for the
    // last check.
    ScenarioDef noOpponent = *scenario;
    noOpponent.Opponent.reset();
    EXPECT_EQ(paramOf([&] { OpponentAiV3(&noOpponent, &rules, Side::Opponent, &profile); }),
              "side: the scenario has no Opponent side");
    ScenarioDef noPlayer = *scenario;
    noPlayer.Player.reset();
    EXPECT_EQ(paramOf([&] { OpponentAiV3(&noPlayer, &rules, Side::Player, &profile); }),
              "side: the scenario has no Player side");
    // A value that names no side is no seat, even of a scenario with both.
    EXPECT_EQ(paramOf([&] { OpponentAiV3(scenario.get(), &rules, static_cast<Side>(2), &profile); }),
              "side: the scenario has no 2 side");
}

// Hints are written from the player's side. The same scenario is given to both seats to show that
// one reads them unchanged and the other turns them half around the centre of the map.
TEST(OpponentAiV3Creation, OpponentSeatMirrorsHintsAndPlayerSeatTakesThemAsWritten)
{
    const auto scenario = HarbourDelta();
    const Ruleset& rules = Ruleset::ForId("v3");
    const OpponentAiV3 opponent(scenario.get(), &rules, Side::Opponent, &OpponentAiV3Profile::Standard());
    const OpponentAiV3 player(scenario.get(), &rules, Side::Player, &OpponentAiV3Profile::Standard());
    const AiHintsDef& hints = *scenario->AiHints;

    // Staging (10250, 6250) on a 32000 x 20000 mm map.
    EXPECT_EQ(player.StagingPoint(), hints.Staging->front());
    // Both axes turn, which gives (21750, 13750).
    EXPECT_EQ(opponent.StagingPoint(), LogicalPoint(32000 - 10250, 20000 - 6250));

    // Foundry spots as 3 x 3 squares on a 64 x 40 grid.
    ASSERT_EQ(opponent.BuildSpotCount(), static_cast<int32_t>(hints.BuildSpots->size()));
    for (int32_t i = 0; i < opponent.BuildSpotCount(); ++i)
    {
        const GridCell hinted = (*hints.BuildSpots)[static_cast<size_t>(i)];
        EXPECT_EQ(player.GetBuildSpot(i), hinted);
        // A cell names the low corner of its square, so the square's width is taken off too. A
        // hint at X 10 covers columns 10 to 12; turned, it covers 51 to 53, and 64 - 3 - 10 = 51
        // is the new low corner. Without the 3 the square would land three columns too far.
        EXPECT_EQ(opponent.GetBuildSpot(i), (GridCell{64 - 3 - hinted.X, 40 - 3 - hinted.Z}));
    }
    // An index equal to the count is the first one past the end.
    EXPECT_THROW(opponent.GetBuildSpot(opponent.BuildSpotCount()), ArgumentOutOfRangeError);

    // Build order: Foundry, two Extractors, the second Foundry, then Extractors that wait for an
    // army; the deposits mirrored (deposit 0 [4,10] becomes deposit 6 [58,28]).
    const std::vector<EntityType> expected{
        EntityType::Foundry,   EntityType::Extractor, EntityType::Extractor, EntityType::Foundry,
        EntityType::Extractor, EntityType::Extractor, EntityType::Extractor, EntityType::Extractor};
    ASSERT_EQ(opponent.GoalCount(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < opponent.GoalCount(); ++i)
    {
        EXPECT_EQ(opponent.GoalType(i), expected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(opponent.Goals()[static_cast<size_t>(i)].NeedsArmy, i >= 4) << i;
    }
    // Deposits turn as squares of two cells, not three: 64 - 2 - 4 = 58 and 40 - 2 - 10 = 28.
    EXPECT_EQ(opponent.GoalDeposit(1), (GridCell{58, 28}));
    EXPECT_EQ(player.GoalDeposit(1), (GridCell{4, 10}));
    EXPECT_EQ(player.GoalDeposit(2), (GridCell{14, 3}));

    // Novice wants one Foundry.
    const OpponentAiV3 novice(scenario.get(), &rules, Side::Opponent, &OpponentAiV3Profile::Novice());
    // The eight goals above less the second Foundry.
    EXPECT_EQ(novice.GoalCount(), 7);
    // Novice decides once in 60 ticks and Standard once in 10. Tests that count decisions take
    // Period() rather than a fixed number.
    EXPECT_EQ(novice.Period(), 60);
    EXPECT_EQ(opponent.Period(), 10);

    // The hold point waits outside the uplink, between 2000 and 5000 mm beyond its edge.
    const int64_t d = opponent.UplinkHoldPoint().DistanceSquared(scenario->Relay);
    // Squared distances avoid a root. With an uplink radius of 2000, the bounds from its centre
    // are 2000 + 2000 = 4000 and 2000 + 5000 = 7000.
    EXPECT_GE(d, int64_t{4000} * 4000);
    EXPECT_LE(d, int64_t{7000} * 7000);
    EXPECT_EQ(opponent.BuildStepMode(), BuildMode::Builder);
    // The profile given is the one it plays by, not a copy of it.
    EXPECT_EQ(&opponent.Profile(), &OpponentAiV3Profile::Standard());
    EXPECT_EQ(&novice.Profile(), &OpponentAiV3Profile::Novice());
    // Armed, producible unit types only: never the Wright.
    const auto choices = opponent.UnitChoices();
    EXPECT_FALSE(choices.empty());
    EXPECT_EQ(std::find(choices.begin(), choices.end(), EntityType::Wright), choices.end());
}

TEST(OpponentAiV3Creation, MirroredEdgeHintStaysOnTheMapAndTheArmyGathersThere)
{
    // Plain subtraction would give (40000, 24000), one past the last valid millimetre on both
    // axes, so the result is held to 39999 and 23999.
    EXPECT_EQ(OpponentAiV3::MirrorPoint(LogicalPoint(0, 0), 40000, 24000), LogicalPoint(39999, 23999));
    // 40000 - 1 is already 39999, so a hint at 0 and one at 1 end on the same point. A Z of 12000
    // lies on the centre line and maps to itself.
    EXPECT_EQ(OpponentAiV3::MirrorPoint(LogicalPoint(1, 12000), 40000, 24000), LogicalPoint(39999, 12000));
    EXPECT_EQ(OpponentAiV3::MirrorPoint(LogicalPoint(10000, 4000), 40000, 24000), LogicalPoint(30000, 20000));
    // The first number is the size of the square and the other two are the grid: 40 - 3 - 0 = 37
    // and 24 - 3 - 0 = 21.
    EXPECT_EQ(OpponentAiV3::MirrorCell(GridCell{0, 0}, 3, 40, 24), (GridCell{37, 21}));

    // A staging hint on the west edge mirrors to the east edge; the Move there must be accepted.
    ScenarioDef s = OpenV3Field();
    s.AiHints.emplace();
    s.AiHints->Staging->push_back(LogicalPoint(0, 12000));
    s.OpponentAiEnabled = true;
    // Without units to gather there would be no Move whose destination could be checked.
    AddUnits(*s.Opponent, EntityType::Bulwark, 2, LogicalPoint(33000, 7000), 1000);
    auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, Difficulty::Standard);
    // This has to stop the test, because the next line dereferences the pointer.
    ASSERT_NE(sim->HostedOpponentAiV3(), nullptr);
    EXPECT_EQ(sim->HostedOpponentAiV3()->StagingPoint(), LogicalPoint(39999, 12000));
    // Three decision periods at Standard, which leaves time for a decision and for the step that
    // carries out its Move.
    RunHosted(*sim, 30);
    const auto moves = AiRecords(*sim, CommandAction::Move);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front().Command->Destination(), LogicalPoint(39999, 12000));
    EXPECT_TRUE(moves.front().Accepted) << moves.front().ToString();
}

// =================================================================================================
// Economy
// =================================================================================================

TEST(OpponentAiV3Economy, AFoundryGoalWhoseEverySiteFailsMovesTheCursorOn)
{
    // The side already has as many Foundries as it may; a profile that wants one more finds every
    // site refused, 24 checks a decision.
    ScenarioDef s = OpenV3Field();
    // The goal needs a builder before the AI has any reason to look for a site.
    AddUnits(*s.Player, EntityType::Wright, 1, LogicalPoint(8000, 4000), 1000);
    const Ruleset& rules = Ruleset::ForId("v3");
    // Taken from the rules, so the test still fills the limit exactly if that number changes.
    const int32_t most = rules.Structure(EntityType::Foundry).MaxPerSide;
    for (int32_t i = 0; i < most; ++i)
    {
        // Squares of three cells placed four apart leave one free column between neighbours: X 8
        // to 10, then 12 to 14.
        s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{8 + 4 * i, 1}});
    }
    auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, Difficulty::Standard);
    ProfileSettings settings;
    settings.Foundries = most + 1;
    const OpponentAiV3Profile profile = settings.Make();
    // The AI goes on using this profile by its address, and the scenario and rules belong to the
    // battle. Both sim and profile must therefore outlive the AI.
    OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);
    const int32_t sites = static_cast<int32_t>(ai.FallbackSiteCells().size());
    // Two decisions use up 48 sites. With more than that in the list, the cursor cannot have
    // reached the end and the exact values below hold.
    ASSERT_GT(sites, 2 * OpponentAiV3::MaxPlacementChecksPerDecision);
    // The open field brings no Extractor goals, so Foundries are the whole list.
    ASSERT_EQ(ai.GoalCount(), most + 1);

    // Called by hand, so that the cursor is read after exactly one decision.
    ai.UpdateBeforeStep(*sim);
    EXPECT_EQ(ai.LastDecisionPlacementChecks(), OpponentAiV3::MaxPlacementChecksPerDecision);
    EXPECT_EQ(ai.PlacementCursor(), 24);
    sim->Step();
    // The battle now stands at tick 1. One period more takes in tick 10, the next decision, and no
    // other.
    RunPlayerSeat(*sim, ai, ai.Period());
    // The second decision goes on where the first stopped instead of trying the same 24 sites
    // again.
    EXPECT_EQ(ai.PlacementCursor(), 48);
    // Sites are checked before anything is submitted, so a refused site leaves no Build command
    // behind.
    EXPECT_TRUE(AiRecords(*sim, CommandAction::Build).empty());
}

TEST(OpponentAiV3Economy, KeepsWrightsBuildsItsOrderAndProducesInThePlayerSeat)
{
    auto sim = Simulation::Create(HarbourDeltaWithoutOpponentAi(), 1, Difficulty::Standard);
    const OpponentAiV3Profile& profile = OpponentAiV3Profile::Standard();
    OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);
    RunPlayerSeat(*sim, ai, 2400);

    const auto records = AiRecords(*sim);
    ASSERT_FALSE(records.empty());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const GameCommand& c = *records[i].Command;
        // The "p" in the prefix marks the player's seat; the hosted opponent uses "ai-v3o-". The
        // number after it is the command's own sequence.
        EXPECT_EQ(c.Id(), "ai-v3p-" + std::to_string(c.Sequence()));
        EXPECT_EQ(c.Issuer(), Issuer::Player);
        // Decided before the step of the tick it is for.
        EXPECT_EQ(records[i].Tick, c.TargetTick());
        EXPECT_TRUE(records[i].Accepted) << records[i].ToString();
    }
    // A command refused on submission never reaches the log, so this counter covers what the loop
    // above cannot see.
    EXPECT_EQ(ai.RejectedSubmissions(), 0);

    // The second Wright, produced at the Core.
    const auto produced = AiRecords(*sim, CommandAction::Produce);
    const auto wright =
        std::find_if(produced.begin(), produced.end(),
                     [](const auto& r) { return r.Command->UnitType() == EntityType::Wright; });
    ASSERT_NE(wright, produced.end());
    EXPECT_EQ(CountOwn(*sim, Side::Player, EntityType::Wright), 2);

    // Builds in order: the first Foundry on the first hinted spot, then the hinted deposits.
    const auto builds = AiRecords(*sim, CommandAction::Build);
    // Stops here if there are too few, because entries 0 to 3 are read below.
    ASSERT_GE(builds.size(), 4u);
    EXPECT_EQ(builds[0].Command->Structure(), EntityType::Foundry);
    EXPECT_EQ(builds[0].Command->Cell(), ai.GetBuildSpot(0));
    EXPECT_EQ(builds[1].Command->Structure(), EntityType::Extractor);
    EXPECT_EQ(builds[1].Command->Cell(), ai.GoalDeposit(1));
    EXPECT_EQ(builds[2].Command->Cell(), ai.GoalDeposit(2));
    EXPECT_EQ(builds[3].Command->Structure(), EntityType::Foundry);
    // Id 0 means no entity, so each order to build must name a real Wright; the first stands for
    // them here.
    EXPECT_NE(builds[0].Command->BuilderId(), 0);
    EXPECT_EQ(CountOwn(*sim, Side::Player, EntityType::Foundry), 2);

    // Armed units from the Foundries, never more queued than the target.
    const auto armed =
        std::count_if(produced.begin(), produced.end(),
                      [](const auto& r) { return r.Command->UnitType() != EntityType::Wright; });
    EXPECT_GE(armed, 4);
    for (const auto& r : produced)
    {
        // The Wright has to be let through by name, since it is not among the AI's armed choices.
        EXPECT_TRUE(sim->Rules().Weapon(r.Command->UnitType()).IsArmed() ||
                    r.Command->UnitType() == EntityType::Wright);
    }
}

TEST(OpponentAiV3Economy, ExtractorsThatNeedAnArmyWaitForIt)
{
    // Each call plays a new battle that differs only in the army needed, so a difference in the
    // count comes from that setting alone.
    const auto countBuilt = [](int32_t expandMinArmy)
    {
        auto sim = Simulation::Create(HarbourDeltaWithoutOpponentAi(), 1, Difficulty::Standard);
        ProfileSettings settings;
        settings.ExpandMinArmy = expandMinArmy;
        settings.ArmyCap = 0; // nothing produced, so the army never grows
        const OpponentAiV3Profile profile = settings.Make();
        OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);
        RunPlayerSeat(*sim, ai, 3000);
        return CountOwn(*sim, Side::Player, EntityType::Extractor);
    };
    // The start army has five armed units.
    EXPECT_EQ(countBuilt(6), 2);
    EXPECT_GT(countBuilt(5), 2);
}

TEST(OpponentAiV3Economy, AnAbandonedSiteIsResumedByARepairBeforeAnyNewGoal)
{
    auto sim = Simulation::Create(HarbourDeltaWithoutOpponentAi(), 1, Difficulty::Standard);
    ProfileSettings settings;
    // With one Wright to keep, no second builder can take over the site.
    settings.WrightsKept = 1;
    const OpponentAiV3Profile profile = settings.Make();
    OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);
    const int32_t wright = FirstUnitOf(*sim, Side::Player, EntityType::Wright);
    // Fewer ticks than a decision period, so only the decision at tick 0 falls inside and a single
    // Build is expected.
    RunPlayerSeat(*sim, ai, 3);
    ASSERT_EQ(AiRecords(*sim, CommandAction::Build).size(), 1u);

    // The player calls the Wright off its site.
    const std::array<int32_t, 1> ids{wright};
    // Aimed at the current tick, so the Stop runs in the very next step, before the AI's next
    // decision at tick 10.
    ASSERT_EQ(sim->Submit(GameCommand::Stop("p-1", Issuer::Player, 1, sim->Tick(), ids)), RejectReason::None);
    // From tick 3 this covers the decisions at ticks 10 and 20, and the steps that carry them out.
    RunPlayerSeat(*sim, ai, 2 * ai.Period());

    const auto repairs = AiRecords(*sim, CommandAction::Repair);
    ASSERT_FALSE(repairs.empty());
    EXPECT_EQ(repairs.front().Command->CopyUnitIds(), std::vector<int32_t>{wright});
    EXPECT_TRUE(repairs.front().Accepted) << repairs.front().ToString();
    // No second structure was ordered while the first lay abandoned.
    EXPECT_EQ(AiRecords(*sim, CommandAction::Build).size(), 1u);
}

// =================================================================================================
// Defence and waves
// =================================================================================================

TEST(OpponentAiV3Military, AnEnemyNearTheBaseIsAnsweredAndKeepsWavesHome)
{
    auto sim = Simulation::Create(HarbourDelta(), 1, Difficulty::Standard);
    const OpponentAiV3& ai = *sim->HostedOpponentAiV3();
    const int32_t skimmer = FirstUnitOf(*sim, Side::Player, EntityType::Skimmer);
    const std::array<int32_t, 1> ids{skimmer};
    // Into the opponent's base, beside its Core (cells 52..54, 30..32).
    ASSERT_EQ(sim->Submit(GameCommand::Move("p-1", Issuer::Player, 1, 1, ids, LogicalPoint(24750, 14250))),
              RejectReason::None);
    // Latched in the callback, because the mode may have changed again by the time the run ends.
    bool defended = false;
    RunHosted(*sim, 1200,
              [&]
              {
                  if (ai.Mode() == AiMode::Defend)
                  {
                      defended = true;
                      EXPECT_EQ(ai.TargetId(), skimmer);
                      EXPECT_EQ(ai.DefendTargetId(), skimmer);
                  }
              });
    EXPECT_TRUE(defended);
    const auto attacks = AiRecords(*sim, CommandAction::Attack);
    ASSERT_FALSE(attacks.empty());
    EXPECT_EQ(attacks.front().Command->TargetId(), skimmer);
    EXPECT_EQ(ai.WavesLaunched(), 0);
}

// Counts by asking the AI about each listed entity. Health is not looked at, so this suits checks
// made right after a launch.
int32_t WaveMembers(const Simulation& sim, const OpponentAiV3& ai, int32_t slot)
{
    int32_t members = 0;
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        members += ai.WaveOf(sim.GetEntityByIndex(i).Id) == slot ? 1 : 0;
    }
    return members;
}

TEST(OpponentAiV3Military, AWaveLeavesTheHomeGuardBehindWithinItsSizeLimits)
{
    struct Case
    {
        int32_t HomeGuard;
        int32_t WaveMinUnits;
        int32_t WaveCapUnits;
        // Take the gathered units less HomeGuard; below WaveMinUnits nobody leaves, otherwise the
        // number is cut to WaveCapUnits. The minimum is judged before the cap: in the third case 7
        // - 2 = 5 passes the minimum of 4, and then three go, although three alone would have been
        // too few.
        int32_t Leaving;
    };
    const Case cases[] = {
        {2, 5, 12, 5}, // seven at the staging point, two stay
        {2, 6, 12, 0}, // five may leave: too few
        {2, 4, 3, 3},  // the cap
        {0, 7, 12, 7},
    };
    for (const Case& c : cases)
    {
        // Names the case in a failure message, which would otherwise show only the line inside the
        // loop.
        SCOPED_TRACE(::testing::Message()
                     << "guard " << c.HomeGuard << ", min " << c.WaveMinUnits << ", cap " << c.WaveCapUnits);
        ScenarioDef s = OpenV3Field();
        AddUnits(*s.Player, EntityType::Bulwark, 7, LogicalPoint(6500, 8500), 1000);
        auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, Difficulty::Standard);
        ProfileSettings settings;
        // Makes a wave due at the first decision, so no time passes in which units could move or
        // die.
        settings.FirstWaveTick = 0;
        settings.HomeGuard = c.HomeGuard;
        settings.WaveMinUnits = c.WaveMinUnits;
        settings.WaveCapUnits = c.WaveCapUnits;
        settings.ArmyCap = 0;
        const OpponentAiV3Profile profile = settings.Make();
        OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);
        for (int32_t i = 0; i < sim->EntityCount(); ++i)
        {
            const EntityView v = sim->GetEntityByIndex(i);
            if (v.Type == EntityType::Bulwark)
            {
                // The expected numbers assume that all seven units count as gathered. If the
                // staging point moved away, this would fail first and show why.
                ASSERT_LE(v.Position.DistanceSquared(ai.StagingPoint()), int64_t{5000} * 5000);
            }
        }

        // No step is needed: members are assigned while the AI decides.
        ai.UpdateBeforeStep(*sim);
        EXPECT_EQ(WaveMembers(*sim, ai, 0), c.Leaving);
        EXPECT_EQ(ai.WavesLaunched(), c.Leaving > 0 ? 1 : 0);
        // A launch at tick 0 puts the next wave at 0 + 1800. Without a launch the time stays at 0,
        // so the wave remains due and is tried again at a later decision.
        EXPECT_EQ(ai.NextWaveTick(), c.Leaving > 0 ? settings.WaveTimerTicks : 0);
    }
}

TEST(OpponentAiV3Military, OnlyAThreatCloseToTheCoreKeepsTheWavesHome)
{
    // The army waits far from both places the threat may stand, so nobody answers it and the
    // wave has its full choice.
    struct Case
    {
        const char* Name;
        // The Core covers X 2000 to 5000 and Z 10000 to 13000, with its centre at (3500, 11500).
        // The first threat is about 6 m from that centre and the second about 12.7 m, though the
        // second is only 3 m from the Foundry's edge.
        LogicalPoint Threat;
        bool Launches;
    };
    const Case cases[] = {
        {"beside the Core", LogicalPoint(1000, 6000), false},
        {"by the outlying Foundry", LogicalPoint(12000, 2000), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = OpenV3Field();
        s.AiHints.emplace();
        s.AiHints->Staging->push_back(LogicalPoint(24000, 20000));
        s.ExtraEntities->push_back(ExtraEntityDef{Side::Player, EntityType::Foundry, GridCell{6, 1}});
        AddUnits(*s.Player, EntityType::Bulwark, 6, LogicalPoint(22500, 19000), 1000);
        AddUnits(*s.Opponent, EntityType::Skimmer, 1, c.Threat, 0);
        auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, Difficulty::Standard);
        ProfileSettings settings;
        settings.FirstWaveTick = 0;
        // Six units less the default home guard of two leave exactly four. If even one were sent
        // against the threat, the wave would be too small and the second case would fail.
        settings.WaveMinUnits = 4;
        settings.ArmyCap = 0;
        const OpponentAiV3Profile profile = settings.Make();
        OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);

        ai.UpdateBeforeStep(*sim);
        // Both cases defend and name the same target, so the mode alone does not tell whether
        // waves are held back.
        EXPECT_EQ(ai.Mode(), AiMode::Defend);
        EXPECT_EQ(ai.TargetId(), FirstUnitOf(*sim, Side::Opponent, EntityType::Skimmer));
        EXPECT_EQ(ai.WavesLaunched(), c.Launches ? 1 : 0);
        EXPECT_EQ(WaveMembers(*sim, ai, 0), c.Launches ? 4 : 0);
    }
}

TEST(OpponentAiV3Military, TheSecondWaveHuntsExtractorsAndEscalatesOnlyWhereTheProfileLetsIt)
{
    // One-unit waves ten ticks apart: the first goes for the uplink, the second for Extractors.
    struct Case
    {
        const char* Name;
        bool EscalateOnePerWave;
        bool EnemyExtractor;
        int32_t Stage;
        EntityType Target; // Core or Extractor; the Skimmer stands for no target
        AiMode Mode;
    };
    const Case cases[] = {
        {"an Extractor to hunt", false, true, OpponentAiV3::StageExpansions, EntityType::Extractor,
         AiMode::Raid},
        {"none left: on to the Core", false, false, OpponentAiV3::StageCore, EntityType::Core,
         AiMode::Contest},
        {"none left, one step per wave", true, false, OpponentAiV3::StageExpansions, EntityType::Skimmer,
         AiMode::Contest},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = OpenV3Field();
        if (c.EnemyExtractor)
        {
            // The Extractor stands on a deposit of its own, which needs an entry in both the cell
            // list and the amount list.
            s.Deposits->push_back(GridCell{30, 2});
            s.DepositAmountsMilli->push_back(100000);
            s.ExtraEntities->push_back(
                ExtraEntityDef{Side::Opponent, EntityType::Extractor, GridCell{30, 2}});
        }
        AddUnits(*s.Player, EntityType::Bulwark, 2, LogicalPoint(7500, 9500), 1000);
        auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, Difficulty::Standard);
        ProfileSettings settings;
        settings.FirstWaveTick = 0;
        // Equal to the decision period, so the second wave is due at the very next decision.
        settings.WaveTimerTicks = 10;
        settings.WaveMinUnits = 1;
        settings.WaveCapUnits = 1;
        settings.HomeGuard = 0;
        settings.EscalateOnePerWave = c.EscalateOnePerWave;
        settings.UplinkAttemptArmyPermille = 0;
        settings.ArmyCap = 0;
        const OpponentAiV3Profile profile = settings.Make();
        OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);

        // Ticks 0 to 10 hold exactly two decisions, one for each wave.
        RunPlayerSeat(*sim, ai, ai.Period() + 1);
        ASSERT_EQ(ai.WavesLaunched(), 2);
        EXPECT_EQ(ai.WaveStageOfSlot(0), OpponentAiV3::StageUplink);
        EXPECT_EQ(ai.WaveStageOfSlot(1), c.Stage);
        // 0 is how the AI reports that a wave has no target.
        const int32_t target =
            c.Target == EntityType::Skimmer ? 0 : FirstUnitOf(*sim, Side::Opponent, c.Target);
        EXPECT_EQ(ai.WaveTargetOfSlot(1), target);
        // The first wave is out for the uplink in every case, yet the mode turns to Raid once the
        // second has an Extractor to hunt. With no Extractor it stays Contest, even when the
        // second wave keeps its expansion stage.
        EXPECT_EQ(ai.Mode(), c.Mode);
        EXPECT_EQ(ai.TargetId(), target);
    }
}

TEST(OpponentAiV3Military, WaveHealthAboveThe32BitRangeDoesNotTriggerARetreat)
{
    // Sixteen full Bulwarks: their health times 1000 passes the 32-bit range.
    ScenarioDef s = OpenV3Field();
    AddUnits(*s.Player, EntityType::Bulwark, 16, LogicalPoint(6500, 8500), 1000);
    auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, Difficulty::Standard);
    const int64_t health = sim->Rules().Unit(EntityType::Bulwark).MaxHealthMilli;
    // Checks that the battle really reaches the range in question: with sixteen units the product
    // passes it once one Bulwark has more than 134217 thousandths of health. The sum is done in 64
    // bits so the check itself cannot overflow.
    ASSERT_GT(16 * health * 1000, int64_t{INT32_MAX});
    ProfileSettings settings;
    settings.FirstWaveTick = 0;
    settings.WaveMinUnits = 1;
    settings.WaveCapUnits = 16;
    settings.HomeGuard = 0;
    settings.UplinkAttemptArmyPermille = 0;
    const OpponentAiV3Profile profile = settings.Make();
    OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);
    // (8000, 10000) is the centre of the four by four block, whose corners lie about 2121 mm from
    // it. Within 2500 mm of staging, no unit can be more than about 4621 mm away, so all sixteen
    // can join.
    ASSERT_LE(ai.StagingPoint().DistanceSquared(LogicalPoint(8000, 10000)), int64_t{2500} * 2500);

    // The wave leaves at tick 0, and the decisions at ticks 10 and 20 each have the chance to call
    // it back.
    RunPlayerSeat(*sim, ai, 3 * ai.Period());
    EXPECT_EQ(ai.WavesLaunched(), 1);
    EXPECT_EQ(ai.ActiveWaveCount(), 1);
    EXPECT_EQ(ai.WaveStageOfSlot(0), OpponentAiV3::StageUplink);
    // The full sum shows that all sixteen joined and that the stored value was not cut to 32 bits.
    EXPECT_EQ(ai.WaveLaunchHealthOfSlot(0), 16 * health);
    EXPECT_EQ(ai.WaveOf(FirstUnitOf(*sim, Side::Player, EntityType::Bulwark)), 0);
    EXPECT_EQ(ai.Mode(), AiMode::Contest);
}

TEST(OpponentAiV3Military, ABeatenWaveRetreatsToStagingAndItsUnitsLeaveIt)
{
    // Six Lancers go for the uplink, where six opponent Lancers wait; the uplink stays offline so
    // that no contest wave follows.
    ScenarioDef s = OpenV3Field();
    s.RelayActiveFromTicks = 20000;
    AddUnits(*s.Player, EntityType::Lancer, 6, LogicalPoint(7000, 9000), 1000);
    AddUnits(*s.Opponent, EntityType::Lancer, 6, LogicalPoint(18500, 10500), 1000);
    auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, Difficulty::Standard);
    ProfileSettings settings;
    settings.FirstWaveTick = 0;
    settings.WaveMinUnits = 6;
    settings.HomeGuard = 0;
    settings.ArmyCap = 0;
    const OpponentAiV3Profile profile = settings.Make();
    OpponentAiV3 ai(&*sim->Scenario(), &sim->Rules(), Side::Player, &profile);

    // Until the wave's slot frees.
    int64_t launchHealth = 0;
    // Once the slot is free the AI no longer knows who was in the wave, so its members are noted
    // before every step.
    std::vector<int32_t> members;
    // Written out instead of using RunPlayerSeat because it must stop between a decision and the
    // step after it.
    for (int32_t i = 0; i < 3000 && sim->Phase() == MatchPhase::Running; ++i)
    {
        ai.UpdateBeforeStep(*sim);
        // No active wave is also the state before the first launch, so the launch count has to be
        // checked too.
        if (ai.ActiveWaveCount() == 0 && ai.WavesLaunched() == 1)
        {
            break;
        }
        launchHealth = ai.WaveLaunchHealthOfSlot(0);
        members.clear();
        for (int32_t k = 0; k < sim->EntityCount(); ++k)
        {
            const EntityView v = sim->GetEntityByIndex(k);
            if (v.HealthMilli > 0 && ai.WaveOf(v.Id) == 0)
            {
                members.push_back(v.Id);
            }
        }
        sim->Step();
    }
    // The loop can also end at its tick limit or with the match, so the state it waited for is
    // confirmed here.
    ASSERT_EQ(ai.WavesLaunched(), 1);
    ASSERT_EQ(ai.ActiveWaveCount(), 0);
    EXPECT_EQ(launchHealth, 6 * int64_t{sim->Rules().Unit(EntityType::Lancer).MaxHealthMilli});

    // Survivors below 40 % of the launch health left the wave and walk back to staging.
    std::vector<int32_t> survivors;
    int64_t health = 0;
    for (const int32_t id : members)
    {
        EntityView v;
        // The list dates from before the last step, in which a member may have died or been
        // removed.
        if (sim->TryGetEntity(id, v) && v.HealthMilli > 0)
        {
            survivors.push_back(id);
            health += v.HealthMilli;
            EXPECT_EQ(ai.WaveOf(id), OpponentAiV3::NoWave);
        }
    }
    // With no survivors the health would be 0 and the next check would pass without proving
    // anything.
    ASSERT_FALSE(survivors.empty());
    // Forty percent in whole numbers: health / launchHealth < 400 / 1000, multiplied out so that
    // no division rounds.
    EXPECT_LT(health * 1000, 400 * launchHealth);
    // The retreat has been decided but not carried out; this step puts its Move in the log.
    sim->Step();
    const auto moves = AiRecords(*sim, CommandAction::Move);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().Command->Destination(), ai.StagingPoint());
    // The lists are compared in order as well. Survivors were collected by entity index, and the
    // command must list them the same way.
    EXPECT_EQ(moves.back().Command->CopyUnitIds(), survivors);
    // A step moves the tick on by one, so the tick just executed is Tick() - 1.
    EXPECT_EQ(moves.back().Tick, sim->Tick() - 1);
}

// Adds nothing but the difficulty as a parameter. No state is shared, and each test builds its own
// battle.
class OpponentAiV3Contest : public ::testing::TestWithParam<Difficulty>
{
};

TEST_P(OpponentAiV3Contest, AnEnemyOnTheUplinkDrawsAContestWaveOnceItIsOnline)
{
    // The uplink lies far from the opponent's base, so a player unit on it is no threat there.
    ScenarioDef s = OpenV3Field();
    s.OpponentAiEnabled = true;
    s.RelayActiveFromTicks = 200;
    AddUnits(*s.Player, EntityType::Skimmer, 1, LogicalPoint(20000, 12000), 1000);
    AddUnits(*s.Opponent, EntityType::Bulwark, 4, LogicalPoint(33000, 6000), 1000);
    auto sim = Simulation::Create(std::make_shared<ScenarioDef>(s), 1, GetParam());
    const OpponentAiV3& ai = *sim->HostedOpponentAiV3();
    const OpponentAiV3Profile& profile = OpponentAiV3Profile::For(GetParam());

    // Runs ticks 0 to 199, the last ones before the uplink goes live at 200.
    RunHosted(*sim, 200);
    EXPECT_EQ(ai.ContestWaves(), 0);
    // Any window one period long holds exactly one decision: at Standard it is tick 200, at Novice
    // tick 240, the first multiple of 60 in 200 to 259.
    RunHosted(*sim, ai.Period());
    ASSERT_EQ(ai.ContestWaves(), 1);
    // Contest waves have a counter of their own and do not use up a regular launch.
    EXPECT_EQ(ai.WavesLaunched(), 0);
    EXPECT_EQ(ai.WaveStageOfSlot(0), OpponentAiV3::StageUplink);
    EXPECT_EQ(ai.WaveNumberOfSlot(0), 1);
    EXPECT_EQ(ai.Mode(), AiMode::Contest);
    // All but the home guard go, straight onto the uplink.
    int32_t inWave = 0;
    for (int32_t i = 0; i < sim->EntityCount(); ++i)
    {
        inWave += ai.WaveOf(sim->GetEntityByIndex(i).Id) == 0 ? 1 : 0;
    }
    EXPECT_EQ(inWave, 4 - profile.HomeGuard());
    // A hosted decision is for the following tick, so this step makes sure its Move has run even
    // if the decision came last in the window.
    RunHosted(*sim, 1);
    const auto moves = AiRecords(*sim, CommandAction::Move);
    ASSERT_FALSE(moves.empty());
    // The wave goes to the centre of the uplink, not to the hold point outside it.
    EXPECT_EQ(moves.back().Command->Destination(), s.Relay);
    EXPECT_EQ(moves.back().Command->CopyUnitIds().size(), static_cast<size_t>(inWave));
    // A second contest wave waits while this one is out.
    RunHosted(*sim, 3 * ai.Period());
    EXPECT_LE(ai.ContestWaves(), 1);
}

// GoogleTest runs a parameterised suite only when it is instantiated. The names come from
// ToString, so they must stay unique and contain only characters allowed in a test name.
INSTANTIATE_TEST_SUITE_P(BothDifficulties, OpponentAiV3Contest,
                         ::testing::Values(Difficulty::Novice, Difficulty::Standard),
                         [](const auto& info) { return ToString(info.param); });

// =================================================================================================
// Whole matches on harbour-delta
// =================================================================================================

class OpponentAiV3Match : public ::testing::TestWithParam<Difficulty>
{
};

TEST_P(OpponentAiV3Match, SetsUpExpandsProducesAndSendsAnUplinkWaveFirst)
{
    const Difficulty difficulty = GetParam();
    auto sim = Simulation::Create(HarbourDelta(), 1, difficulty);
    ASSERT_EQ(sim->OpponentAiKind(), OpponentAiKind::V3);
    const OpponentAiV3& ai = *sim->HostedOpponentAiV3();
    const OpponentAiV3Profile& profile = OpponentAiV3Profile::For(difficulty);
    EXPECT_EQ(sim->OpponentAiV3ProfileName(), profile.Name());
    EXPECT_EQ(&ai.Profile(), &profile);
    EXPECT_EQ(ai.Side(), Side::Opponent);

    int32_t firstWaveTick = -1;
    int32_t firstWaveStage = -1;
    // Starts at the largest value so that the first count replaces it. It is kept over every tick
    // because the final count would hide a spell with no Wright at all.
    int32_t fewestWrights = INT32_MAX;
    RunHosted(*sim, profile.FirstWaveTick() + 200,
              [&]
              {
                  fewestWrights = std::min(fewestWrights, CountOwn(*sim, Side::Opponent, EntityType::Wright));
                  // Only the first launch is recorded; the stage is read at once, since the slot
                  // may later be freed.
                  if (firstWaveTick < 0 && ai.WavesLaunched() == 1)
                  {
                      // The step has already moved the tick on, so the decision belongs to the
                      // tick before.
                      firstWaveTick = sim->Tick() - 1;
                      firstWaveStage = ai.WaveStageOfSlot(0);
                  }
              });

    // Every command: the opponent seat's ids in order, for the tick after its decision.
    const auto records = AiRecords(*sim);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const GameCommand& c = *records[i].Command;
        EXPECT_EQ(c.Issuer(), Issuer::Opponent);
        EXPECT_EQ(c.Id(), "ai-v3o-" + std::to_string(c.Sequence()));
        // A hosted decision at tick 20 gives commands for tick 21, so one less than the target
        // must fall on a multiple of the period.
        EXPECT_EQ((c.TargetTick() - 1) % ai.Period(), 0) << records[i].ToString();
        EXPECT_TRUE(records[i].Accepted) << records[i].ToString();
    }
    EXPECT_EQ(sim->AiRejectedSubmissions(), 0);

    // Sets up and expands: Foundries of its profile and the first Extractors.
    EXPECT_GE(fewestWrights, 1);
    EXPECT_EQ(CountOwn(*sim, Side::Opponent, EntityType::Foundry), profile.Foundries());
    EXPECT_GE(CountOwn(*sim, Side::Opponent, EntityType::Extractor), 2);
    EXPECT_EQ(CountOwn(*sim, Side::Opponent, EntityType::Wright), profile.WrightsKept());
    // Produces.
    const auto produced = AiRecords(*sim, CommandAction::Produce);
    EXPECT_GE(produced.size(), 6u);

    // The first regular wave leaves at its tick, for the uplink.
    EXPECT_EQ(firstWaveTick, profile.FirstWaveTick());
    EXPECT_EQ(firstWaveStage, OpponentAiV3::StageUplink);
    // The next time counts from the launch, and the 200 extra ticks are too few for a second
    // regular wave to change it.
    EXPECT_EQ(ai.NextWaveTick(), profile.FirstWaveTick() + profile.WaveTimerTicks());
    EXPECT_EQ(ai.Mode(), AiMode::Contest);
}

TEST_P(OpponentAiV3Match, AnIdlePlayerLosesBeforeTheTimeLimit)
{
    auto sim = Simulation::Create(HarbourDelta(), 1, GetParam());
    // The time limit is only an upper bound for the loop, which ends as soon as the match is
    // decided.
    RunHosted(*sim, sim->Scenario()->TimeoutTicks);
    EXPECT_NE(sim->Phase(), MatchPhase::Running);
    // Either way of losing will do: the AI may win through the Core or through the uplink.
    EXPECT_TRUE(sim->Result() == MatchResult::PlayerLostCore || sim->Result() == MatchResult::PlayerLostRelay)
        << ToString(sim->Result());
    EXPECT_LT(sim->Tick(), sim->Scenario()->TimeoutTicks);
    EXPECT_GE(sim->HostedOpponentAiV3()->WavesLaunched(), 1);
}

TEST_P(OpponentAiV3Match, SameInputsGiveTheSameCommandLog)
{
    // Returns the command log together with the AI's hash after every tick. The hashes also catch
    // inner state that drifts apart without having changed a command yet.
    const auto run = [](Difficulty difficulty, uint32_t seed)
    {
        auto sim = Simulation::Create(HarbourDelta(), seed, difficulty);
        std::vector<uint64_t> aiHashes;
        RunHosted(*sim, 5000, [&] { aiHashes.push_back(sim->HostedOpponentAiV3()->ComputeHash()); });
        return std::make_pair(LogTexts(*sim), aiHashes);
    };
    const auto first = run(GetParam(), 7);
    const auto second = run(GetParam(), 7);
    // Two empty logs would be equal too, so the comparison means something only if commands were
    // given.
    EXPECT_FALSE(first.first.empty());
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

// Both difficulties play the whole matches, since their profiles differ in period, Foundries and
// wave times.
INSTANTIATE_TEST_SUITE_P(BothDifficulties, OpponentAiV3Match,
                         ::testing::Values(Difficulty::Novice, Difficulty::Standard),
                         [](const auto& info) { return ToString(info.param); });

} // namespace
} // namespace Duskvane
