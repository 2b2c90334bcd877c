#pragma once
// The battle's digest primitive: 64-bit FNV-1a over a byte stream of little-endian integers and
// UTF-16 strings, used for the per-tick state digest and the digests of command ids.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Duskvane
{

struct StateHasher
{
    static constexpr uint64_t OffsetBasis = 14695981039346656037ull; // 0xCBF29CE484222325
    static constexpr uint64_t Prime = 1099511628211ull;              // 0x100000001B3

    // The digest of everything folded so far. A default-made hasher starts at OffsetBasis,
    // exactly like Create().
    uint64_t Value = OffsetBasis;

    // --- Starting ----------------------------------------------------------------------------

    // A hasher with nothing folded yet.
    static constexpr StateHasher Create() noexcept { return StateHasher{}; }

    // --- Folding integers: little-endian, two's complement --------------------------------------

    constexpr void AddByte(uint8_t b) noexcept { Value = (Value ^ b) * Prime; }
    // 1 for true, 0 for false.
    constexpr void AddBool(bool b) noexcept { AddByte(b ? 1 : 0); }
    constexpr void AddInt(int32_t v) noexcept { AddUInt(static_cast<uint32_t>(v)); }
    constexpr void AddUInt(uint32_t v) noexcept
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            AddByte(static_cast<uint8_t>(v >> shift));
        }
    }
    constexpr void AddLong(int64_t v) noexcept { AddULong(static_cast<uint64_t>(v)); }
    constexpr void AddULong(uint64_t v) noexcept
    {
        for (int shift = 0; shift < 64; shift += 8)
        {
            AddByte(static_cast<uint8_t>(v >> shift));
        }
    }

    // --- Folding strings ----------------------------------------------------------------------

    // An absent string folds as AddInt(-1); a present one as AddInt of its length in UTF-16 code
    // units, then each code unit's low byte and high byte. UTF-8 text is taken as its UTF-16
    // code units (a character past U+FFFF is two); malformed UTF-8 raises ArgumentError
    // "invalid UTF-8 text" and folds nothing.
    void AddString(std::optional<std::string_view> utf8);
    void AddString(std::optional<std::u16string_view> utf16) noexcept;
    void AddString(std::nullopt_t) noexcept { AddInt(-1); }

    // 0 for an absent string (not the digest of its four bytes); otherwise the digest of a new
    // hasher after AddString. Malformed UTF-8 raises as AddString does.
    static uint64_t HashString(std::optional<std::string_view> utf8);
    static uint64_t HashString(std::optional<std::u16string_view> utf16) noexcept;
    static constexpr uint64_t HashString(std::nullopt_t) noexcept { return 0; }
};

} // namespace Duskvane
