#pragma once
// The projection of the plain board: the map stretched linearly over the board rectangle, as
// used when the view features are off. Answers every question through one board mapping.

#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/BoardMapping.h"

#include <memory>

namespace Duskvane::Interaction
{

class BoardMappingProjection final : public IViewProjection
{
public:
    // Raises ArgumentNullError naming "mapping" without a mapping.
    explicit BoardMappingProjection(std::shared_ptr<const BoardMapping> mapping);

    const std::shared_ptr<const BoardMapping>& Mapping() const noexcept { return _mapping; }

    // --- IViewProjection --------------------------------------------------------------------
    // True when the point falls on the map, whether or not it lies on the board.
    bool TryTableToSim(const TablePoint& point, LogicalPoint& logical) const override;
    // The height is not used: the plain board is flat.
    TablePoint SimToTable(const LogicalPoint& logical, double anchorHeight) const override;
    void TableToSimMeters(double u, double v, double& xM, double& zM) const override;
    double MetersPerLogicalMeterU() const override;
    double MetersPerLogicalMeterV() const override;
    const std::shared_ptr<BoardLayout>& Layout() const override;
    int32_t MapWidthMm() const override;
    int32_t MapDepthMm() const override;
    // On the board, edges included.
    bool ContainsTable(const TablePoint& point) const override;
    // On the map, edges included.
    bool IsVisible(const LogicalPoint& logical) const override;

private:
    std::shared_ptr<const BoardMapping> _mapping;
};

} // namespace Duskvane::Interaction
