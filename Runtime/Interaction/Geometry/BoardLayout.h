#pragma once
// Where things lie on the marked table, in table metres: the battle board, the control rail
// along its near edge and, once the table UI has placed them, the radar, the desk map and the
// command deck; and which of these accept touches in each view. Shared by reference: the board
// and rail never change, the radar, desk-map and deck entries are set as the UI is laid out.

#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"
#include "Interaction/Geometry/TableRegion.h"
#include "View/ViewTarget.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane::Interaction
{

class BoardLayout
{
public:
    static constexpr double DefaultRailDepthM = 0.07;
    static constexpr double DefaultRailGapM = 0.01;
    // Fractions of the board's width and depth at which the touch-accuracy targets lie.
    static constexpr std::array<double, 3> ValidationFractions = {0.1, 0.5, 0.9};

    // --- Construction -----------------------------------------------------------------------
    // Raises ArgumentError, in this order: "board minimum must be finite", "board size must be
    // finite and positive", "rail depth and gap must be finite and non-negative", "control rail
    // rectangle must be finite and non-empty" (an explicit rail that is not usable). Without an
    // explicit rail, the rail is the strip of RailDepthM that ends RailGapM before the board.
    BoardLayout(double boardMinU, double boardMinV, double boardSizeU, double boardSizeV,
                double railDepthM = DefaultRailDepthM, double railGapM = DefaultRailGapM,
                std::optional<TableRect> railRect = std::nullopt);

    // All four coordinates finite and both sizes positive.
    static bool IsUsable(const TableRect& rect) noexcept;
    // The union of picture and window when the window is usable, else the picture.
    static TableRect WindowOf(const TableRect& rect, const TableRect& window) noexcept;
    // The largest rectangle of the map's proportions that fits the window, centred on the
    // window centre; all zeros when there is no fit or the centre is not finite.
    static TableRect MapPictureRect(const TablePoint& windowCentre, double windowWidthM, double windowDepthM,
                                    double mapWidthM, double mapDepthM) noexcept;

    // --- Board and rail ---------------------------------------------------------------------
    double BoardMinU() const noexcept { return _boardMinU; }
    double BoardMinV() const noexcept { return _boardMinV; }
    double BoardSizeU() const noexcept { return _boardSizeU; }
    double BoardSizeV() const noexcept { return _boardSizeV; }
    double RailDepthM() const noexcept { return _railDepthM; }
    double RailGapM() const noexcept { return _railGapM; }
    double BoardMaxU() const noexcept { return _boardMinU + _boardSizeU; }
    double BoardMaxV() const noexcept { return _boardMinV + _boardSizeV; }
    TableRect BoardRect() const noexcept;
    TablePoint BoardCenter() const noexcept;
    // The explicit rail, or the derived strip before the board's near edge.
    TableRect RailRect() const noexcept;
    // The union of board and rail.
    TableRect ActiveRect() const noexcept;

    // Edges included; a NaN coordinate is on neither.
    bool IsOnBoard(const TablePoint& p) const noexcept;
    bool IsOnRail(const TablePoint& p) const noexcept;

    // --- Radar, desk map and deck -----------------------------------------------------------
    // Each flag is true exactly when its rectangle is usable; a refused or cleared entry holds
    // all-zero rectangles. Never raise.
    bool HasRadarRect() const noexcept { return _hasRadarRect; }
    const TableRect& RadarRect() const noexcept { return _radarRect; }
    const TableRect& RadarWindowRect() const noexcept { return _radarWindowRect; }
    void SetRadarRect(const TableRect& rect, const TableRect& window) noexcept;
    void SetRadarRect(const TableRect& rect) noexcept { SetRadarRect(rect, rect); }
    void ClearRadarRect() noexcept { SetRadarRect(TableRect(), TableRect()); }

    bool HasDeskMapRect() const noexcept { return _hasDeskMapRect; }
    const TableRect& DeskMapRect() const noexcept { return _deskMapRect; }
    const TableRect& DeskMapWindowRect() const noexcept { return _deskMapWindowRect; }
    void SetDeskMapRect(const TableRect& rect, const TableRect& window) noexcept;
    void SetDeskMapRect(const TableRect& rect) noexcept { SetDeskMapRect(rect, rect); }
    void ClearDeskMapRect() noexcept { SetDeskMapRect(TableRect(), TableRect()); }

    bool HasDeckRect() const noexcept { return _hasDeckRect; }
    const TableRect& DeckRect() const noexcept { return _deckRect; }
    void SetDeckRect(const TableRect& rect) noexcept;
    void ClearDeckRect() noexcept { SetDeckRect(TableRect()); }

    // --- Touch areas per view ---------------------------------------------------------------
    // DIVE: the rail, the deck (united with the radar window when both are present) or the
    // radar window, then the desk-map window. Other views: the board, the rail, then the deck
    // or radar entry; the desk map is not touchable outside DIVE.
    TableRegion ActiveRegionFor(View::ViewTarget view) const;
    // One rectangle bounding the same areas.
    TableRect ActiveRectFor(View::ViewTarget view) const noexcept;

    // --- Validation targets -----------------------------------------------------------------
    // Nine board points, row by row from the near row, each row from left to right.
    std::vector<TablePoint> CreateValidationTargets() const;

    // "BoardLayout(board [..], rail [..])".
    std::string ToString() const;

private:
    double _boardMinU;
    double _boardMinV;
    double _boardSizeU;
    double _boardSizeV;
    double _railDepthM;
    double _railGapM;
    std::optional<TableRect> _railRect; // absent: the rail is derived

    bool _hasRadarRect = false;
    TableRect _radarRect;
    TableRect _radarWindowRect;
    bool _hasDeskMapRect = false;
    TableRect _deskMapRect;
    TableRect _deskMapWindowRect;
    bool _hasDeckRect = false;
    TableRect _deckRect;
};

} // namespace Duskvane::Interaction
