#pragma once
// A read-only snapshot of one item in a producer's queue: its progress, what it cost and what
// cancelling it now would refund.

#include "Contracts/Enums.h"

#include <cstdint>

namespace Duskvane
{

struct ProductionItemView
{
    int32_t ReservationId = 0;
    int32_t ProducerId = 0;
    EntityType ItemType = EntityType::Skimmer;
    ReservationState State = ReservationState::Queued;
    int32_t QueueIndex = 0;
    int32_t ProgressPermille = 0;
    int32_t RemainingTicks = 0;
    int32_t CostMilli = 0;
    int32_t CancelRefundMilli = 0;

    ProductionItemView() = default;
    ProductionItemView(int32_t reservationId, int32_t producerId, EntityType itemType, ReservationState state,
                       int32_t queueIndex, int32_t progressPermille, int32_t remainingTicks,
                       int32_t costMilli, int32_t cancelRefundMilli)
        : ReservationId(reservationId), ProducerId(producerId), ItemType(itemType), State(state),
          QueueIndex(queueIndex), ProgressPermille(progressPermille), RemainingTicks(remainingTicks),
          CostMilli(costMilli), CancelRefundMilli(cancelRefundMilli)
    {
    }

    friend bool operator==(const ProductionItemView&, const ProductionItemView&) = default;
};

} // namespace Duskvane
