/*
 * Answers each projection question by forwarding it to one shared BoardMapping, which the
 * constructor requires to be non-null, so the methods use it without further checks. Logical
 * points are in millimetres while the mapping's metre calls take metres, so the conversion happens
 * here. The class keeps no other state, so the answers depend on the mapping alone.
 */
#include "Interaction/Command/BoardMappingProjection.h"

#include "Contracts/Errors.h"

#include <utility>

namespace Duskvane::Interaction
{

BoardMappingProjection::BoardMappingProjection(std::shared_ptr<const BoardMapping> mapping)
    : _mapping(std::move(mapping))
{
    if (!_mapping)
    {
        throw ArgumentNullError("mapping");
    }
}

bool BoardMappingProjection::TryTableToSim(const TablePoint& point, LogicalPoint& logical) const
{
    bool inside = false;
    // The mapping gets logical whether or not the point is inside, so a caller has to go by the
    // returned flag.
    _mapping->TableToSim(point.U, point.V, logical, inside);
    return inside;
}

TablePoint BoardMappingProjection::SimToTable(const LogicalPoint& logical, double /*anchorHeight*/) const
{
    // Divides as doubles, so fractions of a metre survive: X = 1500 goes in as 1.5.
    return _mapping->SimMetersToTable(static_cast<double>(logical.X) / 1000.0,
                                      static_cast<double>(logical.Z) / 1000.0);
}

void BoardMappingProjection::TableToSimMeters(double u, double v, double& xM, double& zM) const
{
    _mapping->TableToSimMeters(u, v, xM, zM);
}

double BoardMappingProjection::MetersPerLogicalMeterU() const
{
    return _mapping->MetersPerLogicalMeterU();
}

double BoardMappingProjection::MetersPerLogicalMeterV() const
{
    return _mapping->MetersPerLogicalMeterV();
}

const std::shared_ptr<BoardLayout>& BoardMappingProjection::Layout() const
{
    return _mapping->Layout();
}

int32_t BoardMappingProjection::MapWidthMm() const
{
    return _mapping->LogicalWidthMm();
}

int32_t BoardMappingProjection::MapDepthMm() const
{
    return _mapping->LogicalDepthMm();
}

bool BoardMappingProjection::ContainsTable(const TablePoint& point) const
{
    return _mapping->Layout()->IsOnBoard(point);
}

bool BoardMappingProjection::IsVisible(const LogicalPoint& logical) const
{
    // Both ends count: X = 0 and X equal to the map width are visible, one millimetre further is
    // not.
    return logical.X >= 0 && logical.X <= _mapping->LogicalWidthMm() && logical.Z >= 0 &&
           logical.Z <= _mapping->LogicalDepthMm();
}

} // namespace Duskvane::Interaction
