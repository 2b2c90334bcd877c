#include "Interaction/Calibration/PlacementDwell.h"
#include "Interaction/Calibration/PlacementPinch.h"

#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Rate = 100.0;

// A pointing hand in world metres: the index tip where given, its knuckle `reach` behind it,
// the thumb tip `pinch` to its side.
HandPose Pointing(Handedness hand, double t, const Vec3d& indexTip, double pinch = 0.06,
                  double radius = 0.008, double reach = 0.07)
{
    const Vec3d knuckle = indexTip - Vec3d(0.0, 0.0, reach);
    const Vec3d wrist = knuckle - Vec3d(0.0, 0.0, 0.08);
    return HandPose(hand, true, true, t, wrist, knuckle - Vec3d(0.02, 0.0, 0.03),
                    indexTip + Vec3d(pinch, 0.0, 0.0), knuckle, knuckle + Vec3d(0.06, 0.0, -0.01), indexTip,
                    indexTip + Vec3d(0.02, 0.0, 0.0), indexTip + Vec3d(0.04, 0.0, -0.01),
                    indexTip + Vec3d(0.06, 0.0, -0.02), radius, 0.01, 0.009, 0.008, 0.008, 0.007);
}

HandPose Pinching(double t, double pinch, Handedness hand = Handedness::Right)
{
    return Pointing(hand, t, Vec3d(0.3, 1.0, 0.4), pinch);
}

// --- Pinch --------------------------------------------------------------------------------------

TEST(PlacementPinchTest, RefusesAHandOtherThanLeftOrRight)
{
    ExpectError<ArgumentOutOfRangeError>([] { PlacementPinch pinch(static_cast<Handedness>(2)); },
                                         "Specified argument was out of the range of valid values.", "hand");
    ExpectError<ArgumentOutOfRangeError>([] { PlacementDwell dwell(static_cast<Handedness>(7)); },
                                         "Specified argument was out of the range of valid values.", "hand");
}

struct PinchStep
{
    double Distance;
    PlacementPinchEvent Expected;
};

TEST(PlacementPinchTest, PressesHoldsAndReleasesWithHysteresis)
{
    using E = PlacementPinchEvent;
    const std::vector<PinchStep> steps = {
        {0.020, E::None},     // closed from the start: not armed, no press
        {0.039, E::None},     // the band does not arm
        {0.040, E::None},     // open: armed
        {0.030, E::None},     // the band
        {0.025, E::Pressed},  // exactly the press distance
        {0.030, E::Held},     //
        {0.0399, E::Held},    // just below the release distance
        {0.040, E::Released}, // exactly the release distance, and armed again
        {0.024, E::Pressed},  //
        {0.041, E::Released}, //
        {0.039, E::None},     // back in the band: still armed from the release
        {0.020, E::Pressed},  //
    };
    PlacementPinch pinch(Handedness::Right);
    double t = 1.0;
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        t += 1.0 / Rate;
        EXPECT_EQ(steps[i].Expected, pinch.Feed(Pinching(t, steps[i].Distance))) << "step " << i;
    }
    EXPECT_TRUE(pinch.IsPressed());
    EXPECT_FALSE(pinch.IsArmed());
}

TEST(PlacementPinchTest, AnOpeningOnlyToTheBandBetweenTwoClosesPressesOnce)
{
    PlacementPinch pinch(Handedness::Left);
    int presses = 0;
    double t = 0.0;
    for (double d : {0.05, 0.02, 0.02, 0.039, 0.039, 0.02, 0.02})
    {
        t += 0.01;
        presses += pinch.Feed(Pinching(t, d, Handedness::Left)) == PlacementPinchEvent::Pressed ? 1 : 0;
    }
    EXPECT_EQ(1, presses);
    EXPECT_TRUE(pinch.IsPressed());
}

TEST(PlacementPinchTest, GapsAndBadSamplesCancelAPressedPinch)
{
    using E = PlacementPinchEvent;
    const auto pressed = [](PlacementPinch& pinch, double t)
    {
        pinch.Feed(Pinching(t, 0.05));
        EXPECT_EQ(E::Pressed, pinch.Feed(Pinching(t + 0.01, 0.02)));
        return t + 0.01;
    };

    PlacementPinch pinch(Handedness::Right);
    double t = pressed(pinch, 1.0);
    EXPECT_EQ(E::Held, pinch.Feed(Pinching(t + 0.15, 0.02))); // exactly the largest gap
    t += 0.15;
    EXPECT_EQ(E::Cancelled, pinch.Feed(Pinching(t + 0.1500001, 0.02)));
    EXPECT_FALSE(pinch.IsPressed());
    EXPECT_FALSE(pinch.IsArmed());
    // The gap is measured from the cancelling sample, which also needs an opening first.
    t += 0.1500001;
    EXPECT_EQ(E::None, pinch.Feed(Pinching(t + 0.01, 0.02)));

    PlacementPinch same(Handedness::Right);
    t = pressed(same, 5.0);
    EXPECT_EQ(E::Cancelled, same.Feed(Pinching(t, 0.02))); // the same time again
    EXPECT_EQ(E::None, same.Feed(Pinching(t + 0.01, 0.05)));
    EXPECT_TRUE(same.IsArmed());

    PlacementPinch lost(Handedness::Right);
    t = pressed(lost, 7.0);
    EXPECT_EQ(E::Cancelled, lost.Feed(HandPose::Untracked(Handedness::Right, t + 0.01)));
    EXPECT_EQ(E::None, lost.Feed(HandPose::Untracked(Handedness::Right, t + 0.02)));
    // An unusable pose while open also disarms.
    lost.Feed(Pinching(t + 0.03, 0.05));
    EXPECT_TRUE(lost.IsArmed());
    HandPose noPalm = Pinching(t + 0.04, 0.05);
    noPalm.HasPalmPose = false;
    EXPECT_EQ(E::None, lost.Feed(noPalm));
    EXPECT_FALSE(lost.IsArmed());
}

TEST(PlacementPinchTest, APoseOfTheOtherHandChangesNothing)
{
    PlacementPinch pinch(Handedness::Right);
    pinch.Feed(Pinching(1.0, 0.05));
    pinch.Feed(Pinching(1.01, 0.02));
    ASSERT_TRUE(pinch.IsPressed());
    EXPECT_EQ(PlacementPinchEvent::None, pinch.Feed(Pinching(0.5, 0.05, Handedness::Left)));
    EXPECT_TRUE(pinch.IsPressed());
    EXPECT_EQ(PlacementPinchEvent::Held, pinch.Feed(Pinching(1.02, 0.03)));
    pinch.Reset();
    EXPECT_FALSE(pinch.IsPressed());
    EXPECT_EQ(PlacementPinchEvent::None, pinch.Feed(Pinching(0.1, 0.02))); // any time after a reset
}

// --- Free-space dwell ---------------------------------------------------------------------------

// Feeds a dwell one pose per tick of a 100 Hz clock.
class DwellScript
{
public:
    explicit DwellScript(PlacementDwell& dwell, Handedness hand = Handedness::Right)
        : _dwell(dwell), _hand(hand)
    {
    }

    PlacementDwellEvent Point(const Vec3d& tip, bool blocked = false, double pinch = 0.06)
    {
        return _dwell.FeedPoint(Pointing(_hand, NextTime(), tip, pinch), blocked);
    }
    // The events of holding the tip at the point for the seconds.
    std::vector<PlacementDwellEvent> Hold(const Vec3d& tip, double seconds)
    {
        std::vector<PlacementDwellEvent> events;
        for (int k = static_cast<int>(std::lround(seconds * Rate)); k > 0; --k)
        {
            events.push_back(Point(tip));
        }
        return events;
    }
    double Now() const { return 20.0 + static_cast<double>(_tick) / Rate; }
    double NextTime() { return 20.0 + static_cast<double>(_tick++) / Rate; }
    HandPose PoseNow(const Vec3d& tip) { return Pointing(_hand, NextTime(), tip); }

private:
    PlacementDwell& _dwell;
    Handedness _hand;
    int64_t _tick = 0;
};

int Count(const std::vector<PlacementDwellEvent>& events, PlacementDwellEvent e)
{
    int n = 0;
    for (PlacementDwellEvent x : events)
    {
        n += x == e ? 1 : 0;
    }
    return n;
}

const Vec3d Corner(0.2, 0.76, 0.5);

TEST(PlacementDwellTest, APointIsUsableWhenTheHandPointsWithoutPinching)
{
    const Vec3d tip(0.0, 1.0, 0.0);
    EXPECT_TRUE(PlacementDwell::PointUsable(Pointing(Handedness::Left, 1.0, tip)));
    EXPECT_FALSE(PlacementDwell::PointUsable(Pointing(Handedness::Left, 1.0, tip, 0.025)));
    EXPECT_TRUE(PlacementDwell::PointUsable(Pointing(Handedness::Left, 1.0, tip, 0.026)));
    EXPECT_FALSE(PlacementDwell::PointUsable(Pointing(Handedness::Left, 1.0, tip, 0.06, 0.008, 0.034)));
    EXPECT_TRUE(PlacementDwell::PointUsable(Pointing(Handedness::Left, 1.0, tip, 0.06, 0.008, 0.036)));
    EXPECT_FALSE(PlacementDwell::PointUsable(HandPose::Untracked(Handedness::Left, 1.0)));
    EXPECT_FALSE(PlacementDwell::PointUsable(Pointing(Handedness::Left, NaN, tip)));
}

TEST(PlacementDwellTest, AFreshDwellArmsAfterMovingAwayThenCommitsAfterTheHold)
{
    PlacementDwell dwell(Handedness::Right);
    DwellScript script(dwell);
    // Resting where the hand arrived does nothing: it must first move away 4 cm for 0.12 s.
    EXPECT_EQ(0, Count(script.Hold(Corner, 0.5), PlacementDwellEvent::Started));
    EXPECT_FALSE(dwell.Armed());
    const Vec3d away = Corner + Vec3d(0.05, 0.0, 0.0);
    script.Hold(away, 0.12);
    EXPECT_FALSE(dwell.Armed()); // 0.11 s away so far
    EXPECT_EQ(PlacementDwellEvent::None, script.Point(away));
    EXPECT_TRUE(dwell.Armed());

    const double start = script.Now();
    EXPECT_EQ(PlacementDwellEvent::Started, script.Point(Corner));
    EXPECT_TRUE(dwell.IsHolding());
    std::vector<PlacementDwellEvent> events = script.Hold(Corner, 0.69);
    EXPECT_EQ(69, Count(events, PlacementDwellEvent::Holding));
    EXPECT_NEAR(0.69 / 0.7, dwell.Progress(), 1e-9);
    EXPECT_EQ(PlacementDwellEvent::Committed, script.Point(Corner));
    EXPECT_NEAR(0.7, script.Now() - 0.01 - start, 1e-9);
    EXPECT_EQ(1.0, dwell.Progress());
    EXPECT_FALSE(dwell.Armed());
    EXPECT_FALSE(dwell.IsHolding());
    // The committed point is the tip lowered by its radius.
    EXPECT_NEAR(Corner.X, dwell.Point().X, 1e-12);
    EXPECT_NEAR(Corner.Y - 0.008, dwell.Point().Y, 1e-12);
    EXPECT_NEAR(Corner.Z, dwell.Point().Z, 1e-12);

    // Holding still afterwards reports nothing until the finger has been away for 0.12 s.
    events = script.Hold(Corner, 1.0);
    EXPECT_EQ(100, Count(events, PlacementDwellEvent::None));
    script.Hold(Corner + Vec3d(0.0, 0.0, 0.0395), 0.3); // not quite 4 cm
    EXPECT_FALSE(dwell.Armed());
    script.Hold(Corner + Vec3d(0.0, 0.0, 0.041), 0.13);
    EXPECT_TRUE(dwell.Armed());
    EXPECT_EQ(PlacementDwellEvent::Started, script.Point(Corner));
}

TEST(PlacementDwellTest, ArmingOnEntryLetsTheFirstTouchCount)
{
    PlacementDwell dwell(Handedness::Left);
    DwellScript script(dwell, Handedness::Left);
    EXPECT_FALSE(dwell.ArmPointAfterEntry(Pointing(Handedness::Right, 1.0, Corner)));
    EXPECT_FALSE(dwell.ArmPointAfterEntry(Pointing(Handedness::Left, 1.0, Corner, 0.02))); // pinched
    EXPECT_FALSE(dwell.Armed());
    EXPECT_TRUE(dwell.ArmPointAfterEntry(Pointing(Handedness::Left, 1.0, Corner)));
    EXPECT_TRUE(dwell.Armed());
    EXPECT_EQ(PlacementDwellEvent::Started, script.Point(Corner));
}

TEST(PlacementDwellTest, DriftingOutOfTheRadiusRestartsTheHold)
{
    PlacementDwell dwell(Handedness::Right);
    DwellScript script(dwell);
    ASSERT_TRUE(dwell.ArmPointAfterEntry(script.PoseNow(Corner)));
    EXPECT_EQ(PlacementDwellEvent::Started, script.Point(Corner));
    script.Hold(Corner, 0.3);
    EXPECT_EQ(PlacementDwellEvent::Holding, script.Point(Corner + Vec3d(0.024, 0.0, 0.0)));
    EXPECT_EQ(PlacementDwellEvent::Started, script.Point(Corner + Vec3d(0.026, 0.0, 0.0)));
    EXPECT_EQ(0.0, dwell.Progress());
    EXPECT_NEAR(Corner.X + 0.026, dwell.Point().X, 1e-12);
}

TEST(PlacementDwellTest, TheCommittedPointIsTheMeanOfTheLastSamples)
{
    PlacementDwell dwell(Handedness::Right);
    DwellScript script(dwell);
    ASSERT_TRUE(dwell.ArmPointAfterEntry(script.PoseNow(Corner)));
    // A wobble of +-4 mm along X and 1 mm per sample along Z, within the stability radius.
    std::vector<Vec3d> tips;
    for (int k = 0; k <= 70; ++k)
    {
        tips.push_back(Corner + Vec3d(k % 2 == 0 ? 0.004 : -0.004, 0.0, 0.0002 * k));
    }
    PlacementDwellEvent last = PlacementDwellEvent::None;
    for (const Vec3d& tip : tips)
    {
        last = script.Point(tip);
    }
    ASSERT_EQ(PlacementDwellEvent::Committed, last);
    // The samples of the last 0.15 s: this one and the 15 before it.
    Vec3d mean;
    for (std::size_t k = tips.size() - 16; k < tips.size(); ++k)
    {
        mean = mean + tips[k];
    }
    mean = mean / 16.0 - Vec3d(0.0, 0.008, 0.0);
    EXPECT_NEAR(mean.X, dwell.Point().X, 1e-12);
    EXPECT_NEAR(mean.Y, dwell.Point().Y, 1e-12);
    EXPECT_NEAR(mean.Z, dwell.Point().Z, 1e-12);
}

TEST(PlacementDwellTest, LosingTheHandCancelsAndForgetsTheCapture)
{
    PlacementDwell dwell(Handedness::Right);
    DwellScript script(dwell);
    ASSERT_TRUE(dwell.ArmPointAfterEntry(script.PoseNow(Corner)));
    script.Hold(Corner, 0.8);
    ASSERT_FALSE(dwell.Armed()); // committed

    // Blocked counts as lost: the capture is forgotten, so re-arming measures from the next
    // start point instead.
    EXPECT_EQ(PlacementDwellEvent::None, script.Point(Corner, true));
    script.Hold(Corner + Vec3d(0.045, 0.0, 0.0), 0.3); // far from the capture, but the new start point
    EXPECT_FALSE(dwell.Armed());

    // A running hold is cancelled by an unusable pose, a pinch, a late sample or a gap.
    for (int kind = 0; kind < 4; ++kind)
    {
        PlacementDwell d(Handedness::Right);
        DwellScript s(d);
        ASSERT_TRUE(d.ArmPointAfterEntry(s.PoseNow(Corner)));
        s.Hold(Corner, 0.2);
        ASSERT_TRUE(d.IsHolding());
        PlacementDwellEvent e = PlacementDwellEvent::None;
        switch (kind)
        {
        case 0:
            e = d.FeedPoint(HandPose::Untracked(Handedness::Right, s.NextTime()), false);
            break;
        case 1:
            e = s.Point(Corner, false, 0.02);
            break;
        case 2:
            e = d.FeedPoint(Pointing(Handedness::Right, s.Now() - 0.01, Corner), false); // the same time
            break;
        default:
            e = d.FeedPoint(Pointing(Handedness::Right, s.Now() + 0.16, Corner), false);
            break;
        }
        EXPECT_EQ(PlacementDwellEvent::Cancelled, e) << kind;
        EXPECT_FALSE(d.IsHolding()) << kind;
        EXPECT_FALSE(d.Armed()) << kind;
        EXPECT_EQ(0.0, d.Progress()) << kind;
    }
}

TEST(PlacementDwellTest, APoseOfTheOtherHandChangesNothing)
{
    PlacementDwell dwell(Handedness::Right);
    DwellScript script(dwell);
    ASSERT_TRUE(dwell.ArmPointAfterEntry(script.PoseNow(Corner)));
    script.Hold(Corner, 0.3);
    const double progress = dwell.Progress();
    EXPECT_EQ(PlacementDwellEvent::None, dwell.FeedPoint(HandPose::Untracked(Handedness::Left, 0.0), false));
    EXPECT_EQ(PlacementDwellEvent::None, dwell.Feed(HandPose::Untracked(Handedness::Left, 0.0), 0.75, false));
    EXPECT_EQ(progress, dwell.Progress());
    EXPECT_EQ(PlacementDwellEvent::Holding, script.Point(Corner));
}

// --- Surface dwell ------------------------------------------------------------------------------

TEST(PlacementDwellTest, TheSurfaceDwellHoldsNearTheSurfaceAndRearmsAfterALift)
{
    const double surfaceY = 0.75;
    PlacementDwell dwell(Handedness::Right);
    double t = 30.0;
    // The tip centre sits a radius (8 mm) plus the given height above the surface.
    const auto feed = [&](double x, double height, double pinch = 0.06)
    {
        t += 0.01;
        return dwell.Feed(Pointing(Handedness::Right, t, Vec3d(x, surfaceY + 0.008 + height, 0.4), pinch),
                          surfaceY, false);
    };
    using E = PlacementDwellEvent;
    // A fresh detector arms only after the finger has been lifted for 0.12 s.
    for (int k = 0; k < 20; ++k)
    {
        EXPECT_EQ(E::None, feed(0.3, 0.0));
    }
    EXPECT_FALSE(dwell.Armed());
    for (int k = 0; k < 13; ++k)
    {
        feed(0.3, 0.05);
    }
    EXPECT_TRUE(dwell.Armed());
    EXPECT_EQ(E::None, feed(0.3, 0.03)); // armed, but too high to hold
    EXPECT_EQ(E::Started, feed(0.3, 0.01));
    EXPECT_NEAR(surfaceY, dwell.Point().Y, 1e-12); // the point on the surface
    EXPECT_EQ(E::Holding, feed(0.31, -0.01));
    EXPECT_EQ(E::Started, feed(0.32, 0.0)); // 2 cm from the anchor: beyond the stability radius
    int holding = 0;
    E e = E::None;
    for (int k = 0; k < 70 && e != E::Committed; ++k)
    {
        e = feed(0.32, 0.0);
        holding += e == E::Holding ? 1 : 0;
    }
    EXPECT_EQ(E::Committed, e);
    EXPECT_EQ(69, holding);
    EXPECT_NEAR(0.32, dwell.Point().X, 1e-12);
    // Sliding 8 cm away re-arms; a hold then leaving the band is cancelled.
    for (int k = 0; k < 13; ++k)
    {
        feed(0.40, 0.0);
    }
    EXPECT_TRUE(dwell.Armed());
    EXPECT_EQ(E::Started, feed(0.40, 0.0));
    EXPECT_EQ(E::Cancelled, feed(0.40, 0.025));
    EXPECT_EQ(E::None, feed(0.40, 0.025));
    // A pinch is not a pointing finger: everything is forgotten.
    EXPECT_EQ(E::Started, feed(0.40, 0.0));
    EXPECT_EQ(E::Cancelled, feed(0.40, 0.0, 0.03));
    EXPECT_FALSE(dwell.Armed());
}

} // namespace
