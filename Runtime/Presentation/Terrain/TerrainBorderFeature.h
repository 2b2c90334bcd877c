#pragma once
// One scenery feature beyond the map edge: a wobbly elliptical mound (a headland continuing the
// map's coast, the ridge behind the far edge, or an island). Logical metres of the terrain field.

#include <cstdint>

namespace Duskvane::Presentation
{

enum class TerrainBorderKind : uint8_t
{
    Headland = 0,
    Island = 1,
};

struct TerrainBorderFeature
{
    TerrainBorderKind Kind = TerrainBorderKind::Headland;
    double CentreX = 0.0;
    double CentreZ = 0.0;
    double AxisX = 1.0; // unit vector of the first semi-axis
    double AxisZ = 0.0;
    double A = 0.0;     // semi-axis along the axis
    double B = 0.0;     // semi-axis across it
    double PeakY = 0.0;
    double Exponent = 1.0;
    double Phase2 = 0.0;
    double Phase3 = 0.0;
    double Phase5 = 0.0;
    double PhaseCrest = 0.0;
    int32_t Chunk = 0; // the map side whose border chunk carries the feature

    TerrainBorderFeature() = default;
    TerrainBorderFeature(TerrainBorderKind kind, double centreX, double centreZ, double axisX, double axisZ, double a,
                         double b, double peakY, double exponent, double phase2, double phase3, double phase5,
                         double phaseCrest, int32_t chunk) noexcept
        : Kind(kind), CentreX(centreX), CentreZ(centreZ), AxisX(axisX), AxisZ(axisZ), A(a), B(b), PeakY(peakY),
          Exponent(exponent), Phase2(phase2), Phase3(phase3), Phase5(phase5), PhaseCrest(phaseCrest), Chunk(chunk)
    {
    }

    // The relative radius of the outline at angle theta.
    double Wobble(double theta) const noexcept;
    // The radius of a circle about the centre holding the whole feature with its foot.
    double Reach() const noexcept;
    // An upper bound on the feature's extent (foot included) from its centre along a unit direction.
    double Support(double dx, double dz) const noexcept;
    // The point at radius parameter t (1 on the shoreline) and angle theta.
    void Point(double t, double theta, double& x, double& z) const noexcept;
    // The shoreline point moved FootM further out: the underwater foot ring.
    void FootPoint(double theta, double& x, double& z) const noexcept;
};

} // namespace Duskvane::Presentation
