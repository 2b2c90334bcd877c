#pragma once
// The checks shared by the view projections: the constructor's argument rules and the on-map
// test of a logical point.

#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <memory>

namespace Duskvane::Interaction
{

class BoardLayout;

namespace ProjectionChecks
{

// Raises ArgumentNullError naming "layout" without a layout, and ArgumentOutOfRangeError
// naming "mapWidthMm" with "logical map size must be positive" when either size is not above 0.
void RequireLayoutAndSize(const std::shared_ptr<BoardLayout>& layout, int32_t mapWidthMm, int32_t mapDepthMm);

// 0 <= X <= width and 0 <= Z <= depth, bounds included.
constexpr bool OnMap(const LogicalPoint& p, int32_t mapWidthMm, int32_t mapDepthMm) noexcept
{
    return p.X >= 0 && p.X <= mapWidthMm && p.Z >= 0 && p.Z <= mapDepthMm;
}

} // namespace ProjectionChecks
} // namespace Duskvane::Interaction
