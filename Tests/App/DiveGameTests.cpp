// DIVE in the running game: reached and left through the rail's view keys, the vantage jump
// behind its fade, the takeover of the table's views by the dive amount, and a steady DIVE frame.

#include "PlacedMatch.h"

#include "App/CommandPost.h"
#include "App/DiveEnvironment.h"
#include "App/DiveRig.h"
#include "App/ScreenFrame.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Support/AllocationScope.h"
#include "View/MapViewport.h"
#include "View/ViewLadder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::FeedbackKind;
using Interaction::InteractionFeedback;

// The world root's local pose, bit for bit.
struct Pose
{
    Platform::Vector3 Position;
    Platform::Quaternion Rotation;
    Platform::Vector3 Scale;

    static Pose Of(const Platform::SceneNode& node)
    {
        return {node.LocalPosition(), node.LocalRotation(), node.LocalScale()};
    }
    bool operator==(const Pose& o) const
    {
        return Position == o.Position && Rotation.x == o.Rotation.x && Rotation.y == o.Rotation.y &&
               Rotation.z == o.Rotation.z && Rotation.w == o.Rotation.w && Scale == o.Scale;
    }
};

// A placed match seen through a head camera with planes and a clear of its own, the deck
// binding's DIVE calls recorded.
class DiveMatch
{
public:
    DiveMatch()
    {
        Platform::SceneNode* eye = match.Host().Host().GetScene().CreateNode("Eye");
        eye->SetPosition({0.0f, 1.3f, -0.1f});
        camera = eye->AddComponent<Platform::Camera>();
        camera->SetIsMain(true);
        camera->SetNearPlane(0.3f);
        camera->SetFarPlane(800.0f);
        camera->SetClear(Platform::CameraClear::Sky);
        camera->SetClearColor({0.2f, 0.3f, 0.4f, 1.0f});
    }

    App::GameBootstrap& Game() { return match.Game(); }
    void Frame() { match.Host().Frame(); }
    void RunFor(double seconds) { match.Host().RunFor(seconds); }
    double Now() { return match.Host().Host().Now(); }

    // A view key of the rail or the deck's tray as a committed touch on it answers, with its
    // feedback handled.
    void Press(View::ViewTarget view)
    {
        std::vector<InteractionFeedback> feedback;
        Game().Interpreter()->RequestViewKey(view, Now(), &feedback);
        for (const InteractionFeedback& f : feedback)
        {
            Game().HandleFeedback(f, Now());
        }
    }
    // Frames until the ladder rests at lambda, at most 4 s.
    bool SettleAt(double lambda)
    {
        for (int i = 0; i < 4 * 72; ++i)
        {
            Frame();
            if (Game().Ladder().Lambda() == lambda && !Game().Ladder().IsMoving())
            {
                Frame();
                return true;
            }
        }
        return false;
    }

    App::DiveEnvironment& Environment() { return *Game().DiveEnvironmentComponent(); }

    PlacedMatch match;
    Platform::Camera* camera = nullptr;
};

int Count(const std::vector<std::string>& lines, std::string_view start)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [start](const std::string& l) { return l.starts_with(start); }));
}

TEST(DiveGame, TheViewKeysReachDiveAndLeavingItRestoresTheCameraAndTheWorldExactly)
{
    DiveMatch dive;
    ASSERT_TRUE(dive.match.Start());
    App::GameBootstrap& game = dive.Game();
    ASSERT_TRUE(dive.SettleAt(0.0));
    ASSERT_NE(nullptr, game.DiveEnvironmentComponent());
    ASSERT_NE(nullptr, game.ScreenFrame());
    const Pose screen = Pose::Of(*game.WorldRoot());
    const float screenNear = dive.camera->NearPlane();
    Platform::Log::Capture log;

    for (int entry = 1; entry <= 2; ++entry)
    {
        SCOPED_TRACE("entry " + std::to_string(entry));
        dive.Press(View::ViewTarget::Dive);
        ASSERT_TRUE(dive.SettleAt(2.0)) << game.DiveStatus();

        // At rest in DIVE: the rig holds the world, the environment the camera.
        ASSERT_NE(nullptr, game.Rig());
        EXPECT_TRUE(game.DiveAtRest()) << game.DiveStatus();
        EXPECT_TRUE(game.Rig()->IsLatched());
        EXPECT_EQ(entry, game.Rig()->LatchCount());
        EXPECT_EQ("viewport", game.Rig()->CentreSource());
        EXPECT_GT(game.WorldRoot()->LocalScale().x, screen.Scale.x * 100.0f)
            << "one logical metre is 6 world metres";
        ASSERT_NE(nullptr, game.Rig()->Post());
        EXPECT_TRUE(game.Rig()->Post()->Visible());
        App::DiveEnvironment& environment = dive.Environment();
        EXPECT_TRUE(environment.IsActive());
        EXPECT_EQ(Platform::CameraClear::SolidColor, dive.camera->Clear());
        EXPECT_EQ(Platform::Color(0.0f, 0.0f, 0.0f, 0.0f), dive.camera->ClearColor())
            << "the passthrough shows";
        EXPECT_EQ(App::DiveEnvironment::DiveNear, dive.camera->NearPlane());
        EXPECT_EQ(App::DiveEnvironment::DiveFar, dive.camera->FarPlane());
        EXPECT_EQ(1, Platform::Graphics::LastFrame().CountDrawsOf(environment.Triangle())) << "the sky";
        EXPECT_FALSE(game.ScreenFrame()->IsVisible());
        EXPECT_TRUE(game.DeskMapShown()) << "the desk map lies beside the board";
        EXPECT_TRUE(game.Ui().ToastsOnDeck());
        EXPECT_TRUE(environment.HasDeskWindow()) << "the real desk shows through its window";
        const Platform::Matrix4x4 window = environment.DeskWindowMatrix();

        // The ladder's cooldown after arriving; staying in DIVE does not place the window again.
        dive.RunFor(View::ViewLadder::CooldownSeconds + 0.05);
        EXPECT_EQ(window, environment.DeskWindowMatrix());
        dive.Press(View::ViewTarget::Screen);
        ASSERT_TRUE(dive.SettleAt(0.0));

        // Back in SCREEN everything DIVE took is given back.
        EXPECT_FALSE(game.Rig()->IsLatched());
        EXPECT_FALSE(game.Rig()->Post()->Visible());
        EXPECT_FALSE(environment.IsActive());
        EXPECT_EQ(Platform::CameraClear::Sky, dive.camera->Clear());
        EXPECT_EQ(Platform::Color(0.2f, 0.3f, 0.4f, 1.0f), dive.camera->ClearColor());
        EXPECT_EQ(screenNear, dive.camera->NearPlane()) << "the SCREEN view's own plane";
        EXPECT_EQ(800.0f, dive.camera->FarPlane());
        EXPECT_TRUE(Pose::Of(*game.WorldRoot()) == screen) << "the world pose is restored exactly";
        EXPECT_TRUE(game.ScreenFrame()->IsVisible());
        EXPECT_FALSE(game.DeskMapShown());
        EXPECT_FALSE(game.Ui().ToastsOnDeck());
        EXPECT_EQ(0, Platform::Graphics::LastFrame().CountDrawsOf(environment.Triangle()));
        dive.RunFor(View::ViewLadder::CooldownSeconds + 0.05);
    }
    const std::vector<std::string> lines = log.Texts(Platform::LogLevel::Info);
    EXPECT_EQ(2, Count(lines, "[DiveRig] latch E0=")) << "one latch per entry";
    EXPECT_EQ(2, Count(lines, "[Dive] sky=on d=")) << "one takeover per entry";
}

TEST(DiveGame, ARadarTapAtRestJumpsTheVantageBehindAShortFade)
{
    DiveMatch dive;
    ASSERT_TRUE(dive.match.Start());
    App::GameBootstrap& game = dive.Game();
    dive.Press(View::ViewTarget::Dive);
    ASSERT_TRUE(dive.SettleAt(2.0));
    ASSERT_TRUE(game.DiveAtRest());
    const View::MapViewport& viewport = *game.Viewport();
    const double fromX = viewport.CentreX();

    InteractionFeedback tap;
    tap.Kind = FeedbackKind::VantageJumpRequested;
    tap.Position = LogicalPoint(static_cast<int32_t>(fromX * 1000.0) + 5000, 9000);
    const double toX = tap.Position.X / 1000.0;
    game.HandleFeedback(tap, dive.Now());
    EXPECT_EQ(1, game.Blink().Requests());

    // Fading in: the environment's fade rises while the world stays.
    dive.RunFor(0.05);
    EXPECT_GT(dive.Environment().WhiteFade(), 0.2f);
    EXPECT_LT(dive.Environment().WhiteFade(), 1.0f);
    EXPECT_EQ(fromX, viewport.CentreX());
    EXPECT_EQ(0, game.Rig()->RelatchCount());

    // Covered: the viewport jumps, the rig relatches on a later frame and the view fades back.
    dive.RunFor(0.08);
    EXPECT_NEAR(toX, viewport.CentreX(), 1e-9);
    EXPECT_NEAR(9.0, viewport.CentreZ(), 1e-9);
    EXPECT_EQ(1, game.Blink().Jumps());
    EXPECT_EQ(1, game.Rig()->RelatchCount());
    EXPECT_NEAR(toX, game.Rig()->CentreX(), 1e-9);
    dive.RunFor(0.15);
    EXPECT_FALSE(game.Blink().IsRunning());
    EXPECT_EQ(0.0f, dive.Environment().WhiteFade());
    EXPECT_EQ(0, game.Blink().Cancels());

    // A viewport the palm is panning is not moved: the cover holds 0.5 s, then gives up without
    // a jump.
    game.Viewport()->BeginPan(0.3, 0.2, dive.Now());
    game.HandleFeedback(tap, dive.Now());
    dive.RunFor(0.4);
    EXPECT_EQ(App::VantageBlinkPhase::Covered, game.Blink().Phase());
    EXPECT_EQ(1.0f, dive.Environment().WhiteFade());
    dive.RunFor(0.25);
    EXPECT_EQ(1, game.Blink().Cancels());
    EXPECT_EQ(1, game.Blink().Jumps());
    EXPECT_EQ(1, game.Rig()->RelatchCount());
    dive.RunFor(0.12);
    EXPECT_FALSE(game.Blink().IsRunning());
    EXPECT_EQ(0.0f, dive.Environment().WhiteFade());
    game.Viewport()->EndPan(0.3, 0.2, dive.Now());

    // Away from rest the tap is not a jump.
    dive.Press(View::ViewTarget::Holo);
    dive.Frame();
    game.HandleFeedback(tap, dive.Now());
    EXPECT_EQ(2, game.Blink().Requests());
}

// Until a table is placed there is no viewport: the jump still happens behind its cover and the rig's
// centre becomes the asked-for point itself.
TEST(DiveGame, AVantageJumpWithoutAViewportMovesTheRigsCentreToThePoint)
{
    TestGame host;
    App::GameBootstrap& game = host.Game();
    host.Frame();
    ASSERT_EQ(nullptr, game.Viewport());
    game.DebugDiveAmount(1.0f, false);
    host.Frame();
    ASSERT_NE(nullptr, game.Rig());
    ASSERT_TRUE(game.DiveAtRest());
    const double fromX = game.Rig()->CentreX();
    const double fromZ = game.Rig()->CentreZ();
    ASSERT_FALSE(fromX == 7.5 && fromZ == 4.25);

    game.DebugVantageJump(7.5f, 4.25f);
    EXPECT_EQ(1, game.Blink().Requests());
    host.RunFor(0.05);
    EXPECT_EQ(0, game.Blink().Jumps());
    EXPECT_EQ(fromX, game.Rig()->CentreX()) << "the rig waits for the cover";
    host.RunFor(0.08);
    EXPECT_EQ(1, game.Blink().Jumps());
    EXPECT_EQ(1, game.Rig()->RelatchCount());
    EXPECT_EQ(7.5, game.Rig()->CentreX());
    EXPECT_EQ(4.25, game.Rig()->CentreZ());
    EXPECT_EQ(nullptr, game.Viewport());
    host.RunFor(0.15);
    EXPECT_FALSE(game.Blink().IsRunning());
    EXPECT_EQ(0, game.Blink().Cancels());
    EXPECT_EQ(7.5, game.Rig()->CentreX()) << "the new vantage stays";
    game.DebugDiveAmount(-1.0f, false);
    host.Frame();
}

// The dive amount decides when DIVE takes the table's views over; the override stands in for the
// ladder.
TEST(DiveGame, TheDiveAmountHandsTheTableViewsToDiveAtItsSwitchPoint)
{
    DiveMatch dive;
    ASSERT_TRUE(dive.match.Start());
    App::GameBootstrap& game = dive.Game();
    dive.Frame();
    const Pose screen = Pose::Of(*game.WorldRoot());
    struct Case
    {
        float d;
        bool blink;
        bool takenOver;
        double fade;
    };
    const Case cases[] = {
        {0.5f, false, false, 0.0},
        {0.5f, true, false, 0.216},
        {0.55f, false, true, 0.0},
        {0.55f, true, true, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.d) + (c.blink ? " Blink" : " Swoop"));
        game.DebugDiveAmount(c.d, c.blink);
        dive.Frame();
        EXPECT_EQ(!c.takenOver, game.ScreenFrame()->IsVisible());
        EXPECT_EQ(c.takenOver, game.DeskMapShown());
        EXPECT_EQ(c.takenOver, game.Ui().ToastsOnDeck());
        EXPECT_NEAR(c.fade, dive.Environment().WhiteFade(), 1e-3);
        EXPECT_NEAR(c.d, game.Rig()->Dive(), 1e-6);
        if (c.blink && !c.takenOver)
        {
            EXPECT_EQ(0.0, game.Rig()->ScaleBlend()) << "Blink holds the HOLO pose until its switch";
        }
        if (!c.blink && !c.takenOver)
        {
            EXPECT_NEAR(0.317, game.Rig()->ScaleBlend(), 1e-3) << "Swoop is already under way";
        }
    }
    game.DebugDiveAmount(-1.0f, false);
    dive.Frame();
    EXPECT_FALSE(dive.Environment().IsActive());
    EXPECT_FALSE(game.Rig()->IsLatched());
    EXPECT_TRUE(Pose::Of(*game.WorldRoot()) == screen);
    EXPECT_TRUE(game.ScreenFrame()->IsVisible());
}

TEST(DiveGame, ASteadyDiveFrameAllocatesNothing)
{
    DiveMatch dive;
    ASSERT_TRUE(dive.match.Start());
    dive.Press(View::ViewTarget::Dive);
    ASSERT_TRUE(dive.SettleAt(2.0));
    dive.RunFor(0.5);
    ASSERT_TRUE(dive.Game().DiveAtRest());
    dive.Frame();
    Testing::AllocationScope scope;
    dive.match.Host().Frame(0.0f);
    dive.match.Host().Frame(0.0f);
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Tests
