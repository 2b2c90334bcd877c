#pragma once
// The timeline of an explosion: its radius and centre, the fireball, the ground shockwave and
// the opening flash. Pure functions; a function that reports visibility zeroes its outputs
// first and leaves them zero when it returns false.

#include "Presentation/Effects/Pure/FxVec3.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class FxExplosion
{
public:
    // --- Tuning (seconds and shares) ---------------------------------------------------------
    static constexpr float FireballSeconds = 1.2f;
    // Explosion radius of a unit and of a structure, in unit lengths.
    static constexpr float SmallShare = 0.6f;
    static constexpr float LargeShare = 1.0f;
    static constexpr float ShockwaveSeconds = 0.3f;
    static constexpr float ShockwaveStartShare = 0.3f;
    static constexpr float FlashSeconds = 0.1f;
    static constexpr float FlashShare = 0.85f;
    static constexpr float CentreLiftShare = 0.3f;

    // --- Placement ---------------------------------------------------------------------------
    // A share (clamped to 0..1) of the unit length (0 when negative).
    static float Radius(float unitLength, float share) noexcept;
    // The fireball's centre, lifted 0.3 radius above the ground point.
    static FxVec3 Centre(const FxVec3& ground, float radius) noexcept;

    // --- Poses -----------------------------------------------------------------------------
    // Visible for 1.2 s; the shader animates from the age, the billboard fallback plays the
    // fireball flipbook.
    static bool Fireball(float age, float radius, float& shaderAge, float& scale,
                         int32_t& billboardFrame) noexcept;
    // A ring growing from 0.3 radius to the radius over 0.3 s while it fades.
    static bool Shockwave(float age, float radius, float& ringRadius, float& intensity) noexcept;
    // A 0.1 s flash of 0.51 .. 0.85 radius.
    static bool Flash(float age, float radius, float& size, float& intensity) noexcept;
};

} // namespace Duskvane::Presentation
