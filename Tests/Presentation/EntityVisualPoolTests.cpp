/*
 * Tests how entity visuals are pooled: how many to make, how one is acquired, bound to a look,
 * scaled, switched to far meshes and released. The fixture builds a scene, meshes, materials and a
 * table of looks, and the pool picks an entry from that table by type and side at Acquire. Release
 * hides a visual and puts it back for reuse, so several checks follow one visual through a second
 * binding. Looks hold raw pointers to meshes and materials owned by the fixture, which must
 * outlive the pool.
 */
#include "Contracts/Ruleset.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Presentation/EntityVisualPool.h"
#include "Presentation/Pieces/PieceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace Duskvane::Presentation
{
namespace
{

// Walks down from the scene's roots, so turret rigs and other nested nodes count as well as the
// pool's direct children.
int32_t CountNodes(const Platform::Scene& scene)
{
    int32_t count = 0;
    for (int32_t i = 0; i < scene.RootCount(); ++i)
    {
        scene.GetRoot(i)->VisitSubtree([&count](const Platform::SceneNode&) { ++count; });
    }
    return count;
}

TEST(EntityVisualPool, CapacitiesAndLookIndex)
{
    int32_t units = 0;
    int32_t structures = 0;
    // Without rules the base sizes are 24 and 8; the flag adds a margin of 16 units and 8
    // structures.
    EntityVisualPool::CapacityFor(nullptr, false, units, structures);
    EXPECT_EQ(units, 24);
    EXPECT_EQ(structures, 8);
    EntityVisualPool::CapacityFor(nullptr, true, units, structures);
    EXPECT_EQ(units, 40);
    EXPECT_EQ(structures, 16);
    const Ruleset* rules = nullptr;
    ASSERT_TRUE(Ruleset::TryGet("v3", rules));
    EntityVisualPool::CapacityFor(rules, true, units, structures);
    // The base is twice the per-side cap but not less than the size used without rules. A unit cap
    // of 10 gives max(24, 20) + 16 = 40, a cap of 30 gives 60 + 16 = 76.
    EXPECT_EQ(units, std::max(24, 2 * rules->UnitCapPerSide()) + 16);
    EXPECT_EQ(structures, std::max(8, 2 * rules->StructureCapPerSide()) + 8);
    // The index is 2 x type + side, so type 12 for the opponent gives 25, the last slot of the
    // 26-entry table.
    EXPECT_EQ(EntityVisualPool::MeshIndex(EntityType::Harpooners, Side::Opponent), 25);
    EXPECT_EQ(EntityVisualPool::MeshIndex(EntityType::Skimmer, Side::Player), 0);
}

class EntityVisualTest : public Tests::PieceResourcesTest
{
protected:
    void SetUp() override
    {
        PieceResourcesTest::SetUp();
        auto shader = Platform::ShaderLibrary::Find(Platform::ShaderLibrary::UnlitShaderName);
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // with null materials.
        ASSERT_NE(shader, nullptr);
        start = std::make_unique<Platform::Material>(shader, "start");
        normal = std::make_unique<Platform::Material>(shader, "normal");
        flash = std::make_unique<Platform::Material>(shader, "flash");
        root = scene.CreateNode("Miniatures");
        Look(EntityType::Skimmer, Side::Player) = MiniatureLook(&body, {normal.get()}, {flash.get()});
        Look(EntityType::Skimmer, Side::Player).Lod1 = &far;
        // The offset is multiplied by the scale of 2, so a height of 0.01 puts the pivot at 0.02.
        rig = std::make_shared<PieceRig>(&turret, Platform::Vector3{0.0f, 0.01f, 0.0f}, Platform::Vector3{}, true, false,
                                         2.0f, 0.0f, &turretFar);
        // The body lists two materials so that the scale test can show that the turret takes just
        // the first.
        Look(EntityType::Bulwark, Side::Player) =
            MiniatureLook(&body, {normal.get(), flash.get()}, {flash.get()}, {}, rig, nullptr, false, &far);
        figure = std::make_shared<FigureLook>("wright", false, normal.get(), flash.get(), nullptr, 0.0024f, 2.0f,
                                              MiniatureLook(&token, {normal.get()}, {flash.get()}));
        // This look has no mesh of its own; the figure's token must supply one when the figure
        // cannot be spawned.
        Look(EntityType::Wright, Side::Player) = MiniatureLook(nullptr, {}, {}, {}, nullptr, figure, false, nullptr);
    }

    MiniatureLook& Look(EntityType type, Side side)
    {
        return looks[static_cast<std::size_t>(EntityVisualPool::MeshIndex(type, side))];
    }

    Platform::Scene scene;
    Platform::SceneNode* root = nullptr;
    Platform::Mesh body{"body"};
    Platform::Mesh far{"far"};
    Platform::Mesh turret{"turret"};
    Platform::Mesh turretFar{"turretFar"};
    Platform::Mesh token{"token"};
    std::unique_ptr<Platform::Material> start;
    std::unique_ptr<Platform::Material> normal;
    std::unique_ptr<Platform::Material> flash;
    std::shared_ptr<PieceRig> rig;
    std::shared_ptr<FigureLook> figure;
    std::array<MiniatureLook, 26> looks{};
};

TEST_F(EntityVisualTest, PrewarmedPoolAcquiresAndReleasesWithoutNewSceneObjects)
{
    EntityVisualPool pool(root, looks, start.get());
    pool.Prewarm(3, 2, true, false);
    EXPECT_EQ(pool.CreatedCount(), 5);
    EXPECT_EQ(pool.FreeUnits(), 3);
    EXPECT_EQ(pool.FreeStructures(), 2);
    EXPECT_EQ(root->ChildCount(), 5);
    EXPECT_EQ(root->GetChild(0)->Name(), "Mini.Unit");
    EXPECT_EQ(root->GetChild(4)->Name(), "Mini.Structure");
    EXPECT_FALSE(root->GetChild(0)->ActiveSelf());
    EXPECT_TRUE(root->GetChild(0)->Generated());
    const int32_t nodes = CountNodes(scene); // unit visuals already carry their turret rigs

    std::vector<EntityVisual*> taken;
    // Each round needs two units and one structure, within the 3 and 2 prewarmed, so no visual or
    // node may be added. The Bulwark uses a turret, so its rig must exist before the nodes are
    // counted.
    for (int round = 0; round < 3; ++round)
    {
        taken.push_back(pool.Acquire(7, EntityType::Bulwark, Side::Player));
        taken.push_back(pool.Acquire(8, EntityType::Skimmer, Side::Player));
        taken.push_back(pool.Acquire(9, EntityType::Core, Side::Opponent));
        for (EntityVisual* visual : taken)
        {
            pool.Release(visual);
        }
        taken.clear();
    }
    EXPECT_EQ(pool.CreatedCount(), 5);
    EXPECT_EQ(CountNodes(scene), nodes);

    EntityVisual* visual = pool.Acquire(11, EntityType::Skimmer, Side::Player);
    EXPECT_TRUE(visual->SceneObject->ActiveSelf());
    EXPECT_EQ(visual->Filter->SharedMesh(), &body);
    EXPECT_EQ(visual->Renderer->SharedMaterial(), normal.get());
    EXPECT_FALSE(visual->Renderer->Enabled()); // until the first ApplyScale
    // Mark the visual with one entity's state, so that a field missed by the reset would show up
    // on the next holder.
    visual->Selected = true;
    visual->Candidate = true;
    visual->FlashTimer = 0.3f;
    visual->Wrecked = true;
    visual->Motion.Valid = true;
    visual->RallyShown = true;
    visual->RallyFlagX = 0.4f;
    visual->AimTargetId = 3;
    pool.Release(visual);
    EXPECT_EQ(visual->EntityId, 0);
    EXPECT_FALSE(visual->SceneObject->ActiveSelf());
    EXPECT_FALSE(visual->Selected);
    EntityVisual* again = pool.Acquire(12, EntityType::Skimmer, Side::Player);
    // Reuse is last in, first out: two other unit visuals are free, yet the one just released
    // comes back.
    ASSERT_EQ(again, visual);
    EXPECT_EQ(again->EntityId, 12);
    EXPECT_FALSE(again->Candidate);
    EXPECT_FLOAT_EQ(again->FlashTimer, 0.0f);
    EXPECT_FALSE(again->Wrecked);
    EXPECT_FALSE(again->Motion.Valid);
    EXPECT_FALSE(again->RallyShown);
    EXPECT_FLOAT_EQ(again->RallyFlagX, 0.4f); // the flag's place is kept
    EXPECT_EQ(again->AimTargetId, 0);
    EXPECT_FLOAT_EQ(again->ProductionFraction, -1.0f);

    // A type outside the looks binds an empty look; a visual past the prewarmed ones is made.
    EntityVisual* extra = pool.Acquire(13, EntityType::Core, Side::Player);
    EntityVisual* extra2 = pool.Acquire(14, EntityType::Foundry, Side::Player);
    EntityVisual* extra3 = pool.Acquire(15, EntityType::Extractor, Side::Player);
    // Two structures were free, so the third request makes a new one: 5 + 1 = 6. Free units do not
    // help, as structures draw on their own stock.
    EXPECT_EQ(pool.CreatedCount(), 6);
    EXPECT_EQ(extra->Filter->SharedMesh(), nullptr);
    EXPECT_FALSE(extra3->HasMesh());
    (void)extra2;
}

TEST_F(EntityVisualTest, ApplyScaleShowsAVisualOnlyAboveItsThreshold)
{
    EntityVisualPool pool(root, looks, start.get());
    EntityVisual* visual = pool.Acquire(1, EntityType::Skimmer, Side::Player);
    visual->ApplyScale(0.002f); // the test is strictly greater
    EXPECT_FALSE(visual->Renderer->Enabled());
    visual->Pop = 0.5f;
    // Pop multiplies the scale before the test: 0.5 x 0.003 = 0.0015 is below the limit of 0.002,
    // although 0.003 alone would pass.
    visual->ApplyScale(0.003f);
    EXPECT_FALSE(visual->RendererVisible);
    visual->Pop = 1.0f;
    visual->ScaleSquash = 0.5f;
    visual->ApplyScale(0.01f);
    EXPECT_TRUE(visual->Renderer->Enabled());
    // Width and depth follow the scale, but the height is ScaleSquash itself: 0.5, not 0.01 x 0.5
    // = 0.005.
    EXPECT_EQ(visual->SceneTransform->LocalScale(), (Platform::Vector3{0.01f, 0.5f, 0.01f}));
    visual->ApplyScale(0.001f);
    EXPECT_FALSE(visual->Renderer->Enabled());

    EntityVisual* tank = pool.Acquire(2, EntityType::Bulwark, Side::Player);
    ASSERT_TRUE(tank->TurretActive);
    Platform::MeshRenderer* turretRenderer = tank->Turret->TurretRenderer();
    EXPECT_EQ(tank->Turret->PartMesh(), &turret);
    EXPECT_EQ(turretRenderer->SharedMaterial(), normal.get());
    EXPECT_EQ(turretRenderer->MaterialCount(), 1);
    EXPECT_NEAR(tank->Turret->Pivot()->LocalPosition().y, 0.02f, 1e-7f);
    EXPECT_FALSE(turretRenderer->Enabled());
    tank->ApplyScale(0.5f);
    EXPECT_TRUE(turretRenderer->Enabled());
    EXPECT_TRUE(tank->PartsShown());
    // The turret has its own renderer, so a material swap must reach it too, or only the hull
    // would flash.
    tank->UseMaterials(&tank->Look.Flash, nullptr);
    EXPECT_EQ(turretRenderer->SharedMaterial(), flash.get());

    // Bound to a look without a turret, the rig hides.
    pool.Release(tank);
    EntityVisual* skimmer = pool.Acquire(3, EntityType::Skimmer, Side::Opponent);
    // A pooled visual keeps its turret objects when it is bound again, so they must be switched
    // off for a look that has none.
    ASSERT_EQ(skimmer, tank);
    EXPECT_FALSE(skimmer->TurretActive);
    EXPECT_FALSE(skimmer->Turret->Pivot()->ActiveSelf());

    // Made without a pool, this visual has no scene objects: scaling and mesh swaps must pass
    // without effect, while Bind still records the entity.
    EntityVisual headless(5, EntityType::Core, Side::Opponent);
    EXPECT_TRUE(headless.IsHeadless());
    EXPECT_FALSE(headless.PooledAsUnit);
    EXPECT_FLOAT_EQ(headless.HealthFraction, 1.0f);
    headless.ApplyScale(1.0f);
    EXPECT_FALSE(headless.SetLod1(true));
    headless.Bind(6, EntityType::Skimmer, Side::Player, looks[0]);
    EXPECT_EQ(headless.EntityId, 6);
}

TEST_F(EntityVisualTest, FarMeshesSwapWithTheirTurretPart)
{
    EntityVisualPool pool(root, looks, start.get());
    // Written after the pool was made and still seen by Acquire, so the pool reads the caller's
    // table and not a copy. Slot 1 is the opponent's Skimmer: 2 x 0 + 1.
    looks[1] = MiniatureLook(&body, {normal.get()}, {flash.get()}); // no far mesh
    EntityVisual* plain = pool.Acquire(1, EntityType::Skimmer, Side::Opponent);
    EXPECT_FALSE(plain->SetLod1(true));
    EXPECT_FALSE(plain->SetLod1(true));
    EXPECT_EQ(plain->Filter->SharedMesh(), &body);

    EntityVisual* tank = pool.Acquire(2, EntityType::Bulwark, Side::Player);
    EXPECT_TRUE(tank->SetLod1(true));
    EXPECT_EQ(tank->Filter->SharedMesh(), &far);
    EXPECT_EQ(tank->Turret->PartMesh(), &turretFar);
    // The result tells whether the far mesh is in use, not whether the call changed anything, so a
    // repeat gives true again.
    EXPECT_TRUE(tank->SetLod1(true));
    EXPECT_FALSE(tank->SetLod1(false));
    EXPECT_EQ(tank->Filter->SharedMesh(), &body);
    EXPECT_EQ(tank->Turret->PartMesh(), &turret);
}

TEST_F(EntityVisualTest, AFigureThatCannotSpawnIsTriedOnceAndFallsBackToItsToken)
{
    EntityVisualPool pool(root, looks, start.get());
    pool.Prewarm(2, 0);
    Platform::Log::Capture capture;
    EXPECT_EQ(pool.PrewarmFigures(nullptr), 0);
    EXPECT_EQ(pool.PrewarmFigures(figure.get()), 0); // no manifest in this folder
    // The failure is recorded on the look that both visuals share, so one failed try stops later
    // ones for either.
    EXPECT_TRUE(figure->SpawnFailed);
    const std::size_t warnings = capture.Texts(Platform::LogLevel::Warning).size();
    EXPECT_EQ(warnings, 1u);
    EntityVisual* a = pool.Acquire(1, EntityType::Wright, Side::Player);
    EntityVisual* b = pool.Acquire(2, EntityType::Wright, Side::Player);
    EXPECT_EQ(capture.Texts(Platform::LogLevel::Warning).size(), warnings); // never tried again
    EXPECT_EQ(a->Filter->SharedMesh(), &token);
    EXPECT_EQ(b->Renderer->SharedMaterial(), normal.get());
    EXPECT_FALSE(a->FigureActive);

    figure->Token = MiniatureLook();
    pool.Release(a);
    // The only free unit visual is the one just released, so no token mesh or material from its
    // earlier use may remain.
    EntityVisual* c = pool.Acquire(3, EntityType::Wright, Side::Player);
    EXPECT_EQ(c->Filter->SharedMesh(), nullptr); // an empty look without token materials
    EXPECT_EQ(c->Renderer->MaterialCount(), 0);
}

} // namespace
} // namespace Duskvane::Presentation
