/*
 * Reduces a shooter's weapon look to a kind, corrects that kind by whether a shell is queued, and
 * builds the look to draw from a base row and the weapon's own sizes. The overloads that take an
 * entity type fetch its weapon look or kind and forward to the overloads that decide. Those work
 * from their arguments and the constant base table alone, so calls need no particular order.
 */
#include "Presentation/Effects/Pure/FxWeaponTable.h"

#include "Presentation/Pieces/WeaponTable.h"

#include <array>

namespace Duskvane::Presentation
{

namespace
{

// The base looks, indexed by kind.
constexpr std::array<FxWeaponLook, FxWeaponTable::KindCount> BaseLooks{{
    {FxWeaponKind::LightShot, 2.7f, 1.0f, 2.6f, FxSequence::MuzzleFlashA, 2.2f},
    {FxWeaponKind::HeavyShot, 3.4f, 1.5f, 3.6f, FxSequence::MuzzleFlashB, 3.2f},
    {FxWeaponKind::Missile, 2.8f, 0.0f, 3.2f, FxSequence::MuzzleFlashC, 4.0f},
    {FxWeaponKind::Rocket, 3.2f, 0.0f, 4.0f, FxSequence::MuzzleFlashC, 0.0f},
    {FxWeaponKind::Shell, 4.2f, 0.0f, 5.0f, FxSequence::MuzzleFlashB, 0.0f},
}};

} // namespace

FxWeaponKind FxWeaponTable::KindOf(EntityType shooter)
{
    return KindOf(WeaponTable::For(shooter));
}

FxWeaponKind FxWeaponTable::KindOf(const WeaponLook& weapon) noexcept
{
    switch (weapon.Tracer)
    {
    case TracerKind::Heavy:
        return FxWeaponKind::HeavyShot;
    case TracerKind::Missile:
        return weapon.Arcs ? FxWeaponKind::Rocket : FxWeaponKind::Missile;
    case TracerKind::Shell:
        return weapon.Arcs ? FxWeaponKind::Shell : FxWeaponKind::HeavyShot;
    default:
        return FxWeaponKind::LightShot;
    }
}

FxWeaponKind FxWeaponTable::KindFor(EntityType shooter, bool queuedShell)
{
    return KindFor(KindOf(shooter), queuedShell);
}

// The queued flag picks the member within a family: a Rocket with no queued shell becomes a
// Missile, a Shell becomes a HeavyShot. A LightShot has no lobbed partner and borrows Shell.
FxWeaponKind FxWeaponTable::KindFor(FxWeaponKind kindOf, bool queuedShell) noexcept
{
    switch (kindOf)
    {
    case FxWeaponKind::Missile:
    case FxWeaponKind::Rocket:
        return queuedShell ? FxWeaponKind::Rocket : FxWeaponKind::Missile;
    case FxWeaponKind::HeavyShot:
    case FxWeaponKind::Shell:
        return queuedShell ? FxWeaponKind::Shell : FxWeaponKind::HeavyShot;
    default:
        return queuedShell ? FxWeaponKind::Shell : FxWeaponKind::LightShot;
    }
}

bool FxWeaponTable::IsProjectile(FxWeaponKind kind) noexcept
{
    return kind == FxWeaponKind::Missile || kind == FxWeaponKind::Rocket || kind == FxWeaponKind::Shell;
}

bool FxWeaponTable::DamageAtImpact(FxWeaponKind kind) noexcept
{
    return kind == FxWeaponKind::Rocket || kind == FxWeaponKind::Shell;
}

FxWeaponLook FxWeaponTable::LookFor(EntityType shooter, FxWeaponKind kind)
{
    return LookFor(WeaponTable::For(shooter), kind);
}

FxWeaponLook FxWeaponTable::LookFor(const WeaponLook& weapon, FxWeaponKind kind) noexcept
{
    FxWeaponLook look = LookOf(kind);
    if (!weapon.Armed())
        return look;
    if (weapon.FlashMm > 0.0f)
        look.FlashMm = weapon.FlashMm;
    // Only the direct shots draw a tracer.
    const bool tracer = look.Kind == FxWeaponKind::LightShot || look.Kind == FxWeaponKind::HeavyShot;
    // A weapon width of zero keeps the base width, so a HeavyShot stays at 1.5. Missile, Rocket
    // and Shell keep their 0 even if the weapon names a width.
    if (tracer && weapon.TracerWidthMm > 0.0f)
        look.TracerWidthMm = weapon.TracerWidthMm;
    return look;
}

FxWeaponLook FxWeaponTable::LookOf(FxWeaponKind kind) noexcept
{
    // The kind is the row number, so the rows must stay in enumerator order.
    const auto index = static_cast<size_t>(kind);
    return index < BaseLooks.size() ? BaseLooks[index] : BaseLooks[0];
}

} // namespace Duskvane::Presentation
