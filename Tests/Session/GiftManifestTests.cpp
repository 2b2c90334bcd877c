/*
 * Checks how gift manifests are read, refused and shown. A sound set of members is turned into
 * JSON text, single members are replaced or removed, and the text goes to GiftManifest::Load
 * together with the map of packed scenarios. Load fills either the data or a list of problems, and
 * the cases compare that whole list, so the wording and the order of problems are part of what is
 * tested. Further cases call the id, hash, text and display helpers directly, without a manifest
 * around them.
 */
#include "Session/GiftManifest.h"

#include "Contracts/Errors.h"
#include "Support/JsonMembers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane
{
namespace
{

// Shared by Packed() and Manifest::Sound(). If the two held different hashes, the sound manifest
// would fail as out of sync with its packed scenario.
const std::string ScenarioHash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string AssetHash = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// The packed scenarios a build of the smaller product carries.
const GiftManifest::PackedScenarioMap& Packed()
{
    // Built on the first call and kept until the program ends, so the pointer the tests hand to
    // Load stays valid.
    static const GiftManifest::PackedScenarioMap map{
        {"last-harbor", ScenarioHash},
        {"tutorial-capture", "1111111111111111111111111111111111111111111111111111111111111111"},
    };
    return map;
}

// A manifest as an ordered list of members, each a key and its raw JSON value.
class Manifest : public Testing::JsonMembers<Manifest>
{
public:
    // Passes every rule, so a case that changes one member sees only the problems of that change.
    // Values are raw JSON: a string brings its own quotes, while a number or a boolean stands
    // bare.
    static Manifest Sound()
    {
        Manifest m;
        m.Set("kind", R"("GiftManifest")");
        m.Set("schema_version", R"("1.0.0")");
        m.Set("gift_id", R"("for-ada_2.0")");
        m.Set("scenario_id", R"("last-harbor")");
        m.Set("scenario_version", R"("r2 harbour, second cut")");
        m.Set("scenario_sha256", "\"" + ScenarioHash + "\"");
        m.Set("seed", "1e3");
        m.Set("recipient_label", R"("Ada")");
        // In a raw literal the backslash and the n stay two characters, and the JSON reader turns
        // them into the line feed that the loaded value is compared with.
        m.Set("dedication", R"("Happy birthday!\nHold the harbour.")");
        m.Set("difficulty", R"("Standard")");
        m.Set("runtime_generation", "false");
        m.Set("asset_manifest_sha256", "\"" + AssetHash + "\"");
        return m;
    }

    std::string Text() const { return OneLine(); }
};

// Escapes nothing: the caller passes text that is valid inside a JSON string. DedicationEverything
// uses this to write a backslash and an r, which the reader decodes to a carriage return.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Repeats a whole piece, where std::string's count constructor repeats one char. That matters for
// the four-byte character used here, which takes two UTF-16 units: 30 copies are 60 units and
// reach the label's limit, 31 are 62 and exceed it. A count of 0 or less gives an empty text.
std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += piece;
    }
    return text;
}

} // namespace

TEST(GiftManifest, HandsOutTheValuesOfASoundManifest)
{
    const GiftManifest::Result result = GiftManifest::Load(Manifest::Sound().Text(), &Packed());
    // Stops the test on failure, because the next line dereferences Data. The message looks at
    // Errors before calling front(), which is undefined on an empty vector.
    ASSERT_TRUE(result.Ok()) << (result.Errors.empty() ? "" : result.Errors.front());
    const GiftManifestData& data = *result.Data;
    EXPECT_EQ("GiftManifest", data.kind);
    EXPECT_EQ("1.0.0", data.schema_version);
    EXPECT_EQ("for-ada_2.0", data.gift_id);
    EXPECT_EQ("last-harbor", data.scenario_id);
    EXPECT_EQ("r2 harbour, second cut", data.scenario_version);
    EXPECT_EQ(ScenarioHash, data.scenario_sha256);
    EXPECT_EQ(1000u, data.seed); // 1e3 is a whole number
    EXPECT_EQ("Ada", data.recipient_label);
    EXPECT_EQ("Happy birthday!\nHold the harbour.", data.dedication);
    EXPECT_EQ(Difficulty::Standard, data.difficulty);
    EXPECT_FALSE(data.runtime_generation);
    EXPECT_EQ(AssetHash, data.asset_manifest_sha256);

    // Limits reached but not passed, and the seed's full range.
    const GiftManifest::Result edge =
        GiftManifest::Load(Manifest::Sound()
                               .Set("seed", "4294967295")
                               .Set("difficulty", R"("Novice")")
                               .Set("gift_id", Quoted(std::string(128, 'g')))
                               .Set("scenario_version", Quoted(Repeat("\xF0\x9F\x8E\x81", 64))) // 128 units
                               .Set("recipient_label", Quoted(Repeat("\xF0\x9F\x8E\x81", 30)))  // 60 units
                               .Set("dedication", Quoted(std::string(280, 'd')))
                               .Text(),
                           &Packed());
    ASSERT_TRUE(edge.Ok()) << (edge.Errors.empty() ? "" : edge.Errors.front());
    EXPECT_EQ(4294967295u, edge.Data->seed);
    EXPECT_EQ(Difficulty::Novice, edge.Data->difficulty);
}

TEST(GiftManifest, ResultIsEmptyUntilFilled)
{
    GiftManifest::Result result;
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_FALSE(result.Data.has_value());
    // No problems are recorded, yet Ok() is false: it needs a filled Data as well as an empty
    // Errors.
    EXPECT_FALSE(result.Ok());

    // A caller that adds a problem of its own after a sound load makes it fail.
    result = GiftManifest::Load(Manifest::Sound().Text(), &Packed());
    ASSERT_TRUE(result.Ok());
    result.Errors.emplace_back("asset manifest does not match");
    // Data is still filled here, so Ok() has to look at Errors when it is asked and cannot rely on
    // an outcome stored by Load.
    EXPECT_FALSE(result.Ok());
}

// --- Problems ------------------------------------------------------------------------------------

struct BadManifest
{
    // Ends up as the name of the generated test, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* Name;
    std::string Text;
    std::vector<std::string> Errors;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadManifest. Failures then show the short name for the parameter and not its JSON text.
void PrintTo(const BadManifest& manifest, std::ostream* out)
{
    *out << manifest.Name;
}

class GiftManifestProblems : public testing::TestWithParam<BadManifest>
{
};

// Comparing whole vectors makes a surplus, missing or swapped problem fail. The cases also pin
// that one problem is enough to withhold Data.
TEST_P(GiftManifestProblems, RecordsEveryProblemInOrder)
{
    const GiftManifest::Result result = GiftManifest::Load(GetParam().Text, &Packed());
    EXPECT_EQ(GetParam().Errors, result.Errors);
    EXPECT_FALSE(result.Data.has_value());
    EXPECT_FALSE(result.Ok());
}

// Changes one member of the sound manifest and expects the given problems. This relies on Set
// replacing the value of an existing key: a second copy of the key would be refused as a duplicate
// before any rule ran.
BadManifest With(const char* name, const std::string& key, const std::string& raw,
                 std::vector<std::string> errors)
{
    return BadManifest{name, Manifest::Sound().Set(key, raw).Text(), std::move(errors)};
}

// One text covers a seed that is missing, quoted, negative, fractional or too large. Unlike the
// text members, seed gets no separate entry for being absent or of the wrong type.
const std::string SeedText = "seed must be an integer in [0, 4294967295]";
const std::string GenerationText = "runtime_generation must be false (gifts never trigger provider calls)";
// Covers both the length and the characters, so an empty id, 129 characters, a blank and an
// upper-case letter each give this one entry.
const std::string GiftIdText = "gift_id must be 1..128 chars of [a-z0-9-_.]";
const std::string PlainText = "dedication must be plain text (no links, paths or markup)";
const std::string LabelPlainText = "recipient_label must be plain text (no links, paths or markup)";

// The lists show two stages. Reading the members comes first and records missing or wrongly typed
// ones, the seed, the generation flag and unknown fields; the rules then run on what was read, and
// the packed scenario is looked up last. A text member that could not be read goes on as empty
// text. So a missing scenario_id gives three entries: unreadable, not 1..128 characters, and not
// bundled. A null dedication gives just one, since an empty dedication breaks no rule. HashShort
// drops one digit and so fails both form and comparison.
INSTANTIATE_TEST_SUITE_P(
    Load, GiftManifestProblems,
    testing::Values(
        // The file as a whole.
        BadManifest{"Empty", "", {"not valid JSON: Empty JSON document at line 1, column 1"}},
        BadManifest{"Array", "[]", {"manifest must be a JSON object"}},
        BadManifest{"Broken",
                    "{\"kind\":\n \"GiftManifest\",}",
                    {"not valid JSON: Expected a string object key at line 2, column 17"}},
        BadManifest{"NotUtf8",
                    "{\"kind\": \"\xFF\"}",
                    {"not valid JSON: Invalid UTF-8 byte sequence at line 1, column 1"}},
        []
        {
            // The reader's refusal is quoted whole, position included (the second key's quote).
            const std::string text = "{\"seed\": 1, " + Manifest::Sound().Text().substr(1);
            // Index 0 is the brace and index 1 the quote of the added first key, so a search from
            // 2 finds the sound manifest's own seed key. find counts from 0 and the reader's
            // columns from 1, hence the 1 added below.
            const std::size_t second = text.find("\"seed\"", 2);
            return BadManifest{"DuplicateKey",
                               text,
                               {"not valid JSON: Duplicate object key \"seed\" at line 1, column " +
                                std::to_string(second + 1)}};
        }(),
        BadManifest{
            "UnknownField", Manifest::Sound().Set("note", R"("hi")").Text(), {"unknown field 'note'"}},
        // Missing members lose their default and also fail their own rule.
        BadManifest{"MissingKind",
                    Manifest::Sound().Remove("kind").Text(),
                    {"missing or non-string field 'kind'", "kind must be GiftManifest"}},
        BadManifest{"SchemaVersionNotText",
                    Manifest::Sound().Set("schema_version", "1").Text(),
                    {"missing or non-string field 'schema_version'", "unsupported schema_version ''"}},
        BadManifest{"MissingScenarioId",
                    Manifest::Sound().Remove("scenario_id").Text(),
                    {"missing or non-string field 'scenario_id'",
                     "scenario_id must be 1..128 chars of [a-z0-9-_.]",
                     "scenario '' is not bundled in this build"}},
        BadManifest{"NullDedication",
                    Manifest::Sound().Set("dedication", "null").Text(),
                    {"missing or non-string field 'dedication'"}},
        // Fixed texts.
        With("KindOther", "kind", R"("giftmanifest")", {"kind must be GiftManifest"}),
        With("SchemaVersionOther", "schema_version", R"("1.0")", {"unsupported schema_version '1.0'"}),
        With("DifficultyCase", "difficulty", R"("novice")", {"difficulty must be Novice or Standard"}),
        // Ids and hashes.
        With("GiftIdUpperCase", "gift_id", R"("Ada")", {GiftIdText}),
        With("GiftIdBlank", "gift_id", R"("a b")", {GiftIdText}),
        With("GiftIdEmpty", "gift_id", R"("")", {GiftIdText}),
        With("GiftIdTooLong", "gift_id", Quoted(std::string(129, 'g')), {GiftIdText}),
        With("ScenarioVersionEmpty", "scenario_version", R"("")", {"scenario_version must be 1..128 chars"}),
        With("ScenarioVersionTooLong", "scenario_version", Quoted(std::string(129, 'v')),
             {"scenario_version must be 1..128 chars"}),
        With("HashUpperCase", "asset_manifest_sha256",
             Quoted("FEDCBA9876543210fedcba9876543210fedcba9876543210fedcba9876543210"),
             {"asset_manifest_sha256 must be 64 lower-case hex chars"}),
        With("HashShort", "scenario_sha256", Quoted(ScenarioHash.substr(1)),
             {"scenario_sha256 must be 64 lower-case hex chars",
              "scenario_sha256 does not match the bundled scenario bytes (gift and build out of sync)"}),
        // Seed.
        With("SeedTooLarge", "seed", "4294967296", {SeedText}),
        With("SeedFraction", "seed", "1.5", {SeedText}), With("SeedNegative", "seed", "-1", {SeedText}),
        With("SeedText", "seed", R"("7")", {SeedText}),
        BadManifest{"SeedMissing", Manifest::Sound().Remove("seed").Text(), {SeedText}},
        // Runtime generation.
        BadManifest{
            "GenerationMissing", Manifest::Sound().Remove("runtime_generation").Text(), {GenerationText}},
        With("GenerationTrue", "runtime_generation", "true", {GenerationText}),
        With("GenerationText", "runtime_generation", R"("false")", {GenerationText}),
        // Free texts: length in UTF-16 units, then control characters, then links and paths.
        With("LabelTooLong", "recipient_label", Quoted(Repeat("\xF0\x9F\x8E\x81", 31)),
             {"recipient_label exceeds 60 characters"}),
        With("DedicationLongWithLink", "dedication", Quoted("see www.example " + std::string(265, 'x')),
             {"dedication exceeds 280 characters", PlainText}),
        With("DedicationTab", "dedication", R"("a\tb")", {"dedication contains control characters"}),
        With("DedicationC1Control", "dedication", R"("a\u0085b")",
             {"dedication contains control characters"}),
        With("DedicationDel", "dedication", R"("a\u007fb")", {"dedication contains control characters"}),
        With("DedicationEverything", "dedication", Quoted(std::string(281, 'x') + "\\r<b>"),
             {"dedication exceeds 280 characters", "dedication contains control characters", PlainText}),
        With("LabelSchemeUpperCase", "recipient_label", R"("HTTPS://X")", {LabelPlainText}),
        With("LabelDottedCapitalI", "recipient_label", "\"F\xC4\xB0LE:x\"", {LabelPlainText}),
        With("LabelMarkup", "recipient_label", R"("a>b")", {LabelPlainText}),
        With("DedicationBackslashes", "dedication", R"("\\\\server")", {PlainText}),
        With("DedicationParent", "dedication", R"("../x")", {PlainText}),
        With("DedicationStorage", "dedication", R"("/STORAGE/emulated")", {PlainText}),
        With("DedicationCard", "dedication", R"("/sdcard")", {PlainText}),
        // The packed scenario.
        With("NotPacked", "scenario_id", R"("harbour-delta")",
             {"scenario 'harbour-delta' is not bundled in this build"}),
        With("OutOfSync", "scenario_sha256", Quoted(std::string(64, '1')),
             {"scenario_sha256 does not match the bundled scenario bytes (gift and build out of sync)"}),
        // Everything at once: one entry per rule, in the order of the rules.
        BadManifest{"EverythingWrong",
                    R"({"extra": 1, "kind": "Gift", "schema_version": "2", "gift_id": "", "scenario_id": "X",
                        "scenario_version": "", "scenario_sha256": "x", "seed": -1, "recipient_label": "<a>",
                        "dedication": "a\u0001", "difficulty": "Hard", "runtime_generation": true,
                        "asset_manifest_sha256": 5})",
                    {"missing or non-string field 'asset_manifest_sha256'", SeedText, GenerationText,
                     "unknown field 'extra'", "kind must be GiftManifest", "unsupported schema_version '2'",
                     GiftIdText, "scenario_id must be 1..128 chars of [a-z0-9-_.]",
                     "scenario_version must be 1..128 chars",
                     "scenario_sha256 must be 64 lower-case hex chars",
                     "asset_manifest_sha256 must be 64 lower-case hex chars",
                     "difficulty must be Novice or Standard", LabelPlainText,
                     "dedication contains control characters", "scenario 'X' is not bundled in this build"}}),
    [](const testing::TestParamInfo<BadManifest>& info) { return std::string(info.param.Name); });

TEST(GiftManifest, WithoutPackedScenariosNothingIsBundled)
{
    // A null map is allowed and acts like an empty one. There is then no packed hash to compare
    // with, so no out-of-sync problem joins the single entry.
    const GiftManifest::Result result = GiftManifest::Load(Manifest::Sound().Text(), nullptr);
    EXPECT_EQ(std::vector<std::string>{"scenario 'last-harbor' is not bundled in this build"}, result.Errors);
    EXPECT_FALSE(result.Ok());
}

TEST(GiftManifest, TellsIdsAndHashes)
{
    EXPECT_TRUE(GiftManifest::IsId(u"a-1_b.c"));
    EXPECT_TRUE(GiftManifest::IsId(u"."));
    EXPECT_FALSE(GiftManifest::IsId(u""));
    EXPECT_FALSE(GiftManifest::IsId(u"a/b"));
    EXPECT_FALSE(GiftManifest::IsId(u"\u00e9"));
    EXPECT_TRUE(GiftManifest::IsSha256(u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
    // Has 64 characters, but the last one, g, is just past the hex digits; the next text has only
    // hex digits but 63 of them.
    EXPECT_FALSE(GiftManifest::IsSha256(u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"));
    EXPECT_FALSE(GiftManifest::IsSha256(u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde"));
}

TEST(GiftManifest, CheckTextRecordsEachKindOfProblemOnceInOrder)
{
    const std::string tooLong(61, 'a');
    const std::string length = "recipient_label exceeds 60 characters";
    const std::string control = "recipient_label contains control characters";
    const std::string plain = "recipient_label must be plain text (no links, paths or markup)";
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"For Ada\nwith love", {}},
        {std::string(60, 'a'), {}},
        {tooLong, {length}},
        {tooLong + "\t<b>www.", {length, control, plain}},
        {"a\x01"
         "b\x7f",
         {control}},
        {"\xC2\x85", {control}}, // U+0085 is a control character too
        {"See HTTPS://X and FILE:", {plain}},
        {"F\xC4\xB0LE:", {plain}}, // the dotted capital I lower-cases to i
        {"a\\\\b", {plain}},
        {"\xF0\x9F\x8E\x81", {}}, // one character, two UTF-16 units
    };
    for (const auto& [text, expected] : cases)
    {
        GiftManifest::Result result;
        GiftManifest::CheckText("recipient_label", text, GiftManifest::RecipientMax, result);
        EXPECT_EQ(expected, result.Errors) << text;
    }
    // Lengths count UTF-16 units: 31 of these characters are 62 units.
    std::string gifts;
    for (int i = 0; i < 31; ++i)
    {
        gifts += "\xF0\x9F\x8E\x81";
    }
    GiftManifest::Result result;
    GiftManifest::CheckText("recipient_label", gifts, GiftManifest::RecipientMax, result);
    EXPECT_EQ(std::vector<std::string>{length}, result.Errors);
    // Text that is not UTF-8 throws here instead of being recorded. Load does not get that far
    // with such bytes: its JSON reader refuses them, as the NotUtf8 case shows.
    EXPECT_THROW(GiftManifest::CheckText("dedication", std::string_view("\xFF"), 280, result), ArgumentError);
}

// --- Display -----------------------------------------------------------------------------------

TEST(GiftManifest, DisplayFoldsWhiteSpaceRuns)
{
    // In the first case the leading blanks are dropped, the run of two line feeds and two blanks
    // starts with a line feed and becomes one, and the blank with the tab becomes one blank.
    const std::pair<std::string, std::string> cases[] = {
        {"  word\n\n  second \t!", "word\nsecond !"},
        {"", ""},
        {" \t\n ", ""},
        {"a \n b", "a b"}, // a run takes the kind of its first character
        {"a\n \tb", "a\nb"},
        {"a\r\nb", "a\r\nb"},               // a carriage return is copied and ends no run
        {"x\r", "x"},                       // but trimmed at the ends like any white space
        {"\xC2\xA0x\xE3\x80\x80", "x"},     // no-break space and ideographic space trimmed too
        {"x\xE2\x80\x8B", "x\xE2\x80\x8B"}, // a zero-width space is not white space
        {"caf\xC3\xA9  au lait\n", "caf\xC3\xA9 au lait"},
    };
    for (const auto& [text, shown] : cases)
    {
        EXPECT_EQ(shown, GiftManifest::Display(text)) << text;
    }
}

} // namespace Duskvane
