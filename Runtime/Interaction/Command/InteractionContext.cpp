/*
 * Builds the per-frame context and derives changed copies of it. The two shorter constructors
 * forward to the full one, which alone fills the fields, so its hover rule holds however a context
 * is made. The With functions leave the original untouched and return a new context that shares
 * the board mapping and the borrowed pointers.
 */
#include "Interaction/Command/InteractionContext.h"

#include <utility>

namespace Duskvane::Interaction
{

InteractionContext::InteractionContext(const ISimulationView* sim, std::shared_ptr<const BoardMapping> mapping,
                                       Duskvane::View::ViewTransition* view, bool paused, bool recovery, double timeSeconds)
    : InteractionContext(sim, std::move(mapping), view, paused, recovery, timeSeconds, false, TablePoint{}, nullptr,
                         nullptr, nullptr, nullptr, nullptr)
{
}

InteractionContext::InteractionContext(const ISimulationView* sim, std::shared_ptr<const BoardMapping> mapping,
                                       Duskvane::View::ViewTransition* view, bool paused, bool recovery, double timeSeconds,
                                       bool hasHover, const TablePoint& hover)
    : InteractionContext(sim, std::move(mapping), view, paused, recovery, timeSeconds, hasHover, hover, nullptr,
                         nullptr, nullptr, nullptr, nullptr)
{
}

// HasHover is narrowed here: true with a NaN coordinate becomes false. Hover itself is stored as
// given, so read it only after checking HasHover.
InteractionContext::InteractionContext(const ISimulationView* sim, std::shared_ptr<const BoardMapping> mapping,
                                       Duskvane::View::ViewTransition* view, bool paused, bool recovery, double timeSeconds,
                                       bool hasHover, const TablePoint& hover, Duskvane::View::ViewLadder* ladder,
                                       Interaction::ViewProjections* views, Duskvane::View::MapViewport* viewport,
                                       const DeckLayout* deck, Interaction::DeckModel* deckModel)
    : Sim(sim), Mapping(std::move(mapping)), View(view), Paused(paused), Recovery(recovery),
      TimeSeconds(timeSeconds), HasHover(hasHover && hover.IsFinite()), Hover(hover), Ladder(ladder), Views(views),
      Viewport(viewport), Deck(deck), DeckModel(deckModel)
{
}

InteractionContext InteractionContext::WithHover(bool hasHover, const TablePoint& hover) const
{
    // Arguments are matched by position, and Paused and Recovery are both bool, so swapping them
    // would still compile. A new field must be passed on in all three With functions or the copy
    // loses it.
    return {Sim, Mapping, View, Paused, Recovery, TimeSeconds, hasHover, hover, Ladder, Views, Viewport, Deck,
            DeckModel};
}

// Replaces all three pointers together; a null clears that one, so pass the current value to keep
// it.
InteractionContext InteractionContext::WithViews(Duskvane::View::ViewLadder* ladder, Interaction::ViewProjections* views,
                                                 Duskvane::View::MapViewport* viewport) const
{
    return {Sim, Mapping, View, Paused, Recovery, TimeSeconds, HasHover, Hover, ladder, views, viewport, Deck,
            DeckModel};
}

InteractionContext InteractionContext::WithDeck(const DeckLayout* deck, Interaction::DeckModel* model) const
{
    // One pointer without the other clears both, including a pair set earlier. The full
    // constructor stores the two as given, so its callers must pair them themselves.
    const bool both = deck != nullptr && model != nullptr;
    return {Sim,    Mapping, View,     Paused,           Recovery,         TimeSeconds, HasHover,
            Hover,  Ladder,  Views,    Viewport, both ? deck : nullptr, both ? model : nullptr};
}

} // namespace Duskvane::Interaction
