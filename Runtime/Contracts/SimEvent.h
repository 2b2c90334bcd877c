#pragma once
// One thing that happened during a battle tick. Which fields an event carries depends on its
// type; the fields it does not use stay at their zero values (0, absent, Skimmer, Player, (0, 0)
// or None).

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Duskvane
{

struct SimEvent
{
    SimEventType Type = SimEventType::CommandAccepted;
    // The tick being stepped when it happened.
    int32_t Tick = 0;
    // Absent when no command is involved.
    std::optional<std::string> CommandId;
    int32_t EntityId = 0;
    int32_t OtherEntityId = 0;
    // 0 = none.
    int32_t ReservationId = 0;
    Duskvane::EntityType EntityType = Duskvane::EntityType::Skimmer;
    Duskvane::Side Side = Duskvane::Side::Player;
    LogicalPoint Position;
    // Meaning by type (damage, progress ticks, the match result, an index...).
    int32_t Value = 0;
    RejectReason Reason = RejectReason::None;
    PowerKind Power = PowerKind::None;

    SimEvent() = default;
    SimEvent(SimEventType type, int32_t tick, const std::optional<std::string>& commandId, int32_t entityId,
             int32_t otherEntityId, int32_t reservationId, Duskvane::EntityType entityType,
             Duskvane::Side side, LogicalPoint position, int32_t value, RejectReason reason, PowerKind power)
        : Type(type), Tick(tick), CommandId(commandId), EntityId(entityId), OtherEntityId(otherEntityId),
          ReservationId(reservationId), EntityType(entityType), Side(side), Position(position), Value(value),
          Reason(reason), Power(power)
    {
    }

    friend bool operator==(const SimEvent&, const SimEvent&) = default;

    // The type's name, "@" and the tick, then " cmd=" and the command id when there is one,
    // " e" and the entity id when it is not 0, and a blank and the reason's name when it is not
    // None: "CommandRejected@12 cmd=p-4 NotOwned".
    std::string ToString() const;
};

} // namespace Duskvane
