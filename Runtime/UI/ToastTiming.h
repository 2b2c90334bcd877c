#pragma once
// The curves a toast opens, shows and closes by, as pure functions of its age and duration in
// seconds: the text fades in while the pill unfolds, fades out first at the end, and the pill
// then folds shut on an ease-out cubic.

namespace Duskvane::UI
{

class ToastTiming
{
public:
    ToastTiming() = delete;

    // Fade lengths at or below this count as none.
    static constexpr float MinFade = 0.0001f;

    // Opacity of the text: rises over fadeIn, and falls over half of fadeOut so that it is gone
    // when the pill starts to close, half of fadeOut before the end.
    static float TextAlpha(float age, float duration, float fadeIn, float fadeOut) noexcept;
    // Opening of the pill, 0 shut to 1 open: opens over fadeIn, closes over the last half of
    // fadeOut.
    static float Fold(float age, float duration, float fadeIn, float fadeOut) noexcept;
};

} // namespace Duskvane::UI
