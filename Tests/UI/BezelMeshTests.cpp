/*
 * Checks how two small mesh pieces, an edge and a corner, are validated, laid out four times
 * around a picture, coloured by surface and lit by a moving glow front, first as plain geometry
 * and then as an engine mesh loaded from piece files. Apart from the size-cap test and the last
 * one, the tests work from SmallEdge and SmallCorner, and their expected positions, counts and
 * messages follow from those numbers. In the laid-out arrays each side holds the edge's vertices
 * and then the corner's. The mesh tests write their pieces before calling Create, because a loaded
 * pair, or a failed load, is kept until ForgetPieces.
 */
#include "UI/BezelMesh.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"
#include "UI/BezelGeometry.h"
#include "UI/UiSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Platform::Vector2;
using Platform::Vector3;
using UI::BezelGeometry;
using UI::BezelMesh;
using UI::DvmsMesh;
using UI::UiSurface;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A small edge: two glow vertices on the picture's wall at both ends and one half way along, a
// ceramic and a brass top at both ends, and an accent foot on the outer wall.
std::shared_ptr<DvmsMesh> SmallEdge()
{
    auto edge = std::make_shared<DvmsMesh>();
    // x runs from 0 to 1 along the side and is stretched to the picture's size, while y (height)
    // and z (distance outwards) are metres and stay unscaled. On a picture 0.8 by 0.45, vertex 3
    // ends the far side at (0.4, 0.005, 0.231). The order matters, since the tests and the
    // expected messages name vertices by index.
    edge->Positions = {{0, 0.003f, 0},      {1, 0.003f, 0},    {0, 0.005f, 0.006f},
                       {1, 0.005f, 0.006f}, {0.5f, 0, 0.012f}, {0.5f, 0.003f, 0}};
    edge->Normals = {{0, 1, 0}, {0, 1, 0}, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}, {0, 0, 1}, {0, 1, 0}};
    // The first number selects the surface: above 2.5 glow, above 1.5 accent, above 0.5 brass,
    // otherwise ceramic. The second is the ao value that goes into the colour code.
    edge->Uvs = {{3, 1}, {3, 1}, {0, 0.5f}, {1, 0.5f}, {2, 0.2f}, {3, 1}};
    edge->Indices = {0, 2, 1, 1, 2, 3, 2, 4, 3, 0, 5, 1};
    return edge;
}

// The matching corner: the glow vertex at the picture's corner, both seam partners of the top
// vertices, an outer brass vertex and one authored between the accent and glow zones.
std::shared_ptr<DvmsMesh> SmallCorner()
{
    auto corner = std::make_shared<DvmsMesh>();
    // Here x is in metres as well as z, so a corner is never stretched. Vertices 1 and 2 are the
    // same 6 mm top point seen from the two sides that meet here: 2 matches the end of the
    // corner's own side, 1 the start of the next one.
    corner->Positions = {{0, 0.003f, 0}, {0.006f, 0.005f, 0}, {0, 0.005f, 0.006f}, {0.012f, 0, 0.012f}};
    corner->Normals = {{0, 1, 0}, {0.8f, 0.6f, 0}, {0, 0.6f, 0.8f}, {0.7071f, 0, 0.7071f}};
    // The 1.7 checks that values between whole numbers are sorted by threshold: it is above 1.5,
    // so vertex 2 is expected to be accent even on a corner that shows the trim.
    corner->Uvs = {{3, 1}, {0, 0.5f}, {1.7f, 0.5f}, {1, 0.4f}};
    corner->Indices = {0, 1, 2, 1, 3, 2};
    return corner;
}

// These must follow the two fixtures above. Their index lists matter as well: 12 for the edge and
// 6 for the corner give 18 indices a side, hence the 72 indices and 4 * 6 triangles expected
// later, and a side's corner indices start at offset 12.
constexpr int32_t EdgeCount = 6;
constexpr int32_t CornerCount = 4;
constexpr int32_t PerSide = EdgeCount + CornerCount;

// The piece in the program's binary mesh format.
std::string BytesOf(const DvmsMesh& piece)
{
    std::string out = "DVMS";
    const auto append = [&out](const void* data, std::size_t size)
    { out.append(static_cast<const char*>(data), size); };
    // The counts come before the arrays, which follow without padding as positions, normals, uvs
    // and indices. Everything is copied straight from memory, so the bytes are in the order of the
    // machine running the test.
    const int32_t header[] = {1, piece.VertexCount(), static_cast<int32_t>(piece.Indices.size())};
    append(header, sizeof header);
    append(piece.Positions.data(), piece.Positions.size() * sizeof(Vector3));
    append(piece.Normals.data(), piece.Normals.size() * sizeof(Vector3));
    append(piece.Uvs.data(), piece.Uvs.size() * sizeof(Vector2));
    append(piece.Indices.data(), piece.Indices.size() * sizeof(int32_t));
    return out;
}

bool SameCode(Color32 a, Color32 b)
{
    return a == b;
}

std::string Fault(const DvmsMesh* corner, const DvmsMesh* edge)
{
    // Starting from a non-empty text proves that Validate clears the message on success; otherwise
    // sound pieces would report the leftover.
    std::string error = "left over";
    const bool valid = BezelGeometry::Validate(corner, edge, error);
    EXPECT_EQ(valid, error.empty()) << error;
    return error;
}

// --- The pieces' rules ------------------------------------------------------------------------------

TEST(BezelGeometry, ValidateNamesTheFirstFaultOfThePieces)
{
    // Each case spoils one thing in a sound pair, so the message can come from that fault alone.
    // The box the edge must stay in is 0 to 1 along, 0 to 0.005 high and 0 to 0.012 outwards.
    const struct
    {
        const char* Name;
        std::function<void(DvmsMesh& corner, DvmsMesh& edge)> Spoil;
        std::string Error;
    } cases[] = {
        {"fitting pieces", [](DvmsMesh&, DvmsMesh&) {}, ""},
        {"within the tolerance",
         [](DvmsMesh&, DvmsMesh& e) {
             // Both values are 9 micrometres over the box and must pass, while the next case is 20
             // over and must fail, which pins the tolerance between the two.
             e.Positions[4] = {0.5f, 0.005009f, 0.012009f};
         },
         ""},
        {"edge too high", [](DvmsMesh&, DvmsMesh& e) { e.Positions[4].y = 0.00502f; },
         "edge vertex 4 outside its box"},
        {"edge too long", [](DvmsMesh&, DvmsMesh& e) { e.Positions[5].x = 1.00002f; },
         "edge vertex 5 outside its box"},
        {"edge behind the wall", [](DvmsMesh&, DvmsMesh& e) { e.Positions[5].z = -0.00002f; },
         "edge vertex 5 outside its box"},
        {"edge not a number", [](DvmsMesh&, DvmsMesh& e) { e.Positions[5].z = NaN; },
         "edge vertex 5 outside its box"},
        {"edge normal leans along",
         [](DvmsMesh&, DvmsMesh& e) {
             e.Normals[3] = {0.0001f, 0.6f, 0.8f};
         },
         "edge normal 3 has an along component"},
        {"corner too wide", [](DvmsMesh& c, DvmsMesh&) { c.Positions[3].x = 0.01202f; },
         "corner vertex 3 outside its box"},
        {"corner below the table", [](DvmsMesh& c, DvmsMesh&) { c.Positions[1].y = -0.00002f; },
         "corner vertex 1 outside its box"},
        // The top at height 0.005 and 6 mm out keeps its partner where the next side starts but
        // loses the one where its own side ends.
        {"one seam partner missing", [](DvmsMesh& c, DvmsMesh&) { c.Positions[2].z = 0.0059f; },
         "edge end vertex 2 has no matching corner seam vertex"},
        {"partner at another height", [](DvmsMesh& c, DvmsMesh&) { c.Positions[1].y = 0.0049f; },
         "edge end vertex 2 has no matching corner seam vertex"},
        {"far end without partner", [](DvmsMesh&, DvmsMesh& e) { e.Positions[3].z = 0.007f; },
         "edge end vertex 3 has no matching corner seam vertex"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Fresh pieces for every case, because Spoil changes them in place and an earlier fault
        // would otherwise be reported again.
        const auto corner = SmallCorner();
        const auto edge = SmallEdge();
        c.Spoil(*corner, *edge);
        EXPECT_EQ(c.Error, Fault(corner.get(), edge.get()));
    }
    EXPECT_EQ("missing piece", Fault(nullptr, SmallEdge().get()));
    EXPECT_EQ("missing piece", Fault(SmallCorner().get(), nullptr));
}

TEST(BezelGeometry, FourSidesMayFillTheReaderCapButNoMore)
{
    // Mid-edge vertices have no seams to look for, so big pieces stay quick to check.
    const auto Sized = [](int32_t vertices, Vector3 at)
    {
        // All vertices share one place, and there are no indices. With the edge's at x = 0.5 none
        // lies at an end, so no seam partner is searched for.
        auto piece = std::make_shared<DvmsMesh>();
        piece->Positions.assign(static_cast<std::size_t>(vertices), at);
        piece->Normals.assign(static_cast<std::size_t>(vertices), {0, 1, 0});
        piece->Uvs.assign(static_cast<std::size_t>(vertices), {0, 1});
        return piece;
    };
    // Four sides of 25536 + 40000 = 65536 vertices make 262144, which is still accepted; one more
    // corner vertex adds four to the total and is refused.
    EXPECT_EQ("", Fault(Sized(25536, {0, 0, 0}).get(), Sized(40000, {0.5f, 0, 0}).get()));
    EXPECT_EQ("too many vertices", Fault(Sized(25537, {0, 0, 0}).get(), Sized(40000, {0.5f, 0, 0}).get()));
}

// --- Layout, surfaces and glow ----------------------------------------------------------------------

TEST(BezelGeometry, LaysTheEdgesAlongTheSidesAndTheCornersBeyondThem)
{
    BezelGeometry geometry(SmallCorner(), SmallEdge(), false);
    // The arrays have their full size of 40 vertices before the first Layout.
    ASSERT_EQ(std::size_t{4 * PerSide}, geometry.Positions().size());
    ASSERT_TRUE(geometry.Layout(0.8f, 0.45f));
    const float hw = 0.4f;
    const float hh = 0.225f;
    // Finds a vertex by side (0 far, 1 right, 2 near, 3 left) and by its index within the side,
    // where corner vertices start at EdgeCount.
    const auto At = [&](int32_t side, int32_t vertex)
    { return geometry.Positions()[static_cast<std::size_t>(side * PerSide + vertex)]; };
    const auto ExpectAt = [](Vector3 expected, Vector3 actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-6f);
        EXPECT_NEAR(expected.y, actual.y, 1e-6f);
        EXPECT_NEAR(expected.z, actual.z, 1e-6f);
    };
    // Far side, left to right, pushed out away from the player.
    ExpectAt({-hw, 0.003f, hh}, At(0, 0));
    ExpectAt({hw, 0.005f, hh + 0.006f}, At(0, 3));
    ExpectAt({0, 0, hh + 0.012f}, At(0, 4));
    // Right side, far to near, pushed out to the right; its corner sits beyond the near-right one.
    ExpectAt({hw + 0.006f, 0.005f, hh}, At(1, 2));
    ExpectAt({hw, 0.003f, -hh}, At(1, 1));
    // A side's corner lies past the side's end, not its start, so the right side, which runs far
    // to near, owns the near-right corner. The corner's outermost vertex moves 12 mm out on both
    // axes.
    ExpectAt({hw + 0.012f, 0, -hh - 0.012f}, At(1, EdgeCount + 3));
    // Near side, right to left, and the near-left corner.
    ExpectAt({hw, 0.003f, -hh}, At(2, 0));
    ExpectAt({-hw, 0.005f, -hh - 0.006f}, At(2, 3));
    ExpectAt({-hw - 0.012f, 0, -hh - 0.012f}, At(2, EdgeCount + 3));
    // Left side, near to far.
    ExpectAt({-hw - 0.006f, 0.005f, hh}, At(3, 3));

    // The normals turn with their side: the top's outward lean faces away from each side.
    const Vector3 n1 = geometry.Normals()[PerSide + 2];
    // Vertex 2 has the normal (0, 0.6, 0.8) in the piece. On the right side outwards is +x, so the
    // 0.8 moves from z to x; on the near side it stays on z with its sign turned.
    EXPECT_FLOAT_EQ(0.8f, n1.x);
    EXPECT_FLOAT_EQ(0.6f, n1.y);
    EXPECT_FLOAT_EQ(0.0f, n1.z);
    EXPECT_FLOAT_EQ(-0.8f, geometry.Normals()[2 * PerSide + 2].z);

    // Each side's indices point at its own vertices.
    EXPECT_EQ(3 * PerSide + EdgeCount, geometry.Indices()[3 * 18 + 12]);

    const Platform::Bounds bounds = geometry.Bounds();
    // The height runs from 0 to 0.005, so the centre is at half of that. The other two sizes are
    // the picture plus 12 mm on both sides: 0.8 + 0.024 and 0.45 + 0.024.
    EXPECT_NEAR(0.0025f, bounds.center.y, 1e-7f);
    EXPECT_NEAR(0.824f, bounds.Size().x, 1e-6f);
    EXPECT_NEAR(0.005f, bounds.Size().y, 1e-7f);
    EXPECT_NEAR(0.474f, bounds.Size().z, 1e-6f);
    for (const Vector3 p : geometry.Positions())
    {
        EXPECT_LE(std::fabs(p.x), bounds.extents.x + 1e-6f);
        EXPECT_LE(std::fabs(p.z), bounds.extents.z + 1e-6f);
    }
}

TEST(BezelGeometry, RefusesASizeItCannotLayOutAndKeepsThePreviousLayout)
{
    BezelGeometry geometry(SmallCorner(), SmallEdge(), false);
    ASSERT_TRUE(geometry.Layout(0.7f, 0.4f));
    const std::vector<Vector3> before(geometry.Positions().begin(), geometry.Positions().end());
    const std::vector<float> depths(geometry.GlowDepths().begin(), geometry.GlowDepths().end());
    // Either measure alone must be enough for a refusal, so each bad value is paired with a good
    // one. 0.009 is just under the smallest accepted size, which the last line of this test shows
    // to be no more than 0.01.
    const float sizes[][2] = {{0.009f, 0.5f}, {0.5f, 0.009f}, {NaN, 0.5f},  {0.5f, NaN},
                              {Inf, 0.5f},    {0.5f, Inf},    {-1.0f, 0.5f}};
    for (const auto& size : sizes)
    {
        EXPECT_FALSE(geometry.Layout(size[0], size[1])) << size[0] << " x " << size[1];
    }
    EXPECT_FLOAT_EQ(0.7f, geometry.Width());
    EXPECT_FLOAT_EQ(0.4f, geometry.Height());
    EXPECT_EQ(before, std::vector<Vector3>(geometry.Positions().begin(), geometry.Positions().end()));
    EXPECT_EQ(depths, std::vector<float>(geometry.GlowDepths().begin(), geometry.GlowDepths().end()));
    EXPECT_TRUE(geometry.Layout(0.01f, 0.01f));
}

TEST(BezelGeometry, OnlyTheNearSideAndItsCornersShowTheTrim)
{
    const auto edge = SmallEdge();
    const auto corner = SmallCorner();
    for (const bool trim : {false, true})
    {
        // No Layout is needed here: the surface codes are in place once the geometry is
        // constructed.
        BezelGeometry geometry(corner, edge, trim);
        for (int32_t side = 0; side < 4; ++side)
        {
            for (int32_t k = 0; k < PerSide; ++k)
            {
                SCOPED_TRACE(::testing::Message() << "trim " << trim << " side " << side << " vertex " << k);
                const bool isEdge = k < EdgeCount;
                const Vector2 uv = isEdge ? edge->Uvs[static_cast<std::size_t>(k)]
                                          : corner->Uvs[static_cast<std::size_t>(k - EdgeCount)];
                // A corner belongs to the side that ends at it, so the two near corners are those
                // of side 1 (near-right) and side 2 (near-left), while the near edge itself is
                // side 2 alone.
                const bool trimmed = trim && (isEdge ? side == 2 : side == 1 || side == 2);
                const Color32 code = geometry.Colors()[static_cast<std::size_t>(side * PerSide + k)];
                const float ao = std::fmin(uv.y, 1.0f);
                // Glow is tested before the trim, since it looks the same on every side. These
                // vertices carry a full alpha, and it is the alpha that the glow front later
                // changes.
                if (uv.x > 2.5f)
                {
                    EXPECT_TRUE(SameCode({UiSurface::Byte(ao), 0, 255, 255}, code));
                }
                else if (!trimmed || uv.x > 1.5f)
                {
                    EXPECT_TRUE(SameCode(UiSurface::Accent(ao), code));
                }
                else
                {
                    EXPECT_TRUE(SameCode(uv.x > 0.5f ? UiSurface::Brass(ao) : UiSurface::Ceramic(ao), code));
                }
            }
        }
    }
    // What the trim rule makes of single texture pairs.
    EXPECT_TRUE(SameCode(UiSurface::Accent(0.3f), BezelGeometry::SurfaceOf({1.6f, 0.3f}, true)));
    EXPECT_TRUE(SameCode(UiSurface::Brass(1.0f), BezelGeometry::SurfaceOf({1.4f, 1.7f}, true)));
    EXPECT_TRUE(SameCode(UiSurface::Accent(0.0f), BezelGeometry::SurfaceOf({0.0f, -1.0f}, false)));
}

TEST(BezelGeometry, TheGlowFrontLightsTheBandFromNearToFar)
{
    BezelGeometry geometry(SmallCorner(), SmallEdge(), true);
    ASSERT_TRUE(geometry.Layout(0.8f, 0.45f));
    const auto AlphaOf = [&](std::size_t j)
    { return geometry.Colors()[static_cast<std::size_t>(geometry.GlowVertices()[j])].a; };
    // Four glow vertices a side, at depths from the near outer edge to the far one.
    constexpr std::size_t Glows = 16;
    // Three from the edge (vertices 0, 1 and 5) and one from the corner (vertex 0) on each of the
    // four sides.
    ASSERT_EQ(Glows, geometry.GlowVertices().size());
    for (std::size_t j = 0; j < Glows; ++j)
    {
        EXPECT_EQ(255, AlphaOf(j)) << "fully lit at first";
    }

    // The return value tells whether any colour changed, which lets a caller skip an upload.
    EXPECT_TRUE(geometry.SetGlowFront(0.5f));
    int lit = 0;
    int dark = 0;
    int ramp = 0;
    for (std::size_t j = 0; j < Glows; ++j)
    {
        const float depth = geometry.GlowDepths()[j];
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        if (depth <= 0.46f)
        {
            EXPECT_EQ(255, AlphaOf(j));
            ++lit;
        }
        else if (depth >= 0.54f)
        {
            EXPECT_EQ(0, AlphaOf(j));
            ++dark;
        }
        else
        {
            // The fade is 0.08 wide and centred on the front, from full at 0.46 to dark at 0.54.
            // The margin of 0.51 leaves room for rounding to a whole byte.
            EXPECT_NEAR(255.0f * (0.54f - depth) / 0.08f, AlphaOf(j), 0.51f);
            ++ramp;
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
    // The left and right sides' mid vertices sit half way, in the middle of the ramp.
    EXPECT_EQ(2, ramp);
    // Entry 6 is the third glow vertex of side 1, the edge's mid vertex 5. Its depth is 0.5, so
    // the alpha is half of 255, rounded from 127.5 to 128.
    EXPECT_EQ(128, AlphaOf(6));

    // The same front changes nothing; the ends of the range are clamped to.
    EXPECT_FALSE(geometry.SetGlowFront(0.5f));
    // A NaN front counts as 0 and must darken everything, even the near glow at depth 0.012 /
    // 0.474, about 0.025. The fade therefore has to clear the whole band at either end of the
    // range.
    EXPECT_TRUE(geometry.SetGlowFront(NaN));
    EXPECT_EQ(0.0f, geometry.GlowFront());
    for (std::size_t j = 0; j < Glows; ++j)
    {
        EXPECT_EQ(0, AlphaOf(j));
    }
    // Clamped to 0, where the front already is, so no change is reported.
    EXPECT_FALSE(geometry.SetGlowFront(-3.0f));
    EXPECT_TRUE(geometry.SetGlowFront(7.0f));
    EXPECT_EQ(1.0f, geometry.GlowFront());
    for (std::size_t j = 0; j < Glows; ++j)
    {
        EXPECT_EQ(255, AlphaOf(j));
    }
    // Non-glow vertices never glow.
    EXPECT_EQ(0, geometry.Colors()[2].a);
}

// --- The engine mesh and the cached pieces ---------------------------------------------------------------

class BezelMeshTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Platform::Resources::SetDefaultRoot(_folder.Path());
        // The piece cache outlives a test, so without this a pair loaded by an earlier test would
        // be used in place of the files written here.
        BezelMesh::ForgetPieces();
    }
    void TearDown() override
    {
        BezelMesh::ForgetPieces();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
        RenderTest::TearDown();
    }

    void WritePieces(const DvmsMesh& corner, const DvmsMesh& edge) const
    {
        _folder.Write("UiMeshes/bezel_corner.bytes", BytesOf(corner));
        _folder.Write("UiMeshes/bezel_edge.bytes", BytesOf(edge));
    }
    std::vector<std::string> Warnings() const { return _log.Texts(Platform::LogLevel::Warning); }

    TempFolder _folder;
    // Captures for the whole life of the fixture, so a test that counts warnings case by case has
    // to clear it in between.
    Platform::Log::Capture _log;
};

TEST_F(BezelMeshTest, TheWidthFormsClampToASixteenByNinePicture)
{
    WritePieces(*SmallCorner(), *SmallEdge());
    const struct
    {
        float Asked, Width, Height;
    } cases[] = {
        {0.5f, 0.664f, 0.3735f}, {2.0f, 1.107f, 0.6226875f}, {NaN, 0.664f, 0.3735f}, {0.9f, 0.9f, 0.50625f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Asked);
        EXPECT_FLOAT_EQ(c.Width, BezelMesh::ClampWidth(c.Asked));
        const std::unique_ptr<BezelMesh> bezel = BezelMesh::Create(c.Asked, true);
        ASSERT_NE(nullptr, bezel);
        EXPECT_FLOAT_EQ(c.Width, bezel->ImageWidth());
        EXPECT_FLOAT_EQ(c.Height, bezel->ImageHeight());
        // The band adds 12 mm on each of two opposite sides, hence 0.024.
        EXPECT_FLOAT_EQ(c.Width + 0.024f, bezel->OuterWidth());
        EXPECT_FLOAT_EQ(c.Height + 0.024f, bezel->OuterDepth());
    }
    const std::unique_ptr<BezelMesh> bezel = BezelMesh::Create(0.8f, false);
    bezel->SetImageWidth(3.0f);
    EXPECT_FLOAT_EQ(1.107f, bezel->ImageWidth());
    EXPECT_FLOAT_EQ(0.6226875f, bezel->ImageHeight());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(BezelMeshTest, BuildsTheDynamicScreenBezelMeshFullyLit)
{
    WritePieces(*SmallCorner(), *SmallEdge());
    const std::unique_ptr<BezelMesh> bezel = BezelMesh::Create(0.8f, 0.45f, true);
    ASSERT_NE(nullptr, bezel);
    Platform::Mesh* mesh = bezel->Mesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ("ScreenBezel", mesh->Name());
    EXPECT_TRUE(mesh->IsDynamic());
    EXPECT_EQ(Platform::IndexFormat::Bits16, mesh->IndexFormat());
    EXPECT_EQ(4 * PerSide, bezel->VertexCount());
    EXPECT_EQ(mesh->VertexCount(), bezel->VertexCount());
    EXPECT_EQ(4 * 6, bezel->TriangleCount());
    EXPECT_EQ(72, mesh->IndexCount(0));
    EXPECT_EQ(1.0f, bezel->GlowFront());
    EXPECT_EQ(255, mesh->Colors()[0].a);
    EXPECT_NEAR(0.824f, mesh->Bounds().Size().x, 1e-6f);
    EXPECT_NEAR(0.474f, mesh->Bounds().Size().z, 1e-6f);
    EXPECT_EQ(mesh->Normals().size(), mesh->Vertices().size());
}

TEST_F(BezelMeshTest, ResizingAndSweepingUploadOnlyWhatChanged)
{
    WritePieces(*SmallCorner(), *SmallEdge());
    const std::unique_ptr<BezelMesh> bezel = BezelMesh::Create(0.8f, 0.45f, true);
    Platform::Mesh& mesh = *bezel->Mesh();
    const std::vector<Vector3> laid(mesh.Vertices().begin(), mesh.Vertices().end());
    // TakeChanges hands over the changes of all channels and resets them, so asking about one
    // channel also uses up the others. Where two channels matter, the test takes the changes once
    // and keeps them.
    const auto Uploaded = [&mesh](Platform::VertexChannel channel)
    { return !mesh.TakeChanges().Of(channel).Empty(); };
    const auto Alpha = [&mesh](int32_t vertex) { return mesh.Colors()[static_cast<std::size_t>(vertex)].a; };
    // Drops what building the mesh recorded, so that the checks below see only later changes.
    mesh.TakeChanges();

    // A size that cannot be laid out leaves the bezel as it was.
    const uint64_t version = mesh.Version();
    bezel->SetImageSize(0.009f, 0.5f);
    EXPECT_EQ(version, mesh.Version());
    EXPECT_FLOAT_EQ(0.8f, bezel->ImageWidth());
    EXPECT_EQ(laid, std::vector<Vector3>(mesh.Vertices().begin(), mesh.Vertices().end()));

    // The front lights the near side and leaves the far side dark; the same front uploads nothing.
    bezel->SetGlowFront(0.4f);
    EXPECT_TRUE(Uploaded(Platform::VertexChannel::Color));
    // Vertex 0 is on the far wall at a depth of about 0.975, well past the front; the first vertex
    // of side 2 is on the near wall at about 0.025, well before it.
    EXPECT_EQ(0, Alpha(0));
    EXPECT_EQ(255, Alpha(2 * PerSide));
    bezel->SetGlowFront(0.4f);
    EXPECT_FALSE(Uploaded(Platform::VertexChannel::Color));

    // A new width keeps every depth: positions and bounds go up, the colours do not.
    bezel->SetImageSize(1.0f, 0.45f);
    // Depth is measured from near to far only, so a change of width moves vertices but leaves
    // every glow alpha as it was.
    Platform::MeshChanges changes = mesh.TakeChanges();
    EXPECT_FALSE(changes.Of(Platform::VertexChannel::Position).Empty());
    EXPECT_TRUE(changes.Of(Platform::VertexChannel::Color).Empty());
    EXPECT_NEAR(1.024f, mesh.Bounds().Size().x, 1e-6f);
    EXPECT_NEAR(-0.5f, mesh.Vertices()[0].x, 1e-6f);

    // A shallow picture brings the near side's glow into the fading band, so the colours go too.
    bezel->SetImageSize(1.0f, 0.01f);
    changes = mesh.TakeChanges();
    EXPECT_FALSE(changes.Of(Platform::VertexChannel::Color).Empty());
    // 0.01 + 0.024 = 0.034 deep in all. The near glow, still 12 mm from the outer edge, is now at
    // 0.012 / 0.034, about 0.35 of the depth, close enough to the front at 0.4 to lose a little
    // light.
    EXPECT_NEAR(0.034f, mesh.Bounds().Size().z, 1e-6f);
    EXPECT_NEAR(0.005f, mesh.Vertices()[0].z, 1e-6f);
    EXPECT_LT(Alpha(2 * PerSide), 255);
    EXPECT_GT(Alpha(2 * PerSide), 200);

    // Once destroyed, nothing is uploaded any more and the readers still answer.
    bezel->Destroy();
    EXPECT_EQ(nullptr, bezel->Mesh());
    bezel->SetGlowFront(0.0f);
    bezel->SetImageSize(0.7f, 0.4f);
    // The setters after Destroy are ignored, so the readers give the last values set before it.
    EXPECT_FLOAT_EQ(1.0f, bezel->ImageWidth());
    EXPECT_FLOAT_EQ(0.4f, bezel->GlowFront());
}

TEST_F(BezelMeshTest, UnavailablePiecesAreWarnedAboutOnceAndLeaveNoBezel)
{
    auto unfit = SmallEdge();
    // 1 mm above the edge's box: the file itself reads well, and only the check of the pair
    // refuses it.
    unfit->Positions[4].y = 0.006f;
    const struct
    {
        const char* Name;
        std::function<void()> Prepare;
        std::vector<std::string> Warnings;
    } cases[] = {
        {"both missing",
         [] {},
         {"[Duskvane.UI] Resources/UiMeshes/bezel_corner.bytes not found; no bezel.",
          "[Duskvane.UI] Resources/UiMeshes/bezel_edge.bytes not found; no bezel."}},
        {"broken edge",
         [this]
         {
             _folder.Write("UiMeshes/bezel_corner.bytes", BytesOf(*SmallCorner()));
             _folder.Write("UiMeshes/bezel_edge.bytes", "DVMX");
         },
         {"[Duskvane.UI] UiMeshes/bezel_edge is invalid ("}},
        {"pieces that do not fit",
         [this, &unfit] { WritePieces(*SmallCorner(), *unfit); },
         {"[Duskvane.UI] The bezel pieces do not fit together (edge vertex 4 outside its box); no bezel."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Makes the next Create read the files again; otherwise the failure kept from the previous
        // case would answer for this one.
        BezelMesh::ForgetPieces();
        _log.Clear();
        c.Prepare();
        EXPECT_EQ(nullptr, BezelMesh::Create(0.8f, 0.45f, true));
        // Fixed pieces are not read again: the answer stays for the process.
        WritePieces(*SmallCorner(), *SmallEdge());
        EXPECT_EQ(nullptr, BezelMesh::Create(0.8f, true));
        const std::vector<std::string> warnings = Warnings();
        // Equal counts also show that the second Create, refused from the kept failure, adds no
        // warning of its own.
        ASSERT_EQ(c.Warnings.size(), warnings.size());
        for (std::size_t k = 0; k < warnings.size(); ++k)
        {
            // Only the start is compared, because the message for a broken file goes on with a
            // reason in brackets that the table leaves out.
            EXPECT_EQ(0u, warnings[k].find(c.Warnings[k])) << warnings[k];
        }
    }
}

TEST_F(BezelMeshTest, ABadPictureSizeIsWarnedAboutAndMakesNoBezel)
{
    WritePieces(*SmallCorner(), *SmallEdge());
    // The form with both sizes does not clamp: 0.005 is refused, where the width-only form would
    // raise it to 0.664.
    EXPECT_EQ(nullptr, BezelMesh::Create(0.005f, 0.5f, true));
    EXPECT_EQ(std::vector<std::string>{"[Duskvane.UI] Bad bezel image size 0.005 x 0.5; no bezel."},
              Warnings());
    // The pieces themselves are fine.
    EXPECT_NE(nullptr, BezelMesh::Create(0.5f, 0.3f, true));
}

TEST_F(BezelMeshTest, TheCommittedPiecesPassAndCloseTheBandAtEveryCorner)
{
    // Replaces the temporary folder set in SetUp; the cache is still empty at this point, so
    // LoadPieces reads the real files.
    Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
    ASSERT_TRUE(BezelMesh::LoadPieces());
    const std::unique_ptr<BezelMesh> bezel = BezelMesh::Create(0.8f, 0.45f, true);
    ASSERT_NE(nullptr, bezel);
    EXPECT_TRUE(Warnings().empty());
    const Platform::Mesh& mesh = *bezel->Mesh();
    const std::span<const Vector3> positions = mesh.Vertices();
    const Platform::Bounds bounds = mesh.Bounds();
    for (const Vector3 p : positions)
    {
        ASSERT_LE(std::fabs(p.x), bounds.extents.x + 1e-5f);
        ASSERT_LE(std::fabs(p.z), bounds.extents.z + 1e-5f);
        ASSERT_GE(p.y, -1e-5f);
        ASSERT_LE(p.y, 0.005f + 1e-5f);
    }

    // Every end vertex of every laid-out edge coincides with a vertex of a corner: no gaps.
    const auto edge = DvmsMesh::LoadPiece(BezelMesh::EdgeResource, "test");
    const auto corner = DvmsMesh::LoadPiece(BezelMesh::CornerResource, "test");
    ASSERT_NE(nullptr, edge);
    ASSERT_NE(nullptr, corner);
    const std::size_t perSide = edge->Positions.size() + corner->Positions.size();
    // The seam search below computes its indices from the piece sizes, so a wrong total has to
    // stop the test before it reads out of range.
    ASSERT_EQ(4 * perSide, positions.size());
    int32_t seams = 0;
    for (std::size_t side = 0; side < 4; ++side)
    {
        for (std::size_t k = 0; k < edge->Positions.size(); ++k)
        {
            const float x = edge->Positions[k].x;
            // Only the ends of an edge have seams. The comparison is exact, so the ends must be
            // stored as precisely 0 and 1 to be checked here.
            if (x != 0.0f && x != 1.0f)
            {
                continue;
            }
            ++seams;
            const Vector3 p = positions[side * perSide + k];
            bool met = false;
            // The corners of all four sides are searched, because an edge starts at the corner
            // owned by the side before it and ends at its own.
            for (std::size_t s = 0; s < 4 && !met; ++s)
            {
                for (std::size_t c = 0; c < corner->Positions.size() && !met; ++c)
                {
                    const Vector3 q = positions[s * perSide + edge->Positions.size() + c];
                    met = std::fabs(p.x - q.x) < 1e-6f && std::fabs(p.y - q.y) < 1e-6f &&
                          std::fabs(p.z - q.z) < 1e-6f;
                }
            }
            EXPECT_TRUE(met) << "side " << side << " edge vertex " << k;
        }
    }
    // Without a single end vertex the loop above would pass having compared nothing.
    EXPECT_GT(seams, 0);

    // The committed glow vertices are there and sweep.
    EXPECT_GT(std::count_if(mesh.Colors().begin(), mesh.Colors().end(), [](Color32 c) { return c.a == 255; }),
              0);
    bezel->SetGlowFront(0.0f);
    EXPECT_EQ(0,
              std::count_if(mesh.Colors().begin(), mesh.Colors().end(), [](Color32 c) { return c.a != 0; }));
}

} // namespace
} // namespace Duskvane::Tests
