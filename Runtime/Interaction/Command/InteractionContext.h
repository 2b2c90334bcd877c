#pragma once
// What the command interpreter is told about the moment, built anew by the host every frame:
// the battle, the board, the view, the time, the hovering fingertip and, where the product has
// them, the view ladder, projections, viewport and the command deck. Everything but the board
// mapping is borrowed for the frame.

#include "Interaction/Geometry/BoardMapping.h"
#include "Interaction/Geometry/TablePoint.h"

#include <memory>

namespace Duskvane
{
class ISimulationView;
}

namespace Duskvane::View
{
class MapViewport;
class ViewLadder;
class ViewTransition;
} // namespace Duskvane::View

namespace Duskvane::Interaction
{

class DeckLayout;
class DeckModel;
class ViewProjections;

struct InteractionContext
{
    const ISimulationView* Sim = nullptr;
    std::shared_ptr<const BoardMapping> Mapping;
    Duskvane::View::ViewTransition* View = nullptr; // used when no Ladder is given; may be absent
    bool Paused = false;
    bool Recovery = false;
    double TimeSeconds = 0.0;
    bool HasHover = false; // only with a finite Hover
    TablePoint Hover;
    Duskvane::View::ViewLadder* Ladder = nullptr;
    Interaction::ViewProjections* Views = nullptr;
    Duskvane::View::MapViewport* Viewport = nullptr;
    const DeckLayout* Deck = nullptr;
    Interaction::DeckModel* DeckModel = nullptr; // present exactly when Deck is

    InteractionContext(const ISimulationView* sim, std::shared_ptr<const BoardMapping> mapping,
                       Duskvane::View::ViewTransition* view, bool paused, bool recovery, double timeSeconds);
    InteractionContext(const ISimulationView* sim, std::shared_ptr<const BoardMapping> mapping,
                       Duskvane::View::ViewTransition* view, bool paused, bool recovery, double timeSeconds, bool hasHover,
                       const TablePoint& hover);
    InteractionContext(const ISimulationView* sim, std::shared_ptr<const BoardMapping> mapping,
                       Duskvane::View::ViewTransition* view, bool paused, bool recovery, double timeSeconds, bool hasHover,
                       const TablePoint& hover, Duskvane::View::ViewLadder* ladder, Interaction::ViewProjections* views,
                       Duskvane::View::MapViewport* viewport, const DeckLayout* deck, Interaction::DeckModel* deckModel);

    bool Halted() const noexcept { return Paused || Recovery; }

    InteractionContext WithHover(bool hasHover, const TablePoint& hover) const;
    InteractionContext WithViews(Duskvane::View::ViewLadder* ladder, Interaction::ViewProjections* views,
                                 Duskvane::View::MapViewport* viewport) const;
    // Keeps the pair only when both are given.
    InteractionContext WithDeck(const DeckLayout* deck, Interaction::DeckModel* model) const;
};

} // namespace Duskvane::Interaction
