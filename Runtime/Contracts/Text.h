#pragma once
// Text helpers shared by the whole program: strict UTF-8 <-> UTF-16 conversion, lengths and
// ordinal comparison in UTF-16 code units (what string lengths, orderings and hashes count),
// and the culture-invariant number formatters ("." decimal point, no grouping).

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane
{

// --- UTF-8 and UTF-16 ----------------------------------------------------------------------

// Strict decoding: overlong forms, surrogates encoded in UTF-8, code points past U+10FFFF and
// truncated or stray continuation bytes are refused. Returns false and leaves `out` empty then.
bool TryUtf8ToUtf16(std::string_view utf8, std::u16string& out);

// As TryUtf8ToUtf16; raises ArgumentError "invalid UTF-8 text" on malformed input.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when the bytes are well-formed UTF-8 under the strict rules above.
bool IsValidUtf8(std::string_view utf8) noexcept;

// Number of UTF-16 code units of well-formed UTF-8 text (a supplementary character counts 2).
// Malformed bytes count one unit each, as their replacement character would.
int32_t Utf16Length(std::string_view utf8) noexcept;

// Decodes the code point at the front of `bytes` (which must not be empty), taking one
// malformed byte as U+FFFD; returns the bytes consumed (1 to 4).
std::size_t DecodeUtf8Lenient(std::string_view bytes, char32_t& codePoint) noexcept;

// Ordinal comparison by UTF-16 code units: negative, zero or positive. This differs from a
// byte comparison of UTF-8 for characters past U+FFFF against U+E000..U+FFFF. In UTF-8 text a
// malformed byte compares as one U+FFFD, as Utf16Length counts it.
int CompareOrdinal(std::string_view a, std::string_view b) noexcept;
int CompareOrdinal(std::u16string_view a, std::u16string_view b) noexcept;

// --- Numbers ---------------------------------------------------------------------------------

// "F<decimals>": exactly `decimals` digits after the point (0..15), rounded half away from zero
// on the exact decimal value of the double; no exponent however large the value
// (1e21 -> "1000000000000000000000.00"). NaN -> "NaN", infinities -> "Infinity"/"-Infinity".
// A value that rounds to zero keeps its sign: -0.0 and -0.001 with 2 decimals -> "-0.00".
// Raises ArgumentOutOfRangeError ("decimals") for a count outside 0..15 (so does Trimmed).
std::string Fixed(double value, int decimals);

// "0.##...": at most `maxDecimals` digits after the point (0..15), trailing zeros and a bare
// point dropped. As the custom formats do, the value is first taken to 15 significant digits,
// which are then rounded half away from zero (2.675 with 2 -> "2.68", though "F2" gives "2.67").
// A value that rounds to zero prints "0" or "-0" as its sign says (-0.001 with 2 -> "-0").
// NaN and infinities as Fixed.
std::string Trimmed(double value, int maxDecimals);

// "0.000...": exactly `decimals` digits after the point (0..15), rounded as the custom formats
// round (from 15 significant digits, half away from zero), so 1.2345 with 3 gives "1.235" where
// Fixed gives "1.234". Signs, NaN and infinities as Trimmed.
std::string Padded(double value, int decimals);

// The general number text: the shortest digits that read back to the same double, in fixed
// notation while the decimal exponent e (value = d.ddd x 10^e) is at least -4 and e + 1 is at
// most 15 or the digit count, whichever is larger; otherwise "d.dddE+XX"/"d.dddE-XX" with a
// sign and at least two exponent digits (1e14 -> "100000000000000", 1e15 -> "1E+15",
// 1e-4 -> "0.0001", 1e-5 -> "1E-05", 1.5e21 -> "1.5E+21"). -0.0 -> "-0"; NaN and infinities
// as Fixed.
std::string General(double value);
// The same for a single-precision value, with the shortest digits that read back to the float
// and 7 in place of 15 (16777216f -> "16777216", 1e7f -> "1E+07", 0.1f -> "0.1").
std::string General(float value);

// Decimal integer text with a leading "-" for negatives and no grouping.
template <std::integral T>
std::string IntegerText(T value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace Duskvane
