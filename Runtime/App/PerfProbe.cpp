/*
 * Collects timing samples frame by frame into fixed buffers and logs a summary of them once per
 * report period. Update stores the frame time, samples the headset and the board, and, when the
 * period is over, calls Report, clears the counters and opens the next window. Report has
 * BuildWindow compute the percentiles, then drains the frame recorders into the counters and logs
 * both. The order matters: Report reads what the clearing and OpenWindow wipe.
 */
#include "App/PerfProbe.h"

#include "Platform/Scene/Scene.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "Presentation/BoardPresenter.h"
#include "Session/PerfLine.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::App
{

namespace
{

// Report pairs these with its counters by index, so the order here and in its stats array must
// stay the same.
constexpr std::array<Platform::FrameStat, 5> RecordedStats{
    Platform::FrameStat::DrawCalls, Platform::FrameStat::Triangles, Platform::FrameStat::Vertices,
    Platform::FrameStat::SetPassCalls, Platform::FrameStat::Batches};

} // namespace

PerfProbe::PerfProbe()
    : _frames(FrameCapacity, 0.0f), _scratch(FrameCapacity, 0.0f), _latency(LatencyCapacity, 0.0f)
{
    _instance = this;
    _context.reserve(64);
    OpenWindow(Platform::Time::UnscaledTimeAsDouble());
}

PerfProbe::~PerfProbe()
{
    // A later probe may have taken over the shared pointer; an older one going away must not clear
    // it. OnDestroy keeps the same rule.
    if (_instance == this)
    {
        _instance = nullptr;
    }
}

void PerfProbe::RecordLatency(float seconds) noexcept
{
    if (_latencyCount >= LatencyCapacity)
    {
        ++_latencyDropped;
        return;
    }
    _latency[static_cast<std::size_t>(_latencyCount++)] = seconds;
}

void PerfProbe::OnEnable()
{
    for (std::size_t i = 0; i < RecordedStats.size(); ++i)
    {
        _recorders[i] = std::make_unique<Platform::FrameStatRecorder>(RecordedStats[i], RecorderCapacity);
    }
    _recordersStarted = true;
}

void PerfProbe::OnDisable()
{
    for (auto& recorder : _recorders)
    {
        recorder.reset();
    }
    _recordersStarted = false;
}

void PerfProbe::OnDestroy()
{
    if (_instance == this)
    {
        _instance = nullptr;
    }
}

void PerfProbe::Start()
{
    _board = GetScene().FindFirst<Presentation::BoardPresenter>(true);
}

void PerfProbe::Update()
{
    // A full buffer ignores further frames until the next window. At 72 Hz ten seconds bring about
    // 720 frames, far below the 4096 slots.
    if (_frameCount < FrameCapacity)
    {
        _frames[static_cast<std::size_t>(_frameCount++)] = Platform::Time::UnscaledDeltaTime();
    }
    // True on frames 7, 15, 23 and so on. The index runs on across windows, so a new window does
    // not restart the stride.
    if (_frameIndex % MetaSampleStride == MetaSampleStride - 1)
    {
        if (const Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current())
        {
            if (const auto cpu = headset->ApplicationCpuTimeMs())
            {
                _appCpuSum += *cpu;
                ++_appCpuN;
            }
            if (const auto gpu = headset->ApplicationGpuTimeMs())
            {
                _appGpuSum += *gpu;
                ++_appGpuN;
            }
        }
    }
    ++_frameIndex;
    if (const Presentation::BoardPresenter* board = _board.Get())
    {
        _counters.Pieces.Add(board->PerfPiecesDrawn());
        _counters.PiecesLod1.Add(board->PerfPiecesOnLod1());
        _counters.FxVertices.Add(board->PerfFxVertices());
    }
    const double now = Platform::Time::UnscaledTimeAsDouble();
    if (now - _windowStart >= ReportPeriodSeconds)
    {
        Report();
        _counters.Clear();
        if (_board.Get() == nullptr)
        {
            _board = GetScene().FindFirst<Presentation::BoardPresenter>(true);
        }
        OpenWindow(now);
        _firstWindow = false;
    }
}

void PerfProbe::OpenWindow(double now) noexcept
{
    _windowStart = now;
    _frameCount = 0;
    _latencyCount = 0;
    _latencyDropped = 0;
    _appCpuSum = 0.0;
    _appGpuSum = 0.0;
    _appCpuN = 0;
    _appGpuN = 0;
}

float PerfProbe::NearestRank(const float* sorted, int32_t count, double q) noexcept
{
    if (count <= 0)
    {
        return std::nanf("");
    }
    // Ten values with q = 0.95 give ceil(9.5) - 1 = 9, the last one; with q = 0.50 they give index
    // 4. The clamp keeps q = 0 from reaching index -1.
    auto rank = static_cast<int64_t>(std::ceil(static_cast<double>(count) * q)) - 1;
    rank = std::clamp<int64_t>(rank, 0, count - 1);
    return sorted[rank];
}

bool PerfProbe::BuildWindow(PerfWindow& window)
{
    if (_frameCount <= 0)
    {
        return false;
    }
    float rate = 0.0f;
    if (Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current())
    {
        if (Platform::HeadsetDisplay* display = headset->Display())
        {
            float hz = 0.0f;
            if (display->TryGetDisplayFrequency(hz))
            {
                rate = hz;
            }
        }
        // Written as a negation so that a NaN rate is replaced too, first by the screen's rate and
        // then by 72.
        if (!(rate > 1.0f))
        {
            rate = static_cast<float>(headset->ScreenRefreshRate().Value());
        }
    }
    if (!(rate > 1.0f))
    {
        rate = 72.0f;
    }
    const float budget = 1.0f / rate;

    // Sorting a copy leaves _frames in order of arrival, and later frames can still be appended.
    std::copy_n(_frames.begin(), _frameCount, _scratch.begin());
    std::sort(_scratch.begin(), _scratch.begin() + _frameCount);
    int32_t over12 = 0;
    int32_t over2 = 0;
    for (int32_t i = 0; i < _frameCount; ++i)
    {
        const float frame = _scratch[static_cast<std::size_t>(i)];
        // At 72 Hz the budget is 13.9 ms, so the limits are about 16.7 and 27.8 ms. A frame of 30
        // ms counts in both.
        over12 += frame > 1.2f * budget ? 1 : 0;
        over2 += frame > 2.0f * budget ? 1 : 0;
    }
    window = PerfWindow{};
    window.First = _firstWindow;
    window.Frames = _frameCount;
    window.RefreshHz = rate;
    window.BudgetSeconds = budget;
    window.P50 = NearestRank(_scratch.data(), _frameCount, 0.50);
    window.P95 = NearestRank(_scratch.data(), _frameCount, 0.95);
    window.P99 = NearestRank(_scratch.data(), _frameCount, 0.99);
    window.Max = _scratch[static_cast<std::size_t>(_frameCount - 1)];
    window.Over12 = over12;
    window.Over2 = over2;
    window.AppCpuMsSum = _appCpuSum;
    window.AppGpuMsSum = _appGpuSum;
    window.AppCpuSamples = _appCpuN;
    window.AppGpuSamples = _appGpuN;
    // No managed heap and no collector here: both stay 0.
    window.LatencyCount = _latencyCount;
    if (_latencyCount > 0)
    {
        // Sorted in place, since nothing here needs the order of arrival; a sample recorded later
        // goes behind the sorted ones and is sorted in by the next build.
        std::sort(_latency.begin(), _latency.begin() + _latencyCount);
        window.LatencyP50 = NearestRank(_latency.data(), _latencyCount, 0.50);
        window.LatencyP95 = NearestRank(_latency.data(), _latencyCount, 0.95);
        window.LatencyMax = _latency[static_cast<std::size_t>(_latencyCount - 1)];
    }
    window.LatencyDropped = _latencyDropped;
    window.Context = _context;
    return true;
}

void PerfProbe::Report()
{
    PerfWindow window;
    if (!BuildWindow(window))
    {
        return;
    }
    PerfStat* const stats[5] = {&_counters.Draws, &_counters.Triangles, &_counters.Vertices,
                                &_counters.SetPass, &_counters.Batches};
    for (std::size_t i = 0; i < _recorders.size(); ++i)
    {
        Platform::FrameStatRecorder* recorder = _recorders[i].get();
        if (recorder == nullptr || !recorder->Valid())
        {
            continue;
        }
        for (int32_t s = 0; s < recorder->SampleCount(); ++s)
        {
            stats[i]->Add(recorder->Sample(s));
        }
        recorder->Reset();
    }
    Platform::Log::Info(PerfLine::Format(window, _counters));
}

} // namespace Duskvane::App
