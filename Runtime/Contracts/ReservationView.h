#pragma once
// A read-only snapshot of one production item or construction site reservation: what it
// reserved, for whom, and where it stands.

#include "Contracts/Enums.h"

#include <cstdint>

namespace Duskvane
{

struct ReservationView
{
    int32_t Id = 0;
    Duskvane::Side Side = Duskvane::Side::Player;
    int32_t ProducerId = 0;
    EntityType ItemType = EntityType::Skimmer;
    int32_t AlloyMilli = 0;
    int32_t ReservedUnitSlots = 0;
    // A negative start means not started.
    int32_t StartTick = 0;
    int32_t FinishTick = 0;
    ReservationState State = ReservationState::Queued;
    // 0 = front of its producer's queue.
    int32_t QueueIndex = 0;
    bool IsConstruction = false;

    ReservationView() = default;
    ReservationView(int32_t id, Duskvane::Side side, int32_t producerId, EntityType itemType,
                    int32_t alloyMilli, int32_t reservedUnitSlots, int32_t startTick, int32_t finishTick,
                    ReservationState state, int32_t queueIndex, bool isConstruction)
        : Id(id), Side(side), ProducerId(producerId), ItemType(itemType), AlloyMilli(alloyMilli),
          ReservedUnitSlots(reservedUnitSlots), StartTick(startTick), FinishTick(finishTick), State(state),
          QueueIndex(queueIndex), IsConstruction(isConstruction)
    {
    }

    friend bool operator==(const ReservationView&, const ReservationView&) = default;
};

} // namespace Duskvane
