/*
 * Maps refusal reasons and recall requests to the sentences shown to the player. Describe builds a
 * string from the table, while NoUnitsToRecall returns a view of a constant and allocates nothing.
 */
#include "Interaction/Command/InteractionText.h"

#include "Contracts/EnumNames.h"

#include <array>

namespace Duskvane::Interaction
{

namespace
{

// Position is the reason's number, so a reason added in the middle of the enum needs its sentence
// at the same place. Too few sentences still compile and leave empty ones at the end.
constexpr std::array<std::string_view, RejectReasonCount> ReasonTexts{
    "OK",
    "Order already sent",
    "Order not understood",
    "The match is over",
    "That target is gone",
    "Not your unit",
    "Only units take that order",
    "Cannot target that",
    "Outside the board",
    "Cannot reach there",
    "Not enough Alloy",
    "Unit limit reached",
    "Building limit reached",
    "Queue is full",
    "Cannot build there",
    "Something is in the way",
    "Must sit on a deposit",
    "Too far from your Core or Extractors",
    "Would block a route",
    "Already building",
    "No ready Foundry",
    "Already finished",
    "Cannot cancel that now",
    "Not ready yet",
    "Needs more command stars",
    "Only a Wright can build",
};

} // namespace

std::string InteractionText::Describe(RejectReason reason)
{
    return EnumName(reason, ReasonTexts);
}

std::string_view InteractionText::NoUnitsToRecall(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Skimmer:
        return NoSkimmers;
    case EntityType::Bulwark:
        return NoBulwarks;
    default:
        return NoLancers;
    }
}

} // namespace Duskvane::Interaction
