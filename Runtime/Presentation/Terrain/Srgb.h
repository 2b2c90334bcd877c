#pragma once
// An 8-bit gamma-encoded sRGB colour, the byte form of every terrain vertex colour.

#include <cstdint>
#include <string>

namespace Duskvane::Presentation
{

struct LinearRgb;

struct Srgb
{
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;

    constexpr Srgb() noexcept = default;
    constexpr Srgb(uint8_t r, uint8_t g, uint8_t b) noexcept : R(r), G(g), B(b) {}

    // One channel decoded to linear light with the sRGB transfer function.
    static double ToLinear(uint8_t channel) noexcept;
    // One linear value encoded to gamma space, clamped to [0, 1] (NaN gives 0).
    static double ToSrgb01(double linear) noexcept;

    LinearRgb Linear() const noexcept;
    double Luminance() const noexcept;
    // "#RRGGBB" in upper-case hexadecimal.
    std::string ToString() const;

    friend constexpr bool operator==(const Srgb&, const Srgb&) noexcept = default;
};

} // namespace Duskvane::Presentation
