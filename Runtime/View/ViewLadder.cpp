/*
 * Moves one number between three rest points in response to timed requests. A request first brings
 * the clock up to date, so an arrival due by then counts toward the cooldown before the request is
 * judged. Each tick spends its elapsed time segment by segment, and events are latched in flags
 * until they are consumed. Times must come from one increasing clock, because earlier ones do not
 * move it.
 */
#include "View/ViewLadder.h"

#include <cmath>
#include <limits>

namespace Duskvane::View
{
namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// A request to DIVE from below HOLO takes two segments, a reversal one more; the limit guards
// only degenerate inputs.
constexpr int MaxSegments = 4;

double Clamp01(double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

} // namespace

// With no cooldown start recorded, the first request cannot be refused for coming too soon.
ViewLadder::ViewLadder(ViewTarget initial) noexcept
    : _lastTick(NaN), _cooldownFrom(NaN), _lambda(LambdaOf(initial)), _target(Sanitize(initial))
{
}

double ViewLadder::Rise() const noexcept
{
    return Clamp01(_lambda);
}

double ViewLadder::Dive() const noexcept
{
    return Clamp01(_lambda - 1.0);
}

bool ViewLadder::IsMoving() const noexcept
{
    return _lambda != LambdaOf(_target);
}

bool ViewLadder::Refuse() noexcept
{
    ++_rejectedRequestCount;
    return false;
}

bool ViewLadder::Request(ViewTarget target, double nowSeconds) noexcept
{
    if (static_cast<int>(target) > 2 || !std::isfinite(nowSeconds))
    {
        return Refuse();
    }
    Tick(nowSeconds);
    if (target == _target)
    {
        return Refuse();
    }
    // The cooldown is measured on the ladder's own clock, which never runs backwards.
    if (!std::isnan(_cooldownFrom) && _lastTick - _cooldownFrom < CooldownSeconds - TimeEpsilon)
    {
        return Refuse();
    }

    const double oldLambda = LambdaOf(_target);
    const double newLambda = LambdaOf(target);
    const double lo = std::fmin(oldLambda, newLambda);
    const double hi = std::fmax(oldLambda, newLambda);
    // Counts only a turn back inside the stretch between the two targets. At 0.4 on the way to 1,
    // a request for 0 is a reversal; at 0.4 on the way to 2, a request for 1 is not.
    if (_lambda != oldLambda && _lambda != newLambda && _lambda > lo && _lambda < hi)
    {
        ++_reversalCount;
    }
    _target = target;
    // Takes the ladder's clock, not nowSeconds, which may be an earlier time that Tick ignored.
    _cooldownFrom = _lastTick;
    ++_acceptedRequestCount;
    _startedPending = true;
    // Completion is reported here because Advance returns at once when lambda is already on
    // target.
    if (_lambda == newLambda)
    {
        _completedPending = true;
        ++_completedCount;
    }
    else if (_lambda == 0.0)
    {
        _leftScreenPending = true;
    }
    return true;
}

void ViewLadder::Tick(double nowSeconds) noexcept
{
    if (!std::isfinite(nowSeconds))
    {
        return;
    }
    // The first time only sets the clock, as there is no earlier one to measure from.
    if (std::isnan(_lastTick))
    {
        _lastTick = nowSeconds;
        return;
    }
    if (!(nowSeconds > _lastTick))
    {
        return;
    }
    const double start = _lastTick;
    _lastTick = nowSeconds;
    Advance(start, nowSeconds - start);
}

// From 0 toward 2 with 1.6 s, the first segment uses 0.9 s and the remaining 0.7 s covers half of
// the second, ending at 1.5.
void ViewLadder::Advance(double start, double dt) noexcept
{
    const double target = LambdaOf(_target);
    if (_lambda == target)
    {
        return;
    }
    double elapsed = 0.0;
    for (int segment = 0; segment < MaxSegments && dt > 0.0; ++segment)
    {
        const double from = _lambda;
        if (from == target)
        {
            break;
        }
        const bool up = target > from;
        // Lambda 1 belongs to the upper segment on the way up and to the lower one on the way down.
        const bool lower = up ? from < 1.0 : from <= 1.0;
        const double speed = 1.0 / (lower ? ScreenHoloSeconds : HoloDiveSeconds);
        double end = target;
        // Stops at 1 so that the rest of the time is spent at the other segment's speed.
        if (up && from < 1.0)
        {
            end = std::fmin(1.0, target);
        }
        else if (!up && from > 1.0)
        {
            end = std::fmax(1.0, target);
        }
        const double distance = std::fabs(end - from);
        const double step = dt * speed;
        double used = dt;
        if (step >= distance - TimeEpsilon)
        {
            _lambda = end;
            used = std::fmin(dt, distance / speed);
        }
        else
        {
            _lambda = up ? from + step : from - step;
        }
        // Stopping exactly on 1 does not raise the flag; the next step upward from there does.
        if (from <= 1.0 && _lambda > 1.0)
        {
            _crossedHoloPending = true;
        }
        dt -= used;
        elapsed += used;
    }
    if (std::fabs(_lambda - target) <= EndpointEpsilon)
    {
        _lambda = target;
    }
    if (_lambda == target)
    {
        _completedPending = true;
        ++_completedCount;
        // The true moment of arrival, not the tick's. Starting at 10.0 from 0 toward 1, a tick at
        // 11.0 records 10.9, so a late frame does not lengthen the cooldown.
        const double arrival = start + elapsed;
        if (std::isnan(_cooldownFrom) || _cooldownFrom < arrival)
        {
            _cooldownFrom = arrival;
        }
    }
}

// Several events between two reads merge into one report; the counters keep the full number.
bool ViewLadder::ConsumeStarted() noexcept
{
    const bool v = _startedPending;
    _startedPending = false;
    return v;
}

bool ViewLadder::ConsumeCompleted() noexcept
{
    const bool v = _completedPending;
    _completedPending = false;
    return v;
}

bool ViewLadder::ConsumeCrossedHolo() noexcept
{
    const bool v = _crossedHoloPending;
    _crossedHoloPending = false;
    return v;
}

bool ViewLadder::ConsumeLeftScreen() noexcept
{
    const bool v = _leftScreenPending;
    _leftScreenPending = false;
    return v;
}

} // namespace Duskvane::View
