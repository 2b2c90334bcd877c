#pragma once
// Which side a cameo portrait is drawn for: the neutral portrait serves both sides when a side
// has none of its own.

#include <cstdint>

namespace Duskvane::UI
{

enum class CameoTeam : int32_t
{
    Neutral = 0,
    // The player's side.
    Teal = 1,
    // The opponent's side.
    Rust = 2,
};

constexpr int CameoTeamCount = 3;

} // namespace Duskvane::UI
