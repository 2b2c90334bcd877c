/*
 * Checks how a PalmPanDriver turns palm events into pan calls, by feeding it frames of events and
 * comparing what reaches a recording sink. The sink logs a kind, a position and a time for a call,
 * and the tests read 'B' as begin, 'U' as update and 'E' as end. Driver state carries over from
 * frame to frame, so the order of frames inside a test is part of what it checks. The last test
 * covers a separate static helper that decides whether a viewport stays frozen, using a contact
 * arbiter and a small viewport double.
 */
#include "Interaction/Contact/PalmPanDriver.h"

#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Contact/RecordingPanSink.h"
#include "Interaction/Contact/TrajectoryBuilder.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares with exact equality, not a tolerance, so the driver has to forward positions and times
// unchanged; any rounding or smoothing on the way would fail here.
void ExpectCall(const PanCall& call, char kind, double u, double v, double t)
{
    EXPECT_EQ(kind, call.Kind);
    EXPECT_EQ(u, call.U);
    EXPECT_EQ(v, call.V);
    EXPECT_EQ(t, call.T);
}

// The sequence number tells one engagement of a hand from the next, and t is the event's own time,
// which may differ from the frame time passed to Update.
PalmEvent Event(PalmEventType type, Handedness hand, int32_t sequence, double t, double u, double v)
{
    PalmEvent e;
    e.Type = type;
    e.Hand = hand;
    e.Sequence = sequence;
    e.Time = t;
    e.Position = TablePoint(u, v);
    return e;
}

PalmEvent Down(Handedness hand, int32_t sequence, double t, double u, double v)
{
    return Event(PalmEventType::Down, hand, sequence, t, u, v);
}
PalmEvent Move(Handedness hand, int32_t sequence, double t, double u, double v)
{
    return Event(PalmEventType::Move, hand, sequence, t, u, v);
}
PalmEvent Up(Handedness hand, int32_t sequence, double t, double u, double v)
{
    return Event(PalmEventType::Up, hand, sequence, t, u, v);
}

constexpr Handedness L = Handedness::Left;
constexpr Handedness R = Handedness::Right;

// Sink must stay declared before Driver: members are initialised in declaration order, and Driver
// is built from Sink.
class PalmPanDriverTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingSink> Sink = std::make_shared<RecordingSink>();
    PalmPanDriver Driver{Sink};

    // The events are taken by value so the driver can be given a pointer to them; that vector is
    // gone once Frame returns. A frame counts as blocked when either frozen or modal is true.
    void Frame(std::vector<PalmEvent> events, double time, bool frozen = false, bool modal = false)
    {
        Driver.Update(&events, frozen, modal, time);
    }
};

TEST(PalmPanDriverConstructionTest, RefusesAMissingSink)
{
    ExpectError<ArgumentNullError>([] { PalmPanDriver driver(nullptr); }, "Value cannot be null.", "sink");
}

TEST_F(PalmPanDriverTest, BeginsAtTheDownPointOnTheFirstMoveAndEndsAtTheLastPositionSent)
{
    // A down alone sends nothing. It engages the palm and leaves an anchor that a later move of
    // the same engagement can begin from.
    Frame({Down(R, 1, 1.00, 0.10, 0.20)}, 1.00);
    EXPECT_TRUE(Sink->Calls.empty());
    EXPECT_TRUE(Driver.IsPalmEngaged(R));
    EXPECT_FALSE(Driver.IsPanning());

    // One move yields two calls: the begin replays the stored down at 0.10 and time 1.00, then the
    // update carries the move's own 0.104 and 1.05.
    Frame({Move(R, 1, 1.05, 0.104, 0.20)}, 1.05);
    ASSERT_EQ(2u, Sink->Calls.size());
    ExpectCall(Sink->Calls[0], 'B', 0.10, 0.20, 1.00);
    ExpectCall(Sink->Calls[1], 'U', 0.104, 0.20, 1.05);
    EXPECT_TRUE(Driver.IsPanning());
    EXPECT_EQ(R, Driver.PanHand());
    EXPECT_EQ(1, Driver.PanCount());

    Frame({Move(R, 1, 1.10, 0.11, 0.21)}, 1.10);
    ExpectCall(Sink->Calls.back(), 'U', 0.11, 0.21, 1.10);
    EXPECT_TRUE(Driver.PanPosition() == TablePoint(0.11, 0.21));

    // The up sits far away at (0.5, 0.5) on purpose. The end must repeat the last position sent,
    // (0.11, 0.21), and take only its time, 1.30, from the up; otherwise the pan would jump on
    // release.
    Frame({Up(R, 1, 1.30, 0.5, 0.5)}, 1.30);
    ASSERT_EQ(4u, Sink->Calls.size());
    ExpectCall(Sink->Calls[3], 'E', 0.11, 0.21, 1.30);
    EXPECT_FALSE(Driver.IsPanning());
    EXPECT_FALSE(Driver.IsPalmEngaged(R));
    EXPECT_EQ(0, Driver.InterruptedPanCount());
}

TEST_F(PalmPanDriverTest, APalmThatNeverMovesDoesNotPan)
{
    Frame({Down(L, 1, 1.0, 0.1, 0.1)}, 1.0);
    Frame({Up(L, 1, 1.5, 0.1, 0.1)}, 1.5);
    EXPECT_TRUE(Sink->Calls.empty());
    EXPECT_EQ(0, Driver.PanCount());
}

TEST_F(PalmPanDriverTest, OnlyOnePanRunsAndTheSecondHandBeginsAtItsOwnMove)
{
    Frame({Down(L, 1, 1.00, 0.10, 0.10)}, 1.00);
    Frame({Move(L, 1, 1.01, 0.11, 0.10)}, 1.01);
    // The right palm comes down while the left pans: it may not pan, nor keep its down point.
    Frame({Down(R, 4, 1.02, 0.50, 0.20), Move(L, 1, 1.02, 0.12, 0.10)}, 1.02);
    // The right hand's move is listed first, yet it neither takes over nor sends anything. The
    // letters are a begin and update from 1.01, then one left-hand update each from 1.02 and 1.03.
    Frame({Move(R, 4, 1.03, 0.51, 0.20), Move(L, 1, 1.03, 0.13, 0.10)}, 1.03);
    EXPECT_EQ("BUUU", Sink->Kinds());
    EXPECT_EQ(L, Driver.PanHand());

    Frame({Up(L, 1, 1.04, 0.13, 0.10)}, 1.04);
    // The down at 0.50 was made while the other hand panned, so it is no anchor. The pan begins at
    // the move's 0.52, and since begin and move coincide there is no update after it.
    Frame({Move(R, 4, 1.05, 0.52, 0.20)}, 1.05);
    ASSERT_EQ("BUUUEB", Sink->Kinds());
    ExpectCall(Sink->Calls[4], 'E', 0.13, 0.10, 1.04);
    ExpectCall(Sink->Calls[5], 'B', 0.52, 0.20, 1.05);
    EXPECT_EQ(R, Driver.PanHand());
    EXPECT_EQ(2, Driver.PanCount());
}

TEST_F(PalmPanDriverTest, AFreezeOrTheModalEndsARunningPanAndLaterMovesBeginAfresh)
{
    // Each pass blocks through one flag only: passing !modal and modal sets frozen in the first
    // pass and modal in the second. Both must behave alike, and the local sink and driver keep the
    // passes independent.
    for (bool modal : {false, true})
    {
        auto sink = std::make_shared<RecordingSink>();
        PalmPanDriver driver(sink);
        std::vector<PalmEvent> events = {Down(R, 1, 1.00, 0.10, 0.20), Move(R, 1, 1.01, 0.11, 0.20)};
        driver.Update(&events, false, false, 1.01);
        // A fingertip goes down (or the targeting modal opens): the next frame ends the pan.
        events = {Move(R, 1, 1.02, 0.12, 0.20)};
        // The move in this frame is dropped: the end reports 0.11, the last position sent, and not
        // 0.12.
        driver.Update(&events, !modal, modal, 1.02);
        ASSERT_EQ("BUE", sink->Kinds()) << modal;
        ExpectCall(sink->Calls[2], 'E', 0.11, 0.20, 1.02);
        EXPECT_EQ(1, driver.InterruptedPanCount());
        // Blocking ends the pan but not the engagement, which is why the palm can pan again later
        // without a new down.
        EXPECT_TRUE(driver.IsPalmEngaged(Handedness::Right));
        events = {Move(R, 1, 1.03, 0.13, 0.20)};
        driver.Update(&events, !modal, modal, 1.03);
        EXPECT_EQ("BUE", sink->Kinds()) << "blocked frames send nothing";

        // Unblocked again: the next move begins a new pan where the palm now is.
        events = {Move(R, 1, 1.04, 0.14, 0.20)};
        driver.Update(&events, false, false, 1.04);
        ASSERT_EQ("BUEB", sink->Kinds());
        ExpectCall(sink->Calls[3], 'B', 0.14, 0.20, 1.04);
        EXPECT_EQ(2, driver.PanCount());
        EXPECT_EQ(1, driver.InterruptedPanCount());
    }
}

TEST_F(PalmPanDriverTest, ADownDuringABlockedFrameGivesNoAnchor)
{
    // The down is seen while frozen, so it leaves no anchor; the next move starts from its own
    // 0.11 with a lone begin.
    Frame({Down(R, 1, 1.00, 0.10, 0.20)}, 1.00, true);
    Frame({Move(R, 1, 1.01, 0.11, 0.20)}, 1.01);
    ASSERT_EQ("B", Sink->Kinds());
    ExpectCall(Sink->Calls[0], 'B', 0.11, 0.20, 1.01);
}

TEST_F(PalmPanDriverTest, AMoveOfAnUnseenEngagementPansFromItsOwnPosition)
{
    // An anchor belongs to its sequence number. The stored down has sequence 1 and the move has 2,
    // so beginning at 0.10 would join two separate engagements.
    Frame({Down(R, 1, 1.00, 0.10, 0.20)}, 1.00);
    Frame({Move(R, 2, 1.01, 0.30, 0.20)}, 1.01); // another engagement than the Down's
    ASSERT_EQ("B", Sink->Kinds());
    ExpectCall(Sink->Calls[0], 'B', 0.30, 0.20, 1.01);
}

TEST_F(PalmPanDriverTest, ANewDownOfThePanningHandEndsItsPan)
{
    Frame({Down(R, 1, 1.00, 0.10, 0.20), Move(R, 1, 1.01, 0.11, 0.20)}, 1.01);
    // The old pan closes at its last sent position before the new down is stored. As no pan is
    // running by then, this down does serve as an anchor, and the next move gives both a begin at
    // 0.40 and an update.
    Frame({Down(R, 2, 1.02, 0.40, 0.40)}, 1.02);
    ASSERT_EQ("BUE", Sink->Kinds());
    ExpectCall(Sink->Calls[2], 'E', 0.11, 0.20, 1.02);
    Frame({Move(R, 2, 1.03, 0.41, 0.40)}, 1.03);
    ASSERT_EQ("BUEBU", Sink->Kinds());
    ExpectCall(Sink->Calls[3], 'B', 0.40, 0.40, 1.02);
}

TEST_F(PalmPanDriverTest, AnEndNeverCarriesATimeBeforeTheLastCallSent)
{
    Frame({Down(R, 1, 1.00, 0.10, 0.20), Move(R, 1, 1.05, 0.11, 0.20)}, 1.05);
    // The up is stamped 1.02, earlier than the update sent at 1.05, so the end is raised to 1.05.
    // It does not take the frame time, 1.06.
    Frame({Up(R, 1, 1.02, 0.11, 0.20)}, 1.06);
    ExpectCall(Sink->Calls.back(), 'E', 0.11, 0.20, 1.05);

    Frame({Down(L, 1, 2.00, 0.10, 0.20), Move(L, 1, 2.05, 0.11, 0.20)}, 2.05);
    // A NaN time cannot be ordered against the last one sent, and the end must still fall back to
    // 2.05.
    Frame({Up(L, 1, NaN, 0.11, 0.20)}, 2.06);
    ExpectCall(Sink->Calls.back(), 'E', 0.11, 0.20, 2.05);
}

TEST_F(PalmPanDriverTest, ResetEndsARunningPanOnceAndForgetsTheHands)
{
    Driver.Reset(0.5);
    EXPECT_TRUE(Sink->Calls.empty());
    // The left palm goes down while the right one pans, so the reset below has two engaged hands
    // to forget, only one of them panning.
    Frame({Down(R, 1, 1.00, 0.10, 0.20), Move(R, 1, 1.05, 0.11, 0.20), Down(L, 3, 1.05, 0.3, 0.3)}, 1.05);
    Driver.Reset(1.20);
    ASSERT_EQ("BUE", Sink->Kinds());
    ExpectCall(Sink->Calls[2], 'E', 0.11, 0.20, 1.20);
    EXPECT_FALSE(Driver.IsPanning());
    EXPECT_FALSE(Driver.IsPalmEngaged(R));
    EXPECT_FALSE(Driver.IsPalmEngaged(L));
    Driver.Reset(1.30);
    EXPECT_EQ("BUE", Sink->Kinds());
    // A pan ended by a reset is not counted as interrupted, unlike one ended by a freeze or the
    // modal.
    EXPECT_EQ(0, Driver.InterruptedPanCount());
}

TEST_F(PalmPanDriverTest, ABlockedFrameWithoutEventsStillEndsThePanAndOtherHandsAreIgnored)
{
    Frame({Down(R, 1, 1.00, 0.10, 0.20), Move(R, 1, 1.01, 0.11, 0.20)}, 1.01);
    // A null event list is accepted, and the blocking flags still take effect without any events.
    Driver.Update(nullptr, true, false, 1.02);
    EXPECT_EQ("BUE", Sink->Kinds());
    EXPECT_EQ(1, Driver.InterruptedPanCount());
    Driver.Update(nullptr, true, false, 1.03);
    EXPECT_EQ(1, Driver.InterruptedPanCount()); // counted once per pan

    // A hand value that is neither left nor right must send nothing and must never read as
    // engaged.
    const Handedness third = static_cast<Handedness>(2);
    Frame({Down(third, 1, 2.0, 0.1, 0.1), Move(third, 1, 2.1, 0.2, 0.1)}, 2.1);
    EXPECT_EQ("BUE", Sink->Kinds());
    EXPECT_FALSE(Driver.IsPalmEngaged(third));
}

// --- The freeze ---------------------------------------------------------------------------------

struct FreezableViewport
{
    bool Frozen() const { return frozen; }
    void SetFrozen(bool value)
    {
        frozen = value;
        ++writes;
    }
    bool frozen = false;
    // Counts each SetFrozen call, even one that leaves the value as it was, so a test can tell an
    // untouched viewport from one rewritten with the same state.
    int writes = 0;
};

TEST(PalmPanDriverFreezeTest, LiftsTheFreezeOnlyOnceNoContactIsDown)
{
    const auto calibration = MakeTableCalibration();
    ContactArbiter arbiter(calibration, TransparentTuning());
    // Aggregate initialisation fills the first data member, so this sets frozen and leaves writes
    // at 0; reordering the members would change its meaning.
    FreezableViewport viewport{true};

    // The return value is the state after the sync: the viewport was frozen, no contact is down,
    // so it is unfrozen and the result is false.
    EXPECT_FALSE(PalmPanDriver::FrozenAfterPalmSync(&arbiter, &viewport));
    EXPECT_FALSE(viewport.frozen);
    EXPECT_FALSE(PalmPanDriver::FrozenAfterPalmSync(&arbiter, &viewport));
    EXPECT_EQ(1, viewport.writes); // an unfrozen viewport is left alone

    TrajectoryBuilder finger(calibration, Handedness::Left);
    // The stroke ends held with no lift, so the arbiter still has a contact down after the last
    // sample.
    finger.Hover(0.03, 0.2).Press().Hold(0.1);
    for (const HandSample& s : finger.Samples())
    {
        arbiter.Feed(s, nullptr);
    }
    ASSERT_TRUE(arbiter.AnyContactDown());
    // Frozen is set directly, not through SetFrozen, and the count is cleared, so a count of 0
    // afterwards proves the helper wrote nothing.
    viewport.frozen = true;
    viewport.writes = 0;
    EXPECT_TRUE(PalmPanDriver::FrozenAfterPalmSync(&arbiter, &viewport));
    EXPECT_TRUE(viewport.frozen);
    EXPECT_EQ(0, viewport.writes);
    // With a contact down the answer is true even without a viewport. The bare nullptr is tried as
    // well, because it carries no viewport type to deduce.
    EXPECT_TRUE(PalmPanDriver::FrozenAfterPalmSync(&arbiter, static_cast<FreezableViewport*>(nullptr)));
    EXPECT_TRUE(PalmPanDriver::FrozenAfterPalmSync(&arbiter, nullptr));

    // Without an arbiter nothing is down; without a viewport there is nothing to unfreeze.
    EXPECT_FALSE(PalmPanDriver::FrozenAfterPalmSync(nullptr, &viewport));
    // The viewport was still frozen from the contact case above, so this shows that a missing
    // arbiter lifts the freeze.
    EXPECT_FALSE(viewport.frozen);
    EXPECT_FALSE(PalmPanDriver::FrozenAfterPalmSync(nullptr, static_cast<FreezableViewport*>(nullptr)));
    EXPECT_FALSE(PalmPanDriver::FrozenAfterPalmSync(nullptr, nullptr));
}

} // namespace
