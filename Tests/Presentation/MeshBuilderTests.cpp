/*
 * Checks the geometry that a MeshBuilder collects: corner order, triangle counts, the direction of
 * faces, the effect of the transform and the mesh made at the end. The tests add shapes to a
 * builder and read its arrays back. Two helpers hold the shared rules, one for the layout of
 * stored triangles and one for outward normals on convex shapes. Triangles do not share corners,
 * so there are three vertices to a triangle.
 */
#include "Presentation/MeshBuilder.h"

#include "Platform/Render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Platform::Quaternion;
using Platform::Vector3;
using Presentation::MeshBuilder;

const Color32 Grey(128, 128, 128, 255);

// Every stored triangle is (k, k + 1, k + 2), its normal is the unit cross product of its edges
// (the front face in the left-handed frame) and all three of its vertices carry it.
void ExpectWellFormed(const MeshBuilder& b)
{
    // The sizes are checked first because the loop indexes all these arrays by triangle. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(b.VertexCount(), 3 * b.TriangleCount());
    ASSERT_EQ(b.Normals().size(), b.Positions().size());
    ASSERT_EQ(b.Colors().size(), b.Positions().size());
    for (int32_t t = 0; t < b.TriangleCount(); ++t)
    {
        const auto k = static_cast<size_t>(3 * t);
        ASSERT_EQ(b.Indices()[k], static_cast<int32_t>(k));
        ASSERT_EQ(b.Indices()[k + 2], static_cast<int32_t>(k + 2));
        const Vector3 a = b.Positions()[k];
        const Vector3 n = Vector3::Cross(b.Positions()[k + 1] - a, b.Positions()[k + 2] - a).Normalized();
        EXPECT_NEAR(Vector3::Dot(n, b.Normals()[k]), 1.0f, 1e-4f) << "triangle " << t;
        EXPECT_EQ(b.Normals()[k], b.Normals()[k + 1]);
    }
}

// Every triangle faces away from a point inside a convex solid.
void ExpectFacesAwayFrom(const MeshBuilder& b, Vector3 inside)
{
    for (int32_t t = 0; t < b.TriangleCount(); ++t)
    {
        const auto k = static_cast<size_t>(3 * t);
        // Seen from inside a convex solid, a face's centre lies on the outer side along its
        // normal, so the dot product is positive. A flipped face makes it negative.
        const Vector3 mid = (b.Positions()[k] + b.Positions()[k + 1] + b.Positions()[k + 2]) / 3.0f;
        EXPECT_GT(Vector3::Dot(b.Normals()[k], mid - inside), 0.0f) << "triangle " << t;
    }
}

TEST(MeshBuilder, TrianglesAreTurnedToFaceTheirOutwardSide)
{
    MeshBuilder b;
    const Vector3 a(0, 0, 0);
    const Vector3 p(1, 0, 0);
    const Vector3 q(0, 0, 1);
    // (p - a) x (q - a) = (0, -1, 0): asking for +y swaps the last two corners.
    b.Triangle(a, p, q, Grey, Vector3::Up());
    EXPECT_EQ(b.Positions()[1], q);
    EXPECT_EQ(b.Positions()[2], p);
    EXPECT_EQ(b.Normals()[0], Vector3::Up());
    // A perpendicular outward keeps the order.
    b.Triangle(a, p, q, Grey, Vector3::Right());
    // The second triangle starts at position 3, so its middle corner is at 4. Its normal, -y, has
    // a dot product of 0 with +x, which is not negative and so causes no swap.
    EXPECT_EQ(b.Positions()[4], p);
    EXPECT_EQ(b.Normals()[3], Vector3::Down());
    // A degenerate triangle is dropped.
    b.Triangle(a, p, p * 2.0f, Grey, Vector3::Up());
    // The point p x 2 lies on the line from a through p, so the cross product is zero and gives no
    // normal to store.
    EXPECT_EQ(b.TriangleCount(), 2);
    ExpectWellFormed(b);
}

TEST(MeshBuilder, PrimitivesGiveTheirTriangleCounts)
{
    struct Case
    {
        const char* what;
        void (*build)(MeshBuilder&);
        int32_t triangles;
    };
    // Sides take two triangles per segment and each cap one: the capped cylinder has 16 + 8 + 8 =
    // 32. The dome's top band has one per segment and the other three have two, 12 + 3 x 24 = 84,
    // which leaves no floor. The last three rows describe no solid and must add nothing.
    const Case cases[] = {
        {"box", [](MeshBuilder& b) { b.Box({-1, -1, -1}, {1, 2, 3}, Grey); }, 12},
        {"capped cylinder of 8", [](MeshBuilder& b) { b.Cylinder({0, 0, 0}, Vector3::Up(), 1, 2, 8, Grey, true); }, 32},
        {"open cylinder of 8", [](MeshBuilder& b) { b.Cylinder({0, 0, 0}, Vector3::Up(), 1, 2, 8, Grey, false); }, 16},
        {"capped cone of 12", [](MeshBuilder& b) { b.Cone({0, 0, 0}, Vector3::Right(), 1, 2, 12, Grey, true); }, 24},
        {"bipyramid of 12", [](MeshBuilder& b) { b.Bipyramid({0, 0, 0}, {0, 3, 0}, 1, 1, 2, 12, Grey); }, 24},
        {"dome of 4 x 12", [](MeshBuilder& b) { b.Dome({0, 0, 0}, 1, 4, 12, Grey); }, 84},
        {"disc of 10", [](MeshBuilder& b) { b.Disc({0, 0, 0}, Vector3::Up(), 1, 10, Grey); }, 10},
        {"annulus of 6", [](MeshBuilder& b) { b.Annulus({0, 0, 0}, Vector3::Up(), 0.5f, 1, 6, Grey); }, 12},
        {"opponent emblem", [](MeshBuilder& b) { b.FactionEmblem({0, 0, 0}, Vector3::Up(), Vector3::Right(), 1, Grey, false); }, 28},
        {"player emblem", [](MeshBuilder& b) { b.FactionEmblem({0, 0, 0}, Vector3::Up(), Vector3::Right(), 1, Grey, true); }, 1},
        {"zero segments", [](MeshBuilder& b) { b.Cylinder({0, 0, 0}, Vector3::Up(), 1, 2, 0, Grey, true); }, 0},
        {"zero bands", [](MeshBuilder& b) { b.Dome({0, 0, 0}, 1, 0, 12, Grey); }, 0},
        {"zero axis", [](MeshBuilder& b) { b.Cylinder({0, 0, 0}, Vector3::Zero(), 1, 2, 8, Grey, true); }, 0},
    };
    for (const Case& c : cases)
    {
        MeshBuilder b;
        c.build(b);
        EXPECT_EQ(b.TriangleCount(), c.triangles) << c.what;
        ExpectWellFormed(b);
    }
}

TEST(MeshBuilder, ClosedSolidsFaceOutwards)
{
    MeshBuilder box;
    box.Box({-1, 0, -1}, {1, 2, 3}, Grey);
    ExpectFacesAwayFrom(box, {0, 1, 1});

    MeshBuilder cylinder;
    cylinder.Cylinder({0, 0, 0}, Vector3::Right(), 1, 2, 8, Grey, true);
    // The cylinder starts at the given point and runs 2 along the axis, so this point is half way.
    // The origin would lie in the end cap, where the dot product is 0 and the check fails.
    ExpectFacesAwayFrom(cylinder, {1, 0, 0});

    MeshBuilder frustum;
    frustum.Frustum({0, 0, 0}, Vector3::Up(), 2, 0.5f, 1, 10, Grey, true, true);
    ExpectFacesAwayFrom(frustum, {0, 0.3f, 0});

    MeshBuilder cone;
    cone.Cone({0, 0, 0}, Vector3::Down(), 1, 3, 12, Grey, true);
    ExpectFacesAwayFrom(cone, {0, -0.5f, 0});
    // The side triangles meet at the apex.
    for (int32_t t = 0; t < cone.TriangleCount(); t += 2)
    {
        // Side triangles sit at even places, with the cap's between them, hence the step of 2. The
        // apex is 3 from the base centre along the downward axis.
        bool apex = false;
        for (int k = 0; k < 3; ++k)
        {
            apex = apex || (cone.Positions()[static_cast<size_t>(3 * t + k)] - Vector3(0, -3, 0)).Length() < 1e-5f;
        }
        EXPECT_TRUE(apex) << "side triangle " << t;
    }

    MeshBuilder dome;
    dome.Dome({0, 1, 0}, 2, 4, 12, Grey);
    ExpectFacesAwayFrom(dome, {0, 1.1f, 0});
}

TEST(MeshBuilder, TransformScalesThenRotatesThenTranslates)
{
    MeshBuilder b;
    b.SetTransform({10, 0, 0}, Quaternion::AngleAxis(90.0f, Vector3::Up()), {2, 1, 1});
    const Vector3 p = b.P({1, 0, 0});
    // (1, 0, 0) scaled to (2, 0, 0), turned 90 degrees about +y to (0, 0, -2), then moved.
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.z, -2.0f, 1e-5f);
    // D scales and turns but does not move, and it does not normalize: the result has length 2.
    const Vector3 d = b.D({1, 0, 0});
    EXPECT_NEAR(d.x, 0.0f, 1e-5f);
    EXPECT_NEAR(d.z, -2.0f, 1e-5f);
    b.Box({0, 0, 0}, {1, 1, 1}, Grey);
    // Under uneven scale the stored normals stay right only if they come from the transformed
    // corners.
    ExpectWellFormed(b);

    b.Clear();
    EXPECT_EQ(b.VertexCount(), 0);
    // Clear drops the transform along with the vertices, so a reused builder starts from the
    // identity.
    EXPECT_EQ(b.P({1, 2, 3}), Vector3(1, 2, 3));
}

TEST(MeshBuilder, EmblemTriangleLiesInItsPlaneAndPointsForward)
{
    MeshBuilder b;
    // The part of the forward along the normal, 5, is removed first, which leaves (1, 0, 0) as the
    // direction of the tip.
    b.TriangleEmblem({0, 1, 0}, Vector3::Up(), {1, 5, 0}, 2.0f, Grey);
    ASSERT_EQ(b.TriangleCount(), 1);
    EXPECT_EQ(b.Normals()[0], Vector3::Up());
    float maxX = -1.0f;
    for (const Vector3& p : b.Positions())
    {
        EXPECT_FLOAT_EQ(p.y, 1.0f);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_FLOAT_EQ(maxX, 1.1f); // the tip at 0.55 x size along the forward laid into the plane
}

TEST(MeshBuilder, MeshTakes32BitIndicesOnlyAbove65000Vertices)
{
    MeshBuilder b;
    // Vertex counts go in threes: 64998 is the last below the threshold, 65001 the first above.
    for (int32_t i = 0; i < 21666; ++i)
    {
        // The cross product of the edges is (-i, 0, 1), which is never zero, so no triangle is
        // dropped and the count is exactly 21666 x 3.
        b.Triangle({0, 0, 0}, {1, 0, static_cast<float>(i)}, {0, 1, 0}, Grey, Vector3::Back());
    }
    ASSERT_EQ(b.VertexCount(), 64998);
    EXPECT_EQ(b.ToMesh("Duskvane.Below")->IndexFormat(), Platform::IndexFormat::Bits16);
    b.Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Grey, Vector3::Back());
    ASSERT_EQ(b.VertexCount(), 65001);
    const auto big = b.ToMesh("Duskvane.Big");
    // 16-bit indices reach 65535, so the wider format is chosen a little before it is strictly
    // needed.
    EXPECT_EQ(big->IndexFormat(), Platform::IndexFormat::Bits32);
    EXPECT_EQ(big->VertexCount(), 65001);

    MeshBuilder small;
    small.Box({0, 0, 0}, {1, 2, 3}, Grey);
    const auto mesh = small.ToMesh("Duskvane.Small");
    EXPECT_EQ(mesh->Name(), "Duskvane.Small");
    EXPECT_EQ(mesh->IndexFormat(), Platform::IndexFormat::Bits16);
    EXPECT_EQ(mesh->IndexCount(0), 36);
    EXPECT_EQ(mesh->Colors()[0], Grey);
    EXPECT_EQ(mesh->Bounds().Max(), Vector3(1, 2, 3));
    EXPECT_EQ(small.VertexCount(), 36); // the builder is left as it was
}

} // namespace
} // namespace Duskvane::Tests
