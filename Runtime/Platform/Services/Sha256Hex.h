#pragma once
// The SHA-256 digest of a byte sequence as 64 lower-case hexadecimal characters, the form in
// which scenario, gift and bake records name the exact bytes of a packed file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{

// Hashes the bytes exactly as given (a byte-order mark or a trailing newline included).
// Raises std::runtime_error only if the crypto library itself fails.
std::string Sha256Hex(std::span<const uint8_t> bytes);
std::string Sha256Hex(std::string_view bytes);

} // namespace Duskvane::Platform
