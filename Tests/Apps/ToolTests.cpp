/*
 * Runs the command-line tool in process through RunTool and checks its exit status and its text on
 * both output streams. Three commands are covered: check-scenario judges scenario files, battle
 * simulates a packed scenario and can write a record, and replay runs such a record again and
 * compares digests. The record tests chain the last two: battle writes into the fixture's folder,
 * the test reads or alters the file, and replay takes it. Battles by scenario name rely on the
 * resource root that the global environment sets before the first test.
 */
#include "CommandLine.h"
#include "ToolTestSupport.h"

#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::ToolTesting;

namespace
{

// The battle command loads packed scenarios from the repository's resources, run by ctest or not.
class RepositoryResources : public ::testing::Environment
{
public:
    // GoogleTest calls this once, ahead of all tests in the program, so the root is set by the
    // time a battle looks up a scenario.
    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources");
    }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. Initialising
// a namespace-scope constant registers it before main starts the tests; registering after they
// have started would be too late.
const auto* const RepositoryResourcesEnvironment =
    ::testing::AddGlobalTestEnvironment(new RepositoryResources);

} // namespace

TEST(Tool, UsageErrorsExitTwoWithOneLineOnStderr)
{
    // The list starts with no arguments at all. 4294967296 is 2^32, one more than an unsigned
    // 32-bit number can hold. After "--" two names still count as two files, and "--" alone names
    // none.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fly"},
        {"check-scenario"},
        {"battle", "--difficulty", "hard"},
        {"battle", "--seed", "-1"},
        {"battle", "--seed", "4294967296"},
        {"battle", "--ticks"},
        {"battle", "--frobnicate"},
        {"battle", "last-harbor", "harbour-delta"},
        {"battle", "../etc/passwd"},
        {"battle", "--record"},
        {"battle", "--record", ""},
        {"battle", "--record", "run.rec", "--ticks", "10000001"},
        {"battle", "--ruleset", "v4"},
        {"battle", "--ruleset"},
        {"replay"},
        {"replay", "a.rec", "b.rec"},
        {"replay", "--frobnicate"},
        {"replay", "--", "a.rec", "b.rec"},
        {"check-scenario", "--frobnicate", "a.json"},
        {"check-scenario", "a.json", "-x"},
        {"check-scenario", "--"},
    };
    for (const auto& args : cases)
    {
        const ToolRun run = RunTool(args);
        // The argument list is printed with each check, because the loop would otherwise not show
        // which case failed.
        EXPECT_EQ(Tool::ExitUsage, run.Status) << testing::PrintToString(args);
        EXPECT_FALSE(run.Err.empty()) << testing::PrintToString(args);
        EXPECT_TRUE(run.Out.empty()) << testing::PrintToString(args);
    }
}

TEST(Tool, HelpAndVersionGoToStdout)
{
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(Tool::ExitOk, help.Status);
    // The help text is searched for fragments, so its layout may change freely; the version line
    // further down must match to the last character, newline included.
    EXPECT_NE(std::string::npos, help.Out.find("check-scenario FILE..."));
    EXPECT_NE(std::string::npos, help.Out.find("--record FILE"));
    EXPECT_NE(std::string::npos, help.Out.find("replay FILE"));
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(Tool::ExitOk, version.Status);
    EXPECT_EQ("duskvane 0.1.0\n", version.Out);
}

TEST_F(ToolFiles, UnreadableAndMalformedFilesAreProblemsNotCrashes)
{
    // Two paths cannot be read as files, one missing and one a folder. The others can be read but
    // are no scenario: a lone 0xE9 byte is not valid UTF-8, and the array is valid JSON of the
    // wrong shape. The hex escape ends at 'n' because that is no hex digit; a letter from a to f
    // in its place would be swallowed by it.
    const std::vector<std::string> files = {
        (_folder / "missing.json").string(),
        _folder.string(),
        Write("latin1.json", std::string("{\"kind\": \"Sc\xe9nario\"}")),
        Write("not-json.json", "this is not JSON"),
        Write("empty.json", ""),
        Write("array.json", "[1, 2, 3]"),
    };
    for (const std::string& file : files)
    {
        // Each file gets a run of its own, so the exit status belongs to that file alone.
        const ToolRun run = RunTool({"check-scenario", file});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << file;
        const auto lines = Lines(run.Out);
        // Stops here when nothing was printed, since the loop below would pass over an empty list
        // without checking a thing.
        ASSERT_FALSE(lines.empty()) << file;
        for (const std::string& line : lines)
        {
            EXPECT_FALSE(line.empty()) << file;
            EXPECT_NE("ok", line) << file;
        }
    }
}

TEST_F(ToolFiles, EveryProblemOfAFileIsReportedOnItsOwnLine)
{
    std::ifstream packed(PackedScenario("last-harbor"), std::ios::binary);
    if (!packed)
    {
        GTEST_SKIP() << "the packed scenarios are not authored yet";
    }
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // the declaration of a function.
    std::string text((std::istreambuf_iterator<char>(packed)), std::istreambuf_iterator<char>());
    // Five faults in five different fields.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"\"kind\": \"Scenario\"", "\"kind\": \"Senario\""},
        {"\"id\": \"last-harbor\"", "\"id\": \"Last Harbor\""},
        {"\"timeout_ticks\": ", "\"timeout_ticks\": -"},
        {"\"opponent_ai\": true", "\"opponent_ai\": 7"},
        {"\"default_seed\": ", "\"default_seed\": -"},
    };
    // Replaces the first match of each pattern. Two patterns end just before a number and only add
    // a minus sign, so a value of 5 would become -5.
    for (const auto& [from, to] : faults)
    {
        const std::size_t at = text.find(from);
        // A pattern that no longer matches the packed file must stop the test, or fewer than five
        // faults would be planted and the count below would mislead.
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
    }
    const ToolRun run = RunTool({"check-scenario", Write("five-faults.json", text)});
    EXPECT_EQ(Tool::ExitProblems, run.Status);
    // Five lines for five faults means that checking goes on after the first problem, and that a
    // single file gets no heading line.
    EXPECT_EQ(5u, Lines(run.Out).size()) << run.Out;
}

TEST(Tool, ThePackedScenariosAreClean)
{
    const std::vector<std::string> ids = {"last-harbor", "tutorial-capture", "harbour-delta",
                                          "tutorial-delta"};
    std::vector<std::string> args = {"check-scenario"};
    for (const auto& id : ids)
    {
        if (!std::filesystem::exists(PackedScenario(id)))
        {
            GTEST_SKIP() << "the packed scenarios are not authored yet";
        }
        // All files go into one run, which is what brings out the heading line for each.
        args.push_back(PackedScenario(id));
    }
    const ToolRun run = RunTool(args);
    EXPECT_EQ(Tool::ExitOk, run.Status) << run.Out;
    const auto lines = Lines(run.Out);
    // Every file yields a heading and a verdict, so four files give eight lines; the third file (i
    // = 2) has its heading at index 4 and its "ok" at index 5.
    ASSERT_EQ(2 * ids.size(), lines.size()) << run.Out;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(PackedScenario(ids[i]) + ":", lines[2 * i]);
        EXPECT_EQ("ok", lines[2 * i + 1]);
    }
}

TEST(Tool, BattleRunsAPackedScenarioForTheGivenTicks)
{
    if (!std::filesystem::exists(PackedScenario("harbour-delta")))
    {
        GTEST_SKIP() << "the packed scenarios are not authored yet";
    }
    const ToolRun run =
        RunTool({"battle", "harbour-delta", "--seed", "7", "--difficulty", "novice", "--ticks", "800"});
    ASSERT_EQ(Tool::ExitOk, run.Status) << run.Err;
    const auto lines = Lines(run.Out);
    // The six lines are the heading, progress at ticks 400 and 800, the result, one line not
    // checked here, and the digest. The indexes below depend on this count.
    ASSERT_EQ(6u, lines.size()) << run.Out;
    EXPECT_EQ("battle harbour-delta (v3), seed 7, difficulty Novice", lines[0]);
    // A find result of 0 means that the line starts with the text; the numbers after it are left
    // open.
    EXPECT_EQ(0u, lines[1].find("tick 400: player ")) << lines[1];
    EXPECT_EQ(0u, lines[2].find("tick 800: player ")) << lines[2];
    EXPECT_EQ(0u, lines[3].find("result ")) << lines[3];
    EXPECT_NE(std::string::npos, lines[3].find(" at tick 800")) << lines[3];
    EXPECT_EQ(0u, lines[5].find("state digest ")) << lines[5];

    // The same inputs give the same run, digest included.
    const ToolRun again =
        RunTool({"battle", "harbour-delta", "--seed", "7", "--difficulty", "novice", "--ticks", "800"});
    // Comparing the whole output also covers the line that has no check of its own above.
    EXPECT_EQ(run.Out, again.Out);
}

TEST(Tool, BattleOfAnUnknownScenarioFails)
{
    // The name is well formed, so this is a problem found while running and not a usage error such
    // as "../etc/passwd" gives.
    const ToolRun run = RunTool({"battle", "no-such-map"});
    EXPECT_EQ(Tool::ExitProblems, run.Status);
    EXPECT_NE(std::string::npos, run.Err.find("no packed scenario 'no-such-map'")) << run.Err;
}

TEST_F(ToolFiles, ABattleRecordedByTheToolReplaysToItsDigests)
{
    // An older file in the way is replaced whole.
    const std::string record = Write("run.rec", "an older file");
    const ToolRun battle =
        RunTool({"battle", "last-harbor", "--seed", "11", "--ticks", "300", "--record", record});
    ASSERT_EQ(Tool::ExitOk, battle.Status) << battle.Err;
    const auto lines = Lines(battle.Out);
    // One line fewer than in the 800-tick run: 300 ticks end before the first progress line at
    // 400, and the note about the record comes last. The digest is therefore at index 3.
    ASSERT_EQ(5u, lines.size()) << battle.Out;
    EXPECT_EQ("record written to " + record, lines[4]);
    // The record is the only file in the folder, so no temporary file stays beside it.
    EXPECT_EQ(std::vector<std::string>{"run.rec"}, Names());
    const std::string text = Read(record);
    EXPECT_EQ(
        0u,
        text.find(
            "duskvane-record 1\nscenario last-harbor\nruleset r2\nseed 11\ndifficulty Standard\nticks 300\n"))
        << text;

    const ToolRun replay = RunTool({"replay", record});
    EXPECT_EQ(Tool::ExitOk, replay.Status) << replay.Err;
    // Takes the digest that the battle printed, so the replay is held to that output and not to a
    // fixed value.
    const std::string finalDigest = lines[3].substr(std::string("state digest ").size());
    // Digests are taken at tick 0 and then every 20 ticks, which makes 300 / 20 + 1 = 16.
    EXPECT_EQ("replay ok: 300 ticks, 16 digests match, final digest " + finalDigest + "\n", replay.Out);
    EXPECT_TRUE(replay.Err.empty()) << replay.Err;

    // One digest changed: the replay names that tick and both digests.
    const std::size_t at = text.find("\ndigest 40 ");
    ASSERT_NE(std::string::npos, at);
    // The searched text is 11 characters long, counting its leading newline, so the 16 digits of
    // the digest start at at + 11.
    const std::string recorded = text.substr(at + 11, 16);
    std::string tampered = text;
    // Changes the last digit to another valid one, '0' to '1' and anything else to '0'. The line
    // stays well formed, and the replay fails on the comparison, not on reading.
    tampered[at + 11 + 15] = recorded[15] == '0' ? '1' : '0';
    const ToolRun mismatch = RunTool({"replay", Write("tampered.rec", tampered)});
    EXPECT_EQ(Tool::ExitProblems, mismatch.Status);
    // Only the recorded digest was altered, so the replay computes the original one again and
    // reports it as the replayed value.
    EXPECT_EQ("replay mismatch at tick 40: recorded " + tampered.substr(at + 11, 16) + ", replayed " +
                  recorded + "\n",
              mismatch.Out);
}

// The lighter copy of the v3 map runs under "v3-lite" with the first-generation opponent; the record
// keeps the rule set, so the replay moves the map the same way.
TEST_F(ToolFiles, ABattleUnderAnotherRuleSetRecordsAndReplaysUnderIt)
{
    const std::string record = (_folder / "lite.rec").string();
    const ToolRun battle =
        RunTool({"battle", "harbour-delta", "--ruleset", "v3-lite", "--ticks", "200", "--record", record});
    ASSERT_EQ(Tool::ExitOk, battle.Status) << battle.Err;
    const auto lines = Lines(battle.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("battle harbour-delta (v3-lite), seed 1, difficulty Standard", lines[0]);
    // The newlines on both sides make this match a whole line, not part of a longer name.
    EXPECT_NE(std::string::npos, Read(record).find("\nruleset v3-lite\n"));

    const ToolRun replay = RunTool({"replay", record});
    EXPECT_EQ(Tool::ExitOk, replay.Status) << replay.Err;
    // 200 ticks give 200 / 20 + 1 = 11 digests.
    EXPECT_EQ(0u, replay.Out.find("replay ok: 200 ticks, 11 digests match")) << replay.Out;

    // Under its own rule set the same map is another battle.
    const ToolRun own = RunTool({"battle", "harbour-delta", "--ticks", "200"});
    ASSERT_EQ(Tool::ExitOk, own.Status) << own.Err;
    // Without a record the digest is the last line; in the recorded run the note about the file
    // follows it, so there it is second to last.
    EXPECT_NE(Lines(own.Out).back(), lines[lines.size() - 2]);
}

TEST_F(ToolFiles, AFailedRecordWriteFailsTheRunAndLeavesNothing)
{
    const std::string folderInTheWay = (_folder / "taken").string();
    std::filesystem::create_directory(folderInTheWay);
    // Two ways for the write to fail: the parent folder does not exist, or the target itself is a
    // folder.
    const std::vector<std::string> targets = {(_folder / "missing" / "run.rec").string(), folderInTheWay};
    for (const std::string& target : targets)
    {
        const ToolRun run = RunTool({"battle", "last-harbor", "--ticks", "20", "--record", target});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << target;
        EXPECT_EQ(0u, run.Err.find("duskvane battle: cannot write the record " + target + ": ")) << run.Err;
        EXPECT_EQ(1u, Lines(run.Err).size()) << run.Err;
        // Neither the missing parent nor a partial file may appear; only the folder made by the
        // test is left.
        EXPECT_EQ(std::vector<std::string>{"taken"}, Names()) << target;
        EXPECT_TRUE(std::filesystem::is_empty(folderInTheWay));
    }
}

TEST_F(ToolFiles, ReplayOfABadFileOrARefusedLogFails)
{
    const std::string header =
        "duskvane-record 1\nscenario last-harbor\nruleset r2\nseed 1\ndifficulty Standard\nticks 20\n";
    // Starts with a space because it is appended to "command 5" and "command 6" below; both lines
    // then carry the id p-1.
    const std::string move = " Move id=p-1 issuer=Player seq=1 due=5 units=2 to=6000,8000 accepted\n";
    struct Case
    {
        std::string File;
        // The expected message without the tool's prefix and, where there is one, without the file
        // name.
        std::string Err;
    };
    // The size limit of 67108864 bytes is 64 * 1024 * 1024. The /dev/zero case needs a Unix-like
    // system.
    const Case cases[] = {
        {(_folder / "missing.rec").string(), "no such file"},
        {_folder.string(), "is a folder, not a file"},
        // Endless: read only as far as the limit.
        {"/dev/zero", "larger than 67108864 bytes"},
        {Write("empty.rec", ""),
         "record line 1: not a battle record (its first line reads 'duskvane-record 1')"},
        {Write("headless.rec", "duskvane-record 1\ndigest 0 0000000000000000\n"),
         "record line 2: no 'scenario' line before the first command or digest line"},
        // A hand-made log that names one command id twice.
        {Write("twice.rec", header + "command 5" + move + "command 6" + move +
                                "digest 0 0000000000000000\ndigest 20 0000000000000000\n"),
         "Replay could not resubmit @6 Move#p-1@5 accepted: DuplicateCommandId"},
    };
    for (const Case& c : cases)
    {
        const ToolRun run = RunTool({"replay", c.File});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << c.File;
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        // Messages that begin with "Replay " arise while commands are submitted again and do not
        // name the file; the other messages follow the file name and a colon.
        const bool hasFile = c.Err.find("Replay ") != 0;
        EXPECT_EQ("duskvane replay: " + (hasFile ? c.File + ": " : std::string()) + c.Err + "\n", run.Err);
    }
}
