/*
 * Checks the text writers that fill a caller's character buffer. Each takes a span and a start
 * position and returns the position after its text, so calls can be chained, and a value that
 * doesn't fit leaves the position where it was, apart from a minus sign or the whole characters of
 * a cut text. A table runs the writers on short and long buffers and looks for stray writes behind
 * them. Two further tests chain several writers into one line and count heap allocations while
 * doing so.
 */
#include "UI/CharFormat.h"

#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <span>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using UI::CharFormat;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

using Writer = std::function<int32_t(std::span<char>, int32_t)>;

// One call and its outcome. An empty Written means that the writer must return Start unchanged,
// even when Start lies beyond the buffer.
struct WriteCase
{
    const char* Name;
    int32_t Room; // size of the buffer the writer sees
    int32_t Start;
    // Binds the value to be written, leaving only the buffer and the position open, so writers
    // with different parameters share one table.
    Writer Write;
    std::string Written; // the buffer's characters from Start up to the returned position
};

TEST(CharFormat, WritersProduceTheirTextAndNeverWritePastTheBuffer)
{
    using B = std::span<char>;
    // Clock minutes don't roll over into hours, so 3600 seconds read 60:00. Percent rounds to the
    // nearest whole and clamps: 0.995 gives 100%, 0.994 gives 99%, NaN gives 0%. Fraction drops
    // the slash when the second number isn't positive, and Pad2 clamps to 0 to 99. The smallest
    // int needs care because its magnitude doesn't fit in an int32_t.
    const WriteCase cases[] = {
        {"clock 125", 16, 0, [](B b, int32_t p) { return CharFormat::Clock(b, p, 125); }, "2:05"},
        {"clock 3600", 16, 0, [](B b, int32_t p) { return CharFormat::Clock(b, p, 3600); }, "60:00"},
        {"clock -5", 16, 0, [](B b, int32_t p) { return CharFormat::Clock(b, p, -5); }, "0:00"},
        {"rate 0", 16, 0, [](B b, int32_t p) { return CharFormat::Rate(b, p, 0); }, "+0/min"},
        {"rate -3", 16, 0, [](B b, int32_t p) { return CharFormat::Rate(b, p, -3); }, "-3/min"},
        {"rate 12", 16, 2, [](B b, int32_t p) { return CharFormat::Rate(b, p, 12); }, "+12/min"},
        {"fraction 7/0", 16, 0, [](B b, int32_t p) { return CharFormat::Fraction(b, p, 7, 0); }, "7"},
        {"fraction 7/-2", 16, 0, [](B b, int32_t p) { return CharFormat::Fraction(b, p, 7, -2); }, "7"},
        {"fraction 7/20", 16, 0, [](B b, int32_t p) { return CharFormat::Fraction(b, p, 7, 20); }, "7/20"},
        {"percent 0.995", 16, 0, [](B b, int32_t p) { return CharFormat::Percent(b, p, 0.995f); }, "100%"},
        {"percent 0.994", 16, 0, [](B b, int32_t p) { return CharFormat::Percent(b, p, 0.994f); }, "99%"},
        {"percent NaN", 16, 0, [](B b, int32_t p) { return CharFormat::Percent(b, p, NaN); }, "0%"},
        {"percent -1", 16, 0, [](B b, int32_t p) { return CharFormat::Percent(b, p, -1.0f); }, "0%"},
        {"percent 7", 16, 0, [](B b, int32_t p) { return CharFormat::Percent(b, p, 7.0f); }, "100%"},
        {"int 0", 16, 0, [](B b, int32_t p) { return CharFormat::Int(b, p, 0); }, "0"},
        {"int 1250", 16, 0, [](B b, int32_t p) { return CharFormat::Int(b, p, 1250); }, "1250"},
        {"int min", 16, 0,
         [](B b, int32_t p) { return CharFormat::Int(b, p, std::numeric_limits<int32_t>::min()); }, "-2147483648"},
        {"int max", 16, 0,
         [](B b, int32_t p) { return CharFormat::Int(b, p, std::numeric_limits<int32_t>::max()); }, "2147483647"},
        {"pad2 7", 16, 0, [](B b, int32_t p) { return CharFormat::Pad2(b, p, 7); }, "07"},
        {"pad2 123", 16, 0, [](B b, int32_t p) { return CharFormat::Pad2(b, p, 123); }, "99"},
        {"pad2 -4", 16, 0, [](B b, int32_t p) { return CharFormat::Pad2(b, p, -4); }, "00"},
        {"text", 16, 0, [](B b, int32_t p) { return CharFormat::Text(b, p, "UNITS "); }, "UNITS "},
        {"char", 16, 3, [](B b, int32_t p) { return CharFormat::Char(b, p, 'x'); }, "x"},

        // A full buffer: the sign is written, the digits only whole.
        {"int -42 in two", 2, 0, [](B b, int32_t p) { return CharFormat::Int(b, p, -42); }, "-"},
        {"int 1250 in three", 3, 0, [](B b, int32_t p) { return CharFormat::Int(b, p, 1250); }, ""},
        {"pad2 in one", 1, 0, [](B b, int32_t p) { return CharFormat::Pad2(b, p, 5); }, ""},
        // A composed value is written whole or not at all: never "12:", "12/", "+5/mi" or "%".
        {"clock in four", 4, 0, [](B b, int32_t p) { return CharFormat::Clock(b, p, 754); }, ""},
        {"clock in five", 5, 0, [](B b, int32_t p) { return CharFormat::Clock(b, p, 754); }, "12:34"},
        {"fraction in four", 4, 0, [](B b, int32_t p) { return CharFormat::Fraction(b, p, 12, 40); }, ""},
        {"fraction in five", 5, 0, [](B b, int32_t p) { return CharFormat::Fraction(b, p, 12, 40); }, "12/40"},
        {"rate in five", 5, 0, [](B b, int32_t p) { return CharFormat::Rate(b, p, 5); }, ""},
        {"rate in six", 6, 0, [](B b, int32_t p) { return CharFormat::Rate(b, p, 5); }, "+5/min"},
        {"percent in three", 3, 0, [](B b, int32_t p) { return CharFormat::Percent(b, p, 1.0f); }, ""},
        {"percent in four", 4, 0, [](B b, int32_t p) { return CharFormat::Percent(b, p, 1.0f); }, "100%"},
        {"percent at an offset", 6, 3, [](B b, int32_t p) { return CharFormat::Percent(b, p, 0.5f); }, "50%"},
        {"char at the end", 4, 4, [](B b, int32_t p) { return CharFormat::Char(b, p, 'x'); }, ""},
        {"char past the end", 4, 9, [](B b, int32_t p) { return CharFormat::Char(b, p, 'x'); }, ""},
        {"int past the end", 4, 9, [](B b, int32_t p) { return CharFormat::Int(b, p, 3); }, ""},
        // A character's UTF-8 bytes are written whole or not at all.
        {"text cut before a two-byte character", 2, 0,
         [](B b, int32_t p) { return CharFormat::Text(b, p, "h\xC3\xA9llo"); }, "h"},
        {"text cut after it", 3, 0, [](B b, int32_t p) { return CharFormat::Text(b, p, "h\xC3\xA9llo"); },
         "h\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        // The writer sees the first Room characters; the rest of the storage must stay untouched.
        std::array<char, 32> storage;
        // The filler occurs in none of the expected texts, so any change behind the buffer shows
        // up.
        storage.fill('#');
        const std::span<char> buffer(storage.data(), static_cast<size_t>(c.Room));
        const int32_t end = c.Write(buffer, c.Start);
        // Guards the string length below: a position smaller than Start would otherwise turn into
        // a huge size_t.
        const int32_t written = std::max(end - c.Start, 0);
        // Checks the position by itself, because chained calls depend on it. "int past the end"
        // starts at 9 in a buffer of 4 and has to return 9.
        EXPECT_EQ(c.Start + static_cast<int32_t>(c.Written.size()), end) << c.Name;
        // The min keeps the pointer within the storage, or one past its end, whatever Start a row
        // uses.
        EXPECT_EQ(c.Written, std::string(storage.data() + std::min(c.Start, 32), static_cast<size_t>(written)))
            << c.Name;
        for (int32_t i = c.Room; i < 32; ++i)
        {
            // An assertion rather than an expectation, so an overrun is reported once and not for
            // each further character.
            ASSERT_EQ('#', storage[static_cast<size_t>(i)]) << c.Name << " wrote past the buffer at " << i;
        }
    }
}

// The position moves from 6 to 10, 11 and 15, and the last value is also the length of the
// finished text. No terminator is relied on.
TEST(CharFormat, WritersChainFromThePositionTheyReturn)
{
    std::array<char, 32> buffer{};
    int32_t pos = CharFormat::Text(buffer, 0, "UNITS ");
    pos = CharFormat::Fraction(buffer, pos, 7, 20);
    pos = CharFormat::Char(buffer, pos, ' ');
    pos = CharFormat::Clock(buffer, pos, 61);
    EXPECT_EQ("UNITS 7/20 1:01", std::string(buffer.data(), static_cast<size_t>(pos)));
}

TEST(CharFormat, WritingAllocatesNothing)
{
    std::array<char, 64> buffer{};
    int32_t total = 0;
    // Opened after the buffer is set up and closed before the second check, so that only the
    // writers' work is counted.
    Testing::AllocationScope scope;
    for (int32_t i = 0; i < 100; ++i)
    {
        // The longest line, at i = 99, is "-96723+49/min21:27" followed by "99%ALLOY 99/100": 33
        // characters. It fits in 64, so each writer takes its full path and none stops early for
        // lack of room.
        int32_t pos = CharFormat::Int(buffer, 0, -i * 977);
        pos = CharFormat::Rate(buffer, pos, i - 50);
        pos = CharFormat::Clock(buffer, pos, i * 13);
        pos = CharFormat::Percent(buffer, pos, static_cast<float>(i) / 100.0f);
        pos = CharFormat::Text(buffer, pos, "ALLOY ");
        total += CharFormat::Fraction(buffer, pos, i, 100);
    }
    EXPECT_EQ(0, scope.Close());
    // Summing the positions uses the writers' results and shows that they wrote something, so the
    // zero above isn't won by doing nothing.
    EXPECT_GT(total, 0);
}

} // namespace
} // namespace Duskvane::Tests
