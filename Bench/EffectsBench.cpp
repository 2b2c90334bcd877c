// Cost of one frame of the battle effects at the height of a harbour-delta match in which the
// player keeps sending its units at the nearest enemy: the battle's shots, deaths and impacts of the three
// seconds that hold the most of them are recorded once and replayed in a loop at 20 ticks a second into the
// effects system, 60 frames a second, so the pools stay as full as the peak fills them. A frame is what the
// presenter does with them: ageing both halves, the scorch marks and rings into the table batch and the
// solids into the effects batch, with the layered half emitting into a headless renderer. Reported beside the
// time: the live records, the quads and instances written and the drops (which must stay 0).
//
//     build/<dir>/Bench/EffectsBench

#include "../Tests/Support/ChargeOrder.h"
#include "BenchResources.h"
#include "Contracts/Catalog.h"
#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/EffectsSystem.h"
#include "Presentation/OverlayBatch.h"
#include "Presentation/OverlayColors.h"
#include "Simulation/Battle/Simulation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Duskvane;
using Platform::Vector3;
using Presentation::EffectsSystem;
using Presentation::FxRenderer;
using Presentation::OverlayBatch;

constexpr int32_t RecordedTicks = 60;
constexpr int32_t FramesPerTick = 3;
constexpr int32_t OrderEveryTicks = 100;
constexpr float FrameSeconds = 1.0f / 60.0f;
// The presenter's board at 0.025 m per logical metre, with miniatures at 40 times that.
constexpr float MetresPerMm = 0.025f * 0.001f;
constexpr float U = 0.001f;

struct Happening
{
    SimEventType Type = SimEventType::ShotFired;
    EntityType Shooter = EntityType::Skimmer;
    Duskvane::Side Side = Duskvane::Side::Player;
    bool Structure = false;
    int32_t Id = 0;
    Vector3 From;
    Vector3 To;
};

Vector3 Board(LogicalPoint p, float y)
{
    return {static_cast<float>(p.X) * MetresPerMm, y, static_cast<float>(p.Z) * MetresPerMm};
}

// The happenings of one tick.
std::vector<Happening> HappeningsOf(const Simulation& sim)
{
    std::vector<Happening> tick;
    for (int32_t i = 0; i < sim.LastTickEventCount(); ++i)
    {
        const SimEvent e = sim.GetLastTickEvent(i);
        Happening h{e.Type, e.EntityType, e.Side, !Catalog::IsUnit(e.EntityType), e.EntityId, {}, {}};
        EntityView shooter;
        EntityView target;
        switch (e.Type)
        {
        case SimEventType::ShotFired:
            if (!sim.TryGetEntity(e.EntityId, shooter) || !sim.TryGetEntity(e.OtherEntityId, target))
            {
                continue;
            }
            h.Shooter = shooter.Type;
            h.From = Board(shooter.Position, 0.006f);
            h.To = Board(target.Position, 0.004f);
            break;
        case SimEventType::EntityDestroyed:
        case SimEventType::Impact:
            h.To = Board(e.Position, 0.0f);
            break;
        default:
            continue;
        }
        tick.push_back(h);
    }
    return tick;
}

// The happenings of the three seconds of the match that hold the most of them, tick by tick.
std::vector<std::vector<Happening>> Record()
{
    const auto scenario = Bench::PackedScenario("harbour-delta");
    auto sim = Simulation::Create(scenario, 1, Difficulty::Standard);
    std::vector<std::vector<Happening>> match;
    int32_t sequence = 0;
    while (sim->Phase() == MatchPhase::Running)
    {
        if (sim->Tick() % OrderEveryTicks == 0)
        {
            ++sequence;
            if (const auto order = Testing::ChargeOrder(*sim, "p-" + std::to_string(sequence), sequence))
            {
                sim->Submit(order);
            }
        }
        sim->Step();
        match.push_back(HappeningsOf(*sim));
    }
    size_t best = 0;
    size_t bestCount = 0;
    size_t count = 0;
    for (size_t t = 0; t < match.size(); ++t)
    {
        count += match[t].size();
        if (t >= RecordedTicks)
        {
            count -= match[t - RecordedTicks].size();
        }
        if (count > bestCount)
        {
            bestCount = count;
            best = t + 1 - std::min<size_t>(t + 1, RecordedTicks);
        }
    }
    return {match.begin() + static_cast<std::ptrdiff_t>(best),
            match.begin() + static_cast<std::ptrdiff_t>(std::min(best + RecordedTicks, match.size()))};
}

class Replay
{
public:
    Replay() : _ticks(Record()) { _effects.SetV3(true, _renderer.get(), nullptr, nullptr); }

    void Frame()
    {
        if (_frame++ % FramesPerTick == 0)
        {
            for (const Happening& h : _ticks[_next])
            {
                Happen(h);
            }
            _next = (_next + 1) % _ticks.size();
        }
        _effects.Update(FrameSeconds);
        _table.Begin();
        _fx.Begin();
        _effects.EmitScorchMarks(_table, 1.0f);
        _effects.EmitRings(_table);
        _effects.EmitSolids(_fx, 1.0f, 0.002f, {0.4f, 0.5f, -0.3f});
    }

    const EffectsSystem& Effects() const { return _effects; }
    const FxRenderer& Renderer() const { return *_renderer; }
    const OverlayBatch& Fx() const { return _fx; }

private:
    void Happen(const Happening& h)
    {
        switch (h.Type)
        {
        case SimEventType::ShotFired:
            _effects.Shot(h.From, h.To, 0.002f, 0.003f, U, h.Shooter, h.Side, _colors);
            break;
        case SimEventType::EntityDestroyed:
            _effects.Death(h.To.x, h.To.z, 0.0f, 0.005f, h.Structure, h.Structure ? 0.05f : 0.0f, U, h.Side,
                           _colors, static_cast<uint32_t>(h.Id) * 2654435761u + 2654435769u, nullptr, true,
                           h.Id);
            break;
        default:
            _effects.Impact(h.To, U, h.Side, _colors);
            break;
        }
    }

    std::vector<std::vector<Happening>> _ticks;
    size_t _next = 0;
    int64_t _frame = 0;
    EffectsSystem _effects;
    std::unique_ptr<FxRenderer> _renderer = FxRenderer::CreateHeadless();
    const Presentation::OverlayColors _colors{false};
    OverlayBatch _table{OverlayBatch::TableOverlayVertices, OverlayBatch::TableOverlayIndices};
    OverlayBatch _fx{OverlayBatch::EffectsVertices, OverlayBatch::EffectsIndices};
};

void BM_EffectsFrameAtHarbourDeltaPeak(benchmark::State& state)
{
    Replay replay;
    // One pass over the recording fills the pools as the peak does.
    for (int32_t i = 0; i < RecordedTicks * FramesPerTick; ++i)
    {
        replay.Frame();
    }
    int64_t live = 0;
    int64_t quads = 0;
    int64_t vertices = 0;
    int64_t dropped = 0;
    for (auto _ : state)
    {
        replay.Frame();
        live += replay.Effects().ActiveCount();
        const FxRenderer& r = replay.Renderer();
        quads += r.Clip().QuadCount() + r.Additive().QuadCount() + r.Multiply().QuadCount();
        vertices += replay.Fx().VertexCount();
        dropped += r.DroppedPrimitives();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(live) / n;
    state.counters["quads"] = static_cast<double>(quads) / n;
    state.counters["fxVertices"] = static_cast<double>(vertices) / n;
    state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(BM_EffectsFrameAtHarbourDeltaPeak)->Unit(benchmark::kMicrosecond);

// The worst case: every frame four shots of every weapon kind in turn, a death and an impact, so
// that the pools stay full and every slot is reused.
void BM_EffectsFrameWithFullPools(benchmark::State& state)
{
    EffectsSystem effects;
    auto renderer = FxRenderer::CreateHeadless();
    effects.SetV3(true, renderer.get(), nullptr, nullptr);
    const Presentation::OverlayColors colors(false);
    OverlayBatch table{OverlayBatch::TableOverlayVertices, OverlayBatch::TableOverlayIndices};
    OverlayBatch fx{OverlayBatch::EffectsVertices, OverlayBatch::EffectsIndices};
    static constexpr EntityType Shooters[] = {EntityType::Skimmer, EntityType::Lancer, EntityType::Howler,
                                              EntityType::Battery, EntityType::Harpooners};
    int64_t frame = 0;
    const auto step = [&]
    {
        const float x = 0.01f * static_cast<float>(frame % 60);
        for (int32_t i = 0; i < 4; ++i)
        {
            const EntityType shooter = Shooters[(frame + i) % 5];
            effects.Shot({x, 0.006f, 0.1f * static_cast<float>(i)}, {x + 0.2f, 0.004f, 0.3f}, 0.002f, 0.003f,
                         U, shooter, Side::Player, colors, (frame + i) % 3 == 0 ? 1.0f : -1.0f,
                         {x + 0.2f, 0, 0.3f});
        }
        effects.Death(x, 0.4f, 0, 0.005f, frame % 4 == 0, 0.05f, U, Side::Opponent, colors,
                      static_cast<uint32_t>(frame), nullptr, true, static_cast<int32_t>(frame % 50) + 1);
        effects.Impact({x, 0, 0.5f}, U, Side::Player, colors);
        ++frame;
        effects.Update(FrameSeconds);
        table.Begin();
        fx.Begin();
        effects.EmitScorchMarks(table, 1.0f);
        effects.EmitRings(table);
        effects.EmitSolids(fx, 1.0f, 0.002f, {0.4f, 0.5f, -0.3f});
    };
    for (int32_t i = 0; i < 600; ++i)
    {
        step();
    }
    int64_t quads = 0;
    int64_t dropped = 0;
    for (auto _ : state)
    {
        step();
        quads += renderer->Clip().QuadCount() + renderer->Additive().QuadCount() +
                 renderer->Multiply().QuadCount();
        dropped += renderer->DroppedPrimitives();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["live"] = effects.ActiveCount();
    state.counters["quads"] = static_cast<double>(quads) / n;
    state.counters["fxVertices"] = fx.VertexCount();
    state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(BM_EffectsFrameWithFullPools)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
