/*
 * Evaluates a shell's parabolic flight and its landing marker from age and flight time, keeping no
 * state. Apex supplies the height that PositionAt and Body take, and Body gets its position from
 * PositionAt, so the two agree on the path.
 */
#include "Presentation/Effects/Pure/FxShell.h"

#include "Presentation/Effects/Pure/FxMath.h"

#include <algorithm>

namespace Duskvane::Presentation
{

float FxShell::Apex(const FxVec3& from, const FxVec3& to, float u) noexcept
{
    return FxMath::Clamp(ArcShare * (to - from).HorizontalLength(), MinApexMm * u, MaxApexMm * u);
}

FxVec3 FxShell::PositionAt(const FxVec3& from, const FxVec3& to, float apex, float s) noexcept
{
    // The factor 4 makes the lift equal apex at s = 0.5, since s * (1 - s) peaks at 0.25.
    return from + (to - from) * s + FxVec3::Up * (4.0f * apex * s * (1.0f - s));
}

bool FxShell::Body(const FxVec3& from, const FxVec3& to, float apex, float age, float flight,
                   FxVec3& position, FxVec3& forward) noexcept
{
    position = FxVec3::Zero;
    forward = FxVec3::Zero;
    if (!(age >= 0.0f && age < flight))
        return false;
    const float s = age / flight;
    position = PositionAt(from, to, apex, s);
    // Derivative of PositionAt by s: the climb term is positive before mid-flight, zero at s = 0.5
    // and negative after.
    forward = ((to - from) + FxVec3::Up * (4.0f * apex * (1.0f - 2.0f * s))).NormalizedOr(FxVec3::Right);
    return true;
}

bool FxShell::TargetRing(float age, float flight, float radius, float& ringRadius, float& spin,
                         float& coverage) noexcept
{
    ringRadius = 0.0f;
    spin = 0.0f;
    coverage = 0.0f;
    // A 1 s flight starts the ring at 0.7 s; a 0.2 s flight starts it at 0.
    const float start = std::max(flight - TargetRingLeadSeconds, 0.0f);
    // The tolerance keeps the boundary frames from flickering with float rounding of the age.
    const bool visible = start - TargetRingBoundaryToleranceSeconds < age &&
                         age < flight + TargetRingLingerSeconds - TargetRingBoundaryToleranceSeconds;
    if (!visible)
        return false;
    const float span = flight - start;
    // With no lead time to shrink over, the ring goes straight to its landing size.
    const float a = span > 1e-6f ? FxMath::Clamp01((age - start) / span) : 1.0f;
    ringRadius = radius * (TargetRingStartScale - 0.6f * FxMath::EaseOut(a));
    spin = TargetRingSpinRadPerSecond * std::max(age - start, 0.0f);
    coverage = age < flight ? 1.0f : FxMath::Clamp01(1.0f - (age - flight) / TargetRingLingerSeconds);
    return true;
}

} // namespace Duskvane::Presentation
