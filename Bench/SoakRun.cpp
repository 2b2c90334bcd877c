// A long run of the whole game on the headless backend, to catch what only shows over many
// battles: leaks, growing frame times, a crash in the tenth restart. Not a benchmark and not a
// test; run it by hand after changes to the session, the battle's lifecycle or the presentation.
//
// Two sessions, one per product (the default product first), each from the headset's start
// through the calibration onto a placed 1 m x 0.6 m table, its tutorial played to the relay
// capture, PLAY on the rail, and then one match after another: the results, AGAIN on the rail,
// the next match. The matches cycle through every packed scenario under both difficulties; a
// match on another scenario than the one the session would pick is started through the host's
// development hook for scenarios (DebugLoadScenario), which restarts from the results through the
// same signal AGAIN sends. The player sends every unit at the nearest opponent every two seconds
// (in the tutorial: onto the relay). A battle still running after the game-time cap is abandoned
// through the rail's RESTART, confirmed (there is no resign in the session).
//
// Printed per battle: scenario, product, difficulty, outcome, ticks, mean and worst frame time,
// resident memory (VmRSS) after it; then the verdict. Exit status 0 when every check passed.
//
//     build/Bench/SoakRun [battles]        (20 by default)
//
// The packed resources are read from DUSKVANE_RESOURCES when it is set; otherwise from the first
// "Resources" folder found walking up from the program's own folder.

#include "../Tests/Support/ChargeOrder.h"
#include "App/GameBootstrap.h"
#include "App/HandScript.h"
#include "App/HeadlessGame.h"
#include "App/ProductKind.h"
#include "BenchResources.h"
#include "Contracts/Catalog.h"
#include "Contracts/GameCommand.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/CalibrationTuning.h"
#include "Interaction/Calibration/TablePlacementDraft.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Interaction/Rail/RailButtonId.h"
#include "Platform/Scene/Application.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/Services/Resources.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using namespace Duskvane;
using SteadyClock = std::chrono::steady_clock;

// Every packed scenario, in the order the matches cycle through them.
constexpr std::array<std::string_view, 4> Scenarios = {"harbour-delta", "last-harbor", "tutorial-capture",
                                                       "tutorial-delta"};
// Game time after which a battle still running is abandoned.
constexpr double BattleCapSeconds = 2500.0;
constexpr double OrderEverySeconds = 2.0;
// The verdict's tolerances: resident memory may grow this much from the second battle on, and a
// repeated battle's mean frame may take this much longer than its first run (ratio, then slack).
constexpr double RssToleranceMb = 2.0;
constexpr double FrameGrowthRatio = 1.25;
constexpr double FrameGrowthSlackMs = 0.05;

struct Plan
{
    App::ProductKind Product = App::ProductKind::V3;
    std::string_view Scenario;
    Difficulty Level = Difficulty::Novice;
    bool Tutorial = false;
};

struct Outcome
{
    Plan Planned;
    std::string Scenario;
    std::string Result;
    int32_t Ticks = 0;
    int64_t Frames = 0;
    double MeanMs = 0.0;
    double WorstMs = 0.0;
    double RawRssMb = 0.0;
    double RssMb = 0.0;
    int32_t Warnings = 0;
    // The battles the host built for this one: one, unless something restarted it.
    int32_t Builds = 0;
};

std::string_view ProductName(App::ProductKind product)
{
    return product == App::ProductKind::V3 ? "v3" : "r2";
}

double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.starts_with("VmRSS:"))
        {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

// The sessions' battles: the first of each product is its tutorial, then the matches begin on the
// product's own match scenario and go round every scenario (or play only `only`), standard then
// novice.
std::vector<Plan> Schedule(int32_t battles, std::string_view only)
{
    std::vector<Plan> plans;
    for (const App::ProductKind product : {App::ProductKind::V3, App::ProductKind::R2})
    {
        const int32_t count = product == App::ProductKind::V3 ? (battles + 1) / 2 : battles / 2;
        const std::string_view tutorial =
            product == App::ProductKind::V3 ? "tutorial-delta" : "tutorial-capture";
        const std::string_view match = product == App::ProductKind::V3 ? "harbour-delta" : "last-harbor";
        const auto first = std::find(Scenarios.begin(), Scenarios.end(), match) - Scenarios.begin();
        for (int32_t i = 0; i < count; ++i)
        {
            if (i == 0)
            {
                plans.push_back({product, tutorial, Difficulty::Novice, true});
                continue;
            }
            const std::size_t round = static_cast<std::size_t>(first + (i - 1) / 2) % Scenarios.size();
            plans.push_back({product, only.empty() ? Scenarios[round] : only,
                             i % 2 == 1 ? Difficulty::Standard : Difficulty::Novice});
        }
    }
    return plans;
}

// A level clear area 0.75 m up and 0.4 m in front of the head, solved as the four-corner
// placement solves the player's corners.
Interaction::CalibrationResult PlacedTable()
{
    Interaction::TablePlacementDraft draft;
    draft.BeginManual(Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1));
    for (const double v : {0.4, 1.0})
    {
        for (const double u : {-0.5, 0.5})
        {
            draft.AddSurfaceCorner({u, 0.75, v});
        }
    }
    Interaction::CalibrationTuning tuning;
    tuning.V3ScreenSizes = true;
    tuning.AllowCompactV3 = true;
    std::shared_ptr<Interaction::CalibrationResult> result;
    if (!draft.TryBuild(&tuning, Interaction::Handedness::Right, 0.009, result) || result == nullptr)
    {
        std::fprintf(stderr, "the table could not be solved: %s\n", draft.Error().c_str());
        std::exit(2);
    }
    return *result;
}

// One product's session on one headless game.
class Session
{
public:
    explicit Session(App::ProductKind product)
        : _preferences(std::filesystem::path()),
          _hands(App::HandScript::Parse("duskvane-hands 1\n"
                                        "0 right tracked tip 0.10 0.85 0.40\n"
                                        "0 left tracked tip -0.10 0.85 0.40\n")),
          _game(product, &_hands,
                [this](App::GameBootstrap& game)
                {
                    game.preferences = &_preferences;
                    Platform::Application::SetDebugBuild(false);
                })
    {
    }

    App::GameBootstrap& Game() noexcept { return _game.Game(); }
    SessionStage Stage() noexcept { return Game().Session().Stage(); }

    // From the headset's start into the tutorial's battle on the placed table.
    bool Start()
    {
        if (!FramesUntil([this] { return Stage() == SessionStage::Calibrating; }, 5.0))
        {
            return false;
        }
        Game().ApplyCalibration(PlacedTable());
        return FramesUntil([this] { return Stage() == SessionStage::Tutorial && Game().Sim() != nullptr; },
                           5.0) &&
               Game().Interpreter() != nullptr;
    }

    // Plays the battle now running to its end (or to the cap) and leaves the session at the
    // tutorial's done prompt or the match's results.
    Outcome Play(const Plan& plan)
    {
        Outcome outcome;
        outcome.Planned = plan;
        const int32_t generation = Game().BuiltGeneration();
        _playedGeneration = generation;
        const SessionStage stage = Stage();
        const double start = _game.Now();
        double nextOrder = start + 0.5;
        double totalMs = 0.0;
        outcome.Scenario = Game().Sim()->Scenario()->Id;
        while (Stage() == stage && Game().BuiltGeneration() == generation &&
               _game.Now() - start < BattleCapSeconds)
        {
            if (_game.Now() >= nextOrder)
            {
                Order(plan.Tutorial);
                nextOrder += OrderEverySeconds;
            }
            const auto begin = SteadyClock::now();
            _game.Frame();
            const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - begin).count();
            totalMs += ms;
            outcome.WorstMs = std::max(outcome.WorstMs, ms);
            ++outcome.Frames;
            if (Game().Sim() != nullptr && Game().BuiltGeneration() == generation)
            {
                outcome.Ticks = Game().Sim()->Tick();
                outcome.Result = ToString(Game().Sim()->Result());
            }
        }
        outcome.MeanMs = outcome.Frames > 0 ? totalMs / static_cast<double>(outcome.Frames) : 0.0;
        if (Stage() == stage && Game().BuiltGeneration() == generation)
        {
            outcome.Result += " (abandoned at the cap)";
        }
        else if (Game().BuiltGeneration() != generation)
        {
            outcome.Result += " (practice restarted)";
        }
        // A second on the results (or the done prompt), as a player reads them.
        _game.RunFor(1.0);
        return outcome;
    }

    // From the results or the done prompt (or a match abandoned at the cap) into the planned
    // battle.
    bool Next(const Plan& plan)
    {
        Game().difficulty = plan.Level;
        if (Stage() == SessionStage::TutorialComplete)
        {
            PressRail(Interaction::RailButtonId::Resume); // PLAY
            if (!Built(_playedGeneration))
            {
                return false;
            }
            _playedGeneration = Game().BuiltGeneration();
            if (CurrentScenario() == plan.Scenario)
            {
                return true;
            }
        }
        if (plan.Scenario != CurrentScenario())
        {
            Game().DebugLoadScenario(plan.Scenario);
        }
        else if (Stage() == SessionStage::Results)
        {
            PressRail(Interaction::RailButtonId::Resume); // AGAIN
        }
        else if (Game().BuiltGeneration() == _playedGeneration)
        {
            PressRail(Interaction::RailButtonId::Restart);
            PressRail(Interaction::RailButtonId::Confirm);
        }
        return Built(_playedGeneration) && CurrentScenario() == plan.Scenario;
    }

    // The battle now running was built from the planned scenario (the session's own choice).
    bool Runs(const Plan& plan)
    {
        return Game().Sim() != nullptr && Game().Sim()->Scenario()->Id == plan.Scenario;
    }

private:
    // A match battle newer than `generation` is built and running.
    bool Built(int32_t generation)
    {
        return FramesUntil(
            [&]
            {
                return Stage() == SessionStage::Match && Game().Session().Generation() != generation &&
                       Game().BuiltGeneration() == Game().Session().Generation() && Game().Sim() != nullptr;
            },
            5.0);
    }

    template <typename Done>
    bool FramesUntil(Done done, double seconds)
    {
        const double until = _game.Now() + seconds;
        while (!done() && _game.Now() < until)
        {
            _game.Frame();
        }
        return done();
    }

    std::string CurrentScenario()
    {
        return Game().Sim() != nullptr ? Game().Sim()->Scenario()->Id : std::string();
    }

    // A rail key pressed as the rail's touch road presses it: the interpreter's answer handed to
    // the host's feedback handling.
    void PressRail(Interaction::RailButtonId key)
    {
        _feedback.clear();
        Game().Interpreter()->Activate(key, &_feedback);
        for (const Interaction::InteractionFeedback& feedback : _feedback)
        {
            Game().HandleFeedback(feedback, _game.Now());
        }
    }

    // Every player unit onto the relay (the tutorial) or at the nearest opponent.
    void Order(bool toRelay)
    {
        const ISimulationView& sim = *Game().Sim();
        const std::string id = "soak-" + std::to_string(++_orders);
        std::shared_ptr<const GameCommand> command;
        if (toRelay)
        {
            _units.clear();
            for (int32_t i = 0; i < sim.EntityCount(); ++i)
            {
                const EntityView e = sim.GetEntityByIndex(i);
                if (e.Side == Side::Player && Catalog::IsUnit(e.Type))
                {
                    _units.push_back(e.Id);
                }
            }
            if (!_units.empty())
            {
                command = GameCommand::Move(id, Issuer::Player, 1000 + _orders, sim.Tick(), _units,
                                            sim.Scenario()->Relay);
            }
        }
        else
        {
            command = Testing::ChargeOrder(sim, id, 1000 + _orders);
        }
        if (command != nullptr)
        {
            Game().Sink().Submit(std::move(command));
        }
    }

    Platform::Preferences _preferences;
    // Both hands resting in view above the table for the whole session.
    App::HandScript _hands;
    App::HeadlessGame _game;
    std::vector<Interaction::InteractionFeedback> _feedback;
    std::vector<int32_t> _units;
    int32_t _orders = 0;
    int32_t _playedGeneration = 0;
};

void PrintOutcome(int32_t number, const Outcome& o)
{
    std::printf("%2d  %-16s %-3s %-8s %-8s %-30s %6d %7.3f %8.3f %7.1f %7.1f %4d\n", number,
                o.Scenario.c_str(), std::string(ProductName(o.Planned.Product)).c_str(),
                ToString(o.Planned.Level).c_str(), o.Planned.Tutorial ? "tutorial" : "match",
                o.Result.c_str(), o.Ticks, o.MeanMs, o.WorstMs, o.RawRssMb, o.RssMb, o.Warnings);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t battles = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string_view only = argc > 2 ? argv[2] : "";
    if (battles < 2 ||
        (!only.empty() && std::find(Scenarios.begin(), Scenarios.end(), only) == Scenarios.end()))
    {
        std::fprintf(
            stderr,
            "usage: SoakRun [battles >= 2] [harbour-delta|last-harbor|tutorial-capture|tutorial-delta]\n");
        return 2;
    }
    Platform::Resources::SetDefaultRoot(Bench::ResourcesRoot());
    const std::vector<Plan> plans = Schedule(battles, only);
    std::printf("SoakRun: %d battles, cap %.0f s of game time each, frames at %.0f Hz\n", battles,
                BattleCapSeconds, static_cast<double>(App::HeadlessGame::DisplayHz));
    std::printf("%2s  %-16s %-3s %-8s %-8s %-30s %6s %7s %8s %7s %7s %4s\n", "#", "scenario", "pr", "level",
                "stage", "outcome", "ticks", "mean_ms", "worst_ms", "rss_mb", "trim_mb", "warn");

    std::vector<Outcome> outcomes;
    std::vector<std::string> failures;
    std::set<std::string> warnings;
    std::unique_ptr<Session> session;
    for (std::size_t i = 0; i < plans.size(); ++i)
    {
        const Plan& plan = plans[i];
        // What the battle logs from its building to its results.
        auto log = std::make_unique<Platform::Log::Capture>();
        if (plan.Tutorial)
        {
            session.reset();
            session = std::make_unique<Session>(plan.Product);
            if (!session->Start() || !session->Runs(plan))
            {
                failures.push_back("battle " + std::to_string(i + 1) + ": the tutorial did not start");
                break;
            }
        }
        else if (!session->Next(plan))
        {
            failures.push_back("battle " + std::to_string(i + 1) + ": " + std::string(plan.Scenario) +
                               " did not start");
            break;
        }
        Outcome outcome = session->Play(plan);
        for (const Platform::LogLine& line : log->Lines())
        {
            outcome.Builds += line.Text.starts_with("[Duskvane] Battle generation ") ? 1 : 0;
            if (line.Level != Platform::LogLevel::Info)
            {
                ++outcome.Warnings;
                warnings.insert(line.Text);
            }
        }
        log.reset();
        outcome.RawRssMb = ResidentMb();
        // The allocator keeps the freed pages of earlier battles as it sees fit; handed back
        // first, what stays resident is what the program still holds.
        malloc_trim(0);
        outcome.RssMb = ResidentMb();
        PrintOutcome(static_cast<int32_t>(i + 1), outcome);
        if (outcome.Builds != 1)
        {
            failures.push_back("battle " + std::to_string(i + 1) + " was built " +
                               std::to_string(outcome.Builds) + " times");
        }
        outcomes.push_back(std::move(outcome));
    }
    session.reset();
    const bool complete = outcomes.size() == plans.size() && failures.empty();

    // Memory: what a battle holds depends on its map and the product, so each product's scenario
    // is held against its own first visit from the second battle on.
    bool rssFlat = true;
    for (const App::ProductKind product : {App::ProductKind::V3, App::ProductKind::R2})
    {
        for (const std::string_view scenario : Scenarios)
        {
            const Outcome* first = nullptr;
            const Outcome* last = nullptr;
            double high = 0.0;
            for (std::size_t i = 1; i < outcomes.size(); ++i)
            {
                if (outcomes[i].Scenario == scenario && outcomes[i].Planned.Product == product)
                {
                    first = first == nullptr ? &outcomes[i] : first;
                    last = &outcomes[i];
                    high = std::max(high, outcomes[i].RssMb);
                }
            }
            if (first == nullptr || first == last)
            {
                continue;
            }
            const double growth = high - first->RssMb;
            std::printf("memory: %s %-16s first %.1f MB, highest %.1f MB, last %.1f MB (growth %+.2f MB)\n",
                        std::string(ProductName(product)).c_str(), std::string(scenario).c_str(),
                        first->RssMb, high, last->RssMb, growth);
            if (growth >= RssToleranceMb)
            {
                rssFlat = false;
                failures.push_back("resident memory grew " + std::to_string(growth) + " MB over the " +
                                   std::string(ProductName(product)) + " battles on " +
                                   std::string(scenario));
            }
        }
    }
    // Frame time: each battle planned again later (same product, scenario and difficulty)
    // against its first run.
    bool framesFlat = true;
    for (std::size_t later = 0; later < outcomes.size(); ++later)
    {
        for (std::size_t first = 0; first < later; ++first)
        {
            const Plan& a = outcomes[first].Planned;
            const Plan& b = outcomes[later].Planned;
            if (a.Product != b.Product || a.Scenario != b.Scenario || a.Level != b.Level ||
                a.Tutorial != b.Tutorial)
            {
                continue;
            }
            const double allowed = outcomes[first].MeanMs * FrameGrowthRatio + FrameGrowthSlackMs;
            std::printf("frames: battle %zu mean %.3f ms against battle %zu mean %.3f ms (allowed %.3f)\n",
                        later + 1, outcomes[later].MeanMs, first + 1, outcomes[first].MeanMs, allowed);
            if (outcomes[later].MeanMs > allowed)
            {
                framesFlat = false;
                failures.push_back("battle " + std::to_string(later + 1) + "'s frames grew against battle " +
                                   std::to_string(first + 1));
            }
            break;
        }
    }

    for (const std::string& warning : warnings)
    {
        std::printf("logged: %s\n", warning.c_str());
    }
    std::printf("verdict: %s\n", complete ? "no crash, every battle played to its end" : "INCOMPLETE");
    std::printf(
        "verdict: RSS %s (after malloc_trim; per product and scenario from battle 2 on, growth < %.1f MB)\n",
        rssFlat ? "flat" : "GROWS", RssToleranceMb);
    std::printf("verdict: frame time %s (a repeated battle's mean within x%.2f + %.2f ms of its first run)\n",
                framesFlat ? "not growing" : "GROWS", FrameGrowthRatio, FrameGrowthSlackMs);
    for (const std::string& failure : failures)
    {
        std::printf("FAIL: %s\n", failure.c_str());
    }
    std::printf("verdict: %s\n", failures.empty() ? "PASS" : "FAIL");
    return failures.empty() ? 0 : 1;
}
