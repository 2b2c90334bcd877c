#pragma once
// Helpers for the production and builder tests: a field with producers placed by the scenario,
// command wrappers for the current tick, and events written out with every field so that a
// whole tick's sequence can be compared at once.

#include "Simulation/Fixtures/MovementFixtures.h"
#include "Simulation/Fixtures/ScenarioFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include "Contracts/Enums.h"
#include "Contracts/ExtraEntityDef.h"
#include "Contracts/GameCommand.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/SimEvent.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::ProductionFixtures
{

using MovementFixtures::AddUnits;
using MovementFixtures::EntityOf;
using MovementFixtures::EventsOf;
using MovementFixtures::Start;
using MovementFixtures::StepTicks;

// 24 x 16 cells of 1 m: the player's Core at [1,1], the opponent's at [20,12], the relay at the
// centre of cell [12,8] = (12500, 8500). Nothing else.
inline ScenarioDef Field()
{
    ScenarioDef s = Fixtures::OpenField(24, 16);
    s.Player->CoreCell = GridCell{1, 1};
    s.Opponent.emplace();
    s.Opponent->CoreCell = GridCell{20, 12};
    s.Relay = LogicalPoint{12500, 8500};
    return s;
}

// Adds a finished structure at a cell.
inline void AddStructure(ScenarioDef& s, Side side, EntityType type, GridCell cell)
{
    s.ExtraEntities->push_back(ExtraEntityDef{side, type, cell});
}

// The id of the first entity of that side and type, 0 when there is none.
inline int32_t FirstOf(const Simulation& sim, Side side, EntityType type)
{
    for (const std::unique_ptr<Entity>& e : sim.Entities())
    {
        if (e->Side == side && e->Type == type)
        {
            return e->Id;
        }
    }
    return 0;
}

// A packed scenario of Resources/Scenarios, with its opponent AI switched off, as a battle on
// its own rule set and default seed.
inline std::unique_ptr<Simulation> StartPacked(std::string_view id)
{
    const std::string path =
        std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + std::string(id) + ".json";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ScenarioDef def = *ScenarioLoader::LoadOrThrow(bytes);
    def.OpponentAiEnabled = false;
    const uint32_t seed = def.DefaultSeed;
    return Simulation::Create(std::make_shared<const ScenarioDef>(std::move(def)), seed,
                              Difficulty::Standard);
}

// The four packed scenarios.
inline const std::vector<std::string>& PackedIds()
{
    static const std::vector<std::string> ids{"last-harbor", "tutorial-capture", "harbour-delta",
                                              "tutorial-delta"};
    return ids;
}

// Commands for the battle's current tick, issued by the player unless told otherwise.
inline RejectReason Produce(Simulation& sim, std::string id, int32_t producer, EntityType type)
{
    return sim.Submit(GameCommand::Produce(std::move(id), Issuer::Player, 0, sim.Tick(), producer, type));
}
inline RejectReason CancelProduction(Simulation& sim, std::string id, int32_t reservation)
{
    return sim.Submit(
        GameCommand::CancelProduction(std::move(id), Issuer::Player, 0, sim.Tick(), reservation));
}
inline RejectReason SetRally(Simulation& sim, std::string id, int32_t producer, LogicalPoint point)
{
    return sim.Submit(GameCommand::SetRally(std::move(id), Issuer::Player, 0, sim.Tick(), producer, point));
}
inline RejectReason Build(Simulation& sim, std::string id, EntityType type, GridCell cell,
                          int32_t builder = 0)
{
    return sim.Submit(GameCommand::Build(std::move(id), Issuer::Player, 0, sim.Tick(), type, cell, builder));
}
inline RejectReason Repair(Simulation& sim, std::string id, std::vector<int32_t> units, int32_t target)
{
    return sim.Submit(GameCommand::Repair(std::move(id), Issuer::Player, 0, sim.Tick(), units, target));
}
inline RejectReason Stop(Simulation& sim, std::string id, std::vector<int32_t> units)
{
    return sim.Submit(GameCommand::Stop(std::move(id), Issuer::Player, 0, sim.Tick(), units));
}
inline RejectReason CancelConstruction(Simulation& sim, std::string id, int32_t reservation)
{
    return sim.Submit(
        GameCommand::CancelConstruction(std::move(id), Issuer::Player, 0, sim.Tick(), reservation));
}

// An event with every field written out: "ProductionQueued@10 cmd=p-1 e=0 o=3 r=1 Skimmer
// Player (7500,7500) v=40000". A null command stands for none.
inline std::string Describe(SimEventType type, int32_t tick, const char* command, int32_t entity,
                            int32_t other, int32_t reservation, EntityType entityType, Side side,
                            LogicalPoint position, int32_t value, RejectReason reason = RejectReason::None,
                            PowerKind power = PowerKind::None)
{
    std::string text = ToString(type) + "@" + std::to_string(tick);
    text += " cmd=" + std::string(command != nullptr ? command : "-");
    text += " e=" + std::to_string(entity) + " o=" + std::to_string(other);
    text += " r=" + std::to_string(reservation) + " " + ToString(entityType) + " " + ToString(side);
    text += " (" + std::to_string(position.X) + "," + std::to_string(position.Z) + ")";
    text += " v=" + std::to_string(value);
    if (reason != RejectReason::None)
    {
        text += " " + ToString(reason);
    }
    if (power != PowerKind::None)
    {
        text += " " + ToString(power);
    }
    return text;
}

inline std::string Full(const SimEvent& e)
{
    return Describe(e.Type, e.Tick, e.CommandId ? e.CommandId->c_str() : nullptr, e.EntityId, e.OtherEntityId,
                    e.ReservationId, e.EntityType, e.Side, e.Position, e.Value, e.Reason, e.Power);
}

// The written-out form of an event built from its fields (the rest at their zero values).
inline std::string Ev(SimEventType type, int32_t tick, const char* command, int32_t entity, int32_t other,
                      int32_t reservation, EntityType entityType, Side side, LogicalPoint position = {},
                      int32_t value = 0)
{
    return Describe(type, tick, command, entity, other, reservation, entityType, side, position, value);
}

// The last tick's events written out, optionally only those of the listed types.
inline std::vector<std::string> TickEvents(const Simulation& sim, std::vector<SimEventType> only = {})
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < sim.LastTickEventCount(); ++i)
    {
        const SimEvent e = sim.GetLastTickEvent(i);
        bool wanted = only.empty();
        for (const SimEventType type : only)
        {
            wanted = wanted || e.Type == type;
        }
        if (wanted)
        {
            texts.push_back(Full(e));
        }
    }
    return texts;
}

// Steps `ticks` times and keeps every event of the listed types (all when none is listed).
inline std::vector<std::string> Collect(Simulation& sim, int32_t ticks, std::vector<SimEventType> only = {})
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < ticks; ++i)
    {
        sim.Step();
        for (std::string& text : TickEvents(sim, only))
        {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

// Steps until an event of the type is emitted (at most `limit` ticks); answers its tick, -1 if
// none came.
inline int32_t StepUntil(Simulation& sim, SimEventType type, int32_t limit = 400)
{
    for (int32_t i = 0; i < limit; ++i)
    {
        sim.Step();
        if (!EventsOf(sim, type).empty())
        {
            return sim.Tick() - 1;
        }
    }
    return -1;
}

// The reason of the command's rejection in the last tick, None when it was not rejected there.
inline RejectReason RejectionOf(const Simulation& sim, const std::string& id)
{
    for (const SimEvent& e : EventsOf(sim, SimEventType::CommandRejected))
    {
        if (e.CommandId == id)
        {
            return e.Reason;
        }
    }
    return RejectReason::None;
}

} // namespace Duskvane::ProductionFixtures
