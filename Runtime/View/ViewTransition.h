#pragma once
// The view toggle of the smaller product, which has no ladder: a blend between the flat board
// (0) and the raised board (1) moved over a fixed time by toggles; a toggle during a move
// reverses it, toggles faster than the cooldown are refused, and starts and arrivals are
// reported through one-shot flags. Driven with frame time deltas.

#include "View/ViewState.h"

namespace Duskvane::View
{

class ViewTransition
{
public:
    static constexpr double DefaultTransitionSeconds = 0.65;
    static constexpr double DefaultToggleCooldownSeconds = 0.2;
    static constexpr double FlatHeightFactor = 0.02;
    static constexpr double TableVisualLiftM = 0.002;
    static constexpr double TimeEpsilon = 1e-9;
    static constexpr double EndpointEpsilon = 1e-9;

    // Raises ArgumentError naming "initialState" with "initial state must be Surface or
    // Raised" for a moving state, and ArgumentOutOfRangeError naming "transitionSeconds" (not
    // positive and finite) or "toggleCooldownSeconds" (negative, NaN or infinite).
    ViewTransition(ViewState initialState, double transitionSeconds, double toggleCooldownSeconds);

    // --- State (the setters bypass every rule) ----------------------------------------------
    ViewState State() const noexcept { return _state; }
    void SetState(ViewState state) noexcept { _state = state; }
    double Blend() const noexcept { return _blend; }
    void SetBlend(double blend) noexcept { _blend = blend; }
    double TransitionSeconds() const noexcept { return _transitionSeconds; }
    double ToggleCooldownSeconds() const noexcept { return _toggleCooldownSeconds; }
    bool IsMoving() const noexcept;
    bool BlocksBattlefieldCommands() const noexcept { return IsMoving(); }
    // Raised while rising or raised, else Surface.
    ViewState Target() const noexcept;

    int AcceptedToggleCount() const noexcept { return _acceptedToggleCount; }
    void SetAcceptedToggleCount(int v) noexcept { _acceptedToggleCount = v; }
    int RejectedToggleCount() const noexcept { return _rejectedToggleCount; }
    void SetRejectedToggleCount(int v) noexcept { _rejectedToggleCount = v; }
    int ReversalCount() const noexcept { return _reversalCount; }
    void SetReversalCount(int v) noexcept { _reversalCount = v; }
    int CompletedCount() const noexcept { return _completedCount; }
    void SetCompletedCount(int v) noexcept { _completedCount = v; }

    // --- Driving ----------------------------------------------------------------------------
    // False (counted) for a non-finite time or within the cooldown of the last accepted toggle.
    bool RequestToggle(double timeSeconds) noexcept;
    // Moves the blend; nothing for dt not above 0 or while at rest.
    void Update(double dtSeconds) noexcept;
    bool ConsumeStarted() noexcept;
    bool ConsumeCompleted() noexcept;

    // --- Heights ----------------------------------------------------------------------------
    double CurrentHeightScale() const noexcept { return HeightScale(_blend); }
    // 0 for a <= 0 or NaN, 1 for a >= 1, else a^2 (3 - 2a).
    static double SmoothStep(double a) noexcept;
    // The share of true height a raised point has: 0.02 flat, 1 raised.
    static double HeightScale(double a) noexcept;
    // The height above the table at which a point of raised height yRaisedM is drawn.
    static double VisualHeight(double a, double yRaisedM) noexcept;

private:
    bool _hasLastToggle = false;
    double _lastToggleTime = 0.0;
    bool _startedPending = false;
    bool _completedPending = false;
    double _transitionSeconds;
    double _toggleCooldownSeconds;
    ViewState _state;
    double _blend;
    int _acceptedToggleCount = 0;
    int _rejectedToggleCount = 0;
    int _reversalCount = 0;
    int _completedCount = 0;
};

} // namespace Duskvane::View
