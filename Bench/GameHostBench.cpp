// Cost of one whole headless frame of the game host during a harbour-delta match against the
// standard opponent with both hands tracked: the script's hands through the simulated
// hand-tracking service, the tracked hand source, the session, the battle's ticks of that frame
// and the frame's tail. Frames step at the simulated display rate (72 Hz, about 0.28 ticks per
// frame on average); reported are the mean (the benchmark's time), the worst frame and the ticks
// stepped.
//
// The packed resources are read from DUSKVANE_RESOURCES when it is set; otherwise from the first
// "Resources" folder found walking up from the program's own folder.
//
//     build/<dir>/Bench/GameHostBench

#include "App/GameBootstrap.h"
#include "App/HandScript.h"
#include "App/HeadlessGame.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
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

void BM_GameHostFrameHarbourDeltaMatch(benchmark::State& state)
{
    Platform::Resources::SetDefaultRoot(ResourcesRoot());
    Platform::Log::Capture quiet;
    Platform::Preferences preferences{std::filesystem::path()};
    const App::HandScript hands = App::HandScript::Parse("duskvane-hands 1\n"
                                                         "0 right tracked tip 0.10 0.85 0.40\n"
                                                         "0 left tracked tip -0.10 0.85 0.40\n"
                                                         "30 right tracked tip 0.14 0.82 0.45\n"
                                                         "30 left tracked tip -0.06 0.83 0.38\n");
    App::HeadlessGame game(App::ProductKind::V3, &hands, [&](App::GameBootstrap& bootstrap) {
        bootstrap.preferences = &preferences;
        bootstrap.difficulty = Difficulty::Standard;
        // Stands in for the table placement: accepted at once, straight to the match.
        bootstrap.Seams().Placement.UpdatePlacement = [&bootstrap] {
            bootstrap.Session().MarkTutorialDone();
            bootstrap.Session().Signal(SessionSignal::CalibrationAccepted);
        };
    });
    while (game.Game().Session().Stage() != SessionStage::Match && game.Now() < 5.0)
    {
        game.Frame();
    }
    game.RunFor(2.0);
    if (game.Game().Sim() == nullptr || game.Game().Sim()->Scenario()->Id != "harbour-delta")
    {
        state.SkipWithError("the match did not start");
        return;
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
}
// 100 s of match time at the display rate.
BENCHMARK(BM_GameHostFrameHarbourDeltaMatch)->Iterations(7200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
