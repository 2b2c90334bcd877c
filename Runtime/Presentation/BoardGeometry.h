#pragma once
// How one scenario's logical map becomes metres on the table at one table scale: the grid,
// the cell size, the metres per logical millimetre, the miniatures' model scale and the raised
// terrain height at every grid corner. Immutable; presenter-local metres with the grid origin
// at (0, 0, 0), x along the width, z along the depth, y up.

#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane
{
struct ScenarioDef;
}

namespace Duskvane::Presentation
{

class BoardGeometry
{
public:
    // A grid side below 1 raises the corner-height build's ArgumentOutOfRangeError.
    BoardGeometry(const ScenarioDef& scenario, float metersPerLogicalMeter);

    // --- Fields -------------------------------------------------------------------------------
    int32_t GridWidth() const noexcept { return _gridWidth; }
    int32_t GridDepth() const noexcept { return _gridDepth; }
    int32_t CellMm() const noexcept { return _cellMm; }
    float MetersPerMm() const noexcept { return _metersPerMm; }
    float CellMeters() const noexcept { return _cellMeters; }
    float ModelScale() const noexcept { return _modelScale; }
    // (GridWidth + 1) x (GridDepth + 1) raised heights at model scale, corner (i, j) at
    // j x (GridWidth + 1) + i.
    std::span<const float> CornerHeights() const noexcept { return _cornerHeights; }
    float WaterSurfaceHeight() const noexcept { return _waterSurfaceHeight; }

    // --- Measures -----------------------------------------------------------------------------
    float WidthMeters() const noexcept { return _cellMeters * static_cast<float>(_gridWidth); }
    float DepthMeters() const noexcept { return _cellMeters * static_cast<float>(_gridDepth); }
    // The corner with i and j clamped to the grid.
    float CornerHeight(int32_t i, int32_t j) const noexcept;
    // The relief height under a point, sampled the way the relief is triangulated; points
    // outside the board take the height on its edge.
    float SampleHeight(float xMeters, float zMeters) const noexcept;
    float MmToMeters(float mm) const noexcept { return _metersPerMm * mm; }
    // The corner's local position at height y; i and j are not clamped.
    Platform::Vector3 CellCornerLocal(int32_t i, int32_t j, float y) const noexcept;

private:
    int32_t _gridWidth;
    int32_t _gridDepth;
    int32_t _cellMm;
    float _metersPerMm;
    float _cellMeters;
    float _modelScale;
    std::vector<float> _cornerHeights;
    float _waterSurfaceHeight;
};

} // namespace Duskvane::Presentation
