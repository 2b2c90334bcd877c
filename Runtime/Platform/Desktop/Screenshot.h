#pragma once
// Writes a picture (tightly packed RGBA rows, top row first) as an 8-bit RGBA PNG file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

// The PNG file's bytes, for a caller that writes them itself; false with the reason when the
// picture cannot be encoded.
bool EncodePng(std::span<const uint8_t> rgba, int32_t width, int32_t height, std::vector<uint8_t>& png,
               std::string& error);

// False with the reason when the file cannot be written.
bool WritePng(const std::string& path, std::span<const uint8_t> rgba, int32_t width, int32_t height,
              std::string& error);

} // namespace Duskvane::Platform
