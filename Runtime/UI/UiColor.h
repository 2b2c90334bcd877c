#pragma once
// The colour maths the views derive key colours with, in single precision on channels of
// 0..1: the sRGB transfer curves, brightening or darkening by a light factor in linear space,
// and the relative luminance and contrast ratio of WCAG 2 for checking text against its key.
// Nothing here allocates.

#include "Platform/Math/Color.h"

namespace Duskvane::UI
{

class UiColor
{
public:
    UiColor() = delete;

    // --- Transfer curves (one channel) -------------------------------------------------------
    static float ToLinear(float c) noexcept { return Platform::Color::GammaToLinear(c); }
    static float ToSrgb(float c) noexcept { return Platform::Color::LinearToGamma(c); }

    // --- Deriving colours ---------------------------------------------------------------------
    // Red, green and blue of an sRGB colour scaled by k (negative k counts as 0) in linear space
    // and encoded back, without clamping; alpha replaced.
    static Platform::Color ScaleLinear(Platform::Color srgb, float k, float alpha) noexcept;

    // --- Legibility ---------------------------------------------------------------------------
    // Relative luminance of an sRGB colour.
    static float Luminance(Platform::Color srgb) noexcept;
    // (lighter luminance + 0.05) / (darker luminance + 0.05); order of a and b does not matter.
    static float Contrast(Platform::Color a, Platform::Color b) noexcept;
    // Contrast of the text against the albedo lit by a light factor, each lit channel
    // saturating at 1.
    // Colours count as changed when the sum of their squared channel differences is at least
    // 1e-10, so a view writes a tint only when it really moved.
    static bool Differs(Platform::Color a, Platform::Color b) noexcept
    {
        const float dr = a.r - b.r;
        const float dg = a.g - b.g;
        const float db = a.b - b.b;
        const float da = a.a - b.a;
        return dr * dr + dg * dg + db * db + da * da >= 1e-10f;
    }
    static float ContrastOnLit(Platform::Color text, Platform::Color albedo, float light) noexcept;
};

} // namespace Duskvane::UI
