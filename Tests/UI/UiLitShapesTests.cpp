/*
 * Checks the builders of the lit UI meshes, from the shared steps (rounded rings, stitching, fans,
 * sweeps and lathes) up to finished keycaps, slabs, rings and panels. Each builder appends to a
 * UiMeshBuilder, and the tests read its parallel position, normal, colour and coordinate arrays
 * along with the triangle indices. Rings are laid down one after another with the same number of
 * points, so a vertex is found at ring x points + j, and a closing centre vertex comes last. The
 * final test repeats a whole build to show that a cleared builder reuses its storage.
 */
#include "UI/FrameShape.h"
#include "UI/KeycapShape.h"
#include "UI/UiLitShapes.h"
#include "UI/UiMeshBuilder.h"
#include "UI/UiShapes.h"
#include "UI/UiSurface.h"

#include "ShapeChecks.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Platform::Vector2;
using Platform::Vector3;
using UI::FrameShape;
using UI::KeycapShape;
using UI::ProfilePoint;
using UI::UiLitShapes;
using UI::UiMeshBuilder;
using UI::UiShapes;
using UI::UiSurface;

constexpr float Pi = 3.14159265f;
constexpr Vector3 Up{0.0f, 1.0f, 0.0f};

// Copies the three indices of triangle t, which start at 3 x t. There is no range check, so t must
// be below TriangleCount().
std::vector<int32_t> Triangle(const UiMeshBuilder& builder, int32_t t)
{
    const auto first = builder.Indices.begin() + 3 * t;
    return {first, first + 3};
}

// Starts from a huge negative value so that shapes wholly below the table plane also report their
// real top; an empty builder returns that start value.
float Highest(const UiMeshBuilder& builder)
{
    float y = -1e30f;
    for (const Vector3 p : builder.Positions)
    {
        y = std::max(y, p.y);
    }
    return y;
}

TEST(UiLitShapes, RingsKeepEveryPointSoSweepsMatchPointForPoint)
{
    std::vector<Vector2> points;
    std::vector<Vector2> normals;
    // A ring has four corners of segments + 1 points: 3 segments give 16 and 5 give 24. Zero
    // segments count as one, hence 8. Points that coincide, as where the arcs of a circle meet,
    // are kept, since a sweep pairs rings by index and needs equal counts at any size or radius.
    const struct
    {
        const char* Name;
        float Width, Depth, Radius;
        int32_t CornerSegments;
        std::size_t Points;
    } cases[] = {{"circle, coincident ends kept", 0.02f, 0.02f, 0.01f, 3, 16},
                 {"pill", 0.06f, 0.02f, 0.5f, 5, 24},
                 {"no corner segments", 0.06f, 0.02f, 0.004f, 0, 8},
                 {"radius zero", 0.06f, 0.02f, 0.0f, 2, 12}};
    for (const auto& c : cases)
    {
        // The same two vectors serve all the cases, so the ring must replace their content;
        // appending would make the second count 40 instead of 24.
        UiLitShapes::RoundedRectRing(0.0f, 0.0f, c.Width, c.Depth, c.Radius, c.CornerSegments, points, normals);
        EXPECT_EQ(c.Points, points.size()) << c.Name;
        EXPECT_EQ(c.Points, normals.size()) << c.Name;
    }
    // The radius floor is 0.25 mm here, not the outline's 0.5 mm.
    EXPECT_NEAR(0.03f - 0.00025f, points[0].x, 1e-7f);
    // The vectors still hold the last case, radius zero. Its first point is where a corner arc
    // begins on the near edge: x = 0.03 - 0.00025 = 0.02975 and y = -0.02 / 2.
    EXPECT_NEAR(-0.01f, points[0].y, 1e-7f);
}

TEST(UiLitShapes, StitchAndFanIndexOrders)
{
    UiMeshBuilder builder;
    // Stitching writes indices only, so the rings at 10 and 20 need no vertices here. Each step j
    // adds the triangles (a, b, b+1) and (a, b+1, a+1), and the last step wraps to the rings'
    // first points, giving 12, 22, 20 and 12, 20, 10.
    UiLitShapes::StitchRings(builder, 10, 20, 3);
    EXPECT_EQ((std::vector<int32_t>{10, 20, 21, 10, 21, 11, 11, 21, 22, 11, 22, 12, 12, 22, 20, 12, 20, 10}),
              builder.Indices);

    builder.Clear();
    // Eight vertices go in first, so that the fan's ring is 5 to 7 and its new centre gets index
    // 8.
    for (int i = 0; i < 8; ++i)
    {
        builder.Add({}, Up, {});
    }
    const int32_t centre = UiLitShapes::FanCap(builder, 5, 3, {1, 2, 3}, Up, UiSurface::Accent(1.0f));
    EXPECT_EQ(8, centre);
    // Each fan triangle runs centre, next point, current point. This order makes the cap face
    // along its normal, and the last triangle wraps from 7 back to 5.
    EXPECT_EQ((std::vector<int32_t>{8, 6, 5, 8, 7, 6, 8, 5, 7}), builder.Indices);
    EXPECT_EQ((Vector3{1, 2, 3}), builder.Positions[8]);
    EXPECT_EQ(UiSurface::Accent(1.0f), builder.Colors[8]);
    EXPECT_EQ(UiShapes::SolidUv, builder.Uvs[8]);
    EXPECT_TRUE(builder.HasColors);
}

TEST(UiLitShapes, SweepStitchesRingsExceptAtACrease)
{
    // A profile point holds the inset from the outline, the height, the outward and upward parts
    // of the normal, and the surface code. The two middle points share inset and height, which is
    // what marks a crease.
    const std::vector<ProfilePoint> profile = {
        {0.0f, 0.0f, 1.0f, 0.0f, UiSurface::Ceramic(0.5f)},
        {0.001f, 0.002f, 1.0f, 1.0f, UiSurface::Brass(1.0f)},
        // Same place, another normal and surface: a crease.
        {0.001f, 0.002f, 0.0f, 1.0f, UiSurface::Accent(0.7f)},
        {0.004f, 0.002f, 0.0f, 1.0f, UiSurface::Accent(0.9f)},
    };
    UiMeshBuilder builder;
    // One vertex beforehand proves that the sweep offsets its indices by what the builder already
    // holds.
    builder.Add({}, Up, {});
    const int32_t last = UiLitShapes::SweepRect(builder, 0.1f, 0.2f, 0.03f, 0.02f, 0.004f, 0.0012f, profile, 2);
    // Two corner segments give 4 x 3 = 12 points per ring. The four rings start at 1, 13, 25 and
    // 37, and the return value is the start of the last one. Of the three gaps between rings only
    // two are stitched, each with 2 x 12 triangles.
    const int32_t n = 12;
    EXPECT_EQ(1 + 3 * n, last);
    EXPECT_EQ(1 + 4 * n, builder.VertexCount());
    EXPECT_EQ(2 * 2 * n, builder.TriangleCount());
    EXPECT_TRUE(builder.HasColors);
    // No triangle joins the two rings of the crease.
    for (int32_t t = 0; t < builder.TriangleCount(); ++t)
    {
        // Takes off the leading vertex and divides by the ring size to learn which rings a
        // triangle touches. It must join neighbours, and the lower one may not be ring 1, because
        // the gap from ring 1 to ring 2 is the crease.
        const auto tri = Triangle(builder, t);
        const auto ring = [&](int32_t index) { return (index - 1) / n; };
        const int32_t low = ring(*std::min_element(tri.begin(), tri.end()));
        const int32_t high = ring(*std::max_element(tri.begin(), tri.end()));
        EXPECT_EQ(1, high - low) << t;
        EXPECT_NE(1, low) << t;
    }
    EXPECT_EQ((std::vector<int32_t>{1, 13, 14}), Triangle(builder, 0));

    // Each ring: the outline shrunk by the inset (its corner by the inset too, not below the
    // minimum), the profile's normal turned outward, the surface code, the solid coordinate.
    std::vector<Vector2> points;
    std::vector<Vector2> normals;
    for (std::size_t r = 0; r < profile.size(); ++r)
    {
        // The expected ring is worked out afresh from the profile. For the last point, inset
        // 0.004, the outline shrinks to 0.022 x 0.012 and the corner would be 0.004 - 0.004 = 0,
        // so the minimum of 0.0012 takes over.
        const ProfilePoint& p = profile[r];
        UiLitShapes::RoundedRectRing(0.1f, 0.2f, 0.03f - 2.0f * p.Inset, 0.02f - 2.0f * p.Inset,
                                     std::max(0.004f - p.Inset, 0.0012f), 2, points, normals);
        for (int32_t j = 0; j < n; ++j)
        {
            const auto v = static_cast<std::size_t>(1 + static_cast<int32_t>(r) * n + j);
            const Vector2 o = points[static_cast<std::size_t>(j)];
            const Vector2 d = normals[static_cast<std::size_t>(j)];
            // The ring is planar in x and y; its y becomes the mesh's z, and the profile supplies
            // the height.
            EXPECT_EQ((Vector3{o.x, p.Y, o.y}), builder.Positions[v]);
            EXPECT_EQ((Vector3{p.NOut * d.x, p.NUp, p.NOut * d.y}.Normalized()), builder.Normals[v]);
            EXPECT_EQ(p.Surface, builder.Colors[v]);
            EXPECT_EQ(UiShapes::SolidUv, builder.Uvs[v]);
        }
    }
    // An empty profile has no last ring, which callers see as -1.
    EXPECT_EQ(-1, UiLitShapes::SweepRect(builder, 0, 0, 0.01f, 0.01f, 0.001f, 0.001f, {}, 2));
}

TEST(UiLitShapes, LatheClosesAPoleWithAFanAndLeavesOtherEndsOpen)
{
    const Color32 tip = UiSurface::Shell(1.0f);
    // For a lathe the first number of a profile point is the radius from the axis. A last point of
    // radius 0 becomes one pole vertex with a fan: two rings of 8 and a pole give 17 vertices and
    // 16 + 8 = 24 triangles. Last is the start of the last full ring, so the pole is not counted:
    // 8 there, and 0 when only one ring precedes it.
    const struct
    {
        const char* Name;
        std::vector<ProfilePoint> Profile;
        int32_t Segments;
        int32_t Vertices, Triangles, Last;
        float PoleNormal; // 0 without a pole
    } cases[] = {
        {"pole above", {{0.01f, 0.0f, 1, 0, tip}, {0.01f, 0.005f, 1, 1, tip}, {0.0f, 0.006f, 0, 1, tip}}, 8, 17, 24, 8, 1.0f},
        // Closing from below: the fan faces down with its normal.
        {"pole below", {{0.01f, 0.0f, 1, 0, tip}, {0.0f, -0.002f, 0, -1, tip}}, 8, 9, 8, 0, -1.0f},
        {"radius 0.001 stays open", {{0.01f, 0.0f, 1, 0, tip}, {0.01f, 0.005f, 1, 1, tip}, {0.001f, 0.006f, 0, 1, tip}},
         8, 24, 32, 16, 0.0f},
        {"one point is a ring, not a pole", {{0.0f, 0.0f, 0, 1, tip}}, 8, 8, 0, 0, 0.0f},
        {"two segments become three", {{0.01f, 0.0f, 1, 0, tip}, {0.01f, 0.005f, 1, 0, tip}}, 2, 6, 6, 3, 0.0f},
        {"an empty profile adds nothing", {}, 8, 0, 0, -1, 0.0f},
    };
    for (const auto& c : cases)
    {
        UiMeshBuilder builder;
        EXPECT_EQ(c.Last, UiLitShapes::Lathe(builder, 0.3f, 0.4f, c.Profile, c.Segments)) << c.Name;
        EXPECT_EQ(c.Vertices, builder.VertexCount()) << c.Name;
        EXPECT_EQ(c.Triangles, builder.TriangleCount()) << c.Name;
        // Winding and normals must agree for a pole below as well as above, so the fan's order has
        // to follow the direction in which the profile closes.
        EXPECT_EQ("", FacingFaults(builder)) << c.Name;
        if (c.PoleNormal != 0.0f)
        {
            EXPECT_EQ((Vector3{0.3f, c.Profile.back().Y, 0.4f}), builder.Positions.back()) << c.Name;
            EXPECT_EQ((Vector3{0.0f, c.PoleNormal, 0.0f}), builder.Normals.back()) << c.Name;
        }
    }

    // Ring vertices at 360 i / n degrees from +x towards +z, normals turned with them.
    UiMeshBuilder builder;
    // One profile point makes a single ring to measure. Its normal (1, 1) has to be scaled to unit
    // length, which gives the 0.7071 below. Vertex 1 of 6 lies at 60 degrees: x = 0.3 + 0.02 x 0.5
    // = 0.31.
    const std::vector<ProfilePoint> wall = {{0.02f, 0.001f, 1.0f, 1.0f, UiSurface::Brass(0.5f)}};
    UiLitShapes::Lathe(builder, 0.3f, 0.4f, wall, 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        const float angle = 2.0f * Pi * static_cast<float>(i) / 6.0f;
        const Vector3 p = builder.Positions[static_cast<std::size_t>(i)];
        const Vector3 n = builder.Normals[static_cast<std::size_t>(i)];
        EXPECT_NEAR(0.3f + 0.02f * std::cos(angle), p.x, 1e-7f) << i;
        EXPECT_NEAR(0.4f + 0.02f * std::sin(angle), p.z, 1e-7f) << i;
        EXPECT_EQ(0.001f, p.y);
        EXPECT_NEAR(0.70710677f * std::cos(angle), n.x, 1e-6f) << i;
        EXPECT_NEAR(0.70710677f, n.y, 1e-6f) << i;
        EXPECT_NEAR(0.70710677f * std::sin(angle), n.z, 1e-6f) << i;
    }
}

// Every lit shape: its vertex and triangle counts, every triangle facing the way its normals
// point, unit normals and the solid texture coordinate.
TEST(UiLitShapes, ShapesFaceOutwardWithTheirVertexAndTriangleCounts)
{
    const KeycapShape cap = KeycapShape::For(0.03f, 0.04f, 0.004f, 0.005f, -0.0032f);
    const FrameShape card = FrameShape::For(0.0012f, 0.003f, 0.0008f, 0.1f, 0.06f);
    // The counts follow from the rings. With r rings of n points, s stitched gaps and a centre fan
    // there are r x n + 1 vertices and (2s + 1) x n triangles; without a centre both extras drop
    // out. The housing has 12 rings and 10 stitched gaps, so 20 x 72 triangles. The framed panel
    // has 11 rings and 9 stitched gaps, so 19 x 20. Changing a profile means changing both numbers
    // here.
    const struct
    {
        const char* Name;
        std::function<void(UiMeshBuilder&)> Build;
        int32_t Vertices;
        int32_t Triangles;
    } cases[] = {
        // 14 profile rings and 3 dish rings of 24 points, the centre; 12 + 3 stitches and a fan.
        {"keycap", [&](UiMeshBuilder& b) { UiLitShapes::Keycap(b, cap, 5); }, 17 * 24 + 1, 31 * 24},
        {"round cap", [](UiMeshBuilder& b) { UiLitShapes::RoundCap(b, 0.01f, -0.003f, 0.005f, 0.0015f, 48); },
         7 * 48 + 1, 13 * 48},
        // Without a bevel the top rings coincide: creases, no stitches.
        {"round cap without bevel", [](UiMeshBuilder& b) { UiLitShapes::RoundCap(b, 0.01f, -0.003f, 0.005f, 0.0f, 16); },
         7 * 16 + 1, 5 * 16},
        {"housing", [](UiMeshBuilder& b) { UiLitShapes::Housing(b, 0.006f, 0.0085f, 0.011f, 0.001f, -0.0032f, 72); },
         12 * 72, 20 * 72},
        {"brass ring", [](UiMeshBuilder& b) { UiLitShapes::BrassRing(b, 0.1f, 0.2f, 0.01f, 0.012f, 0.004f, 0.0005f, 48); },
         7 * 48, 12 * 48},
        {"beaded slab", [](UiMeshBuilder& b) {
             // Eight corner segments give 36 points per ring. Of the 14 gaps between the 15 rings
             // 12 are stitched, so there are 2 x 12 + 1 = 25 triangles per point.
             UiLitShapes::BeadedSlab(b, 0.15f, 0.025f, 0.3f, 0.05f, 0.01f, 0.006f, 0.0025f, 0.0017f, 0.003f, 0.0004f, 8);
         }, 15 * 36 + 1, 25 * 36},
        // No bead: the foot, the wall top and four bevel points.
        {"slab without bead", [](UiMeshBuilder& b) {
             // Zero protrusion drops the bead's nine rings, and the remaining five gaps are all
             // stitched: 2 x 5 + 1 = 11.
             UiLitShapes::BeadedSlab(b, 0.15f, 0.025f, 0.3f, 0.05f, 0.01f, 0.006f, 0.0025f, 0.0017f, 0.003f, 0.0f, 8);
         }, 6 * 36 + 1, 11 * 36},
        {"framed panel", [&](UiMeshBuilder& b) { UiLitShapes::FramedPanel(b, 0.0f, 0.0f, 0.1f, 0.06f, 0.004f, card, 4); },
         11 * 20 + 1, 19 * 20},
    };
    for (const auto& c : cases)
    {
        UiMeshBuilder builder;
        c.Build(builder);
        EXPECT_EQ(c.Vertices, builder.VertexCount()) << c.Name;
        EXPECT_EQ(c.Triangles, builder.TriangleCount()) << c.Name;
        EXPECT_TRUE(builder.HasColors) << c.Name;
        EXPECT_EQ("", FacingFaults(builder)) << c.Name;
        for (std::size_t v = 0; v < builder.Positions.size(); ++v)
        {
            // Profile normals need not be of unit length when given, so this shows that the
            // builders normalise them, also at creases and centres.
            EXPECT_NEAR(1.0f, builder.Normals[v].Length(), 1e-5f) << c.Name << " vertex " << v;
            EXPECT_EQ(UiShapes::SolidUv, builder.Uvs[v]) << c.Name;
        }
    }
}

TEST(UiLitShapes, KeycapPlateIsAParabolicDish)
{
    const KeycapShape cap = KeycapShape::For(0.03f, 0.04f, 0.004f, 0.005f, -0.0032f);
    UiMeshBuilder builder;
    UiLitShapes::Keycap(builder, cap, 5);
    // Five corner segments make rings of 24 points. Ring 13, the last of the profile, is the
    // plate's edge; rings 14 to 16 step down into the dish, and the centre is the final vertex.
    const int32_t n = 24;
    const int32_t edge = 13 * n;

    EXPECT_EQ((Vector3{0.0f, cap.PlateCentre(), 0.0f}), builder.Positions.back());
    EXPECT_EQ(UiSurface::Accent(1.0f), builder.Colors.back());
    EXPECT_EQ(Up, builder.Normals.back());
    EXPECT_FLOAT_EQ(cap.Top, Highest(builder));

    for (int32_t j = 0; j < n; ++j)
    {
        const Vector3 rim = builder.Positions[static_cast<std::size_t>(edge + j)];
        // The distance of this rim point from the axis. The dish is scaled along each spoke by it,
        // so the slope differs between the long and the short side of the plate.
        const float m = std::hypot(rim.x, rim.z);
        EXPECT_FLOAT_EQ(cap.PlateTop(), rim.y);
        EXPECT_LE(std::fabs(rim.x), cap.PlateWidth() / 2.0f + 1e-6f);
        EXPECT_LE(std::fabs(rim.z), cap.PlateDepth() / 2.0f + 1e-6f);
        EXPECT_EQ(UiSurface::Accent(0.62f), builder.Colors[static_cast<std::size_t>(edge + j)]);
        // The plate's edge leans inward with the dish's slope at f = 1, 2 Dish / m.
        const Vector3 expected = Vector3(-2.0f * cap.Dish * rim.x / (m * m), 1.0f, -2.0f * cap.Dish * rim.z / (m * m)).Normalized();
        const Vector3 normal = builder.Normals[static_cast<std::size_t>(edge + j)];
        EXPECT_NEAR(expected.x, normal.x, 1e-6f) << j;
        EXPECT_NEAR(expected.y, normal.y, 1e-6f) << j;
        EXPECT_NEAR(expected.z, normal.z, 1e-6f) << j;
        for (int32_t k = 1; k <= 3; ++k)
        {
            // The three dish rings lie at f = 0.75, 0.5 and 0.25 of the way out. The depth grows
            // as (1 - f x f) x Dish, so the ring at 0.5 is already down by three quarters of the
            // dish.
            const float f = 1.0f - static_cast<float>(k) / 4.0f;
            const auto v = static_cast<std::size_t>(edge + k * n + j);
            const Vector3 p = builder.Positions[v];
            EXPECT_NEAR(rim.x * f, p.x, 1e-8f);
            EXPECT_NEAR(rim.z * f, p.z, 1e-8f);
            EXPECT_NEAR(cap.PlateTop() - (1.0f - f * f) * cap.Dish, p.y, 1e-8f) << k;
            EXPECT_EQ(UiSurface::Accent(0.95f - 0.15f * f), builder.Colors[v]);
            const Vector3 slope = builder.Normals[v];
            // Comparing the ratio x / y leaves the normal's length out of it: the ratio is minus
            // the slope of the parabola, 2 x Dish x f / m, along the spoke.
            EXPECT_NEAR(-2.0f * cap.Dish * f / m * rim.x / m, slope.x / slope.y, 1e-5f) << k;
        }
    }
    // The shell glows from within; the plate does not.
    EXPECT_TRUE(UiSurface::IsEmissive(builder.Colors[0]));
    EXPECT_FALSE(UiSurface::IsEmissive(builder.Colors[static_cast<std::size_t>(edge)]));
}

TEST(UiLitShapes, RoundCapBevelIsLimitedAndTheTopIsAPole)
{
    // The top ring's radius is 0.01 less the bevel. A bevel of 0.02 is cut down to 0.005 and a
    // negative one counts as zero, which leaves the full radius.
    const struct
    {
        float Bevel;
        float TopRingRadius; // of the last ring, phi = 90 degrees
    } cases[] = {{0.0015f, 0.0085f}, {0.02f, 0.005f}, {-1.0f, 0.01f}};
    for (const auto& c : cases)
    {
        UiMeshBuilder builder;
        UiLitShapes::RoundCap(builder, 0.01f, -0.003f, 0.005f, c.Bevel, 16);
        // Ring 6 is the last of the seven, and its first point lies on the +x side at z = 0, so
        // its x is the ring's radius.
        const Vector3 ringStart = builder.Positions[6 * 16];
        EXPECT_NEAR(c.TopRingRadius, ringStart.x, 1e-7f) << c.Bevel;
        EXPECT_FLOAT_EQ(0.005f, ringStart.y) << c.Bevel;
        EXPECT_EQ((Vector3{0.0f, 0.005f, 0.0f}), builder.Positions.back()) << c.Bevel;
        EXPECT_EQ(UiSurface::Shell(0.7f), builder.Colors[0]);
        EXPECT_EQ(-0.003f, builder.Positions[0].y);
    }
}

TEST(UiLitShapes, HousingLipAroundAnOpenGroove)
{
    UiMeshBuilder builder;
    // A lip height of zero is passed on purpose, to see the lower limit at work.
    UiLitShapes::Housing(builder, 0.006f, 0.0085f, 0.011f, 0.0f, -0.0032f, 72);
    // The lip is raised to 0.2 mm; the centre stays open inside the groove's inner radius.
    EXPECT_FLOAT_EQ(0.0002f, Highest(builder));
    // The start values lie outside the shape's range of 0.006 to 0.011, so the first vertex
    // replaces both.
    float innermost = 1.0f;
    float outermost = 0.0f;
    for (std::size_t v = 0; v < builder.Positions.size(); ++v)
    {
        const Vector3 p = builder.Positions[v];
        const float r = std::hypot(p.x, p.z);
        innermost = std::min(innermost, r);
        outermost = std::max(outermost, r);
        const Color32 code = builder.Colors[v];
        // Brass everywhere but the groove floor, which is accent at the table plane.
        EXPECT_NE(UiSurface::IsBrass(code), UiSurface::IsAccent(code));
        if (UiSurface::IsAccent(code))
        {
            EXPECT_EQ(0.0f, p.y);
            EXPECT_GE(r, 0.006f - 1e-6f);
            EXPECT_LE(r, 0.0085f + 1e-6f);
        }
    }
    EXPECT_NEAR(0.006f, innermost, 1e-6f);
    EXPECT_NEAR(0.011f, outermost, 1e-6f);
    EXPECT_EQ(-0.0032f, builder.Positions[0].y);
    // The groove floor is added last, so the final vertex carries its accent code.
    EXPECT_EQ(UiSurface::Accent(0.7f), builder.Colors.back());
}

TEST(UiLitShapes, BrassRingCrossSectionIsAHalfEllipse)
{
    UiMeshBuilder builder;
    UiLitShapes::BrassRing(builder, 0.1f, 0.2f, 0.01f, 0.014f, 0.004f, 0.0005f, 24);
    // Half the band's width, its middle radius and its height, from the inner radius 0.01 and the
    // outer 0.014. In these units each vertex must satisfy u x u + t x t = 1. The tolerance is
    // loose because dividing by such small lengths magnifies rounding.
    const float w = 0.002f;
    const float c = 0.012f;
    const float h = 0.0005f;
    for (std::size_t v = 0; v < builder.Positions.size(); ++v)
    {
        const Vector3 p = builder.Positions[v];
        const float r = std::hypot(p.x - 0.1f, p.z - 0.2f);
        const float u = (r - c) / w;
        const float t = (p.y - 0.004f) / h;
        EXPECT_NEAR(1.0f, u * u + t * t, 1e-4f) << v;
        EXPECT_TRUE(UiSurface::IsBrass(builder.Colors[v]));
    }
    // From the outer foot (facing out) over the crown to the inner foot (facing in).
    const Vector3 outerFoot = builder.Positions[0];
    EXPECT_NEAR(0.114f, outerFoot.x, 1e-6f);
    EXPECT_GT(builder.Normals[0].x, 0.99f);
    EXPECT_EQ(UiSurface::Brass(0.7f), builder.Colors[0]);
    const Vector3 innerFoot = builder.Positions[6 * 24];
    EXPECT_NEAR(0.11f, innerFoot.x, 1e-6f);
    EXPECT_LT(builder.Normals[6 * 24].x, -0.99f);
    EXPECT_EQ(UiSurface::Brass(0.7f), builder.Colors[6 * 24]);
    EXPECT_EQ(UiSurface::Brass(1.0f), builder.Colors[3 * 24]);
    EXPECT_FLOAT_EQ(0.0045f, Highest(builder));
}

TEST(UiLitShapes, BeadStandsOutOfTheSlabWall)
{
    // The slab is 0.3 wide and centred on the origin, so its outline ends at x = 0.15 and anything
    // past that is the bead. A negative protrusion must behave like zero and leave no brass, not
    // carve a groove.
    const struct
    {
        const char* Name;
        float Corner, Protrusion;
        float Reach; // beyond the outline at the bead's middle
        bool Bead;
    } cases[] = {{"bead", 0.01f, 0.0004f, 0.0004f, true},
                 {"no protrusion", 0.01f, 0.0f, 0.0f, false},
                 {"negative protrusion", 0.01f, -0.001f, 0.0f, false},
                 // A corner under 0.5 mm leaves no room for the top bevel: the slab stays under its height.
                 {"tight corner", 0.0003f, 0.0004f, 0.0004f, true}};
    for (const auto& c : cases)
    {
        UiMeshBuilder builder;
        UiLitShapes::BeadedSlab(builder, 0.0f, 0.0f, 0.3f, 0.05f, c.Corner, 0.006f, 0.0025f, 0.0017f, 0.003f,
                                c.Protrusion, 8);
        float reach = 0.0f;
        bool brass = false;
        for (std::size_t v = 0; v < builder.Positions.size(); ++v)
        {
            reach = std::max(reach, builder.Positions[v].x - 0.15f);
            brass = brass || UiSurface::IsBrass(builder.Colors[v]);
        }
        EXPECT_NEAR(c.Reach, reach, 1e-6f) << c.Name;
        EXPECT_EQ(c.Bead, brass) << c.Name;
        // The slab keeps its exact height and its flat ceramic centre in all four cases, whatever
        // the bead or the corner does.
        EXPECT_FLOAT_EQ(0.006f, Highest(builder)) << c.Name;
        EXPECT_EQ((Vector3{0.0f, 0.006f, 0.0f}), builder.Positions.back()) << c.Name;
        EXPECT_EQ(UiSurface::Ceramic(1.0f), builder.Colors.back()) << c.Name;
        EXPECT_EQ("", FacingFaults(builder)) << c.Name;
    }
}

TEST(UiLitShapes, FramedPanelCeramicInsideABrassFrame)
{
    const FrameShape frame = FrameShape::For(0.002f, 0.0014f, 0.0006f, 0.12f, 0.03f);
    UiMeshBuilder builder;
    UiLitShapes::FramedPanel(builder, 0.05f, -0.02f, 0.12f, 0.03f, 0.015f, frame, 8);
    // Eight corner segments give 36 points per ring. Rings 0 to 8 are the brass frame, rings 9 and
    // 10 the ceramic panel, and the centre vertex follows.
    const int32_t n = 36;
    EXPECT_FLOAT_EQ(frame.Top(), Highest(builder));
    EXPECT_EQ((Vector3{0.05f, frame.Height, -0.02f}), builder.Positions.back());
    // The slope's foot and the panel's edge share their place: brass then ceramic, a crease.
    const Vector3 slopeFoot = builder.Positions[8 * n];
    const Vector3 panelEdge = builder.Positions[9 * n];
    EXPECT_EQ(slopeFoot, panelEdge);
    EXPECT_EQ(UiSurface::Brass(0.8f), builder.Colors[8 * n]);
    EXPECT_EQ(UiSurface::Ceramic(0.78f), builder.Colors[9 * n]);
    EXPECT_EQ(Up, builder.Normals[9 * n]);
    EXPECT_FLOAT_EQ(frame.Height, panelEdge.y);
    // The panel's edge lies PanelInset inside the outline's near edge.
    EXPECT_NEAR(-0.02f - 0.015f + frame.PanelInset, panelEdge.z, 1e-6f);
    // From the panel's edge to the centre vertex the surface is flat at the frame's height and
    // free of brass.
    for (std::size_t v = static_cast<std::size_t>(9 * n); v < builder.Positions.size(); ++v)
    {
        EXPECT_FALSE(UiSurface::IsBrass(builder.Colors[v]));
        EXPECT_FLOAT_EQ(frame.Height, builder.Positions[v].y);
    }
}

TEST(UiLitShapes, RebuildingIntoAClearedBuilderAllocatesNothing)
{
    UiMeshBuilder builder;
    const KeycapShape cap = KeycapShape::For(0.03f, 0.04f, 0.004f, 0.005f, -0.0032f);
    const FrameShape frame = FrameShape::For(0.002f, 0.0022f, 0.0007f, 0.1f, 0.05f);
    // Clears first, so that each run writes the same meshes from index zero. The flat shapes are
    // included because they append to the same builder.
    const auto buildAll = [&] {
        builder.Clear();
        UiLitShapes::Keycap(builder, cap, 5);
        UiLitShapes::RoundCap(builder, 0.01f, -0.003f, 0.005f, 0.0015f, 48);
        UiLitShapes::Housing(builder, 0.006f, 0.0085f, 0.011f, 0.001f, -0.0032f, 72);
        UiLitShapes::BrassRing(builder, 0.0f, 0.0f, 0.01f, 0.012f, 0.004f, 0.0005f, 48);
        UiLitShapes::BeadedSlab(builder, 0.0f, 0.0f, 0.3f, 0.05f, 0.01f, 0.006f, 0.0025f, 0.0017f, 0.003f, 0.0004f, 8);
        UiLitShapes::FramedPanel(builder, 0.0f, 0.0f, 0.1f, 0.05f, 0.006f, frame, 6);
        UiShapes::FlatRoundedRect(builder, 0.0f, 0.0f, 0.1f, 0.06f, 0.01f, 0.0f, 8);
        UiShapes::FlatRoundedRing(builder, 0.0f, 0.0f, 0.3f, 0.05f, 0.01f, 0.0001f, 0.007f, 8);
        UiShapes::RoundedBox(builder, 0.0f, 0.0f, 0.04f, 0.03f, 0.0f, 0.01f, 0.005f, 0.002f, 8, 3);
        UiShapes::GlowBand(builder, 0.01f, 0.29f, 0.04f, 0.03f, 0.006f, 0.03f);
        UiShapes::Annulus(builder, 0.0f, 0.0f, 0.01f, 0.012f, 0.0f, 0.0f, 2.0f * Pi, 64, UiShapes::SolidUv,
                          UiShapes::SolidUv);
        UiShapes::Disc(builder, 0.0f, 0.0f, 0.005f, 0.0f, 16);
        UiShapes::UnitBar(builder);
    };
    buildAll();
    // The first run has grown the arrays to their full size. The second may only refill them,
    // which works as long as Clear keeps the capacity.
    const int32_t vertices = builder.VertexCount();
    Testing::AllocationScope scope;
    buildAll();
    EXPECT_EQ(0, scope.Close());
    // An equal count shows that Clear really emptied the builder and that the second run did the
    // same work as the first.
    EXPECT_EQ(vertices, builder.VertexCount());
}

} // namespace
} // namespace Duskvane::Tests
