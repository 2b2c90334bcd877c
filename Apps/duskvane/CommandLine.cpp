// The tool's entry: the usage text, the version, and the choice of command from the arguments.

#include "CommandLine.h"
#include "CommandLineShared.h"

#include <ostream>

namespace Duskvane::Tool
{

namespace
{

constexpr std::string_view Version = "duskvane 0.1.0";

// The raw string opens right after the parenthesis, so the first line printed is "usage:" with no
// blank line before it, and it closes with its own newline. Text added here must not contain a
// closing parenthesis directly followed by a double quote, which would end the literal early.
constexpr std::string_view Usage = R"(usage: duskvane <command> [options]

commands:
  check-scenario FILE...   read and validate scenario files; prints every problem as
                           "path: message", or "ok" for a clean file
  battle [SCENARIO-ID]     run a packed scenario headless to its end (default harbour-delta)
      --seed N             the battle's seed (default: the scenario's default seed)
      --difficulty D       novice or standard (default standard)
      --ticks N            stop after at most N ticks
      --ruleset ID         play it under another rule set: r2, v3 or v3-lite (the lighter
                           copy of a v3 map, with the first-generation opponent)
      --record FILE        write a record of the run to FILE: the player's commands and
                           the state digest every battle second
  replay FILE              replay a battle record and compare every digest it holds;
                           prints "replay ok: ..." or the first mismatch
  play                     play the whole game in a window (needs a display): the pointer
                           is the right hand, the mouse and keys move the head
      --frames N           run N fixed 72 Hz frames, then exit
      --seconds S          stop after S seconds of game time
      --product P          v3 (the default product) or r2
      --screenshot FILE    with --frames: write the last frame to FILE as a PNG picture
  play --headless          run the whole game headless on the simulated headset, stepping
                           frames at 72 Hz as fast as the machine allows
      --frames N           stop after N frames (default: 60 s of frames)
      --seconds S          stop after S seconds of game time (at least one frame)
      --product P          v3 (the default product) or r2
      --hands FILE         play a scripted timeline of both hands and the headset's
                           events (format in the README)
  --help                   show this text
  --version                show the version

A "--" ends the options: a FILE after it may start with '-'.
)";

// The operands of a command that takes only file names: "--help" shows the usage, "--" ends the
// options, and any other word starting with '-' is a usage error. False with the error then.
bool TryTakeFiles(const std::vector<std::string>& args, bool& help, std::vector<std::string>& files,
                  std::string& error)
{
    help = false;
    // True until the first "--". After that, words are taken as files whatever they look like, so
    // in "-- --help -- -x" the files are "--help", "--" and "-x".
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (options && arg == "--")
        {
            options = false;
        }
        else if (options && arg == "--help")
        {
            // Scanning goes on after "--help", so an unknown option later on the line still turns
            // the call into a usage error.
            help = true;
        }
        else if (options && arg.size() > 1 && arg.front() == '-')
        {
            error = "unknown option " + Shown(arg) + " (a file whose name starts with '-' follows '--')";
            return false;
        }
        else
        {
            files.push_back(arg);
        }
    }
    return true;
}

// A "--help" among the options, which end at "--".
bool AsksForHelp(const std::vector<std::string>& args)
{
    // Starts at 1 to skip the command word. The scan knows nothing of option values, so "--help"
    // standing where a value belongs, as in "play --hands --help", also asks for the usage.
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
    {
        if (args[i] == "--help")
        {
            return true;
        }
    }
    return false;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // A call with no command is an error, so the usage goes to the error stream with status 2; a
    // request for help prints the same text on the output with status 0.
    if (args.empty())
    {
        err << Usage;
        return ExitUsage;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help")
    {
        out << Usage;
        return ExitOk;
    }
    if (command == "--version")
    {
        out << Version << "\n";
        return ExitOk;
    }
    // These two commands parse their own options, so help is looked for before they run and wins
    // over any mistake on the line: "play --help --bogus" prints the usage and returns 0, while
    // "replay --help --bogus" is a usage error.
    if (command == "battle" || command == "play")
    {
        if (AsksForHelp(args))
        {
            out << Usage;
            return ExitOk;
        }
        // The two take different lists: RunBattle expects "battle" still at index 0, RunPlay only
        // the words after "play".
        return command == "battle"
                   ? RunBattle(args, out, err)
                   : RunPlay(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    if (command == "check-scenario" || command == "replay")
    {
        bool help = false;
        std::vector<std::string> files;
        std::string error;
        if (!TryTakeFiles(args, help, files, error))
        {
            err << "duskvane " << command << ": " << error << "\n";
            return ExitUsage;
        }
        if (help)
        {
            out << Usage;
            return ExitOk;
        }
        if (command == "check-scenario")
        {
            return CheckScenarios(files, out, err);
        }
        // Tested after help, so "replay --help" needs no file. Both no file and two files end
        // here.
        if (files.size() != 1)
        {
            err << "duskvane replay: name exactly one record file\n";
            return ExitUsage;
        }
        return ReplayRecord(files[0], out, err);
    }
    err << "duskvane: unknown command '" << Shown(command) << "' (try --help)\n";
    return ExitUsage;
}

} // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    int status = RunCommand(args, out, err);
    // Output that never arrived is a failed run, whatever the command found: said once, on the
    // error stream while that still works.
    out.flush();
    // The flush above pushes out what is still buffered, so a full disk or closed pipe shows up
    // here; a write that failed earlier has left its error state on the stream and is caught too.
    if (!out)
    {
        err << "duskvane: cannot write to the standard output\n";
    }
    err.flush();
    // Only a success is downgraded. A status of 1 or 2 already reports a failure and keeps its
    // more exact meaning, and an error stream that failed counts as much as the output.
    if ((!out || !err) && status == ExitOk)
    {
        status = ExitProblems;
    }
    return status;
}

int Run(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args;
    // Skips the program name. With nothing after it the list is empty and RunCommand answers with
    // the usage.
    for (int i = 1; i < argc; ++i)
    {
        args.emplace_back(argv[i]);
    }
    return Run(args, out, err);
}

} // namespace Duskvane::Tool
