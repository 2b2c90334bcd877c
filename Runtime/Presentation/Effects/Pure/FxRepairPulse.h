#pragma once
// The timeline of a field repair: three rings grow out from the centre 0.4 s apart, the first
// brighter than the others.

#include <cstdint>

namespace Duskvane::Presentation
{

class FxRepairPulse
{
public:
    // --- Tuning (counts, seconds and shares) ---------------------------------------------------
    static constexpr int32_t Pulses = 3;
    static constexpr float PulseSeconds = 0.7f;
    static constexpr float StaggerSeconds = 0.4f;
    static constexpr float StartShare = 0.1f;
    // The life of a repair effect; the third ring ends exactly then.
    static constexpr float Seconds = 1.5f;

    // --- Pose ------------------------------------------------------------------------------
    // Ring k (0..2) at the effect's age.
    static bool Pulse(int32_t k, float age, float radius, float& ringRadius, float& intensity) noexcept;
};

} // namespace Duskvane::Presentation
