/*
 * Pins the exact digests of StateHasher, a running FNV-1a 64-bit hash over typed fields. Each Add
 * call folds a field's bytes into Value, so the result depends on the bytes, their width and the
 * order of calls. Some expectations are literal digests, while others spell out the bytes by hand
 * and fold them through DigestOfBytes. HashString is the one-shot form for a single text, and it
 * differs from AddString when the text is absent.
 */
#include "Simulation/Determinism/StateHasher.h"

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace Duskvane
{
namespace
{

// The digest of a raw byte sequence, folded one byte at a time.
uint64_t DigestOfBytes(std::initializer_list<uint8_t> bytes)
{
    StateHasher h = StateHasher::Create();
    for (const uint8_t b : bytes)
    {
        h.AddByte(b);
    }
    return h.Value;
}

TEST(StateHasher, StartsAtTheOffsetBasis)
{
    // Written out as literals, so that a changed constant fails here and does not silently shift
    // the digests.
    EXPECT_EQ(StateHasher::OffsetBasis, 0xCBF29CE484222325ull);
    EXPECT_EQ(StateHasher::Prime, 0x100000001B3ull);
    EXPECT_EQ(StateHasher::Create().Value, StateHasher::OffsetBasis);
    // A default-constructed hasher is ready to use and equals one from Create.
    EXPECT_EQ(StateHasher{}.Value, StateHasher::OffsetBasis);
}

TEST(StateHasher, FoldsBytesAsFnv1a64)
{
    // Published FNV-1a 64-bit vectors.
    EXPECT_EQ(DigestOfBytes({}), 0xcbf29ce484222325ull);
    // One byte is enough to tell FNV-1a, which xors before it multiplies, from FNV-1, which
    // multiplies first.
    EXPECT_EQ(DigestOfBytes({'a'}), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(DigestOfBytes({'f', 'o', 'o', 'b', 'a', 'r'}), 0x85944171f73967e8ull);
}

TEST(StateHasher, FoldsIntegersLittleEndianAtTheirWidth)
{
    struct Case
    {
        const char* what;
        uint64_t digest;
        uint64_t expected;
    };
    // Runs one Add call on a fresh hasher, so the cases cannot influence each other.
    const auto fold = [](auto add)
    {
        StateHasher h = StateHasher::Create();
        add(h);
        return h.Value;
    };
    // The first cases show byte order and width: 0x01020304 goes in as 4, 3, 2, 1, and -2 as its
    // two's complement bytes, FE first. They lean on AddByte through DigestOfBytes, so the literal
    // digests further down guard against a fault common to both sides.
    const Case cases[] = {
        {"bool true", fold([](StateHasher& h) { h.AddBool(true); }), DigestOfBytes({1})},
        {"bool false", fold([](StateHasher& h) { h.AddBool(false); }), DigestOfBytes({0})},
        {"int 0x01020304", fold([](StateHasher& h) { h.AddInt(0x01020304); }), DigestOfBytes({4, 3, 2, 1})},
        {"int -2", fold([](StateHasher& h) { h.AddInt(-2); }), DigestOfBytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"uint 0xDEADBEEF", fold([](StateHasher& h) { h.AddUInt(0xDEADBEEFu); }),
         DigestOfBytes({0xEF, 0xBE, 0xAD, 0xDE})},
        {"long -2", fold([](StateHasher& h) { h.AddLong(-2); }),
         DigestOfBytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"ulong 0x0102030405060708", fold([](StateHasher& h) { h.AddULong(0x0102030405060708ull); }),
         DigestOfBytes({8, 7, 6, 5, 4, 3, 2, 1})},
        // Absolute digests worked out apart from this code.
        {"int 1 absolute", fold([](StateHasher& h) { h.AddInt(1); }), 0xad2aca7747985764ull},
        {"int -2 absolute", fold([](StateHasher& h) { h.AddInt(-2); }), 0x7053767088d9a6c0ull},
        {"long -2 absolute", fold([](StateHasher& h) { h.AddLong(-2); }), 0xfc1a35225397861cull},
        {"ulong absolute", fold([](StateHasher& h) { h.AddULong(0x0102030405060708ull); }),
         0x0c6d4496e17859d5ull},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.digest, c.expected) << c.what;
    }

    // Width matters: the same value folded as 4 and as 8 bytes differs.
    StateHasher asInt = StateHasher::Create();
    asInt.AddInt(7);
    StateHasher asLong = StateHasher::Create();
    asLong.AddLong(7);
    // The long adds four more zero bytes. A zero byte still changes the digest, because the
    // multiplication by the prime takes place regardless.
    EXPECT_NE(asInt.Value, asLong.Value);
}

TEST(StateHasher, HashesStringsAsLengthPrefixedUtf16)
{
    // Folded as the length 3 in four bytes, then 61 00 62 00 63 00.
    EXPECT_EQ(StateHasher::HashString("abc"), 0xD9EE6AEACCB04636ull);
    EXPECT_EQ(StateHasher::HashString(""), 0x4D25767F9DCE13F5ull);
    EXPECT_EQ(StateHasher::HashString("p-12"), 0x2dd6af0fefe86a07ull);
    // U+00E9 is one code unit, folded E9 00.
    EXPECT_EQ(StateHasher::HashString("\xC3\xA9"), 0xfbd9eec73c220c95ull);
    // U+1F600 is a surrogate pair: length 3 for "a" plus the pair, units D83D then DE00.
    EXPECT_EQ(StateHasher::HashString("a\xF0\x9F\x98\x80"), 0x9e3eac1e7dd6bdd0ull);
    // The length counts UTF-16 units: 3 here, although the text has 5 bytes in UTF-8 and 2
    // characters. Each unit goes in low byte first, so D83D becomes 3D D8.
    EXPECT_EQ(StateHasher::HashString("a\xF0\x9F\x98\x80"),
              DigestOfBytes({3, 0, 0, 0, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE}));

    // Text given as UTF-16 folds exactly like the same text in UTF-8.
    EXPECT_EQ(StateHasher::HashString(u"abc"), 0xD9EE6AEACCB04636ull);
    EXPECT_EQ(StateHasher::HashString(u"a\U0001F600"), 0x9e3eac1e7dd6bdd0ull);
    EXPECT_EQ(StateHasher::HashString(std::u16string(u"\u00E9")), 0xfbd9eec73c220c95ull);

    // The empty string folds only its four-byte length.
    EXPECT_EQ(StateHasher::HashString(""), DigestOfBytes({0, 0, 0, 0}));
}

TEST(StateHasher, AbsentStringFoldsMinusOneButHashesToZero)
{
    StateHasher absent = StateHasher::Create();
    absent.AddString(std::nullopt);
    StateHasher minusOne = StateHasher::Create();
    minusOne.AddInt(-1);
    // Minus one stands where the length would be. No real text has that length, so an absent
    // string cannot be mistaken for an empty one, which folds 0.
    EXPECT_EQ(absent.Value, minusOne.Value);
    EXPECT_EQ(absent.Value, 0x994f76653e2a3951ull);

    // Absent through every way of saying it.
    const std::optional<std::string> noId;
    const std::optional<std::u16string> noUnits;
    StateHasher viaOptional = StateHasher::Create();
    viaOptional.AddString(noId);
    StateHasher viaUnits = StateHasher::Create();
    viaUnits.AddString(noUnits);
    EXPECT_EQ(viaOptional.Value, minusOne.Value);
    EXPECT_EQ(viaUnits.Value, minusOne.Value);

    // HashString gives a plain 0 for an absent text, not the digest of the folded -1 that
    // AddString would leave.
    EXPECT_EQ(StateHasher::HashString(std::nullopt), 0u);
    EXPECT_EQ(StateHasher::HashString(noId), 0u);
    EXPECT_EQ(StateHasher::HashString(noUnits), 0u);
    // Absent and empty stay apart.
    EXPECT_NE(StateHasher::HashString(std::optional<std::string>("")), 0u);
    const std::optional<std::string> id = "p-12";
    // An optional that holds a text hashes like the bare text: this is the same digest as for the
    // literal above.
    EXPECT_EQ(StateHasher::HashString(id), 0x2dd6af0fefe86a07ull);
}

TEST(StateHasher, MalformedUtf8IsRefusedAndFoldsNothing)
{
    StateHasher h = StateHasher::Create();
    // Moves the hasher off its starting value, so that a refusal which reset it would be noticed
    // too.
    h.AddInt(5);
    const uint64_t before = h.Value;
    // A stray continuation byte, a truncated sequence and an encoded surrogate.
    for (const char* bad : {"a\x80", "\xE2\x82", "\xED\xA0\x80"})
    {
        EXPECT_THROW(h.AddString(bad), ArgumentError) << bad;
        // The first bad text opens with a valid letter, so neither that letter nor a length may
        // have been folded by the time the error is thrown.
        EXPECT_EQ(h.Value, before);
        // Malformed text throws here as well; returning 0 would make it look absent.
        EXPECT_THROW(StateHasher::HashString(bad), ArgumentError);
    }
}

TEST(StateHasher, FoldsAMixedStreamInOrder)
{
    StateHasher h = StateHasher::Create();
    h.AddInt(5);
    h.AddByte(2);
    h.AddBool(true);
    // This and the next call fold the same eight FF bytes: signedness leaves no trace in the
    // digest, only width and value do.
    h.AddLong(-1);
    h.AddULong(0xFFFFFFFFFFFFFFFFull);
    h.AddString("v3-lite");
    h.AddString(std::nullopt);
    h.AddUInt(0xDEADBEEFu);
    EXPECT_EQ(h.Value, 0xcda7226303607d94ull);

    // The same fields in another order give another digest.
    StateHasher swapped = StateHasher::Create();
    // The stream is 02 05 00 00 00 here and 05 00 00 00 02 in the lambda below.
    swapped.AddByte(2);
    swapped.AddInt(5);
    EXPECT_NE(swapped.Value,
              []
              {
                  StateHasher s = StateHasher::Create();
                  s.AddInt(5);
                  s.AddByte(2);
                  return s.Value;
              }());
}

} // namespace
} // namespace Duskvane
