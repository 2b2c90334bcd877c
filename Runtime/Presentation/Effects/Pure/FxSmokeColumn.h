#pragma once
// The timeline of the smoke column over a wreck or a burning structure: it grows, leans with
// the seed, loops its flipbook and fades at the end of its life.

#include "Presentation/Effects/Pure/FxVec3.h"

#include <cstdint>

namespace Duskvane::Presentation
{

// The pose of one smoke column.
struct FxColumnPose
{
    float Height = 0.0f;
    float Width = 0.0f;
    // Horizontal offset of the top (Y = 0).
    FxVec3 Lean;
    // Smoke-column flipbook frame.
    int32_t Frame = 0;
    // Opacity share 0..1.
    float Coverage = 0.0f;

    friend bool operator==(const FxColumnPose&, const FxColumnPose&) = default;
};

class FxSmokeColumn
{
public:
    // --- Tuning (seconds, shares and model millimetres) ----------------------------------------
    static constexpr float MaxSeconds = 6.0f;
    static constexpr float MaxHeightMm = 60.0f;
    static constexpr float GrowSeconds = 1.2f;
    static constexpr float FadeSeconds = 1.5f;
    static constexpr float StartShare = 0.2f;
    static constexpr float WidthShare = 0.5f;
    static constexpr float LeanShare = 0.18f;
    static constexpr float FullBurn = 0.5f;
    // A wreck's smoke fades out over this time once the wreck is gone.
    static constexpr float WreckGoneSeconds = 0.5f;

    // --- Poses -----------------------------------------------------------------------------
    // The opacity share of a burn amount: 0 unless positive, full at 0.5.
    static float BurnCoverage(float burn) noexcept;
    // The column at age of a life (clamped to 0..6 s) and height (clamped to 0..60 mm).
    static bool Column(float age, float life, float heightMm, uint32_t seed, float u,
                       FxColumnPose& pose) noexcept;
};

} // namespace Duskvane::Presentation
