/*
 * Maps between table points and logical map points by one uniform scale about two matching
 * centres: the window centre on the board and the frame's centre on the map. SimToTable and
 * TableToSimMeters are inverses and must change together. The visibility tests combine the window
 * test with the map bounds, and the current frame is read on each call, so SetFrame takes effect
 * at once.
 */
#include "Interaction/Geometry/WindowProjection.h"

#include "Interaction/Geometry/ProjectionChecks.h"

#include <cmath>
#include <utility>

namespace Duskvane::Interaction
{
namespace
{

// The frame is stored unchecked, so a centre that is not finite is replaced at each use.
double SafeOrZero(double v) noexcept
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

WindowProjection::WindowProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm)
    : WindowProjection(layout, mapWidthMm, mapDepthMm, DefaultFrame(layout.get(), mapWidthMm, mapDepthMm))
{
}

WindowProjection::WindowProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm,
                                   const View::ViewFrame& frame)
    : _frame(frame), _layout(std::move(layout)), _mapWidthMm(mapWidthMm), _mapDepthMm(mapDepthMm)
{
    // Checks the member, since the parameter has already been moved from.
    ProjectionChecks::RequireLayoutAndSize(_layout, mapWidthMm, mapDepthMm);
}

View::ViewFrame WindowProjection::DefaultFrame(const BoardLayout* layout, int32_t mapWidthMm,
                                               int32_t mapDepthMm) noexcept
{
    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    if (layout != nullptr)
    {
        frame.WindowMaxX = layout->BoardSizeU();
        frame.WindowMaxZ = layout->BoardSizeV();
    }
    // Millimetres to metres and halved in one factor: a 2000 mm map has its centre at 1.0 m.
    frame.CentreX = static_cast<double>(mapWidthMm) * 0.0005;
    frame.CentreZ = static_cast<double>(mapDepthMm) * 0.0005;
    return frame;
}

bool WindowProjection::OnMap(const LogicalPoint& p) const noexcept
{
    return ProjectionChecks::OnMap(p, _mapWidthMm, _mapDepthMm);
}

bool WindowProjection::TryTableToSim(const TablePoint& point, LogicalPoint& logical) const
{
    double xM = 0.0;
    double zM = 0.0;
    TableToSimMeters(point.U, point.V, xM, zM);
    if (!LogicalPoint::TryFromMeters(xM, zM, logical))
    {
        return false;
    }
    return ContainsTable(point) && OnMap(logical);
}

TablePoint WindowProjection::SimToTable(const LogicalPoint& logical, double /*anchorHeight*/) const
{
    const double k = _frame.BoardPerLogical();
    // With k = 0.5 and a centre at 1.0 m, a point at 1.4 m lands 0.2 m past the window centre.
    return {_layout->BoardMinU() + _frame.WindowCentreX() + k * (logical.XMeters() - SafeOrZero(_frame.CentreX)),
            _layout->BoardMinV() + _frame.WindowCentreZ() + k * (logical.ZMeters() - SafeOrZero(_frame.CentreZ))};
}

void WindowProjection::TableToSimMeters(double u, double v, double& xM, double& zM) const
{
    const double k = _frame.BoardPerLogical();
    xM = SafeOrZero(_frame.CentreX) + (u - _layout->BoardMinU() - _frame.WindowCentreX()) / k;
    zM = SafeOrZero(_frame.CentreZ) + (v - _layout->BoardMinV() - _frame.WindowCentreZ()) / k;
}

double WindowProjection::MetersPerLogicalMeterU() const
{
    return _frame.BoardPerLogical();
}

double WindowProjection::MetersPerLogicalMeterV() const
{
    return _frame.BoardPerLogical();
}

bool WindowProjection::ContainsTable(const TablePoint& point) const
{
    // The frame's window is measured from the board's corner, so the board minimum comes off first
    // and V becomes Z.
    return _frame.InWindow(View::ViewVec3(point.U - _layout->BoardMinU(), 0.0, point.V - _layout->BoardMinV()), 1.0);
}

bool WindowProjection::IsVisible(const LogicalPoint& logical) const
{
    return OnMap(logical) && ContainsTable(SimToTable(logical, 0.0));
}

} // namespace Duskvane::Interaction
