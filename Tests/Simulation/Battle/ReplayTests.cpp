// The replay: a battle rebuilt from its scenario, seed, difficulty and executed-command log gives
// the recorded digest after every tick (whole matches on the packed maps, AI against a scripted
// player), the stored digests reach only as far as the span, the opponent's own records are never
// resubmitted, and a broken log stops the replay with its error text.

#include "Contracts/Enums.h"
#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/LogicalPoint.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Battle/SimulationReplay.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
namespace
{

// --- Whole matches ---------------------------------------------------------------------------

struct MatchCase
{
    // Both views point at string literals in the table below, so a case owns no text and stays
    // valid for the whole run.
    std::string_view Map;
    std::string_view RulesetId; // empty: the file's own
    uint32_t Seed;
    Difficulty Level;
};
constexpr MatchCase Matches[] = {
    {"last-harbor", "", 5, Difficulty::Novice},
    {"last-harbor", "", 6, Difficulty::Standard},
    {"harbour-delta", "", 5, Difficulty::Novice},
    {"harbour-delta", "", 6, Difficulty::Standard},
    {"harbour-delta", "v3-lite", 5, Difficulty::Novice},
    {"harbour-delta", "v3-lite", 6, Difficulty::Standard},
};
// The recording and the replay get this same limit; with different limits the digests and the
// final ticks would no longer line up.
constexpr int32_t MatchTicks = 3000;

// Turns records into text so that two logs compare by content, not by the command pointers they
// hold, and a mismatch prints readably. In the texts expected further down, a Move shows its
// ticks, id and outcome but not its target, so differences in where units go are left to the
// digests.
std::vector<std::string> Texts(std::span<const ExecutedCommandRecord> log)
{
    std::vector<std::string> texts;
    for (const ExecutedCommandRecord& r : log)
    {
        texts.push_back(r.ToString());
    }
    return texts;
}

TEST(SimulationReplay, AReplayedMatchReproducesEveryDigestAndTheWholeLog)
{
    for (const MatchCase& m : Matches)
    {
        SCOPED_TRACE(std::string(m.Map) + " " + std::string(m.RulesetId) + " seed " + std::to_string(m.Seed));
        const auto scenario = Fixtures::LoadPackedScenario(m.Map, m.RulesetId);
        // A fatal check, since the scenario is needed by everything after it; a failure here also
        // ends the test for the remaining matches.
        ASSERT_NE(scenario, nullptr);
        const Fixtures::ReferenceRecording recorded =
            Fixtures::RecordReferenceRun(scenario, m.Seed, m.Level, MatchTicks);
        // Both sides had their say: the player's commands and the AI's.
        ASSERT_GE(recorded.Battle->ExecutedCommandCount(), 3);
        // Without a decision by the AI the replay would match trivially on that side and prove
        // nothing about the AI being reproduced.
        ASSERT_GT(recorded.Battle->OpponentDecisionCount(), 0);

        // Sized from the recording, so the span reaches over every recorded digest. Entry 0 is the
        // state before any step and entry i the state after i ticks.
        std::vector<uint64_t> replayed(recorded.Digests.size(), 0);
        const std::unique_ptr<Simulation> battle =
            SimulationReplay::Run(scenario, m.Seed, m.Level, recorded.Log, MatchTicks, replayed);
        // Compared with the recorded battle and not with MatchTicks, so the check doesn't depend
        // on all 3000 ticks having been stepped.
        EXPECT_EQ(battle->Tick(), recorded.Battle->Tick());
        for (size_t i = 0; i < replayed.size(); ++i)
        {
            // Stops at the first difference, which names the tick where the replay left the
            // recording; going on could bury it under thousands of follow-up failures.
            ASSERT_EQ(replayed[i], recorded.Digests[i]) << "after tick " << i;
        }
        // Rejected records were rejected again, and the AI issued its own commands once more.
        EXPECT_EQ(Texts(battle->CopyExecutedCommandLog()), Texts(recorded.Log));
    }
}

// --- Small logs --------------------------------------------------------------------------------

// The r2 battlefield without an AI; player units 2 and 3.
std::shared_ptr<const ScenarioDef> SmallField()
{
    // MoveCommand names its units by the ids 2 and 3, so those ids must go on matching the two
    // Lancers added here.
    ScenarioDef s = Fixtures::Battlefield();
    Fixtures::AddUnit(s, Side::Player, EntityType::Lancer, LogicalPoint{6500, 6500});
    Fixtures::AddUnit(s, Side::Player, EntityType::Lancer, LogicalPoint{7500, 6500});
    return Fixtures::Share(std::move(s));
}

std::shared_ptr<const GameCommand> MoveCommand(std::string id, int32_t tick, int32_t x = 9500)
{
    const std::vector<int32_t> units{2, 3};
    return GameCommand::Move(std::move(id), Issuer::Player, 1, tick, units, LogicalPoint{x, 6500});
}

// Builds a record that claims acceptance. That is why the error texts below read "accepted" and
// then give a reason: the first part quotes the log, the second is the outcome of the new
// submission.
ExecutedCommandRecord Record(int32_t tick, std::shared_ptr<const GameCommand> command, bool fromAi = false)
{
    return ExecutedCommandRecord(tick, std::move(command), fromAi, true, RejectReason::None);
}

TEST(SimulationReplay, ABrokenLogStopsTheReplayWithItsText)
{
    const std::vector<int32_t> units{2, 3};
    struct Case
    {
        std::string_view Name;
        std::vector<ExecutedCommandRecord> Log;
        std::string Message;
    };
    // The text for a record with no command is taken from the record itself in the expected
    // message, so this case doesn't fix its wording.
    const ExecutedCommandRecord noCommand(2, nullptr, false, false, RejectReason::MalformedCommand);
    // The second case changes the target to x = 11500 to show that the repeated id alone causes
    // the rejection. The third leaves the AI flag false, so the record is resubmitted as a
    // player's despite its opponent issuer, and is refused.
    const Case cases[] = {
        {"a tick-7 record after a tick-9 record",
         {Record(9, MoveCommand("p-1", 9)), Record(7, MoveCommand("p-2", 7))},
         "Replay log is not in execution order at @7 Move#p-2@7 accepted"},
        {"the same id twice",
         {Record(3, MoveCommand("p-1", 3)), Record(5, MoveCommand("p-1", 5, 11500))},
         "Replay could not resubmit @5 Move#p-1@5 accepted: DuplicateCommandId"},
        {"an opponent's id in a player record",
         {Record(4, GameCommand::Move("ai-1", Issuer::Opponent, 1, 4, units, LogicalPoint{9500, 6500}))},
         "Replay could not resubmit @4 Move#ai-1@4 accepted: MalformedCommand"},
        {"a record without its command",
         {noCommand},
         "Replay could not resubmit " + noCommand.ToString() + ": MalformedCommand"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Name));
        try
        {
            // Twenty ticks reach past the latest record, at tick 9, so each bad record falls due
            // within the run.
            SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, c.Log, 20);
            // Without this line a replay that returned normally would skip the handler and the
            // case would pass unnoticed.
            ADD_FAILURE() << "no error";
        }
        catch (const InvalidOperationError& error)
        {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
    }
}

TEST(SimulationReplay, ARecordAfterTheMatchEndedCannotBeResubmitted)
{
    // The relay is captured at tick 899 by a player unit standing in it from the start.
    ScenarioDef s = Fixtures::Battlefield();
    Fixtures::AddUnit(s, Side::Player, EntityType::Lancer, LogicalPoint{12500, 8500});
    const std::vector<int32_t> units{2};
    // Tick 950 comes after the capture at 899 and before the limit of 1000, so the record falls
    // due in a match that is already over.
    const std::vector<ExecutedCommandRecord> log{
        Record(950, GameCommand::Move("p-1", Issuer::Player, 1, 950, units, LogicalPoint{9500, 6500}))};
    try
    {
        SimulationReplay::Run(Fixtures::Share(s), 1, Difficulty::Standard, log, 1000);
        ADD_FAILURE() << "no error";
    }
    catch (const InvalidOperationError& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "Replay could not resubmit @950 Move#p-1@950 accepted: MatchOver");
    }
}

TEST(SimulationReplay, TheOpponentsRecordsAreNeverResubmittedEvenOutOfOrder)
{
    const std::vector<int32_t> units{5};
    // The order 9, 4, 9 would raise the execution-order error if the AI records counted towards
    // it; their flag must take them out before that check.
    const std::vector<ExecutedCommandRecord> log{
        Record(9, MoveCommand("p-1", 9)),
        Record(4, GameCommand::Move("ai-1", Issuer::Opponent, 1, 4, units, LogicalPoint{15000, 9000}), true),
        Record(9, GameCommand::Move("ai-2", Issuer::Opponent, 2, 9, units, LogicalPoint{15000, 9000}), true),
    };
    const std::unique_ptr<Simulation> battle =
        SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, log, 12);
    // The field has no AI to issue the commands afresh, so an ai-1 or ai-2 here could only have
    // come from the log.
    EXPECT_EQ(Texts(battle->CopyExecutedCommandLog()), std::vector<std::string>{"@9 Move#p-1@9 accepted"});
}

TEST(SimulationReplay, StoresDigestsOnlyAsFarAsTheSpanReaches)
{
    const std::vector<ExecutedCommandRecord> log{Record(2, MoveCommand("p-1", 2))};
    const uint64_t start = Simulation::Create(SmallField(), 1, Difficulty::Standard)->ComputeStateHash();
    // A marker for entries the replay never wrote; zero-filled entries would look less distinct
    // from a stored result.
    constexpr uint64_t untouched = 0xDEADBEEFull;

    // Nothing stepped: the start digest only.
    std::vector<uint64_t> digests(3, untouched);
    std::unique_ptr<Simulation> battle =
        SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, log, 0, digests);
    EXPECT_EQ(battle->Tick(), 0);
    EXPECT_EQ(digests, (std::vector<uint64_t>{start, untouched, untouched}));
    // A negative tick count steps nothing, just like zero, and the record at tick 2 is left over
    // without an error.
    battle = SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, log, -4, digests);
    EXPECT_EQ(battle->Tick(), 0);

    // A span of one keeps the start digest while the battle is stepped on.
    std::vector<uint64_t> one(1, untouched);
    battle = SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, log, 6, one);
    EXPECT_EQ(battle->Tick(), 6);
    EXPECT_EQ(one.front(), start);
    EXPECT_EQ(battle->ExecutedCommandCount(), 1);

    // A span shorter than the run: the first entries, each the digest after its tick.
    std::vector<uint64_t> some(4, untouched);
    battle = SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, log, 6, some);
    const std::unique_ptr<Simulation> direct = Simulation::Create(SmallField(), 1, Difficulty::Standard);
    std::vector<uint64_t> expected{direct->ComputeStateHash()};
    for (int32_t t = 0; t < 3; ++t)
    {
        // A record of tick 2 is submitted while the battle stands at tick 2, before the step to
        // tick 3. Of the four expected digests, those at 0, 1 and 2 therefore precede the command
        // and only the last follows it.
        if (t == 2)
        {
            ASSERT_EQ(direct->Submit(MoveCommand("p-1", 2)), RejectReason::None);
        }
        direct->Step();
        expected.push_back(direct->ComputeStateHash());
    }
    EXPECT_EQ(some, expected);

    // No span at all.
    EXPECT_EQ(SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, log, 6)->ComputeStateHash(),
              battle->ComputeStateHash());
}

TEST(SimulationReplay, RefusesAnAbsentLogAndPassesOnTheBattlesOwnErrors)
{
    // Absent written either way, with or without digests.
    std::array<uint64_t, 2> hashes{};
    // An absent log is an error, unlike the empty one used further down, which is a valid log
    // without commands.
    const std::function<void()> absentLogs[] = {
        [] { SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, std::nullopt, 5); },
        [] { SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, nullptr, 5); },
        [] { SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, nullptr, 5, nullptr); },
        [&] { SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, nullptr, 5, hashes); },
    };
    for (const auto& run : absentLogs)
    {
        try
        {
            run();
            ADD_FAILURE() << "no error";
        }
        catch (const ArgumentNullError& error)
        {
            EXPECT_EQ(error.ParamName(), "log");
        }
    }
    // Still all zero: the refusal comes before even the start digest is stored.
    EXPECT_EQ(hashes, (std::array<uint64_t, 2>{}));

    const std::vector<ExecutedCommandRecord> empty;
    try
    {
        // Scenario and log are valid here, so the difficulty is the only argument that can be
        // refused.
        SimulationReplay::Run(SmallField(), 1, static_cast<Difficulty>(2), empty, 5);
        ADD_FAILURE() << "no error";
    }
    catch (const ArgumentOutOfRangeError& error)
    {
        EXPECT_EQ(error.ParamName(), "difficulty");
    }
    // The log is present this time, so the null error can't be the one for an absent log.
    EXPECT_THROW(SimulationReplay::Run(nullptr, 1, Difficulty::Standard, empty, 5), ArgumentNullError);

    // Absent digests record nothing and the battle still runs.
    EXPECT_EQ(SimulationReplay::Run(SmallField(), 1, Difficulty::Standard, empty, 5, nullptr)->Tick(), 5);
}

} // namespace
} // namespace Duskvane
