// The per-frame cost of the command deck's model, the touch targets and the radar together
// (DeckModel::Update, MarkerSet::Rebuild over the plain board, RadarPlot::Gather) on
// "harbour-delta" at the tick of its peak entity count, its opponent AI on Standard against an
// idle player, with the player's whole army and Core selected.
//
// The packed scenarios are read from DUSKVANE_RESOURCES when set, else from the first
// "Resources" folder found walking up from the program's folder.
//
//     build/<dir>/Bench/CommandsCoreBench

#include "BenchResources.h"
#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Deck/RadarPlot.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/BoardMapping.h"
#include "Interaction/Targeting/MarkerSet.h"
#include "PeakBattle.h"
#include "Simulation/Battle/Simulation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Duskvane;
using namespace Duskvane::Interaction;

using Bench::AtPeak;
using Bench::PackedScenario;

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
