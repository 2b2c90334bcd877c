/*
 * Traces the outline of a rounded rectangle as points with normals, and joins two rings of
 * vertices with triangles. The tracer writes matching entries into two lists of the caller, while
 * the stitcher sees only vertex indices. Between the two steps the caller has to put both rings
 * into the builder with the same number of points.
 */
#include "UI/ShapeTracing.h"

#include "UI/UiMeshBuilder.h"

#include "Platform/Math/MathFunctions.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI::Detail
{
namespace
{

// Squared distance under which two outline points are the same point.
constexpr float CoincidentSquared = 1e-14f;

bool Coincident(Platform::Vector2 a, Platform::Vector2 b) noexcept
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < CoincidentSquared;
}

} // namespace

void TraceRoundedRect(float cx, float cz, float width, float depth, float radius, int32_t cornerSegments,
                      float minRadius, bool dropCoincident, std::vector<Platform::Vector2>& points,
                      std::vector<Platform::Vector2>& normals)
{
    points.clear();
    normals.clear();
    const int32_t segments = std::max(cornerSegments, 1);
    const float hw = std::max(width, 0.001f) / 2.0f;
    const float hd = std::max(depth, 0.001f) / 2.0f;
    const float r = radius < minRadius ? minRadius : std::min({radius, hw, hd});

    // Corner centres from the near right, counter-clockwise seen from above.
    const Platform::Vector2 centres[4] = {
        {cx + hw - r, cz - hd + r}, {cx + hw - r, cz + hd - r}, {cx - hw + r, cz + hd - r}, {cx - hw + r, cz - hd + r}};
    constexpr float quarter = Platform::Pi / 2.0f;
    for (int32_t k = 0; k < 4; ++k)
    {
        for (int32_t j = 0; j <= segments; ++j)
        {
            // Corner 0 turns from -90 to 0 degrees, corner 1 from 0 to 90 and so on. With two
            // segments corner 0 gives -90, -45 and 0, and corner 1 starts at 0 again, so the
            // straight edge between them has the same normal at both ends.
            const float angle =
                static_cast<float>(k - 1) * quarter + static_cast<float>(j) * quarter / static_cast<float>(segments);
            const Platform::Vector2 normal{std::cos(angle), std::sin(angle)};
            const Platform::Vector2 point{centres[k].x + r * normal.x, centres[k].y + r * normal.y};
            // A radius of 0 collapses a whole corner to one point, and a radius equal to a half
            // size leaves no straight edge between two corners. The first point and its normal are
            // the ones kept.
            if (dropCoincident && !points.empty() && Coincident(point, points.back()))
            {
                continue;
            }
            points.push_back(point);
            normals.push_back(normal);
        }
    }
    if (dropCoincident && points.size() >= 3 && Coincident(points.back(), points.front()))
    {
        points.pop_back();
        normals.pop_back();
    }
}

void StitchRings(UiMeshBuilder& builder, int32_t lower, int32_t upper, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        // The last point joins back to the first: for n = 4, i = 3 gives j = 0.
        const int32_t j = (i + 1) % n;
        builder.Tri(lower + i, upper + i, upper + j);
        builder.Tri(lower + i, upper + j, lower + j);
    }
}

} // namespace Duskvane::UI::Detail
