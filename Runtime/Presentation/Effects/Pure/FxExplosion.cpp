/*
 * Sizes an explosion and poses its three layers, each with its own lifetime but all fed the same
 * age and radius. Radius comes first, since the centre and the layers scale with its result.
 * Nothing is stored or random.
 */
#include "Presentation/Effects/Pure/FxExplosion.h"

#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/Pure/FxMath.h"

#include <algorithm>

namespace Duskvane::Presentation
{

float FxExplosion::Radius(float unitLength, float share) noexcept
{
    return std::max(unitLength, 0.0f) * FxMath::Clamp01(share);
}

FxVec3 FxExplosion::Centre(const FxVec3& ground, float radius) noexcept
{
    return ground + FxVec3::Up * (CentreLiftShare * radius);
}

bool FxExplosion::Fireball(float age, float radius, float& shaderAge, float& scale,
                           int32_t& billboardFrame) noexcept
{
    shaderAge = 0.0f;
    scale = 0.0f;
    billboardFrame = 0;
    if (!(age >= 0.0f && age < FireballSeconds))
        return false;
    shaderAge = age;
    scale = radius;
    billboardFrame = FxSequences::FrameAt(FxSequence::Fireball, age);
    return true;
}

bool FxExplosion::Shockwave(float age, float radius, float& ringRadius, float& intensity) noexcept
{
    ringRadius = 0.0f;
    intensity = 0.0f;
    if (!(age >= 0.0f && age < ShockwaveSeconds))
        return false;
    const float s = age / ShockwaveSeconds;
    // The start share 0.3 and the literal 0.7 add up to 1, so the ring ends at the radius; change
    // them together.
    ringRadius = radius * (ShockwaveStartShare + 0.7f * FxMath::EaseOut(s));
    // Squared so the ring dims early: a quarter is left at half time.
    intensity = (1.0f - s) * (1.0f - s);
    return true;
}

bool FxExplosion::Flash(float age, float radius, float& size, float& intensity) noexcept
{
    size = 0.0f;
    intensity = 0.0f;
    if (!(age >= 0.0f && age < FlashSeconds))
        return false;
    const float s = age / FlashSeconds;
    // The factor 3 brings the easing's input to 1 after a third of the flash, about 0.033 s.
    size = FlashShare * radius * (0.6f + 0.4f * FxMath::EaseOut(3.0f * s));
    intensity = (1.0f - s) * (1.0f - s);
    return true;
}

} // namespace Duskvane::Presentation
