/*
 * Builds PresentationMaterials on the headless render backend and checks which shader, queue and
 * property values each material ends up with. The constructor chooses the shaders for the board,
 * so a test switches shader support off before it constructs the object; the blob shadow and the
 * piece materials are made later, on request. SetReliefScales and SetFrame then push shared values
 * into materials that exist and store them for later ones. Further tests cover the RenderSetup
 * helpers, whose behaviour depends on the global play mode, and the static switches of
 * PresentationTuning.
 */
#include "Presentation/PresentationMaterials.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Presentation/MeshRange.h"
#include "Presentation/Palette.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using Platform::LogLevel;
using Platform::Material;
using Presentation::PresentationMaterials;
using Presentation::PresentationTuning;
using Presentation::RenderSetup;

// These four properties are looked up by their shader names here; the other ids used by the tests
// come from RenderSetup.
const int32_t PivotRiseId = Platform::ShaderProperty::ToId("_DvPivotRise");
const int32_t ProjectId = Platform::ShaderProperty::ToId("_DvProject");
const int32_t LayerId = Platform::ShaderProperty::ToId("_DvLayer");
const int32_t BurntId = Platform::ShaderProperty::ToId("_Burnt");

class PresentationMaterialsTest : public RenderTest
{
protected:
    // Makes the backend report a shader as unsupported. Call it before the code under test first
    // looks for that shader, because a material that has been built keeps the one it got.
    static void Unsupported(std::string_view shader)
    {
        Platform::Graphics::Headless().SetShaderSupported(shader, false);
    }
};

TEST_F(PresentationMaterialsTest, BuildsTheSixMaterialsOnTheProgramsShaders)
{
    // Two null overrides leave the choice to the named shaders.
    PresentationMaterials materials(nullptr, nullptr);
    EXPECT_FALSE(materials.UsingFallback());
    EXPECT_TRUE(materials.FadesRelief());
    struct Expected
    {
        Material* material;
        const char* name;
        const char* shader;
        int32_t queue;
    };
    // Lower queues draw first: scenery, then the table overlay, miniatures, effects and finally
    // the top overlay. Queue 2002 is left for the blob shadow, which has to land on the table
    // before the miniatures at 2003 cover it.
    const Expected table[] = {
        {materials.Scenery(), "Duskvane.Scenery", "Duskvane/ReliefLit", 2000},
        {materials.Miniature(), "Duskvane.Miniature", "Duskvane/ReliefLit", 2003},
        {materials.MiniatureFlash(), "Duskvane.MiniatureFlash", "Duskvane/ReliefLit", 2003},
        {materials.TableOverlay(), "Duskvane.TableOverlay", "Duskvane/Overlay", 2001},
        {materials.Effects(), "Duskvane.Effects", "Duskvane/Overlay", 2004},
        {materials.TopOverlay(), "Duskvane.TopOverlay", "Duskvane/Overlay", 3050},
    };
    for (const Expected& e : table)
    {
        ASSERT_NE(e.material, nullptr) << e.name;
        EXPECT_EQ(e.material->Name(), e.name);
        EXPECT_EQ(e.material->Shader()->Name(), e.shader) << e.name;
        EXPECT_EQ(e.material->RenderQueue(), e.queue) << e.name;
        EXPECT_TRUE(e.material->Generated()) << e.name;
        EXPECT_EQ(e.material->GetColor(RenderSetup::BaseColorId), Platform::Color::White()) << e.name;
    }
    Material& scenery = *materials.Scenery();
    EXPECT_TRUE(scenery.InstancingEnabled());
    // Finger position, radius and strength. The strength is 0, so the relief stays at full height
    // until SetFrame supplies a finger.
    EXPECT_EQ(scenery.GetVector(RenderSetup::FingerFadeId), Platform::Vector4(0, 0, 0.06f, 0));
    // The faded sampling test in PresentationMathTests.cpp expects the same 15 % of height under
    // the finger, so the two values have to change together.
    EXPECT_FLOAT_EQ(scenery.GetFloat(RenderSetup::FadeKeepId), 0.15f);
    EXPECT_FLOAT_EQ(scenery.GetFloat(RenderSetup::AmbientId), 0.42f);
    EXPECT_FLOAT_EQ(scenery.GetFloat(RenderSetup::CullId), PresentationMaterials::CullBack);
    EXPECT_FLOAT_EQ(materials.Miniature()->GetFloat(PivotRiseId), 1.0f);
    EXPECT_EQ(materials.MiniatureFlash()->GetColor(RenderSetup::EmissionId), Platform::Color(0.85f, 0.85f, 0.78f, 0));
    // The table overlay ignores depth, so relief cannot hide it, and writes none, so miniatures
    // drawn later still cover it. Effects do the opposite on both counts.
    EXPECT_FLOAT_EQ(materials.TableOverlay()->GetFloat(RenderSetup::ZTestId), PresentationMaterials::CompareAlways);
    EXPECT_FLOAT_EQ(materials.TableOverlay()->GetFloat(RenderSetup::ZWriteId), 0.0f);
    EXPECT_FLOAT_EQ(materials.Effects()->GetFloat(RenderSetup::ZTestId), PresentationMaterials::CompareLessEqual);
    EXPECT_FLOAT_EQ(materials.Effects()->GetFloat(RenderSetup::ZWriteId), 1.0f);
    EXPECT_FLOAT_EQ(materials.Effects()->GetFloat(ProjectId), 1.0f);
    EXPECT_FLOAT_EQ(materials.Effects()->GetFloat(LayerId), 6.0f);
    EXPECT_FLOAT_EQ(materials.TopOverlay()->GetFloat(ProjectId), 0.0f);
}

TEST_F(PresentationMaterialsTest, AMissingOverlayShaderSendsBothToThePipelinesShaders)
{
    // Only the overlay shader is taken away, yet the scenery must leave its own shader too: the
    // pair is used together or not at all.
    Unsupported("Duskvane/Overlay");
    Platform::Log::Capture capture;
    PresentationMaterials materials(nullptr, nullptr);
    EXPECT_TRUE(materials.UsingFallback());
    EXPECT_FALSE(materials.FadesRelief());
    EXPECT_EQ(materials.Scenery()->Shader()->Name(), "Builtin/SimpleLit");
    EXPECT_EQ(materials.TableOverlay()->Shader()->Name(), "Builtin/Unlit");
    // The fallback shaders ignore vertex colours, so the palette colour moves into the base
    // colour, which is white in normal mode.
    EXPECT_EQ(materials.Scenery()->GetColor(RenderSetup::BaseColorId), Presentation::Palette::Ground);
    EXPECT_EQ(materials.Miniature()->GetColor(RenderSetup::BaseColorId), Presentation::Palette::Ceramic);
    // Properties that belong to the program's own shaders are not even set on a fallback material.
    EXPECT_FALSE(materials.Scenery()->Values().Has(RenderSetup::AmbientId));
    EXPECT_FALSE(materials.TableOverlay()->Values().Has(RenderSetup::ZTestId));
    // One error covers both shaders, although several materials are affected.
    const auto errors = capture.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "[Duskvane.Presentation] Shaders 'Duskvane/ReliefLit' / 'Duskvane/Overlay' are unavailable or "
                         "failed to compile; falling back to 'Builtin/SimpleLit' / 'Builtin/Unlit' (no vertex colours, "
                         "no finger fade, overlays depth-tested).");

    // The per-frame inputs and the pieces are off in fallback mode.
    const float before = materials.Scenery()->GetFloat(RenderSetup::ReliefScaleId);
    materials.SetReliefScales(0.3f, 15.0f);
    materials.SetFrame({1, 0, 0}, {1, 2, 0.06f, 1}, 0.01f);
    EXPECT_EQ(materials.Scenery()->GetFloat(RenderSetup::ReliefScaleId), before);
    EXPECT_FALSE(materials.Scenery()->Values().Has(RenderSetup::KeyLightDirId));
    EXPECT_FALSE(materials.SupportsPieces());
    // The blob shadow's own shader is still supported here; it is the fallback mode that turns the
    // shadow off.
    EXPECT_EQ(materials.BlobShadow(), nullptr);
}

TEST_F(PresentationMaterialsTest, FallbackFollowsThePipelineChainAndNothingUsableRaises)
{
    // With the lit shader of the pipeline gone as well, lit and overlay materials both end on the
    // unlit one.
    Unsupported("Duskvane/ReliefLit");
    Unsupported("Builtin/SimpleLit");
    Platform::Log::Capture capture;
    {
        PresentationMaterials materials(nullptr, nullptr);
        EXPECT_EQ(materials.Scenery()->Shader()->Name(), "Builtin/Unlit");
        EXPECT_EQ(materials.TableOverlay()->Shader()->Name(), "Builtin/Unlit");
    }
    // Takes away the last shader of the chain, so the constructor has nothing left to build with
    // and must throw.
    Unsupported("Builtin/Unlit");
    try
    {
        PresentationMaterials materials(nullptr, nullptr);
        FAIL() << "no usable shader must raise";
    }
    catch (const InvalidOperationError& error)
    {
        // Searching backwards from position 0 can match nowhere else, which makes this a test for
        // the prefix and leaves the rest of the message free.
        EXPECT_EQ(std::string(error.what()).rfind("[Duskvane.Presentation] No usable shader for the board: ", 0), 0u);
    }
}

TEST_F(PresentationMaterialsTest, UsableOverridesWinOverTheNamedShaders)
{
    // The override is held in a local because the material is compared with this very shader
    // below.
    const auto lit = RequireShader("Builtin/Lit");
    Unsupported("Duskvane/ReliefLit");
    PresentationMaterials materials(lit, nullptr);
    // The named lit shader is unsupported, but a usable override replaces it, so this does not
    // count as fallback mode.
    EXPECT_FALSE(materials.UsingFallback());
    EXPECT_EQ(materials.Miniature()->Shader(), lit.get());
    EXPECT_TRUE(PresentationMaterials::Usable(lit));
    EXPECT_FALSE(PresentationMaterials::Usable(nullptr));
    // The names are tried in order: the first is unsupported here, so the second is returned. If
    // neither can be used the result is null, not an exception.
    EXPECT_EQ(PresentationMaterials::FirstUsable("Duskvane/ReliefLit", "Builtin/Unlit")->Name(), "Builtin/Unlit");
    EXPECT_EQ(PresentationMaterials::FirstUsable("Nope/A", "Nope/B"), nullptr);
}

TEST_F(PresentationMaterialsTest, PiecesAreMadeOncePerKeyAndFollowTheScales)
{
    PresentationMaterials materials(nullptr, nullptr);
    ASSERT_TRUE(materials.SupportsPieces());
    Platform::Texture2D albedo(4, 4, Platform::TextureFormat::RGBA32, false, false, "albedo");
    Platform::Texture2D other(4, 4, Platform::TextureFormat::RGBA32, false, false, "other");
    // Set before the pieces exist, so the first checks show that a new piece picks up the stored
    // scale.
    materials.SetReliefScales(0.3f, 15.0f);
    // The two pieces have their last two flags swapped. With false, true the dock takes the first
    // scale, 0.3; with true, false the skimmer takes the second, 15, and gets the flash emission.
    Material* prop = materials.Piece("dock", &albedo, nullptr, nullptr, false, true);
    Material* unit = materials.Piece("skimmer", &albedo, nullptr, nullptr, true, false);
    EXPECT_EQ(prop->Name(), "Duskvane.Piece.dock");
    EXPECT_EQ(prop->RenderQueue(), 2003);
    EXPECT_FLOAT_EQ(prop->GetFloat(RenderSetup::ReliefScaleId), 0.3f);
    EXPECT_FLOAT_EQ(unit->GetFloat(RenderSetup::ReliefScaleId), 15.0f);
    EXPECT_EQ(unit->GetColor(RenderSetup::EmissionId), PresentationMaterials::FlashEmission);
    EXPECT_EQ(unit->GetTexture(RenderSetup::BaseMapId), &albedo);
    // The key alone decides. A second request under a known key returns the existing material and
    // ignores the other textures and flags, so a caller cannot change a piece this way.
    EXPECT_EQ(materials.Piece("skimmer", &other, &other, &other, false, false), unit);
    EXPECT_EQ(unit->GetTexture(RenderSetup::BaseMapId), &albedo);

    // Burnt pieces are cached apart from the plain ones and carry a suffix in their name. They are
    // drawn with culling off.
    Material* burnt = materials.PieceBurnt("foundry", &albedo, nullptr, nullptr, true);
    EXPECT_EQ(burnt->Name(), "Duskvane.Piece.foundry.burnt");
    EXPECT_FLOAT_EQ(burnt->GetFloat(BurntId), 1.0f);
    EXPECT_FLOAT_EQ(burnt->GetFloat(RenderSetup::CullId), PresentationMaterials::CullOff);
    // A value the caller has animated; a cache hit that set the material up again would put it
    // back to 1.
    burnt->SetFloat(BurntId, 0.5f);
    EXPECT_EQ(materials.PieceBurnt("foundry", &albedo, nullptr, nullptr, true), burnt);
    EXPECT_FLOAT_EQ(burnt->GetFloat(BurntId), 0.5f); // not set again
    // Dock, skimmer and burnt foundry. The repeated requests added nothing.
    EXPECT_EQ(materials.PieceMaterialCount(), 3);

    // Pieces that already exist must follow a change of scale without being requested again.
    materials.SetReliefScales(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(prop->GetFloat(RenderSetup::ReliefScaleId), 1.0f);
    EXPECT_FLOAT_EQ(unit->GetFloat(RenderSetup::ReliefScaleId), 2.0f);
    materials.SetFrame({0.1f, 0.9f, 0.2f}, {0.4f, 0.5f, 0.06f, 0.7f}, 0.003f);
    // The light direction has three components; the fourth is filled with 0.
    EXPECT_EQ(unit->GetVector(RenderSetup::KeyLightDirId), Platform::Vector4(0.1f, 0.9f, 0.2f, 0));
    EXPECT_EQ(materials.Scenery()->GetVector(RenderSetup::FingerFadeId), Platform::Vector4(0.4f, 0.5f, 0.06f, 0.7f));
    // Of these two, only the scenery sinks under the finger. The miniature keeps the fade vector
    // it was built with, strength 0.
    EXPECT_EQ(materials.Miniature()->GetVector(RenderSetup::FingerFadeId), Platform::Vector4(0, 0, 0.06f, 0));
    EXPECT_FLOAT_EQ(materials.Scenery()->GetFloat(RenderSetup::FadeFloorId), 0.003f);

    // A material made later starts from the stored key light and scale.
    Material* burntMini = materials.MiniatureBurnt();
    EXPECT_EQ(burntMini->Name(), "Duskvane.MiniatureBurnt");
    EXPECT_EQ(burntMini->GetColor(RenderSetup::BaseColorId), PresentationMaterials::BurntTint);
    EXPECT_FLOAT_EQ(burntMini->GetFloat(RenderSetup::ReliefScaleId), 2.0f);
    EXPECT_EQ(burntMini->GetVector(RenderSetup::KeyLightDirId), Platform::Vector4(0.1f, 0.9f, 0.2f, 0));
    EXPECT_EQ(materials.MiniatureBurnt(), burntMini);

    std::vector<Material*> listed;
    materials.CollectPieces(listed);
    // The three piece materials plus the burnt miniature, which comes last.
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.back(), burntMini);
}

TEST_F(PresentationMaterialsTest, BlobShadowMaterialIsLookedUpOnceUntilDestroy)
{
    // The capture spans both material objects, so the single warning expected below also shows
    // that the successful lookup logged nothing.
    Platform::Log::Capture capture;
    {
        PresentationMaterials materials(nullptr, nullptr);
        Material* blob = materials.BlobShadow();
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(blob->Name(), "Duskvane.BlobShadow");
        EXPECT_EQ(blob->RenderQueue(), 2002);
        EXPECT_TRUE(blob->InstancingEnabled());
        EXPECT_FLOAT_EQ(blob->GetFloat(LayerId), 6.0f);
        EXPECT_EQ(materials.BlobShadow(), blob);
    }
    Unsupported("Duskvane/BlobShadow");
    PresentationMaterials materials(nullptr, nullptr);
    EXPECT_EQ(materials.BlobShadow(), nullptr);
    // The failed lookup is remembered: the second call returns null again without a second
    // warning, which matters for code that asks every frame.
    EXPECT_EQ(materials.BlobShadow(), nullptr);
    EXPECT_EQ(capture.Texts(LogLevel::Warning),
              std::vector<std::string>{"[Duskvane.Presentation] 'Duskvane/BlobShadow' is unavailable; no blob shadows."});
    // Destroy clears the built materials and also forgets the failed lookup. That is why the blob
    // shadow can be found again once its shader is supported, even on the same object.
    materials.Destroy();
    EXPECT_EQ(materials.Scenery(), nullptr);
    Platform::Graphics::Headless().SetShaderSupported("Duskvane/BlobShadow", true);
    EXPECT_NE(materials.BlobShadow(), nullptr);
}

TEST_F(PresentationMaterialsTest, GeneratedObjectsAreMarkedOnlyWhileEditing)
{
    Platform::Mesh edited("Duskvane.Edited");
    // The argument is handed back, null included, so the call can wrap an expression that creates
    // the object.
    EXPECT_EQ(RenderSetup::MarkGenerated(&edited), &edited);
    EXPECT_TRUE(edited.Generated());
    EXPECT_EQ(RenderSetup::MarkGenerated(static_cast<Platform::Mesh*>(nullptr)), nullptr);

    Platform::Scene scene;
    Platform::SceneNode* stale = RenderSetup::MarkGenerated(scene.CreateNode("Relief"));
    EXPECT_TRUE(RenderSetup::IsGeneratedRoot(stale));
    // The mark is not enough, the name counts too: a marked node called Scenery is not a generated
    // root.
    EXPECT_FALSE(RenderSetup::IsGeneratedRoot(RenderSetup::MarkGenerated(scene.CreateNode("Scenery"))));

    // Play mode is global state. It has to be switched back before the test ends, or later tests
    // would see destruction deferred.
    Platform::Application::SetPlaying(true);
    Platform::Mesh played("Duskvane.Played");
    RenderSetup::MarkGenerated(&played);
    EXPECT_FALSE(played.Generated());
    Platform::SceneNode* relief = RenderSetup::MarkGenerated(scene.CreateNode("Relief"));
    // Same name as the stale node, but no mark was set while playing, so the node is not taken for
    // a leftover.
    EXPECT_FALSE(RenderSetup::IsGeneratedRoot(relief));
    EXPECT_FALSE(RenderSetup::IsGeneratedRoot(nullptr));

    // In play mode destruction waits for the frame's end.
    RenderSetup::DestroySafe(relief);
    // Third root after the two made while editing. It is still in the scene and readable although
    // its destruction has been requested.
    EXPECT_NE(scene.GetRoot(2)->Name(), "");
    EXPECT_EQ(scene.RootCount(), 3);
    // Running a frame reaches the point where deferred destruction is carried out, and the root
    // count drops from 3 to 2.
    scene.RunFrame(0.016f);
    EXPECT_EQ(scene.RootCount(), 2);
    // Null nodes and empty owners are accepted, so callers need no check of their own.
    RenderSetup::DestroySafe(static_cast<Platform::SceneNode*>(nullptr));
    std::unique_ptr<Platform::Mesh> none;
    RenderSetup::DestroySafe(none);

    // A generated mesh, too, lives on until the frame's end while playing, and goes at once
    // otherwise.
    auto mesh = std::make_unique<Platform::Mesh>("Duskvane.Deferred");
    // Follows the mesh without owning it and reads as null once the mesh is gone, which lets the
    // test see the moment of destruction.
    const Platform::RenderRef<Platform::Mesh> deferred(mesh.get());
    RenderSetup::DestroySafe(mesh);
    // The owner is emptied at once, even though the mesh itself lives until the frame ends.
    EXPECT_EQ(mesh, nullptr);
    EXPECT_NE(deferred.Get(), nullptr);
    scene.RunFrame(0.016f);
    EXPECT_EQ(deferred.Get(), nullptr);
    Platform::Application::SetPlaying(false);
    auto now = std::make_unique<Platform::Mesh>("Duskvane.Now");
    const Platform::RenderRef<Platform::Mesh> immediate(now.get());
    RenderSetup::DestroySafe(now);
    EXPECT_EQ(immediate.Get(), nullptr);
}

TEST_F(PresentationMaterialsTest, MeshObjectsComeConfigured)
{
    Platform::Scene scene;
    Platform::SceneNode* parent = scene.CreateNode("Board");
    // An offset parent, so the zero local position expected below shows that the child is placed
    // relative to it and not at the world origin.
    parent->SetLocalPosition({1, 2, 3});
    Platform::Mesh mesh("Duskvane.Piece");
    PresentationMaterials materials(nullptr, nullptr);
    // Filled in by CreateMeshObject, which returns the node and hands the renderer back through
    // this reference.
    Platform::MeshRenderer* renderer = nullptr;
    Platform::SceneNode* node =
        RenderSetup::CreateMeshObject("Piece", parent, &mesh, materials.Miniature(), renderer);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(node->Parent(), parent);
    EXPECT_EQ(node->LocalPosition(), Platform::Vector3::Zero());
    EXPECT_TRUE(node->Generated());
    EXPECT_EQ(node->GetComponent<Platform::MeshFilter>()->SharedMesh(), &mesh);
    EXPECT_EQ(renderer->SharedMaterial(), materials.Miniature());
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->ReceiveShadows());
    EXPECT_FALSE(renderer->LightProbes());
    EXPECT_FALSE(renderer->ReflectionProbes());
    EXPECT_FALSE(renderer->DynamicOcclusion());
    EXPECT_TRUE(renderer->MotionVectors()); // only dynamic overlays lose them
}

TEST(PresentationTuning, LookSwitchesFollowTheProductUnlessOverridden)
{
    // The overrides are static and outlive a test, so they are cleared first and again after use.
    PresentationTuning::Reset();
    // One product switch drives both looks in opposite directions: flattening turns the V3 look on
    // and the vehicle bases off.
    View::ViewFeatures::SetScreenFlatten(true);
    EXPECT_TRUE(PresentationTuning::V3Look());
    EXPECT_FALSE(PresentationTuning::VehicleBases());
    View::ViewFeatures::SetScreenFlatten(false);
    EXPECT_FALSE(PresentationTuning::V3Look());
    EXPECT_TRUE(PresentationTuning::VehicleBases());
    // The product switch is still off, so the V3 look now comes from the override alone.
    PresentationTuning::V3LookOverride = true;
    PresentationTuning::VehicleBasesOverride = true;
    EXPECT_TRUE(PresentationTuning::V3Look());
    EXPECT_TRUE(PresentationTuning::VehicleBases());
    PresentationTuning::Reset();
    EXPECT_FALSE(PresentationTuning::V3Look());

    // The flag decides for vehicles such as the Skimmer. The Core has no base even with it set,
    // and a squad keeps its base without it.
    EXPECT_FALSE(PresentationTuning::KeepsBase(EntityType::Core, true));
    EXPECT_TRUE(PresentationTuning::KeepsBase(EntityType::Deckhands, false));
    EXPECT_FALSE(PresentationTuning::KeepsBase(EntityType::Skimmer, false));
    EXPECT_TRUE(PresentationTuning::KeepsBase(EntityType::Skimmer, true));
    EXPECT_TRUE(PresentationTuning::IsSquad(EntityType::Harpooners));
    EXPECT_FALSE(PresentationTuning::IsSquad(EntityType::Muster));
    // The Skimmer leaves a wreck only with the flag set, the Howler without it as well, and the
    // unlisted value 13 gets none.
    EXPECT_FALSE(PresentationTuning::WrecksFor(EntityType::Skimmer, false));
    EXPECT_TRUE(PresentationTuning::WrecksFor(EntityType::Skimmer, true));
    EXPECT_TRUE(PresentationTuning::WrecksFor(EntityType::Howler, false));
    EXPECT_FALSE(PresentationTuning::WrecksFor(static_cast<EntityType>(13), false));
    EXPECT_TRUE(PresentationTuning::PartsFor(EntityType::Battery, false));

    // Both ranges share their first two arguments, so a range with 12 in second place still counts
    // as empty when the last two are 0.
    EXPECT_TRUE(Presentation::MeshRange(0, 12, 0, 0).IsEmpty());
    EXPECT_FALSE(Presentation::MeshRange(0, 12, 6, 3).IsEmpty());
}

} // namespace
} // namespace Duskvane::Tests
