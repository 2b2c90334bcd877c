#pragma once
// The rise wave: while the view rises from SCREEN to HOLO a soft front sweeps across the window
// from its near edge (minimum z) to its far edge, and everything behind the front stands at
// true height. Pure shapes; each has its own rule for NaN, as stated.

namespace Duskvane::View
{

class RiseWave
{
public:
    RiseWave() = delete;

    static constexpr double DefaultWidth = 0.35;    // front width, share of the window depth
    static constexpr double MinSweepDepth = 1e-6;   // smallest window depth divided by

    // The wave at place q across the window depth (0 near, 1 far): 0 for a NaN rise or q.
    static double S(double rise, double q, double width) noexcept;
    // dS/dq inside the front; 0 elsewhere, for a NaN rise and for q not inside (0, 1).
    static double SlopeV01(double rise, double q, double width) noexcept;
    // The board depth's place across the window, clamped to 0..1; NaN gives 0.
    static double V01(double boardZ, double windowMinZ, double windowMaxZ) noexcept;
    // The largest vertex spacing along the sweep that still draws the front smoothly.
    static double MaxVertexSpacing(double sweepDepth, double width) noexcept;
    // 4r(1 - r): 1 halfway through the rise, 0 at rest.
    static double ScanStrength(double rise) noexcept;
    // The width when positive and finite, else 0.35.
    static double Width(double width) noexcept;
    // Clamp to 0..1; NaN passes unchanged.
    static double Saturate(double v) noexcept;
};

} // namespace Duskvane::View
