// Cost of the chart look: painting a 2048 x 2048 chart on one thread and on the worker pool (a
// square synthetic map, so the height is the width), and LoadOrGenerate of the largest packed map
// (harbour-delta, 64 x 40 cells: field, 2048-wide chart, relief and sea meshes).
//
//     build/<dir>/Bench/ChartBench

#include "../Tests/Support/PackedScenarios.h"
#include "Contracts/ScenarioDef.h"
#include "Platform/Services/Log.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartPainter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using namespace Duskvane;
using namespace Duskvane::Presentation;

// A square harbour-delta: the packed map's first 40 columns.
ChartHeightField SquareField()
{
    const auto s = Testing::LoadPacked("harbour-delta");
    std::vector<TerrainKind> terrain;
    for (int32_t z = 0; z < s->GridDepth; ++z)
        for (int32_t x = 0; x < s->GridDepth; ++x)
            terrain.push_back(s->Terrain[static_cast<size_t>(x + z * s->GridWidth)]);
    return ChartHeightField::Build(terrain, s->GridDepth, s->GridDepth, s->CellMm,
                                   &ChartAssets::FieldSettings());
}

void BM_PaintChart(benchmark::State& state)
{
    const ChartHeightField field = SquareField();
    const bool parallel = state.range(0) != 0;
    for (auto _ : state)
    {
        std::vector<uint8_t> pixels = ChartPainter::Paint(&field, 2048, 2048, parallel);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PaintChart)->Arg(0)->Arg(1)->ArgName("parallel")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadOrGenerateLargestMap(benchmark::State& state)
{
    const auto scenario = Testing::LoadPacked("harbour-delta");
    Platform::Log::Capture quiet;
    for (auto _ : state)
    {
        std::unique_ptr<ChartSet> set = ChartAssets::LoadOrGenerate(scenario.get(), 0.025);
        benchmark::DoNotOptimize(set->Relief());
        set->Release();
    }
}
BENCHMARK(BM_LoadOrGenerateLargestMap)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
