#pragma once
// The pointer (a mouse or the like) that development builds drive a synthetic hand with: its
// position in screen pixels and its primary button. One pointer at a time is the current one;
// with none the program has no pointer device.

#include "Platform/Math/Vector2.h"

namespace Duskvane::Platform
{

class PointerDevice
{
public:
    // The pointer that is alive, or null.
    static PointerDevice* Current() noexcept;

    // Becomes the current pointer (InvalidOperationError while another one is alive).
    PointerDevice();
    ~PointerDevice();
    PointerDevice(const PointerDevice&) = delete;
    PointerDevice& operator=(const PointerDevice&) = delete;

    // --- Reading ---------------------------------------------------------------------------
    // Screen pixels from the bottom-left corner.
    Vector2 Position() const noexcept { return _position; }
    bool PrimaryPressed() const noexcept { return _primaryPressed; }

    // --- Scripting (or the desktop host's events) --------------------------------------------
    void SetPosition(Vector2 position) noexcept { _position = position; }
    void SetPrimaryPressed(bool pressed) noexcept { _primaryPressed = pressed; }

private:
    Vector2 _position;
    bool _primaryPressed = false;
};

} // namespace Duskvane::Platform
