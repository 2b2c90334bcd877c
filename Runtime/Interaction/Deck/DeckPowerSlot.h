#pragma once
// One command-power key of the deck: which power, the stars it needs, whether the side has
// them, how far its cooldown has run and whether it can be used now.

#include <cstdint>

namespace Duskvane::Interaction
{

// The same numbering as the battle's PowerKind.
enum class DeckPower : uint8_t
{
    None = 0,
    Barrage = 1,
    FieldRepair = 2,
};

struct DeckPowerSlot
{
    DeckPower Kind = DeckPower::None;
    int32_t StarsRequired = 0;
    bool Unlocked = false;
    double Ready01 = 0.0;
    bool ReadyNow = false;
};

} // namespace Duskvane::Interaction
