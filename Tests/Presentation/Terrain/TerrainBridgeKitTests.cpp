/*
 * Checks that a bridge on the map is drawn from the packed kit of pieces, and that the view falls
 * back to its own deck slab, with a reason, when the kit cannot be used. TerrainView::Build tries
 * the kit, which reads a manifest, loads the pieces it names and joins them into one mesh per
 * detail level. Failures are provoked through an edited copy of the kit, an unsupported shader or
 * a bridge of the wrong shape. BridgeKitOverride is set before Build in each of these tests.
 */
#include "Presentation/Terrain/TerrainBridgeKit.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/TempFolder.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainSceneFixture.h"
#include "Presentation/Terrain/TerrainView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::LogLevel;
using Platform::ShaderProperty;
using Presentation::TerrainBridgeKit;
using Presentation::TerrainView;

// Scale from the field's logical metres to scene units. Heights and distances taken from the field
// are multiplied by it before they are compared with mesh bounds.
constexpr float K = 0.025f;

// A channel of water crossed by a two-cell-wide bridge three cells long (along z).
std::shared_ptr<const Presentation::TerrainField> BridgeMap()
{
    // The '=' cells fill a complete rectangle, columns 3 and 4 of rows 2 to 4, with land beyond
    // both ends. The kit accepts a run only if it is such a box.
    return TerrainSceneTest::MapField(
        {"........", "........", "~~~==~~~", "~~~==~~~", "~~~==~~~", "........", "........"});
}

// Gives each test a temporary resource root. PackedKitWith fills it and points the resource loader
// there, and WriteFile can then damage single files. A test that calls neither uses the resources
// the base fixture provides.
class TerrainBridgeKitTest : public TerrainSceneTest
{
public:
    // A copy of the packed kit in a fresh resource root, with the manifest changed by edit.
    void PackedKitWith(const std::function<void(nlohmann::json&)>& edit)
    {
        // The manifest is read from the source tree and written only to the copy, so the packed
        // kit stays as it is.
        const std::filesystem::path source = std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Bridge";
        // Without copy options an existing target file is an error, so the Bridge folder must be
        // removed before a second call in the same test.
        std::filesystem::copy(source, folder.Path() / "Bridge");
        std::ifstream in(source / "bridge.json");
        nlohmann::json manifest = nlohmann::json::parse(in);
        edit(manifest);
        WriteFile("Bridge/bridge.json", manifest.dump());
        UseResources(folder.Path());
    }
    void WriteFile(const std::string& path, const std::string& bytes)
    {
        // Truncation replaces the copied file completely, and binary mode keeps the bytes free of
        // newline translation.
        std::ofstream out(folder.Path() / path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    TempFolder folder;
};

TEST_F(TerrainBridgeKitTest, ThePackedKitIsReadByTheProgramsLoaders)
{
    const auto manifest = TerrainBridgeKit::LoadManifest();
    ASSERT_TRUE(manifest.has_value());
    const auto* end = TerrainBridgeKit::Row(*manifest, "end");
    const auto* span = TerrainBridgeKit::Row(*manifest, "span");
    ASSERT_NE(end, nullptr);
    ASSERT_NE(span, nullptr);
    // Takes both pieces at both detail levels, since a fault in a LOD1 file would otherwise stay
    // hidden until the camera moved away.
    for (const std::string* path : {&end->mesh, &span->mesh, &end->lod1Mesh, &span->lod1Mesh})
    {
        std::string reason;
        const auto piece = TerrainBridgeKit::LoadPiece(*path, reason);
        ASSERT_TRUE(piece.has_value()) << reason;
        EXPECT_TRUE(reason.empty());
        EXPECT_GT(piece->Triangles(), 0);
        EXPECT_EQ(piece->Positions.size(), piece->Uvs.size());
    }
    std::string reason;
    // The triangle count stated in the manifest has to agree with the mesh file. Dereferencing is
    // fine here because the loop has already asserted that this path loads.
    EXPECT_EQ(TerrainBridgeKit::LoadPiece(end->mesh, reason)->Triangles(), end->tris);
    const auto measures = TerrainBridgeKit::SpecOf(*manifest);
    // The expected value is the float 0.025f widened to double, because manifest numbers pass
    // through float. It differs from the double 0.025 by about 4e-10, far more than this
    // comparison allows.
    EXPECT_DOUBLE_EQ(measures.KitMetresPerLogicalMetre, 0.025f);
    EXPECT_DOUBLE_EQ(measures.EndLengthM, 0.5);
}

TEST_F(TerrainBridgeKitTest, AFittingRunIsDrawnFromTheKitWithTwoLevels)
{
    TerrainView* view = terrain->AddComponent<TerrainView>();
    // Has to be set before Build, which is where the choice between kit and slab is made.
    view->BridgeKitOverride = true;
    Platform::Log::Capture log;
    view->Build(BridgeMap(), K, nullptr, nullptr);
    ASSERT_TRUE(view->UsesBridgeKit()) << view->BridgeKitSkipReason().value_or("");
    EXPECT_EQ(view->BridgeKitSkipReason(), std::nullopt);
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
    TerrainBridgeKit* kit = view->BridgeKit();
    ASSERT_EQ(kit->RunCount(), 1);
    EXPECT_EQ(kit->Mesh(0)->Name(), "Duskvane.BridgeKit.LOD0");
    EXPECT_EQ(kit->Mesh(1)->Name(), "Duskvane.BridgeKit.LOD1");
    EXPECT_LT(kit->Mesh(1)->IndexCount(0), kit->Mesh(0)->IndexCount(0));
    EXPECT_EQ(view->BridgeMesh(), kit->Mesh(0));
    EXPECT_EQ(
        terrain->FindChild("TerrainTiles")->FindChild("BridgeKit")->GetComponent<Platform::MeshRenderer>(),
        view->BridgeRenderer());
    EXPECT_EQ(kit->PieceVertexStart(0, 0, 0), 0);
    // With a single run, the run's triangles are the whole mesh, at three indices each.
    EXPECT_EQ(kit->RunTriangles(0, 0), kit->Mesh(0)->IndexCount(0) / 3);
    EXPECT_GT(kit->PiecesBudget(0), kit->PiecesBudget(1));
    EXPECT_EQ(kit->BudgetHarbourDelta, 12000);

    // The kit stands on the solved deck, above the water, inside the run's box.
    const auto box = kit->RunBounds(0);
    // The bounds are in scene units, so the water height is scaled by K, with 0.01 of slack.
    EXPECT_GT(box.Min().y, static_cast<float>(view->Field()->WaterSurfaceY() * K) - 0.01f);
    EXPECT_GT(box.extents.x, 0.0f);

    Platform::Material* m = kit->Material();
    EXPECT_EQ(m->Name(), "Duskvane.BridgeKit");
    EXPECT_EQ(m->Shader()->Name(), "Duskvane/PieceLit");
    EXPECT_EQ(m->GetFloat(Presentation::PresentationMaterials::ProjectId), 1.0f);
    EXPECT_EQ(m->GetFloat(Presentation::PresentationMaterials::PivotRiseId), 0.0f);
    EXPECT_EQ(m->GetFloat(Presentation::PresentationMaterials::InteriorCutId), 1.0f);
    EXPECT_GT(m->GetFloat(Presentation::PresentationMaterials::InteriorBandId), 0.0f);
    EXPECT_EQ(m->GetFloat(Presentation::RenderSetup::CullId), 0.0f);
    // No mask map in the packed kit: ambient occlusion off, no normal or mask slot set.
    EXPECT_EQ(m->GetFloat(ShaderProperty::ToId("_AoOn")), 0.0f);
    EXPECT_FALSE(m->Values().Has(Presentation::RenderSetup::MaskMapId));
    EXPECT_NE(m->GetTexture(Presentation::RenderSetup::BaseMapId), nullptr);

    // Far in the dive the kit shows its second level; leaving the dive brings the first back.
    auto* filter = view->BridgeRenderer()->GetComponent<Platform::MeshFilter>();
    view->SetDive(1.0f);
    // The viewpoint is placed 100 logical metres from the centre of the bridge, along x.
    view->UpdateLods({box.center.x + 100.0f * K, box.center.y, box.center.z});
    EXPECT_TRUE(view->BridgeLod1());
    EXPECT_EQ(filter->SharedMesh(), kit->Mesh(1));
    // Coming back to 22 m keeps the second level. The order matters, as this is checked with that
    // level already on show.
    view->UpdateLods({box.center.x + 22.0f * K, box.center.y, box.center.z});
    EXPECT_TRUE(view->BridgeLod1());
    // SetDive(0) restores the first level by itself, with no UpdateLods call in between.
    view->SetDive(0.0f);
    EXPECT_FALSE(view->BridgeLod1());
    EXPECT_EQ(filter->SharedMesh(), kit->Mesh(0));
    // Outside the dive the zoom drives it.
    view->SetBridgeZoom(1.1);
    EXPECT_TRUE(view->BridgeLod1());
    // 1.25 is reached from 1.1, with the second level showing, and keeps it. Only 1.4 brings the
    // first level back.
    view->SetBridgeZoom(1.25);
    EXPECT_TRUE(view->BridgeLod1());
    view->SetBridgeZoom(1.4);
    EXPECT_FALSE(view->BridgeLod1());

    // These references are taken before Clear and turn false once their object is destroyed, which
    // shows that Clear frees the mesh and the material. The raw kit pointer must not be used after
    // that.
    Platform::RenderRef<Platform::Mesh> mesh(kit->Mesh(0));
    Platform::RenderRef<Platform::Material> material(kit->Material());
    view->Clear();
    EXPECT_FALSE(mesh);
    EXPECT_FALSE(material);
}

TEST_F(TerrainBridgeKitTest, ABadKitIsRefusedWithItsReasonAndTheDeckSlabIsDrawn)
{
    const std::string badPiece = "Bridge/bridge_span";
    // edit changes the manifest before it is written, files then changes the folder, and reason is
    // the start of the expected message.
    struct Case
    {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::function<void(TerrainBridgeKitTest&)> files;
        std::string reason;
    };
    const auto none = [](TerrainBridgeKitTest&) {};
    const Case cases[] = {
        {"another version", [](nlohmann::json& m) { m["format"] = "duskvane-bridge/2"; }, none,
         "no usable Bridge/bridge.json"},
        {"another case", [](nlohmann::json& m) { m["format"] = "Duskvane-Bridge/1"; }, none,
         "no usable Bridge/bridge.json"},
        {"no pieces", [](nlohmann::json& m) { m.erase("pieces"); }, none, "no usable Bridge/bridge.json"},
        {"pieces of the wrong type", [](nlohmann::json& m) { m["pieces"] = "end"; }, none,
         "no usable Bridge/bridge.json"},
        {"no span row", [](nlohmann::json& m) { m["pieces"].erase(1); }, none,
         "the manifest lacks the end or span piece"},
        {"no albedo", [](nlohmann::json& m) { m["textures"]["albedo"] = "Bridge/none"; }, none,
         "the kit's albedo is missing"},
        {"no textures row", [](nlohmann::json& m) { m.erase("textures"); }, none,
         "the kit's albedo is missing"},
        {"an empty LOD1 path", [](nlohmann::json& m) { m["pieces"][0]["lod1Mesh"] = ""; }, none,
         "missing kit piece "},
        {"a missing piece", [](nlohmann::json& m) { m["pieces"][1]["mesh"] = "Bridge/gone"; }, none,
         "missing kit piece Bridge/gone"},
        {"a corrupt piece", [](nlohmann::json&) {},
         [](TerrainBridgeKitTest& t) { t.WriteFile("Bridge/bridge_span.bytes", "DVMS"); },
         "unreadable kit piece Bridge/bridge_span (Piece mesh 'Duskvane.BridgeKitPiece.Bridge/bridge_span' "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The copy made for the previous case has to go first, or copying over it would fail.
        std::filesystem::remove_all(folder.Path() / "Bridge");
        PackedKitWith(c.edit);
        c.files(*this);
        // Capture starts after the kit is prepared, so it holds what Build logs.
        Platform::Log::Capture log;
        TerrainView* view = terrain->AddComponent<TerrainView>();
        view->BridgeKitOverride = true;
        view->Build(BridgeMap(), K, nullptr, nullptr);
        EXPECT_FALSE(view->UsesBridgeKit());
        ASSERT_TRUE(view->BridgeKitSkipReason().has_value());
        // Only the start is compared, because an unreadable piece adds the loader's own detail.
        // For the empty LOD1 path nothing follows "missing kit piece ".
        EXPECT_EQ(view->BridgeKitSkipReason()->substr(0, c.reason.size()), c.reason);
        // The kit folder holds no terrain textures, which are said apart.
        std::vector<std::string> warnings;
        for (const std::string& line : log.Texts(LogLevel::Warning))
            if (line.find("bridge kit") != std::string::npos)
                warnings.push_back(line);
        ASSERT_EQ(warnings.size(), 1u);
        // The warning must carry the full reason, word for word, and appear once per build.
        EXPECT_EQ(warnings[0], "[Duskvane.Terrain] bridge kit not used (" + *view->BridgeKitSkipReason() +
                                   "); drawing the procedural deck slab");
        EXPECT_NE(terrain->FindChild("TerrainTiles")->FindChild("Bridges"), nullptr);
        EXPECT_EQ(view->BridgeMesh()->Name(), "TerrainBridges");
        // Each case adds its own view, so this one is removed before the next is built.
        scene.Destroy(view);
    }
}

TEST_F(TerrainBridgeKitTest, AnUnusablePieceShaderOrANonBoxRunRefusesTheKit)
{
    TerrainView* view = terrain->AddComponent<TerrainView>();
    view->BridgeKitOverride = true;
    // The headless backend reports the shader as unsupported, which refuses the kit although its
    // files are in order.
    Platform::Graphics::Headless().SetShaderSupported("Duskvane/PieceLit", false);
    view->Build(BridgeMap(), K, nullptr, nullptr);
    EXPECT_EQ(view->BridgeKitSkipReason(), std::optional<std::string>("Duskvane/PieceLit unavailable"));
    // Support must be back before the next build, which is meant to fail on the shape of the
    // bridge instead.
    Platform::Graphics::Headless().Reset();

    view->Build(PackedField("harbour-delta"), K, nullptr, nullptr);
    ASSERT_TRUE(view->BridgeKitSkipReason().has_value());
    const std::string& reason = *view->BridgeKitSkipReason();
    // rfind from position 0 is a "starts with" test. The cells named in the middle of the message
    // are left open.
    EXPECT_EQ(reason.rfind("the kit does not fit bridge cells ", 0), 0u) << reason;
    EXPECT_TRUE(reason.ends_with(" (not a box of cells)")) << reason;
    EXPECT_NE(view->BridgeRenderer(), nullptr);

    std::string direct;
    // The field returned by MapField is a temporary that lives until the whole expression ends, so
    // the pointer stays valid during the call. A map without bridges gives null and a reason,
    // while a null field throws.
    EXPECT_EQ(TerrainBridgeKit::TryBuild(MapField({"...", ".~."}).get(), K, nullptr, direct), nullptr);
    EXPECT_EQ(direct, "no bridge cells");
    EXPECT_THROW(TerrainBridgeKit::TryBuild(nullptr, K, nullptr, direct), ArgumentNullError);
}

TEST_F(TerrainBridgeKitTest, TheManifestOverridesOnlyWithPassingValues)
{
    // Parses a manifest and returns the resulting measures. The lambda returns a value, so it
    // cannot use ASSERT and falls back to a default spec when parsing fails.
    const auto kitOf = [](const char* json)
    {
        const auto manifest = TerrainBridgeKit::ParseManifest(json);
        EXPECT_TRUE(manifest.has_value()) << json;
        return manifest ? TerrainBridgeKit::SpecOf(*manifest) : Presentation::BridgeKitSpec{};
    };
    // A pair given high value first still ends with the minimum below the maximum.
    auto s = kitOf(R"({"format":"duskvane-bridge/1","pieces":[],"assembly":{"stretch":[1.5,0.75]}})");
    EXPECT_DOUBLE_EQ(s.MinStretch, 0.75);
    EXPECT_DOUBLE_EQ(s.MaxStretch, 1.5);
    s = kitOf(R"({"format":"duskvane-bridge/1","pieces":[],"assembly":{"stretch":[0.6,2.0]}})");
    EXPECT_DOUBLE_EQ(s.MinStretch, 0.6f);
    EXPECT_DOUBLE_EQ(s.MaxStretch, 2.0);
    // Three numbers are not a pair, so the minimum stays 0.75 and does not become 0.5.
    s = kitOf(R"({"format":"duskvane-bridge/1","pieces":[],"assembly":{"stretch":[0.5,1.0,2.0]}})");
    EXPECT_DOUBLE_EQ(s.MinStretch, 0.75);
    s = kitOf(
        R"({"format":"duskvane-bridge/1","pieces":[{"name":"end","lengthM":-1},{"name":"span","lengthM":0}],
                 "deck":{"walkableHalfWidthM":0.8},"metresPerLogicalMetre":0})");
    // Lengths of -1 and 0 and a scale of 0 are passed over and the defaults remain, while the half
    // width of 0.8 in the same manifest is taken. Each value is judged on its own.
    EXPECT_DOUBLE_EQ(s.EndLengthM, 0.5);
    EXPECT_DOUBLE_EQ(s.SpanLengthM, 1.0);
    EXPECT_DOUBLE_EQ(s.WalkableHalfWidthM, 0.8f);
    EXPECT_DOUBLE_EQ(s.KitMetresPerLogicalMetre, 0.025);
    s = kitOf(
        R"({"format":"duskvane-bridge/1","pieces":[{"name":"span","lengthM":2},{"name":"span","lengthM":3}]})");
    // When two rows share a name, the first one counts.
    EXPECT_DOUBLE_EQ(s.SpanLengthM, 2.0);
    // The format string must match exactly, down to a trailing space, and a missing piece list or
    // a name that is not text refuses the whole manifest. An empty list, as used above, is
    // accepted.
    for (const char* bad : {"", "[]", "null", "{", R"({"format":"duskvane-bridge/1"})",
                            R"({"format":"duskvane-bridge/1","pieces":[{"name":7}]})",
                            R"({"format":"duskvane-bridge/1 ","pieces":[]})"})
        EXPECT_FALSE(TerrainBridgeKit::ParseManifest(bad).has_value()) << bad;
}

TEST_F(TerrainBridgeKitTest, DegenerateTrianglesAreFoldedAwayAndCounted)
{
    // The test is on area, not on repeated corners. With a at the origin, b at x = 1 and c at x =
    // 2, the doubled area equals c.Z, so 1e-9 is kept and 1e-11 is folded.
    Presentation::BridgeVertex a, b, c;
    b.X = 1.0;
    c.X = 2.0; // collinear
    EXPECT_TRUE(TerrainBridgeKit::Folded(a, b, c));
    c.Z = 1e-9; // doubled area 1e-9, above the 1e-10 floor
    EXPECT_FALSE(TerrainBridgeKit::Folded(a, b, c));
    c.Z = 1e-11;
    EXPECT_TRUE(TerrainBridgeKit::Folded(a, b, c));
}

} // namespace
} // namespace Duskvane::Tests
