/*
 * Hashes lattice points to repeatable bits and blends them into smooth noise. Value finds the
 * lattice cell of its arguments, hashes the four corners through Hash01 and interpolates between
 * them; Fbm sums Value over octaves. Nothing is stored between calls, so a result depends on the
 * arguments alone.
 */
#include "ChartNoise.h"

#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// n must stay within 1 to 31, since shifting by 32 is undefined.
constexpr uint32_t Rotl(uint32_t v, int n) noexcept { return (v << n) | (v >> (32 - n)); }

// A lattice coordinate of a noise argument. Arguments beyond the int32 range (or NaN) are pinned
// to its ends in double first, so the conversion is always defined.
int32_t LatticeOf(double v) noexcept
{
    if (!(v == v))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<int32_t>::min());
    // One below the maximum, so that ix + 1 and iy + 1 in Value cannot overflow.
    constexpr double hi = static_cast<double>(std::numeric_limits<int32_t>::max() - 1);
    const double f = std::floor(v);
    if (f <= lo)
        return std::numeric_limits<int32_t>::min();
    if (f >= hi)
        return std::numeric_limits<int32_t>::max() - 1;
    return static_cast<int32_t>(f);
}

// Slope and curvature are zero at t = 0 and t = 1, so neighbouring lattice cells join without a
// crease.
float Fade(float t) noexcept { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

} // namespace

uint32_t ChartNoise::Hash(int32_t x, int32_t y, uint32_t seed) noexcept
{
    uint32_t h = seed * 0x9E3779B1u + 0x7F4A7C15u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = Rotl(h, 13) * 5u + 0xE6546B64u;
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h = Rotl(h, 15) * 0x1B873593u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float ChartNoise::Hash01(int32_t x, int32_t y, uint32_t seed) noexcept
{
    return static_cast<float>(Hash(x, y, seed) & 0xFFFFFFu) * (1.0f / 16777215.0f);
}

float ChartNoise::Value(double x, double y, uint32_t seed) noexcept
{
    const int32_t ix = LatticeOf(x);
    const int32_t iy = LatticeOf(y);
    const float u = static_cast<float>(x - ix);
    const float v = static_cast<float>(y - iy);
    const float fu = Fade(u);
    const float fv = Fade(v);
    const float a = Hash01(ix, iy, seed);
    const float b = Hash01(ix + 1, iy, seed);
    const float c = Hash01(ix, iy + 1, seed);
    const float d = Hash01(ix + 1, iy + 1, seed);
    const float ab = a + (b - a) * fu;
    const float cd = c + (d - c) * fu;
    return ab + (cd - ab) * fv;
}

double ChartNoise::Fbm(double x, double y, uint32_t seed, int32_t octaves) noexcept
{
    double amplitude = 1.0;
    double total = 0.0;
    double norm = 0.0;
    for (int32_t k = 0; k < octaves; ++k)
    {
        const double n = Value(x, y, seed + 1013u * static_cast<uint32_t>(k));
        norm += amplitude;
        total += amplitude * (2.0 * n - 1.0);
        amplitude *= 0.5;
        // The matrix scales by sqrt(1.6^2 + 1.2^2) = 2 and turns by about 37 degrees, so each
        // octave is twice as fine and its lattice does not line up with the one before.
        const double nx = 1.6 * x - 1.2 * y + 17.31;
        const double ny = 1.2 * x + 1.6 * y - 5.17;
        x = nx;
        y = ny;
    }
    return norm > 0.0 ? total / norm : 0.0;
}

} // namespace Duskvane::Presentation
