// `battle`: a packed scenario run headless to its end, with its progress, its result and, when
// asked, a record of the run written safely into place.

#include "CommandLine.h"
#include "BattleRecord.h"
#include "CommandLineShared.h"

#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioTable.h"
#include "Contracts/Text.h"
#include "Platform/Services/SafeFile.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>

namespace Duskvane::Tool
{

namespace
{

// A progress line every 20 s of battle time.
constexpr int32_t ProgressPeriodTicks = 400;

// Succeeds only if the whole text is one decimal number that fits T. std::from_chars stops at the
// first character it can't use, so the end pointer is compared too: "12x" parses 12 but stops at
// the x and is refused. Leading blanks and a plus sign are refused, as is a minus sign for an
// unsigned T. On 4294967296 for uint32_t the error code is set and `value` stays as it was.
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

// An empty optional means the option was not given, and RunBattle then picks the fallback: the
// scenario's default seed, no tick limit, no record, the scenario's own rule set.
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
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // An empty argument doesn't start with '-', so it counts as the scenario id and is refused
        // later by RunBattle. After "--" everything is an id, even text starting with '-'.
        if (optionsEnded || !arg.starts_with("-"))
        {
            if (haveId)
            {
                error = "only one scenario id may be given (got '" + Shown(options.ScenarioId) + "' and '" +
                        Shown(arg) + "')";
                return false;
            }
            options.ScenarioId = arg;
            haveId = true;
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        // Checked once for all options with a value, so that each ++i below stays inside `args`.
        // The next argument is taken as the value whatever it looks like: "--record --seed" names
        // a file "--seed".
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
            // The increment consumes the value, so args[i] in the message is the value and not the
            // option. A repeated option overwrites the earlier one.
            if (!TryParseNumber(args[++i], seed))
            {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + Shown(args[i]) + "'";
                return false;
            }
            options.Seed = seed;
        }
        else if (arg == "--ruleset")
        {
            // The lookup only proves that the id is known; the text itself is kept, because
            // LoadPackedScenario takes an id.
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
            // 0 is accepted: the battle is then created and reported without a step.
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
        else
        {
            error = "unknown option " + Shown(arg) + " (a scenario id that starts with '-' follows '--')";
            return false;
        }
    }
    // Tested after the loop because --record and --ticks may come in either order. Without --ticks
    // the length depends on the scenario, so RunBattle checks it once that is loaded.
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
        // Whatever is not a unit is counted as a structure below.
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
    // The amount is held in thousandths; dividing by 1000.0 keeps the fraction, so 12500 gives
    // 12.5.
    return IntegerText(units) + " units, " + IntegerText(structures) + " structures, " +
           Trimmed(battle.GetAlloyMilli(side) / 1000.0, 3) + " Alloy";
}

// The record's whole text first, so that a record the writer refuses leaves nothing behind, then
// written safely into place.
bool TryWriteRecordFile(const std::string& path, const BattleRecord& record, std::string& reason)
{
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
    return Platform::TryWriteFileSafely(path, text.str(), reason);
}

} // namespace

// Bad arguments return ExitUsage; a failed load, creation or record write returns ExitProblems.
// ExitOk says only that the run went through, not which side won.
int RunBattle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    BattleOptions options;
    std::string error;
    if (!TryParseBattleOptions(args, options, error))
    {
        err << "duskvane battle: " << error << "\n";
        return ExitUsage;
    }
    // LoadPackedScenario refuses such an id as well, but its failures return ExitProblems; testing
    // here makes a mistyped id a usage error.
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
    // The largest int64_t stands for no limit, leaving the battle's phase to end the loop.
    const int64_t limit = options.Ticks.value_or(std::numeric_limits<int64_t>::max());
    // The run can last no longer than the smaller of the two bounds. With a timeout of 12000000
    // ticks, a recorded run without --ticks is refused, while --ticks 300 passes. Refusing before
    // the battle is created avoids a long run whose record could not be kept.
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

    // Begin must come before the first Step: it takes the digest of tick 0 and raises an error for
    // a battle already stepped.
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
        // Called once after every step, since NoteStep counts the tick and takes its digest from
        // the state just reached. A missed call would leave the record's tick count short of the
        // battle's.
        if (record)
        {
            record->NoteStep(*battle);
        }
        // Prints at ticks 400, 800 and so on. The second phase test drops the line when that step
        // ended the battle, as the result lines below report the same state.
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
    // Printed in the form of a record's digest lines, so the two can be compared directly.
    out << "state digest " << BattleRecord::DigestText(battle->ComputeStateHash()) << "\n";

    if (record)
    {
        // Finish follows the last step and precedes the write, because it adds the last tick's
        // digest and the player's commands. The result is already printed by now, so a failed
        // write loses the record and changes the exit code, but not the report.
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
