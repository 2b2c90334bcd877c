#pragma once
// What a key of the rail or the deck is doing this frame, as its colours depend on it.

namespace Duskvane::UI
{

struct KeyState
{
    bool Enabled = false;
    bool Hovered = false;
    bool Pressed = false;
    bool Highlighted = false;
    // A hold under way, and one that has run its full time.
    bool Holding = false;
    bool HoldComplete = false;
};

} // namespace Duskvane::UI
