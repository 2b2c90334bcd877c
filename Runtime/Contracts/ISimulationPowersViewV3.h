#pragma once
// Read access to the command powers of the larger rule sets: side experience, command stars,
// when each power is ready and whether it may be used now.

#include "Contracts/Enums.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>

namespace Duskvane
{

class ISimulationPowersViewV3 : public virtual ISimulationViewV3
{
public:
    virtual int32_t GetSideXpMilli(Side side) const = 0;
    virtual int32_t GetCommandStars(Side side) const = 0;
    // The first tick at which the power may be used again.
    virtual int32_t GetPowerReadyTick(Side side, PowerKind power) const = 0;
    // None when the side may use the power at the target now.
    virtual RejectReason CheckPower(Side side, PowerKind power, LogicalPoint targetPoint) const = 0;

protected:
    ISimulationPowersViewV3() = default;
};

} // namespace Duskvane
