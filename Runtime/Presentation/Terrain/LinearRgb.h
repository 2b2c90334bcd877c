/*
 * Mixes and scales colours channel by channel without limits, so intermediate values may leave 0
 * to 1; bytes appear only in ToSrgb, through Byte.
 */
#pragma once
// A double-precision linear-light colour; the arithmetic never clamps.

#include "Presentation/Terrain/Srgb.h"

#include <cstdint>

namespace Duskvane::Presentation
{

struct LinearRgb
{
    double R = 0.0;
    double G = 0.0;
    double B = 0.0;

    constexpr LinearRgb() noexcept = default;
    constexpr LinearRgb(double r, double g, double b) noexcept : R(r), G(g), B(b) {}

    // Rec. 709 weights, which sum to 1, so a grey of 0.5 has luminance 0.5.
    double Luminance() const noexcept { return 0.2126 * R + 0.7152 * G + 0.0722 * B; }
    // A t outside 0 to 1 extrapolates: from 0 to 1 at t 1.5 gives 1.5.
    static LinearRgb Lerp(const LinearRgb& a, const LinearRgb& b, double t) noexcept
    {
        return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
    }
    LinearRgb Scaled(double k) const noexcept { return {R * k, G * k, B * k}; }
    friend LinearRgb operator+(const LinearRgb& a, const LinearRgb& b) noexcept
    {
        return {a.R + b.R, a.G + b.G, a.B + b.B};
    }
    // Exact comparison without tolerance; a NaN channel makes a colour unequal to itself.
    friend constexpr bool operator==(const LinearRgb&, const LinearRgb&) noexcept = default;

    // ToSrgb01(linear) x 255 rounded to the nearest byte, halves to even.
    static uint8_t Byte(double linear) noexcept;
    Srgb ToSrgb() const noexcept { return {Byte(R), Byte(G), Byte(B)}; }
};

} // namespace Duskvane::Presentation
