#pragma once
// An adaptive low-pass filter for a 3-vector: smooths hard while the value is still and follows
// quickly when it moves, the cut-off rising with the speed. It smooths the fingertip of the
// contact detector and the palm points of the palm detector; its owners copy the three public
// parameters from their tuning before every sample and reset it when a sequence starts afresh.

#include "Interaction/Geometry/Vec3d.h"

namespace Duskvane::Interaction
{

class OneEuroFilter3
{
public:
    // Stored unchecked: the owners validate them through their tuning records.
    OneEuroFilter3(double minCutoffHz, double beta, double derivativeCutoffHz) noexcept;

    // --- Filtering --------------------------------------------------------------------------
    // The first sample after construction or Reset is taken as is. A sample that is not later
    // than the last one (equal, earlier or NaN time) returns the current value and moves
    // nothing. Otherwise the velocity is smoothed at DerivativeCutoffHz and the value at
    // MinCutoffHz + Beta x |velocity|.
    Vec3d Filter(const Vec3d& raw, double timeSeconds) noexcept;

    // Uninitialised, value and velocity Zero, time 0, LastCutoffHz = MinCutoffHz.
    void Reset() noexcept;

    // 1 / (1 + tau / dt) with tau = 1 / (2 pi cutoffHz).
    static double Alpha(double cutoffHz, double dt) noexcept;

    // --- State ------------------------------------------------------------------------------
    bool IsInitialized() const noexcept { return _initialized; }
    const Vec3d& Value() const noexcept { return _value; }
    const Vec3d& Velocity() const noexcept { return _velocity; }
    // The cut-off of the last advancing sample (0 after construction).
    double LastCutoffHz() const noexcept { return _lastCutoffHz; }

    // --- Parameters (may change between samples) --------------------------------------------
    double MinCutoffHz;
    double Beta; // hertz added per unit of speed
    double DerivativeCutoffHz;

private:
    bool _initialized = false;
    Vec3d _value;
    Vec3d _velocity;
    double _time = 0.0;
    double _lastCutoffHz = 0.0;
};

} // namespace Duskvane::Interaction
