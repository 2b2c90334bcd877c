/*
 * Converts between 8-bit gamma-encoded sRGB and linear light, one channel at a time. Linear
 * decodes the three channels, and Luminance is taken from that linear colour, not from the encoded
 * bytes.
 */
#include "Srgb.h"

#include "LinearRgb.h"

#include <cmath>

namespace Duskvane::Presentation
{

double Srgb::ToLinear(uint8_t channel) noexcept
{
    const double x = channel / 255.0;
    // The curve's straight foot covers bytes 0 to 10, since 10 / 255 is about 0.0392; byte 11
    // already takes the power branch.
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double Srgb::ToSrgb01(double linear) noexcept
{
    // Written as a negated comparison so that NaN, which fails every ordering, also lands here.
    if (!(linear > 0.0))
        return 0.0;
    if (linear >= 1.0)
        return 1.0;
    if (linear <= 0.0031308)
        return 12.92 * linear;
    return 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

LinearRgb Srgb::Linear() const noexcept { return {ToLinear(R), ToLinear(G), ToLinear(B)}; }

double Srgb::Luminance() const noexcept { return Linear().Luminance(); }

std::string Srgb::ToString() const
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (uint8_t c : {R, G, B})
    {
        // High nibble first: 201 gives 12 and 9, so "C9".
        text += Digits[c >> 4];
        text += Digits[c & 15];
    }
    return text;
}

uint8_t LinearRgb::Byte(double linear) noexcept
{
    // The encoded value lies in [0, 1], so the rounded product is a byte.
    return static_cast<uint8_t>(std::nearbyint(Srgb::ToSrgb01(linear) * 255.0));
}

} // namespace Duskvane::Presentation
