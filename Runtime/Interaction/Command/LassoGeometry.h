#pragma once
// The polygon test and area of a lasso loop, in logical millimetres (X across, Z along).

#include "Contracts/LogicalPoint.h"

#include <span>

namespace Duskvane::Interaction
{

class LassoGeometry
{
public:
    LassoGeometry() = delete;

    // Even-odd crossing test; false for fewer than three vertices. A point on an edge of greater
    // X is outside, one on an edge of smaller X inside; an edge of constant Z is never crossed.
    static bool Contains(std::span<const LogicalPoint> polygon, LogicalPoint p) noexcept;
    // The loop's area in square millimetres (shoelace); 0 for fewer than three vertices.
    static double Area(std::span<const LogicalPoint> polygon) noexcept;
};

} // namespace Duskvane::Interaction
