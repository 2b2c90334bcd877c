#pragma once
// The linear map between the board rectangle on the table and the logical battle map, whose
// positions are whole millimetres with (0, 0) at the board's near-left corner: logical X runs
// along U, logical Z along V. Immutable; the layout it refers to is shared.

#include "Contracts/LogicalPoint.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/Vec3d.h"

#include <cstdint>
#include <memory>

namespace Duskvane::Interaction
{

class BoardMapping
{
public:
    // Raises ArgumentNullError naming "layout" without a layout, and ArgumentOutOfRangeError
    // naming "logicalWidthMm" with "logical map size must be positive" when either size is not
    // above 0.
    BoardMapping(std::shared_ptr<BoardLayout> layout, int32_t logicalWidthMm, int32_t logicalDepthMm);

    // --- In the order the plain-board projection asks for them ------------------------------
    // The inside flag of TableToSim.
    bool TryTableToSim(const TablePoint& p, LogicalPoint& point) const noexcept;
    TablePoint SimToTable(const LogicalPoint& point) const noexcept;
    // Logical metres under a table point, not clamped to the map.
    void TableToSimMeters(double u, double v, double& xMeters, double& zMeters) const noexcept;
    // Table metres per logical metre along U and V.
    double MetersPerLogicalMeterU() const noexcept;
    double MetersPerLogicalMeterV() const noexcept;
    const std::shared_ptr<BoardLayout>& Layout() const noexcept { return _layout; }
    int32_t LogicalWidthMm() const noexcept { return _logicalWidthMm; }
    int32_t LogicalDepthMm() const noexcept { return _logicalDepthMm; }

    // --- The rest ---------------------------------------------------------------------------
    // The metres of TableToSimMeters in millimetres, halves away from zero. A conversion that
    // cannot be made (non-finite, beyond 32 bits) gives (0, 0) and outside; otherwise inside
    // is 0 <= X <= width and 0 <= Z <= depth, edges included.
    void TableToSim(double u, double v, LogicalPoint& point, bool& inside) const noexcept;
    TablePoint SimMetersToTable(double xMeters, double zMeters) const noexcept;
    // The two scales agree within 0.1 %.
    bool IsUniformScale() const noexcept;
    // The U scale when uniform, else the mean of both.
    double MetersPerLogicalMeter() const noexcept;

    // World point of a map point at a height above the table, through the frame; raises
    // ArgumentNullError naming "frame" without one.
    Vec3d SimToWorld(const TableFrame* frame, const LogicalPoint& point, double heightM) const;
    // TableToSim of the world point's place on the table; its height is ignored. Raises
    // ArgumentNullError naming "frame" without one.
    void WorldToSim(const TableFrame* frame, const Vec3d& world, LogicalPoint& point, bool& inside) const;

private:
    double LogicalWidthM() const noexcept { return static_cast<double>(_logicalWidthMm) / 1000.0; }
    double LogicalDepthM() const noexcept { return static_cast<double>(_logicalDepthMm) / 1000.0; }

    std::shared_ptr<BoardLayout> _layout;
    int32_t _logicalWidthMm;
    int32_t _logicalDepthMm;
};

} // namespace Duskvane::Interaction
