/*
 * Checks the log: its lines go to stderr with the level in front, and captures collect them while
 * they live. Several captures can be active at once, each holding the lines logged during its own
 * lifetime, and a single silent one is enough to keep lines off stderr. What reaches stderr is
 * observed by pointing its descriptor at a temporary file. Another test logs from several threads
 * and checks that no line is lost, mixed or out of order.
 */
#include "Platform/Services/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Duskvane::Platform;

namespace
{

// Sends file descriptor 2 to a temporary file while alive, to see what reached the terminal.
class StderrRedirect
{
public:
    StderrRedirect() : _file(std::tmpfile()), _saved(dup(2))
    {
        // Text still buffered from before belongs to the real stderr, so it is flushed before the
        // descriptor changes.
        std::fflush(stderr);
        dup2(fileno(_file), 2);
    }
    ~StderrRedirect()
    {
        Restore();
        std::fclose(_file);
    }

    // Reading ends the redirection, so whatever is logged afterwards goes to the real stderr again
    // and is not in the result.
    std::string Text()
    {
        Restore();
        std::string text;
        // Descriptor 2 shares its file offset with _file, so after the writes the position is at
        // the end.
        std::rewind(_file);
        // c is an int because EOF has to stay distinct from every byte value.
        for (int c = std::fgetc(_file); c != EOF; c = std::fgetc(_file))
        {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

private:
    // Runs from both Text and the destructor; _saved becomes -1 after the first run, so the second
    // does nothing.
    void Restore()
    {
        if (_saved >= 0)
        {
            // Flushing must come before dup2, or buffered text would go to the terminal instead of
            // the file.
            std::fflush(stderr);
            dup2(_saved, 2);
            close(_saved);
            _saved = -1;
        }
    }

    std::FILE* _file;
    int _saved;
};

std::vector<std::string> AllTexts(const Log::Capture& capture)
{
    std::vector<std::string> texts;
    for (const LogLine& line : capture.Lines())
    {
        texts.push_back(line.Text);
    }
    return texts;
}

} // namespace

TEST(Log, CaptureKeepsLinesWithTheirLevelsInOrder)
{
    const Log::Capture capture;
    Log::Info("[Sim] started");
    Log::Warning("[Placement] table too small");
    Log::Error("[Gift] manifest unreadable");
    // An empty text still makes a line.
    Log::Info("");

    const std::vector<LogLine> lines = capture.Lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(LogLevel::Info, lines[0].Level);
    EXPECT_EQ("[Sim] started", lines[0].Text);
    EXPECT_EQ(LogLevel::Warning, lines[1].Level);
    EXPECT_EQ("[Placement] table too small", lines[1].Text);
    EXPECT_EQ(LogLevel::Error, lines[2].Level);
    EXPECT_EQ("[Gift] manifest unreadable", lines[2].Text);
    EXPECT_EQ("", lines[3].Text);
    EXPECT_EQ(std::vector<std::string>{"[Placement] table too small"}, capture.Texts(LogLevel::Warning));
}

TEST(Log, NestedCapturesEachSeeTheirOwnLifetime)
{
    // Held by pointer so that the captures can end in an order that scopes would not allow.
    std::unique_ptr<Log::Capture> outer = std::make_unique<Log::Capture>();
    Log::Info("before");
    auto inner = std::make_unique<Log::Capture>();
    Log::Info("during");
    auto innermost = std::make_unique<Log::Capture>();
    inner.reset(); // ended out of order: the others go on
    Log::Info("after");

    EXPECT_EQ((std::vector<std::string>{"before", "during", "after"}), AllTexts(*outer));
    EXPECT_EQ(std::vector<std::string>{"after"}, AllTexts(*innermost));

    // Clear drops the collected lines, but the capture goes on collecting.
    outer->Clear();
    EXPECT_TRUE(outer->Lines().empty());
    Log::Info("again");
    EXPECT_EQ(std::vector<std::string>{"again"}, AllTexts(*outer));
}

TEST(Log, StderrGetsTheLevelInFrontUnlessACaptureSilencesIt)
{
    StderrRedirect redirect;
    Log::Info("[Sim] one");
    {
        const Log::Capture silent;
        Log::Warning("[Sim] hidden");
        {
            const Log::Capture echo(Log::Capture::Echo::ToStderr);
            Log::Warning("[Sim] still hidden: the outer capture is silent");
        }
    }
    {
        const Log::Capture echo(Log::Capture::Echo::ToStderr);
        Log::Warning("[Sim] two");
        // Echoing does not replace capturing: the line is kept as well.
        EXPECT_EQ(1u, echo.Lines().size());
    }
    Log::Error("[Sim] three");
    EXPECT_EQ("Info: [Sim] one\nWarning: [Sim] two\nError: [Sim] three\n", redirect.Text());
}

TEST(Log, LinesFromManyThreadsArriveWholeAndInEachThreadsOrder)
{
    // Has to stay below 10, because the check further down reads the thread number from a single
    // character.
    constexpr int Threads = 8;
    constexpr int PerThread = 500;
    const Log::Capture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < PerThread; ++i)
                {
                    Log::Info("[T" + std::to_string(t) + "] " + std::to_string(i));
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    const std::vector<LogLine> lines = capture.Lines();
    ASSERT_EQ(static_cast<std::size_t>(Threads * PerThread), lines.size());
    std::vector<int> next(Threads, 0);
    for (const LogLine& line : lines)
    {
        // In "[T3] 17" the character at index 2 is '3', which gives thread 3.
        const int t = line.Text[2] - '0';
        // Lines of different threads may interleave, but each thread's own numbers must count up
        // from 0 without a gap.
        ASSERT_EQ("[T" + std::to_string(t) + "] " + std::to_string(next[t]), line.Text);
        ++next[t];
    }
}

TEST(Log, LevelNames)
{
    EXPECT_EQ("Info", ToString(LogLevel::Info));
    EXPECT_EQ("Warning", ToString(LogLevel::Warning));
    EXPECT_EQ("Error", ToString(LogLevel::Error));
    // A value without a name is printed as its number.
    EXPECT_EQ("7", ToString(static_cast<LogLevel>(7)));
}
