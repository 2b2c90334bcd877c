/*
 * Runs scripted finger paths of both hands through one arbiter, which holds a contact detector for
 * the left hand and one for the right and lets a single hand own the contact at a time. A touch by
 * the other hand, or by a hand whose palm is engaged, is swallowed and counted instead of being
 * passed on. An engaging palm, a re-arm request or a new calibration cancels the owned contact and
 * gives a reason. Sample times have to keep rising for a detector, so a later script in a test
 * starts at the Now of an earlier one.
 */
#include "Interaction/Contact/ContactArbiter.h"

#include "Interaction/Contact/HandPose.h"
#include "Interaction/Contact/PalmDetector.h"
#include "Interaction/Contact/TrajectoryBuilder.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Allows for the rounding of times that are sums and differences of ticks.
constexpr double Tol = 1e-9;

class ContactArbiterTest : public ::testing::Test
{
protected:
    std::shared_ptr<SurfaceCalibration> Calibration = MakeTableCalibration();
    // Has to stay below Calibration: members are initialised in the order of their declaration,
    // and the arbiter is built from the calibration.
    ContactArbiter Arbiter{Calibration, TransparentTuning()};

    // Puts the finger 30 mm above the board at V 0.25, so that a test chooses just the hand, the U
    // position and the start. At 100 samples a second one tick is 10 ms.
    TrajectoryBuilder Builder(Handedness hand, double u, double start = 10.0)
    {
        TrajectoryBuilder b(Calibration, hand, 100.0, start);
        b.At(u, 0.25, 0.03);
        return b;
    }

    // Feeds one frame at a time, the right hand's sample before the left one's, as the
    // orchestration does; scripts of both hands share rate and start.
    std::vector<ContactEvent> Frames(const TrajectoryBuilder& right, const TrajectoryBuilder& left)
    {
        std::vector<ContactEvent> events;
        // When one script is shorter, its hand simply stops sending samples and the other goes on
        // alone; no untracked samples are made up for it.
        const std::size_t count = std::max(right.Count(), left.Count());
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i < right.Count())
            {
                Arbiter.Feed(right.Samples()[i], &events);
            }
            if (i < left.Count())
            {
                Arbiter.Feed(left.Samples()[i], &events);
            }
        }
        return events;
    }

    // Feeds one script while the other hand gets nothing. The list is new on each call but the
    // arbiter is not, so ownership, counters and armed state carry over into the next call.
    std::vector<ContactEvent> One(const TrajectoryBuilder& b)
    {
        std::vector<ContactEvent> events;
        for (const HandSample& s : b.Samples())
        {
            Arbiter.Feed(s, &events);
        }
        return events;
    }
};

// Also true for an empty list, so a caller must check separately that there were events.
bool AllOfHand(const std::vector<ContactEvent>& events, Handedness hand)
{
    for (const ContactEvent& e : events)
    {
        if (e.Hand != hand)
        {
            return false;
        }
    }
    return true;
}

} // namespace

// --- Single ownership ----------------------------------------------------------------------------

TEST_F(ContactArbiterTest, TheSecondHandsTouchIsSwallowedWhileTheFirstOwns)
{
    TrajectoryBuilder left = Builder(Handedness::Left, 0.3);
    left.Hover(0.03, 0.2).Press().Hold(0.6).Lift().Hold(0.1);
    // The right finger comes down about 0.1 s after the left and lifts after roughly 0.7 s, while
    // the left stays down until about 0.8 s. Its whole touch thus lies inside the left one,
    // although its sample is fed first in each frame.
    TrajectoryBuilder right = Builder(Handedness::Right, 0.5);
    right.Hover(0.03, 0.3).Press().Hold(0.3).Drag(0.05, 0.0, 0.1).Lift().Hold(0.1);
    const std::vector<ContactEvent> events = Frames(right, left);

    EXPECT_TRUE(AllOfHand(events, Handedness::Left));
    ASSERT_EQ(1u, OfType(events, ContactEventType::Down).size());
    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    // 0.6 s of contact is the shortest that counts as a hold.
    EXPECT_EQ(ContactClassification::Hold, ups[0].Classification);
    EXPECT_EQ(events.back().Type, ContactEventType::Up);
    // Counted once for the whole touch, not for each sample the refused finger goes on sending.
    EXPECT_EQ(1, Arbiter.SuppressedContactCount());
    EXPECT_EQ(0, Arbiter.PalmSuppressedContactCount());
    // The right detector did reach Down and was sent back: its drag and lift made nothing.
    EXPECT_EQ(1, Arbiter.Right().ContactSequence());
    EXPECT_EQ(ContactState::Unarmed, Arbiter.Right().State());
    EXPECT_FALSE(Arbiter.HasOwner());
    EXPECT_FALSE(Arbiter.AnyContactDown());
}

TEST_F(ContactArbiterTest, OwnershipPassesOnlyAfterTheOwnersContactEnds)
{
    TrajectoryBuilder left = Builder(Handedness::Left, 0.3);
    left.Hover(0.03, 0.2).Press().Hold(0.2);
    const std::vector<ContactEvent> first = One(left);
    ASSERT_EQ(1u, OfType(first, ContactEventType::Down).size());
    // The script stops with the finger still down, so ownership outlasts the call and the second
    // half of the test starts from it.
    EXPECT_TRUE(Arbiter.HasOwner());
    EXPECT_EQ(Handedness::Left, Arbiter.Owner());

    TrajectoryBuilder leftUp(Calibration, Handedness::Left, 100.0, left.Now());
    // Takes up the left finger on the board where it was and lifts it at once. The right hand
    // starts on the same tick but hovers for 0.2 s first, so the left contact has ended by the
    // time the right one goes down.
    leftUp.At(0.3, 0.25, 0.0).Lift().Hold(0.1);
    TrajectoryBuilder right = Builder(Handedness::Right, 0.5, left.Now());
    right.Hover(0.03, 0.2).Press().Hold(0.1);
    const std::vector<ContactEvent> events = Frames(right, leftUp);
    const std::vector<ContactEvent> downs = OfType(events, ContactEventType::Down);
    ASSERT_EQ(1u, downs.size());
    EXPECT_EQ(Handedness::Right, downs[0].Hand);
    EXPECT_EQ(Handedness::Right, Arbiter.Owner());
    // The right touch had nothing to compete with, so passing ownership on must not count as a
    // refusal.
    EXPECT_EQ(0, Arbiter.SuppressedContactCount());
}

// --- Palms ---------------------------------------------------------------------------------------

TEST_F(ContactArbiterTest, AnEngagedPalmSwallowsItsHandsTouches)
{
    std::vector<ContactEvent> events;
    // Engaged before the first sample at 10 s. With no contact owned there is nothing to cancel,
    // so the rising edge gives no event.
    Arbiter.SetPalmEngaged(Handedness::Right, true, 9.0, &events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Arbiter.IsPalmEngaged(Handedness::Right));
    EXPECT_FALSE(Arbiter.IsPalmEngaged(Handedness::Left));

    TrajectoryBuilder right = Builder(Handedness::Right, 0.3);
    right.Hover(0.03, 0.2).Press().Hold(0.2);
    EXPECT_TRUE(One(right).empty());
    // A touch lost to a palm and a touch lost to the other hand go into separate counters, and
    // this one must not show up in both.
    EXPECT_EQ(1, Arbiter.PalmSuppressedContactCount());
    EXPECT_EQ(0, Arbiter.SuppressedContactCount());
    EXPECT_EQ(ContactState::Unarmed, Arbiter.Right().State());
    EXPECT_FALSE(Arbiter.HasOwner());
}

TEST_F(ContactArbiterTest, APalmEngagingCancelsItsHandsContactOnce)
{
    TrajectoryBuilder left = Builder(Handedness::Left, 0.3);
    // The short slide makes the last routed event a Move whose position differs from the Down, so
    // the checks on the cancel can tell the two positions apart.
    left.Hover(0.03, 0.2).Press().Hold(0.1).Drag(0.01, 0.005, 0.05);
    const std::vector<ContactEvent> routed = One(left);
    const ContactEvent lastMove = routed.back();
    ASSERT_EQ(ContactEventType::Move, lastMove.Type);
    const ContactEvent down = routed.front();

    std::vector<ContactEvent> palmEvents;
    Arbiter.SetPalmEngaged(Handedness::Left, true, NaN, &palmEvents);
    ASSERT_EQ(1u, palmEvents.size());
    const ContactEvent& cancel = palmEvents[0];
    EXPECT_EQ(ContactEventType::Cancelled, cancel.Type);
    EXPECT_EQ(ContactCancelReason::PalmGesture, cancel.CancelReason);
    EXPECT_EQ(Handedness::Left, cancel.Hand);
    // The cancel keeps the sequence number and the onset of its Down, so a receiver can match the
    // two.
    EXPECT_EQ(down.Sequence, cancel.Sequence);
    EXPECT_EQ(left.LastTime(), cancel.Time); // no time given: the detector's last sample
    EXPECT_EQ(down.OnsetTime, cancel.OnsetTime);
    // The cancel brings no new measurement; it repeats the place and the displacement of the last
    // Move.
    EXPECT_TRUE(cancel.Position == lastMove.Position);
    EXPECT_TRUE(cancel.DownPosition == down.DownPosition);
    EXPECT_EQ(lastMove.DisplacementM, cancel.DisplacementM);
    EXPECT_NEAR(cancel.Time - cancel.OnsetTime, cancel.DurationSeconds, Tol);
    EXPECT_EQ(ContactClassification::None, cancel.Classification);
    EXPECT_EQ(1, Arbiter.PalmCancelledContactCount());
    EXPECT_FALSE(Arbiter.HasOwner());
    EXPECT_EQ(ContactState::Unarmed, Arbiter.Left().State());

    // Staying engaged, or the finger carrying on, produces nothing more.
    palmEvents.clear();
    Arbiter.SetPalmEngaged(Handedness::Left, true, NaN, &palmEvents);
    TrajectoryBuilder more(Calibration, Handedness::Left, 100.0, left.Now());
    // The drag ended at 0.3 + 0.01 and 0.25 + 0.005, so this script goes on from the same spot
    // without a jump.
    more.At(0.31, 0.255, 0.0).Drag(0.01, 0.0, 0.1).Lift().Hold(0.1);
    EXPECT_TRUE(One(more).empty());
    EXPECT_TRUE(palmEvents.empty());
    EXPECT_EQ(1, Arbiter.PalmCancelledContactCount());
}

TEST_F(ContactArbiterTest, APalmEngagingUsesAGivenTimeAndLeavesTheOtherHandsContact)
{
    TrajectoryBuilder right = Builder(Handedness::Right, 0.3);
    right.Hover(0.03, 0.2).Press().Hold(0.1);
    One(right);
    std::vector<ContactEvent> events;
    // The left palm touches neither the right hand's contact nor its ownership, and nothing is
    // counted as cancelled.
    Arbiter.SetPalmEngaged(Handedness::Left, true, 42.0, &events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Arbiter.HasOwner());
    EXPECT_EQ(0, Arbiter.PalmCancelledContactCount());

    Arbiter.SetPalmEngaged(Handedness::Right, true, 42.0, nullptr); // no list: counted all the same
    EXPECT_FALSE(Arbiter.HasOwner());
    EXPECT_EQ(1, Arbiter.PalmCancelledContactCount());

    // A falling then rising edge without an owned contact only sends the detector back.
    Arbiter.SetPalmEngaged(Handedness::Right, false, 43.0, &events);
    Arbiter.SetPalmEngaged(Handedness::Right, true, 44.0, &events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(1, Arbiter.PalmCancelledContactCount());
}

TEST_F(ContactArbiterTest, OnlyTheRisingEdgeOfAPalmSendsTheDetectorBack)
{
    Arbiter.SetPalmEngaged(Handedness::Left, true, 9.0, nullptr);
    TrajectoryBuilder left = Builder(Handedness::Left, 0.3);
    // Samples of a hand whose palm is engaged still reach its detector, so the finger arms as
    // usual; the palm acts on touches, not on arming.
    left.Hover(0.03, 0.2);
    One(left);
    ASSERT_TRUE(Arbiter.Left().IsArmed());
    // The palm staying engaged frame after frame leaves the armed finger alone.
    Arbiter.SetPalmEngaged(Handedness::Left, true, 10.2, nullptr);
    EXPECT_TRUE(Arbiter.Left().IsArmed());
    Arbiter.SetPalmEngaged(Handedness::Left, false, 10.3, nullptr);
    EXPECT_TRUE(Arbiter.Left().IsArmed());
    // Engaged again after a release, so this is a new edge and the armed finger has to start over.
    Arbiter.SetPalmEngaged(Handedness::Left, true, 10.4, nullptr);
    EXPECT_EQ(ContactState::Unarmed, Arbiter.Left().State());
}

TEST_F(ContactArbiterTest, TheTargetingModalIgnoresPalms)
{
    TrajectoryBuilder left = Builder(Handedness::Left, 0.3);
    left.Hover(0.03, 0.2).Press().Hold(0.1);
    One(left);
    Arbiter.SetTargetingModal(true);
    std::vector<ContactEvent> events;
    Arbiter.SetPalmEngaged(Handedness::Left, true, NaN, &events);
    EXPECT_TRUE(events.empty());
    // The modal keeps the palm from being recorded at all. If it were stored as engaged here, the
    // call after the modal closes would bring no edge and the contact would stay open.
    EXPECT_FALSE(Arbiter.IsPalmEngaged(Handedness::Left));
    EXPECT_TRUE(Arbiter.HasOwner());
    EXPECT_EQ(ContactState::Contact, Arbiter.Left().State());

    // Once the modal closes, the palm still engaged is a rising edge.
    Arbiter.SetTargetingModal(false);
    Arbiter.SetPalmEngaged(Handedness::Left, true, NaN, &events);
    EXPECT_EQ(1u, events.size());
}

TEST_F(ContactArbiterTest, SyncPalmFollowsThePalmDetector)
{
    ExpectError<ArgumentNullError>([&] { Arbiter.SyncPalm(nullptr, nullptr); }, "Value cannot be null.",
                                   "palm");

    TrajectoryBuilder right = Builder(Handedness::Right, 0.3);
    right.Hover(0.03, 0.2).Press().Hold(0.1);
    One(right);
    ASSERT_TRUE(Arbiter.HasOwner());

    // A flat right hand resting on the board, back up, fingers stretched.
    PalmDetector palm(Handedness::Right, Calibration);
    std::vector<ContactEvent> events;
    Arbiter.SyncPalm(&palm, &events); // idle
    EXPECT_TRUE(events.empty());
    // The height of the table surface. The joints below are set 5 to 20 mm above it.
    const double y = 0.75;
    const TableRect active = Calibration->Layout()->ActiveRect();
    double t = 20.0;
    // Feeds up to 30 frames, 10 ms apart, and stops at the frame that engages the palm. The joints
    // stay the same and the time alone moves on, so the hand reads as resting.
    for (int i = 0; i < 30 && !palm.IsEngaged(); ++i, t += 0.01)
    {
        const HandPose pose(
            Handedness::Right, true, true, t, Vec3d(0.3, y + 0.02, 0.15), Vec3d(0.305, y + 0.02, 0.2),
            Vec3d(0.24, y + 0.01, 0.2), Vec3d(0.27, y + 0.02, 0.23), Vec3d(0.34, y + 0.02, 0.22),
            Vec3d(0.27, y + 0.005, 0.31), Vec3d(0.29, y + 0.005, 0.32), Vec3d(0.31, y + 0.005, 0.31),
            Vec3d(0.34, y + 0.005, 0.28), 0.008, 0.03, 0.008, 0.008, 0.008, 0.008);
        palm.Feed(pose, active, nullptr);
    }
    ASSERT_TRUE(palm.IsEngaged());
    Arbiter.SyncPalm(&palm, &events);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(ContactCancelReason::PalmGesture, events[0].CancelReason);
    // The finger script ended near 10.3 s and the palm frames start at 20 s, so this shows that
    // the time comes from the palm detector and not from the contact detector.
    EXPECT_EQ(palm.LastSampleTime(), events[0].Time);
    EXPECT_TRUE(Arbiter.IsPalmEngaged(Handedness::Right));
}

// --- Re-arm, region and calibration --------------------------------------------------------------

TEST_F(ContactArbiterTest, RequireRearmCancelsTheOwnedContactAndDisarmsBoth)
{
    std::vector<ContactEvent> events;
    TrajectoryBuilder left = Builder(Handedness::Left, 0.3);
    left.Hover(0.03, 0.2);
    One(left);
    ASSERT_TRUE(Arbiter.Left().IsArmed());
    // Without an owned contact the call still disarms the detectors but has no event to give.
    Arbiter.RequireRearm(&events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(ContactState::Unarmed, Arbiter.Left().State());
    EXPECT_EQ(ContactState::Unarmed, Arbiter.Right().State());

    TrajectoryBuilder again(Calibration, Handedness::Left, 100.0, left.Now());
    // The finger must hover again before the press counts, since the call above took away its
    // armed state.
    again.At(0.3, 0.25, 0.03).Hold(0.15).Press().Hold(0.1);
    One(again);
    ASSERT_TRUE(Arbiter.HasOwner());
    Arbiter.RequireRearm(&events);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(ContactCancelReason::Interrupted, events[0].CancelReason);
    EXPECT_EQ(again.LastTime(), events[0].Time);
    EXPECT_FALSE(Arbiter.HasOwner());
}

TEST_F(ContactArbiterTest, TheTouchRegionIsTheActiveRectangleWithItsMargin)
{
    // The active rectangle runs from 0.05 to 0.65 in U; a margin of 0.02 on both sides gives 0.03
    // to 0.67.
    const TableRect expected = Calibration->Layout()->ActiveRect().Expanded(0.02);
    EXPECT_NEAR(0.03, expected.MinU, 1e-12);
    EXPECT_NEAR(0.67, expected.MaxU, 1e-12);
    EXPECT_TRUE(Arbiter.TouchRegion().Equals(TableRegion(expected)));
    EXPECT_TRUE(Arbiter.Left().TouchRegion().Equals(TableRegion(expected)));
    EXPECT_TRUE(Arbiter.Right().TouchRegion().Equals(TableRegion(expected)));
    EXPECT_NEAR(0.67, Arbiter.Region().MaxU, 1e-12);

    ContactTuning wide;
    // 0.65 + 0.05 gives the 0.7 expected below. Without a tuning the default margin applies, and
    // without a calibration there is no rectangle to start from, so the region has no bounds.
    wide.RegionMarginM = 0.05;
    EXPECT_NEAR(0.7, ContactArbiter::DefaultRegion(Calibration.get(), &wide).MaxU, 1e-12);
    EXPECT_NEAR(0.67, ContactArbiter::DefaultRegion(Calibration.get(), nullptr).MaxU, 1e-12);
    EXPECT_TRUE(ContactArbiter::DefaultRegion(nullptr, &wide).IsUnbounded());

    // Outside the region no touch begins.
    TrajectoryBuilder outside = Builder(Handedness::Right, 0.69);
    // U 0.69 is 20 mm past the edge at 0.67, so a press that would otherwise touch gives nothing.
    outside.Hover(0.03, 0.2).Press().Hold(0.2);
    EXPECT_TRUE(One(outside).empty());

    // The second rectangle spans 0.6 to 0.8 and so takes in the same U 0.69 that was refused
    // before.
    const TableRegion two = TableRegion(TableRect(0.0, 0.0, 0.1, 0.1)).With(TableRect(0.6, 0.0, 0.8, 0.5));
    Arbiter.SetRegion(two);
    EXPECT_TRUE(Arbiter.Right().TouchRegion().Equals(two));
    // Starts at the end of the refused script, because the right detector has already seen those
    // times and would reject earlier ones.
    TrajectoryBuilder inside = Builder(Handedness::Right, 0.69, outside.Now());
    inside.Hover(0.03, 0.2).Press().Hold(0.2);
    EXPECT_EQ(1u, OfType(One(inside), ContactEventType::Down).size());

    // Setting a single rectangle replaces both earlier ones instead of adding to them.
    Arbiter.SetRegion(TableRect(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(1, Arbiter.Left().TouchRegion().Count());
    EXPECT_EQ(1.0, Arbiter.Left().Region().MaxV);
}

TEST_F(ContactArbiterTest, SetCalibrationCancelsAndStartsOverOnTheNewTable)
{
    TrajectoryBuilder left = Builder(Handedness::Left, 0.3);
    left.Hover(0.03, 0.2).Press().Hold(0.1);
    One(left);
    // A region set by hand, so the checks below can show that a new calibration discards it.
    // Changing it leaves the open contact alone, which is why a cancel is still due later.
    Arbiter.SetRegion(TableRect(0.0, 0.0, 0.5, 0.5));

    auto frame =
        std::make_shared<const TableFrame>(Vec3d(0.0, 0.7, 0.0), Vec3d::UnitX, Vec3d::UnitZ, Vec3d::UnitY);
    // Differs from the first table in height and in layout, so an old region or calibration kept
    // by mistake would show.
    auto other = std::make_shared<SurfaceCalibration>(
        frame, std::make_shared<BoardLayout>(0.1, 0.1, 0.5, 0.3), NaN, false, NaN, false);
    std::vector<ContactEvent> events;
    Arbiter.SetCalibration(other, &events);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(ContactCancelReason::Interrupted, events[0].CancelReason);
    EXPECT_FALSE(Arbiter.HasOwner());
    EXPECT_EQ(other, Arbiter.Calibration());
    EXPECT_EQ(other, Arbiter.Left().Calibration());
    EXPECT_EQ(other, Arbiter.Right().Calibration());
    EXPECT_TRUE(Arbiter.TouchRegion().Equals(TableRegion(other->Layout()->ActiveRect().Expanded(0.02))));
    // The detectors hold their own regions, so the new one has to be handed on to them as well.
    EXPECT_TRUE(Arbiter.Left().TouchRegion().Equals(Arbiter.TouchRegion()));

    ExpectError<ArgumentNullError>([&] { Arbiter.SetCalibration(nullptr, nullptr); }, "Value cannot be null.",
                                   "calibration");
}

TEST_F(ContactArbiterTest, UsableFingertipRadiiFeedTheContactLevelEstimate)
{
    // With NaN for the levels both hands start from an estimate of 0.007, which measured radii may
    // then move.
    auto estimated = MakeTableCalibration(NaN, NaN, false);
    ContactArbiter arbiter(estimated);
    EXPECT_NEAR(0.007, estimated->GetContactLevel(Handedness::Right), 1e-12);
    arbiter.Feed(HandSample(true, NaN, Vec3d(0.3, 0.8, 0.2), 0.012, Handedness::Right),
                 nullptr); // not usable
    arbiter.Feed(HandSample::Untracked(Handedness::Right, 1.0), nullptr);
    EXPECT_NEAR(0.007, estimated->GetContactLevel(Handedness::Right), 1e-12);
    arbiter.Feed(HandSample(true, 1.1, Vec3d(0.3, 0.8, 0.2), 0.012, Handedness::Right), nullptr);
    // One usable radius takes the right hand from 0.007 to 0.012; the left hand keeps its own
    // estimate.
    EXPECT_NEAR(0.012, estimated->GetContactLevel(Handedness::Right), 1e-12);
    EXPECT_NEAR(0.007, estimated->GetContactLevel(Handedness::Left), 1e-12);
    // The detector measured this very sample against the new level.
    EXPECT_NEAR(0.012, arbiter.Right().ContactLevelM(), 1e-12);
}

TEST_F(ContactArbiterTest, AStrayHandValueChangesNothing)
{
    auto estimated = MakeTableCalibration(NaN, NaN, false);
    ContactArbiter arbiter(estimated);
    // A value outside the enumeration. Feeding it must not fall through to either hand, so the
    // radius of 0.012 may not reach an estimate.
    const Handedness stray = static_cast<Handedness>(2);
    std::vector<ContactEvent> events;
    arbiter.Feed(HandSample(true, 1.0, Vec3d(0.3, 0.8, 0.2), 0.012, stray), &events);
    arbiter.SetPalmEngaged(stray, true, 1.0, &events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(0, arbiter.Left().RejectedSampleCount());
    EXPECT_EQ(0, arbiter.Right().RejectedSampleCount());
    EXPECT_NEAR(0.007, estimated->GetContactLevel(Handedness::Left), 1e-12);
    EXPECT_NEAR(0.007, estimated->GetContactLevel(Handedness::Right), 1e-12);
    EXPECT_FALSE(arbiter.IsPalmEngaged(stray));
    // Feed, SetPalmEngaged and IsPalmEngaged pass over a stray hand quietly, but this one has to
    // return a reference and so throws.
    ExpectError<ArgumentOutOfRangeError>([&] { arbiter.GetDetector(stray); },
                                         "Specified argument was out of the range of valid values.", "hand");
    EXPECT_EQ(&arbiter.Left(), &arbiter.GetDetector(Handedness::Left));
    EXPECT_EQ(&arbiter.Right(), &arbiter.GetDetector(Handedness::Right));
}

TEST_F(ContactArbiterTest, CalibrationErrorAndExplicitModeReachBothDetectors)
{
    TrajectoryBuilder right = Builder(Handedness::Right, 0.3);
    // 20 mm below the contact level is deep enough to raise the flag on the right detector, which
    // the arbiter reports as its own.
    right.Hover(0.03, 0.2).Penetrate(0.02).Hold(0.05);
    One(right);
    EXPECT_TRUE(Arbiter.CalibrationErrorFlagged());
    Arbiter.ClearCalibrationError();
    EXPECT_FALSE(Arbiter.CalibrationErrorFlagged());
    // Clearing has to reach the detector itself; otherwise the arbiter would go on reporting the
    // flag.
    EXPECT_FALSE(Arbiter.Right().CalibrationErrorFlagged());

    EXPECT_FALSE(Arbiter.ExplicitCalibrationMode());
    Arbiter.SetExplicitCalibrationMode(true);
    EXPECT_TRUE(Arbiter.Left().ExplicitCalibrationMode() && Arbiter.Right().ExplicitCalibrationMode());
}

TEST(ContactArbiter, ConstructionNeedsACalibrationAndSharesOneTuning)
{
    ExpectError<ArgumentNullError>([] { ContactArbiter(nullptr); }, "Value cannot be null.", "calibration");
    ContactArbiter arbiter(MakeTableCalibration());
    ASSERT_NE(nullptr, arbiter.Tuning());
    // The pointers are compared: arbiter and detectors share one object, not equal copies.
    EXPECT_EQ(arbiter.Tuning(), arbiter.Left().Tuning());
    EXPECT_EQ(arbiter.Tuning(), arbiter.Right().Tuning());
    EXPECT_EQ(ContactTuning::DefaultHoldMinS, arbiter.Tuning()->HoldMinS);
    EXPECT_EQ(Handedness::Left, arbiter.Left().Hand());
    EXPECT_EQ(Handedness::Right, arbiter.Right().Hand());
    EXPECT_EQ(0, arbiter.SuppressedContactCount());
    EXPECT_FALSE(arbiter.TargetingModal());
}
