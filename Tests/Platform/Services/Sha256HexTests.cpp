/*
 * Compares Sha256Hex with known digests and checks that the text and byte-span overloads agree,
 * including on input that string handling could cut short or alter.
 */
#include "Platform/Services/Sha256Hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Duskvane::Platform;

namespace
{

// Returns a view of the same memory without copying, so the text must outlive the span.
std::span<const uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

// The published SHA-256 example messages, through both overloads.
TEST(Sha256Hex, KnownMessages)
{
    // The lengths matter as well as the contents. With 56 bytes, the message plus one padding byte
    // and the 8-byte length makes 65, just over a 64-byte block, so a second block is needed.
    const struct
    {
        std::string Message;
        const char* Digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", // 448 bits
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrs"
         "tnopqrstu", // 896 bits
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Digest, Sha256Hex(std::string_view(c.Message))) << c.Message.size() << " bytes";
        EXPECT_EQ(c.Digest, Sha256Hex(AsBytes(c.Message))) << c.Message.size() << " bytes";
    }
}

// Every byte counts: embedded zeros, high bytes and a byte-order mark are hashed as they are.
TEST(Sha256Hex, HashesRawBytes)
{
    const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x80, 0x00};
    const std::string digest = Sha256Hex(std::span<const uint8_t>(bytes));
    // The length is passed explicitly because the literal starts with a zero byte and would
    // otherwise count as empty.
    EXPECT_EQ(digest, Sha256Hex(std::string_view("\x00\xFF\x80\x00", 4)));
    EXPECT_NE(digest, Sha256Hex(std::string_view("\x00\xFF\x80", 3)));
    EXPECT_EQ(64u, digest.size());
    EXPECT_EQ(std::string::npos, digest.find_first_not_of("0123456789abcdef"));

    EXPECT_NE(Sha256Hex(std::string_view("\xEF\xBB\xBF{}")), Sha256Hex(std::string_view("{}")));
    // A default span has a null data pointer, while the empty literal has a valid one; both must
    // hash as zero bytes.
    EXPECT_EQ(Sha256Hex(std::string_view("")), Sha256Hex(std::span<const uint8_t>()));
}
