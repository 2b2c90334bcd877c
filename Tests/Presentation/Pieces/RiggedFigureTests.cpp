/*
 * Follows a rigged figure from its files on disk to a pooled visual on the board. The first tests
 * spawn it directly and check its node, materials, clip mixing and the warnings for broken assets.
 * The next ones go through PieceSet, which fills the looks for both sides, and then through the
 * pool, which spawns figures from those looks and reuses them. The last test checks the pure rules
 * that choose a clip from speed, order and death. Time moves only when a test runs a frame, so
 * fade weights and clip times can be worked out exactly.
 */
#include "Presentation/Pieces/PieceTestSupport.h"

#include "Contracts/ISimulationView.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Presentation/EntityVisualPool.h"
#include "Presentation/MiniatureFactory.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/Pieces/PieceDims.h"
#include "Presentation/Pieces/WrightActivity.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/RenderSetup.h"

#include <array>

namespace Duskvane::Presentation
{
namespace
{

using Platform::LogLevel;

using Tests::RiggedWright::Clips;
using Tests::RiggedWright::FullClips;
using Tests::RiggedWright::Manifest;

class RiggedFigureTest : public Tests::PieceResourcesTest
{
protected:
    void SetUp() override
    {
        // The base runs first because it points the default resource root at the folder and
        // empties the caches; the figure's files then only have to be in place before the first
        // Spawn.
        PieceResourcesTest::SetUp();
        Tests::RiggedWright::WriteTo(folder);
        parent = scene.CreateNode("Mini.Unit");
    }

    RiggedFigure* SpawnQuietly(bool rust = false)
    {
        // Even a successful spawn warns about the missing fall clip. The capture lasts for this
        // call and collects that expected message.
        Platform::Log::Capture quiet;
        return RiggedFigure::Spawn("wright", parent, 2.0f, rust);
    }

    // The scene owns the nodes, so parent and the spawned figures are plain pointers that end with
    // it. TearDown runs before the scene is destroyed, so caches are cleared while figures may
    // still exist.
    Platform::Scene scene;
    Platform::SceneNode* parent = nullptr;
};

TEST_F(RiggedFigureTest, SpawnBuildsTheFigureWithBoundsHandAndTeamMaterial)
{
    // The capture must exist before Spawn, since the skipped clip is reported during the call.
    Platform::Log::Capture capture;
    RiggedFigure* figure = RiggedFigure::Spawn("wright", parent, 2.0f, false);
    ASSERT_NE(figure, nullptr);
    // The one missing clip is skipped; the others play.
    EXPECT_EQ(capture.Texts(LogLevel::Warning),
              std::vector<std::string>{"[Duskvane.Rigged] wright: clip Rigged/wright_fall missing; skipped"});
    Platform::SceneNode& node = figure->Node();
    EXPECT_EQ(node.Name(), "RiggedFigure.wright");
    EXPECT_EQ(node.Parent(), parent);
    EXPECT_FLOAT_EQ(node.LocalScale().x, 2.0f);
    ASSERT_EQ(node.ChildCount(), 1);
    EXPECT_EQ(node.GetChild(0)->Name(), "wright_model");
    // Only clips that loaded are listed, in manifest order, and the first of them, idle, is
    // already playing at full weight.
    EXPECT_EQ(figure->ClipNames(), (std::vector<std::string>{"idle", "walk", "work"}));
    EXPECT_EQ(figure->Current(), "idle");
    EXPECT_FLOAT_EQ(figure->WeightOf("idle"), 1.0f);
    EXPECT_FLOAT_EQ(figure->HeightMm(), 40.0f);

    ASSERT_NE(figure->Animator(), nullptr); // added to a model that came without one
    EXPECT_EQ(figure->Animator()->Culling(), Platform::AnimatorCulling::CullUpdateTransforms);
    EXPECT_FALSE(figure->Animator()->ApplyRootMotion());
    Platform::SkinnedMeshRenderer* renderer = figure->Renderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->BoneInfluences(), 2);
    EXPECT_FALSE(renderer->UpdateWhenOffscreen());
    EXPECT_FALSE(renderer->SkinnedMotionVectors());
    // A cube 2.6 times the height, measured in the root bone's scale (half the model's).
    const float edge = 40.0f * 0.001f * 2.6f / 0.5f;
    // With these numbers the edge is 0.104 / 0.5 = 0.208, so the extent, half an edge, is 0.104.
    // The spawn scale of 2 plays no part because the bounds are local.
    EXPECT_NEAR(renderer->LocalBounds().extents.x, edge / 2.0f, 1e-6f);
    EXPECT_EQ(renderer->LocalBounds().center, Platform::Vector3::Zero());

    ASSERT_NE(figure->Hand(), nullptr);
    EXPECT_EQ(figure->Hand()->Name(), "Hand");
    const Platform::Vector3 tip = figure->SocketTipWorld();
    EXPECT_NEAR(tip.x, 0.012f, 1e-6f); // the model-space tip at the figure's scale 2
    EXPECT_NEAR(tip.y, 0.04f, 1e-6f);

    Platform::Material* teal = renderer->SharedMaterial();
    ASSERT_NE(teal, nullptr);
    EXPECT_EQ(teal->Name(), "Duskvane.Rigged.wright.teal");
    EXPECT_NE(teal->GetTexture(RiggedFigure::BaseMapId), nullptr);
    // The teal pointer is kept across the switch, so the second figure can show that changing one
    // figure's team leaves the shared teal material in place.
    figure->SetTeam(true);
    EXPECT_TRUE(figure->IsRust());
    EXPECT_EQ(renderer->SharedMaterial()->Name(), "Duskvane.Rigged.wright.rust");
    RiggedFigure* second = SpawnQuietly(false);
    EXPECT_EQ(second->Renderer()->SharedMaterial(), teal); // shared by every figure of the side

    // A real tint needs a property block, but plain white removes it again instead of leaving a
    // neutral one on the renderer.
    figure->SetTint({1.0f, 0.5f, 0.5f, 1.0f});
    EXPECT_TRUE(renderer->HasPropertyBlock());
    figure->SetTint({1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_FALSE(renderer->HasPropertyBlock());
    // The same pointer twice means the texture is loaded once. The manifest lists only teal and
    // rust, so other keys give null.
    EXPECT_EQ(figure->LoadTexture("rust"), figure->LoadTexture("rust"));
    EXPECT_EQ(figure->LoadTexture("normal"), nullptr);
    EXPECT_EQ(figure->LoadTexture("albedo"), nullptr);
}

TEST_F(RiggedFigureTest, PlaysHardSwitchesAndCrossFadesOnTheMixingGraph)
{
    RiggedFigure* figure = SpawnQuietly();
    ASSERT_NE(figure, nullptr);
    // An unknown clip is refused with false, and idle goes on playing, as the fade below starts
    // from it.
    EXPECT_FALSE(figure->Play("dance", 0.1f, 1.0f));

    ASSERT_TRUE(figure->Play("walk", RiggedFigure::DefaultFadeSeconds, 1.0f));
    // Play only sets up the fade; weights move when a frame runs. Half weight after 0.075 s and
    // full weight after 0.15 s mean a linear default fade of 0.15 s.
    EXPECT_FLOAT_EQ(figure->WeightOf("walk"), 0.0f);
    scene.RunFrame(0.075f);
    EXPECT_FLOAT_EQ(figure->WeightOf("walk"), 0.5f);
    EXPECT_FLOAT_EQ(figure->WeightOf("idle"), 0.5f);
    scene.RunFrame(0.075f);
    EXPECT_FLOAT_EQ(figure->WeightOf("walk"), 1.0f);
    EXPECT_FLOAT_EQ(figure->WeightOf("idle"), 0.0f);

    // The looping clip already playing only changes its speed.
    const float time = figure->CurrentTime();
    EXPECT_GT(time, 0.0f);
    ASSERT_TRUE(figure->Play("walk", 0.15f, 2.0f));
    EXPECT_FLOAT_EQ(figure->CurrentTime(), time);
    scene.RunFrame(0.1f);
    // A 0.1 s frame at speed 2 advances the clip by 0.2 s. Walk is 0.8 s long, so the time does
    // not wrap here and the sum can be compared directly.
    EXPECT_NEAR(figure->CurrentTime(), time + 0.2f, 1e-5f);

    // A third clip during a fade stops the fading one at once and fades from the current one.
    ASSERT_TRUE(figure->Play("idle", 0.15f, 1.0f));
    // A third of the fade from walk to idle is done here, so both clips still carry weight when
    // work is requested.
    scene.RunFrame(0.05f);
    ASSERT_TRUE(figure->Play("work", 0.15f, 1.0f));
    EXPECT_FLOAT_EQ(figure->WeightOf("walk"), 0.0f);
    EXPECT_GT(figure->WeightOf("idle"), 0.0f);
    // The new fade takes its full 0.15 s from the moment work was requested, whatever was left of
    // the interrupted one.
    scene.RunFrame(0.15f);
    EXPECT_FLOAT_EQ(figure->WeightOf("work"), 1.0f);
    EXPECT_FLOAT_EQ(figure->WeightOf("idle"), 0.0f);

    // A non-looping clip runs to its end and holds; asking for it again restarts it without a fade.
    scene.RunFrame(1.0f);
    EXPECT_TRUE(figure->CurrentFinished());
    // The 1 s frame goes far past the end of the 0.5 s work clip, and the time stops at its length
    // instead of wrapping.
    EXPECT_FLOAT_EQ(figure->CurrentTime(), 0.5f);
    ASSERT_TRUE(figure->Play("work", 0.15f, 1.0f));
    EXPECT_FLOAT_EQ(figure->CurrentTime(), 0.0f);
    EXPECT_FALSE(figure->CurrentFinished());
    EXPECT_FLOAT_EQ(figure->WeightOf("work"), 1.0f);

    // Playback speed is the ground speed over the clip's travel: 20 / 40 = 0.5. Negative speeds
    // clamp to 0, while a clip without travel, or an unknown one, plays at 1.
    EXPECT_FLOAT_EQ(figure->SpeedFor("walk", 20.0f), 0.5f);
    EXPECT_FLOAT_EQ(figure->SpeedFor("walk", -5.0f), 0.0f);
    EXPECT_FLOAT_EQ(figure->SpeedFor("idle", 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(figure->SpeedFor("dance", 20.0f), 1.0f);

    scene.Destroy(&figure->Node()); // the graph goes with the figure
}

TEST_F(RiggedFigureTest, BrokenAssetsGiveNoFigureAndTheirWarning)
{
    struct Case
    {
        // Null stands for no manifest file. Other entries may point into the strings below, which
        // therefore have to outlive the table.
        const char* manifest;
        const char* warning;
    };
    // An empty clip list is rejected with the same message as a wrong format version.
    const std::string noClips = Manifest("[]");
    // Neither entry yields a clip: one names a missing file, and the null one has no name to
    // print, so it is reported as "?". With no clip left there is no figure.
    const std::string allMissing = Manifest(R"([{"name": "idle", "resource": "Rigged/none"}, null])");
    const std::string badType = R"({"format": "duskvane-rigged/1", "heightMm": "tall"})";
    const Case cases[] = {
        {nullptr, "[Duskvane.Rigged] wright: manifest Resources/Rigged/wright.json missing"},
        {noClips.c_str(), "[Duskvane.Rigged] wright: manifest is not duskvane-rigged/1"},
        {R"({"format": "duskvane-rigged/2", "model": "m", "clips": [{}]})",
         "[Duskvane.Rigged] wright: manifest is not duskvane-rigged/1"},
        {badType.c_str(), "[Duskvane.Rigged] wright: unreadable manifest: heightMm: expected a number, found a string"},
        {allMissing.c_str(), "[Duskvane.Rigged] wright: clip ? missing; skipped"},
    };
    for (const Case& c : cases)
    {
        // The previous case's manifest is removed first, otherwise the null case would find a
        // file. No cache is cleared here, so each Spawn has to read the manifest afresh.
        std::filesystem::remove(folder.Path() / "Rigged/wright.json");
        if (c.manifest != nullptr)
        {
            Write("Rigged/wright.json", c.manifest);
        }
        Platform::Log::Capture capture;
        EXPECT_EQ(RiggedFigure::Spawn("wright", parent, 1.0f, false), nullptr) << c.warning;
        const std::vector<std::string> warnings = capture.Texts(LogLevel::Warning);
        ASSERT_FALSE(warnings.empty()) << c.warning;
        // Only the last warning is compared because a case can log others first, as the one with
        // two unusable clips may.
        EXPECT_EQ(warnings.back(), c.warning);
    }
    EXPECT_EQ(parent->ChildCount(), 0); // a failed figure leaves no node behind

    // A wrong hand bone is not fatal. Its warning comes before the one for the fall clip, hence
    // front(), and the socket tip falls back to the figure's own position.
    Write("Rigged/wright.json", Manifest(FullClips, "Wrist"));
    {
        Platform::Log::Capture capture;
        RiggedFigure* handless = RiggedFigure::Spawn("wright", parent, 1.0f, false);
        ASSERT_NE(handless, nullptr);
        EXPECT_EQ(capture.Texts(LogLevel::Warning).front(), "[Duskvane.Rigged] wright: hand bone 'Wrist' not found");
        EXPECT_EQ(handless->SocketTipWorld(), handless->Node().Position());
    }
    Write("Rigged/wright_model.json", R"({"format": "duskvane-model/1", "nodes": [{"name": "Empty"}]})");
    // The spawn above loaded the old model, which stays cached, so the rewritten file is not seen
    // until the animation resources are unloaded. The same holds after the removal below.
    Platform::AnimationResources::UnloadAll();
    Platform::Log::Capture capture;
    EXPECT_EQ(RiggedFigure::Spawn("wright", parent, 1.0f, false), nullptr);
    EXPECT_EQ(capture.Texts(LogLevel::Warning).back(), "[Duskvane.Rigged] wright: no SkinnedMeshRenderer in the model");
    std::filesystem::remove(folder.Path() / "Rigged/wright_model.json");
    Platform::AnimationResources::UnloadAll();
    capture.Clear();
    EXPECT_EQ(RiggedFigure::Spawn("wright", parent, 1.0f, false), nullptr);
    EXPECT_EQ(capture.Texts(LogLevel::Warning).back(), "[Duskvane.Rigged] wright: model Resources/Rigged/wright_model missing");
}

TEST_F(RiggedFigureTest, TryApplyFigureBuildsBothSidesWithTokenBaseAndMeasurements)
{
    auto materials = std::make_unique<PresentationMaterials>(nullptr, nullptr);
    // One slot per type and side, found through MeshIndex. TryApplyFigure fills both Wright slots
    // in a single call.
    std::array<MiniatureLook, 26> looks{};
    MiniatureFactory factory{2.0f, 400, false, true, true};
    PieceDims dims;
    PieceSet::OwnedMeshes owned;
    Platform::Log::Capture quiet;
    EXPECT_FALSE(PieceSet::TryApplyFigure(EntityType::Howler, looks, factory, 2.0f, materials.get(), owned, dims,
                                          parent)); // no manifest: silently
    EXPECT_FALSE(PieceSet::TryApplyFigure(EntityType::Core, looks, factory, 2.0f, materials.get(), owned, dims, parent));
    ASSERT_TRUE(PieceSet::TryApplyFigure(EntityType::Wright, looks, factory, 2.0f, materials.get(), owned, dims, parent));
    EXPECT_EQ(parent->ChildCount(), 0); // the probe is gone again

    const MiniatureLook& player = looks[static_cast<std::size_t>(EntityVisualPool::MeshIndex(EntityType::Wright, Side::Player))];
    const MiniatureLook& opponent =
        looks[static_cast<std::size_t>(EntityVisualPool::MeshIndex(EntityType::Wright, Side::Opponent))];
    ASSERT_NE(player.Figure, nullptr);
    EXPECT_EQ(player.Figure->Id, "wright");
    EXPECT_FALSE(player.Figure->Rust);
    EXPECT_TRUE(opponent.Figure->Rust);
    EXPECT_EQ(player.Figure->Normal->Name(), "Duskvane.Piece.rigged.wright.player");
    EXPECT_EQ(opponent.Figure->Flash->Name(), "Duskvane.Piece.rigged.wright.opponent.flash");
    EXPECT_FLOAT_EQ(player.Figure->Burnt->GetFloat(PieceSet::CullId), 2.0f);
    // The figure stands on a 1.2 mm base; at scale 2 that is 0.0024 m.
    EXPECT_NEAR(player.Figure->LiftMeters, 1.2f * 0.001f * 2.0f, 1e-7f);
    ASSERT_NE(player.Mesh, nullptr);
    EXPECT_EQ(player.Mesh->Name(), "Duskvane.FigureBase.rigged.wright.player");
    // The look's own mesh is the base, drawn with the common miniature material, while the figure
    // has separate materials with its team texture. The texture comparison below depends on that
    // split.
    EXPECT_EQ(player.Normal, std::vector<Platform::Material*>{materials->Miniature()});
    ASSERT_NE(player.Figure->Token.Mesh, nullptr);
    EXPECT_EQ(player.Figure->Token.Mesh->Name(), "Duskvane.Wright.Player");
    EXPECT_NE(player.Normal[0]->GetTexture(RenderSetup::BaseMapId), opponent.Figure->Normal->GetTexture(RenderSetup::BaseMapId));
    // Dims stay in unscaled millimetres, unlike LiftMeters: the 1.2 mm base plus the 40 mm height
    // gives 41.2.
    EXPECT_FLOAT_EQ(dims.Top(EntityType::Wright), 41.2f);
    EXPECT_FLOAT_EQ(dims.Center(EntityType::Wright), 1.2f + 18.0f);
    EXPECT_FLOAT_EQ(dims.Reach(EntityType::Wright), 12.0f);
    EXPECT_EQ(owned.size(), 4u); // two tokens, two bases
}

TEST_F(RiggedFigureTest, PooledVisualsSpawnTheirFigureOnceAndShowItWithTheirScale)
{
    auto materials = std::make_unique<PresentationMaterials>(nullptr, nullptr);
    std::array<MiniatureLook, 26> looks{};
    MiniatureFactory factory{2.0f, 400, false, true, true};
    PieceDims dims;
    PieceSet::OwnedMeshes owned;
    Platform::Log::Capture quiet;
    // The looks are filled before the pool is built, so the looks it receives already carry the
    // figure.
    ASSERT_TRUE(PieceSet::TryApplyFigure(EntityType::Wright, looks, factory, 2.0f, materials.get(), owned, dims, parent));
    Platform::SceneNode* minis = scene.CreateNode("Miniatures");
    EntityVisualPool pool(minis, looks, materials->Miniature());
    pool.Prewarm(2, 0);
    const MiniatureLook& look = looks[static_cast<std::size_t>(EntityVisualPool::MeshIndex(EntityType::Wright, Side::Player))];
    // One figure is spawned for each of the two prewarmed visuals, so the later Acquire creates
    // neither a visual nor a figure.
    EXPECT_EQ(pool.PrewarmFigures(look.Figure.get()), 2);
    EXPECT_FALSE(minis->GetChild(0)->ActiveSelf()); // back to inactive after the prewarm

    EntityVisual* visual = pool.Acquire(4, EntityType::Wright, Side::Player);
    ASSERT_NE(visual->Figure, nullptr);
    EXPECT_TRUE(visual->FigureActive);
    EXPECT_EQ(pool.CreatedCount(), 2);
    Platform::SceneNode& node = visual->Figure->Node();
    EXPECT_TRUE(node.ActiveSelf());
    EXPECT_TRUE(node.Generated());
    EXPECT_NEAR(node.LocalPosition().y, look.Figure->LiftMeters, 1e-7f);
    EXPECT_EQ(visual->Figure->Renderer()->SharedMaterial(), look.Figure->Normal);
    EXPECT_EQ(visual->Figure->Current(), "idle");
    // An acquired figure is active but not drawn until a scale has been applied, which turns on
    // the figure and its base together.
    EXPECT_FALSE(visual->Figure->Renderer()->Enabled());
    visual->ApplyScale(1.0f);
    EXPECT_TRUE(visual->Figure->Renderer()->Enabled());
    EXPECT_TRUE(visual->Renderer->Enabled()); // the base
    // Base and figure take their materials separately, so a flash has to pass both.
    visual->UseMaterials(&look.Flash, look.Figure->Flash);
    EXPECT_EQ(visual->Figure->Renderer()->SharedMaterial(), look.Figure->Flash);

    // Bound to a look without a figure, the figure stays with the visual, hidden.
    pool.Release(visual);
    EntityVisual* tank = pool.Acquire(5, EntityType::Bulwark, Side::Player);
    // The visual just released is handed out again although the other one is free. That makes it
    // certain that this one carries a figure its new look does not use.
    ASSERT_EQ(tank, visual);
    EXPECT_FALSE(tank->FigureActive);
    EXPECT_FALSE(tank->Figure->Node().ActiveSelf());
}

TEST(WrightActivity, ClipFollowsMotionOrderAndDeath)
{
    struct Case
    {
        FigureState current;
        float speed;
        bool working, dead;
        FigureState next;
    };
    // Speed has a dead band: walking starts above 3 (3 does not, 3.01 does) and has stopped by
    // 1.5, while at 2 the current state is kept, so small speed changes do not make the clip
    // flicker. Motion wins over work, death wins over both, and Fall is final even at speed 9 with
    // dead false.
    for (const Case c : {Case{FigureState::Walk, 2, false, false, FigureState::Walk},
                         Case{FigureState::Idle, 2, false, false, FigureState::Idle},
                         Case{FigureState::Idle, 3, true, false, FigureState::Work},
                         Case{FigureState::Idle, 3.01f, true, false, FigureState::Walk},
                         Case{FigureState::Walk, 1.5f, false, false, FigureState::Idle},
                         Case{FigureState::Fall, 9, false, false, FigureState::Fall},
                         Case{FigureState::Work, 0, true, true, FigureState::Fall}})
    {
        EXPECT_EQ(WrightActivity::Next(c.current, c.speed, c.working, c.dead), c.next);
    }
    EXPECT_EQ(WrightActivity::ClipName(FigureState::Work), "work");
    // A value outside the enum falls back to the idle clip.
    EXPECT_EQ(WrightActivity::ClipName(static_cast<FigureState>(9)), "idle");
    // The footprint spans 0 to 2 from its low corner, not around a centre. From (-3, -4) the
    // nearest point is (0, 0), giving 5; (1, 1) is inside; (2, 3) is 1 beyond the edge.
    EXPECT_FLOAT_EQ(WrightActivity::DistanceToFootprint(-3, -4, 0, 0, 2), 5.0f);
    EXPECT_FLOAT_EQ(WrightActivity::DistanceToFootprint(1, 1, 0, 0, 2), 0.0f);
    EXPECT_FLOAT_EQ(WrightActivity::DistanceToFootprint(2, 3, 0, 0, 2), 1.0f);

    EntityView builder;
    builder.Order = OrderKind::Repair;
    // Repair counts as work even with a null second argument, while Move does not, even with a
    // target id set.
    EXPECT_TRUE(WrightActivity::OrderReadsAsWork(builder, nullptr));
    builder.Order = OrderKind::Move;
    builder.OrderTargetId = 4;
    EXPECT_FALSE(WrightActivity::OrderReadsAsWork(builder, nullptr));
}

} // namespace
} // namespace Duskvane::Presentation
