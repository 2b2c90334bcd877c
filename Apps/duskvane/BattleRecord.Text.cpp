/*
 * Turns a battle record into lines of text and back. Writing checks the record first, then emits a
 * fixed first line, the header lines, the command lines with a count and digest over them, and the
 * state digests. Reading splits the text at line feeds and feeds each line to a reader that checks
 * it against what came before, so the headers must precede commands and digests. A problem in a
 * line travels as an exception up to the reading entry point, which turns it into an error text.
 * The writer and the parser of a command line share one fixed item order, so a change to one needs
 * the same change in the other.
 */
#include "BattleRecord.h"

#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/Ruleset.h"
#include "Contracts/Text.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "Simulation/Determinism/StateHasher.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <limits>
#include <ostream>
#include <span>
#include <system_error>
#include <utility>

// Writing and reading the record's text.

namespace Duskvane::Tool
{

namespace
{

// The position in this list is the header's index elsewhere: the switch in ReadHeader and the
// slots of `_headerLine` both go by it, so a reordered or added key needs its case moved too. The
// index does not bind the text, where the five lines may come in any order.
constexpr std::string_view HeaderKeys[] = {"scenario", "ruleset", "seed", "difficulty", "ticks"};
constexpr std::size_t HeaderCount = std::size(HeaderKeys);

// A problem of the line being read; TryRead adds the line number.
class RecordProblem : public std::exception
{
public:
    // The message says only what is wrong, not where. Parsers such as ParseNumber don't know which
    // line they work on, and TryRead puts the place in front when it catches this.
    explicit RecordProblem(std::string message) : _message(std::move(message)) {}
    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

// Leaves the parser at once, so the code after a call may count on the check having passed.
// ParseName, for one, returns its value with no further test.
[[noreturn]] void Refuse(std::string message)
{
    throw RecordProblem(std::move(message));
}

constexpr std::array<char, 16> UpperHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

// Text taken from the file, quoted and cut short so that a message stays one readable line;
// bytes outside printable ASCII show as %XX.
std::string Quoted(std::string_view text)
{
    // The limit counts bytes of the input, not of the result. A text of 60 bytes shows its first
    // 48 and then "...", and as an escaped byte takes three characters, the shown part can grow to
    // 144.
    constexpr std::size_t MaxShown = 48;
    std::string quoted = "'";
    for (const char c : text.substr(0, MaxShown))
    {
        // A plain char may be signed, so a byte such as 0xE9 could be negative. The cast keeps the
        // range comparisons right and both indexes into UpperHex within 0 to 15.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
        {
            quoted += c;
            continue;
        }
        quoted += '%';
        quoted += UpperHex[byte >> 4];
        quoted += UpperHex[byte & 0xF];
    }
    if (text.size() > MaxShown)
    {
        quoted += "...";
    }
    quoted += "'";
    return quoted;
}

// --- Names of enumerations --------------------------------------------------------------------

template <typename E, int Count>
bool TryParseName(std::string_view text, E& value)
{
    for (int i = 0; i < Count; ++i)
    {
        if (ToString(static_cast<E>(i)) == text)
        {
            value = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

template <typename E, int Count>
E ParseName(std::string_view text, std::string_view what)
{
    E value{};
    if (!TryParseName<E, Count>(text, value))
    {
        Refuse("unknown " + std::string(what) + " " + Quoted(text));
    }
    return value;
}

// --- Numbers ----------------------------------------------------------------------------------

// A decimal number from `low` to `high`, digits only (a '-' for negatives).
template <typename T>
T ParseNumber(std::string_view text, std::string_view what, T low, T high)
{
    T value{};
    // The front is looked at only when there is one. std::from_chars takes no leading '+' or blank
    // by itself, and takes '-' only for signed types, so "-1" as a seed fails to parse rather than
    // wrapping round.
    const bool digitsOnly = !text.empty() && text.front() != '+';
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text: "12x" parses as 12 but stops at the 'x' and
    // is refused. A number too big for T comes back as an error code, and one that fits T but not
    // the limits fails the last two tests. Leading zeros pass, so "007" is 7.
    if (!digitsOnly || result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low ||
        value > high)
    {
        Refuse(std::string(what) + " must be a whole number from " + IntegerText(low) + " to " +
               IntegerText(high) + ", not " + Quoted(text));
    }
    return value;
}

int32_t ParseInt(std::string_view text, std::string_view what)
{
    return ParseNumber<int32_t>(text, what, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max());
}

int32_t ParseCount(std::string_view text, std::string_view what)
{
    return ParseNumber<int32_t>(text, what, 0, std::numeric_limits<int32_t>::max());
}

// "<x>,<z>".
void ParsePair(std::string_view text, std::string_view what, int32_t& x, int32_t& z)
{
    // Splits at the first comma only. For "3,4,5" the second half is "4,5", which ParseInt refuses
    // because it stops at the comma, so a third number can't slip in.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
    {
        Refuse(std::string(what) + " must be two whole numbers <x>,<z>, not " + Quoted(text));
    }
    x = ParseInt(text.substr(0, comma), what);
    z = ParseInt(text.substr(comma + 1), what);
}

// "" or "<id>,<id>,...".
std::vector<int32_t> ParseIdList(std::string_view text)
{
    std::vector<int32_t> ids;
    // A command without units is written as "units=" with nothing after it, so an empty value is
    // an empty list and not an error.
    if (text.empty())
    {
        return ids;
    }
    for (std::size_t start = 0;;)
    {
        const std::size_t comma = text.find(',', start);
        // Without a further comma, `comma - start` is a huge count, which substr cuts down to the
        // rest of the text. An empty piece, as in "4,,7" or after the last comma of "4,7,", goes
        // to ParseInt and is refused.
        ids.push_back(ParseInt(text.substr(start, comma - start), "a unit id"));
        if (comma == std::string_view::npos)
        {
            return ids;
        }
        start = comma + 1;
    }
}

// Reads the form DigestText writes: sixteen digits, highest first, leading zeros kept.
// "00000000000000ff" gives 255. Upper-case letters are refused, so a digest has just one spelling.
uint64_t ParseDigest(std::string_view text)
{
    uint64_t digest = 0;
    bool sound = text.size() == 16;
    for (const char c : text)
    {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'a' && c <= 'f';
        sound = sound && (digit || letter);
        // Each digit pushes the earlier ones up by four bits. A character that is no digit adds a
        // meaningless number here, but `sound` is false by then and the result never leaves the
        // function.
        digest = (digest << 4) | static_cast<uint64_t>(digit ? c - '0' : c - 'a' + 10);
    }
    if (!sound)
    {
        Refuse("a digest is 16 lower-case hexadecimal digits, not " + Quoted(text));
    }
    return digest;
}

// --- Command ids --------------------------------------------------------------------------------

// Every byte outside printable ASCII, the blank (the item separator) and '%' (the escape) as %XX.
std::string EscapeId(std::string_view id)
{
    std::string text;
    text.reserve(id.size());
    for (const char c : id)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && byte != '%')
        {
            text += c;
            continue;
        }
        text += '%';
        text += UpperHex[byte >> 4];
        text += UpperHex[byte & 0xF];
    }
    return text;
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit. Both cases are taken although
// EscapeId writes upper case, so "%2f" and "%2F" read as the same byte.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}

std::string UnescapeId(std::string_view text)
{
    std::string id;
    id.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            id += text[i];
            continue;
        }
        // The length tests keep an escape cut off by the end of the text from reading past it: for
        // "%4" the low digit becomes -1 and the id is refused.
        const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
        {
            Refuse("command id " + Quoted(text) + " holds a '%' not followed by two hexadecimal digits");
        }
        // In "a%20b" the '%' stands at 1, the digits 2 and 0 make 0x20, and the id gains a blank.
        // The step of 2 and the loop's own increment then land on 'b' at 4.
        id += static_cast<char>((hi << 4) | lo);
        i += 2;
    }
    return id;
}

// --- Command lines ------------------------------------------------------------------------------

std::string IdListText(std::span<const int32_t> ids)
{
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        if (i > 0)
        {
            text += ',';
        }
        text += IntegerText(ids[i]);
    }
    return text;
}

std::string PairText(int32_t x, int32_t z)
{
    return IntegerText(x) + "," + IntegerText(z);
}

// The operands of the command's action, each " key=value".
std::string OperandsText(const GameCommand& c)
{
    const std::string units = " units=" + IdListText(c.UnitIds());
    switch (c.Action())
    {
    case CommandAction::Move:
        return units + " to=" + PairText(c.Destination().X, c.Destination().Z);
    case CommandAction::Attack:
    case CommandAction::Repair:
        return units + " target=" + IntegerText(c.TargetId());
    case CommandAction::Stop:
        return units;
    case CommandAction::Build:
        return " structure=" + ToString(c.Structure()) + " cell=" + PairText(c.Cell().X, c.Cell().Z) +
               " builder=" + IntegerText(c.BuilderId());
    case CommandAction::Produce:
        return " producer=" + IntegerText(c.FoundryId()) + " unit=" + ToString(c.UnitType());
    case CommandAction::SetRally:
        return " producer=" + IntegerText(c.FoundryId()) +
               " to=" + PairText(c.Destination().X, c.Destination().Z);
    case CommandAction::CancelProduction:
    case CommandAction::CancelConstruction:
        return " reservation=" + IntegerText(c.ReservationId());
    case CommandAction::UsePower:
        return " power=" + ToString(c.Power()) + " to=" + PairText(c.Destination().X, c.Destination().Z);
    }
    // An action outside the list cannot be executed, so no log holds one; written as it is, the
    // reader refuses it by name.
    return {};
}

// Needs an entry that has a command, as it dereferences the pointer without a test. Write checks
// every entry before it gets here, and CommandText checks its own. The result carries no line
// feed; callers that need one add it.
std::string CommandLineText(const ExecutedCommandRecord& r)
{
    const GameCommand& c = *r.Command;
    std::string line = "command " + IntegerText(r.Tick) + " " + ToString(c.Action()) +
                       " id=" + EscapeId(c.Id()) + " issuer=" + ToString(c.Issuer()) +
                       " seq=" + IntegerText(c.Sequence()) + " due=" + IntegerText(c.TargetTick()) +
                       OperandsText(c);
    line += r.Accepted ? " accepted" : " rejected=" + ToString(r.Reason);
    return line;
}

// The items of a command line after "command <tick> <action>", taken in their fixed order.
class ItemCursor
{
public:
    ItemCursor(std::span<const std::string_view> items, std::string_view action)
        : _items(items), _action(action)
    {
    }

    // The value of the next item, which must be "<key>=<value>".
    std::string_view Take(std::string_view key)
    {
        if (_next >= _items.size())
        {
            Refuse("the " + _action + " command ends before its '" + std::string(key) + "=' item");
        }
        const std::string_view item = _items[_next];
        // The size test comes first because it makes `item[key.size()]` a valid index. The '='
        // must follow the key at once, so an item whose key is merely longer, such as "total=3"
        // for "to", is not taken.
        if (item.size() <= key.size() || item.substr(0, key.size()) != key || item[key.size()] != '=')
        {
            Refuse("expected the " + _action + " command's '" + std::string(key) + "=' item, found " +
                   Quoted(item));
        }
        ++_next;
        return item.substr(key.size() + 1);
    }

    // The last item: "accepted" or "rejected=<reason>".
    void TakeOutcome(bool& accepted, RejectReason& reason)
    {
        if (_next >= _items.size())
        {
            Refuse("the " + _action + " command ends before its outcome (accepted or rejected=<reason>)");
        }
        const std::string_view item = _items[_next++];
        constexpr std::string_view Rejected = "rejected=";
        if (item == "accepted")
        {
            accepted = true;
            reason = RejectReason::None;
        }
        else if (item.starts_with(Rejected))
        {
            accepted = false;
            reason =
                ParseName<RejectReason, RejectReasonCount>(item.substr(Rejected.size()), "reject reason");
            if (reason == RejectReason::None)
            {
                Refuse("a rejected command needs a reason other than None");
            }
        }
        else
        {
            Refuse("expected the " + _action + " command's outcome (accepted or rejected=<reason>), found " +
                   Quoted(item));
        }
        if (_next < _items.size())
        {
            Refuse("unexpected " + Quoted(_items[_next]) + " after the command's outcome");
        }
    }

private:
    std::span<const std::string_view> _items;
    std::string _action;
    std::size_t _next = 0;
};

// "command <tick> <action> id=... issuer=... seq=... due=... <operands> <outcome>".
ExecutedCommandRecord ParseCommandLine(std::span<const std::string_view> items, int32_t ticks)
{
    // Guards the fixed positions: `items[1]`, `items[2]` and the subspan from 3 all need at least
    // three items. A line with exactly three passes here and then fails at the missing "id=" item.
    if (items.size() < 3)
    {
        Refuse("a command line reads 'command <tick> <action> ...'");
    }
    const int32_t tick = ParseCount(items[1], "the command's tick");
    // Commands of tick t execute in the step that leaves tick t, so a run of n ticks holds
    // commands of ticks 0 .. n - 1; a later one would never be replayed.
    if (tick >= ticks)
    {
        Refuse("a command of tick " + IntegerText(tick) + " in a run of " + IntegerText(ticks) + " ticks");
    }
    const auto action = ParseName<CommandAction, CommandActionCount>(items[2], "command action");
    ItemCursor cursor(items.subspan(3), items[2]);

    std::string id = UnescapeId(cursor.Take("id"));
    const auto issuer = ParseName<Issuer, IssuerCount>(cursor.Take("issuer"), "issuer");
    const int32_t sequence = ParseCount(cursor.Take("seq"), "seq");
    const int32_t due = ParseCount(cursor.Take("due"), "due");

    std::vector<int32_t> units;
    LogicalPoint point;
    GridCell cell;
    // Holds the one id that is the target, the producer or the reservation, depending on the
    // action. The starting values of these variables don't reach a command, since each action
    // fills the ones it later hands to its factory.
    int32_t number = 0;
    int32_t builder = 0;
    EntityType type = EntityType::Skimmer;
    PowerKind power = PowerKind::None;
    // The Take calls must run in the order of the text, and the outcome comes after the operands.
    // That is why the operands are gathered here first and the command is built in a second
    // switch, once the whole line has been read.
    switch (action)
    {
    case CommandAction::Move:
        units = ParseIdList(cursor.Take("units"));
        ParsePair(cursor.Take("to"), "to", point.X, point.Z);
        break;
    case CommandAction::Attack:
    case CommandAction::Repair:
        units = ParseIdList(cursor.Take("units"));
        number = ParseInt(cursor.Take("target"), "target");
        break;
    case CommandAction::Stop:
        units = ParseIdList(cursor.Take("units"));
        break;
    case CommandAction::Build:
        type = ParseName<EntityType, EntityTypeCount>(cursor.Take("structure"), "structure type");
        ParsePair(cursor.Take("cell"), "cell", cell.X, cell.Z);
        builder = ParseInt(cursor.Take("builder"), "builder");
        break;
    case CommandAction::Produce:
        number = ParseInt(cursor.Take("producer"), "producer");
        type = ParseName<EntityType, EntityTypeCount>(cursor.Take("unit"), "unit type");
        break;
    case CommandAction::SetRally:
        number = ParseInt(cursor.Take("producer"), "producer");
        ParsePair(cursor.Take("to"), "to", point.X, point.Z);
        break;
    case CommandAction::CancelProduction:
    case CommandAction::CancelConstruction:
        number = ParseInt(cursor.Take("reservation"), "reservation");
        break;
    case CommandAction::UsePower:
        power = ParseName<PowerKind, PowerKindCount>(cursor.Take("power"), "power");
        ParsePair(cursor.Take("to"), "to", point.X, point.Z);
        break;
    }
    ExecutedCommandRecord record;
    record.Tick = tick;
    cursor.TakeOutcome(record.Accepted, record.Reason);

    // The factories judge the id, the sequence and the tick as they judge any command.
    try
    {
        switch (action)
        {
        case CommandAction::Move:
            record.Command = GameCommand::Move(std::move(id), issuer, sequence, due, units, point);
            break;
        case CommandAction::Attack:
            record.Command = GameCommand::Attack(std::move(id), issuer, sequence, due, units, number);
            break;
        case CommandAction::Repair:
            record.Command = GameCommand::Repair(std::move(id), issuer, sequence, due, units, number);
            break;
        case CommandAction::Stop:
            record.Command = GameCommand::Stop(std::move(id), issuer, sequence, due, units);
            break;
        case CommandAction::Build:
            record.Command = GameCommand::Build(std::move(id), issuer, sequence, due, type, cell, builder);
            break;
        case CommandAction::Produce:
            record.Command = GameCommand::Produce(std::move(id), issuer, sequence, due, number, type);
            break;
        case CommandAction::SetRally:
            record.Command = GameCommand::SetRally(std::move(id), issuer, sequence, due, number, point);
            break;
        case CommandAction::CancelProduction:
            record.Command = GameCommand::CancelProduction(std::move(id), issuer, sequence, due, number);
            break;
        case CommandAction::CancelConstruction:
            record.Command = GameCommand::CancelConstruction(std::move(id), issuer, sequence, due, number);
            break;
        case CommandAction::UsePower:
            record.Command = GameCommand::UsePower(std::move(id), issuer, sequence, due, power, point);
            break;
        }
    }
    catch (const ArgumentError& e)
    {
        Refuse("the command is not one: " + std::string(e.what()));
    }
    return record;
}

// --- Lines --------------------------------------------------------------------------------------

// The items of a line separated by single blanks; refuses any byte a record never holds.
std::vector<std::string_view> SplitLine(std::string_view line)
{
    if (line.size() > BattleRecord::MaxLineBytes)
    {
        Refuse("longer than " + IntegerText(BattleRecord::MaxLineBytes) + " bytes");
    }
    if (line.empty())
    {
        Refuse("empty line");
    }
    for (const char c : line)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r')
        {
            Refuse("carriage return (lines end with a line feed alone)");
        }
        if (byte < 0x20 || byte > 0x7E)
        {
            Refuse(std::string("byte 0x") + UpperHex[byte >> 4] + UpperHex[byte & 0xF] +
                   " outside printable ASCII (command ids are escaped as %XX)");
        }
    }
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;)
    {
        const std::size_t blank = line.find(' ', start);
        // With no blank left, the oversized count is cut to the rest of the line. A leading,
        // trailing or doubled blank leaves an empty item, so "seed  7" with two blanks is refused
        // instead of being read as "seed 7".
        const std::string_view item = line.substr(start, blank - start);
        if (item.empty())
        {
            Refuse("items are separated by single blanks, with none at either end of the line");
        }
        items.push_back(item);
        if (blank == std::string_view::npos)
        {
            return items;
        }
        start = blank + 1;
    }
}

void ExpectValues(std::span<const std::string_view> items, std::size_t count, std::string_view shape)
{
    if (items.size() != count)
    {
        Refuse("a '" + std::string(items[0]) + "' line reads '" + std::string(shape) + "'");
    }
}

// The record as read so far.
class RecordReader
{
public:
    explicit RecordReader(BattleRecord& record) : _record(record) {}

    void ReadFirst(std::string_view line) const
    {
        if (line == BattleRecord::FirstLine)
        {
            return;
        }
        // The first line doesn't pass through SplitLine, so it needs its own test. It comes before
        // the version test, as a known first line ending in a carriage return would otherwise be
        // reported as an unknown version.
        if (line.find('\r') != std::string_view::npos)
        {
            Refuse("carriage return (lines end with a line feed alone)");
        }
        constexpr std::string_view Tag = "duskvane-record ";
        if (line.starts_with(Tag))
        {
            Refuse("record version " + Quoted(line.substr(Tag.size())) +
                   " is not known (this program reads version 1)");
        }
        Refuse("not a battle record (its first line reads '" + std::string(BattleRecord::FirstLine) + "')");
    }

    void Read(std::string_view line, int64_t lineNumber)
    {
        const std::vector<std::string_view> items = SplitLine(line);
        const std::string_view key = items[0];
        for (std::size_t h = 0; h < HeaderCount; ++h)
        {
            if (key == HeaderKeys[h])
            {
                ReadHeader(h, items, lineNumber);
                return;
            }
        }
        if (key == "command" || key == "digest")
        {
            // Every header line comes first: a command is judged against the ticks of the run, and
            // a header line after this one would be a second one.
            RequireHeaders("before the first command or digest line");
            if (key == "command")
            {
                // Command lines end at the 'commands' line, whose count and digest cover those
                // before it. A later one would be in the record but outside both.
                if (_record.CommandsDigestLine != 0)
                {
                    Refuse("a command line after the 'commands' line (line " +
                           IntegerText(_record.CommandsDigestLine) + ")");
                }
                _record.Commands.push_back(ParseCommandLine(items, _record.Ticks));
                // Grows in step with Commands, so both use the same index. Verify looks up the
                // place of a damaged command this way.
                _record.CommandLines.push_back(lineNumber);
            }
            else
            {
                ReadDigest(items);
            }
            return;
        }
        if (key == "commands")
        {
            ReadCommandsDigest(items, lineNumber);
            return;
        }
        if (key == "duskvane-record")
        {
            Refuse("a second 'duskvane-record' line");
        }
        Refuse("unknown item " + Quoted(key));
    }

    // Catches what no single line can show: a text that ends too early. RequireHeaders also runs
    // here because a record without command or digest lines would not have reached it before.
    // Whether the digests are complete is left to Verify.
    void Finish()
    {
        RequireHeaders("in the record");
        if (_record.Digests.empty())
        {
            Refuse("the record holds no digest line");
        }
    }

private:
    void ReadHeader(std::size_t h, std::span<const std::string_view> items, int64_t lineNumber)
    {
        const std::string key(HeaderKeys[h]);
        if (_headerLine[h] != 0)
        {
            Refuse("a second '" + key + "' line (the first is line " + IntegerText(_headerLine[h]) + ")");
        }
        switch (h)
        {
        case 0:
            ExpectValues(items, 2, "scenario <id>");
            if (!ScenarioLoader::IsValidId(items[1]))
            {
                Refuse(Quoted(items[1]) + " is not a scenario id");
            }
            _record.ScenarioId = std::string(items[1]);
            break;
        case 1:
        {
            ExpectValues(items, 2, "ruleset <id>");
            const Ruleset* rules = nullptr;
            // Only asks whether the id is known. The pointer is not used afterwards; the record
            // keeps the id as text.
            if (!Ruleset::TryGet(items[1], rules))
            {
                Refuse("unknown rule set " + Quoted(items[1]));
            }
            _record.RulesetId = std::string(items[1]);
            break;
        }
        case 2:
            ExpectValues(items, 2, "seed <number>");
            _record.Seed =
                ParseNumber<uint32_t>(items[1], "the seed", 0, std::numeric_limits<uint32_t>::max());
            break;
        case 3:
            ExpectValues(items, 2, "difficulty Novice|Standard");
            _record.Difficulty = ParseName<Duskvane::Difficulty, DifficultyCount>(items[1], "difficulty");
            break;
        default:
            ExpectValues(items, 2, "ticks <number>");
            _record.Ticks = ParseNumber<int32_t>(items[1], "ticks", 0, BattleRecord::MaxTicks);
            break;
        }
        // Set after the value has passed its checks. Zero can mean "not read yet" because lines
        // are counted from 1.
        _headerLine[h] = lineNumber;
    }

    void RequireHeaders(std::string_view where) const
    {
        // Goes by the order of HeaderKeys and names the first header that is missing, so a record
        // lacking both seed and ticks is reported for its seed.
        for (std::size_t h = 0; h < HeaderCount; ++h)
        {
            if (_headerLine[h] == 0)
            {
                Refuse("no '" + std::string(HeaderKeys[h]) + "' line " + std::string(where));
            }
        }
    }

    // "commands <count> <digest>", once, right after the command lines it covers.
    void ReadCommandsDigest(std::span<const std::string_view> items, int64_t lineNumber)
    {
        if (_record.CommandsDigestLine != 0)
        {
            Refuse("a second 'commands' line (the first is line " + IntegerText(_record.CommandsDigestLine) +
                   ")");
        }
        RequireHeaders("before the 'commands' line");
        ExpectValues(items, 3, "commands <count> <16 hexadecimal digits>");
        const int32_t count = ParseCount(items[1], "the count of commands");
        // The cast is sound because ParseCount refuses negative numbers. The count catches a
        // dropped or added command line with a plain message, before any digest is compared.
        if (static_cast<std::size_t>(count) != _record.Commands.size())
        {
            Refuse("the 'commands' line counts " + IntegerText(count) + " command lines, the record holds " +
                   IntegerText(_record.Commands.size()) + " before it");
        }
        if (!_record.Digests.empty())
        {
            Refuse("the 'commands' line follows a digest line (it comes right after the command lines)");
        }
        // Stored here, not compared. Verify holds it against ComputeCommandsDigest after the
        // replay.
        _record.CommandsDigest = ParseDigest(items[2]);
        _record.CommandsDigestLine = lineNumber;
    }

    void ReadDigest(std::span<const std::string_view> items)
    {
        ExpectValues(items, 3, "digest <tick> <16 hexadecimal digits>");
        const int32_t tick = ParseCount(items[1], "the digest's tick");
        // The last tick itself is allowed, unlike for commands, since a digest describes the state
        // at a tick and not a step from it. A run of 100 ticks takes digests of ticks 0 to 100 but
        // commands of 0 to 99.
        if (tick > _record.Ticks)
        {
            Refuse("a digest of tick " + IntegerText(tick) + " in a run of " + IntegerText(_record.Ticks) +
                   " ticks");
        }
        // Comparing with the last digest alone is enough to keep the whole list strictly
        // ascending. MissingDigest counts on that, as it walks the list once and never goes back.
        if (!_record.Digests.empty() && tick <= _record.Digests.back().Tick)
        {
            Refuse("the digest of tick " + IntegerText(tick) + " follows that of tick " +
                   IntegerText(_record.Digests.back().Tick) +
                   " (digests go by ascending tick, one per tick)");
        }
        _record.Digests.push_back(BattleRecordDigest{tick, ParseDigest(items[2])});
    }

    // Refers to the caller's record, which must outlive the reader.
    BattleRecord& _record;
    // The line of each header item once read, 0 before.
    std::array<int64_t, HeaderCount> _headerLine{};
};

} // namespace

// --- Text ---------------------------------------------------------------------------------------

void BattleRecord::Write(std::ostream& out) const
{
    if (ScenarioId.empty() || !ScenarioLoader::IsValidId(ScenarioId))
    {
        throw ArgumentError("a record names its scenario by a scenario id", "record");
    }
    const Ruleset* rules = nullptr;
    if (!Ruleset::TryGet(RulesetId, rules))
    {
        throw ArgumentError("a record names the rule set it ran under", "record");
    }
    for (const ExecutedCommandRecord& r : Commands)
    {
        if (!r.Command)
        {
            throw ArgumentError("a record's command entry has no command", "record");
        }
    }
    out << FirstLine << "\n";
    out << "scenario " << ScenarioId << "\n";
    out << "ruleset " << RulesetId << "\n";
    out << "seed " << IntegerText(Seed) << "\n";
    out << "difficulty " << ToString(Difficulty) << "\n";
    out << "ticks " << IntegerText(Ticks) << "\n";
    for (const ExecutedCommandRecord& r : Commands)
    {
        out << CommandLineText(r) << "\n";
    }
    // A record without commands gets no 'commands' line, so after reading it back no commands
    // digest is set.
    if (!Commands.empty())
    {
        out << "commands " << IntegerText(Commands.size()) << " " << DigestText(ComputeCommandsDigest())
            << "\n";
    }
    for (const BattleRecordDigest& d : Digests)
    {
        out << "digest " << IntegerText(d.Tick) << " " << DigestText(d.Digest) << "\n";
    }
}

std::string BattleRecord::CommandText(const ExecutedCommandRecord& record)
{
    return record.Command ? CommandLineText(record) : std::string();
}

// Hashes the lines as CommandText builds them from the fields, each followed by a line feed, just
// as Write puts them out. A command line read with "%2f" therefore gives the same digest as one
// with "%2F". The line feed keeps the border between two commands part of the hash.
uint64_t BattleRecord::ComputeCommandsDigest() const
{
    StateHasher hasher;
    for (const ExecutedCommandRecord& r : Commands)
    {
        for (const char c : CommandText(r))
        {
            hasher.AddByte(static_cast<uint8_t>(c));
        }
        hasher.AddByte('\n');
    }
    return hasher.Value;
}

bool BattleRecord::TryRead(std::string_view text, BattleRecord& record, std::string& error)
{
    // Everything is read into a local record and moved out only at the end, so after a failure the
    // caller's `record` is unchanged and only `error` is set.
    BattleRecord read;
    RecordReader reader(read);
    int64_t lineNumber = 0;
    try
    {
        std::size_t start = 0;
        // The second condition lets an empty text through once, so ReadFirst refuses it as not
        // being a record. A line feed at the very end opens no further line, but two in a row
        // there give an empty line, which SplitLine refuses.
        while (start < text.size() || lineNumber == 0)
        {
            // When no line feed is left, find gives npos and the minimum turns it into the end of
            // the text, so the last line may lack its line feed.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line = text.substr(start, end - start);
            ++lineNumber;
            if (lineNumber == 1)
            {
                reader.ReadFirst(line);
            }
            else
            {
                reader.Read(line, lineNumber);
            }
            start = end + 1;
        }
        // What is missing is missing at the line after the last.
        ++lineNumber;
        reader.Finish();
    }
    catch (const RecordProblem& problem)
    {
        error = "record line " + IntegerText(lineNumber) + ": " + problem.what();
        return false;
    }
    record = std::move(read);
    error.clear();
    return true;
}

} // namespace Duskvane::Tool
