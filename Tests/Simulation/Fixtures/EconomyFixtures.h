#pragma once
// Access for the economy and placement tests to the battle's private economy steps (Alloy
// ledgers, reservations, the two forms of the route test), and small helpers shared by them.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"
#include "Contracts/SimEvent.h"
#include "Simulation/Battle/Reservation.h"
#include "Simulation/Battle/Simulation.h"

#include "Simulation/Content/ScenarioLoader.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{

// Befriended by Simulation: the tests call the economy's own steps through it.
struct EconomyTestAccess
{
    static int32_t AddAlloy(Simulation& sim, Side side, int32_t milli)
    {
        return sim.AddAlloy(Simulation::SideIndex(side), milli, sim._incomeMilli);
    }
    static void Charge(Simulation& sim, Side side, int32_t milli)
    {
        sim.Charge(Simulation::SideIndex(side), milli);
    }
    static void PayRefund(Simulation& sim, Reservation& r, int32_t milli, int32_t t)
    {
        sim.PayRefund(r, milli, t);
    }
    static Reservation& NewReservation(Simulation& sim, Side side, int32_t producerId, EntityType item,
                                       int32_t alloyMilli, int32_t unitSlots, bool construction)
    {
        return sim.NewReservation(side, producerId, item, alloyMilli, unitSlots, construction);
    }
    static void EndReservation(Simulation& sim, Reservation& r, ReservationState state, int32_t t)
    {
        sim.EndReservation(r, state, t);
    }
    static int32_t NextReservationId(const Simulation& sim) { return sim._nextReservationId; }
    // The events emitted since the last step began (the access steps emit into that list).
    static std::vector<SimEvent> PendingEvents(const Simulation& sim) { return sim._events; }
    static void ClearEvents(Simulation& sim) { sim._events.clear(); }

    static bool BlocksRoutes(const Simulation& sim, GridCell cell, int32_t size, bool foundry)
    {
        return sim.BlocksRoutes(cell, size, foundry);
    }
    static bool BlocksRoutesCached(const Simulation& sim, GridCell cell, int32_t size, bool foundry)
    {
        return sim.BlocksRoutesCached(cell, size, foundry);
    }
    static bool BlocksRoutesUncached(const Simulation& sim, GridCell cell, int32_t size, bool foundry)
    {
        return sim.BlocksRoutesUncached(cell, size, foundry);
    }
    // The ring test as the cached battle reads it right after its own route test.
    static bool RingAfterCached(const Simulation& sim, GridCell cell, int32_t size)
    {
        sim.BlocksRoutesCached(cell, size, false);
        return sim.SiteRingReachable(cell, size);
    }
    static bool SiteRingReachable(const Simulation& sim, GridCell cell, int32_t size)
    {
        return sim.SiteRingReachable(cell, size);
    }
    static bool InBuildRange(const Simulation& sim, Side side, LogicalPoint centre)
    {
        return sim.InBuildRange(side, centre);
    }
    static bool IsFreeDeposit(const Simulation& sim, GridCell cell) { return sim.IsFreeDeposit(cell); }

    static void OnFootprintBlocked(Simulation& sim, GridCell min, int32_t size)
    {
        sim.OnFootprintBlocked(min, size);
    }
    static void RemoveStructureNow(Simulation& sim, int32_t id, int32_t t)
    {
        sim.RemoveStructureNow(*sim.EntityById(id), t);
    }
    // The battle's own record of an entity, for setting up a situation; nullptr when none.
    static Entity* Record(Simulation& sim, int32_t id) { return sim.EntityById(id); }
};

namespace EconomyFixtures
{

// A Build command of the side for the given tick, with sequence = tick.
inline std::shared_ptr<const GameCommand> BuildCommand(const std::string& id, Side side, int32_t tick,
                                                       EntityType structure, GridCell cell,
                                                       int32_t builderId = 0)
{
    const Issuer issuer = side == Side::Opponent ? Issuer::Opponent : Issuer::Player;
    return builderId == 0 ? GameCommand::Build(id, issuer, tick, tick, structure, cell)
                          : GameCommand::Build(id, issuer, tick, tick, structure, cell, builderId);
}

// The events of the battle's last step of one type, in order.
inline std::vector<SimEvent> LastOfType(const Simulation& sim, SimEventType type)
{
    std::vector<SimEvent> kept;
    for (int32_t i = 0; i < sim.LastTickEventCount(); ++i)
    {
        const SimEvent e = sim.GetLastTickEvent(i);
        if (e.Type == type)
        {
            kept.push_back(e);
        }
    }
    return kept;
}

// The scenario packed with the game under that id, read by the game's own reader; nullptr
// when the file cannot be opened.
inline std::shared_ptr<const ScenarioDef> LoadPacked(std::string_view id)
{
    const std::string path =
        std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + std::string(id) + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return nullptr;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ScenarioLoader::LoadOrThrow(bytes);
}

} // namespace EconomyFixtures

} // namespace Duskvane
