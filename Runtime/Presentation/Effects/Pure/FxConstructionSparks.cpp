#include "Presentation/Effects/Pure/FxConstructionSparks.h"

#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

bool FxConstructionSparks::Streak(int32_t k, float time, uint32_t seed, const FxVec3& baseCentre,
                                  float footprint, float cutHeight, float u, FxVec3& head, FxVec3& tail,
                                  float& width, float& heat) noexcept
{
    head = FxVec3::Zero;
    tail = FxVec3::Zero;
    width = 0.0f;
    heat = 0.0f;
    if (k < 0 || k >= StreaksPerBurst || !(time >= 0.0f))
        return false;
    // A huge clock saturates the burst number; the time into the burst is then far past the
    // streak's life, so nothing shows rather than a wrong burst.
    const int32_t burst = FxMath::TruncateToInt(std::floor(time / BurstIntervalSeconds));
    const float t = time - BurstIntervalSeconds * static_cast<float>(burst);
    if (!(t < StreakSeconds))
        return false;

    // Every burst draws from its own seed, shared by its streaks.
    const uint32_t bs = FxRandom::Hash(seed, burst);
    const FxVec3 origin =
        baseCentre + FxVec3(0.4f * footprint * FxRandom::Signed(bs, 0),
                            (0.3f + 0.7f * FxRandom::Value(bs, 1)) * std::max(cutHeight, 0.0f),
                            0.4f * footprint * FxRandom::Signed(bs, 2));
    const float azimuth = FxMath::TwoPi * FxRandom::Value(bs, 10 + k);
    const FxVec3 dir = FxVec3(std::cos(azimuth), 0.6f + 0.6f * FxRandom::Value(bs, 20 + k), std::sin(azimuth))
                           .NormalizedOr(FxVec3::Up);
    const float speed = SpeedMmPerSecond * u * (0.7f + 0.6f * FxRandom::Value(bs, 30 + k));
    const float fall = 0.5f * (GravityMm * u);

    head = origin + dir * (speed * t) - FxVec3::Up * (fall * t * t);
    const float tt = std::max(t - TrailSeconds, 0.0f);
    tail = origin + dir * (speed * tt) - FxVec3::Up * (fall * tt * tt);
    heat = 1.0f - t / StreakSeconds;
    width = WidthMm * u * (0.5f + 0.5f * heat);
    return true;
}

} // namespace Duskvane::Presentation
