#pragma once
// The engine-free maths of the map pictures (the deck's radar and the desk map): fitting the
// logical map into a window while keeping its proportions, converting between logical map
// metres, map fractions (0..1 across the map) and window-local metres, and the curves of a
// ping's growth and fading.

#include "Interaction/Deck/RadarFit.h"

namespace Duskvane::Interaction
{

class RadarMath
{
public:
    RadarMath() = delete;

    static constexpr double RadarWindowWidthM = 0.096;
    static constexpr double RadarWindowDepthM = 0.055;
    static constexpr double DeskMapWidthM = 0.3;
    static constexpr double DeskMapDepthM = 0.17;
    static constexpr double PingDurationS = 1.2;
    // Ring radius at birth and at the end, in fractions of the map picture's depth.
    static constexpr double PingStartRadius = 0.03;
    static constexpr double PingEndRadius = 0.2;
    // Share of a ping's life over which it fades in.
    static constexpr double PingFadeIn = 0.05;

    // Fits the map into the window less an inset on every side (limited to 0.45 of the smaller
    // window side; none unless positive and finite), touching it on the tighter axis. Unless all
    // four sizes are positive and finite the fit has Scale and content 0, and keeps each size
    // only when it is finite. Never raises.
    static RadarFit Fit(double mapWidthM, double mapDepthM, double windowWidth, double windowDepth,
                        double insetM) noexcept;
    // Into the deck's radar window, without inset.
    static RadarFit FitRadar(double mapWidthM, double mapDepthM) noexcept;

    // Every conversion refuses an invalid fit or a non-finite coordinate: outputs 0, false.
    static bool MapToUv(const RadarFit& fit, double x, double z, double& u, double& v) noexcept;
    static bool UvToMap(const RadarFit& fit, double u, double v, double& x, double& z) noexcept;
    static bool MapToLocal(const RadarFit& fit, double x, double z, double& localX, double& localZ) noexcept;
    // True only inside the map (within 1e-9); the outputs are clamped onto the map either way.
    static bool LocalToMap(const RadarFit& fit, double localX, double localZ, double& x, double& z) noexcept;
    // Inside the whole window, inset included.
    static bool InWindow(const RadarFit& fit, double localX, double localZ) noexcept;
    static void ClampToMap(const RadarFit& fit, double& x, double& z) noexcept;
    // The rectangle's part on the map as map fractions; the corners may come in any order.
    static bool ClipRectToUv(double mapWidthM, double mapDepthM, double x0, double z0, double x1, double z1,
                             double& u0, double& v0, double& u1, double& v1) noexcept;

    static double PingAge01(double ageSeconds) noexcept;
    static double PingRadius(double age01) noexcept;
    static double PingAlpha(double age01) noexcept;

    static double Clamp(double v, double lo, double hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
    static bool IsFinite(double v) noexcept;
    // Above 0 and not infinite.
    static bool Positive(double v) noexcept;
    // v when finite, else 0.
    static double Finite(double v) noexcept;
};

} // namespace Duskvane::Interaction
