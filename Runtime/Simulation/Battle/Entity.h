#pragma once
// The battle's one mutable record per unit or structure, owned by the simulation. The fields
// are the entity's whole state in declaration order; all but the previous pose enter the state
// digest, and each mechanic changes only the fields it owns.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane
{

// Which opponent AI a battle hosts.
enum class OpponentAiKind : uint8_t
{
    None = 0,
    R2 = 1,
    V3 = 2,
};
constexpr int OpponentAiKindCount = 3;
constexpr bool IsDefined(OpponentAiKind value) noexcept
{
    return static_cast<int>(value) < OpponentAiKindCount;
}
std::string ToString(OpponentAiKind value);

class Entity
{
public:
    // Room for this many waypoints before a path first has to grow.
    static constexpr int32_t InitialPathCapacity = 32;

    // A path of InitialPathCapacity entries, ProgressWaypoint and LegPathIndex -1, everything
    // else zero.
    Entity();

    // Entities are referenced from the entity list, the id lookup and the mechanics' scratch
    // lists; a copy would be a second entity with the same id.
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // --- Path helpers ---------------------------------------------------------------------------
    // PathCount - PathIndex.
    int32_t RemainingWaypoints() const noexcept { return PathCount - PathIndex; }
    // Has an order and waypoints left to walk.
    bool IsFollowingPath() const noexcept { return Order != OrderKind::Idle && PathIndex < PathCount; }
    // StuckTicks 0, ProgressWaypoint -1, BestWaypointDistance 0, LegPathIndex -1.
    void ResetPathTracking() noexcept;
    // Starts the leg towards waypoint PathIndex at `at`.
    void BeginLeg(LogicalPoint at) noexcept;
    // Makes room for `count` waypoints: a shorter path array is replaced by an empty one of the
    // old length doubled until it reaches the count. The old waypoints are not kept.
    void EnsurePathCapacity(int32_t count);

    // --- Identity -------------------------------------------------------------------------------
    int32_t Id = 0; // 1 upward in creation order, never reused
    Duskvane::Side Side = Duskvane::Side::Player;
    EntityType Type = EntityType::Skimmer;
    bool IsUnit = false;

    // --- Pose -----------------------------------------------------------------------------------
    LogicalPoint Position;         // a unit's centre, a structure's footprint centre
    LogicalPoint PreviousPosition; // at the start of the current tick (presentation only)
    int32_t Facing = 0;            // milliradians 0 .. 6282 from +X toward +Z
    int32_t PreviousFacing = 0;    // at the start of the current tick (presentation only)

    // --- Health and construction ----------------------------------------------------------------
    int32_t HealthMilli = 0; // 0 or less means destroyed
    int32_t MaxHealthMilli = 0;
    bool UnderConstruction = false;
    int32_t BuildProgressPermille = 0; // 0 .. 1000
    int32_t LastAttackerId = 0;        // 0 = none

    // --- Structure footprint and site -----------------------------------------------------------
    GridCell FootprintCell;     // lowest corner of a structure's footprint
    int32_t FootprintCells = 0; // edge of the square footprint in cells
    int32_t ReservationId = 0;  // construction reservation of a site, 0 = none
    int32_t WorkerId = 0;       // builder working on a site, 0 = none

    // --- Stats copied at spawn ------------------------------------------------------------------
    int32_t RadiusMm = 0;
    int32_t SpeedMmPerTick = 0;
    int32_t RangeMm = 0; // a structure's stays 0 until it is first armed

    // --- Order ----------------------------------------------------------------------------------
    OrderKind Order = OrderKind::Idle;
    std::optional<std::string> OrderCommandId; // absent when no command gave the order
    uint64_t OrderCommandHash = 0;             // StateHasher::HashString of OrderCommandId
    LogicalPoint OrderDestination;
    int32_t OrderTargetId = 0;   // target of an Attack, Build or Repair order
    int32_t CurrentTargetId = 0; // entity fired at now, 0 = none
    int32_t NextAttackTick = 0;
    int32_t NextRetargetTick = 0;

    // --- Path -----------------------------------------------------------------------------------
    std::vector<LogicalPoint> Path; // waypoints; its length is the capacity, PathCount are used
    int32_t PathCount = 0;
    int32_t PathIndex = 0; // the next waypoint
    bool PathPending = false;
    int32_t PathNavVersion = 0;

    // --- Progress watchdog ----------------------------------------------------------------------
    int32_t RepathCount = 0;
    int32_t StuckTicks = 0;
    int32_t ProgressWaypoint = -1;
    int32_t BestWaypointDistance = 0;

    // --- Leg being travelled --------------------------------------------------------------------
    int32_t LegPathIndex = -1;
    LogicalPoint LegAnchor;
    int32_t LegTravelledMm = 0;
    LogicalPoint LegPosition;
};

} // namespace Duskvane
