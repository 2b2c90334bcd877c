#include "Contracts/Text.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <system_error>

namespace Duskvane
{

namespace
{

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Length of the well-formed UTF-8 sequence at the start of `bytes`, with its code point, or 0
// when the bytes there are not one: the lead byte decides the length and the legal range of the
// second byte, which is what refuses overlong forms, surrogates and code points past U+10FFFF.
std::size_t DecodeOne(std::string_view bytes, char32_t& codePoint) noexcept
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0)
        {
            secondLow = 0xA0; // below: overlong
        }
        else if (lead == 0xED)
        {
            secondHigh = 0x9F; // above: a surrogate
        }
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0)
        {
            secondLow = 0x90; // below: overlong
        }
        else if (lead == 0xF4)
        {
            secondHigh = 0x8F; // above: past U+10FFFF
        }
    }
    else
    {
        return 0; // a stray continuation byte, C0/C1 (always overlong) or F5..FF
    }

    if (bytes.size() < length)
    {
        return 0;
    }
    const unsigned char second = at(1);
    if (second < secondLow || second > secondHigh)
    {
        return 0;
    }
    value = (value << 6) | (second & 0x3Fu);
    for (std::size_t i = 2; i < length; ++i)
    {
        const unsigned char next = at(i);
        if ((next & 0xC0u) != 0x80u)
        {
            return 0;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    codePoint = value;
    return length;
}

void AppendUtf16(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    const char32_t offset = codePoint - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// The UTF-16 code units of one code point: the first, and the second (0 when there is none).
struct Units
{
    char16_t First;
    char16_t Second;
};

Units ToUnits(char32_t codePoint) noexcept
{
    if (codePoint < 0x10000)
    {
        return {static_cast<char16_t>(codePoint), 0};
    }
    const char32_t offset = codePoint - 0x10000;
    return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

// --- Number texts --------------------------------------------------------------------------

constexpr int MaxDecimals = 15;

// Room for the longest fixed text: 309 integer digits, the point, 16 decimals and a sign.
constexpr std::size_t FixedBufferSize = 400;

void CheckDecimals(int decimals)
{
    if (decimals < 0 || decimals > MaxDecimals)
    {
        throw ArgumentOutOfRangeError("decimals", "decimals must be between 0 and 15");
    }
}

// The text of a non-finite value, shared by every formatter.
std::string NonFiniteText(double value)
{
    if (std::isnan(value))
    {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

// Number of binary digits after the point of a finite non-zero magnitude: its exact decimal
// expansion has exactly that many digits after the point, the last of them a 5.
int BinaryFractionDigits(double magnitude) noexcept
{
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent); // [0.5, 1), exact for subnormals too
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int digits = 53 - exponent - std::countr_zero(mantissa);
    return std::max(digits, 0);
}

// Adds one unit in the last digit of a plain "123.45" text, carrying over the point.
void IncrementLastDigit(std::string& text)
{
    for (std::size_t i = text.size(); i-- > 0;)
    {
        if (text[i] == '.')
        {
            continue;
        }
        if (text[i] != '9')
        {
            ++text[i];
            return;
        }
        text[i] = '0';
    }
    text.insert(text.begin(), '1');
}

// "F<decimals>" of a finite value. The library's fixed formatting is exact and rounds to the
// nearest, ties to even; only an exact tie at the first dropped digit needs the other way, and
// such a value has exactly decimals + 1 binary (hence decimal) digits after the point.
std::string FixedFinite(double value, int decimals)
{
    char buffer[FixedBufferSize];
    const double magnitude = std::fabs(value);
    if (magnitude != 0 && BinaryFractionDigits(magnitude) == decimals + 1)
    {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals + 1);
        std::string text(buffer, result.ptr);
        text.pop_back(); // the tie's 5, which the value's own digits end with
        if (text.back() == '.')
        {
            text.pop_back();
        }
        IncrementLastDigit(text);
        if (value < 0)
        {
            text.insert(text.begin(), '-');
        }
        return text;
    }
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The custom "0.##" formats first take the value to 15 significant digits and then round
// those digits half away from zero at `decimals` places, so 2.675 (really 2.67499999...) gives
// "2.68" there, unlike "F2". Answers the rounded value with exactly `decimals` places.
std::string SignificantRounded(double value, int decimals)
{
    constexpr int Significant = 15;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, Significant - 1);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
    {
        if (c != '.')
        {
            digits.push_back(c);
        }
    }
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);

    // |value| * 10^decimals = digits * 10^shift
    const int shift = exponent - (Significant - 1) + decimals;
    std::string whole;
    if (shift >= 0)
    {
        whole = digits + std::string(static_cast<std::size_t>(shift), '0');
    }
    else
    {
        const int kept = Significant + shift;
        if (kept >= 0)
        {
            whole = kept == 0 ? std::string("0") : digits.substr(0, static_cast<std::size_t>(kept));
            if (digits[static_cast<std::size_t>(kept)] >= '5')
            {
                IncrementLastDigit(whole);
            }
        }
        else
        {
            whole = "0";
        }
    }
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? std::string("0") : whole.substr(firstNonZero);
    if (whole.size() < static_cast<std::size_t>(decimals) + 1)
    {
        whole.insert(0, static_cast<std::size_t>(decimals) + 1 - whole.size(), '0');
    }
    if (decimals > 0)
    {
        whole.insert(whole.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    if (std::signbit(value))
    {
        whole.insert(whole.begin(), '-');
    }
    return whole;
}

// Lays out shortest round-trip digits as the general number text. `scientificText` is the
// library's shortest scientific form ("-1.5e+21"); `precision` is the digit count up to which
// whole numbers stay in fixed notation (15 for double, 7 for float, or more when the shortest
// digits are longer).
std::string GeneralLayout(std::string_view scientificText, int precision)
{
    bool negative = false;
    std::size_t i = 0;
    if (scientificText[i] == '-')
    {
        negative = true;
        ++i;
    }
    std::string digits;
    while (i < scientificText.size() && scientificText[i] != 'e')
    {
        if (scientificText[i] != '.')
        {
            digits.push_back(scientificText[i]);
        }
        ++i;
    }
    int exponent = 0;
    std::from_chars(scientificText.data() + i + 1 + (scientificText[i + 1] == '+' ? 1 : 0),
                    scientificText.data() + scientificText.size(), exponent);

    std::string text;
    if (negative)
    {
        text.push_back('-');
    }
    const int digitCount = static_cast<int>(digits.size());
    // Position of the point after the first digit's place: the value is 0.digits x 10^scale.
    const int scale = exponent + 1;
    if (scale > std::max(digitCount, precision) || scale < -3)
    {
        text.push_back(digits[0]);
        if (digitCount > 1)
        {
            text.push_back('.');
            text.append(digits, 1);
        }
        text.push_back('E');
        text.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
        {
            text.push_back('0');
        }
        text.append(IntegerText(magnitude));
        return text;
    }
    if (scale <= 0)
    {
        text.append("0.");
        text.append(static_cast<std::size_t>(-scale), '0');
        text.append(digits);
        return text;
    }
    if (scale >= digitCount)
    {
        text.append(digits);
        text.append(static_cast<std::size_t>(scale - digitCount), '0');
        return text;
    }
    text.append(digits, 0, static_cast<std::size_t>(scale));
    text.push_back('.');
    text.append(digits, static_cast<std::size_t>(scale));
    return text;
}

} // namespace

// --- UTF-8 and UTF-16 ----------------------------------------------------------------------

bool TryUtf8ToUtf16(std::string_view utf8, std::u16string& out)
{
    out.clear();
    out.reserve(utf8.size());
    std::size_t position = 0;
    while (position < utf8.size())
    {
        char32_t codePoint = 0;
        const std::size_t length = DecodeOne(utf8.substr(position), codePoint);
        if (length == 0)
        {
            out.clear();
            return false;
        }
        AppendUtf16(out, codePoint);
        position += length;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    if (!TryUtf8ToUtf16(utf8, out))
    {
        throw ArgumentError("invalid UTF-8 text", "utf8");
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i)
    {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF)
        {
            const char32_t codePoint =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
            AppendUtf8(out, codePoint);
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            AppendUtf8(out, ReplacementCharacter);
        }
        else
        {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view utf8) noexcept
{
    std::size_t position = 0;
    while (position < utf8.size())
    {
        char32_t codePoint = 0;
        const std::size_t length = DecodeOne(utf8.substr(position), codePoint);
        if (length == 0)
        {
            return false;
        }
        position += length;
    }
    return true;
}

std::size_t DecodeUtf8Lenient(std::string_view bytes, char32_t& codePoint) noexcept
{
    const std::size_t length = DecodeOne(bytes, codePoint);
    if (length == 0)
    {
        codePoint = ReplacementCharacter;
        return 1;
    }
    return length;
}

int32_t Utf16Length(std::string_view utf8) noexcept
{
    int32_t units = 0;
    std::size_t position = 0;
    while (position < utf8.size())
    {
        char32_t codePoint = 0;
        position += DecodeUtf8Lenient(utf8.substr(position), codePoint);
        units += codePoint >= 0x10000 ? 2 : 1;
    }
    return units;
}

int CompareOrdinal(std::string_view a, std::string_view b) noexcept
{
    std::size_t positionA = 0;
    std::size_t positionB = 0;
    while (positionA < a.size() && positionB < b.size())
    {
        char32_t codePointA = 0;
        char32_t codePointB = 0;
        positionA += DecodeUtf8Lenient(a.substr(positionA), codePointA);
        positionB += DecodeUtf8Lenient(b.substr(positionB), codePointB);
        if (codePointA == codePointB)
        {
            continue;
        }
        const Units unitsA = ToUnits(codePointA);
        const Units unitsB = ToUnits(codePointB);
        if (unitsA.First != unitsB.First)
        {
            return int(unitsA.First) - int(unitsB.First);
        }
        // Same high surrogate: the low surrogates tell them apart.
        return int(unitsA.Second) - int(unitsB.Second);
    }
    const bool moreA = positionA < a.size();
    const bool moreB = positionB < b.size();
    return int(moreA) - int(moreB);
}

int CompareOrdinal(std::u16string_view a, std::u16string_view b) noexcept
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        if (a[i] != b[i])
        {
            return int(a[i]) - int(b[i]);
        }
    }
    if (a.size() == b.size())
    {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

// --- Numbers ---------------------------------------------------------------------------------

std::string Fixed(double value, int decimals)
{
    CheckDecimals(decimals);
    if (!std::isfinite(value))
    {
        return NonFiniteText(value);
    }
    return FixedFinite(value, decimals);
}

std::string Trimmed(double value, int maxDecimals)
{
    CheckDecimals(maxDecimals);
    if (!std::isfinite(value))
    {
        return NonFiniteText(value);
    }
    std::string text = SignificantRounded(value, maxDecimals);
    if (text.find('.') != std::string::npos)
    {
        while (text.back() == '0')
        {
            text.pop_back();
        }
        if (text.back() == '.')
        {
            text.pop_back();
        }
    }
    return text;
}

std::string Padded(double value, int decimals)
{
    CheckDecimals(decimals);
    if (!std::isfinite(value))
    {
        return NonFiniteText(value);
    }
    return SignificantRounded(value, decimals);
}

std::string General(double value)
{
    if (!std::isfinite(value))
    {
        return NonFiniteText(value);
    }
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return GeneralLayout(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), 15);
}

std::string General(float value)
{
    if (!std::isfinite(value))
    {
        return NonFiniteText(value);
    }
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return GeneralLayout(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), 7);
}

} // namespace Duskvane
