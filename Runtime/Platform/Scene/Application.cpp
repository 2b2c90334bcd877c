/*
 * Keeps three process-wide flags that the setters store and the getters read back; nothing here
 * acts on a change. A quit request stays up until Reset.
 */
#include "Platform/Scene/Application.h"

namespace Duskvane::Platform
{

namespace
{

#ifdef NDEBUG
constexpr bool CompiledDebug = false;
#else
constexpr bool CompiledDebug = true;
#endif

// The engine's main thread is the only reader and writer.
bool s_playing = false;
bool s_debug = CompiledDebug;
bool s_quit = false;

} // namespace

bool Application::IsPlaying() noexcept
{
    return s_playing;
}

void Application::SetPlaying(bool playing) noexcept
{
    s_playing = playing;
}

bool Application::IsDebugBuild() noexcept
{
    return s_debug;
}

void Application::SetDebugBuild(bool debug) noexcept
{
    s_debug = debug;
}

void Application::Quit() noexcept
{
    s_quit = true;
}

bool Application::QuitRequested() noexcept
{
    return s_quit;
}

void Application::Reset() noexcept
{
    s_playing = false;
    // Returns to the compiled value, not to false, so an override by SetDebugBuild ends here.
    s_debug = CompiledDebug;
    s_quit = false;
}

} // namespace Duskvane::Platform
