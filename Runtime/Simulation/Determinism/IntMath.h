#pragma once
// The battle's few non-linear functions in pure integer arithmetic (square roots and lengths,
// a table-driven arctangent in milliradians, sine and cosine in millionths), so that every
// device computes bit-identical results.

#include <array>
#include <cstdint>

namespace Duskvane
{

class IntMath
{
public:
    IntMath() = delete;

    // --- Angle and trigonometry constants ------------------------------------------------------

    // A full turn in whole milliradians; facings run 0 .. TwoPiMilliRad - 1.
    static constexpr int32_t TwoPiMilliRad = 6283;
    // Pi and its multiples in microradians, each rounded on its own (so they are deliberately not
    // exact multiples of one another).
    static constexpr int32_t PiMicroRad = 3141593;
    static constexpr int32_t HalfPiMicroRad = 1570796;
    static constexpr int32_t ThreeHalfPiMicroRad = 4712389;
    static constexpr int32_t TwoPiMicroRad = 6283185;
    // Sine and cosine come out in millionths.
    static constexpr int32_t TrigScale = 1000000;
    // Fraction bits of the fixed-point angle inside the sine series.
    static constexpr int32_t TrigShift = 30;

    // The arctangent of i / 64 in microradians, rounded to nearest, for i = 0 .. 64 (the first
    // octant in 64 steps).
    static constexpr std::array<int32_t, 65> AtanTable = {
        0,      15624,  31240,  46841,  62419,  77967,  93477,  108942, 124355, 139709, 154997,
        170212, 185348, 200399, 215358, 230220, 244979, 259630, 274167, 288587, 302885, 317056,
        331096, 345002, 358771, 372398, 385883, 399221, 412410, 425450, 438337, 451070, 463648,
        476069, 488334, 500441, 512389, 524180, 535811, 547284, 558599, 569756, 580756, 591600,
        602287, 612820, 623199, 633426, 643501, 653426, 663203, 672833, 682317, 691657, 700854,
        709912, 718830, 727611, 736257, 744770, 753151, 761403, 769526, 777524, 785398,
    };

    // --- Roots and lengths ---------------------------------------------------------------------

    // Floor of the square root; 0 for a value of 0 or below.
    static int64_t Sqrt(int64_t value) noexcept;
    // Floor of the length of (dx, dz): Sqrt of dx * dx + dz * dz in wrapping 64-bit arithmetic.
    static int64_t Length(int64_t dx, int64_t dz) noexcept;
    // Ceiling of the length of (dx, dz); 0 when the squared length is 0 or below.
    static int64_t LengthCeiling(int64_t dx, int64_t dz) noexcept;

    // --- Angles ----------------------------------------------------------------------------------

    // Angle of the vector (dx, dz) from +X toward +Z in whole milliradians, 0 .. 6282; 0 for the
    // zero vector. Note the order: the Z component comes first.
    static int32_t Atan2MilliRad(int64_t dz, int64_t dx) noexcept;
    // Cosine and sine of an angle in milliradians (any value; reduced into the circle first), in
    // millionths.
    static void CosSinMicro(int32_t milliRad, int32_t& cos, int32_t& sin) noexcept;
    // Sine in millionths of an angle of 0 .. HalfPiMicroRad microradians, never negative.
    static int32_t SinMicroFirstQuadrant(int64_t microRad) noexcept;

    // --- Small helpers on 32-bit values -----------------------------------------------------------

    static constexpr int32_t Min(int32_t a, int32_t b) noexcept { return a < b ? a : b; }
    static constexpr int32_t Max(int32_t a, int32_t b) noexcept { return a > b ? a : b; }
    // Absolute value; the most negative value wraps to itself.
    static constexpr int32_t Abs(int32_t v) noexcept
    {
        return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
    }
    // lo when v < lo, else v when v < hi, else hi. Unlike std::clamp this is defined for lo > hi
    // (it answers lo for v < lo and hi otherwise).
    static constexpr int32_t Clamp(int32_t v, int32_t lo, int32_t hi) noexcept
    {
        if (v < lo)
        {
            return lo;
        }
        return v < hi ? v : hi;
    }
};

} // namespace Duskvane
