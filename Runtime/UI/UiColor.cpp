/*
 * Scales colours in linear light and measures contrast, going through the sRGB curves channel by
 * channel.
 */
#include "UI/UiColor.h"

#include <algorithm>

namespace Duskvane::UI
{

Platform::Color UiColor::ScaleLinear(Platform::Color srgb, float k, float alpha) noexcept
{
    if (k < 0.0f)
    {
        k = 0.0f;
    }
    return {ToSrgb(k * ToLinear(srgb.r)), ToSrgb(k * ToLinear(srgb.g)), ToSrgb(k * ToLinear(srgb.b)), alpha};
}

float UiColor::Luminance(Platform::Color srgb) noexcept
{
    // The weights add up to 1, so white has luminance 1 and black 0, a contrast of 1.05 / 0.05 =
    // 21.
    return 0.2126f * ToLinear(srgb.r) + 0.7152f * ToLinear(srgb.g) + 0.0722f * ToLinear(srgb.b);
}

float UiColor::Contrast(Platform::Color a, Platform::Color b) noexcept
{
    const float la = Luminance(a);
    const float lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

float UiColor::ContrastOnLit(Platform::Color text, Platform::Color albedo, float light) noexcept
{
    // Only the albedo is lit; the text keeps its colour.
    const auto lit = [light](float c) { return ToSrgb(std::min(1.0f, ToLinear(c) * light)); };
    return Contrast(text, {lit(albedo.r), lit(albedo.g), lit(albedo.b), 1.0f});
}

} // namespace Duskvane::UI
