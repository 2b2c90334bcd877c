#pragma once
// The command-line tool's commands, apart from main() so tests can run them with captured output.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
struct ScenarioDef;
}

namespace Duskvane::Tool
{

// Exit statuses: 0 success (every file clean, the battle ran), 1 a problem found or a failed
// run, 2 a usage error.
constexpr int ExitOk = 0;
constexpr int ExitProblems = 1;
constexpr int ExitUsage = 2;

// Runs the tool with the process's arguments (argv[0] is the program name).
int Run(int argc, char** argv, std::ostream& out, std::ostream& err);

// The same with the arguments after the program name.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `check-scenario FILE...`: every problem of each file as "path: message", or "ok".
int CheckScenarios(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

// `replay FILE`: reads a battle record, replays it and compares its digests; "replay ok: ..." and
// 0, "replay mismatch at tick ..." and 1, a bad file or a replay error on `err` and 1.
int ReplayRecord(const std::string& file, std::ostream& out, std::ostream& err);

// `play [--frames N [--screenshot FILE] | --seconds S] [--product v3|r2]` in a window, or
// `play --headless [--frames N | --seconds S] [--product v3|r2] [--hands FILE]` (the arguments after
// "play"): runs the game; the problems of the hands file as "path: message" (at most
// HandScript::MaxReportedErrors, then a count of the rest) and 1 with nothing run; 1 without a
// display or a screenshot target that may not be replaced; 2 for a usage error.
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The whole file as bytes, reading no more than `maxBytes` (a larger file's reason ends with
// `limitNote`): a larger file, or an endless one such as a device, is refused once the limit is
// passed. False with a reason when it can't be read.
bool TryReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string_view limitNote,
                        std::string& bytes, std::string& reason);

// An id, path or argument from the user or a file, echoed in a message: printable, and cut short
// with "..." past about 100 bytes.
std::string Shown(std::string_view text);

// The packed scenario `id`, read and validated from the program's resources as every command reads
// it; null with a one-line reason when no such scenario is packed or its file is rejected.
std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id, std::string& error);

// The same, moved to the rule set `rulesetId` when that is not its own (a known rule set id; an
// empty one keeps the scenario's own).
std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id, std::string_view rulesetId,
                                                      std::string& error);

} // namespace Duskvane::Tool
