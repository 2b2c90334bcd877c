/*
 * Converts positions between the table board and the logical map by scaling each axis on its own,
 * as a fraction of the board's size. Table points pass through metres before they become whole
 * millimetres; the way back starts from millimetres and divides by 1000. The world conversions add
 * a table frame in front of or behind the same two paths. Board position and size are read from
 * the shared layout at each call.
 */
#include "Interaction/Geometry/BoardMapping.h"

#include "Contracts/Errors.h"

#include <cmath>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

// A share of the U scale, not an absolute length.
constexpr double UniformScaleTolerance = 0.001;

} // namespace

BoardMapping::BoardMapping(std::shared_ptr<BoardLayout> layout, int32_t logicalWidthMm,
                           int32_t logicalDepthMm)
    : _layout(std::move(layout)), _logicalWidthMm(logicalWidthMm), _logicalDepthMm(logicalDepthMm)
{
    // Tests the member because the parameter has already been moved from. The other methods
    // dereference the layout without asking again.
    if (!_layout)
    {
        throw ArgumentNullError("layout");
    }
    if (logicalWidthMm <= 0 || logicalDepthMm <= 0)
    {
        throw ArgumentOutOfRangeError("logicalWidthMm", "logical map size must be positive");
    }
}

bool BoardMapping::TryTableToSim(const TablePoint& p, LogicalPoint& point) const noexcept
{
    bool inside = false;
    TableToSim(p.U, p.V, point, inside);
    return inside;
}

TablePoint BoardMapping::SimToTable(const LogicalPoint& point) const noexcept
{
    return SimMetersToTable(static_cast<double>(point.X) / 1000.0, static_cast<double>(point.Z) / 1000.0);
}

void BoardMapping::TableToSimMeters(double u, double v, double& xMeters, double& zMeters) const noexcept
{
    // With the board starting at U 0.2, 0.8 wide, and a map of 400000 mm, u = 0.6 is half way
    // across and gives 200 m.
    xMeters =
        (u - _layout->BoardMinU()) / _layout->BoardSizeU() * static_cast<double>(_logicalWidthMm) / 1000.0;
    zMeters =
        (v - _layout->BoardMinV()) / _layout->BoardSizeV() * static_cast<double>(_logicalDepthMm) / 1000.0;
}

double BoardMapping::MetersPerLogicalMeterU() const noexcept
{
    return _layout->BoardSizeU() / LogicalWidthM();
}

double BoardMapping::MetersPerLogicalMeterV() const noexcept
{
    return _layout->BoardSizeV() / LogicalDepthM();
}

void BoardMapping::TableToSim(double u, double v, LogicalPoint& point, bool& inside) const noexcept
{
    double xMeters = 0.0;
    double zMeters = 0.0;
    TableToSimMeters(u, v, xMeters, zMeters);
    if (!LogicalPoint::TryFromMeters(xMeters, zMeters, point))
    {
        point = LogicalPoint::Zero;
        inside = false;
        return;
    }
    // The test runs on the rounded millimetres, so a touch 0.4 mm before the edge rounds to 0 and
    // still counts as inside.
    inside = point.X >= 0 && point.X <= _logicalWidthMm && point.Z >= 0 && point.Z <= _logicalDepthMm;
}

TablePoint BoardMapping::SimMetersToTable(double xMeters, double zMeters) const noexcept
{
    return {_layout->BoardMinU() + _layout->BoardSizeU() * xMeters / LogicalWidthM(),
            _layout->BoardMinV() + _layout->BoardSizeV() * zMeters / LogicalDepthM()};
}

bool BoardMapping::IsUniformScale() const noexcept
{
    const double scaleU = MetersPerLogicalMeterU();
    // Multiplying the tolerance by the scale makes the test relative: 0.002 and 0.002001 differ by
    // 0.000001, within the allowed 0.000002.
    return std::abs(scaleU - MetersPerLogicalMeterV()) <= UniformScaleTolerance * scaleU;
}

double BoardMapping::MetersPerLogicalMeter() const noexcept
{
    if (IsUniformScale())
    {
        return MetersPerLogicalMeterU();
    }
    return (MetersPerLogicalMeterU() + MetersPerLogicalMeterV()) / 2.0;
}

Vec3d BoardMapping::SimToWorld(const TableFrame* frame, const LogicalPoint& point, double heightM) const
{
    if (frame == nullptr)
    {
        throw ArgumentNullError("frame");
    }
    return frame->FromTable(SimToTable(point), heightM);
}

void BoardMapping::WorldToSim(const TableFrame* frame, const Vec3d& world, LogicalPoint& point,
                              bool& inside) const
{
    if (frame == nullptr)
    {
        throw ArgumentNullError("frame");
    }
    const TableCoord table = frame->ToTable(world);
    TableToSim(table.U, table.V, point, inside);
}

} // namespace Duskvane::Interaction
