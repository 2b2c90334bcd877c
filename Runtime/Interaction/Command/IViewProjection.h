#pragma once
// One way of showing the logical map on the table, and the two questions touch input and
// markers ask of it: which map point lies under a table point, and where on the table a map
// point shows. Implemented by the plain board and by each view's projection.

#include "Contracts/LogicalPoint.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TablePoint.h"

#include <cstdint>
#include <memory>

namespace Duskvane::Interaction
{

class IViewProjection
{
public:
    virtual ~IViewProjection() = default;

    // The map point under a table point; true only when the point lies in the projection's
    // area and the map point on the map. The computed point is written also when false, and
    // (0, 0) only when the metres cannot be converted to millimetres.
    virtual bool TryTableToSim(const TablePoint& point, LogicalPoint& logical) const = 0;
    // Where a map point shows; anchorHeight (logical metres above the ground) matters only to
    // projections that draw heights.
    virtual TablePoint SimToTable(const LogicalPoint& logical, double anchorHeight) const = 0;
    // The map point under a table point in logical metres, unclamped.
    virtual void TableToSimMeters(double u, double v, double& xM, double& zM) const = 0;
    // Table metres per logical metre along U and V.
    virtual double MetersPerLogicalMeterU() const = 0;
    virtual double MetersPerLogicalMeterV() const = 0;
    // The board layout worked on.
    virtual const std::shared_ptr<BoardLayout>& Layout() const = 0;
    // Map size, logical millimetres.
    virtual int32_t MapWidthMm() const = 0;
    virtual int32_t MapDepthMm() const = 0;
    // The table point lies in the projection's area.
    virtual bool ContainsTable(const TablePoint& point) const = 0;
    // The map point is shown by the projection.
    virtual bool IsVisible(const LogicalPoint& logical) const = 0;

protected:
    IViewProjection() = default;
    IViewProjection(const IViewProjection&) = default;
    IViewProjection& operator=(const IViewProjection&) = default;
};

} // namespace Duskvane::Interaction
