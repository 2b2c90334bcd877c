/*
 * Checks the statistics behind one performance log line and the text of the line itself. Samples
 * go through PerfStat into the counters, a PerfWindow holds the frame, latency and memory figures,
 * and PerfLine::Format joins both into one string. Comparing whole strings fixes field order,
 * rounding and separators; shorter cases then change one value and look for the part that should
 * come or go.
 */
#include "Session/PerfLine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace Duskvane
{
namespace
{

PerfStat StatOf(std::initializer_list<int64_t> samples)
{
    PerfStat stat;
    for (const int64_t sample : samples)
    {
        stat.Add(sample);
    }
    return stat;
}

// --- PerfStat -------------------------------------------------------------------------------

TEST(PerfStat, KeepsCountMaximumAndRoundedMean)
{
    struct Case
    {
        // The list only refers to its elements. They live as long as cases because each Case is
        // built in place; a Case copied out of this scope would dangle.
        std::initializer_list<int64_t> Samples;
        int32_t Count;
        int64_t Max;
        int64_t Mean;
    };
    // The means fit adding one half and cutting toward zero: -5 + 0.5 = -4.5 gives -4, and the
    // mean of -5 and -9 is -7, where -6.5 gives -6.
    const std::array<Case, 7> cases{{
        {{}, 0, 0, 0},
        {{1, 2}, 2, 2, 2},    // 1.5 rounds up
        {{1, 2, 2}, 3, 2, 2}, // 5 / 3
        {{1, 1, 2}, 3, 2, 1}, // 4 / 3 rounds down
        {{7}, 1, 7, 7},
        {{-5}, 1, -5, -4}, // a first sample below 0 is still the maximum
        {{-5, -9}, 2, -5, -6},
    }};
    for (const Case& c : cases)
    {
        const PerfStat stat = StatOf(c.Samples);
        SCOPED_TRACE(testing::Message() << "count " << c.Count << " max " << c.Max);
        EXPECT_EQ(stat.Samples(), c.Count);
        EXPECT_EQ(stat.Valid(), c.Count > 0);
        EXPECT_EQ(stat.Max(), c.Max);
        EXPECT_EQ(stat.RoundedMean(), c.Mean);
    }
}

TEST(PerfStat, ClearStartsOverAndCountersClearAllEight)
{
    PerfStat stat = StatOf({9, 3});
    stat.Clear();
    EXPECT_FALSE(stat.Valid());
    EXPECT_EQ(stat.Max(), 0);
    // A negative sample becomes the maximum after Clear, so the first sample has to be taken as it
    // is; compared with the 0 of an empty stat it would lose.
    stat.Add(-2);
    EXPECT_EQ(stat.Max(), -2);

    PerfCounters counters;
    // A counter left out by Clear would still print its 5. A new counter has to join this list to
    // be covered.
    for (PerfStat* s : {&counters.Draws, &counters.Triangles, &counters.Vertices, &counters.SetPass,
                        &counters.Batches, &counters.Pieces, &counters.PiecesLod1, &counters.FxVertices})
    {
        s->Add(5);
    }
    counters.Clear();
    EXPECT_EQ(PerfLine::Counters(counters), "");
}

// --- The line -------------------------------------------------------------------------------

PerfWindow FullWindow()
{
    PerfWindow w;
    w.First = true;
    w.Frames = 720;
    w.RefreshHz = 72.0f;
    w.BudgetSeconds = 1.0f / 72.0f;
    w.P50 = 0.0125f;
    // 8.5e-5 s is 0.0850000009 ms in single precision (0.0849999997 in double).
    w.P95 = 8.5e-5f;
    // Exactly 0.125 ms in single precision: a midpoint, rounded away from zero.
    w.P99 = 0.000125f;
    w.Max = 0.05f;
    w.Over12 = 3;
    w.Over2 = 1;
    // 90 / 8 gives the 11.25 expected in the line and 10 / 3 the 3.33: each sum is divided by its
    // own sample count.
    w.AppCpuMsSum = 90.0;
    w.AppCpuSamples = 8;
    w.AppGpuMsSum = 10.0;
    w.AppGpuSamples = 3;
    // 19074.1504 MB in single precision (19074.1497 in double).
    w.MonoBytes = 20000695624;
    w.AllocatedBytes = 52428800;
    w.Gc0 = 12;
    w.LatencyCount = 5;
    w.LatencyP50 = 0.04f;
    w.LatencyP95 = 0.0625f;
    w.LatencyMax = 0.1f;
    w.LatencyDropped = 3;
    w.Context = "Match/None/Holo";
    return w;
}

TEST(PerfLine, FormatsEveryField)
{
    PerfCounters counters;
    // The mean 100.5 rounds to 101, so draws prints 101/101, mean before maximum. The lone 0 under
    // PiecesLod1 is a sample and prints 0/0, while counters without samples print nothing.
    counters.Draws = StatOf({100, 101});
    counters.Vertices = StatOf({5000});
    counters.PiecesLod1 = StatOf({0});
    counters.FxVertices = StatOf({7, 8, 9});

    EXPECT_EQ(
        PerfLine::Format(FullWindow(), counters),
        "[Perf] window=first frames=720 refreshHz=72 budgetMs=13.89 p50Ms=12.50 p95Ms=0.09 p99Ms=0.13 "
        "maxMs=50.00 over1.2x=3 over2x=1 appCpuMs=11.25 appGpuMs=3.33 monoMB=19074.2 allocMB=50.0 gc0=12 "
        "lat n=5 p50Ms=40.0 p95Ms=62.5 maxMs=100.0 dropped=3 ctx=Match/None/Holo draws=101/101 "
        "verts=5000/5000 piecesLod1=0/0 fxVerts=8/9");
}

TEST(PerfLine, AQuietWindowEndsWithNoLatencies)
{
    const PerfWindow quiet;
    const std::string line = PerfLine::Format(quiet, PerfCounters{});
    EXPECT_EQ(line,
              "[Perf] window=steady frames=0 refreshHz=0 budgetMs=0.00 p50Ms=0.00 p95Ms=0.00 p99Ms=0.00 "
              "maxMs=0.00 over1.2x=0 over2x=0 monoMB=0.0 allocMB=0.0 gc0=0 lat n=0");
}

TEST(PerfLine, OptionalPartsAppearOnlyWhenThereIsSomethingToSay)
{
    struct Case
    {
        const char* Name;
        void (*Change)(PerfWindow&);
        const char* Contains;
        const char* Lacks;
    };
    // Blanks and neighbouring fields in Contains show that nothing is left between them. With no
    // latencies the dropped count vanishes too, although it stays 3. 72.5 prints 73, so a midpoint
    // goes away from zero; rounding to even would give 72.
    const std::array<Case, 9> cases{{
        {"no CPU samples", [](PerfWindow& w) { w.AppCpuSamples = 0; }, " appGpuMs=3.33", "appCpuMs"},
        {"no GPU samples", [](PerfWindow& w) { w.AppGpuSamples = 0; }, " appCpuMs=11.25", "appGpuMs"},
        {"no dropped latencies", [](PerfWindow& w) { w.LatencyDropped = 0; }, " maxMs=100.0 ctx=", "dropped"},
        {"no latencies at all", [](PerfWindow& w) { w.LatencyCount = 0; }, " gc0=12 lat n=0 ctx=", "dropped"},
        {"a negative latency count", [](PerfWindow& w) { w.LatencyCount = -1; }, " lat n=0 ctx=", "p50Ms=40"},
        {"an empty context", [](PerfWindow& w) { w.Context = ""; }, " dropped=3", "ctx="},
        {"no context", [](PerfWindow& w) { w.Context.reset(); }, " dropped=3", "ctx="},
        {"a refresh rate at a midpoint", [](PerfWindow& w) { w.RefreshHz = 72.5f; }, " refreshHz=73 ",
         "refreshHz=72"},
        {"a later window", [](PerfWindow& w) { w.First = false; }, "[Perf] window=steady frames=720",
         "first"},
    }};
    for (const Case& c : cases)
    {
        PerfWindow window = FullWindow();
        c.Change(window);
        const std::string line = PerfLine::Format(window, PerfCounters{});
        EXPECT_NE(line.find(c.Contains), std::string::npos) << c.Name << ": " << line;
        EXPECT_EQ(line.find(c.Lacks), std::string::npos) << c.Name << ": " << line;
    }
}

TEST(PerfLine, CountersInTheirOrderOnlyWithSamples)
{
    PerfCounters counters;
    // Assigned in another order than printed, so the order comes from PerfLine. Batches average 13
    // / 3 = 4.33 and print 4.
    counters.FxVertices = StatOf({3});
    counters.Draws = StatOf({10, 20});
    counters.Batches = StatOf({4, 4, 5});
    counters.SetPass = StatOf({2});
    counters.Triangles = StatOf({900});
    counters.Pieces = StatOf({30, 31});
    EXPECT_EQ(PerfLine::Counters(counters),
              " draws=15/20 tris=900/900 setPass=2/2 batches=4/5 pieces=31/31 fxVerts=3/3");
    // An empty stat gives no blank either, so fields can be joined without separators.
    EXPECT_EQ(PerfLine::Field("verts", PerfStat{}), "");
    EXPECT_EQ(PerfLine::Field("verts", StatOf({1, 2})), " verts=2/2");
}

TEST(PerfLine, Constants)
{
    EXPECT_EQ(PerfLine::Tag, "[Perf]");
}

} // namespace
} // namespace Duskvane
