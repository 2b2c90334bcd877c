// Battle records: a real run written, read back and replayed to the same digests; every action's
// command surviving the text exactly; hostile and malformed text refused with its line; and the
// replay's findings (a changed digest or outcome, a log the battle refuses) told as they are.

#include "BattleRecord.h"
#include "CommandLine.h"
#include "ToolTestSupport.h"

#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Platform/Services/Resources.h"
#include "Simulation/Battle/Simulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace Duskvane;
using Tool::BattleRecord;

namespace
{

// Fixture for the tests that load a packed scenario: the root is set to the source tree's
// Resources, so they do not depend on the directory the tests are started in. The tests of the
// text format alone use the plain BattleRecordText suite and need no resources.
class BattleRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources");
    }
};

std::string TextOf(const BattleRecord& record)
{
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

// ASSERT cannot be used in a function that returns a value, so a refused text is noted as a
// failure and the record is returned as it stands. The caller goes on with it, and later checks
// may fail as a consequence.
BattleRecord ReadOrFail(const std::string& text)
{
    BattleRecord record;
    std::string error;
    EXPECT_TRUE(BattleRecord::TryRead(text, record, error)) << error;
    return record;
}

std::string ReadError(const std::string& text)
{
    BattleRecord record;
    std::string error;
    EXPECT_FALSE(BattleRecord::TryRead(text, record, error)) << text;
    return error;
}

// Every field a command carries.
void ExpectSameCommand(const GameCommand& expected, const GameCommand& actual)
{
    EXPECT_EQ(expected.Id(), actual.Id());
    EXPECT_EQ(expected.Issuer(), actual.Issuer());
    EXPECT_EQ(expected.Sequence(), actual.Sequence());
    EXPECT_EQ(expected.TargetTick(), actual.TargetTick());
    EXPECT_EQ(expected.Action(), actual.Action());
    EXPECT_EQ(expected.CopyUnitIds(), actual.CopyUnitIds());
    EXPECT_EQ(expected.Destination(), actual.Destination());
    EXPECT_EQ(expected.TargetId(), actual.TargetId());
    EXPECT_EQ(expected.Structure(), actual.Structure());
    EXPECT_EQ(expected.Cell(), actual.Cell());
    EXPECT_EQ(expected.FoundryId(), actual.FoundryId());
    EXPECT_EQ(expected.UnitType(), actual.UnitType());
    EXPECT_EQ(expected.ReservationId(), actual.ReservationId());
    EXPECT_EQ(expected.BuilderId(), actual.BuilderId());
    EXPECT_EQ(expected.Power(), actual.Power());
}

void ExpectSameRecord(const BattleRecord& expected, const BattleRecord& actual)
{
    EXPECT_EQ(expected.ScenarioId, actual.ScenarioId);
    EXPECT_EQ(expected.Seed, actual.Seed);
    EXPECT_EQ(expected.Difficulty, actual.Difficulty);
    EXPECT_EQ(expected.Ticks, actual.Ticks);
    EXPECT_EQ(expected.Digests, actual.Digests);
    // Equal lengths are asserted because the loop indexes both lists, and the command pointer
    // below because it is dereferenced. An ASSERT in a helper leaves the helper alone; the calling
    // test goes on.
    ASSERT_EQ(expected.Commands.size(), actual.Commands.size());
    for (std::size_t i = 0; i < expected.Commands.size(); ++i)
    {
        SCOPED_TRACE(expected.Commands[i].ToString());
        EXPECT_EQ(expected.Commands[i].Tick, actual.Commands[i].Tick);
        EXPECT_EQ(expected.Commands[i].FromAi, actual.Commands[i].FromAi);
        EXPECT_EQ(expected.Commands[i].Accepted, actual.Commands[i].Accepted);
        EXPECT_EQ(expected.Commands[i].Reason, actual.Commands[i].Reason);
        ASSERT_TRUE(actual.Commands[i].Command);
        ExpectSameCommand(*expected.Commands[i].Command, *actual.Commands[i].Command);
    }
}

// --- A recorded run --------------------------------------------------------------------------------

constexpr int32_t RunTicks = 300;

// Last Harbor against the novice opponent, with a player who moves, builds, cancels, attacks,
// produces and errs: accepted and rejected commands of six actions, one id that needs escaping
// and one command of the Test issuer. Player units 2 to 5 and Core 1; opponent units 7 to 10.
struct RecordedRun
{
    // The record and the battle it was taken from are kept together, so a test can hold the
    // written digests and counts against the battle's own final state.
    BattleRecord Record;
    std::unique_ptr<Simulation> Battle;
};

// Drives a battle of seed 3 in the order a record needs: Begin before the first step, then for
// each tick submit, step and note, and Finish at the end. Commands carry the tick about to be run
// as their target tick, so they are due in the very step that follows.
RecordedRun RecordScriptedRun(std::shared_ptr<const ScenarioDef> scenario)
{
    RecordedRun run;
    run.Battle = Simulation::Create(std::move(scenario), 3, Difficulty::Novice);
    Simulation& battle = *run.Battle;
    run.Record = BattleRecord::Begin(battle);
    const std::vector<int32_t> mine{2, 3, 4, 5};
    for (int32_t t = 0; t < RunTicks; ++t)
    {
        switch (t)
        {
        case 2:
            battle.Submit(GameCommand::Move("p-1", Issuer::Player, 1, t, mine, LogicalPoint{6000, 8000}));
            break;
        case 4:
            battle.Submit(
                GameCommand::Build("p-2", Issuer::Player, 2, t, EntityType::Extractor, GridCell{2, 10}));
            break;
        case 40:
            // The reservation's id is chosen by the battle, so the one made by the build order of
            // tick 4 is looked up. If it were gone, p-3 would not be submitted and the test's
            // count of eight commands would fail.
            for (int32_t i = 0; i < battle.ReservationCount(); ++i)
            {
                const ReservationView r = battle.GetReservationByIndex(i);
                if (r.Side == Side::Player && r.IsConstruction)
                {
                    battle.Submit(GameCommand::CancelConstruction("p-3", Issuer::Player, 3, t, r.Id));
                }
            }
            break;
        case 50:
            battle.Submit(
                GameCommand::Build("p-4", Issuer::Player, 4, t, EntityType::Foundry, GridCell{8, 8}));
            break;
        case 60:
            // The blank, the two bytes of the umlaut and the percent sign in this id need escaping
            // in the text, where it becomes p-5%20%C3%BC%25.
            battle.Submit(
                GameCommand::Attack("p-5 \xC3\xBC%", Issuer::Player, 5, t, std::vector<int32_t>{3}, 7));
            break;
        case 80:
            // The issuer is Test, not Player, yet the command belongs in the record: what is left
            // out is what the AI issued.
            battle.Submit(GameCommand::Produce("p-6", Issuer::Test, 6, t, 1, EntityType::Skimmer));
            break;
        case 100:
            battle.Submit(GameCommand::CancelProduction("p-7", Issuer::Player, 7, t, 999));
            break;
        case 120:
            battle.Submit(GameCommand::Move("p-8", Issuer::Player, 8, t, std::vector<int32_t>{7, 2},
                                            LogicalPoint{4000, 4000}));
            break;
        default:
            break;
        }
        battle.Step();
        // Has to follow each step, as the digests are taken of the state after a tick: the steps
        // that end at ticks 20, 40 and so on leave one.
        run.Record.NoteStep(battle);
    }
    run.Record.Finish(battle);
    return run;
}

TEST_F(BattleRecordTest, ARecordedRunIsWrittenReadBackAndReplayedToEveryDigest)
{
    std::string error;
    const auto scenario = Tool::LoadPackedScenario("last-harbor", error);
    ASSERT_NE(nullptr, scenario) << error;
    const RecordedRun run = RecordScriptedRun(scenario);
    const BattleRecord& record = run.Record;

    // The player's commands only, accepted and rejected, in log order; the opponent's are left
    // for the replayed AI to issue again.
    ASSERT_EQ(8u, record.Commands.size());
    int32_t rejected = 0;
    for (const ExecutedCommandRecord& r : record.Commands)
    {
        EXPECT_FALSE(r.FromAi);
        rejected += r.Accepted ? 0 : 1;
    }
    EXPECT_GE(rejected, 2);
    // The battle's own log is longer than the eight recorded commands, which proves that the
    // opponent did act and was left out; with an idle opponent the FromAi check above would mean
    // little.
    EXPECT_GT(run.Battle->ExecutedCommandCount(), 8);
    // Tick 0, one per battle second and the last tick (300 is one of the seconds).
    ASSERT_EQ(16u, record.Digests.size());
    // Sixteen digests at ticks 0, 20, 40 up to 15 * 20 = 300, so a battle second is 20 ticks. The
    // end of the run falls on a second and must not be written twice.
    for (std::size_t i = 0; i < record.Digests.size(); ++i)
    {
        EXPECT_EQ(static_cast<int32_t>(i) * 20, record.Digests[i].Tick);
    }
    EXPECT_EQ(run.Battle->ComputeStateHash(), record.Digests.back().Digest);

    const std::string text = TextOf(record);
    EXPECT_NE(std::string::npos, text.find(" Attack id=p-5%20%C3%BC%25 issuer=Player")) << text;
    EXPECT_NE(std::string::npos,
              text.find(" Produce id=p-6 issuer=Test seq=6 due=80 producer=1 unit=Skimmer "))
        << text;
    const BattleRecord read = ReadOrFail(text);
    ExpectSameRecord(record, read);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(text, TextOf(read));

    // The replay works from what the text holds: the read record names scenario, seed and
    // difficulty, the player's commands are submitted again, and the opponent decides afresh.
    // Sixteen matching digests therefore also show that its decisions led to the same states.
    const Tool::BattleRecordCheck check = read.Verify();
    EXPECT_TRUE(check.Matched) << check.Message;
    EXPECT_EQ(16, check.DigestsMatched);
    EXPECT_EQ(run.Battle->ComputeStateHash(), check.FinalDigest);
    EXPECT_EQ("replay ok: 300 ticks, 16 digests match, final digest " +
                  BattleRecord::DigestText(check.FinalDigest),
              check.Message);

    // A changed outcome is found even where every digest agrees.
    std::string flipped = text;
    const std::string accepted = "units=3 target=7 accepted";
    const std::size_t at = flipped.find(accepted);
    ASSERT_NE(std::string::npos, at);
    // The record now claims that the attack was refused, while the replay accepts it as before.
    // The states are the same, so the digests cannot show the difference; the comparison of
    // outcomes does, and names the tick and both versions.
    flipped.replace(at, accepted.size(), "units=3 target=7 rejected=TargetInvalid");
    const Tool::BattleRecordCheck outcome = ReadOrFail(flipped).Verify();
    EXPECT_TRUE(outcome.Mismatched);
    EXPECT_EQ(std::optional<int32_t>(60), outcome.MismatchTick);
    EXPECT_EQ("replay mismatch at tick 60: recorded @60 Attack#p-5 \xC3\xBC%@60 rejected TargetInvalid, "
              "replayed @60 Attack#p-5 \xC3\xBC%@60 accepted",
              outcome.Message);
}

TEST_F(BattleRecordTest, ARecordBeginsBeforeTheFirstTick)
{
    std::string error;
    const auto battle =
        Simulation::Create(Tool::LoadPackedScenario("last-harbor", error), 1, Difficulty::Standard);
    // One step is enough to be too late. A record begun here would miss what happened before,
    // while its replay starts from tick 0, so Begin throws.
    battle->Step();
    EXPECT_THROW(BattleRecord::Begin(*battle), ArgumentError);
}

// --- Commands in text ------------------------------------------------------------------------------

TEST(BattleRecordText, EveryActionsCommandReadsBackEqual)
{
    // Odd operands on purpose: negative points, extreme numbers, an id of every awkward kind.
    const std::string awkwardId = "p-\xF0\x9F\x9A\x80 100% sure\t\x7F" + std::string(1, '\0') + "end";
    // Given out of order on purpose: the command holds its unit ids sorted, and the text checked
    // below reads 2,9,2147483647.
    const std::vector<int32_t> units{9, 2, 2147483647};
    // Build stands twice, with and without a builder. The lowest 32-bit number is written as
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied. The last
    // id has 128 characters, the longest a command accepts.
    const std::vector<std::shared_ptr<const GameCommand>> commands = {
        GameCommand::Move("p-1", Issuer::Player, 0, 0, units, LogicalPoint{-2147483647 - 1, 2147483647}),
        GameCommand::Attack(awkwardId, Issuer::Player, 2147483647, 2147483647, units, 44),
        GameCommand::Build("p-3", Issuer::Test, 3, 5, EntityType::Battery, GridCell{-1, 31}, 17),
        GameCommand::Build("p-4", Issuer::Player, 4, 5, EntityType::Foundry, GridCell{7, 8}),
        GameCommand::Repair("p-5", Issuer::Opponent, 5, 6, std::vector<int32_t>{3}, -8),
        GameCommand::Stop("p-6", Issuer::Player, 6, 7, {}),
        GameCommand::Produce("p-7", Issuer::Player, 7, 8, 12, EntityType::Harpooners),
        GameCommand::SetRally("p-8", Issuer::Player, 8, 9, 12, LogicalPoint{1500, -250}),
        GameCommand::CancelProduction("p-9", Issuer::Player, 9, 10, 3),
        GameCommand::CancelConstruction("p-10", Issuer::Player, 10, 11, 4),
        GameCommand::UsePower(std::string(128, 'x'), Issuer::Player, 11, 12, PowerKind::FieldRepair,
                              LogicalPoint{0, 0}),
    };
    // Filled in by hand, without a battle: reading and writing check the form alone, so the
    // scenario need not exist and the commands need not be possible. Seed and ticks take the
    // largest values the reader accepts.
    BattleRecord record;
    record.ScenarioId = "harbour-delta";
    record.RulesetId = "v3";
    record.Seed = 4294967295u;
    record.Difficulty = Difficulty::Novice;
    record.Ticks = BattleRecord::MaxTicks;
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        // Even entries are accepted and odd ones rejected, so both kinds of outcome pass through
        // the text. The ticks 0, 3 and so on up to 30 ascend and stay far below the length of the
        // run.
        const bool accepted = i % 2 == 0;
        record.Commands.emplace_back(static_cast<int32_t>(i) * 3, commands[i], false, accepted,
                                     accepted ? RejectReason::None : RejectReason::NotOwned);
    }
    // Two digests are enough for the reader, which asks for ascending ticks within the run and not
    // for one per second. The second has its 64 bits all set and fills the sixteen digits.
    record.Digests = {{0, 0}, {BattleRecord::MaxTicks, 0xFFFFFFFFFFFFFFFFull}};

    const std::string text = TextOf(record);
    // One line per item, all printable ASCII.
    for (const char c : text)
    {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(static_cast<unsigned char>(c));
    }
    EXPECT_NE(std::string::npos,
              text.find("\ncommand 0 Move id=p-1 issuer=Player seq=0 due=0 units=2,9,2147483647 "
                        "to=-2147483648,2147483647 accepted\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find(" id=p-%F0%9F%9A%80%20100%25%20sure%09%7F%00end ")) << text;
    ExpectSameRecord(record, ReadOrFail(text));
}

// --- Refusals --------------------------------------------------------------------------------------

// A record of three lines of commands and two digests to break line by line.
const std::string Sound = "duskvane-record 1\n"
                          "scenario last-harbor\n"
                          "ruleset r2\n"
                          "seed 7\n"
                          "difficulty Standard\n"
                          "ticks 40\n"
                          "command 5 Move id=p-1 issuer=Player seq=1 due=5 units=2,3 to=6000,8000 accepted\n"
                          "command 6 Build id=p-2 issuer=Player seq=2 due=6 structure=Extractor cell=2,10 "
                          "builder=0 rejected=PlacementOverlaps\n"
                          "digest 0 0123456789abcdef\n"
                          "digest 40 fedcba9876543210\n";

std::string Replaced(std::string text, std::string_view from, std::string_view to)
{
    // Changes the first place found, so a phrase that occurs twice must be given with enough
    // around it. A phrase that is not there is a failure, since the case would otherwise test an
    // unbroken record.
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(BattleRecordText, MalformedRecordsAreRefusedWithTheirLine)
{
    // The base text has to be read first: if it were refused itself, the refusals below would say
    // nothing about the changes made to it.
    ReadOrFail(Sound);
    ReadOrFail(Sound.substr(0, Sound.size() - 1)); // no line feed after the last line
    const std::string header =
        "duskvane-record 1\nscenario last-harbor\nruleset r2\nseed 7\ndifficulty Standard\nticks 40\n";
    const std::string digest = "digest 0 0123456789abcdef\n";
    struct Case
    {
        std::string Text;
        std::string Error;
    };
    const Case cases[] = {
        {"", "record line 1: not a battle record (its first line reads 'duskvane-record 1')"},
        {"\xEF\xBB\xBF" + Sound,
         "record line 1: not a battle record (its first line reads 'duskvane-record 1')"},
        {Replaced(Sound, "duskvane-record 1", "duskvane-record 2"),
         "record line 1: record version '2' is not known (this program reads version 1)"},
        {Replaced(Sound, "seed 7\n", ""),
         "record line 6: no 'seed' line before the first command or digest line"},
        {header.substr(0, header.size() - 9), "record line 6: no 'ticks' line in the record"},
        {header, "record line 7: the record holds no digest line"},
        {Replaced(Sound, "ticks 40\n", "ticks 40\nseed 8\n"),
         "record line 7: a second 'seed' line (the first is line 4)"},
        {Replaced(Sound, "digest 40", "seed 8\ndigest 40"),
         "record line 10: a second 'seed' line (the first is line 4)"},
        {Sound + "scenario last-harbor\n", "record line 11: a second 'scenario' line (the first is line 2)"},
        {Sound + "duskvane-record 1\n", "record line 11: a second 'duskvane-record' line"},
        {Sound + "comment hello\n", "record line 11: unknown item 'comment'"},
        {Replaced(Sound, "scenario last-harbor", "scenario ../last-harbor"),
         "record line 2: '../last-harbor' is not a scenario id"},
        {Replaced(Sound, "ruleset r2\n", ""),
         "record line 6: no 'ruleset' line before the first command or digest line"},
        {Replaced(Sound, "ruleset r2", "ruleset r3"), "record line 3: unknown rule set 'r3'"},
        {Replaced(Sound, "seed 7", "seed 4294967296"),
         "record line 4: the seed must be a whole number from 0 to 4294967295, not '4294967296'"},
        {Replaced(Sound, "seed 7", "seed -1"),
         "record line 4: the seed must be a whole number from 0 to 4294967295, not '-1'"},
        {Replaced(Sound, "seed 7", "seed +7"),
         "record line 4: the seed must be a whole number from 0 to 4294967295, not '+7'"},
        {Replaced(Sound, "seed 7", "seed 7 8"), "record line 4: a 'seed' line reads 'seed <number>'"},
        {Replaced(Sound, "difficulty Standard", "difficulty standard"),
         "record line 5: unknown difficulty 'standard'"},
        {Replaced(Sound, "ticks 40", "ticks 10000001"),
         "record line 6: ticks must be a whole number from 0 to 10000000, not '10000001'"},
        // A record saved with CR LF line ends says so on its first line.
        {Replaced(Sound, "duskvane-record 1\n", "duskvane-record 1\r\n"),
         "record line 1: carriage return (lines end with a line feed alone)"},
        {Replaced(Sound, "seed 7\n", "seed 7\r\n"),
         "record line 4: carriage return (lines end with a line feed alone)"},
        {Replaced(Sound, "seed 7\n", "seed 7\n\n"), "record line 5: empty line"},
        {Replaced(Sound, "seed 7", "seed  7"),
         "record line 4: items are separated by single blanks, with none at either end of the line"},
        {Replaced(Sound, "id=p-1", "id=p-\xC3\xBC"),
         "record line 7: byte 0xC3 outside printable ASCII (command ids are escaped as %XX)"},
        {Sound + "digest 1 " + std::string(5000, 'a') + "\n", "record line 11: longer than 4096 bytes"},
        // Command lines.
        {Replaced(Sound, "command 5 Move", "command 5 Fly"), "record line 7: unknown command action 'Fly'"},
        {Replaced(Sound, "command 5 Move", "command 40 Move"),
         "record line 7: a command of tick 40 in a run of 40 ticks"},
        {Replaced(Sound, "command 5 Move", "command -5 Move"),
         "record line 7: the command's tick must be a whole number from 0 to 2147483647, not '-5'"},
        {Replaced(Sound, " issuer=Player seq=1", " seq=1 issuer=Player"),
         "record line 7: expected the Move command's 'issuer=' item, found 'seq=1'"},
        {Replaced(Sound, " issuer=Player seq=1", " issuer=Nobody seq=1"),
         "record line 7: unknown issuer 'Nobody'"},
        {Replaced(Sound, "seq=1", "seq=2147483648"),
         "record line 7: seq must be a whole number from 0 to 2147483647, not '2147483648'"},
        {Replaced(Sound, "due=5", "due=-1"),
         "record line 7: due must be a whole number from 0 to 2147483647, not '-1'"},
        {Replaced(Sound, "units=2,3", "units=2,,3"),
         "record line 7: a unit id must be a whole number from -2147483648 to 2147483647, not ''"},
        {Replaced(Sound, "to=6000,8000", "to=6000"),
         "record line 7: to must be two whole numbers <x>,<z>, not '6000'"},
        {Replaced(Sound, "to=6000,8000", "to=6000,8000,1"),
         "record line 7: to must be a whole number from -2147483648 to 2147483647, not '8000,1'"},
        {Replaced(Sound, "structure=Extractor", "structure=Castle"),
         "record line 8: unknown structure type 'Castle'"},
        {Replaced(Sound, " builder=0 rejected=PlacementOverlaps", " rejected=PlacementOverlaps"),
         "record line 8: expected the Build command's 'builder=' item, found 'rejected=PlacementOverlaps'"},
        {Replaced(Sound, "rejected=PlacementOverlaps", ""),
         "record line 8: items are separated by single blanks, with none at either end of the line"},
        {Replaced(Sound, " rejected=PlacementOverlaps", ""),
         "record line 8: the Build command ends before its outcome (accepted or rejected=<reason>)"},
        {Replaced(Sound, "rejected=PlacementOverlaps", "rejected=None"),
         "record line 8: a rejected command needs a reason other than None"},
        {Replaced(Sound, "rejected=PlacementOverlaps", "rejected=Bored"),
         "record line 8: unknown reject reason 'Bored'"},
        {Replaced(Sound, "8000 accepted", "8000 accepted again"),
         "record line 7: unexpected 'again' after the command's outcome"},
        {Replaced(Sound, "8000 accepted", "8000"),
         "record line 7: the Move command ends before its outcome (accepted or rejected=<reason>)"},
        {Replaced(Sound, "id=p-1", "id=p-%4"),
         "record line 7: command id 'p-%4' holds a '%' not followed by two hexadecimal digits"},
        {Replaced(Sound, "id=p-1", "id=p-%G1"),
         "record line 7: command id 'p-%G1' holds a '%' not followed by two hexadecimal digits"},
        {Replaced(Sound, "id=p-1", "id=%C3%28"),
         "record line 7: the command is not one: command id must be valid UTF-8"},
        {Replaced(Sound, "id=p-1", "id=" + std::string(129, 'p')),
         "record line 7: the command is not one: command id must be 1..128 chars"},
        {Replaced(Sound, "id=p-1", "id="),
         "record line 7: the command is not one: command id must be 1..128 chars"},
        {Replaced(Sound, "command 5 Move id=p-1 issuer=Player seq=1 due=5 units=2,3 to=6000,8000 accepted",
                  "command 5"),
         "record line 7: a command line reads 'command <tick> <action> ...'"},
        // Digest lines.
        {Replaced(Sound, "digest 40", "digest 41"),
         "record line 10: a digest of tick 41 in a run of 40 ticks"},
        {Replaced(Sound, "digest 40", "digest 0"),
         "record line 10: the digest of tick 0 follows that of tick "
         "0 (digests go by ascending tick, one per tick)"},
        {Replaced(Sound, "fedcba9876543210", "FEDCBA9876543210"),
         "record line 10: a digest is 16 lower-case hexadecimal digits, not 'FEDCBA9876543210'"},
        {Replaced(Sound, "fedcba9876543210", "fedcba987654321"),
         "record line 10: a digest is 16 lower-case hexadecimal digits, not 'fedcba987654321'"},
        {header + "digest 0\n",
         "record line 7: a 'digest' line reads 'digest <tick> <16 hexadecimal digits>'"},
        {header + digest + digest,
         "record line 8: the digest of tick 0 follows that of tick 0 (digests go by "
         "ascending tick, one per tick)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Error, ReadError(c.Text)) << c.Text;
    }
}

TEST(BattleRecordText, NoCutOrChangedByteOfARecordBreaksTheReader)
{
    // Every prefix of a sound record, and the record with each byte replaced by a hostile one,
    // is either read or refused with one "record line" message; nothing raises.
    const std::string hostile = std::string("\0\n %=,-9\xFF", 9);
    // The list above has its length given because it begins with a zero byte, where a plain C
    // string would end. The cuts run from the empty text to the whole one, hence the <= in the
    // loop.
    for (std::size_t cut = 0; cut <= Sound.size(); ++cut)
    {
        BattleRecord record;
        std::string error;
        // A cut text that is still a record, such as one lacking just its last line feed, is a
        // good result too, so nothing is asked of it. A refusal must start with the line and take
        // up one line itself.
        if (!BattleRecord::TryRead(Sound.substr(0, cut), record, error))
        {
            EXPECT_EQ(0u, error.find("record line ")) << error;
            EXPECT_EQ(std::string::npos, error.find('\n')) << error;
        }
    }
    // Each position is tried with each of the nine bytes, on a fresh copy, so one change is tested
    // at a time. Some give a readable record again, a 9 in place of the seed's 7 for example.
    for (std::size_t at = 0; at < Sound.size(); ++at)
    {
        for (const char c : hostile)
        {
            std::string text = Sound;
            text[at] = c;
            BattleRecord record;
            std::string error;
            if (!BattleRecord::TryRead(text, record, error))
            {
                EXPECT_EQ(0u, error.find("record line ")) << error;
                EXPECT_EQ(std::string::npos, error.find('\n')) << error;
            }
        }
    }
}

TEST(BattleRecordText, WritingRefusesARecordItCouldNotReadBack)
{
    BattleRecord record;
    // The blank and the capitals make this no scenario id. The reader would refuse such a text, so
    // the writer refuses the record first.
    record.ScenarioId = "Last Harbor";
    std::ostringstream out;
    EXPECT_THROW(record.Write(out), ArgumentError);
    record.ScenarioId = "last-harbor";
    record.Commands.emplace_back(1, nullptr, false, false, RejectReason::MalformedCommand);
    EXPECT_THROW(record.Write(out), ArgumentError);
    // Both refusals come before the first byte goes out: the record is checked ahead of the
    // writing, and the stream is not left with half a record.
    EXPECT_TRUE(out.str().empty());
}

// --- Replays that do not match -----------------------------------------------------------------------

TEST_F(BattleRecordTest, AReplayThatCannotRunSaysWhy)
{
    struct Case
    {
        std::string Text;
        std::string Message;
    };
    const std::string move = "Move id=p-1 issuer=Player seq=1 due=5 units=2,3 to=6000,8000 accepted";
    // Every digest the writer writes, so that the replay is run.
    const std::string sound = Replaced(Sound, "digest 40", "digest 20 0000000000000000\ndigest 40");
    // These texts are well formed and pass the reader; the fault shows when the replay is tried.
    // The third puts the move at tick 9 before the build of tick 6, so the build is the entry
    // named. An id with a line feed or an escape byte is shown in its %XX form, which keeps the
    // message to one line.
    const Case cases[] = {
        // The same id twice, as a hand-written log may hold it.
        {Replaced(sound, "command 6 Build id=p-2 issuer=Player seq=2 due=6",
                  "command 6 Build id=p-1 issuer=Player seq=2 due=6"),
         "Replay could not resubmit @6 Build#p-1@6 rejected PlacementOverlaps: DuplicateCommandId"},
        // Control bytes of an id are shown, not sent to the terminal.
        {Replaced(Replaced(sound, "id=p-1", "id=p-%0A%1B"), "id=p-2", "id=p-%0A%1B"),
         "Replay could not resubmit @6 Build#p-%0A%1B@6 rejected PlacementOverlaps: DuplicateCommandId"},
        {Replaced(sound, "command 5 " + move, "command 9 " + move),
         "Replay log is not in execution order at @6 Build#p-2@6 rejected PlacementOverlaps"},
        {Replaced(sound, "scenario last-harbor", "scenario no-such-map"),
         "no packed scenario 'no-such-map' under " +
             (std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources").string()},
    };
    for (const Case& c : cases)
    {
        const Tool::BattleRecordCheck check = ReadOrFail(c.Text).Verify();
        // Neither flag is set: a replay that could not be carried out is a third result, apart
        // from one that agreed and one that differed.
        EXPECT_FALSE(check.Matched);
        EXPECT_FALSE(check.Mismatched);
        EXPECT_EQ(c.Message, check.Message);
    }
}

// --- Damaged records ---------------------------------------------------------------------------------

// A short real run with a player who moves (accepted) and builds (rejected): the smallest record
// whose command lines the battle does not wholly feel.
std::string ShortRecordedRun()
{
    std::string error;
    const auto battle =
        Simulation::Create(Tool::LoadPackedScenario("last-harbor", error), 3, Difficulty::Novice);
    BattleRecord record = BattleRecord::Begin(*battle);
    // Both commands are given before the step of tick 2. The run of 40 ticks keeps the replays
    // short, as the bit test below makes one for each damaged text that still reads.
    for (int32_t t = 0; t < 40; ++t)
    {
        if (t == 2)
        {
            battle->Submit(GameCommand::Move("p-1", Issuer::Player, 1, t, std::vector<int32_t>{2, 3},
                                             LogicalPoint{6000, 8000}));
            battle->Submit(
                GameCommand::Build("p-2", Issuer::Player, 2, t, EntityType::Extractor, GridCell{0, 0}));
        }
        battle->Step();
        record.NoteStep(*battle);
    }
    record.Finish(*battle);
    return TextOf(record);
}

// No single changed bit of a command line, or of the line that guards them, replays "ok":
// before, a changed sequence number, target tick, issuer or operand the battle did not feel went
// unseen.
TEST_F(BattleRecordTest, NoSingleChangedBitOfACommandLineReplaysOk)
{
    const std::string text = ShortRecordedRun();
    ASSERT_TRUE(ReadOrFail(text).Verify().Matched);
    // The search includes the blank, so the commands line with its s is not taken for a command.
    // Adding 1 steps over the line feed. The range ends where the first digest line begins and so
    // takes in the guarding line too.
    const std::size_t first = text.find("\ncommand ") + 1;
    const std::size_t end = text.find("\ndigest ") + 1;
    ASSERT_NE(std::string::npos, text.find("\ncommands 2 ")) << text;
    // Counts the damaged records that got as far as a replay. Without the lower bound at the end,
    // a reader that refused nearly everything would let this test pass with little proved.
    int32_t replayed = 0;
    for (std::size_t i = first; i < end; ++i)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            std::string damaged = text;
            damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
            BattleRecord record;
            std::string error;
            if (!BattleRecord::TryRead(damaged, record, error))
            {
                // A flip that the reader refuses is found already. The rest have to be found by
                // Verify, either in the replay or through the digest in the commands line.
                continue;
            }
            ++replayed;
            const Tool::BattleRecordCheck check = record.Verify();
            EXPECT_FALSE(check.Matched)
                << "byte " << i << " bit " << bit << ": " << damaged.substr(first, end - first);
        }
    }
    // Most flips leave a line the reader takes; the replay is what finds them.
    EXPECT_GT(replayed, 50);
}

// Each field the battle does not feel, changed in a record written without the guarding line:
// the target tick still differs from the one the replay executed it at; and with the guarding
// line, any change is told at that line.
TEST_F(BattleRecordTest, AChangedCommandFieldIsToldWithItsLine)
{
    const std::string text = ShortRecordedRun();
    std::string unguarded;
    for (const std::string& line : ToolTesting::Lines(text))
    {
        if (!line.starts_with("commands "))
        {
            unguarded += line + "\n";
        }
    }
    // A record without the commands line is still read and replayed, so the line is a help and not
    // a requirement.
    ASSERT_TRUE(ReadOrFail(unguarded).Verify().Matched);
    struct Case
    {
        std::string Text;
        std::string Message;
    };
    const Case cases[] = {
        {Replaced(unguarded, "seq=2 due=2", "seq=2 due=1"),
         "record line 8: the replay executed this command with 'due=2' where the record holds 'due=1'"},
        {Replaced(text, "seq=2 due=2", "seq=3 due=2"),
         "record line 9: the command lines above do not match the digest written with them (the record was "
         "changed after it was written)"},
        {Replaced(text, "cell=0,0", "cell=0,1"),
         "record line 9: the command lines above do not match the digest written with them (the record was "
         "changed after it was written)"},
    };
    for (const Case& c : cases)
    {
        const Tool::BattleRecordCheck check = ReadOrFail(c.Text).Verify();
        EXPECT_FALSE(check.Matched);
        // Damaged is a result of its own: it says the file was changed, as opposed to a battle
        // that came out differently.
        EXPECT_TRUE(check.Damaged);
        EXPECT_EQ(c.Message, check.Message);
    }

    // The tool tells it as a fault of the file, with the file's name, and fails the run.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("dv-damaged-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".rec");
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the tool opens it. Binary mode keeps the line feeds as they are; a carriage
    // return added on Windows would be refused by the reader.
    std::ofstream(file, std::ios::binary) << cases[1].Text;
    const ToolTesting::ToolRun run = ToolTesting::RunTool({"replay", file.string()});
    std::filesystem::remove(file);
    EXPECT_EQ(Tool::ExitProblems, run.Status);
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    EXPECT_EQ("duskvane replay: " + file.string() + ": " + cases[1].Message + "\n", run.Err);
}

TEST(BattleRecordText, TheCommandsLineStandsOnceRightAfterTheCommandLines)
{
    const std::string commands = "commands 2 0123456789abcdef\n";
    // The digest here is made up and does not belong to these commands, yet the text is read:
    // TryRead checks the line's form, count and place, and leaves the comparison of the digest to
    // Verify.
    const std::string guarded = Replaced(Sound, "digest 0 ", commands + "digest 0 ");
    const BattleRecord read = ReadOrFail(guarded);
    EXPECT_EQ(std::optional<uint64_t>(0x0123456789abcdefull), read.CommandsDigest);
    EXPECT_EQ(9, read.CommandsDigestLine);
    // Line numbers counted from 1, kept with the record so that a fault found during the replay
    // can still be told with its line.
    EXPECT_EQ((std::vector<int64_t>{7, 8}), read.CommandLines);
    struct Case
    {
        std::string Text;
        std::string Error;
    };
    const Case cases[] = {
        {Replaced(guarded, "commands 2 ", "commands 1 "),
         "record line 9: the 'commands' line counts 1 command lines, the record holds 2 before it"},
        {Replaced(guarded, commands, commands + commands),
         "record line 10: a second 'commands' line (the first is line 9)"},
        {Replaced(Sound, "digest 40 ", commands + "digest 40 "),
         "record line 10: the 'commands' line follows a digest line (it comes right after the command "
         "lines)"},
        {Replaced(Sound, "command 6 ", commands + "command 6 "),
         "record line 8: the 'commands' line counts 2 command lines, the record holds 1 before it"},
        {Replaced(Sound, "command 6 ", "commands 1 0123456789abcdef\ncommand 6 "),
         "record line 9: a command line after the 'commands' line (line 8)"},
        {Replaced(guarded, "commands 2 0123456789abcdef", "commands 2 0123456789ABCDEF"),
         "record line 9: a digest is 16 lower-case hexadecimal digits, not '0123456789ABCDEF'"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Error, ReadError(c.Text));
    }
}

} // namespace
