/*
 * Poses one ring of the repair effect from its index and age, widening it from 0.1 of the radius
 * to the full radius as it dims.
 */
#include "Presentation/Effects/Pure/FxRepairPulse.h"

#include "Presentation/Effects/Pure/FxMath.h"

#include <cmath>

namespace Duskvane::Presentation
{

bool FxRepairPulse::Pulse(int32_t k, float age, float radius, float& ringRadius, float& intensity) noexcept
{
    ringRadius = 0.0f;
    intensity = 0.0f;
    if (k < 0 || k >= Pulses)
        return false;
    // Ring 1 runs from 0.4 to 1.1 s, so it overlaps both neighbours.
    const float a = age - StaggerSeconds * static_cast<float>(k);
    if (!(a >= 0.0f && a < PulseSeconds))
        return false;
    const float s = a / PulseSeconds;
    ringRadius = radius * (StartShare + 0.9f * FxMath::EaseOut(s));
    const float strength = k == 0 ? 1.0f : 0.7f;
    intensity = strength * (1.0f - s) * std::sqrt(1.0f - s);
    return true;
}

} // namespace Duskvane::Presentation
