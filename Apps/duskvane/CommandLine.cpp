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
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

A "--" ends the options: a FILE after it may start with '-'.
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

// Scenario files are small: the largest grid the validator accepts (256 x 256 cells) takes some
// 70 kB of terrain rows, so a larger file is not one and is not read into memory.
constexpr std::size_t MaxScenarioFileBytes = 1024u * 1024u;

// Ids and paths echoed in a message are cut to about this many bytes.
constexpr std::size_t MaxShownBytes = 100;

constexpr std::array<char, 16> UpperHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

void AppendEscaped(std::string& out, unsigned char byte)
{
    out += '%';
    out += UpperHex[byte >> 4];
    out += UpperHex[byte & 0xF];
}

// The text as one harmless line for a terminal: control bytes (C0, DEL, and the C1 controls
// U+0080..U+009F as their two UTF-8 bytes) show as %XX, as the record writer shows them.
std::string Printable(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F)
        {
            AppendEscaped(line, byte);
        }
        else if (c1)
        {
            AppendEscaped(line, byte);
            AppendEscaped(line, static_cast<unsigned char>(text[++i]));
        }
        else
        {
            line += text[i];
        }
    }
    return line;
}

} // namespace

// An id, path or argument from the user or a file, echoed in a message: printable, and cut
// short (at a character boundary) with "..." past MaxShownBytes.
std::string Shown(std::string_view text)
{
    if (text.size() <= MaxShownBytes)
    {
        return Printable(text);
    }
    std::size_t cut = MaxShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    {
        --cut;
    }
    return Printable(text.substr(0, cut)) + "...";
}

namespace
{

std::string Lowered(std::string message)
{
    if (!message.empty())
    {
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    }
    return message;
}

// Why a path could not be opened, in the words of the tool's messages.
std::string OpenFailure(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return "no such file";
    case ELOOP:
        return "its path runs in a loop of symbolic links";
    case ENAMETOOLONG:
        return "its name is too long";
    default:
        break;
    }
    return "cannot be opened (" + Lowered(std::generic_category().message(error)) + ")";
}

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) noexcept : _fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (_fd >= 0)
        {
            ::close(_fd);
        }
    }
    int Get() const noexcept { return _fd; }
    // Closes it now; false when closing reported a failed write.
    bool Close() noexcept
    {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

} // namespace

// The whole file as bytes, reading no more than `maxBytes`: a larger file, or an endless one such
// as a device, is refused once the limit is passed. The open never waits: a FIFO nobody writes to
// reads as empty. False with a reason when it can't be read.
bool TryReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string_view limitNote,
                        std::string& bytes, std::string& reason)
{
    bytes.clear();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
    {
        reason = OpenFailure(errno);
        return false;
    }
    struct stat info = {};
    if (::fstat(file.Get(), &info) != 0)
    {
        reason = OpenFailure(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        reason = "is a folder, not a file";
        return false;
    }
    // Reads wait for data again from here, so a pipe with a writer delivers what it writes; one
    // without a writer has ended.
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        reason = "could not be read";
        return false;
    }
    std::array<char, 65536> chunk{};
    for (;;)
    {
        const ssize_t got = ::read(file.Get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            reason = "could not be read";
            bytes.clear();
            return false;
        }
        if (got == 0)
        {
            return true;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes)
        {
            reason = "larger than " + IntegerText(maxBytes) + " bytes" + std::string(limitNote);
            bytes.clear();
            return false;
        }
    }
}

namespace
{

// The resource name a file under the packed scenario folder is looked up by ("harbour-delta" for
// <root>/Scenarios/harbour-delta.json), or nothing for a file elsewhere.
std::optional<std::string> PackedName(const std::string& file)
{
    std::error_code code;
    const auto resources = Platform::Resources::Default();
    const std::filesystem::path folder =
        std::filesystem::canonical(resources->Root() / std::string(ScenarioTable::ResourceFolder), code);
    if (code)
    {
        return std::nullopt;
    }
    const std::filesystem::path canonical = std::filesystem::canonical(file, code);
    if (code || canonical.parent_path() != folder)
    {
        return std::nullopt;
    }
    const std::string extension = canonical.extension().string();
    for (const std::string_view known : Platform::Resources::TextExtensions)
    {
        if (extension == known)
        {
            return canonical.stem().string();
        }
    }
    return std::nullopt;
}

std::string WrongIdText(std::string_view name, std::string_view id)
{
    return "scenario file '" + Shown(name) + "' holds id '" + Shown(id) + "'";
}

// The problems of one file, in the order found; empty for a clean file.
std::vector<std::string> ProblemsOf(const std::string& file)
{
    std::string bytes;
    std::string reason;
    if (!TryReadBoundedFile(file, MaxScenarioFileBytes, " (no scenario file is that large)", bytes, reason))
    {
        return {"file: " + reason};
    }
    ScenarioLoadResult result = ScenarioLoader::Load(std::string_view(bytes));
    if (!result.Success())
    {
        return result.Errors();
    }
    // The battle looks a packed scenario up by its file name and records it by its id.
    const std::optional<std::string> name = PackedName(file);
    if (name && *name != result.Scenario()->Id)
    {
        return {"id: " + WrongIdText(*name, result.Scenario()->Id)};
    }
    return {};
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

} // namespace

std::shared_ptr<const ScenarioDef> LoadPackedScenario(std::string_view id, std::string& error)
{
    if (id.empty() || !ScenarioLoader::IsValidId(id))
    {
        error = "'" + Shown(id) + "' is not a scenario id";
        return nullptr;
    }
    const std::string resourcePath = std::string(ScenarioTable::ResourceFolder) + std::string(id);
    const auto resources = Platform::Resources::Default();
    const std::optional<std::filesystem::path> file =
        resources->TryResolve(resourcePath, Platform::Resources::TextExtensions);
    if (!file)
    {
        error = "no packed scenario '" + Shown(id) + "' under " + Shown(resources->Root().string());
        return nullptr;
    }
    std::string bytes;
    std::string reason;
    if (!TryReadBoundedFile(file->string(), MaxScenarioFileBytes, " (no scenario file is that large)", bytes,
                            reason))
    {
        error = "packed scenario '" + Shown(id) + "': " + reason;
        return nullptr;
    }
    std::shared_ptr<const ScenarioDef> scenario;
    try
    {
        scenario = ScenarioLoader::LoadOrThrow(std::string_view(bytes));
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return nullptr;
    }
    // A battle looks the file up by this name and records the scenario by its id; the two must
    // agree for the record to be replayed.
    if (scenario->Id != id)
    {
        error = WrongIdText(id, scenario->Id);
        return nullptr;
    }
    return scenario;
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
        error = "'" + Shown(rulesetId) + "' is not a rule set";
        return nullptr;
    }
    return scenario->WithRuleset(rulesetId);
}

int ReplayRecord(const std::string& file, std::ostream& out, std::ostream& err)
{
    std::string bytes;
    std::string reason;
    if (!TryReadBoundedFile(file, MaxRecordFileBytes, "", bytes, reason))
    {
        err << "duskvane replay: " << Shown(file) << ": " << reason << "\n";
        return ExitProblems;
    }
    BattleRecord record;
    if (!BattleRecord::TryRead(bytes, record, reason))
    {
        err << "duskvane replay: " << Shown(file) << ": " << reason << "\n";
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
        out << Printable(check.Message) << "\n";
    }
    else
    {
        err << "duskvane replay: " << Printable(check.Message) << "\n";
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
            out << Printable(file) << ":\n";
        }
        if (problems.empty())
        {
            out << "ok\n";
            continue;
        }
        allClean = false;
        for (const std::string& problem : problems)
        {
            out << Printable(problem) << "\n";
        }
    }
    return allClean ? ExitOk : ExitProblems;
}

namespace
{

// The operands of a command that takes only file names: "--help" shows the usage, "--" ends the
// options, and any other word starting with '-' is a usage error. False with the error then.
bool TryTakeFiles(const std::vector<std::string>& args, bool& help, std::vector<std::string>& files,
                  std::string& error)
{
    help = false;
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

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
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
    if (!out)
    {
        err << "duskvane: cannot write to the standard output\n";
    }
    err.flush();
    if ((!out || !err) && status == ExitOk)
    {
        status = ExitProblems;
    }
    return status;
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
