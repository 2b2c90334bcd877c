/*
 * Generates the vertices and triangles of flat panels, rings, bars, discs and a bevelled box and
 * appends them to a caller's UiMeshBuilder. A shape notes the index of its first new vertex and
 * counts its triangles from there, so several shapes can pile up in one builder. The rounded
 * shapes first trace an outline into the shared s_points and s_normals and use it at once, before
 * another trace overwrites it. Flat shapes let TriUp settle the winding, while RoundedBox fixes
 * the order of its lid itself.
 */
#include "UI/UiShapes.h"

#include "Platform/Math/MathFunctions.h"
#include "Platform/Math/Vector3.h"
#include "UI/ShapeTracing.h"
#include "UI/UiMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{
namespace
{

using Platform::Vector2;
using Platform::Vector3;

constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
constexpr float TwoPi = 2.0f * Platform::Pi;

std::vector<Vector2> Reserved(std::size_t capacity)
{
    std::vector<Vector2> list;
    list.reserve(capacity);
    return list;
}

// Quads between two interleaved rows of vertices (first i at base + 2i, second i at base + 2i + 1),
// from pair `from` to pair `to`, each made to face up.
void JoinPairs(UiMeshBuilder& builder, int32_t base, int32_t from, int32_t to)
{
    // With base 10, from 2 and to 3, the pairs are 14, 15 and 16, 17, and the triangles offered
    // are (14, 16, 15) and (16, 17, 15). Passing 0 as `to` after the last pair closes a ring.
    const int32_t first0 = base + 2 * from;
    const int32_t first1 = base + 2 * to;
    builder.TriUp(first0, first1, first0 + 1);
    builder.TriUp(first1, first1 + 1, first0 + 1);
}

} // namespace

std::vector<Vector2> UiShapes::s_points = Reserved(64);
std::vector<Vector2> UiShapes::s_normals = Reserved(64);

void UiShapes::RoundedRectOutline(float cx, float cz, float width, float depth, float radius,
                                  int32_t cornerSegments, std::vector<Vector2>& points,
                                  std::vector<Vector2>& normals)
{
    Detail::TraceRoundedRect(cx, cz, width, depth, radius, cornerSegments, MinRadius, true, points, normals);
}

void UiShapes::FlatRoundedRect(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float radius,
                               float y, int32_t cornerSegments)
{
    RoundedRectOutline(cx, cz, width, depth, radius, cornerSegments, s_points, s_normals);
    const auto count = static_cast<int32_t>(s_points.size());
    const int32_t first = builder.VertexCount();
    for (const Vector2 p : s_points)
    {
        builder.Add({p.x, y, p.y}, Up, SolidUv);
    }
    const int32_t centre = builder.Add({cx, y, cz}, Up, SolidUv);
    for (int32_t i = 0; i < count; ++i)
    {
        // The modulo closes the fan: with four outline points the last triangle joins first + 3 to
        // first + 0.
        builder.TriUp(centre, first + i, first + (i + 1) % count);
    }
}

void UiShapes::FlatRoundedRing(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float radius,
                               float y, float ringWidth, int32_t cornerSegments)
{
    RoundedRectOutline(cx, cz, width, depth, radius, cornerSegments, s_points, s_normals);
    const auto count = static_cast<int32_t>(s_points.size());
    const int32_t first = builder.VertexCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 p = s_points[static_cast<std::size_t>(i)];
        const Vector2 n = s_normals[static_cast<std::size_t>(i)];
        builder.Add({p.x, y, p.y}, Up, {0.0f, 0.5f});
        builder.Add({p.x + ringWidth * n.x, y, p.y + ringWidth * n.y}, Up, {1.0f, 0.5f});
    }
    for (int32_t i = 0; i < count; ++i)
    {
        JoinPairs(builder, first, i, (i + 1) % count);
    }
}

void UiShapes::RoundedBox(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float yBottom,
                          float yTop, float cornerRadius, float bevelRadius, int32_t cornerSegments,
                          int32_t bevelSegments)
{
    RoundedRectOutline(cx, cz, width, depth, cornerRadius, cornerSegments, s_points, s_normals);
    const auto count = static_cast<int32_t>(s_points.size());
    const float h = std::max(0.0f, yTop - yBottom);

    // The bevel must stay 0.00025 short of the corner radius and of both half sides, or the inset
    // top outline would collapse or fold over. Width 0.04, depth 0.02 and corner radius 0.004 give
    // 0.00375; a box only 0.003 high then lowers that to 0.003.
    float limit = cornerRadius < 0.0005f ? 0.00025f : std::min({width / 2.0f, depth / 2.0f, cornerRadius}) - 0.00025f;
    limit = std::min(limit, h);
    // A box narrower than half a millimetre makes the limit negative; the bevel stays at zero
    // then rather than turning into a flare above the top.
    const float b = Detail::Limit(bevelRadius, 0.0f, limit);
    const int32_t steps = b > 0.00001f ? std::max(1, bevelSegments) : 0;
    const Vector2 uv{0.0f, 0.0f};

    auto addRing = [&](float height, float inset, float cosPhi, float sinPhi) {
        const int32_t ring = builder.VertexCount();
        for (int32_t j = 0; j < count; ++j)
        {
            const Vector2 p = s_points[static_cast<std::size_t>(j)];
            const Vector2 n = s_normals[static_cast<std::size_t>(j)];
            builder.Add({p.x - inset * n.x, height, p.y - inset * n.y}, {cosPhi * n.x, sinPhi, cosPhi * n.y}, uv);
        }
        return ring;
    };

    // Minus one means no ring yet, so the first call to stitch records its ring without joining
    // anything.
    int32_t lower = -1;
    auto stitch = [&](int32_t upper) {
        if (lower >= 0)
        {
            Detail::StitchRings(builder, lower, upper, count);
        }
        lower = upper;
    };

    // When the bevel takes the whole height, the first bevel ring already lies at yBottom, and a
    // separate bottom ring would add a wall of no height.
    if (h - b > 0.000001f)
    {
        stitch(addRing(yBottom, 0.0f, 1.0f, 0.0f));
    }
    // A quarter circle from wall to lid. With yTop 0.01, b 0.002 and two steps, the heights are
    // 0.008, 0.00941 and 0.01 and the insets 0, 0.00059 and 0.002. With no steps the one ring is
    // the plain top of the wall.
    for (int32_t k = 0; k <= steps; ++k)
    {
        const float phi =
            steps == 0 ? 0.0f : static_cast<float>(k) * (Platform::Pi / 2.0f) / static_cast<float>(steps);
        const float c = std::cos(phi);
        const float s = std::sin(phi);
        stitch(addRing(yTop - b + b * s, b * (1.0f - c), c, s));
    }

    // The lid has its own ring with normals straight up; without a bevel the last wall ring has
    // horizontal normals, and sharing it would shade the lid's edge like the wall.
    const int32_t top = addRing(yTop, b, 0.0f, 1.0f);
    const int32_t centre = builder.Add({cx, yTop, cz}, Up, uv);
    for (int32_t j = 0; j < count; ++j)
    {
        // The outline runs counter-clockwise seen from above, so j + 1 comes before j to give the
        // clockwise order that faces up.
        builder.Tri(centre, top + (j + 1) % count, top + j);
    }
}

void UiShapes::GlowBand(UiMeshBuilder& builder, float x0, float x1, float zBright, float zFade, float y, float taper)
{
    // Written as a negation so that a NaN end also returns here.
    if (!(x0 < x1))
    {
        return;
    }
    // At most half the length, so the inner stations meet but never cross: from 0 to 0.1 with
    // taper 0.08, t is 0.05 and the middle quad has no width.
    const float t = Detail::Limit(taper, 0.0f, (x1 - x0) / 2.0f);
    const float stations[4] = {x0, x0 + t, x1 - t, x1};
    const int32_t first = builder.VertexCount();
    for (int32_t i = 0; i < 4; ++i)
    {
        const float u = i == 0 || i == 3 ? 1.0f : 0.0f;
        builder.Add({stations[i], y, zBright}, Up, {u, 0.5f});
        builder.Add({stations[i], y, zFade}, Up, {1.0f, 0.5f});
    }
    for (int32_t i = 0; i < 3; ++i)
    {
        JoinPairs(builder, first, i, i + 1);
    }
}

void UiShapes::Annulus(UiMeshBuilder& builder, float cx, float cz, float innerRadius, float outerRadius, float y,
                       float startAngle, float sweep, int32_t segments, Vector2 innerUv, Vector2 outerUv)
{
    const int32_t n = std::max(1, segments);
    const int32_t first = builder.VertexCount();
    // One pair more than there are segments, because the sector is not wrapped round: four
    // segments make five pairs and eight triangles.
    for (int32_t j = 0; j <= n; ++j)
    {
        const float angle = startAngle + static_cast<float>(j) * sweep / static_cast<float>(n);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        builder.Add({cx + innerRadius * c, y, cz + innerRadius * s}, Up, innerUv);
        builder.Add({cx + outerRadius * c, y, cz + outerRadius * s}, Up, outerUv);
    }
    for (int32_t j = 0; j < n; ++j)
    {
        JoinPairs(builder, first, j, j + 1);
    }
}

void UiShapes::Disc(UiMeshBuilder& builder, float cx, float cz, float radius, float y, int32_t segments)
{
    const int32_t n = std::max(3, segments);
    const int32_t centre = builder.Add({cx, y, cz}, Up, SolidUv);
    for (int32_t i = 0; i < n; ++i)
    {
        const float angle = TwoPi * static_cast<float>(i) / static_cast<float>(n);
        builder.Add({cx + radius * std::cos(angle), y, cz + radius * std::sin(angle)}, Up, SolidUv);
    }
    for (int32_t i = 0; i < n; ++i)
    {
        // The rim starts right after the centre; with n = 8 the last triangle uses centre + 8 and
        // centre + 1.
        builder.TriUp(centre, centre + 1 + i, centre + 1 + (i + 1) % n);
    }
}

void UiShapes::UnitBar(UiMeshBuilder& builder)
{
    // The left edge lies on x = 0, so scaling the object by 0.4 along x keeps that end in place
    // and shows 40 percent.
    const int32_t first = builder.Add({0.0f, 0.0f, -0.5f}, Up, SolidUv);
    builder.Add({1.0f, 0.0f, -0.5f}, Up, SolidUv);
    builder.Add({1.0f, 0.0f, 0.5f}, Up, SolidUv);
    builder.Add({0.0f, 0.0f, 0.5f}, Up, SolidUv);
    builder.TriUp(first, first + 1, first + 2);
    builder.TriUp(first, first + 2, first + 3);
}

} // namespace Duskvane::UI
