/*
 * Answers the deck's questions about battle features that not every simulation has. Each query
 * casts the plain simulation view to the wider interface that holds the answer, and falls back to
 * false or 0 when the cast fails. Veterancy and powers also need their switch in the rules.
 * Nothing is remembered between calls, so they may come in any order.
 */
#include "Interaction/Deck/DeckSimExtras.h"

#include "Contracts/CommandPowers.h"
#include "Contracts/EntityView.h"
#include "Contracts/ISimulationCombatViewV3.h"
#include "Contracts/ISimulationObjectivesViewV3.h"
#include "Contracts/ISimulationPowersViewV3.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"

#include <algorithm>

namespace Duskvane::Interaction
{

const DeckSimExtras DeckSimExtras::Default;

bool DeckSimExtras::TryGetVeterancy(const ISimulationView& sim, int32_t entityId, VeterancyRank& rank) const
{
    // Set before the checks, so that a refusal still leaves a defined rank. True together with
    // None means the rules have veterancy but the view reports no rank for this entity.
    rank = VeterancyRank::None;
    const auto* combat = dynamic_cast<const ISimulationCombatViewV3*>(&sim);
    if (combat == nullptr || !combat->Rules().Veterancy())
    {
        return false;
    }
    rank = combat->GetVeterancyRank(entityId);
    return true;
}

int32_t DeckSimExtras::GetExtraIncomeMilliPerTick(const ISimulationView& sim, Side side) const
{
    const auto* objectives = dynamic_cast<const ISimulationObjectivesViewV3*>(&sim);
    return objectives != nullptr ? objectives->GetObjectiveIncomeMilliPerTick(side) : 0;
}

bool DeckSimExtras::IsExtractorDry(const ISimulationView& sim, const EntityView& extractor) const
{
    const auto* objectives = dynamic_cast<const ISimulationObjectivesViewV3*>(&sim);
    if (objectives == nullptr || extractor.Type != EntityType::Extractor)
    {
        return false;
    }
    const auto& scenario = sim.Scenario();
    if (!scenario || !scenario->Deposits)
    {
        return false;
    }
    const std::vector<GridCell>& deposits = *scenario->Deposits;
    for (size_t i = 0; i < deposits.size(); ++i)
    {
        if (deposits[i] == extractor.FootprintCell)
        {
            // The position in the scenario's deposit list is the number the view is asked with, so
            // the search must run over the list in its own order.
            return objectives->GetDepositRemainingMilli(static_cast<int32_t>(i)) == 0;
        }
    }
    return false;
}

bool DeckSimExtras::TryGetPowers(const ISimulationView& sim, Side side, std::span<DeckPowerSlot> slots,
                                 int32_t& stars) const
{
    stars = 0;
    const auto* powers = dynamic_cast<const ISimulationPowersViewV3*>(&sim);
    if (powers == nullptr || slots.size() < 2 || !powers->Rules().Powers())
    {
        return false;
    }
    stars = powers->GetCommandStars(side);
    const PowerKind kinds[] = {PowerKind::Barrage, PowerKind::FieldRepair};
    for (size_t i = 0; i < 2; ++i)
    {
        const PowerKind power = kinds[i];
        const int32_t required = CommandPowers::StarsRequired(power);
        const int64_t remaining = static_cast<int64_t>(powers->GetPowerReadyTick(side, power)) - sim.Tick();
        // Taking the larger value keeps the fraction at 0 or above when the wait exceeds a full
        // cooldown. With a cooldown of 600 ticks and 150 remaining, the result is 1 - 150/600 =
        // 0.75.
        const int64_t span = std::max<int64_t>(CommandPowers::CooldownTicks(power), remaining);
        const double ready = remaining > 0 && span > 0
                                 ? 1.0 - static_cast<double>(remaining) / static_cast<double>(span)
                                 : 1.0;
        DeckPowerSlot& slot = slots[i];
        slot.Kind = static_cast<DeckPower>(power);
        slot.StarsRequired = required;
        slot.Unlocked = stars >= required;
        slot.Ready01 = std::max(0.0, ready);
        // Both conditions count: a slot short of stars can have Ready01 at 1 and still not be
        // usable.
        slot.ReadyNow = remaining <= 0 && stars >= required;
    }
    return true;
}

} // namespace Duskvane::Interaction
