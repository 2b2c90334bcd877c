#pragma once
// A cubic Bezier curve over four effect-space control points; the missiles and rockets fly
// along one. Neither evaluation clamps its parameter.

#include "Presentation/Effects/Pure/FxVec3.h"

namespace Duskvane::Presentation
{

struct FxBezier3
{
    FxVec3 P0;
    FxVec3 P1;
    FxVec3 P2;
    FxVec3 P3;

    constexpr FxBezier3() noexcept = default;
    constexpr FxBezier3(const FxVec3& p0, const FxVec3& p1, const FxVec3& p2, const FxVec3& p3) noexcept
        : P0(p0), P1(p1), P2(p2), P3(p3)
    {
    }

    // The point at t: (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3.
    constexpr FxVec3 Evaluate(float t) const noexcept
    {
        const float s = 1.0f - t;
        return s * s * s * P0 + 3.0f * s * s * t * P1 + 3.0f * s * t * t * P2 + t * t * t * P3;
    }

    // The tangent at t: 3(1-t)^2 (P1-P0) + 6(1-t) t (P2-P1) + 3 t^2 (P3-P2).
    constexpr FxVec3 Derivative(float t) const noexcept
    {
        const float s = 1.0f - t;
        return 3.0f * s * s * (P1 - P0) + 6.0f * s * t * (P2 - P1) + 3.0f * t * t * (P3 - P2);
    }

    friend constexpr bool operator==(const FxBezier3&, const FxBezier3&) noexcept = default;
};

} // namespace Duskvane::Presentation
