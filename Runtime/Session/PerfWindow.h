#pragma once
// What the performance probe measured over one report window: frame times against the
// display's frame budget, the headset runtime's application CPU and GPU times, memory, garbage
// collections, command latency and what the game was doing.

#include <cstdint>
#include <optional>
#include <string>

namespace Duskvane
{

struct PerfWindow
{
    // The first window of the run.
    bool First = false;
    int32_t Frames = 0;
    float RefreshHz = 0.0f;
    float BudgetSeconds = 0.0f;
    // Frame-time percentiles and maximum, seconds.
    float P50 = 0.0f;
    float P95 = 0.0f;
    float P99 = 0.0f;
    float Max = 0.0f;
    // Frames over 1.2 times and over 2 times the budget.
    int32_t Over12 = 0;
    int32_t Over2 = 0;
    // Sums of application CPU and GPU milliseconds and the number of values in each.
    double AppCpuMsSum = 0.0;
    double AppGpuMsSum = 0.0;
    int32_t AppCpuSamples = 0;
    int32_t AppGpuSamples = 0;
    // Managed heap in use and total memory allocated, bytes.
    int64_t MonoBytes = 0;
    int64_t AllocatedBytes = 0;
    // Youngest-generation garbage collections counted since start.
    int32_t Gc0 = 0;
    // Command latencies measured, their percentiles and maximum in seconds, and those not
    // recorded because the probe's buffer was full.
    int32_t LatencyCount = 0;
    float LatencyP50 = 0.0f;
    float LatencyP95 = 0.0f;
    float LatencyMax = 0.0f;
    int32_t LatencyDropped = 0;
    // Stage, overlay and view; may be absent.
    std::optional<std::string> Context;
};

} // namespace Duskvane
