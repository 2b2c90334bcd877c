#pragma once
// The flat views on and at the table around the board: the key rail along the board's near
// edge, the status wall standing behind its far edge (HUD plaque, tutorial card and a toast) and
// a second toast lying before the rail for DIVE. Built once at start-up and hidden, placed on
// every table placement, shown and hidden as a whole; it decides which toast the game writes to.

#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"

#include <functional>
#include <optional>

namespace Duskvane::Platform
{
class Scene;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{
class HudView;
class RailView;
class ToastView;
class TutorialCardView;
} // namespace Duskvane::UI

namespace Duskvane::App
{

class TableUi
{
public:
    // --- Placement of the status wall and the deck toast (metres, degrees) ----------------------
    static constexpr float StatusTiltDegrees = 62.0f;
    static constexpr float StatusGapM = 0.015f;
    static constexpr float StatusLiftM = 0.02f;
    static constexpr float StatusScale = 1.35f;
    static constexpr float HudWidth = 0.13f;
    static constexpr float HudDepth = 0.075f;
    static constexpr float RowGap = 0.01f;
    static constexpr float TickerReserveM = 0.02f;
    static constexpr float DeckToastGapM = 0.012f;
    static constexpr float DeckToastLiftM = 0.012f;
    static constexpr float DeckToastTiltDegrees = 50.0f;

    // The table V of the desk map's far edge plus the toast gap, for a board layout and desk-map
    // scale; none while there is no desk map. Consulted only when a placement clears the map.
    using DeskMapFoot =
        std::function<std::optional<double>(const Interaction::BoardLayout& layout, float scale)>;
    DeskMapFoot DeskMapToastFootV;

    // --- Building and placing -------------------------------------------------------------------
    // Creates "TableRail" (with "RailView" and "DeckToastView") and "StatusWall" (with "HudView",
    // "TutorialCardView" and "ToastView") in the scene, hidden. Once.
    void Build(Platform::Scene& scene);
    // Places everything for a table: the rail at the rail rectangle, the wall behind the board
    // (raised along itself by wallRaiseM when positive), the deck toast beyond the rail, or
    // beyond the desk map when clearDeskMap asks and it lies farther.
    void Place(const Interaction::TableFrame& frame, const Interaction::BoardLayout& layout, float wallRaiseM,
               bool clearDeskMap, float deskMapScale);
    // Each root is switched only when its state differs.
    void SetVisible(bool visible);
    // Toasts go to the deck toast or back to the wall; the one no longer used is hidden.
    void RouteToastsToDeck(bool deck);
    // A table point in the rail root's frame.
    static void TableToRailLocal(const Interaction::BoardLayout& layout, double u, double v, float& x,
                                 float& z) noexcept;

    // --- Reading ----------------------------------------------------------------------------------
    UI::RailView* Rail() const noexcept { return _rail; }
    UI::HudView* Hud() const noexcept { return _hud; }
    UI::TutorialCardView* Card() const noexcept { return _card; }
    UI::ToastView* WallToast() const noexcept { return _wallToast; }
    UI::ToastView* DeckToast() const noexcept { return _deckToast; }
    // The toast the game writes to now.
    UI::ToastView* Toast() const noexcept
    {
        return _toastsOnDeck && _deckToast != nullptr ? _deckToast : _wallToast;
    }
    bool ToastsOnDeck() const noexcept { return _toastsOnDeck; }
    // Set by the first placement and never cleared: the table UI has a position.
    bool IsPlaced() const noexcept { return _placed; }
    float RailWidth() const noexcept { return _railWidth; }
    float RailDepth() const noexcept { return _railDepth; }
    Platform::SceneNode* RailRoot() const noexcept { return _railRoot; }
    Platform::SceneNode* StatusRoot() const noexcept { return _statusRoot; }

private:
    Platform::SceneNode* _railRoot = nullptr;
    Platform::SceneNode* _statusRoot = nullptr;
    float _railWidth = -1.0f;
    float _railDepth = -1.0f;
    UI::ToastView* _wallToast = nullptr;
    UI::ToastView* _deckToast = nullptr;
    bool _toastsOnDeck = false;
    UI::RailView* _rail = nullptr;
    UI::HudView* _hud = nullptr;
    UI::TutorialCardView* _card = nullptr;
    bool _placed = false;
};

} // namespace Duskvane::App
