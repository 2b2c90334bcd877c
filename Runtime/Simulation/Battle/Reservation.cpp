/*
 * Tells live items from ended ones by State alone, without consulting EndTick.
 */
#include "Simulation/Battle/Reservation.h"

namespace Duskvane
{

bool Reservation::IsActive() const noexcept
{
    return State == ReservationState::Queued || State == ReservationState::Building ||
           State == ReservationState::WaitingForSpawn;
}

} // namespace Duskvane
