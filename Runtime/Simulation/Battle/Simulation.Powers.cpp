// Command powers and side experience: each side earns experience for the enemies it kills, the
// experience buys command stars, and stars unlock the Barrage (six rocket shells scattered over
// a disc) and the Field Repair (the side's damaged units in a disc healed by half). Each power has
// its own cooldown per side.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/CommandPowers.h"
#include "Contracts/Ruleset.h"
#include "Simulation/Determinism/IntMath.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Duskvane
{

namespace
{

// One coordinate of a shell's landing point, kept on the map.
int32_t ClampToExtent(int64_t v, int32_t extentMm) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, static_cast<int64_t>(extentMm) - 1));
}

} // namespace

// =================================================================================================
// Stars and checks
// =================================================================================================

int32_t Simulation::StarsOf(Side side) const noexcept
{
    if (!_rules->CommandStars())
    {
        return 0;
    }
    return CommandPowers::StarsForXp(_sideXpMilli[SideIndex(side)]);
}

RejectReason Simulation::CheckPower(Side side, PowerKind power, LogicalPoint targetPoint) const
{
    if (!_rules->Powers() || !CommandPowers::IsPower(power))
    {
        return RejectReason::MalformedCommand;
    }
    return ValidatePower(side, power, targetPoint, _tick);
}

RejectReason Simulation::ValidatePower(Side side, PowerKind power, LogicalPoint target, int32_t t) const
{
    if (!_grid.InMap(target.X, target.Z))
    {
        return RejectReason::OutOfBounds;
    }
    if (StarsOf(side) < CommandPowers::StarsRequired(power))
    {
        return RejectReason::NotEnoughStars;
    }
    if (t < _powerReadyTick[static_cast<size_t>(PowerSlot(side, power))])
    {
        return RejectReason::PowerNotReady;
    }
    // All six shells must fit, so a called Barrage never loses one.
    if (power == PowerKind::Barrage && ImpactRoom() < CommandPowers::BarrageShells)
    {
        return RejectReason::QueueFull;
    }
    return RejectReason::None;
}

// =================================================================================================
// Using a power
// =================================================================================================

RejectReason Simulation::ExecuteUsePower(const GameCommand& command, int32_t t)
{
    const Side side = command.ActingSide();
    const PowerKind power = command.Power();
    const LogicalPoint target = command.Destination();
    // The form check already asks for a power; this keeps the slot index inside the table.
    if (!CommandPowers::IsPower(power))
    {
        return RejectReason::MalformedCommand;
    }
    const RejectReason reason = ValidatePower(side, power, target, t);
    if (reason != RejectReason::None)
    {
        return reason;
    }

    Accept(command, t);
    _powerReadyTick[static_cast<size_t>(PowerSlot(side, power))] = t + CommandPowers::CooldownTicks(power);
    if (power == PowerKind::Barrage)
    {
        CallBarrage(command, side, target, t);
    }
    else
    {
        CallFieldRepair(command, side, target, t);
    }
    return RejectReason::None;
}

void Simulation::CallBarrage(const GameCommand& command, Side side, LogicalPoint target, int32_t t)
{
    SimEvent& activated = Emit(SimEventType::PowerActivated, t);
    activated.CommandId = command.Id();
    activated.Side = side;
    activated.Position = target;
    activated.Value = CommandPowers::BarrageRadiusMm;
    activated.Power = PowerKind::Barrage;

    const int64_t radiusSq =
        static_cast<int64_t>(CommandPowers::BarrageRadiusMm) * CommandPowers::BarrageRadiusMm;
    for (int32_t k = 0; k < CommandPowers::BarrageShells; ++k)
    {
        // Two draws per shell, angle first: the square root of a uniform draw over the squared
        // radius spreads the shells evenly over the disc's area.
        const int32_t angle = _rng.NextInt(IntMath::TwoPiMilliRad);
        const int64_t radius = IntMath::Sqrt(_rng.NextInt(static_cast<int32_t>(radiusSq + 1)));
        int32_t cos = 0;
        int32_t sin = 0;
        IntMath::CosSinMicro(angle, cos, sin);
        const LogicalPoint point(
            ClampToExtent(target.X + radius * cos / IntMath::TrigScale, _grid.WidthMm()),
            ClampToExtent(target.Z + radius * sin / IntMath::TrigScale, _grid.DepthMm()));
        const int32_t landTick =
            t + CommandPowers::BarrageWarningTicks + CommandPowers::BarrageShellSpacingTicks * k;
        QueuePowerShell(side, PowerKind::Barrage, point, t, landTick, CommandPowers::BarrageWeaponClass,
                        CommandPowers::BarrageShellDamageMilli, CommandPowers::BarrageSplashRadiusMm);
    }
}

void Simulation::CallFieldRepair(const GameCommand& command, Side side, LogicalPoint target, int32_t t)
{
    SimEvent& activated = Emit(SimEventType::PowerActivated, t);
    activated.CommandId = command.Id();
    activated.Side = side;
    activated.Position = target;
    activated.Value = CommandPowers::FieldRepairRadiusMm;
    activated.Power = PowerKind::FieldRepair;

    const int64_t radiusSq =
        static_cast<int64_t>(CommandPowers::FieldRepairRadiusMm) * CommandPowers::FieldRepairRadiusMm;
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        Entity& e = *entity;
        if (!e.IsUnit || e.Side != side || e.HealthMilli <= 0 || e.HealthMilli >= e.MaxHealthMilli ||
            e.Position.DistanceSquared(target) > radiusSq)
        {
            continue;
        }
        // Widened: a maximum near the 32-bit limit times the permille passes 32 bits.
        const int64_t heal =
            static_cast<int64_t>(e.MaxHealthMilli) * CommandPowers::FieldRepairHealPermille / 1000;
        const int64_t missing = static_cast<int64_t>(e.MaxHealthMilli) - e.HealthMilli;
        const int32_t gained = static_cast<int32_t>(std::min(heal, missing));
        e.HealthMilli += gained;

        SimEvent& healed = Emit(SimEventType::Healed, t);
        healed.CommandId = command.Id();
        healed.EntityId = e.Id;
        healed.EntityType = e.Type;
        healed.Side = e.Side;
        healed.Position = e.Position;
        healed.Value = gained;
        healed.Power = PowerKind::FieldRepair;
    }
}

// =================================================================================================
// Side experience
// =================================================================================================

void Simulation::CreditSideXp(Side side, const Entity& victim, int32_t t)
{
    if (!_rules->CommandStars() || victim.Side == side)
    {
        return;
    }
    const int32_t gain = CostOf(victim);
    if (gain <= 0)
    {
        return;
    }

    const int32_t starsBefore = StarsOf(side);
    int32_t& xp = _sideXpMilli[SideIndex(side)];
    xp = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(xp) + gain, std::numeric_limits<int32_t>::max()));
    const int32_t starsAfter = StarsOf(side);
    if (starsAfter > starsBefore)
    {
        SimEvent& stars = Emit(SimEventType::CommandStarsChanged, t);
        stars.OtherEntityId = xp;
        stars.Side = side;
        stars.Value = starsAfter;
    }
}

} // namespace Duskvane
