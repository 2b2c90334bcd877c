#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Duskvane;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct FixedCase
{
    double Value;
    int Decimals;
    const char* Fixed;
    const char* Trimmed;
};

// Values whose text goes wrong with a naive formatter: exact ties (printf rounds them to even),
// values just below a tie in binary, signed zeros, huge and tiny magnitudes.
const FixedCase FixedCases[] = {
    {0.125, 2, "0.13", "0.13"},            // exact tie: away from zero (printf: 0.12)
    {0.625, 2, "0.63", "0.63"},            // exact tie (printf: 0.62)
    {0.375, 2, "0.38", "0.38"},            // exact tie where to-even agrees
    {2.675, 2, "2.67", "2.68"},            // really 2.67499999...; "0.##" rounds 15 digits
    {1.005, 2, "1.00", "1.01"},            // really 1.00499999...
    {9.995, 2, "9.99", "10"},              // really 9.99499999...
    {0.05, 1, "0.1", "0.1"},               // really 0.05000000000000000277
    {0.5, 0, "1", "1"},                    // printf: 0
    {1.5, 0, "2", "2"},                    //
    {2.5, 0, "3", "3"},                    // printf: 2
    {-2.5, 0, "-3", "-3"},                 //
    {9.5, 0, "10", "10"},                  // carry into a new digit
    {99.5, 0, "100", "100"},               //
    {0.995, 2, "0.99", "1"},               // really 0.99499999...
    {0.0625, 3, "0.063", "0.063"},         // exact tie at the 4th digit (printf: 0.062)
    {0.9995117187500000, 3, "1.000", "1"}, // above the tie: carries over the point
    {-1.25, 1, "-1.3", "-1.3"},            // printf: -1.2
    {123456789.125, 2, "123456789.13", "123456789.13"},
    {4503599627370494.5, 0, "4503599627370495", "4503599627370490"}, // tie at 2^52; 15 digits
    {0.0, 2, "0.00", "0"},
    {-0.0, 2, "-0.00", "-0"},
    {-0.001, 2, "-0.00", "-0"}, // rounds to zero, keeps its sign
    {-0.004, 2, "-0.00", "-0"},
    {-0.005, 2, "-0.01", "-0.01"}, // really -0.005000000000000000104
    {0.001, 2, "0.00", "0"},
    {1e21, 2, "1000000000000000000000.00", "1000000000000000000000"}, // no exponent
    {1e23, 0, "99999999999999991611392", "100000000000000000000000"}, // the double's own digits
    {1e-7, 2, "0.00", "0"},
    {1e-7, 7, "0.0000001", "0.0000001"},
    {5e-324, 15, "0.000000000000000", "0"},
    {-5e-324, 15, "-0.000000000000000", "-0"},
    {0.1, 15, "0.100000000000000", "0.1"},
    {1.0 / 3.0, 15, "0.333333333333333", "0.333333333333333"},
    {100.0, 2, "100.00", "100"}, // zeros before the point stay
    {10.0, 0, "10", "10"},       // no point: nothing to trim
    {1234.5, 4, "1234.5000", "1234.5"},
    {1.0, 2, "1.00", "1"},
    {NaN, 2, "NaN", "NaN"},
    {Inf, 2, "Infinity", "Infinity"},
    {-Inf, 0, "-Infinity", "-Infinity"},
};

// Rounds the exact decimal expansion by hand: the library prints a double exactly given enough
// digits (1074 after the point always suffice), and half away from zero then only looks at the
// first dropped digit.
std::string ReferenceFixed(double value, int decimals)
{
    std::vector<char> buffer(1500);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed, 1074);
    std::string exact(buffer.data(), result.ptr);
    const std::size_t point = exact.find('.');
    std::string kept = exact.substr(0, point + 1 + static_cast<std::size_t>(decimals));
    if (decimals == 0)
    {
        kept.pop_back();
    }
    if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5')
    {
        std::size_t i = kept.size();
        while (i-- > 0)
        {
            if (kept[i] == '.')
            {
                continue;
            }
            if (kept[i] != '9')
            {
                ++kept[i];
                break;
            }
            kept[i] = '0';
            if (i == 0)
            {
                kept.insert(kept.begin(), '1');
            }
        }
    }
    return std::signbit(value) ? "-" + kept : kept;
}

// A small deterministic generator for the sweep below.
uint64_t NextRandom(uint64_t& state)
{
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
}

} // namespace

// --- Numbers ---------------------------------------------------------------------------------

TEST(TextNumbers, PaddedKeepsEveryDecimalAndRoundsFromFifteenDigits)
{
    EXPECT_EQ("1.235", Padded(1.2345, 3)); // Fixed: "1.234"
    EXPECT_EQ("2.68", Padded(2.675, 2)); // Fixed: "2.67"
    EXPECT_EQ("0.000", Padded(0.0, 3));
    EXPECT_EQ("-0.000", Padded(-0.0001, 3));
    EXPECT_EQ("12", Padded(11.5, 0));
    EXPECT_EQ("100.00", Padded(99.999, 2));
    EXPECT_EQ("NaN", Padded(std::nan(""), 3));
}

TEST(TextNumbers, FixedAndTrimmedOfAwkwardValues)
{
    for (const FixedCase& c : FixedCases)
    {
        EXPECT_EQ(c.Fixed, Fixed(c.Value, c.Decimals)) << c.Value << " F" << c.Decimals;
        EXPECT_EQ(c.Trimmed, Trimmed(c.Value, c.Decimals)) << c.Value << " with " << c.Decimals << " #";
    }
}

TEST(TextNumbers, FixedNeverUsesAnExponent)
{
    const std::string max = Fixed(std::numeric_limits<double>::max(), 0);
    EXPECT_EQ(309u, max.size());
    EXPECT_EQ("17976931348623157", max.substr(0, 17));
    EXPECT_EQ(std::string::npos, max.find_first_not_of("0123456789"));
    EXPECT_EQ("-" + max + ".000000000000000", Fixed(-std::numeric_limits<double>::max(), 15));
}

// Exact ties are the one place where the library's own rounding (to even) differs, so the sweep
// draws both arbitrary doubles and values that are ties at the requested digit.
TEST(TextNumbers, FixedMatchesHandRoundingOfTheExactValue)
{
    uint64_t state = 12345;
    for (int i = 0; i < 4000; ++i)
    {
        const int decimals = static_cast<int>(NextRandom(state) % 16);
        double value = 0;
        switch (i % 3)
        {
        case 0: // a tie: an odd number of halves of the last kept digit's binary weight
        {
            const auto odd = static_cast<double>((NextRandom(state) % (1u << 20)) | 1u);
            value = std::ldexp(odd, -(decimals + 1));
            break;
        }
        case 1: // arbitrary magnitudes from 1e-20 to 1e20
            value = std::pow(10.0, static_cast<double>(NextRandom(state) % 4000) / 100.0 - 20.0);
            break;
        default: // arbitrary bit patterns near the integers
            value = static_cast<double>(NextRandom(state) % 100000) / 64.0 +
                    static_cast<double>(NextRandom(state) % 1000) * 1e-6;
            break;
        }
        if (NextRandom(state) % 2 == 0)
        {
            value = -value;
        }
        ASSERT_EQ(ReferenceFixed(value, decimals), Fixed(value, decimals)) << value << " F" << decimals;
    }
}

TEST(TextNumbers, DecimalCountOutsideTheRangeIsRefused)
{
    for (const int decimals : {-1, 16, 1000})
    {
        EXPECT_THROW(Fixed(1.0, decimals), ArgumentOutOfRangeError) << decimals;
        EXPECT_THROW(Trimmed(1.0, decimals), ArgumentOutOfRangeError) << decimals;
    }
    try
    {
        Fixed(1.0, 16);
    }
    catch (const ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ("decimals", e.ParamName());
    }
}

TEST(TextNumbers, GeneralDouble)
{
    const struct
    {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-60.0, "-60"}, // not "-6E+01": short digits stay fixed up to 15 places
        {0.1, "0.1"},
        {0.05, "0.05"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123.456, "123.456"},
        {1e6, "1000000"},          // printf %g: 1e+06
        {1e14, "100000000000000"}, // 15 places: still fixed
        {1e15, "1E+15"},           // 16 places with one digit: scientific
        {123456789012345.6, "123456789012345.6"},
        {9007199254740992.0, "9007199254740992"}, // 16 digits of their own: fixed
        {1e21, "1E+21"},
        {1.5e21, "1.5E+21"},
        {-1.5e21, "-1.5E+21"},
        {1e100, "1E+100"},
        {0.0001, "0.0001"},
        {0.00015, "0.00015"},
        {1e-5, "1E-05"},
        {1e-6, "1E-06"},
        {1e-7, "1E-07"},
        {-1.2345e-10, "-1.2345E-10"},
        {5e-324, "5E-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {NaN, "NaN"},
        {Inf, "Infinity"},
        {-Inf, "-Infinity"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Text, General(c.Value)) << c.Text;
    }
}

TEST(TextNumbers, GeneralFloatUsesTheFloatsOwnShortestDigits)
{
    const struct
    {
        float Value;
        const char* Text;
    } cases[] = {
        {0.1f, "0.1"}, // as a double: 0.10000000149011612
        {0.3f, "0.3"},
        {1.1f, "1.1"},
        {-0.0f, "-0"},
        {16777217.0f, "16777216"}, // not representable: the nearest float
        {1234567.0f, "1234567"},
        {12345678.0f, "12345678"}, // 8 digits of its own: fixed
        {1e7f, "1E+07"},           // 8 places with one digit: scientific
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Text, General(c.Value)) << c.Text;
    }
}

TEST(TextNumbers, IntegerText)
{
    EXPECT_EQ("0", IntegerText(0));
    EXPECT_EQ("-2147483648", IntegerText(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ("-9223372036854775808", IntegerText(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ("18446744073709551615", IntegerText(std::numeric_limits<uint64_t>::max()));
    EXPECT_EQ("200", IntegerText(uint8_t{200}));
}

// --- UTF-8 and UTF-16 ----------------------------------------------------------------------

namespace
{

struct GoodUtf8
{
    std::string Utf8;
    std::u16string Utf16;
};

const std::vector<GoodUtf8>& GoodCorpus()
{
    static const std::vector<GoodUtf8> corpus = {
        {"", u""},
        {"abc", u"abc"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\x7F", u"\u007F"},
        {"\xC2\x80", u"\u0080"}, // smallest 2-byte
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xDF\xBF", u"\u07FF"},     // largest 2-byte
        {"\xE0\xA0\x80", u"\u0800"}, // smallest 3-byte
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xED\x9F\xBF", u"\uD7FF"}, // just below the surrogates
        {"\xEE\x80\x80", u"\uE000"}, // just above them
        {"\xEF\xBF\xBD", u"\uFFFD"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\U00010000"}, // smallest 4-byte
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"}, // largest code point
    };
    return corpus;
}

struct BadUtf8
{
    std::string Utf8;
    int32_t Utf16Length; // one unit per malformed byte
    const char* Why;
};

const std::vector<BadUtf8>& BadCorpus()
{
    static const std::vector<BadUtf8> corpus = {
        {"\x80", 1, "stray continuation"},
        {"a\xBF"
         "b",
         3, "stray continuation inside text"},
        {"\xC0\x80", 2, "overlong NUL"},
        {"\xC1\xBF", 2, "overlong 2-byte"},
        {"\xE0\x80\x80", 3, "overlong 3-byte"},
        {"\xE0\x9F\xBF", 3, "overlong 3-byte, largest"},
        {"\xF0\x80\x80\x80", 4, "overlong 4-byte"},
        {"\xF0\x8F\xBF\xBF", 4, "overlong 4-byte, largest"},
        {"\xED\xA0\x80", 3, "high surrogate encoded"},
        {"\xED\xBF\xBF", 3, "low surrogate encoded"},
        {"\xED\xA0\xBD\xED\xB8\x80", 6, "surrogate pair encoded one by one"},
        {"\xF4\x90\x80\x80", 4, "past U+10FFFF"},
        {"\xF5\x80\x80\x80", 4, "lead byte F5"},
        {"\xFE", 1, "byte FE"},
        {"\xFF", 1, "byte FF"},
        {"\xC3", 1, "truncated 2-byte at end"},
        {"\xE2\x82", 2, "truncated 3-byte at end"},
        {"\xF0\x9F\x98", 3, "truncated 4-byte at end"},
        {"\xE2\x82"
         "A",
         3, "truncated 3-byte before ASCII"},
        {"\xC3\xC3\xA9", 2, "lead byte after lead byte"},
        {"\xF0\x9F\x98\x80\x80", 3, "extra continuation after 4-byte"},
    };
    return corpus;
}

} // namespace

TEST(TextUtf, WellFormedTextConvertsBothWays)
{
    for (const GoodUtf8& c : GoodCorpus())
    {
        EXPECT_TRUE(IsValidUtf8(c.Utf8)) << c.Utf8;
        std::u16string utf16 = u"stale";
        ASSERT_TRUE(TryUtf8ToUtf16(c.Utf8, utf16)) << c.Utf8;
        EXPECT_EQ(c.Utf16, utf16) << c.Utf8;
        EXPECT_EQ(c.Utf16, Utf8ToUtf16(c.Utf8)) << c.Utf8;
        EXPECT_EQ(c.Utf8, Utf16ToUtf8(c.Utf16)) << c.Utf8;
        EXPECT_EQ(static_cast<int32_t>(c.Utf16.size()), Utf16Length(c.Utf8)) << c.Utf8;
    }
}

TEST(TextUtf, MalformedTextIsRefused)
{
    for (const BadUtf8& c : BadCorpus())
    {
        EXPECT_FALSE(IsValidUtf8(c.Utf8)) << c.Why;
        std::u16string utf16 = u"stale";
        EXPECT_FALSE(TryUtf8ToUtf16(c.Utf8, utf16)) << c.Why;
        EXPECT_TRUE(utf16.empty()) << c.Why;
        EXPECT_EQ(c.Utf16Length, Utf16Length(c.Utf8)) << c.Why;
        try
        {
            Utf8ToUtf16(c.Utf8);
            ADD_FAILURE() << "no error for " << c.Why;
        }
        catch (const ArgumentError& e)
        {
            EXPECT_STREQ("invalid UTF-8 text", e.what()) << c.Why;
        }
    }
}

TEST(TextUtf, LoneSurrogatesBecomeReplacementCharacters)
{
    const struct
    {
        std::u16string Utf16;
        std::string Utf8;
    } cases[] = {
        {u"a\xD800z", "a\xEF\xBF\xBDz"},                         // lone high
        {u"a\xDC00z", "a\xEF\xBF\xBDz"},                         // lone low
        {u"a\xD83D", "a\xEF\xBF\xBD"},                           // high at the end
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // pair in the wrong order
        {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"}, // high, then a good pair
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Utf8, Utf16ToUtf8(c.Utf16)) << c.Utf8;
    }
}

TEST(TextUtf, CompareOrdinalOrdersByUtf16CodeUnits)
{
    const struct
    {
        const char* A;
        const char* B;
        int Sign;
    } cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "ab", -1},
        {"abc", "abd", -1},
        {"B", "a", -1},                               // ordinal, not case-folded
        {"e", "\xC3\xA9", -1},                        // e < U+00E9
        {"\xEF\xBF\xBD", "\xF0\x9F\x98\x80", 1},      // U+FFFD > U+1F600's high surrogate D83D
        {"\xEE\x80\x80", "\xF0\x90\x80\x80", 1},      // U+E000 > U+10000 (D800)
        {"\xED\x9F\xBF", "\xF0\x90\x80\x80", -1},     // U+D7FF < D800
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1}, // same high surrogate, low decides
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x90\x80", 1},  // U+1F600 > U+1F400
        {"\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", -1}, // D800 < D83D
        {"x\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80", 0},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80z", -1},
    };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Sign, sign(CompareOrdinal(std::string_view(c.A), std::string_view(c.B))))
            << c.A << " " << c.B;
        EXPECT_EQ(-c.Sign, sign(CompareOrdinal(std::string_view(c.B), std::string_view(c.A))))
            << c.B << " " << c.A;
        const std::u16string a = Utf8ToUtf16(c.A);
        const std::u16string b = Utf8ToUtf16(c.B);
        EXPECT_EQ(c.Sign, sign(CompareOrdinal(std::u16string_view(a), std::u16string_view(b))))
            << c.A << " " << c.B;
        EXPECT_EQ(-c.Sign, sign(CompareOrdinal(std::u16string_view(b), std::u16string_view(a))))
            << c.B << " " << c.A;
    }
}

TEST(TextUtf, CompareOrdinalTakesMalformedBytesAsReplacementCharacters)
{
    // A stray byte sorts as U+FFFD: above every other BMP character and every surrogate pair.
    EXPECT_EQ(0, CompareOrdinal(std::string_view("a\x80"), std::string_view("a\xEF\xBF\xBD")));
    EXPECT_GT(CompareOrdinal(std::string_view("\xFF"), std::string_view("\xF0\x9F\x98\x80")), 0);
    EXPECT_LT(CompareOrdinal(std::string_view("\xC3"), std::string_view("\xC3\xC3")), 0);
}
