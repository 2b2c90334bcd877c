/*
 * Converts colours between sRGB and linear channel by channel, blends them, and packs them to
 * bytes without applying either curve.
 */
#include "Platform/Math/Color.h"

#include "Platform/Math/MathFunctions.h"

#include <cmath>

namespace Duskvane::Platform
{

float Color::GammaToLinear(float value) noexcept
{
    // The straight part near black also takes negatives, keeping them out of pow; 0.04045 / 12.92
    // gives about 0.0031308, the limit used in LinearToGamma.
    if (value <= 0.04045f)
    {
        return value / 12.92f;
    }
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float Color::LinearToGamma(float value) noexcept
{
    if (value <= 0.0031308f)
    {
        return value * 12.92f;
    }
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

Color Color::Linear() const noexcept
{
    return {GammaToLinear(r), GammaToLinear(g), GammaToLinear(b), a};
}

Color Color::Gamma() const noexcept
{
    return {LinearToGamma(r), LinearToGamma(g), LinearToGamma(b), a};
}

Color Color::Lerp(Color x, Color y, float t) noexcept
{
    t = Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color32 Color32::FromColor(Color c) noexcept
{
    auto pack = [](float v) -> uint8_t
    {
        // Written as a negation so that NaN lands here too.
        if (!(v > 0.0f))
        {
            return 0;
        }
        if (v >= 1.0f)
        {
            return 255;
        }
        // Halves round up: 0.5 becomes 127.5, then 128.
        return static_cast<uint8_t>(std::lround(v * 255.0f));
    };
    return {pack(c.r), pack(c.g), pack(c.b), pack(c.a)};
}

} // namespace Duskvane::Platform
