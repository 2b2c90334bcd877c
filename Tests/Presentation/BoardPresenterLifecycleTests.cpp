// The board presenter's lifecycle: the relay and deposit props on the packed scenarios, the bound
// battle's faces, rebinding, the teardown and the releases in and outside play, and the rigged
// figures made ahead in the pool.

#include "Presentation/BoardPresenter.h"

#include "../Interaction/FakeSimulationView.h"
#include "Contracts/ISimulationObjectivesViewV3.h"
#include "Contracts/Ruleset.h"
#include "PackedScenario.h"
#include "Pieces/PieceTestSupport.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderObject.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/Chart/ChartSet.h"
#include "Presentation/ChartGround.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainView.h"
#include "Simulation/Battle/Simulation.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::Testing::FakeSimulationView;
using Presentation::BoardPresenter;

// Drives a real BoardPresenter, attached to a node of a private scene, against a fake view holding
// a packed scenario, and checks what it builds, keeps and destroys. The fixture leaves the
// presenter uninitialised, so a test chooses scenario and switches first and then calls Initialize
// or Rebind. SetViewBlend followed by RenderFrame brings the relief and props into the state that
// the checks read. The presenter's piece switch, the tuning overrides, the playing flag and the
// resource root are shared by the whole process, so set-up and tear-down reset them. A second
// fixture does the same with a rigged figure in its resource folder.
class BoardPresenterLifecycleTest : public RenderTest
{
protected:
    void SetUp() override
    {
        PieceResourcesTest::ResetCaches();
        RenderTest::SetUp();
        // The props here come from the repository's own resources; a test that needs broken files
        // swaps the root itself and relies on the tear-down to put it back.
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        _scene.MakeActive();
        _world = _scene.CreateNode("World");
        presenter = _world->AddComponent<BoardPresenter>();
        // The default scenario; a test that wants another replaces it before calling Initialize.
        sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
    }
    void TearDown() override
    {
        // An ASSERT that fails leaves the test body at once, but the tear-down still runs, so the
        // static switches are restored here and not at the end of the tests that change them.
        BoardPresenter::UsePieces = true;
        Platform::Application::SetPlaying(false);
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        RenderTest::TearDown();
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    // The scenario must carry a deposit list, since it is dereferenced unchecked.
    static int32_t DepositCount(const ScenarioDef& s) { return static_cast<int32_t>(s.Deposits->size()); }
    // Finds the prop's entry in the cull list by its renderer. A prop that was never registered
    // gives false, just as one with the wrong flags does, so a true result proves both.
    bool IsMovingTarget(const Platform::SceneNode* prop) const
    {
        const auto* renderer = prop->GetComponent<Platform::MeshRenderer>();
        for (const BoardPresenter::CullTarget& t : presenter->CullTargets())
        {
            if (t.Renderer == renderer)
            {
                return t.Moving && !t.Clippable && !t.ScreenBorder;
            }
        }
        return false;
    }
    // The node must have a mesh filter. The mesh stays owned by others, so a caller that outlives
    // a release has to wrap it in a RenderRef.
    static Platform::Mesh* MeshOf(const Platform::SceneNode* node)
    {
        return node->GetComponent<Platform::MeshFilter>()->SharedMesh();
    }

    Platform::Scene _scene;
    Platform::SceneNode* _world = nullptr;
    BoardPresenter* presenter = nullptr;
    FakeSimulationView sim;
    // The derricks the presenter should show for a scenario under its bound rules.
    int32_t ExpectedDerricks(const ScenarioDef& s) const
    {
        // Reads the rules the presenter has bound, so this is meaningful only after Initialize or
        // Rebind; before that, and after a release, it gives 0.
        if (presenter->BattleRules() == nullptr || !presenter->BattleRules()->Derricks() ||
            !s.Objectives.has_value())
        {
            return 0;
        }
        int32_t n = 0;
        for (const std::optional<ObjectiveDef>& o : *s.Objectives)
        {
            // An objective slot can be empty, and an empty slot counts as no derrick.
            n += o.has_value() && o->Kind == ObjectiveKind::Derrick ? 1 : 0;
        }
        return n;
    }
};

// Adding the component builds nothing by itself: nodes, props and bound rules appear only with
// Initialize or Rebind.
TEST_F(BoardPresenterLifecycleTest, AFreshPresenterHasNoSceneObjectsAndNoProps)
{
    EXPECT_EQ(0, _world->ChildCount());
    EXPECT_FALSE(presenter->Initialized());
    EXPECT_EQ(0, presenter->PropCount());
    EXPECT_EQ(0, presenter->PropKindCount());
    EXPECT_EQ(0, presenter->FiguresPrewarmed());
    EXPECT_EQ(nullptr, presenter->BattleRules());
}

// One presenter walks through the packed scenarios, so from the second pass on Initialize also has
// to replace a board that is already built, without leaving props of the previous scenario in the
// counts.
TEST_F(BoardPresenterLifecycleTest, TheRelayAndEveryDepositStandAsPropsOnEveryPackedScenario)
{
    for (std::string_view id : Presentation::Testing::PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        sim.ScenarioValue = Presentation::Testing::LoadPacked(id);
        const ScenarioDef& s = *sim.ScenarioValue;
        presenter->Initialize(&sim, 0.025f);
        // At blend 1 the relief is high enough for the props to show, and the frame applies that
        // to the nodes. Without both calls the active and height checks below would read a state
        // not yet brought up to date.
        presenter->SetViewBlend(1.0f);
        presenter->RenderFrame(0.0f, 0.016f);

        const int32_t deposits = DepositCount(s);
        ASSERT_GT(deposits, 0);
        // The relay adds one prop and the deposits share one kind, so two deposits make three
        // props of two kinds.
        EXPECT_EQ(1 + deposits, presenter->PropCount());
        EXPECT_EQ(2, presenter->PropKindCount());
        // Props and anchors are parallel lists in the order of the scenario's deposits; the loop
        // below uses one index for all three.
        ASSERT_EQ(static_cast<size_t>(deposits), presenter->DepositProps().size());
        ASSERT_EQ(presenter->DepositProps().size(), presenter->DepositAnchors().size());
        EXPECT_FLOAT_EQ(48.0f, presenter->Dims().RelayDishMm) << "the relay prop's own dish";

        // The edge of a cell on the table: logical millimetres to metres, then times the board
        // scale. A cell of 1000 mm would come out at 0.025 m.
        const float c = 0.025f * static_cast<float>(s.CellMm) * 0.001f;
        // The anchor lies on top of the deposit's plate, not on the ground, so this height is
        // taken off wherever the ground itself is compared.
        const float raise = presenter->ModelMm() * BoardPresenter::DepositPlateTopMm;
        const bool layered = s.RulesetId != "r2";
        Platform::SceneNode* relay = presenter->RelayProp();
        ASSERT_NE(nullptr, relay);
        EXPECT_EQ("Prop.relay", relay->Name());
        EXPECT_EQ(presenter->Relief(), relay->Parent());
        EXPECT_TRUE(relay->ActiveSelf());
        EXPECT_TRUE(IsMovingTarget(relay));
        // The relay's place is given in logical millimetres while deposits are given in cells,
        // hence no cell size here. A relay at X = 4000 would stand at 0.1 m.
        const float relayX = 0.025f * static_cast<float>(s.Relay.X) * 0.001f;
        EXPECT_NEAR(relayX, relay->LocalPosition().x, 1e-6f);
        EXPECT_NEAR(presenter->RelayBase(), relay->LocalPosition().y, 1e-7f);
        for (size_t i = 0; i < presenter->DepositProps().size(); ++i)
        {
            SCOPED_TRACE(i);
            const GridCell cell = (*s.Deposits)[i];
            const Platform::Vector3 anchor = presenter->DepositAnchors()[i];
            // A deposit names the low corner of its block. One at cell 10 covers cells 10 and 11,
            // from 10c to 12c, so its centre is at 11c.
            EXPECT_NEAR(static_cast<float>(cell.X + 1) * c, anchor.x, 1e-5f)
                << "the centre of its 2 x 2 cells";
            EXPECT_NEAR(static_cast<float>(cell.Z + 1) * c, anchor.z, 1e-5f);
            if (layered)
            {
                EXPECT_NEAR(presenter->V3DepositAnchor(cell).y + raise, anchor.y, 1e-7f);
                // One cell each way from the centre reaches the four corners of the block. The
                // base may not lie below the ground at any of them, or the prop would sink into a
                // slope.
                for (const float dx : {-c, c})
                {
                    for (const float dz : {-c, c})
                    {
                        EXPECT_GE(anchor.y - raise,
                                  presenter->UnitGround(anchor.x + dx, anchor.z + dz) - 1e-6f)
                            << "the highest ground under it";
                    }
                }
            }
            else
            {
                // For this rule set only a lower bound is checked: the base must not lie below
                // zero height.
                EXPECT_GE(anchor.y, raise - 1e-7f);
            }
            const Platform::SceneNode* prop = presenter->DepositProps()[i];
            EXPECT_EQ("Prop.deposit", prop->Name());
            EXPECT_TRUE(IsMovingTarget(prop));
            EXPECT_NEAR(anchor.y, prop->LocalPosition().y, 1e-7f);
            EXPECT_FLOAT_EQ(1.0f, prop->LocalScale().y);
            // The turn depends on the index alone, so it differs between neighbours yet is the
            // same on every build: 37, 120 and 203 degrees for the first three deposits.
            const Platform::Quaternion yaw = Platform::Quaternion::AngleAxis(
                static_cast<float>(static_cast<int32_t>(i) * 83 + 37), Platform::Vector3::Up());
            // A quaternion and its negative describe the same rotation, so the dot product of
            // equal turns may be 1 or -1; the absolute value accepts both.
            EXPECT_NEAR(1.0f, std::abs(Platform::Quaternion::Dot(yaw, prop->LocalRotation())), 1e-5f);
        }
    }
}

// Hidden props are switched off, not destroyed. Raising the blend and rendering one more frame
// shows them again with no new Initialize.
TEST_F(BoardPresenterLifecycleTest, PropsHideWhileTheReliefIsNearlyFlat)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(0.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    // Confirms the premise first: at blend 0 the height scale really is at or below the limit
    // under which props hide.
    ASSERT_LE(presenter->HeightScale(), BoardPresenter::PropMinHeightScale);
    EXPECT_FALSE(presenter->PropsVisible());
    EXPECT_FALSE(presenter->RelayProp()->ActiveSelf());
    for (const Platform::SceneNode* prop : presenter->DepositProps())
    {
        EXPECT_FALSE(prop->ActiveSelf());
    }
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_TRUE(presenter->PropsVisible());
    EXPECT_TRUE(presenter->RelayProp()->ActiveSelf());
    EXPECT_TRUE(presenter->DepositProps().back()->ActiveSelf());
}

// The scenery is one mesh, so the presence of its own relay and crystals is read from the vertex
// count: the same scenario is built with and without props, and the second count must be larger.
TEST_F(BoardPresenterLifecycleTest, TheChartLookDrawsItsOwnRelayAndCrystalsOnlyWithoutProps)
{
    // Gives -1 when the relief, the scenery node, its filter or its mesh is missing, so the later
    // check for more than 0 vertices also catches a scenery that was not built.
    const auto sceneryVertices = [this]()
    {
        const Platform::SceneNode* relief =
            presenter->Node().FindChild(Presentation::RenderSetup::ReliefName);
        const Platform::SceneNode* scenery = relief != nullptr ? relief->FindChild("Scenery") : nullptr;
        const Platform::MeshFilter* filter =
            scenery != nullptr ? scenery->GetComponent<Platform::MeshFilter>() : nullptr;
        return filter != nullptr && filter->SharedMesh() != nullptr ? filter->SharedMesh()->VertexCount()
                                                                    : -1;
    };
    sim.ScenarioValue = Presentation::Testing::LoadPacked("tutorial-capture");
    presenter->Initialize(&sim, 0.025f);
    ASSERT_GT(presenter->PropCount(), 0);
    const int32_t withProps = sceneryVertices();
    // Initialize has to run again after the switch changes, because the props and the scenery
    // compared here are made during the build.
    BoardPresenter::UsePieces = false;
    presenter->Initialize(&sim, 0.025f);
    EXPECT_EQ(0, presenter->PropCount());
    const int32_t withoutProps = sceneryVertices();
    ASSERT_GT(withProps, 0) << "the frame and skirt are always there";
    EXPECT_GT(withoutProps, withProps) << "the scenery's own relay tower and crystals";
}

TEST_F(BoardPresenterLifecycleTest, PropsSinkWithTheChartReliefUnderTheFinger)
{
    sim.ScenarioValue = Presentation::Testing::LoadPacked("tutorial-capture");
    const ScenarioDef& s = *sim.ScenarioValue;
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    ASSERT_EQ(2u, presenter->DepositProps().size());
    ASSERT_NE(nullptr, presenter->ChartLookSet());
    // A second ground over the presenter's own chart set, so the expected heights are sampled from
    // the same relief but not read back from the props.
    const Presentation::ChartGround ground(presenter->ChartLookSet());
    const float c = s.CellMm * 0.001f * 0.025f;
    const GridCell first = (*s.Deposits)[0];
    // The rectangle runs from the deposit's low corner two cells along each axis, the same block
    // whose centre is the anchor.
    const float footprint =
        ground.Footprint(first.X * c, first.Z * c, first.X * c + 2.0f * c, first.Z * c + 2.0f * c);
    const Platform::Vector3 anchor = presenter->DepositAnchors()[0];
    EXPECT_NEAR(footprint + presenter->ModelMm() * 0.6f, anchor.y, 1e-7f);
    const float rx = s.Relay.X * 0.001f * 0.025f;
    const float rz = s.Relay.Z * 0.001f * 0.025f;
    // The relay has no cells of its own; its footprint is a square 13 model millimetres wide,
    // centred on it.
    const float half = 6.5f * presenter->ModelMm();
    EXPECT_NEAR(ground.Footprint(rx - half, rz - half, rx + half, rz + half), presenter->RelayBase(), 1e-7f)
        << "the chart's footprint";

    const GridCell cell = (*s.Deposits)[0];
    // The cursor is set in logical millimetres, at the centre of the first deposit's block, so
    // that prop is under the finger and the second one is not.
    presenter->SetFingerCursor(true, {(cell.X + 1) * s.CellMm, (cell.Z + 1) * s.CellMm}, 0.01f, false);
    // The effect needs time to build up: thirty steps of 0.016 add up to 0.48.
    for (int i = 0; i < 30; ++i)
    {
        presenter->RenderFrame(0.0f, 0.016f);
    }
    const Platform::SceneNode* under = presenter->DepositProps()[0];
    // The weight is sampled at the anchor's place with the fade's current strength, so the scale
    // check below follows the presenter's real state, not an assumed full press.
    const float w = presenter->FingerWeightAt(anchor.x, anchor.z, presenter->Fade().Strength(1.0f));
    ASSERT_GT(w, 0.5f);
    EXPECT_LT(under->LocalPosition().y, anchor.y);
    // The prop flattens with the weight: at 0.5 it keeps 0.575 of its height, at 1 it keeps 0.15.
    EXPECT_NEAR(1.0f - 0.85f * w, under->LocalScale().y, 1e-5f);
    // The other deposit lies outside the finger's reach and must keep its full height and scale,
    // which shows the sinking is local.
    const Platform::SceneNode* far = presenter->DepositProps()[1];
    EXPECT_NEAR(presenter->DepositAnchors()[1].y, far->LocalPosition().y, 1e-7f);
    EXPECT_FLOAT_EQ(1.0f, far->LocalScale().y);
}

TEST_F(BoardPresenterLifecycleTest, ADepositWhosePropCannotBeMadeEndsTheDepositProps)
{
    TempFolder folder;
    // Only the four files written below exist under this root, so the relay can be made and the
    // deposit's mesh is the one part that fails.
    Platform::Resources::SetDefaultRoot(folder.Path());
    for (const char* file : {"Pieces/relay.bytes", "Pieces/relay_albedo.png", "Pieces/deposit_albedo.png"})
    {
        folder.Write(file, ReadRepositoryFile(file));
    }
    // The file exists and starts with the right tag but has no valid content, so it is the reading
    // that fails and not the lookup.
    folder.Write("Pieces/deposit.bytes", "DVMS broken");
    Platform::Log::Capture quiet;
    presenter->Initialize(&sim, 0.025f);
    EXPECT_NE(nullptr, presenter->RelayProp());
    EXPECT_TRUE(presenter->DepositProps().empty());
    EXPECT_TRUE(presenter->DepositAnchors().empty()) << "anchors only for the props made";
    // The relay alone remains: a failed deposit must add neither a prop nor a kind.
    EXPECT_EQ(1, presenter->PropCount());
    EXPECT_EQ(1, presenter->PropKindCount());
    // The frame has to cope with empty deposit lists; reaching the end of the test is the check.
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
}

TEST_F(BoardPresenterLifecycleTest, TheBoundBattlesFacesAndRulesFollowTheView)
{
    presenter->Initialize(&sim, 0.025f);
    // The fake offers just the plain view, yet rules and derricks are there, because they come
    // from the scenario's rule set and objectives and not from a v3 face.
    EXPECT_EQ(nullptr, presenter->SimV3()) << "the plain view has no v3 face";
    const Ruleset* v3 = nullptr;
    // The presenter's rules are compared by address, so it has to use the very rule set object
    // that this lookup hands out.
    ASSERT_TRUE(Ruleset::TryGet(sim.ScenarioValue->RulesetId, v3));
    EXPECT_EQ(v3, presenter->BattleRules()) << "the rules of the scenario's rule set";
    EXPECT_EQ(ExpectedDerricks(*sim.ScenarioValue), presenter->DerrickCount());
    EXPECT_GT(presenter->DerrickCount(), 0) << "the harbour's derricks stand on the board";
    EXPECT_FALSE(presenter->RallyOn()) << "rally points are a face of the v3 view";

    // A real battle on the same scenario implements the further interfaces, so the rebind has
    // faces to find while the board's data stays the same.
    std::unique_ptr<Simulation> battle = Simulation::Create(sim.ScenarioValue, 1, Difficulty::Standard);
    presenter->Rebind(battle.get());
    EXPECT_EQ(battle.get(), presenter->Sim());
    // The battle is converted to each interface before comparing, because base parts of one object
    // can have different addresses.
    EXPECT_EQ(static_cast<const ISimulationViewV3*>(battle.get()), presenter->SimV3());
    EXPECT_EQ(static_cast<const ISimulationObjectivesViewV3*>(battle.get()), presenter->SimObjectives());
    EXPECT_EQ(&battle->Rules(), presenter->BattleRules());
    EXPECT_EQ(ExpectedDerricks(*sim.ScenarioValue), presenter->DerrickCount())
        << "a rebind syncs the derricks again";
    EXPECT_TRUE(presenter->RallyOn());

    // Released while the battle is still alive. The battle is destroyed when the test ends, and
    // the presenter must hold no pointer to it by then.
    presenter->Release();
    EXPECT_EQ(nullptr, presenter->SimV3());
    EXPECT_EQ(nullptr, presenter->SimObjectives());
    EXPECT_EQ(nullptr, presenter->BattleRules());
    EXPECT_EQ(0, presenter->DerrickCount());
    EXPECT_FALSE(presenter->DerricksOn());
    EXPECT_EQ(0, presenter->RallyPooled());
}

TEST_F(BoardPresenterLifecycleTest, RebindKeepsWhatTheLayoutAndTerrainKindAllow)
{
    // Changes a copy of the definition and hands it out as const, so the cases do not alter the
    // scenario they start from.
    const auto with = [](const ScenarioDef& base, auto change)
    {
        auto copy = std::make_shared<ScenarioDef>(base);
        change(*copy);
        return std::shared_ptr<const ScenarioDef>(copy);
    };
    const ScenarioDef& harbour = *sim.ScenarioValue;
    struct Case
    {
        const char* name;
        std::shared_ptr<const ScenarioDef> from;
        std::shared_ptr<const ScenarioDef> to;
        // Whether the relief and relay nodes must survive the rebind; false means that the board
        // is built anew.
        bool keeps;
    };
    // Objectives do not shape the ground, and v3 and v3-lite share a kind of terrain, so these
    // boards stay. Going from r2 to v3 changes the kind of terrain, and dropping a deposit changes
    // the layout; either one forces a rebuild.
    const Case cases[] = {
        {"objectives only", sim.ScenarioValue,
         with(harbour, [](ScenarioDef& d) { d.Objectives->pop_back(); }), true},
        {"v3 to v3-lite", sim.ScenarioValue, with(harbour, [](ScenarioDef& d) { d.RulesetId = "v3-lite"; }),
         true},
        {"r2 to v3", with(harbour, [](ScenarioDef& d) { d.RulesetId = "r2"; }), sim.ScenarioValue, false},
        {"another deposit", sim.ScenarioValue, with(harbour, [](ScenarioDef& d) { d.Deposits->pop_back(); }),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeSimulationView first;
        first.ScenarioValue = c.from;
        FakeSimulationView second;
        second.ScenarioValue = c.to;
        presenter->Initialize(&first, 0.025f);
        // The selection and the ring below give the rebind something to clear; without them the
        // checks for no selection and no effects would pass on an untouched presenter.
        presenter->SetSelection(std::vector<int32_t>{1});
        const Platform::SceneNode* relief = presenter->Relief();
        const Presentation::TerrainView* terrain = presenter->Terrain();
        const Platform::SceneNode* relay = presenter->RelayProp();
        presenter->Effects().SpawnRing({0.1f, 0.002f, 0.1f}, 0.0f, 0.02f, 0.002f, 1.0f, {255, 255, 255, 255});
        presenter->Rebind(&second);
        EXPECT_EQ(&second, presenter->Sim());
        // The same node address means the board was kept, a different one that it was rebuilt.
        EXPECT_EQ(c.keeps, relief == presenter->Relief());
        EXPECT_EQ(c.keeps, relay == presenter->RelayProp());
        if (c.keeps)
        {
            EXPECT_EQ(terrain, presenter->Terrain()) << "the terrain stays";
        }
        EXPECT_NE(nullptr, presenter->Terrain());
        EXPECT_EQ(static_cast<int32_t>(c.to->Deposits->size()),
                  static_cast<int32_t>(presenter->DepositProps().size()));
        EXPECT_FALSE(presenter->Selected(1)) << "a new battle starts with nothing selected";
        EXPECT_EQ(ExpectedDerricks(*c.to), presenter->DerrickCount())
            << "the derricks follow the new objectives";
        EXPECT_EQ(0, presenter->Effects().ActiveCount()) << "the old battle's effects end with it";
    }

    // A presenter that never saw Initialize has no earlier scale to reuse, so it must take the
    // default.
    BoardPresenter* fresh = _scene.CreateNode("Other")->AddComponent<BoardPresenter>();
    fresh->Rebind(&sim);
    EXPECT_TRUE(fresh->Initialized()) << "a rebind before any initialisation builds at the default scale";
    EXPECT_FLOAT_EQ(0.025f, fresh->MetersPerLogicalMeter());
}

TEST_F(BoardPresenterLifecycleTest, ReleaseTearsEverythingDownAndLeavesNothingLive)
{
    // Set before Initialize, so the board is built in this look from the start.
    Presentation::PresentationTuning::V3LookOverride = true;
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    // One unit and one structure make two active visuals, so the release has more to take down
    // than the empty board.
    sim.Add(1, Side::Player, EntityType::Lancer, {3000, 3000});
    sim.AddStructure(2, Side::Opponent, EntityType::Core, {10, 10}, 2);
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_EQ(2u, presenter->Active().size());
    ASSERT_NE(nullptr, presenter->Shadows());
    // A RenderRef gives null once its object is destroyed. Plain pointers could not be tested
    // after the release, since they would dangle.
    std::vector<Platform::RenderRef<Platform::Mesh>> meshes{
        Platform::RenderRef<Platform::Mesh>(MeshOf(presenter->RelayProp())),
        Platform::RenderRef<Platform::Mesh>(MeshOf(presenter->DepositProps().front())),
        Platform::RenderRef<Platform::Mesh>(presenter->Look(4).Mesh)};
    // Checked before the release as well, or the null checks afterwards would pass for meshes that
    // never existed.
    for (const auto& mesh : meshes)
    {
        ASSERT_NE(nullptr, mesh.Get());
    }
    const Platform::RenderRef<Platform::Material> material(presenter->Materials()->Miniature());
    ASSERT_NE(nullptr, material.Get());

    presenter->Release();
    EXPECT_EQ(nullptr, material.Get()) << "the material set is destroyed with the release";
    EXPECT_EQ(0, _world->ChildCount());
    for (const auto& mesh : meshes)
    {
        EXPECT_EQ(nullptr, mesh.Get()) << "generated meshes are destroyed";
    }
    EXPECT_FALSE(presenter->Initialized());
    EXPECT_TRUE(presenter->Active().empty());
    EXPECT_TRUE(presenter->CullTargets().empty());
    EXPECT_TRUE(presenter->VisibleVisuals().empty());
    EXPECT_EQ(0, presenter->PropCount());
    EXPECT_TRUE(presenter->DepositAnchors().empty());
    EXPECT_EQ(nullptr, presenter->Relief());
    EXPECT_EQ(nullptr, presenter->MiniatureRoot());
    EXPECT_EQ(nullptr, presenter->Terrain());
    EXPECT_EQ(nullptr, presenter->Shadows());
    EXPECT_EQ(nullptr, presenter->Pool());
    EXPECT_EQ(nullptr, presenter->TableBatch());
    EXPECT_EQ(nullptr, presenter->Materials());
    EXPECT_EQ(nullptr, presenter->Sim());
    EXPECT_EQ(0, presenter->PieceTypeCount());
    EXPECT_FALSE(presenter->LookBuilt(0));
    presenter->RenderFrame(0.0f, 0.016f); // does nothing

    // A released presenter can be used again: Initialize makes a new material set and the four
    // child nodes, with nothing left over from the first build.
    presenter->Initialize(&sim, 0.025f);
    ASSERT_NE(nullptr, presenter->Materials()) << "a new material set";
    EXPECT_NE(nullptr, presenter->Materials()->Miniature());
    EXPECT_EQ(4, _world->ChildCount());
}

// This release drops the presenter's own references and materials but leaves the nodes in the
// scene, marked as generated.
TEST_F(BoardPresenterLifecycleTest, ReleasingInTheEditorLeavesTheSceneObjectsForTheNextBuild)
{
    presenter->Initialize(&sim, 0.025f);
    Platform::SceneNode* relief = presenter->Relief();
    presenter->ReleaseInEditor();
    EXPECT_FALSE(presenter->Initialized());
    EXPECT_EQ(nullptr, presenter->Materials());
    EXPECT_EQ(nullptr, presenter->Relief());
    EXPECT_EQ(0, presenter->PropCount());
    ASSERT_EQ(4, _world->ChildCount()) << "the objects stay where they are";
    EXPECT_EQ(relief, _world->GetChild(0));
    EXPECT_TRUE(relief->Generated()) << "marked, as edit-time objects are";

    presenter->Initialize(&sim, 0.025f);
    // The old four nodes are replaced, not joined by new ones; a build that kept them would give
    // eight.
    EXPECT_EQ(4, _world->ChildCount()) << "the leftovers were removed before the new build";
    EXPECT_NE(nullptr, presenter->Materials());
}

TEST_F(BoardPresenterLifecycleTest, DisablingReleasesOutsidePlayOnlyAndDestroyingInPlayTakesTheObjects)
{
    presenter->Initialize(&sim, 0.025f);
    // Outside play, disabling acts like the editor release: the presenter forgets its board while
    // the four nodes stay in the scene.
    presenter->SetEnabled(false);
    EXPECT_FALSE(presenter->Initialized()) << "outside play a disabled presenter lets its board go";
    EXPECT_EQ(4, _world->ChildCount());
    presenter->SetEnabled(true);

    Platform::Application::SetPlaying(true);
    presenter->Initialize(&sim, 0.025f);
    // In play, destroyed nodes go only at the end of a frame, so a frame has to run before the
    // children are counted; until then the leftovers are still there beside the new ones.
    _scene.RunFrame(0.016f);
    EXPECT_EQ(4, _world->ChildCount()) << "the edit-time leftovers are gone at the frame's end";
    presenter->SetEnabled(false);
    EXPECT_TRUE(presenter->Initialized()) << "in play disabling changes nothing";
    presenter->SetEnabled(true);

    Platform::SceneNode* holder = _scene.CreateNode("Holder");
    BoardPresenter* played = holder->AddComponent<BoardPresenter>();
    played->Initialize(&sim, 0.025f);
    ASSERT_EQ(4, holder->ChildCount());
    // Only the component is destroyed. The holder stays, so its child count can show that the
    // presenter took its nodes along.
    _scene.Destroy(played);
    _scene.RunFrame(0.016f);
    EXPECT_EQ(0, holder->ChildCount()) << "destroyed in play, its objects went with it";
}

TEST_F(BoardPresenterLifecycleTest, RubbleIsLoadedOncePerLookBuildAndSmallFootprintsTakeTheSmallPile)
{
    presenter->Initialize(&sim, 0.025f);
    // The argument is the footprint's size: 2 takes the small pile and 3 the other one. The
    // pointer belongs to the presenter and is good only until the next look rebuild.
    Platform::Mesh* small = presenter->Rubble(2);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ("Duskvane.Rubble.fx_rubble_1", small->Name());
    EXPECT_EQ("Duskvane.Rubble.fx_rubble_0", presenter->Rubble(3)->Name());
    EXPECT_EQ(small, presenter->Rubble(2)) << "once per look build";
    EXPECT_TRUE(small->HasColors()) << "recoloured by zone";

    // A look rebuild lets the old piles go with the old looks.
    Platform::RenderRef<Platform::Mesh> old(presenter->Rubble(3));
    // Nothing happens until the next frame notices the changed look and rebuilds; the reference
    // taken before it then reads null, and asking again loads a fresh pile.
    Presentation::PresentationTuning::V3LookOverride = true;
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(nullptr, old.Get());
    EXPECT_NE(nullptr, presenter->Rubble(3));
}

// The layered rules define the Wright: with its rigged figure packed, every pooled unit visual
// gets its figure made ahead.
class BoardPresenterFigureTest : public PieceResourcesTest
{
protected:
    void SetUp() override
    {
        PieceResourcesTest::SetUp();
        // The figure has to be in the folder before Initialize, because it is loaded while the
        // looks are built.
        RiggedWright::WriteTo(folder);
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        _scene.MakeActive();
        presenter = _scene.CreateNode("World")->AddComponent<BoardPresenter>();
    }
    void TearDown() override
    {
        BoardPresenter::UsePieces = true;
        Presentation::PresentationTuning::Reset();
        PieceResourcesTest::TearDown();
    }

    Platform::Scene _scene;
    BoardPresenter* presenter = nullptr;
    FakeSimulationView sim;
};

TEST_F(BoardPresenterFigureTest, TheWrightsFiguresAreMadeAheadInThePool)
{
    Platform::Log::Capture quiet;
    sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
    presenter->Initialize(&sim, 0.025f);
    // The two sides of a type take neighbouring indices, so player + 1 below is the opponent's
    // Wright.
    const int32_t player = Presentation::EntityVisualPool::MeshIndex(EntityType::Wright, Side::Player);
    ASSERT_NE(nullptr, presenter->Look(player).Figure);
    EXPECT_TRUE(presenter->LookBuilt(player + 1)) << "the figure serves both sides";
    EXPECT_GT(presenter->FiguresPrewarmed(), 0);
    // The counts match because the view holds no entities, so no visual has left the pool yet.
    EXPECT_EQ(presenter->Pool()->FreeUnits(), presenter->FiguresPrewarmed()) << "one per pooled unit visual";

    // Initialising again must start the count anew, not carry over the figures of the previous
    // scenario.
    sim.ScenarioValue = Presentation::Testing::LoadPacked("tutorial-capture");
    presenter->Initialize(&sim, 0.025f);
    EXPECT_EQ(0, presenter->FiguresPrewarmed()) << "the smaller rules have no Wright";

    // Goes back to the scenario that did have figures, so the zero can only come from the switch
    // and not from the rules.
    BoardPresenter::UsePieces = false;
    sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
    presenter->Initialize(&sim, 0.025f);
    EXPECT_EQ(0, presenter->FiguresPrewarmed());
    EXPECT_EQ(nullptr, presenter->Look(player).Figure);
}

} // namespace
} // namespace Duskvane::Tests
