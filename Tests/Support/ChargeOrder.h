#pragma once
// A player who keeps sending every unit at the opponent's entity nearest to its first unit, so that
// a whole match has its fights: the order for the battle as it stands, none without units or foes.

#include "Contracts/Catalog.h"
#include "Contracts/GameCommand.h"
#include "Contracts/ISimulationView.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Testing
{

inline std::shared_ptr<const GameCommand> ChargeOrder(const ISimulationView& sim, std::string id,
                                                      int32_t sequence)
{
    std::vector<int32_t> units;
    LogicalPoint from;
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        const EntityView e = sim.GetEntityByIndex(i);
        if (e.Side == Side::Player && Catalog::IsUnit(e.Type))
        {
            from = units.empty() ? e.Position : from;
            units.push_back(e.Id);
        }
    }
    int32_t target = 0;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        const EntityView e = sim.GetEntityByIndex(i);
        const int64_t dx = e.Position.X - from.X;
        const int64_t dz = e.Position.Z - from.Z;
        if (e.Side == Side::Opponent && dx * dx + dz * dz < nearest)
        {
            nearest = dx * dx + dz * dz;
            target = e.Id;
        }
    }
    if (units.empty() || target == 0)
    {
        return nullptr;
    }
    return GameCommand::Attack(std::move(id), Issuer::Player, sequence, sim.Tick(), units, target);
}

} // namespace Duskvane::Testing
