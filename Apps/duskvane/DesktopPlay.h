#pragma once
// `duskvane play` in a window: the desktop host's game drawn with OpenGL, the pointer as the
// right hand, the head on mouse and keys.

#include "App/ProductKind.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace Duskvane::Tool
{

struct DesktopPlayOptions
{
    App::ProductKind Product = App::ProductKind::V3;
    // Fixed-step frames to run (then exit); none: until the window is closed or `Seconds` pass.
    std::optional<int64_t> Frames;
    std::optional<double> Seconds;
    // Written after the last of `Frames`.
    std::optional<std::string> ScreenshotFile;
    int32_t Width = 1280;
    int32_t Height = 720;
};

// The exit status: 0 after a clean run, 1 without a display (neither X11 nor Wayland), when the
// window cannot open or when the screenshot cannot be written safely into place (with one line on err saying
// why).
int RunDesktopPlay(const DesktopPlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace Duskvane::Tool
