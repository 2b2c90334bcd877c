#pragma once
// One production item or construction site of a battle: what the side paid, which producer or
// site it belongs to and where it stands in its life. Owned by the simulation and referenced by
// identity from its lists, so it is never copied.

#include "Contracts/Enums.h"

#include <cstdint>

namespace Duskvane
{

class Reservation
{
public:
    // StartTick, FinishTick and EndTick -1, everything else zero.
    Reservation() = default;

    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    // Queued, Building or WaitingForSpawn.
    bool IsActive() const noexcept;

    int32_t Id = 0; // 1 upward in creation order, never reused
    Duskvane::Side Side = Duskvane::Side::Player;
    int32_t ProducerId = 0; // the producing structure, or the construction site itself
    EntityType ItemType = EntityType::Skimmer;
    int32_t AlloyMilli = 0;        // what was paid
    int32_t ReservedUnitSlots = 0; // 1 for an active production item, 0 for a site or once ended
    int32_t StartTick = -1;        // -1 until work starts
    int32_t FinishTick = -1;       // -1 until work starts
    ReservationState State = ReservationState::Queued;
    int32_t QueueIndex = 0; // place in its producer's queue (production only)
    bool IsConstruction = false;
    bool SpawnBlockedReported = false;
    int32_t RefundedMilli = 0;   // given back on cancel, 0 otherwise
    int32_t SpawnedEntityId = 0; // the unit a finished production item became, 0 otherwise
    int32_t EndTick = -1;        // -1 while active
};

} // namespace Duskvane
