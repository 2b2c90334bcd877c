#pragma once
// The timeline of the dust puffs a moving vehicle leaves behind: how far apart they are laid
// and how each one drifts back, rises and grows over its half second.

#include "Presentation/Effects/Pure/FxVec3.h"

#include <cstdint>

namespace Duskvane::Presentation
{

class FxDustWake
{
public:
    // --- Tuning (model millimetres, speeds and seconds) ---------------------------------------
    static constexpr float SpacingMm = 4.0f;
    static constexpr float MinSpeedMmPerSecond = 6.0f;
    static constexpr float MaxPuffsPerSecond = 14.0f;
    static constexpr float Seconds = 0.5f;
    static constexpr float StartMm = 0.9f;
    static constexpr float EndMm = 2.4f;
    static constexpr float BackMmPerSecond = 8.0f;
    static constexpr float RiseMmPerSecond = 3.0f;

    // --- Laying and pose ---------------------------------------------------------------------
    // The distance between two puffs: at least 4 mm and at most 14 puffs a second; infinite
    // (no puffs) below 6 mm a second.
    static float Spacing(float speedMmPerSecond, float u) noexcept;
    // back is the unit horizontal direction behind the vehicle.
    static bool Puff(float age, uint32_t seed, const FxVec3& origin, const FxVec3& back, float u,
                     FxVec3& position, float& size, int32_t& frame) noexcept;
};

} // namespace Duskvane::Presentation
