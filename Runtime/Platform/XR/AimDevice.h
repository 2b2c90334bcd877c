#pragma once
// The headset runtime's aim device of one hand: the pointing ray the runtime derives from the
// tracked hand, with its state flags and the tracked button. Simulated and scriptable.

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/XR/XRHand.h"

#include <cstdint>

namespace Duskvane::Platform
{

class AimDevice
{
public:
    // Aim-state flag bits.
    static constexpr uint32_t AimValid = 0x2;
    static constexpr uint32_t SystemGesture = 0x40;
    static constexpr uint32_t MenuPressed = 0x100;

    explicit AimDevice(XRHand hand) noexcept : _hand(hand) {}

    // --- Reading -----------------------------------------------------------------------------
    XRHand Hand() const noexcept { return _hand; }
    bool IsAdded() const noexcept { return _added; }
    bool IsEnabled() const noexcept { return _enabled; }
    bool TrackedButtonPressed() const noexcept { return _trackedButton; }
    // The ray's origin and rotation in tracking space (the ray runs along the rotation's +Z).
    Vector3 Position() const noexcept { return _position; }
    Quaternion Rotation() const noexcept { return _rotation; }
    uint32_t AimFlags() const noexcept { return _flags; }

    // --- Scripting -----------------------------------------------------------------------------
    void SetAdded(bool added) noexcept { _added = added; }
    void SetEnabled(bool enabled) noexcept { _enabled = enabled; }
    void SetTrackedButtonPressed(bool pressed) noexcept { _trackedButton = pressed; }
    void SetPose(Vector3 position, Quaternion rotation) noexcept
    {
        _position = position;
        _rotation = rotation;
    }
    void SetAimFlags(uint32_t flags) noexcept { _flags = flags; }

private:
    XRHand _hand;
    bool _added = true;
    bool _enabled = true;
    bool _trackedButton = false;
    Vector3 _position;
    Quaternion _rotation;
    uint32_t _flags = 0;
};

} // namespace Duskvane::Platform
