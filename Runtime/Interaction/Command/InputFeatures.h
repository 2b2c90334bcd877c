#pragma once
// The switches of the touch input: Deck (the command deck beside the screen takes touches and
// is drawn; a product flag, on in the default product) and Gestures (the debug switch of the
// input's extra gestures). Both start off.

namespace Duskvane::Interaction
{

class InputFeatures
{
public:
    InputFeatures() = delete;

    static bool Deck() noexcept { return _deck; }
    static void SetDeck(bool on) noexcept { _deck = on; }

    static bool Gestures() noexcept { return _gestures; }
    static void SetGestures(bool on) noexcept { _gestures = on; }

private:
    // Written once at load on the main thread (and by debug switches), read everywhere after.
    static inline bool _deck = false;
    static inline bool _gestures = false;
};

} // namespace Duskvane::Interaction
