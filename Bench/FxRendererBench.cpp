// Cost of one frame of the effect renderer at its full budgets: Begin, every quad of the three
// sprite batches (432 clip, 96 additive, 16 multiply billboards) and every instance of the
// eleven groups (12 fireballs, 16 missiles, 28 shells, 8 x 120 debris chunks), then Submit. The
// headless form measures the bookkeeping alone; the drawn form also uploads the batches and
// records the fourteen draws on the headless backend (with a scratch set of effect assets: a
// small manifest, the packed albedo as atlas and a tetrahedron for every effect mesh), ending
// the frame as the game does. Reported beside the time: the drops, which must stay 0.
//
//     build/<dir>/Bench/FxRendererBench

#include "../Tests/Platform/Services/TempFolder.h"
#include "BenchResources.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Effects/FxKit.h"
#include "Presentation/Effects/FxRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using namespace Duskvane;
using Platform::Color32;
using Platform::Matrix4x4;
using Platform::Vector3;
using Platform::Vector4;
using Presentation::FxRenderer;
using Group = Presentation::FxRenderer::Group;

// A Dvms tetrahedron: 4 vertices, 4 triangles.
std::string Tetrahedron()
{
    const float positions[12] = {0, 0.5f, 0, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0, -0.5f, 0.5f};
    const float uvs[8] = {0, 1, 1, 1, 2, 1, 3, 1};
    const uint32_t indices[12] = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    std::string out = "DVMS";
    const auto put = [&out](const void* data, std::size_t size)
    { out.append(static_cast<const char*>(data), size); };
    const int32_t header[3] = {1, 4, 12};
    put(header, sizeof header);
    put(positions, sizeof positions);
    put(positions, sizeof positions); // the corners double as normals
    put(uvs, sizeof uvs);
    put(indices, sizeof indices);
    return out;
}

void WriteAssets(const Tests::TempFolder& folder)
{
    folder.Write("Fx/fx.json", R"({"format": "duskvane-fx/1", "atlas": {"sizePx": 64, "sequences": [
        {"id": "smoke_puff", "blend": "clip", "rects": [{"uv": [0, 0, 0.5, 0.5]}]},
        {"id": "solid", "blend": "any", "rects": [{"uv": [0.9, 0.9, 1, 1]}], "solidUv": [0.9, 0.9, 1, 1]}]}})");
    std::ifstream albedo(Bench::ResourcesRoot() / "Pieces" / "skimmer_albedo.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << albedo.rdbuf();
    folder.Write("Fx/fx_atlas.png", bytes.str());
    for (int32_t m = 0; m < Presentation::FxMeshes::Count; ++m)
    {
        const auto file = Presentation::FxMeshes::FileName(static_cast<Presentation::FxMesh>(m));
        folder.Write("Fx/" + std::string(*file) + ".bytes", Tetrahedron());
    }
}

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
    const Tests::TempFolder folder;
    WriteAssets(folder);
    Platform::Resources::SetDefaultRoot(folder.Path());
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
    Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
}
BENCHMARK(BM_FxRendererDrawnFullFrame);

} // namespace

BENCHMARK_MAIN();
