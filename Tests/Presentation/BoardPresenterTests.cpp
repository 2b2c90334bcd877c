/*
 * Drives a board presenter through a fake simulation view and checks what it leaves behind: scene
 * nodes, visuals, batches, bounds and materials. Most tests build the board with Initialize,
 * change the entities or an input such as the selection, cursor or view blend, and render frames,
 * because the visuals are brought up to date there. Feature switches and look overrides are
 * static, so they reach the presenter from outside and take effect at a particular call: a
 * rebuild, a blend change or the next frame. The last tests call static helpers on BoardPresenter
 * and need no board.
 */
#include "Presentation/BoardPresenter.h"

#include "BoardPresenterFixture.h"
#include "../Interaction/FakeSimulationView.h"
#include "Contracts/Errors.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "PackedScenario.h"
#include "Pieces/PieceTestSupport.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/Terrain/TerrainView.h"
#include "Presentation/PresentationTuning.h"
#include "Support/AllocationScope.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::Testing::FakeSimulationView;
using Presentation::BoardPresenter;
using Presentation::EntityVisual;

// Bad inputs for the range checks and clamps. Comparisons with NaN are false, so a check written
// as "less than or equal to zero" lets NaN through; it needs a case of its own next to infinity.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// The presenter, the fake simulation and the scene nodes come from the fixture. The presenter
// starts without a board, so a test that needs one calls Initialize or Rebind itself.
class BoardPresenterTest : public BoardPresenterFixture
{
protected:
    // Returns the direct children in sibling order, so a single comparison checks which nodes
    // exist, their order and that no extra one was left over.
    std::vector<std::string> ChildNames(const Platform::SceneNode& node) const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < node.ChildCount(); ++i)
        {
            names.push_back(node.GetChild(i)->Name());
        }
        return names;
    }
    // Keeps the order of the presenter's active list, which lets a test check the sorting as well
    // as the membership.
    std::vector<int32_t> ActiveIds() const
    {
        std::vector<int32_t> ids;
        for (const EntityVisual* v : presenter->Active())
        {
            ids.push_back(v->EntityId);
        }
        return ids;
    }
};

// One presenter is initialised again for each packed scenario, so the checks also cover replacing
// a built board with another of a different size or rule set.
TEST_F(BoardPresenterTest, InitializeBuildsTheHierarchyOnEveryPackedScenario)
{
    for (std::string_view id : Presentation::Testing::PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        sim.ScenarioValue = Presentation::Testing::LoadPacked(id);
        presenter->Initialize(&sim, 0.025f);
        ASSERT_TRUE(presenter->Initialized());
        EXPECT_EQ((std::vector<std::string>{"Relief", "TableOverlay", "Effects", "TopOverlay"}), ChildNames(*_world))
            << "an earlier board is gone";
        const Platform::SceneNode* relief = presenter->Relief();
        ASSERT_NE(nullptr, relief);
        EXPECT_EQ("Miniatures", relief->GetChild(0)->Name());
        // Anything but "r2" counts as layered. Layered boards get a terrain view and keep the
        // relief at height zero; the plain board has no terrain view and lifts its relief by
        // 0.002.
        const bool layered = sim.ScenarioValue->RulesetId != "r2";
        EXPECT_FLOAT_EQ(layered ? 0.0f : 0.002f, relief->LocalPosition().y);
        EXPECT_EQ(layered, presenter->Terrain() != nullptr);
        if (layered)
        {
            EXPECT_EQ("Terrain", relief->GetChild(1)->Name());
            EXPECT_FALSE(presenter->CullTargets().empty()) << "the terrain tiles are culled";
            // Tiles, water and bridges are all cut at the window's edge, not drawn whole past it.
            const Platform::MeshRenderer* bridges = presenter->Terrain()->BridgeRenderer();
            // The pointer is set to null once the bridges turn up among the targets. It ends as
            // null both when they were found and when the scenario has none, so the check after
            // the loop fits either case.
            for (const BoardPresenter::CullTarget& target : presenter->CullTargets())
            {
                // Moving targets and the screen border are left out here; only the fixed parts of
                // the board must be clippable.
                if (!target.Moving && !target.ScreenBorder)
                {
                    EXPECT_TRUE(target.Clippable) << target.Renderer->Node().Name();
                }
                if (bridges != nullptr && target.Renderer == bridges)
                {
                    bridges = nullptr;
                }
            }
            EXPECT_EQ(nullptr, bridges) << "the bridges are a cull target";
        }
        EXPECT_FLOAT_EQ(presenter->HeightScale(), relief->LocalScale().y);
        EXPECT_EQ(32768, presenter->TableBatch()->Capacity());
        EXPECT_EQ(14208, presenter->EffectsBatch()->Capacity());
        EXPECT_EQ(16000, presenter->TopBatch()->Capacity());
        // Looks are kept per type and side, so slots 0 to 11 are the first six types for two
        // sides, and slot 12 begins the Wright's pair.
        for (int32_t slot = 0; slot < 12; ++slot)
        {
            EXPECT_TRUE(presenter->LookBuilt(slot)) << slot;
        }
        EXPECT_FALSE(presenter->LookBuilt(14)) << "the other types are made on first sight";
        EXPECT_EQ(layered, presenter->LookBuilt(12)) << "the layered rules' Wright is made ahead for its figures";
        EXPECT_GT(presenter->Pool()->FreeUnits(), 0);
    }
}

// Arguments must be checked before the old board is torn down. A refused call that had already
// released something would show at the end as a different relief node, a changed scale or a lost
// initialised state.
TEST_F(BoardPresenterTest, RefusedInitializeLeavesTheBuiltBoard)
{
    presenter->Initialize(&sim, 0.025f);
    const Platform::SceneNode* relief = presenter->Relief();
    // Zero, a negative number, NaN and infinity each stand for a different way to fail a "positive
    // and finite" rule.
    for (float scale : {0.0f, -1.0f, NaN, Inf})
    {
        // A try block is used in place of EXPECT_THROW because the parameter name inside the error
        // is checked too. ADD_FAILURE is reached only when nothing was thrown.
        try
        {
            presenter->Initialize(&sim, scale);
            ADD_FAILURE() << scale;
        }
        catch (const ArgumentOutOfRangeError& error)
        {
            EXPECT_EQ("metersPerLogicalMeter", error.ParamName());
        }
    }
    EXPECT_THROW(presenter->Initialize(nullptr, 0.025f), ArgumentNullError);
    // This view exists but carries no scenario, which is a different error from a null view: the
    // argument is present, yet unusable.
    FakeSimulationView empty;
    try
    {
        presenter->Initialize(&empty, 0.025f);
        ADD_FAILURE();
    }
    catch (const ArgumentError& error)
    {
        EXPECT_EQ("sim", error.ParamName());
        EXPECT_NE(std::string(error.what()).find("simulation view has no scenario"), std::string::npos);
    }
    // The scenario is copied before its width is set to zero, so the one held by the fixture's
    // simulation, which built the current board, stays as it was.
    auto flat = std::make_shared<ScenarioDef>(*sim.ScenarioValue);
    flat->GridWidth = 0;
    empty.ScenarioValue = flat;
    try
    {
        presenter->Initialize(&empty, 0.025f);
        ADD_FAILURE();
    }
    catch (const ArgumentError& error)
    {
        EXPECT_NE(std::string(error.what()).find("scenario grid must be non-empty"), std::string::npos);
    }
    // The same relief pointer shows that the board was kept, not torn down and built again with
    // equal values.
    EXPECT_TRUE(presenter->Initialized());
    EXPECT_EQ(relief, presenter->Relief());
    EXPECT_FLOAT_EQ(0.025f, presenter->MetersPerLogicalMeter());
}

TEST_F(BoardPresenterTest, RebindKeepsTheBoardOnTheSameLayoutOnly)
{
    // No Initialize comes before this, so Rebind has nothing to keep and has to build a board
    // first.
    presenter->Rebind(&sim);
    ASSERT_TRUE(presenter->Initialized()) << "a first rebind initialises at the default scale";
    EXPECT_FLOAT_EQ(0.025f, presenter->MetersPerLogicalMeter());
    const Platform::SceneNode* relief = presenter->Relief();

    FakeSimulationView again;
    // Only the rule set's id differs in this copy. Grid and cells match and both ids are layered,
    // so the board can stay while the simulation behind it is exchanged.
    auto lite = std::make_shared<ScenarioDef>(*sim.ScenarioValue);
    lite->RulesetId = "v3-lite";
    again.ScenarioValue = lite;
    presenter->Rebind(&again);
    EXPECT_EQ(relief, presenter->Relief()) << "same layout, both layered";
    EXPECT_EQ(&again, presenter->Sim());

    FakeSimulationView plain;
    auto r2 = std::make_shared<ScenarioDef>(*sim.ScenarioValue);
    // The layout is still the same, but "r2" calls for a plain board. Rebind therefore has to
    // compare the kind of terrain as well as the grid, or the old layered relief would stay.
    r2->RulesetId = "r2";
    plain.ScenarioValue = r2;
    presenter->Rebind(&plain);
    EXPECT_NE(relief, presenter->Relief()) << "the terrain kind changed";
    EXPECT_FLOAT_EQ(0.002f, presenter->Relief()->LocalPosition().y);
}

TEST_F(BoardPresenterTest, ViewBlendIsClampedAndPinnedByTheFlattenedView)
{
    struct Case
    {
        bool flatten;
        float in;
        float blend;
    };
    // With the switch off, 2 becomes 1, -1 becomes 0 and 0.4 passes through, while NaN falls to 0
    // and does not spread into later blending. With the switch on the requested 0.3 is ignored and
    // the blend stays at 1.
    for (const Case& c : {Case{false, 2.0f, 1.0f}, Case{false, -1.0f, 0.0f}, Case{false, 0.4f, 0.4f},
                          Case{false, NaN, 0.0f}, Case{true, 0.3f, 1.0f}})
    {
        View::ViewFeatures::SetScreenFlatten(c.flatten);
        presenter->SetViewBlend(c.in);
        EXPECT_FLOAT_EQ(c.blend, presenter->Blend()) << c.in;
    }
    // The switch is set before Initialize because the build depends on it: the 0.05 asked for
    // below gives way to 0.025.
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->Initialize(&sim, 0.05f);
    EXPECT_FLOAT_EQ(0.025f, presenter->MetersPerLogicalMeter()) << "the flattened view builds at the default scale";
    EXPECT_TRUE(presenter->BuiltForFlatten());
}

TEST_F(BoardPresenterTest, TheFrameMergesEntitiesIntoSortedReusedVisuals)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    // The merge walks entities and visuals side by side and relies on ascending ids. The list 3,
    // 7, 9, 9, 5 breaks that order twice, and the two offenders must be dropped without disturbing
    // the rest.
    sim.Add(3, Side::Player, EntityType::Skimmer, {1000, 1000});
    sim.Add(7, Side::Opponent, EntityType::Lancer, {4000, 2000});
    sim.AddStructure(9, Side::Player, EntityType::Core, {2, 2}, 2);
    sim.Add(9, Side::Player, EntityType::Skimmer, {0, 0}); // a repeated id is skipped
    sim.Add(5, Side::Player, EntityType::Skimmer, {0, 0}); // so is one that goes down
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_EQ((std::vector<int32_t>{3, 7, 9}), ActiveIds());
    EntityVisual* skimmer = presenter->FindVisual(3);
    EntityVisual* lancer = presenter->FindVisual(7);
    EXPECT_FALSE(presenter->FindVisual(5));
    EXPECT_EQ(EntityType::Core, presenter->FindVisual(9)->Type);
    // Cell size is in millimetres: 0.001 turns it into logical metres and 0.025 into board metres.
    // The Core starts at cell 2 and is 2 cells wide, so its centre lies at 2 + 2 / 2 = 3 cells.
    const float cellMeters = static_cast<float>(sim.ScenarioValue->CellMm) * 0.025f * 0.001f;
    EXPECT_FLOAT_EQ(3.0f * cellMeters, presenter->FindVisual(9)->X) << "a structure stands on its footprint centre";

    // Same id, type and side: the same visual; a new side under an id: a fresh one; a vanished
    // entity's visual goes back.
    sim.Entities.erase(sim.Entities.begin() + 3, sim.Entities.end());
    // Entity 7 changes hands under the same id. Side is part of what makes a visual reusable,
    // since the look differs per side.
    sim.Entities[1].Side = Side::Player;
    // This removes the Core, so the next frame must hand its visual back.
    sim.Entities.erase(sim.Entities.begin() + 2);
    // Read before the frame that returns the Core's visual; afterwards the count of free
    // structures must be exactly one higher.
    const int32_t freeBefore = presenter->Pool()->FreeStructures();
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ((std::vector<int32_t>{3, 7}), ActiveIds());
    EXPECT_EQ(skimmer, presenter->FindVisual(3));
    EXPECT_EQ(Side::Player, presenter->FindVisual(7)->Side);
    // The pool may give the released lancer out again at once. The same pointer is therefore
    // allowed, provided the object now carries the new side.
    EXPECT_TRUE(presenter->FindVisual(7) != lancer || lancer->Side == Side::Player);
    EXPECT_EQ(freeBefore + 1, presenter->Pool()->FreeStructures());
    EXPECT_GT(presenter->TableBatch()->VertexCount(), 0) << "tokens and status of the miniatures";
}

TEST_F(BoardPresenterTest, UnitsAreInterpolatedBetweenTicksAndTheFrameTimeIsClamped)
{
    presenter->Initialize(&sim, 0.025f);
    EntityView& unit = sim.Add(4, Side::Player, EntityType::Skimmer, {2000, 1000});
    unit.PreviousPosition = {1000, 1000};
    struct Case
    {
        float alpha;
        float dt;
        float x;
        float advance;
    };
    // 1 mm of map is 0.025 mm of table at this scale.
    for (const Case& c : {Case{0.5f, 0.5f, 1500.0f, 0.1f}, Case{2.0f, -1.0f, 2000.0f, 0.0f},
                          Case{-1.0f, NaN, 1000.0f, 0.0f}, Case{0.25f, 0.02f, 1250.0f, 0.02f}})
    {
        const float before = presenter->Time();
        presenter->RenderFrame(c.alpha, c.dt);
        // For the first case 1500 * 0.025 * 0.001 = 0.0375 board metres.
        EXPECT_NEAR(c.x * 0.025f * 0.001f, presenter->FindVisual(4)->X, 1e-6f) << c.alpha;
        EXPECT_NEAR(c.advance, presenter->Time() - before, 1e-6f) << c.dt;
    }
}

TEST_F(BoardPresenterTest, AMiniatureUnderTheFingerIsSquashedAndAFreshOnePopsIn)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(4, Side::Player, EntityType::Skimmer, {4000, 4000});
    // This first frame runs without a cursor and gives the unsquashed value to compare with.
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FLOAT_EQ(1.0f, presenter->FindVisual(4)->Squash);
    presenter->SetFingerCursor(true, {4000, 4000}, 0.01f, false);
    // The finger's weight builds up over time, not at once. Thirty frames of 0.016 s are about
    // half a second, enough to bring it past one half.
    for (int i = 0; i < 30; ++i)
    {
        presenter->RenderFrame(0.0f, 0.016f);
    }
    const EntityVisual* v = presenter->FindVisual(4);
    EXPECT_GT(v->FingerWeight, 0.5f);
    // Squash follows the weight in a straight line: a weight of 0.5 gives 0.61 and a full weight
    // 0.22, so a pressed miniature keeps some height.
    EXPECT_NEAR(1.0f - 0.78f * v->FingerWeight, v->Squash, 1e-6f);
    EXPECT_GT(presenter->TopBatch()->VertexCount(), 0) << "the cursor";

    // The argument runs down while a piece appears: at 0.3 it has 0.35 of its size, near 0.06 it
    // is larger than life, and at 0 it rests at exactly 1.
    EXPECT_FLOAT_EQ(0.35f, BoardPresenter::RevealScale(0.3f));
    EXPECT_FLOAT_EQ(1.0f, BoardPresenter::RevealScale(0.0f));
    EXPECT_GT(BoardPresenter::RevealScale(0.06f), 1.0f) << "it overshoots before it settles";
}

// A longer polygon is thinned evenly instead of being cut off at the array's end, so the kept
// points still run round the whole outline.
TEST_F(BoardPresenterTest, TheLassoKeepsAtMostItsArray)
{
    struct Case
    {
        int32_t n;
        int32_t second;
        int32_t last;
    };
    // The expected numbers fit an array of 512 in which point i comes from source i * n / 512,
    // rounded down. With 1024 points, 1 maps to 2 and 511 to 1022; with 513 points, 511 maps to
    // 511. Three points are kept as they are.
    for (const Case& c : {Case{1024, 2, 1022}, Case{513, 1, 511}, Case{3, 1, 2}})
    {
        std::vector<LogicalPoint> polygon;
        for (int32_t i = 0; i < c.n; ++i)
        {
            // X holds the point's own index, so a kept point tells which source point it came
            // from.
            polygon.push_back({i, -i});
        }
        presenter->SetLasso(polygon);
        const int32_t count = std::min(c.n, BoardPresenter::MaxLassoPoints);
        ASSERT_EQ(count, presenter->LassoCount());
        EXPECT_EQ(0, presenter->Lasso()[0].X);
        EXPECT_EQ(c.second, presenter->Lasso()[1].X);
        EXPECT_EQ(c.last, presenter->Lasso()[static_cast<size_t>(count - 1)].X);
        EXPECT_EQ(count, presenter->CopyLassoToBoard(0.001f)) << "the table-top copy stays inside its array";
    }
    // An empty polygon clears the lasso; nothing of the previous outline may remain in the count.
    presenter->SetLasso({});
    EXPECT_EQ(0, presenter->LassoCount());
}

TEST_F(BoardPresenterTest, TheFingerCursorStoresACleanHeightAndFlashesOncePerTouch)
{
    struct Step
    {
        bool visible;
        float height;
        bool contact;
        float drawn;
        bool flashes;
    };
    // For a visible cursor a NaN height becomes 0.06 and a negative one 0. A flash belongs to the
    // change from no contact to contact: the second step starts one, the third holds the touch and
    // does not, and the fifth starts another after the finger was lifted.
    const Step steps[] = {
        {true, NaN, false, 0.06f, false},  {true, -0.01f, true, 0.0f, true}, {true, 0.0f, true, 0.0f, false},
        {true, 0.02f, false, 0.02f, false}, {true, 0.0f, true, 0.0f, true},  {false, Inf, true, Inf, false},
    };
    for (const Step& s : steps)
    {
        presenter->SetFingerCursor(false, {}, 0.05f, false);
        presenter->SetFingerCursor(s.visible, {1, 2}, s.height, s.contact);
    }
    // One by one, with the contact state carried over.
    presenter->SetFingerCursor(false, {}, 0.05f, false);
    float flash = 0.0f;
    for (const Step& s : steps)
    {
        const float before = presenter->CursorFlash();
        presenter->SetFingerCursor(s.visible, {1, 2}, s.height, s.contact);
        EXPECT_FLOAT_EQ(s.drawn, presenter->CursorHeight()) << s.height;
        // No frame runs between the steps, so a flash that starts again can read 0.22 both before
        // and after the call. The second clause accepts that case.
        EXPECT_EQ(s.flashes, presenter->CursorFlash() != before || (s.flashes && before == 0.22f)) << s.height;
        flash = presenter->CursorFlash();
    }
    EXPECT_FLOAT_EQ(0.22f, flash);

    // 1000 mm and 2000 mm of map become 0.025 and 0.05 board metres, while the height is passed
    // through unscaled. No board has been built here, so the default scale applies.
    const Platform::Vector3 local = presenter->SimToLocal({1000, 2000}, 0.1f);
    EXPECT_FLOAT_EQ(0.025f, local.x);
    EXPECT_FLOAT_EQ(0.1f, local.y);
    EXPECT_FLOAT_EQ(0.05f, local.z);
}

TEST_F(BoardPresenterTest, SelectionSetsCollapseDuplicatesAndFollowVanishedEntities)
{
    presenter->Initialize(&sim, 0.025f);
    sim.Add(4, Side::Player, EntityType::Skimmer, {4000, 4000});
    // Id 4 appears twice and must count once; id 8 has no entity on the board at all.
    const std::vector<int32_t> ids{4, 4, 8};
    presenter->SetSelection(ids);
    presenter->SetCandidates(ids);
    presenter->SetPathPreview(4);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_TRUE(presenter->FindVisual(4)->Selected);
    EXPECT_TRUE(presenter->FindVisual(4)->Candidate);
    // With its entity gone, id 4 has to leave the selection and the candidates, and the path
    // preview falls back to 0, meaning none. Id 8 stays, because it had no visual that could
    // vanish.
    sim.Entities.clear();
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(presenter->Selected(4));
    EXPECT_FALSE(presenter->Candidate(4));
    EXPECT_TRUE(presenter->Selected(8));
    EXPECT_EQ(0, presenter->PathEntityId());
    // SetSelection replaces the whole set, so an empty list also removes the id that had no
    // entity.
    presenter->SetSelection({});
    EXPECT_FALSE(presenter->Selected(8));
}

// Release must drop the materials and the scene nodes together, and leave the presenter in a state
// from which Initialize starts afresh.
TEST_F(BoardPresenterTest, ReleaseLetsTheBoardBeBuiltAgainWithNewMaterials)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->Release();
    EXPECT_FALSE(presenter->Initialized());
    EXPECT_EQ(nullptr, presenter->Materials());
    EXPECT_EQ(0, _world->ChildCount());
    presenter->RenderFrame(0.5f, 0.016f); // does nothing
    presenter->Initialize(&sim, 0.025f);
    EXPECT_NE(nullptr, presenter->Materials());
    EXPECT_TRUE(presenter->Initialized());
}

// Covers the per-frame path with units of both sides, a structure, a selection and a touching
// cursor, so a temporary container in any of these would show up.
TEST_F(BoardPresenterTest, ASteadyFrameAllocatesNothing)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    for (int32_t i = 0; i < 20; ++i)
    {
        EntityView& e = sim.Add(i + 1, i % 2 == 0 ? Side::Player : Side::Opponent, EntityType::Skimmer,
                                {1000 + 400 * i, 2000 + 300 * i});
        e.PreviousPosition = {e.Position.X - 100, e.Position.Z};
    }
    sim.AddStructure(40, Side::Player, EntityType::Core, {4, 4}, 2);
    const std::vector<int32_t> selection{1, 3, 40};
    presenter->SetSelection(selection);
    presenter->SetFingerCursor(true, {3000, 3000}, 0.01f, true);
    // A warm-up frame before counting starts: visuals are acquired and buffers reach their working
    // size here, which may allocate.
    presenter->RenderFrame(0.5f, 0.016f);
    Testing::AllocationScope scope;
    // Alpha takes the values 0, 0.25 and 0.5, so the units really move between the counted frames.
    // Setting the same selection again is part of what must not allocate.
    for (int i = 0; i < 3; ++i)
    {
        presenter->SetSelection(selection);
        presenter->RenderFrame(0.25f * static_cast<float>(i), 0.016f);
    }
    EXPECT_EQ(0, scope.Close());
}

// The repository's packed pieces: the six types of the smaller rule set have one each.
class BoardPresenterPiecesTest : public BoardPresenterTest
{
protected:
    // The caches are emptied and the resource root is set before the base fixture sets up, so
    // pieces cached under another root are not picked up here.
    void SetUp() override
    {
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        BoardPresenterTest::SetUp();
    }
    // UsePieces is static and would carry over into later tests, so it is put back even though
    // only one test changes it.
    void TearDown() override
    {
        BoardPresenter::UsePieces = true;
        BoardPresenterTest::TearDown();
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    // A mesh's name tells a loaded piece from a procedural one. The null check comes first because
    // a look that has not been built has no mesh to ask.
    bool Loaded(EntityType type, Side side) const
    {
        const Presentation::MiniatureLook& look =
            presenter->Look(Presentation::EntityVisualPool::MeshIndex(type, side));
        return look.Mesh != nullptr && look.Mesh->Name().starts_with("Duskvane.Piece.");
    }
};

TEST_F(BoardPresenterPiecesTest, TheSmallerRuleSetsTypesWearTheirLoadedPiecesAndTheOthersStayProcedural)
{
    for (std::string_view id : {std::string_view("tutorial-capture"), std::string_view("harbour-delta")})
    {
        SCOPED_TRACE(std::string(id));
        sim.Entities.clear();
        sim.ScenarioValue = Presentation::Testing::LoadPacked(id);
        presenter->Initialize(&sim, 0.025f);
        ASSERT_TRUE(presenter->Initialized());
        // The count goes by type, not by look: six types for two sides give 6, not 12.
        EXPECT_EQ(6, presenter->PieceTypeCount());
        for (int32_t type = 0; type < 6; ++type)
        {
            for (const Side side : {Side::Player, Side::Opponent})
            {
                EXPECT_TRUE(Loaded(static_cast<EntityType>(type), side)) << type;
            }
        }
        EXPECT_EQ(nullptr, presenter->Look(4).Rig) << "the plain look draws pieces whole";

        // A type without a packed piece gets its procedural look on first sight, both sides.
        sim.Add(1, Side::Player, EntityType::Wright, {1000, 1000});
        sim.Add(2, Side::Opponent, EntityType::Wright, {2000, 1000});
        sim.Add(3, Side::Player, EntityType::Lancer, {3000, 1000});
        // A look outside the first six types may be missing until an entity of that type is drawn,
        // so a frame has to run before the Wright's slots are read.
        presenter->RenderFrame(0.0f, 0.016f);
        for (const Side side : {Side::Player, Side::Opponent})
        {
            const int32_t slot = Presentation::EntityVisualPool::MeshIndex(EntityType::Wright, side);
            ASSERT_TRUE(presenter->LookBuilt(slot));
            ASSERT_NE(nullptr, presenter->Look(slot).Mesh);
            EXPECT_TRUE(presenter->Look(slot).Mesh->Name().starts_with("Duskvane.Wright.")) << slot;
        }
        EXPECT_EQ(6, presenter->PieceTypeCount()) << "a type with no piece is not counted";
        ASSERT_NE(nullptr, presenter->FindVisual(3));
        EXPECT_TRUE(presenter->FindVisual(3)->SceneObject->ActiveSelf());
    }

    // Switching the look rebuilds every look, loaded ones included, and re-acquires the visuals.
    Presentation::PresentationTuning::V3LookOverride = !Presentation::PresentationTuning::V3Look();
    // The changed override is noticed by the frame itself, without another Initialize.
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(6, presenter->PieceTypeCount());
    ASSERT_TRUE(Presentation::PresentationTuning::V3Look());
    EXPECT_TRUE(Loaded(EntityType::Lancer, Side::Opponent));
    EXPECT_NE(nullptr, presenter->Look(4).Rig) << "the v3 look turns the lancer's turret";
    EXPECT_NE(nullptr, presenter->FindVisual(3));

    // Without pieces every look is procedural.
    BoardPresenter::UsePieces = false;
    // UsePieces matters when looks are built, so unlike the look override it is followed by a new
    // Initialize.
    presenter->Initialize(&sim, 0.025f);
    EXPECT_EQ(0, presenter->PieceTypeCount());
    for (int32_t slot = 0; slot < 12; ++slot)
    {
        EXPECT_TRUE(presenter->LookBuilt(slot)) << slot;
        // Loaded pieces also begin with "Duskvane.", so this check alone would pass for them; the
        // next one rules them out.
        EXPECT_TRUE(presenter->Look(slot).Mesh->Name().starts_with("Duskvane.")) << slot;
        EXPECT_FALSE(presenter->Look(slot).Mesh->Name().starts_with("Duskvane.Piece.")) << slot;
    }
}

TEST_F(BoardPresenterPiecesTest, ASteadyFrameOfLoadedPiecesAllocatesNothing)
{
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    ASSERT_EQ(6, presenter->PieceTypeCount());
    ASSERT_GT(presenter->PropCount(), 1) << "the relay and deposit props stand too";
    // With three types and two sides taking turns, the twelve units below hold each of the six
    // pairings twice, so the counted frames go through a loaded mesh of either side.
    const std::array<EntityType, 3> units{EntityType::Skimmer, EntityType::Bulwark, EntityType::Lancer};
    for (int32_t i = 0; i < 12; ++i)
    {
        EntityView& e = sim.Add(i + 1, i % 2 == 0 ? Side::Player : Side::Opponent, units[static_cast<size_t>(i % 3)],
                                {1000 + 400 * i, 2000 + 300 * i});
        e.PreviousPosition = {e.Position.X - 100, e.Position.Z};
    }
    sim.AddStructure(40, Side::Player, EntityType::Foundry, {4, 4}, 2);
    presenter->RenderFrame(0.5f, 0.016f);
    Testing::AllocationScope scope;
    for (int i = 0; i < 3; ++i)
    {
        presenter->RenderFrame(0.25f * static_cast<float>(i), 0.016f);
    }
    EXPECT_EQ(0, scope.Close());
}

TEST_F(BoardPresenterTest, TheLayeredLookLaysABlobShadowUnderEveryShownMiniature)
{
    Presentation::PresentationTuning::V3LookOverride = true;
    presenter->Initialize(&sim, 0.025f);
    presenter->SetViewBlend(1.0f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {3000, 3000});
    EntityView& lancer = sim.Add(2, Side::Opponent, EntityType::Lancer, {5000, 3000});
    // Both facings are set to 1000 milliradians, so interpolation gives 1 radian whatever the
    // alpha. They are written before the next entity is added, as a growing list may move its
    // elements.
    lancer.FacingMilliRad = 1000;
    lancer.PreviousFacingMilliRad = 1000;
    sim.AddStructure(3, Side::Player, EntityType::Core, {4, 8}, 2);
    presenter->RenderFrame(0.0f, 0.016f);
    const Presentation::BlobShadowBatch* shadows = presenter->Shadows();
    ASSERT_NE(nullptr, shadows);
    // The miniatures' shadows come first; the harbour's derricks, when their piece is there, follow.
    ASSERT_EQ(3 + presenter->DerrickObjectCount(), shadows->Count());
    const float mm = presenter->ModelMm();
    // The order follows the ascending ids: Skimmer 1, Lancer 2, Core 3.
    const std::array<float, 3> strengths{0.38f, 0.55f, 0.6f}; // hovering, on the ground, a structure
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const EntityVisual* v = presenter->Active()[static_cast<size_t>(i)];
        // A shadow is a quad of four vertices, so the miniature at index 2 owns vertices 8 to 11.
        const size_t first = static_cast<size_t>(i) * 4;
        EXPECT_FLOAT_EQ(strengths[static_cast<size_t>(i)], shadows->Blob()[first].z);
        // The shadow floats 0.4 model millimetres above the ground its miniature stands on, which
        // keeps the two surfaces from fighting over the same depth.
        EXPECT_FLOAT_EQ(v->BaseHeight + 0.4f * mm, shadows->Pivots()[first].y);
        float cx = 0.0f;
        float cz = 0.0f;
        for (size_t k = first; k < first + 4; ++k)
        {
            // Each corner follows the ground, but no further than 4 mm from the piece's own.
            EXPECT_LE(std::abs(shadows->Positions()[k].y - 0.4f * mm - v->BaseHeight), 4.0f * mm + 1e-6f);
            // Each corner adds a quarter, so the sums end as the average of the four corners, the
            // quad's centre.
            cx += shadows->Positions()[k].x * 0.25f;
            cz += shadows->Positions()[k].z * 0.25f;
        }
        EXPECT_NEAR(v->X, cx, 1e-5f) << "the quad is centred on its miniature";
        EXPECT_NEAR(v->Z, cz, 1e-5f);
    }
    // A unit's shadow is stretched along its facing.
    const float facing = presenter->Active()[1]->FacingRadians;
    // Vertices 4 and 5 are the first two corners of the Lancer's quad, and the edge between them
    // runs along its facing.
    const Platform::Vector3 a = shadows->Positions()[4];
    const Platform::Vector3 b = shadows->Positions()[5];
    const float length = std::hypot(b.x - a.x, b.z - a.z);
    // Guards the divisions below: an edge of almost no length has no usable direction.
    ASSERT_GT(length, mm);
    // The angle is measured from x towards z. One radian gives a direction of about 0.54 on x and
    // 0.84 on z.
    EXPECT_NEAR(std::cos(facing), (b.x - a.x) / length, 1e-4f);
    EXPECT_NEAR(std::sin(facing), (b.z - a.z) / length, 1e-4f);

    // A steady frame of shadows allocates nothing.
    {
        Testing::AllocationScope scope;
        presenter->RenderFrame(0.0f, 0.016f);
        EXPECT_EQ(0, scope.Close());
    }

    // The flat picture lays none, and the plain look clears the batch.
    presenter->SetViewBlend(0.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(0, shadows->Count());
    presenter->SetViewBlend(1.0f);
    Presentation::PresentationTuning::V3LookOverride = false;
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(0, shadows->Count());
    // An empty batch also switches its renderer off, so no draw is spent on it.
    EXPECT_FALSE(shadows->Renderer()->Enabled());
}

TEST_F(BoardPresenterTest, TheFlattenSwitchDrivesTheClipKeywordAndTheEffectsLift)
{
    sim.ScenarioValue = Presentation::Testing::LoadPacked("last-harbor");
    // Set before the build, so the keyword and the lift must already be right after Initialize,
    // with no frame rendered.
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->Initialize(&sim, 0.025f);
    EXPECT_TRUE(presenter->FlattenView());
    const Presentation::PresentationMaterials& m = *presenter->Materials();
    for (const Platform::Material* material :
         {m.TableOverlay(), m.Effects(), m.TopOverlay(), m.Miniature(), m.MiniatureFlash()})
    {
        EXPECT_TRUE(material->IsKeywordEnabled(Presentation::ViewClipMaterials::Keyword)) << material->Name();
    }
    EXPECT_FLOAT_EQ(0.002f, presenter->EffectsBatch()->Node()->LocalPosition().y);
    // The scenery's material stays free of the keyword even in the flattened view, unlike the five
    // checked above.
    EXPECT_FALSE(m.Scenery()->IsKeywordEnabled(Presentation::ViewClipMaterials::Keyword));

    View::ViewFeatures::SetScreenFlatten(false);
    // The changed switch is picked up by SetViewBlend. Keywords and the effects' height are put
    // back there, again without a frame.
    presenter->SetViewBlend(0.5f);
    EXPECT_FALSE(presenter->FlattenView());
    EXPECT_FLOAT_EQ(1.0f, presenter->ScreenRise());
    EXPECT_FALSE(m.Miniature()->IsKeywordEnabled(Presentation::ViewClipMaterials::Keyword));
    EXPECT_FLOAT_EQ(0.0f, presenter->EffectsBatch()->Node()->LocalPosition().y);
}

TEST_F(BoardPresenterTest, TheCullingPassForcesOutsideVisualsOffAndWidensBoundsUntilReset)
{
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->Initialize(&sim, 0.025f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {2000, 2000});
    // At this scale the entity stands at 1.0 by 0.75 board metres, far outside the window of 0.2
    // used below; the other one stands at 0.05 by 0.05, inside it.
    sim.Add(2, Side::Opponent, EntityType::Skimmer, {40000, 30000});
    // A copy of the bounds as built, kept so the end of the test can show that they are restored
    // exactly.
    const Platform::Bounds built = presenter->TableBatch()->Bounds();

    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(2u, presenter->VisibleVisuals().size()) << "without a view frame every visual is shown";

    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    frame.WindowMinX = 0.0;
    frame.WindowMinZ = 0.0;
    frame.WindowMaxX = 0.2;
    frame.WindowMaxZ = 0.2;
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);
    const EntityVisual* near = presenter->FindVisual(1);
    const EntityVisual* far = presenter->FindVisual(2);
    ASSERT_EQ(1u, presenter->VisibleVisuals().size());
    EXPECT_EQ(near, presenter->VisibleVisuals()[0]);
    EXPECT_EQ(1, presenter->CulledEntities());
    EXPECT_FALSE(near->Renderer->ForcedOff());
    EXPECT_TRUE(far->Renderer->ForcedOff());
    EXPECT_TRUE(near->Renderer->HasLocalBoundsOverride()) << "widened by the picture's reach";
    // The override reaches below the mesh's own lowest point. With the plain mesh bounds a piece
    // could be culled although its flattened picture is still in view.
    EXPECT_LT(near->Renderer->LocalBounds().Min().y, near->Filter->SharedMesh()->Bounds().Min().y);
    EXPECT_FALSE(presenter->TableBatch()->Bounds() == built) << "the overlay bounds follow the frame";

    View::ViewFeatures::SetScreenFlatten(false);
    // Leaving the flattened view has to undo the culling at once. A renderer left forced off would
    // stay invisible, since the frames that follow no longer run the pass that would switch it on.
    presenter->SetViewBlend(1.0f);
    EXPECT_FALSE(far->Renderer->ForcedOff());
    EXPECT_FALSE(near->Renderer->HasLocalBoundsOverride());
    EXPECT_TRUE(presenter->TableBatch()->Bounds() == built);
    EXPECT_EQ(0, presenter->CulledEntities());
    presenter->RenderFrame(0.0f, 0.016f);
    // The visible list belongs to the culling pass and is empty without it, while the active list
    // still holds both miniatures.
    EXPECT_TRUE(presenter->VisibleVisuals().empty());
    EXPECT_EQ(2u, presenter->Active().size());
}

TEST_F(BoardPresenterTest, TheScreenSeaIsCutIntoCellsCulledAndClippedOneByOne)
{
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->Initialize(&sim, 0.025f);
    // A sea quad from -0.5 to 1.5 board metres; at 0.025 board metres per logical metre a cell is
    // 0.4 m wide and the lines start at -1.6 m.
    Platform::Mesh water("Water");
    const std::vector<Platform::Vector3> corners{{-0.5f, 0.01f, -0.5f}, {1.5f, 0.01f, -0.5f}, {1.5f, 0.01f, 1.5f},
                                                 {-0.5f, 0.01f, 1.5f}};
    water.SetVertices(corners);
    const std::vector<int32_t> quad{0, 2, 1, 0, 3, 2};
    water.SetTriangles(quad, 0, true);
    const auto shader = RequireShader(Platform::ShaderLibrary::UnlitShaderName);
    Platform::Material sea(shader, "Duskvane.Water");
    Platform::SceneNode* border = _scene.CreateNode("TestSea", presenter->Relief());
    // The board may have sea cells of its own, so only the difference made by the call below is
    // checked.
    const int32_t built = presenter->ScreenSeaCells();
    presenter->BuildScreenSea(water, 40.0, 40.0, 0.025, &sea, border);
    // From the line at -0.8 m to the one at 1.6 m there are six cells of 0.4 m on each axis, which
    // cover -0.5 to 1.5; six by six makes 36.
    EXPECT_EQ(36, presenter->ScreenSeaCells() - built);
    // Names carry the grid index: -2 times 0.4 m is the line at -0.8 m where the first cell
    // starts.
    EXPECT_EQ("ScreenSea_-2_-2", border->GetChild(0)->Name());
    std::vector<BoardPresenter::CullTarget> cells;
    // Filters by parent node to leave out the board's own border cells. Targets are copied, so the
    // lambda has to run again after a frame or a switch to see their new state.
    const auto borderTargets = [&] {
        cells.clear();
        for (const BoardPresenter::CullTarget& t : presenter->CullTargets())
        {
            if (t.ScreenBorder && t.Renderer->Node().Parent() == border)
            {
                cells.push_back(t);
            }
        }
        return cells;
    };
    ASSERT_EQ(36u, borderTargets().size());
    for (const BoardPresenter::CullTarget& t : cells)
    {
        EXPECT_FALSE(t.Renderer->Enabled()) << "hidden until the border shows";
        EXPECT_TRUE(t.Clippable && !t.Moving);
    }

    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    frame.WindowMaxX = 0.3;
    frame.WindowMaxZ = 0.3;
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_TRUE(presenter->ScreenBorderShown());
    int32_t inside = 0;
    int32_t edge = 0;
    int32_t outside = 0;
    for (const BoardPresenter::CullTarget& t : borderTargets())
    {
        EXPECT_TRUE(t.Renderer->Enabled());
        // A cell inside the window keeps the sea material, one on the edge is given a clipping
        // variant, and one outside is forced off. Its enabled flag stays set, because the two
        // switches are independent.
        switch (t.State)
        {
        case View::ViewCullState::Inside:
            ++inside;
            EXPECT_EQ(&sea, t.Renderer->SharedMaterial());
            EXPECT_FALSE(t.Renderer->ForcedOff());
            break;
        case View::ViewCullState::Boundary:
            ++edge;
            EXPECT_TRUE(presenter->ClipMaterials().IsClip(t.Renderer->SharedMaterial()));
            EXPECT_FALSE(t.Renderer->ForcedOff());
            break;
        case View::ViewCullState::Outside:
            ++outside;
            EXPECT_TRUE(t.Renderer->ForcedOff());
            break;
        }
        EXPECT_TRUE(t.Renderer->HasLocalBoundsOverride());
    }
    EXPECT_GT(edge, 0);
    EXPECT_GT(outside, 0);
    // Each cell must fall into exactly one of the three states; a cell with another value would be
    // missing from the sum.
    EXPECT_EQ(36, inside + edge + outside);

    View::ViewFeatures::SetScreenFlatten(false);
    presenter->SetViewBlend(1.0f);
    EXPECT_FALSE(presenter->ScreenBorderShown());
    // The reset covers all the pass had changed: visibility, material, bounds and the stored
    // state. A clip material left on a cell would go on cutting it at a window that no longer
    // applies.
    for (const BoardPresenter::CullTarget& t : borderTargets())
    {
        EXPECT_FALSE(t.Renderer->Enabled());
        EXPECT_FALSE(t.Renderer->ForcedOff());
        EXPECT_EQ(&sea, t.Renderer->SharedMaterial());
        EXPECT_FALSE(t.Renderer->HasLocalBoundsOverride());
        EXPECT_EQ(View::ViewCullState::Inside, t.State);
    }
}

TEST(BoardPresenterBorder, GridLinesAndColourBytes)
{
    // Sixteen lines from -64 to 176 leave 15 gaps of 16 units, so the first line is number -64 /
    // 16 = -4. The grid of 100 is surrounded on both sides.
    const std::vector<double> lines = BoardPresenter::ScreenBorderLines(100.0, 1.0);
    ASSERT_EQ(16u, lines.size());
    EXPECT_EQ(-64.0, lines.front());
    EXPECT_EQ(176.0, lines.back());
    EXPECT_EQ(-4, BoardPresenter::FirstScreenBorderLine());
    EXPECT_EQ(0, BoardPresenter::ColourByte(-3.0f));
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the cast.
    EXPECT_EQ(0, BoardPresenter::ColourByte(NaN));
    EXPECT_EQ(2, BoardPresenter::ColourByte(2.5f)) << "halves go to even";
    EXPECT_EQ(4, BoardPresenter::ColourByte(3.5f));
    EXPECT_EQ(255, BoardPresenter::ColourByte(300.0f));
}

// The bounds take a full size, so the half extents are 1, 2 and 3. Scaling x by 2 gives 2, 2 and
// 3, and the quarter turn about the y axis swaps x and z, giving 3, 2 and 2. The translation moves
// only the centre.
TEST(BoardPresenterBounds, ABoxUnderAMatrixKeepsItsAxisAlignedEnvelope)
{
    const Platform::Matrix4x4 m = Platform::Matrix4x4::TRS(
        {1.0f, 2.0f, 3.0f}, Platform::Quaternion::AngleAxis(90.0f, Platform::Vector3::Up()), {2.0f, 1.0f, 1.0f});
    const Platform::Bounds b = BoardPresenter::TransformBounds(m, Platform::Bounds({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}));
    EXPECT_NEAR(1.0f, b.center.x, 1e-5f);
    EXPECT_NEAR(3.0f, b.extents.x, 1e-5f) << "the z extent turned onto x";
    EXPECT_NEAR(2.0f, b.extents.y, 1e-5f);
    EXPECT_NEAR(2.0f, b.extents.z, 1e-5f) << "the doubled x extent turned onto z";
}

} // namespace
} // namespace Duskvane::Tests
