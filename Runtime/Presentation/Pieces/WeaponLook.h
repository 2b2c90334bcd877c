#pragma once
// How one entity type's shots look: the tracer it fires, the piece part and anchor the shot
// leaves from, the muzzle flash size and tracer width, and whether the shot arcs.

#include "Contracts/Enums.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::Presentation
{

enum class TracerKind : uint8_t
{
    None = 0,
    Bullet = 1,
    Heavy = 2,
    Missile = 3,
    Shell = 4,
};

std::string ToString(TracerKind value);

struct WeaponLook
{
    EntityType Type = EntityType::Skimmer;
    TracerKind Tracer = TracerKind::None;
    std::string MuzzlePart;   // empty: the whole piece
    std::string MuzzleAnchor; // "muzzle" for armed types, empty otherwise
    float FlashMm = 0.0f;
    float TracerWidthMm = 0.0f;
    bool Arcs = false;

    WeaponLook() = default;
    WeaponLook(EntityType type, TracerKind tracer, std::string_view muzzlePart, std::string_view muzzleAnchor,
               float flashMm, float tracerWidthMm, bool arcs)
        : Type(type), Tracer(tracer), MuzzlePart(muzzlePart), MuzzleAnchor(muzzleAnchor), FlashMm(flashMm),
          TracerWidthMm(tracerWidthMm), Arcs(arcs)
    {
    }

    bool Armed() const noexcept { return Tracer != TracerKind::None; }
    bool Heavy() const noexcept { return Tracer == TracerKind::Heavy; }
};

} // namespace Duskvane::Presentation
