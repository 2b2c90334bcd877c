/*
 * Runs piece composition against small mesh, albedo and catalogue files written for the purpose,
 * and then against the packed set of the repository. The first fixture writes its files before it
 * loads the catalogue, and its tests pass the looks, dimensions and owned meshes into PieceSet,
 * which fills them in. Material properties, mesh names and captured log lines then show which path
 * was taken: split, whole, or the fallback to the procedural miniature. Rendered lengths carry the
 * scale while the dimensions stay in unscaled millimetres, so many expectations come in such
 * pairs. The second fixture points the resource root at the repository, so its expectations depend
 * on the packed data.
 */
#include "Presentation/Pieces/PieceTestSupport.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Presentation/EntityVisualPool.h"
#include "Presentation/MeshBuilder.h"
#include "Presentation/MiniatureFactory.h"
#include "Presentation/Pieces/PieceDims.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Presentation/Pieces/TurretRig.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/RenderSetup.h"

#include <array>
#include <filesystem>

namespace Duskvane::Presentation
{
namespace
{

using Platform::LogLevel;

// Differs from 1 so that a forgotten or doubled scaling shows: a hull edge at 0.012 must arrive at
// 0.024, while a height in the dimensions must stay as it was.
constexpr float Scale = 2.0f;

// Each row sets up one situation: the bulwark is split into hull and turret, the skimmer names a
// far mesh outside the set, the howler brings its own measurements, and the battery is a prop. The
// doubled backslash is a JSON escape, so the turret's far mesh is named with one backslash and its
// extension, and still has to be found.
constexpr const char* Catalogue = R"({
  "format": "duskvane-pieces/2",
  "pieces": [
    {"id": "bulwark", "kind": "unit", "tread": true, "maps": {"ao": true},
     "parts": [{"name": "hull", "parent": ""},
               {"name": "turret", "parent": "hull", "pivot": [0.001, 0.008, 0], "faces": "-Z",
                "lod1Mesh": "Pieces\\bulwark.turret.far.bytes"}],
     "anchors": [{"name": "muzzle", "part": "turret", "position": [0.01, 0.001, 0], "piecePosition": [0.011, 0.009, 0]},
                 {"name": "roofFire", "part": "hull", "piecePosition": [0, 0.007, 0]}],
     "lod1": {"enabled": true}},
    {"id": "lancer", "kind": "unit"},
    {"id": "extractor", "kind": "structure", "lod1": {"enabled": true}},
    {"id": "skimmer", "kind": "unit", "lod1": {"enabled": true, "mesh": "../../secret"}},
    {"id": "howler", "kind": "unit", "centerHeightMm": 6, "sizeMm": [30, 10, 14]},
    {"id": "battery", "kind": "prop"}
  ]})";

class PieceCompositionTest : public Tests::PieceResourcesTest
{
protected:
    void SetUp() override
    {
        PieceResourcesTest::SetUp();
        Write("Pieces/pieces2.json", Catalogue);
        // The whole body is 11 mm high and the hull below only 8 mm, so the measured top tells
        // which of the two was composed: 12.2 mm or 9.2 mm with the 1.2 mm base.
        Write("Pieces/bulwark.bytes", Tests::DvmsBox(-0.012f, 0, -0.008f, 0.012f, 0.011f, 0.008f));
        Write("Pieces/bulwark.hull.bytes", Tests::DvmsBox(-0.012f, 0, -0.008f, 0.012f, 0.008f, 0.008f));
        Write("Pieces/bulwark.turret.bytes", Tests::DvmsBox(-0.004f, 0, -0.003f, 0.01f, 0.003f, 0.003f));
        Write("Pieces/bulwark.hull.lod1.bytes", Tests::DvmsBox(-0.012f, 0, -0.008f, 0.012f, 0.008f, 0.008f));
        // Stored under the name given by the catalogue's lod1Mesh, unlike the hull's far mesh
        // above, which the row does not name.
        Write("Pieces/bulwark.turret.far.bytes", Tests::DvmsBox(-0.004f, 0, -0.003f, 0.01f, 0.003f, 0.003f));
        WriteAlbedo("bulwark_albedo");
        // Only the bulwark gets a rust albedo; the skimmer goes without, so that its opponent side
        // has to share the player's texture.
        WriteAlbedo("bulwark_albedo_rust");
        Write("Pieces/skimmer.bytes", Tests::DvmsBox(-0.011f, 0.001f, -0.005f, 0.012f, 0.004f, 0.005f));
        WriteAlbedo("skimmer_albedo");
        // No albedo is written for this mesh, which makes the lancer the case of a readable body
        // that still cannot be applied.
        Write("Pieces/lancer.bytes", Tests::DvmsBox(-0.01f, 0, -0.007f, 0.01f, 0.01f, 0.007f));
        // At 22 bytes the text is longer than the 16-byte header, so the length check passes and
        // the wrong magic is what gets reported.
        Write("Pieces/core.bytes", "DVMX not a mesh at all");
        Write("Pieces/extractor.bytes", Tests::DvmsBox(-0.01f, 0, -0.01f, 0.01f, 0.03f, 0.01f));
        // The right magic but only 4 bytes: the far mesh fails on its length while the extractor's
        // body stays usable.
        Write("Pieces/extractor.lod1.bytes", "DVMS");
        WriteAlbedo("extractor_albedo");
        Write("Pieces/howler.bytes", Tests::DvmsBox(-0.015f, 0, -0.007f, 0.015f, 0.01f, 0.007f));
        WriteAlbedo("howler_albedo");
        Write("Pieces/battery.bytes", Tests::DvmsBox(-0.01f, 0, -0.01f, 0.01f, 0.01f, 0.01f));
        WriteAlbedo("battery_albedo");
        // Has to follow the writes, since it reads the catalogue file written above. A failed
        // ASSERT in SetUp keeps the test body from running, so the tests may dereference both
        // pointers.
        catalogue = PieceParts::LoadCatalogue();
        ASSERT_NE(catalogue, nullptr);
        materials = std::make_unique<PresentationMaterials>(nullptr, nullptr);
        ASSERT_TRUE(materials->SupportsPieces());
    }

    MiniatureLook& LookOf(EntityType type, Side side)
    {
        return looks[static_cast<std::size_t>(EntityVisualPool::MeshIndex(type, side))];
    }

    static float Float(const Platform::Material* material, std::string_view name)
    {
        return material->GetFloat(Platform::ShaderProperty::ToId(name));
    }

    // Two sides for each of 13 types give the 26 slots; the type value 13 is therefore the first
    // one without a slot.
    std::array<MiniatureLook, 26> looks{};
    MiniatureFactory factory{Scale, 400, false, true, true};
    PieceDims dims;
    // Receives the meshes that apply and create calls keep. It grows from call to call within a
    // test, so back() is the mesh added last.
    PieceSet::OwnedMeshes owned;
    std::unique_ptr<PieceParts::Catalogue> catalogue;
    std::unique_ptr<PresentationMaterials> materials;
};

// Follows a split piece through everything that composition fills in: near and far meshes, the
// three material sets, the shared turret rig, and the measurements.
TEST_F(PieceCompositionTest, SplitPieceComposesBothSidesWithTurretFarMeshesAndMeasurements)
{
    // Opened before the call so that it sees each warning raised while composing; an empty list
    // means that neither a part nor a far mesh was skipped.
    Platform::Log::Capture capture;
    ASSERT_TRUE(PieceSet::TryApplyType(EntityType::Bulwark, looks, factory, Scale, materials.get(), owned, dims, true,
                                       catalogue.get()));
    EXPECT_TRUE(capture.Texts(LogLevel::Warning).empty());

    const MiniatureLook& player = LookOf(EntityType::Bulwark, Side::Player);
    const MiniatureLook& opponent = LookOf(EntityType::Bulwark, Side::Opponent);
    ASSERT_NE(player.Mesh, nullptr);
    EXPECT_EQ(player.Mesh->Name(), "Duskvane.Piece.bulwark.player");
    EXPECT_EQ(opponent.Mesh->Name(), "Duskvane.Piece.bulwark.opponent");
    EXPECT_EQ(player.Mesh->SubMeshCount(), 2); // the hull and the vertex-coloured base
    // 36 indices are the 12 triangles of a single box. With the turret merged into the hull there
    // would be 72.
    EXPECT_EQ(player.Mesh->IndexCount(0), 36);
    // The hull is scaled and stands on the 1.2 mm base.
    EXPECT_NEAR(player.Mesh->Bounds().Max().x, 0.012f * Scale, 1e-6f);
    // The box starts at y = 0, so its first vertex shows the lift alone: 1.2 mm times 0.001 times
    // 2 gives 0.0024.
    EXPECT_NEAR(player.Mesh->Vertices()[0].y, 1.2f * 0.001f * Scale, 1e-6f);
    ASSERT_NE(player.Lod1, nullptr);
    EXPECT_EQ(player.Lod1->Name(), "Duskvane.Piece.bulwark.player.LOD1");
    EXPECT_TRUE(player.Tread);

    // Materials run parallel to the submeshes: slot 0 is the piece's own material and slot 1 the
    // shared miniature material for the base. The flash and burnt sets keep the same order.
    ASSERT_EQ(player.Normal.size(), 2u);
    EXPECT_EQ(player.Normal[0]->Name(), "Duskvane.Piece.bulwark.player");
    EXPECT_EQ(player.Normal[1], materials->Miniature());
    EXPECT_EQ(player.Flash[0]->Name(), "Duskvane.Piece.bulwark.player.flash");
    EXPECT_EQ(player.Flash[1], materials->MiniatureFlash());
    ASSERT_EQ(player.Burnt.size(), 2u);
    EXPECT_EQ(player.Burnt[0]->Name(), "Duskvane.Piece.bulwark.player.burnt");
    EXPECT_EQ(player.Burnt[1], materials->MiniatureBurnt());
    EXPECT_NE(player.Normal[0]->GetTexture(RenderSetup::BaseMapId),
              opponent.Normal[0]->GetTexture(RenderSetup::BaseMapId)); // the opponent's rust albedo
    // The features have to be present on the flash and burnt variants as well, or the piece would
    // change its shape and shading when it switches material.
    for (const Platform::Material* material : {player.Normal[0], player.Flash[0], player.Burnt[0], opponent.Normal[0]})
    {
        EXPECT_FLOAT_EQ(Float(material, "_Cull"), 0.0f) << material->Name(); // the interior cut shows insides
        EXPECT_FLOAT_EQ(Float(material, "_InteriorCut"), 1.0f);
        EXPECT_GT(Float(material, "_InteriorBand"), 0.0f);
        EXPECT_FLOAT_EQ(Float(material, "_AoOn"), 1.0f);
        EXPECT_FLOAT_EQ(Float(material, "_TreadStripe"), 1.0f);
        EXPECT_FLOAT_EQ(Float(material, "_TreadScale"), Scale);
    }

    ASSERT_NE(player.Rig, nullptr);
    EXPECT_EQ(player.Rig, opponent.Rig); // one rig for both sides
    EXPECT_EQ(player.Rig->Part->Name(), "Duskvane.PiecePart.bulwark.turret");
    ASSERT_NE(player.Rig->PartLod1, nullptr);
    EXPECT_EQ(player.Rig->PartLod1->Name(), "Duskvane.PiecePart.bulwark.turret.LOD1");
    // The rig keeps unscaled model units: the catalogue pivot 0.008 plus the base's 0.0012 gives
    // 0.0092, with no factor of 2.
    EXPECT_NEAR(player.Rig->PivotModel.y, 0.008f + 0.0012f, 1e-7f);
    EXPECT_TRUE(player.Rig->HasMuzzle);
    // Taken from the anchor's part-relative position, 0.01, and not from its piecePosition, 0.011.
    EXPECT_FLOAT_EQ(player.Rig->MuzzleModel.x, 0.01f);
    EXPECT_FLOAT_EQ(player.Rig->RestYawDeg, 90.0f);
    EXPECT_FALSE(player.Rig->Structure);

    EXPECT_TRUE(dims.HasTurret[1]);
    // The same pivot in millimetres: 8 from the catalogue plus 1.2 for the base. Index 1 is the
    // bulwark's type value.
    EXPECT_NEAR(dims.TurretPivotMm[1].y, 9.2f, 1e-4f);
    EXPECT_NEAR(dims.TurretMuzzleMm[1].x, 10.0f, 1e-4f);
    EXPECT_NEAR(dims.Top(EntityType::Bulwark), 8.0f + 1.2f, 1e-4f); // the hull's top from its bounds
    Platform::Vector3 anchor;
    bool onTurret = false;
    ASSERT_TRUE(dims.TryGetAnchorMm(EntityType::Bulwark, "muzzle", 0, anchor, onTurret));
    EXPECT_TRUE(onTurret);
    // Here the piecePosition counts: its y of 0.009 becomes 9 mm, and the base adds 1.2 to make
    // 10.2. The part-relative y of 0.001 would have given a far lower point.
    EXPECT_NEAR(anchor.y, 9.0f + 1.2f, 1e-4f);
    ASSERT_TRUE(dims.TryGetAnchorMm(EntityType::Bulwark, "roofFire", 0, anchor, onTurret));
    EXPECT_FALSE(onTurret);

    // Every kept mesh is the caller's: composed meshes, far meshes and the turret part.
    EXPECT_EQ(owned.size(), 6u);
}

// With the switch off, the same files and the same catalogue row have to give a plain piece, so
// split parts and far meshes on disk must not be picked up just because they exist.
TEST_F(PieceCompositionTest, WithoutTheV3LookPiecesAreWholeWithoutFarMeshesOrFeatures)
{
    MiniatureFactory noBases{Scale, 400, false, false, false};
    ASSERT_TRUE(PieceSet::TryApplyType(EntityType::Bulwark, looks, noBases, Scale, materials.get(), owned, dims, false,
                                       catalogue.get()));
    const MiniatureLook& player = LookOf(EntityType::Bulwark, Side::Player);
    EXPECT_EQ(player.Rig, nullptr);
    EXPECT_EQ(player.Lod1, nullptr);
    EXPECT_FALSE(player.Tread);
    EXPECT_TRUE(player.Burnt.empty());
    EXPECT_EQ(player.Mesh->SubMeshCount(), 1); // no base without vehicle bases
    ASSERT_EQ(player.Normal.size(), 1u);
    // Cull returns from 0 to 2 together with the interior cut being off: both faces are needed
    // only while the inside can be seen.
    EXPECT_FLOAT_EQ(Float(player.Normal[0], "_Cull"), 2.0f);
    EXPECT_FLOAT_EQ(Float(player.Normal[0], "_InteriorCut"), 0.0f);
    EXPECT_FLOAT_EQ(Float(player.Normal[0], "_AoOn"), 0.0f);
    EXPECT_FLOAT_EQ(Float(player.Normal[0], "_TreadStripe"), 0.0f);
    // The tread scale is set even though the stripe is off, so this value alone does not show
    // whether the feature is active.
    EXPECT_FLOAT_EQ(Float(player.Normal[0], "_TreadScale"), Scale);
    EXPECT_FALSE(dims.HasTurret[1]);

    // Uses the fixture's factory, which does build bases, because the hover floor checked below is
    // measured from the top of the base.
    ASSERT_TRUE(PieceSet::TryApplyType(EntityType::Skimmer, looks, factory, Scale, materials.get(), owned, dims, false,
                                       catalogue.get()));
    const MiniatureLook& skimmer = LookOf(EntityType::Skimmer, Side::Player);
    const MiniatureLook& skimmerOpponent = LookOf(EntityType::Skimmer, Side::Opponent);
    // Hover height scales with the piece: 0.0006 times 2 gives 0.0012. The floor is 1.4 mm, the
    // base plus 0.2 mm, and becomes 0.0028.
    EXPECT_NEAR(Float(skimmer.Normal[0], "_Hover"), Scale * 0.0006f, 1e-7f);
    EXPECT_NEAR(Float(skimmer.Flash[0], "_HoverFloor"), (1.2f + 0.2f) * 0.001f * Scale, 1e-7f);
    // The bulwark's look from the first call is still in the array; applying another type must not
    // touch it, and a tracked piece does not hover.
    EXPECT_FLOAT_EQ(Float(LookOf(EntityType::Bulwark, Side::Player).Normal[0], "_Hover"), 0.0f);
    // Without its own rust albedo the opponent wears the player's, under its own material.
    EXPECT_EQ(skimmerOpponent.Normal[0]->Name(), "Duskvane.Piece.skimmer.opponent");
    EXPECT_EQ(skimmerOpponent.Normal[0]->GetTexture(RenderSetup::BaseMapId),
              skimmer.Normal[0]->GetTexture(RenderSetup::BaseMapId));
}

// One bad asset must cost only its own piece or its own far mesh: the remaining types still
// compose, and a look that could not be built stays unbuilt so that the procedural miniature is
// kept.
TEST_F(PieceCompositionTest, MissingAndCorruptAssetsFallBackWithOneWarningEach)
{
    Platform::Log::Capture capture;
    // The howler has a mesh, an albedo and a unit row, yet it is not part of this count; it is
    // applied through TryApplyType in a later test.
    const int32_t applied = PieceSet::ApplyTo(looks, factory, Scale, materials.get(), owned, dims, true, catalogue.get());
    // Bulwark, skimmer and extractor compose; lancer lacks its albedo, core is corrupt, foundry missing.
    EXPECT_EQ(applied, 3);
    EXPECT_FALSE(LookOf(EntityType::Lancer, Side::Player).IsBuilt());
    EXPECT_FALSE(LookOf(EntityType::Core, Side::Player).IsBuilt());
    // A body that is simply absent is no fault: the foundry stays unbuilt and adds no line to the
    // warnings compared below.
    EXPECT_FALSE(LookOf(EntityType::Foundry, Side::Player).IsBuilt());
    ASSERT_TRUE(LookOf(EntityType::Extractor, Side::Player).IsBuilt());
    // A bad far mesh does not take the piece down with it; the extractor is built and merely lacks
    // its LOD1.
    EXPECT_EQ(LookOf(EntityType::Extractor, Side::Player).Lod1, nullptr);
    EXPECT_EQ(LookOf(EntityType::Skimmer, Side::Player).Lod1, nullptr); // its far mesh path leads out: refused
    const std::vector<std::string> warnings = capture.Texts(LogLevel::Warning);
    const std::vector<std::string> expected{
        "[Duskvane.Pieces] lancer: albedo missing; keeping the procedural miniature",
        "[Duskvane.Pieces] core: unreadable mesh (Piece mesh 'Duskvane.PieceBody.core' has no DVMS magic.); keeping the "
        "procedural miniature",
        "[Duskvane.Pieces] extractor.lod1: unreadable LOD1 (Piece mesh 'Duskvane.Piece.extractor.lod1' is 4 bytes, shorter "
        "than its header.); keeping LOD0",
    };
    // Comparing the whole vector pins the order and the number of warnings as well as their text,
    // so a second warning for the same asset, for instance once per side, would fail here.
    EXPECT_EQ(warnings, expected);
}

TEST_F(PieceCompositionTest, FarMeshNamesFromTheCatalogueStayInsideThePackedSet)
{
    // A valid mesh just outside the resource root: a catalogue path must not reach it.
    const std::filesystem::path outside = folder.Path().parent_path() / (folder.Path().filename().string() + "-secret.bytes");
    // The temporary stream closes at the end of this statement, so the mesh is completely on disk
    // before the first load is tried. Because the file is valid, a null result below comes from
    // the refused path and not from bad data.
    std::ofstream(outside, std::ios::binary) << Tests::DvmsBox(0, 0, 0, 1, 1, 1);
    PieceParts::Entry entry;
    entry.id = "skimmer";
    // From the Pieces folder, two steps up lead past the resource root into the folder that holds
    // the file just written.
    entry.lod1 = PieceParts::Lod1{true, "../../" + folder.Path().filename().string() + "-secret"};
    Platform::Log::Capture capture;
    EXPECT_EQ(PieceParts::LoadLod1(&entry), nullptr);
    // An absolute path needs its own check, since it leaves the root without containing any parent
    // step.
    entry.lod1->mesh = outside.string();
    EXPECT_EQ(PieceParts::LoadLod1(&entry), nullptr);
    // Refusing a path is silent, which is why the skimmer adds no warning to the list in the test
    // above.
    EXPECT_TRUE(capture.Lines().empty());
    // The file lies beside the fixture's folder and not in it, so the test has to remove it
    // itself.
    std::filesystem::remove(outside);
}

// A split piece with one unreadable part must not appear as a hull without its turret; composition
// goes back to the whole body, and the measurements have to follow it.
TEST_F(PieceCompositionTest, CorruptTurretPartDrawsThePieceWhole)
{
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    // The 8 bytes also carry version 2, but the length is checked first and is what the warning
    // names.
    Write("Pieces/bulwark.turret.bytes", std::string("DVMS\x02\x00\x00\x00", 8));
    Platform::Log::Capture capture;
    ASSERT_TRUE(PieceSet::TryApplyType(EntityType::Bulwark, looks, factory, Scale, materials.get(), owned, dims, true,
                                       catalogue.get()));
    EXPECT_EQ(LookOf(EntityType::Bulwark, Side::Player).Rig, nullptr);
    // The dimensions must not claim a turret when the look has no rig, since both describe the
    // same piece.
    EXPECT_FALSE(dims.HasTurret[1]);
    EXPECT_NEAR(dims.Top(EntityType::Bulwark), 11.0f + 1.2f, 1e-4f); // the whole body's top
    const std::vector<std::string> warnings = capture.Texts(LogLevel::Warning);
    // An ASSERT because the next line reads element 0, which does not exist in an empty list.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "[Duskvane.Pieces] bulwark.turret: unreadable part (Piece mesh "
                           "'Duskvane.Piece.bulwark.turret' is 8 bytes, shorter than its header.); drawing the piece whole");
}

// The howler and the battery both have a mesh and an albedo on disk, so only the catalogue decides
// here: without a catalogue the howler is refused, and a row of kind prop does not make an entity.
TEST_F(PieceCompositionTest, RegistryPiecesNeedACatalogueRowOfAnEntityKind)
{
    EXPECT_FALSE(PieceSet::TryApplyType(EntityType::Howler, looks, factory, Scale, materials.get(), owned, dims, false,
                                        nullptr));
    EXPECT_FALSE(PieceSet::TryApplyType(EntityType::Battery, looks, factory, Scale, materials.get(), owned, dims, false,
                                        catalogue.get()));
    ASSERT_TRUE(PieceSet::TryApplyType(EntityType::Howler, looks, factory, Scale, materials.get(), owned, dims, false,
                                       catalogue.get()));
    EXPECT_EQ(LookOf(EntityType::Howler, Side::Opponent).Mesh->Name(), "Duskvane.Piece.howler.opponent");
    // The measurements come from the catalogue row.
    EXPECT_FLOAT_EQ(dims.Center(EntityType::Howler), 6.0f + 1.2f);
    // The width comes from the third value of sizeMm, 14, giving 5.95. The centre above is the
    // row's 6 mm raised by the base to 7.2.
    EXPECT_FLOAT_EQ(dims.HalfWidth(EntityType::Howler), 14.0f * 0.425f);
    // Type 13 would need slots 26 and 27 of a 26-slot array, so it has to be refused before any
    // look is written.
    EXPECT_FALSE(PieceSet::TryApplyType(static_cast<EntityType>(13), looks, factory, Scale, materials.get(), owned,
                                        dims, false, catalogue.get()));
    // Without materials nothing is applied and the count is 0; the catalogue files are all still
    // in place.
    EXPECT_EQ(PieceSet::ApplyTo(looks, factory, Scale, nullptr, owned, dims), 0);
}

// Calls Compose directly with a mesh that has positions and one triangle but no normals, texture
// coordinates or colours, to pin the defaults and the index format on either side of the limit.
TEST_F(PieceCompositionTest, ComposeFillsMissingChannelsAndWidensIndicesAbove65000)
{
    Platform::Mesh bare("bare");
    // One vertex above 65000 is enough to need the wide format, although the single triangle uses
    // only the first three.
    std::vector<Platform::Vector3> points(65001, Platform::Vector3{0.0f, 1.0f, 0.0f});
    points[1] = {1.0f, 0.0f, 0.0f};
    points[2] = {0.0f, 0.0f, 1.0f};
    bare.SetVertices(points);
    const std::array<int32_t, 3> triangle{0, 1, 2};
    bare.SetTriangles(triangle, 0);
    auto wide = PieceSet::Compose(bare, nullptr, 2.0f, 0.5f, "wide");
    EXPECT_EQ(wide->IndexFormat(), Platform::IndexFormat::Bits32);
    EXPECT_EQ(wide->SubMeshCount(), 1);
    EXPECT_EQ(wide->Normals()[5], Platform::Vector3::Up());
    // The lift is added after scaling: 1 times 2 plus 0.5 gives 2.5. The other order would give 3.
    EXPECT_FLOAT_EQ(wide->Vertices()[0].y, 2.5f);
    std::vector<Platform::Vector2> uvs;
    wide->GetUVs(0, uvs);
    EXPECT_EQ(uvs[7], (Platform::Vector2{0.0f, 0.0f}));
    EXPECT_EQ(wide->Colors()[3], (Platform::Color32{255, 255, 255, 255}));

    // The piece alone now stays under the limit, but the base's vertices count too, so the
    // expected format is worked out from the sum.
    points.resize(64999);
    bare.SetVertices(points);
    MiniatureFactory small{1.0f, 400, false, true, false};
    const MeshBuilder& base = small.BuildUnitBase(Side::Player);
    auto narrow = PieceSet::Compose(bare, &base, 1.0f, 0.0f, "narrow");
    EXPECT_EQ(narrow->VertexCount(), 64999 + base.VertexCount());
    EXPECT_EQ(narrow->IndexFormat(), narrow->VertexCount() > 65000 ? Platform::IndexFormat::Bits32
                                                                    : Platform::IndexFormat::Bits16);
    EXPECT_EQ(narrow->SubMeshCount(), 2);
    std::vector<int32_t> supportIndices;
    narrow->GetIndices(supportIndices, 1);
    // The base's vertices are appended behind the piece's 64999, so each of its indices has to
    // move up by that number or the base would be drawn from piece vertices.
    EXPECT_EQ(supportIndices.front(), base.Indices()[0] + 64999);
}

// Objective pieces and props need both a mesh and an albedo. The relay is given only a mesh and is
// refused by all three calls, while the derrick passes although this catalogue has no row for it.
TEST_F(PieceCompositionTest, PropsAndObjectivePieces)
{
    Write("Pieces/derrick.bytes", Tests::DvmsBox(-0.01f, 0, -0.02f, 0.01f, 0.04f, 0.02f));
    WriteAlbedo("derrick_albedo");
    Write("Pieces/relay.bytes", Tests::DvmsBox(-0.01f, 0, -0.01f, 0.01f, 0.03f, 0.01f));
    EXPECT_FALSE(PieceSet::HasProp("relay")); // no albedo
    EXPECT_TRUE(PieceSet::HasProp("derrick"));
    EXPECT_EQ(PieceSet::CreateObjectivePiece("relay", Scale, materials.get(), owned, nullptr, false), nullptr);

    auto derrick = PieceSet::CreateObjectivePiece("derrick", Scale, materials.get(), owned, catalogue.get(), false);
    ASSERT_NE(derrick, nullptr);
    EXPECT_EQ(derrick->Mesh->Name(), "Duskvane.Piece.derrick");
    // The footprint uses the z half-extent of 0.02, the larger of the two sides, and is scaled to
    // 0.04.
    EXPECT_FLOAT_EQ(derrick->FootprintHalf, 0.02f * Scale); // board metres
    EXPECT_NEAR(derrick->TopMm, 40.0f, 1e-4f);             // unscaled model millimetres
    // The array is indexed by holder, and slot 2 belongs to the opponent.
    EXPECT_EQ(derrick->Materials[2]->Name(), "Duskvane.Piece.prop.derrick.opponent");
    EXPECT_FLOAT_EQ(Float(derrick->Materials[0], "_Cull"), 2.0f);
    EXPECT_EQ(derrick->Materials[0]->GetColor(RenderSetup::BaseColorId).r, 0.74f);
    // Changes the materials that already exist, so the look can be switched after the piece was
    // created.
    PieceSet::SetObjectiveLook(derrick.get(), true);
    EXPECT_FLOAT_EQ(Float(derrick->Materials[1], "_InteriorCut"), 1.0f);
    EXPECT_EQ(ObjectivePiece::HolderOf(false, Side::Player), ObjectivePiece::Neutral);
    EXPECT_EQ(ObjectivePiece::HolderOf(true, Side::Opponent), ObjectivePiece::OpponentHolder);

    Platform::Scene scene;
    Platform::SceneNode* root = scene.CreateNode("Relief");
    Platform::SceneNode* prop = PieceSet::CreateProp("derrick", root, Scale, materials.get(), owned);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->Name(), "Prop.derrick");
    EXPECT_EQ(owned.back()->Name(), "Duskvane.Prop.derrick");
    // The scale is baked into the mesh itself: the box's 0.04 top becomes 0.08 in its bounds.
    EXPECT_NEAR(owned.back()->Bounds().Max().y, 0.04f * Scale, 1e-6f);
    EXPECT_EQ(PieceSet::CreateProp("relay", root, Scale, materials.get(), owned), nullptr);
}

// Builds a rig without going through composition. The hull and turret meshes come back in the last
// two arguments, and the rig refers to that same turret mesh, so the checks on the rig come before
// the next call replaces them.
TEST_F(PieceCompositionTest, StandaloneRigStraightFromASplitEntry)
{
    Platform::Scene scene;
    Platform::SceneNode* parent = scene.CreateNode("Showcase");
    std::unique_ptr<Platform::Mesh> hull;
    std::unique_ptr<Platform::Mesh> turret;
    auto rig = PieceParts::BuildTurretRig(*PieceParts::Find(catalogue.get(), "bulwark"), parent, {}, Scale, hull, turret);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(hull->Name(), "Duskvane.Piece.bulwark.hull");
    EXPECT_EQ(rig->PartMesh(), turret.get());
    EXPECT_EQ(rig->Root()->Name(), "Duskvane.Piece.bulwark");
    // No base is involved here, so the pivot is just 0.008 times 2, without the 1.2 mm that a
    // composed piece adds.
    EXPECT_NEAR(rig->Pivot()->Position().y, 0.008f * Scale, 1e-6f);
    // Not split, or a part missing: no rig and nothing handed out.
    EXPECT_EQ(PieceParts::BuildTurretRig(*PieceParts::Find(catalogue.get(), "lancer"), parent, {}, Scale, hull, turret),
              nullptr);
    // The hull still held the mesh of the successful call; a failed call has to clear it and not
    // leave the old one behind.
    EXPECT_EQ(hull, nullptr);
    // The hull can still be loaded after this, so the checks below show that a half-finished
    // result is not handed out.
    std::filesystem::remove(folder.Path() / "Pieces/bulwark.turret.bytes");
    EXPECT_EQ(PieceParts::BuildTurretRig(*PieceParts::Find(catalogue.get(), "bulwark"), parent, {}, Scale, hull, turret),
              nullptr);
    EXPECT_EQ(hull, nullptr);
    EXPECT_EQ(turret, nullptr);
}

// Covers the life of the kept records: the first look-up reads the file, later ones reuse the
// records, and only ForgetManifest makes the next look-up go back to the disk.
TEST_F(PieceCompositionTest, TheOlderManifestIsReadOnceAndKept)
{
    // The null element has to be skipped without losing the rows behind it, and the repeated
    // lancer shows which of two equal ids wins.
    Write("Pieces/pieces.json", R"({"pieces": [null, {"id": "relay", "bounds": {"max": [0.01, 0.04]}},
                                                {"id": "lancer", "centerHeightMm": 7}, {"id": "lancer"}]})");
    const PieceSet::Entry* lancer = PieceSet::FindEntry("lancer");
    ASSERT_NE(lancer, nullptr);
    EXPECT_FLOAT_EQ(lancer->centerHeightMm, 7.0f); // the first of two
    // The skimmer has a row in the newer catalogue, but the two sources are not mixed.
    EXPECT_EQ(PieceSet::FindEntry("skimmer"), nullptr);
    // Later look-ups scan the kept records: the text is not read again.
    std::filesystem::remove(folder.Path() / "Pieces/pieces.json");
    // Comparing the pointers shows that it is the same record, not an equal one parsed again.
    EXPECT_EQ(PieceSet::FindEntry("lancer"), lancer);
    PieceSet::ApplyRelayDims(dims);
    // The relay's top of 0.04 is 40 mm, and the dish sits at 0.8 of that, 32 mm.
    EXPECT_NEAR(dims.RelayDishMm, 32.0f, 1e-4f);
    PieceSet::ForgetManifest();
    EXPECT_EQ(PieceSet::FindEntry("lancer"), nullptr);
    PieceDims fresh;
    PieceSet::ApplyRelayDims(fresh);
    // With the file gone there is no relay record, and the dimensions stay at 50.
    EXPECT_FLOAT_EQ(fresh.RelayDishMm, 50.0f);
}

// The packed catalogue of the repository, read by the program's own loaders.
class PackedPiecesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the new root is set, so that records kept from another root are not taken
        // for the repository's.
        Tests::PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(Tests::RepositoryResourceRoot());
        Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(Tests::RepositoryResourceRoot()));
    }
    void TearDown() override
    {
        Tests::PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }
};

// Loads every file of each listed piece directly first, so that a failure names the id and part,
// and only then composes them together. Changes to the packed art can fail this test without any
// change to the code.
TEST_F(PackedPiecesTest, EveryPieceOfTheSmallerRuleSetLoadsAndComposes)
{
    auto catalogue = PieceParts::LoadCatalogue();
    ASSERT_NE(catalogue, nullptr);
    for (const std::string_view id : PieceSet::Ids)
    {
        // The id table has empty entries, which stand for no packed piece and have no files to
        // load.
        if (id.empty())
        {
            continue;
        }
        const PieceParts::Entry* row = PieceParts::Find(catalogue.get(), id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_NE(PieceMeshLoader::LoadFromResources(id), nullptr) << id;
        EXPECT_NE(PieceParts::LoadLod1(row), nullptr) << id;
        EXPECT_NE(PieceSet::LoadColorTexture(std::string(id) + "_albedo"), nullptr) << id;
        EXPECT_NE(PieceSet::FindEntry(id), nullptr) << id;
        for (const auto& part : row->parts)
        {
            EXPECT_NE(PieceParts::LoadPartMesh(id, part->name), nullptr) << id << "." << part->name;
            EXPECT_NE(PieceParts::LoadPartLod1(row, &*part), nullptr) << id << "." << part->name;
        }
    }

    auto materials = std::make_unique<PresentationMaterials>(nullptr, nullptr);
    std::array<MiniatureLook, 26> looks{};
    MiniatureFactory factory{1.0f, 400, false, true, true};
    PieceDims dims;
    PieceSet::OwnedMeshes owned;
    // Opened after the direct loads, so the list checked below holds only what composition itself
    // reports.
    Platform::Log::Capture capture;
    EXPECT_EQ(PieceSet::ApplyTo(looks, factory, 1.0f, materials.get(), owned, dims, true, catalogue.get()), 6);
    EXPECT_TRUE(capture.Texts(LogLevel::Warning).empty());
    for (int32_t t = 0; t < 6; ++t)
    {
        // Two slots per type with the player's first, so type t is found at 2t; the bulwark, type
        // 1, is at 2.
        const MiniatureLook& look = looks[static_cast<std::size_t>(t * 2)];
        EXPECT_NE(look.Lod1, nullptr) << t;
        EXPECT_EQ(look.Rig != nullptr, t == 1 || t == 2) << t; // the tracked vehicles turn their turrets
        EXPECT_GT(dims.Top(static_cast<EntityType>(t)), 5.0f) << t;
    }
    EXPECT_TRUE(dims.HasTurret[2]);
    EXPECT_GT(dims.Reach(EntityType::Lancer), dims.Reach(EntityType::Bulwark));
}

// Pins the properties of the packed derrick that placement relies on, then creates it as an
// objective piece with its far mesh.
TEST_F(PackedPiecesTest, TheDerrickStandsCentredOnItsGroundWithAFarMeshAndHolderTints)
{
    auto catalogue = PieceParts::LoadCatalogue();
    ASSERT_NE(catalogue, nullptr);
    const PieceParts::Entry* row = PieceParts::Find(catalogue.get(), "derrick");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, "prop");
    ASSERT_NE(PieceSet::FindEntry("derrick"), nullptr) << "the older manifest lists it too";

    std::unique_ptr<Platform::Mesh> body = PieceMeshLoader::LoadFromResources("derrick");
    std::unique_ptr<Platform::Mesh> far = PieceParts::LoadLod1(row);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_LT(far->VertexCount(), body->VertexCount());
    // The presenter stands the piece with its origin on the anchor: centred over the footprint,
    // its ground at zero, its far mesh covering the same square.
    for (const Platform::Mesh* mesh : {body.get(), far.get()})
    {
        const Platform::Bounds b = mesh->Bounds();
        EXPECT_NEAR(b.center.x, 0.0f, 1e-6f) << mesh->Name();
        EXPECT_NEAR(b.center.z, 0.0f, 1e-6f) << mesh->Name();
        EXPECT_NEAR(b.Min().y, 0.0f, 1e-6f) << mesh->Name();
        // Both meshes must be 16 mm wide, or the piece would change its outline when the far mesh
        // takes over.
        EXPECT_NEAR(b.extents.x, 0.008f, 1e-6f) << mesh->Name();
    }

    // Hides the constant of the same name above: in this test lengths are halved, so the footprint
    // becomes 0.004 while the top remains 31 mm.
    constexpr float Scale = 0.5f;
    auto materials = std::make_unique<PresentationMaterials>(nullptr, nullptr);
    PieceSet::OwnedMeshes owned;
    Platform::Log::Capture capture;
    auto derrick =
        PieceSet::CreateObjectivePiece("derrick", Scale, materials.get(), owned, catalogue.get(), true);
    EXPECT_TRUE(capture.Texts(LogLevel::Warning).empty());
    ASSERT_NE(derrick, nullptr);
    ASSERT_NE(derrick->Lod1, nullptr);
    EXPECT_EQ(derrick->Lod1->Name(), "Duskvane.Piece.derrick.LOD1");
    EXPECT_FLOAT_EQ(derrick->FootprintHalf, 0.008f * Scale);
    EXPECT_NEAR(derrick->TopMm, 31.0f, 1e-3f);
    for (size_t h = 0; h < derrick->Materials.size(); ++h)
    {
        ASSERT_NE(derrick->Materials[h], nullptr) << h;
        // The materials and the tints share the holder as their index, so the two arrays must keep
        // the same order.
        EXPECT_EQ(derrick->Materials[h]->GetColor(RenderSetup::BaseColorId), ObjectivePiece::Tints[h]) << h;
    }
}

} // namespace
} // namespace Duskvane::Presentation
