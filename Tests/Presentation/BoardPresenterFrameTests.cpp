// The presenter's frame beyond the merge: the order of its steps and the later parts it hands
// work to, the key light on a turned board, reduced-detail meshes with their hysteresis, the
// construction cut and the tread on their property blocks, turret aim, rigged-figure clips and
// the rally flags' show timers.

#include "Presentation/BoardPresenter.h"

#include "../Interaction/FakeSimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "PackedScenario.h"
#include "Pieces/PieceTestSupport.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "Support/AllocationScope.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardPresenter;
using Presentation::EntityVisual;

// Renders the presenter frame by frame against a fake battle that the tests edit in between, then
// reads the result back from visuals, meshes, materials and property blocks. The base fixture
// builds the scene and the presenter but leaves Initialize to each test, so that switches,
// resources and the world's rotation can be set first. The derived fixtures choose where resources
// come from and clear the piece caches around the test. Several tests run a table of cases on one
// presenter, where the state left by one case is the start of the next. This NaN marks a property
// that a block does not hold.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A battle view with the larger rule sets' face, of which only the rally points answer.
class RallyView final : public Interaction::Testing::FakeSimulationView, public ISimulationViewV3
{
public:
    using FakeSimulationView::CheckPlacement;

    // Keyed by producer id, where a missing key means that no point is set. Tests add, move and
    // erase entries between frames to play out a player's changes.
    std::map<int32_t, LogicalPoint> RallyPoints;

    std::string RulesetId() const override { return "v3"; }
    const Ruleset& Rules() const override { return Ruleset::V3; }
    // From here the answers are neutral: no size, nobody busy, empty queues and no income. A test
    // that needs one of them must give it a real value first.
    int32_t MapWidthMm() const override { return 0; }
    int32_t MapDepthMm() const override { return 0; }
    BuildMode BuildModeOf(Side) const override { return BuildMode{}; }
    bool IsBuilderBusy(int32_t) const override { return false; }
    int32_t FindIdleBuilder(Side, EntityType, LogicalPoint) const override { return 0; }
    // Accepts every placement. A function of this name hides the base's overloads, which is why
    // the using-declaration at the top of the class brings them back.
    RejectReason CheckPlacement(Side, EntityType, GridCell, int32_t) const override
    {
        return RejectReason::None;
    }
    int32_t GetProducerQueueLength(int32_t) const override { return 0; }
    bool TryGetProducerQueueItem(int32_t, int32_t, ProductionItemView&) const override { return false; }
    bool TryGetRallyPoint(int32_t producerId, LogicalPoint& point) const override
    {
        const auto it = RallyPoints.find(producerId);
        // The point is written on a miss too, so a caller that reuses its variable does not keep
        // the point of another producer.
        point = it != RallyPoints.end() ? it->second : LogicalPoint{};
        return it != RallyPoints.end();
    }
    int32_t FindLeastBusyProducer(Side, EntityType) const override { return 0; }
    SideCapsView GetSideCaps(Side) const override { return SideCapsView{}; }
    int32_t GetIncomeMilliPerTick(Side) const override { return 0; }
};

class FrameTest : public RenderTest
{
protected:
    // Stops short of Initialize: a test first adjusts what the presenter should find when it
    // starts, then calls it with the scale it wants.
    void SetUp() override
    {
        RenderTest::SetUp();
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        _scene.MakeActive();
        world = _scene.CreateNode("World");
        presenter = world->AddComponent<BoardPresenter>();
        sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
    }
    void TearDown() override
    {
        // A static switch shared by all presenters in the process, so it is put back to on here
        // and cannot leak into the next test.
        BoardPresenter::UsePieces = true;
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        RenderTest::TearDown();
    }

    // A unit moves by (dx, dz) map millimetres in one tick, drawn at the tick's end.
    void Step(int32_t id, int32_t dx, int32_t dz, float dt = 0.05f)
    {
        for (EntityView& e : sim.Entities)
        {
            if (e.Id == id)
            {
                // The old position must be saved before the new one is written; the other way
                // round both would be equal and the tick would show no movement.
                e.PreviousPosition = e.Position;
                e.Position = {e.Position.X + dx, e.Position.Z + dz};
            }
        }
        // Drawn even when no entity has the id, so a wrong id shows up as a unit that stands
        // still.
        presenter->RenderFrame(1.0f, dt);
        if (advanceScene)
        {
            // Runs after the presenter's frame, so the figures advance with the clip and speed
            // that this frame has just chosen.
            _scene.RunFrame(dt);
        }
    }
    // The reference points into sim.Entities, so fetch it again after entities are added or
    // removed. An unknown id throws, which ends the test at the faulty line.
    EntityView& Entity(int32_t id)
    {
        for (EntityView& e : sim.Entities)
        {
            if (e.Id == id)
            {
                return e;
            }
        }
        throw std::out_of_range("no entity");
    }
    // Leaves the entities untouched. Since frames are drawn at the tick's end, a unit that has
    // just stepped stands still here at its new position.
    void Frames(int32_t count, float dt = 0.05f)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            presenter->RenderFrame(1.0f, dt);
            if (advanceScene)
            {
                _scene.RunFrame(dt);
            }
        }
    }
    static float BlockFloat(const Platform::Renderer& renderer, int32_t id)
    {
        Platform::PropertyBlock block;
        renderer.GetPropertyBlock(block);
        // Stays NaN when the block lacks the property. Comparisons with NaN fail, so a missing
        // value cannot pass for zero.
        float value = NaN;
        block.TryGetFloat(id, value);
        return value;
    }

    Platform::Scene _scene;
    Platform::SceneNode* world = nullptr;
    BoardPresenter* presenter = nullptr;
    RallyView sim;
    // The scene's own frame (figure clips advance in it) runs after each presenter frame.
    bool advanceScene = false;
};

// With the repository's packed pieces, in the layered look (far meshes, treads, turrets, cut
// structures).
class PiecesFrameTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // Pieces cached from another resource root would otherwise be served here, so the caches
        // are emptied before the root changes and again after the test.
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        FrameTest::SetUp();
        // Must follow FrameTest::SetUp, which resets the tuning and could undo the override.
        Presentation::PresentationTuning::V3LookOverride = true;
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }
};

// The scene holds just the world node, so there is no main camera to take the eye position from.
TEST_F(FrameTest, WithoutACameraTheEffectsFaceASeatBeforeTheBoard)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {3000, 3000});
    presenter->RenderFrame(0.0f, 0.016f);
    // No camera: the effects face a seat in front of the board's near edge.
    EXPECT_FLOAT_EQ(0.4f, presenter->ViewerLocal().y);
    EXPECT_FLOAT_EQ(-0.15f, presenter->ViewerLocal().z);
}

TEST_F(FrameTest, ADestroyedMiniatureBecomesAWreckOnlyWhereItsTypeHasOne)
{
    Presentation::PresentationTuning::V3LookOverride = true;
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    for (int32_t id = 1; id <= 3; ++id)
    {
        sim.Add(id, Side::Player, EntityType::Skimmer, {1000 * id, 3000});
    }
    presenter->RenderFrame(0.0f, 0.016f);
    const int32_t free = presenter->Pool()->FreeUnits();

    // One destroyed becomes a wreck, one simply gone goes back to the pool.
    presenter->FindVisual(1)->Destroyed = true;
    // Entities 1 and 2 leave the battle in the same frame and differ only in the flag set by hand
    // on visual 1, so that flag alone decides between wreck and pool.
    sim.Entities.erase(sim.Entities.begin(), sim.Entities.begin() + 2);
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_NE(nullptr, presenter->FindWreck(1));
    EXPECT_TRUE(presenter->FindWreck(1)->Wrecked);
    EXPECT_EQ(nullptr, presenter->FindWreck(2));
    // Just one unit came back, that of entity 2; the wreck still holds its own.
    EXPECT_EQ(free + 1, presenter->Pool()->FreeUnits());

    // The classic look keeps no wrecks of the smaller product's own types.
    Presentation::PresentationTuning::V3LookOverride = false;
    // This frame lets the remaining visual take on the classic look before its entity dies.
    presenter->RenderFrame(0.0f, 0.016f);
    presenter->FindVisual(3)->Destroyed = true;
    sim.Entities.clear();
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(nullptr, presenter->FindWreck(3));
}

TEST_F(FrameTest, TheKeyLightTurnsWithTheBoard)
{
    // A turn about the vertical axis alone would leave the light's y as it was; the added pitch
    // lets the test see a mistake in that component too. The right-hand factor applies first, so
    // the board is pitched and then turned.
    const Platform::Quaternion turn = Platform::Quaternion::AngleAxis(90.0f, Platform::Vector3::Up()) *
                                      Platform::Quaternion::AngleAxis(30.0f, {1.0f, 0.0f, 0.0f});
    world->SetLocalRotation(turn);
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    const Platform::Vector3 expected = turn * BoardPresenter::KeyLightBoard;
    const Platform::Vector3 light = presenter->KeyLightWorld();
    EXPECT_NEAR(expected.x, light.x, 1e-5f);
    EXPECT_NEAR(expected.y, light.y, 1e-5f);
    EXPECT_NEAR(expected.z, light.z, 1e-5f);
    // A rotation keeps lengths, so a unit result also shows that the board's own light direction
    // is of unit length.
    EXPECT_NEAR(1.0f, std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z), 1e-5f);
    // The shader reads the direction from the material, so the value must arrive there as well. A
    // w of zero marks it as a direction, not a position.
    const Platform::Vector4 onMiniature =
        presenter->Materials()->Miniature()->GetVector(Presentation::RenderSetup::KeyLightDirId);
    EXPECT_NEAR(expected.x, onMiniature.x, 1e-5f);
    EXPECT_NEAR(expected.y, onMiniature.y, 1e-5f);
    EXPECT_NEAR(expected.z, onMiniature.z, 1e-5f);
    EXPECT_FLOAT_EQ(0.0f, onMiniature.w);

    // Turned back, the next frame follows.
    world->SetLocalRotation(Platform::Quaternion::Identity());
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_NEAR(BoardPresenter::KeyLightBoard.x, presenter->KeyLightWorld().x, 1e-6f);
    EXPECT_NEAR(BoardPresenter::KeyLightBoard.z, presenter->KeyLightWorld().z, 1e-6f);
}

TEST_F(PiecesFrameTest, TheScreenPictureSwitchesToFarMeshesWithHysteresis)
{
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->Initialize(&sim, 0.025f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {3000, 3000});
    sim.Add(2, Side::Opponent, EntityType::Lancer, {5000, 3000});
    sim.AddStructure(3, Side::Player, EntityType::Core, {4, 8}, 2);
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_EQ(3u, presenter->Active().size());
    // Every piece needs a far mesh here, or the counts of three below could not be reached.
    for (const EntityVisual* v : presenter->Active())
    {
        ASSERT_NE(nullptr, v->Look.Lod1) << v->EntityId;
    }
    EXPECT_FALSE(presenter->ScreenLod1()) << "no view frame yet";

    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    frame.WindowMaxX = 2.0;
    frame.WindowMaxZ = 2.0;
    struct Case
    {
        double zeta;
        bool lod1;
    };
    // The order matters, as each case starts from the state the one before it left. The value 1.25
    // appears twice with opposite results: it lies between 1.2 and 1.3, where the earlier state is
    // kept.
    const Case cases[] = {
        {1.25, false}, // between the thresholds, from near: stays near
        {1.19, true},  // zoomed out below 1.2
        {1.25, true},  // between the thresholds, from far: stays far
        {1.3, true},   // at the upper threshold still far
        {1.31, false}, // above it near again
        {1.1, true},   {std::numeric_limits<double>::quiet_NaN(), true}, // no zoom measure keeps the state
        {0.0, true},   {-2.0, true},
        {2.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zeta);
        frame.Zeta = c.zeta;
        presenter->SetScreenView(frame);
        presenter->RenderFrame(0.0f, 0.016f);
        EXPECT_EQ(c.lod1, presenter->ScreenLod1());
        // Shown for all three entities or for none, because the flattened picture has a single
        // zoom for the whole board.
        EXPECT_EQ(c.lod1 ? 3 : 0, presenter->Lod1Shown());
        for (const EntityVisual* v : presenter->Active())
        {
            EXPECT_EQ(c.lod1, v->Lod1Shown) << v->EntityId;
            EXPECT_EQ(c.lod1 ? v->Look.Lod1 : v->Look.Mesh, v->Filter->SharedMesh()) << v->EntityId;
        }
        // The turret is a part with a mesh of its own, so it has to switch together with the hull
        // or the two would differ in detail.
        const EntityVisual* lancer = presenter->FindVisual(2);
        ASSERT_TRUE(lancer->TurretActive);
        EXPECT_EQ(c.lod1 ? lancer->Rig->PartLod1 : lancer->Rig->Part, lancer->Turret->PartMesh());
    }

    // Once warm, switching back and forth allocates nothing.
    {
        Testing::AllocationScope scope;
        // The last case left the near meshes showing, and each value here crosses a threshold, so
        // all four frames really switch.
        for (const double zeta : {1.1, 1.4, 1.1, 1.4})
        {
            frame.Zeta = zeta;
            presenter->SetScreenView(frame);
            presenter->RenderFrame(0.0f, 0.016f);
        }
        EXPECT_EQ(0, scope.Close());
    }

    // Leaving the flattened view brings every near mesh back.
    frame.Zeta = 1.1;
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);
    // Makes sure that far meshes are showing before the view changes; otherwise the zero below
    // would prove nothing.
    ASSERT_EQ(3, presenter->Lod1Shown());
    View::ViewFeatures::SetScreenFlatten(false);
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(presenter->ScreenLod1());
    EXPECT_EQ(0, presenter->Lod1Shown());
    for (const EntityVisual* v : presenter->Active())
    {
        EXPECT_EQ(v->Look.Mesh, v->Filter->SharedMesh()) << v->EntityId;
    }
}

TEST_F(PiecesFrameTest, InTheDiveEachPieceChoosesByItsDistanceToTheEye)
{
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->Initialize(&sim, 0.025f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {3000, 3000});
    Platform::SceneNode* eye = _scene.CreateNode("Eye");
    // The distance is taken from the main camera, so the eye must be marked as such before the
    // first dive frame.
    eye->AddComponent<Platform::Camera>()->SetIsMain(true);
    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    frame.WindowMaxX = 2.0;
    frame.WindowMaxZ = 2.0;
    frame.Dive = 0.5;
    frame.Zeta = 1.0; // would be far in the screen picture
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);
    const EntityVisual* v = presenter->FindVisual(1);
    // Height of the piece above the board's origin, relief included, so that the camera can be
    // placed at an exact distance from it.
    const float base = presenter->ReliefLift() + v->BaseHeight;
    struct Case
    {
        float logicalMetres;
        bool lod1;
    };
    // Again each case starts from the last one's state. A piece goes far somewhere above 24 m and
    // by 25 m, and comes back only below 20 m; at 22 m it therefore stays near the first time and
    // far the second.
    const Case cases[] = {{22.0f, false}, {25.0f, true},  {22.0f, true},
                          {20.0f, true},  {19.9f, false}, {24.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logicalMetres);
        // Straight above the piece; presenter space is the world here.
        eye->SetLocalPosition({v->X, base + c.logicalMetres * 0.025f, v->Z});
        presenter->RenderFrame(0.0f, 0.016f);
        EXPECT_EQ(c.lod1, v->Lod1Shown);
        EXPECT_EQ(c.lod1 ? 1 : 0, presenter->Lod1Shown());
    }
    EXPECT_FALSE(presenter->ScreenLod1()) << "the dive leaves the screen picture's state alone";
}

TEST_F(PiecesFrameTest, AStructureBeingBuiltIsCutAtItsHeightAndATreadScrolls)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(1, Side::Player, EntityType::Bulwark, {3000, 3000});
    sim.AddStructure(3, Side::Player, EntityType::Core, {4, 8}, 2).UnderConstruction = true;
    const int32_t slot = Presentation::EntityVisualPool::MeshIndex(EntityType::Core, Side::Player);
    ASSERT_TRUE(presenter->RevealLook(slot)) << "a loaded structure on its base is cut, not squashed";
    // The full height of the structure in presenter units, against which the cut is measured.
    const float top = presenter->Dims().Top(EntityType::Core) * presenter->ModelMm();

    struct Case
    {
        int32_t permille;
        float height;
    };
    // The height starts at 0.15 so that something shows at once, and grows evenly to 1: at 500
    // permille it is 0.15 + 0.85 x 0.5 = 0.575.
    for (const Case c : {Case{0, 0.15f}, Case{500, 0.575f}, Case{1000, 1.0f}})
    {
        SCOPED_TRACE(c.permille);
        Entity(3).BuildProgressPermille = c.permille;
        presenter->RenderFrame(0.0f, 0.016f);
        const EntityVisual* v = presenter->FindVisual(3);
        EXPECT_TRUE(presenter->HasBuildCut(3));
        EXPECT_NEAR(top * c.height, BlockFloat(*v->Renderer, BoardPresenter::BuildCutId), 1e-7f);
        EXPECT_FLOAT_EQ(1.0f, v->ScaleSquash) << "kept at full height and cut instead";
        // The build height is still tracked here, although it no longer squashes the mesh.
        EXPECT_NEAR(c.height, v->Squash, 1e-6f);
    }
    // Finished: the cut goes in that frame.
    Entity(3).UnderConstruction = false;
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(presenter->HasBuildCut(3));
    // The whole block must go, not just the cut value, since nothing else on this structure needs
    // one.
    EXPECT_FALSE(presenter->FindVisual(3)->Renderer->HasPropertyBlock());

    // The tracked tank's tread travels with its ground distance.
    const EntityVisual* tank = presenter->FindVisual(1);
    ASSERT_NE(nullptr, tank);
    ASSERT_TRUE(tank->Look.Tread);
    // Read before the tank has moved. The tread offset must already be in the block, as a NaN here
    // would fail the first comparison below.
    float last = BlockFloat(*tank->Renderer, BoardPresenter::TreadOffsetId);
    for (int32_t i = 0; i < 4; ++i)
    {
        Step(1, 200, 0);
        const float offset = BlockFloat(*tank->Renderer, BoardPresenter::TreadOffsetId);
        // The distance is summed in millimetres and handed to the shader in thousands of them.
        EXPECT_FLOAT_EQ(tank->Motion.TreadMm * 0.001f, offset);
        EXPECT_GT(offset, last) << i;
        last = offset;
    }

    // With both blocks warm, frames that cut and scroll allocate nothing.
    Entity(3).UnderConstruction = true;
    // Draws one frame with the cut back in place, so that setting it up again falls outside the
    // measured scope.
    Step(1, 200, 0);
    {
        Testing::AllocationScope scope;
        for (int32_t i = 0; i < 3; ++i)
        {
            // The progress changes in every frame, giving heights of 0.405, 0.49 and 0.575, so the
            // block is really rewritten each time.
            Entity(3).BuildProgressPermille = 300 + 100 * i;
            Step(1, 200, 0);
        }
        EXPECT_EQ(0, scope.Close());
    }
    EXPECT_TRUE(presenter->HasBuildCut(3));
}

TEST_F(PiecesFrameTest, ATurretAimsAtItsTargetHoldsItAfterTheShotAndThenRests)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(1, Side::Player, EntityType::Lancer, {4000, 4000});
    sim.Add(2, Side::Opponent, EntityType::Skimmer, {4000, 9000}); // square to the lancer's side
    Entity(1).CurrentTargetId = 2;
    // Two seconds give the turret time to turn a quarter circle, as it swings round over several
    // frames.
    Frames(40);
    EntityVisual* v = presenter->FindVisual(1);
    ASSERT_TRUE(v->TurretActive);
    const float aimed = v->Turret->YawDeg();
    // Which side the target lies on does not matter here, so the sign is dropped.
    EXPECT_NEAR(90.0f, std::abs(aimed), 5.0f);

    // The simulation lets go; the last shot's target is held for 2.5 s.
    Entity(1).CurrentTargetId = 0;
    // Target and hold time are set by hand to the values a ShotFired event leaves on the shooter.
    v->AimTargetId = 2;
    v->AimHoldTimer = BoardPresenter::AimHoldSeconds;
    Frames(20); // 1 s
    EXPECT_NEAR(aimed, v->Turret->YawDeg(), 1.0f);
    Frames(32); // 2.6 s after the shot
    // In all 52 frames of 0.05 s have passed, 2.6 s against a hold of 2.5 s. The turret is given
    // two more seconds to swing back before its angle is checked.
    EXPECT_LE(v->AimHoldTimer, 0.0f);
    Frames(40);
    EXPECT_NEAR(0.0f, v->Turret->YawDeg(), 1.0f) << "back at rest";

    // A target that is nowhere counts as none.
    Entity(1).CurrentTargetId = 99;
    // Half a second is enough for a turret that wrongly followed the missing target to leave its
    // rest position.
    Frames(10);
    EXPECT_NEAR(0.0f, v->Turret->YawDeg(), 1.0f);
}

// A rigged builder figure in a resource folder of its own (no packed pieces there, so every
// other look is procedural).
class FigureFrameTest : public FrameTest
{
protected:
    void SetUp() override
    {
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(folder.Path());
        // The figure's files must be in the folder before a test calls Initialize, as the
        // presenter looks for them there.
        RiggedWright::WriteTo(folder);
        FrameTest::SetUp();
        // Clips advance in the scene's frame, so without this every clip time would stand still.
        advanceScene = true;
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    // A missing visual, figure or clip shows up as a failed comparison instead of a null access.
    // The name is copied, so it stays valid when the figure changes clips.
    std::string Clip(int32_t id) const
    {
        const EntityVisual* v = presenter->FindVisual(id);
        if (v == nullptr || v->Figure == nullptr || !v->Figure->Current().has_value())
        {
            return "";
        }
        return std::string(*v->Figure->Current());
    }

    TempFolder folder;
    Platform::Log::Capture quiet;
};

TEST_F(FigureFrameTest, AFigureWalksIdlesAndWorksWithItsMotionAndItsOrder)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(1, Side::Player, EntityType::Wright, {3000, 3000});
    presenter->RenderFrame(1.0f, 0.05f);
    EntityVisual* v = presenter->FindVisual(1);
    ASSERT_NE(nullptr, v->Figure) << "the figure look is used";
    ASSERT_TRUE(v->FigureActive);
    EXPECT_EQ(Presentation::FigureState::Idle, v->FigureState);
    EXPECT_EQ("idle", Clip(1));

    // Moving: it walks, and keeps walking while it moves.
    for (int32_t i = 0; i < 6; ++i)
    {
        // A step of 100 mm in 0.05 s is 2 m/s, and six of them keep the figure moving for 0.3 s.
        Step(1, 100, 0);
    }
    EXPECT_EQ(Presentation::FigureState::Walk, v->FigureState);
    EXPECT_EQ("walk", Clip(1));

    // Standing still it idles once its speed has died down.
    Frames(40);
    EXPECT_EQ(Presentation::FigureState::Idle, v->FigureState);
    EXPECT_EQ("idle", Clip(1));

    // Standing at its own side's unfinished structure it works, even without a build order.
    const EntityVisual* figure = presenter->FindVisual(1);
    const int32_t cellMm = sim.ScenarioValue->CellMm;
    // Integer division picks the cell under a point a quarter cell further along x. That is the
    // builder's own cell or the next one, which then begins at most a quarter cell away.
    const GridCell cell{(Entity(1).Position.X + cellMm / 4) / cellMm, Entity(1).Position.Z / cellMm};
    EntityView& site = sim.AddStructure(5, Side::Player, EntityType::Core, cell, 2, cellMm);
    site.UnderConstruction = true;
    Frames(2);
    EXPECT_EQ(Presentation::FigureState::Work, figure->FigureState);
    EXPECT_EQ("work", Clip(1));
    // The work clip does not loop: once finished it starts again.
    int32_t restarts = 0;
    float last = figure->Figure->CurrentTime();
    for (int32_t i = 0; i < 24; ++i)
    {
        Frames(1);
        // Within one run the clip time grows, so a smaller value than in the last frame means that
        // the clip began anew.
        restarts += figure->Figure->CurrentTime() < last ? 1 : 0;
        last = figure->Figure->CurrentTime();
    }
    EXPECT_EQ("work", Clip(1));
    // Restarts fall at 0.5 and 1.0 s. Even with the two frames played before the count the total
    // is 1.3 s, short of a third at 1.5 s.
    EXPECT_EQ(2, restarts) << "a 0.5 s clip over 1.2 s";

    // An opponent's site is no build site; a build order on a damaged structure of its own is.
    sim.Entities.pop_back();
    // Takes the same id and cell as the site just removed, so the side is what differs.
    sim.AddStructure(5, Side::Opponent, EntityType::Core, cell, 2, cellMm).UnderConstruction = true;
    Frames(2);
    EXPECT_EQ("idle", Clip(1));
    sim.Entities.pop_back();
    EntityView& depot = sim.AddStructure(6, Side::Player, EntityType::Foundry, {30, 30}, 2, cellMm);
    // Nothing marks this structure as unfinished; it is the missing half of its health and the
    // order naming it that give the builder work.
    depot.HealthMilli = depot.MaxHealthMilli / 2;
    Entity(1).Order = OrderKind::Repair;
    Entity(1).OrderTargetId = 6;
    Frames(2);
    EXPECT_EQ("work", Clip(1));

    // Moving again it walks whatever its order.
    for (int32_t i = 0; i < 6; ++i)
    {
        Step(1, 0, 100);
    }
    EXPECT_EQ("walk", Clip(1));
}

TEST_F(FigureFrameTest, TheWalkClipKeepsPaceWithTheGroundAndNeverCrawls)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(1, Side::Player, EntityType::Wright, {3000, 3000});
    presenter->RenderFrame(1.0f, 0.05f);
    const EntityVisual* v = presenter->FindVisual(1);
    ASSERT_NE(nullptr, v->Figure);
    // Map millimetres per model millimetre at this board's scale.
    const float mapPerModel = presenter->ModelMm() / (presenter->MetersPerLogicalMeter() * 0.001f);
    struct Case
    {
        float modelMmPerSecond;
        float clipSpeed; // the walk clip travels 40 mm/s
    };
    // Clip speed is ground speed over the clip's own 40 mm/s: 20 gives 0.5 and 60 gives 1.5. At 4
    // the quotient would be 0.1, so the lower limit of 0.2 applies.
    for (const Case c : {Case{20.0f, 0.5f}, Case{60.0f, 1.5f}, Case{4.0f, 0.2f}})
    {
        SCOPED_TRACE(c.modelMmPerSecond);
        // Positions are whole map millimetres, so the distance per frame is rounded; 20 mm/s asks
        // for one model millimetre in each 0.05 s frame.
        const auto perFrame = static_cast<int32_t>(std::lround(c.modelMmPerSecond * 0.05f * mapPerModel));
        for (int32_t i = 0; i < 60; ++i)
        {
            // Three seconds of even movement let the measured speed settle before the clip is
            // timed.
            Step(1, perFrame, 0);
        }
        ASSERT_EQ("walk", Clip(1));
        const float before = v->Figure->CurrentTime();
        Step(1, perFrame, 0);
        float advanced = v->Figure->CurrentTime() - before;
        if (advanced < 0.0f)
        {
            advanced += 0.8f; // the loop wrapped
        }
        // The tolerance is a tenth of the expected advance, for example 0.025 s give or take
        // 0.0025 at half speed, which leaves room for the rounded step.
        EXPECT_NEAR(c.clipSpeed * 0.05f, advanced, c.clipSpeed * 0.05f * 0.1f);
    }
}

TEST_F(FigureFrameTest, AHitFigureFlashesInItsOwnMaterial)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(1, Side::Opponent, EntityType::Wright, {3000, 3000});
    presenter->RenderFrame(0.0f, 0.016f);
    EntityVisual* v = presenter->FindVisual(1);
    ASSERT_NE(nullptr, v->Figure);
    ASSERT_NE(nullptr, v->FigureLook);
    EXPECT_EQ(v->FigureLook->Normal, v->Figure->Renderer()->SharedMaterial());
    // The 0.12 s outlast the first frame of 0.05 s with 0.07 s left. Two more frames bring the
    // total to 0.15 s, so the flash is over by then.
    v->FlashTimer = 0.12f;
    presenter->RenderFrame(0.0f, 0.05f);
    EXPECT_TRUE(v->Flashing);
    // A figure is drawn by its own renderer, so the flash must swap the material there and later
    // put the normal one back.
    EXPECT_EQ(v->FigureLook->Flash, v->Figure->Renderer()->SharedMaterial());
    Frames(2);
    EXPECT_FALSE(v->Flashing);
    EXPECT_EQ(v->FigureLook->Normal, v->Figure->Renderer()->SharedMaterial());
}

TEST_F(FrameTest, RallyFlagsShowForAChangedPointOrWhileSelected)
{
    Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
    presenter->Initialize(&sim, 0.025f);
    ASSERT_TRUE(presenter->RallyOn()) << "the packed flag mesh and the clip shader are there";
    // The flags are made up front, so showing one means switching on a node from this fixed set.
    ASSERT_EQ(BoardPresenter::RallyFlagCapacity, presenter->RallyPooled());
    const auto active = [&](int32_t k) { return presenter->RallyFlag(k)->ActiveSelf(); };
    presenter->SetViewBlend(1.0f);
    sim.AddStructure(1, Side::Player, EntityType::Foundry, {4, 4}, 2);
    sim.AddStructure(2, Side::Opponent, EntityType::Foundry, {12, 4}, 2);
    sim.RallyPoints[1] = {3000, 6000};
    sim.RallyPoints[2] = {6000, 6000};
    const auto frame = [&](float dt)
    {
        presenter->RenderFrame(0.0f, dt);
        return presenter->RallyShown();
    };

    EXPECT_EQ(0, frame(0.1f)) << "a point already set at first sight shows only while selected";
    EXPECT_FALSE(active(0));
    const std::vector<int32_t> selection{1, 2};
    presenter->SetSelection(selection);
    // Both producers are selected and both have a point, so the count of one shows that the
    // opponent's is left out.
    EXPECT_EQ(1, frame(0.1f)) << "never the opponent's";
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(1));
    EXPECT_FLOAT_EQ(presenter->RallyFlag(0)->LocalPosition().x, presenter->FindVisual(1)->RallyFlagX);
    // Taken while the guide line is in the batch, to be compared once the selection is empty.
    const int32_t guided = presenter->TableBatch()->VertexCount();
    presenter->SetSelection({});
    EXPECT_EQ(0, frame(0.1f));
    EXPECT_LT(presenter->TableBatch()->VertexCount(), guided) << "the guide goes with the selection";

    // A new point shows for 3 s.
    sim.RallyPoints[1] = {3500, 6000};
    float shown = 0.0f;
    // Adds up the frames in which the flag is visible. The limit of 10 s ends the loop if the flag
    // never goes out, and the check below then fails.
    while (frame(0.1f) == 1 && shown < 10.0f)
    {
        shown += 0.1f;
    }
    EXPECT_NEAR(3.0f, shown, 0.15f);
    // A cleared point hides the flag at once.
    sim.RallyPoints[1] = {4000, 6000};
    // Starts a new 3 s show time, so that the flag is still due when its point is erased one frame
    // later.
    EXPECT_EQ(1, frame(0.1f));
    sim.RallyPoints.erase(1);
    EXPECT_EQ(0, frame(0.1f));

    // Sixteen flags at most.
    for (int32_t i = 0; i < 17; ++i)
    {
        sim.AddStructure(10 + i, Side::Player, EntityType::Foundry, {2 * (i % 8), 14 + 2 * (i / 8)}, 2);
    }
    // The new producers must be seen once without a point. If the points were set before this
    // frame, they would count as already there and no flag would show.
    frame(0.1f); // first sight
    for (int32_t i = 0; i < 17; ++i)
    {
        sim.RallyPoints[10 + i] = {1000 + 100 * i, 1000};
    }
    EXPECT_EQ(16, frame(0.1f));
    EXPECT_TRUE(active(15));
    // Id 26 is the seventeenth producer, the one left without a flag. Producer 1 has lost its
    // point and 2 is the opponent's, so neither takes a place.
    EXPECT_FALSE(presenter->FindVisual(26)->RallyShown);
    Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
}

} // namespace
} // namespace Duskvane::Tests
