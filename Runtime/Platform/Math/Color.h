#pragma once
// A linear-float RGBA colour (material colours, vertex colours before packing, clear
// colours), with the sRGB transfer curve in both directions.

#include <cstdint>

namespace Duskvane::Platform
{

struct Color32;

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() noexcept = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) noexcept : r(r_), g(g_), b(b_), a(a_) {}

    // --- constants ---------------------------------------------------------------------
    static constexpr Color White() noexcept { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() noexcept { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() noexcept { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // --- colour space ------------------------------------------------------------------
    // The colour's r, g and b taken from sRGB-encoded (gamma) to linear; alpha unchanged.
    Color Linear() const noexcept;
    // The colour's r, g and b taken from linear to sRGB-encoded (gamma); alpha unchanged.
    Color Gamma() const noexcept;
    // One channel of the sRGB curves.
    static float GammaToLinear(float value) noexcept;
    static float LinearToGamma(float value) noexcept;

    // Each channel interpolated, t clamped to [0, 1].
    static Color Lerp(Color a, Color b, float t) noexcept;

    // Exact member-wise equality.
    friend constexpr bool operator==(Color, Color) noexcept = default;
};

// A colour packed to one byte per channel, as vertex colours are stored.
struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() noexcept = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) noexcept : r(r_), g(g_), b(b_), a(a_) {}

    // Each channel clamped to [0, 1] and rounded to the nearest of 0..255 (NaN packs as 0).
    static Color32 FromColor(Color c) noexcept;
    // Each byte over 255.
    constexpr Color ToColor() const noexcept { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    friend constexpr bool operator==(Color32, Color32) noexcept = default;
};

} // namespace Duskvane::Platform
