/*
 * Decides how far apart puffs are laid and poses each one from its age and seed. One eased
 * progress value drives the backward travel, sideways drift, rise and growth together.
 */
#include "Presentation/Effects/Pure/FxDustWake.h"

#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

#include <algorithm>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// A puff's growth, as single precision computes it.
constexpr float GrowthMm = FxDustWake::EndMm - FxDustWake::StartMm;
static_assert(GrowthMm == 1.5000001f);

} // namespace

float FxDustWake::Spacing(float speedMmPerSecond, float u) noexcept
{
    // A NaN speed fails this test too and lays no puffs.
    if (!(speedMmPerSecond >= MinSpeedMmPerSecond))
        return std::numeric_limits<float>::infinity();
    // The two limits meet at 4 * 14 = 56 mm/s; at 84 mm/s the spacing becomes 6 mm, times u.
    return std::max(SpacingMm, speedMmPerSecond / MaxPuffsPerSecond) * u;
}

bool FxDustWake::Puff(float age, uint32_t seed, const FxVec3& origin, const FxVec3& back, float u,
                      FxVec3& position, float& size, int32_t& frame) noexcept
{
    position = FxVec3::Zero;
    size = 0.0f;
    frame = 0;
    if (!(age >= 0.0f && age < Seconds))
        return false;
    const float a = FxMath::EaseOut(age / Seconds);
    const float travel = BackMmPerSecond * Seconds * u * a;
    const float rise = RiseMmPerSecond * Seconds * u * a;
    const float drift = 1.2f * u * a * FxRandom::Signed(seed, 0);
    // back turned a quarter circle in the ground plane, which makes the drift purely sideways.
    const FxVec3 across(-back.Z, 0.0f, back.X);
    position = origin + back * travel + across * drift + FxVec3::Up * rise;
    size = (0.85f + 0.3f * FxRandom::Value(seed, 1)) * u * (StartMm + GrowthMm * a);
    frame = FxSequences::FrameAt(FxSequence::Dust, age);
    return true;
}

} // namespace Duskvane::Presentation
