/*
 * Drives one contact detector with scripted finger paths and checks the Down, Move, Up and
 * Cancelled events it makes. A finger has to hover high enough to arm, come down quickly inside
 * the region and stay low for a dwell before the Down; leaving the board for another dwell brings
 * the Up, classed by duration and displacement. Losing tracking or pushing through the table
 * cancels the touch instead. Most scripts use a tuning whose filter passes samples through, so
 * times and distances can be worked out exactly; some run the default filter. Several scripts in a
 * row must keep their times rising.
 */
#include "Interaction/Contact/ContactDetector.h"

#include "Interaction/Contact/TrajectoryBuilder.h"
#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// Times and positions are sums of small steps, so they are compared with this slack; exact
// equality is kept for values that are handed on unchanged.
constexpr double Tol = 1e-9;

class ContactDetectorTest : public ::testing::Test
{
protected:
    std::shared_ptr<SurfaceCalibration> Calibration = MakeTableCalibration();

    // The default tuning is made anew on each call, so detectors in one test do not share it
    // unless the test passes one. Its filter cutoff is 1e12 Hz, which leaves the smoothed height
    // equal to the raw one.
    ContactDetector MakeDetector(std::shared_ptr<ContactTuning> tuning = TransparentTuning(),
                                 Handedness hand = Handedness::Right)
    {
        return ContactDetector(hand, Calibration, std::move(tuning));
    }
    // Samples from the given start time on (the next tick after an earlier script's last).
    TrajectoryBuilder Builder(Handedness hand = Handedness::Right, double start = 10.0)
    {
        return TrajectoryBuilder(Calibration, hand, 100.0, start);
    }
    // Takes over just the time of the earlier script, not its position. A new builder stands at U
    // 0.3, V 0.25, so a script that ended elsewhere has to be followed by At.
    TrajectoryBuilder After(const TrajectoryBuilder& earlier, Handedness hand = Handedness::Right)
    {
        return Builder(hand, earlier.Now());
    }

    // Hovers high enough for long enough to arm, then comes down at once: the next sample is
    // the onset of the low run.
    TrajectoryBuilder ArmedAbove(Handedness hand = Handedness::Right)
    {
        TrajectoryBuilder b = Builder(hand);
        // Press takes no time here, so Now already stands at the first low sample, and tests read
        // the onset from it before they add more.
        b.Hover(0.03, 0.2).Press();
        return b;
    }
};

} // namespace

// --- Classification of whole touches -----------------------------------------------------------

struct TouchCase
{
    const char* Name;
    double ContactS;      // from the first low sample to the first high one
    double DisplacementM; // slid within the touch, along U
    ContactClassification Expected;

    // Found by the test library through the argument type, so a failure names the case instead of
    // dumping its bytes.
    friend void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.Name; }
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class TouchClassification : public ContactDetectorTest, public ::testing::WithParamInterface<TouchCase>
{
};

TEST_P(TouchClassification, DurationFromOnsetToLiftAndCommittedDisplacement)
{
    const TouchCase& c = GetParam();
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    const double onset = b.Now();
    // Slide early in the touch so that every slid point is firm and well before the lift.
    b.Hold(0.04).Drag(c.DisplacementM, 0.0, 0.0).Hold(c.ContactS - 0.04);
    // Now is the time of the sample still to come, which makes this the first high one. Two holds
    // that add up to ContactS lie between it and the onset.
    const double liftStart = b.Now();
    b.Lift().Hold(0.1);

    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    const std::vector<ContactEvent> downs = OfType(events, ContactEventType::Down);
    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    ASSERT_EQ(1u, downs.size());
    ASSERT_EQ(1u, ups.size());
    EXPECT_EQ(c.Expected, ups[0].Classification) << ups[0].ToString();
    // The duration ends at the first high sample, not when the Up is sent, so the leave dwell does
    // not lengthen a tap.
    EXPECT_NEAR(c.ContactS, ups[0].DurationSeconds, Tol);
    EXPECT_NEAR(c.DisplacementM, ups[0].DisplacementM, 1e-9);
    EXPECT_NEAR(onset, ups[0].OnsetTime, Tol);
    // The Up comes when the leave dwell has passed, not at the first high sample.
    EXPECT_NEAR(liftStart + ContactTuning::DefaultLeaveDwellS, ups[0].Time, Tol);
    EXPECT_EQ(ContactState::Unarmed, detector.State());
    EXPECT_EQ(1, detector.ContactSequence());
    EXPECT_EQ(events.back().Type, ContactEventType::Up);
}

// The cases sit on both sides of each limit. At 10 ms a tick, 0.35 s is still a tap and 0.36 s is
// not; 0.59 s is ignored and 0.6 s is a hold. A displacement of 8 mm makes a drag whatever the
// duration, while 7.9 mm in 0.7 s stays a hold.
INSTANTIATE_TEST_SUITE_P(
    ContactDetector, TouchClassification,
    ::testing::Values(TouchCase{"ShortestTap", 0.04, 0.0, ContactClassification::Tap},
                      TouchCase{"Tap", 0.2, 0.003, ContactClassification::Tap},
                      TouchCase{"LongestTap", 0.35, 0.0, ContactClassification::Tap},
                      TouchCase{"JustPastTap", 0.36, 0.0, ContactClassification::Ignored},
                      TouchCase{"BetweenTapAndHold", 0.45, 0.003, ContactClassification::Ignored},
                      TouchCase{"JustShortOfHold", 0.59, 0.0, ContactClassification::Ignored},
                      TouchCase{"ShortestHold", 0.6, 0.0, ContactClassification::Hold},
                      TouchCase{"Hold", 0.7, 0.0079, ContactClassification::Hold},
                      TouchCase{"ShortDrag", 0.2, 0.008, ContactClassification::Drag},
                      TouchCase{"LongDrag", 1.2, 0.05, ContactClassification::Drag}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return std::string(info.param.Name); });

TEST_F(ContactDetectorTest, EventsOfATouchCarryItsNumbersInOrder)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    const double onset = b.Now();
    b.Hold(0.1).Drag(0.004, 0.002, 0.04).Hold(0.05).Lift().Hold(0.1);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());

    // The code below takes the front, the back and what lies between, so a Down, at least one Move
    // and an Up must exist.
    ASSERT_GE(events.size(), 3u);
    const ContactEvent& down = events.front();
    EXPECT_EQ(ContactEventType::Down, down.Type);
    EXPECT_EQ(Handedness::Right, down.Hand);
    EXPECT_EQ(1, down.Sequence);
    // The Down waits out the enter dwell after the first low sample.
    EXPECT_NEAR(onset, down.OnsetTime, Tol);
    // The Down is sent late but carries the true onset; later durations count from the onset and
    // not from this time.
    EXPECT_NEAR(onset + ContactTuning::DefaultEnterDwellS, down.Time, Tol);
    EXPECT_EQ(0.0, down.DurationSeconds);
    EXPECT_EQ(0.0, down.DisplacementM);
    EXPECT_TRUE(down.Position == down.DownPosition);
    EXPECT_NEAR(0.3, down.Position.U, 1e-12);
    EXPECT_NEAR(0.25, down.Position.V, 1e-12);

    double lastDisplacement = 0.0;
    // Written as i + 1 < size so that the last event, the Up, is left out without subtracting from
    // an unsigned size.
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
    {
        const ContactEvent& move = events[i];
        ASSERT_EQ(ContactEventType::Move, move.Type);
        EXPECT_EQ(1, move.Sequence);
        EXPECT_NEAR(move.Time - onset, move.DurationSeconds, Tol);
        // Holds here because the finger slides straight away from its start and does not come
        // back.
        EXPECT_GE(move.DisplacementM, lastDisplacement);
        EXPECT_TRUE(move.DownPosition == down.Position);
        EXPECT_EQ(ContactClassification::None, move.Classification);
        lastDisplacement = move.DisplacementM;
    }
    const ContactEvent& up = events.back();
    EXPECT_EQ(ContactEventType::Up, up.Type);
    // The slide goes 4 mm along U and 2 mm along V, so the displacement is the straight distance
    // of about 4.47 mm and not the 6 mm sum.
    EXPECT_NEAR(std::hypot(0.004, 0.002), up.DisplacementM, 1e-9);
    EXPECT_NEAR(0.304, up.UpPosition().U, 1e-9);
    EXPECT_NEAR(0.252, up.UpPosition().V, 1e-9);
    EXPECT_EQ(ContactCancelReason::None, up.CancelReason);
}

TEST_F(ContactDetectorTest, ASecondTouchNeedsTheFingerToRearmAndIsNumberedOn)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.2).Lift(0.016).Hold(0.2).Press().Hold(0.2); // rose above leave, not to re-arm
    b.Lift(0.03).Hold(0.15).Press().Hold(0.2).Lift().Hold(0.1);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    const std::vector<ContactEvent> downs = OfType(events, ContactEventType::Down);
    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    // Three presses make two touches. The one after the 16 mm lift gives no Down and uses up no
    // number, so the sequence goes from 1 straight to 2.
    ASSERT_EQ(2u, downs.size());
    ASSERT_EQ(2u, ups.size());
    EXPECT_EQ(1, downs[0].Sequence);
    EXPECT_EQ(2, downs[1].Sequence);
    EXPECT_EQ(2, ups[1].Sequence);
    EXPECT_EQ(2, detector.ContactSequence());
}

// --- Provisional lift points --------------------------------------------------------------------

TEST_F(ContactDetectorTest, PointsInTheBandJustBeforeTheLiftDoNotCount)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.2);
    // Rising into the band between enter and leave height while sliding 12 mm: a lifting
    // finger that drifts must not turn a tap into a drag.
    b.Press(0.011).Drag(0.012, 0.0, 0.04).Lift().Hold(0.1);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    EXPECT_EQ(ContactClassification::Tap, ups[0].Classification);
    // The 40 ms slide lies wholly within the 50 ms before the lift, so its 12 mm are dropped and
    // the Up falls back to the last firm point at 0.3. Counted in full they would pass the 8 mm
    // drag limit.
    EXPECT_NEAR(0.0, ups[0].DisplacementM, 1e-9);
    EXPECT_NEAR(0.3, ups[0].Position.U, 1e-9);
    // The band samples still report where the finger is.
    const std::vector<ContactEvent> moves = OfType(events, ContactEventType::Move);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(0.312, moves.back().Position.U, 1e-9);
    EXPECT_NEAR(0.0, moves.back().DisplacementM, 1e-9);
}

TEST_F(ContactDetectorTest, BandPointsOlderThanTheLiftWindowCount)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.2);
    const double bandStart = b.Now();
    b.Press(0.011).Drag(0.024, 0.0, 0.1); // 2.4 mm per sample
    const double liftStart = b.Now();
    b.Lift().Hold(0.1);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    // Points up to the lift start less the window are committed: the sixth band point.
    const int committed = static_cast<int>(std::lround((liftStart - 0.05 - bandStart) * 100.0)) + 1;
    // Ten points 10 ms apart, with the lift 0.1 s after the first. The cut lies 0.05 s after the
    // first, so points 0 to 5 count: six steps of 2.4 mm make 14.4 mm, enough for a drag.
    EXPECT_EQ(6, committed);
    EXPECT_EQ(ContactClassification::Drag, ups[0].Classification);
    EXPECT_NEAR(0.0024 * committed, ups[0].DisplacementM, 1e-9);
    EXPECT_NEAR(0.3 + 0.0024 * committed, ups[0].Position.U, 1e-9);
}

TEST_F(ContactDetectorTest, AFirmPointCommitsTheBandPointsBeforeIt)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    // The finger slides 10 mm in the band but then comes back down firmly at U 0.31. The slide is
    // therefore movement during the touch and not part of the lift, and it passes the 8 mm drag
    // limit.
    b.Hold(0.2).Press(0.011).Drag(0.01, 0.0, 0.02).Press(0.0).Hold(0.05).Lift().Hold(0.1);
    const std::vector<ContactEvent> ups = OfType(FeedAll(detector, b.Samples()), ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    EXPECT_NEAR(0.01, ups[0].DisplacementM, 1e-9);
    EXPECT_EQ(ContactClassification::Drag, ups[0].Classification);
}

TEST_F(ContactDetectorTest, BandPointsKeepTheirOrderWhenTheQueueOutgrowsItsRing)
{
    // At 100 Hz about five band points wait at a time, so the ring's head moves on and wraps;
    // at 400 Hz some twenty wait, more than the ring holds: it grows while wrapped, on the 16th
    // fast point, and the finger lifts a few points later, while the points held then still wait.
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder slow = ArmedAbove();
    slow.Hold(0.2).Press(0.011).Drag(0.012, 0.0, 0.3); // 0.4 mm per sample
    // Goes on from the slow script's next tick, at the height and the place where it ended: 0.3 +
    // 0.012 = 0.312. The finger makes no jump as the rate changes.
    TrajectoryBuilder fast(Calibration, Handedness::Right, 400.0, slow.Now());
    fast.At(0.312, 0.25, 0.011).Drag(0.0021, 0.0, 0.0525); // 21 points of 0.1 mm
    const double liftStart = fast.Now();
    fast.Lift().Hold(0.1);
    std::vector<ContactEvent> events = FeedAll(detector, slow.Samples());
    // Fed to the same detector, so points still waiting from the slow script stay in the queue as
    // the fast ones arrive.
    const std::vector<ContactEvent> later = FeedAll(detector, fast.Samples());
    events.insert(events.end(), later.begin(), later.end());

    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    // Committed up to the lift start less the window: the second fast point.
    const int committed = static_cast<int>(std::lround((liftStart - 0.05 - slow.Now()) * 400.0)) + 1;
    // The lift starts 0.0525 s after the first fast point, so the cut lies 0.0025 s after it,
    // which is one tick at 400 Hz. Points 0 and 1 are inside.
    EXPECT_EQ(2, committed);
    // Gives 0.3122. Neighbouring points differ by 0.1 mm, far more than the tolerance, so a point
    // taken out of order would be noticed.
    const double lastU = 0.312 + 0.0001 * committed;
    EXPECT_NEAR(lastU - 0.3, ups[0].DisplacementM, 1e-9);
    EXPECT_NEAR(lastU, ups[0].Position.U, 1e-9);
}

TEST_F(ContactDetectorTest, ALiftRightAfterABriefUntrackedSpellCountsAsAfterAGap)
{
    struct Case
    {
        double InContactS; // onset to the last tracked in-contact sample
        ContactClassification Expected;
    };
    // The first high sample comes 40 ms after the last tracked one, within the continuity limit,
    // but untracked samples came between: the lift may lie anywhere in that spell.
    for (const Case c : {Case{0.2, ContactClassification::Tap}, Case{0.03, ContactClassification::Ignored}})
    {
        // A new detector for each case, so the gap count of 1 below is not carried over from the
        // one before.
        ContactDetector detector = MakeDetector();
        TrajectoryBuilder b = ArmedAbove();
        // The extra tick puts the last tracked sample exactly InContactS after the onset. Three
        // untracked samples follow, and the first high one comes 40 ms after the last tracked one.
        b.Hold(c.InContactS + 0.01).LoseTracking(0.03).Lift().Hold(0.1);
        const std::vector<ContactEvent> ups = OfType(FeedAll(detector, b.Samples()), ContactEventType::Up);
        ASSERT_EQ(1u, ups.size()) << c.InContactS;
        // Both possible lengths must agree. 0.2 s and 0.24 s are taps alike, but 0.03 s is too
        // short for a tap while 0.07 s would be one, so that touch is ignored.
        EXPECT_EQ(c.Expected, ups[0].Classification) << c.InContactS;
        EXPECT_NEAR(c.InContactS, ups[0].DurationSeconds, Tol) << c.InContactS;
        EXPECT_EQ(1, detector.TrackingGapCount());
    }
}

// --- Touches that must not begin -----------------------------------------------------------------

TEST_F(ContactDetectorTest, AFingerRestingAtStartMustRearmAndComeDownFromAbove)
{
    ContactDetector detector(Handedness::Right, Calibration, nullptr); // the default filter
    TrajectoryBuilder b = Builder();
    // One second on the board from the first sample on: the finger has not been high, so it cannot
    // arm, however long it rests.
    b.Hover(0.0, 1.0);
    const std::vector<ContactEvent> resting = FeedAll(detector, b.Samples());
    EXPECT_TRUE(resting.empty());
    EXPECT_EQ(ContactState::Unarmed, detector.State());

    TrajectoryBuilder again = After(b);
    // The moves take 50 ms and the hover 0.4 s, which gives the smoothed height time to follow the
    // finger up past the re-arm height and down again.
    again.At(0.3, 0.25, 0.0).Lift(0.03, 0.05).Hold(0.4).Press(0.0, 0.05).Hold(0.2).Lift(0.03, 0.05).Hold(0.2);
    const std::vector<ContactEvent> events = FeedAll(detector, again.Samples());
    EXPECT_EQ(1u, OfType(events, ContactEventType::Down).size());
    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    EXPECT_EQ(ContactClassification::Tap, ups[0].Classification);
}

TEST_F(ContactDetectorTest, AFingerThatSinksSlowlyDoesNotTouchUntilItComesDownAgain)
{
    ContactDetector detector(Handedness::Right, Calibration, nullptr);
    TrajectoryBuilder b = Builder();
    b.Hover(0.03, 0.3).Press(0.0, 3.0).Hold(0.5); // 0.6 s from 0.014 to 0.008 m
    std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    EXPECT_TRUE(events.empty());
    // The slow descent costs the finger its touch but not its armed state, which is why the second
    // script need not climb to the re-arm height.
    EXPECT_EQ(ContactState::Armed, detector.State());

    // Rising above the approach height (not to the re-arm height) and coming down touches.
    TrajectoryBuilder c = After(b);
    // 17 mm is well short of the 30 mm hover used elsewhere to arm; the quick descent from there
    // is what was missing.
    c.At(0.3, 0.25, 0.0).Lift(0.017, 0.05).Hold(0.2).Press(0.0, 0.05).Hold(0.3);
    events = FeedAll(detector, c.Samples());
    EXPECT_EQ(1u, OfType(events, ContactEventType::Down).size());
}

TEST_F(ContactDetectorTest, ARawSampleAboveTheLimitHoldsBackTheDwellWithoutRestartingIt)
{
    // A slow filter keeps the smoothed height low through a one-sample raw spike.
    const auto slow = []
    {
        // A fixed low cutoff: with beta at 0 the filter does not speed up when the finger moves
        // fast, so one raw spike hardly shifts the smoothed height.
        auto tuning = ContactTuning::CreateDefault();
        tuning->FilterMinCutoffHz = 0.5;
        tuning->FilterBeta = 0.0;
        return tuning;
    };
    // The lag of the slow filter makes the onset hard to work out by hand, so an undisturbed run
    // measures it first.
    ContactDetector reference = MakeDetector(slow());
    TrajectoryBuilder plain = Builder();
    plain.Hover(0.03, 0.2).Press().Hold(1.0);
    const std::vector<ContactEvent> plainDowns =
        OfType(FeedAll(reference, plain.Samples()), ContactEventType::Down);
    ASSERT_EQ(1u, plainDowns.size());
    const double onset = plainDowns[0].OnsetTime;
    ASSERT_NEAR(onset + 0.03, plainDowns[0].Time, Tol);

    // The same finger, its raw height jumping to 12 mm on the sample that would have touched.
    ContactDetector detector = MakeDetector(slow());
    TrajectoryBuilder spiky = Builder();
    spiky.Hover(0.03, 0.2).Press();
    // The hold covers the samples up to onset + 0.02. The 12 mm spike falls on onset + 0.03, where
    // the Down was due, and the finger is low again at onset + 0.04.
    spiky.Hold(onset + 0.02 - spiky.Now() + 0.01).Press(0.012).Hold(0.01).Press(0.0).Hold(0.5);
    const std::vector<ContactEvent> downs =
        OfType(FeedAll(detector, spiky.Samples()), ContactEventType::Down);
    ASSERT_EQ(1u, downs.size());
    EXPECT_NEAR(onset, downs[0].OnsetTime, Tol);
    // One tick late with the onset unchanged. A dwell started again by the spike would have moved
    // the onset and delayed the Down by a further 0.03 s.
    EXPECT_NEAR(onset + 0.04, downs[0].Time, Tol);
}

TEST_F(ContactDetectorTest, TouchesBeginOnlyInsideTheTouchRegion)
{
    ContactDetector detector = MakeDetector();
    // Leaves out the builder's starting place at U 0.3, V 0.25, so the first press lies outside.
    detector.SetRegion(TableRect(0.0, 0.0, 0.2, 0.2));
    EXPECT_EQ(1, detector.TouchRegion().Count());
    TrajectoryBuilder b = ArmedAbove(); // at (0.3, 0.25)
    // The first press stays down for 0.3 s and still brings no Down. The finger then arms again,
    // moves over the region and presses at (0.1, 0.1).
    b.Hold(0.3).Lift().Hold(0.2).At(0.1, 0.1, 0.03).Hold(0.05).Press().Hold(0.1);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    const std::vector<ContactEvent> downs = OfType(events, ContactEventType::Down);
    ASSERT_EQ(1u, downs.size());
    EXPECT_NEAR(0.1, downs[0].Position.U, 1e-9);
}

TEST_F(ContactDetectorTest, ExplicitCalibrationModeLiftsTheApproachTest)
{
    ContactDetector detector = MakeDetector();
    detector.SetExplicitCalibrationMode(true);
    TrajectoryBuilder b = Builder();
    // 30 mm in 3 s is the slow descent that the approach test refuses; here it has to give a Down.
    b.Hover(0.03, 0.2).Press(0.0, 3.0).Hold(0.1);
    EXPECT_EQ(1u, OfType(FeedAll(detector, b.Samples()), ContactEventType::Down).size());
}

// --- Below the surface ---------------------------------------------------------------------------

TEST_F(ContactDetectorTest, PressingThroughTheTableInsideTheRegionIsAPenetration)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    // The small slide gives the cancel a displacement and a position that differ from those of the
    // Down.
    b.Hold(0.1).Drag(0.002, 0.0, 0.02);
    const double through = b.Now();
    b.Penetrate(0.01).Hold(0.1).Press(0.0).Hold(0.1);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());

    ASSERT_FALSE(events.empty());
    const ContactEvent& cancel = events.back();
    EXPECT_EQ(ContactEventType::Cancelled, cancel.Type);
    EXPECT_EQ(ContactCancelReason::Penetration, cancel.CancelReason);
    // The cancel comes at the first deep sample; unlike the Down and the Up, it waits for no
    // dwell.
    EXPECT_NEAR(through, cancel.Time, Tol);
    EXPECT_NEAR(0.302, cancel.Position.U, 1e-9);
    EXPECT_NEAR(0.002, cancel.DisplacementM, 1e-9);
    EXPECT_NEAR(cancel.Time - cancel.OnsetTime, cancel.DurationSeconds, Tol);
    EXPECT_EQ(ContactClassification::None, cancel.Classification);
    // Counts the episode and not its samples, since the finger stayed deep for 0.1 s.
    EXPECT_EQ(1, detector.PenetrationCount());
    // The flag outlasts the episode: the finger is back at the surface by now and it is still set.
    EXPECT_TRUE(detector.CalibrationErrorFlagged());
    EXPECT_EQ(ContactState::Unarmed, detector.State());
    EXPECT_FALSE(detector.BelowSurface()); // the episode ended on coming back up

    // A second episode counts again; clearing the flag needs the call.
    TrajectoryBuilder again = After(b);
    // No contact is open this time, so the count shows that going through the table is noticed
    // without a touch as well.
    again.At(0.302, 0.25, -0.01).Hold(0.05);
    FeedAll(detector, again.Samples());
    EXPECT_EQ(2, detector.PenetrationCount());
    EXPECT_TRUE(detector.BelowSurface());
    detector.ClearCalibrationError();
    EXPECT_FALSE(detector.CalibrationErrorFlagged());
}

TEST_F(ContactDetectorTest, GoingBelowOutsideTheRegionLeavesTheSurfaceWithoutFlagging)
{
    ContactDetector detector = MakeDetector();
    detector.SetRegion(TableRect(0.2, 0.2, 0.4, 0.4));
    TrajectoryBuilder b = ArmedAbove();
    // The slide ends at U 0.5, past the region's edge at 0.4, before the finger goes 10 mm down.
    b.Hold(0.1).Drag(0.2, 0.0, 0.2).Penetrate(0.01).Hold(0.05);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    ASSERT_FALSE(events.empty());
    // The same depth inside the region counts as a penetration and raises the calibration flag;
    // beyond its edge it merely ends the touch.
    EXPECT_EQ(ContactCancelReason::LeftSurface, events.back().CancelReason);
    EXPECT_EQ(1u, OfType(events, ContactEventType::Cancelled).size());
    EXPECT_EQ(0, detector.PenetrationCount());
    EXPECT_FALSE(detector.CalibrationErrorFlagged());
}

TEST_F(ContactDetectorTest, ShallowDepthBelowTheLevelIsStillContact)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    // 6 mm below the contact level is within the allowed depth, while the 10 mm of the tests above
    // are not.
    b.Hold(0.1).Penetrate(0.006).Hold(0.1).Lift().Hold(0.1);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    EXPECT_EQ(0u, OfType(events, ContactEventType::Cancelled).size());
    EXPECT_EQ(1u, OfType(events, ContactEventType::Up).size());
    EXPECT_EQ(0, detector.PenetrationCount());
}

// --- Tracking loss and gaps -----------------------------------------------------------------------

struct LossCase
{
    const char* Name;
    bool Untracked;  // untracked samples, else no samples at all
    double Seconds;  // length of the loss; the tracked finger returns on the next tick
    double CancelAt; // seconds after the last tracked sample, or NaN for no cancel

    friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.Name; }
};

class TrackingLoss : public ContactDetectorTest, public ::testing::WithParamInterface<LossCase>
{
};

TEST_P(TrackingLoss, AnOpenContactIsCancelledAtTheFirstSampleOverTheLimit)
{
    const LossCase& c = GetParam();
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.1);
    // The limit runs from the last tracked sample, not from the first untracked one, so CancelAt
    // is measured from here.
    const double lastTracked = b.LastTime();
    if (c.Untracked)
    {
        // Puts in samples marked untracked, so the detector keeps hearing the time. The Gap in the
        // other branch sends nothing until the finger is back.
        b.LoseTracking(c.Seconds);
        b.Hold(0.05);
    }
    else
    {
        b.Gap(c.Seconds).Hold(0.05);
    }
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    const std::vector<ContactEvent> cancels = OfType(events, ContactEventType::Cancelled);
    // NaN stands for no cancel and equals nothing, itself included, so it has to be tested with
    // isnan.
    if (std::isnan(c.CancelAt))
    {
        EXPECT_TRUE(cancels.empty());
        EXPECT_EQ(ContactState::Contact, detector.State());
        EXPECT_EQ(0, detector.TrackingLossCount());
        // The touch simply goes on once the finger is back, under the same contact and without a
        // second Down.
        EXPECT_EQ(ContactEventType::Move, events.back().Type);
        return;
    }
    ASSERT_EQ(1u, cancels.size());
    EXPECT_EQ(ContactCancelReason::TrackingLost, cancels[0].CancelReason);
    EXPECT_NEAR(lastTracked + c.CancelAt, cancels[0].Time, Tol);
    EXPECT_EQ(cancels[0].Time, events.back().Time); // nothing after it
    EXPECT_EQ(ContactState::Unarmed, detector.State());
    EXPECT_EQ(1, detector.TrackingLossCount());
    // A spell of untracked samples counts as one gap however many it holds; a pause without
    // samples is not counted.
    EXPECT_EQ(c.Untracked ? 1 : 0, detector.TrackingGapCount());
}

// 0.11 s since the last tracked sample is still allowed and 0.12 s is not. Untracked samples
// reveal the loss at 0.12 s, and so does a finger that returns on that very tick. With no samples
// at all nothing can be noticed before the next one, so the 0.2 s pause is cancelled at 0.2 s.
INSTANTIATE_TEST_SUITE_P(ContactDetector, TrackingLoss,
                         ::testing::Values(LossCase{"UntrackedUpToTheLimit", true, 0.10, NaN},
                                           LossCase{"UntrackedPastTheLimit", true, 0.20, 0.12},
                                           LossCase{"UntrackedThenTrackedOverdue", true, 0.11, 0.12},
                                           LossCase{"NoSamplesUpToTheLimit", false, 0.11, NaN},
                                           LossCase{"NoSamplesPastTheLimit", false, 0.2, 0.2}),
                         [](const ::testing::TestParamInfo<LossCase>& info)
                         { return std::string(info.param.Name); });

struct GapLiftCase
{
    const char* Name;
    double InContactS; // onset to the last in-contact sample
    double DisplacementM;
    ContactClassification Expected;

    friend void PrintTo(const GapLiftCase& c, std::ostream* os) { *os << c.Name; }
};

class LiftAfterGap : public ContactDetectorTest, public ::testing::WithParamInterface<GapLiftCase>
{
};

TEST_P(LiftAfterGap, IsClassifiedFromBothDurations)
{
    const GapLiftCase& c = GetParam();
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    // The two holds add up to InContactS + 0.01, which puts the last low sample exactly InContactS
    // after the onset. The drag between them takes no time.
    b.Hold(0.04).Drag(c.DisplacementM, 0.0, 0.0).Hold(c.InContactS - 0.03);
    // The next sample comes 0.06 s after the last low one and is already high, so the lift lies
    // somewhere in between. The pause is short enough not to cancel the touch.
    b.Gap(0.06).Lift().Hold(0.1);
    const std::vector<ContactEvent> ups = OfType(FeedAll(detector, b.Samples()), ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    EXPECT_EQ(c.Expected, ups[0].Classification);
    // The duration up to the last in-contact sample is reported.
    EXPECT_NEAR(c.InContactS, ups[0].DurationSeconds, Tol);
}

// The true length lies between InContactS and 0.06 s more, and both ends must fall in the same
// class. 0.3 s is a tap but 0.36 s is not, and 0.55 s is no hold but 0.61 s is, so those are
// ignored. A drag depends on distance alone and is not affected.
INSTANTIATE_TEST_SUITE_P(
    ContactDetector, LiftAfterGap,
    ::testing::Values(GapLiftCase{"TapBothWays", 0.2, 0.0, ContactClassification::Tap},
                      GapLiftCase{"TapOnlyBeforeTheGap", 0.3, 0.0, ContactClassification::Ignored},
                      GapLiftCase{"TapOnlyAfterTheGap", 0.03, 0.0, ContactClassification::Ignored},
                      GapLiftCase{"HoldBothWays", 0.7, 0.0, ContactClassification::Hold},
                      GapLiftCase{"HoldOnlyAfterTheGap", 0.55, 0.0, ContactClassification::Ignored},
                      GapLiftCase{"Drag", 0.2, 0.01, ContactClassification::Drag}),
    [](const ::testing::TestParamInfo<GapLiftCase>& info) { return std::string(info.param.Name); });

// --- Bad samples --------------------------------------------------------------------------------

TEST_F(ContactDetectorTest, RejectedSamplesChangeOnlyTheirCounter)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.1);
    FeedAll(detector, b.Samples());
    // Taken during an open contact, so a bad sample that got through would have a state, a time
    // and a height to disturb.
    const ContactDiagnostics before = detector.GetDiagnostics();
    const HandSample& last = b.Samples().back();

    std::vector<ContactEvent> events;
    // In order: the wrong hand, a repeated time with the tip 50 mm higher, a time in the past,
    // NaN, infinity, and a step of 1e-10 s, which is too small to count as later.
    const std::vector<HandSample> bad = {
        HandSample(true, last.TimeSeconds + 0.01, last.TipPosition, 0.009, Handedness::Left),
        HandSample(true, last.TimeSeconds, last.TipPosition + Vec3d(0.0, 0.05, 0.0), 0.009,
                   Handedness::Right),
        HandSample(true, last.TimeSeconds - 0.5, last.TipPosition, 0.009, Handedness::Right),
        HandSample(true, NaN, last.TipPosition, 0.009, Handedness::Right),
        HandSample(true, Inf, last.TipPosition, 0.009, Handedness::Right),
        HandSample(true, last.TimeSeconds + 1e-10, last.TipPosition, 0.009, Handedness::Right),
    };
    for (const HandSample& sample : bad)
    {
        detector.Feed(sample, &events);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(static_cast<int>(bad.size()), detector.RejectedSampleCount());
    const ContactDiagnostics after = detector.GetDiagnostics();
    EXPECT_EQ(before.State, after.State);
    EXPECT_EQ(before.Time, after.Time);
    // Exact equality on purpose: a single step of the filter or a new height would show.
    EXPECT_EQ(before.FilteredHeightM, after.FilteredHeightM);
    // A rejected sample is ignored outright, so it must not pass for lost tracking either.
    EXPECT_EQ(0, detector.TrackingGapCount());
}

TEST_F(ContactDetectorTest, ANonFiniteTipIsAGapNotAnError)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.1);
    std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    const double t = b.Now();
    // The time is good and the tip is not, so the sample is accepted but treated as untracked. The
    // contact stays open, as a single such sample is well within the loss limit.
    detector.Feed(HandSample(true, t, Vec3d(NaN, 0.75, 0.2), 0.009, Handedness::Right), &events);
    EXPECT_FALSE(detector.Tracked());
    EXPECT_EQ(1, detector.TrackingGapCount());
    EXPECT_EQ(ContactState::Contact, detector.State());
    EXPECT_EQ(0, detector.RejectedSampleCount());
    // The clock moves on with the sample, so the next one has to be later than this.
    EXPECT_EQ(t, detector.LastSampleTime());
}

// --- Without an event list, and the controls ----------------------------------------------------

TEST_F(ContactDetectorTest, WithoutAnEventListATouchStillRunsItsCourse)
{
    // The same states and numbers must come about when nobody collects the events, so the checks
    // read the detector itself.
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = Builder();
    b.Hover(0.03, 0.2);
    for (const HandSample& s : b.Samples())
    {
        detector.Feed(s, nullptr);
    }
    EXPECT_TRUE(detector.IsArmed());
    TrajectoryBuilder c = After(b);
    c.Press().Hold(0.1);
    for (const HandSample& s : c.Samples())
    {
        detector.Feed(s, nullptr);
    }
    EXPECT_TRUE(detector.InContact());
    // The sequence number advances with the touch, not with the delivery of its Down.
    EXPECT_EQ(1, detector.ContactSequence());
    TrajectoryBuilder d = After(c);
    d.Lift().Hold(0.1);
    for (const HandSample& s : d.Samples())
    {
        detector.Feed(s, nullptr);
    }
    EXPECT_EQ(ContactState::Unarmed, detector.State());
    EXPECT_EQ(1, detector.ContactSequence());
}

TEST_F(ContactDetectorTest, RequireRearmCancelsAnOpenContactAtTheLastSampleTime)
{
    ContactDetector detector = MakeDetector();
    std::vector<ContactEvent> events;
    detector.RequireRearm(&events); // nothing open
    EXPECT_TRUE(events.empty());

    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.1);
    events = FeedAll(detector, b.Samples());
    // FeedAll returned the events of the touch; emptying the list leaves just those of the call
    // below.
    events.clear();
    detector.RequireRearm(&events);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(ContactEventType::Cancelled, events[0].Type);
    EXPECT_EQ(ContactCancelReason::Interrupted, events[0].CancelReason);
    // The call brings no time of its own, so the cancel takes over the last sample's time
    // unchanged and exact equality holds.
    EXPECT_EQ(b.LastTime(), events[0].Time);
    EXPECT_EQ(ContactState::Unarmed, detector.State());

    // The finger still on the table must rise to the re-arm height again.
    TrajectoryBuilder c = After(b);
    c.Hover(0.0, 0.3);
    events = FeedAll(detector, c.Samples());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(ContactState::Unarmed, detector.State());
}

TEST_F(ContactDetectorTest, AbortAndResetEndATouchSilently)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.1);
    FeedAll(detector, b.Samples());
    // Takes no event list: the open touch ends without a Cancelled, so a caller that has passed on
    // its Down has to deal with that itself.
    detector.Abort();
    EXPECT_EQ(ContactState::Unarmed, detector.State());
    // Abort ends the touch but keeps what is known of the finger; Reset below forgets that too.
    EXPECT_TRUE(detector.Tracked());

    detector.Reset();
    EXPECT_FALSE(detector.Tracked());
    EXPECT_TRUE(std::isnan(detector.LastSampleTime()));
    EXPECT_TRUE(std::isnan(detector.FilteredHeightM()));
    EXPECT_TRUE(std::isnan(detector.RawHeightM()));
    // The count survives Reset, so a later touch does not reuse the number of an earlier one.
    EXPECT_EQ(1, detector.ContactSequence());
    // The last sample is forgotten: an earlier time is accepted again.
    detector.Feed(b.Samples().front(), nullptr);
    EXPECT_EQ(0, detector.RejectedSampleCount());
    EXPECT_EQ(b.Samples().front().TimeSeconds, detector.LastSampleTime());
}

TEST_F(ContactDetectorTest, SetCalibrationCancelsAndAdoptsTheNewTable)
{
    ContactDetector detector = MakeDetector();
    TrajectoryBuilder b = ArmedAbove();
    b.Hold(0.1);
    FeedAll(detector, b.Samples());
    std::vector<ContactEvent> events;
    // Contact levels of 0.02 against the 0.008 of the fixture, so the new calibration can be
    // recognised in the heights.
    auto raised = MakeTableCalibration(0.02, 0.02);
    detector.SetCalibration(raised, &events);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(ContactCancelReason::Interrupted, events[0].CancelReason);
    EXPECT_EQ(raised, detector.Calibration());

    // The tip is 50 mm above a table at 0.75. Taking off the level of 0.02 leaves a height of
    // 0.03, while the raw table coordinate still gives the full 0.05.
    detector.Feed(HandSample(true, b.Now(), Vec3d(0.3, 0.75 + 0.05, 0.25), NaN, Handedness::Right), nullptr);
    EXPECT_NEAR(0.02, detector.ContactLevelM(), 1e-12);
    EXPECT_NEAR(0.03, detector.FilteredHeightM(), 1e-9); // the filter started afresh
    EXPECT_NEAR(0.05, detector.RawTable().N, 1e-9);

    ExpectError<ArgumentNullError>([&] { detector.SetCalibration(nullptr, nullptr); },
                                   "Value cannot be null.", "calibration");
}

TEST_F(ContactDetectorTest, DiagnosticsMirrorTheDetector)
{
    ContactDetector detector = MakeDetector(TransparentTuning(), Handedness::Left);
    const ContactDiagnostics fresh = detector.GetDiagnostics();
    // Before the first sample the time and the height are NaN, so a reader has to test for that
    // and must not take them for zero.
    EXPECT_TRUE(std::isnan(fresh.Time));
    EXPECT_TRUE(std::isnan(fresh.FilteredHeightM));
    EXPECT_EQ(ContactState::Unarmed, fresh.State);

    TrajectoryBuilder b = ArmedAbove(Handedness::Left);
    b.Hold(0.1);
    FeedAll(detector, b.Samples());
    const ContactDiagnostics d = detector.GetDiagnostics();
    EXPECT_EQ(Handedness::Left, d.Hand);
    EXPECT_EQ(ContactState::Contact, d.State);
    EXPECT_TRUE(d.Tracked);
    EXPECT_EQ(b.LastTime(), d.Time);
    EXPECT_NEAR(0.008, d.ContactLevelM, 1e-12);
    EXPECT_NEAR(0.0, d.FilteredHeightM, 1e-9);
    EXPECT_NEAR(0.3, d.FilteredTable.U, 1e-9);
    // The raw coordinate measures from the table and the filtered height from the contact level,
    // so a finger in touch shows 0.008 here and 0 there.
    EXPECT_NEAR(0.008, d.RawTable.N, 1e-9);
    EXPECT_TRUE(d.InRegion);
    // The cutoff of the transparent tuning, high enough to let samples through unchanged.
    EXPECT_EQ(1e12, d.FilterCutoffHz);
    EXPECT_EQ(1, d.ContactSequence);
    EXPECT_FALSE(d.CalibrationErrorFlagged);
}

// --- Realistic fingers through the default filter -----------------------------------------------

struct NoisyCase
{
    const char* Name;
    double HoldS;
    double SlideM;
    ContactClassification Expected;

    friend void PrintTo(const NoisyCase& c, std::ostream* os) { *os << c.Name; }
};

class NoisyTouch : public ContactDetectorTest, public ::testing::WithParamInterface<NoisyCase>
{
};

TEST_P(NoisyTouch, ClassifiesThroughTheDefaultFilter)
{
    const NoisyCase& c = GetParam();
    ContactDetector detector(Handedness::Right, Calibration, nullptr);
    // 72 samples a second, so the dwells do not fall on whole ticks as they do at 100; the checks
    // therefore ask for classes and not for exact times.
    TrajectoryBuilder b(Calibration, Handedness::Right, 72.0);
    // The finger trembles by 0.8 mm while hovering and just after landing, and it needs 60 ms to
    // come down.
    b.Hover(0.04, 0.0).Jitter(0.0008, 0.4).Press(0.0, 0.06).Jitter(0.0008, 0.05);
    if (c.SlideM > 0.0)
    {
        b.Drag(c.SlideM, 0.0, c.HoldS);
    }
    else
    {
        b.Jitter(0.0008, c.HoldS);
    }
    b.Lift(0.04, 0.06).Jitter(0.0008, 0.3);
    const std::vector<ContactEvent> events = FeedAll(detector, b.Samples());
    // Neither the jitter nor the filter's lag may split the touch in two or lose it.
    ASSERT_EQ(1u, OfType(events, ContactEventType::Down).size());
    const std::vector<ContactEvent> ups = OfType(events, ContactEventType::Up);
    ASSERT_EQ(1u, ups.size());
    EXPECT_EQ(c.Expected, ups[0].Classification) << ups[0].ToString();
}

// The contacts last roughly 0.17 s, 0.95 s and 0.45 s with the jitter after landing, and the drag
// slides 50 mm. These lie well away from the limits, leaving room for the filter's delay.
INSTANTIATE_TEST_SUITE_P(ContactDetector, NoisyTouch,
                         ::testing::Values(NoisyCase{"Tap", 0.12, 0.0, ContactClassification::Tap},
                                           NoisyCase{"Hold", 0.9, 0.0, ContactClassification::Hold},
                                           NoisyCase{"Drag", 0.4, 0.05, ContactClassification::Drag}),
                         [](const ::testing::TestParamInfo<NoisyCase>& info)
                         { return std::string(info.param.Name); });

// --- Construction -------------------------------------------------------------------------------

TEST_F(ContactDetectorTest, ConstructionRefusesMissingCalibrationAndBadTuning)
{
    ExpectError<ArgumentNullError>([] { ContactDetector(Handedness::Left, nullptr, nullptr); },
                                   "Value cannot be null.", "calibration");
    auto bad = ContactTuning::CreateDefault();
    bad->LeaveHeightM = 0.03; // above the re-arm height
    ExpectError<ArgumentError>([&] { ContactDetector(Handedness::Left, Calibration, bad); },
                               "invalid contact tuning: leave height must not exceed re-arm height",
                               "tuning");
    // The calibration is checked before the tuning.
    ExpectError<ArgumentNullError>([&] { ContactDetector(Handedness::Left, nullptr, bad); },
                                   "Value cannot be null.", "calibration");
    // A hand outside the enumeration is refused at construction, whereas a sample of the wrong
    // hand is merely rejected and counted.
    ExpectError<ArgumentOutOfRangeError>(
        [&] { ContactDetector(static_cast<Handedness>(2), Calibration, nullptr); },
        "Specified argument was out of the range of valid values.", "hand");

    ContactDetector defaults(Handedness::Left, Calibration, nullptr);
    // A missing tuning is replaced by the default one, so Tuning is not null even here.
    ASSERT_NE(nullptr, defaults.Tuning());
    EXPECT_EQ(ContactTuning::DefaultEnterHeightM, defaults.Tuning()->EnterHeightM);
    // A detector made on its own accepts touches at any place until SetRegion narrows it.
    EXPECT_TRUE(defaults.TouchRegion().Equals(TableRegion::Unbounded));
    // Zero until a sample has gone through the filter.
    EXPECT_EQ(0.0, defaults.FilterCutoffHz());
}
