// The presenter's debug harness: a battle shown on a presenter without the game, stepped in real
// time within its tick budget, the blend raised and swept, the faked selection, path and cursor,
// the seated camera and the editor's guide lines.

#include "BoardPresenterFixture.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Scene/Application.h"
#include "Presentation/Debug/BoardPresenterDebugHarness.h"
#include "Simulation/Battle/Simulation.h"

#include <gtest/gtest.h>

#include <memory>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardPresenterDebugHarness;

// Puts the debug harness on the presenter's node and checks what it makes of a real battle. Each
// test binds a battle with Show; Frame then moves the harness on by a time the test chooses, so no
// clock is involved, while StepBattle drives the tick accumulator directly. Settings are changed
// through Config and read by later calls. The node owns the harness and the test owns the battle,
// which is freed only after TearDown has run.
class DebugHarnessTest : public BoardPresenterFixture
{
protected:
    void SetUp() override
    {
        BoardPresenterFixture::SetUp();
        harness = _world->AddComponent<BoardPresenterDebugHarness>();
        battle = Simulation::Create(sim.ScenarioValue, 1, Difficulty::Standard);
    }
    void TearDown() override
    {
        // The playing flag is static and outlives a test, and the guide line test ends with it on,
        // so it is cleared before the fixture takes the scene down.
        Platform::Application::SetPlaying(false);
        BoardPresenterFixture::TearDown();
    }

    BoardPresenterDebugHarness* harness = nullptr;
    std::unique_ptr<Simulation> battle;
};

TEST_F(DebugHarnessTest, ShowsABattleOnItsPresenterAndRebindsAtTheSameScale)
{
    EXPECT_THROW(harness->Show(nullptr), ArgumentNullError);
    EXPECT_FALSE(harness->IsShowing());

    harness->Show(battle.get());
    ASSERT_TRUE(harness->IsShowing());
    EXPECT_EQ(presenter, harness->Presenter()) << "the presenter on its node is found";
    EXPECT_EQ(battle.get(), presenter->Sim());
    // The relief node's address tells a rebind from a rebuild: the same pointer after the next
    // Show means that the terrain was kept and the simulation alone was swapped.
    const Platform::SceneNode* relief = presenter->Relief();

    // The same scale rebinds the built board; another builds it again.
    auto second = Simulation::Create(sim.ScenarioValue, 2, Difficulty::Standard);
    harness->Show(second.get());
    EXPECT_EQ(relief, presenter->Relief());
    EXPECT_EQ(second.get(), presenter->Sim());
    harness->Show(second.get(), 0.03f);
    EXPECT_FLOAT_EQ(0.03f, presenter->MetersPerLogicalMeter());

    // A board scale that is not positive goes back to the default.
    harness->Show(second.get(), -1.0f);
    EXPECT_FLOAT_EQ(BoardPresenterDebugHarness::DefaultMetersPerLogicalMeter,
                    presenter->MetersPerLogicalMeter());

    harness->Stop();
    EXPECT_FALSE(harness->IsShowing());
    EXPECT_TRUE(presenter->Initialized()) << "stopping leaves the board";
}

// A tick lasts 0.05 s, so the capped 0.25 s holds five ticks, of which four run. The fifth would
// run on the next step, so Show is called again to empty the accumulator; it does not move the
// battle's tick. StepBattle answers the remainder as a fraction of a tick: 0.03 / 0.05 gives 0.6,
// and another 0.03 makes 1.2, which runs one tick and leaves 0.2.
TEST_F(DebugHarnessTest, SteppingRunsAtMostFourTicksAndAQuarterSecondAFrame)
{
    harness->Config().StepSimulation = true;
    harness->Show(battle.get());
    const int32_t start = battle->Tick();
    // 0.4 s counts as 0.25 s: four ticks and a whole tick left over. Then 0.03 s after an emptied
    // accumulator runs nothing.
    harness->Frame(0.4f);
    EXPECT_EQ(start + 4, battle->Tick());
    harness->Show(battle.get());
    EXPECT_NEAR(0.6f, harness->StepBattle(*battle, 0.03f), 1e-5f);
    EXPECT_EQ(start + 4, battle->Tick());
    EXPECT_NEAR(0.2f, harness->StepBattle(*battle, 0.03f), 1e-5f);
    EXPECT_EQ(start + 5, battle->Tick()) << "0.06 s makes one tick and a fifth";

    // An ended battle runs no tick and answers 0.
    while (battle->Phase() == MatchPhase::Running)
    {
        battle->Step();
    }
    const int32_t end = battle->Tick();
    EXPECT_EQ(0.0f, harness->StepBattle(*battle, 0.2f));
    EXPECT_EQ(end, battle->Tick());
    // The harness may still report movement here, but only if the presenter itself is animating
    // something.
    EXPECT_FALSE(harness->Animating() && !presenter->IsAnimating())
        << "an ended battle is not a reason to repaint";
}

TEST_F(DebugHarnessTest, RaiseReachesTheRisenBoardInTheTransitionTimeAndTheSweepTurnsAtTheEnds)
{
    harness->Show(battle.get());
    harness->Raise();
    EXPECT_TRUE(harness->Animating());
    float elapsed = 0.0f;
    // Target turns negative once the blend has arrived, which ends the loop, and the 2 s limit
    // ends it if that never happens. Thirteen steps of 0.05 s make 0.65 s; the tolerance allows
    // one step more or less.
    while (harness->Target() >= 0.0f && elapsed < 2.0f)
    {
        harness->Frame(0.05f);
        elapsed += 0.05f;
    }
    EXPECT_NEAR(0.65f, elapsed, 0.051f);
    EXPECT_FLOAT_EQ(1.0f, harness->Blend());
    EXPECT_FLOAT_EQ(1.0f, presenter->Blend());

    harness->Config().AnimateTransition = true;
    harness->Frame(0.1f);
    EXPECT_FLOAT_EQ(1.0f, harness->Blend()) << "the sweep stops at the top";
    harness->Frame(0.1f);
    EXPECT_LT(harness->Blend(), 1.0f) << "and turns back";
    int32_t frames = 0;
    // The cap of 20 frames keeps a sweep that never reaches 0 from looping for ever. Two frames
    // follow the check at 0 because the sweep may spend one at the end before it turns, as it did
    // at the top.
    while (harness->Blend() > 0.0f && frames++ < 20)
    {
        harness->Frame(0.1f);
    }
    EXPECT_EQ(0.0f, harness->Blend()) << "down to the flat chart";
    harness->Frame(0.1f);
    harness->Frame(0.1f);
    EXPECT_GT(harness->Blend(), 0.0f) << "and up again";

    // The transition time never drops below its floor.
    harness->Config().TransitionSeconds = 0.0f;
    harness->Validate();
    EXPECT_FLOAT_EQ(BoardPresenterDebugHarness::MinTransitionSeconds, harness->Config().TransitionSeconds);
    harness->SetBlend(3.0f);
    EXPECT_FLOAT_EQ(1.0f, harness->Blend());
}

TEST_F(DebugHarnessTest, FakesTheSelectionPathAndFingerCursorAndSeatsTheCamera)
{
    BoardPresenterDebugHarness::Settings& config = harness->Config();
    config.SelectPlayerUnits = true;
    config.ShowPathOfFirstSelected = true;
    config.ShowFingerCursor = true;
    config.FingerBoardFraction = {0.25f, 2.0f};
    harness->Show(battle.get());
    ASSERT_FALSE(harness->Selection().empty());
    for (const int32_t id : harness->Selection())
    {
        EntityView e;
        ASSERT_TRUE(battle->TryGetEntity(id, e));
        EXPECT_EQ(Side::Player, e.Side);
        EXPECT_TRUE(presenter->Selected(id));
    }
    EXPECT_EQ(harness->Selection().front(), presenter->PathEntityId());

    // Config hands out the live settings, so the next Frame picks up the change without another
    // Show. Clearing the selection takes its path along, and an entity id of 0 stands for no path.
    config.SelectPlayerUnits = false;
    harness->Frame(0.016f);
    EXPECT_TRUE(harness->Selection().empty());
    EXPECT_EQ(0, presenter->PathEntityId());

    // The camera sits at a seated player's eye and looks at the board's middle.
    Platform::SceneNode* cameraNode = _scene.CreateNode("Camera");
    auto* camera = cameraNode->AddComponent<Platform::Camera>();
    config.ScreenshotCamera = camera;
    harness->PlaceCameraAtSeatedView();
    const Platform::Vector2 size = harness->BoardSize();
    // SeatedEye works from the board's size in the presenter's own space, so the point is carried
    // through the node's transform before it is compared with the camera's scene position.
    const Platform::Vector3 eye =
        presenter->Node().TransformPoint(BoardPresenterDebugHarness::SeatedEye(size));
    EXPECT_NEAR(0.0f, (cameraNode->Position() - eye).Length(), 1e-5f);
    EXPECT_FLOAT_EQ(size.x * 0.5f, BoardPresenterDebugHarness::SeatedEye(size).x);
    EXPECT_GT(Platform::Vector3::Dot(cameraNode->Forward(), {0, -1, 0}), 0.0f) << "looking down at the board";
    EXPECT_LE(camera->NearPlane(), 0.01f);
}

TEST_F(DebugHarnessTest, TheEditorDrawsTheBoardsGuideLinesAndThePlayDoesNot)
{
    harness->Show(battle.get());
    Platform::Application::SetPlaying(false);
    harness->EditorUpdate();
    ASSERT_EQ(12, harness->GizmoLineCount());
    const Platform::LineStrip& outline = *harness->GizmoLine(0);
    // Four points are enough because the strip is a loop and closes its own last edge. Point 2 is
    // the corner at full width and depth, raised by 0.002.
    ASSERT_EQ(4, outline.PointCount());
    const Platform::Vector2 size = presenter->BoardSizeMeters();
    EXPECT_EQ(Platform::Vector3(size.x, 0.002f, size.y), outline.Point(2));
    EXPECT_TRUE(outline.Loop());
    EXPECT_TRUE(outline.IsActiveAndEnabled());

    Platform::Application::SetPlaying(true);
    // The strip is switched off rather than destroyed, so the reference taken before play can
    // still be read.
    harness->DrawGizmos();
    EXPECT_FALSE(outline.IsActiveAndEnabled());
}

} // namespace
} // namespace Duskvane::Tests
