// Cost of the view maths that runs per touch and per frame. On the largest packed map
// (harbour-delta, 32 x 20 logical metres) seen in SCREEN through a 0.6 x 0.4 m window: one
// table-to-map conversion of the SCREEN projection (the view-ray march over the terrain) per
// touch, at the default zoom and zoomed out to show the whole map; and the view culling of 500
// model boxes spread over the map against the window.
//
//     build/<dir>/Bench/ViewBench

#include "../Tests/Support/PackedScenarios.h"
#include "../Tests/Support/ScenarioHeightField.h"
#include "BenchResources.h"
#include "Interaction/Command/ViewProjections.h"
#include "View/MapViewport.h"
#include "View/ScreenFlatten.h"
#include "View/ViewCulling.h"
#include "View/ViewFrame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::View;

struct Scene
{
    std::shared_ptr<const ScenarioDef> Scenario =
        Testing::LoadPacked(Bench::ResourcesRoot().string(), "harbour-delta");
    Testing::ScenarioHeightField Field{*Scenario};
    std::shared_ptr<BoardLayout> Layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    std::shared_ptr<const BoardMapping> Mapping =
        std::make_shared<const BoardMapping>(Layout, Scenario->WidthMm(), Scenario->DepthMm());

    ViewFrame FrameAt(double zeta) const
    {
        MapViewport viewport(Field.WidthM(), Field.DepthM(), 0.6, 0.4, zeta);
        return ViewFrame::FromViewport(&viewport, 0.0, ViewFrame::GroundedYOffset(zeta, Field.MinHeight()), &Field,
                                       0.3, 0.002);
    }
};

const Scene& SharedScene()
{
    static const Scene scene;
    return scene;
}

// Touches on a grid over the whole board, taken in turn.
void BM_ScreenTryTableToSim(benchmark::State& state)
{
    const Scene& scene = SharedScene();
    ViewProjections views(scene.Mapping, &scene.Field, 0.25);
    views.SetFrame(scene.FrameAt(static_cast<double>(state.range(0)) / 100.0));
    std::vector<TablePoint> touches;
    for (int i = 0; i < 32; ++i)
    {
        for (int j = 0; j < 16; ++j)
        {
            touches.emplace_back(0.05 + 0.6 * (i + 0.5) / 32.0, 0.09 + 0.4 * (j + 0.5) / 16.0);
        }
    }
    const IViewProjection& screen = views.ForLambda(0.0);
    size_t next = 0;
    for (auto _ : state)
    {
        LogicalPoint point;
        benchmark::DoNotOptimize(screen.TryTableToSim(touches[next], point));
        benchmark::DoNotOptimize(point);
        next = (next + 1) % touches.size();
    }
}
BENCHMARK(BM_ScreenTryTableToSim)->Arg(144)->Arg(50);

// 500 boxes of a piece's size spread over the map, some inside, some on the edge, most outside.
void BM_ViewCulling500(benchmark::State& state)
{
    const Scene& scene = SharedScene();
    const ViewFrame frame = scene.FrameAt(1.44);
    const ViewMat4 flatten = ScreenFlatten::ToMatrix(frame);
    struct Box
    {
        double MinX, MinY, MinZ, MaxX, MaxY, MaxZ;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 500; ++i)
    {
        const double x = 0.025 * scene.Field.WidthM() * ((i * 37) % 500) / 500.0;
        const double z = 0.025 * scene.Field.DepthM() * ((i * 91) % 500) / 500.0;
        boxes.push_back({x, 0.0, z, x + 0.01, 0.012, z + 0.01});
    }
    bool clipOn = true;
    double growth = 1.0;
    ViewCulling::ClipState(frame, clipOn, growth);
    for (auto _ : state)
    {
        int inside = 0;
        for (const Box& b : boxes)
        {
            inside += ViewCulling::ClassifyModelBox(frame, flatten, b.MinX, b.MinY, b.MinZ, b.MaxX, b.MaxY, b.MaxZ,
                                                    clipOn, growth) == ViewCullState::Inside;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ViewCulling500);

} // namespace

BENCHMARK_MAIN();
