#pragma once
// Read access to the map objectives of the larger rule sets: the Uplink's holder, the derricks
// and what is left in finite deposits.

#include "Contracts/Enums.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/ObjectiveView.h"

#include <cstdint>

namespace Duskvane
{

class ISimulationObjectivesViewV3 : public virtual ISimulationViewV3
{
public:
    virtual Side UplinkSide() const = 0;
    virtual int32_t ObjectiveCount() const = 0;
    virtual ObjectiveView GetObjective(int32_t index) const = 0;
    virtual int32_t GetObjectiveIncomeMilliPerTick(Side side) const = 0;
    // Alloy left in a finite deposit; -1 when deposits are not finite or the index is outside.
    virtual int32_t GetDepositRemainingMilli(int32_t depositIndex) const = 0;

protected:
    ISimulationObjectivesViewV3() = default;
};

} // namespace Duskvane
