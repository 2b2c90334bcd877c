// Cost of one desktop-host frame at the peak of a harbour-delta match against the standard
// opponent, the board laid on the saved table by the pointer as a player lays it (the palm on
// the table, CONFIRM pinched on the card) and the board presenter drawing the terrain, both
// sides' miniatures and its overlays: the head, the pointer hand, the session and battle of that
// frame, the presenter and the frame's tail, once recorded on the headless backend and once
// drawn by the OpenGL backend into a window. The GL driver's own rasterising (Mesa's software
// renderer under Xvfb) is kept out of the time: each frame is finished with the timer paused.
//
// The peak is the frame of the most entities within the first three minutes of the match, found
// once on the headless backend; each run plays the same match to two seconds before it (the
// drawn run with its backend idle until then) and times the frames from there.
//
//     scripts/with-display build/<dir>/Bench/DesktopFrameBench

#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/PlacementScript.h"
#include "BenchResources.h"
#include "Platform/Desktop/DesktopWindow.h"
#include "Platform/Desktop/GlRenderBackend.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderFrame.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace
{

using namespace Duskvane;
using Clock = std::chrono::steady_clock;

constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;
constexpr float Step = 1.0f / 72.0f;
constexpr double PeakSearchSeconds = 180.0;
constexpr double WarmUpSeconds = 2.0;

// A returning player's match (the tutorial done) on the default product, placed by the pointer;
// null with the reason when the placement or the match fails.
struct PlacedMatch
{
    Platform::Preferences preferences{std::filesystem::path()};
    std::unique_ptr<App::DesktopGame> game;
    App::PlacementScript script;
    double matchStart = 0.0;
    std::string failure;

    PlacedMatch()
    {
        preferences.SetInt(App::GameBootstrap::TutorialDonePref, 1);
        game = std::make_unique<App::DesktopGame>(App::ProductKind::V3, [this](App::GameBootstrap& bootstrap) {
            bootstrap.preferences = &preferences;
            bootstrap.difficulty = Difficulty::Standard;
        });
        if (!script.Run(*game, Width, Height, [this](const Platform::DesktopInput& input) { Frame(input); }))
        {
            failure = "the placement failed: " + script.Failure();
            return;
        }
        while (game->Game().Sim() == nullptr && game->Now() < 10.0)
        {
            Frame();
        }
        if (game->Game().Sim() == nullptr || game->Game().Sim()->Scenario()->Id != "harbour-delta" ||
            game->Game().Presenter() == nullptr)
        {
            failure = "the harbour-delta match did not start with the presenter";
        }
        matchStart = game->Now();
    }

    void Frame(const Platform::DesktopInput& input) { game->Frame(Step, input, Width, Height); }
    void Frame() { Frame(script.Input()); }
    double MatchTime() const { return game->Now() - matchStart; }
};

// The OpenGL backend with the time of its frames' drawing (the submissions turned into GL calls,
// the driver's own share of those calls included) counted.
class TimedBackend final : public Platform::IRenderBackend
{
public:
    Platform::GlRenderBackend gl;
    double presentSeconds = 0.0;

    std::string_view Name() const noexcept override { return gl.Name(); }
    bool SupportsShader(const Platform::Shader& shader) const override { return gl.SupportsShader(shader); }
    bool SupportsTextureFormat(Platform::TextureFormat format) const override
    {
        return gl.SupportsTextureFormat(format);
    }
    void Present(const Platform::RenderFrame& frame) override
    {
        const auto begin = Clock::now();
        gl.Present(frame);
        presentSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
    }
};

struct Peak
{
    double matchTime = 0.0;
    int32_t entities = 0;
};

const Peak& FindPeak()
{
    static const Peak peak = [] {
        Peak found;
        PlacedMatch match;
        if (!match.failure.empty())
        {
            return found;
        }
        while (match.MatchTime() < PeakSearchSeconds && match.game->Game().Session().Stage() == SessionStage::Match)
        {
            match.Frame();
            if (match.game->Game().Sim()->EntityCount() > found.entities)
            {
                found.entities = match.game->Game().Sim()->EntityCount();
                found.matchTime = match.MatchTime();
            }
        }
        return found;
    }();
    return peak;
}

void RunAtPeak(benchmark::State& state, bool drawn)
{
    Platform::Resources::SetDefaultRoot(Bench::ResourcesRoot());
    Platform::ShaderLibrary::SetSource(Platform::Resources::Default());
    Platform::Log::Capture quiet;
    const Peak peak = FindPeak();
    if (peak.entities == 0)
    {
        state.SkipWithError("no match to find the peak in");
        return;
    }
    std::unique_ptr<Platform::DesktopWindow> window;
    std::unique_ptr<TimedBackend> backend;
    if (drawn)
    {
        window = std::make_unique<Platform::DesktopWindow>("Duskvane bench", Width, Height);
        if (!window->IsOpen())
        {
            state.SkipWithError(("no display: " + window->Error()).c_str());
            return;
        }
        backend = std::make_unique<TimedBackend>();
        backend->gl.SetViewport(window->Width(), window->Height());
    }
    {
        PlacedMatch match;
        if (!match.failure.empty())
        {
            state.SkipWithError(match.failure.c_str());
            return;
        }
        while (match.MatchTime() < peak.matchTime - WarmUpSeconds)
        {
            match.Frame();
        }
        // From here on drawn: the warm-up uploads every mesh and texture of the board.
        if (drawn)
        {
            Platform::Graphics::SetBackend(backend.get());
        }
        const auto finish = [&] {
            if (drawn)
            {
                glFinish();
                window->SwapBuffers();
            }
        };
        while (match.MatchTime() < peak.matchTime - WarmUpSeconds / 4.0)
        {
            match.Frame();
            finish();
        }
        double worst = 0.0;
        if (drawn)
        {
            backend->presentSeconds = 0.0;
        }
        for (auto _ : state)
        {
            const auto begin = Clock::now();
            match.Frame();
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - begin).count());
            state.PauseTiming();
            finish();
            state.ResumeTiming();
        }
        int32_t pieces = 0;
        for (const Platform::DrawSubmission& draw : Platform::Graphics::LastFrame().Submissions())
        {
            const std::string name = draw.Mesh ? draw.Mesh->Name() : std::string();
            pieces += name.find(".Piece.") != std::string::npos ? 1 : 0;
        }
        state.counters["worst_us"] = worst * 1e6;
        if (drawn)
        {
            state.counters["present_us"] = backend->presentSeconds / static_cast<double>(state.iterations()) * 1e6;
        }
        state.counters["draws"] = static_cast<double>(Platform::Graphics::LastFrame().Count());
        state.counters["pieces"] = pieces;
        state.counters["entities"] = match.game->Game().Sim() != nullptr ? match.game->Game().Sim()->EntityCount() : 0;
        state.counters["peak_entities"] = peak.entities;
        state.counters["peak_s"] = peak.matchTime;
    }
    Platform::Graphics::SetBackend(nullptr);
}

void BM_DesktopFrameHeadless(benchmark::State& state)
{
    RunAtPeak(state, false);
}

void BM_DesktopFrameOpenGl(benchmark::State& state)
{
    RunAtPeak(state, true);
}

// Four seconds of frames around the peak at the display rate.
BENCHMARK(BM_DesktopFrameHeadless)->Iterations(288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesktopFrameOpenGl)->Iterations(288)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
