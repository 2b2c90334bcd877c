#include "CommandLine.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioTable.h"
#include "Contracts/Text.h"
#include "Platform/Services/Resources.h"
#include "Simulation/ScenarioLoader.h"
#include "Simulation/Simulation.h"

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

namespace Duskvane::Tool
{

namespace
{

constexpr std::string_view Version = "duskvane 0.1.0";

constexpr std::string_view Usage = R"(usage: duskvane <command> [options]

commands:
  check-scenario FILE...   read and validate scenario files; prints every problem as
                           "path: message", or "ok" for a clean file
  battle [SCENARIO-ID]     run a packed scenario headless to its end (default harbour-delta)
      --seed N             the battle's seed (default: the scenario's default seed)
      --difficulty D       novice or standard (default standard)
      --ticks N            stop after at most N ticks
  --help                   show this text
  --version                show the version
)";

// A progress line every 20 s of battle time.
constexpr int32_t ProgressPeriodTicks = 400;

template <typename T>
bool TryParseNumber(std::string_view text, T& value)
{
    if (text.empty())
    {
        return false;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The whole file as bytes; false with a reason when it can't be read.
bool TryReadFile(const std::string& path, std::string& bytes, std::string& reason)
{
    std::error_code code;
    if (std::filesystem::is_directory(path, code))
    {
        reason = "is a folder, not a file";
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
    {
        reason = std::filesystem::exists(path, code) ? "cannot be opened" : "no such file";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (stream.bad())
    {
        reason = "could not be read";
        return false;
    }
    return true;
}

// The problems of one file, in the order found; empty for a clean file.
std::vector<std::string> ProblemsOf(const std::string& file)
{
    std::string bytes;
    std::string reason;
    if (!TryReadFile(file, bytes, reason))
    {
        return {"file: " + reason};
    }
    ScenarioLoadResult result = ScenarioLoader::Load(std::string_view(bytes));
    if (result.Success())
    {
        return {};
    }
    return result.Errors();
}

struct BattleOptions
{
    std::string ScenarioId{ScenarioTable::V3MatchId};
    std::optional<uint32_t> Seed;
    Duskvane::Difficulty Difficulty = Duskvane::Difficulty::Standard;
    std::optional<int64_t> Ticks;
};

// Reads the battle's options; false with a one-line error on a bad one.
bool TryParseBattleOptions(const std::vector<std::string>& args, BattleOptions& options, std::string& error)
{
    bool haveId = false;
    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--seed" || arg == "--difficulty" || arg == "--ticks";
        if (takesValue && i + 1 >= args.size())
        {
            error = "option " + arg + " needs a value";
            return false;
        }
        if (arg == "--seed")
        {
            uint32_t seed = 0;
            if (!TryParseNumber(args[++i], seed))
            {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + args[i] + "'";
                return false;
            }
            options.Seed = seed;
        }
        else if (arg == "--difficulty")
        {
            const std::string& value = args[++i];
            if (value == "novice")
            {
                options.Difficulty = Duskvane::Difficulty::Novice;
            }
            else if (value == "standard")
            {
                options.Difficulty = Duskvane::Difficulty::Standard;
            }
            else
            {
                error = "--difficulty must be novice or standard, not '" + value + "'";
                return false;
            }
        }
        else if (arg == "--ticks")
        {
            int64_t ticks = 0;
            if (!TryParseNumber(args[++i], ticks) || ticks < 0)
            {
                error = "--ticks needs a whole number of 0 or more, not '" + args[i] + "'";
                return false;
            }
            options.Ticks = ticks;
        }
        else if (arg.starts_with("-"))
        {
            error = "unknown option " + arg;
            return false;
        }
        else if (haveId)
        {
            error = "only one scenario id may be given (got '" + options.ScenarioId + "' and '" + arg + "')";
            return false;
        }
        else
        {
            options.ScenarioId = arg;
            haveId = true;
        }
    }
    return true;
}

// Living entities of a side: units and structures.
void CountSide(const Simulation& battle, Side side, int32_t& units, int32_t& structures)
{
    units = 0;
    structures = 0;
    for (int32_t i = 0; i < battle.EntityCount(); ++i)
    {
        const EntityView view = battle.GetEntityByIndex(i);
        if (view.Side != side)
        {
            continue;
        }
        (view.IsUnit() ? units : structures) += 1;
    }
}

std::string SideText(const Simulation& battle, Side side)
{
    int32_t units = 0;
    int32_t structures = 0;
    CountSide(battle, side, units, structures);
    return IntegerText(units) + " units, " + IntegerText(structures) + " structures, " +
           Trimmed(battle.GetAlloyMilli(side) / 1000.0, 3) + " Alloy";
}

std::string DigestText(uint64_t digest)
{
    static constexpr std::array<char, 16> Hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i)
    {
        text[static_cast<std::size_t>(i)] = Hex[digest & 0xF];
        digest >>= 4;
    }
    return text;
}

int RunBattle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    BattleOptions options;
    std::string error;
    if (!TryParseBattleOptions(args, options, error))
    {
        err << "duskvane battle: " << error << "\n";
        return ExitUsage;
    }
    if (!ScenarioLoader::IsValidId(options.ScenarioId) || options.ScenarioId.empty())
    {
        err << "duskvane battle: '" << options.ScenarioId << "' is not a scenario id\n";
        return ExitUsage;
    }

    const std::string resourcePath = std::string(ScenarioTable::ResourceFolder) + options.ScenarioId;
    const auto resources = Platform::Resources::Default();
    const auto file = resources->LoadText(resourcePath);
    if (file == nullptr)
    {
        err << "duskvane battle: no packed scenario '" << options.ScenarioId << "' under "
            << resources->Root().string() << "\n";
        return ExitProblems;
    }

    std::unique_ptr<Simulation> battle;
    try
    {
        const auto scenario = ScenarioLoader::LoadOrThrow(file->Bytes());
        const uint32_t seed = options.Seed.value_or(scenario->DefaultSeed);
        battle = Simulation::Create(scenario, seed, options.Difficulty);
        out << "battle " << scenario->Id << " (" << scenario->RulesetId << "), seed " << IntegerText(seed)
            << ", difficulty " << ToString(options.Difficulty) << "\n";
    }
    catch (const std::exception& e)
    {
        err << "duskvane battle: " << e.what() << "\n";
        return ExitProblems;
    }

    const int64_t limit = options.Ticks.value_or(std::numeric_limits<int64_t>::max());
    int64_t stepped = 0;
    while (battle->Phase() == MatchPhase::Running && stepped < limit)
    {
        battle->Step();
        ++stepped;
        if (battle->Tick() % ProgressPeriodTicks == 0 && battle->Phase() == MatchPhase::Running)
        {
            out << "tick " << IntegerText(battle->Tick()) << ": player " << SideText(*battle, Side::Player)
                << "; opponent " << SideText(*battle, Side::Opponent) << "\n";
        }
    }

    out << "result " << ToString(battle->Result()) << " (" << ToString(battle->Phase()) << ") at tick "
        << IntegerText(battle->Tick()) << "\n";
    out << "player " << SideText(*battle, Side::Player) << "; opponent " << SideText(*battle, Side::Opponent)
        << "\n";
    out << "state digest " << DigestText(battle->ComputeStateHash()) << "\n";
    return ExitOk;
}

} // namespace

int CheckScenarios(const std::vector<std::string>& files, std::ostream& out, std::ostream& err)
{
    if (files.empty())
    {
        err << "duskvane check-scenario: name at least one file\n";
        return ExitUsage;
    }
    bool allClean = true;
    for (const std::string& file : files)
    {
        const std::vector<std::string> problems = ProblemsOf(file);
        // With several files each block starts with the file's name.
        if (files.size() > 1)
        {
            out << file << ":\n";
        }
        if (problems.empty())
        {
            out << "ok\n";
            continue;
        }
        allClean = false;
        for (const std::string& problem : problems)
        {
            out << problem << "\n";
        }
    }
    return allClean ? ExitOk : ExitProblems;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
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
    if (command == "check-scenario")
    {
        for (std::size_t i = 1; i < args.size(); ++i)
        {
            if (args[i] == "--help")
            {
                out << Usage;
                return ExitOk;
            }
        }
        return CheckScenarios(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    if (command == "battle")
    {
        for (std::size_t i = 1; i < args.size(); ++i)
        {
            if (args[i] == "--help")
            {
                out << Usage;
                return ExitOk;
            }
        }
        return RunBattle(args, out, err);
    }
    err << "duskvane: unknown command '" << command << "' (try --help)\n";
    return ExitUsage;
}

int Run(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
    {
        args.emplace_back(argv[i]);
    }
    return Run(args, out, err);
}

} // namespace Duskvane::Tool
