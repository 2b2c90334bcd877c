#pragma once
// Formats one performance report window and its render counters as the single "[Perf] window="
// log line. Numbers are culture-invariant: plain decimal integers, fixed-point fractions with a
// "." point.

#include "Session/PerfCounters.h"
#include "Session/PerfStat.h"
#include "Session/PerfWindow.h"

#include <string>
#include <string_view>

namespace Duskvane
{

class PerfLine
{
public:
    PerfLine() = delete;

    static constexpr std::string_view Tag = "[Perf]";
    // The names of the platform's frame statistics the probe records: draw calls, triangles,
    // vertices, set-pass calls and batches (the platform's own names for them).
    static constexpr std::string_view DrawCallsCounter = "DrawCalls";
    static constexpr std::string_view TrianglesCounter = "Triangles";
    static constexpr std::string_view VerticesCounter = "Vertices";
    static constexpr std::string_view SetPassCallsCounter = "SetPassCalls";
    static constexpr std::string_view BatchesCounter = "Batches";

    // The whole line; neither argument is changed.
    static std::string Format(const PerfWindow& window, const PerfCounters& counters);
    // The counter tail: Field of each of the eight counters in order.
    static std::string Counters(const PerfCounters& counters);
    // " " + key + "=" + rounded mean + "/" + maximum; empty for a statistic without samples.
    static std::string Field(std::string_view key, const PerfStat& stat);
};

} // namespace Duskvane
