/*
 * Looks up terrain colours, blends and scales colours in float, packs them into 8-bit vertex
 * colours and computes luminance and contrast. Results depend on the arguments and the palette's
 * constants alone. Luminance decodes its channels through Channel, while Vertex uses the colour
 * type's own Linear.
 */
#include "Presentation/Palette.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

Palette::Color Palette::Terrain(TerrainKind kind) noexcept
{
    switch (kind)
    {
    case TerrainKind::Water:
        return Seabed;
    case TerrainKind::Shore:
        return Shore;
    case TerrainKind::Hill:
        return Hill;
    case TerrainKind::Cliff:
        return Cliff;
    default:
        return Ground;
    }
}

Palette::Color Palette::Mix(Color a, Color b, float t) noexcept
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Palette::Color Palette::Scale(Color c, float brightness) noexcept
{
    return {c.r * brightness, c.g * brightness, c.b * brightness, c.a};
}

namespace
{

// Clamped to 0..1 (NaN to 0), scaled to a byte and rounded half to even.
uint8_t ToByte(float channel) noexcept
{
    // A comparison with NaN is false, so NaN takes the 0 branch and never reaches the cast to a
    // byte, where it would be undefined.
    float v = channel > 0.0f ? channel : 0.0f;
    v = v < 1.0f ? v : 1.0f;
    // nearbyint follows the current rounding mode; under the default one 0.5 gives 127.5 and then
    // 128.
    return static_cast<uint8_t>(std::nearbyint(v * 255.0f));
}

} // namespace

Palette::Color32 Palette::Vertex(Color srgb, bool linearSpace, float litAmount) noexcept
{
    Color c = linearSpace ? srgb.Linear() : srgb;
    // Set after the conversion, so the lit amount is packed without being decoded as a colour.
    c.a = litAmount;
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

float Palette::Channel(float c) noexcept
{
    if (c <= 0.04045f)
    {
        return c / 12.92f;
    }
    return static_cast<float>(std::pow(static_cast<double>((c + 0.055f) / 1.055f), 2.4));
}

float Palette::RelativeLuminance(Color srgb) noexcept
{
    return 0.2126f * Channel(srgb.r) + 0.7152f * Channel(srgb.g) + 0.0722f * Channel(srgb.b);
}

float Palette::ContrastRatio(Color a, Color b) noexcept
{
    const float la = RelativeLuminance(a);
    const float lb = RelativeLuminance(b);
    // Putting the larger luminance on top makes the argument order irrelevant, and 0.05 keeps the
    // divisor above zero for black: 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

} // namespace Duskvane::Presentation
