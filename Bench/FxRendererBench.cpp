// Cost of one frame of the effect renderer at its full budgets: Begin, every quad of the three
// sprite batches (432 clip, 96 additive, 16 multiply billboards) and every instance of the
// eleven groups (12 fireballs, 16 missiles, 28 shells, 8 x 120 debris chunks), then Submit. The
// headless form measures the bookkeeping alone; the drawn form also uploads the batches and
// records the fourteen draws on the headless backend with the packed effect assets, ending the
// frame as the game does. Reported beside the time: the drops, which must stay 0.
//
//     build/<dir>/Bench/FxRendererBench

#include "BenchResources.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Effects/FxRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{

using namespace Duskvane;
using Platform::Color32;
using Platform::Matrix4x4;
using Platform::Vector3;
using Platform::Vector4;
using Presentation::FxRenderer;
using Group = Presentation::FxRenderer::Group;

// Every quad and instance the budgets allow, spread over a board of about a metre.
void Fill(FxRenderer& renderer)
{
    const Vector4 rect = renderer.Rect(Presentation::FxSequence::SmokePuff, 0);
    const auto at = [](int32_t i)
    { return Vector3(0.002f * static_cast<float>(i % 400), 0.01f, 0.002f * (i / 400)); };
    const Color32 tint(200, 190, 180, 253);
    for (int32_t i = 0; i < FxRenderer::ClipQuads; ++i)
    {
        renderer.Clip().Billboard(at(i), {1, 0, 0}, {0, 1, 0}, 0.004f, 0.004f, rect, 0, 1, tint);
    }
    for (int32_t i = 0; i < FxRenderer::AdditiveQuads; ++i)
    {
        renderer.Additive().Billboard(at(i), {1, 0, 0}, {0, 1, 0}, 0.004f, 0.004f, rect, 0, 1, tint);
    }
    for (int32_t i = 0; i < FxRenderer::MultiplyQuads; ++i)
    {
        renderer.Multiply().Quad(at(i), at(i + 1), at(i + 401), at(i + 400), at(i), rect, 0, 1, tint);
    }
    const Group solids[] = {Group::Fireball, Group::Missile, Group::Shell};
    for (const Group group : solids)
    {
        for (int32_t i = 0; i < FxRenderer::CapacityOf(group); ++i)
        {
            renderer.AddInstance(group, Matrix4x4::Translate(at(i)), {0.5f, 0.25f, 0, 1});
        }
    }
    for (int32_t m = 0; m < FxRenderer::DebrisMeshes; ++m)
    {
        for (int32_t i = 0; i < FxRenderer::DebrisInstancesPerMesh; ++i)
        {
            renderer.AddInstance(Group::DebrisGroup, Matrix4x4::Translate(at(i + m)), {0.4f, 0.4f, 0.4f, 1},
                                 m);
        }
    }
}

void Frame(FxRenderer& renderer)
{
    static const Platform::Bounds bounds(Vector3(0.5f, 0.1f, 0.5f), Vector3(1.2f, 0.4f, 1.2f));
    renderer.Begin();
    Fill(renderer);
    renderer.Submit(Matrix4x4::Translate({0, 0.75f, 0.4f}), bounds, 0);
}

void BM_FxRendererHeadlessFullFrame(benchmark::State& state)
{
    const auto renderer = FxRenderer::CreateHeadless();
    for (auto _ : state)
    {
        Frame(*renderer);
        benchmark::DoNotOptimize(renderer->DroppedPrimitives());
    }
    state.counters["dropped"] = renderer->DroppedPrimitives();
}
BENCHMARK(BM_FxRendererHeadlessFullFrame);

void BM_FxRendererDrawnFullFrame(benchmark::State& state)
{
    Platform::Resources::SetDefaultRoot(Bench::ResourcesRoot());
    Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(Bench::ResourcesRoot()));
    std::unique_ptr<FxRenderer> renderer;
    {
        Platform::Log::Capture quiet;
        renderer = FxRenderer::Create();
    }
    if (renderer == nullptr)
    {
        state.SkipWithError("the effect renderer could not be created");
        return;
    }
    for (auto _ : state)
    {
        Frame(*renderer);
        Platform::Graphics::EndFrame();
    }
    state.counters["dropped"] = renderer->DroppedPrimitives();
    state.counters["draws"] = static_cast<double>(Platform::Graphics::LastFrame().Count());
    renderer.reset();
}
BENCHMARK(BM_FxRendererDrawnFullFrame);

} // namespace

BENCHMARK_MAIN();
