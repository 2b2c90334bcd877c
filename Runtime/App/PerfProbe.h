#pragma once
// The debug build's performance probe: gathers frame times, the headset's application CPU and
// GPU times, command latencies and the renderer's and the board's counters, and every 10 s
// writes them as one "[Perf] window=" line labelled with what the game was doing.

#include "Platform/Render/FrameStatRecorder.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"
#include "Session/PerfCounters.h"
#include "Session/PerfWindow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Presentation
{
class BoardPresenter;
}

namespace Duskvane::App
{

class PerfProbe final : public Platform::Component
{
public:
    static constexpr double ReportPeriodSeconds = 10.0;
    static constexpr int32_t FrameCapacity = 4096;
    static constexpr int32_t LatencyCapacity = 512;
    static constexpr int32_t MetaSampleStride = 8;
    static constexpr int32_t RecorderCapacity = 4096;

    // Becomes the live probe; every buffer is allocated here, none in the frame.
    PerfProbe();
    ~PerfProbe() override;

    // --- Shared -------------------------------------------------------------------------------
    // The live probe, or null.
    static PerfProbe* Instance() noexcept { return _instance; }
    // Stage, overlay and view; written by the view-performance update.
    const std::string& Context() const noexcept { return _context; }
    void SetContext(std::string context) { _context = std::move(context); }

    // --- Samples ------------------------------------------------------------------------------
    // One latency sample in seconds; beyond LatencyCapacity in a window only counted as dropped.
    void RecordLatency(float seconds) noexcept;
    // The scene's board presenter whose counters the window adds up; null while none was found.
    Presentation::BoardPresenter* Board() const noexcept { return _board.Get(); }

    // --- What the window holds so far (diagnostics and tests) ---------------------------------
    int32_t FrameCount() const noexcept { return _frameCount; }
    int32_t LatencyCount() const noexcept { return _latencyCount; }
    int32_t LatencyDropped() const noexcept { return _latencyDropped; }
    int32_t AppCpuSamples() const noexcept { return _appCpuN; }
    int32_t AppGpuSamples() const noexcept { return _appGpuN; }
    // Builds the window of the frames stored so far (false with none stored), as the report does.
    bool BuildWindow(PerfWindow& window);

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Report();
    void OpenWindow(double now) noexcept;
    static float NearestRank(const float* sorted, int32_t count, double q) noexcept;

    static inline PerfProbe* _instance = nullptr;

    // The window's samples.
    std::vector<float> _frames;
    std::vector<float> _scratch;
    std::vector<float> _latency;
    int32_t _frameCount = 0;
    int32_t _latencyCount = 0;
    int32_t _latencyDropped = 0;
    double _windowStart = 0.0;
    int32_t _frameIndex = 0;
    double _appCpuSum = 0.0;
    double _appGpuSum = 0.0;
    int32_t _appCpuN = 0;
    int32_t _appGpuN = 0;
    bool _firstWindow = true;

    // The renderer's five frame statistics, recording while enabled.
    std::array<std::unique_ptr<Platform::FrameStatRecorder>, 5> _recorders;
    bool _recordersStarted = false;

    // Found at start, and looked for again at a report while absent.
    Platform::SceneRef<Presentation::BoardPresenter> _board;
    PerfCounters _counters;
    std::string _context;
};

} // namespace Duskvane::App
