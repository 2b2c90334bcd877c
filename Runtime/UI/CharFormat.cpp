/*
 * Formats numbers and short texts into a caller's buffer by passing a write position from call to
 * call. Char, Text, Int and Pad2 do the writing and check their own room. Clock, Rate, Fraction
 * and Percent first add up their full length and return the position unchanged if it does not fit,
 * then chain the basic writers. No terminator is written, so the returned position is the only
 * mark of where the text ends.
 */
#include "UI/CharFormat.h"

#include "Contracts/Text.h"

#include <cmath>

namespace Duskvane::UI
{

namespace
{

// Room for `count` characters at pos.
bool Fits(std::span<char> buffer, int32_t pos, int64_t count) noexcept
{
    // The sum is taken in 64 bits, so a position near the int32 maximum cannot wrap round and
    // pass.
    return pos >= 0 && static_cast<int64_t>(pos) + count <= static_cast<int64_t>(buffer.size());
}

// In 64 bits so that the most negative value has a magnitude.
uint64_t Magnitude(int32_t value) noexcept
{
    return value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
}

int32_t DigitCount(uint64_t magnitude) noexcept
{
    // Starting at 1 gives zero its one digit. For 125 the rest runs 12, 1, 0, so the count ends at
    // 3.
    int32_t digits = 1;
    for (uint64_t rest = magnitude / 10; rest != 0; rest /= 10)
    {
        ++digits;
    }
    return digits;
}

// Characters Int writes for the value when it has room.
int64_t IntLength(int32_t value) noexcept
{
    return (value < 0 ? 1 : 0) + DigitCount(Magnitude(value));
}

} // namespace

int32_t CharFormat::Char(std::span<char> buffer, int32_t pos, char c) noexcept
{
    if (!Fits(buffer, pos, 1))
    {
        return pos;
    }
    buffer[static_cast<size_t>(pos)] = c;
    return pos + 1;
}

int32_t CharFormat::Text(std::span<char> buffer, int32_t pos, std::string_view s) noexcept
{
    for (size_t at = 0; at < s.size();)
    {
        char32_t code = 0;
        const size_t length = DecodeUtf8Lenient(s.substr(at), code);
        // The room is checked for the whole character before its first byte is stored, so no
        // partial sequence is left behind.
        if (!Fits(buffer, pos, static_cast<int64_t>(length)))
        {
            break;
        }
        for (size_t k = 0; k < length; ++k)
        {
            buffer[static_cast<size_t>(pos++)] = s[at + k];
        }
        at += length;
    }
    return pos;
}

int32_t CharFormat::Int(std::span<char> buffer, int32_t pos, int32_t value) noexcept
{
    if (value < 0)
    {
        pos = Char(buffer, pos, '-');
    }
    uint64_t magnitude = Magnitude(value);
    const int32_t digits = DigitCount(magnitude);
    if (!Fits(buffer, pos, digits))
    {
        return pos;
    }
    // Division yields the units first, so the digits are filled from the last place backwards.
    for (int32_t i = digits - 1; i >= 0; --i)
    {
        buffer[static_cast<size_t>(pos + i)] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    return pos + digits;
}

int32_t CharFormat::Pad2(std::span<char> buffer, int32_t pos, int32_t value) noexcept
{
    const int32_t v = value < 0 ? 0 : (value > 99 ? 99 : value);
    if (!Fits(buffer, pos, 2))
    {
        return pos;
    }
    buffer[static_cast<size_t>(pos)] = static_cast<char>('0' + v / 10);
    buffer[static_cast<size_t>(pos) + 1] = static_cast<char>('0' + v % 10);
    return pos + 2;
}

int32_t CharFormat::Clock(std::span<char> buffer, int32_t pos, int32_t seconds) noexcept
{
    const int32_t s = seconds < 0 ? 0 : seconds;
    // The 3 covers the colon and two second digits: 125 seconds need 1 + 3 characters for "2:05".
    // Minutes do not roll over into hours, so 3600 gives "60:00".
    if (!Fits(buffer, pos, IntLength(s / 60) + 3))
    {
        return pos;
    }
    pos = Int(buffer, pos, s / 60);
    pos = Char(buffer, pos, ':');
    return Pad2(buffer, pos, s % 60);
}

int32_t CharFormat::Rate(std::span<char> buffer, int32_t pos, int32_t perMinute) noexcept
{
    // The 4 is the length of "/min", and IntLength already counts a minus sign: 0 needs 1 + 1 + 4
    // for "+0/min", -15 needs 3 + 4.
    if (!Fits(buffer, pos, (perMinute >= 0 ? 1 : 0) + IntLength(perMinute) + 4))
    {
        return pos;
    }
    if (perMinute >= 0)
    {
        pos = Char(buffer, pos, '+');
    }
    pos = Int(buffer, pos, perMinute);
    return Text(buffer, pos, "/min");
}

int32_t CharFormat::Fraction(std::span<char> buffer, int32_t pos, int32_t used, int32_t cap) noexcept
{
    if (!Fits(buffer, pos, IntLength(used) + (cap > 0 ? 1 + IntLength(cap) : 0)))
    {
        return pos;
    }
    pos = Int(buffer, pos, used);
    if (cap > 0)
    {
        pos = Char(buffer, pos, '/');
        pos = Int(buffer, pos, cap);
    }
    return pos;
}

int32_t CharFormat::Percent(std::span<char> buffer, int32_t pos, float value01) noexcept
{
    // NaN is replaced first because it fails both clamp comparisons and would reach the integer
    // conversion.
    float v = std::isnan(value01) ? 0.0f : value01;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    // Adding a half before truncating rounds to nearest: 0.456 becomes 46.1 and then 46.
    const auto whole = static_cast<int32_t>(v * 100.0f + 0.5f);
    if (!Fits(buffer, pos, IntLength(whole) + 1))
    {
        return pos;
    }
    pos = Int(buffer, pos, whole);
    return Char(buffer, pos, '%');
}

} // namespace Duskvane::UI
