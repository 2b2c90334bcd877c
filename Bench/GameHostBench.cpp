// Cost of one whole headless frame of the game host during a harbour-delta match against the
// standard opponent with both hands tracked: the script's hands through the simulated
// hand-tracking service, the tracked hand source, the session, the battle's ticks of that frame
// and the frame's tail. Frames step at the simulated display rate (72 Hz, about 0.28 ticks per
// frame on average); reported are the mean (the benchmark's time), the worst frame and the ticks
// stepped. A second run places a table (the level test table) and drags one fingertip across
// the board for the whole run: palm panning, the contact arbiter, the view state, the command
// interpreter and the feedback handling then run every frame; its mean minus the first run's is
// the share of input routing. A third run places the table and raises the view into DIVE, where
// it rests for the whole run: the dive rig, the dive environment's immediate draws and the battle
// at the dive's scale every frame.
//
// The packed resources are read from DUSKVANE_RESOURCES when it is set; otherwise from the first
// "Resources" folder found walking up from the program's own folder.
//
//     build/<dir>/Bench/GameHostBench

#include "App/GameBootstrap.h"
#include "App/HandScript.h"
#include "App/HeadlessGame.h"
#include "BenchResources.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>

namespace
{

using namespace Duskvane;
using Clock = std::chrono::steady_clock;

using Bench::ResourcesRoot;

// A right fingertip that comes down on the board at 3 s and then drags between two points of
// the board, a second each way, until the run ends; the left hand rests.
std::string DraggingHand()
{
    std::string text = "duskvane-hands 1\n"
                       "0 left tracked tip -0.25 0.85 0.30\n"
                       "0 right tracked tip -0.10 0.80 0.55\n"
                       "2.9 right tracked tip -0.10 0.80 0.55 radius 0.008\n"
                       "3.0 right tracked tip -0.10 0.754 0.55 radius 0.008\n";
    for (int second = 4; second <= 140; ++second)
    {
        text +=
            std::to_string(second) + (second % 2 == 0 ? " right tracked tip 0.10 0.754 0.65 radius 0.008\n"
                                                      : " right tracked tip -0.10 0.754 0.55 radius 0.008\n");
    }
    return text;
}

// The level table of the tests: U along world X, V along world Z, 0.75 m up; the board
// 0.6 x 0.4 m from (0, 0.1) of the table.
std::shared_ptr<Interaction::SurfaceCalibration> LevelTable()
{
    auto frame = std::make_shared<const Interaction::TableFrame>(
        Interaction::Vec3d(-0.3, 0.75, 0.3), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
        Interaction::Vec3d(0, 1, 0));
    auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.1, 0.6, 0.4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false);
}

enum class Run
{
    Plain,
    DraggingHand, // the table placed, a fingertip dragging on the board
    Dive,         // the table placed, the view at rest in DIVE
};

void RunMatchFrames(benchmark::State& state, Run run)
{
    const bool placedWithDraggingHand = run == Run::DraggingHand;
    const bool placed = run != Run::Plain;
    Platform::Resources::SetDefaultRoot(ResourcesRoot());
    Platform::Log::Capture quiet;
    Platform::Preferences preferences{std::filesystem::path()};
    const App::HandScript hands =
        App::HandScript::Parse(placedWithDraggingHand ? DraggingHand()
                                                      : "duskvane-hands 1\n"
                                                        "0 right tracked tip 0.10 0.85 0.40\n"
                                                        "0 left tracked tip -0.10 0.85 0.40\n"
                                                        "30 right tracked tip 0.14 0.82 0.45\n"
                                                        "30 left tracked tip -0.06 0.83 0.38\n");
    App::HeadlessGame game(App::ProductKind::V3, &hands,
                           [&](App::GameBootstrap& bootstrap)
                           {
                               bootstrap.preferences = &preferences;
                               bootstrap.difficulty = Difficulty::Standard;
                               // Stands in for the table placement: accepted at once, straight to the match.
                               bootstrap.Seams().Placement.UpdatePlacement =
                                   [&bootstrap, placed, placedWithDraggingHand]
                               {
                                   if (placed && bootstrap.Surface() == nullptr)
                                   {
                                       bootstrap.SetSurface(LevelTable());
                                       if (placedWithDraggingHand)
                                       {
                                           bootstrap.AttachContacts(Interaction::Handedness::Right);
                                       }
                                       bootstrap.BoardRoot()->SetActive(true);
                                   }
                                   bootstrap.Session().MarkTutorialDone();
                                   bootstrap.Session().Signal(SessionSignal::CalibrationAccepted);
                               };
                           });
    while (game.Game().Session().Stage() != SessionStage::Match && game.Now() < 5.0)
    {
        game.Frame();
    }
    game.RunFor(3.5);
    if (game.Game().Sim() == nullptr || game.Game().Sim()->Scenario()->Id != "harbour-delta")
    {
        state.SkipWithError("the match did not start");
        return;
    }
    if (placedWithDraggingHand &&
        (game.Game().Contacts() == nullptr || !game.Game().Contacts()->AnyContactDown()))
    {
        state.SkipWithError("the fingertip is not down on the board");
        return;
    }
    if (run == Run::Dive)
    {
        game.Game().Ladder().SetTarget(View::ViewTarget::Dive);
        game.RunFor(3.0);
        if (!game.Game().DiveAtRest())
        {
            state.SkipWithError("DIVE was not reached");
            return;
        }
    }
    const int32_t startTick = game.Game().Sim()->Tick();
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto begin = Clock::now();
        game.Frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        worst = std::max(worst, seconds);
    }
    state.counters["worst_us"] = worst * 1e6;
    state.counters["ticks"] = game.Game().Sim()->Tick() - startTick;
    state.counters["match_running"] = game.Game().Session().Stage() == SessionStage::Match ? 1 : 0;
    if (placedWithDraggingHand)
    {
        state.counters["still_down"] = game.Game().Contacts()->AnyContactDown() ? 1 : 0;
    }
    if (run == Run::Dive)
    {
        state.counters["dive_at_rest"] = game.Game().DiveAtRest() ? 1 : 0;
    }
}

void BM_GameHostFrameHarbourDeltaMatch(benchmark::State& state)
{
    RunMatchFrames(state, Run::Plain);
}

void BM_GameHostFrameHarbourDeltaMatchDraggingHand(benchmark::State& state)
{
    RunMatchFrames(state, Run::DraggingHand);
}

void BM_GameHostFrameHarbourDeltaMatchInDive(benchmark::State& state)
{
    RunMatchFrames(state, Run::Dive);
}

// 100 s of match time at the display rate.
BENCHMARK(BM_GameHostFrameHarbourDeltaMatch)->Iterations(7200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameHostFrameHarbourDeltaMatchDraggingHand)->Iterations(7200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameHostFrameHarbourDeltaMatchInDive)->Iterations(7200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
