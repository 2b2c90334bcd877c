#pragma once
// The grid arithmetic of build placement: the footprint a point stands for, the deposit an
// Extractor snaps to, and whether a square of cells is taken by a structure.

#include "Contracts/GridCell.h"

#include <cstdint>

namespace Duskvane
{
class ISimulationView;
struct ScenarioDef;
} // namespace Duskvane

namespace Duskvane::Interaction
{

class BuildSnap
{
public:
    BuildSnap() = delete;

    // The lowest cell of a size x size footprint centred as nearly as possible on the point,
    // kept inside the grid. Raises an argument-null error naming "scenario" and an out-of-range
    // error naming "size" for a size below 1.
    static GridCell FootprintAt(const ScenarioDef* scenario, double xMm, double zMm, int32_t size);
    // The nearest deposit not built over (the earlier one on ties), else the nearest deposit at
    // all, with free telling which; false when the map has no deposits. Raises an argument-null
    // error naming "scenario".
    static bool TryNearestFreeDeposit(const ScenarioDef* scenario, const ISimulationView* sim, double xMm, double zMm,
                                      GridCell& cell, bool& free);
    // Any structure footprint of either side, finished or not, overlaps the square.
    static bool IsOccupied(const ISimulationView* sim, GridCell min, int32_t size);
    static constexpr bool Overlaps(GridCell aMin, int32_t aSize, GridCell bMin, int32_t bSize) noexcept
    {
        return bMin.X < aMin.X + aSize && aMin.X < bMin.X + bSize && aMin.Z < bMin.Z + bSize &&
               bMin.Z < aMin.Z + aSize;
    }
    static constexpr int32_t Clamp(int32_t value, int32_t min, int32_t max) noexcept
    {
        return (max < min || value < min) ? min : (value < max ? value : max);
    }
};

} // namespace Duskvane::Interaction
