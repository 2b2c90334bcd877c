/*
 * Computes a ground decal's radius, coverage and rotation from its age, with no stored state.
 */
#include "Presentation/Effects/Pure/FxCrater.h"

#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

namespace Duskvane::Presentation
{

namespace
{

// The decal's growth from its start share, as single precision computes it.
constexpr float PopSpan = 1.0f - FxCrater::StartShare;
// Changing StartShare stops the build here until the literal is updated too.
static_assert(PopSpan == 0.39999998f);

} // namespace

bool FxCrater::Decal(float age, float life, float radius, uint32_t seed, float& decalRadius, float& coverage,
                     float& rotation) noexcept
{
    decalRadius = 0.0f;
    coverage = 0.0f;
    rotation = 0.0f;
    // A zero, negative or NaN life also fails this test, so the division below has a positive
    // divisor.
    if (!(age >= 0.0f && age < life))
        return false;
    decalRadius = radius * (StartShare + PopSpan * FxMath::EaseOut(age / PopSeconds));
    const float share = age / life;
    // At share 0.85 the fade is halfway, (0.85 - 0.7) / 0.3 = 0.5.
    coverage = share > FadeFrom ? 1.0f - FxMath::Smoothstep((share - FadeFrom) / (1.0f - FadeFrom)) : 1.0f;
    rotation = FxMath::TwoPi * FxRandom::Value(seed, 0);
    return true;
}

} // namespace Duskvane::Presentation
