/*
 * Checks the points, normals, texture coordinates and triangle winding of the flat and bevelled UI
 * shapes. The outline tests call RoundedRectOutline directly, and the mesh tests let a shape
 * append to a UiMeshBuilder and then read the builder's arrays. A builder keeps what earlier calls
 * added, so tests either start with a new one, clear it, or expect indices that count on from the
 * vertices already there. Outlines are two-dimensional: the y of an outline point is the z of the
 * mesh, and up is +y in the mesh. Expected areas and counts are worked out from the shape's
 * dimensions and segment counts.
 */
#include "UI/UiMeshBuilder.h"
#include "UI/UiShapes.h"

#include "ShapeChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector2;
using Platform::Vector3;
using UI::UiMeshBuilder;
using UI::UiShapes;

constexpr float Pi = 3.14159265f;
constexpr Vector3 Up{0.0f, 1.0f, 0.0f};

// Normals[i] belongs to Points[i], so the two lists must have the same length and order.
struct Outline
{
    std::vector<Vector2> Points;
    std::vector<Vector2> Normals;
};

Outline OutlineOf(float cx, float cz, float width, float depth, float radius, int32_t cornerSegments)
{
    Outline o;
    UiShapes::RoundedRectOutline(cx, cz, width, depth, radius, cornerSegments, o.Points, o.Normals);
    return o;
}

// Twice the signed area enclosed, positive when the points run counter-clockwise seen from above.
float SignedArea(const std::vector<Vector2>& points)
{
    float sum = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Vector2 a = points[i];
        // The modulo joins the last point back to the first, so callers pass the outline without
        // repeating its start.
        const Vector2 b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    // The sum of cross products is twice the enclosed area, so this returns the area itself: a
    // counter-clockwise unit square sums to 2 and gives 1. Clockwise points give a negative
    // result.
    return sum / 2.0f;
}

// The area of a rounded rectangle whose quarter circles are traced with `segments` chords.
float TracedArea(float width, float depth, float radius, int segments)
{
    // Each chord spans an angle of pi / (2 * segments) and cuts a triangle of 0.5 * r * r *
    // sin(angle) from the corner's centre. With radius 0.01 and 16 segments a quarter comes to
    // about 7.841e-5, a little under the true quarter circle's 7.854e-5, so the exact circle
    // formula would miss the 2e-9 tolerance used below.
    const double quarter = segments * 0.5 * radius * radius * std::sin(3.14159265358979 / (2.0 * segments));
    // The four corner squares are taken off the full rectangle and the four traced quarters put
    // back.
    return static_cast<float>(width * depth - 4.0 * radius * radius + 4.0 * quarter);
}

// The closing edge from last to first counts too, so a duplicate across the seam is found as well.
// An empty list returns the starting value of 1e30.
float ClosestNeighbours(const std::vector<Vector2>& points)
{
    float closest = 1e30f;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        closest = std::min(closest, Vector2::Distance(points[i], points[(i + 1) % points.size()]));
    }
    return closest;
}

TEST(UiShapesOutline, TracesCornersCounterClockwiseFromTheNearRightCorner)
{
    // One segment per corner leaves just the two ends of each arc. The near right corner's centre
    // is (1 + 0.05 - 0.01, 2 - 0.03 + 0.01) = (1.04, 1.98), and its arc starts one radius nearer,
    // at (1.04, 1.97).
    const Outline o = OutlineOf(1.0f, 2.0f, 0.1f, 0.06f, 0.01f, 1);
    const Vector2 expected[8] = {{1.04f, 1.97f}, {1.05f, 1.98f}, {1.05f, 2.02f}, {1.04f, 2.03f},
                                 {0.96f, 2.03f}, {0.95f, 2.02f}, {0.95f, 1.98f}, {0.96f, 1.97f}};
    // Both ends of a straight side share that side's normal, such as (1, 0) for the second and
    // third points.
    const Vector2 normals[8] = {{0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}, {-1, 0}, {-1, 0}, {0, -1}};
    // The size checks are fatal because the loop below indexes both lists up to 8.
    ASSERT_EQ(8u, o.Points.size());
    ASSERT_EQ(8u, o.Normals.size());
    for (std::size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(expected[i].x, o.Points[i].x, 1e-6f) << i;
        EXPECT_NEAR(expected[i].y, o.Points[i].y, 1e-6f) << i;
        EXPECT_NEAR(normals[i].x, o.Normals[i].x, 1e-6f) << i;
        EXPECT_NEAR(normals[i].y, o.Normals[i].y, 1e-6f) << i;
    }

    // Finer corners: the area of a rounded rectangle, every normal unit and outward from its
    // corner's centre.
    const Outline fine = OutlineOf(0.0f, 0.0f, 0.1f, 0.06f, 0.01f, 16);
    // Sixteen segments give 17 points per corner, and four corners make 68.
    EXPECT_EQ(68u, fine.Points.size());
    EXPECT_NEAR(TracedArea(0.1f, 0.06f, 0.01f, 16), SignedArea(fine.Points), 2e-9f);
    for (std::size_t i = 0; i < fine.Points.size(); ++i)
    {
        EXPECT_NEAR(1.0f, fine.Normals[i].Length(), 1e-6f);
        // Going back one radius along the normal must land on a corner's centre, which lies at
        // 0.04 and 0.02 from the middle: half of each size less the radius.
        const Vector2 centre{fine.Points[i].x - 0.01f * fine.Normals[i].x, fine.Points[i].y - 0.01f * fine.Normals[i].y};
        EXPECT_LE(std::fabs(centre.x), 0.04f + 1e-6f);
        EXPECT_LE(std::fabs(centre.y), 0.02f + 1e-6f);
    }
}

TEST(UiShapesOutline, SizesAndRadiiAtTheirLimits)
{
    // A corner of s segments has s + 1 points, and an end shared by two corners is kept once. Four
    // segments give 20 points: two shared ends leave 18 when the radius is half the depth, and
    // four leave 16 for the circle. A radius of 0.5 is cut back to 0.02, so it gives the same
    // outline as the row above it.
    const struct
    {
        const char* Name;
        float Width, Depth, Radius;
        int32_t CornerSegments;
        std::size_t Points;
        float HalfWidth, HalfDepth;
    } cases[] = {
        // The short sides have no straight part: their end points appear once.
        {"radius equals half the depth", 0.1f, 0.04f, 0.02f, 4, 18, 0.05f, 0.02f},
        {"radius beyond half the depth", 0.1f, 0.04f, 0.5f, 4, 18, 0.05f, 0.02f},
        {"a circle", 0.04f, 0.04f, 0.02f, 4, 16, 0.02f, 0.02f},
        // Corner segments below 1 give two points per corner.
        {"no corner segments", 0.1f, 0.06f, 0.01f, 0, 8, 0.05f, 0.03f},
        // Radius 0 becomes 0.0005.
        {"radius zero", 0.1f, 0.06f, 0.0f, 1, 8, 0.05f, 0.03f},
        // Width 0 counts as 0.001, where the 0.0005 radius leaves no straight end edges.
        {"width zero", 0.0f, 0.01f, 0.0f, 0, 6, 0.0005f, 0.005f},
    };
    for (const auto& c : cases)
    {
        const Outline o = OutlineOf(0.0f, 0.0f, c.Width, c.Depth, c.Radius, c.CornerSegments);
        EXPECT_EQ(c.Points, o.Points.size()) << c.Name;
        EXPECT_EQ(o.Points.size(), o.Normals.size()) << c.Name;
        // A shared end that was kept twice would show up here as a neighbour at distance zero.
        EXPECT_GT(ClosestNeighbours(o.Points), 1e-7f) << c.Name;
        EXPECT_GT(SignedArea(o.Points), 0.0f) << c.Name;
        float maxX = 0.0f;
        float maxZ = 0.0f;
        for (const Vector2 p : o.Points)
        {
            maxX = std::max(maxX, std::fabs(p.x));
            maxZ = std::max(maxZ, std::fabs(p.y));
        }
        // Rounding the corners must not shrink the shape: the outline still reaches half the width
        // and half the depth.
        EXPECT_NEAR(c.HalfWidth, maxX, 1e-6f) << c.Name;
        EXPECT_NEAR(c.HalfDepth, maxZ, 1e-6f) << c.Name;
    }

    // The 0.0005 radius itself: the first two points are the near right corner's ends.
    const Outline sharp = OutlineOf(0.0f, 0.0f, 0.1f, 0.06f, 0.0f, 0);
    // With half sizes 0.05 and 0.03 the first arc runs from (0.0495, -0.03) to (0.05, -0.0295),
    // which shows the radius that the point count alone cannot.
    EXPECT_NEAR(0.05f - 0.0005f, sharp.Points[0].x, 1e-7f);
    EXPECT_NEAR(-0.03f, sharp.Points[0].y, 1e-7f);
    EXPECT_NEAR(0.05f, sharp.Points[1].x, 1e-7f);
    EXPECT_NEAR(-0.03f + 0.0005f, sharp.Points[1].y, 1e-7f);
}

// Every flat shape: its vertex and triangle counts, up normals, and every triangle facing up.
TEST(UiShapes, FlatShapesFaceUpWithTheirVertexAndTriangleCounts)
{
    // The counts follow from the segments. A filled rectangle with 4 per corner has 20 outline
    // points and a centre, hence 21 vertices and 20 triangles. A ring with 8 per corner has 36
    // points, each with an inner and an outer vertex, and 36 quads. An annulus of 48 segments has
    // 49 pairs, as its seam is not shared.
    const struct
    {
        const char* Name;
        std::function<void(UiMeshBuilder&)> Build;
        int32_t Vertices;
        int32_t Triangles;
    } cases[] = {
        {"rounded rect", [](UiMeshBuilder& b) { UiShapes::FlatRoundedRect(b, 0.2f, 0.1f, 0.1f, 0.06f, 0.01f, 0.002f, 4); },
         21, 20},
        {"rounded ring", [](UiMeshBuilder& b) { UiShapes::FlatRoundedRing(b, 0.2f, 0.1f, 0.1f, 0.06f, 0.01f, 0.0f, 0.007f, 8); },
         72, 72},
        {"circular ring", [](UiMeshBuilder& b) { UiShapes::FlatRoundedRing(b, 0.0f, 0.0f, 0.02f, 0.02f, 0.01f, 0.0f, 0.003f, 12); },
         96, 96},
        {"glow band", [](UiMeshBuilder& b) { UiShapes::GlowBand(b, 0.01f, 0.3f, 0.05f, 0.04f, 0.006f, 0.03f); }, 8, 6},
        {"glow band, fade nearer", [](UiMeshBuilder& b) { UiShapes::GlowBand(b, 0.01f, 0.3f, 0.04f, 0.05f, 0.0f, 0.03f); },
         8, 6},
        {"annulus", [](UiMeshBuilder& b) {
             UiShapes::Annulus(b, 0.0f, 0.0f, 0.01f, 0.012f, 0.0f, 0.0f, 2.0f * Pi, 48, {0, 0.5f}, {1, 0.5f});
         }, 98, 96},
        {"annulus swept backwards", [](UiMeshBuilder& b) {
             // A negative sweep runs the other way round, yet its triangles must still face up.
             // Ten segments make 11 pairs of vertices.
             UiShapes::Annulus(b, 0.0f, 0.0f, 0.01f, 0.012f, 0.0f, 1.0f, -2.5f, 10, {0, 0.5f}, {1, 0.5f});
         }, 22, 20},
        {"annulus of no segments", [](UiMeshBuilder& b) {
             // A segment count of 0 is treated as 1: two pairs of vertices and a single quad.
             UiShapes::Annulus(b, 0.0f, 0.0f, 0.01f, 0.012f, 0.0f, 0.0f, Pi, 0, {0, 0.5f}, {1, 0.5f});
         }, 4, 2},
        {"disc", [](UiMeshBuilder& b) { UiShapes::Disc(b, 0.1f, 0.0f, 0.005f, 0.0022f, 16); }, 17, 16},
        // Two segments become three: a triangular disc of three triangles.
        {"disc of two segments", [](UiMeshBuilder& b) { UiShapes::Disc(b, 0.0f, 0.0f, 0.005f, 0.0f, 2); }, 4, 3},
        {"unit bar", [](UiMeshBuilder& b) { UiShapes::UnitBar(b); }, 4, 2},
    };
    for (const auto& c : cases)
    {
        UiMeshBuilder builder;
        // A vertex already there: shapes index from where the builder stands.
        builder.Add({9, 9, 9}, Up, {});
        c.Build(builder);
        // The extra one is the vertex added before the shape was built.
        EXPECT_EQ(c.Vertices + 1, builder.VertexCount()) << c.Name;
        EXPECT_EQ(c.Triangles, builder.TriangleCount()) << c.Name;
        EXPECT_FALSE(builder.HasColors) << c.Name;
        EXPECT_EQ("", FacingFaults(builder)) << c.Name;
        for (int32_t t = 0; t < builder.TriangleCount(); ++t)
        {
            // Zero passes, so a triangle without area is tolerated while one facing down is not.
            EXPECT_GE(StoredUpness(builder, t), 0.0f) << c.Name << " triangle " << t;
            for (int k = 0; k < 3; ++k)
            {
                // Index 0 is the vertex from before the shape, so a shape that numbered its own
                // vertices from zero would be caught here.
                EXPECT_NE(0, builder.Indices[static_cast<std::size_t>(3 * t + k)]) << c.Name;
            }
        }
        for (std::size_t v = 1; v < builder.Normals.size(); ++v)
        {
            EXPECT_EQ(Up, builder.Normals[v]) << c.Name;
        }
    }
}

TEST(UiShapes, FilledRectCoversTheOutlineFromItsCentre)
{
    UiMeshBuilder builder;
    UiShapes::FlatRoundedRect(builder, 0.2f, 0.1f, 0.1f, 0.06f, 0.01f, 0.002f, 16);
    // The centre is added after the outline, so it is the last vertex, and the loop below expects
    // each triangle to start from it.
    const int32_t centre = builder.VertexCount() - 1;
    EXPECT_EQ((Vector3{0.2f, 0.002f, 0.1f}), builder.Positions.back());
    float area = 0.0f;
    for (int32_t t = 0; t < builder.TriangleCount(); ++t)
    {
        EXPECT_EQ(centre, builder.Indices[static_cast<std::size_t>(3 * t)]);
        // For a flat triangle StoredUpness is twice its area, so the halves add up to the area of
        // the traced outline. A gap or an overlap in the fan would change the sum.
        area += StoredUpness(builder, t) / 2.0f;
    }
    EXPECT_NEAR(TracedArea(0.1f, 0.06f, 0.01f, 16), area, 2e-9f);
    for (std::size_t v = 0; v < builder.Positions.size(); ++v)
    {
        EXPECT_EQ(0.002f, builder.Positions[v].y);
        EXPECT_EQ(UiShapes::SolidUv, builder.Uvs[v]);
    }
}

TEST(UiShapes, RingIsOpaqueInsideAndFadesToItsOuterEdge)
{
    // A circle (2R x 2R with corner R): the band runs from R out to R + band.
    UiMeshBuilder builder;
    UiShapes::FlatRoundedRing(builder, 0.3f, -0.1f, 0.02f, 0.02f, 0.01f, 0.0041f, 0.003f, 12);
    // Twelve segments per corner give 4 * 13 points less the 4 shared ends, which is 48 points
    // with two vertices each.
    ASSERT_EQ(96, builder.VertexCount());
    // Even vertices are on the inner edge with u = 0, odd ones on the outer edge with u = 1. The
    // ring's centre is at x = 0.3 and z = -0.1, hence the plus sign on z.
    for (int32_t i = 0; i < 48; ++i)
    {
        const Vector3 inner = builder.Positions[static_cast<std::size_t>(2 * i)];
        const Vector3 outer = builder.Positions[static_cast<std::size_t>(2 * i + 1)];
        EXPECT_NEAR(0.01f, std::hypot(inner.x - 0.3f, inner.z + 0.1f), 1e-6f) << i;
        EXPECT_NEAR(0.013f, std::hypot(outer.x - 0.3f, outer.z + 0.1f), 1e-6f) << i;
        EXPECT_EQ(0.0041f, inner.y);
        EXPECT_EQ((Vector2{0.0f, 0.5f}), builder.Uvs[static_cast<std::size_t>(2 * i)]);
        EXPECT_EQ((Vector2{1.0f, 0.5f}), builder.Uvs[static_cast<std::size_t>(2 * i + 1)]);
    }
    // The first quad joins the first two points, the last wraps back to the first.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}), std::vector<int32_t>(builder.Indices.begin(), builder.Indices.begin() + 3));
    // The last quad must use the final pair, 94 and 95, and the first pair, 0 and 1. Its index
    // order is left open here.
    const std::vector<int32_t> last(builder.Indices.end() - 6, builder.Indices.end());
    for (const int32_t index : last)
    {
        EXPECT_TRUE(index == 94 || index == 95 || index == 0 || index == 1) << index;
    }
}

TEST(UiShapes, RoundedBoxRingsFromWallToBevelAndAFlatTop)
{
    // With a bevel of s segments there are s + 1 bevel rings, plus one for the wall's foot if
    // there is a wall. Three segments with a wall therefore give 5 rings, and the top ring comes
    // on top of that with its own vertices and upward normals.
    const struct
    {
        const char* Name;
        float Width, CornerRadius, YTop, Bevel;
        int32_t BevelSegments;
        bool Wall;
        int32_t Rings; // below the top ring, the wall's included
        float TopInset;
    } cases[] = {
        {"bevelled", 0.04f, 0.005f, 0.01f, 0.002f, 3, true, 5, 0.002f},
        // Without a bevel: a wall and a flat top.
        {"no bevel", 0.04f, 0.005f, 0.01f, 0.0f, 3, true, 2, 0.0f},
        // yTop = yBottom: no wall ring.
        {"no height", 0.04f, 0.005f, 0.0f, 0.002f, 3, false, 1, 0.0f},
        // The bevel is limited to the corner radius less 0.25 mm, and to the height (no wall then).
        {"bevel beyond the corner", 0.04f, 0.003f, 0.01f, 0.01f, 2, true, 4, 0.00275f},
        {"bevel beyond the height", 0.04f, 0.005f, 0.001f, 0.002f, 2, false, 3, 0.001f},
        // Narrower than half a millimetre: the bevel stays at zero instead of flaring out above the top.
        {"narrower than the corner limit", 0.0004f, 0.001f, 0.01f, 0.0005f, 2, true, 2, 0.0f},
    };
    for (const auto& c : cases)
    {
        UiMeshBuilder builder;
        UiShapes::RoundedBox(builder, 0.0f, 0.0f, c.Width, 0.03f, 0.0f, c.YTop, c.CornerRadius, c.Bevel, 8, c.BevelSegments);
        std::vector<Vector2> points;
        std::vector<Vector2> normals;
        // The ring size n is taken from the outline itself, because corners that share an end
        // leave fewer points than the segment count suggests.
        UiShapes::RoundedRectOutline(0.0f, 0.0f, c.Width, 0.03f, c.CornerRadius, 8, points, normals);
        const auto n = static_cast<int32_t>(points.size());
        // The extra ring is the flat top and the extra vertex its centre. The bevelled box has n =
        // 36, so it has 6 * 36 + 1 = 217 vertices.
        EXPECT_EQ((c.Rings + 1) * n + 1, builder.VertexCount()) << c.Name;
        // Neighbouring rings below the top are joined by two triangles per point, and the top is a
        // fan of n. The top ring gets no strip to the ring under it, so the bevelled box has 2 * 4
        // * 36 + 36 = 324 triangles.
        EXPECT_EQ(2 * (c.Rings - 1) * n + n, builder.TriangleCount()) << c.Name;
        EXPECT_EQ("", FacingFaults(builder)) << c.Name;

        float highest = -1.0f;
        for (std::size_t v = 0; v < builder.Positions.size(); ++v)
        {
            highest = std::max(highest, builder.Positions[v].y);
            EXPECT_EQ((Vector2{0, 0}), builder.Uvs[v]);
        }
        EXPECT_FLOAT_EQ(c.YTop, highest) << c.Name;
        // The top ring sits at yTop, inset by the bevel, facing up; the centre closes it.
        const int32_t top = c.Rings * n;
        for (int32_t j = 0; j < n; ++j)
        {
            const Vector3 p = builder.Positions[static_cast<std::size_t>(top + j)];
            const Vector2 o = points[static_cast<std::size_t>(j)];
            const Vector2 d = normals[static_cast<std::size_t>(j)];
            // The inset moves each point against its own outline normal, so the top stays parallel
            // to the wall.
            EXPECT_NEAR(o.x - c.TopInset * d.x, p.x, 1e-6f) << c.Name;
            EXPECT_NEAR(o.y - c.TopInset * d.y, p.z, 1e-6f) << c.Name;
            EXPECT_EQ(c.YTop, p.y) << c.Name;
            EXPECT_EQ(Up, builder.Normals[static_cast<std::size_t>(top + j)]) << c.Name;
        }
        EXPECT_EQ((Vector3{0.0f, c.YTop, 0.0f}), builder.Positions.back()) << c.Name;
        // The first ring faces out level: the wall's foot on yBottom, or without a wall the
        // bevel's foot at yTop less the bevel.
        EXPECT_EQ(c.Wall ? 0.0f : c.YTop - c.TopInset, builder.Positions[0].y) << c.Name;
        EXPECT_EQ(0.0f, builder.Normals[0].y) << c.Name;
    }
}

TEST(UiShapes, GlowBandStationsAndTaper)
{
    // A band whose end is at or before its start must add nothing, which the two calls check with
    // equal and with reversed ends.
    UiMeshBuilder builder;
    UiShapes::GlowBand(builder, 0.2f, 0.2f, 0.0f, 0.01f, 0.0f, 0.01f);
    UiShapes::GlowBand(builder, 0.3f, 0.2f, 0.0f, 0.01f, 0.0f, 0.01f);
    EXPECT_EQ(0, builder.VertexCount());
    EXPECT_EQ(0, builder.TriangleCount());

    // The taper is held between 0 and half the length. On a band of 0.1 a taper of 0.03 puts the
    // inner stations at 0.03 and 0.07, 0.08 is cut to 0.05 so they meet in the middle, and a
    // negative one puts them on the ends.
    const struct
    {
        float Taper;
        float Stations[4];
    } cases[] = {{0.03f, {0.0f, 0.03f, 0.07f, 0.1f}}, {0.08f, {0.0f, 0.05f, 0.05f, 0.1f}}, {-1.0f, {0.0f, 0.0f, 0.1f, 0.1f}}};
    for (const auto& c : cases)
    {
        // The builder is shared by the rows, and the checks below count vertices from 0.
        builder.Clear();
        UiShapes::GlowBand(builder, 0.0f, 0.1f, 0.02f, 0.03f, 0.006f, c.Taper);
        ASSERT_EQ(8, builder.VertexCount());
        for (int i = 0; i < 4; ++i)
        {
            const auto bright = static_cast<std::size_t>(2 * i);
            EXPECT_NEAR(c.Stations[i], builder.Positions[bright].x, 1e-7f) << c.Taper << " station " << i;
            EXPECT_EQ(builder.Positions[bright].x, builder.Positions[bright + 1].x);
            EXPECT_EQ(0.02f, builder.Positions[bright].z);
            EXPECT_EQ(0.03f, builder.Positions[bright + 1].z);
            EXPECT_EQ(0.006f, builder.Positions[bright].y);
            // The bright edge has u = 0 at the two middle stations and u = 1 at both ends, so the
            // glow fades lengthwise as well as towards its far edge.
            EXPECT_EQ((Vector2{i == 0 || i == 3 ? 1.0f : 0.0f, 0.5f}), builder.Uvs[bright]);
            EXPECT_EQ((Vector2{1.0f, 0.5f}), builder.Uvs[bright + 1]);
        }
    }
}

TEST(UiShapes, FullCircleAnnulusRepeatsItsFirstPair)
{
    UiMeshBuilder builder;
    UiShapes::Annulus(builder, 0.1f, 0.2f, 0.01f, 0.02f, 0.001f, 0.5f, 2.0f * Pi, 8, {0.25f, 0.5f}, {0.75f, 0.5f});
    // Eight segments make nine pairs, the inner vertex first in each.
    ASSERT_EQ(18, builder.VertexCount());
    for (std::size_t k = 0; k < 2; ++k)
    {
        // The ninth pair lies where the first does, within a tolerance because a full turn in
        // float does not come back to exactly the same angle.
        EXPECT_NEAR(builder.Positions[k].x, builder.Positions[16 + k].x, 1e-6f);
        EXPECT_NEAR(builder.Positions[k].z, builder.Positions[16 + k].z, 1e-6f);
    }
    EXPECT_NEAR(0.1f + 0.01f * std::cos(0.5f), builder.Positions[0].x, 1e-7f);
    EXPECT_NEAR(0.2f + 0.02f * std::sin(0.5f), builder.Positions[1].z, 1e-7f);
    for (std::size_t v = 0; v < 18; v += 2)
    {
        EXPECT_EQ((Vector2{0.25f, 0.5f}), builder.Uvs[v]);
        EXPECT_EQ((Vector2{0.75f, 0.5f}), builder.Uvs[v + 1]);
    }
    // Index 17 must be in use, so the last quad ends on the repeated pair instead of wrapping to
    // the first, and no index goes past the vertices.
    EXPECT_EQ(17, *std::max_element(builder.Indices.begin(), builder.Indices.end()));
}

TEST(UiShapes, DiscAndUnitBarVertices)
{
    UiMeshBuilder builder;
    // Vertex 0 is the centre and the raised count of three segments gives rim vertices 1 to 3,
    // starting at angle 0, where x = 0.1 + 0.005.
    UiShapes::Disc(builder, 0.1f, 0.2f, 0.005f, 0.0022f, 2);
    EXPECT_EQ((Vector3{0.1f, 0.0022f, 0.2f}), builder.Positions[0]);
    for (std::size_t i = 1; i < 4; ++i)
    {
        EXPECT_NEAR(0.005f, std::hypot(builder.Positions[i].x - 0.1f, builder.Positions[i].z - 0.2f), 1e-7f);
        EXPECT_EQ(UiShapes::SolidUv, builder.Uvs[i]);
    }
    EXPECT_NEAR(0.105f, builder.Positions[1].x, 1e-7f);

    // The bar after the disc: its indices count from its first vertex.
    UiShapes::UnitBar(builder);
    // The bar starts at x = 0 and is centred on z, so scaling it along x moves only its far end.
    const std::vector<Vector3> corners = {{0, 0, -0.5f}, {1, 0, -0.5f}, {1, 0, 0.5f}, {0, 0, 0.5f}};
    EXPECT_EQ(corners, std::vector<Vector3>(builder.Positions.begin() + 4, builder.Positions.end()));
    // The disc holds vertices 0 to 3, so the bar's two triangles start from 4.
    EXPECT_EQ((std::vector<int32_t>{4, 6, 5, 4, 7, 6}), std::vector<int32_t>(builder.Indices.end() - 6, builder.Indices.end()));
}

} // namespace
} // namespace Duskvane::Tests
