#pragma once
// The gaze cone of the dive view: an explosion inside it must take a slot of the explosion
// budget or is drawn in its reduced form.

#include "Presentation/Effects/Pure/FxVec3.h"

namespace Duskvane::Presentation
{

class FxViewCone
{
public:
    static constexpr float DiveHalfAngleDegrees = 55.0f;
    // cos(55 degrees).
    static constexpr float DiveCosHalfAngle = 0.5735765f;

    // Whether point lies within the cone around forward (any length) from eye; a point at the
    // eye, or a zero gaze, counts as inside.
    static bool Contains(const FxVec3& point, const FxVec3& eye, const FxVec3& forward,
                         float cosHalfAngle) noexcept
    {
        const FxVec3 v = point - eye;
        const float lengthV = v.Length();
        const float lengthF = forward.Length();
        if (!(lengthV > 1e-6f && lengthF > 1e-6f))
            return true;
        return FxVec3::Dot(v, forward) >= lengthV * lengthF * cosHalfAngle;
    }
};

} // namespace Duskvane::Presentation
