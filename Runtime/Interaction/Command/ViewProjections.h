#pragma once
// One projection of each kind for the current board mapping: the plain board, the SCREEN
// picture, the HOLO/DIVE window, and the radar and desk-map pictures while the board layout
// has those rectangles. Kept in step with each frame's view frame and with the layout.

#include "Interaction/Command/BoardMappingProjection.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/BoardMapping.h"
#include "Interaction/Geometry/RadarProjection.h"
#include "Interaction/Geometry/ScreenProjection.h"
#include "Interaction/Geometry/WindowProjection.h"
#include "View/ViewFrame.h"

#include <memory>

namespace Duskvane::View
{
class IHeightField;
}

namespace Duskvane::Interaction
{

class ViewProjections
{
public:
    // Raises ArgumentNullError naming "mapping" without a mapping. The SCREEN projection samples
    // the field (which may be absent) every sampleSpacingL logical metres; the game passes 0.25.
    ViewProjections(std::shared_ptr<const BoardMapping> mapping, const View::IHeightField* field,
                    double sampleSpacingL);
    ViewProjections(const ViewProjections&) = delete;
    ViewProjections& operator=(const ViewProjections&) = delete;

    const std::shared_ptr<const BoardMapping>& Mapping() const noexcept { return _mapping; }
    const std::shared_ptr<BoardLayout>& Layout() const noexcept { return _mapping->Layout(); }
    int32_t MapWidthMm() const noexcept { return _mapping->LogicalWidthMm(); }
    int32_t MapDepthMm() const noexcept { return _mapping->LogicalDepthMm(); }

    const BoardMappingProjection& Board() const noexcept { return _board; }
    const ScreenProjection& Screen() const noexcept { return _screen; }
    const WindowProjection& Window() const noexcept { return _window; }
    // Absent while the layout has no such rectangle. The same object is kept while the
    // rectangle stays exactly the same.
    const std::shared_ptr<RadarProjection>& Radar() const noexcept { return _radar; }
    const std::shared_ptr<RadarProjection>& DeskMap() const noexcept { return _deskMap; }
    void SetDeskMap(std::shared_ptr<RadarProjection> deskMap) noexcept { _deskMap = std::move(deskMap); }
    // The frame set last.
    const View::ViewFrame& Frame() const noexcept { return _frame; }

    // Stores the frame, passes it to the SCREEN and window projections, then SyncDeck.
    void SetFrame(const View::ViewFrame& frame);
    // The SCREEN projection below lambda 0.5, else the window (a NaN lambda gives the window).
    const IViewProjection& ForLambda(double lambda) const noexcept;
    // The radar and desk-map projections follow the layout's rectangles.
    void SyncDeck();
    // Absent without a rectangle; the current projection while its rectangle equals rect in all
    // four values; otherwise a new one over rect.
    std::shared_ptr<RadarProjection> Follow(const std::shared_ptr<RadarProjection>& current, bool has,
                                            const TableRect& rect) const;

private:
    std::shared_ptr<const BoardMapping> _mapping;
    BoardMappingProjection _board;
    ScreenProjection _screen;
    WindowProjection _window;
    std::shared_ptr<RadarProjection> _radar;
    std::shared_ptr<RadarProjection> _deskMap;
    View::ViewFrame _frame;
};

} // namespace Duskvane::Interaction
