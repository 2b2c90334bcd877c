#pragma once
// Judges a tap on a deck key against the deck model and the moment, and answers with the one
// action it asks for. It issues no orders itself; the only state it touches is the model's tab
// and page, which the tab and page keys change at once.

#include "Contracts/Enums.h"
#include "Interaction/Deck/DeckAction.h"
#include "Interaction/Deck/DeckKey.h"
#include "Interaction/Rail/RailButtonId.h"

#include <string_view>

namespace Duskvane::Interaction
{

class DeckModel;

class DeckController
{
public:
    static constexpr std::string_view NoAlertText = "No alerts yet";
    static constexpr std::string_view PowerLockedText = "Needs more command stars";
    static constexpr std::string_view PowerNotReadyText = "Not ready yet";

    DeckController() = default;

    DeckAction Tap(DeckKey key, DeckModel* model, const DeckTapContext& context) const;

    static DeckAction ViewAction(DeckKey key) noexcept;
    static DeckAction PowerAction(DeckKey key, const DeckModel& model) noexcept;
    static DeckAction CameoAction(DeckKey key, const DeckModel& model, const DeckTapContext& context) noexcept;
    static RailButtonId RailBuildKey(EntityType structure) noexcept;
    static RailButtonId RailProduceKey(EntityType unit) noexcept;
};

} // namespace Duskvane::Interaction
