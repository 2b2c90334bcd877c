/*
 * Maps between table points and the terrain drawn in the board window. Both directions first shift
 * between table coordinates and board coordinates, which start at the layout's minimum corner, and
 * both depend on the current frame. Going to the table, a map point is raised by the terrain
 * height and passed through the stored flattening; coming back, the inverse looks for the ground
 * under the board point. SetFrame keeps the frame and its flattening in step, so the frame must
 * change only through it.
 */
#include "Interaction/Geometry/ScreenProjection.h"

#include "Interaction/Geometry/ProjectionChecks.h"
#include "Interaction/Geometry/WindowProjection.h"
#include "View/IHeightField.h"
#include "View/ScreenFlatten.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Duskvane::Interaction
{
namespace
{

double SafeOrZero(double v) noexcept
{
    // A NaN or infinite height or centre would otherwise spread into every coordinate computed
    // from it.
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// The layout is copied and not moved into the delegated call, because the same argument list also
// reads it to build the default frame. That frame is computed before the other constructor's
// checks run, so it receives the arguments unchecked.
ScreenProjection::ScreenProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm,
                                   const View::IHeightField* field, double sampleSpacingL)
    : ScreenProjection(layout, mapWidthMm, mapDepthMm, field, sampleSpacingL,
                       WindowProjection::DefaultFrame(layout.get(), mapWidthMm, mapDepthMm))
{
}

ScreenProjection::ScreenProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm,
                                   const View::IHeightField* field, double sampleSpacingL,
                                   const View::ViewFrame& frame)
    : _layout(std::move(layout)), _mapWidthMm(mapWidthMm), _mapDepthMm(mapDepthMm), _field(field)
{
    ProjectionChecks::RequireLayoutAndSize(_layout, mapWidthMm, mapDepthMm);
    // NaN fails the first comparison and so also takes the default spacing.
    _sampleSpacingL = (sampleSpacingL > 0.0 && sampleSpacingL != std::numeric_limits<double>::infinity())
                          ? sampleSpacingL
                          : View::ScreenFlatten::DefaultSampleSpacingL;
    SetFrame(frame);
}

void ScreenProjection::SetFrame(const View::ViewFrame& frame) noexcept
{
    _frame = frame;
    // Both must be cleared before the matrix is built from the frame, or the flattening would keep
    // part of the rise or dive.
    _frame.Rise = 0.0;
    _frame.Dive = 0.0;
    _flatten = View::ScreenFlatten::ToMatrix(_frame);
}

bool ScreenProjection::OnMap(const LogicalPoint& p) const noexcept
{
    return ProjectionChecks::OnMap(p, _mapWidthMm, _mapDepthMm);
}

bool ScreenProjection::TryTableToSim(const TablePoint& point, LogicalPoint& logical) const
{
    View::ViewVec3 hit;
    const bool found = View::ScreenFlatten::TryInverse(_frame, _field, _sampleSpacingL, point.U - _layout->BoardMinU(),
                                                       point.V - _layout->BoardMinV(), hit);
    // The conversion runs before the search result is tested, so the output can be filled even
    // when the method returns false.
    if (!LogicalPoint::TryFromMeters(hit.X, hit.Z, logical))
    {
        return false;
    }
    return found && ContainsTable(point) && OnMap(logical);
}

TablePoint ScreenProjection::SimToTable(const LogicalPoint& logical, double anchorHeight) const
{
    const double x = logical.XMeters();
    const double z = logical.ZMeters();
    // Without a height field the terrain counts as flat at height 0.
    const double h = _field != nullptr ? SafeOrZero(_field->HeightAt(x, z)) : 0.0;
    const double kBase = _frame.KBase > 0.0 ? _frame.KBase : View::ViewFrame::DefaultKBase;
    // The anchor height is added to the terrain height in logical metres, and the sum is then
    // scaled by the same factor as x and z.
    const View::ViewVec3 model(x * kBase, (SafeOrZero(anchorHeight) + h) * kBase, z * kBase);
    const View::ViewVec3 board = _frame.ForwardBoard(_flatten, model);
    return {_layout->BoardMinU() + board.X, _layout->BoardMinV() + board.Z};
}

void ScreenProjection::TableToSimMeters(double u, double v, double& xM, double& zM) const
{
    const double uBoard = u - _layout->BoardMinU();
    const double vBoard = v - _layout->BoardMinV();
    View::ViewVec3 hit;
    if (View::ScreenFlatten::TryInverse(_frame, _field, _sampleSpacingL, uBoard, vBoard, hit))
    {
        xM = hit.X;
        zM = hit.Z;
        return;
    }
    // Fallback without terrain: the offset from the window centre is divided by the scale and
    // added to the frame's centre. With a scale of 0.005, a point 0.05 to the right of the window
    // centre lies 10 logical metres to the right of the frame's centre.
    const double k = _frame.BoardPerLogical();
    xM = SafeOrZero(_frame.CentreX) + (uBoard - _frame.WindowCentreX()) / k;
    zM = SafeOrZero(_frame.CentreZ) + (vBoard - _frame.WindowCentreZ()) / k;
}

double ScreenProjection::MetersPerLogicalMeterU() const
{
    return _frame.BoardPerLogical();
}

double ScreenProjection::MetersPerLogicalMeterV() const
{
    return _frame.BoardPerLogical();
}

bool ScreenProjection::ContainsTable(const TablePoint& point) const
{
    return _frame.InWindow(View::ViewVec3(point.U - _layout->BoardMinU(), 0.0, point.V - _layout->BoardMinV()), 1.0);
}

bool ScreenProjection::IsVisible(const LogicalPoint& logical) const
{
    // Anchor height 0 tests the point on the ground itself, so something standing above it may be
    // drawn elsewhere.
    return OnMap(logical) && ContainsTable(SimToTable(logical, 0.0));
}

} // namespace Duskvane::Interaction
