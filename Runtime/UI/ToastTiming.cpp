/*
 * Computes the opacity of a toast's text and the opening of its pill from its age, without stored
 * state.
 */
#include "UI/ToastTiming.h"

#include <algorithm>

namespace Duskvane::UI
{

namespace
{

float InTerm(float age, float fadeIn) noexcept
{
    return fadeIn > ToastTiming::MinFade ? age / fadeIn : 1.0f;
}

float HalfFadeOut(float fadeOut) noexcept
{
    return std::max(fadeOut / 2.0f, ToastTiming::MinFade);
}

} // namespace

float ToastTiming::TextAlpha(float age, float duration, float fadeIn, float fadeOut) noexcept
{
    const float h = HalfFadeOut(fadeOut);
    // For duration 3 and fadeOut 0.4, h is 0.2: the text fades from age 2.6 to 2.8.
    return std::clamp(std::min(InTerm(age, fadeIn), (duration - h - age) / h), 0.0f, 1.0f);
}

float ToastTiming::Fold(float age, float duration, float fadeIn, float fadeOut) noexcept
{
    const float h = HalfFadeOut(fadeOut);
    const float x = std::min(InTerm(age, fadeIn), (duration - age) / h);
    const float u = x < 0.0f ? 1.0f : 1.0f - std::min(x, 1.0f);
    // Halfway, u = 0.5 gives 1 - 0.125 = 0.875.
    return 1.0f - u * u * u;
}

} // namespace Duskvane::UI
