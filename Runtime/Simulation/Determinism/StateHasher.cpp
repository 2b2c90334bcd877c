#include "Simulation/Determinism/StateHasher.h"

#include "Contracts/Text.h"

#include <string>

namespace Duskvane
{

namespace
{

bool IsAscii(std::string_view text) noexcept
{
    for (const char c : text)
    {
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            return false;
        }
    }
    return true;
}

} // namespace

void StateHasher::AddString(std::optional<std::string_view> utf8)
{
    if (!utf8)
    {
        AddInt(-1);
        return;
    }

    // Ids and rule set names are ASCII, whose bytes are their UTF-16 code units: fold them
    // directly, so the per-tick digest allocates nothing.
    if (IsAscii(*utf8))
    {
        AddInt(static_cast<int32_t>(utf8->size()));
        for (const char c : *utf8)
        {
            AddByte(static_cast<uint8_t>(c));
            AddByte(0);
        }
        return;
    }

    // Converted before anything is folded, so malformed text leaves the digest untouched.
    const std::u16string units = Utf8ToUtf16(*utf8);
    AddString(std::optional<std::u16string_view>(units));
}

void StateHasher::AddString(std::optional<std::u16string_view> utf16) noexcept
{
    if (!utf16)
    {
        AddInt(-1);
        return;
    }

    AddInt(static_cast<int32_t>(utf16->size()));
    for (const char16_t unit : *utf16)
    {
        AddByte(static_cast<uint8_t>(unit & 0xFF));
        AddByte(static_cast<uint8_t>(unit >> 8));
    }
}

uint64_t StateHasher::HashString(std::optional<std::string_view> utf8)
{
    if (!utf8)
    {
        return 0;
    }
    StateHasher hasher = Create();
    hasher.AddString(utf8);
    return hasher.Value;
}

uint64_t StateHasher::HashString(std::optional<std::u16string_view> utf16) noexcept
{
    if (!utf16)
    {
        return 0;
    }
    StateHasher hasher = Create();
    hasher.AddString(utf16);
    return hasher.Value;
}

} // namespace Duskvane
