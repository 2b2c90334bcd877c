/*
 * Checks a mesh's vertex channels, index buffer, sub-meshes and change record by uploading data
 * and reading it back. A mesh is filled through one setter per channel, or through a declared
 * interleaved layout and raw writes; the same accessors read both. Vertices go in before normals,
 * colours and triangles, because those are checked against the vertex count. Uploads validate
 * indices and measure bounds unless flags or arguments switch that off. The last tests follow the
 * record of changed ranges, which starts afresh when it is taken.
 */
#include "Platform/Render/Mesh.h"

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using namespace Platform;

// The flags for meshes rewritten again and again. Without the index check the caller answers for
// indices staying below the vertex count, and with the bounds left alone they have to be set by
// hand.
constexpr MeshUploadFlags Dynamic = MeshUploadFlags::SkipIndexCheck | MeshUploadFlags::SkipBoneBounds |
                                    MeshUploadFlags::SkipUserNotify | MeshUploadFlags::KeepBounds;

// Vertex data for a strip of n quads, distinct per vertex so any mix-up shows.
struct Arrays
{
    // One array per vertex channel, all of equal length. The texture coordinates are two, three
    // and four components wide so that each width is covered.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Color32> colors;
    std::vector<Vector2> uv0;
    std::vector<Vector3> uv1;
    std::vector<Vector4> uv2;
    std::vector<int32_t> indices;

    // seed shifts the values so that two instances share no position: three quads from 0 give
    // 0..11, eight from 100 give 100..131. The indices do not depend on it.
    explicit Arrays(int quads, float seed)
    {
        for (int q = 0; q < quads; ++q)
        {
            for (int k = 0; k < 4; ++k)
            {
                const float f = seed + static_cast<float>(q * 4 + k);
                positions.emplace_back(f, 0.5f * f, -f);
                normals.emplace_back(0.0f, 1.0f, 0.001f * f);
                tangents.emplace_back(1.0f, 0.0f, 0.0f, k % 2 == 0 ? 1.0f : -1.0f);
                colors.emplace_back(static_cast<uint8_t>(q), static_cast<uint8_t>(k), 200, 255);
                uv0.emplace_back(f, -f);
                uv1.emplace_back(f, 2 * f, 3 * f);
                uv2.emplace_back(f, 0.0f, 1.0f, seed);
            }
            const int v = q * 4;
            // Two triangles over the quad's own four vertices, so quad 1 gives 4, 5, 6, 4, 6, 7.
            // Tests below count on six indices per quad.
            for (const int i : {v, v + 1, v + 2, v, v + 2, v + 3})
            {
                indices.push_back(i);
            }
        }
    }
};

template <typename T>
std::vector<T> Prefix(const std::vector<T>& all, std::size_t n)
{
    // n must not exceed the size, as nothing checks the end iterator.
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

void ExpectUvs(const Mesh& mesh, int channel, const std::vector<Vector2>& expected)
{
    std::vector<Vector2> out;
    mesh.GetUVs(channel, out);
    EXPECT_EQ(out, expected);
}

// Builds a mesh from whole arrays, then refills it twice after Clear(true) with parts of larger
// arrays. The two sets of positions have no value in common, so leftovers would show.
TEST(Mesh, BuiltWholeThenRebuiltBySubRangeUploadsReadsBackExactly)
{
    Mesh mesh("Duskvane.Test");
    const Arrays whole(3, 0.0f);
    mesh.SetVertices(whole.positions);
    mesh.SetNormals(whole.normals);
    mesh.SetTangents(whole.tangents);
    mesh.SetColors(whole.colors);
    mesh.SetUVs(0, std::span<const Vector2>(whole.uv0));
    mesh.SetUVs(1, std::span<const Vector3>(whole.uv1));
    mesh.SetUVs(2, std::span<const Vector4>(whole.uv2));
    mesh.SetTriangles(whole.indices, 0);

    ASSERT_EQ(mesh.VertexCount(), 12);
    EXPECT_TRUE(std::equal(whole.positions.begin(), whole.positions.end(), mesh.Vertices().begin()));
    std::vector<int32_t> indices;
    mesh.GetIndices(indices, 0);
    EXPECT_EQ(indices, whole.indices);
    // The positions are (f, f/2, -f) with f from 0 to 11, so x reaches 11, y reaches 5.5 and z
    // goes down to -11.
    EXPECT_EQ(mesh.Bounds(), Bounds::FromMinMax({0, 0, -11}, {11, 5.5f, 0}));

    // The dynamic path: preallocated arrays of room for 8 quads, of which 2 are filled.
    mesh.MarkDynamic();
    const Arrays room(8, 100.0f);
    const std::size_t used = 2 * 4;
    const Bounds fixed({0, 0, 0}, {1000, 1000, 1000});
    mesh.Clear(true);
    // Positions go first: this upload sets the vertex count of 8 that the channels after it must
    // match.
    mesh.SetVertices(room.positions, 0, static_cast<int32_t>(used), Dynamic);
    mesh.SetNormals(room.normals, 0, static_cast<int32_t>(used), Dynamic);
    mesh.SetTangents(room.tangents, 0, static_cast<int32_t>(used), Dynamic);
    mesh.SetColors(room.colors, 0, static_cast<int32_t>(used), Dynamic);
    mesh.SetUVs(0, std::span<const Vector2>(room.uv0), 0, static_cast<int32_t>(used), Dynamic);
    mesh.SetUVs(1, std::span<const Vector3>(room.uv1), 0, static_cast<int32_t>(used), Dynamic);
    mesh.SetUVs(2, std::span<const Vector4>(room.uv2), 0, static_cast<int32_t>(used), Dynamic);
    mesh.SetIndices(room.indices, 0, 12, 0, false, 0);
    // The uploads above measured nothing, so without this call the bounds would still be empty
    // from Clear.
    mesh.SetBounds(fixed);

    EXPECT_TRUE(mesh.IsDynamic());
    ASSERT_EQ(mesh.VertexCount(), 8);
    const std::vector<Vector3> positions(mesh.Vertices().begin(), mesh.Vertices().end());
    EXPECT_EQ(positions, Prefix(room.positions, used));
    EXPECT_EQ(std::vector<Vector3>(mesh.Normals().begin(), mesh.Normals().end()), Prefix(room.normals, used));
    EXPECT_EQ(std::vector<Vector4>(mesh.Tangents().begin(), mesh.Tangents().end()),
              Prefix(room.tangents, used));
    EXPECT_EQ(std::vector<Color32>(mesh.Colors().begin(), mesh.Colors().end()), Prefix(room.colors, used));
    ExpectUvs(mesh, 0, Prefix(room.uv0, used));
    std::vector<Vector3> uv1;
    mesh.GetUVs(1, uv1);
    EXPECT_EQ(uv1, Prefix(room.uv1, used));
    std::vector<Vector4> uv2;
    mesh.GetUVs(2, uv2);
    EXPECT_EQ(uv2, Prefix(room.uv2, used));
    mesh.GetIndices(indices, 0);
    EXPECT_EQ(indices, Prefix(room.indices, 12));
    EXPECT_EQ(mesh.Bounds(), fixed);
    EXPECT_EQ(mesh.UvDimension(1), 3);
    EXPECT_EQ(mesh.UvDimension(3), 0);

    // The next frame uploads fewer vertices: nothing of the longer frame survives.
    mesh.Clear(true);
    // One quad after two: counts left at 8 vertices or 12 indices would mean that Clear had kept
    // data.
    mesh.SetVertices(room.positions, 0, 4, Dynamic);
    mesh.SetColors(room.colors, 0, 4, Dynamic);
    mesh.SetIndices(room.indices, 0, 6, 0, false, 0);
    EXPECT_EQ(mesh.VertexCount(), 4);
    EXPECT_EQ(mesh.IndexCount(0), 6);
    EXPECT_EQ(mesh.Bounds(), Bounds{}); // Clear emptied it and no upload measured
}

// The second set of positions reaches further than the first, so each check can tell bounds that
// were kept from bounds that were measured again.
TEST(Mesh, UploadsMeasureBoundsUnlessTold)
{
    Mesh mesh;
    const std::array<Vector3, 3> a{Vector3{0, 0, 0}, Vector3{2, 0, 0}, Vector3{0, 4, 0}};
    mesh.SetVertices(a);
    EXPECT_EQ(mesh.Bounds(), Bounds::FromMinMax({0, 0, 0}, {2, 4, 0}));

    const std::array<Vector3, 3> b{Vector3{0, 0, 0}, Vector3{8, 0, 0}, Vector3{0, 8, 0}};
    mesh.SetVertices(b, 0, 3, MeshUploadFlags::KeepBounds);
    EXPECT_EQ(mesh.Bounds(), Bounds::FromMinMax({0, 0, 0}, {2, 4, 0}));
    const std::array<int32_t, 3> tri{0, 1, 2};
    // The third argument decides about measuring: false leaves the old bounds, true measures the
    // positions now in place and updates both mesh and sub-mesh.
    mesh.SetTriangles(tri, 0, false);
    EXPECT_EQ(mesh.Bounds(), Bounds::FromMinMax({0, 0, 0}, {2, 4, 0}));
    mesh.SetTriangles(tri, 0, true);
    EXPECT_EQ(mesh.Bounds(), Bounds::FromMinMax({0, 0, 0}, {8, 8, 0}));
    EXPECT_EQ(mesh.SubMesh(0).Bounds, Bounds::FromMinMax({0, 0, 0}, {8, 8, 0}));
}

TEST(Mesh, IndexFormatIsTheCallersAndRefusesIndicesThatDoNotFit)
{
    Mesh mesh;
    EXPECT_EQ(mesh.IndexFormat(), IndexFormat::Bits16);
    // More vertices than 16 bits can address, so 65536 names an existing vertex and is refused for
    // the index format alone.
    std::vector<Vector3> positions(70000);
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        positions[i] = Vector3(static_cast<float>(i), 0, 0);
    }
    mesh.SetVertices(positions);
    const std::array<int32_t, 3> high{0, 65535, 65536};
    EXPECT_THROW(mesh.SetTriangles(high, 0), ArgumentError);
    EXPECT_EQ(mesh.IndexCount(0), 0) << "a refused upload changes nothing";

    // 65535 is the largest 16-bit index and is accepted like any other.
    const std::array<int32_t, 3> top16{0, 1, 65535};
    mesh.SetTriangles(top16, 0);
    EXPECT_EQ(mesh.IndexCount(0), 3);

    mesh.SetIndexFormat(IndexFormat::Bits32);
    mesh.SetTriangles(high, 0);
    std::vector<int32_t> back;
    mesh.GetIndices(back, 0);
    EXPECT_EQ(back, std::vector<int32_t>(high.begin(), high.end()));
    // Narrowing is refused while the buffer holds 65536, which 16 bits would cut to 0.
    EXPECT_THROW(mesh.SetIndexFormat(IndexFormat::Bits16), InvalidOperationError);
    EXPECT_EQ(mesh.IndexFormat(), IndexFormat::Bits32);

    const std::array<int32_t, 3> negative{0, -1, 2};
    EXPECT_THROW(mesh.SetTriangles(negative, 0), ArgumentError);
}

// Two kinds of refusal: ArgumentOutOfRangeError for a bad range, sub-mesh or channel number, and
// ArgumentError for data that does not fit the mesh. The checks that follow show the mesh as it
// was before.
TEST(Mesh, RefusesMalformedUploadsAndChangesNothing)
{
    Mesh mesh;
    const std::array<Vector3, 4> four{};
    mesh.SetVertices(four);
    const std::array<Vector3, 3> three{};
    const std::array<Color32, 3> threeColors{};
    const std::array<int32_t, 3> outside{0, 1, 4};
    const std::array<int32_t, 4> notTriangles{0, 1, 2, 3};

    EXPECT_THROW(mesh.SetNormals(three), ArgumentError);
    EXPECT_THROW(mesh.SetColors(threeColors), ArgumentError);
    // Start 2 with count 3 would end at 5, past the four elements given.
    EXPECT_THROW(mesh.SetVertices(four, 2, 3), ArgumentOutOfRangeError);
    EXPECT_THROW(mesh.SetVertices(four, -1, 2), ArgumentOutOfRangeError);
    // Index 4 is one past the last of four vertices; the next call fails because four indices are
    // not a multiple of three.
    EXPECT_THROW(mesh.SetTriangles(outside, 0), ArgumentError);
    EXPECT_THROW(mesh.SetTriangles(notTriangles, 0), ArgumentError);
    EXPECT_THROW(mesh.SetTriangles(outside, 1), ArgumentOutOfRangeError);
    EXPECT_THROW(mesh.SetUVs(4, std::span<const Vector2>()), ArgumentOutOfRangeError);
    EXPECT_FALSE(mesh.HasNormals());
    EXPECT_FALSE(mesh.HasColors());
    EXPECT_EQ(mesh.IndexCount(0), 0);

    // Shrinking under the indices in use is refused unless the caller opts out of the check.
    const std::array<int32_t, 3> tri{0, 1, 3};
    mesh.SetTriangles(tri, 0);
    EXPECT_THROW(mesh.SetVertices(three), ArgumentError);
    EXPECT_EQ(mesh.VertexCount(), 4);
    // From here on the triangle's index 3 is out of range, so code that walks the triangles has to
    // check indices itself, as RecalculateNormals does next.
    mesh.SetVertices(three, 0, 3, MeshUploadFlags::SkipIndexCheck);
    EXPECT_EQ(mesh.VertexCount(), 3);
    mesh.RecalculateNormals(); // the dangling triangle is skipped, not read
    EXPECT_EQ(mesh.Normals().size(), 3u);
}

TEST(Mesh, SubMeshesKeepTheirOwnIndicesAndBaseVertex)
{
    Mesh mesh;
    const Arrays data(2, 0.0f);
    mesh.SetVertices(data.positions);
    mesh.SetSubMeshCount(2);
    const std::array<int32_t, 6> first{0, 1, 2, 0, 2, 3};
    const std::array<int32_t, 3> second{0, 1, 2};
    mesh.SetTriangles(first, 0);
    // The base vertex 4 is kept with the sub-mesh: 0, 1, 2 stand for vertices 4, 5, 6. GetIndices
    // adds it by default and gives the plain numbers when its last argument is false.
    mesh.SetTriangles(second, 1, true, 4);

    std::vector<int32_t> out;
    mesh.GetIndices(out, 1);
    EXPECT_EQ(out, (std::vector<int32_t>{4, 5, 6}));
    mesh.GetIndices(out, 1, false);
    EXPECT_EQ(out, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.SubMesh(1).FirstVertex, 4);
    EXPECT_EQ(mesh.SubMesh(1).VertexCount, 3);

    // Rewriting the first with fewer indices leaves the second intact.
    const std::array<int32_t, 3> shorter{3, 2, 1};
    // Both sub-meshes share one index buffer, so shrinking the first from six indices to three
    // moves the second down. The buffer then holds 3 + 3.
    mesh.SetTriangles(shorter, 0);
    mesh.GetIndices(out, 0);
    EXPECT_EQ(out, (std::vector<int32_t>{3, 2, 1}));
    mesh.GetIndices(out, 1);
    EXPECT_EQ(out, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(mesh.IndexBuffer().size(), 6u);

    mesh.SetSubMeshCount(1);
    EXPECT_EQ(mesh.IndexBuffer().size(), 3u);
    EXPECT_THROW(mesh.SetSubMeshCount(0), ArgumentOutOfRangeError);
}

// The interleaved vertex of a fixed-layout overlay: position, colour, one texture coordinate.
struct OverlayVertex
{
    // 12 + 4 + 8 bytes. The members must stand in the order of the mesh's interleaving, because
    // whole vertices are written at once.
    Vector3 Position;
    Color32 Color;
    Vector2 Uv;
};
// Padding would make the struct larger than the mesh's stride of 24, which would no longer match
// in WriteVertices; this stops it at compile time.
static_assert(sizeof(OverlayVertex) == 24);

// Takes the raw route: declare the layout, size the index buffer, write ranges, then describe the
// sub-mesh. The later steps are checked against the sizes set by the earlier ones.
TEST(Mesh, ExplicitLayoutBuffersAndSubMeshReadBackExactly)
{
    Mesh mesh("Duskvane.Overlay");
    mesh.MarkDynamic();
    // Listed out of order on purpose: the interleaving follows the attribute order.
    const std::array<VertexAttributeLayout, 3> layout{
        VertexAttributeLayout{VertexChannel::TexCoord0, VertexComponentFormat::Float32, 2, 0},
        VertexAttributeLayout{VertexChannel::Position, VertexComponentFormat::Float32, 3, 0},
        VertexAttributeLayout{VertexChannel::Color, VertexComponentFormat::UNorm8, 4, 0},
    };
    mesh.DefineVertexLayout(64, layout);
    mesh.DefineIndexBuffer(192, IndexFormat::Bits16);
    mesh.SetSubMeshRange(0, SubMeshRange{}, Dynamic);
    EXPECT_EQ(mesh.VertexStride(), 24);
    EXPECT_EQ(mesh.VertexCount(), 64);
    EXPECT_EQ(mesh.VertexLayout()[0].Attribute, VertexChannel::Position);
    EXPECT_FALSE(mesh.HasNormals());

    std::vector<OverlayVertex> vertices(64);
    for (int i = 0; i < 64; ++i)
    {
        vertices[static_cast<std::size_t>(i)] = {Vector3(static_cast<float>(i), 0.25f, -1.0f),
                                                 Color32(static_cast<uint8_t>(i), 1, 2, 3),
                                                 Vector2(0.5f, static_cast<float>(i))};
    }
    std::vector<uint16_t> indices{0, 1, 2, 2, 3, 0, 4, 5, 6};
    // The numbers are source start, destination start and count, so 7 of the 64 vertices are
    // written. The rest stay zero, which the texture coordinate check below counts on.
    mesh.WriteVertices(std::span<const OverlayVertex>(vertices), 0, 0, 7, 0, Dynamic);
    mesh.WriteIndices(std::span<const uint16_t>(indices), 0, 0, 9, Dynamic);
    SubMeshRange sub;
    sub.IndexCount = 9;
    sub.VertexCount = 7;
    // These bounds have nothing to do with the vertices, so a measured value could not pass for
    // the given one.
    sub.Bounds = Bounds({1, 2, 3}, {4, 4, 4});
    mesh.SetSubMeshRange(0, sub, Dynamic);

    EXPECT_EQ(mesh.Vertices()[6], Vector3(6, 0.25f, -1));
    EXPECT_EQ(mesh.Colors()[5], Color32(5, 1, 2, 3));
    ExpectUvs(mesh, 0,
              [&]
              {
                  std::vector<Vector2> uvs(64);
                  for (int i = 0; i < 7; ++i)
                  {
                      uvs[static_cast<std::size_t>(i)] = Vector2(0.5f, static_cast<float>(i));
                  }
                  return uvs;
              }());
    std::vector<int32_t> back;
    mesh.GetIndices(back, 0);
    EXPECT_EQ(back, (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6}));
    EXPECT_EQ(mesh.SubMesh(0), sub) << "with KeepBounds the descriptor is taken as given";

    // Partial write further in, and the guards.
    mesh.WriteVertices(std::span<const OverlayVertex>(vertices), 10, 60, 4, 0, Dynamic);
    // Source vertices 10..13 went to 60..63, so the last one carries 13 in x.
    EXPECT_EQ(mesh.Vertices()[63], Vector3(13, 0.25f, -1));
    EXPECT_THROW(mesh.WriteVertices(std::span<const OverlayVertex>(vertices), 0, 61, 4),
                 ArgumentOutOfRangeError);
    // A Vector3 has 12 bytes and the stride is 24, so the element type is refused even though the
    // range fits.
    const std::array<Vector3, 4> wrongElement{};
    EXPECT_THROW(mesh.WriteVertices(std::span<const Vector3>(wrongElement), 0, 0, 1), ArgumentError);
    const std::array<uint32_t, 1> tooLarge{70000};
    EXPECT_THROW(mesh.WriteIndices(std::span<const uint32_t>(tooLarge), 0, 0, 1), ArgumentError);
    SubMeshRange beyond;
    // 190 + 6 passes the end of the 192 indices defined.
    beyond.IndexStart = 190;
    beyond.IndexCount = 6;
    EXPECT_THROW(mesh.SetSubMeshRange(0, beyond, Dynamic), ArgumentOutOfRangeError);
    // Index 64 is one past the last vertex, yet the write takes it. The check comes when a
    // sub-mesh range is set over these indices, and SkipIndexCheck turns it off there.
    const std::array<uint16_t, 3> dangling{0, 1, 64};
    mesh.WriteIndices(std::span<const uint16_t>(dangling), 0, 9, 3);
    SubMeshRange checked;
    checked.IndexStart = 9;
    checked.IndexCount = 3;
    EXPECT_THROW(mesh.SetSubMeshRange(0, checked), ArgumentError);
    EXPECT_NO_THROW(mesh.SetSubMeshRange(0, checked, MeshUploadFlags::SkipIndexCheck));
}

TEST(Mesh, RefusesLayoutsOutsideTheAcceptedShapes)
{
    using D = VertexAttributeLayout;
    using A = VertexChannel;
    using F = VertexComponentFormat;
    // After the two noted entries come colours as floats, a one-component texture coordinate,
    // positions declared twice and a last field other than 0.
    const std::vector<std::vector<D>> refused{
        {},                                 // no positions
        {D{A::Position, F::Float32, 2, 0}}, // 2D positions
        {D{A::Position, F::Float32, 3, 0}, D{A::Color, F::Float32, 4, 0}},
        {D{A::Position, F::Float32, 3, 0}, D{A::TexCoord1, F::Float32, 1, 0}},
        {D{A::Position, F::Float32, 3, 0}, D{A::Position, F::Float32, 3, 0}},
        {D{A::Position, F::Float32, 3, 1}},
    };
    for (std::size_t i = 0; i < refused.size(); ++i)
    {
        // A new mesh for each layout, so one refusal cannot influence the next.
        Mesh mesh;
        EXPECT_THROW(mesh.DefineVertexLayout(4, refused[i]), ArgumentError) << "layout " << i;
    }
}

// Clear(true) empties the channels but remembers which exist and how wide they are; Clear(false)
// forgets that too.
TEST(Mesh, ClearKeepsOrDropsTheLayout)
{
    Mesh mesh;
    const Arrays data(1, 0.0f);
    mesh.SetVertices(data.positions);
    mesh.SetColors(data.colors);
    mesh.SetUVs(0, std::span<const Vector4>(data.uv2));
    mesh.Clear(true);
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_TRUE(mesh.HasColors());
    EXPECT_EQ(mesh.UvDimension(0), 4);
    mesh.SetVertices(data.positions);
    EXPECT_EQ(mesh.Colors().size(), 4u) << "a kept channel follows the vertex count";
    mesh.Clear(false);
    EXPECT_FALSE(mesh.HasColors());
    EXPECT_EQ(mesh.UvDimension(0), 0);
}

// The width asked for need not match the stored one: extra components are dropped, missing ones
// read as zero.
TEST(Mesh, ReadsUvChannelsInAnyWidth)
{
    Mesh mesh;
    const std::array<Vector3, 2> positions{};
    mesh.SetVertices(positions);
    const std::array<Vector4, 2> uv{Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8)};
    mesh.SetUVs(0, std::span<const Vector4>(uv));
    ExpectUvs(mesh, 0, {Vector2(1, 2), Vector2(5, 6)});
    const std::array<Vector2, 2> narrow{Vector2(1, 2), Vector2(3, 4)};
    mesh.SetUVs(1, std::span<const Vector2>(narrow));
    std::vector<Vector4> wide;
    mesh.GetUVs(1, wide);
    EXPECT_EQ(wide, (std::vector<Vector4>{Vector4(1, 2, 0, 0), Vector4(3, 4, 0, 0)}));
    // wide still holds two entries from the read before, so an unset channel has to empty the
    // output.
    mesh.GetUVs(3, wide);
    EXPECT_TRUE(wide.empty());
}

TEST(Mesh, RecalculatesNormalsAndTangentsOfAFlatQuad)
{
    Mesh mesh;
    // A quad in the XZ plane wound so that its face points up in this left-handed frame.
    const std::array<Vector3, 4> positions{Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 1),
                                           Vector3(1, 0, 0)};
    const std::array<Vector2, 4> uv{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    const std::array<int32_t, 6> tris{0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions);
    mesh.SetUVs(0, std::span<const Vector2>(uv));
    mesh.SetTriangles(tris, 0);
    // Tangents need normals, so this throws although positions, texture coordinates and triangles
    // are in place.
    EXPECT_THROW(mesh.RecalculateTangents(), InvalidOperationError);
    // The first triangle has the edges (0,0,1) and (1,0,1), whose cross product is (0,1,0),
    // straight up; the opposite winding would point down. The second triangle gives the same
    // direction, so shared vertices agree.
    mesh.RecalculateNormals();
    for (const Vector3& n : mesh.Normals())
    {
        EXPECT_EQ(n, Vector3::Up());
    }
    // u grows with x, so the tangent lies along +x. For w the test accepts either sign.
    mesh.RecalculateTangents();
    for (const Vector4& t : mesh.Tangents())
    {
        EXPECT_NEAR(t.x, 1.0f, 1e-6f);
        EXPECT_NEAR(t.y, 0.0f, 1e-6f);
        EXPECT_NEAR(t.z, 0.0f, 1e-6f);
        EXPECT_EQ(std::abs(t.w), 1.0f);
    }
}

// Releasing ends reading and writing of the vertex data, but the counts needed for drawing stay
// available, and the version grows as for any other change.
TEST(Mesh, ReleasedCpuCopyRefusesAccessButKeepsDrawing)
{
    Mesh mesh;
    const Arrays data(1, 0.0f);
    mesh.SetVertices(data.positions);
    mesh.SetTriangles(data.indices, 0);
    const uint64_t before = mesh.Version();
    mesh.ReleaseCpuCopy();
    EXPECT_GT(mesh.Version(), before);
    EXPECT_FALSE(mesh.IsReadable());
    EXPECT_THROW((void)mesh.Vertices(), InvalidOperationError);
    EXPECT_THROW(mesh.SetVertices(data.positions), InvalidOperationError);
    EXPECT_EQ(mesh.DrawIndexCount(0), 6);
    EXPECT_EQ(mesh.VertexCount(), 4);
}

TEST(Mesh, CopyHasTheSameContentAndItsOwnIdentity)
{
    Mesh original("Duskvane.Piece");
    const Arrays data(2, 3.0f);
    original.SetVertices(data.positions);
    original.SetColors(data.colors);
    original.SetTriangles(data.indices, 0);
    Mesh copy(original);
    copy.SetName("Duskvane.Piece.LOD1");
    EXPECT_EQ(original.Name(), "Duskvane.Piece");
    EXPECT_TRUE(std::equal(copy.Vertices().begin(), copy.Vertices().end(), original.Vertices().begin()));
    std::vector<int32_t> a;
    std::vector<int32_t> b;
    original.GetIndices(a, 0);
    copy.GetIndices(b, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(copy.Bounds(), original.Bounds());
    // If the copy shared its buffers, clearing it would take the original's 8 vertices as well.
    copy.Clear();
    EXPECT_EQ(original.VertexCount(), 8);
}

// Pins numbers and names. The four flags together make 15; ToString gives the name of a single
// known value and the plain number for a combination or an unknown value.
TEST(Mesh, EnumNamesAndFlagValues)
{
    EXPECT_EQ(static_cast<int>(Dynamic), 15);
    EXPECT_EQ(ToString(IndexFormat::Bits32), "Bits32");
    EXPECT_EQ(ToString(MeshUploadFlags::SkipUserNotify), "SkipUserNotify");
    EXPECT_EQ(ToString(Dynamic), "15");
    EXPECT_EQ(ToString(static_cast<VertexChannel>(42)), "42");
}

} // namespace
} // namespace Duskvane::Tests

namespace Duskvane::Tests
{
namespace
{

// The mark belongs to the one mesh object, so a copy starts unmarked while the name is carried
// over.
TEST(Mesh, GeneratedMarkReadsBackAndIsNotCopied)
{
    Platform::Mesh mesh("Duskvane.Generated");
    EXPECT_FALSE(mesh.Generated());
    mesh.SetGenerated(true);
    EXPECT_TRUE(mesh.Generated());
    const Platform::Mesh copy(mesh);
    EXPECT_FALSE(copy.Generated());
    EXPECT_EQ(copy.Name(), "Duskvane.Generated");
}

// --- The change record a drawing backend takes -------------------------------------------------

// The channels of a record that name any vertex, as (channel, from, to).
std::vector<std::array<int32_t, 3>> ChangedChannels(const MeshChanges& changes)
{
    std::vector<std::array<int32_t, 3>> out;
    // Channels are visited in ascending number, so expected lists must be written in that order.
    // The end of a range is one past the last changed vertex.
    for (int32_t c = 0; c < MeshChanges::ChannelCount; ++c)
    {
        const ChangedRange& range = changes.Vertices[static_cast<std::size_t>(c)];
        if (!range.Empty())
        {
            out.push_back({c, range.From, range.To});
        }
    }
    return out;
}

// Plain channel numbers that match the first column of ChangedChannels; they are not shifted into
// masks.
constexpr int32_t PositionBit = static_cast<int32_t>(VertexChannel::Position);
constexpr int32_t NormalBit = static_cast<int32_t>(VertexChannel::Normal);
constexpr int32_t ColorBit = static_cast<int32_t>(VertexChannel::Color);
constexpr int32_t Uv0Bit = static_cast<int32_t>(VertexChannel::TexCoord0);

// Uploads are compared with what the mesh holds, so writing the same values again adds nothing to
// the record.
TEST(MeshChanges, RecordOnlyTheChannelsAndVerticesThatChanged)
{
    Mesh mesh;
    Arrays a(2, 0.0f);
    mesh.SetVertices(a.positions);
    mesh.SetNormals(a.normals);
    mesh.SetColors(a.colors);
    mesh.SetUVs(0, std::span<const Vector2>(a.uv0));
    mesh.SetTriangles(a.indices, 0);
    const MeshChanges first = mesh.TakeChanges();
    EXPECT_EQ(first.Since, 0u) << "never taken before";
    EXPECT_EQ(ChangedChannels(first).size(), 4u);
    EXPECT_EQ(first.Indices, (ChangedRange{0, 12}));
    // Since is the mesh version at which the record began, and 0 as long as no record has been
    // taken.
    EXPECT_EQ(mesh.PendingChanges().Since, mesh.Version());

    // Colours of vertices 2 and 5 rewritten, the rest written again unchanged.
    a.colors[2] = Color32(9, 9, 9, 9);
    a.colors[5] = Color32(8, 8, 8, 8);
    // A channel keeps one range and not a list: changes at 2 and 5 give 2 to 6, with 3 and 4
    // inside although they are the same.
    mesh.SetColors(a.colors);
    mesh.SetNormals(a.normals);
    mesh.SetBounds(Bounds({0, 0, 0}, {5, 5, 5}));
    EXPECT_EQ(ChangedChannels(mesh.PendingChanges()), (std::vector<std::array<int32_t, 3>>{{ColorBit, 2, 6}}));
    EXPECT_TRUE(mesh.PendingChanges().Indices.Empty());

    // Taken: dated from the last take, then empty again and dated from now.
    const uint64_t firstTake = mesh.PendingChanges().Since;
    EXPECT_EQ(mesh.TakeChanges().Since, firstTake);
    const uint64_t takenAt = mesh.Version();
    EXPECT_TRUE(ChangedChannels(mesh.PendingChanges()).empty());
    EXPECT_EQ(mesh.PendingChanges().Since, takenAt);
    a.uv0[7] = Vector2(-1.0f, -1.0f);
    mesh.SetUVs(0, std::span<const Vector2>(a.uv0));
    EXPECT_EQ(ChangedChannels(mesh.PendingChanges()), (std::vector<std::array<int32_t, 3>>{{Uv0Bit, 7, 8}}));
}

// New vertices count as changed in each channel the mesh has, including those that got no upload
// of their own.
TEST(MeshChanges, GrowingTheVertexCountMarksTheNewVerticesOfEveryChannel)
{
    Mesh mesh;
    mesh.MarkDynamic();
    const Arrays room(4, 0.0f);
    mesh.SetVertices(room.positions, 0, 4);
    mesh.SetColors(room.colors, 0, 4);
    mesh.SetNormals(room.normals, 0, 4);
    // Drops the record of the setup so that the checks see the growth alone.
    mesh.TakeChanges();

    // Eight vertices of which the first four are as before: positions from 4 on change, the
    // other channels gain four zeroed vertices.
    mesh.SetVertices(room.positions, 0, 8);
    EXPECT_EQ(ChangedChannels(mesh.PendingChanges()),
              (std::vector<std::array<int32_t, 3>>{{PositionBit, 4, 8}, {NormalBit, 4, 8}, {ColorBit, 4, 8}}));
    mesh.TakeChanges();
    // Fewer vertices: nothing to send, the count says how many are drawn.
    mesh.SetVertices(room.positions, 0, 4);
    EXPECT_TRUE(ChangedChannels(mesh.PendingChanges()).empty());
}

TEST(MeshChanges, IndexWritesRecordTheIndicesTheyMove)
{
    Mesh mesh;
    const Arrays a(3, 0.0f);
    mesh.SetVertices(a.positions);
    mesh.SetSubMeshCount(2);
    mesh.SetTriangles(std::span<const int32_t>(a.indices).subspan(0, 6), 0);
    mesh.SetTriangles(std::span<const int32_t>(a.indices).subspan(6, 6), 1);
    mesh.TakeChanges();

    struct Case
    {
        const char* what;
        std::vector<int32_t> subMesh0;
        ChangedRange expected;
    };
    // Sub-mesh 0 holds indices 0..5 and sub-mesh 1 the six after it.
    const std::vector<Case> cases{
        {"the same indices again", {0, 1, 2, 0, 2, 3}, {}},
        {"one index of the same count", {0, 1, 2, 0, 2, 4}, {5, 6}},
        {"a longer list moves sub-mesh 1", {0, 1, 2, 0, 2, 4, 4, 5, 6}, {6, 15}},
        {"a shorter one moves it back", {0, 1, 2}, {3, 9}},
    };
    // Each case starts from the buffer the one before left. The longer list agrees with the old
    // one for six entries, so its range runs from 6 to the new total of 9 + 6 = 15, although
    // entries 6 to 8 still hold 4, 5, 6. The shorter list leaves 3 + 6 = 9 indices, of which those
    // from 3 on have moved.
    for (const Case& c : cases)
    {
        mesh.SetTriangles(c.subMesh0, 0);
        EXPECT_EQ(mesh.TakeChanges().Indices, c.expected) << c.what;
    }

    // Writes the source indices 0 and 1 to places 4 and 5, which held 5 and 6, so both count as
    // changed.
    mesh.WriteIndices(std::span<const int32_t>(a.indices), 0, 4, 2);
    EXPECT_EQ(mesh.PendingChanges().Indices, (ChangedRange{4, 6}));
    mesh.TakeChanges();
    mesh.SetIndexFormat(IndexFormat::Bits32);
    EXPECT_EQ(mesh.TakeChanges().Indices, (ChangedRange{0, 9})) << "a new width rewrites every index";
}

TEST(MeshChanges, ExplicitLayoutWritesRecordTheirVerticesInEveryDeclaredChannel)
{
    Mesh mesh;
    const std::array<VertexAttributeLayout, 2> layout{
        VertexAttributeLayout{VertexChannel::Position, VertexComponentFormat::Float32, 3, 0},
        VertexAttributeLayout{VertexChannel::Color, VertexComponentFormat::UNorm8, 4, 0}};
    mesh.DefineVertexLayout(6, layout);
    EXPECT_EQ(ChangedChannels(mesh.TakeChanges()),
              (std::vector<std::array<int32_t, 3>>{{PositionBit, 0, 6}, {ColorBit, 0, 6}}));
    // 16 bytes in the layout's order, three floats and then four bytes, to match the stride.
    struct Vertex
    {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    const std::array<Vertex, 2> data{Vertex{1, 2, 3, 4, 5, 6, 7}, Vertex{8, 9, 10, 11, 12, 13, 14}};
    // Two vertices written from 3 on give the range 3 to 5, in both channels because a raw write
    // covers whole vertices.
    mesh.WriteVertices(std::span<const Vertex>(data), 0, 3, 2);
    EXPECT_EQ(ChangedChannels(mesh.PendingChanges()),
              (std::vector<std::array<int32_t, 3>>{{PositionBit, 3, 5}, {ColorBit, 3, 5}}));
    // Adds a channel the layout did not declare, so all six of its vertices are new to the record.
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.PendingChanges().Of(VertexChannel::Normal), (ChangedRange{0, 6}));
}

} // namespace
} // namespace Duskvane::Tests
