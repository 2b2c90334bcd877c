#pragma once
// Classes of touch targets as flags: a pick accepts a target when its class bit is in the
// filter.

#include <cstdint>

namespace Duskvane::Interaction
{

enum class TargetFilter : uint8_t
{
    None = 0,
    FriendlyUnits = 1,
    FriendlyFoundry = 2,
    FriendlyOtherStructures = 4,
    EnemyUnits = 8,
    EnemyStructures = 16,
    Friendly = 7,
    Enemy = 24,
    All = 31,
};

constexpr TargetFilter operator|(TargetFilter a, TargetFilter b) noexcept
{
    return static_cast<TargetFilter>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool Overlaps(TargetFilter a, TargetFilter b) noexcept
{
    return (static_cast<uint8_t>(a) & static_cast<uint8_t>(b)) != 0;
}

// What lies under a fingertip: nothing accepted, one candidate, or several.
enum class PickKind : uint8_t
{
    None = 0,
    Single = 1,
    Ambiguous = 2,
};

} // namespace Duskvane::Interaction
