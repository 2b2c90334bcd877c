// The table placement flows of the game host driven by simulated hands, frame by frame: the
// default product's four corners and buttons, the smaller product's three touched points, the
// interruptions, and what an applied calibration sets up.

#include "AppTestSupport.h"

#include "App/PlacementView.h"
#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using Interaction::PlacementAction;
using Interaction::PlacementStage;
using Platform::Log;
using Platform::LogLevel;

constexpr double TableY = 0.75;
const App::ScriptVector Head{0.0, 1.2, 0.0};

int CountStarting(const std::vector<std::string>& lines, std::string_view prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.starts_with(prefix); }));
}

App::ScriptVector Add(App::ScriptVector a, App::ScriptVector b)
{
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}

// Both simulated hands, posed by the test before every frame.
class Hands
{
public:
    explicit Hands(TestGame& game) : _game(game)
    {
        Rest(App::ScriptHand::Left, {-0.35, 0.95, 0.3});
        Rest(App::ScriptHand::Right, {0.35, 0.95, 0.3});
    }

    // A relaxed pointing hand with its fingertip at tip, thumb open.
    void Rest(App::ScriptHand hand, App::ScriptVector tip)
    {
        App::HandKey& key = Key(hand);
        key.Tracked = true;
        key.Joints = App::HandScript::PointingHand(hand, tip);
    }
    void Untrack(App::ScriptHand hand) { Key(hand).Tracked = false; }
    // Closes or opens the thumb on the index tip.
    void Pinch(App::ScriptHand hand, bool closed)
    {
        App::HandKey& key = Key(hand);
        const App::ScriptVector tip = key.Joints[static_cast<int>(App::ScriptJoint::IndexTip)];
        key.Joints[static_cast<int>(App::ScriptJoint::ThumbTip)] =
            closed ? Add(tip, {0.01, 0.0, 0.0}) : Add(tip, {-0.035, 0.03, -0.09});
    }
    // Puts the hand so that the ray from the head through its index knuckle meets the point.
    void AimAt(App::ScriptHand hand, Platform::Vector3 target, bool pinched)
    {
        const App::ScriptVector d{target.x - Head.X, target.y - Head.Y, target.z - Head.Z};
        const double length = std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z);
        const App::ScriptVector knuckle = Add(Head, {d.X * 0.45 / length, d.Y * 0.45 / length, d.Z * 0.45 / length});
        const App::ScriptVector tip = Add(knuckle, {0.0, -0.04, 0.075});
        Rest(hand, tip);
        App::HandKey& key = Key(hand);
        key.Joints[static_cast<int>(App::ScriptJoint::IndexProximal)] = knuckle;
        Pinch(hand, pinched);
    }

    void Frame()
    {
        App::HandScriptPlayer::Pose(_game.Host().Headset().Hands(), App::ScriptHand::Left, _left);
        App::HandScriptPlayer::Pose(_game.Host().Headset().Hands(), App::ScriptHand::Right, _right);
        _game.Frame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame();
        }
    }
    void RunFor(double seconds) { Frames(static_cast<int>(std::ceil(seconds * App::HeadlessGame::DisplayHz))); }

    // Aims at a button, pinches and opens on it.
    void Press(PlacementAction action, App::ScriptHand hand = App::ScriptHand::Right)
    {
        App::PlacementView& view = *_game.Game().PlacementPanel();
        for (const bool pinched : {false, false, false, true, true, true, false, false})
        {
            AimAt(hand, view.GetActionPosition(action), pinched);
            Frame();
        }
    }

    // Rests a fingertip on the table at (x, z) until the corner commits, then lifts it away.
    void TouchCorner(App::ScriptHand hand, double x, double z)
    {
        Rest(hand, {x, TableY + 0.007, z});
        RunFor(1.0);
        Rest(hand, {x * 0.5, TableY + 0.15, 0.5});
        RunFor(0.3);
    }

private:
    App::HandKey& Key(App::ScriptHand hand) { return hand == App::ScriptHand::Left ? _left : _right; }

    TestGame& _game;
    App::HandKey _left;
    App::HandKey _right;
};

GameOptions WithoutStandIn(App::ProductKind product = App::ProductKind::V3)
{
    GameOptions options;
    options.Product = product;
    options.AcceptCalibration = false;
    options.Script = nullptr;
    return options;
}

TEST(TablePlacement, ManualCornersAdjustTurnUndoAndConfirmStartTheTutorialBattle)
{
    Log::Capture log;
    TestGame game(WithoutStandIn());
    Hands hands(game);
    hands.Frames(3);
    ASSERT_EQ(SessionStage::Calibrating, game.Stage());
    hands.Frame();
    const Interaction::TablePlacementFlow* flow = game.Game().Placement();
    ASSERT_NE(nullptr, flow);
    App::PlacementView& view = *game.Game().PlacementPanel();
    EXPECT_TRUE(view.Visible());
    EXPECT_FALSE(game.Game().Prompt()->Visible());
    EXPECT_EQ("Place your play area", view.Title());
    EXPECT_EQ("Aim the pointer at a button.\nPinch thumb and index, then open to select.\nFIND TABLE uses Quest "
              "data; MANUAL touches any four corners.",
              view.Body());

    hands.Press(PlacementAction::Manual);
    ASSERT_EQ(PlacementStage::Corners, flow->Stage());
    EXPECT_EQ("Place corner 1 of 4", view.Title());
    EXPECT_EQ("Touch any OUTER corner of your clear tabletop with your index.\nHold still until the ring fills. No "
              "pinch or height step.\nMove to a different corner; any order is fine.",
              view.Body());
    EXPECT_EQ("Manual placement. Check the clear tabletop area.", view.Status());

    // Any order: far right, near left, far left, near right. A hand held still anywhere would
    // dwell too, so the other hand is out of view.
    hands.Untrack(App::ScriptHand::Right);
    hands.TouchCorner(App::ScriptHand::Left, 0.5, 1.0);
    EXPECT_EQ(1, flow->Draft().PointCount());
    hands.TouchCorner(App::ScriptHand::Left, -0.5, 0.4);
    hands.TouchCorner(App::ScriptHand::Left, -0.5, 1.0);
    EXPECT_EQ("Place corner 4 of 4", view.Title());
    hands.TouchCorner(App::ScriptHand::Left, 0.5, 0.4);
    ASSERT_EQ(PlacementStage::Adjust, flow->Stage()) << flow->Message();
    EXPECT_EQ(4, CountStarting(log.Texts(LogLevel::Info), "[Placement] corner="));
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Placement] corner=4 input=dwell hand=Left"));
    EXPECT_EQ("Adjust your play area", view.Title());
    ASSERT_NE(nullptr, flow->Result()) << view.Body();
    EXPECT_TRUE(flow->Result()->Success()) << flow->Result()->Message;
    EXPECT_EQ(4, view.Outline()->PointCount());

    const Interaction::Vec3d before = flow->Draft().GetCorner(0);
    hands.Press(PlacementAction::RotateRight);
    EXPECT_EQ("Turned 5 degrees. Check the whole outline is clear; UNDO restores the previous angle.", view.Body());
    EXPECT_GT((flow->Draft().GetCorner(0) - before).Length(), 0.01);
    hands.Press(PlacementAction::RotateLeft);
    hands.Press(PlacementAction::Undo);
    hands.Press(PlacementAction::Undo);
    EXPECT_LT((flow->Draft().GetCorner(0) - before).Length(), 1e-9) << "undo restores the earlier angles";
    EXPECT_EQ(PlacementStage::Adjust, flow->Stage());

    hands.Press(PlacementAction::Confirm);
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    EXPECT_FALSE(view.Visible());
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Placement] confirmed mode=manual hand=Left"));
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Board] origin="));
    ASSERT_NE(nullptr, game.Game().ResizedCalibration());
    EXPECT_NE(nullptr, game.Game().Surface());
    EXPECT_NE(nullptr, game.Game().Contacts());
    EXPECT_TRUE(game.Game().BoardRoot()->ActiveSelf());
    hands.Frames(2);
    ASSERT_NE(nullptr, game.Game().Sim());
    EXPECT_EQ("tutorial-delta", game.Game().Sim()->Scenario()->Id);
}

TEST(TablePlacement, ButtonsNeedTheReleaseOnTheSameButton)
{
    TestGame game(WithoutStandIn());
    Hands hands(game);
    hands.Frames(4);
    App::PlacementView& view = *game.Game().PlacementPanel();
    const Interaction::TablePlacementFlow& flow = *game.Game().Placement();
    for (const bool pinched : {false, false, true, true})
    {
        hands.AimAt(App::ScriptHand::Right, view.GetActionPosition(PlacementAction::Manual), pinched);
        hands.Frame();
    }
    for (const bool pinched : {true, true, false, false})
    {
        hands.AimAt(App::ScriptHand::Right, view.GetActionPosition(PlacementAction::FindTable), pinched);
        hands.Frame();
    }
    EXPECT_EQ(PlacementStage::Choose, flow.Stage());
    EXPECT_EQ("Button cancelled. Aim and release on the same button.", view.Body());
    EXPECT_EQ(Interaction::PlacementPointerState::Cancelled, flow.ShownPointerState());
    hands.RunFor(0.3);
    EXPECT_NE(Interaction::PlacementPointerState::Cancelled, flow.ShownPointerState()) << "the flash lasts 0.22 s";
}

TEST(TablePlacement, InterruptionsCancelTheGestureAndKeepTheCorners)
{
    TestGame game(WithoutStandIn());
    Hands hands(game);
    hands.Frames(4);
    hands.Press(PlacementAction::Manual);
    hands.Untrack(App::ScriptHand::Right);
    Interaction::TablePlacementFlow& flow = *game.Game().Placement();
    hands.TouchCorner(App::ScriptHand::Left, -0.5, 0.4);
    hands.TouchCorner(App::ScriptHand::Left, 0.5, 0.4);
    ASSERT_EQ(2, flow.Draft().PointCount());

    // Taking the headset off hides the panel each frame; the corners and the stage stay.
    game.Host().Headset().SetMounted(false);
    hands.Frames(3);
    EXPECT_FALSE(game.Game().PlacementPanel()->Visible());
    EXPECT_EQ(PlacementStage::Corners, flow.Stage());
    EXPECT_EQ(2, flow.Draft().PointCount());
    game.Host().Headset().SetMounted(true);
    hands.Frames(2);
    EXPECT_TRUE(game.Game().PlacementPanel()->Visible());

    // A corner held while focus goes never commits.
    hands.Rest(App::ScriptHand::Left, {-0.5, TableY + 0.007, 1.0});
    hands.RunFor(0.4);
    EXPECT_EQ(0, flow.DwellHand());
    game.Host().GetScene().SetApplicationFocus(false);
    hands.RunFor(1.0);
    EXPECT_EQ(2, flow.Draft().PointCount());
    EXPECT_EQ(-1, flow.DwellHand());
    game.Host().GetScene().SetApplicationFocus(true);

    // A recentre while calibrating starts over.
    game.Host().Headset().Recenter();
    hands.Frame();
    EXPECT_EQ(PlacementStage::Choose, flow.Stage());
    EXPECT_EQ(0, flow.Draft().PointCount());
    EXPECT_EQ(SessionStage::Calibrating, game.Stage());
}

// --- The smaller product's three points -----------------------------------------------------------

TEST(ThreePointCalibration, ThreeTouchesWithTheGuideLeadToTheFirstTutorialTick)
{
    Log::Capture log;
    TestGame game(WithoutStandIn(App::ProductKind::R2));
    Hands hands(game);
    hands.Untrack(App::ScriptHand::Left);
    hands.Frames(3);
    ASSERT_EQ(SessionStage::Calibrating, game.Stage());
    hands.Frame();
    EXPECT_EQ("Place the board (1/3)", game.Game().Prompt()->Title());
    // The hand in view has not come down onto the table yet.
    EXPECT_EQ("Rest one index fingertip on the NEAR-LEFT corner of your play area and hold still.\nNow lift your "
              "finger and move to the next point.\nUse one hand; keep the other off the table.",
              game.Game().Prompt()->Body());

    const auto touch = [&](double x, double z) {
        hands.Rest(App::ScriptHand::Right, {x, TableY + 0.12, z});
        hands.RunFor(0.3);
        hands.Rest(App::ScriptHand::Right, {x, TableY + 0.007, z});
        hands.RunFor(1.2);
    };
    touch(-0.3, 0.35);
    ASSERT_EQ(1u, game.Game().CalibrationMarkers().size());
    EXPECT_EQ("Place the board (2/3)", game.Game().Prompt()->Title());
    EXPECT_EQ("Rest one index fingertip on the NEAR-RIGHT corner of your play area and hold still.\nNow lift your "
              "finger and move to the next point.",
              game.Game().Prompt()->Body());
    touch(0.3, 0.35);
    ASSERT_EQ(2u, game.Game().CalibrationMarkers().size());
    EXPECT_TRUE(game.Game().Guide()->Root()->ActiveSelf()) << "the ring shows where the third point belongs";
    EXPECT_EQ(5, game.Game().Guide()->Outline()->PointCount());
    touch(0.0, 0.85);
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    EXPECT_FALSE(game.Game().Guide()->Root()->ActiveSelf());
    EXPECT_TRUE(game.Game().CalibrationMarkers().empty()) << "the markers go when the calibration is applied";
    EXPECT_EQ(3, CountStarting(log.Texts(LogLevel::Info), "[Calibration] point "));
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Board] origin="));
    hands.Frames(3);
    ASSERT_NE(nullptr, game.Game().Sim());
    EXPECT_GE(game.Game().Sim()->Tick(), 1);
}

TEST(ThreePointCalibration, HintsByError)
{
    using Interaction::CalibrationError;
    EXPECT_FALSE(App::GameBootstrap::CalibrationHint(CalibrationError::None, false).has_value());
    EXPECT_FALSE(App::GameBootstrap::CalibrationHint(CalibrationError::TrackingLost, true).has_value());
    EXPECT_EQ("Keep your hand in view while you hold still.",
              App::GameBootstrap::CalibrationHint(CalibrationError::TrackingLost, false));
    EXPECT_EQ("Start at the LEFT corner nearest you, then the RIGHT one, then straight ahead.",
              App::GameBootstrap::CalibrationHint(CalibrationError::Mirrored, true));
    EXPECT_EQ("That point did not work - lift your finger and try again.",
              App::GameBootstrap::CalibrationHint(static_cast<CalibrationError>(200), true));
}

} // namespace
} // namespace Duskvane::Tests
