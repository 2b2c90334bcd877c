#pragma once
// Turns the thumb-to-index distance of one hand into a press, hold and release button with
// hysteresis, for the buttons of the placement panel, the "pinch to place" step and corner
// drags of the four-corner table placement. A press needs the pinch to have been seen open
// first, so a hand that arrives already pinched does not press. One per hand, fed the hand's
// pose once per frame on the main thread.

#include "Interaction/Contact/HandPose.h"
#include "Interaction/Geometry/Handedness.h"

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class PlacementPinchEvent : uint8_t
{
    None = 0,
    Pressed = 1,
    Held = 2,
    Released = 3,
    Cancelled = 4,
};

// The member's name, or the decimal value for anything else.
std::string ToString(PlacementPinchEvent value);

class PlacementPinch
{
public:
    static constexpr double PressDistanceM = 0.025;  // closed at or below this
    static constexpr double ReleaseDistanceM = 0.04; // open at or above this
    static constexpr double MaxSampleGapS = 0.15;    // a longer gap between samples cancels

    // --- Construction -----------------------------------------------------------------------
    // ArgumentOutOfRangeError naming "hand" for a hand other than Left or Right.
    explicit PlacementPinch(Handedness hand);

    // Not pressed, not armed, no previous sample.
    void Reset() noexcept;

    // --- Samples ----------------------------------------------------------------------------
    // One pose. A pose of the other hand gives None and changes nothing. A pose that is not
    // palm-usable, has no finite pinch distance, is not later than the previous sample or comes
    // more than MaxSampleGapS after it disarms the detector and gives Cancelled when it was
    // pressed. Otherwise: pressed gives Held below the release distance and Released (armed
    // again) from it; not pressed arms from the release distance and presses, when armed, at or
    // below the press distance.
    PlacementPinchEvent Feed(const HandPose& pose) noexcept;

    // --- State ------------------------------------------------------------------------------
    Handedness Hand() const noexcept { return _hand; }
    bool IsPressed() const noexcept { return _isPressed; }
    // Seen open since the last press or reset; a press needs it.
    bool IsArmed() const noexcept { return _isArmed; }

private:
    Handedness _hand;
    bool _isPressed = false;
    bool _isArmed = false;
    bool _hasTime = false;
    double _lastTime = 0.0;
};

} // namespace Duskvane::Interaction
