/*
 * Drives a BoardPresenter over a fake simulation and checks what the view side can change in it:
 * the overlay batches, the table top, the terrain curtain, the border fog, the sea mesh and the
 * heights reported for the view. The usual path is Initialize, which builds the board from the
 * scenario, then the setters, then RenderFrame, after which the tests read batches, materials and
 * nodes. Whether the flattened picture applies depends on a static switch in ViewFeatures, so the
 * fixture sets it before a test and clears it afterwards. A test that flips the switch on a built
 * board calls SetViewBlend next, and the presenter has taken up the new state by the time that
 * call returns.
 */
#include "Presentation/BoardPresenter.h"

#include "../Interaction/FakeSimulationView.h"
#include "PackedScenario.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Chart/ChartSet.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainCurtain.h"
#include "Presentation/Terrain/TerrainCurtainProfile.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainView.h"
#include "Support/AllocationScope.h"
#include "View/ScreenFlatten.h"
#include "View/ViewFeatures.h"
#include "View/ViewFog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::Testing::FakeSimulationView;
using Platform::Vector3;
using Presentation::BoardPresenter;

// Serves as bad input and as the starting value of outputs: a comparison with NaN fails, so an
// output that was never written can't pass by luck.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The presenter on a "World" node under the board root, as the game host places it.
class BoardPresenterViewHooksTest : public RenderTest
{
protected:
    // The base set-up runs first, then the static switches, then the nodes. Initialize is left to
    // the tests, because some of them change the flatten switch or the scenario before the first
    // build.
    void SetUp() override
    {
        RenderTest::SetUp();
        View::ViewFeatures::SetScreenFlatten(true);
        Presentation::PresentationTuning::Reset();
        _scene.MakeActive();
        board = _scene.CreateNode("Board");
        world = _scene.CreateNode("World", board);
        presenter = world->AddComponent<BoardPresenter>();
        sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
    }
    // The flatten switch and the tuning are static and outlive the fixture; left as they are, they
    // would leak into the next test.
    void TearDown() override
    {
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        RenderTest::TearDown();
    }

    // The SCREEN picture of the whole board, optionally dived.
    static View::ViewFrame ScreenFrame(double dive = 0.0)
    {
        View::ViewFrame frame = View::ViewFrame::CreateDefault();
        frame.WindowMaxX = 0.6;
        frame.WindowMaxZ = 0.4;
        // The centre is in logical metres while the window is in board metres. At the scale of
        // 0.025 used here, 0.6 m spans 0.6 / 0.025 = 24 and 0.4 m spans 16, so the middle is (12,
        // 8).
        frame.CentreX = 12.0;
        frame.CentreZ = 8.0;
        frame.YMax = 0.05;
        frame.Rise = 0.0;
        frame.Dive = dive;
        return frame;
    }
    // The cursor point lies inside the lasso's rectangle and away from its corners, so a dot found
    // at one can't be mistaken for the other. Callers run RenderFrame before they read a batch.
    void DrawLassoAndCursor()
    {
        const std::vector<LogicalPoint> lasso{{4000, 4000}, {9000, 4000}, {9000, 8000}, {4000, 8000}};
        presenter->SetLasso(lasso);
        presenter->SetFingerCursor(true, {6000, 6000}, 0.0f, true);
    }
    // Whether a batch holds a vertex at (x, z) on the plane y, within 0.1 mm.
    static bool HasVertexNear(const Presentation::OverlayBatch& batch, Vector3 p)
    {
        for (int32_t i = 0; i < batch.VertexCount(); ++i)
        {
            const Vector3 v = batch.Positions()[static_cast<size_t>(i)];
            // Height has a much tighter tolerance than x and z: the lasso plane at 0.0024 and the
            // cursor plane at 0.0025 are only 0.0001 apart and must not match each other.
            if (std::fabs(v.x - p.x) < 1e-4f && std::fabs(v.z - p.z) < 1e-4f && std::fabs(v.y - p.y) < 1e-6f)
            {
                return true;
            }
        }
        return false;
    }

    // The fixture never deletes the three pointers below. They lead to what was made through this
    // scene and are null until SetUp has run.
    Platform::Scene _scene;
    Platform::SceneNode* board = nullptr;
    Platform::SceneNode* world = nullptr;
    BoardPresenter* presenter = nullptr;
    // Passed to Initialize by address, so it has to stay alive while the presenter uses it. A new
    // ScenarioValue takes effect with the next Initialize.
    FakeSimulationView sim;
};

// Both passes lack a frame: the first has the flattened view off, the second has it on but never
// calls SetScreenView. The switch alone is therefore not enough to move the drawing to the table
// top.
TEST_F(BoardPresenterViewHooksTest, WithoutTheFlattenedPictureTheTopOverlayDrawsLassoAndCursor)
{
    for (const bool flatten : {false, true})
    {
        SCOPED_TRACE(flatten);
        View::ViewFeatures::SetScreenFlatten(flatten);
        presenter->Initialize(&sim, 0.025f);
        DrawLassoAndCursor();
        presenter->RenderFrame(0.0f, 0.016f);
        EXPECT_EQ(nullptr, presenter->TableTopBatch()) << "no frame yet: the table top is not made";
        EXPECT_GT(presenter->TopBatch()->VertexCount(), 0);
        // False means the table top has not taken over the lasso and cursor, so the top overlay
        // still has to draw them.
        EXPECT_FALSE(presenter->EmitTableTop(-1.0f));
    }
}

// Follows one batch through its life: made by the first frame with a screen view, refilled by the
// next, then moved to another table root.
TEST_F(BoardPresenterViewHooksTest, WithAFrameTheLassoAndCursorLieOnTheRealTableWhereThePictureShowsThem)
{
    presenter->Initialize(&sim, 0.025f);
    DrawLassoAndCursor();
    const View::ViewFrame frame = ScreenFrame();
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);

    const Presentation::OverlayBatch* top = presenter->TableTopBatch();
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(board, top->Node()->Parent()) << "under the board root, beside the presenter";
    EXPECT_EQ("TableTop", top->Node()->Name());
    EXPECT_EQ(8192, top->Capacity());
    // Three index slots for each vertex slot: 3 x 8192 = 24576.
    EXPECT_EQ(24576, top->IndexCapacity());
    EXPECT_GT(top->VertexCount(), 0);
    EXPECT_TRUE(top->Renderer()->Enabled());
    EXPECT_EQ(0, presenter->TopBatch()->VertexCount()) << "the top overlay no longer draws them";

    const Platform::Material* material = presenter->TableTopMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ("Duskvane.TableTop", material->Name());
    EXPECT_NE(presenter->Materials()->TopOverlay(), material) << "a copy of the top overlay's";
    // The clip keyword is off on the copy and still on in the original, which shows that changing
    // one leaves the other alone. Sharing one material would switch clipping off for the top
    // overlay too.
    EXPECT_FALSE(material->IsKeywordEnabled(Presentation::ViewClipMaterials::Keyword));
    EXPECT_TRUE(
        presenter->Materials()->TopOverlay()->IsKeywordEnabled(Presentation::ViewClipMaterials::Keyword));
    EXPECT_FLOAT_EQ(0.0f, material->GetFloat(Presentation::PresentationMaterials::ProjectId));
    if (!presenter->Materials()->UsingFallback())
    {
        EXPECT_FLOAT_EQ(8.0f, material->GetFloat(Presentation::RenderSetup::ZTestId));
    }

    // Each lasso corner is the picture of the ground under it, as the frame flattens it.
    const View::ViewMat4 flatten = View::ScreenFlatten::ToMatrix(frame);
    const std::span<const LogicalPoint> lasso = presenter->Lasso();
    for (size_t i = 0; i < lasso.size(); ++i)
    {
        const Vector3 local = presenter->SimToLocal(lasso[i], 0.0f);
        // The expected point is worked out apart from the presenter: take the ground height under
        // the corner, add the relief lift, and send it through the frame's matrix. Only X and Z
        // are compared with the result, because the drawn height is replaced by the fixed plane
        // 0.0024.
        const View::ViewVec3 image = frame.ForwardBoard(
            flatten,
            View::ViewVec3(local.x, presenter->UnitGround(local.x, local.z) + presenter->ReliefLift(),
                           local.z));
        const Vector3 drawn = presenter->LassoBoard()[i];
        EXPECT_NEAR(image.X, drawn.x, 1e-6) << i;
        EXPECT_NEAR(image.Z, drawn.z, 1e-6) << i;
        EXPECT_FLOAT_EQ(0.0024f, drawn.y);
        EXPECT_TRUE(HasVertexNear(*top, drawn)) << "the lasso's corner dot";
    }
    // The second argument is the plane the image is laid on, here 0.0001 above the lasso's, so the
    // two kinds of mark don't share a height.
    const Vector3 cursor = presenter->GroundImageBoard({6000, 6000}, 0.0025f);
    EXPECT_TRUE(HasVertexNear(*top, cursor)) << "the touching cursor's dot at the picture of its map point";

    // The finger's own board point wins over the cursor's map point.
    presenter->SetFingerCursorBoard(true, {0.21f, 0.3f, 0.17f});
    // A further frame is needed because the batch still holds the vertices of the last one. The
    // finger's height of 0.3 is dropped: the dot is expected at (0.21, 0.0025, 0.17), and the old
    // dot must be gone.
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(top, presenter->TableTopBatch()) << "the batch is made once";
    EXPECT_TRUE(HasVertexNear(*top, {0.21f, 0.0025f, 0.17f}));
    EXPECT_FALSE(HasVertexNear(*top, cursor));

    // A new table root takes the batch along, keeping its local pose.
    Platform::SceneNode* table = _scene.CreateNode("Table");
    // The offset tells the two ways of moving a node apart. Had the batch kept its world place,
    // its local x would read -5 under the new root instead of 0.
    table->SetLocalPosition({5.0f, 0.0f, 0.0f});
    presenter->SetTableRoot(table);
    EXPECT_EQ(table, top->Node()->Parent());
    EXPECT_FLOAT_EQ(0.0f, top->Node()->LocalPosition().x);
    EXPECT_EQ(table, presenter->TableRootOrFallback());
}

// Three states in turn: flattened with no dive, where the table top draws; flattened with a dive,
// where neither batch draws; and not flattened, where the top overlay draws.
TEST_F(BoardPresenterViewHooksTest, InTheDiveTheTableTopStaysEmptyButAnswersForTheTopOverlay)
{
    presenter->Initialize(&sim, 0.025f);
    DrawLassoAndCursor();
    presenter->SetScreenView(ScreenFrame());
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_GT(presenter->TableTopBatch()->VertexCount(), 0);

    presenter->SetScreenView(ScreenFrame(0.4));
    presenter->RenderFrame(0.0f, 0.016f);
    // True although nothing is drawn: the answer says who is responsible for the marks, not
    // whether there are any. With false here the top overlay would draw them during the dive.
    EXPECT_TRUE(presenter->EmitTableTop(-1.0f));
    EXPECT_EQ(0, presenter->TableTopBatch()->VertexCount());
    // The batch is emptied and its renderer switched off, but the object stays, so coming out of
    // the dive needs no new one.
    EXPECT_FALSE(presenter->TableTopBatch()->Renderer()->Enabled());
    EXPECT_EQ(0, presenter->TopBatch()->VertexCount())
        << "nor the top overlay: nothing on the table in the dive";

    // Leaving the flattened view forgets the frame: the table top empties, the top overlay draws.
    View::ViewFeatures::SetScreenFlatten(false);
    // The presenter drops its stored frame here, after the switch has changed. No new frame is
    // handed over, so the next RenderFrame behaves as if there had never been one.
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(0, presenter->TableTopBatch()->VertexCount());
    EXPECT_GT(presenter->TopBatch()->VertexCount(), 0);
}

// A node has to have both the name and the generated mark to be removed. The three nodes cover a
// match on both, on the name alone and on the mark alone.
TEST_F(BoardPresenterViewHooksTest, InitializeRemovesOnlyMarkedTableTopLeftoversUnderTheTableRoot)
{
    Platform::SceneNode* stale =
        Presentation::RenderSetup::MarkGenerated(_scene.CreateNode("TableTop", board));
    Platform::SceneNode* authored = _scene.CreateNode("TableTop", board);
    Platform::SceneNode* other = Presentation::RenderSetup::MarkGenerated(_scene.CreateNode("Ruler", board));
    ASSERT_TRUE(stale->Generated());
    ASSERT_FALSE(authored->Generated());
    // Lists the direct children in their order, read afresh at each call, so the comparisons also
    // catch a kept node that was moved. The world node comes first because SetUp made it before
    // the others.
    const auto children = [this]
    {
        std::vector<const Platform::SceneNode*> nodes;
        for (int32_t i = 0; i < board->ChildCount(); ++i)
        {
            nodes.push_back(board->GetChild(i));
        }
        return nodes;
    };
    presenter->Initialize(&sim, 0.025f);
    EXPECT_EQ((std::vector<const Platform::SceneNode*>{world, authored, other}), children());

    // The table root set explicitly is where leftovers are looked for; the presenter's own batch
    // of the last build goes with its teardown.
    Platform::SceneNode* table = _scene.CreateNode("Table");
    Presentation::RenderSetup::MarkGenerated(_scene.CreateNode("TableTop", table));
    presenter->SetTableRoot(table);
    // No lasso or cursor is set in this test, so a frame alone is enough to make the batch, even
    // with nothing to draw in it.
    presenter->SetScreenView(ScreenFrame());
    presenter->RenderFrame(0.0f, 0.016f);
    // One child is the marked leftover and the other is the batch just made. It also shows that
    // SetTableRoot does not clean up; that waits for Initialize.
    ASSERT_EQ(2, table->ChildCount());
    presenter->Initialize(&sim, 0.025f);
    EXPECT_EQ(0, table->ChildCount()) << "the leftover and the last build's batch are gone";
    // The getter must give null again, since the old batch's node went with the rebuild.
    EXPECT_EQ(nullptr, presenter->TableTopBatch());
    EXPECT_EQ((std::vector<const Platform::SceneNode*>{world, authored, other}), children());
}

TEST_F(BoardPresenterViewHooksTest, TheViewFrameSpansTheBoardFromThePlainToTheTallestPieceOverTheTerrain)
{
    presenter->Initialize(&sim, 0.025f);
    const Presentation::TerrainField& field = *presenter->Terrain()->Field();
    ASSERT_EQ(&field, presenter->GroundField().get());

    double plainL = NaN;
    double minL = NaN;
    double maxL = NaN;
    double tallestM = NaN;
    ASSERT_TRUE(presenter->TryGetViewHeights(plainL, minL, maxL, tallestM));
    EXPECT_NEAR(field.GroundY(), plainL, 1e-5) << "the layered terrain lies at lift 0";
    EXPECT_EQ(0.0, minL);
    EXPECT_NEAR(field.MaxHeight(), maxL, 1e-5);
    // Works out the tallest model apart from the presenter, as the largest of the relay dish, 50
    // mm and the top of each entity type. ModelMm then turns model millimetres into board metres.
    float tallestMm = std::max(presenter->Dims().RelayDishMm, 50.0f);
    // The bound is a literal, so only the type values 0 to 12 are looked at and it has to be kept
    // in step with EntityType.
    for (int32_t type = 0; type < 13; ++type)
    {
        tallestMm = std::max(tallestMm, presenter->Dims().Top(static_cast<EntityType>(type)));
    }
    EXPECT_NEAR(tallestMm * presenter->ModelMm(), tallestM, 1e-7);
    EXPECT_GT(tallestM, 0.0);

    // Two fields are given odd values on purpose: WindowMinX must be overwritten with 0, while
    // Zeta must come through untouched.
    View::ViewFrame frame = View::ViewFrame::CreateDefault();
    frame.WindowMinX = -1.0;
    frame.Zeta = 2.0;
    ASSERT_TRUE(presenter->FillViewFrame(frame));
    EXPECT_EQ(0.0, frame.WindowMinX);
    EXPECT_EQ(0.0, frame.WindowMinZ);
    // Millimetres times the scale, over 1000, gives board metres: a map 24000 mm wide gives 24000
    // x 0.025 / 1000 = 0.6.
    EXPECT_NEAR(sim.ScenarioValue->WidthMm() * 0.025 / 1000.0, frame.WindowMaxX, 1e-6);
    EXPECT_NEAR(sim.ScenarioValue->DepthMm() * 0.025 / 1000.0, frame.WindowMaxZ, 1e-6);
    EXPECT_NEAR(field.GroundY() * 0.025, frame.Y0, 1e-6);
    EXPECT_EQ(0.0, frame.YMin);
    // The height of the tallest piece is added to the highest ground, so a piece standing on the
    // top still fits inside the range.
    EXPECT_NEAR(field.MaxHeight() * 0.025 + tallestM, frame.YMax, 1e-6);
    EXPECT_EQ(2.0, frame.Zeta) << "only the window and heights are filled";
    EXPECT_GT(frame.YMax, frame.Y0);
}

TEST_F(BoardPresenterViewHooksTest, ViewHeightsAreUnavailableWithoutABoardWithGround)
{
    // The outputs start at 1, so a sum of 0 shows that a failed call clears them instead of
    // leaving the caller's old values in place.
    const auto expectNone = [this](const char* when)
    {
        double plainL = 1.0;
        double minL = 1.0;
        double maxL = 1.0;
        double tallestM = 1.0;
        EXPECT_FALSE(presenter->TryGetViewHeights(plainL, minL, maxL, tallestM)) << when;
        EXPECT_EQ(0.0, plainL + minL + maxL + tallestM) << when;
        View::ViewFrame frame = View::ViewFrame::CreateDefault();
        EXPECT_FALSE(presenter->FillViewFrame(frame)) << when;
        EXPECT_EQ(0.0, frame.WindowMaxX) << when;
    };
    expectNone("before any build");
    sim.ScenarioValue = Presentation::Testing::LoadPacked("last-harbor");
    presenter->Initialize(&sim, 0.025f);
    // This scenario gets the chart look and has no terrain field, yet heights are still available
    // below. A null GroundField is therefore no sign that TryGetViewHeights will fail.
    EXPECT_EQ(nullptr, presenter->GroundField());
    {
        // The chart look's ground gives heights up to its top terrace.
        double plainL = 0.0, minL = 0.0, maxL = 0.0, tallestM = 0.0;
        ASSERT_TRUE(presenter->TryGetViewHeights(plainL, minL, maxL, tallestM));
        // Board metres are divided by the scale to get logical ones: the 0.05 m terrace alone is
        // 0.05 / 0.025 = 2 above the relief lift.
        EXPECT_NEAR((presenter->ReliefLift() + 0.05) / 0.025, maxL, 1e-5)
            << "the top terrace, not the walkable one";
    }
    sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
    presenter->Initialize(&sim, 0.025f);
    // Release takes the heights away again, although the same board had them a moment before.
    presenter->Release();
    expectNone("after release");
}

// Runs without Initialize, so these setters have to work before there is a board. A refused value
// clears what was stored; the earlier good one is not kept.
TEST_F(BoardPresenterViewHooksTest, TheViewUpdatesSettersRefuseNonFiniteValues)
{
    presenter->SetFingerCursorBoard(true, {0.1f, NAN, 0.2f});
    EXPECT_TRUE(presenter->FingerBoardSet()) << "the height is not used";
    for (const Vector3 bad : {Vector3(NAN, 0.0f, 0.2f), Vector3(0.1f, 0.0f, INFINITY)})
    {
        presenter->SetFingerCursorBoard(true, bad);
        EXPECT_FALSE(presenter->FingerBoardSet());
    }
    presenter->SetFingerCursorBoard(false, {0.1f, 0.0f, 0.2f});
    EXPECT_FALSE(presenter->FingerBoardSet());

    presenter->SetViewEye(true, {1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(presenter->ViewEyeSet());
    EXPECT_FLOAT_EQ(2.0f, presenter->ViewEyeWorld().y);
    // The eye needs all three coordinates, so a height that is not a number is refused here,
    // unlike the finger's height above.
    presenter->SetViewEye(true, {1.0f, NAN, 3.0f});
    EXPECT_FALSE(presenter->ViewEyeSet());

    struct Case
    {
        float Given;
        float Stored;
    };
    // Negative and non-finite densities are stored as 0, which means no fog, and the comparison is
    // exact because nothing is computed from a good value.
    for (const Case c :
         {Case{0.002f, 0.002f}, Case{0.0f, 0.0f}, Case{-0.01f, 0.0f}, Case{NAN, 0.0f}, Case{INFINITY, 0.0f}})
    {
        presenter->SetDiveFogDensity(c.Given);
        EXPECT_EQ(c.Stored, presenter->DiveFogPeakDensity()) << c.Given;
    }
}

// The curtain keeps two inputs, a window and a rise. Both are taken only in the flattened view,
// and leaving that view puts the rise back to 0.
TEST_F(BoardPresenterViewHooksTest, TheTerrainHasItsCurtainWhoseWindowAndRiseFollowTheFlattenedView)
{
    presenter->Initialize(&sim, 0.025f);
    Presentation::TerrainCurtain* curtain = presenter->Curtain();
    ASSERT_NE(nullptr, curtain);
    EXPECT_EQ(&presenter->Terrain()->Node(), &curtain->Node());
    ASSERT_TRUE(curtain->Available()) << "the terrain shader is in the repository";

    struct Case
    {
        double Rise;
        double Shown;
    };
    // The rise is held to 0 to 1 before the fade curve is applied, so 1.7 must look like 1, and
    // NaN like 0. The expected value goes through the same curve, so only the limits are tested
    // here.
    for (const Case c : {Case{0.95, 0.95}, Case{1.7, 1.0}, Case{-0.2, 0.0}, Case{NaN, 0.0}})
    {
        presenter->SetCurtainRise(c.Rise);
        EXPECT_FLOAT_EQ(static_cast<float>(Presentation::TerrainCurtainProfile::Fade(c.Shown)),
                        curtain->Fade())
            << c.Rise;
    }
    presenter->SetCurtainWindow(2.0, 2.0, 20.0, 14.0, 1.44, board);
    EXPECT_TRUE(presenter->HasCurtainWindow());
    presenter->SetCurtainRise(1.0);
    // The last case above left the curtain down, so without raising it first the zero expected
    // after leaving the view would prove nothing.
    ASSERT_GT(curtain->Fade(), 0.0f);

    View::ViewFeatures::SetScreenFlatten(false);
    presenter->SetViewBlend(1.0f);
    EXPECT_EQ(0.0f, curtain->Fade()) << "leaving the flattened view lowers the curtain";
    presenter->SetCurtainRise(1.0);
    EXPECT_EQ(0.0f, curtain->Fade()) << "and it stays down outside it";

    presenter->Initialize(&sim, 0.025f);
    EXPECT_FALSE(presenter->HasCurtainWindow()) << "a new board has no window yet";
    // The switch is still off from above, so the call is ignored even though the new board has its
    // terrain and curtain.
    presenter->SetCurtainWindow(2.0, 2.0, 20.0, 14.0, 1.44, board);
    EXPECT_FALSE(presenter->HasCurtainWindow()) << "only in the flattened view";
}

TEST_F(BoardPresenterViewHooksTest, EachFrameTheTerrainTakesTheKeyLightTheDiveAndItsBorderFog)
{
    // With an unturned board, the world and board directions would be equal and a missing
    // transform would go unseen. Half a turn about y flips the signs of x and z.
    board->SetLocalRotation(Platform::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    presenter->Initialize(&sim, 0.025f);
    Presentation::TerrainView* terrain = presenter->Terrain();
    presenter->SetDiveFogDensity(0.002f);

    presenter->SetScreenView(ScreenFrame());
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(terrain->DiveVisible());
    EXPECT_TRUE(presenter->ScreenBorderShown());
    EXPECT_TRUE(std::isinf(terrain->BorderCullDistanceWorldM)) << "no fog outside the dive";
    const Vector3 key = world->TransformDirection(Presentation::TerrainView::KeyLightBoard);
    const Platform::MeshRenderer* tile = terrain->TileRenderer(0);
    ASSERT_NE(nullptr, tile);
    const Platform::Vector4 applied =
        tile->SharedMaterial()->GetVector(Presentation::RenderSetup::KeyLightDirId);
    EXPECT_NEAR(key.x, applied.x, 1e-6f) << "turned with the board into world space";
    EXPECT_NEAR(key.z, applied.z, 1e-6f);
    // After the half turn the two x values differ by twice the light's x, so this also makes sure
    // the light has enough sideways slant for the test to tell them apart.
    EXPECT_GT(std::fabs(key.x - Presentation::TerrainView::KeyLightBoard.x), 0.1f);

    presenter->SetScreenView(ScreenFrame(0.85));
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_DOUBLE_EQ(0.85, presenter->ViewDive());
    EXPECT_TRUE(terrain->DiveVisible());
    EXPECT_FALSE(presenter->ScreenBorderShown()) << "the screen border stands only in SCREEN and HOLO";
    // The expected distance comes from the peak density of 0.002 scaled for a dive of 0.85.
    // Without a dive the distance is infinite, so no border is culled.
    EXPECT_EQ(View::ViewFog::CullDistanceWorldM(View::ViewFog::DensityAt(0.002f, 0.85)),
              terrain->BorderCullDistanceWorldM);
    EXPECT_TRUE(std::isfinite(terrain->BorderCullDistanceWorldM))
        << "the deep dive's fog hides the far border";

    // ViewDive is read without a RenderFrame in between, so the cap is applied when the frame is
    // handed over.
    presenter->SetScreenView(ScreenFrame(3.0));
    EXPECT_DOUBLE_EQ(1.0, presenter->ViewDive()) << "capped at the full dive";
    View::ViewFeatures::SetScreenFlatten(false);
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(0.0, presenter->ViewDive());
    EXPECT_FALSE(terrain->DiveVisible());
}

TEST_F(BoardPresenterViewHooksTest, TheSeaGridFollowsTheBoxAspectWithinFourTimesItsRows)
{
    struct Case
    {
        float Width;
        float Depth;
        int32_t Rows;
        int32_t Columns;
        int32_t RowsBuilt;
    };
    // Columns are the rows times width over depth, up to four times the rows: 24 x 2 / 0.5 = 96,
    // while 24 x 10 / 0.5 = 480 is cut to 96. A depth of 0 gives as many columns as rows, and a
    // row count below 1 counts as 1.
    for (const Case c :
         {Case{2.0f, 0.5f, 24, 96, 24}, Case{10.0f, 0.5f, 24, 96, 24}, Case{0.5f, 2.0f, 24, 6, 24},
          Case{1.0f, 0.0f, 24, 24, 24}, Case{1.0f, 1.0f, 1, 1, 1}, Case{1.0f, 1.0f, -3, 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Depth << " rows " << c.Rows);
        const Platform::Bounds box({1.0f, 0.01f, 0.5f}, {c.Width, 0.2f, c.Depth});
        const std::unique_ptr<Platform::Mesh> grid = BoardPresenter::BuildSeaGrid(box, c.Rows);
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ("Duskvane.ChartSea.Grid", grid->Name());
        ASSERT_EQ((c.RowsBuilt + 1) * (c.Columns + 1), grid->VertexCount());
        EXPECT_EQ(c.RowsBuilt * c.Columns * 6, grid->IndexCount(0));
        const std::span<const Vector3> v = grid->Vertices();
        // Vertices run along x first and then by rows towards larger z, from the lowest corner to
        // the highest. Their height is the box's centre, 0.01, not its top at 0.11.
        EXPECT_FLOAT_EQ(1.0f - c.Width / 2.0f, v[0].x);
        EXPECT_FLOAT_EQ(0.01f, v[0].y);
        EXPECT_FLOAT_EQ(1.0f + c.Width / 2.0f, v[static_cast<size_t>(c.Columns)].x);
        EXPECT_FLOAT_EQ(0.5f + c.Depth / 2.0f, v.back().z);
        EXPECT_EQ(Platform::Color32(0, 255, 255, 255), grid->Colors()[0]);
        EXPECT_FLOAT_EQ(1.0f, grid->Normals()[0].y);
        std::vector<int32_t> indices;
        grid->GetIndices(indices, 0);
        // The length of one vertex row, which is also the step to the vertex behind. For 96
        // columns the first cell is 0, 97, 98 and 0, 98, 1.
        const int32_t across = c.Columns + 1;
        EXPECT_EQ((std::vector<int32_t>{0, across, across + 1, 0, across + 1, 1}),
                  std::vector<int32_t>(indices.begin(), indices.begin() + 6));
        EXPECT_NEAR(c.Width, 2.0f * grid->Bounds().extents.x, 1e-5f);
    }
    const Platform::Bounds bad({NAN, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(nullptr, BoardPresenter::BuildSeaGrid(bad, 24));
}

TEST_F(BoardPresenterViewHooksTest, TheChartSeaShowsTheGridInTheFlattenedViewAndItsOwnMeshOutside)
{
    // Switched off before the build, so the sea starts on its own mesh and the grid's first
    // appearance can be seen.
    View::ViewFeatures::SetScreenFlatten(false);
    sim.ScenarioValue = Presentation::Testing::LoadPacked("last-harbor");
    presenter->Initialize(&sim, 0.025f);
    ASSERT_NE(nullptr, presenter->ChartLookSet());
    Platform::SceneNode* sea =
        presenter->Node().FindChild(Presentation::RenderSetup::ReliefName)->FindChild("ChartSea");
    ASSERT_NE(nullptr, sea);
    Platform::MeshFilter* filter = sea->GetComponent<Platform::MeshFilter>();
    ASSERT_NE(nullptr, filter);
    Platform::Mesh& own = *presenter->ChartLookSet()->Sea();
    EXPECT_EQ(&own, filter->SharedMesh());
    EXPECT_EQ(nullptr, presenter->SeaGrid());

    View::ViewFeatures::SetScreenFlatten(true);
    presenter->SetViewBlend(1.0f);
    const Platform::Mesh* grid = presenter->SeaGrid();
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(grid, filter->SharedMesh());
    EXPECT_EQ(25 * 38, grid->VertexCount()) << "24 rows, 37 columns over the 0.6 m by 0.4 m sea";

    View::ViewFeatures::SetScreenFlatten(false);
    presenter->SetViewBlend(1.0f);
    EXPECT_EQ(&own, filter->SharedMesh());
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->SetViewBlend(1.0f);
    // The pointer is the same after a round trip, so the grid is kept while the sea shows its own
    // mesh and is not built again.
    EXPECT_EQ(grid, presenter->SeaGrid()) << "built once";
    EXPECT_EQ(grid, filter->SharedMesh());
}

TEST_F(BoardPresenterViewHooksTest, ASteadyFlattenedFrameDrawingTheTableTopAllocatesNothing)
{
    presenter->Initialize(&sim, 0.025f);
    for (int32_t i = 0; i < 12; ++i)
    {
        EntityView& e = sim.Add(i + 1, i % 2 == 0 ? Side::Player : Side::Opponent, EntityType::Skimmer,
                                {3000 + 800 * i, 3000 + 500 * i});
        // Previous and current positions differ, so the pieces are moving while the frames are
        // measured.
        e.PreviousPosition = {e.Position.X - 100, e.Position.Z};
    }
    DrawLassoAndCursor();
    presenter->SetDiveFogDensity(0.002f);
    presenter->SetViewEye(true, {0.3f, 0.5f, -0.2f});
    presenter->SetTableRoot(board);
    for (const double dive : {0.0, 0.85})
    {
        SCOPED_TRACE(dive);
        const View::ViewFrame frame = ScreenFrame(dive);
        presenter->SetScreenView(frame);
        // Two frames run before counting starts, so that buffers made or grown on first use for
        // this dive are not charged to the steady state.
        presenter->RenderFrame(0.0f, 0.016f);
        presenter->RenderFrame(0.5f, 0.016f);
        // Whatever runs from here to Close is counted, so anything added in between that allocates
        // would fail the test. Setting the same root, view and finger again is part of the
        // promise.
        Testing::AllocationScope scope;
        for (int i = 0; i < 3; ++i)
        {
            presenter->SetTableRoot(board);
            presenter->SetScreenView(frame);
            presenter->SetFingerCursorBoard(true, {0.2f, 0.0f, 0.1f});
            presenter->SetCurtainRise(0.5);
            presenter->RenderFrame(0.25f * static_cast<float>(i), 0.016f);
        }
        EXPECT_EQ(0, scope.Close());
        // In the dive the table top stays empty, so only the first pass can show that its drawing
        // was really part of what was measured.
        if (dive == 0.0)
        {
            EXPECT_GT(presenter->TableTopBatch()->VertexCount(), 0);
        }
    }
}

} // namespace
} // namespace Duskvane::Tests
