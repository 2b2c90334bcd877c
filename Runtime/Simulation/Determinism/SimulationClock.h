#pragma once
// Turns the unscaled real time between rendered frames into a whole number of battle ticks, and
// stops itself with a readable reason rather than run a burst of catch-up ticks.

#include <cstdint>
#include <optional>
#include <string>

namespace Duskvane
{

class SimulationClock
{
public:
    static constexpr int32_t DefaultMaxTicksPerAdvance = 5;
    static constexpr int32_t DefaultDiagnosticBacklogTicks = 10;
    // Owed time is counted in units where one tick is UnitsPerTick: nanoseconds times the tick
    // rate, so whole ticks fall out by integer division without rounding drift.
    static constexpr int64_t UnitsPerTick = 1000000000;
    // The largest interpolation fraction: the renderer never reaches the next tick's pose.
    static constexpr double MaxAlpha = 0.9999999;
    // A frame longer than an hour is no frame time at all.
    static constexpr double MaxPlausibleDeltaSeconds = 3600.0;

    // --- Construction -------------------------------------------------------------------------

    // 20 ticks per second, at most 5 ticks per advance, a backlog limit of 10 ticks.
    SimulationClock() noexcept;
    // Raises ArgumentOutOfRangeError naming the first bad argument: "ticksPerSecond" when not
    // above 0, "maxTicksPerAdvance" when not above 0, "diagnosticBacklogTicks" when below
    // maxTicksPerAdvance.
    SimulationClock(int32_t ticksPerSecond, int32_t maxTicksPerAdvance, int32_t diagnosticBacklogTicks);

    // --- Frame to ticks ---------------------------------------------------------------------

    // Adds one frame's unscaled seconds and answers the ticks to step now, 0 .. MaxTicksPerAdvance.
    // Not-a-number, zero and negative times add nothing (ticks already owed are still issued);
    // an infinite time or one above MaxPlausibleDeltaSeconds, and a backlog above the limit,
    // enter the diagnostic pause and answer 0. Paused, it answers 0 and changes nothing.
    int32_t Advance(double realDeltaSeconds);

    // Whole ticks owed.
    int64_t PendingTicks() const noexcept { return _accumulator / UnitsPerTick; }
    // Fraction of the next tick already elapsed, 0 .. MaxAlpha.
    double InterpolationAlpha() const noexcept;

    // --- Pausing --------------------------------------------------------------------------------

    // Every entry into or exit from a pause drops the owed time, so paused time is never caught up.
    void Pause() noexcept;
    // Leaves both pauses and clears the reason.
    void Resume() noexcept;
    // As Resume, and counts issued ticks from 0 again.
    void Reset() noexcept;
    // Stops the clock until Resume or Reset, with a reason shown to the player.
    void EnterDiagnosticPause(std::string reason);

    // --- State ----------------------------------------------------------------------------------

    int32_t TicksPerSecond() const noexcept { return _ticksPerSecond; }
    int32_t MaxTicksPerAdvance() const noexcept { return _maxTicksPerAdvance; }
    int32_t DiagnosticBacklogTicks() const noexcept { return _diagnosticBacklogTicks; }
    bool IsPaused() const noexcept { return _isPaused; }
    bool IsDiagnosticPause() const noexcept { return _isDiagnosticPause; }
    // Why the diagnostic pause was entered; absent when none.
    const std::optional<std::string>& DiagnosticReason() const noexcept { return _diagnosticReason; }
    // Ticks handed out since construction or the last Reset.
    int64_t TicksIssued() const noexcept { return _ticksIssued; }

private:
    // Owed time in units of UnitsPerTick per tick; always below (backlog limit + 1) ticks.
    int64_t _accumulator = 0;

    // Configuration.
    int32_t _ticksPerSecond = 20;
    int32_t _maxTicksPerAdvance = DefaultMaxTicksPerAdvance;
    int32_t _diagnosticBacklogTicks = DefaultDiagnosticBacklogTicks;

    // Pauses.
    bool _isPaused = false;
    bool _isDiagnosticPause = false;
    std::optional<std::string> _diagnosticReason;

    int64_t _ticksIssued = 0;
};

} // namespace Duskvane
