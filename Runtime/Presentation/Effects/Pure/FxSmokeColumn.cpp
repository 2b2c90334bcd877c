/*
 * Poses a smoke column from its age, life, height and seed, with BurnCoverage giving a separate
 * opacity share for burning. Width and lean derive from the current height, so the column keeps
 * its proportions as it grows.
 */
#include "Presentation/Effects/Pure/FxSmokeColumn.h"

#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

float FxSmokeColumn::BurnCoverage(float burn) noexcept
{
    // Written as a negated test so that NaN also gives 0.
    if (!(burn > 0.0f))
        return 0.0f;
    return FxMath::Smoothstep(burn / FullBurn);
}

bool FxSmokeColumn::Column(float age, float life, float heightMm, uint32_t seed, float u,
                           FxColumnPose& pose) noexcept
{
    pose = FxColumnPose{};
    const float span = FxMath::Clamp(life, 0.0f, MaxSeconds);
    if (!(age >= 0.0f && age < span))
        return false;
    const float mm = FxMath::Clamp(heightMm, 0.0f, MaxHeightMm);

    pose.Height = mm * u * (StartShare + 0.8f * FxMath::EaseOut(age / GrowSeconds));
    pose.Width = WidthShare * pose.Height;

    // Keys 0, 1 and 2 give independent draws for direction, lean amount and flipbook phase, each
    // constant over the column's life.
    const float theta = FxMath::TwoPi * FxRandom::Value(seed, 0);
    const float lean = (0.6f + 0.4f * FxRandom::Value(seed, 1)) * LeanShare * pose.Height;
    pose.Lean = FxVec3(std::cos(theta) * lean, 0.0f, std::sin(theta) * lean);

    // A 6 s life fades from 4.5 s; below 3 s the fade takes the second half instead, so a 2 s life
    // fades from 1 s.
    const float fadeStart = std::max(span - FadeSeconds, 0.5f * span);
    pose.Coverage = 1.0f - FxMath::Smoothstep((age - fadeStart) / std::max(span - fadeStart, 0.0001f));
    // A per-column phase of up to one second in the looping flipbook.
    pose.Frame = FxSequences::FrameAt(FxSequence::SmokeColumn, age + FxRandom::Value(seed, 2));
    return true;
}

} // namespace Duskvane::Presentation
