/*
 * Computes the plan outline of one feature: an ellipse turned to its axis, with a radius that
 * wobbles around it. Point and FootPoint give positions on the shape, while Reach and Support
 * bound it using the wobble's largest value.
 */
#include "TerrainBorderFeature.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{
constexpr double Amplitude = 0.18; // the outline wobble, relative
constexpr double Foot = 0.5;       // shoreline to underwater foot
} // namespace

double TerrainBorderFeature::Wobble(double theta) const noexcept
{
    // The weights sum to 1, so the result stays within 0.82 to 1.18; whole-number frequencies
    // close the outline after a full turn.
    return 1.0 + Amplitude * (0.5 * std::sin(2.0 * theta + Phase2) + 0.3 * std::sin(3.0 * theta + Phase3) +
                              0.2 * std::sin(5.0 * theta + Phase5));
}

double TerrainBorderFeature::Reach() const noexcept { return std::max(A, B) * 1.18 + Foot; }

double TerrainBorderFeature::Support(double dx, double dz) const noexcept
{
    const double along = A * (dx * AxisX + dz * AxisZ);
    const double across = B * (dz * AxisX - dx * AxisZ);
    // Support of the ellipse enlarged by 1.18, plus the foot. With A 10, B 4 and a direction
    // straight across the axis, this gives 4.72 + 0.5 = 5.22. The direction must have unit length,
    // because the foot is added unscaled.
    return 1.18 * std::sqrt(along * along + across * across) + Foot;
}

void TerrainBorderFeature::Point(double t, double theta, double& x, double& z) const noexcept
{
    const double r = Wobble(theta) * t;
    // Theta is the ellipse parameter, which equals the angle from the axis everywhere only if A
    // and B are equal.
    const double u = std::cos(theta) * r * A;
    const double v = std::sin(theta) * r * B;
    x = CentreX + u * AxisX - v * AxisZ;
    z = CentreZ + u * AxisZ + v * AxisX;
}

void TerrainBorderFeature::FootPoint(double theta, double& x, double& z) const noexcept
{
    Point(1.0, theta, x, z);
    const double dx = x - CentreX, dz = z - CentreZ;
    const double d = std::sqrt(dx * dx + dz * dz);
    // A shoreline point on the centre has no outward direction and is left there.
    if (d > 1e-9)
    {
        x += dx / d * Foot;
        z += dz / d * Foot;
    }
}

} // namespace Duskvane::Presentation
