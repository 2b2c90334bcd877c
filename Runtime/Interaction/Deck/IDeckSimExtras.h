#pragma once
// The read-outs of the deck that only the larger rule set has: veterancy, income from captured
// objectives, used-up deposits and the command powers with the side's stars. A battle without
// them answers with the neutral value, so the deck hides what it does not have.

#include "Contracts/Enums.h"
#include "Interaction/Deck/DeckPowerSlot.h"

#include <cstdint>
#include <span>

namespace Duskvane
{
class ISimulationView;
struct EntityView;
} // namespace Duskvane

namespace Duskvane::Interaction
{

class IDeckSimExtras
{
public:
    virtual ~IDeckSimExtras() = default;

    virtual bool TryGetVeterancy(const ISimulationView& sim, int32_t entityId, VeterancyRank& rank) const = 0;
    virtual int32_t GetExtraIncomeMilliPerTick(const ISimulationView& sim, Side side) const = 0;
    virtual bool IsExtractorDry(const ISimulationView& sim, const EntityView& extractor) const = 0;
    // Fills the first two slots (Barrage, FieldRepair) when the battle has powers.
    virtual bool TryGetPowers(const ISimulationView& sim, Side side, std::span<DeckPowerSlot> slots,
                              int32_t& stars) const = 0;

protected:
    IDeckSimExtras() = default;
    IDeckSimExtras(const IDeckSimExtras&) = default;
    IDeckSimExtras& operator=(const IDeckSimExtras&) = default;
};

} // namespace Duskvane::Interaction
