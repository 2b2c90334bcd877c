#pragma once
// Where the DIVE desk map lies over the board, the window of real desk that DIVE keeps in view
// around rail, radar housing and desk map, and the line a toast must stand beyond to clear the
// desk map.

#include "App/DeskRect.h"

namespace Duskvane::App
{

class DeskMapPlacement
{
public:
    DeskMapPlacement() = delete;

    // The map's centre on a shallow board: a quarter of the board's depth in from its near edge.
    static constexpr double NearHalfCentre = 0.25;
    static constexpr double ToastGapM = 0.012;

    // Centred across the screen; along it centred when the map is at least as deep as the
    // screen, else in the screen's near half without crossing its near edge.
    static DeskRect MapRect(const DeskRect& screen, double outerU, double outerV) noexcept;
    // The union of rail, radar housing and desk map; unusable rectangles drop out.
    static DeskRect DeskWindow(const DeskRect& rail, const DeskRect& radarHousing,
                               const DeskRect& deskMap) noexcept;
    // The V beyond which a toast clears the desk map.
    static double ToastFootV(const DeskRect& deskMap) noexcept { return deskMap.MaxV + ToastGapM; }
};

} // namespace Duskvane::App
