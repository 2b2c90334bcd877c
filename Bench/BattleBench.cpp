// Cost of whole battles on the packed match maps, headless, with the opponent AI of the map's
// rule set on Standard against an idle player: the tick ("harbour-delta" under v3, "last-harbor"
// under r2; mean, 99th-percentile and worst microseconds per tick, ticks per second), the same
// for a stress battle ("harbour-delta" with both sides topped up to their unit cap, the player's
// army sent against the opponent's Core), the state digest at the peak entity count of each, and
// the replay of a recorded match with a digest after every tick.
//
// The packed scenarios are read from the folder named by the environment variable
// DUSKVANE_RESOURCES when it is set; otherwise from the first "Resources" folder found walking up
// from the program's own folder, which finds the checkout's Resources/ from build/<dir>/Bench/.
//
//     build/<dir>/Bench/BattleBench
//     DUSKVANE_RESOURCES=/path/to/Resources build/<dir>/Bench/BattleBench --benchmark_filter=Digest

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/ExecutedCommandRecord.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Battle/SimulationReplay.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "Simulation/Content/ScenarioValidator.h"

#include "BenchResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using Duskvane::Difficulty;
using Duskvane::Entity;
using Duskvane::ExecutedCommandRecord;
using Duskvane::GameCommand;
using Duskvane::MatchPhase;
using Duskvane::ScenarioDef;
using Duskvane::Simulation;
using Duskvane::SimulationReplay;
using Clock = std::chrono::steady_clock;

// --- The packed scenarios ----------------------------------------------------------------------

using Duskvane::Bench::PackedScenario;

// "harbour-delta" with both sides topped up to their unit cap: Lancers, Skimmers and Bulwarks in
// turn on the free walkable cells in rings around each Core, each kept only while the scenario
// stays sound.
std::shared_ptr<const ScenarioDef> StressScenario()
{
    ScenarioDef s = *PackedScenario("harbour-delta");
    const int32_t cap = Duskvane::Ruleset::ForId(s.RulesetId).UnitCapPerSide();
    constexpr Duskvane::EntityType kinds[] = {Duskvane::EntityType::Lancer, Duskvane::EntityType::Skimmer,
                                              Duskvane::EntityType::Bulwark};
    for (Duskvane::SideStart* start : {&*s.Player, &*s.Opponent})
    {
        const int32_t cx = start->CoreCell.X + 1;
        const int32_t cz = start->CoreCell.Z + 1;
        size_t next = 0;
        for (int32_t r = 3; r < 16 && static_cast<int32_t>(start->UnitTypes->size()) < cap; ++r)
        {
            for (int32_t dz = -r; dz <= r; ++dz)
            {
                for (int32_t dx = -r; dx <= r; ++dx)
                {
                    const int32_t x = cx + dx;
                    const int32_t z = cz + dz;
                    if ((std::abs(dx) != r && std::abs(dz) != r) || x < 0 || z < 0 || x >= s.GridWidth ||
                        z >= s.GridDepth || static_cast<int32_t>(start->UnitTypes->size()) >= cap ||
                        !ScenarioDef::IsWalkable(s.TerrainAt(Duskvane::GridCell{x, z})))
                    {
                        continue;
                    }
                    start->UnitTypes->push_back(kinds[next % std::size(kinds)]);
                    start->UnitPositions->push_back(
                        Duskvane::LogicalPoint{x * s.CellMm + s.CellMm / 2, z * s.CellMm + s.CellMm / 2});
                    if (Duskvane::ScenarioValidator::ValidateStructure(s).empty())
                    {
                        ++next;
                    }
                    else
                    {
                        start->UnitTypes->pop_back();
                        start->UnitPositions->pop_back();
                    }
                }
            }
        }
    }
    return std::make_shared<const ScenarioDef>(std::move(s));
}

// The battles, by benchmark argument.
enum Setup : int64_t
{
    HarbourDeltaMatch = 0,
    LastHarborMatch = 1,
    StressBattle = 2,
};

std::string_view SetupName(int64_t setup)
{
    switch (setup)
    {
    case HarbourDeltaMatch:
        return "harbour-delta";
    case LastHarborMatch:
        return "last-harbor";
    default:
        return "stress (harbour-delta at the unit caps)";
    }
}

std::shared_ptr<const ScenarioDef> ScenarioOf(int64_t setup)
{
    switch (setup)
    {
    case HarbourDeltaMatch:
        return PackedScenario("harbour-delta");
    case LastHarborMatch:
        return PackedScenario("last-harbor");
    default:
        return StressScenario();
    }
}

// The stress battle lasts this long at most.
constexpr int32_t StressTicks = 3000;

std::unique_ptr<Simulation> NewBattle(const std::shared_ptr<const ScenarioDef>& scenario)
{
    return Simulation::Create(scenario, scenario->DefaultSeed, Difficulty::Standard);
}

std::vector<int32_t> PlayerUnits(const Simulation& sim)
{
    std::vector<int32_t> units;
    for (const std::unique_ptr<Entity>& e : sim.Entities())
    {
        if (e->IsUnit && e->Side == Duskvane::Side::Player && e->HealthMilli > 0)
        {
            units.push_back(e->Id);
        }
    }
    return units;
}

// What the player does before the step of the battle's current tick: nothing in the matches; in
// the stress battle, at tick 1, the whole army attacks the opponent's Core.
void PlayerTurn(Simulation& sim, int64_t setup)
{
    if (setup != StressBattle || sim.Tick() != 1)
    {
        return;
    }
    for (const std::unique_ptr<Entity>& e : sim.Entities())
    {
        if (!e->IsUnit && e->Side == Duskvane::Side::Opponent && e->Type == Duskvane::EntityType::Core)
        {
            sim.Submit(GameCommand::Attack("p-1", Duskvane::Issuer::Player, 1, 1, PlayerUnits(sim), e->Id));
        }
    }
}

bool Going(const Simulation& sim, int64_t setup)
{
    return sim.Phase() == MatchPhase::Running && (setup != StressBattle || sim.Tick() < StressTicks);
}

// --- The tick over a whole match ---------------------------------------------------------------

// One iteration is a whole battle, stepped until it ends (by a Core, the objective or the time
// limit; the stress battle after StressTicks at most). Every tick is timed on its own.
void BM_BattleTick(benchmark::State& state)
{
    const int64_t setup = state.range(0);
    const std::shared_ptr<const ScenarioDef> scenario = ScenarioOf(setup);
    std::vector<double> tickUs;
    tickUs.reserve(static_cast<size_t>(scenario->TimeoutTicks) * 4);
    double worst = 0;
    int32_t worstTick = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Simulation> sim = NewBattle(scenario);
        state.ResumeTiming();
        while (Going(*sim, setup))
        {
            PlayerTurn(*sim, setup);
            const Clock::time_point start = Clock::now();
            sim->Step();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            tickUs.push_back(us);
            if (us > worst)
            {
                worst = us;
                worstTick = sim->Tick() - 1;
            }
        }
        state.PauseTiming();
        state.counters["last_tick"] = sim->Tick() - 1;
        state.counters["result"] = static_cast<double>(sim->Result());
        sim.reset();
        state.ResumeTiming();
    }
    double total = 0;
    for (const double us : tickUs)
    {
        total += us;
    }
    std::vector<double> sorted = tickUs;
    std::sort(sorted.begin(), sorted.end());
    const auto ticks = static_cast<double>(tickUs.size());
    state.counters["ticks"] = ticks / static_cast<double>(state.iterations());
    state.counters["mean_us_per_tick"] = total / ticks;
    state.counters["p99_us_per_tick"] = sorted[static_cast<size_t>(ticks * 0.99)];
    state.counters["worst_us_per_tick"] = sorted.back();
    state.counters["worst_at_tick"] = worstTick;
    state.counters["ticks_per_second"] = ticks / (total / 1e6);
    state.SetLabel(std::string(SetupName(setup)));
}
BENCHMARK(BM_BattleTick)
    ->Arg(HarbourDeltaMatch)
    ->Arg(LastHarborMatch)
    ->Arg(StressBattle)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// --- The digest at the peak entity count ---------------------------------------------------------

// The battle is stepped once to find the tick after which it holds the most entities, and again
// up to that tick; the digest of that state is then measured.
void BM_DigestAtPeakEntityCount(benchmark::State& state)
{
    const int64_t setup = state.range(0);
    const std::shared_ptr<const ScenarioDef> scenario = ScenarioOf(setup);
    std::unique_ptr<Simulation> probe = NewBattle(scenario);
    int32_t peakTick = 0;
    int32_t peakCount = probe->EntityCount();
    while (Going(*probe, setup))
    {
        PlayerTurn(*probe, setup);
        probe->Step();
        if (probe->EntityCount() > peakCount)
        {
            peakCount = probe->EntityCount();
            peakTick = probe->Tick();
        }
    }
    std::unique_ptr<Simulation> sim = NewBattle(scenario);
    while (sim->Tick() < peakTick)
    {
        PlayerTurn(*sim, setup);
        sim->Step();
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sim->ComputeStateHash());
    }
    state.counters["entities"] = sim->EntityCount();
    state.counters["reservations"] = sim->TotalReservationCount();
    state.counters["at_tick"] = sim->Tick();
    state.SetLabel(std::string(SetupName(setup)));
}
BENCHMARK(BM_DigestAtPeakEntityCount)
    ->Arg(HarbourDeltaMatch)
    ->Arg(LastHarborMatch)
    ->Arg(StressBattle)
    ->Unit(benchmark::kMicrosecond);

// --- Replay --------------------------------------------------------------------------------------

// A match recorded with a player who sends every unit to the relay at tick 20, then rebuilt
// from its log by the replay with a digest after every tick.
void BM_ReplayMatch(benchmark::State& state)
{
    const std::shared_ptr<const ScenarioDef> scenario = ScenarioOf(state.range(0));
    std::unique_ptr<Simulation> recorded = NewBattle(scenario);
    while (recorded->Phase() == MatchPhase::Running)
    {
        if (recorded->Tick() == 20)
        {
            recorded->Submit(GameCommand::Move("p-1", Duskvane::Issuer::Player, 1, 20, PlayerUnits(*recorded),
                                               recorded->RelayPoint()));
        }
        recorded->Step();
    }
    const int32_t ticks = recorded->Tick();
    const std::vector<ExecutedCommandRecord> log = recorded->CopyExecutedCommandLog();
    std::vector<uint64_t> digests(static_cast<size_t>(ticks) + 1);
    for (auto _ : state)
    {
        std::unique_ptr<Simulation> replayed =
            SimulationReplay::Run(scenario, scenario->DefaultSeed, Difficulty::Standard, log, ticks, digests);
        benchmark::DoNotOptimize(replayed->Tick());
    }
    state.counters["ticks"] = ticks;
    state.counters["ticks_per_second"] = benchmark::Counter(
        static_cast<double>(ticks) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(SetupName(state.range(0))));
}
BENCHMARK(BM_ReplayMatch)->Arg(HarbourDeltaMatch)->Arg(LastHarborMatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
