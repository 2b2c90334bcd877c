#pragma once
// The five ways a shot is drawn, and the sizes and muzzle-glow flipbook of each.

#include "Presentation/Effects/FxCatalog.h"

#include <cstdint>
#include <string>

namespace Duskvane::Presentation
{

enum class FxWeaponKind : uint8_t
{
    // Tracer and small muzzle flash.
    LightShot = 0,
    // Heavier tracer and flash.
    HeavyShot = 1,
    // Short-arc missile.
    Missile = 2,
    // High-arc rocket.
    Rocket = 3,
    // Artillery shell on a parabola.
    Shell = 4,
};

constexpr int FxWeaponKindCount = 5;

// The member's name, the decimal number for a value outside the set.
std::string ToString(FxWeaponKind value);

// How one shot of a kind looks; sizes in model millimetres.
struct FxWeaponLook
{
    FxWeaponKind Kind = FxWeaponKind::LightShot;
    float FlashMm = 0.0f;
    // 0: no tracer.
    float TracerWidthMm = 0.0f;
    // The muzzle glow sprite.
    float GlowMm = 0.0f;
    FxSequence GlowSequence = FxSequence::MuzzleFlashA;
    // The glow at the hit point; 0: none.
    float HitGlowMm = 0.0f;

    friend bool operator==(const FxWeaponLook&, const FxWeaponLook&) = default;
};

} // namespace Duskvane::Presentation
