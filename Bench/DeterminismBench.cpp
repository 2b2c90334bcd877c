// Throughput of the battle's determinism kit: the state hasher over a digest-sized stream, the
// random generator's draws, and the integer maths the movement and combat phases call per unit.

#include "Simulation/Determinism/DeterministicRng.h"
#include "Simulation/Determinism/IntMath.h"
#include "Simulation/Determinism/StateHasher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using Duskvane::DeterministicRng;
using Duskvane::IntMath;
using Duskvane::StateHasher;

// Inputs drawn once, so the measured loops do only the work under test.
std::vector<int64_t> MakeCoordinates(std::size_t count)
{
    // The fixed seed gives the same coordinates on each run, so timings of two builds compare the
    // same work.
    DeterministicRng rng(12345);
    std::vector<int64_t> values(count);
    for (int64_t& v : values)
    {
        // The range spans zero, so the length and angle benchmarks meet negative as well as
        // positive inputs.
        v = rng.Range(-300000, 300000);
    }
    return values;
}

// --- State hasher -----------------------------------------------------------------------------

// One entity's worth of the state digest: 40 ints, a handful of bytes and bools, one ulong.
void BM_StateHasherEntityRecord(benchmark::State& state)
{
    const auto entities = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        // A fresh hasher per iteration keeps each digest independent of the one before, so each
        // pass hashes the same stream.
        StateHasher h = StateHasher::Create();
        for (int32_t id = 0; id < entities; ++id)
        {
            for (int32_t field = 0; field < 40; ++field)
            {
                // The stride of 64 exceeds the 40 fields, so no two records feed the same int:
                // entity 0 ends at 39 and entity 1 starts at 64.
                h.AddInt(id * 64 + field);
            }
            h.AddByte(static_cast<uint8_t>(id));
            h.AddByte(3);
            h.AddBool((id & 1) != 0);
            h.AddBool(false);
            // Unsigned multiplication wraps modulo 2^64, so large ids are well defined here; id 0
            // feeds 0.
            h.AddULong(0x9E3779B97F4A7C15ull * static_cast<uint64_t>(id));
        }
        benchmark::DoNotOptimize(h.Value);
    }
    // 40 * 4 + 2 + 2 + 8 bytes per entity.
    state.SetBytesProcessed(state.iterations() * entities * 172);
}
// The argument is the entity count: 60 entities hash 10320 bytes per iteration, 200 hash 34400.
BENCHMARK(BM_StateHasherEntityRecord)->Arg(60)->Arg(200);

void BM_StateHasherAsciiString(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(StateHasher::HashString("ai-v3o-1234"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StateHasherAsciiString);

void BM_StateHasherNonAsciiString(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The escapes spell a two-byte and a four-byte UTF-8 sequence. The hyphen after them also
        // ends the last hex escape, which would otherwise take in the digits.
        benchmark::DoNotOptimize(StateHasher::HashString("p-\xC3\xA9\xF0\x9F\x98\x80-12"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StateHasherNonAsciiString);

// --- Random generator ---------------------------------------------------------------------------

void BM_RngNextULong(benchmark::State& state)
{
    // Created outside the loop, so the state carries over from draw to draw and seeding is not
    // timed.
    DeterministicRng rng(7);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(rng.NextULong());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RngNextULong);

// The Barrage's two draws per shell.
void BM_RngBarrageShellDraws(benchmark::State& state)
{
    DeterministicRng rng(7);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(rng.NextInt(6283));
        benchmark::DoNotOptimize(rng.NextInt(9000001));
    }
    // Two items per iteration, so the reported rate is draws per second, not shells.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RngBarrageShellDraws);

void BM_RngRange(benchmark::State& state)
{
    DeterministicRng rng(7);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(rng.Range(-1000, 1000));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RngRange);

// --- Integer maths ----------------------------------------------------------------------------

void BM_IntMathLengthCeiling(benchmark::State& state)
{
    const std::vector<int64_t> values = MakeCoordinates(1024);
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(IntMath::LengthCeiling(values[i], values[i + 1]));
        // The mask works because 1024 is a power of two: 1022 + 2 wraps to 0. As i stays even, i +
        // 1 is at most 1023. Another count needs another mask.
        i = (i + 2) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntMathLengthCeiling);

void BM_IntMathAtan2(benchmark::State& state)
{
    const std::vector<int64_t> values = MakeCoordinates(1024);
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(IntMath::Atan2MilliRad(values[i], values[i + 1]));
        i = (i + 2) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntMathAtan2);

void BM_IntMathCosSin(benchmark::State& state)
{
    int32_t angle = -7000;
    for (auto _ : state)
    {
        int32_t cos = 0;
        int32_t sin = 0;
        IntMath::CosSinMicro(angle, cos, sin);
        benchmark::DoNotOptimize(cos);
        benchmark::DoNotOptimize(sin);
        // Steps of 13 climb from -7000 through 6988 to 7001, which fails the test and restarts the
        // sweep, so 1078 angles of both signs are visited.
        angle = angle < 7000 ? angle + 13 : -7000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntMathCosSin);

} // namespace

BENCHMARK_MAIN();
