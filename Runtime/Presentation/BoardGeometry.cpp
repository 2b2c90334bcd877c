/*
 * Builds the table of raised corner heights once, in the constructor, then answers corner, point
 * and position queries from it and the stored cell size without changing either.
 */
#include "Presentation/BoardGeometry.h"

#include "Contracts/ScenarioDef.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>

namespace Duskvane::Presentation
{

// Members initialise in declaration order, and later ones read earlier ones: _cellMeters needs
// _metersPerMm, and both heights need _modelScale, so the fields must not be reordered.
BoardGeometry::BoardGeometry(const ScenarioDef& scenario, float metersPerLogicalMeter)
    : _gridWidth(scenario.GridWidth),
      _gridDepth(scenario.GridDepth),
      _cellMm(scenario.CellMm),
      _metersPerMm(metersPerLogicalMeter * 0.001f),
      _cellMeters(_metersPerMm * static_cast<float>(scenario.CellMm)),
      _modelScale(PresentationMath::ModelScale(metersPerLogicalMeter)),
      _cornerHeights(PresentationMath::BuildCornerHeights(scenario.Terrain, scenario.GridWidth, scenario.GridDepth,
                                                          _modelScale)),
      _waterSurfaceHeight(_modelScale *
                          (PresentationMath::WaterRaisedHeight + PresentationMath::WaterSurfaceOffset))
{
}

float BoardGeometry::CornerHeight(int32_t i, int32_t j) const noexcept
{
    const int32_t ci = std::clamp(i, 0, _gridWidth);
    const int32_t cj = std::clamp(j, 0, _gridDepth);
    // A row holds _gridWidth + 1 corners, one more than its cells: with a width of 4, corner (9,
    // 1) clamps to (4, 1) and reads element 1 x 5 + 4 = 9.
    return _cornerHeights[static_cast<size_t>(cj) * static_cast<size_t>(_gridWidth + 1) + static_cast<size_t>(ci)];
}

float BoardGeometry::SampleHeight(float xMeters, float zMeters) const noexcept
{
    // Dividing by the cell size turns metres into grid units.
    return PresentationMath::SampleCornerHeights(_cornerHeights, _gridWidth, _gridDepth, xMeters / _cellMeters,
                                                 zMeters / _cellMeters);
}

Platform::Vector3 BoardGeometry::CellCornerLocal(int32_t i, int32_t j, float y) const noexcept
{
    return {_cellMeters * static_cast<float>(i), y, _cellMeters * static_cast<float>(j)};
}

} // namespace Duskvane::Presentation
