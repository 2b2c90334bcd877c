#pragma once
// The exponential DIVE fog and the distance beyond which it hides everything.

namespace Duskvane::View
{

class ViewFog
{
public:
    ViewFog() = delete;

    static constexpr double CullAmount = 0.99;
    static constexpr double DiveFarPlaneM = 1500.0;
    static constexpr double ShippedPeakDensity = 0.002; // per metre

    // 1 - exp(-density x distance); 0 for a density or distance not positive or an infinite
    // density, 1 for an infinite distance.
    static double Amount(double density, double distanceM) noexcept;
    // The peak density scaled by the dive curves' fog at dive amount d.
    static double DensityAt(double peakDensity, double d) noexcept;
    // The distance at which Amount reaches CullAmount; +infinity without fog.
    static float CullDistanceWorldM(double density) noexcept;
};

} // namespace Duskvane::View
