/*
 * Builds the report line by appending key=value pairs in a fixed order, with nothing kept between
 * calls. Format writes the window's own figures, then appends Counters, which joins the output of
 * Field for each statistic. Groups without samples are left out rather than written as zero, so a
 * reader of the log must not count on every key being there.
 */
#include "Session/PerfLine.h"

#include "Contracts/Text.h"

namespace Duskvane
{

namespace
{

constexpr float MsPerSecond = 1000.0f;
constexpr float BytesPerMb = 1048576.0f;

// Seconds as milliseconds: the product is taken in single precision, as the probe measures.
std::string Ms(float seconds, int decimals)
{
    // A budget of 0.0125 seconds, for example, is written as 12.50 with two decimals.
    const float ms = seconds * MsPerSecond;
    return Fixed(static_cast<double>(ms), decimals);
}

// Bytes as megabytes with one decimal, divided in single precision.
std::string Mb(int64_t bytes)
{
    // 1572864 bytes divided by 1048576 gives "1.5".
    const float mb = static_cast<float>(bytes) / BytesPerMb;
    return Fixed(static_cast<double>(mb), 1);
}

} // namespace

std::string PerfLine::Format(const PerfWindow& window, const PerfCounters& counters)
{
    std::string line;
    line.reserve(320);
    line += Tag;
    line += " window=";
    line += window.First ? "first" : "steady";
    line += " frames=";
    line += IntegerText(window.Frames);
    line += " refreshHz=";
    line += Fixed(static_cast<double>(window.RefreshHz), 0);
    line += " budgetMs=";
    line += Ms(window.BudgetSeconds, 2);
    line += " p50Ms=";
    line += Ms(window.P50, 2);
    line += " p95Ms=";
    line += Ms(window.P95, 2);
    line += " p99Ms=";
    line += Ms(window.P99, 2);
    line += " maxMs=";
    line += Ms(window.Max, 2);
    line += " over1.2x=";
    line += IntegerText(window.Over12);
    line += " over2x=";
    line += IntegerText(window.Over2);
    // The test also guards the division: a sum of 45 over 10 samples gives 4.50, and without
    // samples the key is missing.
    if (window.AppCpuSamples > 0)
    {
        line += " appCpuMs=";
        line += Fixed(window.AppCpuMsSum / static_cast<double>(window.AppCpuSamples), 2);
    }
    if (window.AppGpuSamples > 0)
    {
        line += " appGpuMs=";
        line += Fixed(window.AppGpuMsSum / static_cast<double>(window.AppGpuSamples), 2);
    }
    line += " monoMB=";
    line += Mb(window.MonoBytes);
    line += " allocMB=";
    line += Mb(window.AllocatedBytes);
    line += " gc0=";
    line += IntegerText(window.Gc0);
    // The keys p50Ms, p95Ms and maxMs return after this marker with latency values, so position
    // tells them apart from the frame times.
    line += " lat n=";
    if (window.LatencyCount <= 0)
    {
        line += '0';
    }
    else
    {
        line += IntegerText(window.LatencyCount);
        line += " p50Ms=";
        line += Ms(window.LatencyP50, 1);
        line += " p95Ms=";
        line += Ms(window.LatencyP95, 1);
        line += " maxMs=";
        line += Ms(window.LatencyMax, 1);
        if (window.LatencyDropped > 0)
        {
            line += " dropped=";
            line += IntegerText(window.LatencyDropped);
        }
    }
    // The context is written as it stands, without quotes or escapes.
    if (window.Context.has_value() && !window.Context->empty())
    {
        line += " ctx=";
        line += *window.Context;
    }
    // No separator is needed, as each non-empty field starts with its own blank.
    line += Counters(counters);
    return line;
}

std::string PerfLine::Counters(const PerfCounters& counters)
{
    std::string tail;
    tail += Field("draws", counters.Draws);
    tail += Field("tris", counters.Triangles);
    tail += Field("verts", counters.Vertices);
    tail += Field("setPass", counters.SetPass);
    tail += Field("batches", counters.Batches);
    tail += Field("pieces", counters.Pieces);
    tail += Field("piecesLod1", counters.PiecesLod1);
    tail += Field("fxVerts", counters.FxVertices);
    return tail;
}

std::string PerfLine::Field(std::string_view key, const PerfStat& stat)
{
    if (!stat.Valid())
    {
        return {};
    }
    std::string field = " ";
    field += key;
    field += '=';
    // Samples 10 and 13 give a mean of (46 + 2) / 4 = 12, so the field reads " draws=12/13".
    field += IntegerText(stat.RoundedMean());
    field += '/';
    field += IntegerText(stat.Max());
    return field;
}

} // namespace Duskvane
