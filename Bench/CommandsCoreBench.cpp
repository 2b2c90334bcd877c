// The per-frame cost of the command deck's model, the touch targets and the radar together
// (DeckModel::Update, MarkerSet::Rebuild over the plain board, RadarPlot::Gather) on
// "harbour-delta" at the tick of its peak entity count, its opponent AI on Standard against an
// idle player, with the player's whole army and Core selected.
//
// The packed scenarios are read from DUSKVANE_RESOURCES when set, else from the first
// "Resources" folder found walking up from the program's folder.
//
//     build/<dir>/Bench/CommandsCoreBench

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Deck/RadarPlot.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/BoardMapping.h"
#include "Interaction/Targeting/MarkerSet.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace Duskvane;
using namespace Duskvane::Interaction;

std::shared_ptr<const ScenarioDef> PackedScenario(const std::string& id)
{
    std::filesystem::path root;
    if (const char* env = std::getenv("DUSKVANE_RESOURCES"); env != nullptr && *env != '\0')
    {
        root = env;
    }
    else
    {
        for (auto dir = std::filesystem::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
             dir = dir.parent_path())
        {
            if (std::filesystem::exists(dir / "Resources" / "Scenarios" / (id + ".json")))
            {
                root = dir / "Resources";
                break;
            }
        }
    }
    std::ifstream in(root / "Scenarios" / (id + ".json"), std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("cannot find the packed scenario " + id + ": set DUSKVANE_RESOURCES");
    }
    return ScenarioLoader::LoadOrThrow(std::string{std::istreambuf_iterator<char>(in), {}});
}

// The battle stepped to the tick after which it held the most entities.
std::unique_ptr<Simulation> AtPeak(const std::shared_ptr<const ScenarioDef>& scenario)
{
    auto probe = Simulation::Create(scenario, 1, Difficulty::Standard);
    int32_t peakTick = 0;
    int32_t peakCount = probe->EntityCount();
    while (probe->Phase() == MatchPhase::Running)
    {
        probe->Step();
        if (probe->EntityCount() > peakCount)
        {
            peakCount = probe->EntityCount();
            peakTick = probe->Tick();
        }
    }
    auto sim = Simulation::Create(scenario, 1, Difficulty::Standard);
    while (sim->Tick() < peakTick)
    {
        sim->Step();
    }
    return sim;
}

void BM_DeckMarkersRadarAtHarbourDeltaPeak(benchmark::State& state)
{
    const auto scenario = PackedScenario("harbour-delta");
    const auto sim = AtPeak(scenario);
    std::vector<int32_t> selection;
    for (int32_t i = 0; i < sim->EntityCount(); ++i)
    {
        const EntityView e = sim->GetEntityByIndex(i);
        if (e.Side == Side::Player && (e.IsUnit() || e.Type == EntityType::Core))
        {
            selection.push_back(e.Id);
        }
    }
    auto layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    auto mapping = std::make_shared<const BoardMapping>(layout, scenario->WidthMm(), scenario->DepthMm());
    DeckModel deck;
    MarkerSet markers;
    RadarPlot radar;
    radar.SetScenario(scenario.get());
    const DeckInput input(sim.get(), selection, true, LogicalPoint(scenario->WidthMm() / 2, scenario->DepthMm() / 2),
                          Side::Player, nullptr);
    for (auto _ : state)
    {
        deck.Update(input);
        markers.Rebuild(sim.get(), mapping);
        radar.Gather(sim.get(), 0.5);
        benchmark::DoNotOptimize(deck.CameoCount);
        benchmark::DoNotOptimize(radar.MarkCount());
    }
    state.counters["entities"] = sim->EntityCount();
    state.counters["reservations"] = sim->ReservationCount();
    state.counters["at_tick"] = sim->Tick();
    state.counters["selected"] = static_cast<double>(selection.size());
}
BENCHMARK(BM_DeckMarkersRadarAtHarbourDeltaPeak)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
