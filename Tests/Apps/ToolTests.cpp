#include "CommandLine.h"

#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Duskvane;

namespace
{

struct ToolRun
{
    int Status = -1;
    std::string Out;
    std::string Err;
};

ToolRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.Status = Tool::Run(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// The battle command loads packed scenarios from the repository's resources, run by ctest or not.
class RepositoryResources : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources");
    }
};
const auto* const RepositoryResourcesEnvironment =
    ::testing::AddGlobalTestEnvironment(new RepositoryResources);

std::string PackedScenario(const std::string& id)
{
    return std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + id + ".json";
}

// A folder of files written by the test, removed at the end.
class ToolFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _folder = std::filesystem::temp_directory_path() /
                  ("duskvane-tool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const auto path = _folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path _folder;
};

} // namespace

TEST(Tool, UsageErrorsExitTwoWithOneLineOnStderr)
{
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
    };
    for (const auto& args : cases)
    {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(Tool::ExitUsage, run.Status) << testing::PrintToString(args);
        EXPECT_FALSE(run.Err.empty()) << testing::PrintToString(args);
        EXPECT_TRUE(run.Out.empty()) << testing::PrintToString(args);
    }
}

TEST(Tool, HelpAndVersionGoToStdout)
{
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(Tool::ExitOk, help.Status);
    EXPECT_NE(std::string::npos, help.Out.find("check-scenario FILE..."));
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(Tool::ExitOk, version.Status);
    EXPECT_EQ("duskvane 0.1.0\n", version.Out);
}

TEST_F(ToolFiles, UnreadableAndMalformedFilesAreProblemsNotCrashes)
{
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
        const ToolRun run = RunTool({"check-scenario", file});
        EXPECT_EQ(Tool::ExitProblems, run.Status) << file;
        const auto lines = Lines(run.Out);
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
    std::string text((std::istreambuf_iterator<char>(packed)), std::istreambuf_iterator<char>());
    // Five faults in five different fields.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"\"kind\": \"Scenario\"", "\"kind\": \"Senario\""},
        {"\"id\": \"last-harbor\"", "\"id\": \"Last Harbor\""},
        {"\"timeout_ticks\": ", "\"timeout_ticks\": -"},
        {"\"opponent_ai\": true", "\"opponent_ai\": 7"},
        {"\"default_seed\": ", "\"default_seed\": -"},
    };
    for (const auto& [from, to] : faults)
    {
        const std::size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
    }
    const ToolRun run = RunTool({"check-scenario", Write("five-faults.json", text)});
    EXPECT_EQ(Tool::ExitProblems, run.Status);
    EXPECT_EQ(5u, Lines(run.Out).size()) << run.Out;
}

TEST(Tool, ThePackedScenariosAreClean)
{
    const std::vector<std::string> ids = {"last-harbor", "tutorial-capture", "harbour-delta", "tutorial-delta"};
    std::vector<std::string> args = {"check-scenario"};
    for (const auto& id : ids)
    {
        if (!std::filesystem::exists(PackedScenario(id)))
        {
            GTEST_SKIP() << "the packed scenarios are not authored yet";
        }
        args.push_back(PackedScenario(id));
    }
    const ToolRun run = RunTool(args);
    EXPECT_EQ(Tool::ExitOk, run.Status) << run.Out;
    const auto lines = Lines(run.Out);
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
    const ToolRun run = RunTool({"battle", "harbour-delta", "--seed", "7", "--difficulty", "novice", "--ticks", "800"});
    ASSERT_EQ(Tool::ExitOk, run.Status) << run.Err;
    const auto lines = Lines(run.Out);
    ASSERT_EQ(6u, lines.size()) << run.Out;
    EXPECT_EQ("battle harbour-delta (v3), seed 7, difficulty Novice", lines[0]);
    EXPECT_EQ(0u, lines[1].find("tick 400: player ")) << lines[1];
    EXPECT_EQ(0u, lines[2].find("tick 800: player ")) << lines[2];
    EXPECT_EQ(0u, lines[3].find("result ")) << lines[3];
    EXPECT_NE(std::string::npos, lines[3].find(" at tick 800")) << lines[3];
    EXPECT_EQ(0u, lines[5].find("state digest ")) << lines[5];

    // The same inputs give the same run, digest included.
    const ToolRun again = RunTool({"battle", "harbour-delta", "--seed", "7", "--difficulty", "novice", "--ticks", "800"});
    EXPECT_EQ(run.Out, again.Out);
}

TEST(Tool, BattleOfAnUnknownScenarioFails)
{
    const ToolRun run = RunTool({"battle", "no-such-map"});
    EXPECT_EQ(Tool::ExitProblems, run.Status);
    EXPECT_NE(std::string::npos, run.Err.find("no packed scenario 'no-such-map'")) << run.Err;
}
