/*
 * Draws shapes into small overlays and reads the results straight from the vertex and index
 * arrays, comparing counts, corner positions and painted area with plain geometry. Buffer levels
 * are staged by writing VertexCount and IndexCount directly, so a nearly full overlay needs no
 * drawing first. The tests build on each other: plain shapes, then shapes without room, degenerate
 * shapes, clipping, the low-level writers and finally the upload to a mesh. A frame runs in the
 * order Clear, shapes, Upload, with SetClip after Clear because Clear also removes the clip.
 */
#include "UI/RadarOverlay.h"

#include "Platform/Render/Mesh.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using UI::RadarOverlay;

// Every ordered comparison with NaN is false, so a check written as "reject if r <= 0" lets it
// through. The degenerate and clipping tests feed it in for that reason.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// Four different channel values, so that a swapped or dropped channel shows in the colour
// comparisons.
const Color32 Ink{10, 20, 30, 200};

// Total area covered by the overlay's triangles (each counted unsigned): what the shapes paint,
// however their triangles are cut.
double PaintedArea(const RadarOverlay& o)
{
    double area = 0.0;
    // Reads only the used part of the index array, three at a time; entries past IndexCount are
    // storage and name no triangle.
    for (int32_t t = 0; t + 2 < o.IndexCount; t += 3)
    {
        const auto& a = o.Vertices[o.Indices[static_cast<size_t>(t)]].Position;
        const auto& b = o.Vertices[o.Indices[static_cast<size_t>(t) + 1]].Position;
        const auto& c = o.Vertices[o.Indices[static_cast<size_t>(t) + 2]].Position;
        // Half the cross product of two sides in the x-z plane. The absolute value makes the
        // winding irrelevant, but overlapping triangles count twice, so a shape that covers itself
        // gives too large a sum.
        area += std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / 2.0;
    }
    return area;
}

// Sums one isosceles triangle per side, each r * r * sin(2 pi / n) / 2. A hexagon of radius 1
// gives 3 * sin(60 degrees), about 2.598.
double RegularPolygonArea(int32_t sides, double radius)
{
    return sides / 2.0 * radius * radius * std::sin(2.0 * std::numbers::pi / sides);
}

// The floors are 64 vertices and 192 indices, and vertices stop at 65535, whose last index 65534
// still fits in sixteen bits. Negative requests land on the floor too. An index capacity of 500 is
// kept although it is no multiple of three.
TEST(RadarOverlay, CapacitiesAreClampedToWhatSixteenBitIndicesAllow)
{
    const struct
    {
        int32_t MaxVertices;
        int32_t MaxIndices;
        size_t Vertices;
        size_t Indices;
    } cases[] = {{10, 10, 64, 192},
                 {100000, 5, 65535, 192},
                 {-7, 500, 64, 500},
                 {RadarOverlay::DefaultMaxVertices, RadarOverlay::DefaultMaxIndices, 12000, 36000}};
    for (const auto& c : cases)
    {
        const RadarOverlay o(c.MaxVertices, c.MaxIndices);
        EXPECT_EQ(c.Vertices, o.Vertices.size()) << c.MaxVertices;
        EXPECT_EQ(c.Indices, o.Indices.size()) << c.MaxIndices;
    }
}

TEST(RadarOverlay, ShapesAreTheirVerticesAndTriangles)
{
    RadarOverlay o(64, 192);
    // The height is set before drawing because it ends up in the y of the vertices, which is
    // checked below.
    o.Y = 0.25f;

    o.Polygon(1.0f, 2.0f, 1.0f, 6, 0.0f, Ink);
    // A polygon is a fan around its centre: 6 corners plus the centre make 7 vertices, and 6
    // triangles make 18 indices.
    ASSERT_EQ(7, o.VertexCount);
    ASSERT_EQ(18, o.IndexCount);
    EXPECT_EQ((Platform::Vector3{1.0f, 0.25f, 2.0f}), o.Vertices[0].Position); // the centre comes first
    // Corner k lies at the start angle plus k * 60 degrees. Around the centre (1, 2) corner 0 is
    // at x = 2, and corner 1 at x = 1 + 0.5 and z = 2 + 0.866.
    EXPECT_NEAR(2.0f, o.Vertices[1].Position.x, 1e-6f);
    EXPECT_NEAR(1.5f, o.Vertices[2].Position.x, 1e-6f);
    EXPECT_NEAR(2.0f + std::sqrt(3.0f) / 2.0f, o.Vertices[2].Position.z, 1e-6f);
    // The fan closes from the last corner back to the first.
    EXPECT_EQ(0, o.Indices[15]);
    // Triangle 5 begins at index 15. Without the wrap its last entry would name vertex 7, which
    // was never written.
    EXPECT_EQ(6, o.Indices[16]);
    EXPECT_EQ(1, o.Indices[17]);
    EXPECT_NEAR(RegularPolygonArea(6, 1.0), PaintedArea(o), 1e-5);
    for (int32_t v = 0; v < o.VertexCount; ++v)
    {
        EXPECT_EQ(Ink, o.Vertices[static_cast<size_t>(v)].Color);
        EXPECT_EQ(0.25f, o.Vertices[static_cast<size_t>(v)].Position.y);
        EXPECT_EQ((Platform::Vector2{0.0f, 0.0f}), o.Vertices[static_cast<size_t>(v)].Uv);
    }

    // A rectangle is four shared corners and two triangles. Outlines and rings are closed strips
    // of corner pairs with two triangles per segment: 4 segments give 8 vertices and 24 indices, 8
    // segments give 16 and 48.
    const struct
    {
        const char* Name;
        std::function<void(RadarOverlay&)> Draw;
        int32_t Vertices;
        int32_t Indices;
        double Area;
    } cases[] = {
        {"rect", [](RadarOverlay& r) { r.Rect(0.0f, 0.0f, 2.0f, 1.0f, Ink); }, 4, 6, 2.0},
        {"rect min max", [](RadarOverlay& r) { r.RectMinMax(1.0f, 1.0f, 4.0f, 3.0f, Ink); }, 4, 6, 6.0},
        // A band of width 1 centred on a 4 x 2 rectangle's edge: 5 x 3 outside, 3 x 1 inside.
        {"outline", [](RadarOverlay& r) { r.RectOutline(0.0f, 0.0f, 4.0f, 2.0f, 1.0f, Ink); }, 8, 24, 12.0},
        {"ring", [](RadarOverlay& r) { r.Ring(0.0f, 0.0f, 1.0f, 2.0f, 8, Ink); }, 16, 48,
         RegularPolygonArea(8, 2.0) - RegularPolygonArea(8, 1.0)},
        {"forty-gon", [](RadarOverlay& r) { r.Polygon(0.0f, 0.0f, 1.0f, 40, 0.3f, Ink); }, 41, 120,
         RegularPolygonArea(40, 1.0)},
    };
    for (const auto& c : cases)
    {
        // A new overlay for each row keeps the counts and the area sum to that one shape.
        RadarOverlay shape(64, 192);
        c.Draw(shape);
        EXPECT_EQ(c.Vertices, shape.VertexCount) << c.Name;
        EXPECT_EQ(c.Indices, shape.IndexCount) << c.Name;
        EXPECT_NEAR(c.Area, PaintedArea(shape), 1e-4) << c.Name;
        EXPECT_EQ(0, shape.Skipped) << c.Name;
    }

    // The ring's last segment joins the first pair: inner, outer of pair 7 to pair 0.
    RadarOverlay ring(64, 192);
    ring.Ring(0.0f, 0.0f, 1.0f, 2.0f, 8, Ink);
    // Vertex 2k is the inner and 2k + 1 the outer corner of pair k. Segment 7 starts at index 7 *
    // 6 = 42 and joins vertices 14 and 15 to 0 and 1 with the triangles (14, 15, 1) and (14, 1,
    // 0).
    EXPECT_EQ((std::vector<uint16_t>{14, 15, 1, 14, 1, 0}),
              std::vector<uint16_t>(ring.Indices.begin() + 42, ring.Indices.begin() + 48));
}

TEST(RadarOverlay, AShapeThatDoesNotFitIsDroppedWholeAndCounted)
{
    // Each row leaves slightly too little of one resource: a hexagon needs 7 vertices and 18
    // indices, a rectangle 4 vertices, an outline 8 vertices, and the 8-segment ring 48 indices
    // where 42 are left. The two huge rows need counts beyond int32, so a sum that wraps round
    // must not pass for a small request.
    const struct
    {
        const char* Name;
        int32_t VerticesUsed;
        int32_t IndicesUsed;
        // A clipped shape claims more room than it ends up using. The halved hexagon has 5 points
        // and would fit in the 9 free vertices, and 92 free indices would hold the plain ring's
        // 48, yet both rows expect a drop.
        bool Clip;
        std::function<void(RadarOverlay&)> Draw;
    } cases[] = {
        {"hexagon with 3 vertices left", 61, 0, false,
         [](RadarOverlay& o) { o.Polygon(0, 0, 1, 6, 0, Ink); }},
        {"hexagon with 17 indices left", 0, 175, false,
         [](RadarOverlay& o) { o.Polygon(0, 0, 1, 6, 0, Ink); }},
        {"clipped hexagon", 55, 0, true, [](RadarOverlay& o) { o.Polygon(0, 0, 1, 6, 0, Ink); }},
        {"rect", 61, 0, false, [](RadarOverlay& o) { o.Rect(0, 0, 1, 1, Ink); }},
        {"outline", 57, 0, false, [](RadarOverlay& o) { o.RectOutline(0, 0, 1, 1, 0.1f, Ink); }},
        {"ring", 0, 150, false, [](RadarOverlay& o) { o.Ring(0, 0, 0.5f, 1, 8, Ink); }},
        {"clipped ring", 0, 100, true, [](RadarOverlay& o) { o.Ring(0, 0, 0.5f, 1, 8, Ink); }},
        {"huge polygon", 0, 0, false, [](RadarOverlay& o) { o.Polygon(0, 0, 1, 2147483647, 0, Ink); }},
        {"huge ring", 0, 0, false, [](RadarOverlay& o) { o.Ring(0, 0, 0.5f, 1, 2147483647, Ink); }},
    };
    for (const auto& c : cases)
    {
        RadarOverlay o(64, 192);
        // Fill with sentinels so any stray write shows.
        for (auto& v : o.Vertices)
        {
            v.Position.x = 99.0f;
        }
        std::fill(o.Indices.begin(), o.Indices.end(), uint16_t{7777});
        o.VertexCount = c.VerticesUsed;
        o.IndexCount = c.IndicesUsed;
        if (c.Clip)
        {
            o.SetClip(0.0f, -5.0f, 5.0f, 5.0f); // cuts the shapes at the origin in half
        }
        c.Draw(o);
        EXPECT_EQ(1, o.Skipped) << c.Name;
        EXPECT_EQ(c.VerticesUsed, o.VertexCount) << c.Name;
        EXPECT_EQ(c.IndicesUsed, o.IndexCount) << c.Name;
        // The whole storage is scanned, not just the used part. A shape that wrote first and then
        // took its counts back would leave traces here, so the room check has to come before the
        // first write.
        for (const auto& v : o.Vertices)
        {
            ASSERT_EQ(99.0f, v.Position.x) << c.Name;
        }
        for (const auto i : o.Indices)
        {
            ASSERT_EQ(7777, i) << c.Name;
        }
    }
}

TEST(RadarOverlay, DegenerateShapesDrawNothingAndAreNotCounted)
{
    // Skipped reports lack of room only, so a shape with nothing to paint must return before it
    // asks for room. RectMinMax does not swap its corners: with z running from 2 to 0 it draws
    // nothing, whereas SetClip does reorder its bounds.
    const struct
    {
        const char* Name;
        std::function<void(RadarOverlay&)> Draw;
    } cases[] = {
        {"zero radius", [](RadarOverlay& o) { o.Polygon(0, 0, 0, 6, 0, Ink); }},
        {"NaN radius", [](RadarOverlay& o) { o.Polygon(0, 0, NaN, 6, 0, Ink); }},
        {"two sides", [](RadarOverlay& o) { o.Polygon(0, 0, 1, 2, 0, Ink); }},
        {"flat rect", [](RadarOverlay& o) { o.RectMinMax(1, 0, 1, 2, Ink); }},
        {"inverted rect", [](RadarOverlay& o) { o.RectMinMax(0, 2, 1, 0, Ink); }},
        {"NaN rect", [](RadarOverlay& o) { o.RectMinMax(0, 0, NaN, 1, Ink); }},
        {"zero-width rect", [](RadarOverlay& o) { o.Rect(0, 0, 0, 1, Ink); }},
        {"outline of width 0", [](RadarOverlay& o) { o.RectOutline(0, 0, 1, 1, 0, Ink); }},
        {"outline of NaN width", [](RadarOverlay& o) { o.RectOutline(0, 0, 1, 1, NaN, Ink); }},
        {"flat outline", [](RadarOverlay& o) { o.RectOutline(0, 0, 0, 1, 0.1f, Ink); }},
        {"ring inside out", [](RadarOverlay& o) { o.Ring(0, 0, 2, 1, 8, Ink); }},
        {"ring of no width", [](RadarOverlay& o) { o.Ring(0, 0, 1, 1, 8, Ink); }},
        {"ring below zero", [](RadarOverlay& o) { o.Ring(0, 0, -0.5f, 1, 8, Ink); }},
        {"ring of NaN inner", [](RadarOverlay& o) { o.Ring(0, 0, NaN, 1, 8, Ink); }},
        {"ring of NaN outer", [](RadarOverlay& o) { o.Ring(0, 0, 0.5f, NaN, 8, Ink); }},
        {"ring of two segments", [](RadarOverlay& o) { o.Ring(0, 0, 0.5f, 1, 2, Ink); }},
        {"ring outside the clip",
         [](RadarOverlay& o)
         {
             o.SetClip(0, 0, 1, 1);
             o.Ring(5, 5, 0.5f, 1, 8, Ink);
         }},
        {"polygon outside the clip",
         [](RadarOverlay& o)
         {
             // The polygon spans x from -4 to -2 and misses the window altogether, which is no
             // lack of room.
             o.SetClip(0, 0, 1, 1);
             o.Polygon(-3, 0.5f, 1, 6, 0, Ink);
         }},
    };
    for (const auto& c : cases)
    {
        // A full buffer: a shape that tried to reserve would be counted.
        RadarOverlay o(64, 192);
        o.VertexCount = 64;
        c.Draw(o);
        EXPECT_EQ(0, o.Skipped) << c.Name;
        EXPECT_EQ(64, o.VertexCount) << c.Name;
        EXPECT_EQ(0, o.IndexCount) << c.Name;
    }
}

TEST(RadarOverlay, TheClipRectangleIsOrderedAndClassifiesShapes)
{
    RadarOverlay o(64, 192);
    // The corners are given in reverse, yet the cases below expect the window from 0 to 1 on both
    // axes.
    o.SetClip(1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(o.HasClip());
    // Classification goes by the circle around the shape. At 0.9 with radius 0.2 it reaches 1.1
    // and is cut; at -1 with radius 0.9 it ends at -0.1 and is outside. A circle that covers the
    // whole window is Partial, since the shape must still be cut to it.
    const struct
    {
        float Cx;
        float Cz;
        float R;
        RadarOverlay::ClipState State;
    } cases[] = {
        {0.5f, 0.5f, 0.5f, RadarOverlay::ClipState::Inside}, // touching every edge counts as inside
        {0.5f, 0.5f, 0.1f, RadarOverlay::ClipState::Inside},
        {0.9f, 0.5f, 0.2f, RadarOverlay::ClipState::Partial},
        {-1.0f, 0.5f, 1.0f, RadarOverlay::ClipState::Partial}, // touching from outside
        {-1.0f, 0.5f, 0.9f, RadarOverlay::ClipState::Outside},
        {0.5f, 2.5f, 1.0f, RadarOverlay::ClipState::Outside},
        {0.5f, 0.5f, 3.0f, RadarOverlay::ClipState::Partial},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.State, o.Classify(c.Cx, c.Cz, c.R)) << c.Cx << "," << c.Cz << " r " << c.R;
    }
    // A NaN bound removes the clip that was set before, instead of keeping it or storing a window
    // that nothing can match.
    o.SetClip(0.0f, NaN, 1.0f, 1.0f);
    EXPECT_FALSE(o.HasClip());
    o.SetClip(0.0f, 0.0f, 1.0f, 1.0f);
    o.Clear();
    EXPECT_FALSE(o.HasClip());
}

TEST(RadarOverlay, ClippedShapesStayInsideTheWindow)
{
    // A diamond with its right corner past x = 0.5: five points, three triangles.
    RadarOverlay diamond(64, 192);
    diamond.SetClip(-2.0f, -2.0f, 0.5f, 2.0f);
    diamond.Polygon(0.0f, 0.0f, 1.0f, 4, 0.0f, Ink);
    // The corner (1, 0) gives way to the crossings (0.5, 0.5) and (0.5, -0.5). A cut polygon has
    // no centre vertex: its 5 points are fanned from one of them, giving 3 triangles. The lost tip
    // has base 1 and height 0.5, an area of 0.25.
    EXPECT_EQ(5, diamond.VertexCount);
    EXPECT_EQ(9, diamond.IndexCount);
    EXPECT_NEAR(2.0 - 0.25, PaintedArea(diamond), 1e-5);

    // A ring cut in half by the window's left side paints half of itself.
    RadarOverlay ring(200, 600);
    // A clipped ring claims more room than a plain one, as the dropped 8-segment ring showed, so
    // this overlay is larger than the others.
    ring.SetClip(0.0f, -5.0f, 5.0f, 5.0f);
    ring.Ring(0.0f, 0.0f, 1.0f, 2.0f, 16, Ink);
    EXPECT_EQ(0, ring.Skipped);
    EXPECT_NEAR((RegularPolygonArea(16, 2.0) - RegularPolygonArea(16, 1.0)) / 2.0, PaintedArea(ring), 1e-4);
    for (int32_t v = 0; v < ring.VertexCount; ++v)
    {
        // No tolerance here: a crossing point may not land even a rounding error to the left of
        // the window's edge.
        EXPECT_GE(ring.Vertices[static_cast<size_t>(v)].Position.x, 0.0f);
    }

    // More than 32 sides are never clipped: the whole polygon is drawn.
    RadarOverlay many(64, 192);
    many.SetClip(0.0f, -5.0f, 5.0f, 5.0f);
    // Half of this polygon lies outside the window and is painted all the same, so a caller that
    // needs a hard edge must stay at 32 sides or fewer.
    many.Polygon(0.0f, 0.0f, 1.0f, 40, 0.0f, Ink);
    EXPECT_EQ(41, many.VertexCount);
    EXPECT_NEAR(RegularPolygonArea(40, 1.0), PaintedArea(many), 1e-4);

    // Inside the window a polygon is drawn as without one; a 32-gon cut by a corner of the
    // window still fits the scratch polygons.
    RadarOverlay inside(64, 192);
    inside.SetClip(-5.0f, -5.0f, 5.0f, 5.0f);
    inside.Polygon(0.0f, 0.0f, 1.0f, 6, 0.0f, Ink);
    EXPECT_EQ(7, inside.VertexCount);
    RadarOverlay corner(64, 192);
    corner.SetClip(-0.9f, -0.9f, 0.9f, 0.9f);
    corner.Polygon(0.0f, 0.0f, 1.0f, 32, 0.01f, Ink);
    EXPECT_EQ(0, corner.Skipped);
    // Cutting a convex polygon along one straight edge adds at most one point, so four edges turn
    // 32 corners into at most 36.
    EXPECT_LE(corner.VertexCount, 36);
    for (int32_t v = 0; v < corner.VertexCount; ++v)
    {
        EXPECT_LE(std::abs(corner.Vertices[static_cast<size_t>(v)].Position.x), 0.9f + 1e-6f);
        EXPECT_LE(std::abs(corner.Vertices[static_cast<size_t>(v)].Position.z), 0.9f + 1e-6f);
    }
}

TEST(RadarOverlay, ClipEdgeKeepsTheInsideAndRespectsItsRoom)
{
    // The unit square against x <= 0.5: (0,0) (0.5,0) (0.5,1) (0,1).
    const float sx[] = {0, 1, 1, 0};
    const float sz[] = {0, 0, 1, 1};
    float ox[8];
    float oz[8];
    // Edge 1 keeps x up to the limit. The result starts with the first corner (0, 0), and each
    // crossing stands where its edge was walked, so the outline keeps its direction.
    ASSERT_EQ(4, RadarOverlay::ClipEdge(sx, sz, 4, ox, oz, 1, 0.5f));
    const float ex[] = {0, 0.5f, 0.5f, 0};
    const float ez[] = {0, 0, 1, 1};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(ex[i], ox[i]) << i;
        EXPECT_FLOAT_EQ(ez[i], oz[i]) << i;
    }
    // Against z >= 0.25 the crossing points take x by interpolation along the edges.
    const float tx[] = {0, 2, 0};
    const float tz[] = {0, 0, 1};
    // The walk looks at the edge arriving at each corner, beginning with the one from the last
    // corner to the first. That edge gives (0, 0.25) as the first point. From (2, 0) to (0, 1) the
    // limit is met a quarter of the way, at x = 2 - 0.5 = 1.5.
    ASSERT_EQ(3, RadarOverlay::ClipEdge(tx, tz, 3, ox, oz, 2, 0.25f));
    EXPECT_FLOAT_EQ(0.0f, ox[0]);
    EXPECT_FLOAT_EQ(0.25f, oz[0]);
    EXPECT_FLOAT_EQ(1.5f, ox[1]);
    EXPECT_FLOAT_EQ(0.25f, oz[1]);
    EXPECT_FLOAT_EQ(1.0f, oz[2]);
    // No room beyond the output's length; nothing for no input.
    EXPECT_EQ(2,
              RadarOverlay::ClipEdge(sx, sz, 4, std::span<float>(ox, 2), std::span<float>(oz, 2), 0, -1.0f));
    EXPECT_EQ(0, RadarOverlay::ClipEdge(sx, sz, 0, ox, oz, 0, -1.0f));
    // A NaN coordinate is outside every edge.
    for (int32_t edge = 0; edge < 4; ++edge)
    {
        // Holds as long as a comparison has to be true for a point to be kept; negating a test for
        // "outside" would let NaN in.
        EXPECT_FALSE(RadarOverlay::InsideEdge(NaN, NaN, edge, 0.0f)) << edge;
    }
}

TEST(RadarOverlay, StrayWritesNeverPassTheStorage)
{
    RadarOverlay o(64, 192);
    for (int32_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ(i, o.Vertex(0.0f, 0.0f, Ink));
    }
    // A full overlay answers -1 in place of an index and leaves the count alone, so the result
    // must not be used as an index unchecked.
    EXPECT_EQ(-1, o.Vertex(0.0f, 0.0f, Ink));
    EXPECT_EQ(64, o.VertexCount);
    o.Tri(0, 1, 64); // names no stored vertex
    EXPECT_EQ(0, o.IndexCount);
    for (int32_t i = 0; i < 64; ++i)
    {
        o.Tri(0, 1, 2);
    }
    EXPECT_EQ(192, o.IndexCount);
    // After 64 triangles all 192 indices are used, so even one more is refused, and so is a
    // negative request. Each refusal adds one to Skipped; the failed Vertex and Tri calls above
    // added nothing.
    EXPECT_FALSE(o.Reserve(0, 1));
    EXPECT_FALSE(o.Reserve(-1, 0));
    EXPECT_EQ(2, o.Skipped);
    o.Clear();
    EXPECT_EQ(0, o.VertexCount);
    EXPECT_EQ(0, o.IndexCount);
    EXPECT_EQ(0, o.Skipped);
}

TEST(RadarOverlay, TheMeshTakesTheBufferAsWritten)
{
    RadarOverlay o(64, 192);
    const Platform::Bounds bounds({0.0f, 0.0f, 0.0f}, {2.0f, 0.1f, 2.0f});
    const auto mesh = o.CreateMesh("RadarOverlay", bounds);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ("RadarOverlay", mesh->Name());
    EXPECT_TRUE(mesh->IsDynamic());
    // 12 bytes of position, 4 of colour and 8 of texture coordinates. The overlay's array goes up
    // as it is, so its vertex struct and the layout must agree.
    EXPECT_EQ(24, mesh->VertexStride());
    EXPECT_EQ(std::vector<Platform::VertexAttributeLayout>(RadarOverlay::s_layout.begin(),
                                                           RadarOverlay::s_layout.end()),
              mesh->VertexLayout());
    // The mesh has the overlay's full capacity from the start, while its sub-mesh has no indices
    // and so shows nothing yet.
    EXPECT_EQ(64, mesh->VertexCount());
    EXPECT_EQ(Platform::IndexFormat::Bits16, mesh->IndexFormat());
    EXPECT_EQ(1, mesh->SubMeshCount());
    EXPECT_EQ(0, mesh->IndexCount(0));
    EXPECT_EQ(bounds, mesh->Bounds());
    EXPECT_EQ(15, static_cast<int>(RadarOverlay::UploadFlags));

    o.Y = 0.5f;
    o.Rect(0.0f, 0.0f, 1.0f, 1.0f, Ink);
    // A second shape shows that indices are offset: the pentagon's fan has to start at vertex 4,
    // after the rectangle's corners.
    o.Polygon(0.5f, 0.5f, 0.2f, 5, 0.0f, Color32{1, 2, 3, 4});
    const Platform::Bounds drawn({0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 1.0f});
    o.Upload(mesh.get(), drawn);
    const auto positions = mesh->Vertices();
    const auto colors = mesh->Colors();
    for (int32_t v = 0; v < o.VertexCount; ++v)
    {
        EXPECT_EQ(o.Vertices[static_cast<size_t>(v)].Position, positions[static_cast<size_t>(v)]) << v;
        EXPECT_EQ(o.Vertices[static_cast<size_t>(v)].Color, colors[static_cast<size_t>(v)]) << v;
    }
    const auto stored = mesh->IndexBuffer();
    for (int32_t i = 0; i < o.IndexCount; ++i)
    {
        EXPECT_EQ(o.Indices[static_cast<size_t>(i)], stored[static_cast<size_t>(i)]) << i;
    }
    const auto& range = mesh->SubMesh(0);
    // The range covers just the part in use, 10 vertices and 21 indices here, and takes the
    // caller's bounds unchanged for both the sub-mesh and the mesh.
    EXPECT_EQ(0, range.IndexStart);
    EXPECT_EQ(o.IndexCount, range.IndexCount);
    EXPECT_EQ(0, range.FirstVertex);
    EXPECT_EQ(o.VertexCount, range.VertexCount);
    EXPECT_EQ(drawn, range.Bounds);
    EXPECT_EQ(drawn, mesh->Bounds());

    // An empty frame leaves an empty sub-mesh; a missing mesh is no error.
    o.Clear();
    o.Upload(mesh.get(), bounds);
    EXPECT_EQ(0, mesh->IndexCount(0));
    o.Upload(nullptr, bounds);
}

TEST(RadarOverlay, AWarmFrameAllocatesNothing)
{
    RadarOverlay o;
    const Platform::Bounds bounds({0.0f, 0.0f, 0.0f}, {2.0f, 0.1f, 2.0f});
    const auto mesh = o.CreateMesh("RadarOverlay", bounds);
    const auto frame = [&](int32_t k)
    {
        o.Clear();
        for (int32_t i = 0; i < 50; ++i)
        {
            // Yields x from -1 to 0.98. Since 37 and 100 share no factor, the 50 polygons get 50
            // different places, and k shifts them from frame to frame.
            const float x = static_cast<float>((i * 37 + k) % 100) / 50.0f - 1.0f;
            o.Polygon(x, -x, 0.05f, 3 + i % 6, 0.1f * static_cast<float>(i), Ink);
        }
        o.RectOutline(-0.5f, -0.5f, 0.5f, 0.5f, 0.01f, Ink);
        o.SetClip(-0.8f, -0.8f, 0.8f, 0.8f);
        // The ring reaches x = 0.9 and the 12-gon below x = -0.85, both past the window at 0.8, so
        // the clipping path is measured too.
        o.Ring(0.7f, 0.0f, 0.1f, 0.2f, 24, Ink);
        o.Polygon(-0.75f, 0.7f, 0.1f, 12, 0.0f, Ink);
        o.ClearClip();
        o.Upload(mesh.get(), bounds);
    };
    // The first frame runs before counting starts, so anything set up on first use is not held
    // against the later ones.
    frame(0);
    Testing::AllocationScope scope;
    for (int32_t k = 1; k < 4; ++k)
    {
        frame(k);
    }
    EXPECT_EQ(0, scope.Close());
    // Guards against an empty success: frames that drew nothing would not allocate either.
    EXPECT_GT(o.IndexCount, 0);
}

} // namespace
} // namespace Duskvane::Tests
