#pragma once
// How DIVE is entered: Swoop scales the world smoothly around the player; Blink switches from
// HOLO to DIVE at dive amount 0.55 behind a full fade. Stored in one byte.

#include <cstdint>
#include <string>

namespace Duskvane::View
{

enum class DiveStyle : uint8_t
{
    Swoop = 0,
    Blink = 1,
};

// The member's name, or the decimal value for anything else.
std::string ToString(DiveStyle value);

} // namespace Duskvane::View
