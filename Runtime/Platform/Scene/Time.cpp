/*
 * Keeps one process-wide clock that the getters read and that moves only when driven. AdvanceFrame
 * sets the frame's values together, while AdvanceRealtime moves the real time alone. Both validate
 * before writing, so a rejected argument leaves the clock unchanged.
 */
#include "Platform/Scene/Time.h"

#include "Contracts/Errors.h"

#include <cmath>

namespace Duskvane::Platform
{

namespace
{

// The engine's main thread is the only reader and writer.
struct Clock
{
    float UnscaledDelta = 0.0f;
    double UnscaledTime = 0.0;
    double Realtime = 0.0;
    int32_t Frames = 0;
    float Scale = 1.0f;
    float ScaledDelta = 0.0f;
    double GameTime = 0.0;
};

Clock s_clock;

} // namespace

float Time::UnscaledDeltaTime() noexcept
{
    return s_clock.UnscaledDelta;
}

double Time::UnscaledTimeAsDouble() noexcept
{
    return s_clock.UnscaledTime;
}

double Time::RealtimeSinceStartup() noexcept
{
    return s_clock.Realtime;
}

int32_t Time::FrameCount() noexcept
{
    return s_clock.Frames;
}

float Time::TimeScale() noexcept
{
    return s_clock.Scale;
}

void Time::SetTimeScale(float scale)
{
    // The negated comparison also rejects NaN, which compares false with everything; isfinite then
    // stops infinity.
    if (!(scale >= 0.0f) || !std::isfinite(scale))
    {
        throw ArgumentOutOfRangeError("scale", "The time scale must be finite and not negative.");
    }
    // Takes effect at the next AdvanceFrame; DeltaTime keeps the value already computed for this
    // frame.
    s_clock.Scale = scale;
}

float Time::DeltaTime() noexcept
{
    return s_clock.ScaledDelta;
}

double Time::GameTimeAsDouble() noexcept
{
    return s_clock.GameTime;
}

void Time::AdvanceFrame(float unscaledDelta)
{
    if (!(unscaledDelta >= 0.0f) || !std::isfinite(unscaledDelta))
    {
        throw ArgumentOutOfRangeError("unscaledDelta", "A frame delta must be finite and not negative.");
    }
    // Real time that passed inside the previous frame already counts toward this one.
    const double start = s_clock.UnscaledTime + unscaledDelta;
    s_clock.UnscaledDelta = unscaledDelta;
    s_clock.UnscaledTime = start;
    // Keeps real time from stepping back: with the last frame at 1.0 and 0.3 passed since, a delta
    // of 0.2 starts this frame at 1.2 while real time stays 1.3.
    s_clock.Realtime = std::fmax(s_clock.Realtime, start);
    s_clock.ScaledDelta = unscaledDelta * s_clock.Scale;
    s_clock.GameTime += static_cast<double>(s_clock.ScaledDelta);
    ++s_clock.Frames;
}

void Time::AdvanceRealtime(double seconds)
{
    if (!(seconds >= 0.0) || !std::isfinite(seconds))
    {
        throw ArgumentOutOfRangeError("seconds", "Elapsed time must be finite and not negative.");
    }
    s_clock.Realtime += seconds;
}

void Time::Reset() noexcept
{
    s_clock = Clock{};
}

} // namespace Duskvane::Platform
