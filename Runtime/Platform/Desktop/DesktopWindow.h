#pragma once
// The desktop host's window: an SDL2 window with an OpenGL 3.3 core context (entry points
// through libepoxy), vsync when the driver allows it, resizable, closed cleanly. It pumps the
// window's events into a small input state the desktop host reads each frame, and reads the
// drawn picture back for screenshots.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace Duskvane::Platform
{

// The keys and buttons the desktop host reads, as held this frame.
struct DesktopInput
{
    // Pointer in window pixels from the bottom-left corner.
    float PointerX = 0.0f;
    float PointerY = 0.0f;
    bool PrimaryButton = false;
    // Mouse motion with the right button held (head look), pixels since the last frame.
    float LookDeltaX = 0.0f;
    float LookDeltaY = 0.0f;
    bool LookButton = false;
    // Movement keys held: W/S forward and back, A/D left and right, Q/E down and up.
    bool Forward = false;
    bool Back = false;
    bool Left = false;
    bool Right = false;
    bool Down = false;
    bool Up = false;
    // Modifiers: Shift for a flat palm, Ctrl for the pinch.
    bool FlatPalm = false;
    bool Pinch = false;
    // Pressed this frame (edges): R recentre, F focus loss toggle, U unmount toggle.
    bool Recenter = false;
    bool ToggleFocus = false;
    bool ToggleMount = false;
    bool CloseRequested = false;
};

class DesktopWindow
{
public:
    // Opens the window; on failure IsOpen() is false and Error() says why (SDL's or the
    // driver's own words).
    DesktopWindow(const std::string& title, int32_t width, int32_t height, bool visible = true);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool IsOpen() const noexcept { return _window != nullptr; }
    const std::string& Error() const noexcept { return _error; }
    // The GL driver's renderer and version strings ("llvmpipe ...", "3.3 ...").
    const std::string& RendererName() const noexcept { return _renderer; }

    // --- Frames ----------------------------------------------------------------------------
    // Reads every pending event; the edges of the last frame are cleared first.
    const DesktopInput& PumpEvents();
    const DesktopInput& Input() const noexcept { return _input; }
    // The drawable size in pixels (follows resizes).
    int32_t Width() const noexcept { return _width; }
    int32_t Height() const noexcept { return _height; }
    void SwapBuffers();

    // The back buffer as tightly packed RGBA rows, top row first.
    void ReadPixels(std::vector<uint8_t>& rgba) const;

private:
    void UpdateSize();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _ownsVideo = false;
    std::string _error;
    std::string _renderer;
    int32_t _width = 0;
    int32_t _height = 0;
    DesktopInput _input;
    // The left button as it physically is; the input also reports a press that came and went
    // between two pumps, for one frame.
    bool _primaryHeld = false;
};

} // namespace Duskvane::Platform
