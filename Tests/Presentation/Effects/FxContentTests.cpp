// The made effect content under Resources/Fx, read back through the program's own loaders: the
// manifest names every sequence with its default shape, the atlas is the manifest's size with the
// solid patch white, and every mesh has the zones, units and facing the effects rely on.

#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/FxKit.h"

#include "Platform/Render/RenderResources.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Pieces/PieceMeshLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector3;
using Presentation::FxCatalog;
using Presentation::FxKit;
using Presentation::FxMesh;
using Presentation::FxMeshes;
using Presentation::FxRect;
using Presentation::FxSequence;
using Presentation::FxSequences;
using Presentation::PieceMeshData;
using Presentation::PieceMeshLoader;

// Points the default resource root at the source tree's Resources folder, so the shipped content
// is what gets read. Fatal gtest assertions need a function returning void, so the helpers that
// return a value report a missing resource by throwing, which gtest records as a failure of the
// running test.
class FxContentTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
    }
    void TearDown() override
    {
        // The default root is shared by the whole process. Resetting it keeps a later test from
        // reading the source tree by accident.
        Platform::Resources::SetDefaultRoot({});
        RenderTest::TearDown();
    }

    static std::string Text(std::string_view path)
    {
        const auto resource = Platform::Resources::Default()->LoadText(path);
        if (resource == nullptr)
            throw std::runtime_error("missing resource " + std::string(path));
        return resource->Text();
    }
    // Reads a mesh in its stored form. The zone codes are still the plain pairs from the file
    // here, before FxKit::BakeZones widens them to four components, and that is what lets the
    // tests below check the codes themselves.
    static PieceMeshData Mesh(FxMesh m)
    {
        // The result of FileName is dereferenced unchecked, so callers pass named meshes or
        // indices below the counts.
        const std::string path = std::string(FxKit::Folder) + std::string(*FxMeshes::FileName(m));
        const auto resource = Platform::Resources::Default()->LoadText(path);
        if (resource == nullptr)
            throw std::runtime_error("missing resource " + path);
        return PieceMeshLoader::Read(resource->Bytes(), path);
    }
    static float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
};

TEST_F(FxContentTest, TheManifestNamesEverySequenceInItsDefaultShape)
{
    FxCatalog catalog;
    std::optional<std::string> error;
    // Parsing and the sequence count are fatal checks, because the loop below looks up every
    // sequence by index and would only repeat the same failure.
    ASSERT_TRUE(FxKit::ParseCatalog(Text("Fx/fx"), &catalog, error));
    EXPECT_EQ(error, std::nullopt);
    ASSERT_EQ(catalog.SequenceCount(), FxSequences::Count);
    ASSERT_TRUE(catalog.SolidUv.IsValid());

    std::vector<FxRect> all;
    for (int32_t i = 0; i < FxSequences::Count; ++i)
    {
        const auto s = static_cast<FxSequence>(i);
        SCOPED_TRACE(std::string(*FxSequences::Id(s)));
        // The manifest is held against the defaults compiled into FxSequences. Changing a frame
        // count, blend, rate or loop flag on one side fails here until the other side follows.
        EXPECT_EQ(catalog.FrameCount(s), FxSequences::Frames(s));
        EXPECT_EQ(catalog.Blend(s), FxSequences::Blend(s));
        EXPECT_FLOAT_EQ(catalog.Fps(s), FxSequences::Fps(s));
        EXPECT_EQ(catalog.Loop(s), FxSequences::Loop(s));
        for (int32_t f = 0; f < catalog.FrameCount(s); ++f)
            all.push_back(catalog.Rect(s, f));
    }
    // No two frames share atlas texels.
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b)
        {
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. Touching edges are allowed: a frame from U 0 to 0.25 and its neighbour from
            // 0.25 to 0.5 pass, since 0.25 <= 0.25.
            const bool apart = all[a].U1 <= all[b].U0 || all[b].U1 <= all[a].U0 || all[a].V1 <= all[b].V0 ||
                               all[b].V1 <= all[a].V0;
            EXPECT_TRUE(apart) << a << " overlaps " << b;
        }
    // The solid patch lies inside the solid frame.
    const FxRect solid = catalog.Rect(FxSequence::Solid, 0);
    EXPECT_GE(catalog.SolidUv.U0, solid.U0);
    EXPECT_LE(catalog.SolidUv.U1, solid.U1);
    EXPECT_GE(catalog.SolidUv.V0, solid.V0);
    EXPECT_LE(catalog.SolidUv.V1, solid.V1);
}

TEST_F(FxContentTest, TheAtlasHasTheManifestsSizeAndAWhiteSolidPatch)
{
    const nlohmann::json manifest = nlohmann::json::parse(Text("Fx/fx"));
    Platform::Texture2D* atlas = Platform::RenderResources::LoadTexture("Fx/fx_atlas");
    ASSERT_NE(atlas, nullptr);
    // The manifest gives one size for both sides, so the width is compared with it and the height
    // with the width, which also makes the atlas square.
    EXPECT_EQ(atlas->Width(), manifest["atlas"]["sizePx"].get<int32_t>());
    EXPECT_EQ(atlas->Height(), atlas->Width());

    FxCatalog catalog;
    std::optional<std::string> error;
    ASSERT_TRUE(FxKit::ParseCatalog(Text("Fx/fx"), &catalog, error));
    // Turns 0..1 coordinates into a texel by truncation: on an atlas 1024 wide, u = 0.5 reads
    // column 512. Coordinates have to stay below 1, because u = 1 would give a column equal to the
    // width.
    auto texel = [&](float u, float v)
    {
        return atlas->GetPixel(static_cast<int32_t>(u * static_cast<float>(atlas->Width())),
                               static_cast<int32_t>(v * static_cast<float>(atlas->Height())));
    };
    const FxRect patch = catalog.SolidUv;
    // Nine samples at 1%, 50% and 99% of the patch. They come close to its edges but stay off the
    // far one, where truncation could pick the first texel outside the patch.
    for (const float s : {0.01f, 0.5f, 0.99f})
        for (const float t : {0.01f, 0.5f, 0.99f})
        {
            const auto c = texel(patch.U0 + (patch.U1 - patch.U0) * s, patch.V0 + (patch.V1 - patch.V0) * t);
            EXPECT_EQ(c, (Platform::Color{1, 1, 1, 1})) << s << ", " << t;
        }
    // Frames are drawn: the middle of the first fireball frame is opaque and hot.
    const FxRect fire = catalog.Rect(FxSequence::Fireball, 0);
    const auto core = texel((fire.U0 + fire.U1) * 0.5f, (fire.V0 + fire.V1) * 0.5f);
    EXPECT_GT(core.a, 0.9f);
    EXPECT_GT(core.r, core.b);
    // Additive frames add nothing at their corners.
    const FxRect flash = catalog.Rect(FxSequence::MuzzleFlashA, 0);
    // The inset of 0.001 is a fraction of the whole atlas, not of the frame, so it amounts to
    // about one texel on an atlas 1024 wide.
    const auto corner = texel(flash.U0 + 0.001f, flash.V0 + 0.001f);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.05f);
}

TEST_F(FxContentTest, EveryMeshIsZonedFacingOutAndInModelMetres)
{
    for (int32_t i = 0; i < FxMeshes::Count; ++i)
    {
        const auto m = static_cast<FxMesh>(i);
        SCOPED_TRACE(std::string(*FxMeshes::Id(m)));
        const PieceMeshData mesh = Mesh(m);
        ASSERT_FALSE(mesh.Indices.empty());
        for (size_t v = 0; v < mesh.Positions.size(); ++v)
        {
            EXPECT_NEAR(Length(mesh.Normals[v]), 1.0f, 1e-5f);
            // The fireball keeps an ordinary texture pair here instead of a zone and a shade. Its
            // vertices skip the zone checks, but its triangles still take the facing test below.
            if (m == FxMesh::FireballIco)
                continue;
            // x is the zone code (0 skin, 1 dark, 2 hot, 3 cloth) and y the shade. Whole numbers
            // this small are exact in a float, so the codes can be compared without a tolerance.
            const float zone = mesh.Uvs[v].x;
            EXPECT_TRUE(zone == 0.0f || zone == 1.0f || zone == 2.0f || zone == 3.0f) << zone;
            EXPECT_GE(mesh.Uvs[v].y, 0.0f);
            EXPECT_LE(mesh.Uvs[v].y, 1.0f);
        }
        // Every triangle's front faces the way its vertex normals do.
        int32_t backwards = 0;
        // Writing the bound as t + 2 < size avoids an unsigned subtraction and stops before an
        // incomplete last triangle.
        for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3)
        {
            const Vector3 a = mesh.Positions[static_cast<size_t>(mesh.Indices[t])];
            const Vector3 b = mesh.Positions[static_cast<size_t>(mesh.Indices[t + 1])];
            const Vector3 c = mesh.Positions[static_cast<size_t>(mesh.Indices[t + 2])];
            const Vector3 u = b - a;
            const Vector3 w = c - a;
            // Cross product of the two edges leaving a. Its direction follows from the index
            // order: a = (0,0,0), b = (1,0,0), c = (0,1,0) gives (0,0,1), and swapping b and c
            // gives (0,0,-1).
            const Vector3 front{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
            Vector3 n{0, 0, 0};
            for (int k = 0; k < 3; ++k)
                n = n + mesh.Normals[static_cast<size_t>(mesh.Indices[t + static_cast<size_t>(k)])];
            // Only the sign matters, so neither vector is normalised. A product of exactly zero,
            // as a triangle without area gives, does not count as backwards.
            if (front.x * n.x + front.y * n.y + front.z * n.z < 0.0f)
                ++backwards;
        }
        // Counting first gives one failure per mesh with the number of flipped triangles, rather
        // than one failure per triangle.
        EXPECT_EQ(backwards, 0);
    }
}

TEST_F(FxContentTest, MeshesHaveTheSizesAndDirectionsTheEffectsDrawThemWith)
{
    // Debris chunks reach exactly their radius in model millimetres.
    const float radiiMm[] = {2.01f, 2.53f, 2.38f, 3.24f, 1.90f, 2.27f, 2.72f, 2.93f};
    // The radii are looked up by debris index, so their order is the order of FxMeshes::Debris,
    // and a further chunk needs a further entry.
    for (int32_t k = 0; k < FxMeshes::DebrisCount; ++k)
    {
        const PieceMeshData mesh = Mesh(FxMeshes::Debris(k));
        float far = 0.0f;
        for (const Vector3& p : mesh.Positions)
            far = std::max(far, Length(p));
        // The table is in millimetres and the mesh in metres, so 2.01 becomes 0.00201. The
        // tolerance of 1e-7 metres is a ten-thousandth of a millimetre.
        EXPECT_NEAR(far, radiiMm[k] * 0.001f, 1e-7f) << k;
    }
    // Missile and shell point along +x: longest along x, nose ahead of the middle.
    for (const FxMesh m : {FxMesh::Missile, FxMesh::Shell})
    {
        const PieceMeshData mesh = Mesh(m);
        // Extents are half sizes, hence the doubling. Both models have to be more than twice as
        // long as they are high or wide.
        const Vector3 size = mesh.Bounds.extents * 2.0f;
        EXPECT_GT(size.x, 2.0f * size.y);
        EXPECT_GT(size.x, 2.0f * size.z);
        // Measured from the model's origin at x = 0, not from the centre of its bounds.
        EXPECT_GT(mesh.Bounds.Max().x, 0.0f);
    }
    // The fireball is a unit sphere.
    for (const Vector3& p : Mesh(FxMesh::FireballIco).Positions)
        EXPECT_NEAR(Length(p), 1.0f, 1e-5f);
    // Rubble and the flag stand on the ground; the large heap is the larger one.
    for (const FxMesh m : {FxMesh::Rubble0, FxMesh::Rubble1, FxMesh::RallyFlag})
        EXPECT_NEAR(Mesh(m).Bounds.Min().y, 0.0f, 1e-7f);
    EXPECT_GT(Mesh(FxMesh::Rubble0).Bounds.extents.x, Mesh(FxMesh::Rubble1).Bounds.extents.x);
    // The flag carries cloth for the team colour and skin for the base.
    const PieceMeshData flag = Mesh(FxMesh::RallyFlag);
    // At least one vertex of each zone is enough. A flag whose vertices all carried a single code
    // would fail one of these two checks.
    EXPECT_TRUE(std::any_of(flag.Uvs.begin(), flag.Uvs.end(), [](auto uv) { return uv.x == 3.0f; }));
    EXPECT_TRUE(std::any_of(flag.Uvs.begin(), flag.Uvs.end(), [](auto uv) { return uv.x == 0.0f; }));
}

} // namespace
} // namespace Duskvane::Tests
