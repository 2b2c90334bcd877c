// The first-generation opponent: its set-up, decisions, economy and military step, on small
// in-code battlefields and on the packed "last-harbor" match.

#include "Contracts/Enums.h"
#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Ai/OpponentAi.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "Simulation/Content/ScenarioValidator.h"
#include "Simulation/Determinism/DeterministicRng.h"
#include "Simulation/Determinism/IntMath.h"
#include "Simulation/Fixtures/MovementFixtures.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::Battlefield;
using Fixtures::StepTo;
using MovementFixtures::EntityOf;

// Battlefield (24 x 16 cells of 1 m, player Core [1,1] = id 1, opponent Core [20,12], relay
// (12500, 8500)): its core centre (21500, 13500) and home point.
constexpr LogicalPoint OpponentCoreCentre{21500, 13500};
// Centre of cell [18,11]. The point 3500 mm from the opponent's Core centre toward the relay is
// (18441, 11801), which lies in that cell; moving the Core, the relay or the grid in the fixture
// means working this out again.
constexpr LogicalPoint BattlefieldHome{18500, 11500};
constexpr LogicalPoint BattlefieldRelay{12500, 8500};
// Ids run through the player's Core and its start units, then the opponent's Core and its start
// units, then the extra entities. The player's Core therefore stays 1, while one more player unit
// shifts the ids on the opponent's side by one.
constexpr int32_t PlayerCoreId = 1;

// The battlefield with the opponent AI hosted; the opponent starts without Alloy unless told, so
// it builds nothing for a while and the tests see its military step alone.
ScenarioDef AiField(int32_t opponentAlloy = 0)
{
    // The argument switches the AI on; the creation tests pass false to get the same field with
    // nothing hosted.
    ScenarioDef s = Battlefield(true);
    // Amounts are in thousandths, so 160000 stands for 160 Alloy. The line needs a scenario with
    // an opponent, which this battlefield has.
    s.Opponent->StartAlloyMilli = opponentAlloy;
    return s;
}

// Puts a finished structure on the field from tick 0. The cell is the footprint's lowest corner,
// and ids follow list order after the start units, so adding units to a scenario changes the id an
// extra entity gets.
void AddExtra(ScenarioDef& s, Side side, EntityType type, GridCell cell)
{
    s.ExtraEntities->push_back(ExtraEntityDef{side, type, cell});
}

// Loads the packed match anew at each call, so that two runs share no scenario object.
std::shared_ptr<const ScenarioDef> LastHarbor()
{
    // The path hangs on the source directory set at build time, not on the working directory.
    // Binary mode hands the loader the file's bytes with no newline translation.
    std::ifstream in(std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/last-harbor.json",
                     std::ios::binary);
    // The inner parentheses are needed: without them the line would declare a function instead of
    // a string. A file that did not open gives an empty string here, and the loader is what has to
    // answer for it.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ScenarioLoader::LoadOrThrow(bytes);
}

// The AI's executed commands, in execution order.
std::vector<ExecutedCommandRecord> AiRecords(const Simulation& sim)
{
    std::vector<ExecutedCommandRecord> records;
    for (const ExecutedCommandRecord& r : sim.CopyExecutedCommandLog())
    {
        // The log mixes both issuers. Filtering here lets the tests count AI commands without
        // caring about any other entry.
        if (r.FromAi)
        {
            records.push_back(r);
        }
    }
    return records;
}

// The AI's executed commands of one action (and target, when given).
std::vector<ExecutedCommandRecord> AiRecords(const Simulation& sim, CommandAction action,
                                             int32_t targetId = 0)
{
    std::vector<ExecutedCommandRecord> records;
    for (const ExecutedCommandRecord& r : AiRecords(sim))
    {
        // Target 0 means no filter on the target. It can serve as that mark because ids start at
        // 1, with the player's Core.
        if (r.Command->Action() == action && (targetId == 0 || r.Command->TargetId() == targetId))
        {
            records.push_back(r);
        }
    }
    return records;
}

// Keeps the order the command carries. The tests compare whole vectors, so a change in the order
// in which the AI lists its units shows up as a failure, not just a change in the set.
std::vector<int32_t> Ids(const ExecutedCommandRecord& r)
{
    return r.Command->CopyUnitIds();
}

// Dereferences without a check, so an AI must be hosted. Tests in which that is itself in question
// look at the pointer first.
const OpponentAi& Ai(const Simulation& sim)
{
    return *sim.HostedOpponentAi();
}

// =================================================================================================
// Creation and set-up
// =================================================================================================

TEST(OpponentAiCreation, RefusesAnAbsentRuleSetAndAScenarioWithoutAnOpponent)
{
    // Each half of the test breaks one condition and keeps the other valid, so the parameter named
    // in the error points at a single cause.
    const ScenarioDef withOpponent = AiField();
    try
    {
        OpponentAi ai(withOpponent, Difficulty::Standard, nullptr);
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below cannot swallow it. An error of an unrelated type escapes the handler and fails the
        // test as well.
        FAIL() << "no error raised";
    }
    catch (const ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "rules");
    }
    // Works on a copy, so the scenario used by the first half keeps its opponent.
    ScenarioDef alone = withOpponent;
    alone.Opponent.reset();
    try
    {
        OpponentAi ai(alone, Difficulty::Standard, &Ruleset::R2);
        FAIL() << "no error raised";
    }
    catch (const ArgumentError& e)
    {
        EXPECT_EQ(e.ParamName(), "scenario");
    }
}

// The Novice's three settings are twice the Standard ones: a decision every 20 ticks instead of
// 10, first attack at 3000 instead of 1500, assault at 7200 instead of 3600. Later tests depend on
// these ticks being multiples of the period, so that a decision falls exactly on them.
TEST(OpponentAiCreation, IsHostedForRangeOpponentsWithTheSettingsOfTheDifficulty)
{
    struct Case
    {
        Difficulty Level;
        int32_t Period;
        int32_t FirstAttack;
        int32_t Assault;
    };
    for (const Case& c :
         {Case{Difficulty::Standard, 10, 1500, 3600}, Case{Difficulty::Novice, 20, 3000, 7200}})
    {
        SCOPED_TRACE(ToString(c.Level));
        for (const char* rules : {"r2", "v3-lite"})
        {
            ScenarioDef s = AiField();
            // Two rule sets lead to the same first-generation AI, and its timings come from the
            // difficulty alone, so both must give equal numbers.
            s.RulesetId = rules;
            const auto sim = Battle(s, 1, c.Level);
            EXPECT_EQ(sim->OpponentAiKind(), OpponentAiKind::R2);
            // Fatal on purpose: the three checks after it dereference this pointer through Ai.
            ASSERT_NE(sim->HostedOpponentAi(), nullptr);
            EXPECT_EQ(Ai(*sim).Period(), c.Period);
            EXPECT_EQ(Ai(*sim).FirstAttackTick(), c.FirstAttack);
            EXPECT_EQ(Ai(*sim).AssaultTick(), c.Assault);
        }
    }
    // Without the AI switch, or without an opponent, nothing is hosted and the views answer zeros.
    const auto none = Battle(Battlefield(false));
    EXPECT_EQ(none->HostedOpponentAi(), nullptr);
    EXPECT_EQ(none->OpponentMode(), AiMode::Expand);
    EXPECT_EQ(none->AiHomePoint(), LogicalPoint{});
    // One tick is run so that the zeros below are also true after a step, not just at creation.
    none->Step();
    EXPECT_EQ(none->OpponentDecisionCount(), 0);
    EXPECT_EQ(none->ExecutedCommandCount(), 0);
}

// Home is found in two stages: an aim point is computed by integer arithmetic, then it is snapped
// to the centre of a suitable cell. The test pins both, first on the bare field and then with an
// obstacle.
TEST(OpponentAiCreation, HomeIsTheFreeCellCentreNearestThePointTowardTheRelay)
{
    // The aim lies 3500 mm from the Core centre toward the relay: (18441, 11801).
    EXPECT_EQ(OpponentAi::Toward(OpponentCoreCentre, BattlefieldRelay, OpponentAi::HomeDistanceMm),
              (LogicalPoint{18441, 11801}));
    // The aim is 59 mm and 301 mm off the centre of its own cell [18,11], and no rule forbids that
    // cell here, so it wins over its neighbours.
    const auto sim = Battle(AiField());
    EXPECT_EQ(sim->AiHomePoint(), BattlefieldHome);

    // A deposit within 1500 mm of that cell pushes home away from it.
    ScenarioDef s = AiField();
    // This deposit covers x 17000..19000 and z 9000..11000. The old home at (18500, 11500) is 500
    // mm from its edge, well inside the 1500 mm that must stay free.
    s.Deposits->push_back(GridCell{17, 9});
    const auto pushed = Battle(s);
    const LogicalPoint home = pushed->AiHomePoint();
    EXPECT_NE(home, BattlefieldHome);
    // 2250000 is 1500 squared. Distances stay squared throughout, which avoids a root and keeps
    // the comparison in exact integers.
    EXPECT_GE(OpponentAi::RectDistanceSq(home, GridCell{17, 9}, 2, 1000), 2250000);
}

// Checks the rules on a real map instead of fixed coordinates, so the map may be edited without
// touching this test as long as a lawful home and Foundry sites still exist.
TEST(OpponentAiCreation, HomeAndFoundrySitesOnTheMatchMapKeepTheirRules)
{
    const std::shared_ptr<const ScenarioDef> s = LastHarbor();
    // The AI works out home, sites and deposit order in its constructor, so the test can read them
    // without running a battle.
    const OpponentAi ai(*s, Difficulty::Standard, &Ruleset::R2);
    const int32_t cellMm = s->CellMm;
    const GridCell core = s->Opponent->CoreCell;
    const LogicalPoint coreCentre = s->FootprintCenter(core, 3);
    const int64_t relayRadius = s->RelayRadiusMm;

    const LogicalPoint home = ai.HomePoint();
    const GridCell homeCell = s->CellOf(home);
    // Going from point to cell and back must return the same point: home is an exact cell centre,
    // not merely somewhere inside a walkable cell.
    EXPECT_EQ(s->CellCenter(homeCell), home);
    // The cell and its eight neighbours must be walkable, which leaves room for an army to gather
    // there.
    EXPECT_TRUE(
        OpponentAi::BlockWalkable(*s, homeCell.X - 1, homeCell.Z - 1, homeCell.X + 1, homeCell.Z + 1));
    // In whole numbers, more than 999999 is the same as at least 1000 squared: home keeps 1 m from
    // the Core's footprint.
    EXPECT_GT(OpponentAi::RectDistanceSq(home, core, 3, cellMm), 999999);
    // The distance to the relay must be its radius plus 4 m, so units resting at home are clear of
    // the disc.
    EXPECT_GE(home.DistanceSquared(s->Relay), (relayRadius + 4000) * (relayRadius + 4000));
    for (const GridCell d : *s->Deposits)
    {
        EXPECT_GE(OpponentAi::RectDistanceSq(home, d, 2, cellMm), 2250000);
    }

    // Fatal, because an empty list would let the loop below pass without checking a single site.
    ASSERT_FALSE(ai.FoundryCandidates().empty());
    const std::span<const GridCell> sites = ai.FoundryCandidates();
    // Runs parallel to the sites: entry i is the band of site i. The two spans must be read with
    // the same index.
    const std::span<const int32_t> buckets = ai.FoundryBuckets();
    const LogicalPoint ideal = OpponentAi::Toward(coreCentre, s->Relay, OpponentAi::FoundryIdealDistanceMm);
    for (size_t i = 0; i < sites.size(); ++i)
    {
        const GridCell c = sites[i];
        SCOPED_TRACE(c.ToString());
        const LogicalPoint centre = s->FootprintCenter(c, 3);
        // Measured between footprint centres, at most 6 m. The other distances in this loop start
        // from the edge of a footprint, so the two kinds cannot be compared directly.
        EXPECT_LE(centre.DistanceSquared(coreCentre), int64_t{6000} * 6000);
        EXPECT_TRUE(OpponentAi::BlockWalkable(*s, c.X, c.Z, c.X + 2, c.Z + 2));
        // The square starts one cell before the site and is 5 wide, which is the 3-cell footprint
        // with one free cell all round. A site at [10,10] fills 10..12 and is tested as 9..13, so
        // units can pass between it and the Core.
        EXPECT_FALSE(ScenarioValidator::FootprintsOverlap({c.X - 1, c.Z - 1}, 5, core, 3));
        for (const GridCell d : *s->Deposits)
        {
            EXPECT_FALSE(ScenarioValidator::FootprintsOverlap({c.X - 1, c.Z - 1}, 5, d, 2));
        }
        // No part of the footprint may reach into the relay disc; the radius goes in squared, like
        // the other distances.
        EXPECT_FALSE(
            ScenarioValidator::FootprintInRelayDisc(c, 3, cellMm, s->Relay, relayRadius * relayRadius));
        // At least 2500 mm from home, whose square is 6250000, so that the Foundry does not take
        // up the gathering place.
        EXPECT_GT(OpponentAi::RectDistanceSq(home, c, 3, cellMm), 6249999);
        // The band is the distance to the ideal spot in whole metres, rounded down: 1999 mm gives
        // 1 and 2000 mm gives 2. Sites of one band count as equally good, which is where the
        // seeded choice comes from.
        EXPECT_EQ(buckets[i], static_cast<int32_t>(IntMath::Sqrt(centre.DistanceSquared(ideal)) / 1000));
        if (i > 0)
        {
            // One number stands for the sort order: band first, then row, then column. The factor
            // 100000 keeps the band dominant as long as the map has fewer than 100000 cells.
            const int64_t before =
                int64_t{buckets[i - 1]} * 100000 + sites[i - 1].Z * s->GridWidth + sites[i - 1].X;
            const int64_t now = int64_t{buckets[i]} * 100000 + c.Z * s->GridWidth + c.X;
            // Strictly less, so the test also rules out a site that is listed twice.
            EXPECT_LT(before, now);
        }
    }

    // Deposits nearest the own Core first.
    const std::span<const GridCell> deposits = ai.DepositsBySafety();
    // Sorting must lose no deposit. The loop below compares neighbours, and would pass on a
    // shortened list.
    ASSERT_EQ(deposits.size(), s->Deposits->size());
    for (size_t i = 1; i < deposits.size(); ++i)
    {
        EXPECT_LE(s->FootprintCenter(deposits[i - 1], 2).DistanceSquared(coreCentre),
                  s->FootprintCenter(deposits[i], 2).DistanceSquared(coreCentre));
    }
}

TEST(OpponentAiCreation, TowardAndTheSquareDistanceKeepTheirEnds)
{
    struct Case
    {
        LogicalPoint From;
        LogicalPoint To;
        int64_t Distance;
        LogicalPoint Expected;
    };
    // With the 3-4-5 triangle the first case can be worked by hand: the way is 5000 long, so 1000
    // of it covers a fifth of each axis, 600 and 800. The pair (-3, -3) has a length just over 4;
    // a step of 1 gives less than one unit per axis and must become 0, not -1.
    const Case cases[] = {
        {{0, 0}, {3000, 4000}, 1000, {600, 800}},
        {{0, 0}, {3000, 4000}, 9000, {3000, 4000}}, // never beyond the target
        {{500, 500}, {500, 500}, 1000, {500, 500}}, // coinciding points
        {{0, 0}, {-3, -3}, 1, {0, 0}},              // truncated toward zero
        {{10, 0}, {0, 0}, 4, {6, 0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OpponentAi::Toward(c.From, c.To, c.Distance), c.Expected) << c.To.ToString();
    }
    // The square of 2 cells at [1,1] spans 1000..3000 mm, both ends included.
    EXPECT_EQ(OpponentAi::RectDistanceSq({2000, 2000}, {1, 1}, 2, 1000), 0);
    // A corner point lies on both edges and still counts as inside.
    EXPECT_EQ(OpponentAi::RectDistanceSq({3000, 1000}, {1, 1}, 2, 1000), 0);
    EXPECT_EQ(OpponentAi::RectDistanceSq({3001, 2000}, {1, 1}, 2, 1000), 1);
    // Outside on both axes the squares add up: 1000 squared twice is 2000000.
    EXPECT_EQ(OpponentAi::RectDistanceSq({0, 0}, {1, 1}, 2, 1000), 2000000);
}

// =================================================================================================
// The decision cycle
// =================================================================================================

TEST(OpponentAiDecisions, TheFirstComesAtTickZeroThenOnePerPeriodEachForTheNextTick)
{
    for (const Difficulty level : {Difficulty::Standard, Difficulty::Novice})
    {
        SCOPED_TRACE(ToString(level));
        // The Alloy pays for a first building and the two Skimmers stand away from home, so the
        // first decision has orders to give.
        ScenarioDef s = AiField(160000);
        AddUnit(s, Side::Opponent, EntityType::Skimmer, {16000, 15000});
        AddUnit(s, Side::Opponent, EntityType::Skimmer, {15000, 15500});
        const auto sim = Battle(s, 1, level);
        // Creating the battle decides nothing; the first decision belongs to the step that runs
        // tick 0.
        EXPECT_EQ(sim->OpponentNextDecisionTick(), 0);
        EXPECT_EQ(sim->PendingCommandCount(), 0);
        sim->Step();
        const int32_t period = level == Difficulty::Standard ? 10 : 20;
        EXPECT_EQ(sim->OpponentDecisionCount(), 1);
        EXPECT_EQ(sim->OpponentNextDecisionTick(), period);
        EXPECT_GT(sim->PendingCommandCount(), 0); // the first decision's orders wait for tick 1

        // Stopping at 401 means ticks 0 to 400 have run, the last of them a decision tick at both
        // levels. That gives 41 decisions at a period of 10 and 21 at a period of 20.
        StepTo(*sim, 401);
        EXPECT_EQ(sim->OpponentDecisionCount(), 400 / period + 1);
        const std::vector<ExecutedCommandRecord> records = AiRecords(*sim);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().Tick, 1);
        for (const ExecutedCommandRecord& r : records)
        {
            SCOPED_TRACE(r.ToString());
            EXPECT_EQ(r.Command->Issuer(), Issuer::Opponent);
            EXPECT_EQ(r.Tick, r.Command->TargetTick());
            // An order takes effect one tick after its decision, so with a period of 10 the
            // execution ticks are among 1, 11, 21 and so on.
            EXPECT_EQ((r.Tick - 1) % period, 0);
            // The id is built from the running number, so it is unique within the battle and the
            // same in each replay.
            EXPECT_EQ(r.Command->Id(), "ai-" + std::to_string(r.Command->Sequence()));
        }
        // Numbers given out must equal commands executed plus commands still waiting. The decision
        // at tick 400 may have left some for tick 401, hence the second term. The sum holds here
        // because nothing is refused at submission; a refusal would use up a number without
        // leaving a record.
        EXPECT_EQ(Ai(*sim).CommandCounter(),
                  static_cast<int32_t>(records.size()) + sim->PendingCommandCount());
    }
}

// The AI is built by hand from one scenario and then shown a battle made from another, which is
// how it comes to look for a Core that does not exist.
TEST(OpponentAiDecisions, WithoutAnOwnCoreADecisionOnlyCounts)
{
    const ScenarioDef withOpponent = AiField(160000);
    OpponentAi ai(withOpponent, Difficulty::Standard, &Ruleset::R2);
    // A battle without an opponent side: the AI finds no Core of its own.
    ScenarioDef alone = Battlefield(false);
    alone.Opponent.reset();
    const auto sim = Battle(alone);
    sim->Step();
    ai.Update(*sim, 0);
    // Tick 5 lies between the decisions due at 0 and 10 and must do nothing. That is why three
    // calls count as two decisions and the next one falls at 20.
    ai.Update(*sim, 5);
    ai.Update(*sim, 10);
    EXPECT_EQ(ai.DecisionCount(), 2);
    EXPECT_EQ(ai.NextDecisionTick(), 20);
    // No number may be used up when no command was made; otherwise later ids would depend on idle
    // decisions.
    EXPECT_EQ(ai.CommandCounter(), 0);
    EXPECT_EQ(sim->PendingCommandCount(), 0);
    EXPECT_EQ(ai.Mode(), AiMode::Expand);
}

// Two commands must never share an id, so a number stays spent even when its command was turned
// away.
TEST(OpponentAiDecisions, ACommandRefusedAtOnceIsCountedAndItsNumberSkipped)
{
    // A v3-lite battle whose scenario makes the opponent a builder: its Build without a builder
    // is malformed at submission.
    ScenarioDef s = AiField(160000);
    s.RulesetId = "v3-lite";
    s.OpponentBuildMode = "builder";
    // A builder is present on the field, so the refusal comes from the Build not naming one and
    // not from a lack of builders.
    AddUnit(s, Side::Opponent, EntityType::Wright, {17000, 11000});
    const auto sim = Battle(s);
    sim->Step();
    // The refusal happens within the deciding step itself: the command never reaches the queue and
    // leaves no record in the executed log.
    EXPECT_EQ(sim->AiRejectedSubmissions(), 1);
    EXPECT_GE(Ai(*sim).CommandCounter(), 1);
    // Ticks 0 to 29 have run by then, with decisions at 0, 10 and 20, one refusal for each.
    StepTo(*sim, 30);
    for (const ExecutedCommandRecord& r : AiRecords(*sim))
    {
        EXPECT_NE(r.Command->Id(), "ai-0");
    }
    EXPECT_EQ(sim->AiRejectedSubmissions(), 3); // the same Build at each decision
}

// =================================================================================================
// Economy
// =================================================================================================

// The battlefield with a finished opponent Foundry at [16,12] (id after the start units).
ScenarioDef FoundryField(int32_t opponentAlloy)
{
    // With the Foundry already standing, the AI can produce at its very first decision instead of
    // spending its Alloy on a building.
    ScenarioDef s = AiField(opponentAlloy);
    AddExtra(s, Side::Opponent, EntityType::Foundry, {16, 12});
    return s;
}

// The choice weighs what the player has against what the AI already owns. Each case is read off
// the first decision, before any produced unit can change the count.
TEST(OpponentAiEconomy, ProducesTheTypeThatBestAnswersThePlayersArmy)
{
    struct Case
    {
        const char* Name;
        std::vector<EntityType> Player;
        std::vector<EntityType> Own;
        std::vector<EntityType> Expected; // the types produced at the first decision
    };
    // An empty Expected marks the one case that ends in a tie. There the test checks that Skimmers
    // lost their lead, not which of the other two types the seed picks.
    const Case cases[] = {
        {"Lancers are answered by Skimmers",
         {EntityType::Lancer, EntityType::Lancer, EntityType::Lancer},
         {},
         {EntityType::Skimmer, EntityType::Skimmer}},
        {"Skimmers by Bulwarks",
         {EntityType::Skimmer, EntityType::Skimmer, EntityType::Skimmer},
         {},
         {EntityType::Bulwark, EntityType::Bulwark}},
        {"Bulwarks by Lancers",
         {EntityType::Bulwark, EntityType::Bulwark, EntityType::Bulwark},
         {},
         {EntityType::Lancer, EntityType::Lancer}},
        {"what it has counts against a type",
         {EntityType::Lancer},
         {EntityType::Skimmer, EntityType::Skimmer},
         {}},
        {"one own Skimmer still leaves Skimmers best",
         {EntityType::Lancer},
         {EntityType::Skimmer},
         {EntityType::Skimmer}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = FoundryField(160000);
        // Player units stand in a row near their own side and the AI's in a column further east,
        // spaced at least 1 m apart so that start positions do not collide.
        int32_t x = 3000;
        for (const EntityType t : c.Player)
        {
            AddUnit(s, Side::Player, t, {x, 7000});
            x += 1200;
        }
        int32_t z = 15200;
        for (const EntityType t : c.Own)
        {
            AddUnit(s, Side::Opponent, t, {14000, z});
            z -= 1000;
        }
        const auto sim = Battle(s);
        // Decisions made at tick 0 execute at tick 1, so two steps show exactly the first
        // decision. Stopping before tick 10 keeps the second one out, at either difficulty. Many
        // tests below use the same stop.
        StepTo(*sim, 2);
        std::vector<EntityType> produced;
        for (const ExecutedCommandRecord& r : AiRecords(*sim, CommandAction::Produce))
        {
            EXPECT_TRUE(r.Accepted);
            produced.push_back(r.Command->UnitType());
        }
        if (c.Expected.empty())
        {
            // Skimmer 5 / 3 against Bulwark and Lancer 2 / 1 each: a tie, broken by the seed.
            ASSERT_FALSE(produced.empty());
            // Looks at the first unit alone, because each order raises the own count and can turn
            // the next choice.
            EXPECT_NE(produced.front(), EntityType::Skimmer);
            continue;
        }
        // Compares the beginning of the list, since leftover Alloy may buy more than the case
        // names. The minimum keeps the range inside the vector; if too few were produced, the
        // shorter copy differs from Expected and the check fails.
        EXPECT_EQ(std::vector<EntityType>(produced.begin(),
                                          produced.begin() + std::min(produced.size(), c.Expected.size())),
                  c.Expected);
    }
}

// Saving is invisible in the log, so it is shown by contrast: the same Alloy buys a Skimmer when
// there is nothing to save for, and nothing when there is.
TEST(OpponentAiEconomy, AnExtractorNotYetAffordableHoldsBackItsCost)
{
    struct Case
    {
        const char* Name;
        int32_t Alloy;
        bool Deposit;
        int32_t Builds;
        int32_t Produces;
    };
    // The amounts are set around the costs. 50000 covers a Skimmer at 40000 but not the Extractor;
    // 110000 covers the Extractor and leaves enough for a Skimmer. If either cost changes, these
    // numbers have to be chosen again.
    const Case cases[] = {
        {"saving for the Extractor stops a Skimmer it could buy", 50000, true, 0, 0},
        {"without a deposit the Skimmer is bought", 50000, false, 0, 1},
        {"the Extractor first, then what is left", 110000, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = FoundryField(c.Alloy);
        if (c.Deposit)
        {
            // This is the one place where the Extractor can go, so its cell in the command can be
            // checked exactly.
            s.Deposits->push_back(GridCell{17, 8});
        }
        // Lancers make the Skimmer (40000) the one type wanted.
        for (const int32_t x : {3000, 4200, 5400})
        {
            AddUnit(s, Side::Player, EntityType::Lancer, {x, 7000});
        }
        const auto sim = Battle(s);
        StepTo(*sim, 2);
        const std::vector<ExecutedCommandRecord> builds = AiRecords(*sim, CommandAction::Build);
        const std::vector<ExecutedCommandRecord> produces = AiRecords(*sim, CommandAction::Produce);
        EXPECT_EQ(static_cast<int32_t>(builds.size()), c.Builds);
        EXPECT_EQ(static_cast<int32_t>(produces.size()), c.Produces);
        for (const ExecutedCommandRecord& r : builds)
        {
            EXPECT_TRUE(r.Accepted) << r.ToString();
            EXPECT_EQ(r.Command->Structure(), EntityType::Extractor);
            EXPECT_EQ(r.Command->Cell(), (GridCell{17, 8}));
        }
        for (const ExecutedCommandRecord& r : produces)
        {
            EXPECT_TRUE(r.Accepted) << r.ToString();
            EXPECT_EQ(r.Command->UnitType(), EntityType::Skimmer);
        }
    }
}

// An open 48 x 32 field of 500 mm cells laid out like the match map: the opponent's best
// Foundry band holds several sites.
ScenarioDef OpenHarbour()
{
    // Cells of 500 mm are the point of this field: bands are a whole metre wide, so several
    // neighbouring sites can fall into the same one.
    ScenarioDef s = Fixtures::OpenField(48, 32, 500);
    s.Player->CoreCell = GridCell{5, 5};
    // Creates the opponent with default settings. Its starting Alloy is left at the default, which
    // must be enough for a Foundry, since the test below expects the first Build to be accepted.
    s.Opponent.emplace();
    s.Opponent->CoreCell = GridCell{40, 24};
    s.OpponentAiEnabled = true;
    s.Relay = LogicalPoint{12000, 8000};
    return s;
}

// A tie is broken with the battle's own generator. It must take one draw and no more, because each
// extra draw would shift all later random results of the same seed.
TEST(OpponentAiEconomy, EqualFoundrySitesAreChosenByTheSeedWithOneDraw)
{
    const auto probe = Battle(OpenHarbour());
    const std::span<const int32_t> buckets = Ai(*probe).FoundryBuckets();
    const std::span<const GridCell> sites = Ai(*probe).FoundryCandidates();
    // Both checks are fatal: the first protects the indexing in the second, and without a tie in
    // the best band the rest of the test would have nothing to show.
    ASSERT_GE(buckets.size(), 2u);
    ASSERT_EQ(buckets[0], buckets[1]); // the best band holds several sites
    // The set needs an order for cells. This one compares row, then column, so two cells count as
    // equal only if both coordinates agree.
    std::set<GridCell, bool (*)(const GridCell&, const GridCell&)> band(
        [](const GridCell& a, const GridCell& b) { return a.Z != b.Z ? a.Z < b.Z : a.X < b.X; });
    // Sites are sorted by band, so the best band is a run at the front and the loop may stop at
    // the first different value.
    for (size_t i = 0; i < sites.size() && buckets[i] == buckets[0]; ++i)
    {
        band.insert(sites[i]);
    }

    std::set<std::pair<int32_t, int32_t>> chosen;
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(seed);
        const auto sim = Battle(OpenHarbour(), seed);
        StepTo(*sim, 2);
        const std::vector<ExecutedCommandRecord> builds = AiRecords(*sim, CommandAction::Build);
        ASSERT_EQ(builds.size(), 1u);
        EXPECT_TRUE(builds[0].Accepted);
        EXPECT_EQ(builds[0].Command->Structure(), EntityType::Foundry);
        EXPECT_EQ(band.count(builds[0].Command->Cell()), 1u);
        chosen.insert({builds[0].Command->Cell().X, builds[0].Command->Cell().Z});
        // Exactly one draw was made from the battle's generator.
        DeterministicRng fresh(seed);
        // Advances a fresh generator by one draw, so equal states mean the whole battle up to this
        // tick consumed one number. A second draw by any system, not just the AI, would fail here.
        fresh.NextULong();
        EXPECT_EQ(sim->Rng().State0(), fresh.State0());
        EXPECT_EQ(sim->Rng().State1(), fresh.State1());
    }
    // Guards against an AI that makes its draw and then takes the first site regardless.
    EXPECT_GE(chosen.size(), 2u);
}

// The counterpart of the test above: where one choice is clearly best, the generator must be left
// alone, so that the seed has no influence at all.
TEST(OpponentAiEconomy, WithoutTiesTwoSeedsGiveTheSameCommands)
{
    const auto run = [](uint32_t seed)
    {
        ScenarioDef s = FoundryField(160000);
        for (const int32_t x : {3000, 4200, 5400})
        {
            AddUnit(s, Side::Player, EntityType::Lancer, {x, 7000});
        }
        auto sim = Battle(s, seed);
        StepTo(*sim, 500);
        DeterministicRng fresh(seed);
        // An untouched state after 500 ticks proves that no draw took place. The check has to be a
        // non-fatal one: the lambda returns a value, and a fatal assertion needs a function
        // returning void.
        EXPECT_EQ(sim->Rng().State0(), fresh.State0()) << "a tie was drawn";
        return Fixtures::LogTexts(*sim);
    };
    const std::vector<std::string> first = run(1);
    // Makes sure the compared logs contain production, as two runs in which the AI did nothing
    // would match too.
    EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                            [](const std::string& r) { return r.find("Produce#ai-") != std::string::npos; }));
    EXPECT_EQ(first, run(99));
}

// =================================================================================================
// Defence
// =================================================================================================

TEST(OpponentAiMilitary, EarlyAndCalmTheArmyGathersAtHomeAndADefenderIsKept)
{
    // Ids: player Core 1, opponent Core 2, Skimmers 3-5, the Bulwark 6 beside the Core.
    ScenarioDef s = AiField();
    // The Skimmers start more than 3 m from home, so they need an order to go there.
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {16000, 15000});
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {17000, 15500});
    AddUnit(s, Side::Opponent, EntityType::Skimmer, {15000, 15500});
    AddUnit(s, Side::Opponent, EntityType::Bulwark, {19500, 15500});
    const auto sim = Battle(s);
    StepTo(*sim, 2);
    EXPECT_EQ(sim->OpponentMode(), AiMode::Expand);
    EXPECT_EQ(sim->OpponentTargetId(), 0);
    EXPECT_EQ(sim->AiDefenderId(), 6);
    const std::vector<ExecutedCommandRecord> moves = AiRecords(*sim, CommandAction::Move);
    // The army goes as one group and the defender by a command of its own, hence two moves and not
    // four.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].Command->Destination(), BattlefieldHome);
    EXPECT_EQ(Ids(moves[0]), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(moves[1].Command->Destination(), BattlefieldHome); // the defender, to its snapped home
    EXPECT_EQ(Ids(moves[1]), (std::vector<int32_t>{6}));

    // Arrived units are not sent again.
    StepTo(*sim, 1400);
    // Tick 1400 is still before the Standard first attack at 1500, so the army has no reason to
    // leave home.
    EXPECT_EQ(sim->OpponentMode(), AiMode::Expand);
    for (const int32_t id : {3, 4, 5, 6})
    {
        // Units crowd around the point and cannot all stand on it, so within 3 m counts as having
        // arrived.
        EXPECT_LE(Fixtures::ViewOf(*sim, id).Position.DistanceSquared(BattlefieldHome), int64_t{3000} * 3000);
    }
    // Still the two moves of the first decision, although well over a hundred decisions have
    // passed: an army at rest gives no new orders.
    EXPECT_EQ(AiRecords(*sim, CommandAction::Move).size(), 2u);
}

TEST(OpponentAiMilitary, TheDefenderIsTheSturdiestUnitNearTheCoreAndNeverTheOnlyOne)
{
    struct Case
    {
        const char* Name;
        std::vector<std::pair<EntityType, LogicalPoint>> Units; // ids 3, 4, ...
        int32_t Defender;
    };
    // In the last three cases the right answer is id 4, the unit listed second, so picking the
    // first or lowest id would fail. The single unit gives 0, which means no defender, because
    // otherwise there would be no army left.
    const Case cases[] = {
        {"one unit stays with the army", {{EntityType::Bulwark, {19500, 15500}}}, 0},
        {"a Lancer before a Skimmer",
         {{EntityType::Skimmer, {10000, 14000}}, {EntityType::Lancer, {10000, 15000}}},
         4},
        {"near the Core beats sturdier",
         {{EntityType::Bulwark, {10000, 14000}}, {EntityType::Skimmer, {19500, 15500}}},
         4},
        {"equal scores: nearest the Core",
         {{EntityType::Bulwark, {18000, 15500}}, {EntityType::Bulwark, {19500, 15500}}},
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = AiField();
        for (const auto& [type, at] : c.Units)
        {
            AddUnit(s, Side::Opponent, type, at);
        }
        const auto sim = Battle(s);
        // One step is enough: the defender is chosen in the decision itself and does not wait for
        // a command to execute.
        sim->Step();
        EXPECT_EQ(sim->AiDefenderId(), c.Defender);
    }
}

// Five opponent Skimmers around its Core (ids 4-8, nearest the threat first; 6 nearest the Core)
// and one player Skimmer (id 2) 3 m from the Core.
ScenarioDef RaidedCore()
{
    // The threat at x 17000 is 3000 mm from the Core's edge at x 20000. As a player start unit it
    // takes id 2, which moves the opponent's Core to 3 and its Skimmers to 4 onward.
    ScenarioDef s = AiField();
    AddUnit(s, Side::Player, EntityType::Skimmer, {17000, 13000});
    for (const LogicalPoint p :
         {LogicalPoint{18500, 13000}, {19000, 12000}, {19500, 13500}, {19000, 15500}, {19500, 10500}})
    {
        AddUnit(s, Side::Opponent, EntityType::Skimmer, p);
    }
    return s;
}

TEST(OpponentAiMilitary, AThreatNearTheCoreIsAttackedWithinTheBudgetOfTheDifficulty)
{
    struct Case
    {
        Difficulty Level;
        std::vector<int32_t> Attackers;
    };
    // The Skimmers stand 1500, 2236, 2550, 3202 and 3536 mm from the threat in id order. The
    // Novice's three attackers 4, 5 and 6 are therefore the three nearest, while a Standard
    // opponent sends all five.
    for (const Case& c : {Case{Difficulty::Standard, {4, 5, 6, 7, 8}}, Case{Difficulty::Novice, {4, 5, 6}}})
    {
        SCOPED_TRACE(ToString(c.Level));
        const auto sim = Battle(RaidedCore(), 1, c.Level);
        StepTo(*sim, 2);
        EXPECT_EQ(sim->OpponentMode(), AiMode::Defend);
        EXPECT_EQ(sim->OpponentTargetId(), 2);
        EXPECT_EQ(sim->AiDefenderId(), 6); // it answers too, the threat being at the Core
        const std::vector<ExecutedCommandRecord> attacks = AiRecords(*sim, CommandAction::Attack, 2);
        // One command for the whole response; splitting it by unit would fail even if the same
        // units attacked.
        ASSERT_EQ(attacks.size(), 1u);
        EXPECT_TRUE(attacks[0].Accepted);
        EXPECT_EQ(Ids(attacks[0]), c.Attackers);
    }
}

TEST(OpponentAiMilitary, TheResponseAndTheRelayMovesShareOneBudget)
{
    // The raided Core (opponent Skimmers 5-9, nearest the threat first) with a second player
    // Skimmer (3) on the relay raising the alarm, and two opponent Skimmers (10, 11) far from the
    // threat by the player's Core: only what the response leaves of the budget may go to the
    // relay. The Novice's left-overs go home, but for 9, already resting there.
    struct Case
    {
        Difficulty Level;
        size_t Responders;
        LogicalPoint MovedTo;
        std::vector<int32_t> Moved;
    };
    // A Standard opponent spends five on the response and still has room for 10 and 11 at the
    // relay. The Novice's three are used up by the response, so nobody goes to the relay. Unit 9
    // stands about 1414 mm from home and counts as resting; unit 8, about 4031 mm away, is sent.
    for (const Case& c : {Case{Difficulty::Standard, 5, BattlefieldRelay, {10, 11}},
                          Case{Difficulty::Novice, 3, BattlefieldHome, {8, 10, 11}}})
    {
        SCOPED_TRACE(ToString(c.Level));
        ScenarioDef s = AiField();
        AddUnit(s, Side::Player, EntityType::Skimmer, {17000, 13000});
        AddUnit(s, Side::Player, EntityType::Skimmer, BattlefieldRelay);
        for (const LogicalPoint p : {LogicalPoint{18500, 13000},
                                     {19000, 12000},
                                     {19500, 13500},
                                     {19000, 15500},
                                     {19500, 10500},
                                     {6000, 1500},
                                     {7000, 1500}})
        {
            AddUnit(s, Side::Opponent, EntityType::Skimmer, p);
        }
        const auto sim = Battle(s, 1, c.Level);
        StepTo(*sim, 2);
        EXPECT_EQ(sim->OpponentMode(), AiMode::Defend);
        EXPECT_EQ(sim->OpponentTargetId(), 2);
        const std::vector<ExecutedCommandRecord> attacks = AiRecords(*sim, CommandAction::Attack);
        ASSERT_EQ(attacks.size(), 1u);
        EXPECT_EQ(static_cast<size_t>(attacks[0].Command->UnitCount()), c.Responders);
        const std::vector<ExecutedCommandRecord> moves = AiRecords(*sim, CommandAction::Move);
        // A single move in both cases: units go to the relay or home, and no unit is given two
        // orders in one decision.
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].Command->Destination(), c.MovedTo);
        EXPECT_EQ(Ids(moves[0]), c.Moved);
    }
}

TEST(OpponentAiMilitary, AThreatOnceAnsweredIsFollowedTo9000mmOfTheBaseButNotOntoTheRelay)
{
    // One player Skimmer (2) and no opponent units. It starts 6 m from the opponent Core's
    // footprint, a threat, then is moved; a Skimmer first seen 8 m away is no threat at all.
    struct Case
    {
        const char* Name;
        LogicalPoint Start;
        LogicalPoint MovedTo;
        AiMode Mode;
        int32_t Target;
    };
    // The Core's edge is at x 20000, so x 14000, 12000 and 10500 are 6, 8 and 9.5 m away. The
    // relay is about 8.3 m from the Core, within the 9 m of pursuit, so in the third case it is
    // the relay, not the distance, that ends the defence.
    const Case cases[] = {
        {"followed at 8 m", {14000, 13000}, {12000, 13000}, AiMode::Defend, 2},
        {"let go at 9.5 m", {14000, 13000}, {10500, 13000}, AiMode::Expand, 0},
        {"let go on the relay, which it then contests", {14000, 13000}, BattlefieldRelay, AiMode::Contest, 2},
        {"never a threat at 8 m", {12000, 13000}, {12000, 13000}, AiMode::Expand, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScenarioDef s = AiField();
        AddUnit(s, Side::Player, EntityType::Skimmer, c.Start);
        const auto sim = Battle(s);
        // Runs the first decision with the Skimmer at its start, because being followed later
        // depends on having been taken for a threat now.
        StepTo(*sim, 2);
        const bool threat = c.Start.X == 14000;
        EXPECT_EQ(sim->OpponentMode(), threat ? AiMode::Defend : AiMode::Expand);
        // Writes the position directly. The move takes no time, so the next decision sees the new
        // place and none in between.
        EntityOf(*sim, 2).Position = c.MovedTo;
        // The decision tick itself has to be stepped through, hence one more than its number.
        StepTo(*sim, sim->OpponentNextDecisionTick() + 1);
        EXPECT_EQ(sim->OpponentMode(), c.Mode);
        EXPECT_EQ(sim->OpponentTargetId(), c.Target);
    }
}

TEST(OpponentAiMilitary, AwayFromTheCoreAStandardOpponentHoldsBackAgainstMore)
{
    // Two player Skimmers (2, 3) by the opponent's Extractor at [12,12], 9 m from its Core; a
    // Bulwark (5) defends the Core and one Skimmer (6) could answer. With the unit slots full (ten
    // more Skimmers along the far edge, out of reach of the threat) holding back is pointless.
    struct Case
    {
        Difficulty Level;
        bool SlotsFull;
        bool Attacks;
    };
    // The three cases change one thing at a time: first the difficulty, then the slots. Each
    // change alone turns holding back into an attack.
    for (const Case& c : {Case{Difficulty::Standard, false, false}, Case{Difficulty::Novice, false, true},
                          Case{Difficulty::Standard, true, true}})
    {
        SCOPED_TRACE(ToString(c.Level) + (c.SlotsFull ? " with full slots" : ""));
        ScenarioDef s = AiField();
        s.Deposits->push_back(GridCell{12, 12});
        AddExtra(s, Side::Opponent, EntityType::Extractor, {12, 12});
        AddUnit(s, Side::Player, EntityType::Skimmer, {11000, 13000});
        AddUnit(s, Side::Player, EntityType::Skimmer, {11000, 14000});
        AddUnit(s, Side::Opponent, EntityType::Bulwark, {19000, 13000});
        AddUnit(s, Side::Opponent, EntityType::Skimmer, {16000, 13000});
        // The flag sits in the loop condition, so without full slots no unit is added. Together
        // with the Bulwark and Skimmer 6 the ten make twelve, the unit cap.
        for (int32_t k = 0; c.SlotsFull && k < 10; ++k)
        {
            AddUnit(s, Side::Opponent, EntityType::Skimmer, {23500, 500 + 1000 * k});
        }
        const auto sim = Battle(s, 1, c.Level);
        StepTo(*sim, 2);
        // Holding back is still a defence: mode and target are set even in the case that gives no
        // attack order.
        EXPECT_EQ(sim->OpponentMode(), AiMode::Defend);
        EXPECT_EQ(sim->OpponentTargetId(), 2);
        EXPECT_EQ(sim->AiDefenderId(), 5);
        // Confirms that the field really fills the slots in one case and leaves room in the
        // others; otherwise the attack below could have another cause.
        EXPECT_EQ(sim->GetUnitSlotsUsed(Side::Opponent) >= Ruleset::R2.UnitCapPerSide(), c.SlotsFull);
        const std::vector<ExecutedCommandRecord> attacks = AiRecords(*sim, CommandAction::Attack);
        EXPECT_EQ(attacks.size(), c.Attacks ? 1u : 0u);
        if (c.Attacks)
        {
            // Bulwark 5 stays behind. The defender joins a response when the threat is at the
            // Core, as in the raid test above, but not for an Extractor 6 m away from it.
            EXPECT_EQ(Ids(attacks[0]), (std::vector<int32_t>{6}));
        }
    }
}

TEST(OpponentAiMilitary, APlayerUnitOnTheRelayRaisesTheAlarmBeforeTheFirstAttackTick)
{
    // The player Skimmer (2) stands on the relay; four opponent Skimmers (4-7) and a Bulwark (8).
    ScenarioDef s = AiField();
    AddUnit(s, Side::Player, EntityType::Skimmer, BattlefieldRelay);
    for (const LogicalPoint p : {LogicalPoint{16000, 15000}, {17000, 15500}, {15000, 15500}, {16000, 14000}})
    {
        AddUnit(s, Side::Opponent, EntityType::Skimmer, p);
    }
    AddUnit(s, Side::Opponent, EntityType::Bulwark, {19500, 15500});
    const auto sim = Battle(s);
    StepTo(*sim, 2);
    EXPECT_EQ(sim->OpponentMode(), AiMode::Contest);
    EXPECT_EQ(sim->OpponentTargetId(), 2);
    // The decision at tick 0 saw the Skimmer and set the end of the alarm 600 ticks later; each
    // later sighting pushes it further.
    EXPECT_EQ(Ai(*sim).ContestUntilTick(), 600);
    const std::vector<ExecutedCommandRecord> moves = AiRecords(*sim, CommandAction::Move);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].Command->Destination(), BattlefieldRelay);
    // The Bulwark 8 is missing from the list because it is the defender and stays at the Core.
    EXPECT_EQ(Ids(moves[0]), (std::vector<int32_t>{4, 5, 6, 7}));

    // The alarm outlasts the visit by 600 ticks, then the early army goes home again.
    int32_t lastAlarm = 0;
    while (sim->Tick() < 1400)
    {
        // Asked before the step, so the noted tick is the one about to run, with the positions its
        // decision starts from.
        if (sim->PlayerThreatensRelay())
        {
            lastAlarm = sim->Tick();
        }
        sim->Step();
        // Checked after each step, so a gap of a single tick in the alarm would be caught and not
        // just its end.
        if (sim->Tick() < lastAlarm + 600)
        {
            ASSERT_EQ(sim->OpponentMode(), AiMode::Contest) << sim->Tick();
        }
    }
    // The alarm must have ended early enough for the last check to mean something: 600 ticks of
    // waiting plus 20 for a decision to notice. Ending at 1400 also stays below the first attack
    // at 1500, after which contesting would be normal.
    ASSERT_LT(lastAlarm + 620, 1400);
    EXPECT_EQ(sim->OpponentMode(), AiMode::Expand);
}

// Opponent units, the given number of Skimmers (ids 3, 4, ...) and a Bulwark by its Core, and
// a player Extractor (the last id) on the deposit [5,1] by the player's Core.
ScenarioDef ExposedExtractor(int32_t skimmers)
{
    ScenarioDef s = AiField();
    // The Extractor needs a deposit under it; this one leaves a single free column beside the
    // player's Core, which fills cells 1 to 3.
    s.Deposits->push_back(GridCell{5, 1});
    for (int32_t i = 0; i < skimmers; ++i)
    {
        AddUnit(s, Side::Opponent, EntityType::Skimmer, {15000 + 1000 * i, 15200});
    }
    // The Bulwark takes the defender's post, so the Skimmers are free to raid and the count passed
    // in is the count available.
    AddUnit(s, Side::Opponent, EntityType::Bulwark, {19500, 15500});
    AddExtra(s, Side::Player, EntityType::Extractor, {5, 1});
    return s;
}

TEST(OpponentAiMilitary, AStandardOpponentRaidsAnExposedExtractorWithTwoOrThreeSkimmers)
{
    struct Case
    {
        Difficulty Level;
        int32_t Skimmers;
        size_t Raiders;
    };
    // Three go as three, four are cut to three, and one alone is below the minimum of two. The
    // Novice has enough Skimmers and still does not raid, so the difficulty alone decides there.
    const Case cases[] = {
        {Difficulty::Standard, 3, 3},
        {Difficulty::Standard, 4, 3},
        {Difficulty::Standard, 1, 0},
        {Difficulty::Novice, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToString(c.Level) + " with " + std::to_string(c.Skimmers));
        const auto sim = Battle(ExposedExtractor(c.Skimmers), 1, c.Level);
        // Two Cores, then the Skimmers, then the Bulwark come first: with three Skimmers the
        // Extractor is 7. The check below guards this count against changes in the fixture.
        const int32_t extractorId = c.Skimmers + 4;
        ASSERT_EQ(Fixtures::ViewOf(*sim, extractorId).Type, EntityType::Extractor);
        StepTo(*sim, Ai(*sim).FirstAttackTick() - 1);
        EXPECT_TRUE(AiRecords(*sim, CommandAction::Attack).empty()); // never while early
        // The first-attack tick is a decision tick. Its order executes one tick later, so two more
        // steps are needed to see it in the log.
        StepTo(*sim, Ai(*sim).FirstAttackTick() + 2);
        const std::vector<ExecutedCommandRecord> raids = AiRecords(*sim, CommandAction::Attack, extractorId);
        if (c.Raiders == 0)
        {
            EXPECT_TRUE(raids.empty());
            // The executed log could miss a raid that was planned but never ordered, so the AI's
            // own state is checked as well.
            EXPECT_EQ(Ai(*sim).RaidTargetId(), 0);
            continue;
        }
        ASSERT_EQ(raids.size(), 1u);
        EXPECT_EQ(raids[0].Command->UnitCount(), static_cast<int32_t>(c.Raiders));
        for (const int32_t id : Ids(raids[0]))
        {
            EXPECT_EQ(Fixtures::ViewOf(*sim, id).Type, EntityType::Skimmer);
        }
        EXPECT_EQ(sim->OpponentMode(), AiMode::Raid);
        EXPECT_EQ(sim->OpponentTargetId(), extractorId);

        // The raid ends with its target, and raids pause for 900 ticks.
        EntityOf(*sim, extractorId).HealthMilli = 0;
        // Noted before stepping, because the pause is counted from the decision that finds the
        // target gone, not from the moment it fell.
        const int32_t next = sim->OpponentNextDecisionTick();
        StepTo(*sim, next + 1);
        EXPECT_EQ(Ai(*sim).RaidTargetId(), 0);
        EXPECT_EQ(Ai(*sim).NextRaidTick(), next + OpponentAi::RaidCooldownTicks);
        EXPECT_NE(sim->OpponentMode(), AiMode::Raid);
    }
}

// =================================================================================================
// The assault
// =================================================================================================

TEST(OpponentAiMilitary, TheAssaultStartsAtItsTickWithHoldersLeftAtTheRelayAndStopsWhenTooFewAttack)
{
    struct Case
    {
        Difficulty Level;
        int32_t Attackers;
    };
    // Fewer than twelve march: 9 at Standard and 2 at Novice. The rest remain behind, which is why
    // the count is exact and not just a minimum.
    for (const Case& c : {Case{Difficulty::Standard, 9}, Case{Difficulty::Novice, 2}})
    {
        SCOPED_TRACE(ToString(c.Level));
        // Twelve Bulwarks: the unit cap, so nothing more is produced.
        ScenarioDef s = AiField();
        // Three rows of four, 1200 mm apart, between the relay and the Core.
        for (const int32_t z : {10000, 11200, 12400})
        {
            for (const int32_t x : {15000, 16200, 17400, 18600})
            {
                AddUnit(s, Side::Opponent, EntityType::Bulwark, {x, z});
            }
        }
        const auto sim = Battle(s, 1, c.Level);
        const int32_t assaultTick = Ai(*sim).AssaultTick();
        // Stops just before the assault tick runs, so the checks below prove it does not start a
        // decision early.
        StepTo(*sim, assaultTick);
        EXPECT_TRUE(AiRecords(*sim, CommandAction::Attack, PlayerCoreId).empty());
        EXPECT_FALSE(Ai(*sim).Assaulting());
        StepTo(*sim, assaultTick + 2);
        EXPECT_TRUE(Ai(*sim).Assaulting());
        EXPECT_EQ(sim->OpponentMode(), AiMode::Contest);
        EXPECT_EQ(sim->OpponentTargetId(), PlayerCoreId);
        const std::vector<ExecutedCommandRecord> attacks =
            AiRecords(*sim, CommandAction::Attack, PlayerCoreId);
        ASSERT_EQ(attacks.size(), 1u);
        // Decided on the assault tick, executed on the next, like any other order.
        EXPECT_EQ(attacks[0].Tick, assaultTick + 1);
        EXPECT_EQ(attacks[0].Command->UnitCount(), c.Attackers);

        // All but one attacker fall: the assault is off at the next decision.
        const std::vector<int32_t> ids = Ids(attacks[0]);
        // Starts at 1 so the first attacker survives. The assault must end because too few are
        // left, not because nobody is.
        for (size_t i = 1; i < ids.size(); ++i)
        {
            EntityOf(*sim, ids[i]).HealthMilli = 0;
        }
        StepTo(*sim, sim->OpponentNextDecisionTick() + 1);
        EXPECT_FALSE(Ai(*sim).Assaulting());
    }
}

// =================================================================================================
// The match map
// =================================================================================================

struct MatchRun
{
    // Holds a whole run as plain values, so two runs can be compared field by field after their
    // simulations are gone. Commands and events are kept as text, which makes a difference
    // readable in the test output.
    std::vector<std::string> Log;
    std::vector<std::string> Events;
    std::vector<AiMode> Modes; // after each tick
    MatchResult Result = MatchResult::None;
    int32_t EndTick = 0;
};

// Plays the match to its end with no player commands. The loop has no limit of its own and depends
// on the scenario's timeout to finish. Passing keep hands the finished simulation to the caller
// for closer checks; without it the simulation is destroyed on return.
MatchRun RunLastHarbor(uint32_t seed, Difficulty level, std::unique_ptr<Simulation>* keep = nullptr)
{
    auto sim = Simulation::Create(LastHarbor(), seed, level);
    MatchRun run;
    while (sim->Phase() == MatchPhase::Running)
    {
        sim->Step();
        // One entry per step starting at tick 0, so index t is the mode right after tick t ran.
        run.Modes.push_back(sim->OpponentMode());
        for (const std::string& e : Fixtures::LastEventTexts(*sim))
        {
            run.Events.push_back(e);
        }
    }
    run.Log = Fixtures::LogTexts(*sim);
    run.Result = sim->Result();
    // The counter already points past the final step, so the last tick that ran is one less.
    run.EndTick = sim->Tick() - 1;
    // Comes last because moving the pointer away leaves sim empty; log, result and end tick must
    // have been read before.
    if (keep != nullptr)
    {
        *keep = std::move(sim);
    }
    return run;
}

TEST(OpponentAiMatch, OnLastHarborItSetsUpExpandsProducesAndAssaultsAnIdlePlayer)
{
    for (const Difficulty level : {Difficulty::Standard, Difficulty::Novice})
    {
        SCOPED_TRACE(ToString(level));
        std::unique_ptr<Simulation> sim;
        const MatchRun run = RunLastHarbor(1, level, &sim);
        // A reference into the simulation kept above, so it is usable only while sim lives.
        const OpponentAi& ai = Ai(*sim);

        // Sets up: the Foundry is its first command, made at tick 0; then two Extractors.
        const std::vector<ExecutedCommandRecord> builds = AiRecords(*sim, CommandAction::Build);
        // Exactly three over the whole match: once a Foundry and two Extractors stand, the AI
        // builds no more. The check is fatal because the entries are indexed next.
        ASSERT_EQ(builds.size(), 3u);
        // Pins the text form too: executed at tick 1, number 0, meant for tick 1, issued by the AI
        // and accepted.
        EXPECT_EQ(builds[0].ToString(), "@1 Build#ai-0@1 (ai) accepted");
        EXPECT_EQ(builds[0].Command->Structure(), EntityType::Foundry);
        for (size_t i = 1; i < builds.size(); ++i)
        {
            EXPECT_TRUE(builds[i].Accepted) << builds[i].ToString();
            EXPECT_EQ(builds[i].Command->Structure(), EntityType::Extractor);
        }
        EXPECT_EQ(sim->GetStructureCount(Side::Opponent, EntityType::Extractor), 2);

        // Produces: the player's two Skimmers make Bulwarks the first answer.
        const std::vector<ExecutedCommandRecord> produced = AiRecords(*sim, CommandAction::Produce);
        ASSERT_GE(produced.size(), 4u);
        EXPECT_EQ(produced[0].Command->UnitType(), EntityType::Bulwark);
        EXPECT_TRUE(std::all_of(produced.begin(), produced.end(), [](const auto& r) { return r.Accepted; }));

        // Expands while early and calm, then contests; the assault waits for its tick.
        for (int32_t t = 0; t < static_cast<int32_t>(run.Modes.size()); ++t)
        {
            if (t < ai.FirstAttackTick())
            {
                // Fatal, so that a wrong mode is reported once with its tick and not for hundreds
                // of ticks in a row.
                ASSERT_EQ(run.Modes[static_cast<size_t>(t)], AiMode::Expand) << t;
            }
        }
        // Guards the index in the next line in case the match ended before the first attack.
        ASSERT_GT(static_cast<int32_t>(run.Modes.size()), ai.FirstAttackTick());
        // The decision on that very tick already switches: with Standard, entry 1499 is still
        // Expand and entry 1500 is Contest.
        EXPECT_EQ(run.Modes[static_cast<size_t>(ai.FirstAttackTick())], AiMode::Contest);
        const std::vector<ExecutedCommandRecord> assaults =
            AiRecords(*sim, CommandAction::Attack, PlayerCoreId);
        ASSERT_FALSE(assaults.empty());
        // The first attack on the player's Core is the assault's, 3601 at Standard and 7201 at
        // Novice; raids and defence have other targets.
        EXPECT_EQ(assaults[0].Tick, ai.AssaultTick() + 1);
        EXPECT_EQ(sim->AiRejectedSubmissions(), 0);

        // Even the novice's late, three-unit assault takes the idle player's Core in time.
        EXPECT_EQ(run.Result, MatchResult::PlayerLostCore);
        // The match must end before its last tick, so the result comes from the lost Core and not
        // from running out of time.
        EXPECT_LT(run.EndTick, sim->Scenario()->TimeoutTicks - 1);
    }
}

// Under "v3-lite" the first-generation AI plays the v3 match map, bridges and all.
TEST(OpponentAiMatch, OnTheLiteCopyOfTheV3MapItTakesAnIdlePlayersCore)
{
    for (const Difficulty level : {Difficulty::Standard, Difficulty::Novice})
    {
        SCOPED_TRACE(ToString(level));
        auto sim = Simulation::Create(Fixtures::LoadPackedScenario("harbour-delta", "v3-lite"), 1, level);
        // Checked first, since a match without an AI and with an idle player would just run on,
        // and the wrong result would not say why.
        ASSERT_NE(sim->HostedOpponentAi(), nullptr);
        while (sim->Phase() == MatchPhase::Running)
        {
            sim->Step();
        }
        EXPECT_EQ(sim->Result(), MatchResult::PlayerLostCore);
        EXPECT_LT(sim->Tick(), sim->Scenario()->TimeoutTicks);
        // No command may be malformed on this map either, which shows that the AI's orders suit
        // the lite rules and not just the first map.
        EXPECT_EQ(sim->AiRejectedSubmissions(), 0);
    }
}

TEST(OpponentAiMatch, TheSameInputsGiveTheSameCommandsAndEvents)
{
    for (const Difficulty level : {Difficulty::Standard, Difficulty::Novice})
    {
        SCOPED_TRACE(ToString(level));
        // Each run loads the scenario and builds the simulation from scratch, so nothing but the
        // equal seed and level connects them.
        const MatchRun a = RunLastHarbor(5, level);
        const MatchRun b = RunLastHarbor(5, level);
        // The four checks cover different layers: what was ordered, what happened, what the AI was
        // thinking after each tick, and how it ended. A divergence in mode alone would not show in
        // the log until it led to another order.
        EXPECT_EQ(a.Log, b.Log);
        EXPECT_EQ(a.Events, b.Events);
        EXPECT_EQ(a.Modes, b.Modes);
        EXPECT_EQ(a.Result, b.Result);
    }
}

} // namespace
} // namespace Duskvane
