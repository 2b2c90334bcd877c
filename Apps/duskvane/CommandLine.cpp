#include "CommandLine.h"

#include "BattleRecord.h"
#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioTable.h"
#include "Contracts/Text.h"
#include "Platform/Services/Resources.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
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
      --ruleset ID         play it under another rule set: r2, v3 or v3-lite (the lighter
                           copy of a v3 map, with the first-generation opponent)
      --record FILE        write a record of the run to FILE: the player's commands and
                           the state digest every battle second
  replay FILE              replay a battle record and compare every digest it holds;
                           prints "replay ok: ..." or the first mismatch
  play --headless          run the whole game headless on the simulated headset, stepping
                           frames at 72 Hz as fast as the machine allows
      --frames N           stop after N frames (default: 60 s of frames)
      --seconds S          stop after S seconds of game time
      --product P          v3 (the default product) or r2
      --hands FILE         play a scripted timeline of both hands and the headset's
                           events (format in the README)
  --help                   show this text
  --version                show the version
)";

// A progress line every 20 s of battle time.
constexpr int32_t ProgressPeriodTicks = 400;

// Records are small; anything much larger is not one and is not read into memory.
constexpr std::size_t MaxRecordFileBytes = 64u * 1024u * 1024u;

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

bool TryReadFile(const std::string& path, std::string& bytes, std::string& reason)
{
    return TryReadBoundedFile(path, std::numeric_limits<std::size_t>::max(), bytes, reason);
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
    std::optional<std::string> RecordPath;
    std::optional<std::string> RulesetId;
};

// Reads the battle's options; false with a one-line error on a bad one.
bool TryParseBattleOptions(const std::vector<std::string>& args, BattleOptions& options, std::string& error)
{
    bool haveId = false;
    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--seed" || arg == "--difficulty" || arg == "--ticks" ||
                                arg == "--record" || arg == "--ruleset";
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
        else if (arg == "--ruleset")
        {
            const Ruleset* rules = nullptr;
            if (!Ruleset::TryGet(args[++i], rules))
            {
                error = "--ruleset must be r2, v3 or v3-lite, not '" + args[i] + "'";
                return false;
            }
            options.RulesetId = args[i];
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
        else if (arg == "--record")
        {
            if (args[++i].empty())
            {
                error = "--record needs a file name";
                return false;
            }
            options.RecordPath = args[i];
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
    if (options.RecordPath && options.Ticks && *options.Ticks > BattleRecord::MaxTicks)
    {
        error = "a record holds at most " + IntegerText(BattleRecord::MaxTicks) + " ticks; --ticks " +
                IntegerText(*options.Ticks) + " is more";
        return false;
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

// Writes the record next to `path` and renames it into place, so that `path` holds either its
// old contents or the whole record, never a part; false with the reason otherwise.
bool TryWriteRecordFile(const std::string& path, const BattleRecord& record, std::string& reason)
{
    std::random_device entropy;
    const std::string temporary =
        path + ".tmp-" + BattleRecord::DigestText((uint64_t{entropy()} << 32) | entropy());
    std::error_code code;
    const auto discard = [&temporary, &code] { std::filesystem::remove(temporary, code); };
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream)
        {
            reason = "cannot create a file in its folder";
            return false;
        }
        try
        {
            record.Write(stream);
        }
        catch (const std::exception& e)
        {
            stream.close();
            discard();
            reason = e.what();
            return false;
        }
        stream.close();
        if (!stream)
        {
            discard();
            reason = "could not be written in full";
            return false;
        }
    }
    std::filesystem::rename(temporary, path, code);
    if (code)
    {
        reason = code.message();
        discard();
        return false;
    }
    return true;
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

    const std::shared_ptr<const ScenarioDef> scenario =
        LoadPackedScenario(options.ScenarioId, options.RulesetId.value_or(""), error);
    if (scenario == nullptr)
    {
        err << "duskvane battle: " << error << "\n";
        return ExitProblems;
    }
    const int64_t limit = options.Ticks.value_or(std::numeric_limits<int64_t>::max());
    if (options.RecordPath && std::min<int64_t>(limit, scenario->TimeoutTicks) > BattleRecord::MaxTicks)
    {
        err << "duskvane battle: " << scenario->Id << " runs up to " << IntegerText(scenario->TimeoutTicks)
            << " ticks, more than a record holds (" << IntegerText(BattleRecord::MaxTicks)
            << "); give --ticks\n";
        return ExitUsage;
    }

    std::unique_ptr<Simulation> battle;
    try
    {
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

    std::optional<BattleRecord> record;
    if (options.RecordPath)
    {
        record = BattleRecord::Begin(*battle);
    }
    int64_t stepped = 0;
    while (battle->Phase() == MatchPhase::Running && stepped < limit)
    {
        battle->Step();
        ++stepped;
        if (record)
        {
            record->NoteStep(*battle);
        }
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
    out << "state digest " << BattleRecord::DigestText(battle->ComputeStateHash()) << "\n";

    if (record)
    {
        record->Finish(*battle);
        std::string reason;
        if (!TryWriteRecordFile(*options.RecordPath, *record, reason))
        {
            err << "duskvane battle: cannot write the record " << *options.RecordPath << ": " << reason
                << "\n";
            return ExitProblems;
        }
        out << "record written to " << *options.RecordPath << "\n";
    }
    return ExitOk;
}

} // namespace

// The whole file as bytes, reading no more than `maxBytes`: a larger file, or an endless one such
// as a device, is refused once the limit is passed. False with a reason when it can't be read.
bool TryReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                        std::string& reason)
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
    bytes.clear();
    std::array<char, 65536> chunk{};
    while (stream)
    {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        bytes.append(chunk.data(), static_cast<std::size_t>(stream.gcount()));
        if (bytes.size() > maxBytes)
        {
            reason = "larger than " + IntegerText(maxBytes) + " bytes";
            bytes.clear();
            return false;
        }
    }
    if (stream.bad())
    {
        reason = "could not be read";
        return false;
    }
    return true;
}


std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id, std::string& error)
{
    if (id.empty() || !ScenarioLoader::IsValidId(id))
    {
        error = "'" + std::string(id) + "' is not a scenario id";
        return nullptr;
    }
    const std::string resourcePath = std::string(ScenarioTable::ResourceFolder) + std::string(id);
    const auto resources = Platform::Resources::Default();
    const auto file = resources->LoadText(resourcePath);
    if (file == nullptr)
    {
        error = "no packed scenario '" + std::string(id) + "' under " + resources->Root().string();
        return nullptr;
    }
    try
    {
        return ScenarioLoader::LoadOrThrow(file->Bytes());
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return nullptr;
    }
}

std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id, std::string_view rulesetId,
                                                      std::string& error)
{
    std::shared_ptr<const ScenarioDef> scenario = LoadPackedScenario(id, error);
    if (scenario == nullptr || rulesetId.empty() || rulesetId == scenario->RulesetId)
    {
        return scenario;
    }
    const Ruleset* rules = nullptr;
    if (!Ruleset::TryGet(rulesetId, rules))
    {
        error = "'" + std::string(rulesetId) + "' is not a rule set";
        return nullptr;
    }
    return scenario->WithRuleset(rulesetId);
}

int ReplayRecord(const std::string& file, std::ostream& out, std::ostream& err)
{
    std::string bytes;
    std::string reason;
    if (!TryReadBoundedFile(file, MaxRecordFileBytes, bytes, reason))
    {
        err << "duskvane replay: " << file << ": " << reason << "\n";
        return ExitProblems;
    }
    BattleRecord record;
    if (!BattleRecord::TryRead(bytes, record, reason))
    {
        err << "duskvane replay: " << file << ": " << reason << "\n";
        return ExitProblems;
    }
    const BattleRecordCheck check = record.Verify();
    if (check.Matched)
    {
        out << check.Message << "\n";
        return ExitOk;
    }
    // A mismatch is the replay's finding; anything else stopped it.
    if (check.Mismatched)
    {
        out << check.Message << "\n";
    }
    else
    {
        err << "duskvane replay: " << check.Message << "\n";
    }
    return ExitProblems;
}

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
    if (command == "replay")
    {
        for (std::size_t i = 1; i < args.size(); ++i)
        {
            if (args[i] == "--help")
            {
                out << Usage;
                return ExitOk;
            }
        }
        if (args.size() != 2)
        {
            err << "duskvane replay: name exactly one record file\n";
            return ExitUsage;
        }
        if (args[1].starts_with("-"))
        {
            err << "duskvane replay: unknown option " << args[1] << "\n";
            return ExitUsage;
        }
        return ReplayRecord(args[1], out, err);
    }
    if (command == "play")
    {
        for (std::size_t i = 1; i < args.size(); ++i)
        {
            if (args[i] == "--help")
            {
                out << Usage;
                return ExitOk;
            }
        }
        return RunPlay(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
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
