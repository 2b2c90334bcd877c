/*
 * Turns tightly packed RGBA pixels into PNG data through libpng's simplified API, either in a
 * memory buffer or straight into a file. Both paths first check the pixel count, then fill a fresh
 * image description, and report failure as false plus a text in the caller's error string, which
 * success leaves untouched.
 */
#include "Platform/Desktop/Screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Duskvane::Platform
{

namespace
{

bool SizeMatches(std::span<const uint8_t> rgba, int32_t width, int32_t height, std::string& error)
{
    // Widening each side before multiplying keeps a large picture from overflowing 32 bits; 2 by 3
    // pixels need exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    {
        error = "the picture's size does not match its pixels";
        return false;
    }
    return true;
}

png_image RgbaImage(int32_t width, int32_t height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return image;
}

} // namespace

bool EncodePng(std::span<const uint8_t> rgba, int32_t width, int32_t height, std::vector<uint8_t>& png,
               std::string& error)
{
    if (!SizeMatches(rgba, width, height, error))
    {
        return false;
    }
    // Copies the message out before the image is freed, and empties the output so no partial PNG
    // remains.
    const auto failed = [&](png_image& image)
    {
        error =
            image.message[0] != '\0' ? std::string(image.message) : std::string("cannot encode the picture");
        png_image_free(&image);
        png.clear();
        return false;
    };
    // The first call only measures; the second writes into a buffer of that size.
    png_image image = RgbaImage(width, height);
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), width * 4, nullptr) == 0)
    {
        return failed(image);
    }
    png.resize(size);
    // The measuring call has already used the image, so writing starts from a new one.
    image = RgbaImage(width, height);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), width * 4, nullptr) == 0)
    {
        return failed(image);
    }
    // The second call stores the bytes really written in size, so any surplus is cut off.
    png.resize(size);
    return true;
}

bool WritePng(const std::string& path, std::span<const uint8_t> rgba, int32_t width, int32_t height,
              std::string& error)
{
    if (!SizeMatches(rgba, width, height, error))
    {
        return false;
    }
    png_image image = RgbaImage(width, height);
    // Cleared so that the fallback text below cannot come from an earlier, unrelated failure.
    errno = 0;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr) == 0)
    {
        error = image.message[0] != '\0' ? std::string(image.message) : std::string(std::strerror(errno));
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace Duskvane::Platform
