/*
 * Drives the view ladder by hand-fed times and checks its position lambda, its cooldown and its
 * one-shot reports. Lambda runs from 0 (Screen) over 1 (Holo) to 2 (Dive), taking 0.9 s for the
 * lower segment and 1.4 s for the upper. A request sets the target, ticks move lambda toward it,
 * and the Consume methods hand out events such as start, crossing and arrival. A new request must
 * wait 0.3 s after the last acceptance or arrival, whichever is later. No real clock is involved,
 * so the times in each test fully determine the result.
 */
#include "View/ViewLadder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Duskvane::View;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Makes targets that name no view, such as 3 or 200, to test how stray bytes are read.
ViewTarget Byte(int value)
{
    return static_cast<ViewTarget>(value);
}

} // namespace

TEST(ViewTarget, LambdaAndSanitizeReadOtherBytesAsScreen)
{
    EXPECT_EQ(0.0, LambdaOf(ViewTarget::Screen));
    EXPECT_EQ(1.0, LambdaOf(ViewTarget::Holo));
    EXPECT_EQ(2.0, LambdaOf(ViewTarget::Dive));
    EXPECT_EQ(0.0, LambdaOf(Byte(3)));
    EXPECT_EQ(ViewTarget::Screen, Sanitize(Byte(200)));
    EXPECT_EQ(ViewTarget::Dive, Sanitize(ViewTarget::Dive));
}

TEST(ViewLadder, StartsAtRestOnItsViewWithAnOutOfRangeByteAsScreen)
{
    const ViewLadder dive(ViewTarget::Dive);
    EXPECT_EQ(2.0, dive.Lambda());
    EXPECT_FALSE(dive.IsMoving());
    EXPECT_EQ(1.0, dive.Rise());
    EXPECT_EQ(1.0, dive.Dive());
    // NaN marks a ladder that has not been given a time yet.
    EXPECT_TRUE(std::isnan(dive.LastTimeSeconds()));

    const ViewLadder odd(Byte(3));
    EXPECT_EQ(ViewTarget::Screen, odd.Target());
    EXPECT_EQ(0.0, odd.Lambda());
}

TEST(ViewLadder, RefusesBadRequestsAndCountsThem)
{
    ViewLadder ladder(ViewTarget::Screen);
    // Each of the four refusals raises the rejected count and leaves the target and the started
    // flag alone. A stray byte is refused here, although the constructor reads it as Screen.
    EXPECT_FALSE(ladder.Request(ViewTarget::Screen, 1.0)); // same target
    EXPECT_FALSE(ladder.Request(Byte(3), 1.0));
    EXPECT_FALSE(ladder.Request(ViewTarget::Holo, NaN));
    EXPECT_FALSE(ladder.Request(ViewTarget::Holo, Inf));
    EXPECT_EQ(4, ladder.RejectedRequestCount());
    EXPECT_EQ(0, ladder.AcceptedRequestCount());
    EXPECT_FALSE(ladder.ConsumeStarted());
    EXPECT_EQ(ViewTarget::Screen, ladder.Target());
}

TEST(ViewLadder, CooldownRunsFromAcceptanceAndFromTheLaterArrival)
{
    ViewLadder ladder(ViewTarget::Screen);
    ASSERT_TRUE(ladder.Request(ViewTarget::Holo, 10.0));
    EXPECT_TRUE(ladder.ConsumeStarted());
    EXPECT_TRUE(ladder.ConsumeLeftScreen());
    EXPECT_FALSE(ladder.ConsumeLeftScreen()); // one-shot
    // Only 0.2 s have passed since the acceptance at 10.0. The limit itself is enough, so 10.3 is
    // accepted on the next line.
    EXPECT_FALSE(ladder.Request(ViewTarget::Dive, 10.2));
    EXPECT_TRUE(ladder.Request(ViewTarget::Dive, 10.3));
    // No tick ran since the first request, so the request itself brings lambda up to its own time
    // before it changes the target.
    EXPECT_NEAR(0.3 / 0.9, ladder.Lambda(), 1e-12);
    EXPECT_FALSE(ladder.ConsumeLeftScreen()); // lambda was no longer 0

    // Arrival at 2: 0.3 s of the lower segment are left, then 1.4 s above HOLO.
    ladder.Tick(20.0);
    EXPECT_EQ(2.0, ladder.Lambda());
    EXPECT_TRUE(ladder.ConsumeCompleted());
    EXPECT_TRUE(ladder.ConsumeCrossedHolo());
    // The arrival is dated when lambda reached 2, well before the tick at 20, so its cooldown is
    // already over.
    EXPECT_TRUE(ladder.Request(ViewTarget::Holo, 20.0));

    // An arrival later than the acceptance pushes the cooldown on.
    ViewLadder probe(ViewTarget::Screen);
    ASSERT_TRUE(probe.Request(ViewTarget::Holo, 0.0));
    probe.Tick(0.9);
    EXPECT_EQ(1.0, probe.Lambda());
    EXPECT_TRUE(probe.ConsumeCompleted());
    // The arrival at 0.9 restarts the wait, which now ends at 1.2. Counted from the acceptance at
    // 0 it would have ended at 0.3.
    EXPECT_FALSE(probe.Request(ViewTarget::Screen, 0.9 + 0.29));
    EXPECT_TRUE(probe.Request(ViewTarget::Screen, 0.9 + 0.3));
}

TEST(ViewLadder, ScreenToDiveTakesBothSegmentsAtTheirSpeeds)
{
    ViewLadder ladder(ViewTarget::Screen);
    ASSERT_TRUE(ladder.Request(ViewTarget::Dive, 0.0));
    ladder.Tick(0.45);
    EXPECT_NEAR(0.5, ladder.Lambda(), 1e-12);
    ladder.Tick(0.9);
    EXPECT_EQ(1.0, ladder.Lambda());
    EXPECT_FALSE(ladder.ConsumeCrossedHolo()); // standing on 1 is not above it
    EXPECT_FALSE(ladder.ConsumeCompleted());
    ladder.Tick(1.6);
    // The 0.7 s after passing Holo are half of the upper segment's 1.4 s.
    EXPECT_NEAR(1.5, ladder.Lambda(), 1e-12);
    EXPECT_TRUE(ladder.ConsumeCrossedHolo());
    ladder.Tick(2.3);
    EXPECT_EQ(2.0, ladder.Lambda());
    EXPECT_TRUE(ladder.ConsumeCompleted());
    EXPECT_EQ(1, ladder.CompletedCount());
    // The cooldown start is the arrival at 2.3.
    EXPECT_FALSE(ladder.Request(ViewTarget::Holo, 2.59));
    EXPECT_TRUE(ladder.Request(ViewTarget::Holo, 2.6));
}

TEST(ViewLadder, OneLongTickArrivesOnceAndDatesTheArrivalInsideTheInterval)
{
    ViewLadder ladder(ViewTarget::Screen);
    ASSERT_TRUE(ladder.Request(ViewTarget::Dive, 0.0));
    // The tick must split its interval at Holo, because the two speeds differ: 0.9 s, then 1.4 s,
    // and the rest is spent at Dive.
    ladder.Tick(5.0);
    EXPECT_EQ(2.0, ladder.Lambda());
    EXPECT_EQ(1, ladder.CompletedCount());
    EXPECT_TRUE(ladder.ConsumeCrossedHolo());
    EXPECT_TRUE(ladder.ConsumeCompleted());
    ladder.Tick(6.0); // at rest: no second report
    EXPECT_FALSE(ladder.ConsumeCompleted());
    // Arrival at 2.3 + 0.3 cooldown is long past by 5: a request is accepted at once.
    EXPECT_TRUE(ladder.Request(ViewTarget::Screen, 6.0));
}

TEST(ViewLadder, DownwardMovesUseTheLowerSegmentFromHolo)
{
    ViewLadder ladder(ViewTarget::Holo);
    ASSERT_TRUE(ladder.Request(ViewTarget::Screen, 0.0));
    ladder.Tick(0.45);
    EXPECT_NEAR(0.5, ladder.Lambda(), 1e-12);

    ViewLadder fromDive(ViewTarget::Dive);
    ASSERT_TRUE(fromDive.Request(ViewTarget::Screen, 0.0));
    // The upper segment keeps its own speed on the way down: 0.7 / 1.4 takes lambda from 2 to 1.5.
    // It passes 1 after 1.4 s, and 0.45 s more at the lower speed end at 0.5.
    fromDive.Tick(0.7);
    EXPECT_NEAR(1.5, fromDive.Lambda(), 1e-12);
    fromDive.Tick(1.4 + 0.45);
    EXPECT_NEAR(0.5, fromDive.Lambda(), 1e-12);
    // Passing Holo downward does not raise this flag, which reports the upward crossing.
    EXPECT_FALSE(fromDive.ConsumeCrossedHolo());
}

TEST(ViewLadder, ReversalIsCountedOnlyWhenTurningBack)
{
    ViewLadder back(ViewTarget::Screen);
    ASSERT_TRUE(back.Request(ViewTarget::Holo, 0.0));
    back.Tick(0.45);
    // At 0.45 the cooldown is over and lambda is 0.5 on its way up, so going back to Screen turns
    // it around. The return takes the same 0.45 s.
    ASSERT_TRUE(back.Request(ViewTarget::Screen, 0.45));
    EXPECT_EQ(1, back.ReversalCount());
    back.Tick(0.45 + 0.45);
    EXPECT_EQ(0.0, back.Lambda());
    EXPECT_TRUE(back.ConsumeCompleted());

    ViewLadder onward(ViewTarget::Screen);
    ASSERT_TRUE(onward.Request(ViewTarget::Holo, 0.0));
    onward.Tick(0.45);
    // Dive lies in the direction already travelled, so only the target changes and no reversal is
    // counted.
    ASSERT_TRUE(onward.Request(ViewTarget::Dive, 0.45));
    EXPECT_EQ(0, onward.ReversalCount());
}

TEST(ViewLadder, TimeThatStandsStillOrRunsBackIsIgnored)
{
    ViewLadder ladder(ViewTarget::Screen);
    ASSERT_TRUE(ladder.Request(ViewTarget::Holo, 1.0));
    ladder.Tick(1.2);
    // Kept to show that an equal, an earlier and a NaN time move neither lambda nor the stored
    // clock.
    const double lambda = ladder.Lambda();
    ladder.Tick(1.2);
    ladder.Tick(1.0);
    ladder.Tick(NaN);
    EXPECT_EQ(lambda, ladder.Lambda());
    EXPECT_EQ(1.2, ladder.LastTimeSeconds());
    // The cooldown is measured on the ladder's own clock: an earlier time is no escape, and
    // once that clock is past the cooldown an earlier time is no obstacle.
    EXPECT_FALSE(ladder.Request(ViewTarget::Dive, 0.5));
    // The clock now stands 0.35 s after the acceptance at 1.0, past the cooldown.
    ladder.Tick(1.35);
    EXPECT_NEAR(0.35 / 0.9, ladder.Lambda(), 1e-12);
    EXPECT_TRUE(ladder.Request(ViewTarget::Dive, 0.5));
}

TEST(ViewLadder, ARequestForTheCurrentLambdaArrivesAtOnce)
{
    ViewLadder ladder(ViewTarget::Screen);
    ladder.SetLambda(1.0); // written directly: the ladder is now moving toward Screen
    EXPECT_TRUE(ladder.IsMoving());
    EXPECT_TRUE(ladder.BlocksBattlefieldCommands());
    // Lambda already equals the new target, so start and arrival are both reported by this one
    // call and no tick is needed.
    ASSERT_TRUE(ladder.Request(ViewTarget::Holo, 3.0));
    EXPECT_FALSE(ladder.IsMoving());
    EXPECT_TRUE(ladder.ConsumeStarted());
    EXPECT_TRUE(ladder.ConsumeCompleted());
    // The move began at lambda 1, so the screen was not left.
    EXPECT_FALSE(ladder.ConsumeLeftScreen());
    EXPECT_EQ(1, ladder.CompletedCount());
    // The cooldown stays at the acceptance.
    EXPECT_FALSE(ladder.Request(ViewTarget::Dive, 3.29));
    EXPECT_TRUE(ladder.Request(ViewTarget::Dive, 3.3));
}
