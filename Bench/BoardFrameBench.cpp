// Cost of one whole headless frame of the game host with the board presenter at the peak of a
// harbour-delta match against the standard opponent with both hands tracked: the hands, the
// session, the battle's ticks of that frame, and the presenter's frame in the flattened view (the
// entity merge with interpolated motion, the culling pass against the view window with its
// widened bounds and clip materials, and the refill of its three overlay batches). The table is
// placed at once (with the table UI: rail, status wall, screen frame and ticker), so the board is
// built and drawn from the first battle frame, and the view update
// composes the view frame, places the world root and publishes the view's globals every frame, as
// in the game. Reported are the mean (the
// benchmark's time), the worst frame, the presenter's mean (the frame's board drawn again right
// after the frame, outside the benchmark's time) and its share of the frame, the entities on the
// board and how many of them the window shows and culls.
//
// The packed resources are read from DUSKVANE_RESOURCES when it is set; otherwise from the first
// "Resources" folder found walking up from the program's own folder.
//
//     build/<dir>/Bench/BoardFrameBench

#include "App/GameBootstrap.h"
#include "App/HandScript.h"
#include "App/HeadlessGame.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/TablePlacementDraft.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"
#include "Presentation/BoardPresenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace
{

using namespace Duskvane;
using Clock = std::chrono::steady_clock;

std::filesystem::path ResourcesRoot()
{
    if (const char* root = std::getenv("DUSKVANE_RESOURCES"); root != nullptr && *root != '\0')
    {
        return root;
    }
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (; !error && !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path())
    {
        if (std::filesystem::is_directory(dir / "Resources" / "Scenarios"))
        {
            return dir / "Resources";
        }
    }
    throw std::runtime_error("no Resources folder found: set DUSKVANE_RESOURCES");
}

// A 1 m x 0.6 m clear area 0.75 m up, solved as the four-corner placement solves it.
std::shared_ptr<Interaction::CalibrationResult> PlacedTable()
{
    Interaction::TablePlacementDraft draft;
    draft.BeginManual(Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1));
    draft.AddSurfaceCorner({-0.5, 0.75, 0.4});
    draft.AddSurfaceCorner({0.5, 0.75, 0.4});
    draft.AddSurfaceCorner({-0.5, 0.75, 1.0});
    draft.AddSurfaceCorner({0.5, 0.75, 1.0});
    std::shared_ptr<Interaction::CalibrationResult> result;
    Interaction::CalibrationTuning tuning;
    tuning.V3ScreenSizes = true;
    tuning.AllowCompactV3 = true;
    if (!draft.TryBuild(&tuning, Interaction::Handedness::Right, 0.009, result) || result == nullptr)
    {
        throw std::runtime_error("the bench's table did not solve: " + draft.Error());
    }
    return result;
}

void BM_BoardFrameHarbourDeltaPeak(benchmark::State& state)
{
    Platform::Resources::SetDefaultRoot(ResourcesRoot());
    Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(ResourcesRoot()));
    Platform::Log::Capture quiet;
    Platform::Preferences preferences{std::filesystem::path()};
    const App::HandScript hands = App::HandScript::Parse("duskvane-hands 1\n"
                                                         "0 right tracked tip 0.10 0.85 0.40\n"
                                                         "0 left tracked tip -0.10 0.85 0.40\n");
    const std::shared_ptr<Interaction::CalibrationResult> table = PlacedTable();
    const auto makeGame = [&]
    {
        return std::make_unique<App::HeadlessGame>(App::ProductKind::V3, &hands,
                                                   [&](App::GameBootstrap& bootstrap)
                                                   {
                                                       bootstrap.preferences = &preferences;
                                                       bootstrap.difficulty = Difficulty::Standard;
                                                       // Stands in for the placement gesture: the table is
                                                       // solved and applied at once, with the table UI around
                                                       // it.
                                                       bootstrap.Seams().Placement.UpdatePlacement =
                                                           [&bootstrap, table]
                                                       {
                                                           bootstrap.Session().MarkTutorialDone();
                                                           bootstrap.ApplyCalibration(*table);
                                                       };
                                                   });
    };
    auto first = makeGame();
    App::HeadlessGame& game = *first;
    while (game.Game().Session().Stage() != SessionStage::Match && game.Now() < 5.0)
    {
        game.Frame();
    }
    game.RunFor(1.0);
    if (game.Game().Sim() == nullptr || game.Game().Sim()->Scenario()->Id != "harbour-delta" ||
        game.Game().Presenter() == nullptr)
    {
        const std::string why = game.Game().Sim() == nullptr ? "no battle"
                                : game.Game().Presenter() == nullptr
                                    ? "no presenter"
                                    : "scenario " + game.Game().Sim()->Scenario()->Id;
        state.SkipWithError(("the match did not start with the presenter: " + why).c_str());
        return;
    }
    // The peak: the frame of the most entities within the first three minutes of the match.
    int32_t peak = 0;
    double peakAt = game.Now();
    for (const double end = game.Now() + 180.0;
         game.Now() < end && game.Game().Session().Stage() == SessionStage::Match;)
    {
        game.Frame();
        if (game.Game().Sim()->EntityCount() > peak)
        {
            peak = game.Game().Sim()->EntityCount();
            peakAt = game.Now();
        }
    }
    // The same battle again (one game at a time), run to just before its peak.
    first.reset();
    auto second = makeGame();
    App::HeadlessGame& again = *second;
    while (again.Now() < peakAt - 2.0)
    {
        again.Frame();
    }
    App::GameBootstrap& host = again.Game();
    if (host.Presenter() == nullptr || !host.Presenter()->FlattenView())
    {
        state.SkipWithError("the presenter is not in the flattened view");
        return;
    }
    Presentation::BoardPresenter& presenter = *host.Presenter();
    double presenterSeconds = 0.0;
    double worst = 0.0;
    double total = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const auto begin = Clock::now();
        again.Frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        worst = std::max(worst, seconds);
        total += seconds;
        ++frames;
        // The presenter's share: the frame's board drawn once more, untimed by the benchmark, with
        // the same tick interpolation and no time passing, so that the redraw does the frame's
        // work (merge, culling, overlay refill) without moving anything on.
        state.PauseTiming();
        const auto drawBegin = Clock::now();
        presenter.RenderFrame(static_cast<float>(host.Clock().InterpolationAlpha()), 0.0f);
        presenterSeconds += std::chrono::duration<double>(Clock::now() - drawBegin).count();
        state.ResumeTiming();
    }
    state.counters["worst_us"] = worst * 1e6;
    state.counters["presenter_us"] = frames > 0 ? presenterSeconds / static_cast<double>(frames) * 1e6 : 0.0;
    state.counters["presenter_share"] = total > 0.0 ? presenterSeconds / total : 0.0;
    state.counters["entities"] = again.Game().Sim() != nullptr ? again.Game().Sim()->EntityCount() : 0;
    state.counters["visible"] = static_cast<double>(host.Presenter()->VisibleVisuals().size());
    state.counters["culled"] = host.Presenter()->CulledEntities();
    state.counters["peak_entities"] = peak;
}
// Four seconds of frames around the peak at the display rate.
BENCHMARK(BM_BoardFrameHarbourDeltaPeak)->Iterations(288)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
