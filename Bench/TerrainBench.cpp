// Cost of building the layered terrain of the harbour-delta scenario (64 x 40 cells of 500 mm):
// the terrain field, the tile plans of every tile at all three levels of detail, the border plan
// (headlands, ridge and islands beyond the map edge), and the chart height field of the same map.
//
//     build/<dir>/Bench/TerrainBench

#include "Contracts/ScenarioDef.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Terrain/TerrainBorderPlan.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainTiles.h"
#include "../Tests/Support/PackedScenarios.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using namespace Duskvane;
using namespace Duskvane::Presentation;

std::shared_ptr<const ScenarioDef> HarbourDelta()
{
    return Testing::LoadPacked("harbour-delta");
}

void BM_TerrainField(benchmark::State& state)
{
    const auto scenario = HarbourDelta();
    for (auto _ : state)
    {
        TerrainField f = TerrainField::Build(scenario.get());
        benchmark::DoNotOptimize(f.MaxHeight());
    }
}
BENCHMARK(BM_TerrainField)->Unit(benchmark::kMillisecond);

void BM_TilePlans(benchmark::State& state)
{
    const auto scenario = HarbourDelta();
    const TerrainField f = TerrainField::Build(scenario.get());
    int64_t triangles = 0;
    for (auto _ : state)
    {
        for (int32_t tz = 0; tz < TerrainTiles::TileCountZ(f); ++tz)
            for (int32_t tx = 0; tx < TerrainTiles::TileCountX(f); ++tx)
                for (int32_t lod = 0; lod < TerrainTiles::LodCount; ++lod)
                {
                    const TerrainTilePlan plan = TerrainTiles::Plan(&f, tx, tz, lod);
                    triangles += plan.TriangleCount();
                }
    }
    benchmark::DoNotOptimize(triangles);
}
BENCHMARK(BM_TilePlans)->Unit(benchmark::kMillisecond);

void BM_BorderPlan(benchmark::State& state)
{
    const auto scenario = HarbourDelta();
    const TerrainField f = TerrainField::Build(scenario.get());
    for (auto _ : state)
    {
        TerrainBorderPlan plan = TerrainBorderPlan::Build(&f);
        benchmark::DoNotOptimize(plan.Features().data());
    }
}
BENCHMARK(BM_BorderPlan)->Unit(benchmark::kMillisecond);

void BM_ChartHeightField(benchmark::State& state)
{
    const auto scenario = HarbourDelta();
    for (auto _ : state)
    {
        ChartHeightField f = ChartHeightField::Build(scenario.get());
        benchmark::DoNotOptimize(f.Heights().data());
    }
}
BENCHMARK(BM_ChartHeightField)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
