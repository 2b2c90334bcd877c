#pragma once
// The debug build's performance probe: gathers frame times, the headset's application CPU and
// GPU times, command latencies and the renderer's and the board's counters, and every 10 s
// writes them as one "[Perf] window=" line labelled with what the game was doing.

#include "Platform/Render/FrameStatRecorder.h"
#include "Platform/Scene/Component.h"
#include "Session/PerfCounters.h"
#include "Session/PerfWindow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::App
{

// What the board presenter counted in one frame (pieces drawn, pieces drawn at the second level
// of detail, effect vertices).
struct BoardFrameCounters
{
    int64_t Pieces = 0;
    int64_t PiecesLod1 = 0;
    int64_t FxVertices = 0;
};

class PerfProbe final : public Platform::Component
{
public:
    static constexpr double ReportPeriodSeconds = 10.0;
    static constexpr int32_t FrameCapacity = 4096;
    static constexpr int32_t LatencyCapacity = 512;
    static constexpr int32_t MetaSampleStride = 8;
    static constexpr int32_t RecorderCapacity = 4096;

    // Awaits the board presenter: answers this frame's board counters, or false while no board
    // presenter exists (the board's three counters then stay empty).
    using BoardCounterSource = std::function<bool(BoardFrameCounters&)>;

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
    void SetBoardCounterSource(BoardCounterSource source) { _board = std::move(source); }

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

    BoardCounterSource _board;
    PerfCounters _counters;
    std::string _context;
};

} // namespace Duskvane::App
