// The field-by-field reading of a scenario file's tree into a ScenarioDef. Every problem is
// collected as "path: message" and reading goes on with a neutral value, so one pass reports
// everything that is wrong with a file.

#include "Simulation/Content/ScenarioLoader.h"

#include "Contracts/Ruleset.h"
#include "Contracts/Text.h"
#include "Simulation/Content/JsonObject.h"
#include "Simulation/Content/JsonValue.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Duskvane
{

namespace
{

using Keys = std::span<const std::string_view>;

// Text limits count UTF-16 code units, as ReqString measures them before any conversion to UTF-8.
constexpr int32_t MaxTextLength = 32;
// Leaves room beyond "player" and "opponent", so a wrong word of up to 16 units gets the message
// that names the choices, and a longer one gets the length message.
constexpr int32_t MaxSideTextLength = 16;
constexpr int32_t MaxBuildModeLength = 16;
// A deposit_amounts list with a 17th entry is rejected whole by IntList.
constexpr int32_t MaxDepositAmounts = 16;
// Counted over all rows together, so a character missing from the legend costs at most eight
// detailed problems and one total, however often it occurs.
constexpr int32_t MaxReportedTerrainMisses = 8;
// The largest uint32_t, 2^32 - 1. A double holds it exactly, so comparing it with a parsed number
// involves no rounding.
constexpr double MaxSeed = 4294967295.0;

// The tree holds UTF-16, while key lists, ids and messages are UTF-8; text crosses over here.
std::string U8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// A key of the file as a path shows it: cut at a character boundary with "..." past 100 bytes, so
// that a key of any length still gives a problem line one can read.
std::string ShownKey(std::string_view key)
{
    constexpr std::size_t MostShown = 100;
    // Also guarantees that the byte at index 100, the first one dropped, exists for the test
    // below.
    if (key.size() <= MostShown)
    {
        return std::string(key);
    }
    std::size_t cut = MostShown;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until the first
    // dropped byte starts one. If a three-byte character fills bytes 98 to 100, the cut goes from
    // 100 to 98 and the whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80)
    {
        --cut;
    }
    return std::string(key.substr(0, cut)) + "...";
}

// Indexed("deposits", 3) gives deposits[3]; indexes count from 0.
std::string Indexed(std::string_view prefix, std::size_t index)
{
    std::string path(prefix);
    path += '[';
    path += IntegerText(index);
    path += ']';
    return path;
}

// Both ends are allowed values, which matches the < min and > max tests of the callers: 4 and 256
// give "expected an integer in 4..256".
std::string RangeText(int64_t min, int64_t max)
{
    return "expected an integer in " + IntegerText(min) + ".." + IntegerText(max);
}

// 17 entries with a limit of 16 read "has 17 entries (at most 16)".
std::string CountText(std::size_t count, int32_t most)
{
    return "has " + IntegerText(count) + " entries (at most " + IntegerText(most) + ")";
}

bool Contains(Keys keys, std::string_view key) noexcept
{
    for (const std::string_view known : keys)
    {
        if (known == key)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// Walks the tree from the top and fills the ScenarioDef in place. An object with fixed member
// names goes through CheckKeys, then its members are fetched by the Req readers; a failure goes to
// Error and a neutral value takes its place. The readers stay silent about an absent key because
// CheckKeys has reported it, so a new required member must also be added to the key list, or its
// absence passes unnoticed. The pointers passed around lead into the tree, which must outlive the
// read.
class ScenarioLoader::FieldReader
{
public:
    // Keeps a reference, so the caller's list must outlive the reader. Entries already in the list
    // count towards the cap in Error.
    explicit FieldReader(std::vector<std::string>& errors) noexcept : _errors(errors) {}

    // The grid and the legend must be read before the terrain rows, which need both. Optional
    // members are looked up with Find first, so an absent one leaves the scenario's present value
    // alone; a JSON null counts as present and is reported.
    void ReadScenario(const JsonValue& root, ScenarioDef& scenario)
    {
        // Without an object there are no members to look at, so this one problem ends the read and
        // the scenario stays as it was passed in.
        if (!root.IsObject())
        {
            Error("$", "expected a JSON object at the top level");
            return;
        }
        const JsonObject& top = root.AsObject();
        constexpr std::string_view Top = "$";
        CheckKeys(top, Top, TopKeys, OptionalTopKeys);

        // The kind is checked but not stored, and a wrong one does not stop the read.
        if (const auto kind = ReqString(top, "kind", Top, MaxTextLength))
        {
            if (U8(*kind) != ExpectedKind)
            {
                Error("kind", "expected " + Quoted(ExpectedKind) + ", found " + Quoted(U8(*kind)));
            }
        }
        if (const auto version = ReqString(top, "schema_version", Top, MaxTextLength))
        {
            // The dot is part of the test: "1.4" passes, while "1" and "10.0" are refused.
            if (!version->starts_with(u"1."))
            {
                Error("schema_version", "unsupported version " + Quoted(U8(*version)) + " (expected 1.x)");
            }
        }
        if (const auto id = ReqString(top, "id", Top, MaxIdLength))
        {
            scenario.Id = U8(*id);
            // The id is stored before it is checked, so scenario.Id can hold a malformed id once a
            // problem has been reported.
            if (!IsValidId(scenario.Id))
            {
                Error("id", "must be lower-case letters, digits or '-' and start with a letter or digit");
            }
        }
        else
        {
            scenario.Id.clear();
        }
        // An absent or unreadable text becomes empty here instead of keeping what the scenario
        // held before.
        const auto version = ReqString(top, "version", Top, MaxTextLength);
        scenario.Version = version ? U8(*version) : std::string();
        const auto displayName = ReqString(top, "display_name", Top, MaxDisplayNameLength);
        scenario.DisplayName = displayName ? U8(*displayName) : std::string();

        if (top.Find("ruleset") != nullptr)
        {
            ReadRuleset(top, scenario);
        }
        if (top.Find("opponent_build_mode") != nullptr)
        {
            ReadBuildMode(top, scenario);
        }

        if (const JsonObject* grid = ReqObject(top, "grid", Top, false))
        {
            CheckKeys(*grid, "grid", GridKeys, NoKeys);
            // ReqInt gives 0 for an unreadable size. That is below the minimum of 4, so 0 cannot
            // be mistaken for a real width or depth.
            scenario.GridWidth = ReqInt(*grid, "width", "grid", 4, 256);
            scenario.GridDepth = ReqInt(*grid, "depth", "grid", 4, 256);
            scenario.CellMm = ReqInt(*grid, "cell_mm", "grid", 100, 5000);
        }

        std::unordered_map<char16_t, TerrainKind> legend;
        const JsonObject* legendObject = ReqObject(top, "legend", Top, false);
        if (legendObject != nullptr)
        {
            ReadLegend(*legendObject, legend);
        }
        // Rows are measured against the grid and decoded with the legend, so without a positive
        // size or a legend object they are skipped; checking them would only repeat the earlier
        // problem in many forms.
        if (legendObject != nullptr && scenario.GridWidth > 0 && scenario.GridDepth > 0)
        {
            ReadTerrain(top, legend, scenario);
        }

        if (const auto* deposits = ReqArray(top, "deposits", Top))
        {
            std::vector<GridCell> cells;
            cells.reserve(deposits->size());
            for (std::size_t i = 0; i < deposits->size(); ++i)
            {
                // A bad cell is still appended, as a default one, so deposit i of the scenario
                // remains entry i of the file.
                cells.push_back(Cell((*deposits)[i], Indexed("deposits", i)));
            }
            scenario.Deposits = std::move(cells);
        }

        if (const JsonObject* relay = ReqObject(top, "relay", Top, false))
        {
            CheckKeys(*relay, "relay", RelayKeys, OptionalRelayKeys);
            scenario.Relay = PointMember(*relay, "position_mm", "relay");
            scenario.RelayRadiusMm = ReqInt(*relay, "radius_mm", "relay", 1, 1000000);
            scenario.RelayCaptureTicks = ReqInt(*relay, "capture_ticks", "relay", 1, 10000000);
            // When the key is left out, the value already in the scenario stands. The range starts
            // at 0, so a file may also write 0 out.
            if (relay->Find("active_from_ticks") != nullptr)
            {
                scenario.RelayActiveFromTicks = ReqInt(*relay, "active_from_ticks", "relay", 0, 100000000);
            }
        }

        scenario.TimeoutTicks = ReqInt(top, "timeout_ticks", Top, 1, 100000000);

        if (const JsonObject* player = ReqObject(top, "player", Top, false))
        {
            scenario.Player = ReadSide(*player, "player");
        }
        // The opponent may be null, which clears it without a problem. An absent or wrongly typed
        // one clears it too, so no earlier opponent survives the read.
        if (const JsonObject* opponent = ReqObject(top, "opponent", Top, true))
        {
            scenario.Opponent = ReadSide(*opponent, "opponent");
        }
        else
        {
            scenario.Opponent.reset();
        }
        scenario.OpponentAiEnabled = ReqBool(top, "opponent_ai", Top);

        if (top.Find("deposit_amounts") != nullptr)
        {
            if (const auto* amounts = ReqArray(top, "deposit_amounts", Top))
            {
                // Too long a list is stored as an empty one, whereas a value that is no array
                // leaves the field as it was.
                scenario.DepositAmountsMilli =
                    IntList(*amounts, "deposit_amounts", 1, 1000000000, MaxDepositAmounts);
            }
        }
        if (top.Find("objectives") != nullptr)
        {
            ReadObjectives(top, scenario);
        }
        if (top.Find("extra_entities") != nullptr)
        {
            ReadExtraEntities(top, scenario);
        }
        if (top.Find("ai_hints") != nullptr)
        {
            ReadAiHints(top, scenario);
        }

        // ReqInt cannot serve here because its results end at 2147483647, while a seed such as
        // 3000000000 is valid.
        if (const JsonValue* seed = top.Find("default_seed"))
        {
            // Wider than the 32-bit signed integers of the rest of the file.
            const bool whole = seed->IsNumber() && std::isfinite(seed->AsNumber()) &&
                               std::floor(seed->AsNumber()) == seed->AsNumber();
            // The range has to be tested before the cast: converting a double that does not fit
            // uint32_t is undefined behaviour.
            if (whole && seed->AsNumber() >= 0.0 && seed->AsNumber() <= MaxSeed)
            {
                scenario.DefaultSeed = static_cast<uint32_t>(seed->AsNumber());
            }
            else
            {
                Error("default_seed", "expected an integer in 0..4294967295");
            }
        }
    }

private:
    // --- Paths and problems -------------------------------------------------------------------
    static std::string Join(std::string_view path, std::string_view key)
    {
        // The root is left out of the paths of its members: "$" and "kind" give kind, while "grid"
        // and "width" give grid.width.
        if (path == "$")
        {
            return std::string(key);
        }
        std::string joined(path);
        joined += '.';
        joined += key;
        return joined;
    }

    // Every problem found by the walk passes through here, which is what keeps the cap and the
    // count right. ReadTree turns the count into one closing line.
    void Error(std::string_view path, std::string_view message)
    {
        // Past the cap only counted: a file of a hundred thousand bad entries is told in a
        // screenful, not in as many lines.
        if (_errors.size() >= static_cast<std::size_t>(MaxReportedErrors))
        {
            ++_unreported;
            return;
        }
        std::string text(path);
        text += ": ";
        text += message;
        _errors.push_back(std::move(text));
    }

    // Missing required keys in list order first, then unknown keys in document order. No other
    // step reports an absent key.
    void CheckKeys(const JsonObject& object, std::string_view path, Keys required, Keys optional)
    {
        for (const std::string_view key : required)
        {
            // A required key whose value is null passes, since Find returns a pointer to that null
            // value; the reader of the member decides whether null is acceptable.
            if (object.Find(key) == nullptr)
            {
                Error(Join(path, key), "is required");
            }
        }
        for (const JsonMember& member : object.Members())
        {
            // Matching uses the whole key; the shortened form is for the message alone.
            const std::string key = U8(member.Key);
            if (!Contains(required, key) && !Contains(optional, key))
            {
                Error(Join(path, ShownKey(key)), "is not a recognised key");
            }
        }
    }

    // --- Value readers: each reports, then hands back a neutral value --------------------------
    // A string of 1..most UTF-16 code units; nothing when absent or unreadable.
    std::optional<std::u16string> ReqString(const JsonObject& object, std::string_view key,
                                            std::string_view path, int32_t most)
    {
        const JsonValue* value = object.Find(key);
        if (value == nullptr)
        {
            return std::nullopt;
        }
        if (!value->IsString())
        {
            Error(Join(path, key), "expected a string");
            return std::nullopt;
        }
        const std::u16string& text = value->AsString();
        // Sizes are code units, so a character outside the basic plane uses up two of them.
        if (text.empty() || text.size() > static_cast<std::size_t>(most))
        {
            Error(Join(path, key), "must be 1.." + IntegerText(most) + " characters");
            return std::nullopt;
        }
        return text;
    }

    // Returns nullptr for an absent, null or wrongly typed member alike. Callers need not tell
    // these apart, because whatever is a problem has been reported by then.
    const JsonObject* ReqObject(const JsonObject& object, std::string_view key, std::string_view path,
                                bool nullable)
    {
        const JsonValue* value = object.Find(key);
        if (value == nullptr)
        {
            return nullptr;
        }
        if (value->IsObject())
        {
            return &value->AsObject();
        }
        // Null is split off from the other wrong kinds so that the message can name it, and so
        // that a nullable member accepts it silently.
        if (value->IsNull())
        {
            if (!nullable)
            {
                Error(Join(path, key), "must not be null");
            }
            return nullptr;
        }
        Error(Join(path, key), nullable ? "expected an object or null" : "expected an object");
        return nullptr;
    }

    // The pointer leads to the array inside the tree; nothing is copied.
    const std::vector<JsonValue>* ReqArray(const JsonObject& object, std::string_view key,
                                           std::string_view path)
    {
        const JsonValue* value = object.Find(key);
        if (value == nullptr)
        {
            return nullptr;
        }
        if (!value->IsArray())
        {
            Error(Join(path, key), "expected an array");
            return nullptr;
        }
        return &value->AsArray();
    }

    // An array of at most MaxListLength entries; a longer one is reported and not read at all.
    const std::vector<JsonValue>* BoundedArray(const JsonObject& object, std::string_view key,
                                               std::string_view path)
    {
        const std::vector<JsonValue>* items = ReqArray(object, key, path);
        if (items != nullptr && items->size() > static_cast<std::size_t>(MaxListLength))
        {
            Error(Join(path, key), CountText(items->size(), MaxListLength));
            return nullptr;
        }
        return items;
    }

    // The neutral 0 is returned even where it lies outside min..max: a width of 300 in 4..256 is
    // reported and reads as 0.
    int32_t ReqInt(const JsonObject& object, std::string_view key, std::string_view path, int32_t min,
                   int32_t max)
    {
        const JsonValue* value = object.Find(key);
        if (value == nullptr)
        {
            return 0;
        }
        int32_t result = 0;
        // TryInt comes first because it leaves result unset on failure; the range is then tested
        // on a number that was really read.
        if (!TryInt(*value, result) || result < min || result > max)
        {
            Error(Join(path, key), RangeText(min, max));
            return 0;
        }
        return result;
    }

    // Nothing is converted: 1 or "true" is reported and reads as false.
    bool ReqBool(const JsonObject& object, std::string_view key, std::string_view path)
    {
        const JsonValue* value = object.Find(key);
        if (value == nullptr)
        {
            return false;
        }
        if (!value->IsBoolean())
        {
            Error(Join(path, key), "expected true or false");
            return false;
        }
        return value->AsBoolean();
    }

    // Too long a list is reported once and read as empty; a bad entry keeps its slot as 0.
    std::vector<int32_t> IntList(const std::vector<JsonValue>& items, std::string_view path, int32_t min,
                                 int32_t max, int32_t most)
    {
        if (items.size() > static_cast<std::size_t>(most))
        {
            Error(path, CountText(items.size(), most));
            return {};
        }
        // All slots start at 0, so skipping a bad entry is enough to keep the positions. With a
        // range of 1..100, [5, "x", 7] becomes 5, 0, 7 and one problem at index 1.
        std::vector<int32_t> values(items.size(), 0);
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            int32_t value = 0;
            if (!TryInt(items[i], value) || value < min || value > max)
            {
                Error(Indexed(path, i), RangeText(min, max));
                continue;
            }
            values[i] = value;
        }
        return values;
    }

    // Checks the shape and the sign only; whether the cell lies inside the grid is not tested
    // here.
    GridCell Cell(const JsonValue& value, std::string_view path)
    {
        int32_t x = 0;
        int32_t z = 0;
        if (!TryPair(value, x, z) || x < 0 || z < 0)
        {
            Error(path, "expected [x, z] with non-negative integer cell coordinates");
            return {};
        }
        return {x, z};
    }

    // Negative coordinates are accepted, unlike in Cell: [-500, 2000] is a valid point but not a
    // valid cell.
    LogicalPoint Point(const JsonValue& value, std::string_view path)
    {
        int32_t x = 0;
        int32_t z = 0;
        if (!TryPair(value, x, z))
        {
            Error(path, "expected [x, z] with integer millimetre coordinates");
            return {};
        }
        return {x, z};
    }

    // An absent key gives a default cell without a message, as CheckKeys has already reported it.
    GridCell CellMember(const JsonObject& object, std::string_view key, std::string_view path)
    {
        const JsonValue* value = object.Find(key);
        return value == nullptr ? GridCell() : Cell(*value, Join(path, key));
    }

    LogicalPoint PointMember(const JsonObject& object, std::string_view key, std::string_view path)
    {
        const JsonValue* value = object.Find(key);
        return value == nullptr ? LogicalPoint() : Point(*value, Join(path, key));
    }

    // A number that is whole and within the 32-bit signed range (so 2, 2.0 and 2e0 agree).
    static bool TryInt(const JsonValue& value, int32_t& result) noexcept
    {
        if (!value.IsNumber())
        {
            return false;
        }
        const double number = value.AsNumber();
        // Written as a negated equality so that a NaN, which equals nothing, is refused too. An
        // infinity equals its own floor and is stopped by the range tests.
        if (!(std::floor(number) == number) || number < -2147483648.0 || number > 2147483647.0)
        {
            return false;
        }
        // The tests above make this cast exact: 2.0 becomes 2, while 2.5 and 2147483648 never get
        // here.
        result = static_cast<int32_t>(number);
        return true;
    }

    // After false, x may already be set: [3, "a"] writes 3 to x and then fails on z. Cell and
    // Point therefore drop both and return a default value.
    static bool TryPair(const JsonValue& value, int32_t& x, int32_t& z) noexcept
    {
        // The kind test must stay first. AsArray throws for any other kind, and an exception
        // leaving a noexcept function ends the program. The size test keeps the indexes 0 and 1
        // valid.
        if (!value.IsArray() || value.AsArray().size() != 2)
        {
            return false;
        }
        return TryInt(value.AsArray()[0], x) && TryInt(value.AsArray()[1], z);
    }

    // --- Sections -----------------------------------------------------------------------------
    void ReadRuleset(const JsonObject& top, ScenarioDef& scenario)
    {
        const auto id = ReqString(top, "ruleset", "$", MaxTextLength);
        // The caller has already found the key, so having no text here means a wrong kind or
        // length, which ReqString has reported.
        if (!id)
        {
            scenario.RulesetId.clear();
            return;
        }
        scenario.RulesetId = U8(*id);
        const Ruleset* ruleset = nullptr;
        // Called only to learn whether the id is known; the ruleset it finds is not used, and the
        // scenario keeps the id as text, even an unknown one.
        if (!Ruleset::TryGet(scenario.RulesetId, ruleset))
        {
            // The choices are joined from KnownIds with ", ", so this message follows the list
            // when a ruleset is added.
            std::string known;
            for (const std::string_view knownId : Ruleset::KnownIds)
            {
                if (!known.empty())
                {
                    known += ", ";
                }
                known += knownId;
            }
            Error("ruleset", "unknown ruleset " + Quoted(scenario.RulesetId) + " (expected " + known + ")");
        }
    }

    void ReadBuildMode(const JsonObject& top, ScenarioDef& scenario)
    {
        const auto mode = ReqString(top, "opponent_build_mode", "$", MaxBuildModeLength);
        if (!mode)
        {
            scenario.OpponentBuildMode.clear();
            return;
        }
        scenario.OpponentBuildMode = U8(*mode);
        // The parsed mode is dropped, since the scenario stores the text. The choices named in the
        // message are fixed words and have to be updated along with TryParseBuildMode.
        BuildMode parsed = BuildMode::Range;
        if (!Ruleset::TryParseBuildMode(scenario.OpponentBuildMode, parsed))
        {
            Error("opponent_build_mode", "unknown build mode " + Quoted(scenario.OpponentBuildMode) +
                                             " (expected builder or range)");
        }
    }

    // Key and value are judged separately, so one entry can give two problems: "ab" mapped to a
    // number is wrong on both counts.
    void ReadLegend(const JsonObject& legendObject, std::unordered_map<char16_t, TerrainKind>& legend)
    {
        int32_t valid = 0;
        for (const JsonMember& member : legendObject.Members())
        {
            const std::string path = "legend[" + Quoted(ShownKey(U8(member.Key))) + "]";
            // One UTF-16 code unit: a character outside the basic plane cannot be a key.
            const bool keyOk = member.Key.size() == 1;
            if (!keyOk)
            {
                Error(path, "legend keys must be exactly one character");
            }
            TerrainKind kind = TerrainKind::Ground;
            // The kind test guards AsString, which would throw for a value that is not a string.
            const bool valueOk =
                member.Value.IsString() && TryParseTerrain(U8(member.Value.AsString()), kind);
            if (!valueOk)
            {
                Error(path, "expected one of Ground, Water, Cliff, Hill, Shore, Bridge");
            }
            // An entry with a good key but a bad value stays out of the map, so rows that use its
            // character report it as unknown as well.
            if (keyOk && valueOk)
            {
                legend[member.Key[0]] = kind;
                ++valid;
            }
        }
        // Covers an empty legend object as well as one whose entries all failed.
        if (valid == 0)
        {
            Error("legend", "must define at least one terrain character");
        }
    }

    // Rows run from the far edge (z = depth - 1) to the near edge (z = 0).
    void ReadTerrain(const JsonObject& top, const std::unordered_map<char16_t, TerrainKind>& legend,
                     ScenarioDef& scenario)
    {
        const std::vector<JsonValue>* rows = ReqArray(top, "terrain_rows_far_to_near", "$");
        if (rows == nullptr)
        {
            return;
        }
        const int32_t width = scenario.GridWidth;
        const int32_t depth = scenario.GridDepth;
        // The loop below runs to depth and indexes the rows directly, so the counts must agree
        // first. On a mismatch the scenario's terrain is left as it was.
        if (rows->size() != static_cast<std::size_t>(depth))
        {
            Error("terrain_rows_far_to_near",
                  "has " + IntegerText(rows->size()) + " rows, expected grid.depth = " + IntegerText(depth));
            return;
        }
        // Every cell starts as Ground. Rows that are skipped and characters that are unknown keep
        // it, so the result has width * depth cells even after problems.
        std::vector<TerrainKind> terrain(static_cast<std::size_t>(width) * static_cast<std::size_t>(depth),
                                         TerrainKind::Ground);
        int32_t misses = 0;
        for (int32_t row = 0; row < depth; ++row)
        {
            // With a depth of 4, row 0 becomes z = 3 and row 3 becomes z = 0. The path shows both
            // numbers, since the file is ordered by row and the map by z.
            const int32_t z = depth - 1 - row;
            const std::string path =
                "terrain_rows_far_to_near[" + IntegerText(row) + "] (z=" + IntegerText(z) + ")";
            const JsonValue& value = (*rows)[static_cast<std::size_t>(row)];
            if (!value.IsString())
            {
                Error(path, "expected a string");
                continue;
            }
            const std::u16string& text = value.AsString();
            // Compared in code units; this also keeps the index x below within the text.
            if (text.size() != static_cast<std::size_t>(width))
            {
                Error(path, "has length " + IntegerText(text.size()) +
                                ", expected grid.width = " + IntegerText(width));
                continue;
            }
            for (int32_t x = 0; x < width; ++x)
            {
                const char16_t c = text[static_cast<std::size_t>(x)];
                const auto found = legend.find(c);
                if (found != legend.end())
                {
                    // Cells are stored row by row from z = 0: with a width of 5, z = 2 and x = 3
                    // give index 13.
                    terrain[static_cast<std::size_t>(z) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)] = found->second;
                    continue;
                }
                // Counted past the limit too, as the total after the loop needs the full number.
                ++misses;
                if (misses <= MaxReportedTerrainMisses)
                {
                    Error(path, "unknown terrain character '" + U8(std::u16string_view(&c, 1)) +
                                    "' at x=" + IntegerText(x) + " (not in legend)");
                }
            }
        }
        // 11 unknown characters give eight detailed problems and then "3 more unknown terrain
        // characters".
        if (misses > MaxReportedTerrainMisses)
        {
            Error("terrain_rows_far_to_near",
                  IntegerText(misses - MaxReportedTerrainMisses) + " more unknown terrain characters");
        }
        scenario.Terrain = std::move(terrain);
    }

    // Reads the player or the opponent, told apart only by the path. If units is absent or no
    // array, the side is returned with its core cell and alloy and no units added.
    SideStart ReadSide(const JsonObject& side, const std::string& path)
    {
        SideStart start;
        CheckKeys(side, path, SideKeys, NoKeys);
        start.CoreCell = CellMember(side, "core_cell", path);
        start.StartAlloyMilli = ReqInt(side, "start_alloy_milli", path, 0, 1000000000);
        const std::vector<JsonValue>* units = ReqArray(side, "units", path);
        if (units == nullptr)
        {
            return start;
        }
        // One entry per element in both lists, bad elements included, so they stay parallel.
        const std::string prefix = path + ".units";
        for (std::size_t i = 0; i < units->size(); ++i)
        {
            const std::string unitPath = Indexed(prefix, i);
            const JsonValue& element = (*units)[i];
            // These defaults fill the slot of a unit that cannot be read: a Skimmer at the default
            // point.
            EntityType type = EntityType::Skimmer;
            LogicalPoint position;
            if (!element.IsObject())
            {
                Error(unitPath, "expected an object");
            }
            else
            {
                const JsonObject& unit = element.AsObject();
                CheckKeys(unit, unitPath, UnitKeys, NoKeys);
                if (const auto name = ReqString(unit, "type", unitPath, MaxTextLength))
                {
                    // The names in the message are fixed text, so a new unit type has to be added
                    // there as well as in TryParseUnitType.
                    if (!TryParseUnitType(U8(*name), type))
                    {
                        Error(unitPath + ".type", "unknown unit type " + Quoted(U8(*name)) +
                                                      " (expected Skimmer, Bulwark, Lancer, Wright, Howler, "
                                                      "Deckhands or Harpooners)");
                    }
                }
                position = PointMember(unit, "position_mm", unitPath);
            }
            // Both lists are reached through -> without a test, so a default SideStart must
            // already hold them. Pushing to one and not the other would shift every later unit's
            // position.
            start.UnitTypes->push_back(type);
            start.UnitPositions->push_back(position);
        }
        return start;
    }

    void ReadObjectives(const JsonObject& top, ScenarioDef& scenario)
    {
        // nullptr here means a wrong kind or too many entries, already reported; the scenario's
        // objectives then stay unchanged.
        const std::vector<JsonValue>* items = BoundedArray(top, "objectives", "$");
        if (items == nullptr)
        {
            return;
        }
        std::vector<std::optional<ObjectiveDef>> objectives;
        for (std::size_t i = 0; i < items->size(); ++i)
        {
            const std::string path = Indexed("objectives", i);
            const JsonValue& element = (*items)[i];
            ObjectiveDef objective;
            if (!element.IsObject())
            {
                Error(path, "expected an object");
            }
            else
            {
                const JsonObject& object = element.AsObject();
                CheckKeys(object, path, ObjectiveKeys, NoKeys);
                if (const auto kind = ReqString(object, "kind", path, MaxTextLength))
                {
                    if (!TryParseObjectiveKind(U8(*kind), objective.Kind))
                    {
                        Error(path + ".kind",
                              "unknown objective kind " + Quoted(U8(*kind)) + " (expected Derrick)");
                    }
                }
                objective.Position = PointMember(object, "position_mm", path);
                // After a problem the radius and the ticks are 0, which is below their minimum of
                // 1 and so never a value accepted from a file.
                objective.RadiusMm = ReqInt(object, "radius_mm", path, 1, 1000000);
                objective.CaptureTicks = ReqInt(object, "capture_ticks", path, 1, 10000000);
            }
            // Appended after a problem too, so objective i is element i of the file, the number
            // the paths use. Each optional added here holds a value.
            objectives.emplace_back(objective);
        }
        scenario.Objectives = std::move(objectives);
    }

    void ReadExtraEntities(const JsonObject& top, ScenarioDef& scenario)
    {
        const std::vector<JsonValue>* items = BoundedArray(top, "extra_entities", "$");
        if (items == nullptr)
        {
            return;
        }
        std::vector<std::optional<ExtraEntityDef>> entities;
        for (std::size_t i = 0; i < items->size(); ++i)
        {
            const std::string path = Indexed("extra_entities", i);
            const JsonValue& element = (*items)[i];
            ExtraEntityDef entity;
            if (!element.IsObject())
            {
                Error(path, "expected an object");
            }
            else
            {
                const JsonObject& object = element.AsObject();
                CheckKeys(object, path, ExtraEntityKeys, NoKeys);
                if (const auto side = ReqString(object, "side", path, MaxSideTextLength))
                {
                    // The comparison is exact, so "Player" with a capital is refused. The entity
                    // then keeps its default side.
                    if (*side == u"player")
                    {
                        entity.Side = Side::Player;
                    }
                    else if (*side == u"opponent")
                    {
                        entity.Side = Side::Opponent;
                    }
                    else
                    {
                        Error(path + ".side", "expected " + Quoted("player") + " or " + Quoted("opponent"));
                    }
                }
                if (const auto type = ReqString(object, "type", path, MaxTextLength))
                {
                    if (!TryParseStructureType(U8(*type), entity.Type))
                    {
                        Error(path + ".type",
                              "unknown structure type " + Quoted(U8(*type)) +
                                  " (expected Foundry, Extractor, Battery, Dynamo or Muster)");
                    }
                }
                entity.Cell = CellMember(object, "cell", path);
            }
            // Runs for unreadable elements as well, which keeps the list aligned with the file.
            entities.emplace_back(entity);
        }
        scenario.ExtraEntities = std::move(entities);
    }

    // Collects the hints in a fresh AiHintsDef and stores them at the end. A list that is absent,
    // too long or no array leaves its field at the default, and the other lists are still read.
    void ReadAiHints(const JsonObject& top, ScenarioDef& scenario)
    {
        const JsonObject* object = ReqObject(top, "ai_hints", "$", false);
        if (object == nullptr)
        {
            return;
        }
        constexpr std::string_view Path = "ai_hints";
        AiHintsDef hints;
        // No key is required here, so an empty ai_hints object is valid; unknown keys are still
        // reported.
        CheckKeys(*object, Path, NoKeys, AiHintKeys);
        if (const auto* items = BoundedArray(*object, "staging", Path))
        {
            hints.Staging = Points(*items, "ai_hints.staging");
        }
        if (const auto* items = BoundedArray(*object, "defence_spots", Path))
        {
            hints.DefenceSpots = Points(*items, "ai_hints.defence_spots");
        }
        if (const auto* items = BoundedArray(*object, "build_spots", Path))
        {
            std::vector<GridCell> cells;
            for (std::size_t i = 0; i < items->size(); ++i)
            {
                cells.push_back(Cell((*items)[i], Indexed("ai_hints.build_spots", i)));
            }
            hints.BuildSpots = std::move(cells);
        }
        if (const auto* items = BoundedArray(*object, "expansion_order", Path))
        {
            // BoundedArray has already refused anything longer than MaxListLength, so the same
            // limit does not trigger again inside IntList; what remains to be checked is each
            // entry's range.
            hints.ExpansionOrder = IntList(*items, "ai_hints.expansion_order", 0, 15, MaxListLength);
        }
        if (const auto* items = BoundedArray(*object, "derrick_order", Path))
        {
            hints.DerrickOrder = IntList(*items, "ai_hints.derrick_order", 0, 31, MaxListLength);
        }
        if (const auto* items = BoundedArray(*object, "lanes", Path))
        {
            std::vector<std::vector<LogicalPoint>> lanes;
            for (std::size_t i = 0; i < items->size(); ++i)
            {
                const std::string lanePath = Indexed("ai_hints.lanes", i);
                const JsonValue& lane = (*items)[i];
                // The kind test precedes the size tests because AsArray throws for anything but an
                // array. A single waypoint is refused, as a lane needs at least 2.
                if (!lane.IsArray() || lane.AsArray().size() < 2 ||
                    lane.AsArray().size() > static_cast<std::size_t>(MaxListLength))
                {
                    Error(lanePath,
                          "expected an array of 2.." + IntegerText(MaxListLength) + " [x, z] waypoints");
                    // An empty lane keeps the slot, so the lanes after it keep their file index.
                    lanes.emplace_back();
                    continue;
                }
                lanes.push_back(Points(lane.AsArray(), lanePath));
            }
            hints.Lanes = std::move(lanes);
        }
        // Replaces the scenario's hints as a whole, including when some entries were reported and
        // hold neutral values.
        scenario.AiHints = std::move(hints);
    }

    // Has no length limit of its own; callers check the size first. A bad point is reported under
    // its index and kept as a default point, so the order is preserved.
    std::vector<LogicalPoint> Points(const std::vector<JsonValue>& items, std::string_view prefix)
    {
        std::vector<LogicalPoint> points;
        points.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            points.push_back(Point(items[i], Indexed(prefix, i)));
        }
        return points;
    }

    std::vector<std::string>& _errors; // shared list of problem texts, in the order found

public:
    // Problems found past MaxReportedErrors.
    std::size_t Unreported() const noexcept { return _unreported; }

private:
    // Stays 0 until the list has reached MaxReportedErrors; from then on each further problem adds
    // one and no text.
    std::size_t _unreported = 0;
};

void ScenarioLoader::ReadTree(const JsonValue& root, ScenarioDef& scenario, std::vector<std::string>& errors)
{
    // A new reader for every tree, so the unreported count starts at 0 and belongs to this read
    // alone.
    FieldReader reader(errors);
    reader.ReadScenario(root, scenario);
    if (reader.Unreported() > 0)
    {
        // Added directly because Error, finding the list full, would merely count this line too.
        // The closing line thus comes on top of the cap.
        errors.push_back(MoreProblemsText(reader.Unreported()));
    }
}

// 1 gives "... 1 more problem" and 3 gives "... 3 more problems".
std::string ScenarioLoader::MoreProblemsText(std::size_t count)
{
    return "... " + IntegerText(count) + (count == 1 ? " more problem" : " more problems");
}

} // namespace Duskvane
