#pragma once
// Writes a picture (tightly packed RGBA rows, top row first) as an 8-bit RGBA PNG file.

#include <cstdint>
#include <span>
#include <string>

namespace Duskvane::Platform
{

// False with the reason when the file cannot be written.
bool WritePng(const std::string& path, std::span<const uint8_t> rgba, int32_t width, int32_t height,
              std::string& error);

} // namespace Duskvane::Platform
