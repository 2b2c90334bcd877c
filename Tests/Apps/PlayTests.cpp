/*
 * Drives the play command from argument list to exit status inside the test process and compares
 * the exact text it prints. A fixture points the resources at the source tree and makes a scratch
 * folder. Each test writes any hands file it needs there, calls Play, then reads the status
 * together with the captured output and error text. A log capture, where one is held, has to exist
 * before the run, since its lines show whether the game started. The tests cover normal runs,
 * refused options, bad hands files, a missing display and a missing resource root.
 */
#include "CommandLine.h"
#include "ResourceRoot.h"
#include "ToolTestSupport.h"

#include "App/HandScript.h"

#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace Duskvane;

namespace
{

class PlayTest : public ::testing::Test
{
protected:
    // The process id in the folder name keeps test processes running side by side apart. Tests
    // within one process reuse the name, which works because TearDown removes the folder after
    // each.
    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources");
        _folder = std::filesystem::temp_directory_path() / ("duskvane-play-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
        // The run's stored preferences stay out of the user's own folder.
        ::setenv("XDG_CONFIG_HOME", _folder.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = _folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a run can open the path. Binary mode keeps the bytes exactly as given, control
        // characters included.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Runs the command in this process with string streams in place of the console. Each call
    // overwrites _out and _err, so check one run's text before starting the next.
    int Play(const std::vector<std::string>& args)
    {
        std::ostringstream out;
        std::ostringstream err;
        // The command name comes first; no program name precedes it.
        std::vector<std::string> all{"play"};
        all.insert(all.end(), args.begin(), args.end());
        const int status = Tool::Run(all, out, err);
        _out = out.str();
        _err = err.str();
        return status;
    }

    std::filesystem::path _folder;
    std::string _out;
    std::string _err;
};

using ToolTesting::Lines;

// Matches only the start of a line, so a test can pin the part it cares about and leave the rest
// of the log line free.
bool HasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
}

TEST_F(PlayTest, RunsTheGameHeadlessWithScriptedHands)
{
    const std::string hands = Write("hands.txt", "duskvane-hands 1\n"
                                                 "0.5 right tracked tip 0.10 0.85 0.40\n"
                                                 "0.5 left tracked tip -0.10 0.85 0.40\n");
    Platform::Log::Capture log;
    ASSERT_EQ(Tool::ExitOk, Play({"--headless", "--seconds", "2", "--hands", hands})) << _err;
    // Frames are 1/72 s long, so 2 s gives 2 * 72 = 144 frames. The scripted hands arrive at 0.5
    // s, early enough for the stage to have moved on by the end.
    EXPECT_EQ("play: 144 frames, 2.000 s, stage Calibrating\n", _out);
    const std::vector<std::string> info = log.Texts(Platform::LogLevel::Info);
    EXPECT_TRUE(HasLine(info, "[Product] v3 flatten=on"));
    EXPECT_TRUE(HasLine(info, "[Duskvane] Boot: provider=Duskvane.HandTracking 1.0 synthetic=False"));
    EXPECT_TRUE(HasLine(info, "[Duskvane] Stage AwaitingHands -> Calibrating"));
    EXPECT_TRUE(HasLine(log.Texts(Platform::LogLevel::Warning), "[Gift] ignored: "));

    // With no hands file the stage stays at AwaitingHands. Three frames last 3/72 = 0.0417 s,
    // printed as 0.042.
    ASSERT_EQ(Tool::ExitOk, Play({"--headless", "--frames", "3", "--product", "r2"})) << _err;
    EXPECT_EQ("play: 3 frames, 0.042 s, stage AwaitingHands\n", _out);
}

TEST_F(PlayTest, EveryProblemOfAHandsFileIsReportedAndNothingRuns)
{
    const std::string hands =
        Write("bad.txt", "duskvane-hands 1\n1 up tracked\n2 right tracked wrist 0 0 0\n");
    Platform::Log::Capture log;
    EXPECT_EQ(Tool::ExitProblems, Play({"--headless", "--hands", hands}));
    EXPECT_EQ(hands + ": line 2: unknown hand 'up' (left, right or event)\n" + hands +
                  ": line 3: a tracked hand needs its index fingertip (tip X Y Z)\n",
              _err);
    EXPECT_TRUE(_out.empty());
    EXPECT_TRUE(log.Lines().empty()) << "the game never started";

    const std::string missing = (_folder / "none.txt").string();
    EXPECT_EQ(Tool::ExitProblems, Play({"--headless", "--hands", missing}));
    EXPECT_EQ(missing + ": no such file\n", _err);
}

TEST_F(PlayTest, UsageErrors)
{
    // Options are judged before files are opened: hands.txt is never written here, yet the
    // expected status is the usage one, not the one a missing hands file gets. The value 0.0138
    // falls just short of a frame, as 0.0138 * 72 = 0.9936.
    const std::vector<std::vector<std::string>> cases = {
        {"--screenshot", "shot.png"},
        {"--headless", "--frames", "3", "--screenshot", "shot.png"},
        {"--hands", "hands.txt"},
        {"--headless", "--frames", "10", "--seconds", "1"},
        {"--headless", "--frames", "0"},
        {"--headless", "--seconds", "-1"},
        // Less than a frame would run nothing, as --frames 0 would.
        {"--headless", "--seconds", "1e-300"},
        {"--headless", "--seconds", "0.0138"},
        {"--seconds", "1e-300"},
        {"--headless", "--product", "v4"},
        {"--headless", "--hands"},
        {"--headless", "--fast"},
    };
    for (const auto& args : cases)
    {
        EXPECT_EQ(Tool::ExitUsage, Play(args)) << (args.empty() ? "" : args.back());
        EXPECT_TRUE(_err.starts_with("duskvane play: ")) << _err;
    }
}

TEST_F(PlayTest, SecondsFromOneFrameUpRunThatManyFrames)
{
    // Just above 1/72 = 0.01388..., so it yields one whole frame; the time is printed rounded to
    // 0.014.
    ASSERT_EQ(Tool::ExitOk, Play({"--headless", "--seconds", "0.013888888889"})) << _err;
    EXPECT_EQ("play: 1 frames, 0.014 s, stage AwaitingHands\n", _out);
    EXPECT_EQ(Tool::ExitUsage, Play({"--headless", "--seconds", "1e-300"}));
    EXPECT_EQ("duskvane play: --seconds needs a number of seconds from one frame (1/72) to 86400\n", _err);
    EXPECT_TRUE(_out.empty());
}

// Bad lines of every kind count toward one cap: a file of thousands of them is told in a
// screenful, closed by the count of the rest.
TEST_F(PlayTest, AHandsFileOfThousandsOfBadLinesIsToldInAScreenful)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
    {
        text += "\x01\n";                                                    // a control character
        // One character over the limit is the shortest line that is refused for its length.
        text += std::string(App::HandScript::MaxLineLength + 1, 'x') + "\n"; // too long
    }
    text += "duskvane-hands 1\n";
    for (int i = 0; i < 500; ++i)
    {
        text += "x right tracked\n"; // a bad time
        text += "1 up tracked\n";    // an unknown hand
    }
    const std::string hands = Write("many.txt", text);
    Platform::Log::Capture log;
    EXPECT_EQ(Tool::ExitProblems, Play({"--headless", "--hands", hands}));
    const std::vector<std::string> lines = Lines(_err);
    // 500 * 2 bad lines before the header and 500 * 2 after it make 2000. The first 100 are told
    // and the closing line counts the other 1900, hence 101 lines.
    ASSERT_EQ(101u, lines.size());
    EXPECT_EQ(hands + ": line 1: holds a control character", lines.front());
    EXPECT_EQ(hands + ": ... and 1900 more", lines.back());
    EXPECT_TRUE(_out.empty());
    EXPECT_TRUE(log.Lines().empty()) << "the game never started";
}

// Without a display the window is refused at once, whatever video drivers SDL could fall back
// to; it never runs a game nobody sees.
TEST_F(PlayTest, PlayInAWindowWithoutADisplayIsOneLine)
{
    const std::vector<std::string> names = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::optional<std::string>> kept;
    for (const std::string& name : names)
    {
        const char* value = std::getenv(name.c_str());
        // The value is copied because the pointer from getenv may not outlive the change to the
        // environment that follows.
        kept.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name.c_str());
    }
    // Only the status is taken here. The variables go back before any check, since the skip below
    // leaves the test early and would otherwise leave them unset for later tests.
    const int status = Play({"--frames", "1"});
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (kept[i])
        {
            ::setenv(names[i].c_str(), kept[i]->c_str(), 1);
        }
    }
    // A build without window support refuses for a different reason, so the display message can't
    // be tested there.
    if (_err.find("this build has no desktop host") != std::string::npos)
    {
        GTEST_SKIP() << _err;
    }
    EXPECT_EQ(Tool::ExitProblems, status);
    EXPECT_EQ("duskvane play: no display (neither X11 nor Wayland can be reached); use play --headless\n",
              _err);
    EXPECT_TRUE(_out.empty()) << _out;
}

// A resource root that holds no resources is one line and the usage status, before anything runs.
TEST_F(PlayTest, AMissingResourceRootIsOneLine)
{
    const char* before = std::getenv("DUSKVANE_RESOURCES");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string kept = before != nullptr ? before : "";
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "dv-no-resources";
    std::filesystem::create_directories(empty);
    setenv("DUSKVANE_RESOURCES", empty.c_str(), 1);
    // The variable takes effect only when the start-up runs again, so each change to it is
    // followed by this call.
    Tool::SetUpResources();
    const int status = Play({"--headless", "--frames", "1"});
    setenv("DUSKVANE_RESOURCES", kept.c_str(), 1);
    Tool::SetUpResources();
    EXPECT_EQ(status, Tool::ExitUsage);
    EXPECT_TRUE(_err.starts_with("duskvane play: DUSKVANE_RESOURCES names ")) << _err;
    EXPECT_EQ(std::count(_err.begin(), _err.end(), '\n'), 1) << _err;
}

} // namespace
