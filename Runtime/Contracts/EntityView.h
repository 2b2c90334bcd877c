#pragma once
// A read-only snapshot of one battle entity (unit or structure), copied out by the battle on
// every call; holding one keeps nothing of the battle alive.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Duskvane
{

struct EntityView
{
    int32_t Id = 0;
    Duskvane::Side Side = Duskvane::Side::Player;
    EntityType Type = EntityType::Skimmer;
    LogicalPoint Position;
    // Position at the start of the last step.
    LogicalPoint PreviousPosition;
    // Milliradians 0 .. 6282 from +X toward +Z.
    int32_t FacingMilliRad = 0;
    int32_t PreviousFacingMilliRad = 0;
    int32_t HealthMilli = 0;
    int32_t MaxHealthMilli = 0;
    bool UnderConstruction = false;
    int32_t BuildProgressPermille = 0;
    OrderKind Order = OrderKind::Idle;
    // The id of the command that gave the standing order; absent when none did.
    std::optional<std::string> OrderCommandId;
    LogicalPoint OrderDestination;
    int32_t OrderTargetId = 0;
    int32_t CurrentTargetId = 0;
    // A structure's lowest footprint cell and footprint edge in cells; (0, 0) and 0 for a unit.
    GridCell FootprintCell;
    int32_t FootprintCells = 0;
    int32_t WorkerId = 0;

    EntityView() = default;
    EntityView(int32_t id, Duskvane::Side side, EntityType type, LogicalPoint position,
               LogicalPoint previousPosition, int32_t facingMilliRad, int32_t previousFacingMilliRad,
               int32_t healthMilli, int32_t maxHealthMilli, bool underConstruction,
               int32_t buildProgressPermille, OrderKind order,
               const std::optional<std::string>& orderCommandId, LogicalPoint orderDestination,
               int32_t orderTargetId, int32_t currentTargetId, GridCell footprintCell, int32_t footprintCells,
               int32_t workerId)
        : Id(id), Side(side), Type(type), Position(position), PreviousPosition(previousPosition),
          FacingMilliRad(facingMilliRad), PreviousFacingMilliRad(previousFacingMilliRad),
          HealthMilli(healthMilli), MaxHealthMilli(maxHealthMilli), UnderConstruction(underConstruction),
          BuildProgressPermille(buildProgressPermille), Order(order), OrderCommandId(orderCommandId),
          OrderDestination(orderDestination), OrderTargetId(orderTargetId), CurrentTargetId(currentTargetId),
          FootprintCell(footprintCell), FootprintCells(footprintCells), WorkerId(workerId)
    {
    }

    // True for the unit types of the catalogue (false for structures and uncatalogued values).
    bool IsUnit() const noexcept;

    friend bool operator==(const EntityView&, const EntityView&) = default;
};

} // namespace Duskvane
