#pragma once
// The shot look of every entity type, indexed by the type's value and built once.

#include "Presentation/Pieces/WeaponLook.h"

#include <array>
#include <string_view>

namespace Duskvane::Presentation
{

class WeaponTable
{
public:
    static constexpr std::string_view MuzzleAnchorName = "muzzle";
    static constexpr int32_t Count = 13;

    // Every entry unarmed, then the armed rows.
    static std::array<WeaponLook, Count> Build();
    static void Set(std::array<WeaponLook, Count>& looks, EntityType type, TracerKind tracer, std::string_view part,
                    float flashMm, float widthMm, bool arcs);

    static const std::array<WeaponLook, Count>& Looks();
    // The type's row; an unarmed look carrying the type for a value of 13 or more.
    static WeaponLook For(EntityType type);
    static bool IsArmed(EntityType type);
    static bool IsHeavy(EntityType type);
};

} // namespace Duskvane::Presentation
