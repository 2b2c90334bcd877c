#pragma once
// The angle and recoil arithmetic of a turning turret, in degrees about the vertical axis:
// yaw 0 points the turret's +x along the piece's facing and a positive yaw turns +x towards -z.
// Angles are wrapped to (-180, 180]; non-finite angles and times count as 0.

namespace Duskvane::Presentation
{

class TurretRigMath
{
public:
    static constexpr float SlewDegPerSecond = 180.0f;
    // Model metres: one model millimetre.
    static constexpr float RecoilDistance = 0.001f;
    static constexpr float RecoilSeconds = 0.08f;
    // The share of the recoil time spent moving back.
    static constexpr float RecoilKickShare = 0.15f;

    // The angle wrapped to (-180, 180]; 0 for a non-finite angle.
    static float WrapDeg(float deg) noexcept;
    // The shortest signed turn from one yaw to another.
    static float DeltaDeg(float fromDeg, float toDeg) noexcept;
    // One frame's turn towards the target at most maxDegPerSecond x dt, along the shorter arc;
    // an exactly opposite target turns with positive yaw.
    static float Slew(float currentDeg, float targetDeg, float maxDegPerSecond, float dt) noexcept;
    // The yaw whose +x axis points along (dx, dz); 0 for a zero direction.
    static float YawTowardDeg(float dx, float dz) noexcept;
    // How far back the body sits t seconds after a shot: out to the full distance in the kick,
    // then a smoothstep home; 0 outside 0 <= t < duration.
    static float RecoilOffset(float t, float distance, float duration) noexcept;
};

} // namespace Duskvane::Presentation
