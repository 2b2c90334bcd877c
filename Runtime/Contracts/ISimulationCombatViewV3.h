#pragma once
// Read access to the combat state of the larger rule sets: veterancy of units and the shells in
// flight.

#include "Contracts/Enums.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/ImpactView.h"

#include <cstdint>

namespace Duskvane
{

class ISimulationCombatViewV3 : public virtual ISimulationViewV3
{
public:
    virtual VeterancyRank GetVeterancyRank(int32_t entityId) const = 0;
    virtual int32_t GetVeterancyXpMilli(int32_t entityId) const = 0;

    // The shells in flight in launch order, oldest first; an index outside 0 .. count - 1
    // raises ArgumentOutOfRangeError on "index".
    virtual int32_t ImpactCount() const = 0;
    virtual ImpactView GetImpact(int32_t index) const = 0;

protected:
    ISimulationCombatViewV3() = default;
};

} // namespace Duskvane
