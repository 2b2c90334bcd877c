#pragma once
// Helpers for the movement tests: start units on a pictured scenario, start the battle, give
// orders through commands, step it, and read or set up a unit's movement state.
//
// Setting up state directly (a path laid by hand, a unit slowed to a stop) goes through the
// battle's entity list, which the opponent AIs read; the tests use it only to build a situation
// that the commands of this battle cannot reach yet.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/SimEvent.h"
#include "Simulation/Battle/Entity.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Determinism/StateHasher.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::MovementFixtures
{

// Appends start units of one type to a side of the scenario (the side must exist).
inline void AddUnits(ScenarioDef& s, Side side, EntityType type, std::initializer_list<LogicalPoint> points)
{
    SideStart& start = side == Side::Opponent ? *s.Opponent : *s.Player;
    for (const LogicalPoint p : points)
    {
        start.UnitTypes->push_back(type);
        start.UnitPositions->push_back(p);
    }
}

// A battle of the scenario under the given rule set, seed 1, Standard difficulty.
inline std::unique_ptr<Simulation> Start(ScenarioDef s, std::string_view ruleset = "r2")
{
    s.RulesetId = std::string(ruleset);
    s.OpponentAiEnabled = false;
    return Simulation::Create(std::make_shared<const ScenarioDef>(std::move(s)), 1u, Difficulty::Standard);
}

// The mutable record of an entity by id; throws when there is none.
inline Entity& EntityOf(const Simulation& sim, int32_t id)
{
    for (const std::unique_ptr<Entity>& e : sim.Entities())
    {
        if (e->Id == id)
        {
            return *e;
        }
    }
    throw std::out_of_range("no entity " + std::to_string(id));
}

// Submits a move for the current tick; the player issues it unless told otherwise.
inline RejectReason Move(Simulation& sim, std::string id, std::vector<int32_t> units,
                         LogicalPoint destination, Issuer issuer = Issuer::Player, int32_t sequence = 0)
{
    return sim.Submit(GameCommand::Move(std::move(id), issuer, sequence, sim.Tick(), units, destination));
}

inline RejectReason Attack(Simulation& sim, std::string id, std::vector<int32_t> units, int32_t targetId)
{
    return sim.Submit(GameCommand::Attack(std::move(id), Issuer::Player, 0, sim.Tick(), units, targetId));
}

inline void StepTicks(Simulation& sim, int32_t ticks)
{
    for (int32_t i = 0; i < ticks; ++i)
    {
        sim.Step();
    }
}

// The last tick's events of one type.
inline std::vector<SimEvent> EventsOf(const Simulation& sim, SimEventType type)
{
    std::vector<SimEvent> events;
    for (int32_t i = 0; i < sim.LastTickEventCount(); ++i)
    {
        SimEvent e = sim.GetLastTickEvent(i);
        if (e.Type == type)
        {
            events.push_back(std::move(e));
        }
    }
    return events;
}

// The unit's remaining waypoints.
inline std::vector<LogicalPoint> Waypoints(const Simulation& sim, int32_t id)
{
    std::vector<LogicalPoint> buffer(256);
    buffer.resize(static_cast<size_t>(sim.GetPathWaypoints(id, buffer)));
    return buffer;
}

// Gives the unit a Move order that walks exactly these waypoints, with no request waiting, as if
// its path had just been served.
inline void LayPath(const Simulation& sim, Entity& e, std::initializer_list<LogicalPoint> waypoints)
{
    e.Order = OrderKind::Move;
    e.OrderCommandId = "test-path";
    e.OrderCommandHash = StateHasher::HashString(std::optional<std::string_view>("test-path"));
    e.OrderDestination = waypoints.size() > 0 ? *(waypoints.end() - 1) : e.Position;
    e.EnsurePathCapacity(static_cast<int32_t>(waypoints.size()));
    int32_t n = 0;
    for (const LogicalPoint p : waypoints)
    {
        e.Path[static_cast<size_t>(n++)] = p;
    }
    e.PathCount = n;
    e.PathIndex = 0;
    e.PathPending = false;
    e.PathNavVersion = sim.NavigationVersion();
    e.RepathCount = 0;
    e.ResetPathTracking();
}

} // namespace Duskvane::MovementFixtures
