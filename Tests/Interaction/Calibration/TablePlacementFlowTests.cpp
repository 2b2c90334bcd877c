// The four-corner placement flow without the engine: a saved table under a flat hand, a drag
// that the table's edge refuses, the scan boundary removed, and the confirmation; turns near
// the edge; interruptions; and hostile samples.

#include "Interaction/Calibration/TablePlacementFlow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Interaction
{
namespace
{

// Run rounds seconds up to whole frames, so 0.7 s is 51 frames (50.4 rounded up) and 0.15 s is 11
// (10.8).
constexpr double Hz = 72.0;

// Keeps what the flow last showed, so a test can read the texts. HitTest never reports a hit and
// BlocksRay never stops a ray, so no panel button is reached by pointing; the tests give their
// commands through PlacementCommand instead.
class FakePanel final : public IPlacementPanel
{
public:
    void Show(const std::string& title, const std::string& body, std::span<const Vec3d>, int32_t, bool confirm,
              const std::string& status) override
    {
        Title = title;
        Body = body;
        Status = status;
        Confirmable = confirm;
        Visible = true;
    }
    void Hide() override { Visible = false; }
    void SetSceneBound(bool) override {}
    void SetInteractionActive(bool) override {}
    PlacementAction HitTest(const PlacementRay&, Vec3d& hit, bool& hasHit) override
    {
        hit = Vec3d();
        hasHit = false;
        return PlacementAction::None;
    }
    bool BlocksRay(const PlacementRay&) override { return false; }
    void SetUiPointer(int32_t, const PlacementRay&, const Vec3d&, bool, PlacementPointerState) override {}
    void SetCursor(int32_t, const Vec3d&, bool, bool) override {}
    void SetDwellProgress(int32_t, const Vec3d&, float, bool) override {}
    void SetHoveredAction(PlacementAction) override {}
    void SetPressedAction(PlacementAction, bool) override {}

    std::string Title;
    std::string Body;
    std::string Status;
    bool Confirmable = false;
    bool Visible = false;
};

// The head stays at 1.2 m looking along +Z, towards the table. Calibration counts as running until
// the first result arrives, so a confirmation also ends it.
class FakeHost final : public IPlacementHost
{
public:
    bool TryGetHead(Vec3d& position, Vec3d& forward) const override
    {
        position = Vec3d(0.0, 1.2, 0.0);
        forward = Vec3d(0.0, 0.0, 1.0);
        return true;
    }
    bool IsCalibrating() const override { return Confirmed.empty(); }
    void ConfirmPlacement(const CalibrationResult& result) override { Confirmed.push_back(result); }
    std::vector<CalibrationResult> Confirmed;
};

// List is the whole scan result from the start; BeginQuery and Cancel count their calls and leave
// it alone. Surfaces hands out a span over List, so adding a table while a caller holds the span
// could leave it dangling.
class FakeTables final : public IPlacementSceneTables
{
public:
    std::span<const SceneTableSurface> Surfaces() const override { return List; }
    std::string Status() const override { return "Found 1 table."; }
    void Cancel() override { ++Cancels; }
    void BeginQuery(bool) override { ++Queries; }
    std::vector<SceneTableSurface> List;
    int Cancels = 0;
    int Queries = 0;
};

SampleVector3 S(const Vec3d& v)
{
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

// A right hand, palm down, its index tip at tip; knuckle at tip + knuckle offset.
HandPoseSample Hand(const Vec3d& tip, double time, bool pinched, const Vec3d& knuckleOffset = Vec3d(0.0, 0.04, -0.075))
{
    HandPoseSample s;
    s.Tracked = true;
    s.HasPalmPose = true;
    s.FrameTime = time;
    s.IndexTip = S(tip);
    s.Wrist = S(tip + Vec3d(0.01, 0.06, -0.16));
    s.Palm = S(tip + Vec3d(0.01, 0.05, -0.1));
    // Pinched, the thumb tip is 1 cm from the index tip; open, the offset is 0.101 m long.
    // PinchDistance below gives about the same two distances, so change them together.
    s.ThumbTip = S(pinched ? tip + Vec3d(0.01, 0.0, 0.0) : tip + Vec3d(-0.035, 0.03, -0.09));
    s.IndexProximal = S(tip + knuckleOffset);
    s.LittleProximal = S(tip + Vec3d(0.05, 0.045, -0.085));
    s.MiddleTip = S(tip + Vec3d(0.02, 0.03, -0.055));
    s.RingTip = S(tip + Vec3d(0.038, 0.032, -0.065));
    s.LittleTip = S(tip + Vec3d(0.055, 0.035, -0.075));
    s.BackNormal = HandPoseSample::ComputeBackNormal(s.Wrist, s.IndexProximal, s.LittleProximal, false);
    s.PinchDistance = pinched ? 0.01f : 0.1f;
    return s;
}

// One flow with its fakes and a clock. Flow is given Panel, Host and Tables by reference or
// pointer, so they must stay declared above it: members are built in declaration order and
// destroyed in reverse, which keeps all three alive as long as Flow exists.
struct Rig
{
    FakePanel Panel;
    FakeHost Host;
    FakeTables Tables;
    TablePlacementFlow Flow{Panel, Host, &Tables, std::make_shared<CalibrationTuning>()};
    double Now = 10.0;
    // Gets no pose in these tests; Frame only stamps it with the time, so every gesture comes from
    // the right hand.
    HandPoseSample Left;

    Rig()
    {
        SceneTableSurface table;
        // With these axes and sizes the top spans X from -0.6 to 0.6 and Z from 0.3 to 1.1. A test
        // may change this entry before its first frame.
        table.Center = {0.0f, 0.75f, 0.7f};
        table.Right = {1.0f, 0.0f, 0.0f};
        table.Forward = {0.0f, 0.0f, 1.0f};
        table.Width = 1.2f;
        table.Depth = 0.8f;
        Tables.List.push_back(table);
    }
    void Frame(const HandPoseSample& right)
    {
        // Update sees Now before it is advanced, so a sample made with make(Now) carries its own
        // frame's time. Afterwards Now is the next frame's time, which the tests pass to
        // PlacementCommand.
        Left.FrameTime = Now;
        Flow.Update(Left, right, Now);
        Now += 1.0 / Hz;
    }
    // Frames of `seconds` with the right hand made by make(time).
    template <typename F>
    void Run(double seconds, F make)
    {
        const int frames = static_cast<int>(std::ceil(seconds * Hz));
        for (int i = 0; i < frames; ++i)
        {
            Frame(make(Now));
        }
    }
    void Flat(const Vec3d& tip, double seconds)
    {
        Run(seconds, [&](double t) { return Hand(tip, t, false); });
    }
};

TEST(TablePlacementFlowTest, AFlatHandOnASavedTableGivesAPreviewThatTheEdgeBindsUntilUseMyArea)
{
    Rig rig;
    rig.Frame(HandPoseSample{});
    EXPECT_EQ("Place your play area", rig.Panel.Title);
    EXPECT_EQ("Rest an OPEN hand on the clear tabletop.\nHold still; a preview appears automatically.\nThen adjust or "
              "CONFIRM.",
              rig.Panel.Body);
    EXPECT_EQ("Found 1 table.", rig.Panel.Status);

    const Vec3d tip(0.1, 0.757, 0.7);
    // These 51 frames last about 0.7 s, short of the 0.35 + 0.45 = 0.8 s needed; the 11 frames
    // after them bring the total to 0.86 s.
    rig.Flat(tip, 0.7);
    EXPECT_EQ(PlacementStage::Choose, rig.Flow.Stage()) << "0.35 s still, then a 0.45 s hold";
    rig.Flat(tip, 0.15);
    ASSERT_EQ(PlacementStage::Adjust, rig.Flow.Stage()) << rig.Flow.Message();
    EXPECT_TRUE(rig.Flow.SceneBound());
    EXPECT_EQ(4, rig.Flow.Draft().PointCount());
    // Corners 0 and 3 differ in both X and Z, so they are diagonal and this one pair measures both
    // sides of the preview.
    const Vec3d c0 = rig.Flow.Draft().GetCorner(0);
    const Vec3d c3 = rig.Flow.Draft().GetCorner(3);
    EXPECT_NEAR(0.926, std::fabs(c3.X - c0.X), 1e-4);
    EXPECT_NEAR(0.638, std::fabs(c3.Z - c0.Z), 1e-4);
    EXPECT_EQ("Table found. Move the corners to the CLEAR area, then CONFIRM.", rig.Panel.Body);
    EXPECT_EQ("Adjust your play area", rig.Panel.Title);

    // Pinch the corner nearest the right edge and drag it past the table: refused, kept.
    int32_t corner = 0;
    for (int32_t i = 1; i < 4; ++i)
    {
        if (rig.Flow.Draft().GetCorner(i).X + rig.Flow.Draft().GetCorner(i).Z >
            rig.Flow.Draft().GetCorner(corner).X + rig.Flow.Draft().GetCorner(corner).Z)
        {
            corner = i;
        }
    }
    const Vec3d grabbed = rig.Flow.Draft().GetCorner(corner);
    const Vec3d at(grabbed.X, 0.76, grabbed.Z);
    // Four open frames over the corner come before four pinched ones, so the pinch is seen to
    // close there and takes hold of that corner.
    rig.Run(0.05, [&](double t) { return Hand(at, t, false); });
    rig.Run(0.05, [&](double t) { return Hand(at, t, true); });
    ASSERT_EQ(corner, rig.Flow.DragCorner()) << rig.Flow.Message();
    // The hand jumps 0.3 m in one frame, so no outline in between is accepted and the last good
    // one is still the original. A preview 0.926 wide that fits between -0.6 and 0.6 has its right
    // side at 0.326 or more, so the target is at least 0.626, past the edge.
    rig.Run(0.1, [&](double t) { return Hand(at + Vec3d(0.3, 0.0, 0.0), t, true); });
    EXPECT_EQ("That edge is outside the scanned table. Last outline kept. Move inward, or USE MY AREA if the scan is "
              "wrong.",
              rig.Flow.Message());
    rig.Run(0.1, [&](double t) { return Hand(at + Vec3d(0.3, 0.0, 0.0), t, false); });
    EXPECT_LT((rig.Flow.Draft().GetCorner(corner) - grabbed).Length(), 1e-6);

    // The preview has room for a turn; then the scan boundary is removed.
    rig.Flow.PlacementCommand(PlacementAction::RotateRight, rig.Now);
    EXPECT_EQ("Turned 5 degrees. Check the whole outline is clear; UNDO restores the previous angle.",
              rig.Flow.Message()) << "the preview has room to turn";
    rig.Flow.PlacementCommand(PlacementAction::UseManualArea, rig.Now);
    EXPECT_FALSE(rig.Flow.SceneBound());
    EXPECT_EQ("Scan boundary removed; your height and corners are kept. Check ALL of this area is clear real "
              "tabletop, then CONFIRM.",
              rig.Flow.Message());
    rig.Frame(Hand(Vec3d(0.0, 1.0, 0.3), rig.Now, false));
    EXPECT_EQ("Manual placement. Check the clear tabletop area.", rig.Panel.Status);

    // The command itself hands the result to the host and hides the panel; no frame runs between
    // it and the checks.
    rig.Flow.PlacementCommand(PlacementAction::Confirm, rig.Now);
    ASSERT_EQ(1u, rig.Host.Confirmed.size());
    EXPECT_TRUE(rig.Host.Confirmed[0].Success());
    EXPECT_NE(nullptr, rig.Host.Confirmed[0].Layout);
    EXPECT_FALSE(rig.Panel.Visible);
}

// The preview lies on the saved table's top, not at the hand's height: a flat hand resting on the
// wood, hovering above it or reaching a little into it gives the same board; on a top tilted
// within the level tolerance, at the top's height under the hand.
TEST(TablePlacementFlowTest, APreviewLiesOnTheSavedTablesTopWhateverTheHandsHeight)
{
    // TipAboveTop is measured from the top under the hand. The names count from the resting tip at
    // 7 mm: hovering 3 cm is 0.007 + 0.03 = 0.037, and 2 cm into the wood is 0.007 - 0.02 =
    // -0.013.
    struct Case
    {
        const char* Name;
        double TipAboveTop;
        double TiltDegrees;
    };
    const Case cases[] = {
        {"resting", 0.007, 0.0},
        {"hovering 3 cm", 0.037, 0.0},
        {"hovering 6 cm", 0.067, 0.0},
        {"2 cm into the wood", -0.013, 0.0},
        {"hovering 3 cm over a top tilted 5 degrees", 0.037, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Rig rig;
        SceneTableSurface& table = rig.Tables.List[0];
        const double tilt = c.TiltDegrees * std::acos(-1.0) / 180.0;
        table.Forward = {0.0f, static_cast<float>(std::sin(tilt)), static_cast<float>(std::cos(tilt))};
        // 5 cm nearer than the centre, where a tilted top is lower.
        const double dz = -0.05;
        // At 5 degrees this is 0.75 - 0.05 * 0.0875 = 0.7456, 4.4 mm below the centre. The checks
        // allow 0.01 mm, so a board laid at the centre's height would fail.
        const double top = 0.75 + dz * std::tan(tilt);
        const Vec3d tip(0.1, top + c.TipAboveTop, 0.7 + dz);
        rig.Flat(tip, 0.9);
        ASSERT_EQ(PlacementStage::Adjust, rig.Flow.Stage()) << rig.Flow.Message();
        ASSERT_EQ(4, rig.Flow.Draft().PointCount());
        // All four corners must have the same height, so the board stays level even when the top
        // under it is tilted.
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(top, rig.Flow.Draft().GetCorner(i).Y, 1e-5) << "corner " << i;
        }
        ASSERT_TRUE(rig.Flow.BuildPlacement()) << rig.Flow.PlacementFitMessage();
        EXPECT_NEAR(top, rig.Flow.Result()->Frame->Origin().Y, 1e-5);
    }
}

TEST(TablePlacementFlowTest, UndoOfAPreviewWaitsForTheHandToMove)
{
    Rig rig;
    const Vec3d tip(0.1, 0.757, 0.7);
    rig.Flat(tip, 0.9);
    ASSERT_EQ(PlacementStage::Adjust, rig.Flow.Stage());
    rig.Flow.PlacementCommand(PlacementAction::Undo, rig.Now);
    EXPECT_EQ(PlacementStage::Choose, rig.Flow.Stage());
    EXPECT_EQ("Preview cleared. Move your hand, then rest it on the tabletop for a new preview, or choose MANUAL.",
              rig.Flow.Message());
    // 1.5 s is nearly twice the 0.8 s that gave the first preview, so it is the wait for movement
    // that holds a new one back.
    rig.Flat(tip, 1.5);
    EXPECT_EQ(PlacementStage::Choose, rig.Flow.Stage()) << "the same hand still on the table brings nothing back";
    rig.Flat(tip + Vec3d(0.05, 0.0, 0.0), 1.0);
    EXPECT_EQ(PlacementStage::Adjust, rig.Flow.Stage());

    rig.Flow.PlacementCommand(PlacementAction::StartOver, rig.Now);
    EXPECT_EQ(PlacementStage::Choose, rig.Flow.Stage());
    EXPECT_EQ("Start again: FIND TABLE or MANUAL. No corners are kept.", rig.Flow.Message());
    // Starting over is not a step that can be undone: nothing is left in the history after it.
    rig.Flow.PlacementCommand(PlacementAction::Undo, rig.Now);
    EXPECT_EQ("Nothing to undo. START OVER resets placement.", rig.Flow.Message());
}

TEST(TablePlacementFlowTest, AnInterruptedDragPutsTheCornerBack)
{
    Rig rig;
    rig.Flat(Vec3d(0.1, 0.757, 0.7), 0.9);
    ASSERT_EQ(PlacementStage::Adjust, rig.Flow.Stage());
    // Without the scan boundary the table's edge cannot refuse the drag, so the corner really
    // moves and there is something to put back.
    rig.Flow.PlacementCommand(PlacementAction::UseManualArea, rig.Now);
    const Vec3d grabbed = rig.Flow.Draft().GetCorner(0);
    const Vec3d at(grabbed.X, 0.76, grabbed.Z);
    rig.Run(0.05, [&](double t) { return Hand(at, t, false); });
    rig.Run(0.05, [&](double t) { return Hand(at, t, true); });
    ASSERT_EQ(0, rig.Flow.DragCorner());
    rig.Run(0.1, [&](double t) { return Hand(at + Vec3d(-0.05, 0.0, -0.03), t, true); });
    // The hand moved 0.058 m (0.05 and 0.03 at right angles); the lower limit shows that the
    // corner followed without fixing by how much.
    EXPECT_GT((rig.Flow.Draft().GetCorner(0) - grabbed).Length(), 0.03);

    rig.Flow.SetHeadMounted(false);
    rig.Flow.Interrupt();
    // The pinch is still closed in this frame, and it must not take the corner up again.
    rig.Frame(Hand(at, rig.Now, true));
    EXPECT_EQ(-1, rig.Flow.DragCorner());
    // 1e-9 is finer than a float near half a metre can express, so the corner has to come back as
    // it was stored, not be worked out again from a hand sample.
    EXPECT_LT((rig.Flow.Draft().GetCorner(0) - grabbed).Length(), 1e-9);
    EXPECT_FALSE(rig.Panel.Visible);
    EXPECT_EQ(PlacementStage::Adjust, rig.Flow.Stage());

    // Tracking lost mid-drag restores the corner with a sentence.
    rig.Flow.SetHeadMounted(true);
    // The pinch was still closed at the interruption, so the hand opens first and a new pinch
    // starts the second drag.
    rig.Run(0.05, [&](double t) { return Hand(at, t, false); });
    rig.Run(0.05, [&](double t) { return Hand(at, t, true); });
    ASSERT_EQ(0, rig.Flow.DragCorner());
    rig.Run(0.1, [&](double t) { return Hand(at + Vec3d(-0.05, 0.0, -0.03), t, true); });
    rig.Frame(HandPoseSample{});
    EXPECT_EQ(-1, rig.Flow.DragCorner());
    EXPECT_LT((rig.Flow.Draft().GetCorner(0) - grabbed).Length(), 1e-9);
    EXPECT_EQ("Tracking interrupted. Accepted corners are kept; no new point or edit was saved. Open your hand to "
              "continue.",
              rig.Flow.Message());
}

TEST(TablePlacementFlowTest, ASystemGestureSuspendsAndBadSamplesNeverThrow)
{
    Rig rig;
    HandPoseSample suppressed = Hand(Vec3d(0.1, 0.757, 0.7), rig.Now, false);
    suppressed.AimSuppressed = true;
    rig.Frame(suppressed);
    EXPECT_FALSE(rig.Panel.Visible);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf, -inf})
    {
        // Hand has already computed BackNormal from good points, so the normal stays finite while
        // the positions go bad. Wrist and IndexProximal each keep one finite coordinate, which
        // mixes good and bad values in one point.
        HandPoseSample s = Hand(Vec3d(0.1, 0.757, 0.7), rig.Now, false);
        s.IndexTip = {bad, bad, bad};
        s.Wrist = {bad, 0.0f, bad};
        s.IndexProximal = {bad, bad, 0.0f};
        s.HasAimPose = true;
        s.AimOrigin = {bad, bad, bad};
        EXPECT_NO_THROW(rig.Frame(s));
        s.FrameTime = rig.Now - 5.0; // time going backwards
        EXPECT_NO_THROW(rig.Frame(s));
    }
    rig.Flow.PlacementCommand(PlacementAction::Manual, rig.Now);
    for (const float bad : {nan, inf})
    {
        HandPoseSample s = Hand(Vec3d(0.1, 0.757, 0.7), rig.Now, false);
        // Only the height is bad; X and Z lie over the table. The sample is held for 72 frames
        // with fresh times, so it looks like a still hand in everything but that value.
        s.IndexTip = {0.1f, bad, 0.7f};
        EXPECT_NO_THROW(rig.Run(1.0, [&](double t) { s.FrameTime = t; return s; }));
    }
    EXPECT_EQ(0, rig.Flow.Draft().PointCount());
    EXPECT_NO_THROW(rig.Flow.PlacementCommand(static_cast<PlacementAction>(99), rig.Now));
    // NaN compares false with every number, so a check that only asks whether a point is too far
    // out would let it pass; the answer has to be outside.
    EXPECT_FALSE(TablePlacementFlow::WithinSceneTable(rig.Tables.List[0], Vec3d(std::nan(""), 0.0, 0.0), 0.01));
}

} // namespace
} // namespace Duskvane::Interaction
