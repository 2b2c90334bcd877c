#pragma once
// The scalar helpers of the engine maths: angle constants, clamping, interpolation and the
// tolerant comparison the engine-bound code uses for "approximately equal".

#include <cmath>
#include <limits>

namespace Duskvane::Platform
{

// Angle conversions and the smallest positive single-precision value (a denormal), which
// the tolerant comparisons scale from.
inline constexpr float Pi = 3.14159265358979f;
inline constexpr float DegToRad = Pi / 180.0f;
inline constexpr float RadToDeg = 180.0f / Pi;
inline constexpr float SmallestPositiveFloat = std::numeric_limits<float>::denorm_min();

// --- clamping --------------------------------------------------------------------------

// value limited to [min, max]; NaN stays NaN so a bad input is not silently hidden.
constexpr float Clamp(float value, float min, float max) noexcept
{
    if (value < min)
    {
        return min;
    }
    if (value > max)
    {
        return max;
    }
    return value;
}

// value limited to [0, 1]; NaN stays NaN.
constexpr float Clamp01(float value) noexcept
{
    return Clamp(value, 0.0f, 1.0f);
}

// --- interpolation ---------------------------------------------------------------------

// a + (b - a) * t with t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) noexcept
{
    return a + (b - a) * Clamp01(t);
}

// a + (b - a) * t with t taken as given.
constexpr float LerpUnclamped(float a, float b, float t) noexcept
{
    return a + (b - a) * t;
}

// Where value lies between a and b, clamped to [0, 1]; 0 when a equals b.
constexpr float InverseLerp(float a, float b, float value) noexcept
{
    if (a == b)
    {
        return 0.0f;
    }
    return Clamp01((value - a) / (b - a));
}

// Hermite smoothstep of x between the edges: t = clamp((x - edge0) / (edge1 - edge0)),
// then t * t * (3 - 2t). Equal edges give a step at the edge.
constexpr float SmoothStep(float edge0, float edge1, float x) noexcept
{
    if (edge0 == edge1)
    {
        return x < edge0 ? 0.0f : 1.0f;
    }
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// current moved toward target by at most maxDelta, landing exactly on target when within
// reach; a negative maxDelta moves away.
inline float MoveTowards(float current, float target, float maxDelta) noexcept
{
    if (std::fabs(target - current) <= maxDelta)
    {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

// --- comparison ------------------------------------------------------------------------

// |a - b| below the larger of 1e-6 x the larger magnitude and 8 x the smallest positive
// float: equal up to rounding, and zero compares equal only to (near-)zero.
inline bool Approximately(float a, float b) noexcept
{
    const float larger = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(0.000001f * larger, SmallestPositiveFloat * 8.0f);
}

} // namespace Duskvane::Platform
