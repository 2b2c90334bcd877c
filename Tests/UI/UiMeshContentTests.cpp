// The authored pieces in Resources/UiMeshes, read through the program's own reader and held to
// what their consumers rely on: the bezel's boxes and bit-exact seams, the housings' footprints,
// heights and wells, the toggle housing's radii, and zones, occlusion and facing everywhere.

#include "UI/DvmsMesh.h"
#include "UI/UiMeshAssets.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector2;
using Platform::Vector3;
using UI::DvmsMesh;

// Slack for rounding. Against a height limit of 0.005, 0.005009 passes and 0.00502 fails. The seam
// checks use exact equality instead.
constexpr float Tol = 0.00001f;

class UiMeshContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The authored files are read straight from the source tree, so the build has to define
        // DUSKVANE_SOURCE_DIR.
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
        // Another test in the same process may have left its own piece or a failure in the cache,
        // which would be judged here in place of the authored file.
        UI::UiMeshAssets::ForgetHousing();
    }
    void TearDown() override
    {
        UI::UiMeshAssets::ForgetHousing();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    // Failures are recorded without stopping, because ASSERT macros cannot be used in a function
    // that returns a value. Callers must check for null themselves before using the mesh. The log
    // is not cleared between loads, so one warning also fails the later loads of the same test.
    std::shared_ptr<const DvmsMesh> Load(const std::string& name)
    {
        auto mesh = DvmsMesh::LoadPiece("UiMeshes/" + name, "the test fails");
        EXPECT_NE(nullptr, mesh) << name;
        EXPECT_TRUE(_log.Texts(Platform::LogLevel::Warning).empty()) << name;
        return mesh;
    }

    Platform::Log::Capture _log;
};

// Both ends are inclusive and widened by Tol, so Within(v, 0, 0) asks for a value that is zero up
// to rounding. NaN fails both comparisons and is rejected.
bool Within(float v, float lo, float hi)
{
    return v >= lo - Tol && v <= hi + Tol;
}

TEST_F(UiMeshContentTest, EveryPieceHasItsZonesOcclusionAndFacing)
{
    // Glow says whether zone 3 is allowed in a piece, and also whether it must occur.
    const struct
    {
        const char* Name;
        bool Glow;
    } pieces[] = {{"ToggleHousing", false}, {"bezel_corner", true},    {"bezel_edge", true},
                  {"deck_radar", false},    {"deck_view_tray", false}, {"deck_powers", false},
                  {"deck_cameo_grid", false}};
    for (const auto& piece : pieces)
    {
        const auto mesh = Load(piece.Name);
        ASSERT_NE(nullptr, mesh);
        int glow = 0;
        for (int32_t k = 0; k < mesh->VertexCount(); ++k)
        {
            const Vector2 uv = mesh->Uvs[k];
            EXPECT_TRUE(uv.x == DvmsMesh::ZoneCeramic || uv.x == DvmsMesh::ZoneBrass || uv.x == DvmsMesh::ZoneAccent ||
                        (piece.Glow && uv.x == 3.0f))
                << piece.Name << " vertex " << k << " zone " << uv.x;
            glow += uv.x == 3.0f ? 1 : 0;
            EXPECT_TRUE(uv.y >= 0.0f && uv.y <= 1.0f) << piece.Name << " vertex " << k;
            // Every piece lies on the table and is seen from above: nothing faces down.
            EXPECT_GE(mesh->Normals[k].y, -Tol) << piece.Name << " vertex " << k;
        }
        // Works both ways: a glowing piece without a single zone 3 vertex fails just as a plain
        // piece with one does.
        EXPECT_EQ(piece.Glow, glow > 0) << piece.Name;
        // Each triangle's front, cross(b - a, c - a), faces where its vertices' normals do.
        for (std::size_t t = 0; t < mesh->Indices.size(); t += 3)
        {
            const int32_t a = mesh->Indices[t], b = mesh->Indices[t + 1], c = mesh->Indices[t + 2];
            const Vector3 u = mesh->Positions[b] - mesh->Positions[a];
            const Vector3 v = mesh->Positions[c] - mesh->Positions[a];
            // The cross product is taken in double because edges this short give tiny products;
            // two edges of 0.001 yield about 0.000001, and the sign must hold for thin triangles
            // too.
            const double cx = double(u.y) * v.z - double(u.z) * v.y;
            const double cy = double(u.z) * v.x - double(u.x) * v.z;
            const double cz = double(u.x) * v.y - double(u.y) * v.x;
            const Vector3 n = mesh->Normals[a] + mesh->Normals[b] + mesh->Normals[c];
            // The summed normals need no normalising, since just the sign counts. The strict
            // comparison also fails a triangle without area, whose cross product is zero.
            EXPECT_GT(cx * n.x + cy * n.y + cz * n.z, 0.0) << piece.Name << " triangle " << t / 3;
        }
    }
}

TEST_F(UiMeshContentTest, BezelPiecesStayInTheirBoxesAndMeetExactlyAtBothSeams)
{
    const auto edge = Load("bezel_edge");
    const auto corner = Load("bezel_corner");
    ASSERT_NE(nullptr, edge);
    ASSERT_NE(nullptr, corner);
    bool start = false, end = false;
    for (int32_t n = 0; n < edge->VertexCount(); ++n)
    {
        const Vector3 p = edge->Positions[n];
        // The edge is one unit long in x, ready to be scaled to the length of a side, while its
        // height and depth have their final size.
        EXPECT_TRUE(Within(p.x, 0, 1) && Within(p.y, 0, 0.005f) && Within(p.z, 0, 0.012f)) << "edge vertex " << n;
        // Stretching along the side must not bend the normals.
        EXPECT_TRUE(Within(edge->Normals[n].x, 0, 0)) << "edge normal " << n;
        // Seam vertices are found by exact equality, so an end vertex has to be stored as
        // precisely 0 or 1 to count as one.
        if (p.x != 0.0f && p.x != 1.0f)
        {
            continue;
        }
        (p.x == 0.0f ? start : end) = true;
        bool along = false, across = false;
        for (const Vector3& q : corner->Positions)
        {
            // The corner has two seams, and the edge profile must appear on both: at z = 0 with
            // the edge's depth running along x, and at x = 0 with it running along z. An end
            // vertex (1, 0.005, 0.012) therefore needs corner vertices (0.012, 0.005, 0) and (0,
            // 0.005, 0.012). Even a difference in the last bit could open a crack.
            along = along || (q.y == p.y && q.x == p.z && q.z == 0.0f);
            across = across || (q.y == p.y && q.x == 0.0f && q.z == p.z);
        }
        EXPECT_TRUE(along && across) << "edge end vertex " << n << " has no matching corner seam vertex";
    }
    // Without this, an edge that had no vertices at one of its ends would pass the seam check
    // unexamined.
    EXPECT_TRUE(start && end);
    for (int32_t n = 0; n < corner->VertexCount(); ++n)
    {
        const Vector3 p = corner->Positions[n];
        EXPECT_TRUE(Within(p.x, 0, 0.012f) && Within(p.y, 0, 0.005f) && Within(p.z, 0, 0.012f))
            << "corner vertex " << n;
    }
    // Four corners and four edges must together stay within the vertex limit of a single piece.
    EXPECT_LE(4 * (corner->VertexCount() + edge->VertexCount()), DvmsMesh::MaxVertices);
    // The band is as wide and as high as the frame's bounds say.
    float width = 0, height = 0;
    // The box check above sets just an upper limit; the maxima show that the profile really
    // reaches it.
    for (const Vector3& p : edge->Positions)
    {
        width = std::max(width, p.z);
        height = std::max(height, p.y);
    }
    EXPECT_FLOAT_EQ(0.012f, width);
    EXPECT_FLOAT_EQ(0.005f, height);
}

TEST_F(UiMeshContentTest, ToggleHousingHasTheAuthoredRadiiAndLeavesRoomForTheKey)
{
    using UI::UiMeshAssets;
    const DvmsMesh* housing = UiMeshAssets::LoadHousing();
    ASSERT_NE(nullptr, housing);
    // The minimum starts at the outer radius. If no accent floor is found it stays there, and the
    // comparison with the face radius at the end fails instead of passing on no data.
    float outer = 0, bottom = 0, grooveInner = UiMeshAssets::HousingOuter;
    bool bandRing = false;
    for (int32_t k = 0; k < housing->VertexCount(); ++k)
    {
        const Vector3 p = housing->Positions[k];
        // The housing is round about the y axis, so its radii are measured in the xz plane.
        const float r = std::hypot(p.x, p.z);
        outer = std::max(outer, r);
        bottom = std::min(bottom, p.y);
        // A ring of vertices exactly at the band top is what the stretch hangs from: the ring
        // stays while the vertices below it move. Without one, the stretch would pull on faces
        // that begin higher up.
        bandRing = bandRing || p.y == UiMeshAssets::HousingBandTop;
        // The key's cap moves inside the groove: nothing of the housing stands there above its floor.
        if (r < UiMeshAssets::HousingGrooveOuter - Tol)
        {
            // Vertices on the groove's outer radius belong to the rising lip, which is why Tol is
            // taken off the limit before this applies.
            EXPECT_LE(p.y, Tol) << "vertex " << k;
        }
        // Only the skirt reaches into the band that is stretched for deeper pedestals.
        if (p.y < UiMeshAssets::HousingBandTop + Tol)
        {
            // With everything down here at the outer radius, moving it in y lengthens a straight
            // wall and changes no radius.
            EXPECT_NEAR(UiMeshAssets::HousingOuter, r, Tol) << "vertex " << k;
        }
        // The accent groove floor lies between the key's face and the lip.
        if (housing->Uvs[k].x == DvmsMesh::ZoneAccent && p.y == 0.0f)
        {
            EXPECT_LE(r, UiMeshAssets::HousingGrooveOuter + Tol) << "vertex " << k;
            grooveInner = std::min(grooveInner, r);
        }
    }
    EXPECT_NEAR(UiMeshAssets::HousingOuter, outer, Tol);
    EXPECT_FLOAT_EQ(UiMeshAssets::HousingBottom, bottom);
    EXPECT_TRUE(bandRing);
    EXPECT_LT(grooveInner, UiMeshAssets::HousingFaceRadius) << "the groove floor must reach under the key";

    // Repeats the stretch on the authored piece: the bottom must reach -0.009 while the width
    // stays at the outer radius of 0.0275.
    const auto mesh = UiMeshAssets::CreateHousing(0.02f, 0.025f, 0.0275f, -0.009f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_NEAR(-0.009f, mesh->Bounds().Min().y, 1e-6f);
    EXPECT_NEAR(0.0275f, mesh->Bounds().Max().x, 1e-6f);
}

TEST_F(UiMeshContentTest, DeckHousingsHaveTheirFootprintsHeightsAndAccentWellFloors)
{
    struct Well
    {
        // The centre and half sizes of a well. Each axis is checked by itself, so a round well is
        // held to the square around it.
        float X, Z, HalfWidth, HalfDepth; // a round well has its radius in both
    };
    // Sizes are full widths and depths about the origin. In deck_view_tray the middle well spans
    // -0.019 to 0.019 in x and the left one -0.061 to -0.023, which leaves a rib of 0.004 between
    // them and stays inside the half width of 0.066.
    const struct
    {
        const char* Name;
        float Width, Depth, Top, Floor;
        std::vector<Well> Wells;
    } kinds[] = {
        {"deck_radar", 0.108f, 0.067f, 0.002f, 0.0005f, {{0, 0, 0.048f, 0.0275f}}},
        {"deck_view_tray", 0.132f, 0.044f, 0.0014f, 0.0002f,
         {{-0.042f, 0, 0.019f, 0.017f}, {0, 0, 0.019f, 0.017f}, {0.042f, 0, 0.019f, 0.017f}}},
        {"deck_powers", 0.108f, 0.058f, 0.002f, 0.0004f, {{-0.025f, 0, 0.02f, 0.02f}, {0.025f, 0, 0.02f, 0.02f}}},
        {"deck_cameo_grid", 0.162f, 0.08f, 0.0014f, 0.0002f,
         {{-0.0585f, 0.0185f, 0.018f, 0.017f}, {-0.0195f, 0.0185f, 0.018f, 0.017f},
          {0.0195f, 0.0185f, 0.018f, 0.017f}, {0.0585f, 0.0185f, 0.018f, 0.017f},
          {-0.0585f, -0.0185f, 0.018f, 0.017f}, {-0.0195f, -0.0185f, 0.018f, 0.017f},
          {0.0195f, -0.0185f, 0.018f, 0.017f}, {0.0585f, -0.0185f, 0.018f, 0.017f}}},
    };
    constexpr float Bottom = -0.0015f;
    for (const auto& kind : kinds)
    {
        const auto mesh = Load(kind.Name);
        ASSERT_NE(nullptr, mesh);
        constexpr float Inf = std::numeric_limits<float>::infinity();
        // Starting from opposite infinities lets the first vertex set both corners, and a mesh
        // without vertices would fail the size checks.
        Vector3 lo{Inf, Inf, Inf}, hi{-Inf, -Inf, -Inf};
        std::vector<int> accent(kind.Wells.size(), 0);
        std::vector<bool> centred(kind.Wells.size(), false);
        for (int32_t k = 0; k < mesh->VertexCount(); ++k)
        {
            const Vector3 p = mesh->Positions[k];
            lo = Vector3::Min(lo, p);
            hi = Vector3::Max(hi, p);
            // Below the table plane there is only the base, so a deeper housing stretches its sides alone.
            if (p.y < 0.0f)
            {
                EXPECT_EQ(Bottom, p.y) << kind.Name << " vertex " << k;
            }
            // The bounds were already updated above, so skipping the other zones here does not
            // take them out of the footprint.
            if (mesh->Uvs[k].x != DvmsMesh::ZoneAccent)
            {
                continue;
            }
            // Accent is the glowing floor of a well, and lies inside the well nearest to it.
            EXPECT_FLOAT_EQ(kind.Floor, p.y) << kind.Name << " vertex " << k;
            // The nearest centre is found by squared distance, which orders the wells as the true
            // distance would. In deck_cameo_grid a vertex at x = -0.021, z = 0.0185 is 0.0015 from
            // the second well and 0.0375 from the first, so it is held to the second. On a tie the
            // earlier well wins.
            std::size_t nearest = 0;
            float best = Inf;
            for (std::size_t w = 0; w < kind.Wells.size(); ++w)
            {
                const float dx = p.x - kind.Wells[w].X, dz = p.z - kind.Wells[w].Z;
                if (dx * dx + dz * dz < best)
                {
                    best = dx * dx + dz * dz;
                    nearest = w;
                }
            }
            const Well& well = kind.Wells[nearest];
            EXPECT_LE(std::fabs(p.x - well.X), well.HalfWidth + Tol) << kind.Name << " vertex " << k;
            EXPECT_LE(std::fabs(p.z - well.Z), well.HalfDepth + Tol) << kind.Name << " vertex " << k;
            ++accent[nearest];
            // Much tighter than Tol, because a vertex is wanted at the centre itself and not
            // merely close to it.
            centred[nearest] = centred[nearest] || (std::fabs(p.x - well.X) < 1e-7f && std::fabs(p.z - well.Z) < 1e-7f);
        }
        // Checking both sides separately also proves that the piece is centred: deck_radar, 0.108
        // wide, must run from -0.054 to 0.054.
        EXPECT_NEAR(-kind.Width / 2, lo.x, 1e-6f) << kind.Name;
        EXPECT_NEAR(kind.Width / 2, hi.x, 1e-6f) << kind.Name;
        EXPECT_NEAR(-kind.Depth / 2, lo.z, 1e-6f) << kind.Name;
        EXPECT_NEAR(kind.Depth / 2, hi.z, 1e-6f) << kind.Name;
        EXPECT_FLOAT_EQ(kind.Top, hi.y) << kind.Name;
        EXPECT_FLOAT_EQ(Bottom, lo.y) << kind.Name;
        for (std::size_t w = 0; w < kind.Wells.size(); ++w)
        {
            // A well that was nearest to no accent vertex still has a count of zero and is caught
            // here, since the loop over the vertices would never have looked at it.
            EXPECT_GT(accent[w], 0) << kind.Name << " well " << w;
            EXPECT_TRUE(centred[w]) << kind.Name << " well " << w << " has no floor at its centre";
        }
    }
}

} // namespace
} // namespace Duskvane::Tests
