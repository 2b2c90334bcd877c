/*
 * Runs frames of chosen length through a bare scene and checks what the probe stores, counts and
 * logs, then repeats the report check in a whole game. Frame times and latencies gather in a
 * window, which is read directly with BuildWindow or closed by the ten second report. The clock
 * and application state are global, so the fixture resets them around each test.
 */
#include "App/PerfProbe.h"
#include "PlacedMatch.h"

#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "Presentation/BoardPresenter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using App::PerfProbe;

// The headset is declared before the scene and so outlives it. The CPU time is set and the GPU
// time left absent, to tell a sampled metric from a missing one.
class PerfProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Time::Reset();
        Platform::Application::Reset();
        _headset.SetApplicationCpuTimeMs(4.0f);
        _headset.SetApplicationGpuTimeMs(std::nullopt);
        _probe = _scene.CreateNode("Probe")->AddComponent<PerfProbe>();
    }
    void TearDown() override
    {
        _scene.Unload();
        Platform::Time::Reset();
    }

    Platform::HeadsetRuntime _headset;
    Platform::Scene _scene;
    // Borrowed from the scene; not used after Unload.
    PerfProbe* _probe = nullptr;
};

TEST_F(PerfProbeTest, HeadsetTimesAreSampledEveryEighthFrame)
{
    EXPECT_EQ(_probe, PerfProbe::Instance());
    for (int i = 0; i < 7; ++i)
    {
        _scene.RunFrame(0.01f);
    }
    EXPECT_EQ(7, _probe->FrameCount());
    EXPECT_EQ(0, _probe->AppCpuSamples()) << "a window of fewer than 8 frames has none";
    // The eighth frame takes the first sample.
    _scene.RunFrame(0.01f);
    EXPECT_EQ(1, _probe->AppCpuSamples());
    EXPECT_EQ(0, _probe->AppGpuSamples()) << "an absent metric is not counted";
}

TEST_F(PerfProbeTest, TheWindowsPercentilesAndBudgetCounts)
{
    // 96 frames at the 72 Hz budget, three slow ones and one very slow one.
    for (int i = 0; i < 96; ++i)
    {
        _scene.RunFrame(1.0f / 72.0f);
    }
    for (int i = 0; i < 3; ++i)
    {
        _scene.RunFrame(0.02f);
    }
    _scene.RunFrame(0.05f);
    for (int i = 0; i < 600; ++i)
    {
        // Values repeat from 0 to 0.099, so the maximum is stored long before the 512 places fill.
        _probe->RecordLatency(static_cast<float>(i % 100) / 1000.0f);
    }
    EXPECT_EQ(512, _probe->LatencyCount());
    EXPECT_EQ(88, _probe->LatencyDropped()) << "the excess is counted, not stored";

    PerfWindow window;
    // These frames last about 1.44 s, so no report has emptied the window yet.
    ASSERT_TRUE(_probe->BuildWindow(window));
    EXPECT_TRUE(window.First);
    EXPECT_EQ(100, window.Frames);
    EXPECT_FLOAT_EQ(72.0f, window.RefreshHz);
    // The budget is 13.9 ms: 0.02 s is 1.44 budgets and 0.05 s is 3.6, so only the last also
    // counts in Over2.
    EXPECT_EQ(4, window.Over12);
    EXPECT_EQ(1, window.Over2);
    EXPECT_FLOAT_EQ(1.0f / 72.0f, window.P50);
    EXPECT_FLOAT_EQ(0.02f, window.P99);
    EXPECT_FLOAT_EQ(0.05f, window.Max);
    EXPECT_FLOAT_EQ(0.099f, window.LatencyMax);
    EXPECT_EQ(88, window.LatencyDropped);
}

TEST_F(PerfProbeTest, ReportsOnceEveryTenSecondsAndStopsStoringAtCapacity)
{
    Platform::Log::Capture log;
    for (int i = 0; i < PerfProbe::FrameCapacity + 10; ++i)
    {
        _scene.RunFrame(0.001f);
    }
    EXPECT_EQ(PerfProbe::FrameCapacity, _probe->FrameCount()) << "no more deltas stored, the window runs on";
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Info).empty());
    while (Platform::Time::UnscaledTimeAsDouble() < 10.0)
    {
        _scene.RunFrame(0.5f);
    }
    // One more frame lets the probe run with the clock already at ten seconds.
    _scene.RunFrame(0.5f);
    const auto lines = log.Texts(Platform::LogLevel::Info);
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(lines[0].starts_with("[Perf] window=")) << lines[0];
    EXPECT_LT(_probe->FrameCount(), 3) << "a new window opened";
}

// In the game the probe finds the board presenter and its report carries the board's counters.
TEST(PerfProbeGame, TheReportCarriesTheBoardPresentersCounters)
{
    Platform::Log::Capture log;
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::PerfProbe* probe = match.Game().Perf();
    ASSERT_NE(nullptr, probe) << "the test game is a debug build";
    EXPECT_EQ(match.Game().Presenter(), probe->Board());
    // Just over one window, so a report is due.
    match.Host().RunFor(10.5);
    std::string report;
    for (const std::string& line : log.Texts(Platform::LogLevel::Info))
    {
        // Keeps the latest report line.
        report = line.starts_with("[Perf] window=") ? line : report;
    }
    ASSERT_FALSE(report.empty());
    const std::size_t at = report.find(" pieces=");
    ASSERT_NE(std::string::npos, at) << report;
    // " pieces=" has 8 characters, so the number starts at at + 8, and stoi stops at its end.
    EXPECT_GT(std::stoi(report.substr(at + 8)), 0) << report;
    EXPECT_NE(std::string::npos, report.find(" piecesLod1=")) << report;
    EXPECT_NE(std::string::npos, report.find(" fxVerts=")) << report;
}

} // namespace
} // namespace Duskvane::Tests
