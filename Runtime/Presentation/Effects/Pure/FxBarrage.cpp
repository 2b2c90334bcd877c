/*
 * Poses a barrage's two parts, a hovering light and a slanting shell, as stateless functions of
 * age and seed, so the same inputs give the same frame again. Each zeroes its outputs and returns
 * false outside its time window.
 */
#include "Presentation/Effects/Pure/FxBarrage.h"

#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

bool FxBarrage::Flare(float age, uint32_t seed, const FxVec3& centre, float u, FxVec3& position, float& size,
                      float& intensity) noexcept
{
    position = FxVec3::Zero;
    size = 0.0f;
    intensity = 0.0f;
    if (!(age >= 0.0f && age < FlareSeconds))
        return false;
    const float phi = FxMath::TwoPi * FxRandom::Value(seed, 0);
    // The drift term is 0 until 0.45 s; by age 2.0 it has taken off 6 * 1.55 = 9.3 mm.
    const float climb = FlareHeightMm * FxMath::EaseOut(age / FlareRiseSeconds) -
                        FlareDriftMmPerSecond * std::max(age - FlareRiseSeconds, 0.0f);
    position = FxVec3(centre.X + 1.5f * u * std::sin(2.3f * age + phi), centre.Y + u * climb,
                      centre.Z + 1.5f * u * std::cos(1.7f * age + phi));
    // Flickers at 30 Hz.
    const int32_t slot = FxMath::TruncateToInt(age * 30.0f);
    // Key 0 already gave the phase, so the flicker slots start at key 1.
    size = FlareMm * u * (0.85f + 0.15f * FxRandom::Value(seed, 1 + slot));
    // The fade reaches 0 at 2.0 + 0.3 s, so FlareSeconds must stay the sum of the two.
    intensity = age < WarningSeconds ? 1.0f : 1.0f - (age - WarningSeconds) / FlareFadeSeconds;
    return true;
}

bool FxBarrage::RainShell(float age, const FxVec3& impact, uint32_t seed, float u, FxVec3& position,
                          FxVec3& forward) noexcept
{
    position = FxVec3::Zero;
    forward = FxVec3::Zero;
    if (!(age >= 0.0f && age < RainFallSeconds))
        return false;
    const float theta = FxMath::TwoPi * FxRandom::Value(seed, 0);
    const float s = age / RainFallSeconds;
    const float height = RainHeightMm * u;
    const float h = RainSlantShare * height;
    const FxVec3 slant(std::cos(theta), 0.0f, std::sin(theta));
    position = impact + slant * (h * (1.0f - s)) + FxVec3::Up * (height * (1.0f - s * s));
    // This is the derivative of the position by s, so the shell points along its path; straight
    // down is the fallback for a zero-length result.
    forward = (-slant * h - FxVec3::Up * (2.0f * height * s)).NormalizedOr(-FxVec3::Up);
    return true;
}

} // namespace Duskvane::Presentation
