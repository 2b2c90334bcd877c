#pragma once
// The deck's extras read from the battle's optional views of the larger rule set; stateless,
// so one shared instance serves every deck model.

#include "Interaction/Deck/IDeckSimExtras.h"

namespace Duskvane::Interaction
{

class DeckSimExtras final : public IDeckSimExtras
{
public:
    DeckSimExtras() = default;

    static const DeckSimExtras Default;

    bool TryGetVeterancy(const ISimulationView& sim, int32_t entityId, VeterancyRank& rank) const override;
    int32_t GetExtraIncomeMilliPerTick(const ISimulationView& sim, Side side) const override;
    bool IsExtractorDry(const ISimulationView& sim, const EntityView& extractor) const override;
    bool TryGetPowers(const ISimulationView& sim, Side side, std::span<DeckPowerSlot> slots,
                      int32_t& stars) const override;
};

// What the battle's contracts offer the deck: the idle-builder query and the per-type producer
// query. Both are part of the contracts, so both are on.
class DeckSimSupport
{
public:
    DeckSimSupport() = delete;

    static constexpr bool Builders = true;
    static constexpr bool Producers = true;
};

} // namespace Duskvane::Interaction
