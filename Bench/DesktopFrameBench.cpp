// Cost of one desktop-host frame during a harbour-delta match against the standard opponent,
// the pointer resting on the table: the head, the pointer hand, the session and battle of that
// frame and the frame's tail, once recorded on the headless backend and once drawn by the OpenGL
// backend into a window. The GL driver's own rasterising (Mesa's software renderer under Xvfb)
// is kept out of the time: each frame is finished with the timer paused.
//
//     scripts/with-display build/<dir>/Bench/DesktopFrameBench

#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/SimulatedRoom.h"
#include "BenchResources.h"
#include "Platform/Desktop/DesktopWindow.h"
#include "Platform/Desktop/GlRenderBackend.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

namespace
{

using namespace Duskvane;

constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;
constexpr float Step = 1.0f / 72.0f;

void RunMatchFrames(benchmark::State& state, bool drawn)
{
    Platform::Resources::SetDefaultRoot(Bench::ResourcesRoot());
    Platform::Log::Capture quiet;
    std::unique_ptr<Platform::DesktopWindow> window;
    std::unique_ptr<Platform::GlRenderBackend> backend;
    if (drawn)
    {
        window = std::make_unique<Platform::DesktopWindow>("Duskvane bench", Width, Height);
        if (!window->IsOpen())
        {
            state.SkipWithError(("no display: " + window->Error()).c_str());
            return;
        }
        backend = std::make_unique<Platform::GlRenderBackend>();
        backend->SetViewport(window->Width(), window->Height());
        Platform::Graphics::SetBackend(backend.get());
    }
    Platform::Preferences preferences{std::filesystem::path()};
    {
        App::DesktopGame game(App::ProductKind::V3, [&](App::GameBootstrap& bootstrap) {
            bootstrap.preferences = &preferences;
            bootstrap.difficulty = Difficulty::Standard;
            // Stands in for the table placement: accepted at once, straight to the match.
            bootstrap.Seams().Placement.UpdatePlacement = [&bootstrap] {
                bootstrap.Session().MarkTutorialDone();
                bootstrap.Session().Signal(SessionSignal::CalibrationAccepted);
            };
        });
        Platform::DesktopInput input;
        const Platform::Vector3 table = game.HeadCamera().WorldToPixel(App::SimulatedRoom::TableTopCentre);
        input.PointerX = table.x;
        input.PointerY = table.y;
        while (game.Game().Session().Stage() != SessionStage::Match && game.Now() < 5.0)
        {
            game.Frame(Step, input, Width, Height);
        }
        for (int i = 0; i < 144; ++i)
        {
            game.Frame(Step, input, Width, Height);
        }
        if (game.Game().Sim() == nullptr)
        {
            state.SkipWithError("the match did not start");
        }
        else
        {
            for (auto _ : state)
            {
                game.Frame(Step, input, Width, Height);
                if (drawn)
                {
                    state.PauseTiming();
                    glFinish();
                    window->SwapBuffers();
                    state.ResumeTiming();
                }
            }
            state.counters["draws"] = static_cast<double>(Platform::Graphics::LastFrame().Count());
        }
    }
    Platform::Graphics::SetBackend(nullptr);
}

void BM_DesktopFrameHeadless(benchmark::State& state)
{
    RunMatchFrames(state, false);
}

void BM_DesktopFrameOpenGl(benchmark::State& state)
{
    RunMatchFrames(state, true);
}

BENCHMARK(BM_DesktopFrameHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesktopFrameOpenGl)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
