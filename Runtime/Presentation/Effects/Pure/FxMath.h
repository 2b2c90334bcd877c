#pragma once
// Clamping and easing curves of the effects and the flipbook frame rule shared by every
// animated sprite. All single precision except the frame rule's steps, which run in double;
// nothing allocates.

#include <cstdint>

namespace Duskvane::Presentation
{

class FxMath
{
public:
    static constexpr float Pi = 3.1415927f;
    static constexpr float TwoPi = 6.2831855f;

    // --- Clamps ----------------------------------------------------------------------------
    // 0 below 0, 1 above 1, else x. A NaN passes through unchanged (both tests are false),
    // unlike the board's own PresentationMath::Clamp01, which maps it to 0.
    static constexpr float Clamp01(float x) noexcept
    {
        if (x < 0.0f)
            return 0.0f;
        if (x > 1.0f)
            return 1.0f;
        return x;
    }
    // lo when x < lo, else hi when x > hi, else x: the lower bound wins when the bounds cross.
    static constexpr float Clamp(float x, float lo, float hi) noexcept
    {
        if (x < lo)
            return lo;
        if (x > hi)
            return hi;
        return x;
    }

    // --- Easing (both clamp their input to 0..1 first) ---------------------------------------
    static constexpr float Smoothstep(float x) noexcept
    {
        const float c = Clamp01(x);
        return c * c * (3.0f - 2.0f * c);
    }
    static constexpr float EaseOut(float x) noexcept
    {
        const float c = Clamp01(x);
        const float r = 1.0f - c;
        return 1.0f - r * r * r;
    }

    // --- Flipbooks -------------------------------------------------------------------------
    // The frame index shown at age for a flipbook of frames frames played at fps. A one-shot
    // flipbook holds its last frame; a looping one wraps. 0 for a non-positive or NaN age,
    // fewer than two frames or a non-positive rate; an age too large to index (infinite
    // included) gives frame 0 when looping and the last frame otherwise.
    static int32_t FlipbookFrame(float age, int32_t frames, float fps, bool loop) noexcept;

    // --- Conversions -----------------------------------------------------------------------
    // v truncated toward zero and saturated to the int range; NaN gives 0. Every time slot,
    // burst number and count of the timelines goes through here, so a huge or infinite age
    // never reaches an undefined float-to-int conversion.
    static int32_t TruncateToInt(double v) noexcept;
};

} // namespace Duskvane::Presentation
