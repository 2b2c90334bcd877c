#pragma once
// How the distance range of the cue voices moves from table scale to dive scale: at a constant
// ratio per step of the blend, with nonsense distances repaired rather than refused.

namespace Duskvane::Audio
{

struct CueRanges
{
    static constexpr float DiveMinDistance = 15.0f;
    static constexpr float DiveMaxDistance = 500.0f;
    // The narrowest range a voice is given.
    static constexpr float MinSpan = 0.01f;

    // a * (b / a)^t for positive a and b (in double), else a + (b - a) * t.
    static float Geometric(float a, float b, float t) noexcept;
    // The range at blend t: the base range at t <= 0 (or NaN), the dive range at t >= 1,
    // geometric in between; a minimum that is not positive and finite becomes the base minimum
    // (or 1 when that is no better), and the maximum is at least the minimum + MinSpan.
    static void Blend(float baseMin, float baseMax, float diveMin, float diveMax, float t, float& min,
                      float& max) noexcept;
};

} // namespace Duskvane::Audio
