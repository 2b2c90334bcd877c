/*
 * Builds the projections over one board mapping and keeps them current. The screen and window
 * projections last as long as the object and receive each new frame, while the radar and desk-map
 * ones are created, kept or dropped as the layout's rectangles change.
 */
#include "Interaction/Command/ViewProjections.h"

#include "Contracts/Errors.h"

#include <utility>

namespace Duskvane::Interaction
{
namespace
{

// Refused before any member is built on it.
const std::shared_ptr<const BoardMapping>& Required(const std::shared_ptr<const BoardMapping>& mapping)
{
    if (!mapping)
    {
        throw ArgumentNullError("mapping");
    }
    return mapping;
}

} // namespace

// Members initialise in declaration order, so _mapping is checked before the others read it, and
// _window exists before its frame is copied into _frame.
ViewProjections::ViewProjections(std::shared_ptr<const BoardMapping> mapping, const View::IHeightField* field,
                                 double sampleSpacingL)
    : _mapping(Required(mapping)), _board(_mapping),
      _screen(_mapping->Layout(), _mapping->LogicalWidthMm(), _mapping->LogicalDepthMm(), field, sampleSpacingL),
      _window(_mapping->Layout(), _mapping->LogicalWidthMm(), _mapping->LogicalDepthMm()),
      _frame(_window.Frame())
{
    SyncDeck();
}

void ViewProjections::SetFrame(const View::ViewFrame& frame)
{
    _frame = frame;
    _screen.SetFrame(frame);
    _window.SetFrame(frame);
    SyncDeck();
}

const IViewProjection& ViewProjections::ForLambda(double lambda) const noexcept
{
    if (lambda < 0.5)
    {
        return _screen;
    }
    return _window;
}

void ViewProjections::SyncDeck()
{
    const BoardLayout& layout = *_mapping->Layout();
    _radar = Follow(_radar, layout.HasRadarRect(), layout.RadarRect());
    // This also overrides a projection given through SetDeskMap, unless its rectangle equals the
    // layout's.
    _deskMap = Follow(_deskMap, layout.HasDeskMapRect(), layout.DeskMapRect());
}

std::shared_ptr<RadarProjection> ViewProjections::Follow(const std::shared_ptr<RadarProjection>& current, bool has,
                                                         const TableRect& rect) const
{
    if (!has)
    {
        return nullptr;
    }
    if (current)
    {
        const TableRect& held = current->Rect();
        // The comparison is exact, so any change in one edge gives a new object and holders of the
        // old pointer keep the old rectangle.
        if (held.MinU == rect.MinU && held.MinV == rect.MinV && held.MaxU == rect.MaxU && held.MaxV == rect.MaxV)
        {
            return current;
        }
    }
    return std::make_shared<RadarProjection>(_mapping->Layout(), _mapping->LogicalWidthMm(),
                                             _mapping->LogicalDepthMm(), rect);
}

} // namespace Duskvane::Interaction
