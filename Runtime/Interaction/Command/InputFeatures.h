#pragma once
// The interaction layer's two global switches, set once at load. Gestures (box select,
// double-tap type select and the ALL key) comes only from a debug switch; Deck (the command
// deck) from the product switch. A tuning reads them when it is made.

namespace Duskvane::Interaction
{

class InputFeatures
{
public:
    InputFeatures() = delete;

    static bool Gestures() noexcept { return _gestures; }
    static void SetGestures(bool on) noexcept { _gestures = on; }
    static bool Deck() noexcept { return _deck; }
    static void SetDeck(bool on) noexcept { _deck = on; }

private:
    static inline bool _gestures = false;
    static inline bool _deck = false;
};

} // namespace Duskvane::Interaction
