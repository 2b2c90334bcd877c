/*
 * Checks how UiMeshBuilder collects vertices and triangles and hands them to a Mesh. Add appends a
 * vertex and returns its index, Tri stores corners as given, and TriUp reorders them where needed
 * so that the front faces up. ToMesh makes a new mesh while WriteTo refills an existing one, so
 * the tests also reuse a mesh to see that no index format or colours survive from earlier content.
 */
#include "Platform/Render/Mesh.h"
#include "UI/UiMeshBuilder.h"
#include "UI/UiShapes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Platform::IndexFormat;
using Platform::Vector2;
using Platform::Vector3;
using UI::UiMeshBuilder;

constexpr Vector3 Up{0.0f, 1.0f, 0.0f};

std::vector<int32_t> Stored(const UiMeshBuilder& builder)
{
    return builder.Indices;
}

TEST(UiMeshBuilder, TriUpFacesUpWhicheverWayRoundThePointsAreGiven)
{
    // Seen from above (x right, z away): a, b, c counter-clockwise, clockwise, and in a line.
    const struct
    {
        // Facing is the sign of the y part of cross(b - a, c - a). For the first case that is 0 *
        // 0 - 1 * 1 = -1, so the last two corners are swapped to 0, 2, 1. Heights play no part in
        // it, and a result of zero leaves the order alone.
        const char* Name;
        Vector3 A, B, C;
        std::vector<int32_t> Expected;
    } cases[] = {
        {"counter-clockwise", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 1}},
        {"clockwise", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 2}},
        {"clockwise, tilted", {0, 0.2f, 0}, {0, -0.4f, 1}, {1, 0.9f, 0}, {0, 1, 2}},
        {"collinear keeps the order", {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {0, 1, 2}},
        {"coincident keeps the order", {0.3f, 0, 0.3f}, {0.3f, 0, 0.3f}, {1, 0, 0}, {0, 1, 2}},
    };
    for (const auto& c : cases)
    {
        UiMeshBuilder builder;
        builder.Add(c.A, Up, {});
        builder.Add(c.B, Up, {});
        builder.Add(c.C, Up, {});
        builder.TriUp(0, 1, 2);
        EXPECT_EQ(c.Expected, Stored(builder)) << c.Name;
    }

    // The same triangle given in all six orders always ends up with the same facing.
    const Vector3 points[3] = {{0.1f, 0, 0.2f}, {0.5f, 0, 0.25f}, {0.3f, 0, 0.9f}};
    // Three of these orders wind one way and three the other, so both the swapping and the keeping
    // path are taken.
    const int32_t orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    UiMeshBuilder builder;
    for (const Vector3 p : points)
    {
        builder.Add(p, Up, {});
    }
    for (const auto& order : orders)
    {
        builder.TriUp(order[0], order[1], order[2]);
    }
    for (int32_t t = 0; t < builder.TriangleCount(); ++t)
    {
        // Indices is flat with three entries per triangle, so triangle 2 starts at entry 6.
        const auto* tri = &builder.Indices[static_cast<std::size_t>(3 * t)];
        const Vector3 a = points[tri[0]];
        const Vector3 b = points[tri[1]];
        const Vector3 c = points[tri[2]];
        // The facing is worked out afresh from the stored corners, so the check does not depend on
        // which corner comes first.
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0.0f) << "order " << t;
    }
}

TEST(UiMeshBuilder, VerticesAreWhiteUntilOneIsColouredAndClearKeepsCapacity)
{
    UiMeshBuilder builder;
    EXPECT_EQ(0, builder.Add({1, 2, 3}, Up, {0.25f, 0.75f}));
    EXPECT_FALSE(builder.HasColors);
    // Colors gets an entry even for an uncoloured vertex. That keeps it in step with Positions, so
    // a colour added later needs no filling in of earlier vertices.
    EXPECT_EQ(UiMeshBuilder::s_white, builder.Colors[0]);
    EXPECT_EQ(1, builder.Add({4, 5, 6}, Up, {}, Color32{1, 2, 3, 4}));
    EXPECT_TRUE(builder.HasColors);
    EXPECT_EQ((Color32{1, 2, 3, 4}), builder.Colors[1]);
    EXPECT_EQ(UiMeshBuilder::s_white, builder.Colors[0]);
    // Unlike TriUp, Tri neither reorders nor rejects corners, not even a repeated one.
    builder.Tri(1, 0, 1);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), builder.Indices);
    EXPECT_EQ(2, builder.VertexCount());
    EXPECT_EQ(1, builder.TriangleCount());

    // Grows the arrays well past their first allocation, so that the capacity compared after Clear
    // means something.
    for (int i = 0; i < 1000; ++i)
    {
        builder.Add({}, Up, {});
    }
    const std::size_t grown = builder.Positions.capacity();
    builder.Clear();
    EXPECT_EQ(0, builder.VertexCount());
    EXPECT_EQ(0, builder.TriangleCount());
    EXPECT_TRUE(builder.Normals.empty() && builder.Uvs.empty() && builder.Colors.empty());
    EXPECT_FALSE(builder.HasColors);
    EXPECT_EQ(grown, builder.Positions.capacity());
}

// A builder of `vertices` vertices in a row, with one triangle using the last one.
UiMeshBuilder RowOf(int32_t vertices)
{
    UiMeshBuilder builder;
    for (int32_t i = 0; i < vertices; ++i)
    {
        builder.Add({static_cast<float>(i), 0, static_cast<float>(i % 2)}, Up, {});
    }
    // Using the last vertex makes the highest index vertices - 1, so the indices really span the
    // whole row. At least three vertices are needed for three different corners.
    builder.Tri(0, vertices - 2, vertices - 1);
    return builder;
}

TEST(UiMeshBuilder, IndicesTurn32BitOnlyAbove65000Vertices)
{
    // The switch sits between 65000 and 65001 vertices, a little below the 65536 that 16-bit
    // indices could address.
    const struct
    {
        int32_t Vertices;
        IndexFormat Format;
    } cases[] = {{3, IndexFormat::Bits16}, {65000, IndexFormat::Bits16}, {65001, IndexFormat::Bits32},
                 {70000, IndexFormat::Bits32}};
    for (const auto& c : cases)
    {
        // The builder is a temporary that is gone after this statement, so the mesh must not
        // depend on its arrays.
        const auto mesh = RowOf(c.Vertices).ToMesh("Row");
        EXPECT_EQ(c.Format, mesh->IndexFormat()) << c.Vertices;
        EXPECT_EQ(c.Vertices, mesh->VertexCount());
    }

    // A mesh rewritten with a smaller content goes back to 16-bit indices.
    Platform::Mesh mesh("Reused");
    // The large content comes first to force 32-bit indices; in the other order the check would
    // pass even if the format never went back.
    RowOf(70000).WriteTo(mesh);
    RowOf(10).WriteTo(mesh);
    EXPECT_EQ(IndexFormat::Bits16, mesh.IndexFormat());
}

TEST(UiMeshBuilder, WritesEveryChannelAndColoursOnlyWhenUsed)
{
    UiMeshBuilder builder;
    UI::UiShapes::UnitBar(builder);
    const auto mesh = builder.ToMesh("Bar");
    EXPECT_EQ("Bar", mesh->Name());
    ASSERT_EQ(4, mesh->VertexCount());
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(builder.Positions[static_cast<std::size_t>(i)], mesh->Vertices()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Up, mesh->Normals()[static_cast<std::size_t>(i)]);
    }
    std::vector<Vector2> uvs;
    mesh->GetUVs(0, uvs);
    EXPECT_EQ(builder.Uvs, uvs);
    EXPECT_EQ(2, mesh->UvDimension(0));
    EXPECT_FALSE(mesh->HasColors());
    std::vector<int32_t> indices;
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(builder.Indices, indices);
    // Centre 0.5 with extent 0.5 means that the bar runs from 0 to 1 in x, and from -0.5 to 0.5 in
    // z.
    EXPECT_EQ((Vector3{0.5f, 0.0f, 0.0f}), mesh->Bounds().center);
    EXPECT_EQ((Vector3{0.5f, 0.0f, 0.5f}), mesh->Bounds().extents);

    // Coloured content, then uncoloured content into the same mesh: no colour channel is left
    // over (it would read black and clear).
    Platform::Mesh reused("Reused");
    builder.Clear();
    // One coloured vertex is enough to have the channel written; the two added without a colour
    // then come out white.
    builder.Add({0, 0, 0}, Up, {}, Color32{9, 8, 7, 6});
    builder.Add({1, 0, 0}, Up, {});
    builder.Add({0, 0, 1}, Up, {});
    builder.TriUp(0, 1, 2);
    builder.WriteTo(reused);
    ASSERT_TRUE(reused.HasColors());
    EXPECT_EQ((Color32{9, 8, 7, 6}), reused.Colors()[0]);
    EXPECT_EQ(UiMeshBuilder::s_white, reused.Colors()[1]);
    // Colors still holds three entries here, so this shows that WriteTo goes by the flag and not
    // by whether the array is filled.
    builder.HasColors = false;
    builder.WriteTo(reused);
    EXPECT_FALSE(reused.HasColors());
    EXPECT_EQ(3, reused.VertexCount());
}

} // namespace
} // namespace Duskvane::Tests
