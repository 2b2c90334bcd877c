#include "Interaction/Contact/OneEuroFilter3.h"

namespace Duskvane::Interaction
{

OneEuroFilter3::OneEuroFilter3(double minCutoffHz, double beta, double derivativeCutoffHz) noexcept
    : MinCutoffHz(minCutoffHz), Beta(beta), DerivativeCutoffHz(derivativeCutoffHz)
{
}

Vec3d OneEuroFilter3::Filter(const Vec3d& raw, double timeSeconds) noexcept
{
    if (!_initialized)
    {
        _value = raw;
        _velocity = Vec3d::Zero;
        _time = timeSeconds;
        _lastCutoffHz = MinCutoffHz;
        _initialized = true;
        return raw;
    }

    const double dt = timeSeconds - _time;
    if (!(dt > 0.0))
    {
        // A repeated, earlier or NaN time would divide by zero or run the filter backwards.
        return _value;
    }
    _time = timeSeconds;

    // Measured against the previous filtered value, not the previous raw one.
    const Vec3d rawVelocity = (raw - _value) / dt;
    _velocity = _velocity + Alpha(DerivativeCutoffHz, dt) * (rawVelocity - _velocity);
    const double cutoff = MinCutoffHz + Beta * _velocity.Length();
    _value = _value + Alpha(cutoff, dt) * (raw - _value);
    _lastCutoffHz = cutoff;
    return _value;
}

void OneEuroFilter3::Reset() noexcept
{
    _initialized = false;
    _value = Vec3d::Zero;
    _velocity = Vec3d::Zero;
    _time = 0.0;
    _lastCutoffHz = MinCutoffHz;
}

double OneEuroFilter3::Alpha(double cutoffHz, double dt) noexcept
{
    constexpr double TwoPi = 6.283185307179586;
    const double tau = 1.0 / (TwoPi * cutoffHz);
    return 1.0 / (1.0 + tau / dt);
}

} // namespace Duskvane::Interaction
