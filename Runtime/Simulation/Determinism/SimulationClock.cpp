/*
 * Converts frame time into whole ticks with integer arithmetic, so fractions of a tick carry over
 * between frames exactly. Advance adds each frame's share to the accumulator, hands out ticks up
 * to the cap and keeps the rest, which InterpolationAlpha reads as a fraction. At 20 ticks per
 * second a frame of 0.12 s adds 2,400,000,000 units: 2 ticks are issued, 400,000,000 units stay,
 * and the alpha is 0.4.
 */
#include "Simulation/Determinism/SimulationClock.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <cmath>
#include <utility>

namespace Duskvane
{

SimulationClock::SimulationClock() noexcept = default;

SimulationClock::SimulationClock(int32_t ticksPerSecond, int32_t maxTicksPerAdvance,
                                 int32_t diagnosticBacklogTicks)
{
    if (ticksPerSecond <= 0)
    {
        throw ArgumentOutOfRangeError("ticksPerSecond");
    }
    if (maxTicksPerAdvance <= 0)
    {
        throw ArgumentOutOfRangeError("maxTicksPerAdvance");
    }
    // A limit below the cap would stop the clock on a backlog that a single advance is allowed to
    // issue.
    if (diagnosticBacklogTicks < maxTicksPerAdvance)
    {
        throw ArgumentOutOfRangeError("diagnosticBacklogTicks");
    }
    _ticksPerSecond = ticksPerSecond;
    _maxTicksPerAdvance = maxTicksPerAdvance;
    _diagnosticBacklogTicks = diagnosticBacklogTicks;
}

int32_t SimulationClock::Advance(double realDeltaSeconds)
{
    if (_isPaused || _isDiagnosticPause)
    {
        return 0;
    }

    if (std::isinf(realDeltaSeconds) || realDeltaSeconds > MaxPlausibleDeltaSeconds)
    {
        EnterDiagnosticPause("frame delta of " + General(realDeltaSeconds) + " s is not a usable frame time");
        return 0;
    }

    // Not-a-number fails the comparison and so owes nothing, like zero and negative times.
    int64_t nanoseconds = 0;
    if (realDeltaSeconds > 0.0)
    {
        nanoseconds = std::llround(realDeltaSeconds * 1e9);
    }

    // Widened: an hour of nanoseconds times a large custom tick rate passes 64 bits. Anything that
    // large is far over the backlog limit, and the accumulator is cleared before it is stored.
    const __int128 owed = static_cast<__int128>(_accumulator) +
                          static_cast<__int128>(nanoseconds) * static_cast<__int128>(_ticksPerSecond);
    const int64_t due = static_cast<int64_t>(owed / UnitsPerTick);

    // With the default settings, 7 ticks due issues 5 and leaves 2 owed, while 11 due stops the
    // clock.
    if (due > _diagnosticBacklogTicks)
    {
        EnterDiagnosticPause("simulation backlog of " + IntegerText(due) + " ticks (" +
                             IntegerText(due * 1000 / _ticksPerSecond) + " ms) exceeded the " +
                             IntegerText(_diagnosticBacklogTicks) + "-tick catch-up limit");
        return 0;
    }

    const int32_t ticks = static_cast<int32_t>(due < _maxTicksPerAdvance ? due : _maxTicksPerAdvance);
    // Narrowing is lossless here: due is within a 32-bit limit, so owed stays near 2.1e18 at most.
    _accumulator = static_cast<int64_t>(owed) - static_cast<int64_t>(ticks) * UnitsPerTick;
    _ticksIssued += ticks;
    return ticks;
}

double SimulationClock::InterpolationAlpha() const noexcept
{
    if (_accumulator <= 0)
    {
        return 0.0;
    }
    // Whole ticks remain owed when the last advance hit its cap.
    if (_accumulator >= UnitsPerTick)
    {
        return MaxAlpha;
    }
    const double alpha = static_cast<double>(_accumulator) / static_cast<double>(UnitsPerTick);
    // 999,999,999 units would give 0.999999999, which is above MaxAlpha.
    return alpha < MaxAlpha ? alpha : MaxAlpha;
}

// Leaves a diagnostic pause and its reason in place.
void SimulationClock::Pause() noexcept
{
    _accumulator = 0;
    _isPaused = true;
}

void SimulationClock::Resume() noexcept
{
    _diagnosticReason.reset();
    _isPaused = false;
    _isDiagnosticPause = false;
    _accumulator = 0;
}

void SimulationClock::Reset() noexcept
{
    Resume();
    _ticksIssued = 0;
}

void SimulationClock::EnterDiagnosticPause(std::string reason)
{
    _diagnosticReason = std::move(reason);
    _isDiagnosticPause = true;
    _accumulator = 0;
}

} // namespace Duskvane
