/*
 * Checks how the resource folder is chosen and what the commands do with the result. The first
 * tests call the search directly, with a variable and a candidate list, and compare the folder
 * found or the error text. The later ones set the real environment variable, run the start-up
 * again and then run commands, because the start-up's result, a root or a reason for failure, is
 * process-wide state that later commands use. That is why the fixture restores the variable first
 * and repeats the start-up after every test.
 */
#include "CommandLine.h"
#include "ResourceRoot.h"
#include "ToolTestSupport.h"

#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::ToolTesting;

namespace
{

// Serves both as the last expected candidate and as the default root put back after each test.
const std::filesystem::path RepositoryRoot = std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources";

// Folders of the test's own: `good` and `other` hold resources (a Shaders folder), `bare` holds
// none, `missing` does not exist. The environment and the start-up are put back afterwards.
class ResourceRootTest : public ToolFiles
{
protected:
    // The base set-up runs first because the folders below are made under its _folder.
    void SetUp() override
    {
        ToolFiles::SetUp();
        std::filesystem::create_directories(_folder / "good" / "Shaders");
        std::filesystem::create_directories(_folder / "other" / "Shaders");
        // A Scenarios folder alone doesn't make a resource root, so this one exists and has
        // content but must still be passed over.
        std::filesystem::create_directories(_folder / "bare" / "Scenarios");
        if (const char* value = std::getenv(Variable); value != nullptr)
        {
            _kept = value;
        }
    }
    // The order matters: the start-up reads the variable, so that is restored first. The default
    // root is set after it, to override whatever the start-up chose, and the base clean-up comes
    // last.
    void TearDown() override
    {
        if (_kept)
        {
            ::setenv(Variable, _kept->c_str(), 1);
        }
        else
        {
            ::unsetenv(Variable);
        }
        Tool::SetUpResources();
        Platform::Resources::SetDefaultRoot(RepositoryRoot);
        ToolFiles::TearDown();
    }

    std::filesystem::path Folder(const std::string& name) const { return _folder / name; }

    static constexpr const char* Variable = "DUSKVANE_RESOURCES";
    // Empty means the variable was not set at all, which TearDown answers with unsetenv; a
    // variable set to an empty string is kept as such.
    std::optional<std::string> _kept;
};

TEST_F(ResourceRootTest, TheVariableWinsElseTheFirstCandidateHoldingResources)
{
    struct Case
    {
        std::optional<std::string> Variable;
        std::vector<std::string> Candidates;
        std::string Found;
    };
    // In the second case bare and missing are skipped and other is taken, though good would also
    // do: order decides. In the third an empty variable counts as unset, so the first candidate
    // wins.
    const std::vector<Case> cases = {
        {"good", {"other"}, "good"},
        {std::nullopt, {"bare", "missing", "other", "good"}, "other"},
        {"", {"good", "other"}, "good"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::filesystem::path> candidates;
        for (const std::string& name : c.Candidates)
        {
            candidates.push_back(Folder(name));
        }
        // An empty name must stay empty. Folder("") would give the test folder's own path, and the
        // case would then test a set variable instead.
        const std::string variable = c.Variable && !c.Variable->empty() ? Folder(*c.Variable).string() : "";
        std::string error;
        const auto root = Tool::FindResourceRoot(c.Variable ? variable.c_str() : nullptr, candidates, error);
        ASSERT_TRUE(root) << error;
        EXPECT_EQ(*root, Folder(c.Found));
    }
}

// A variable that is set is never passed over for a candidate; with none set and nothing found, the
// one line names every folder looked in, in order.
TEST_F(ResourceRootTest, EachRefusalIsOneLineThatSaysWhereItLooked)
{
    // These strings have to outlive the cases, which hold bare pointers into two of them.
    const std::string bare = Folder("bare").string();
    const std::string missing = Folder("missing").string();
    const std::string other = Folder("other").string();
    struct Case
    {
        const char* Variable;
        std::vector<std::filesystem::path> Candidates;
        std::string Error;
    };
    // The first case offers a good candidate that must not rescue a bad variable. The others fix
    // the wording of the list: two folders are joined by "or", three by a comma and then "or", and
    // an empty list drops the "in" part.
    const std::vector<Case> cases = {
        {bare.c_str(), {Folder("good")}, "DUSKVANE_RESOURCES names " + bare + ", which holds no resources"},
        {missing.c_str(), {}, "DUSKVANE_RESOURCES names " + missing + ", which holds no resources"},
        {nullptr,
         {Folder("bare"), Folder("missing")},
         "no resources found in '" + bare + "' or '" + missing +
             "'; set DUSKVANE_RESOURCES to the Resources folder"},
        {"",
         {Folder("bare"), Folder("missing"), Folder("bare") / "Scenarios"},
         "no resources found in '" + bare + "', '" + missing + "' or '" + bare +
             "/Scenarios'; set DUSKVANE_RESOURCES to the Resources folder"},
        {nullptr, {}, "no resources found; set DUSKVANE_RESOURCES to the Resources folder"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Tool::FindResourceRoot(c.Variable, c.Candidates, error));
        EXPECT_EQ(error, c.Error);
    }
}

// The installed program finds its share folder, the build tree's program the source tree's.
TEST_F(ResourceRootTest, CandidatesRunFromBesideTheProgramToTheSourceTree)
{
    // The link names the running test program, since the code under test runs inside it. For a
    // program in /a/bin the candidates are /a/bin/Resources, then /a/share/duskvane/Resources,
    // then the source tree.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::vector<std::filesystem::path> expected = {
        (program / "Resources").lexically_normal(),
        (program.parent_path() / "share" / "duskvane" / "Resources").lexically_normal(),
        RepositoryRoot.lexically_normal(),
    };
    EXPECT_EQ(Tool::ResourceRootCandidates(), expected);
}

// The root found at start-up is the one every command reads, whatever the default was before.
TEST_F(ResourceRootTest, TheStartUpMakesItsRootTheDefaultResources)
{
    std::filesystem::copy(RepositoryRoot / "Scenarios", Folder("good") / "Scenarios");
    // Taking one scenario away makes this root tell itself apart from the repository's in the
    // error checked below.
    std::filesystem::remove(Folder("good") / "Scenarios" / "harbour-delta.json");
    // The default starts out elsewhere, so only the start-up can account for the new root.
    Platform::Resources::SetDefaultRoot(RepositoryRoot);
    ::setenv(Variable, Folder("good").c_str(), 1);
    Tool::SetUpResources();
    EXPECT_EQ(Platform::Resources::Default()->Root(), Folder("good"));

    EXPECT_EQ(RunTool({"battle", "last-harbor", "--ticks", "5"}).Status, Tool::ExitOk);
    // With no scenario named, battle asks for harbour-delta, the one removed above. The error
    // names the folder searched, which proves the command read the new root.
    const ToolRun missing = RunTool({"battle", "--ticks", "5"});
    EXPECT_EQ(missing.Status, Tool::ExitProblems);
    EXPECT_EQ(missing.Err,
              "duskvane battle: no packed scenario 'harbour-delta' under " + Folder("good").string() + "\n");
}

// Without a root every command that reads resources says why on one line and runs nothing; the
// ones that need none still work.
TEST_F(ResourceRootTest, AFailedStartUpStopsOnlyTheCommandsThatReadResources)
{
    const std::string record = (_folder / "run.rec").string();
    // Recorded while the resources still work, so that the replay below has a real file and can be
    // refused only for the missing root.
    ASSERT_EQ(RunTool({"battle", "last-harbor", "--ticks", "40", "--record", record}).Status, Tool::ExitOk);
    const std::string bare = Folder("bare").string();
    ::setenv(Variable, bare.c_str(), 1);
    Tool::SetUpResources();
    const std::string reason = "DUSKVANE_RESOURCES names " + bare + ", which holds no resources\n";

    struct Case
    {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    const std::string unwritten = (_folder / "unwritten.rec").string();
    // The reason is the same throughout, but play reports it with the usage status while battle
    // and replay use the problems status.
    const std::vector<Case> refused = {
        {{"battle"}, Tool::ExitProblems, "duskvane battle: " + reason},
        {{"battle", "last-harbor", "--record", unwritten}, Tool::ExitProblems, "duskvane battle: " + reason},
        {{"replay", record}, Tool::ExitProblems, "duskvane replay: " + reason},
        {{"play", "--headless", "--frames", "1"}, Tool::ExitUsage, "duskvane play: " + reason},
    };
    for (const Case& c : refused)
    {
        const ToolRun run = RunTool(c.Args);
        EXPECT_EQ(run.Status, c.Status) << c.Args[0];
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "") << c.Args[0];
    }
    // The refusal comes before the record is opened, so not even an empty file is left behind.
    EXPECT_FALSE(std::filesystem::exists(unwritten));

    // The failed start-up is still in force here; these two commands succeed in spite of it.
    const ToolRun check = RunTool({"check-scenario", PackedScenario("last-harbor")});
    EXPECT_EQ(check.Status, Tool::ExitOk) << check.Err;
    EXPECT_EQ(check.Out, "ok\n");
    EXPECT_EQ(RunTool({"--version"}).Status, Tool::ExitOk);
}

} // namespace
