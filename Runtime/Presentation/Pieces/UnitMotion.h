#pragma once
// The engine-free integrator that turns the displayed positions and headings of one unit into
// a smoothed velocity, acceleration and turn rate and from them into sprung pitch and roll: a
// vehicle pitches back when it accelerates, leans out of curves and follows the ground's
// slope; a hovering unit banks into its turns. Frame-rate independent; allocates nothing.

#include "Presentation/Pieces/UnitMotionState.h"

namespace Duskvane::Presentation
{

class UnitMotion
{
public:
    static constexpr float SpringOmega = 13.0f;
    static constexpr float SpringDamping = 0.42f;
    static constexpr float VelocitySmoothing = 0.12f;
    static constexpr float AccelSmoothing = 0.1f;
    static constexpr float PitchPerAccel = 0.025f;
    static constexpr float RollPerAccel = 0.03f;
    static constexpr float BankPerAccel = 0.11f;
    static constexpr float MaxPitchDeg = 10.0f;
    static constexpr float MaxRollDeg = 8.0f;
    static constexpr float MaxBankDeg = 16.0f;
    static constexpr float TeleportMm = 60.0f;
    static constexpr float MaxSubstep = 1.0f / 120.0f;
    static constexpr int MaxSubsteps = 32;

    // Every field 0, then valid at the given position and heading.
    static void Reset(UnitMotionState& state, float xMm, float zMm, float facing) noexcept;
    // One frame. The first step of an invalid state only records the position; a jump longer
    // than TeleportMm, or a position that is not finite, restarts the state.
    static void Step(UnitMotionState& state, float xMm, float zMm, float facing, float slopePitchDeg,
                     float slopeRollDeg, bool hover, float dt) noexcept;
    // A damped spring advanced in place in at most 32 semi-implicit substeps; a spring that
    // blows up lands on its target.
    static void Spring(float& value, float& velocity, float target, float dt) noexcept;
    // The ground's slope in degrees, clamped to -10..10; 0 for a run of 0.001 mm or less.
    static float SlopeDeg(float riseMm, float runMm) noexcept;
    static float WrapRadians(float a) noexcept;
    static float Clamp(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
};

} // namespace Duskvane::Presentation
