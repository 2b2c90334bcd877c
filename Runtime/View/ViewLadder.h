#pragma once
// The state machine of the three views: one number, lambda, runs from 0 (SCREEN) through 1
// (HOLO) to 2 (DIVE). A request names a target; lambda then moves toward it at a fixed speed
// per segment (0.9 s per unit below HOLO, 1.4 s above), arrivals, departures from SCREEN and
// the passage above HOLO are reported through one-shot flags, and requests that come within
// 0.3 s of the later of the last acceptance and the last arrival are refused. Keeps its own
// clock from the times it is given; nothing throws.

#include "View/ViewTarget.h"

namespace Duskvane::View
{

class ViewLadder
{
public:
    static constexpr double ScreenHoloSeconds = 0.9;
    static constexpr double HoloDiveSeconds = 1.4;
    static constexpr double CooldownSeconds = 0.3;
    static constexpr double TimeEpsilon = 1e-9;
    static constexpr double EndpointEpsilon = 1e-9;

    // At rest on the initial view (a value past Dive counts as Screen).
    explicit ViewLadder(ViewTarget initial) noexcept;

    // --- State (the setters bypass every rule) ----------------------------------------------
    double Lambda() const noexcept { return _lambda; }
    void SetLambda(double lambda) noexcept { _lambda = lambda; }
    ViewTarget Target() const noexcept { return _target; }
    void SetTarget(ViewTarget target) noexcept { _target = target; }
    // Lambda clamped to 0..1, and (lambda - 1) clamped to 0..1.
    double Rise() const noexcept;
    double Dive() const noexcept;
    // Lambda differs from the target's lambda (exactly: no tolerance).
    bool IsMoving() const noexcept;
    bool BlocksBattlefieldCommands() const noexcept { return IsMoving(); }
    // The last time seen; NaN before the first tick.
    double LastTimeSeconds() const noexcept { return _lastTick; }

    int AcceptedRequestCount() const noexcept { return _acceptedRequestCount; }
    void SetAcceptedRequestCount(int v) noexcept { _acceptedRequestCount = v; }
    int RejectedRequestCount() const noexcept { return _rejectedRequestCount; }
    void SetRejectedRequestCount(int v) noexcept { _rejectedRequestCount = v; }
    int ReversalCount() const noexcept { return _reversalCount; }
    void SetReversalCount(int v) noexcept { _reversalCount = v; }
    int CompletedCount() const noexcept { return _completedCount; }
    void SetCompletedCount(int v) noexcept { _completedCount = v; }

    // --- Driving ----------------------------------------------------------------------------
    // Ticks to nowSeconds, then accepts a valid target other than the current one outside the
    // cooldown; every refusal is counted and answers false.
    bool Request(ViewTarget target, double nowSeconds) noexcept;
    // Advances lambda to the given time; a non-finite or earlier time is ignored.
    void Tick(double nowSeconds) noexcept;

    // --- One-shot reports (each returns its flag and clears it) -----------------------------
    bool ConsumeStarted() noexcept;
    bool ConsumeCompleted() noexcept;
    bool ConsumeCrossedHolo() noexcept;
    bool ConsumeLeftScreen() noexcept;

private:
    bool Refuse() noexcept;
    void Advance(double start, double dt) noexcept;

    double _lastTick;     // NaN until the first tick
    double _cooldownFrom; // NaN while no cooldown runs
    bool _startedPending = false;
    bool _completedPending = false;
    bool _crossedHoloPending = false;
    bool _leftScreenPending = false;
    double _lambda = 0.0;
    ViewTarget _target = ViewTarget::Screen;
    int _acceptedRequestCount = 0;
    int _rejectedRequestCount = 0;
    int _reversalCount = 0;
    int _completedCount = 0;
};

} // namespace Duskvane::View
