#pragma once
// Small battlefields for the combat, shell and veterancy tests: an open field with both Cores
// tucked into far corners (out of every weapon's reach of the middle), start units placed by
// hand, and readers of the events a battle emits over several ticks.

#include "Simulation/Fixtures/MovementFixtures.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"

#include "Contracts/Enums.h"
#include "Contracts/ExtraEntityDef.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/SimEvent.h"
#include "Simulation/Battle/Simulation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Duskvane::CombatFixtures
{

using MovementFixtures::AddUnits;
using MovementFixtures::EntityOf;
using MovementFixtures::EventsOf;
using MovementFixtures::Start;
using MovementFixtures::StepTicks;

// 60 x 40 cells of 1 m: the player's Core at [0,0], the opponent's at [57,37], the relay at the
// centre of cell [1,38]. The middle of the field, around (30000, 20000), is more than 20 m from
// either Core and from the relay.
inline ScenarioDef Field(int32_t width = 60, int32_t depth = 40)
{
    ScenarioDef s = Fixtures::OpenField(width, depth);
    s.Player->CoreCell = GridCell{0, 0};
    s.Opponent.emplace();
    s.Opponent->CoreCell = GridCell{width - 3, depth - 3};
    s.Relay = LogicalPoint{1500, (depth - 2) * 1000 + 500};
    return s;
}

// Adds a finished structure at a cell.
inline void AddStructure(ScenarioDef& s, Side side, EntityType type, GridCell cell)
{
    s.ExtraEntities->push_back(ExtraEntityDef{side, type, cell});
}

// The events of the battle's last step, in order.
inline std::vector<SimEvent> LastEventsOf(const Simulation& sim)
{
    std::vector<SimEvent> events;
    for (int32_t i = 0; i < sim.LastTickEventCount(); ++i)
    {
        events.push_back(sim.GetLastTickEvent(i));
    }
    return events;
}

// Steps `ticks` times and keeps every event of every step, in order.
inline std::vector<SimEvent> StepAndRecord(Simulation& sim, int32_t ticks)
{
    std::vector<SimEvent> all;
    for (int32_t i = 0; i < ticks; ++i)
    {
        sim.Step();
        for (int32_t k = 0; k < sim.LastTickEventCount(); ++k)
        {
            all.push_back(sim.GetLastTickEvent(k));
        }
    }
    return all;
}

// Steps until `done` holds after a step, at most `limit` steps; answers every event on the way.
inline std::vector<SimEvent> StepUntil(Simulation& sim, const std::function<bool()>& done, int32_t limit)
{
    std::vector<SimEvent> all;
    for (int32_t i = 0; i < limit; ++i)
    {
        sim.Step();
        for (int32_t k = 0; k < sim.LastTickEventCount(); ++k)
        {
            all.push_back(sim.GetLastTickEvent(k));
        }
        if (done())
        {
            break;
        }
    }
    return all;
}

inline std::vector<SimEvent> Only(const std::vector<SimEvent>& events, SimEventType type)
{
    std::vector<SimEvent> out;
    for (const SimEvent& e : events)
    {
        if (e.Type == type)
        {
            out.push_back(e);
        }
    }
    return out;
}

// A compact text of the combat fields of an event, for whole-sequence comparisons:
// "ShotFired@0 3>5 v=14000".
inline std::string Brief(const SimEvent& e)
{
    std::string text = ToString(e.Type) + "@" + std::to_string(e.Tick) + " " + std::to_string(e.EntityId) +
                       ">" + std::to_string(e.OtherEntityId) + " v=" + std::to_string(e.Value);
    if (e.Power != PowerKind::None)
    {
        text += " " + ToString(e.Power);
    }
    return text;
}

inline std::vector<std::string> Briefs(const std::vector<SimEvent>& events)
{
    std::vector<std::string> out;
    for (const SimEvent& e : events)
    {
        out.push_back(Brief(e));
    }
    return out;
}

// The combat events only (shots, damage, impacts, destruction, promotion, match end).
inline std::vector<std::string> CombatBriefs(const std::vector<SimEvent>& events)
{
    std::vector<std::string> out;
    for (const SimEvent& e : events)
    {
        switch (e.Type)
        {
        case SimEventType::ShotFired:
        case SimEventType::Damaged:
        case SimEventType::Impact:
        case SimEventType::EntityDestroyed:
        case SimEventType::UnitPromoted:
        case SimEventType::MatchEnded:
            out.push_back(Brief(e));
            break;
        default:
            break;
        }
    }
    return out;
}

inline bool Exists(const Simulation& sim, int32_t id)
{
    EntityView view;
    return sim.TryGetEntity(id, view);
}

inline EntityView ViewOf(const Simulation& sim, int32_t id)
{
    EntityView view;
    sim.TryGetEntity(id, view);
    return view;
}

} // namespace Duskvane::CombatFixtures
