/*
 * Runs OpenSSL's one-shot EVP digest over a byte sequence and spells the result in lower-case hex.
 * Both public overloads hand pointer and size to one helper, so equal bytes give equal text
 * whichever type carries them.
 */
#include "Platform/Services/Sha256Hex.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace Duskvane::Platform
{

namespace
{

std::string DigestHex(const void* data, std::size_t size)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestSize = 0;
    // A null pointer with size 0 is what an empty span may carry; give the library a real one.
    static const unsigned char nothing = 0;
    if (EVP_Digest(size == 0 ? &nothing : data, size, digest.data(), &digestSize, EVP_sha256(), nullptr) !=
            1 ||
        digestSize != 32)
    {
        throw std::runtime_error("SHA-256 could not be computed");
    }
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text(2 * digestSize, '0');
    for (unsigned int i = 0; i < digestSize; ++i)
    {
        // The high four bits come first, so the byte 0xA7 at index 0 fills characters 0 and 1 with
        // "a7".
        text[2 * i] = hexDigits[digest[i] >> 4];
        text[2 * i + 1] = hexDigits[digest[i] & 0x0F];
    }
    return text;
}

} // namespace

std::string Sha256Hex(std::span<const uint8_t> bytes)
{
    return DigestHex(bytes.data(), bytes.size());
}

std::string Sha256Hex(std::string_view bytes)
{
    return DigestHex(bytes.data(), bytes.size());
}

} // namespace Duskvane::Platform
