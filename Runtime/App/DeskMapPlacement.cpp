/*
 * Places the desk map against the screen's rectangle and merges the desk rectangles into one
 * window.
 */
#include "App/DeskMapPlacement.h"

#include <algorithm>

namespace Duskvane::App
{

DeskRect DeskMapPlacement::MapRect(const DeskRect& screen, double outerU, double outerV) noexcept
{
    const double depth = screen.SizeV();
    // For a depth of 0.4 the centre lies at least 0.1 in; a map 0.3 deep needs 0.15, which puts
    // its near edge on MinV.
    const double centreV = outerV >= depth
                               ? screen.CentreV()
                               : std::max(screen.MinV + NearHalfCentre * depth, screen.MinV + outerV / 2.0);
    return DeskRect::Centred(screen.CentreU(), centreV, outerU, outerV);
}

DeskRect DeskMapPlacement::DeskWindow(const DeskRect& rail, const DeskRect& radarHousing,
                                      const DeskRect& deskMap) noexcept
{
    return DeskRect::Union(DeskRect::Union(rail, radarHousing), deskMap);
}

} // namespace Duskvane::App
