/*
 * Keeps the centre and zoom of a map seen through a window and moves them by panning, coasting,
 * jumping and zooming. A pan goes through BeginPan, UpdatePan and EndPan; its recent samples set
 * the release velocity, which Tick then spends in Coast. The centre may overshoot the bounds: a
 * pan keeps a raw centre without resistance and shows a stretched one, and Coast springs the shown
 * one back. Jumps are started by JumpTo and advanced by Tick, which does not move the map while it
 * is frozen or held by a pan.
 */
#include "View/MapViewport.h"

#include <cmath>
#include <limits>

namespace Duskvane::View
{
namespace
{

constexpr double Infinity = std::numeric_limits<double>::infinity();
// Slack of the release window's age test.
constexpr double SampleAgeSlack = 1e-9;
// Shortest span of samples that sets a release velocity.
constexpr double MinReleaseSpan = 0.005;
// The shown overshoot never quite reaches 3 m; Unstretch caps it just below.
constexpr double MaxShownOvershoot = 2.999997;
// Just under 1, so that rounding in the summed time steps cannot delay the arrival by another
// tick.
constexpr double JumpArrival = 0.999999999;

} // namespace

// The map size is settled first because the window's fallbacks are computed from it. A NaN
// _lastTick means that no time has been seen yet.
MapViewport::MapViewport(double mapWidthM, double mapDepthM, double windowWidthM, double windowDepthM,
                         double zeta) noexcept
    : _lastTick(std::numeric_limits<double>::quiet_NaN())
{
    _mapWidthM = Positive(mapWidthM, 24.0);
    _mapDepthM = Positive(mapDepthM, 16.0);
    _windowWidthM = Positive(windowWidthM, _mapWidthM * KBase);
    _windowDepthM = Positive(windowDepthM, _mapDepthM * KBase);
    _zeta = ClampZeta(Positive(zeta, DefaultZeta));
    _centreX = _mapWidthM / 2.0;
    _centreZ = _mapDepthM / 2.0;
}

bool MapViewport::IsAnimating() const noexcept
{
    // The velocities can be compared with exactly 0 because Coast and EndPan set slow ones to 0,
    // and Coast likewise snaps the centre onto the bound.
    return _jumping || _velX != 0.0 || _velZ != 0.0 || OutsideBounds(_centreX, _centreZ);
}

bool MapViewport::OutsideBounds(double x, double z) const noexcept
{
    return x < MinCentreX() || x > MaxCentreX() || z < MinCentreZ() || z > MaxCentreZ();
}

void MapViewport::SetFrozen(bool frozen) noexcept
{
    // Freezing drops the coasting speed but keeps a jump under way, which goes on from the same
    // place after thawing.
    _frozen = frozen;
    if (frozen)
    {
        _velX = 0.0;
        _velZ = 0.0;
    }
}

double MapViewport::CloseZeta(double tallestModelHeightM) noexcept
{
    // Written as a negated test so that NaN, like zero, negative and infinite heights, gives the
    // cap.
    if (!(tallestModelHeightM > 0.0) || tallestModelHeightM == Infinity)
    {
        return CloseZetaCap;
    }
    // The taller the model, the smaller the zoom, in inverse proportion, but never below MinZeta.
    return Clamp(std::fmin(CloseZetaCap, CloseHeightBudgetM / tallestModelHeightM), MinZeta, CloseZetaCap);
}

void MapViewport::SetWindow(double windowWidthM, double windowDepthM) noexcept
{
    // Each side falls back to its present value on its own, so one bad size does not discard the
    // other. The centre is left alone here; if it now lies outside the bounds, Coast brings it
    // back.
    _windowWidthM = Positive(windowWidthM, _windowWidthM);
    _windowDepthM = Positive(windowDepthM, _windowDepthM);
}

void MapViewport::BeginPan(double u, double v, double nowSeconds) noexcept
{
    if (_frozen || !IsFinite(u) || !IsFinite(v))
    {
        return;
    }
    _panning = true;
    _panU = u;
    _panV = v;
    _velX = 0.0;
    _velZ = 0.0;
    _jumping = false;
    // The raw centre is recovered from the shown one, so grabbing the map while it is overshot
    // does not make it jump at the first move.
    _rawX = Unstretch(_centreX, MinCentreX(), MaxCentreX());
    _rawZ = Unstretch(_centreZ, MinCentreZ(), MaxCentreZ());
    _sampleCount = 0;
    _sampleHead = 0;
    AddSample(nowSeconds, u, v);
}

void MapViewport::ApplyPanPoint(double u, double v) noexcept
{
    const double perLogical = _zeta * KBase;
    // The centre moves against the hand, so the map follows it. With _zeta * KBase at 0.05, a move
    // of 0.1 shifts the raw centre by 2 logical metres.
    _rawX -= (u - _panU) / perLogical;
    _rawZ -= (v - _panV) / perLogical;
    // Stretching starts afresh from the raw centre at each point; stretching the shown centre
    // again would pile up resistance, and moving back would not retrace the path.
    _centreX = Stretch(_rawX, MinCentreX(), MaxCentreX());
    _centreZ = Stretch(_rawZ, MinCentreZ(), MaxCentreZ());
    _panU = u;
    _panV = v;
}

void MapViewport::UpdatePan(double u, double v, double nowSeconds) noexcept
{
    if (!_panning || _frozen || !IsFinite(u) || !IsFinite(v))
    {
        return;
    }
    ApplyPanPoint(u, v);
    AddSample(nowSeconds, u, v);
}

void MapViewport::EndPan(double u, double v, double nowSeconds) noexcept
{
    if (!_panning)
    {
        return;
    }
    // The release point is applied and sampled before _panning is cleared, since UpdatePan ignores
    // calls outside a pan.
    UpdatePan(u, v, nowSeconds);
    _velX = 0.0;
    _velZ = 0.0;
    // Cleared even when frozen, so that a pan ended during a freeze does not stay held.
    _panning = false;
    if (_frozen)
    {
        return;
    }
    if (_sampleCount >= 2)
    {
        const int newest = (_sampleHead - 1 + SampleCapacity) % SampleCapacity;
        const double tN = _sampleT[static_cast<size_t>(newest)];
        int base = newest;
        // Walks back from the newest sample and stops at the first one too old, leaving base at
        // the oldest sample inside the window. Movement before a pause therefore does not count
        // towards the release.
        for (int i = 1; i < _sampleCount; ++i)
        {
            const int index = (newest - i + SampleCapacity) % SampleCapacity;
            if (!(_sampleT[static_cast<size_t>(index)] >= tN - PanVelocityWindowSeconds - SampleAgeSlack))
            {
                break;
            }
            base = index;
        }
        const double span = tN - _sampleT[static_cast<size_t>(base)];
        // A shorter span would divide by almost nothing and turn jitter into a large speed; the
        // velocity then stays 0.
        if (span >= MinReleaseSpan)
        {
            const double perLogical = _zeta * KBase;
            const auto release = [&](const std::array<double, SampleCapacity>& axis) {
                // Negated and divided by the zoom as in ApplyPanPoint, so coasting carries on in
                // the direction of the drag.
                double velocity = -(axis[static_cast<size_t>(newest)] - axis[static_cast<size_t>(base)]) / span /
                                  perLogical;
                velocity = Clamp(velocity, -MaxReleaseSpeed, MaxReleaseSpeed);
                return std::fabs(velocity) < StopSpeed ? 0.0 : velocity;
            };
            _velX = release(_sampleU);
            _velZ = release(_sampleV);
        }
    }
    // Coasting starts from the release.
    if (IsFinite(nowSeconds) && (std::isnan(_lastTick) || nowSeconds > _lastTick))
    {
        _lastTick = nowSeconds;
    }
}

void MapViewport::AddSample(double t, double u, double v) noexcept
{
    if (!IsFinite(t))
    {
        return;
    }
    if (_sampleCount > 0)
    {
        const int newest = (_sampleHead - 1 + SampleCapacity) % SampleCapacity;
        // Times in the ring never decrease, which the backward walk in EndPan relies on; equal
        // times are accepted.
        if (t < _sampleT[static_cast<size_t>(newest)])
        {
            return;
        }
    }
    const auto head = static_cast<size_t>(_sampleHead);
    _sampleT[head] = t;
    _sampleU[head] = u;
    _sampleV[head] = v;
    // Once the ring is full, the next write replaces the oldest sample while the count stays at
    // capacity.
    _sampleHead = (_sampleHead + 1) % SampleCapacity;
    if (_sampleCount < SampleCapacity)
    {
        ++_sampleCount;
    }
}

void MapViewport::JumpTo(double x, double z, double seconds) noexcept
{
    if (_frozen || _panning || !IsFinite(x) || !IsFinite(z))
    {
        return;
    }
    _velX = 0.0;
    _velZ = 0.0;
    const double toX = Clamp(x, MinCentreX(), MaxCentreX());
    const double toZ = Clamp(z, MinCentreZ(), MaxCentreZ());
    // A zero, negative, NaN or infinite duration moves the centre at once, which also keeps Tick
    // from dividing by such a value.
    if (seconds > 0.0 && seconds != Infinity)
    {
        _jumping = true;
        _jumpFromX = _centreX;
        _jumpFromZ = _centreZ;
        _jumpToX = toX;
        _jumpToZ = toZ;
        _jumpSeconds = seconds;
        _jumpElapsed = 0.0;
        return;
    }
    _jumping = false;
    _centreX = toX;
    _centreZ = toZ;
}

void MapViewport::ZoomAbout(double pivotX, double pivotZ, double factor) noexcept
{
    if (_frozen || !IsFinite(pivotX) || !IsFinite(pivotZ) || !(factor > 0.0) || factor == Infinity)
    {
        return;
    }
    const double zeta = ClampZeta(_zeta * factor);
    // Taken from the clamped zoom, not from factor, so at a zoom limit the ratio is 1 and the
    // centre does not drift towards the pivot.
    const double ratio = zeta / _zeta;
    _zeta = zeta;
    _velX = 0.0;
    _velZ = 0.0;
    // The pivot keeps its place on the board; a centre 3 m or more past the border comes back
    // to just under 3 m, and a pan under way continues from the result.
    const auto settle = [](double centre, double pivot, double r, double lo, double hi, double& raw) {
        // The distance to the pivot shrinks as the zoom grows: centre 10, pivot 4 and ratio 2 give
        // 4 + 6 / 2 = 7.
        const double moved = pivot + (centre - pivot) / r;
        const double shown = Stretch(Unstretch(moved, lo, hi), lo, hi);
        raw = Unstretch(shown, lo, hi);
        return shown;
    };
    _centreX = settle(_centreX, pivotX, ratio, MinCentreX(), MaxCentreX(), _rawX);
    _centreZ = settle(_centreZ, pivotZ, ratio, MinCentreZ(), MaxCentreZ(), _rawZ);
}

void MapViewport::ZoomTo(double zeta) noexcept
{
    if (!(zeta > 0.0) || zeta == Infinity)
    {
        return;
    }
    // With the centre as its own pivot, only the zoom changes inside the bounds; ZoomAbout does
    // the clamping and the frozen check.
    ZoomAbout(_centreX, _centreZ, zeta / _zeta);
}

void MapViewport::Tick(double nowSeconds) noexcept
{
    if (!IsFinite(nowSeconds))
    {
        return;
    }
    // The first call only sets the clock, as there is no earlier time to measure a step from.
    if (std::isnan(_lastTick))
    {
        _lastTick = nowSeconds;
        return;
    }
    const double dt = nowSeconds - _lastTick;
    if (!(dt > 0.0))
    {
        return;
    }
    // The clock advances even when nothing may move, so time spent frozen or panning is not made
    // up in one large step afterwards.
    _lastTick = nowSeconds;
    if (_frozen || _panning)
    {
        return;
    }
    if (_jumping)
    {
        _jumpElapsed += dt;
        const double t = _jumpElapsed / _jumpSeconds;
        if (t >= JumpArrival)
        {
            _centreX = _jumpToX;
            _centreZ = _jumpToZ;
            _jumping = false;
            return;
        }
        // Eases in and out: a quarter of the time covers about 10 % of the way, half the time
        // covers half.
        const double eased = t * t * t * (t * (6.0 * t - 15.0) + 10.0);
        _centreX = _jumpFromX + (_jumpToX - _jumpFromX) * eased;
        _centreZ = _jumpFromZ + (_jumpToZ - _jumpFromZ) * eased;
        return;
    }
    Coast(_centreX, _velX, dt, MinCentreX(), MaxCentreX());
    Coast(_centreZ, _velZ, dt, MinCentreZ(), MaxCentreZ());
}

double MapViewport::Stretch(double raw, double lo, double hi) noexcept
{
    if (raw > hi)
    {
        const double r = raw - hi;
        // Starts with slope 1 at the bound and flattens towards OvershootM: a raw excess equal to
        // OvershootM shows as half of it.
        return hi + OvershootM * r / (r + OvershootM);
    }
    if (raw < lo)
    {
        const double r = lo - raw;
        return lo - OvershootM * r / (r + OvershootM);
    }
    return raw;
}

double MapViewport::Unstretch(double c, double lo, double hi) noexcept
{
    if (c > hi)
    {
        // The exact inverse of Stretch below the cap; the cap keeps the divisor below from
        // reaching zero.
        const double s = std::fmin(c - hi, MaxShownOvershoot);
        return hi + OvershootM * s / (OvershootM - s);
    }
    if (c < lo)
    {
        const double s = std::fmin(lo - c, MaxShownOvershoot);
        return lo - OvershootM * s / (OvershootM - s);
    }
    return c;
}

void MapViewport::Coast(double& pos, double& vel, double dt, double lo, double hi) noexcept
{
    if (vel != 0.0)
    {
        const double f = std::exp(-FrictionPerSecond * dt);
        // The exact integral of the decaying speed, so inside the bounds two half steps land where
        // one full step does, whatever the frame rate. The whole coast covers vel /
        // FrictionPerSecond.
        pos += vel * (1.0 - f) / FrictionPerSecond;
        vel *= f;
    }
    const auto springBack = [&](double edge, bool outward) {
        // Only speed leading further out gets the extra braking; speed back towards the map is
        // kept.
        if (outward)
        {
            vel *= std::exp(-OutwardFrictionPerSecond * dt);
        }
        // The overshoot decays exponentially towards the edge and snaps onto it once tiny, since
        // decay alone would not reach it and IsAnimating would stay true.
        const double off = Clamp(pos - edge, -OvershootM, OvershootM) * std::exp(-SpringRatePerSecond * dt);
        pos = std::fabs(off) < SettleEpsilon ? edge : edge + off;
    };
    if (pos > hi)
    {
        springBack(hi, vel > 0.0);
    }
    else if (pos < lo)
    {
        springBack(lo, vel < 0.0);
    }
    if (std::fabs(vel) < StopSpeed)
    {
        vel = 0.0;
    }
}

double MapViewport::Clamp(double v, double lo, double hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

double MapViewport::ClampZeta(double z) noexcept
{
    return Clamp(z, MinZeta, MaxZeta);
}

double MapViewport::Positive(double v, double fallback) noexcept
{
    // NaN fails the first comparison and so takes the fallback too.
    return (v > 0.0 && v != Infinity) ? v : fallback;
}

bool MapViewport::IsFinite(double v) noexcept
{
    return std::isfinite(v);
}

} // namespace Duskvane::View
