/*
 * Pins the JSON reader's behaviour from outside: which texts it refuses, with the exact message
 * and position, and what tree it builds from those it accepts. Most checks push raw bytes through
 * one parse helper, and a second helper turns the parse exception into a string, so a refusal and
 * an acceptance can be compared the same way. The later tests walk the resulting values and
 * objects, covering member order, number rounding, escapes, depth and shared copies. The last part
 * runs the JSONTestSuite files from disk, choosing the expected result by the first letter of the
 * file name and, for files the suite leaves open, from a fixed table.
 */
#include "Simulation/Content/JsonReader.h"

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Duskvane;

namespace
{

// Views the characters as bytes without copying them. The length comes from the view, so zero
// bytes inside the text reach the parser too. A refusal leaves here as JsonParseException.
JsonValue ParseBytes(std::string_view bytes)
{
    return JsonReader::Parse(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The full message of the refusal, or "accepted" when the text parses.
std::string Outcome(std::string_view bytes)
{
    // Only the parser's own exception becomes text. Anything else passes through, which fails an
    // ordinary test and lets the corpus loop name the file that raised it.
    try
    {
        ParseBytes(bytes);
        return "accepted";
    }
    catch (const JsonParseException& error)
    {
        return error.what();
    }
}

// Builds arrays nested to the given depth with the innermost one empty: depth 2 gives "[[]]", and
// the n-th opening bracket sits at column n. The depth must not be negative, since the cast would
// turn it into a huge count.
std::string Nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

} // namespace

// --- Refusals: problem text, line and column ---------------------------------------------------

struct RefusalCase
{
    // Becomes the last part of the generated test name, so it has to be unique in the list and
    // hold only characters that GoogleTest allows there.
    const char* Name;
    // Owned as a std::string so that a case can contain a zero byte. Such a case must pass its
    // length explicitly, because a plain literal is cut at the first zero.
    std::string Input; // UTF-8 bytes
    // The whole text of what(), position included. A change in wording or in column counting
    // therefore breaks the case.
    std::string Message;
};

class JsonReaderRefusal : public testing::TestWithParam<RefusalCase>
{
};

// An input that parses by mistake yields "accepted", which matches none of the listed messages, so
// one comparison covers both a wrong message and a missing refusal.
TEST_P(JsonReaderRefusal, ReportsTheProblemWhereItWasSeen)
{
    EXPECT_EQ(GetParam().Message, Outcome(GetParam().Input));
}

// Positions differ by problem. An out-of-range number is reported at its first character, so "[0,
// -1.5e400]" gives column 5, while a malformed one is reported where the digit was missing, so
// "1e+" gives column 4. Escape faults point at the character after the backslash.
// QuoteAmongHexDigits needs its trailing space: four characters then follow the u, so the fault is
// a bad digit and not a truncated escape. TooDeepObject opens 1 + 63 arrays, which makes its brace
// the 65th open container, at column 65.
INSTANTIATE_TEST_SUITE_P(
    Grammar, JsonReaderRefusal,
    testing::Values(
        // Documents.
        RefusalCase{"Empty", "", "Empty JSON document at line 1, column 1"},
        RefusalCase{"OnlyWhitespace", "  \n  ", "Empty JSON document at line 2, column 3"},
        RefusalCase{"OnlyByteOrderMark", "\xEF\xBB\xBF", "Empty JSON document at line 1, column 1"},
        RefusalCase{"TwoValues", "1 2", "Unexpected trailing content at line 1, column 3"},
        RefusalCase{"LiteralRunsOn", "truex", "Unexpected trailing content at line 1, column 5"},
        RefusalCase{"NoValueAfterComma", "[1,",
                    "Unexpected end of input, expected a value at line 1, column 4"},
        // Characters that cannot start a value.
        RefusalCase{"LeadingPlus", "+1", "Unexpected character '+' at line 1, column 1"},
        RefusalCase{"LeadingPoint", ".5", "Unexpected character '.' at line 1, column 1"},
        RefusalCase{"NaN", "NaN", "Unexpected character 'N' at line 1, column 1"},
        RefusalCase{"SingleQuotes", "['a']", "Unexpected character ''' at line 1, column 2"},
        RefusalCase{"Comment", "[1 // c\n]", "Expected ',' or ']' in array at line 1, column 4"},
        RefusalCase{"ControlCharacterShown", "\x01", "Unexpected character '\\u0001' at line 1, column 1"},
        RefusalCase{"NulCharacter", std::string("[\0]", 3),
                    "Unexpected character '\\u0000' at line 1, column 2"},
        RefusalCase{"Literal", "tru", "Invalid literal at line 1, column 1"},
        RefusalCase{"LiteralCase", "[True]", "Unexpected character 'T' at line 1, column 2"},
        RefusalCase{"LiteralMisspelt", "[nul]", "Invalid literal at line 1, column 2"},
        // Objects.
        RefusalCase{"TrailingCommaInObject", "{\"a\":1,}",
                    "Expected a string object key at line 1, column 8"},
        RefusalCase{"UnquotedKey", "{a:1}", "Expected a string object key at line 1, column 2"},
        RefusalCase{"DuplicateKey", "{\"a\":1,\"a\":2}", "Duplicate object key \"a\" at line 1, column 8"},
        RefusalCase{"MissingColon", "{\"a\" 1}", "Expected ':' after object key at line 1, column 6"},
        RefusalCase{"MissingComma", "{\"a\":1 \"b\":2}", "Expected ',' or '}' in object at line 1, column 8"},
        RefusalCase{"UnclosedObject", "{\"a\":1", "Expected ',' or '}' in object at line 1, column 7"},
        // Arrays.
        RefusalCase{"TrailingCommaInArray", "[1,]", "Unexpected character ']' at line 1, column 4"},
        RefusalCase{"MissingArrayComma", "[1 2]", "Expected ',' or ']' in array at line 1, column 4"},
        RefusalCase{"UnclosedArray", "[1", "Expected ',' or ']' in array at line 1, column 3"},
        RefusalCase{"TooDeep", Nested(65), "Nesting deeper than 64 at line 1, column 65"},
        RefusalCase{"TooDeepObject", "[" + Nested(63).substr(0, 63) + "{}" + Nested(63).substr(63) + "]",
                    "Nesting deeper than 64 at line 1, column 65"},
        // Strings.
        RefusalCase{"UnterminatedString", "\"abc", "Unterminated string at line 1, column 5"},
        RefusalCase{"RawTab", "\"a\tb\"", "Unescaped control character in string at line 1, column 3"},
        RefusalCase{"RawLineFeed", "[\"a\nb\"]", "Unescaped control character in string at line 1, column 4"},
        RefusalCase{"UnterminatedEscape", "\"\\", "Unterminated escape sequence at line 1, column 3"},
        RefusalCase{"UnknownEscape", "\"\\q\"", "Invalid escape '\\q' at line 1, column 3"},
        RefusalCase{"EscapedLineFeed", "\"\\\n\"", "Invalid escape '\\\\u000a' at line 1, column 3"},
        RefusalCase{"TruncatedUnicodeEscape", "\"\\u12", "Truncated \\u escape at line 1, column 3"},
        RefusalCase{"BadHexDigit", "\"\\u12x4\"", "Invalid hex digit in \\u escape at line 1, column 3"},
        RefusalCase{"QuoteAmongHexDigits", "\"\\u12\" ",
                    "Invalid hex digit in \\u escape at line 1, column 3"},
        // Numbers.
        RefusalCase{"LeadingZero", "01", "Leading zeros are not allowed at line 1, column 2"},
        RefusalCase{"NegativeLeadingZero", "-01", "Leading zeros are not allowed at line 1, column 3"},
        RefusalCase{"MinusAlone", "-", "Truncated number at line 1, column 2"},
        RefusalCase{"MinusLetter", "-a", "Invalid number at line 1, column 2"},
        RefusalCase{"PointAlone", "1.", "Expected digits after decimal point at line 1, column 3"},
        RefusalCase{"PointThenExponent", "1.e5", "Expected digits after decimal point at line 1, column 3"},
        RefusalCase{"ExponentAlone", "1e", "Expected digits in exponent at line 1, column 3"},
        RefusalCase{"ExponentSignAlone", "1e+", "Expected digits in exponent at line 1, column 4"},
        RefusalCase{"Overflow", "1e400", "Number out of range at line 1, column 1"},
        RefusalCase{"OverflowInArray", "[0, -1.5e400]", "Number out of range at line 1, column 5"},
        RefusalCase{"HexNumber", "0x10", "Unexpected trailing content at line 1, column 2"},
        // Encoding.
        RefusalCase{"TruncatedByteOrderMark", "\xEF\xBB", "Invalid UTF-8 byte sequence at line 1, column 1"},
        // A character outside the BMP is two code units, as the parser counts columns.
        RefusalCase{"BadByteAfterAnAstralCharacter", "\"\xF0\x9F\x9A\x80\xFF\"",
                    "Invalid UTF-8 byte sequence at line 1, column 4"},
        RefusalCase{"BadByteLate", "[1,\n2, \"\xC3\"]", "Invalid UTF-8 byte sequence at line 2, column 5"},
        RefusalCase{"OverlongSlash", "\"\xC0\xAF\"", "Invalid UTF-8 byte sequence at line 1, column 2"},
        RefusalCase{"EncodedSurrogate", "\"\xED\xA0\x80\"",
                    "Invalid UTF-8 byte sequence at line 1, column 2"},
        RefusalCase{"SecondByteOrderMark", "\xEF\xBB\xBF\xEF\xBB\xBF{}",
                    "Unexpected character '\xEF\xBB\xBF' at line 1, column 1"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

// Each input places a stray character after the text whose width is in question, so the reported
// column reveals how that text was counted.
TEST(JsonReader, CountsLinesByLineFeedAndColumnsByCodeUnit)
{
    // A carriage return is one column; only a line feed starts a new line.
    EXPECT_EQ("Unexpected character 'x' at line 1, column 3", Outcome("\r\rx"));
    EXPECT_EQ("Unexpected character 'x' at line 3, column 2", Outcome("[\r\n1,\n\rx]"));
    // A character outside the basic plane is two code units; a two-byte character is one.
    EXPECT_EQ("Unexpected trailing content at line 1, column 6", Outcome("\"\xF0\x9F\x98\x80\" x"));
    // The opening quote, the letter, the closing quote and the space take columns 1 to 4, so x is
    // at 5. The four-byte character above takes one column more and moves x to 6.
    EXPECT_EQ("Unexpected trailing content at line 1, column 5", Outcome("\"\xC3\xA9\" x"));
    // Counting starts after a skipped byte-order mark.
    EXPECT_EQ("Unexpected trailing content at line 1, column 4", Outcome("\xEF\xBB\xBF{} x"));
}

// Callers can read the problem, line and column separately, without taking the message apart. Line
// and column both count from 1.
TEST(JsonReader, ExceptionCarriesProblemLineAndColumnApart)
{
    try
    {
        ParseBytes("{\n  \"a\": 1,\n  \"a\": 2\n}");
        // Reached only if the duplicate was accepted. FAIL records the failure and returns from
        // the test; without it a missing exception would pass unnoticed.
        FAIL() << "expected a refusal";
    }
    catch (const JsonParseException& error)
    {
        EXPECT_EQ("Duplicate object key \"a\"", error.Problem());
        EXPECT_EQ(3, error.Line());
        EXPECT_EQ(3, error.Column());
        EXPECT_STREQ("Duplicate object key \"a\" at line 3, column 3", error.what());
    }
    // Built by hand, with no parser involved, to show that the exception itself joins the three
    // parts into the message.
    const JsonParseException built("Truncated number", 7, 9);
    EXPECT_STREQ("Truncated number at line 7, column 9", built.what());
}

// Runs the same long text twice, first with a repeated last key and then with that key renamed, so
// the refusal is shown to come from the repetition and not from the size.
TEST(JsonReader, FindsADuplicateAmongManyKeys)
{
    // Past a handful of members the object looks keys up by hash; the duplicate must still be
    // found and reported at its opening quote.
    std::string text = "{";
    for (int i = 0; i < 40; ++i)
    {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    // The zero-based offset where the next key's opening quote will go. The text is one line of
    // ASCII, so the column is this offset plus one. Here the brace takes 1 character, k0 to k9
    // take 7 each and k10 to k39 take 9 each: 1 + 70 + 270 = 341, hence column 342.
    const std::size_t duplicateAt = text.size();
    text += "\"k3\":0}";
    EXPECT_EQ("Duplicate object key \"k3\" at line 1, column " + std::to_string(duplicateAt + 1),
              Outcome(text));

    // Swaps the four characters of the quoted k3 for a quoted k40. The offset is still valid
    // because nothing before it has changed.
    text.replace(duplicateAt, 4, "\"k40\"");
    const JsonValue value = ParseBytes(text);
    // A reference into the tree, so the value above has to stay alive for as long as the object is
    // used.
    const JsonObject& object = value.AsObject();
    ASSERT_EQ(41u, object.Size());
    // Asserted, not merely expected, because the next line dereferences the result. Find returns
    // null for a key that is absent, as k41 shows below.
    ASSERT_NE(nullptr, object.Find("k17"));
    EXPECT_EQ(17.0, object.Find("k17")->AsNumber());
    EXPECT_EQ(nullptr, object.Find("k41"));
    // The member list keeps the order of the text even when there are many keys, so the renamed
    // key comes last.
    EXPECT_EQ(u"k40", object.Members().back().Key);
}

// The byte form skips a leading mark, but text that is already decoded gets no such treatment:
// there U+FEFF is an ordinary character that cannot start a value. Leading and trailing spaces are
// still accepted.
TEST(JsonReader, TextFormDoesNotSkipAByteOrderMark)
{
    EXPECT_TRUE(JsonReader::Parse(std::u16string_view(u" {} ")).IsObject());
    try
    {
        JsonReader::Parse(std::u16string_view(u"\uFEFF{}"));
        FAIL() << "expected a refusal";
    }
    catch (const JsonParseException& error)
    {
        // The message is UTF-8, so the single code unit U+FEFF appears in it as three bytes.
        EXPECT_STREQ("Unexpected character '\xEF\xBB\xBF' at line 1, column 1", error.what());
    }
}

// --- The tree ----------------------------------------------------------------------------------

TEST(JsonReader, BuildsTheTreeInDocumentOrder)
{
    // The list under z holds a value of each kind. The keys stand in the reverse of their code
    // unit order, so an object that sorted its members would fail the index checks below.
    const JsonValue root =
        ParseBytes(R"({"z": [1, -2.5, true, false, null, "s", {}, []], "a": {"k": null}, "A": 0})");
    ASSERT_TRUE(root.IsObject());
    const JsonObject& top = root.AsObject();
    ASSERT_EQ(3u, top.Size());
    EXPECT_EQ(u"z", top.Members()[0].Key);
    EXPECT_EQ(u"a", top.Members()[1].Key);
    EXPECT_EQ(u"A", top.Members()[2].Key); // keys differ by case

    // Borrowed from the tree that root holds, as is the inner object further down. Neither may be
    // used after root is gone.
    const std::vector<JsonValue>& list = top.Find(u"z")->AsArray();
    ASSERT_EQ(8u, list.size());
    EXPECT_EQ(1.0, list[0].AsNumber());
    EXPECT_EQ(-2.5, list[1].AsNumber());
    EXPECT_TRUE(list[2].AsBoolean());
    EXPECT_FALSE(list[3].AsBoolean());
    EXPECT_TRUE(list[4].IsNull());
    EXPECT_EQ(u"s", list[5].AsString());
    EXPECT_TRUE(list[6].AsObject().Empty());
    EXPECT_TRUE(list[7].AsArray().empty());

    // A member whose value is null is present, and tells itself apart from an absent one.
    const JsonObject& inner = top.Find("a")->AsObject();
    // Find returning a pointer is what separates the two cases: non-null and pointing at a null
    // value for k, a null pointer for K.
    ASSERT_NE(nullptr, inner.Find("k"));
    EXPECT_TRUE(inner.Find("k")->IsNull());
    EXPECT_EQ(nullptr, inner.Find("K"));
    EXPECT_EQ(nullptr, inner.Find("\xFF")); // malformed UTF-8 key finds nothing
}

// The root need not be an object or array, and whitespace around it is ignored. Each result is
// read within the statement that parses it, while the temporary tree still exists.
TEST(JsonReader, AnyValueMayBeTheRoot)
{
    EXPECT_TRUE(ParseBytes("null").IsNull());
    EXPECT_TRUE(ParseBytes(" true ").AsBoolean());
    EXPECT_EQ(u"x", ParseBytes("\"x\"").AsString());
    EXPECT_EQ(42.0, ParseBytes("\n42\r\n").AsNumber());
    EXPECT_TRUE(ParseBytes("\xEF\xBB\xBF{}").AsObject().Empty());
}

// The comparisons are exact on purpose. A reader that rounded to a neighbouring double would pass
// a tolerance check but fails here.
TEST(JsonReader, ReadsNumbersAsNearestFiniteDoubles)
{
    EXPECT_EQ(2.0, ParseBytes("2.0").AsNumber());
    EXPECT_EQ(2.0, ParseBytes("2e0").AsNumber());
    EXPECT_EQ(0.1, ParseBytes("0.1").AsNumber());
    EXPECT_EQ(1e22, ParseBytes("1E+22").AsNumber());
    EXPECT_EQ(4294967295.0, ParseBytes("4294967295").AsNumber());
    EXPECT_EQ(1.7976931348623157e308, ParseBytes("1.7976931348623157e308").AsNumber());
    // Both spellings round to the same double, so the shorter text must give exactly the longer
    // literal.
    EXPECT_EQ(4.9406564584124654e-324, ParseBytes("5e-324").AsNumber()); // smallest subnormal

    // Too small for a double: zero, with the sign kept.
    const double underflow = ParseBytes("1e-400").AsNumber();
    // Positive and negative zero compare equal, so this line cannot tell the sign. The signbit
    // checks that follow do that.
    EXPECT_EQ(0.0, underflow);
    EXPECT_FALSE(std::signbit(underflow));
    EXPECT_TRUE(std::signbit(ParseBytes("-1e-400").AsNumber()));
    EXPECT_TRUE(std::signbit(ParseBytes("-0").AsNumber()));

    // Past the largest double is refused, however it is written.
    EXPECT_EQ("Number out of range at line 1, column 1", Outcome("1.7976931348623159e308"));
    // A one followed by 400 zeros is an integer by its grammar but still exceeds the double range.
    // The reported column is that of the minus sign.
    EXPECT_EQ("Number out of range at line 1, column 1", Outcome("-1" + std::string(400, '0')));
}

// The raw literals keep their backslashes, so the parser resolves the escapes and not the
// compiler. In the plain literals the compiler produces the bytes.
TEST(JsonReader, ResolvesEscapesToCodeUnits)
{
    EXPECT_EQ(u"\"/\\\b\f\n\r\t", ParseBytes(R"("\"\/\\\b\f\n\r\t")").AsString());
    EXPECT_EQ(u"\u00e9\u00C9", ParseBytes(R"("\u00e9\u00C9")").AsString());
    // A pair written as two escapes stays a pair; lone halves pass unchanged.
    EXPECT_EQ(u"\U0001F600", ParseBytes(R"("\uD83D\uDE00")").AsString());
    // Copies the string because the parsed tree is destroyed at the end of this statement. The
    // second element, a lone high half, is checked only by the parse not refusing it.
    const std::u16string lone = ParseBytes(R"(["\uDE00x", "\uD83D"])").AsArray()[0].AsString();
    // Two units are expected, the lone half and the x. The assertion also guards the index on the
    // next line.
    ASSERT_EQ(2u, lone.size());
    EXPECT_EQ(char16_t(0xDE00), lone[0]);
    // DEL and raw characters from 0x20 up are taken as they are.
    EXPECT_EQ(u"\x7F \U0001F600", ParseBytes("\"\x7F \xF0\x9F\x98\x80\"").AsString());
}

// The accepting side of the limit whose refusing side is the TooDeep case with 65 levels. The last
// check opens 1 + 63 + 63 = 127 containers but never more than 64 at a time, so it must pass.
TEST(JsonReader, AcceptsExactlyTheMaximumDepth)
{
    // The text is a temporary that is gone after this line, so the walk below also relies on the
    // tree not pointing into its input.
    const JsonValue value = ParseBytes(Nested(64));
    const JsonValue* level = &value;
    // Starts at 1 because the root already counts as a level. Each step into a first element adds
    // one, and the empty innermost array ends the walk.
    int depth = 1;
    while (!level->AsArray().empty())
    {
        level = &level->AsArray()[0];
        ++depth;
    }
    EXPECT_EQ(64, depth);
    // Depth is per open container, not per container seen: siblings do not add up.
    EXPECT_TRUE(ParseBytes("[" + Nested(63) + "," + Nested(63) + "]").IsArray());
}

// Reading a value as the wrong kind throws; there is no conversion and no default result.
TEST(JsonValue, RefusesToReadAnotherKind)
{
    const JsonValue number(1.5);
    EXPECT_EQ(JsonKind::Number, number.Kind());
    EXPECT_THROW(number.AsString(), InvalidOperationError);
    EXPECT_THROW(JsonValue().AsObject(), InvalidOperationError);
    EXPECT_THROW(JsonValue(u"s").AsArray(), InvalidOperationError);
    EXPECT_EQ("Object", ToString(JsonKind::Object));
    // A kind outside the enumeration is printed as its number, so the text form has an answer for
    // it too.
    EXPECT_EQ("9", ToString(static_cast<JsonKind>(9)));

    // Copies share their content, and built objects refuse a repeated key.
    JsonObject object;
    EXPECT_TRUE(object.TryAdd(u"a", JsonValue(true)));
    // A repeated key is reported by the return value, not by an exception, and the first value
    // stays. The last check of this test reads it back as true.
    EXPECT_FALSE(object.TryAdd(u"a", JsonValue(false)));
    // Moves the members into the value, so the local object must not be used from here on.
    const JsonValue wrapped(std::move(object));
    const JsonValue copy = wrapped;
    // Compares addresses, not contents: a deep copy would hold equal members at a different place
    // and fail.
    EXPECT_EQ(&wrapped.AsObject(), &copy.AsObject());
    EXPECT_TRUE(copy.AsObject().Find(u"a")->AsBoolean());
}

// --- The public JSONTestSuite corpus -----------------------------------------------------------

namespace
{

// Binary mode matters, since translated line endings would change the bytes and shift the expected
// positions. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the reader does with each file the suite leaves to the implementation ("accepted", or
// the full refusal). Numbers: whatever fits a double is accepted, underflow reads as zero, and
// overflow is refused. Strings: escapes pass any code unit, raw bytes must be strict UTF-8.
const std::map<std::string, std::string>& ImplementationDefined()
{
    // Built once, on the first call, and returned by reference. The corpus test relies on this
    // when it compares an iterator from one call with the end from another. Keys are bare file
    // names, and the number of entries must equal the number of i_ files in the folder.
    static const std::map<std::string, std::string> table{
        {"i_number_double_huge_neg_exp.json", "accepted"},
        {"i_number_huge_exp.json", "Number out of range at line 1, column 2"},
        {"i_number_neg_int_huge_exp.json", "Number out of range at line 1, column 2"},
        {"i_number_pos_double_huge_exp.json", "Number out of range at line 1, column 2"},
        {"i_number_real_neg_overflow.json", "Number out of range at line 1, column 2"},
        {"i_number_real_pos_overflow.json", "Number out of range at line 1, column 2"},
        {"i_number_real_underflow.json", "accepted"},
        {"i_number_too_big_neg_int.json", "accepted"},
        {"i_number_too_big_pos_int.json", "accepted"},
        {"i_number_very_big_negative_int.json", "accepted"},
        {"i_object_key_lone_2nd_surrogate.json", "accepted"},
        {"i_string_1st_surrogate_but_2nd_missing.json", "accepted"},
        {"i_string_1st_valid_surrogate_2nd_invalid.json", "accepted"},
        {"i_string_UTF-16LE_with_BOM.json", "Invalid UTF-8 byte sequence at line 1, column 1"},
        {"i_string_UTF-8_invalid_sequence.json", "Invalid UTF-8 byte sequence at line 1, column 5"},
        {"i_string_UTF8_surrogate_U+D800.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_incomplete_surrogate_and_escape_valid.json", "accepted"},
        {"i_string_incomplete_surrogate_pair.json", "accepted"},
        {"i_string_incomplete_surrogates_escape_valid.json", "accepted"},
        {"i_string_invalid_lonely_surrogate.json", "accepted"},
        {"i_string_invalid_surrogate.json", "accepted"},
        {"i_string_invalid_utf-8.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_inverted_surrogates_U+1D11E.json", "accepted"},
        {"i_string_iso_latin_1.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_lone_second_surrogate.json", "accepted"},
        {"i_string_lone_utf8_continuation_byte.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_not_in_unicode_range.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_overlong_sequence_2_bytes.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_overlong_sequence_6_bytes.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_overlong_sequence_6_bytes_null.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        {"i_string_truncated-utf-8.json", "Invalid UTF-8 byte sequence at line 1, column 3"},
        // The whole file is decoded before any grammar is looked at, so UTF-16 without a mark
        // fails as undecodable bytes, not at its first NUL.
        {"i_string_utf16BE_no_BOM.json", "Invalid UTF-8 byte sequence at line 1, column 6"},
        {"i_string_utf16LE_no_BOM.json", "Invalid UTF-8 byte sequence at line 1, column 5"},
        {"i_structure_500_nested_arrays.json", "Nesting deeper than 64 at line 1, column 65"},
        {"i_structure_UTF-8_BOM_empty_object.json", "accepted"},
    };
    return table;
}

// True when a refusal is worded with one of the reader's problem texts and a position.
bool IsKnownProblem(const std::string& outcome)
{
    // Prefixes of the messages. Those that end in "at " fix the wording right up to the position;
    // the three that stop at a quote or backslash are followed by text taken from the input. A new
    // or reworded problem has to be entered here, or corpus files that trigger it will fail.
    static const char* const Problems[] = {
        "Invalid UTF-8 byte sequence at ",
        "Empty JSON document at ",
        "Unexpected trailing content at ",
        "Unexpected end of input, expected a value at ",
        "Unexpected character '",
        "Invalid literal at ",
        "Expected a string object key at ",
        "Duplicate object key \"",
        "Expected ':' after object key at ",
        "Expected ',' or '}' in object at ",
        "Expected ',' or ']' in array at ",
        "Nesting deeper than 64 at ",
        "Unterminated string at ",
        "Unescaped control character in string at ",
        "Unterminated escape sequence at ",
        "Truncated \\u escape at ",
        "Invalid hex digit in \\u escape at ",
        "Invalid escape '\\",
        "Truncated number at ",
        "Leading zeros are not allowed at ",
        "Invalid number at ",
        "Expected digits after decimal point at ",
        "Expected digits in exponent at ",
        "Number out of range at ",
    };
    const bool worded = std::any_of(std::begin(Problems), std::end(Problems),
                                    [&](const char* problem) { return outcome.starts_with(problem); });
    // The position is looked for separately because after the three open-ended prefixes it comes
    // at an unknown distance. The word "accepted" matches no prefix and so returns false.
    return worded && outcome.find(" at line ") != std::string::npos &&
           outcome.find(", column ") != std::string::npos;
}

} // namespace

// The first letter of a file name gives the verdict: y must parse, n must be refused, and i must
// match the table. Failures are recorded per file and the loop goes on, so one run shows all
// mismatches.
TEST(JsonReaderCorpus, AcceptsEveryValidAndRefusesEveryInvalidDocument)
{
    const std::filesystem::path folder =
        std::filesystem::path(DUSKVANE_SHARED_DIR) / "testdata" / "JSONTestSuite" / "test_parsing";
    // Without the folder the test is reported as skipped, not failed, so the other tests remain
    // usable on their own.
    if (!std::filesystem::is_directory(folder))
    {
        GTEST_SKIP() << "corpus not found at " << folder;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
        {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting makes the failure list come out the same
    // from run to run.
    std::sort(files.begin(), files.end());
    // Stops a nearly empty folder from passing simply because there was little to check.
    ASSERT_GT(files.size(), 300u);

    int valid = 0;
    int invalid = 0;
    int open = 0;
    for (const std::filesystem::path& path : files)
    {
        const std::string name = path.filename().string();
        std::string outcome;
        try
        {
            // Refusals come back as text, so the handler below sees only exceptions of other
            // types, such as a failure inside the reader.
            outcome = Outcome(ReadFile(path));
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << name << " raised something other than a parse error: " << error.what();
            // Leaves the file out of the counters, so for an i_ file the final count check fails
            // as well.
            continue;
        }
        switch (name[0])
        {
        case 'y':
            ++valid;
            // A prefix match, so variants of the name with a longer ending are covered too. These
            // files still count as valid ones.
            if (name.starts_with("y_object_duplicated_key"))
            {
                // Stricter than the grammar on purpose: a repeated key is refused.
                EXPECT_TRUE(outcome.starts_with("Duplicate object key ")) << name << ": " << outcome;
            }
            else
            {
                EXPECT_EQ("accepted", outcome) << name;
            }
            break;
        case 'n':
            ++invalid;
            EXPECT_NE("accepted", outcome) << name;
            // Being refused is not enough: the message must be one of the known wordings and carry
            // a position.
            EXPECT_TRUE(IsKnownProblem(outcome)) << name << ": " << outcome;
            break;
        case 'i':
        {
            // Counted before the lookup, so a file without a table entry also shows up in the
            // final comparison.
            ++open;
            const auto expected = ImplementationDefined().find(name);
            if (expected == ImplementationDefined().end())
            {
                ADD_FAILURE() << name << " is new to the corpus; pin its outcome: " << outcome;
                break;
            }
            EXPECT_EQ(expected->second, outcome) << name;
            break;
        }
        // A name starting with another letter has no expected result, so it is a failure and is
        // not silently passed over.
        default:
            ADD_FAILURE() << "unexpected file " << name;
        }
    }
    EXPECT_GT(valid, 90);
    EXPECT_GT(invalid, 180);
    // Works in the other direction from the lookup: a table entry whose file is no longer in the
    // folder is noticed only here, because the loop never asks for it. The cast avoids comparing
    // signed with unsigned.
    EXPECT_EQ(static_cast<int>(ImplementationDefined().size()), open);
}
