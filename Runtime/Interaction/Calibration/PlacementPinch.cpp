/*
 * Runs a small state machine over one hand's pinch distance, kept in the pressed and armed flags
 * and the last sample time. Feed first ignores the other hand, then resets on a bad pose or time
 * gap, and only then compares the distance. Having two separate limits keeps jitter around one of
 * them from flipping the state.
 */
#include "Interaction/Calibration/PlacementPinch.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

// Distances and times of real samples land a rounding step either side of a limit.
constexpr double Eps = 1e-9;

Handedness RequiredHand(Handedness hand)
{
    if (!IsDefined(hand))
    {
        throw ArgumentOutOfRangeError("hand");
    }
    return hand;
}

} // namespace

std::string ToString(PlacementPinchEvent value)
{
    switch (value)
    {
    case PlacementPinchEvent::None:
        return "None";
    case PlacementPinchEvent::Pressed:
        return "Pressed";
    case PlacementPinchEvent::Held:
        return "Held";
    case PlacementPinchEvent::Released:
        return "Released";
    case PlacementPinchEvent::Cancelled:
        return "Cancelled";
    }
    return IntegerText(static_cast<int>(value));
}

PlacementPinch::PlacementPinch(Handedness hand) : _hand(RequiredHand(hand))
{
}

void PlacementPinch::Reset() noexcept
{
    _hasTime = false;
    _isPressed = false;
    _isArmed = false;
    _lastTime = 0.0;
}

PlacementPinchEvent PlacementPinch::Feed(const HandPose& pose) noexcept
{
    if (pose.Hand != _hand)
    {
        return PlacementPinchEvent::None;
    }
    const double t = pose.TimeSeconds;
    const bool bad = !pose.IsPalmUsable() || !std::isfinite(pose.PinchDistance);
    // The negated comparison also takes a NaN time as a gap.
    const bool gap = _hasTime && (!(t > _lastTime) || t - _lastTime > MaxSampleGapS + Eps);
    if (bad || gap)
    {
        const bool wasPressed = _isPressed;
        // Reset disarms too, so a hand that comes back still closed has to open before it can
        // press again.
        Reset();
        // The next gap is measured from this sample, usable or not.
        if (std::isfinite(t))
        {
            _hasTime = true;
            _lastTime = t;
        }
        return wasPressed ? PlacementPinchEvent::Cancelled : PlacementPinchEvent::None;
    }

    _hasTime = true;
    _lastTime = t;
    const double d = pose.PinchDistance;
    if (_isPressed)
    {
        if (d < ReleaseDistanceM - Eps)
        {
            return PlacementPinchEvent::Held;
        }
        // Opening the pinch is also the sight of it open: the next close presses again.
        _isPressed = false;
        _isArmed = true;
        return PlacementPinchEvent::Released;
    }
    if (d >= ReleaseDistanceM - Eps)
    {
        _isArmed = true;
        return PlacementPinchEvent::None;
    }
    // From a reset, distances of 0.05, 0.03, 0.025, 0.03 and 0.04 m give None, None, Pressed, Held
    // and Released; between the two limits an unpressed hand keeps its armed flag.
    if (_isArmed && d <= PressDistanceM + Eps)
    {
        _isPressed = true;
        _isArmed = false;
        return PlacementPinchEvent::Pressed;
    }
    return PlacementPinchEvent::None;
}

} // namespace Duskvane::Interaction
