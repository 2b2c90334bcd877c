#pragma once
// The projection of a small whole-map picture on the table (the radar and the desk map): the
// map stretched linearly over one rectangle.

#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/TableRect.h"

#include <memory>

namespace Duskvane::Interaction
{

class RadarProjection final : public IViewProjection
{
public:
    // Raises ArgumentNullError naming "layout" without a layout; ArgumentOutOfRangeError naming
    // "mapWidthMm" with "logical map size must be positive" when either size is not above 0;
    // ArgumentError naming "rect" with "the radar rectangle must be finite with a positive
    // size" for a rectangle whose sizes are not positive and finite or whose corner is NaN.
    RadarProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm, const TableRect& rect);

    const TableRect& Rect() const noexcept { return _rect; }
    // The viewport's visible area drawn on the picture, not clipped to it.
    TableRect VisibleRect(double centreXL, double centreZL, double visibleWidthL, double visibleDepthL) const noexcept;

    // --- IViewProjection --------------------------------------------------------------------
    // True when the point lies in the picture and over the map.
    bool TryTableToSim(const TablePoint& point, LogicalPoint& logical) const override;
    // The height is not used.
    TablePoint SimToTable(const LogicalPoint& logical, double anchorHeight) const override;
    void TableToSimMeters(double u, double v, double& xM, double& zM) const override;
    double MetersPerLogicalMeterU() const override;
    double MetersPerLogicalMeterV() const override;
    const std::shared_ptr<BoardLayout>& Layout() const override { return _layout; }
    int32_t MapWidthMm() const override { return _mapWidthMm; }
    int32_t MapDepthMm() const override { return _mapDepthMm; }
    // Inside the picture, bounds included.
    bool ContainsTable(const TablePoint& point) const override;
    // Every map point: the picture shows the whole map.
    bool IsVisible(const LogicalPoint& logical) const override;

private:
    std::shared_ptr<BoardLayout> _layout;
    int32_t _mapWidthMm;
    int32_t _mapDepthMm;
    TableRect _rect; // the picture of the whole map on the table
};

} // namespace Duskvane::Interaction
