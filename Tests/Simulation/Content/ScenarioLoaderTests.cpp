/*
 * Checks how scenario JSON becomes a finished definition or a list of exact problem texts. A
 * builder holds one sound file as separate members, and the tests change as few of them as they
 * need, so an expected line can be traced to that change. The rejected inputs form a table run
 * through one parameterised test that compares whole lists, so the order of the lines and the
 * absence of extra ones count as well. Later tests follow an accepted file into the validator,
 * then cover the throwing entry point, the result type and the small parsers for ids and names.
 */
#include "Simulation/Content/ScenarioLoader.h"

#include "Contracts/ScenarioDef.h"
#include "Contracts/Text.h"
#include "Simulation/Content/ScenarioValidator.h"
#include "Support/JsonMembers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane
{
namespace
{

// A scenario file as an ordered list of top-level members, each a key and its raw JSON text,
// so one test can swap, add or drop a member and keep everything else sound.
class ScenarioFile : public Testing::JsonMembers<ScenarioFile>
{
public:
    // A sound, point-symmetric two-sided v3 battle on 16 x 16 cells of 1000 mm: Water in the
    // far-left and near-right corners, a Hill pair, Cores at [1,1] and [12,12], the Uplink at the
    // centre, a deposit pair, a derrick pair, a Battery each and a Skimmer each. Every field of
    // the format but opponent_build_mode appears once.
    static ScenarioFile Sound()
    {
        // The first index is the row counted from the far edge and the second is x, so z = 15 -
        // row. The point mirror of (x, z) is (15 - x, 15 - z): rows[3][7] is (7, 12), whose mirror
        // (8, 3) is rows[12][8]. Change a mark only together with its mirror, or the map stops
        // being symmetric.
        std::vector<std::string> rows(16, std::string(16, '.'));
        rows[0][0] = '~';   // z = 15, x = 0
        rows[15][15] = '~'; // z = 0, x = 15
        rows[3][7] = '^';   // z = 12, x = 7
        rows[12][8] = '^';  // z = 3, x = 8
        std::string terrain = "[";
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            // The parentheses matter: + binds tighter than ?:, so without them row 0 would add a
            // lone quote and lose its text. Rows are pasted in unescaped, so a quote or backslash
            // in a row would break the JSON.
            terrain += (i == 0 ? "\"" : ", \"") + rows[i] + "\"";
        }
        terrain += "]";

        ScenarioFile file;
        // Set takes raw JSON, so a text value has to bring its own quotes. The raw string literal
        // R"("Scenario")" yields "Scenario" with the quotes kept; without them the file would no
        // longer parse.
        file.Set("kind", R"("Scenario")");
        file.Set("schema_version", R"("1.0")");
        file.Set("id", R"("test-field-2")");
        file.Set("version", R"("3.1.4")");
        file.Set("display_name", R"("Test Field")");
        // Mixed types and a nested null are fine here because the loader does not look inside this
        // member; NeverReadsNotes puts an array in its place.
        file.Set("notes", R"({"why": ["any", 1, {"value": null}]})");
        file.Set("ruleset", R"("v3")");
        file.Set("grid", R"({"width": 16, "depth": 16, "cell_mm": 1000})");
        file.Set("legend", R"({".": "Ground", "~": "Water", "^": "Hill"})");
        file.Set("terrain_rows_far_to_near", terrain);
        // Mirrored entries do not sum to 15 on each axis as terrain cells do. Deposits give 4 + 10
        // = 14, Cores 1 + 12 = 13 and Batteries 6 + 8 = 14 and 2 + 12 = 14. Keep these sums when
        // moving one entry of a pair.
        file.Set("deposits", "[[4, 4], [10, 10]]");
        // The second amount is written with a decimal point but has no fraction, so it must read
        // as the integer 500000. The DepositAmounts case shows the other side of the rule, where
        // 2.5 is refused.
        file.Set("deposit_amounts", "[500000, 500000.0]");
        // active_from_ticks is the one optional key of this object. It is set to 200, not 0, so
        // that a loader which ignored it would be noticed.
        file.Set("relay", R"({"position_mm": [8000, 8000], "radius_mm": 1500, "capture_ticks": 600,
                             "active_from_ticks": 200})");
        file.Set("timeout_ticks", "12000");
        // Positions in millimetres mirror around the full map width of 16 x 1000: the player's
        // Skimmer at 2500, 5500 and the opponent's at 13500, 10500 add up to 16000 on both axes.
        file.Set("player", R"({"core_cell": [1, 1], "start_alloy_milli": 160000,
                              "units": [{"type": "Skimmer", "position_mm": [2500, 5500]}]})");
        // The keys stand in another order than in player, and 1.6e5 stands for 160000. Both sides
        // must still read alike, so neither key order nor the way a whole number is written may
        // matter.
        file.Set("opponent", R"({"units": [{"position_mm": [13500, 10500], "type": "Skimmer"}],
                                "core_cell": [12, 12], "start_alloy_milli": 1.6e5})");
        file.Set("opponent_ai", "true");
        // This pair mirrors in millimetres as well: 3000 + 13000 = 16000 on either axis.
        file.Set("objectives", R"([{"kind": "Derrick", "position_mm": [3000, 13000], "radius_mm": 1000,
                                   "capture_ticks": 100},
                                  {"kind": "Derrick", "position_mm": [13000, 3000], "radius_mm": 1000,
                                   "capture_ticks": 100}])");
        file.Set("extra_entities", R"([{"side": "player", "type": "Battery", "cell": [6, 2]},
                                      {"side": "opponent", "type": "Battery", "cell": [8, 12]}])");
        // A lane needs at least two waypoints, so this single lane holds the smallest number
        // allowed. The two order lists hold indices counted from 0, accepted up to 15 for
        // expansion_order and up to 31 for derrick_order.
        file.Set("ai_hints", R"({"staging": [[10500, 12500]], "defence_spots": [[11000, 9000]],
                                "build_spots": [[9, 12]], "expansion_order": [1, 0],
                                "derrick_order": [0], "lanes": [[[13000, 9000], [9000, 9000]]]})");
        file.Set("default_seed", "7");
        return file;
    }

    // The layout is part of what gets hashed, so tests that compare digests keep one copy of this
    // text and use it for both the load and the expected value.
    std::string Text() const { return OneMemberPerLine(); }
};

// The sound file on a grid of another size with the given terrain rows (far row first).
ScenarioFile Terrain(int width, int depth, std::vector<std::string> rows)
{
    std::string terrain = "[";
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        terrain += (i == 0 ? "\"" : ", \"") + rows[i] + "\"";
    }
    terrain += "]";
    // Everything but grid and terrain still suits 16 x 16. On a 4 x 4 grid the Core at [12, 12]
    // lies outside, which stays unreported only because the case that does this also has reader
    // problems, and those keep the validator from running.
    ScenarioFile file = ScenarioFile::Sound();
    // The size is written as given and not checked against the rows. TerrainRowCount depends on
    // that: it asks for depth 16 and passes 15 rows.
    file.Set("grid", "{\"width\": " + std::to_string(width) + ", \"depth\": " + std::to_string(depth) +
                         ", \"cell_mm\": 1000}");
    file.Set("terrain_rows_far_to_near", terrain);
    return file;
}

// Width comes first in the arguments although depth is the outer dimension of the result: Rows(16,
// 15) is 15 strings of 16 characters. Neither may be negative, since the casts would turn it into
// a huge count.
std::vector<std::string> Rows(int width, int depth, char fill = '.')
{
    return std::vector<std::string>(static_cast<std::size_t>(depth),
                                    std::string(static_cast<std::size_t>(width), fill));
}

// Tail shared by the messages for an unknown unit type. Core is in neither this list nor the next
// although EntityType has it, so a file can place a Core only through core_cell. A type added to
// the loader's message has to be added here too.
const std::string UnitTypeText =
    "(expected Skimmer, Bulwark, Lancer, Wright, Howler, Deckhands or Harpooners)";
const std::string StructureTypeText = "(expected Foundry, Extractor, Battery, Dynamo or Muster)";

} // namespace

// --- A sound file ------------------------------------------------------------------------------

TEST(ScenarioLoader, ReadsEveryFieldOfASoundFile)
{
    // Kept in a variable because the digest below must be taken over the very bytes that were
    // loaded.
    const std::string text = ScenarioFile::Sound().Text();
    const ScenarioLoadResult result = ScenarioLoader::Load(text);
    // ASSERT and not EXPECT, because a refused file has a null scenario and the next lines
    // dereference it. The summary is printed so that a failure names the offending members.
    ASSERT_TRUE(result.Success()) << result.ErrorSummary();
    EXPECT_TRUE(result.Errors().empty());
    EXPECT_EQ("", result.ErrorSummary());
    // s refers to the definition that result holds, so result has to stay alive for the rest of
    // the test.
    const ScenarioDef& s = *result.Scenario();

    EXPECT_EQ("test-field-2", s.Id);
    EXPECT_EQ("3.1.4", s.Version);
    EXPECT_EQ("Test Field", s.DisplayName);
    EXPECT_EQ("v3", s.RulesetId);
    EXPECT_EQ(ScenarioLoader::ComputeSha256Hex(text), s.Sha256);
    EXPECT_EQ(16, s.GridWidth);
    EXPECT_EQ(16, s.GridDepth);
    EXPECT_EQ(1000, s.CellMm);

    // Rows run far to near: the first row is z = 15, the last z = 0.
    ASSERT_EQ(256u, s.Terrain.size());
    EXPECT_EQ(TerrainKind::Water, s.TerrainAt({0, 15}));
    EXPECT_EQ(TerrainKind::Water, s.TerrainAt({15, 0}));
    EXPECT_EQ(TerrainKind::Hill, s.TerrainAt({7, 12}));
    EXPECT_EQ(TerrainKind::Hill, s.TerrainAt({8, 3}));
    // This corner catches a missing flip of the rows. Stored in text order, the '~' of the first
    // row would land at z = 0 and make this cell Water.
    EXPECT_EQ(TerrainKind::Ground, s.TerrainAt({0, 0}));

    EXPECT_EQ((std::vector<GridCell>{{4, 4}, {10, 10}}), *s.Deposits);
    // Both amounts come out equal although the second was written 500000.0.
    EXPECT_EQ((std::vector<int32_t>{500000, 500000}), *s.DepositAmountsMilli);
    EXPECT_EQ((LogicalPoint{8000, 8000}), s.Relay);
    EXPECT_EQ(1500, s.RelayRadiusMm);
    EXPECT_EQ(600, s.RelayCaptureTicks);
    EXPECT_EQ(200, s.RelayActiveFromTicks);
    EXPECT_EQ(12000, s.TimeoutTicks);

    ASSERT_TRUE(s.Player.has_value());
    EXPECT_EQ((GridCell{1, 1}), s.Player->CoreCell);
    EXPECT_EQ(160000, s.Player->StartAlloyMilli);
    // A side's units are split into two parallel lists, types here and positions on the next line.
    // The same index in both means the same unit.
    EXPECT_EQ(std::vector<EntityType>{EntityType::Skimmer}, *s.Player->UnitTypes);
    EXPECT_EQ((std::vector<LogicalPoint>{{2500, 5500}}), *s.Player->UnitPositions);
    ASSERT_TRUE(s.Opponent.has_value());
    EXPECT_EQ((GridCell{12, 12}), s.Opponent->CoreCell);
    EXPECT_EQ(160000, s.Opponent->StartAlloyMilli); // 1.6e5 is the integer 160000
    EXPECT_TRUE(s.OpponentAiEnabled);

    ASSERT_EQ(2u, s.Objectives->size());
    // The second entry is the one checked, in this list and in the extra entities below, so the
    // test also shows that file order is kept. The size is asserted first because index 1 would
    // otherwise be out of range.
    EXPECT_EQ(ObjectiveKind::Derrick, (*s.Objectives)[1]->Kind);
    EXPECT_EQ((LogicalPoint{13000, 3000}), (*s.Objectives)[1]->Position);
    EXPECT_EQ(1000, (*s.Objectives)[1]->RadiusMm);
    EXPECT_EQ(100, (*s.Objectives)[1]->CaptureTicks);
    ASSERT_EQ(2u, s.ExtraEntities->size());
    EXPECT_EQ(Side::Opponent, (*s.ExtraEntities)[1]->Side);
    EXPECT_EQ(EntityType::Battery, (*s.ExtraEntities)[1]->Type);
    EXPECT_EQ((GridCell{8, 12}), (*s.ExtraEntities)[1]->Cell);

    ASSERT_TRUE(s.AiHints.has_value());
    EXPECT_EQ((std::vector<LogicalPoint>{{10500, 12500}}), *s.AiHints->Staging);
    EXPECT_EQ((std::vector<LogicalPoint>{{11000, 9000}}), *s.AiHints->DefenceSpots);
    EXPECT_EQ((std::vector<GridCell>{{9, 12}}), *s.AiHints->BuildSpots);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), *s.AiHints->ExpansionOrder);
    EXPECT_EQ((std::vector<int32_t>{0}), *s.AiHints->DerrickOrder);
    ASSERT_EQ(1u, s.AiHints->Lanes->size());
    EXPECT_EQ((std::vector<LogicalPoint>{{13000, 9000}, {9000, 9000}}), (*s.AiHints->Lanes)[0]);
    EXPECT_EQ(7u, s.DefaultSeed);
}

TEST(ScenarioLoader, LeavesOptionalMembersAtTheirDefaults)
{
    ScenarioFile file = ScenarioFile::Sound();
    // These top-level keys may all be left out. opponent_build_mode may be too, but the sound file
    // never has it, so its default is checked below without a removal.
    for (const char* key :
         {"notes", "ruleset", "deposit_amounts", "objectives", "extra_entities", "ai_hints"})
    {
        file.Remove(key);
    }
    file.Set("relay", R"({"position_mm": [8000, 8000], "radius_mm": 1500, "capture_ticks": 600})");
    // opponent is required as a key but may be null, which is how a file says there is no
    // opponent; OpponentAbsent shows that leaving the key out is an error. The seed is 2^32 - 1,
    // the largest one accepted, and would not fit a signed 32-bit integer.
    file.Set("opponent", "null").Set("opponent_ai", "false").Set("default_seed", "4294967295");
    const ScenarioLoadResult result = ScenarioLoader::Load(file.Text());
    // Success covers the validator as well, so the trimmed battle without an opponent also has to
    // be sound under the default ruleset.
    ASSERT_TRUE(result.Success()) << result.ErrorSummary();
    const ScenarioDef& s = *result.Scenario();
    EXPECT_EQ("r2", s.RulesetId);
    EXPECT_EQ("", s.OpponentBuildMode);
    EXPECT_EQ(0, s.RelayActiveFromTicks);
    EXPECT_FALSE(s.Opponent.has_value());
    EXPECT_FALSE(s.OpponentAiEnabled);
    // Absent lists become empty lists, not null ones, so code that reads them can dereference
    // without a check. The hints differ: the whole object is absent and has to be tested with
    // has_value.
    EXPECT_TRUE(s.DepositAmountsMilli->empty());
    EXPECT_TRUE(s.Objectives->empty());
    EXPECT_TRUE(s.ExtraEntities->empty());
    EXPECT_FALSE(s.AiHints.has_value());
    EXPECT_EQ(4294967295u, s.DefaultSeed);
}

TEST(ScenarioLoader, HashesTheExactBytesHandedIn)
{
    // Two well-known SHA-256 digests, for no input and for "abc", pin both the algorithm and the
    // lower-case hex form.
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
              ScenarioLoader::ComputeSha256Hex(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              ScenarioLoader::ComputeSha256Hex("abc"));

    // A byte-order mark is skipped by the reader but still part of what the file is.
    const std::string text = ScenarioFile::Sound().Text();
    const ScenarioLoadResult plain = ScenarioLoader::Load(text);
    const ScenarioLoadResult marked = ScenarioLoader::Load("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(plain.Success());
    ASSERT_TRUE(marked.Success()) << marked.ErrorSummary();
    // Both files hold the same scenario, yet their digests differ by the three leading bytes.
    // Hashing after the mark had been stripped would make them equal.
    EXPECT_NE(plain.Scenario()->Sha256, marked.Scenario()->Sha256);
    EXPECT_EQ(ScenarioLoader::ComputeSha256Hex("\xEF\xBB\xBF" + text), marked.Scenario()->Sha256);
    // 32 digest bytes at two hex digits each.
    EXPECT_EQ(64u, plain.Scenario()->Sha256.size());
}

TEST(ScenarioLoader, LoadsTextAsItsUtf8Encoding)
{
    // The literal is split after \x89 because a hex escape takes in every hex digit that follows.
    // Joined up, the b and a of "bauche" would be read as part of the escape.
    const std::string utf8 = ScenarioFile::Sound()
                                 .Set("display_name", "\"\xC3\x89"
                                                      "bauche \xF0\x9F\x8C\x8A\"")
                                 .Text();
    // The temporary UTF-16 string lives until the end of this statement, which is long enough for
    // the view. The fields are read later, so the result has to own its texts and not point into
    // the input.
    const ScenarioLoadResult fromText = ScenarioLoader::LoadText(std::u16string_view(Utf8ToUtf16(utf8)));
    ASSERT_TRUE(fromText.Success()) << fromText.ErrorSummary();
    EXPECT_EQ("\xC3\x89"
              "bauche \xF0\x9F\x8C\x8A",
              fromText.Scenario()->DisplayName);
    // The digest is taken over the UTF-8 form and not over the UTF-16 code units, so the same text
    // has one hash whichever overload it came through, as the next line checks.
    EXPECT_EQ(ScenarioLoader::ComputeSha256Hex(utf8), fromText.Scenario()->Sha256);
    EXPECT_EQ(fromText.Scenario()->Sha256, ScenarioLoader::LoadText(utf8).Scenario()->Sha256);

    // A lone surrogate cannot be encoded; it is replaced, not dropped.
    std::u16string lone = Utf8ToUtf16(ScenarioFile::Sound().Set("display_name", "\"a?b\"").Text());
    // The surrogate is put in after the conversion, because valid UTF-8 cannot carry one. find
    // locates "a?b" and + 1 moves to the question mark. 0xD800 is the first half of a pair and is
    // followed by 'b', not by a second half, so it stands alone.
    lone[lone.find(u"a?b") + 1] = char16_t(0xD800);
    const ScenarioLoadResult replaced = ScenarioLoader::LoadText(std::u16string_view(lone));
    ASSERT_TRUE(replaced.Success()) << replaced.ErrorSummary();
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. The literal is split
    // because 'b' would otherwise be read as a further digit of the last escape.
    EXPECT_EQ("a\xEF\xBF\xBD"
              "b",
              replaced.Scenario()->DisplayName);
}

// --- Problems: every field rule, with the exact texts -------------------------------------------

struct BadFile
{
    // Also used as the suffix of the generated test's name, so it has to be unique in the table
    // and made of letters and digits, as GoogleTest demands of such names.
    const char* Name;
    // A function and not a finished string, so the file is built when its test runs and not when
    // the table is set up.
    std::function<std::string()> Text;
    // The full list in the order reported. It must not be empty, because the test also demands
    // that the load fails.
    std::vector<std::string> Errors;
};

// GoogleTest finds this through the parameter's namespace and uses it when it prints a case, so
// the function has to stay in the namespace of BadFile. Printing the name keeps reports short.
void PrintTo(const BadFile& file, std::ostream* out)
{
    *out << file.Name;
}

// Empty on purpose: it only binds the table's type to the test suite, and each case gets a fresh
// instance.
class ScenarioLoaderProblems : public testing::TestWithParam<BadFile>
{
};

TEST_P(ScenarioLoaderProblems, ReportsEachProblemAtItsPath)
{
    const ScenarioLoadResult result = ScenarioLoader::Load(GetParam().Text());
    // Whole lists are compared, so a missing line, an extra line and a changed order all fail.
    // That is how cases such as TerrainSkippedForBadGrid show that one fault does not bring others
    // with it.
    EXPECT_EQ(GetParam().Errors, result.Errors());
    EXPECT_FALSE(result.Success());
    EXPECT_EQ(nullptr, result.Scenario());
}

// The sound file with one member set to a raw JSON value.
std::function<std::string()> With(const std::string& key, const std::string& raw)
{
    // The capture must be by value. key and raw refer to temporaries of the call that fills the
    // table, and the lambda runs long after they are gone. The key need not exist in the sound
    // file: LongUnknownKey uses this to add one.
    return [=] { return ScenarioFile::Sound().Set(key, raw).Text(); };
}

std::function<std::string()> Without(const std::string& key)
{
    // Copies the key for the same reason as With.
    return [=] { return ScenarioFile::Sound().Remove(key).Text(); };
}

std::function<std::string()> Raw(const std::string& text)
{
    // Skips the builder altogether, for inputs that it could not produce, such as broken JSON, a
    // repeated key or a bare number at the top.
    return [=] { return text; };
}

// The start of a player object, cut off right before the value of units. Whoever uses it has to
// append that value and the closing brace: in UnitsNotArray, "{}}" supplies an empty object as the
// value and then closes the player.
const std::string Player = R"({"core_cell": [1, 1], "start_alloy_milli": 160000, "units": )";

// Within an object the expected lines name missing keys first, then unknown keys, then bad values.
// In the Units case, entry 3 therefore reports its absent position_mm before its unknown type.
// Keep to that order when adding a case, or the comparison fails although the set of lines is
// right.
INSTANTIATE_TEST_SUITE_P(
    Reader, ScenarioLoaderProblems,
    testing::Values(
        // The file as a whole.
        BadFile{"Empty", Raw(""), {"scenario data is empty"}},
        BadFile{"NotJson",
                Raw("{\"kind\": \"Scenario\",\n \"id\" 1}"),
                {"invalid JSON: Expected ':' after object key at line 2, column 7"}},
        BadFile{"NotUtf8",
                Raw("{\"kind\": \"\xC3\"}"),
                {"invalid JSON: Invalid UTF-8 byte sequence at line 1, column 11"}},
        BadFile{"DuplicateKey",
                Raw(R"({"kind": "Scenario", "kind": "Scenario"})"),
                {"invalid JSON: Duplicate object key \"kind\" at line 1, column 22"}},
        BadFile{"NumberAtTop", Raw("42"), {"$: expected a JSON object at the top level"}},
        BadFile{"NullAtTop", Raw("null"), {"$: expected a JSON object at the top level"}},
        // Keys: missing ones in list order first, then unknown ones in document order.
        BadFile{"KeyInWrongCase",
                [] { return ScenarioFile::Sound().Remove("kind").Set("Kind", "\"Scenario\"").Text(); },
                {"kind: is required", "Kind: is not a recognised key"}},
        // A key of any length still gives a line one can read.
        BadFile{"LongUnknownKey",
                With(std::string(300, 'k'), "1"),
                {std::string(100, 'k') + "...: is not a recognised key"}},
        BadFile{"MissingAndUnknownKeys",
                []
                {
                    // The calls are made in an order that tells the two rules apart. default_seed
                    // is removed before version, yet version is reported first, as the reader's
                    // own list has it. zeta is added before alpha and stays first, so unknown keys
                    // are not sorted by name.
                    return ScenarioFile::Sound()
                        .Set("zeta", "1")
                        .Remove("default_seed")
                        .Remove("version")
                        .Set("alpha", "{}")
                        .Text();
                },
                {"version: is required", "default_seed: is required", "zeta: is not a recognised key",
                 "alpha: is not a recognised key"}},
        // Texts.
        BadFile{"KindOther", With("kind", "\"Battle\""), {"kind: expected \"Scenario\", found \"Battle\""}},
        BadFile{"KindNotText", With("kind", "1"), {"kind: expected a string"}},
        BadFile{"KindEmpty", With("kind", "\"\""), {"kind: must be 1..32 characters"}},
        BadFile{"SchemaVersion",
                With("schema_version", "\"2.0\""),
                {"schema_version: unsupported version \"2.0\" (expected 1.x)"}},
        BadFile{"SchemaVersionTooLong",
                With("schema_version", "\"1." + std::string(31, '0') + "\""),
                {"schema_version: must be 1..32 characters"}},
        BadFile{"IdUpperCase",
                With("id", "\"Field\""),
                {"id: must be lower-case letters, digits or '-' and start with a letter or digit"}},
        BadFile{"IdLeadingDash",
                With("id", "\"-field\""),
                {"id: must be lower-case letters, digits or '-' and start with a letter or digit"}},
        BadFile{
            "IdTooLong", With("id", "\"" + std::string(65, 'a') + "\""), {"id: must be 1..64 characters"}},
        BadFile{"VersionNull", With("version", "null"), {"version: expected a string"}},
        // Lengths count UTF-16 code units: 31 characters outside the basic plane are 62.
        BadFile{"DisplayNameTooLong",
                With(
                    "display_name", "\"" +
                                        []
                                        {
                                            std::string s;
                                            // Thirty would give 60 units and just fit. At 31 a
                                            // count of whole characters would still accept the
                                            // name while a count of UTF-16 units refuses it, so
                                            // the case shows which of the two is used.
                                            for (int i = 0; i < 31; ++i)
                                            {
                                                // Four UTF-8 bytes that form one character and take
                                                // two UTF-16 units.
                                                s += "\xF0\x9F\x8C\x8A";
                                            }
                                            return s;
                                        }() +
                                        "\""),
                {"display_name: must be 1..60 characters"}},
        BadFile{"Ruleset",
                With("ruleset", "\"v4\""),
                {"ruleset: unknown ruleset \"v4\" (expected r2, v3, v3-lite)"}},
        BadFile{"RulesetNotText", With("ruleset", "3"), {"ruleset: expected a string"}},
        BadFile{"BuildMode",
                With("opponent_build_mode", "\"tower\""),
                {"opponent_build_mode: unknown build mode \"tower\" (expected builder or range)"}},
        BadFile{"BuildModeTooLong",
                With("opponent_build_mode", "\"" + std::string(17, 'b') + "\""),
                {"opponent_build_mode: must be 1..16 characters"}},
        // Grid.
        BadFile{"GridTooNarrow",
                With("grid", R"({"width": 3, "depth": 16, "cell_mm": 1000})"),
                {"grid.width: expected an integer in 4..256"}},
        BadFile{"GridValues",
                With("grid", R"({"width": 16.5, "depth": "16", "cell_mm": 99})"),
                {"grid.width: expected an integer in 4..256", "grid.depth: expected an integer in 4..256",
                 "grid.cell_mm: expected an integer in 100..5000"}},
        BadFile{"GridKeys",
                With("grid", R"({"width": 16, "depth": 16, "cell": 1000})"),
                {"grid.cell_mm: is required", "grid.cell: is not a recognised key"}},
        // An unreadable grid keeps the default 48 x 32, against which the rows are measured.
        BadFile{
            "GridNull",
            With("grid", "null"),
            {"grid: must not be null", "terrain_rows_far_to_near: has 16 rows, expected grid.depth = 32"}},
        BadFile{
            "GridArray",
            With("grid", "[16, 16]"),
            {"grid: expected an object", "terrain_rows_far_to_near: has 16 rows, expected grid.depth = 32"}},
        BadFile{"GridAbsentRowsMeasuredAgainstDefault",
                [] { return Terrain(48, 32, Rows(48, 32)).Remove("grid").Text(); },
                {"grid: is required"}},
        // Legend.
        BadFile{"LegendKeyTooLong",
                With("legend", R"({".": "Ground", "ab": "Water", "~": "Water", "^": "Hill"})"),
                {"legend[\"ab\"]: legend keys must be exactly one character"}},
        BadFile{
            "LegendKeyOutsideBasicPlane",
            With("legend",
                 "{\".\": \"Ground\", \"\xF0\x9F\x8C\x8A\": \"Water\", \"~\": \"Water\", \"^\": \"Hill\"}"),
            {"legend[\"\xF0\x9F\x8C\x8A\"]: legend keys must be exactly one character"}},
        BadFile{
            "LegendValue",
            With("legend", R"({".": "Ground", "~": "water", "^": "Hill", "x": 5})"),
            {"legend[\"~\"]: expected one of Ground, Water, Cliff, Hill, Shore, Bridge",
             "legend[\"x\"]: expected one of Ground, Water, Cliff, Hill, Shore, Bridge",
             "terrain_rows_far_to_near[0] (z=15): unknown terrain character '~' at x=0 (not in legend)",
             "terrain_rows_far_to_near[15] (z=0): unknown terrain character '~' at x=15 (not in legend)"}},
        BadFile{"LegendBothWrong",
                With("legend", R"({".": "Ground", "~": "Water", "^": "Hill", "": "Lava"})"),
                {"legend[\"\"]: legend keys must be exactly one character",
                 "legend[\"\"]: expected one of Ground, Water, Cliff, Hill, Shore, Bridge"}},
        BadFile{"LegendNoValidEntry",
                [] { return Terrain(4, 4, Rows(4, 4)).Set("legend", R"({"..": "Ground"})").Text(); },
                {"legend[\"..\"]: legend keys must be exactly one character",
                 "legend: must define at least one terrain character",
                 "terrain_rows_far_to_near[0] (z=3): unknown terrain character '.' at x=0 (not in legend)",
                 "terrain_rows_far_to_near[0] (z=3): unknown terrain character '.' at x=1 (not in legend)",
                 "terrain_rows_far_to_near[0] (z=3): unknown terrain character '.' at x=2 (not in legend)",
                 "terrain_rows_far_to_near[0] (z=3): unknown terrain character '.' at x=3 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=2): unknown terrain character '.' at x=0 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=2): unknown terrain character '.' at x=1 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=2): unknown terrain character '.' at x=2 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=2): unknown terrain character '.' at x=3 (not in legend)",
                 "terrain_rows_far_to_near: 8 more unknown terrain characters"}},
        BadFile{"LegendNotObject", With("legend", "[\".\"]"), {"legend: expected an object"}},
        // Terrain.
        BadFile{"TerrainRowCount",
                [] { return Terrain(16, 16, Rows(16, 15)).Text(); },
                {"terrain_rows_far_to_near: has 15 rows, expected grid.depth = 16"}},
        BadFile{"TerrainRows",
                []
                {
                    std::vector<std::string> rows = Rows(16, 16);
                    // One character short of the grid's width. Row 2 is z = 15 - 2 = 13, the
                    // number shown in the message.
                    rows[2] = std::string(15, '.');
                    // The row keeps its length of 16, so only the character is reported, at x = 3
                    // and z = 15 - 5 = 10.
                    rows[5][3] = 'X';
                    ScenarioFile file = Terrain(16, 16, rows);
                    // The array is written out again because Terrain puts quotes around every row,
                    // and this case needs one entry that is not a string.
                    std::string terrain = "[";
                    for (std::size_t i = 0; i < rows.size(); ++i)
                    {
                        terrain += i == 0 ? "" : ", ";
                        // Entry 9 becomes the bare number 9. The rows after it are sound and give
                        // no lines, while the two faults before it are still reported, so a bad
                        // entry does not stop the scan.
                        terrain += i == 9 ? "9" : "\"" + rows[i] + "\"";
                    }
                    return file.Set("terrain_rows_far_to_near", terrain + "]").Text();
                },
                {"terrain_rows_far_to_near[2] (z=13): has length 15, expected grid.width = 16",
                 "terrain_rows_far_to_near[5] (z=10): unknown terrain character 'X' at x=3 (not in legend)",
                 "terrain_rows_far_to_near[9] (z=6): expected a string"}},
        BadFile{"TenUnknownCharacters",
                []
                {
                    std::vector<std::string> rows = Rows(16, 16);
                    rows[1].replace(2, 10, "ABCDEFGHIJ");
                    return Terrain(16, 16, rows).Text();
                },
                {"terrain_rows_far_to_near[1] (z=14): unknown terrain character 'A' at x=2 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=14): unknown terrain character 'B' at x=3 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=14): unknown terrain character 'C' at x=4 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=14): unknown terrain character 'D' at x=5 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=14): unknown terrain character 'E' at x=6 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=14): unknown terrain character 'F' at x=7 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=14): unknown terrain character 'G' at x=8 (not in legend)",
                 "terrain_rows_far_to_near[1] (z=14): unknown terrain character 'H' at x=9 (not in legend)",
                 "terrain_rows_far_to_near: 2 more unknown terrain characters"}},
        BadFile{"TerrainNotArray",
                With("terrain_rows_far_to_near", "\"....\""),
                {"terrain_rows_far_to_near: expected an array"}},
        BadFile{"TerrainSkippedForBadGrid",
                With("grid", R"({"width": 0, "depth": 16, "cell_mm": 1000})"),
                {"grid.width: expected an integer in 4..256"}},
        // Deposits and their amounts.
        BadFile{"DepositsNotArray", With("deposits", "{}"), {"deposits: expected an array"}},
        BadFile{"DepositCells",
                With("deposits", "[[4, -1], [4], [4, 4, 4], [4.5, 4], [\"4\", 4], 4]"),
                {"deposits[0]: expected [x, z] with non-negative integer cell coordinates",
                 "deposits[1]: expected [x, z] with non-negative integer cell coordinates",
                 "deposits[2]: expected [x, z] with non-negative integer cell coordinates",
                 "deposits[3]: expected [x, z] with non-negative integer cell coordinates",
                 "deposits[4]: expected [x, z] with non-negative integer cell coordinates",
                 "deposits[5]: expected [x, z] with non-negative integer cell coordinates"}},
        BadFile{"DepositAmounts",
                With("deposit_amounts", "[1000, 0, 1000000001, 2.5]"),
                {"deposit_amounts[1]: expected an integer in 1..1000000000",
                 "deposit_amounts[2]: expected an integer in 1..1000000000",
                 "deposit_amounts[3]: expected an integer in 1..1000000000"}},
        BadFile{"DepositAmountsTooMany",
                With("deposit_amounts", "[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]"),
                {"deposit_amounts: has 17 entries (at most 16)"}},
        BadFile{
            "DepositAmountsNull", With("deposit_amounts", "null"), {"deposit_amounts: expected an array"}},
        // Relay and clock.
        BadFile{"RelayValues",
                With("relay", R"({"position_mm": [8000.5, 8000], "radius_mm": 0, "capture_ticks": 10000001,
                                  "active_from_ticks": -1})"),
                {"relay.position_mm: expected [x, z] with integer millimetre coordinates",
                 "relay.radius_mm: expected an integer in 1..1000000",
                 "relay.capture_ticks: expected an integer in 1..10000000",
                 "relay.active_from_ticks: expected an integer in 0..100000000"}},
        BadFile{"RelayKeys",
                With("relay", R"({"position_mm": [8000, 8000], "radius": 1500, "capture_ticks": 600})"),
                {"relay.radius_mm: is required", "relay.radius: is not a recognised key"}},
        BadFile{"RelayNull", With("relay", "null"), {"relay: must not be null"}},
        BadFile{"TimeoutZero",
                With("timeout_ticks", "0"),
                {"timeout_ticks: expected an integer in 1..100000000"}},
        BadFile{"TimeoutPast32Bits",
                With("timeout_ticks", "2147483648"),
                {"timeout_ticks: expected an integer in 1..100000000"}},
        BadFile{"TimeoutBoolean",
                With("timeout_ticks", "true"),
                {"timeout_ticks: expected an integer in 1..100000000"}},
        // Sides.
        BadFile{"PlayerNull", With("player", "null"), {"player: must not be null"}},
        BadFile{"PlayerArray", With("player", "[]"), {"player: expected an object"}},
        BadFile{"SideKeysAndValues",
                With("player", R"({"core_cell": [-1, 1], "start_alloy_milli": -1, "hp": 3})"),
                {"player.units: is required", "player.hp: is not a recognised key",
                 "player.core_cell: expected [x, z] with non-negative integer cell coordinates",
                 "player.start_alloy_milli: expected an integer in 0..1000000000"}},
        BadFile{"UnitsNotArray", With("player", Player + "{}}"), {"player.units: expected an array"}},
        BadFile{"Units",
                With("player", Player + R"([5, {"type": "Core", "position_mm": [2500, 5500]},
                                            {"type": "Foundry", "position_mm": [1, 2, 3]},
                                            {"type": "skimmer"}, {"type": "Lancer", "position_mm": [0, 0], "hp": 1}])"
                                        "}"),
                {"player.units[0]: expected an object",
                 "player.units[1].type: unknown unit type \"Core\" " + UnitTypeText,
                 "player.units[2].type: unknown unit type \"Foundry\" " + UnitTypeText,
                 "player.units[2].position_mm: expected [x, z] with integer millimetre coordinates",
                 "player.units[3].position_mm: is required",
                 "player.units[3].type: unknown unit type \"skimmer\" " + UnitTypeText,
                 "player.units[4].hp: is not a recognised key"}},
        BadFile{"OpponentAbsent", Without("opponent"), {"opponent: is required"}},
        BadFile{"OpponentNotObject", With("opponent", "\"none\""), {"opponent: expected an object or null"}},
        BadFile{"OpponentUnit",
                With("opponent", R"({"core_cell": [12, 12], "start_alloy_milli": 160000,
                                     "units": [{"type": "Muster", "position_mm": [13500, 10500]}]})"),
                {"opponent.units[0].type: unknown unit type \"Muster\" " + UnitTypeText}},
        BadFile{"OpponentAi", With("opponent_ai", "\"yes\""), {"opponent_ai: expected true or false"}},
        // Objectives and extra entities.
        BadFile{"Objectives",
                With("objectives", R"([3, {"kind": "Well", "position_mm": [3000, 13000], "radius_mm": 0,
                                           "capture_ticks": 10000001, "owner": 1}, {}])"),
                {"objectives[0]: expected an object", "objectives[1].owner: is not a recognised key",
                 "objectives[1].kind: unknown objective kind \"Well\" (expected Derrick)",
                 "objectives[1].radius_mm: expected an integer in 1..1000000",
                 "objectives[1].capture_ticks: expected an integer in 1..10000000",
                 "objectives[2].kind: is required", "objectives[2].position_mm: is required",
                 "objectives[2].radius_mm: is required", "objectives[2].capture_ticks: is required"}},
        BadFile{"ObjectivesTooMany",
                With(
                    "objectives", "[" +
                                      []
                                      {
                                          std::string s;
                                          // One entry past the limit of 32, the smallest list that
                                          // is refused for its length.
                                          for (int i = 0; i < 33; ++i)
                                          {
                                              s += i == 0 ? "5"
                                                          : ", 5"; // not read at all: no per-entry problems
                                          }
                                          return s;
                                      }() +
                                      "]"),
                {"objectives: has 33 entries (at most 32)"}},
        BadFile{"ObjectivesNotArray", With("objectives", "{}"), {"objectives: expected an array"}},
        BadFile{"ExtraEntities",
                With("extra_entities", R"([{"side": "neutral", "type": "Core", "cell": [6, -2]},
                                           {"side": "opponentsopponent", "type": "Battery", "cell": [8, 12]},
                                           "x", {"side": "Player", "type": "Skimmer"}])"),
                {"extra_entities[0].side: expected \"player\" or \"opponent\"",
                 "extra_entities[0].type: unknown structure type \"Core\" " + StructureTypeText,
                 "extra_entities[0].cell: expected [x, z] with non-negative integer cell coordinates",
                 "extra_entities[1].side: must be 1..16 characters", "extra_entities[2]: expected an object",
                 "extra_entities[3].cell: is required",
                 "extra_entities[3].side: expected \"player\" or \"opponent\"",
                 "extra_entities[3].type: unknown structure type \"Skimmer\" " + StructureTypeText}},
        // Hints.
        BadFile{"HintsNull", With("ai_hints", "null"), {"ai_hints: must not be null"}},
        BadFile{"HintsNotObject", With("ai_hints", "[]"), {"ai_hints: expected an object"}},
        BadFile{"Hints",
                With("ai_hints", R"({"routes": [], "staging": [[1, 2], [1]], "defence_spots": [true],
                                     "build_spots": [[-1, 0]], "expansion_order": [0, 16],
                                     "derrick_order": [-1, 31, 32],
                                     "lanes": [[[0, 0]], [[0, 0], [1]], 7, [[0, 0], [5, 5]]]})"),
                {"ai_hints.routes: is not a recognised key",
                 "ai_hints.staging[1]: expected [x, z] with integer millimetre coordinates",
                 "ai_hints.defence_spots[0]: expected [x, z] with integer millimetre coordinates",
                 "ai_hints.build_spots[0]: expected [x, z] with non-negative integer cell coordinates",
                 "ai_hints.expansion_order[1]: expected an integer in 0..15",
                 "ai_hints.derrick_order[0]: expected an integer in 0..31",
                 "ai_hints.derrick_order[2]: expected an integer in 0..31",
                 "ai_hints.lanes[0]: expected an array of 2..32 [x, z] waypoints",
                 "ai_hints.lanes[1][1]: expected [x, z] with integer millimetre coordinates",
                 "ai_hints.lanes[2]: expected an array of 2..32 [x, z] waypoints"}},
        BadFile{"HintListsTooLong",
                With(
                    "ai_hints", "{\"staging\": [" +
                                    []
                                    {
                                        std::string s;
                                        // Again one past the limit of 32, here for two lists at
                                        // once.
                                        for (int i = 0; i < 33; ++i)
                                        {
                                            s += i == 0 ? "1" : ", 1";
                                        }
                                        // The same 33 numbers serve twice: this closes staging and
                                        // opens lanes with a single lane of 33 entries. A bare 1
                                        // is no valid point, yet no entry is reported by itself,
                                        // so a list that is too long is refused before its entries
                                        // are read. The two lists word the refusal differently.
                                        return s + "], \"lanes\": [[" + s + "]]";
                                    }() +
                                    "}"),
                {"ai_hints.staging: has 33 entries (at most 32)",
                 "ai_hints.lanes[0]: expected an array of 2..32 [x, z] waypoints"}},
        BadFile{"HintListNotArray",
                With("ai_hints", R"({"build_spots": null})"),
                {"ai_hints.build_spots: expected an array"}},
        // Seed: wider than the other integers, and only whole numbers.
        BadFile{"SeedTooLarge",
                With("default_seed", "4294967296"),
                {"default_seed: expected an integer in 0..4294967295"}},
        BadFile{"SeedNegative",
                With("default_seed", "-1"),
                {"default_seed: expected an integer in 0..4294967295"}},
        BadFile{"SeedFraction",
                With("default_seed", "1.5"),
                {"default_seed: expected an integer in 0..4294967295"}},
        BadFile{"SeedText",
                With("default_seed", "\"7\""),
                {"default_seed: expected an integer in 0..4294967295"}}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.Name); });

// The one "bad file" that is not bad: notes is never read, whatever it holds.
TEST(ScenarioLoader, NeverReadsNotes)
{
    // The sound file has an object here and this one an array with a numeric kind, so neither the
    // type nor the keys of the value may be looked at. The text as a whole still has to be valid
    // JSON.
    const ScenarioLoadResult result = ScenarioLoader::Load(
        ScenarioFile::Sound().Set("notes", R"([{"kind": 1, "deep": [[[null]]]}])").Text());
    EXPECT_TRUE(result.Success()) << result.ErrorSummary();
}

TEST(ScenarioLoader, CollectsEveryProblemOfOneFile)
{
    // Five unrelated faults: all five come back, in reading order, and nothing else.
    const std::string text = ScenarioFile::Sound()
                                 .Set("kind", "\"Map\"")
                                 .Set("grid", R"({"width": 16, "depth": 16, "cell_mm": 50})")
                                 .Set("deposits", "[[4, 4], [10]]")
                                 .Set("opponent_ai", "1")
                                 .Set("default_seed", "-3")
                                 .Text();
    const ScenarioLoadResult result = ScenarioLoader::Load(text);
    // A cell_mm of 50 is below the minimum of 100, but width and depth are still good, so the
    // terrain is measured against 16 x 16 and adds no line. Only deposits[1] is named, since the
    // entry before it is sound.
    const std::vector<std::string> expected{
        "kind: expected \"Scenario\", found \"Map\"",
        "grid.cell_mm: expected an integer in 100..5000",
        "deposits[1]: expected [x, z] with non-negative integer cell coordinates",
        "opponent_ai: expected true or false",
        "default_seed: expected an integer in 0..4294967295",
    };
    EXPECT_EQ(expected, result.Errors());
    // The summary is the same list joined with "; ", with nothing before the first line or after
    // the last.
    EXPECT_EQ(expected[0] + "; " + expected[1] + "; " + expected[2] + "; " + expected[3] + "; " + expected[4],
              result.ErrorSummary());
}

// --- Hand-off to the validator -----------------------------------------------------------------

TEST(ScenarioLoader, ValidatesAFileTheReaderAccepted)
{
    const ScenarioLoadResult sound = ScenarioLoader::Load(ScenarioFile::Sound().Text());
    // The loop below copies this definition, so the test cannot go on without it.
    ASSERT_TRUE(sound.Success()) << sound.ErrorSummary();
    // Makes sure the starting point has no findings of its own; otherwise the cases below could
    // pass on a complaint that has nothing to do with their change.
    EXPECT_TRUE(ScenarioValidator::Validate(*sound.Scenario()).empty());

    // Sound to the reader, unsound as a battle: the validator's own texts (the map's content is
    // judged only on a sound structure), and only those.
    struct Case
    {
        const char* Name;
        // Produces the changed file, which goes through the whole loader.
        std::function<ScenarioFile()> File;
        std::function<void(ScenarioDef&)> Same; // the same change made to the definition
    };
    // Each case makes one change twice, in the file and in a loaded definition. What the validator
    // says about the second is the expected result for the first, so this test does not repeat the
    // validator's wording and survives a change to it.
    const std::vector<Case> cases{
        {"CoreOffTheGrid",
         []
         {
             // The reader asks only for cell coordinates that are not negative, so column 20 gets
             // past it although the last column is 15.
             return ScenarioFile::Sound().Set("player", R"({"core_cell": [20, 1], "start_alloy_milli": 160000,
                 "units": [{"type": "Skimmer", "position_mm": [2500, 5500]}]})");
         },
         [](ScenarioDef& s) {
             s.Player->CoreCell = {20, 1};
         }},
        {"BuildModeWithoutBuilders",
         [] {
             // Both values are words the reader accepts, so a complaint about this file can only
             // come from the validator.
             return ScenarioFile::Sound()
                 .Set("ruleset", R"("r2")")
                 .Set("opponent_build_mode", R"("builder")");
         },
         [](ScenarioDef& s)
         {
             s.RulesetId = "r2";
             s.OpponentBuildMode = "builder";
         }},
        {"RelayInTheWater",
         []
         {
             // With cells of 1000 mm, position 500, 15500 falls in cell (0, 15), the far-left
             // Water corner. To the reader it is just a pair of integers.
             return ScenarioFile::Sound().Set(
                 "relay", R"({"position_mm": [500, 15500], "radius_mm": 1500, "capture_ticks": 600})");
         },
         [](ScenarioDef& s)
         {
             s.Relay = {500, 15500};
             // Needed because the file above leaves active_from_ticks out, which reads as 0.
             // Without this line the definition would keep the sound file's 200 and no longer
             // match the file.
             s.RelayActiveFromTicks = 0;
         }},
        {"AsymmetricMap",
         []
         {
             // Terrain replaces all the rows, so the marks of the sound map have to be repeated
             // before the odd one is added.
             std::vector<std::string> rows = Rows(16, 16);
             rows[0][0] = '~';
             rows[15][15] = '~';
             rows[3][7] = '^';
             rows[12][8] = '^';
             // The mirror of (3, 10) is (12, 5). In the definition the cells run from the near row
             // as z * width + x, so the same cell is index 10 * 16 + 3 = 163 there, while in the
             // text it sits in row 15 - 10 = 5.
             rows[5][3] = '~'; // z = 10, x = 3, with Ground at its mirror
             return Terrain(16, 16, rows);
         },
         [](ScenarioDef& s) { s.Terrain[static_cast<std::size_t>(10 * 16 + 3)] = TerrainKind::Water; }},
    };
    for (const Case& c : cases)
    {
        const ScenarioLoadResult result = ScenarioLoader::Load(c.File().Text());
        // A copy, so that every case starts from the sound definition. It keeps the sound file's
        // Sha256, which is why the findings are compared and not the definitions themselves.
        ScenarioDef expected = *sound.Scenario();
        c.Same(expected);
        const std::vector<std::string> findings = ScenarioValidator::Validate(expected);
        // A change the validator does not mind would prove nothing about the hand-off. Being an
        // ASSERT inside the loop, it ends the whole test and leaves the later cases unrun.
        ASSERT_FALSE(findings.empty()) << c.Name;
        // Equal lists mean the loader passes the findings on unchanged, in order, and adds none of
        // its own.
        EXPECT_EQ(findings, result.Errors()) << c.Name;
        EXPECT_FALSE(result.Success()) << c.Name;
    }
}

TEST(ScenarioLoader, DoesNotValidateAFileWithReaderProblems)
{
    // The Core is off the grid too, but the reader's problem hides the validator's findings.
    const std::string text = ScenarioFile::Sound()
                                 .Set("player", R"({"core_cell": [20, 1], "start_alloy_milli": 160000,
                                                    "units": [{"type": "Skimmer", "position_mm": [2500, 5500]}]})")
                                 .Set("version", "\"\"")
                                 .Text();
    // An empty version is a reader problem, and it is the only line expected. The same Core on a
    // file without reader problems is reported in CoreOffTheGrid above, so an author sees such
    // findings only after the reader's problems are gone.
    EXPECT_EQ(std::vector<std::string>{"version: must be 1..32 characters"},
              ScenarioLoader::Load(text).Errors());
}

TEST(ScenarioLoader, LoadOrThrowRaisesWithEveryProblem)
{
    const std::shared_ptr<const ScenarioDef> loaded =
        ScenarioLoader::LoadOrThrow(ScenarioFile::Sound().Text());
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ("test-field-2", loaded->Id);

    // Two faults from different steps of the reading. The id stands earlier in the file, yet the
    // missing opponent is expected first, because the keys are checked before the values.
    const std::string text = ScenarioFile::Sound().Set("id", "\"A\"").Remove("opponent").Text();
    try
    {
        ScenarioLoader::LoadOrThrow(text);
        // FAIL records the failure and returns from the test, so the handler below does not catch
        // it. It is reached only if no exception was thrown.
        FAIL() << "expected a rejection";
    }
    catch (const ScenarioLoadException& error)
    {
        const std::vector<std::string> expected{
            "opponent: is required",
            "id: must be lower-case letters, digits or '-' and start with a letter or digit"};
        EXPECT_EQ(expected, error.Errors());
        // what() returns a character pointer, so the text has to be compared with STREQ; EXPECT_EQ
        // would compare addresses. The message is a fixed prefix followed by the problems joined
        // as in ErrorSummary.
        EXPECT_STREQ(
            "Scenario rejected: opponent: is required; id: must be lower-case letters, digits or '-' and "
            "start with a letter or digit",
            error.what());
    }
    // A default string_view has length 0 and a null data pointer, unlike the empty string of the
    // Empty case. It has to be refused like any other empty input.
    EXPECT_THROW(ScenarioLoader::LoadOrThrow(std::string_view()), ScenarioLoadException);
}

TEST(ScenarioLoadResult, KeepsTheScenarioOnlyWithoutProblems)
{
    // A default definition describes no playable battle, but the result type does not judge it.
    // Only the list of problems decides the outcome.
    const auto scenario = std::make_shared<const ScenarioDef>();
    const ScenarioLoadResult clean(scenario, {});
    EXPECT_TRUE(clean.Success());
    EXPECT_EQ(scenario, clean.Scenario());
    // A scenario handed in together with problems is dropped, so a caller can never get hold of a
    // definition that was refused.
    const ScenarioLoadResult refused(scenario, {"a: b", "c: d"});
    EXPECT_FALSE(refused.Success());
    EXPECT_EQ(nullptr, refused.Scenario());
    EXPECT_EQ("a: b; c: d", refused.ErrorSummary());
}

// --- Helpers -----------------------------------------------------------------------------------

TEST(ScenarioLoader, TellsValidIds)
{
    // The empty id passes, so this check is about characters and not about a minimum length; the
    // length rule has a message of its own, as IdTooLong shows. A dash is barred only from the
    // first place, so "a-" is fine.
    for (const char* id : {"", "a", "9", "last-harbor", "a-", "x1-2-3"})
    {
        EXPECT_TRUE(ScenarioLoader::IsValidId(id)) << id;
    }
    // The last entry is a lower-case letter outside ASCII, so "lower-case letters" means a to z
    // only.
    for (const char* id : {"-a", "A", "a_b", "a.b", "a b", "\xC3\xA9"})
    {
        EXPECT_FALSE(ScenarioLoader::IsValidId(id)) << id;
    }
}

TEST(ScenarioLoader, ParsesNamesExactly)
{
    // Starts on a value that neither call should leave behind, so each write to it can be seen.
    TerrainKind terrain = TerrainKind::Hill;
    EXPECT_TRUE(ScenarioLoader::TryParseTerrain("Bridge", terrain));
    EXPECT_EQ(TerrainKind::Bridge, terrain);
    EXPECT_FALSE(ScenarioLoader::TryParseTerrain("bridge", terrain));
    EXPECT_EQ(TerrainKind::Ground, terrain); // the enumeration's 0 on failure

    EntityType type = EntityType::Core;
    EXPECT_TRUE(ScenarioLoader::TryParseUnitType("Harpooners", type));
    EXPECT_EQ(EntityType::Harpooners, type);
    // Core is a real entity type but not one that can be listed as a unit, so the name is refused.
    EXPECT_FALSE(ScenarioLoader::TryParseUnitType("Core", type));
    // A failed parse overwrites the old value with Skimmer, which is itself a valid unit. Callers
    // therefore have to go by the returned bool and not by the value.
    EXPECT_EQ(EntityType::Skimmer, type);
    EXPECT_TRUE(ScenarioLoader::TryParseStructureType("Muster", type));
    EXPECT_EQ(EntityType::Muster, type);
    EXPECT_FALSE(ScenarioLoader::TryParseStructureType("Core", type));
    // Units and structures are separate name sets: Lancer is accepted as a unit but not here.
    EXPECT_FALSE(ScenarioLoader::TryParseStructureType("Lancer", type));

    // Already holds the value the parser would write, so only the returned bools tell success from
    // failure here.
    ObjectiveKind kind = ObjectiveKind::Derrick;
    EXPECT_TRUE(ScenarioLoader::TryParseObjectiveKind("Derrick", kind));
    // A trailing blank is enough to fail: names are matched as they stand and not trimmed.
    EXPECT_FALSE(ScenarioLoader::TryParseObjectiveKind("Derrick ", kind));
}

} // namespace Duskvane
