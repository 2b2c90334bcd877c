#pragma once
// How the two ambience beds share the level at a view amount (SCREEN 0, HOLO 1, DIVE 2): the sea
// rises from a murmur in SCREEN to full in HOLO, then hands over to the wide bed on a quarter
// circle (equal power) over the middle of the HOLO-to-DIVE half.

namespace Duskvane::Audio
{

struct AmbienceMix
{
    static constexpr float ScreenSeaLevel = 0.35f;
    static constexpr double CrossfadeStart = 0.15;
    static constexpr double CrossfadeEnd = 0.85;

    // The sea and wide levels, 0..1; a lambda that is not a number counts as HOLO (1).
    static void ForView(double lambda, float& sea, float& wide) noexcept;
    // t = (x - e0) / (e1 - e0) clamped to 0..1, then t^2 (3 - 2t).
    static double SmoothStep(double e0, double e1, double x) noexcept;
};

} // namespace Duskvane::Audio
