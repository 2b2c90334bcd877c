#include "DesktopPlay.h"

#include "App/Desktop/DesktopGame.h"
#include "CommandLine.h"
#include "Contracts/Text.h"
#include "Platform/Desktop/DesktopWindow.h"
#include "Platform/Desktop/GlRenderBackend.h"
#include "Platform/Desktop/OpenAlAudio.h"
#include "Platform/Desktop/Screenshot.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Scene/Application.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/SafeFile.h"
#include "Session/SessionEnums.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace Duskvane::Tool
{

namespace
{

// The display rate fixed-step runs (and the tests) step at.
constexpr float FixedStepSeconds = 1.0f / 72.0f;
// A stalled frame (a dragged window, a breakpoint) counts as this much at most.
constexpr float MaxFrameSeconds = 0.1f;

// The backend is the active one for exactly its own life.
class ActiveBackend
{
public:
    explicit ActiveBackend(Platform::GlRenderBackend& backend) { Platform::Graphics::SetBackend(&backend); }
    ~ActiveBackend() { Platform::Graphics::SetBackend(nullptr); }
    ActiveBackend(const ActiveBackend&) = delete;
    ActiveBackend& operator=(const ActiveBackend&) = delete;
};

// Whether SDL reaches a desktop display. With neither X11 nor Wayland it would fall back to a
// console or offscreen driver and run a game nobody sees; its choice says which it reached,
// whatever drivers it was built with.
bool DisplayReachable()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return name == "x11" || name == "wayland";
}

} // namespace

int RunDesktopPlay(const DesktopPlayOptions& options, std::ostream& out, std::ostream& err)
{
    if (!DisplayReachable())
    {
        err << "duskvane play: no display (neither X11 nor Wayland can be reached); use play --headless\n";
        return ExitProblems;
    }
    Platform::DesktopWindow window("Duskvane", options.Width, options.Height);
    if (!window.IsOpen())
    {
        err << "duskvane play: " << window.Error() << " (without a display, use play --headless)\n";
        return ExitProblems;
    }
    Platform::Log::Info("[Desktop] drawing with " + window.RendererName());
    Platform::GlRenderBackend backend;
    const ActiveBackend active(backend);
    App::DesktopGame game(options.Product);
    // The game's voices reach the default output device; without one it says so once and the
    // game plays on silently.
    Platform::OpenAlAudio audio;

    const bool fixedStep = options.Frames.has_value();
    const double until = options.Seconds.value_or(0.0);
    uint64_t last = SDL_GetPerformanceCounter();
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    std::vector<uint8_t> pixels;
    int64_t ran = 0;
    bool blankTold = false;
    while (!Platform::Application::QuitRequested())
    {
        const Platform::DesktopInput& input = window.PumpEvents();
        if (input.CloseRequested)
        {
            break;
        }
        const uint64_t now = SDL_GetPerformanceCounter();
        const float delta = fixedStep ? FixedStepSeconds
                                      : std::min(MaxFrameSeconds,
                                                 static_cast<float>(static_cast<double>(now - last) / ticks));
        last = now;
        backend.SetViewport(window.Width(), window.Height());
        game.Frame(delta, input, window.Width(), window.Height());
        audio.Update(game.Game().Head());
        ++ran;
        // A window of nothing but its clear colour says why, once: each shader that failed has
        // said so already, this line ties them to what the player sees.
        const int32_t submitted = Platform::Graphics::LastFrame().Count();
        if (!blankTold && submitted > 0 && backend.IssuedDrawCalls() == 0)
        {
            blankTold = true;
            Platform::Log::Error("[Desktop] the window shows only its clear colour: none of the frame's " +
                                 std::to_string(submitted) +
                                 " draws has a shader that compiled (the shader lines above say why)");
        }
        const bool lastFrame =
            (fixedStep && ran >= *options.Frames) || (options.Seconds && game.Now() + 1e-9 >= until);
        if (lastFrame && options.ScreenshotFile)
        {
            window.ReadPixels(pixels);
            std::vector<uint8_t> png;
            std::string error;
            if (!Platform::EncodePng(pixels, window.Width(), window.Height(), png, error) ||
                !Platform::TryWriteFileSafely(
                    *options.ScreenshotFile,
                    std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error))
            {
                err << "duskvane play: cannot write the screenshot " << Shown(*options.ScreenshotFile) << ": "
                    << error << "\n";
                return ExitProblems;
            }
        }
        window.SwapBuffers();
        if (lastFrame)
        {
            break;
        }
    }
    out << "play: " << ran << " frames, " << Fixed(game.Now(), 3) << " s, stage "
        << ToString(game.Game().Session().Stage()) << "\n";
    return ExitOk;
}

} // namespace Duskvane::Tool
