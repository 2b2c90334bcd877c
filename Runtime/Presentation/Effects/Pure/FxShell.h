#pragma once
// The timeline of an artillery shell: a parabola from the gun to the landing point and the
// shrinking ring that marks where it will land. Pure functions; a function that reports
// visibility zeroes its outputs first and leaves them zero when it returns false.

#include "Presentation/Effects/Pure/FxVec3.h"

namespace Duskvane::Presentation
{

class FxShell
{
public:
    // --- Tuning (seconds, shares, and model millimetres scaled by u) ------------------------
    static constexpr float ArcShare = 0.3f;
    static constexpr float MinApexMm = 8.0f;
    static constexpr float MaxApexMm = 60.0f;
    static constexpr float TargetRingLeadSeconds = 0.3f;
    static constexpr float TargetRingLingerSeconds = 0.06f;
    static constexpr float TargetRingStartScale = 1.6f;
    static constexpr float TargetRingSpinRadPerSecond = 2.5f;
    static constexpr float TargetRingBoundaryToleranceSeconds = 0.0001f;

    // --- Path ------------------------------------------------------------------------------
    // 0.3 of the horizontal distance, clamped to 8 .. 60 mm (the lower bound first).
    static float Apex(const FxVec3& from, const FxVec3& to, float u) noexcept;
    // The point at flight share s (not clamped).
    static FxVec3 PositionAt(const FxVec3& from, const FxVec3& to, float apex, float s) noexcept;

    // --- Poses -----------------------------------------------------------------------------
    // Visible while 0 <= age < flight; forward is the parabola's tangent.
    static bool Body(const FxVec3& from, const FxVec3& to, float apex, float age, float flight,
                     FxVec3& position, FxVec3& forward) noexcept;
    // The landing marker: shown over the last 0.3 s of the flight (never before the shot),
    // shrinking from 1.6 radius to radius at landing, spinning, and fading out over the 0.06 s
    // after landing.
    static bool TargetRing(float age, float flight, float radius, float& ringRadius, float& spin,
                           float& coverage) noexcept;
};

} // namespace Duskvane::Presentation
