// Submitting 100,000 commands of one tick to the battle's queue in the order they execute, as a
// replayed record or a busy frame hands them over: each should cost the same however many wait.
//
//     build/<dir>/Bench/CommandQueueBench

#include "BenchResources.h"
#include "Contracts/GameCommand.h"
#include "Simulation/Battle/Simulation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Duskvane;

constexpr int32_t CommandCount = 100000;

void BM_SubmitSameTickCommandsInKeyOrder(benchmark::State& state)
{
    const auto scenario = Bench::PackedScenario("last-harbor");
    // Made once: the measured loop does only the submissions.
    std::vector<std::shared_ptr<const GameCommand>> commands;
    commands.reserve(CommandCount);
    const std::vector<int32_t> units{2};
    for (int32_t i = 0; i < CommandCount; ++i)
    {
        commands.push_back(GameCommand::Move("q-" + std::to_string(i), Issuer::Player, i, 0, units,
                                             LogicalPoint{6000, 8000}));
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        auto battle = Simulation::Create(scenario, 1, Difficulty::Standard);
        state.ResumeTiming();
        for (const auto& command : commands)
        {
            benchmark::DoNotOptimize(battle->Submit(command));
        }
        state.PauseTiming();
        battle.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CommandCount);
}
BENCHMARK(BM_SubmitSameTickCommandsInKeyOrder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
