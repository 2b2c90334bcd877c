// The per-frame cost of the command interpreter (CommandInterpreter::Update) on "harbour-delta"
// at the tick of its peak entity count, its opponent AI on Standard against an idle player,
// over the plain board, with one hand dragging a selection box: every frame carries one move
// of the boxing finger, far enough to redraw the box.
//
// The packed scenarios are read from DUSKVANE_RESOURCES when set, else from the first
// "Resources" folder found walking up from the program's folder.
//
//     build/<dir>/Bench/InterpreterBench

#include "BenchResources.h"
#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/ICommandSink.h"
#include "Interaction/Command/InteractionContext.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/BoardMapping.h"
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

class NullSink final : public ICommandSink
{
public:
    RejectReason Submit(std::shared_ptr<const GameCommand>) override { return RejectReason::None; }
};

using Bench::AtPeak;
using Bench::PackedScenario;

ContactEvent Touch(ContactEventType type, double time, TablePoint p, TablePoint down)
{
    ContactEvent e;
    e.Type = type;
    e.Hand = Handedness::Right;
    e.Sequence = 1;
    e.Time = time;
    e.OnsetTime = time;
    e.Position = p;
    e.DownPosition = down;
    e.DisplacementM = TablePoint::Distance(p, down);
    return e;
}

void BM_InterpreterUpdateBoxDragAtHarbourDeltaPeak(benchmark::State& state)
{
    const auto scenario = PackedScenario("harbour-delta");
    const auto sim = AtPeak(scenario);
    auto layout = std::make_shared<BoardLayout>(0.05, 0.09, 0.6, 0.4);
    auto mapping = std::make_shared<const BoardMapping>(layout, scenario->WidthMm(), scenario->DepthMm());
    auto tuning = std::make_shared<InterpreterTuning>();
    tuning->BoxSelect = true;
    CommandInterpreter interpreter(std::make_shared<NullSink>(), tuning, nullptr, 0);
    std::vector<InteractionFeedback> feedback;
    feedback.reserve(16);
    double t = 1.0;
    interpreter.Update(InteractionContext(sim.get(), mapping, nullptr, false, false, t), &feedback);

    // Down on a point with no touch target under it, then drag to start the box.
    TablePoint down = layout->BoardRect().Center();
    for (double v = 0.47; v > 0.11; v -= 0.01)
    {
        const TargetPick pick = interpreter.Markers().Pick(TablePoint(0.63, v), TargetFilter::All);
        if (pick.Count == 0 && pick.ExcludedCount == 0)
        {
            down = TablePoint(0.63, v);
            break;
        }
    }
    std::vector<ContactEvent> events{Touch(ContactEventType::Down, t += 0.01, down, down),
                                     Touch(ContactEventType::Move, t += 0.01,
                                           TablePoint(down.U - 0.02, down.V - 0.02), down)};
    interpreter.Update(InteractionContext(sim.get(), mapping, nullptr, false, false, t), events, &feedback);
    if (!interpreter.BoxActive())
    {
        state.SkipWithError("the box did not start");
        return;
    }
    std::vector<ContactEvent> move(1);
    int64_t k = 0;
    for (auto _ : state)
    {
        t += 0.011;
        const double d = 0.02 + 0.002 * static_cast<double>(k++ % 50);
        move[0] = Touch(ContactEventType::Move, t, TablePoint(down.U - d, down.V - d), down);
        feedback.clear();
        interpreter.Update(InteractionContext(sim.get(), mapping, nullptr, false, false, t), move, &feedback);
        benchmark::DoNotOptimize(feedback.data());
    }
    state.counters["entities"] = static_cast<double>(sim->EntityCount());
}

BENCHMARK(BM_InterpreterUpdateBoxDragAtHarbourDeltaPeak)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
