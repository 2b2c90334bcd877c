#pragma once
// The engine clock: the unscaled frame delta and the time since start of the current frame,
// the real time since start-up, the frame count, and the scaled game time that only the
// animation mixing uses. Nothing advances on its own: the scene's frame (or a test) drives it.

#include <cstdint>

namespace Duskvane::Platform
{

class Time
{
public:
    // --- Unscaled (real) time -----------------------------------------------------------
    // Seconds between the previous frame and this one; 0 before the first frame.
    static float UnscaledDeltaTime() noexcept;
    // Seconds from start-up to the beginning of this frame.
    static double UnscaledTimeAsDouble() noexcept;
    static float UnscaledTime() noexcept { return static_cast<float>(UnscaledTimeAsDouble()); }
    // Seconds from start-up to now: the frame's time plus what passed within the frame.
    static double RealtimeSinceStartup() noexcept;
    // Frames begun so far: 1 during the first frame.
    static int32_t FrameCount() noexcept;

    // --- Scaled (game) time -------------------------------------------------------------
    // 1 by default; 0 pauses the game time. A negative or non-finite scale is an
    // ArgumentOutOfRangeError ("scale").
    static float TimeScale() noexcept;
    static void SetTimeScale(float scale);
    static float DeltaTime() noexcept;
    static double GameTimeAsDouble() noexcept;

    // --- Driving (the scene's frame, hosts and tests) -----------------------------------
    // Begins a frame `unscaledDelta` seconds after the previous one. A negative or
    // non-finite delta is an ArgumentOutOfRangeError ("unscaledDelta").
    static void AdvanceFrame(float unscaledDelta);
    // Lets real time pass inside the current frame (the frame's own times stay). A negative
    // or non-finite span is an ArgumentOutOfRangeError ("seconds").
    static void AdvanceRealtime(double seconds);
    // Back to start-up: every time 0, scale 1, no frame yet.
    static void Reset() noexcept;
};

} // namespace Duskvane::Platform
