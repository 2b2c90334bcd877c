/*
 * Takes the effect kit from loading to disposal, against an empty root, the packed content and
 * spoiled copies of it. A test chooses its content by pointing the resource root at a folder,
 * which also empties the render resource cache, and only then calls FxKit::Load. Warnings are
 * given once per run through a static bit mask, so the fixture clears that mask around each test,
 * and a log capture has to be open before the load it watches. The later tests check the parts a
 * kit is made of: baked zones, the unit quad and the materials.
 */
#include "Presentation/Effects/FxKit.h"

#include "Platform/Math/Color.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"
#include "Presentation/Palette.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::Color32;
using Platform::LogLevel;
using Platform::Vector2;
using Platform::Vector3;
using Platform::Vector4;
using Presentation::FxBlend;
using Presentation::FxCatalog;
using Presentation::FxKit;
using Presentation::FxMesh;
using Presentation::FxMeshes;
using Presentation::FxRect;
using Presentation::FxSequence;
using Presentation::FxSequences;
using Presentation::Palette;
using Presentation::PieceMeshLoader;

// The shipped folder itself. Tests load from it or copy it, and make their changes only in the
// copy.
const std::filesystem::path PackedFx = std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources" / "Fx";

// Starts each test on an empty temporary root. A test that needs content either switches to the
// packed root with UseResources or fills its own root with CopyPackedFx and then damages single
// files.
class FxKitTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The mask outlives every kit, so a bit left by an earlier test would swallow a warning
        // that this one expects.
        FxKit::ResetWarnings();
        UseResources(folder.Path());
    }
    void TearDown() override
    {
        FxKit::ResetWarnings();
        // The root is released here while the temporary folder still exists, since the fixture's
        // members are destroyed only after TearDown.
        Platform::Resources::SetDefaultRoot({});
        RenderTest::TearDown();
    }

    static void UseResources(const std::filesystem::path& root)
    {
        Platform::Resources::SetDefaultRoot(root);
        // Both roots use the same resource paths, such as Fx/fx_atlas. Without emptying the cache,
        // a texture loaded from the previous root could be answered for the new one.
        Platform::RenderResources::UnloadAll();
    }
    // The packed Fx/ folder copied into the test's own root, to be spoiled file by file.
    void CopyPackedFx() const { std::filesystem::copy(PackedFx, folder.Path() / "Fx"); }

    // Keeps warnings only, so lines of other levels cannot upset the exact counts below.
    static std::vector<std::string> Warnings(const Platform::Log::Capture& log)
    {
        return log.Texts(LogLevel::Warning);
    }

    TempFolder folder;
};

// --- Loading -------------------------------------------------------------------------------------

TEST_F(FxKitTest, WithNoContentEveryAssetWarnsOnceAndTheKitStaysUsable)
{
    Platform::Log::Capture log;
    std::unique_ptr<FxKit> kit = FxKit::Load();
    ASSERT_NE(kit, nullptr);

    const std::vector<std::string> lines = Warnings(log);
    // One line for the manifest, one for the atlas and one for each of the fifteen meshes. The
    // check is fatal because the lines are indexed next.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0],
              "[Duskvane.Fx] Resources/Fx/fx.json is missing; effects that need the atlas stay off");
    EXPECT_EQ(lines[1], "[Duskvane.Fx] Resources/Fx/fx_atlas.png is missing; textured effects stay off");
    // Mesh warnings come in enum order after the first two lines, so mesh m is at index 2 + m.
    for (int32_t m = 0; m < FxMeshes::Count; ++m)
        EXPECT_EQ(lines[static_cast<size_t>(2 + m)],
                  "[Duskvane.Fx] Resources/Fx/" + std::string(*FxMeshes::FileName(static_cast<FxMesh>(m))) +
                      ".bytes is missing; that effect mesh stays off");
    // Bit 0 stands for the manifest, bit 1 for the atlas and bit 2 + m for mesh m. With everything
    // missing the lowest 17 bits are set, which is 0x1FFFF.
    EXPECT_EQ(FxKit::WarnedMask(), 0x1FFFFu);

    EXPECT_EQ(kit->Catalog().SequenceCount(), 0);
    EXPECT_EQ(kit->Atlas(), nullptr);
    EXPECT_EQ(kit->LoadedMeshCount(), 0);
    EXPECT_FALSE(kit->IsComplete());
    // A sequence the catalog lacks gives an all-zero rectangle, so drawing code gets a defined
    // answer without checking first.
    EXPECT_EQ(kit->RectVector(FxSequence::Fireball, 0), (Vector4{0, 0, 0, 0}));
    // The quad is built in code rather than loaded, so it exists even when no file does.
    ASSERT_NE(kit->Quad(), nullptr);
    EXPECT_EQ(kit->Quad()->Name(), "Duskvane.Fx.Quad");

    // Once per run: a second kit, and a disposed and reloaded one, say nothing more.
    log.Clear();
    // Disposal leaves the warning mask as it is, which is why the second load stays quiet although
    // every file is still missing.
    kit->Dispose();
    std::unique_ptr<FxKit> again = FxKit::Load();
    EXPECT_TRUE(Warnings(log).empty());
}

TEST_F(FxKitTest, ThePackedContentMakesACompleteKit)
{
    // Resource paths begin with Fx/, so the root has to be the parent of the packed folder.
    UseResources(PackedFx.parent_path());
    Platform::Graphics::SetActiveColorSpace(Platform::ColorSpace::Linear);
    Platform::Log::Capture log;
    std::unique_ptr<FxKit> kit = FxKit::Load();
    EXPECT_TRUE(Warnings(log).empty());
    ASSERT_TRUE(kit->IsComplete());
    EXPECT_EQ(kit->LoadedMeshCount(), FxMeshes::Count);
    EXPECT_EQ(kit->Catalog().SequenceCount(), FxSequences::Count);
    EXPECT_TRUE(kit->Catalog().SolidUv.IsValid());

    for (int32_t m = 0; m < FxMeshes::Count; ++m)
    {
        const auto mesh = static_cast<FxMesh>(m);
        Platform::Mesh* loaded = kit->MeshOf(mesh);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Name(), "Duskvane.Fx." + std::string(*FxMeshes::Id(mesh)));
        // The fireball keeps its own texture pair; the rest are baked into four components.
        EXPECT_EQ(loaded->UvDimension(0), mesh == FxMesh::FireballIco ? 2 : 4) << *FxMeshes::Id(mesh);
        // Baking is also what adds the vertex colours, so the fireball, which is not baked, has
        // none.
        EXPECT_EQ(loaded->HasColors(), mesh != FxMesh::FireballIco);
    }
    // 15 is the first value past the last mesh and -1 the one before the first. Both must give
    // null rather than read outside the mesh table.
    EXPECT_EQ(kit->MeshOf(static_cast<FxMesh>(15)), nullptr);
    EXPECT_EQ(kit->MeshOf(static_cast<FxMesh>(-1)), nullptr);

    FxRect rect;
    ASSERT_TRUE(kit->TryGetRect(FxSequence::Fireball, 3, rect));
    // The packing order is U0, V0, U1, V1: the lower corner in x and y, the upper corner in z and
    // w.
    EXPECT_EQ(kit->RectVector(FxSequence::Fireball, 3), (Vector4{rect.U0, rect.V0, rect.U1, rect.V1}));
}

TEST_F(FxKitTest, FrameLookupsOfARunningEffectAllocateNothing)
{
    UseResources(PackedFx.parent_path());
    std::unique_ptr<FxKit> kit = FxKit::Load();
    ASSERT_TRUE(kit->IsComplete());
    float sum = 0.0f;
    // Opened only after the kit is loaded, so that the allocations of loading are not counted.
    Testing::AllocationScope scope;
    for (int32_t i = 0; i < FxSequences::Count; ++i)
    {
        const auto s = static_cast<FxSequence>(i);
        for (const float age : {0.0f, 0.4f, 2.5f})
        {
            const int32_t frame = FxSequences::FrameAt(s, age);
            sum += kit->RectVector(s, frame).x + kit->Catalog().RectAt(s, age).V1;
        }
    }
    // Close runs while the macro's arguments are evaluated, so nothing gtest allocates for its own
    // reporting falls inside the scope.
    EXPECT_EQ(scope.Close(), 0);
    // Reading the sum keeps the compiler from dropping the lookups as unused, and a positive value
    // shows that real rectangles came back.
    EXPECT_GT(sum, 0.0f);
}

TEST_F(FxKitTest, APartlyReadableManifestIsQuietAndAnUnreadableOneWarnsWithTheReason)
{
    CopyPackedFx();
    const std::filesystem::path manifest = folder.Path() / "Fx" / "fx.json";
    // The temporary stream is closed at the end of this statement, before the same file is written
    // again.
    nlohmann::json json = nlohmann::json::parse(std::ifstream(manifest));
    // The parser does not accept this blend, so it drops that one sequence and keeps the others.
    // The kit then counts one sequence fewer and is no longer complete.
    json["atlas"]["sequences"][0]["blend"] = "glow";
    folder.Write("Fx/fx.json", json.dump());
    {
        Platform::Log::Capture log;
        std::unique_ptr<FxKit> kit = FxKit::Load();
        // A dropped sequence must not use up the manifest's warning bit, or the unreadable
        // manifest below would go unreported.
        EXPECT_TRUE(Warnings(log).empty());
        EXPECT_EQ(kit->Catalog().SequenceCount(), FxSequences::Count - 1);
        EXPECT_FALSE(kit->IsComplete());
    }

    // A wrong format rejects the whole manifest and leaves the catalog empty. The atlas and the
    // meshes do not depend on it and still load.
    folder.Write("Fx/fx.json", R"({"format": "duskvane-fx/0"})");
    {
        Platform::Log::Capture log;
        std::unique_ptr<FxKit> kit = FxKit::Load();
        EXPECT_EQ(Warnings(log), std::vector<std::string>{
                                     "[Duskvane.Fx] Resources/Fx/fx.json is unreadable (format is "
                                     "'duskvane-fx/0', expected duskvane-fx/1); effects that need the atlas "
                                     "stay off"});
        EXPECT_EQ(kit->Catalog().SequenceCount(), 0);
        EXPECT_NE(kit->Atlas(), nullptr);
        EXPECT_EQ(kit->LoadedMeshCount(), FxMeshes::Count);
    }

    // A second manifest failure shares the first one's warning.
    std::filesystem::remove(manifest);
    // The manifest is now missing instead of unreadable. Both cases use bit 0, which the load
    // above has already set.
    Platform::Log::Capture log;
    FxKit::Load();
    EXPECT_TRUE(Warnings(log).empty());
}

TEST_F(FxKitTest, ACorruptMeshIsReportedWithTheReadersMessageAndOnlyItStaysOff)
{
    CopyPackedFx();
    // Replaces one mesh in the temporary copy with text that the mesh reader rejects.
    folder.Write("Fx/fx_shell.bytes", "DVMS not really a mesh");
    Platform::Log::Capture log;
    std::unique_ptr<FxKit> kit = FxKit::Load();
    const std::vector<std::string> lines = Warnings(log);
    ASSERT_EQ(lines.size(), 1u);
    // Only the start and the end of the line are fixed, so the detail the reader puts between them
    // can change without breaking this test.
    EXPECT_TRUE(lines[0].starts_with("[Duskvane.Fx] Resources/Fx/fx_shell.bytes is unreadable (Piece mesh "
                                     "'Duskvane.Fx.shell' "))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with("); that effect mesh stays off")) << lines[0];
    EXPECT_EQ(kit->MeshOf(FxMesh::Shell), nullptr);
    EXPECT_EQ(kit->LoadedMeshCount(), FxMeshes::Count - 1);
    // Exactly one bit is set, which shows that the manifest, the atlas and the other meshes loaded
    // without a warning.
    EXPECT_EQ(FxKit::WarnedMask(), 1u << (2 + static_cast<int32_t>(FxMesh::Shell)));
}

TEST_F(FxKitTest, WarningBitsWrapAtThirtyTwo)
{
    Platform::Log::Capture log;
    // The number is reduced modulo 32, since shifting a 32-bit value by 33 is undefined in C++. 33
    // and 1 therefore share bit 1 and "second" is swallowed, while 5 has a bit of its own. A
    // warning numbered 32 or higher would silence one of the low ones in the same way.
    FxKit::WarnOnce(33, "first");
    FxKit::WarnOnce(1, "second");
    FxKit::WarnOnce(5, "third");
    EXPECT_EQ(Warnings(log), (std::vector<std::string>{"[Duskvane.Fx] first", "[Duskvane.Fx] third"}));
    FxKit::ResetWarnings();
    FxKit::WarnOnce(1, "again");
    // The capture still holds the two earlier lines, so the new one is looked for at the end.
    EXPECT_EQ(Warnings(log).back(), "[Duskvane.Fx] again");
}

TEST_F(FxKitTest, DisposalEmptiesTheKitButLeavesTheLoadedAtlas)
{
    UseResources(PackedFx.parent_path());
    std::unique_ptr<FxKit> kit = FxKit::Load();
    ASSERT_TRUE(kit->IsComplete());
    // Kept from before the disposal, because the kit answers null afterwards. The pointer stays
    // usable since the kit does not destroy the texture.
    Platform::Texture2D* atlas = kit->Atlas();
    kit->Dispose();
    EXPECT_EQ(kit->LoadedMeshCount(), 0);
    EXPECT_EQ(kit->Quad(), nullptr);
    EXPECT_EQ(kit->Atlas(), nullptr);
    EXPECT_EQ(kit->Catalog().SequenceCount(), 0);
    EXPECT_EQ(kit->RectVector(FxSequence::Solid, 0), (Vector4{0, 0, 0, 0}));
    EXPECT_FALSE(kit->IsComplete());
    // The atlas belongs to the resource cache, which still answers the same texture.
    EXPECT_EQ(Platform::RenderResources::LoadTexture("Fx/fx_atlas"), atlas);
    // Disposing an already empty kit has to be harmless.
    kit->Dispose();
}

// --- Zones, quad and materials -------------------------------------------------------------------

TEST_F(FxKitTest, BakingTurnsZoneCodesAndShadesIntoColoursAndCoordinates)
{
    // One vertex per case: the stored code and shade, then what baking must make of them. Coord is
    // the rounded code divided by 4, the shade clamped to 0..1, 1 for hot and 0 otherwise, and a
    // constant 1.
    struct Case
    {
        Vector2 Uv;
        Color Colour; // sRGB, before the vertex conversion
        Vector4 Coord;
    };
    const Color dark = FxKit::ZoneDark;
    const Color cloth = FxKit::ZoneCloth;
    // Skin, dark and cloth are multiplied by the clamped shade, while hot ignores it and keeps its
    // full colour at shade 0.25. Code 1 with shade 0.5 gives half the dark colour and x = 1 / 4 =
    // 0.25. Codes other than 1, 2 and 3 take the skin colour, yet x still follows the code, so -7
    // gives -1.75.
    const Case cases[] = {
        {{0.0f, 1.0f}, FxKit::ZoneSkin, {0.0f, 1.0f, 0.0f, 1.0f}},
        {{1.0f, 0.5f}, {dark.r * 0.5f, dark.g * 0.5f, dark.b * 0.5f, 1.0f}, {0.25f, 0.5f, 0.0f, 1.0f}},
        {{2.0f, 0.25f}, FxKit::ZoneHot, {0.5f, 0.25f, 1.0f, 1.0f}},
        {{3.0f, 2.0f}, cloth, {0.75f, 1.0f, 0.0f, 1.0f}},
        // Halves round to even: 2.5 is hot, 3.5 is code 4, which is skin.
        {{2.5f, 0.5f}, FxKit::ZoneHot, {0.5f, 0.5f, 1.0f, 1.0f}},
        {{3.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f}},
        {{1.49f, -1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.25f, 0.0f, 0.0f, 1.0f}},
        {{-7.0f, 0.5f}, {0.5f, 0.5f, 0.5f, 1.0f}, {-1.75f, 0.5f, 0.0f, 1.0f}},
    };
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    for (const Case& c : cases)
    {
        // Baking does not use the positions. They only set the number of vertices.
        positions.push_back({0, 0, 0});
        uvs.push_back(c.Uv);
    }
    for (const bool linear : {false, true})
    {
        Platform::Mesh mesh("zones");
        mesh.SetVertices(positions);
        mesh.SetUVs(0, std::span<const Vector2>(uvs));
        FxKit::BakeZones(&mesh, linear);
        std::vector<Vector4> coords;
        mesh.GetUVs(0, coords);
        ASSERT_EQ(mesh.UvDimension(0), 4);
        ASSERT_EQ(coords.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(testing::Message()
                         << "u " << cases[i].Uv.x << " v " << cases[i].Uv.y << " linear " << linear);
            EXPECT_EQ(coords[i], cases[i].Coord);
            // The expected colour goes through the same Palette::Vertex conversion, so this pins
            // the zone and shade arithmetic and not the conversion itself.
            const Color32 expected = Palette::Vertex(cases[i].Colour, linear, 1.0f);
            EXPECT_EQ(mesh.Colors()[i], expected);
            EXPECT_EQ(mesh.Colors()[i].a, 255);
        }
    }
    // Linear space converts the colour first, so the two bakes differ for mid tones.
    EXPECT_NE(Palette::Vertex(dark, true, 1.0f), Palette::Vertex(dark, false, 1.0f));
}

TEST_F(FxKitTest, VerticesWithoutZonesBakeAsOpenSkinAndNullIsIgnored)
{
    const std::vector<Vector3> positions(3, Vector3{0, 0, 0});
    Platform::Mesh mesh("bare");
    mesh.SetVertices(positions);
    // The mesh has no texture pairs, so each vertex is treated as code 0 with shade 1, and baking
    // has to create the coordinates as well as the colours.
    FxKit::BakeZones(&mesh, false);
    std::vector<Vector4> coords;
    mesh.GetUVs(0, coords);
    ASSERT_EQ(coords.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(coords[i], (Vector4{0.0f, 1.0f, 0.0f, 1.0f}));
        EXPECT_EQ(mesh.Colors()[i], (Color32{255, 255, 255, 255}));
    }
    FxKit::BakeZones(nullptr, true);
}

TEST_F(FxKitTest, TheUnitQuadFacesBackWithCornersAndFixedBounds)
{
    std::unique_ptr<Platform::Mesh> quad = FxKit::BuildQuad();
    EXPECT_EQ(quad->Name(), "Duskvane.Fx.Quad");
    // The corners run anticlockwise from the lower left, and each coordinate is (corner + 1) / 2,
    // so (1, -1) gives (1, 0). The last two components, 0 and 1, are those of a baked vertex that
    // is not hot.
    const std::vector<Vector3> positions{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<Vector4> coords{{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(std::vector<Vector3>(quad->Vertices().begin(), quad->Vertices().end()), positions);
    std::vector<Vector4> uv;
    quad->GetUVs(0, uv);
    EXPECT_EQ(uv, coords);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quad->Normals()[static_cast<size_t>(i)], (Vector3{0, 0, -1}));
        EXPECT_EQ(quad->Colors()[static_cast<size_t>(i)], (Color32{255, 255, 255, 255}));
    }
    std::vector<int32_t> indices;
    quad->GetIndices(indices, 0);
    // The index order must agree with the normals. For 0, 2, 1 the edges (2,2,0) and (2,0,0) have
    // the cross product (0,0,-4), which points along -z, and 0, 3, 2 gives the same.
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(quad->Bounds().center, (Vector3{0, 0, 0}));
    EXPECT_EQ(quad->Bounds().extents, (Vector3{1, 1, 0}));
}

TEST_F(FxKitTest, MaterialsAreNamedInstancedAndGetTheAtlasWhereTheShaderTakesIt)
{
    UseResources(PackedFx.parent_path());
    std::unique_ptr<FxKit> kit = FxKit::Load();
    ASSERT_NE(kit->Atlas(), nullptr);

    const std::pair<std::string_view, const char*> shaders[] = {
        {FxKit::ClipShaderName, "Duskvane.Fx.FxClip"},
        {FxKit::AdditiveShaderName, "Duskvane.Fx.FxAdditive"},
        {FxKit::MultiplyShaderName, "Duskvane.Fx.FxMultiply"},
        {FxKit::FireballShaderName, "Duskvane.Fx.FxFireball"},
    };
    for (const auto& [shader, name] : shaders)
    {
        std::unique_ptr<Platform::Material> m = kit->CreateMaterial(shader);
        ASSERT_NE(m, nullptr) << shader;
        EXPECT_EQ(m->Name(), name);
        EXPECT_TRUE(m->InstancingEnabled());
        // One line serves both kinds of shader: those with the base map property must hold the
        // kit's atlas, the others nothing.
        EXPECT_EQ(m->GetTexture(FxKit::BaseMapId), m->HasProperty(FxKit::BaseMapId) ? kit->Atlas() : nullptr);
    }
    // Without this the loop above would also pass if no shader declared the property and the atlas
    // were never set.
    EXPECT_TRUE(kit->CreateMaterial(FxKit::ClipShaderName)->HasProperty(FxKit::BaseMapId));

    // A shader without a folder keeps its whole name; one without "_BaseMap" gets no atlas.
    Platform::ShaderDescription plain;
    plain.Name = "FxPlain";
    Platform::ShaderLibrary::Register(Platform::Shader::Create(plain));
    std::unique_ptr<Platform::Material> m = kit->CreateMaterial("FxPlain");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), "Duskvane.Fx.FxPlain");
    EXPECT_EQ(m->GetTexture(FxKit::BaseMapId), nullptr);

    // Missing or unsupported shaders give no material.
    EXPECT_EQ(kit->CreateMaterial("Duskvane/NoSuchShader"), nullptr);
    // The loop above has already made a material from this shader, so the null now can only come
    // from the support flag.
    Platform::Graphics::Headless().SetShaderSupported(FxKit::AdditiveShaderName, false);
    EXPECT_EQ(kit->CreateMaterial(FxKit::AdditiveShaderName), nullptr);
}

TEST_F(FxKitTest, WithoutAnAtlasMaterialsAreMadeWithoutIt)
{
    CopyPackedFx();
    std::filesystem::remove(folder.Path() / "Fx" / "fx_atlas.png");
    std::unique_ptr<FxKit> kit = FxKit::Load();
    std::unique_ptr<Platform::Material> m = kit->CreateMaterial(FxKit::ClipShaderName);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetTexture(FxKit::BaseMapId), nullptr);
    // Only the atlas bit is set: the manifest and the meshes in the copy are intact, and making a
    // material without an atlas adds no warning.
    EXPECT_EQ(FxKit::WarnedMask(), 1u << 1);
}

} // namespace
} // namespace Duskvane::Tests
