#pragma once
// How a logical map fits into a window on the table without distortion: the map's and the
// window's sizes, the window metres per logical metre, and the size of the map picture that
// results, centred in the window.

namespace Duskvane::Interaction
{

struct RadarFit
{
    double MapWidthM = 0.0; // logical map size, metres
    double MapDepthM = 0.0;
    double WindowWidth = 0.0; // window size, table metres
    double WindowDepth = 0.0;
    double Scale = 0.0;        // window metres per logical metre; 0 for no fit
    double ContentWidth = 0.0; // MapWidthM * Scale
    double ContentDepth = 0.0; // MapDepthM * Scale

    constexpr RadarFit() noexcept = default;
    constexpr RadarFit(double mapWidthM, double mapDepthM, double windowWidth, double windowDepth,
                       double scale) noexcept
        : MapWidthM(mapWidthM), MapDepthM(mapDepthM), WindowWidth(windowWidth), WindowDepth(windowDepth),
          Scale(scale), ContentWidth(mapWidthM * scale), ContentDepth(mapDepthM * scale)
    {
    }

    constexpr bool IsValid() const noexcept { return Scale > 0.0; }
    // The picture's corner in window-local coordinates, whose origin is the window's centre.
    constexpr double ContentMinX() const noexcept { return -ContentWidth / 2.0; }
    constexpr double ContentMinZ() const noexcept { return -ContentDepth / 2.0; }
    constexpr double LogicalPerRadarMetre() const noexcept { return Scale > 0.0 ? 1.0 / Scale : 0.0; }
};

} // namespace Duskvane::Interaction
