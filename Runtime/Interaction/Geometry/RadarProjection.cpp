/*
 * Converts between table points and map points by one offset and one scale per axis, since the
 * map's zero corner sits on the rectangle's minimum corner. The two scale methods are the base of
 * both directions: one multiplies by them, the other divides, so the constructor must first refuse
 * sizes that would make a scale zero or undefined. The axes scale separately, so a rectangle of
 * another shape than the map stretches the picture.
 */
#include "Interaction/Geometry/RadarProjection.h"

#include "Contracts/Errors.h"
#include "Interaction/Geometry/ProjectionChecks.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Duskvane::Interaction
{
namespace
{

bool PositiveFinite(double size) noexcept
{
    // NaN fails the first comparison, so it is refused along with zero, negative and infinite
    // sizes.
    return size > 0.0 && size != std::numeric_limits<double>::infinity();
}

} // namespace

RadarProjection::RadarProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm,
                                 const TableRect& rect)
    : _layout(std::move(layout)), _mapWidthMm(mapWidthMm), _mapDepthMm(mapDepthMm), _rect(rect)
{
    // Checks the member, because the parameter was emptied by the move above.
    ProjectionChecks::RequireLayoutAndSize(_layout, mapWidthMm, mapDepthMm);
    if (!PositiveFinite(rect.SizeU()) || !PositiveFinite(rect.SizeV()) || std::isnan(rect.MinU) ||
        std::isnan(rect.MinV))
    {
        throw ArgumentError("the radar rectangle must be finite with a positive size", "rect");
    }
}

TableRect RadarProjection::VisibleRect(double centreXL, double centreZL, double visibleWidthL,
                                       double visibleDepthL) const noexcept
{
    // With 0.005 table metres per logical metre, a centre at 30 and a width of 20 give edges 0.1
    // and 0.2 from MinU.
    const double mu = MetersPerLogicalMeterU();
    const double mv = MetersPerLogicalMeterV();
    return {_rect.MinU + mu * (centreXL - visibleWidthL / 2.0), _rect.MinV + mv * (centreZL - visibleDepthL / 2.0),
            _rect.MinU + mu * (centreXL + visibleWidthL / 2.0), _rect.MinV + mv * (centreZL + visibleDepthL / 2.0)};
}

bool RadarProjection::TryTableToSim(const TablePoint& point, LogicalPoint& logical) const
{
    double xM = 0.0;
    double zM = 0.0;
    TableToSimMeters(point.U, point.V, xM, zM);
    if (!LogicalPoint::TryFromMeters(xM, zM, logical))
    {
        return false;
    }
    // The result is already written here, so a caller must go by the return value and not by the
    // point.
    return ContainsTable(point) && ProjectionChecks::OnMap(logical, _mapWidthMm, _mapDepthMm);
}

TablePoint RadarProjection::SimToTable(const LogicalPoint& logical, double /*anchorHeight*/) const
{
    return {_rect.MinU + logical.XMeters() * MetersPerLogicalMeterU(),
            _rect.MinV + logical.ZMeters() * MetersPerLogicalMeterV()};
}

void RadarProjection::TableToSimMeters(double u, double v, double& xM, double& zM) const
{
    xM = (u - _rect.MinU) / MetersPerLogicalMeterU();
    zM = (v - _rect.MinV) / MetersPerLogicalMeterV();
}

double RadarProjection::MetersPerLogicalMeterU() const
{
    // The map size is in millimetres, hence the division: a 0.3 m wide picture of a 60000 mm map
    // gives 0.3 / 60 = 0.005.
    return _rect.SizeU() / (static_cast<double>(_mapWidthMm) / 1000.0);
}

double RadarProjection::MetersPerLogicalMeterV() const
{
    return _rect.SizeV() / (static_cast<double>(_mapDepthMm) / 1000.0);
}

bool RadarProjection::ContainsTable(const TablePoint& point) const
{
    return _rect.Contains(point);
}

bool RadarProjection::IsVisible(const LogicalPoint& logical) const
{
    return ProjectionChecks::OnMap(logical, _mapWidthMm, _mapDepthMm);
}

} // namespace Duskvane::Interaction
