// The table placement flows of the game host driven by simulated hands, frame by frame: the
// default product's four corners and buttons, the smaller product's three touched points, the
// interruptions, and what an applied calibration sets up.

#include "AppTestSupport.h"

#include "App/PlacementView.h"
#include "Interaction/Calibration/TablePlacementFlow.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/SavedRoomData.h"
#include "XR/SceneTableSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Tests
{
namespace
{

using Interaction::PlacementAction;
using Interaction::PlacementStage;
using Platform::Log;
using Platform::LogLevel;
using Texts = XR::SceneTableSource::Texts;

// Touches and hovers in these tests are written relative to this height: TableY + 0.007 is a
// fingertip resting on the table, TableY + 0.12 one lifted off it. SaveTable puts its mapped plane
// at the same height, so one resting pose suits both the touched and the scanned table.
constexpr double TableY = 0.75;
// AimAt uses this as the origin of its ray, so it has to agree with the head position the
// simulated headset reports. If the two differ, the ray through the knuckle misses the point it
// was aimed at and Press selects nothing.
const App::ScriptVector Head{0.0, 1.2, 0.0};

// Matching by prefix keeps the checks independent of the measured values that follow in a log
// line. The count is cast to int so that it compares with plain literals in EXPECT_EQ without a
// signedness mismatch.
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
    // Both hands start tracked, 0.35 m to either side and 0.2 m above the table. A test that wants
    // a single hand has to untrack the other before its first frame. The game is held by reference
    // and must outlive this object.
    explicit Hands(TestGame& game) : _game(game)
    {
        Rest(App::ScriptHand::Left, {-0.35, 0.95, 0.3});
        Rest(App::ScriptHand::Right, {0.35, 0.95, 0.3});
    }

    // A relaxed pointing hand with its fingertip at tip, thumb open.
    void Rest(App::ScriptHand hand, App::ScriptVector tip)
    {
        // The whole joint set is replaced and tracking is switched on, so Rest brings back an
        // untracked hand and also undoes an earlier Pinch. A pinch that should survive a move must
        // be applied again before the next frame.
        App::HandKey& key = Key(hand);
        key.Tracked = true;
        key.Joints = App::HandScript::PointingHand(hand, tip);
    }
    // The joints keep their last pose; the hand is out of view until Rest or AimAt sets Tracked
    // again.
    void Untrack(App::ScriptHand hand) { Key(hand).Tracked = false; }
    // Closes or opens the thumb on the index tip.
    void Pinch(App::ScriptHand hand, bool closed)
    {
        App::HandKey& key = Key(hand);
        const App::ScriptVector tip = key.Joints[static_cast<int>(App::ScriptJoint::IndexTip)];
        // Just the thumb moves, so the fingertip and the aim stay where they were. Closed leaves
        // 0.01 m between thumb and index tip; open leaves about 0.10 m, the length of (-0.035,
        // 0.03, -0.09).
        key.Joints[static_cast<int>(App::ScriptJoint::ThumbTip)] =
            closed ? Add(tip, {0.01, 0.0, 0.0}) : Add(tip, {-0.035, 0.03, -0.09});
    }
    // Puts the hand so that the ray from the head through its index knuckle meets the point.
    void AimAt(App::ScriptHand hand, Platform::Vector3 target, bool pinched)
    {
        const App::ScriptVector d{target.x - Head.X, target.y - Head.Y, target.z - Head.Z};
        // The target must not coincide with Head, because the next line divides by this length.
        const double length = std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z);
        // The knuckle sits 0.45 m from the head along the ray. For a target at (0, 0.75, 0.6) the
        // offset is (0, -0.45, 0.6) with length 0.75, which puts the knuckle at (0, 0.93, 0.36).
        const App::ScriptVector knuckle = Add(Head, {d.X * 0.45 / length, d.Y * 0.45 / length, d.Z * 0.45 / length});
        const App::ScriptVector tip = Add(knuckle, {0.0, -0.04, 0.075});
        Rest(hand, tip);
        App::HandKey& key = Key(hand);
        // Rest has placed the hand by its fingertip, so the knuckle is written afterwards to lie
        // exactly on the ray. Calling Rest later would overwrite it.
        key.Joints[static_cast<int>(App::ScriptJoint::IndexProximal)] = knuckle;
        Pinch(hand, pinched);
    }

    void Frame()
    {
        // Both keys are posed before the game advances, so the game sees the new hands in this
        // same frame. An untracked hand is posed as well, which is how its loss reaches the
        // headset.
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
    // Rounding up means a hold is not cut short by a fraction of a frame: at a rate of 72, 0.3 s
    // is 21.6 frames and 22 are run.
    void RunFor(double seconds) { Frames(static_cast<int>(std::ceil(seconds * App::HeadlessGame::DisplayHz))); }

    // Aims at a button, pinches and opens on it.
    void Press(PlacementAction action, App::ScriptHand hand = App::ScriptHand::Right)
    {
        App::PlacementView& view = *_game.Game().PlacementPanel();
        // Three open frames settle the pointer on the button, three closed ones make the pinch,
        // and the open ones at the end release it, which is what selects. The button's position is
        // read again in each frame because the card can be laid out anew in between. The hand is
        // left open and tracked, still aimed at the button's last position.
        for (const bool pinched : {false, false, false, true, true, true, false, false})
        {
            AimAt(hand, view.GetActionPosition(action), pinched);
            Frame();
        }
    }

    // Rests a fingertip on the table at (x, z) until the corner commits, then lifts it away.
    void TouchCorner(App::ScriptHand hand, double x, double z)
    {
        // The fingertip is 7 mm above the table, near enough to count as a touch.
        Rest(hand, {x, TableY + 0.007, z});
        RunFor(1.0);
        // Lifting away also has to avoid starting another corner. The hand stays here for 0.3 s,
        // less than the 0.4 s hold that the interruption test shows is still too short to commit.
        Rest(hand, {x * 0.5, TableY + 0.15, 0.5});
        RunFor(0.3);
    }

private:
    App::HandKey& Key(App::ScriptHand hand) { return hand == App::ScriptHand::Left ? _left : _right; }

    // Not owned: the tests declare the game before the hands, so the hands are destroyed first.
    TestGame& _game;
    App::HandKey _left;
    App::HandKey _right;
};

// With automatic acceptance off and no script, the session stays in calibration until the test's
// own hands complete it, and nothing else poses them.
GameOptions WithoutStandIn(App::ProductKind product = App::ProductKind::V3)
{
    GameOptions options;
    options.Product = product;
    options.AcceptCalibration = false;
    options.Script = nullptr;
    return options;
}

// Follows the manual path to its end: choose MANUAL, dwell on four corners, turn and undo,
// confirm, then look at what the applied calibration has created.
TEST(TablePlacement, ManualCornersAdjustTurnUndoAndConfirmStartTheTutorialBattle)
{
    Log::Capture log;
    TestGame game(WithoutStandIn());
    Hands hands(game);
    hands.Frames(3);
    ASSERT_EQ(SessionStage::Calibrating, game.Stage());
    hands.Frame();
    // A borrowed pointer, last read before CONFIRM; the checks after that go through the view and
    // the game.
    const Interaction::TablePlacementFlow* flow = game.Game().Placement();
    ASSERT_NE(nullptr, flow);
    App::PlacementView& view = *game.Game().PlacementPanel();
    EXPECT_TRUE(view.Visible());
    EXPECT_FALSE(game.Game().Prompt()->Visible());
    EXPECT_EQ("Place your play area", view.Title());
    EXPECT_EQ("Aim the pointer at a button.\nPinch thumb and index, then open to select.\nFIND TABLE uses headset "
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
    // The first touch is the far right corner, so a flow that expected a fixed order starting near
    // the player would not get through this sequence.
    hands.TouchCorner(App::ScriptHand::Left, 0.5, 1.0);
    EXPECT_EQ(1, flow->Draft().PointCount());
    hands.TouchCorner(App::ScriptHand::Left, -0.5, 0.4);
    hands.TouchCorner(App::ScriptHand::Left, -0.5, 1.0);
    // The title counts the corner to be placed next, so with three points taken it reads 4 of 4.
    EXPECT_EQ("Place corner 4 of 4", view.Title());
    hands.TouchCorner(App::ScriptHand::Left, 0.5, 0.4);
    ASSERT_EQ(PlacementStage::Adjust, flow->Stage()) << flow->Message();
    EXPECT_EQ(4, CountStarting(log.Texts(LogLevel::Info), "[Placement] corner="));
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Placement] corner=4 input=dwell hand=Left"));
    EXPECT_EQ("Adjust your play area", view.Title());
    ASSERT_NE(nullptr, flow->Result()) << view.Body();
    EXPECT_TRUE(flow->Result()->Success()) << flow->Result()->Message;
    EXPECT_EQ(4, view.Outline()->PointCount());

    // Kept as the reference for the turn and for both undo steps. A 1.0 x 0.6 m rectangle turned 5
    // degrees about its centre moves its corners by about 0.05 m, so the 0.01 limit below tells a
    // real turn from rounding.
    const Interaction::Vec3d before = flow->Draft().GetCorner(0);
    hands.Press(PlacementAction::RotateRight);
    EXPECT_EQ("Turned 5 degrees. Check the whole outline is clear; UNDO restores the previous angle.", view.Body());
    EXPECT_GT((flow->Draft().GetCorner(0) - before).Length(), 0.01);
    // Turning back is a step of its own in the undo history. The first UNDO returns to the
    // right-turned outline and the second to the starting one, so a single press would leave the
    // corner displaced.
    hands.Press(PlacementAction::RotateLeft);
    hands.Press(PlacementAction::Undo);
    hands.Press(PlacementAction::Undo);
    EXPECT_LT((flow->Draft().GetCorner(0) - before).Length(), 1e-9) << "undo restores the earlier angles";
    EXPECT_EQ(PlacementStage::Adjust, flow->Stage());

    hands.Press(PlacementAction::Confirm);
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    EXPECT_FALSE(view.Visible());
    // The logged hand is the one that touched the corners; CONFIRM itself was pressed with the
    // right.
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Placement] confirmed mode=manual hand=Left"));
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Board] origin="));
    ASSERT_NE(nullptr, game.Game().ResizedCalibration());
    EXPECT_NE(nullptr, game.Game().Surface());
    EXPECT_NE(nullptr, game.Game().Contacts());
    EXPECT_TRUE(game.Game().BoardRoot()->ActiveSelf());
    // The stage already reads Tutorial after the press, but the battle is looked for two frames
    // later, once the game has had time to create it.
    hands.Frames(2);
    ASSERT_NE(nullptr, game.Game().Sim());
    EXPECT_EQ("tutorial-delta", game.Game().Sim()->Scenario()->Id);
}

// A pinch that begins on MANUAL and opens on FIND TABLE must trigger neither of them.
TEST(TablePlacement, ButtonsNeedTheReleaseOnTheSameButton)
{
    TestGame game(WithoutStandIn());
    Hands hands(game);
    hands.Frames(4);
    App::PlacementView& view = *game.Game().PlacementPanel();
    const Interaction::TablePlacementFlow& flow = *game.Game().Placement();
    // Two open frames to hover, then the pinch closes on MANUAL and stays closed into the next
    // loop.
    for (const bool pinched : {false, false, true, true})
    {
        hands.AimAt(App::ScriptHand::Right, view.GetActionPosition(PlacementAction::Manual), pinched);
        hands.Frame();
    }
    // The still closed hand slides to the other button and opens there.
    for (const bool pinched : {true, true, false, false})
    {
        hands.AimAt(App::ScriptHand::Right, view.GetActionPosition(PlacementAction::FindTable), pinched);
        hands.Frame();
    }
    EXPECT_EQ(PlacementStage::Choose, flow.Stage());
    EXPECT_EQ("Button cancelled. Aim and release on the same button.", view.Body());
    EXPECT_EQ(Interaction::PlacementPointerState::Cancelled, flow.ShownPointerState());
    // Running 0.3 s outlasts the flash. The open hand is still aimed at a button, so the check
    // asks merely that the state is no longer Cancelled and does not name its successor.
    hands.RunFor(0.3);
    EXPECT_NE(Interaction::PlacementPointerState::Cancelled, flow.ShownPointerState()) << "the flash lasts 0.22 s";
}

// Separates the two kinds of interruption: losing the headset or the focus ends a gesture but
// keeps the placed corners, while a recentre drops them too.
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
    // Long enough for the dwell to have begun, as DwellHand 0 for the left hand shows, yet too
    // short to take the point.
    hands.RunFor(0.4);
    EXPECT_EQ(0, flow.DwellHand());
    game.Host().GetScene().SetApplicationFocus(false);
    // The finger keeps resting for the full second that TouchCorner needs to commit a corner. The
    // count would become 3 if the dwell went on without focus; -1 means no hand is dwelling.
    hands.RunFor(1.0);
    EXPECT_EQ(2, flow.Draft().PointCount());
    EXPECT_EQ(-1, flow.DwellHand());
    game.Host().GetScene().SetApplicationFocus(true);

    // A recentre while calibrating starts over.
    game.Host().Headset().Recenter();
    // One frame is enough for the reset. The same flow object is read afterwards, so the recentre
    // must reset it in place and not replace it.
    hands.Frame();
    EXPECT_EQ(PlacementStage::Choose, flow.Stage());
    EXPECT_EQ(0, flow.Draft().PointCount());
    EXPECT_EQ(SessionStage::Calibrating, game.Stage());
}

// A saved table in the simulated room, 1.2 x 0.8 m centred at (0.3, 0.75, 0.6), with the
// spatial-data permission granted: the lookup finds it when the game starts.
void SaveTable(TestGame& game)
{
    Platform::SavedRoomData& room = game.Host().Headset().RoomData();
    Platform::SavedAnchor table;
    table.Uuid = Platform::AnchorUuid{0x7AB1E, 10};
    table.Labels = Platform::AnchorLabels{true, "TABLE"};
    table.Locatable = true;
    table.Pose.Position = Platform::Vector3(0.3f, static_cast<float>(TableY), 0.6f);
    // The bounds are given in the anchor's local XY plane, and a quarter turn about X lays that
    // plane flat as a tabletop.
    table.Pose.Rotation = Platform::Quaternion::AngleAxis(-90.0f, Platform::Vector3::Right());
    // The rectangle is position then size, centred on the anchor. Around (0.3, 0.6) it covers X
    // from -0.3 to 0.9 and Z from 0.2 to 1.0.
    table.PlaneBounds = Platform::AnchorPlaneBounds{true, Platform::Rect(-0.6f, -0.4f, 1.2f, 0.8f)};
    // The table goes in first because the room entry below lists the id returned here as its
    // child.
    const Platform::AnchorUuid id = room.Add(table);
    Platform::SavedAnchor saved;
    saved.Uuid = Platform::AnchorUuid{0x7AB1E, 1};
    saved.IsRoom = true;
    saved.ChildIds = {id};
    room.Add(saved);
    game.Host().Headset().Permissions().Grant(XR::SceneTableSource::ScenePermission);
}

// Covers the scanned-table path: a resting hand brings up the preview, the scan limits a drag, and
// USE MY AREA lifts that limit before the confirmation.
TEST(TablePlacement, ASavedTableUnderAFlatHandPreviewsTheAreaUntilUseMyAreaAndConfirm)
{
    Log::Capture log;
    TestGame game(WithoutStandIn());
    // Must come before the first frame, so that the saved room and the permission are in place
    // when the game begins its lookup.
    SaveTable(game);
    Hands hands(game);
    hands.Untrack(App::ScriptHand::Left);
    // Leaves time for the lookup to finish; the surface count below confirms that it did.
    hands.Frames(30);
    ASSERT_EQ(SessionStage::Calibrating, game.Stage());
    App::PlacementView& view = *game.Game().PlacementPanel();
    const Interaction::TablePlacementFlow& flow = *game.Game().Placement();
    ASSERT_EQ(1u, game.Game().SceneTable()->Surfaces().size()) << game.Game().SceneTable()->Status();
    EXPECT_EQ("Rest an OPEN hand on the clear tabletop.\nHold still; a preview appears automatically.\nThen adjust "
              "or CONFIRM.",
              view.Body());

    // Flat and still for 0.35 s, then held for 0.45 s.
    hands.Untrack(App::ScriptHand::Right);
    hands.Rest(App::ScriptHand::Left, {0.3, TableY + 0.007, 0.6});
    // The two holds add up to 0.8 s. After 0.7 s the stage must still be Choose, and the further
    // 0.2 s takes it past the limit.
    hands.RunFor(0.7);
    EXPECT_EQ(PlacementStage::Choose, flow.Stage());
    hands.RunFor(0.2);
    ASSERT_EQ(PlacementStage::Adjust, flow.Stage()) << view.Body();
    EXPECT_TRUE(flow.SceneBound());
    EXPECT_EQ("Table found. Move the corners to the CLEAR area, then CONFIRM.", view.Body());
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info),
                               "[Placement] mapped table selected; awaiting explicit confirmation"));
    // Corners 0 and 3 are diagonal, so their differences in X and Z give both side lengths at
    // once. The preview is smaller than the 1.2 x 0.8 m table.
    const Interaction::Vec3d c0 = flow.Draft().GetCorner(0);
    const Interaction::Vec3d c3 = flow.Draft().GetCorner(3);
    EXPECT_NEAR(0.926, std::fabs(c3.X - c0.X), 1e-4);
    EXPECT_NEAR(0.638, std::fabs(c3.Z - c0.Z), 1e-4);

    // The corner on the far right, pinched and pulled past the table's edge, stays.
    int32_t corner = 0;
    // The largest X + Z marks the corner farthest to the right and away from the player. Searching
    // for it avoids relying on how the preview numbers its corners.
    for (int32_t i = 1; i < 4; ++i)
    {
        const Interaction::Vec3d c = flow.Draft().GetCorner(i);
        const Interaction::Vec3d best = flow.Draft().GetCorner(corner);
        if (c.X + c.Z > best.X + best.Z)
        {
            corner = i;
        }
    }
    const Interaction::Vec3d grabbed = flow.Draft().GetCorner(corner);
    // The hand arrives open and hovers for three frames before it pinches, so that the pinch
    // begins on this corner.
    hands.Rest(App::ScriptHand::Left, {grabbed.X, TableY + 0.01, grabbed.Z});
    hands.Frames(3);
    hands.Pinch(App::ScriptHand::Left, true);
    hands.Frames(3);
    ASSERT_EQ(corner, flow.DragCorner()) << view.Body();
    // The table ends at X 0.9. A preview 0.926 m wide that lies inside it has its right side at
    // 0.626 or beyond, so a pull of 0.3 m reaches at least 0.926 and crosses the edge.
    hands.Rest(App::ScriptHand::Left, {grabbed.X + 0.3, TableY + 0.01, grabbed.Z});
    // Rest has just opened the hand again. Without closing it before the next frame the drag would
    // end here instead of meeting the edge.
    hands.Pinch(App::ScriptHand::Left, true);
    hands.Frames(3);
    EXPECT_EQ("That edge is outside the scanned table. Last outline kept. Move inward, or USE MY AREA if the scan is "
              "wrong.",
              view.Body());
    hands.Pinch(App::ScriptHand::Left, false);
    hands.Frames(3);
    EXPECT_LT((flow.Draft().GetCorner(corner) - grabbed).Length(), 1e-6);
    // Takes the dragging hand out of view, so that the right hand alone works the buttons.
    hands.Untrack(App::ScriptHand::Left);

    hands.Press(PlacementAction::UseManualArea);
    EXPECT_FALSE(flow.SceneBound());
    EXPECT_EQ("Scan boundary removed; your height and corners are kept. Check ALL of this area is clear real "
              "tabletop, then CONFIRM.",
              view.Body());
    hands.Press(PlacementAction::Confirm);
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    // The placement began from a mapped table, but dropping the scan boundary makes it count as
    // manual.
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Placement] confirmed mode=manual hand=Left"));
    EXPECT_EQ(Texts::Stopped, game.Game().SceneTable()->Status()) << "the lookup stops with the confirmation";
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
    EXPECT_EQ("Rest one index fingertip on the NEAR-LEFT corner of your play area and hold still.\nHolding: "
              "0%\nUse one hand; keep the other off the table.",
              game.Game().Prompt()->Body());

    // Each touch begins with 0.3 s above the point, which supplies the first movement or the lift
    // the sampler waits for. The finger is left resting afterwards, unlike in TouchCorner, so the
    // prompt that asks for a lift can be read between touches.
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
    // The third point lies straight ahead, midway between the first two at X -0.3 and 0.3 and 0.5
    // m farther away.
    touch(0.0, 0.85);
    EXPECT_EQ(SessionStage::Tutorial, game.Stage());
    EXPECT_FALSE(game.Game().Guide()->Root()->ActiveSelf());
    EXPECT_TRUE(game.Game().CalibrationMarkers().empty()) << "the markers go when the calibration is applied";
    EXPECT_EQ(3, CountStarting(log.Texts(LogLevel::Info), "[Calibration] point "));
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info), "[Board] origin="));
    hands.Frames(3);
    ASSERT_NE(nullptr, game.Game().Sim());
    // At least one tick is asked for, not an exact number, so the test does not depend on which
    // frame starts the battle.
    EXPECT_GE(game.Game().Sim()->Tick(), 1);
}

// The sampler waits for a first movement before the first point as it does for a lift after
// each point, but only after a point does the prompt tell the player to lift and move on: before
// it, whatever the hand does, the second line is the hold's.
TEST(ThreePointCalibration, TheLiftLineWaitsForAPlacedPoint)
{
    enum class Moment : uint8_t
    {
        HandAbove,
        RestingSinceSeen,
        RestingAfterRecentre,
    };
    const std::pair<const char*, Moment> moments[] = {
        {"a hand in view above the table", Moment::HandAbove},
        {"a fingertip resting on the corner since it came into view", Moment::RestingSinceSeen},
        {"a fingertip resting there through a recentre", Moment::RestingAfterRecentre},
    };
    const App::ScriptVector corner{-0.3, TableY + 0.007, 0.35};
    // Adding 1 to a failed search wraps to 0, so a body with no line break is returned whole. With
    // just one break the length runs past the end and substr stops at the end of the text.
    const auto secondLine = [](const std::string& body) {
        const std::size_t start = body.find('\n') + 1;
        return body.substr(start, body.find('\n', start) - start);
    };
    for (const auto& [name, moment] : moments)
    {
        SCOPED_TRACE(name);
        // Each case gets a fresh game, because the sampler's waiting state must come from that
        // case's own start.
        TestGame game(WithoutStandIn(App::ProductKind::R2));
        Hands hands(game);
        hands.Untrack(App::ScriptHand::Left);
        if (moment != Moment::HandAbove)
        {
            // Set before any frame runs, so the hand is already on the corner when first seen and
            // no movement towards it is observed.
            hands.Rest(App::ScriptHand::Right, corner);
        }
        hands.RunFor(0.5);
        ASSERT_EQ(SessionStage::Calibrating, game.Stage());
        if (moment == Moment::RestingAfterRecentre)
        {
            game.Host().Headset().Recenter();
            hands.RunFor(0.5);
        }
        ASSERT_EQ(0u, game.Game().CalibrationMarkers().size());
        EXPECT_TRUE(game.Game().Calibration()->AwaitingLift()) << "the sampler waits for a first movement";
        EXPECT_EQ("Place the board (1/3)", game.Game().Prompt()->Title());
        EXPECT_EQ("Holding: 0%", secondLine(game.Game().Prompt()->Body())) << game.Game().Prompt()->Body();

        // Down onto the corner from above: the point is taken, and now the finger must lift.
        hands.Rest(App::ScriptHand::Right, {corner.X, corner.Y + 0.12, corner.Z});
        // The raised finger is the movement the sampler was waiting for; the hold that follows can
        // then be taken as a point.
        hands.RunFor(0.3);
        hands.Rest(App::ScriptHand::Right, corner);
        hands.RunFor(1.2);
        ASSERT_EQ(1u, game.Game().CalibrationMarkers().size());
        EXPECT_EQ("Now lift your finger and move to the next point.",
                  secondLine(game.Game().Prompt()->Body()));
    }
}

// Checks the hint after a recentre, then a first point held in the air, which can be recognised as
// wrong only once a lower touch follows.
TEST(ThreePointCalibration, ARecentreStartsOverWithItsHintAndAFirstTouchInTheAirRestarts)
{
    Log::Capture log;
    TestGame game(WithoutStandIn(App::ProductKind::R2));
    Hands hands(game);
    hands.Untrack(App::ScriptHand::Left);
    hands.Frames(4);
    ASSERT_EQ(SessionStage::Calibrating, game.Stage());
    game.Host().Headset().Recenter();
    hands.Frame();
    EXPECT_TRUE(game.Game().Prompt()->Body().ends_with(
        "\nView recentred - start again at the near-left corner.\nUse one hand; keep the other off the table."))
        << game.Game().Prompt()->Body();

    // Point 0 taken 0.1 m above the table: the real touches all read below it.
    hands.Rest(App::ScriptHand::Right, {-0.3, TableY + 0.25, 0.35});
    hands.RunFor(0.3);
    // A still hold is accepted at this height, since nothing is known yet about where the table
    // is.
    hands.Rest(App::ScriptHand::Right, {-0.3, TableY + 0.1, 0.35});
    hands.RunFor(1.2);
    ASSERT_EQ(1u, game.Game().CalibrationMarkers().size());
    // This touch reads 0.093 m below point 0, at 0.007 against 0.1 above the table. That drop
    // exposes the first point as a hover, and the whole placement restarts instead of rejecting
    // the second touch.
    hands.Rest(App::ScriptHand::Right, {0.3, TableY + 0.007, 0.35});
    hands.RunFor(1.2);
    EXPECT_EQ(1, CountStarting(log.Texts(LogLevel::Info),
                               "[Calibration] point 0 was above the table (hover); restarting placement"));
    EXPECT_TRUE(game.Game().CalibrationMarkers().empty());
    EXPECT_NE(std::string::npos,
              game.Game().Prompt()->Body().find("The first touch was in the air. Rest your fingertip ON the table."));
}

TEST(ThreePointCalibration, HintsByError)
{
    using Interaction::CalibrationError;
    EXPECT_FALSE(App::GameBootstrap::CalibrationHint(CalibrationError::None, false).has_value());
    // For lost tracking the second argument decides: true suppresses the hint and false gives it.
    // An empty optional never equals a text, so the comparisons below also prove that a hint
    // exists.
    EXPECT_FALSE(App::GameBootstrap::CalibrationHint(CalibrationError::TrackingLost, true).has_value());
    EXPECT_EQ("Keep your hand in view while you hold still.",
              App::GameBootstrap::CalibrationHint(CalibrationError::TrackingLost, false));
    EXPECT_EQ("Start at the LEFT corner nearest you, then the RIGHT one, then straight ahead.",
              App::GameBootstrap::CalibrationHint(CalibrationError::Mirrored, true));
    // A value without a hint of its own falls back to the general request to try again.
    EXPECT_EQ("That point did not work - lift your finger and try again.",
              App::GameBootstrap::CalibrationHint(static_cast<CalibrationError>(200), true));
}

} // namespace
} // namespace Duskvane::Tests
