// `duskvane play`: the whole game in a window (the desktop host), or with --headless on the
// headless backend, with the simulated headset and, from a script, the player's hands.

#include "CommandLine.h"
#include "Platform/Services/SafeFile.h"
#include "ResourceRoot.h"
#ifdef DUSKVANE_HAS_DESKTOP
#include "DesktopPlay.h"
#endif

#include "App/HandScript.h"
#include "App/HeadlessGame.h"
#include "App/ProductKind.h"
#include "Contracts/Text.h"
#include "Platform/Scene/Application.h"
#include "Session/SessionEnums.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>

namespace Duskvane::Tool
{

namespace
{

// Used by a headless run given neither --frames nor --seconds: 60 s at 72 Hz is 4320 frames.
constexpr double DefaultSeconds = 60.0;
// A day of frames at the display rate is more than any run needs.
constexpr int64_t MaxFrames = 72LL * 86400LL;
// A number of seconds within this of a whole number of frames counts as that many.
constexpr double FrameTolerance = 1e-9;

// What ParsePlayOptions hands to RunPlay. Once it has succeeded, at most one of Frames and Seconds
// is set, a ScreenshotFile implies a window and Frames, and a HandsFile implies Headless; RunPlay
// relies on these and doesn't test them again.
struct PlayOptions
{
    bool Headless = false;
    std::optional<int64_t> Frames;
    std::optional<double> Seconds;
    App::ProductKind Product = App::ProductKind::V3;
    std::optional<std::string> HandsFile;
    std::optional<std::string> ScreenshotFile;
};

// False with a usage message on a bad argument list.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Takes the word after the current option and moves i onto it, so the loop's own step then
        // passes over it. The word is taken as it is, even when it looks like an option: "--hands
        // --headless" names a file called "--headless". At the end of the list it sets the error
        // and leaves i alone.
        const auto value = [&](std::string& text)
        {
            if (i + 1 >= args.size())
            {
                error = Shown(arg) + " needs a value";
                return false;
            }
            text = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless")
        {
            options.Headless = true;
        }
        else if (arg == "--frames")
        {
            int64_t frames = 0;
            if (!value(text))
            {
                return false;
            }
            // from_chars stops at the first character it can't use and reports that as success, so
            // the end pointer must be compared too: "10x" parses as 10 and is refused because "x"
            // is left over. A number too large for 64 bits comes back as an error code.
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), frames);
            if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || frames < 1 ||
                frames > MaxFrames)
            {
                error = "--frames needs a whole number from 1 to " + std::to_string(MaxFrames);
                return false;
            }
            options.Frames = frames;
        }
        else if (arg == "--seconds")
        {
            double seconds = 0.0;
            if (!value(text))
            {
                return false;
            }
            // from_chars also reads "inf" and "nan" as numbers, hence the finiteness test below.
            // The lower bound is compared in frames with a tolerance, so a rounded 1/72 such as
            // 0.0138888888888, which gives slightly under 1 frame, is still accepted, while 0.01
            // gives 0.72 and is refused.
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            // Less than a frame would run nothing at all, as --frames 0 would.
            if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() ||
                !std::isfinite(seconds) ||
                !(seconds * App::HeadlessGame::DisplayHz >= 1.0 - FrameTolerance) || seconds > 86400.0)
            {
                error = "--seconds needs a number of seconds from one frame (1/72) to 86400";
                return false;
            }
            options.Seconds = seconds;
        }
        else if (arg == "--product")
        {
            if (!value(text))
            {
                return false;
            }
            if (text == "v3")
            {
                options.Product = App::ProductKind::V3;
            }
            else if (text == "r2")
            {
                options.Product = App::ProductKind::R2;
            }
            else
            {
                error = "--product is v3 or r2, not '" + Shown(text) + "'";
                return false;
            }
        }
        else if (arg == "--hands")
        {
            if (!value(text))
            {
                return false;
            }
            options.HandsFile = text;
        }
        else if (arg == "--screenshot")
        {
            if (!value(text))
            {
                return false;
            }
            options.ScreenshotFile = text;
        }
        else
        {
            error = "unknown option " + Shown(arg);
            return false;
        }
    }
    // The combinations are checked only after the whole list is read, so the order of the options
    // doesn't matter. A screenshot needs --frames because that count fixes which frame is the
    // last.
    if (options.ScreenshotFile && (options.Headless || !options.Frames))
    {
        error = "--screenshot needs the window and --frames";
        return false;
    }
    if (options.HandsFile && !options.Headless)
    {
        error = "--hands plays a script on the headless game: add --headless";
        return false;
    }
    // Each of the two sets the length of the run. The window host also picks its clock by Frames:
    // fixed steps when it is set, measured time otherwise.
    if (options.Frames && options.Seconds)
    {
        error = "give --frames or --seconds, not both";
        return false;
    }
    return true;
}

} // namespace

int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    PlayOptions options;
    std::string error;
    if (!ParsePlayOptions(args, options, error))
    {
        err << "duskvane play: " << error << "\n";
        return ExitUsage;
    }

    std::string rootError;
    // Only the start-up's result is checked here; the pointer is not kept. It comes before either
    // host is started, so a missing resource root is reported on one line instead of failing
    // inside the game.
    if (ProgramResources(rootError) == nullptr)
    {
        err << "duskvane play: " << rootError << "\n";
        return ExitUsage;
    }

    if (!options.Headless)
    {
        // A screenshot that could not replace what stands there is refused before the game runs.
        if (std::string reason;
            options.ScreenshotFile && !Platform::CanReplace(*options.ScreenshotFile, reason))
        {
            err << "duskvane play: cannot write the screenshot " << Shown(*options.ScreenshotFile) << ": "
                << reason << "\n";
            return ExitProblems;
        }
#ifdef DUSKVANE_HAS_DESKTOP
        // Headless and HandsFile have no counterpart here, since the parser has ruled both out on
        // this path. The window size keeps the defaults of DesktopPlayOptions.
        DesktopPlayOptions desktop;
        desktop.Product = options.Product;
        desktop.Frames = options.Frames;
        desktop.Seconds = options.Seconds;
        desktop.ScreenshotFile = options.ScreenshotFile;
        return RunDesktopPlay(desktop, out, err);
#else
        err << "duskvane play: this build has no desktop host (scripts/install-deps installs its packages); "
               "use play --headless\n";
        return ExitUsage;
#endif
    }

    // Declared outside the block that fills it, because the game below is given its address and
    // must find it alive for the whole run.
    App::HandScript script;
    if (options.HandsFile)
    {
        std::string bytes;
        std::string reason;
        const std::string shownPath = Shown(*options.HandsFile);
        if (!TryReadBoundedFile(*options.HandsFile, App::HandScript::MaxBytes, "", bytes, reason))
        {
            err << shownPath << ": " << reason << "\n";
            return ExitProblems;
        }
        script = App::HandScript::Parse(bytes);
        if (!script.Ok())
        {
            // Each problem gets its own line, and the game is not created when there is one.
            for (const std::string& problem : script.Errors())
            {
                err << shownPath << ": " << problem << "\n";
            }
            return ExitProblems;
        }
    }

    // A part of a frame is rounded up, so 0.1 s, or 7.2 frames, runs 8. The tolerance is taken off
    // first, so that a product that lands a hair above a whole number doesn't gain a frame: 1.5 s
    // stays at 108. The parser's lower bound ensures that the result is at least 1.
    const int64_t frames = options.Frames.value_or(static_cast<int64_t>(
        std::ceil(options.Seconds.value_or(DefaultSeconds) * App::HeadlessGame::DisplayHz - FrameTolerance)));
    // A null script means that no --hands was given, which differs from a file that parsed to an
    // empty script.
    App::HeadlessGame game(options.Product, options.HandsFile ? &script : nullptr);
    int64_t ran = 0;
    // The quit request is read before each frame, so the run may end short of its count. The
    // summary therefore prints the frames that really ran, and an early quit still returns
    // success.
    while (ran < frames && !Platform::Application::QuitRequested())
    {
        game.Frame();
        ++ran;
    }
    out << "play: " << ran << " frames, " << Fixed(game.Now(), 3) << " s, stage "
        << ToString(game.Game().Session().Stage()) << "\n";
    return ExitOk;
}

} // namespace Duskvane::Tool
