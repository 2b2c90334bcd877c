#pragma once
// The colours of one key of the rail or the deck for its state, style and label placement:
// the three colours of the lit material (shell, plate accent, emission), its inks, hold bar,
// rim glow, shadow and a round toggle's hold fill. Pure: no engine state, nothing allocated.

#include "Platform/Math/Color.h"
#include "UI/KeyLayout.h"
#include "UI/KeyState.h"
#include "UI/RailIcon.h"

namespace Duskvane::UI
{

struct KeyLook
{
    // sRGB with alpha. Shell's alpha is 1 on enabled keys and 0 on disabled ones.
    Platform::Color Shell;
    Platform::Color Accent;
    Platform::Color Emission;
    Platform::Color Glyph;
    Platform::Color Label;
    Platform::Color Sublabel;
    Platform::Color Hold;
    Platform::Color Rim;
    Platform::Color Shadow;
    Platform::Color Fill;
    Platform::Color FillGlow;

    static constexpr float ShadowAlpha = 0.5f;
    static constexpr float DisabledShadowAlpha = 0.34f;
    // Black with alpha 1: the emission of an unlit key, and of the housings and pedestals.
    static constexpr Platform::Color NoEmission{0.0f, 0.0f, 0.0f, 1.0f};

    // pulse is the highlight's 0..1 beat (clamped; NaN counts as 0); plateShader says whether
    // keys are drawn with dark icon plates (a round toggle never is).
    static KeyLook For(KeyState state, RailStyle style, LabelPlacement placement, bool plateShader,
                       float pulse) noexcept;
};

} // namespace Duskvane::UI
