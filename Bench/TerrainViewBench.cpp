// Cost of the layered terrain's scene objects for the harbour-delta scenario:
// - TerrainView::Build from the scenario (terrain field, every tile at three levels of detail with
//   its water sheet, the bridges and the border scenery, with the view's own materials);
// - one UpdateLods pass in the dive view, once with the eye still (the steady frame) and once
//   with the eye jumping between two places so that tiles and border chunks switch every pass.
//
//     build/<dir>/Bench/TerrainViewBench
//
// Resources (scenario, shaders, textures) come from DUSKVANE_RESOURCES when it is set, otherwise
// from the first "Resources" folder found walking up from the program's own folder.

#include "BenchResources.h"
#include "Contracts/ScenarioDef.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Terrain/TerrainView.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using namespace Duskvane;
using Platform::Vector3;
using Presentation::TerrainView;

constexpr float K = 0.025f;

std::shared_ptr<const ScenarioDef> Setup()
{
    const std::filesystem::path root = Bench::ResourcesRoot();
    Platform::Resources::SetDefaultRoot(root);
    Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(root));
    const auto text = Platform::Resources::Default()->LoadText("Scenarios/harbour-delta");
    if (text == nullptr)
        throw std::runtime_error("no Scenarios/harbour-delta");
    return ScenarioLoader::LoadOrThrow(text->Text());
}

void BM_TerrainViewBuild(benchmark::State& state)
{
    const auto scenario = Setup();
    Platform::Scene scene;
    TerrainView* view = scene.CreateNode("Terrain")->AddComponent<TerrainView>();
    for (auto _ : state)
    {
        view->Build(scenario.get(), K, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(view->TileCount());
    }
}
BENCHMARK(BM_TerrainViewBuild)->Unit(benchmark::kMillisecond);

void UpdateLods(benchmark::State& state, bool moving)
{
    const auto scenario = Setup();
    Platform::Scene scene;
    TerrainView* view = scene.CreateNode("Terrain")->AddComponent<TerrainView>();
    view->Build(scenario.get(), K, nullptr, nullptr, nullptr);
    view->SetDive(1.0f);
    const Vector3 near{0.2f, 0.05f, 0.2f};
    const Vector3 far{6.0f, 0.05f, 6.0f};
    bool at = false;
    for (auto _ : state)
    {
        at = moving && !at;
        view->UpdateLods(at ? far : near);
        benchmark::DoNotOptimize(view->Lod(0));
    }
}

void BM_TerrainViewUpdateLodsSteady(benchmark::State& state)
{
    UpdateLods(state, false);
}
BENCHMARK(BM_TerrainViewUpdateLodsSteady);

void BM_TerrainViewUpdateLodsSwitching(benchmark::State& state)
{
    UpdateLods(state, true);
}
BENCHMARK(BM_TerrainViewUpdateLodsSwitching);

} // namespace

BENCHMARK_MAIN();
