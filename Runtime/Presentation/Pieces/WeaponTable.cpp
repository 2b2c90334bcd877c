/*
 * Holds one row per entity type and answers queries from it. Build fills the whole array, Looks
 * keeps the single shared copy, and the queries index it by the type's numeric value after
 * checking the upper bound.
 */
#include "Presentation/Pieces/WeaponTable.h"

#include <string>

namespace Duskvane::Presentation
{

std::string ToString(TracerKind value)
{
    switch (value)
    {
    case TracerKind::None:
        return "None";
    case TracerKind::Bullet:
        return "Bullet";
    case TracerKind::Heavy:
        return "Heavy";
    case TracerKind::Missile:
        return "Missile";
    case TracerKind::Shell:
        return "Shell";
    }
    // A value outside the enum is printed as its number.
    return std::to_string(static_cast<int>(value));
}

std::array<WeaponLook, WeaponTable::Count> WeaponTable::Build()
{
    std::array<WeaponLook, Count> looks;
    // Every row first gets its own type, since a default WeaponLook would claim to be a Skimmer;
    // types without a Set call below stay unarmed.
    for (int32_t i = 0; i < Count; ++i)
    {
        looks[static_cast<size_t>(i)] = WeaponLook(static_cast<EntityType>(i), TracerKind::None, {}, {}, 0.0f, 0.0f, false);
    }
    Set(looks, EntityType::Skimmer, TracerKind::Bullet, "", 2.7f, 1.0f, false);
    Set(looks, EntityType::Bulwark, TracerKind::Bullet, "turret", 2.7f, 1.0f, false);
    Set(looks, EntityType::Lancer, TracerKind::Heavy, "turret", 3.4f, 1.5f, false);
    Set(looks, EntityType::Howler, TracerKind::Missile, "launcher", 3.6f, 1.2f, true);
    Set(looks, EntityType::Battery, TracerKind::Shell, "gun", 4.2f, 1.4f, false);
    Set(looks, EntityType::Deckhands, TracerKind::Bullet, "", 1.6f, 0.7f, false);
    Set(looks, EntityType::Harpooners, TracerKind::Missile, "", 2.2f, 0.9f, false);
    return looks;
}

// The type's value must be below Count, as it is used directly as the index. The whole row is
// replaced, always with the same anchor name.
void WeaponTable::Set(std::array<WeaponLook, Count>& looks, EntityType type, TracerKind tracer, std::string_view part,
                      float flashMm, float widthMm, bool arcs)
{
    looks[static_cast<size_t>(type)] = WeaponLook(type, tracer, part, MuzzleAnchorName, flashMm, widthMm, arcs);
}

const std::array<WeaponLook, WeaponTable::Count>& WeaponTable::Looks()
{
    // Built on the first call; C++ guarantees one initialisation even if threads arrive together.
    static const std::array<WeaponLook, Count> looks = Build();
    return looks;
}

WeaponLook WeaponTable::For(EntityType type)
{
    const auto index = static_cast<int32_t>(type);
    if (index >= Count)
    {
        return WeaponLook(type, TracerKind::None, {}, {}, 0.0f, 0.0f, false);
    }
    // Returns a copy, strings included, whereas IsArmed and IsHeavy read the shared row in place.
    return Looks()[static_cast<size_t>(index)];
}

bool WeaponTable::IsArmed(EntityType type)
{
    const auto index = static_cast<int32_t>(type);
    return index < Count && Looks()[static_cast<size_t>(index)].Armed();
}

bool WeaponTable::IsHeavy(EntityType type)
{
    const auto index = static_cast<int32_t>(type);
    return index < Count && Looks()[static_cast<size_t>(index)].Heavy();
}

} // namespace Duskvane::Presentation
