#pragma once
// Classifies a shot into the effect kind it is drawn as and gives that kind's look, adjusted by
// the shooter's own weapon look. Static and engine-free.

#include "Contracts/Enums.h"
#include "Presentation/Effects/Pure/FxWeaponKind.h"
#include "Presentation/Pieces/WeaponLook.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class FxWeaponTable
{
public:
    static constexpr int32_t KindCount = FxWeaponKindCount;

    // --- Kinds -----------------------------------------------------------------------------
    // The kind a shooter's weapon look suggests: a lobbing launcher fires rockets, a lobbing
    // gun shells; an unarmed look counts as a light shot.
    static FxWeaponKind KindOf(EntityType shooter);
    static FxWeaponKind KindOf(const WeaponLook& weapon) noexcept;
    // The kind actually drawn: a lobbing weapon without a queued shell is drawn as a direct
    // shot, a queued shell always as a lobbed projectile.
    static FxWeaponKind KindFor(EntityType shooter, bool queuedShell);
    static FxWeaponKind KindFor(FxWeaponKind kindOf, bool queuedShell) noexcept;
    static bool IsProjectile(FxWeaponKind kind) noexcept;
    // The kinds whose damage lands with the projectile.
    static bool DamageAtImpact(FxWeaponKind kind) noexcept;

    // --- Looks -----------------------------------------------------------------------------
    // The kind's base look (the light shot's for a kind outside the set) with the shooter's
    // flash size, and its tracer width for the tracer kinds, when the shooter is armed.
    static FxWeaponLook LookFor(EntityType shooter, FxWeaponKind kind);
    static FxWeaponLook LookFor(const WeaponLook& weapon, FxWeaponKind kind) noexcept;
    // The base look alone.
    static FxWeaponLook LookOf(FxWeaponKind kind) noexcept;
};

} // namespace Duskvane::Presentation
