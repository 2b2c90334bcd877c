// `battle`: a packed scenario run headless to its end, with its progress, its result and, when
// asked, a record of the run written safely into place.

#include "CommandLine.h"
#include "BattleRecord.h"
#include "CommandLineShared.h"

#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioTable.h"
#include "Contracts/Text.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace Duskvane::Tool
{

namespace
{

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
            error = "option " + Shown(arg) + " needs a value";
            return false;
        }
        if (arg == "--seed")
        {
            uint32_t seed = 0;
            if (!TryParseNumber(args[++i], seed))
            {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + Shown(args[i]) + "'";
                return false;
            }
            options.Seed = seed;
        }
        else if (arg == "--ruleset")
        {
            const Ruleset* rules = nullptr;
            if (!Ruleset::TryGet(args[++i], rules))
            {
                error = "--ruleset must be r2, v3 or v3-lite, not '" + Shown(args[i]) + "'";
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
                error = "--difficulty must be novice or standard, not '" + Shown(value) + "'";
                return false;
            }
        }
        else if (arg == "--ticks")
        {
            int64_t ticks = 0;
            if (!TryParseNumber(args[++i], ticks) || ticks < 0)
            {
                error = "--ticks needs a whole number of 0 or more, not '" + Shown(args[i]) + "'";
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
            error = "unknown option " + Shown(arg);
            return false;
        }
        else if (haveId)
        {
            error = "only one scenario id may be given (got '" + Shown(options.ScenarioId) + "' and '" +
                    Shown(arg) + "')";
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

// Writes all of `bytes`; false with errno set otherwise.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
        {
            continue;
        }
        if (wrote <= 0)
        {
            if (wrote == 0)
            {
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Writes the record next to `path` and renames it into place, so that `path` holds either its
// old contents or the whole record, never a part; false with the reason otherwise. Only a
// regular file is ever replaced, and it keeps its permission bits: a device, a FIFO, a socket, a
// symbolic link or a folder in the way is left as it is.
bool TryWriteRecordFile(const std::string& path, const BattleRecord& record, std::string& reason)
{
    if (path.ends_with('/'))
    {
        reason = "names a folder, not a file";
        return false;
    }
    std::optional<mode_t> keptMode;
    struct stat target = {};
    if (::lstat(path.c_str(), &target) == 0)
    {
        if (S_ISDIR(target.st_mode))
        {
            reason = "is a folder, not a file";
            return false;
        }
        if (S_ISLNK(target.st_mode))
        {
            reason = "is a symbolic link; only a regular file is replaced";
            return false;
        }
        if (!S_ISREG(target.st_mode))
        {
            reason = "is not a regular file (a device, FIFO or socket is never replaced)";
            return false;
        }
        keptMode = target.st_mode & 0777;
    }
    else if (errno != ENOENT)
    {
        reason = OpenFailure(errno);
        return false;
    }

    // The whole text first: a record the writer refuses leaves nothing behind.
    std::ostringstream text;
    try
    {
        record.Write(text);
    }
    catch (const std::exception& e)
    {
        reason = e.what();
        return false;
    }

    // A short name of its own, so it fits in the folder wherever the target's name does.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::random_device entropy;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        const std::string name =
            ".duskvane-" + BattleRecord::DigestText((uint64_t{entropy()} << 32) | entropy()) + ".tmp";
        temporary = (folder.empty() ? std::filesystem::path(name) : folder / name).string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
        {
            break;
        }
    }
    if (fd < 0)
    {
        reason =
            "cannot create a file in its folder (" + Lowered(std::generic_category().message(errno)) + ")";
        return false;
    }
    Descriptor file(fd);
    const auto fail = [&](std::string why)
    {
        reason = std::move(why);
        if (file.Get() >= 0)
        {
            file.Close();
        }
        ::unlink(temporary.c_str());
        return false;
    };
    const std::string bytes = text.str();
    if (!WriteAll(file.Get(), bytes) || (keptMode && ::fchmod(file.Get(), *keptMode) != 0) ||
        ::fsync(file.Get()) != 0)
    {
        return fail("could not be written in full (" + Lowered(std::generic_category().message(errno)) + ")");
    }
    if (!file.Close())
    {
        return fail("could not be written in full (" + Lowered(std::generic_category().message(errno)) + ")");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        return fail(Lowered(std::generic_category().message(errno)));
    }
    return true;
}

} // namespace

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
        err << "duskvane battle: '" << Shown(options.ScenarioId) << "' is not a scenario id\n";
        return ExitUsage;
    }

    const std::shared_ptr<const ScenarioDef> scenario =
        LoadPackedScenario(options.ScenarioId, options.RulesetId.value_or(""), error);
    if (scenario == nullptr)
    {
        err << "duskvane battle: " << Printable(error) << "\n";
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
        err << "duskvane battle: " << Printable(e.what()) << "\n";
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
            err << "duskvane battle: cannot write the record " << Shown(*options.RecordPath) << ": " << reason
                << "\n";
            return ExitProblems;
        }
        out << "record written to " << Printable(*options.RecordPath) << "\n";
    }
    return ExitOk;
}

} // namespace Duskvane::Tool
