#pragma once
// The tracing shared by the flat and the lit shapes: the one tracer behind the rounded-rectangle
// outlines (the flat shapes' outline drops coincident points, the lit sweeps' ring keeps every
// point so that the rings of one sweep match point for point) and the stitching of two rings.

#include "Platform/Math/Vector2.h"

#include <cstdint>
#include <vector>

namespace Duskvane::UI
{
class UiMeshBuilder;
}

namespace Duskvane::UI::Detail
{

// Clears both lists, then traces the four corners counter-clockwise seen from above, from the
// near (-z) edge beside the right-hand corner: max(1, cornerSegments) + 1 points per corner, each
// with its outward normal. Half sizes are at least 0.0005; a radius below minRadius becomes
// minRadius, any other is limited to the half sizes. With dropCoincident a point within 1e-7 of
// the one before is left out, and so is a last point within 1e-7 of the first.
void TraceRoundedRect(float cx, float cz, float width, float depth, float radius, int32_t cornerSegments,
                      float minRadius, bool dropCoincident, std::vector<Platform::Vector2>& points,
                      std::vector<Platform::Vector2>& normals);

// value limited to lo..hi, where lo wins when a size too small makes hi fall below it: bevels
// and radii limited by a tiny size become zero rather than negative.
constexpr float Limit(float value, float lo, float hi) noexcept
{
    return value < hi ? (value > lo ? value : lo) : (hi > lo ? hi : lo);
}

// Joins two rings of n vertices (first indices lower and upper, the same point order) with two
// triangles per point, wrapping from the last point to the first.
void StitchRings(UiMeshBuilder& builder, int32_t lower, int32_t upper, int32_t n);

} // namespace Duskvane::UI::Detail
