/*
 * Follows a fingertip with a fade centre and an amount that Advance steps towards its target each
 * frame, and that Strength eases and multiplies by the eased view blend.
 */
#include "Presentation/FingerFade.h"

#include "Presentation/PresentationMath.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

float FingerFade::Strength(float blend) const noexcept
{
    return PresentationMath::Smoothstep(blend) * PresentationMath::Smoothstep(_amount);
}

void FingerFade::Reset() noexcept
{
    _amount = 0.0f;
    _target = 0.0f;
}

void FingerFade::Advance(bool visible, float x, float z, float heightAboveTable, float dt) noexcept
{
    float target = 0.0f;
    if (visible && std::isfinite(x) && std::isfinite(z))
    {
        // With no fade running the centre snaps to the fingertip, so the distance below is zero
        // and the jump test passes.
        if (!(_amount > 0.0f))
        {
            _x = x;
            _z = z;
        }
        const float dx = x - _x;
        const float dz = z - _z;
        constexpr float jump = PresentationMath::FingerFadeJumpMeters * PresentationMath::FingerFadeJumpMeters;
        if (dx * dx + dz * dz <= jump)
        {
            _x = x;
            _z = z;
            target = PresentationMath::FingerHeightWeight(heightAboveTable);
        }
    }
    _target = target;
    const float step = dt > 0.0f ? dt / PresentationMath::FingerFadeSeconds : 0.0f;
    if (target > _amount)
    {
        // Stopping exactly at the target is what lets Settled compare with plain equality.
        _amount = std::min(target, _amount + step);
    }
    else if (target < _amount)
    {
        _amount = std::max(target, _amount - step);
    }
}

} // namespace Duskvane::Presentation
