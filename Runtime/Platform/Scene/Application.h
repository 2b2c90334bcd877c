#pragma once
// The application-wide flags the engine-bound code asks about: whether the game is playing
// (rather than being edited or run by a tool), whether it runs inside a development editor
// (never, here), whether this is a debug build, and whether a quit was asked for. Hosts and
// tests set them; everything else only reads.

namespace Duskvane::Platform
{

class Application
{
public:
    // --- Mode ---------------------------------------------------------------------------
    // Playing: destruction is deferred to the frame's end and generated objects need no
    // do-not-save mark. False until the host (or a test) starts playing.
    static bool IsPlaying() noexcept;
    static void SetPlaying(bool playing) noexcept;
    // There is no development editor on this platform.
    static constexpr bool IsEditor() noexcept { return false; }
    // A build with the diagnostics on: true unless compiled with NDEBUG, and settable so that
    // tests can take both paths.
    static bool IsDebugBuild() noexcept;
    static void SetDebugBuild(bool debug) noexcept;

    // --- Quitting -----------------------------------------------------------------------
    // Asks the host to end the program after the current frame; the host polls the flag.
    static void Quit() noexcept;
    static bool QuitRequested() noexcept;

    // Back to the start-up values (not playing, the compiled debug flag, no quit).
    static void Reset() noexcept;
};

} // namespace Duskvane::Platform
