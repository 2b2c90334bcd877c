/*
 * Opens an SDL window with an OpenGL context, turns the event queue into one input state per pump,
 * and shows or copies the back buffer. The constructor works in stages and records its progress in
 * _ownsVideo, _window and _context, which the destructor undoes in reverse. A failed stage leaves
 * _window null, and the public frame methods test that before touching SDL or GL. A resize seen by
 * PumpEvents refreshes the drawable size, which then scales the pointer and sets the extent of
 * ReadPixels.
 */
#include "Platform/Desktop/DesktopWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

namespace Duskvane::Platform
{

DesktopWindow::DesktopWindow(const std::string& title, int32_t width, int32_t height, bool visible)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        _error = std::string("cannot start the video system: ") + SDL_GetError();
        return;
    }
    // Set only once the start has succeeded, so the destructor's SDL_QuitSubSystem pairs with
    // exactly one SDL_InitSubSystem.
    _ownsVideo = true;
    // These attributes have to be set before the window is created, because SDL chooses the
    // window's pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (_window == nullptr)
    {
        _error = std::string("cannot open the window: ") + SDL_GetError();
        return;
    }
    _context = SDL_GL_CreateContext(_window);
    if (_context == nullptr)
    {
        // The message is copied before the window is destroyed, since later SDL calls may replace
        // SDL's error text.
        _error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(_window);
        // Null makes IsOpen() report the failure and keeps the destructor from destroying the
        // window a second time.
        _window = nullptr;
        return;
    }
    SDL_GL_MakeCurrent(_window, _context);
    // Vsync where offered; a driver without it still runs, only faster.
    SDL_GL_SetSwapInterval(1);
    // glGetString needs the context made current above; a null answer becomes "?" instead of
    // building a string from null.
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value != nullptr ? value : "?");
    };
    _renderer = text(GL_RENDERER) + ", OpenGL " + text(GL_VERSION);
    UpdateSize();
}

DesktopWindow::~DesktopWindow()
{
    if (_context != nullptr)
    {
        // The context goes before its window, and the window before the video system that both
        // depend on.
        SDL_GL_DeleteContext(_context);
    }
    if (_window != nullptr)
    {
        SDL_DestroyWindow(_window);
    }
    if (_ownsVideo)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void DesktopWindow::UpdateSize()
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    // A drawable side of 0 is held as 1, so callers can divide by the width or height.
    _width = w > 0 ? w : 1;
    _height = h > 0 ? h : 1;
}

const DesktopInput& DesktopWindow::PumpEvents()
{
    // Only the one-frame values are reset here. CloseRequested is left alone, so once set it stays
    // set.
    _input.Recenter = false;
    _input.ToggleFocus = false;
    _input.ToggleMount = false;
    _input.LookDeltaX = 0.0f;
    _input.LookDeltaY = 0.0f;
    // Starting from the physical state ends a quick click: down and up within one pump report true
    // now and false at the next pump.
    _input.PrimaryButton = _primaryHeld;
    if (_window == nullptr)
    {
        return _input;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        switch (event.type)
        {
        case SDL_QUIT:
            _input.CloseRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            {
                _input.CloseRequested = true;
            }
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            {
                UpdateSize();
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only from the point in the queue where the right button went down, and
            // several motions in one pump add up.
            if (_input.LookButton)
            {
                _input.LookDeltaX += static_cast<float>(event.motion.xrel);
                _input.LookDeltaY += static_cast<float>(event.motion.yrel);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT)
            {
                // A click quicker than a frame still reaches the game as a press.
                _primaryHeld = down;
                _input.PrimaryButton = _input.PrimaryButton || down;
            }
            else if (event.button.button == SDL_BUTTON_RIGHT)
            {
                _input.LookButton = down;
            }
            break;
        }
        case SDL_KEYDOWN:
            // Auto-repeat is ignored, so holding a key gives a single edge and the toggles do not
            // flicker.
            if (event.key.repeat == 0)
            {
                switch (event.key.keysym.sym)
                {
                case SDLK_r: _input.Recenter = true; break;
                case SDLK_f: _input.ToggleFocus = true; break;
                case SDLK_u: _input.ToggleMount = true; break;
                case SDLK_ESCAPE: _input.CloseRequested = true; break;
                default: break;
                }
            }
            break;
        default:
            break;
        }
    }
    // Held keys and the pointer are read as they are now, whatever events came.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    // Scancodes name key positions, so the movement keys keep their shape on other keyboard
    // layouts; the edge keys above go by the letter instead.
    _input.Forward = keys[SDL_SCANCODE_W] != 0;
    _input.Back = keys[SDL_SCANCODE_S] != 0;
    _input.Left = keys[SDL_SCANCODE_A] != 0;
    _input.Right = keys[SDL_SCANCODE_D] != 0;
    _input.Down = keys[SDL_SCANCODE_Q] != 0;
    _input.Up = keys[SDL_SCANCODE_E] != 0;
    const SDL_Keymod mods = SDL_GetModState();
    _input.FlatPalm = (mods & KMOD_SHIFT) != 0;
    _input.Pinch = (mods & KMOD_CTRL) != 0;
    int mx = 0;
    int my = 0;
    SDL_GetMouseState(&mx, &my);
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    // Window points to drawable pixels (high-density screens), y flipped to bottom-up.
    const float sx = static_cast<float>(_width) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(_height) / static_cast<float>(wh > 0 ? wh : 1);
    _input.PointerX = static_cast<float>(mx) * sx;
    // For a window of 800x600 points drawn at 1600x1200 pixels, both scales are 2 and the mouse at
    // (100, 50) becomes (200, 1100).
    _input.PointerY = static_cast<float>(_height) - static_cast<float>(my) * sy;
    return _input;
}

void DesktopWindow::SwapBuffers()
{
    if (_window != nullptr)
    {
        SDL_GL_SwapWindow(_window);
    }
}

void DesktopWindow::ReadPixels(std::vector<uint8_t>& rgba) const
{
    const std::size_t row = static_cast<std::size_t>(_width) * 4;
    // Sized before the window test: a window that never opened still has width and height 0, so
    // the caller gets an empty buffer.
    rgba.assign(row * static_cast<std::size_t>(_height), 0);
    if (_window == nullptr)
    {
        return;
    }
    std::vector<uint8_t> flipped(rgba.size());
    // Alignment 1 keeps each row at exactly `row` bytes, whatever pack alignment was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // GL rows run bottom-up; images top-down.
    for (int32_t y = 0; y < _height; ++y)
    {
        // With a height of 3, output rows 0, 1 and 2 come from GL rows 2, 1 and 0.
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * row,
                    flipped.data() + static_cast<std::size_t>(_height - 1 - y) * row, row);
    }
}

} // namespace Duskvane::Platform
