/*
 * Checks how SimulationClock turns real frame times into whole simulation ticks of fixed length.
 * Each test builds its own clock, feeds seconds through Advance and compares the ticks returned,
 * then reads what is left through PendingTicks, InterpolationAlpha and TicksIssued. The order of
 * calls matters, because time left over by one Advance carries into the next. Two separate stops
 * are covered: a plain pause, and a diagnostic pause that holds a reason text and comes from too
 * large a backlog, an unusable frame time or a direct call. Resume or Reset gets the clock going
 * again.
 */
#include "Simulation/Determinism/SimulationClock.h"

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace Duskvane
{
namespace
{

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

// 11 ticks of 50 ms make the 550 ms. One test reaches this text in a single frame, another over
// two.
const std::string Backlog11 = "simulation backlog of 11 ticks (550 ms) exceeded the 10-tick catch-up limit";

// These defaults set the arithmetic for the tests that pass no constructor arguments: at 20 ticks
// per second one tick lasts 50 ms, so 0.3 s is 6 ticks.
TEST(SimulationClock, DefaultsAreTwentyTicksFivePerAdvanceBacklogTen)
{
    const SimulationClock clock;
    EXPECT_EQ(clock.TicksPerSecond(), 20);
    EXPECT_EQ(clock.MaxTicksPerAdvance(), 5);
    EXPECT_EQ(clock.DiagnosticBacklogTicks(), 10);
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_FALSE(clock.IsDiagnosticPause());
    EXPECT_FALSE(clock.DiagnosticReason().has_value());
    EXPECT_EQ(clock.TicksIssued(), 0);
    EXPECT_EQ(clock.PendingTicks(), 0);
    EXPECT_EQ(clock.InterpolationAlpha(), 0.0);
}

TEST(SimulationClock, IssuesWholeTicksAndKeepsTheFraction)
{
    SimulationClock clock;
    EXPECT_EQ(clock.Advance(0.05), 1);
    EXPECT_EQ(clock.InterpolationAlpha(), 0.0);

    EXPECT_EQ(clock.Advance(0.02), 0);
    // 20 ms of a 50 ms tick is 0.4. The 30 ms that follow complete the tick exactly and leave no
    // fraction.
    EXPECT_DOUBLE_EQ(clock.InterpolationAlpha(), 0.4);

    EXPECT_EQ(clock.Advance(0.03), 1);
    EXPECT_EQ(clock.InterpolationAlpha(), 0.0);
    EXPECT_EQ(clock.TicksIssued(), 2);
}

TEST(SimulationClock, IssuesAtMostFivePerAdvanceAndOwesTheRest)
{
    SimulationClock clock;
    EXPECT_EQ(clock.Advance(0.3), 5);
    EXPECT_EQ(clock.PendingTicks(), 1);
    // More than a whole tick owed: the fraction is held just short of the next tick.
    EXPECT_EQ(clock.InterpolationAlpha(), SimulationClock::MaxAlpha);
    EXPECT_EQ(clock.Advance(0), 1);
    EXPECT_EQ(clock.PendingTicks(), 0);

    // Half a second is the most one frame may owe: caught up over the next frames.
    EXPECT_EQ(clock.Advance(0.5), 5);
    // Ten ticks due equal the limit of 10 but do not exceed it, so the clock keeps running: 5 are
    // issued and 5 stay owed.
    EXPECT_EQ(clock.PendingTicks(), 5);
    EXPECT_EQ(clock.Advance(0.0), 5);
    EXPECT_EQ(clock.Advance(0.0), 0);
    EXPECT_FALSE(clock.IsDiagnosticPause());
    // 5 + 1 + 5 + 5 = 16: owed ticks are counted once, when they are issued.
    EXPECT_EQ(clock.TicksIssued(), 16);
}

TEST(SimulationClock, RoundsEachFrameToNanosecondsWithoutDrift)
{
    // 1/60 s is 16666667 ns after rounding; three frames owe a hair over one tick.
    SimulationClock clock;
    int64_t ticks = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        ticks += clock.Advance(1.0 / 60.0);
    }
    EXPECT_EQ(ticks, 1);
    // 3 x 16666667 ns is 50000001 ns, 1 ns past the tick, and 1 / 50000000 equals 20 / 1e9.
    EXPECT_NEAR(clock.InterpolationAlpha(), 20.0 / 1e9, 1e-15);

    // A long run at 60 frames per second issues exactly a third of a tick per frame.
    for (int frame = 3; frame < 6000; ++frame)
    {
        ticks += clock.Advance(1.0 / 60.0);
    }
    // 6000 frames sum to 100000002000 ns: 2000 ticks of 50000000 ns and 2000 ns over, far too
    // little for an extra tick.
    EXPECT_EQ(ticks, 2000);
    EXPECT_EQ(clock.TicksIssued(), 2000);
}

TEST(SimulationClock, BacklogOverTheLimitStopsTheClockWithItsReason)
{
    SimulationClock clock;
    // 11 ticks are due against a limit of 10, so the call issues none of them, not even the usual
    // five, and the backlog is dropped.
    EXPECT_EQ(clock.Advance(0.55), 0);
    EXPECT_TRUE(clock.IsDiagnosticPause());
    EXPECT_FALSE(clock.IsPaused());
    ASSERT_TRUE(clock.DiagnosticReason().has_value());
    EXPECT_EQ(*clock.DiagnosticReason(), Backlog11);
    EXPECT_EQ(clock.PendingTicks(), 0);
    EXPECT_EQ(clock.TicksIssued(), 0);

    // Stopped until resumed; the stalled time is not caught up afterwards.
    EXPECT_EQ(clock.Advance(0.05), 0);
    EXPECT_EQ(clock.Advance(0.05), 0);
    clock.Resume();
    EXPECT_FALSE(clock.IsDiagnosticPause());
    EXPECT_FALSE(clock.DiagnosticReason().has_value());
    // One tick comes from this frame alone. Had the two stopped frames been saved up, three would
    // be due.
    EXPECT_EQ(clock.Advance(0.05), 1);
}

TEST(SimulationClock, BacklogAddsUpOverFrames)
{
    // 0.45 s owes 9 ticks (5 issued, 4 owed); another 0.35 s brings 11 due.
    SimulationClock clock;
    EXPECT_EQ(clock.Advance(0.45), 5);
    EXPECT_EQ(clock.Advance(0.35), 0);
    ASSERT_TRUE(clock.DiagnosticReason().has_value());
    // The reason reports the whole backlog, 200 ms carried over plus 350 ms new, and not just the
    // frame that tipped it over.
    EXPECT_EQ(*clock.DiagnosticReason(), Backlog11);
}

TEST(SimulationClock, UnusableFrameTimesStopTheClock)
{
    struct Case
    {
        double seconds;
        std::string reason;
    };
    // The last two finite limits lie close together: 3600.5 s is refused as a frame time, while
    // 3600.0 s is accepted and becomes 3600 x 20 = 72000 ticks. The expected texts also fix how
    // numbers are spelled, such as Infinity and 1E+300.
    const Case cases[] = {
        {Infinity, "frame delta of Infinity s is not a usable frame time"},
        {-Infinity, "frame delta of -Infinity s is not a usable frame time"},
        {3600.5, "frame delta of 3600.5 s is not a usable frame time"},
        {1e300, "frame delta of 1E+300 s is not a usable frame time"},
        // An hour is still a time; it stops the clock through the backlog limit instead.
        {3600.0, "simulation backlog of 72000 ticks (3600000 ms) exceeded the 10-tick catch-up limit"},
    };
    for (const Case& c : cases)
    {
        // A new clock for each case, since one already stopped would return 0 whatever it was
        // given.
        SimulationClock clock;
        EXPECT_EQ(clock.Advance(c.seconds), 0) << c.seconds;
        EXPECT_TRUE(clock.IsDiagnosticPause()) << c.seconds;
        ASSERT_TRUE(clock.DiagnosticReason().has_value()) << c.seconds;
        EXPECT_EQ(*clock.DiagnosticReason(), c.reason);
        EXPECT_EQ(clock.Advance(0.05), 0);
    }
}

TEST(SimulationClock, NegativeZeroAndNotANumberAddNothingButOwedTicksStillFlow)
{
    // Minus infinity times zero is itself not a number, so it belongs here and not with the
    // unusable infinite frame times.
    const double nothing[] = {NaN, -NaN, -0.5, -Infinity * 0.0, 0.0, -0.0, -1e-300};
    for (const double dt : nothing)
    {
        SimulationClock clock;
        ASSERT_EQ(clock.Advance(0.45), 5);
        // 0.45 s made 9 ticks due and 5 went out. The remaining 4 must come now: a dt of -0.5 that
        // was really subtracted would wipe out the 200 ms behind them.
        EXPECT_EQ(clock.Advance(dt), 4) << dt;
        EXPECT_EQ(clock.Advance(dt), 0) << dt;
        EXPECT_EQ(clock.InterpolationAlpha(), 0.0);
        EXPECT_FALSE(clock.IsDiagnosticPause()) << dt;
        EXPECT_EQ(clock.TicksIssued(), 9);
    }
    // More than five owed: still at most five per call.
    SimulationClock clock;
    ASSERT_EQ(clock.Advance(0.5), 5);
    EXPECT_EQ(clock.Advance(NaN), 5);
}

TEST(SimulationClock, PauseDropsOwedTimeAndHoldsUntilResumed)
{
    SimulationClock clock;
    EXPECT_EQ(clock.Advance(0.07), 1);
    EXPECT_DOUBLE_EQ(clock.InterpolationAlpha(), 0.4);

    clock.Pause();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.InterpolationAlpha(), 0.0);
    EXPECT_EQ(clock.Advance(0.3), 0);
    // While paused, the frame time is not judged at all: infinity would put a running clock into a
    // diagnostic pause.
    EXPECT_EQ(clock.Advance(Infinity), 0);
    EXPECT_FALSE(clock.IsDiagnosticPause());
    EXPECT_EQ(clock.PendingTicks(), 0);

    clock.Resume();
    EXPECT_FALSE(clock.IsPaused());
    // The 0.4 tick owed before the pause is gone.
    EXPECT_EQ(clock.Advance(0.03), 0);
    // 30 ms of 50 ms is 0.6. Had the 20 ms from before the pause survived, the two would have made
    // a full tick.
    EXPECT_DOUBLE_EQ(clock.InterpolationAlpha(), 0.6);
    EXPECT_EQ(clock.TicksIssued(), 1);
}

TEST(SimulationClock, DiagnosticPauseByHandAndReset)
{
    SimulationClock clock;
    EXPECT_EQ(clock.Advance(0.12), 2);
    clock.EnterDiagnosticPause("tracking lost");
    EXPECT_TRUE(clock.IsDiagnosticPause());
    ASSERT_TRUE(clock.DiagnosticReason().has_value());
    EXPECT_EQ(*clock.DiagnosticReason(), "tracking lost");
    // The 20 ms left after two ticks had put alpha at 0.4; the diagnostic pause drops it just as a
    // plain pause does.
    EXPECT_EQ(clock.InterpolationAlpha(), 0.0);
    EXPECT_EQ(clock.Advance(0.05), 0);

    // Pausing as well does not clear the diagnostic pause; Reset clears both and the count.
    clock.Pause();
    EXPECT_EQ(clock.TicksIssued(), 2);
    clock.Reset();
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_FALSE(clock.IsDiagnosticPause());
    EXPECT_FALSE(clock.DiagnosticReason().has_value());
    EXPECT_EQ(clock.TicksIssued(), 0);
    EXPECT_EQ(clock.Advance(0.05), 1);
    EXPECT_EQ(clock.TicksIssued(), 1);
}

TEST(SimulationClock, ConstructorRefusesTheFirstBadArgument)
{
    struct Case
    {
        int32_t ticksPerSecond;
        int32_t maxTicksPerAdvance;
        int32_t diagnosticBacklogTicks;
        const char* paramName;
    };
    // Arguments are checked in the order they are declared. With -20, 0 and -1 all three are bad
    // and ticksPerSecond is named; with 20, 5 and 4 each is positive, but the limit is below the
    // per-advance cap.
    const Case cases[] = {
        {20, 5, 4, "diagnosticBacklogTicks"}, {0, 5, 10, "ticksPerSecond"},
        {-20, 0, -1, "ticksPerSecond"},       {20, 0, 10, "maxTicksPerAdvance"},
        {20, -1, -5, "maxTicksPerAdvance"},
    };
    for (const Case& c : cases)
    {
        try
        {
            SimulationClock clock(c.ticksPerSecond, c.maxTicksPerAdvance, c.diagnosticBacklogTicks);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "accepted " << c.paramName;
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ(e.ParamName(), c.paramName);
        }
    }

    // The limit may equal the per-advance cap.
    const SimulationClock tight(60, 3, 3);
    EXPECT_EQ(tight.TicksPerSecond(), 60);
    EXPECT_EQ(tight.MaxTicksPerAdvance(), 3);
    EXPECT_EQ(tight.DiagnosticBacklogTicks(), 3);
}

TEST(SimulationClock, CustomRatesCountInTheirOwnTicks)
{
    SimulationClock clock(60, 3, 6);
    EXPECT_EQ(clock.Advance(1.0 / 60.0), 1);
    // 0.1 s is 6 ticks at this rate, which just meets the limit of 6: 3 are issued and 3 stay
    // owed.
    EXPECT_EQ(clock.Advance(0.1), 3);
    EXPECT_EQ(clock.PendingTicks(), 3);
    // The 3 owed ticks and 6 new ones make 9, or 150 ms at 60 per second, so the clock stops.
    EXPECT_EQ(clock.Advance(0.1), 0);
    ASSERT_TRUE(clock.DiagnosticReason().has_value());
    EXPECT_EQ(*clock.DiagnosticReason(),
              "simulation backlog of 9 ticks (150 ms) exceeded the 6-tick catch-up limit");
}

TEST(SimulationClock, HugeTickRateOwesTheTrueBacklogInsteadOfWrapping)
{
    // An hour at 2^31 - 1 ticks per second is far past 64 bits of tick units.
    SimulationClock clock(Int32Max, 5, Int32Max);
    // 3600 x 2147483647 is 7730941129200 ticks. A product that wrapped could land under the limit
    // and let the clock run on.
    EXPECT_EQ(clock.Advance(3600.0), 0);
    ASSERT_TRUE(clock.DiagnosticReason().has_value());
    EXPECT_EQ(
        *clock.DiagnosticReason(),
        "simulation backlog of 7730941129200 ticks (3600000 ms) exceeded the 2147483647-tick catch-up limit");

    SimulationClock fast(Int32Max, 5, Int32Max);
    // One nanosecond at this rate is about 2.147 ticks: 2 are issued and the fraction is kept.
    EXPECT_EQ(fast.Advance(1e-9), 2);
    EXPECT_EQ(fast.Advance(0.5), 5);
    EXPECT_FALSE(fast.IsDiagnosticPause());
    // Half a second adds 1073741823.5 ticks. With the 0.147 left over that is still 1073741823
    // whole ones, and 5 have just been issued.
    EXPECT_EQ(fast.PendingTicks(), int64_t{Int32Max} / 2 - 5);
}

} // namespace
} // namespace Duskvane
