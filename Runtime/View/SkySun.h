#pragma once
// The sun of the DIVE sky: where the panorama's painted sun lies, how the panorama is turned so
// that the sun stands at a bearing from the table's forward direction, and the sun's direction.

namespace Duskvane::View
{

class SkySun
{
public:
    SkySun() = delete;

    static constexpr double PanoSunU = 0.5088;
    static constexpr double PanoSunV = 0.5488;
    static constexpr double BearingFromTableDeg = 33.5;
    // (PanoSunV - 0.5) x 180.
    static constexpr double ElevationDeg = (PanoSunV - 0.5) * 180.0;
    static constexpr double CosElevation = 0.9882710646187888;
    static constexpr double SinElevation = 0.15270986489826305;

    // Degrees from +z toward +x of the table's forward direction, plus the bearing.
    static double SunAzimuthDeg(double forwardX, double forwardZ) noexcept;
    // The turn in [0, 1) that brings the painted sun to the azimuth.
    static double PanoYawTurns(double sunAzimuthDeg) noexcept;
    static void Direction(double sunAzimuthDeg, double& x, double& y, double& z) noexcept;
};

} // namespace Duskvane::View
