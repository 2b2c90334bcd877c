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
// drawn run with its backend idle until then) and times the frames from there. Each view of the
// ladder is a case of its own (SCREEN, HOLO, DIVE): the view is asked for by its key six seconds
// before the peak and has settled before the drawing starts. The drawn cases count, per frame,
// the GL draw calls, program switches, texture binds, other state calls, uniform calls and the
// bytes sent to the driver, and the time the backend's Present took (present_us, our CPU with
// the driver's share of the calls but not its rasterising).
//
//     scripts/with-display build/<dir>/Bench/DesktopFrameBench
//
// DUSKVANE_BENCH_PEAK_S=<match seconds> skips the search for the peak (for profiling runs, e.g.
// under valgrind --tool=callgrind --toggle-collect='*GlRenderBackend::Present*').

#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/PlacementScript.h"
#include "App/GameBootstrap.h"
#include "BenchResources.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Platform/Desktop/DesktopWindow.h"
#include "Platform/Desktop/GlRenderBackend.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderFrame.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"
#include "View/ViewLadder.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace
{

using namespace Duskvane;
using Clock = std::chrono::steady_clock;

constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;
constexpr float Step = 1.0f / 72.0f;
constexpr double PeakSearchSeconds = 180.0;
constexpr double WarmUpSeconds = 2.0;
constexpr double ViewSeconds = 6.0;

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
        game = std::make_unique<App::DesktopGame>(App::ProductKind::V3,
                                                  [this](App::GameBootstrap& bootstrap)
                                                  {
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
    static const Peak peak = []
    {
        Peak found;
        if (const char* given = std::getenv("DUSKVANE_BENCH_PEAK_S"); given != nullptr)
        {
            found.matchTime = std::atof(given);
            found.entities = 1;
            return found;
        }
        PlacedMatch match;
        if (!match.failure.empty())
        {
            return found;
        }
        while (match.MatchTime() < PeakSearchSeconds &&
               match.game->Game().Session().Stage() == SessionStage::Match)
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

// The view key pressed as the rail answers a committed touch, then the ladder's travel and
// cooldown played out; false when the ladder did not come to rest at the view.
bool GoTo(PlacedMatch& match, View::ViewTarget view)
{
    App::GameBootstrap& host = match.game->Game();
    std::vector<Interaction::InteractionFeedback> feedback;
    host.Interpreter()->RequestViewKey(view, Platform::Time::UnscaledTimeAsDouble(), &feedback);
    for (const Interaction::InteractionFeedback& f : feedback)
    {
        host.HandleFeedback(f, Platform::Time::UnscaledTimeAsDouble());
    }
    const double lambda = static_cast<double>(view);
    for (int i = 0; i < 72 * 4; ++i)
    {
        match.Frame();
        if (host.Ladder().Lambda() == lambda && !host.Ladder().IsMoving())
        {
            for (int j = 0; j < static_cast<int>(View::ViewLadder::CooldownSeconds * 72.0) + 4; ++j)
            {
                match.Frame();
            }
            return true;
        }
    }
    return false;
}

// The GL counts of the timed frames, summed.
struct CountedFrames
{
    Platform::GlFrameCounters sum;
    int64_t frames = 0;

    void Add(const Platform::GlFrameCounters& c)
    {
        sum.DrawCalls += c.DrawCalls;
        sum.ProgramChanges += c.ProgramChanges;
        sum.TextureBinds += c.TextureBinds;
        sum.StateChanges += c.StateChanges;
        sum.UniformCalls += c.UniformCalls;
        sum.BufferBytes += c.BufferBytes;
        sum.UniformBytes += c.UniformBytes;
        ++frames;
    }
    double PerFrame(int64_t value) const { return frames > 0 ? static_cast<double>(value) / frames : 0.0; }
};

void RunAtPeak(benchmark::State& state, bool drawn)
{
    const auto view = static_cast<View::ViewTarget>(state.range(0));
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
        while (match.MatchTime() < peak.matchTime - ViewSeconds)
        {
            match.Frame();
        }
        // The ladder climbs a rung at a time.
        for (int32_t rung = 1; rung <= static_cast<int32_t>(view); ++rung)
        {
            if (!GoTo(match, static_cast<View::ViewTarget>(rung)))
            {
                state.SkipWithError("the view ladder did not reach the view");
                return;
            }
        }
        if (view == View::ViewTarget::Dive && !match.game->Game().DiveAtRest())
        {
            state.SkipWithError("the dive did not come to rest");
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
        const auto finish = [&]
        {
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
        double worstPresent = 0.0;
        CountedFrames counted;
        if (drawn)
        {
            backend->presentSeconds = 0.0;
        }
        for (auto _ : state)
        {
            const double presentBefore = drawn ? backend->presentSeconds : 0.0;
            const auto begin = Clock::now();
            match.Frame();
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - begin).count());
            state.PauseTiming();
            if (drawn)
            {
                worstPresent = std::max(worstPresent, backend->presentSeconds - presentBefore);
                counted.Add(backend->gl.LastCounters());
            }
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
            state.counters["present_us"] =
                backend->presentSeconds / static_cast<double>(state.iterations()) * 1e6;
            state.counters["present_worst_us"] = worstPresent * 1e6;
            const Platform::GlFrameCounters& c = counted.sum;
            state.counters["gl_draws"] = counted.PerFrame(c.DrawCalls);
            state.counters["programs"] = counted.PerFrame(c.ProgramChanges);
            state.counters["textures"] = counted.PerFrame(c.TextureBinds);
            state.counters["states"] = counted.PerFrame(c.StateChanges);
            state.counters["uniforms"] = counted.PerFrame(c.UniformCalls);
            state.counters["buffer_bytes"] = counted.PerFrame(c.BufferBytes);
            state.counters["uniform_bytes"] = counted.PerFrame(c.UniformBytes);
        }
        state.counters["draws"] = static_cast<double>(Platform::Graphics::LastFrame().Count());
        state.counters["pieces"] = pieces;
        state.counters["entities"] =
            match.game->Game().Sim() != nullptr ? match.game->Game().Sim()->EntityCount() : 0;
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

// Four seconds of frames around the peak at the display rate, in each view (0 SCREEN, 1 HOLO,
// 2 DIVE).
BENCHMARK(BM_DesktopFrameHeadless)
    ->ArgName("view")
    ->DenseRange(0, 2)
    ->Iterations(288)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesktopFrameOpenGl)
    ->ArgName("view")
    ->DenseRange(0, 2)
    ->Iterations(288)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
