#pragma once
// Small battles for the simulation's tests: an open battlefield with both Cores and the relay,
// start units added by side, and a few readers of a battle's events and log.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/SimEvent.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane::Fixtures
{

// 24 x 16 cells of 1 m: the player's Core at [1,1], the opponent's at [20,12], the relay at the
// centre of cell [12,8] = (12500mm, 8500mm) with the default 1.5 m radius. r2 rules; the
// opponent side exists but hosts no AI unless asked.
inline ScenarioDef Battlefield(bool opponentAi = false)
{
    ScenarioDef s = OpenField(24, 16);
    s.Player->CoreCell = GridCell{1, 1};
    s.Opponent.emplace();
    s.Opponent->CoreCell = GridCell{20, 12};
    s.OpponentAiEnabled = opponentAi;
    s.Relay = LogicalPoint{12500, 8500};
    return s;
}

// Appends a start unit to a side of the scenario.
inline void AddUnit(ScenarioDef& s, Side side, EntityType type, LogicalPoint position)
{
    SideStart& start = side == Side::Opponent ? *s.Opponent : *s.Player;
    start.UnitTypes->push_back(type);
    start.UnitPositions->push_back(position);
}

inline std::shared_ptr<const ScenarioDef> Share(ScenarioDef s)
{
    return std::make_shared<const ScenarioDef>(std::move(s));
}

inline std::unique_ptr<Simulation> Battle(ScenarioDef s, uint32_t seed = 1,
                                          Difficulty difficulty = Difficulty::Standard)
{
    return Simulation::Create(Share(std::move(s)), seed, difficulty);
}

// The events of the battle's last step, in order.
inline std::vector<SimEvent> LastEvents(const Simulation& sim)
{
    std::vector<SimEvent> events;
    for (int32_t i = 0; i < sim.LastTickEventCount(); ++i)
    {
        events.push_back(sim.GetLastTickEvent(i));
    }
    return events;
}

// The texts of the battle's last events ("RelayProgress@19" ...).
inline std::vector<std::string> LastEventTexts(const Simulation& sim)
{
    std::vector<std::string> texts;
    for (const SimEvent& e : LastEvents(sim))
    {
        texts.push_back(e.ToString());
    }
    return texts;
}

// The texts of the executed-command log ("@0 Move#p-1@0 accepted" ...).
inline std::vector<std::string> LogTexts(const Simulation& sim)
{
    std::vector<std::string> texts;
    for (const ExecutedCommandRecord& r : sim.CopyExecutedCommandLog())
    {
        texts.push_back(r.ToString());
    }
    return texts;
}

// Steps until the battle's next tick is `tick`.
inline void StepTo(Simulation& sim, int32_t tick)
{
    while (sim.Tick() < tick)
    {
        sim.Step();
    }
}

inline EntityView ViewOf(const Simulation& sim, int32_t id)
{
    EntityView view;
    sim.TryGetEntity(id, view);
    return view;
}

} // namespace Duskvane::Fixtures
