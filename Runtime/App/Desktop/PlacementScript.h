#pragma once
// A player at the window laying the board on the simulated room's saved table, step by step
// through the desktop game's own input, as the README tells a new player to: the flat palm held
// pressed on the table's centre until the card asks to adjust the play area, then a look up at
// the card, the pointer on its CONFIRM and a pinch released there, then a look back down at the
// board. For the tests and benchmarks that need a placed board the way a player gets one.

#include "Platform/Desktop/DesktopWindow.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Duskvane::App
{

class DesktopGame;

class PlacementScript
{
public:
    // One frame with the given input (the caller's game.Frame, and whatever it does around it).
    using Step = std::function<void(const Platform::DesktopInput&)>;
    // How CONFIRM is pressed: a quick left click on it, or Ctrl's pinch closed and opened on it.
    enum class Press : uint8_t
    {
        Click = 0,
        Pinch = 1,
    };

    // Steps frames of the game at a drawable of width x height until the placement is confirmed
    // and the head looks at the board again (true), or a stage of it does not happen in time
    // (false, Failure() says which). The input is left at rest with the pointer on the board.
    bool Run(DesktopGame& game, int32_t width, int32_t height, const Step& step, Press press = Press::Click);

    const std::string& Failure() const noexcept { return _failure; }
    const Platform::DesktopInput& Input() const noexcept { return _input; }
    int32_t Frames() const noexcept { return _frames; }

private:
    bool StepUntil(int32_t maxFrames, const std::function<bool()>& done, const Step& step);
    bool Fail(const std::string& why);

    Platform::DesktopInput _input;
    std::string _failure;
    int32_t _frames = 0;
};

} // namespace Duskvane::App
