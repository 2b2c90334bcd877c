/*
 * Moves a blend between flat and raised and derives drawn heights from it. RequestToggle only sets
 * the direction; Update, called with frame deltas, moves the blend and settles the state at either
 * end. Each leaves a pending flag that the matching Consume method reads and clears.
 */
#include "View/ViewTransition.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::View
{

std::string ToString(ViewState value)
{
    switch (value)
    {
    case ViewState::Surface:
        return "Surface";
    case ViewState::ToRaised:
        return "ToRaised";
    case ViewState::Raised:
        return "Raised";
    case ViewState::ToSurface:
        return "ToSurface";
    }
    return IntegerText(static_cast<int>(value));
}

// A moving start is refused because the blend can only be set to an end here.
ViewTransition::ViewTransition(ViewState initialState, double transitionSeconds, double toggleCooldownSeconds)
    : _transitionSeconds(transitionSeconds), _toggleCooldownSeconds(toggleCooldownSeconds), _state(initialState),
      _blend(initialState == ViewState::Raised ? 1.0 : 0.0)
{
    if (initialState != ViewState::Surface && initialState != ViewState::Raised)
    {
        throw ArgumentError("initial state must be Surface or Raised", "initialState");
    }
    // Written negated so that NaN fails too; Update divides by this value.
    if (!(transitionSeconds > 0.0) || std::isinf(transitionSeconds))
    {
        throw ArgumentOutOfRangeError("transitionSeconds");
    }
    if (!(toggleCooldownSeconds >= 0.0) || std::isinf(toggleCooldownSeconds))
    {
        throw ArgumentOutOfRangeError("toggleCooldownSeconds");
    }
}

bool ViewTransition::IsMoving() const noexcept
{
    return _state == ViewState::ToRaised || _state == ViewState::ToSurface;
}

ViewState ViewTransition::Target() const noexcept
{
    return (_state == ViewState::ToRaised || _state == ViewState::Raised) ? ViewState::Raised : ViewState::Surface;
}

bool ViewTransition::RequestToggle(double timeSeconds) noexcept
{
    // With a cooldown of 0.2 after a toggle at 1.0, 1.1 is refused and 1.2 passes, the epsilon
    // absorbing rounding. A refusal leaves the last toggle time alone, so repeated presses do not
    // prolong the wait.
    if (!std::isfinite(timeSeconds) ||
        (_hasLastToggle && timeSeconds - _lastToggleTime < _toggleCooldownSeconds - TimeEpsilon))
    {
        ++_rejectedToggleCount;
        return false;
    }
    _hasLastToggle = true;
    _lastToggleTime = timeSeconds;
    switch (_state)
    {
    case ViewState::Surface:
        _state = ViewState::ToRaised;
        break;
    case ViewState::Raised:
        _state = ViewState::ToSurface;
        break;
    // The blend is kept, so a reversal does not jump: turned back at 0.4 of a 0.65 s move, it
    // needs 0.26 s to return.
    case ViewState::ToRaised:
        _state = ViewState::ToSurface;
        ++_reversalCount;
        break;
    case ViewState::ToSurface:
        _state = ViewState::ToRaised;
        ++_reversalCount;
        break;
    }
    ++_acceptedToggleCount;
    _startedPending = true;
    return true;
}

void ViewTransition::Update(double dtSeconds) noexcept
{
    if (!(dtSeconds > 0.0) || !IsMoving())
    {
        return;
    }
    const double step = dtSeconds / _transitionSeconds;
    if (_state == ViewState::ToRaised)
    {
        _blend += step;
        // Summed steps may stop just short of 1 through rounding; the epsilon ends the move then,
        // and the blend snaps to the exact end.
        if (_blend >= 1.0 - EndpointEpsilon)
        {
            _blend = 1.0;
            _state = ViewState::Raised;
            ++_completedCount;
            _completedPending = true;
        }
        return;
    }
    _blend -= step;
    if (_blend <= EndpointEpsilon)
    {
        _blend = 0.0;
        _state = ViewState::Surface;
        ++_completedCount;
        _completedPending = true;
    }
}

// Several starts, reversals included, merge into one report if nobody asks in between.
bool ViewTransition::ConsumeStarted() noexcept
{
    const bool v = _startedPending;
    _startedPending = false;
    return v;
}

bool ViewTransition::ConsumeCompleted() noexcept
{
    const bool v = _completedPending;
    _completedPending = false;
    return v;
}

double ViewTransition::SmoothStep(double a) noexcept
{
    if (!(a > 0.0))
    {
        return 0.0;
    }
    if (a >= 1.0)
    {
        return 1.0;
    }
    return a * a * (3.0 - 2.0 * a);
}

// Eased, so the height changes slowly near both ends; a blend of 0.5 gives 0.02 + 0.98 * 0.5 =
// 0.51.
double ViewTransition::HeightScale(double a) noexcept
{
    if (!(a > 0.0))
    {
        return FlatHeightFactor;
    }
    if (a >= 1.0)
    {
        return 1.0;
    }
    return FlatHeightFactor + (1.0 - FlatHeightFactor) * SmoothStep(a);
}

// The lift is added after scaling, so even a flat point stays above the table: 0.1 at half blend
// gives 0.053.
double ViewTransition::VisualHeight(double a, double yRaisedM) noexcept
{
    return HeightScale(a) * yRaisedM + TableVisualLiftM;
}

} // namespace Duskvane::View
