/*
 * Checks the reader that fills plain structs from JSON text. A record type lists its keys and
 * members in a JsonFields function, and the reader walks that list, converting each value to the
 * member's type. Parse returns a new record or throws, TryParse fills an existing one and reports
 * failure through a string, and Fill starts from a value that is already parsed. The tests pin
 * down the defaults, the treatment of null, the exact error texts with their paths, and the
 * handling of malformed or very deeply nested input.
 */
#include "Platform/Services/JsonRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

// The default id "none" lets a test tell an untouched element from one that was filled.
struct RectRow
{
    std::string id = "none";
    std::vector<float> uv;
};

// Declared after the reader's header, this can be found from a template there only through
// argument-dependent lookup, so it has to stay in the same namespace as its record.
template <class Fields>
void JsonFields(Fields& fields, RectRow& record)
{
    fields("id", record.id);
    fields("uv", record.uv);
}

// Defaults such as 7, 3 and {9, 9} differ from what a zeroed struct would hold, so a test can tell
// a kept default from a member that was reset.
struct Manifest
{
    std::string format = "unset";
    int32_t version = 7;
    uint8_t level = 3;
    int64_t bigCount = 0;
    float scale = 1.5f;
    double seaLevel = 0.25;
    bool loop = true;
    std::vector<int32_t> triangles{9, 9};
    std::optional<int32_t> lod;
    std::optional<RectRow> solid;
    RectRow primary;
    std::vector<RectRow> rects;
    std::vector<std::vector<float>> rows;
};

template <class Fields>
void JsonFields(Fields& fields, Manifest& record)
{
    fields("format", record.format);
    fields("version", record.version);
    fields("level", record.level);
    fields("bigCount", record.bigCount);
    fields("scale", record.scale);
    // The string decides the key, not the member's name: here sea_level in the JSON fills
    // seaLevel.
    fields("sea_level", record.seaLevel);
    fields("loop", record.loop);
    fields("triangles", record.triangles);
    fields("lod", record.lod);
    fields("solid", record.solid);
    fields("primary", record.primary);
    fields("rects", record.rects);
    fields("rows", record.rows);
}

TEST(JsonRecords, FillsEveryFieldTypeByName)
{
    const auto manifest = JsonRecords::Parse<Manifest>(R"({
        "format": "duskvane-fx/1", "version": -2, "level": 255, "bigCount": 9007199254740993,
        "scale": 0.5, "sea_level": 1e-3, "loop": false, "triangles": [0, 1, 2],
        "lod": 1, "solid": {"id": "solid", "uv": [0, 0, 1, 1]},
        "primary": {"id": "p"},
        "rects": [{"id": "a", "uv": [0.25, 0.5]}, {}],
        "rows": [[1, 2], [], [3.5]]
    })");
    EXPECT_EQ(manifest.format, "duskvane-fx/1");
    EXPECT_EQ(manifest.version, -2);
    // 255 is the largest value a uint8_t holds; the mismatch cases below show 256 being refused.
    EXPECT_EQ(manifest.level, 255);
    // This is 2^53 + 1, which a double cannot hold, so the comparison fails if integers pass
    // through floating point on the way.
    EXPECT_EQ(manifest.bigCount, 9007199254740993LL);
    // 0.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(manifest.scale, 0.5f);
    EXPECT_EQ(manifest.seaLevel, 1e-3);
    EXPECT_FALSE(manifest.loop);
    EXPECT_EQ(manifest.triangles, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(manifest.lod, 1);
    // The next check dereferences the optional, so the test must stop here if it is empty.
    ASSERT_TRUE(manifest.solid.has_value());
    EXPECT_EQ(manifest.solid->uv, (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(manifest.primary.id, "p");
    // The JSON gives primary an id but no uv, so the vector keeps its empty default.
    EXPECT_TRUE(manifest.primary.uv.empty());
    ASSERT_EQ(manifest.rects.size(), 2u);
    EXPECT_EQ(manifest.rects[0].id, "a");
    EXPECT_EQ(manifest.rects[0].uv, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(manifest.rects[1].id, "none"); // an empty object keeps the element's defaults
    EXPECT_EQ(manifest.rows, (std::vector<std::vector<float>>{{1, 2}, {}, {3.5f}}));
}

TEST(JsonRecords, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored)
{
    // "Scale" holds a string on purpose: if it were matched to the float member scale, Parse would
    // throw instead of returning. The nested null under the unknown key must do no harm either.
    const auto manifest =
        JsonRecords::Parse<Manifest>(R"({"version": 4, "extra": {"deep": [1, {"x": null}]}, "Scale": "x"})");
    EXPECT_EQ(manifest.version, 4);
    EXPECT_EQ(manifest.format, "unset");
    EXPECT_EQ(manifest.scale, 1.5f); // keys match exactly, case included
    EXPECT_EQ(manifest.triangles, (std::vector<int32_t>{9, 9}));
    EXPECT_FALSE(manifest.lod.has_value());
    EXPECT_TRUE(manifest.loop);
}

TEST(JsonRecords, NullCountsAsAbsentOnlyForTypesThatMayBeEmpty)
{
    Manifest manifest;
    // TryParse works on an existing record, so lod and solid are given values first. Otherwise an
    // optional that null had emptied would look the same as one that was left alone.
    manifest.lod = 5;
    manifest.solid = RectRow{};
    std::string error;
    ASSERT_TRUE(JsonRecords::TryParse(R"({"format": null, "triangles": null, "primary": null, "lod": null,
                                          "solid": null})",
                                      manifest, error))
        << error;
    // For a string, a vector or a nested record null leaves the member as it was, while an
    // optional is emptied.
    EXPECT_EQ(manifest.format, "unset");
    EXPECT_EQ(manifest.triangles, (std::vector<int32_t>{9, 9}));
    EXPECT_FALSE(manifest.lod.has_value());
    EXPECT_FALSE(manifest.solid.has_value());
}

TEST(JsonRecords, TypeMismatchesAreErrorsNamingTheField)
{
    // The message is compared whole, so a change of wording in the reader has to be repeated here.
    struct Case
    {
        const char* json;
        const char* message;
    };
    // A message starts with the path to the bad value: a dot enters a record, [n] counts array
    // elements from 0, and (root) stands for the document itself. In the second rect, {"uv": [0,
    // true]}, the fault is therefore at rects[1].uv[1]. The range cases sit just past the limits,
    // such as 2147483648 for an int32_t, and 1e39 exceeds the largest float, about 3.4e38. A null
    // integer is an error, unlike a null string.
    const Case cases[] = {
        {R"({"version": "1"})", "version: expected an integer, found a string"},
        {R"({"version": 1.5})", "version: expected an integer, found a number"},
        {R"({"version": 2147483648})", "version: 2147483648 is out of range"},
        {R"({"version": -2147483649})", "version: -2147483649 is out of range"},
        {R"({"level": 256})", "level: 256 is out of range"},
        {R"({"level": -1})", "level: -1 is out of range"},
        {R"({"version": null})", "version: expected an integer, found null"},
        {R"({"scale": "0.5"})", "scale: expected a number, found a string"},
        {R"({"scale": 1e39})", "scale: 1e+39 is out of range"},
        {R"({"loop": 1})", "loop: expected a boolean, found a number"},
        {R"({"format": 5})", "format: expected a string, found a number"},
        {R"({"triangles": {"0": 1}})", "triangles: expected an array, found an object"},
        {R"({"triangles": [0, 1, "2"]})", "triangles[2]: expected an integer, found a string"},
        {R"({"primary": []})", "primary: expected an object, found an array"},
        {R"({"rects": [{"id": "a"}, {"uv": [0, true]}]})",
         "rects[1].uv[1]: expected a number, found a boolean"},
        {R"({"rows": [[1], [2, [3]]]})", "rows[1][1]: expected a number, found an array"},
        {R"({"lod": "x"})", "lod: expected an integer, found a string"},
        {R"([1, 2])", "(root): expected an object, found an array"},
        {R"("text")", "(root): expected an object, found a string"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        Manifest manifest;
        std::string error;
        EXPECT_FALSE(JsonRecords::TryParse(c.json, manifest, error));
        EXPECT_EQ(error, c.message);
        // Parse has to refuse exactly what TryParse refuses.
        EXPECT_THROW(JsonRecords::Parse<Manifest>(c.json), JsonRecordError);
    }
}

TEST(JsonRecords, MalformedTextIsAnErrorThatKeepsTheParsersMessage)
{
    // Besides cut-off text these include things a lenient parser might accept: a trailing comma, a
    // second document after the first, and a comment.
    const char* malformed[] = {"",
                               "{",
                               "{\"a\": 1,}",
                               "{\"a\": 1} {\"b\": 2}",
                               "{\"a\": \"\xC3\x28\"}",
                               "{\"a\": 1 // comment\n}",
                               "\xEF\xBB"};
    for (const char* text : malformed)
    {
        // PrintToString escapes bytes that cannot be printed, which keeps the trace readable.
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        Manifest manifest;
        std::string error;
        EXPECT_FALSE(JsonRecords::TryParse(text, manifest, error));
        EXPECT_TRUE(error.starts_with("invalid JSON: ")) << error;
        // nlohmann's own messages begin with a bracketed exception name, which must not reach the
        // caller.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
    try
    {
        JsonRecords::Parse<Manifest>("{\"version\": }");
        FAIL() << "no error raised";
    }
    catch (const JsonRecordError& failure)
    {
        // Counting from 1, the closing brace that stands where a value should be is the 13th
        // character of the text.
        EXPECT_NE(std::string(failure.what()).find("line 1, column 13"), std::string::npos) << failure.what();
    }
}

TEST(JsonRecords, DeeplyNestedUnknownValuesDoNotExhaustTheStack)
{
    // A parser that used one call frame per level would need 200000 of them here. The version key
    // comes after the nested value, so reading 3 proves that the parser got through it.
    const std::string deep =
        "{\"extra\": " + std::string(200000, '[') + std::string(200000, ']') + ", \"version\": 3}";
    EXPECT_EQ(JsonRecords::Parse<Manifest>(deep).version, 3);
}

TEST(JsonRecords, FillTakesAnAlreadyParsedValue)
{
    const nlohmann::json value = JsonRecords::ParseValue(R"({"rects": [{"id": "z"}]})");
    RectRow row;
    // The value is const, and nlohmann's operator[] on a const object requires the key to exist,
    // as "rects" does here.
    JsonRecords::Fill(value["rects"][0], row);
    EXPECT_EQ(row.id, "z");
    // The array itself is not an object, so Fill reports the same kind of error as Parse.
    EXPECT_THROW(JsonRecords::Fill(value["rects"], row), JsonRecordError);
}

} // namespace
} // namespace Duskvane::Platform
