// Feeds arbitrary bytes to the texture reader. It must never crash or take memory for pixels a
// file cannot hold, must answer every input with either a texture and no error or an error and
// no texture, and an accepted texture must be an RGBA image within the size limit, readable, with
// its whole mip chain. The chunk checksums of the input are made right before it is read, so that
// mutations reach the reader's checks of sizes and data instead of stopping at a checksum.

#include "FuzzInvariant.h"
#include "Platform/Render/RenderResources.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

using namespace Duskvane::Platform;
using Duskvane::Fuzz::Accepted;
using Duskvane::Fuzz::Broken;

namespace
{

// Rewrites the checksum of every whole chunk after the signature.
void FixChunkChecksums(std::vector<uint8_t>& png)
{
    std::size_t at = 8;
    while (png.size() - at >= 12)
    {
        const uint32_t length = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                (uint32_t(png[at + 2]) << 8) | uint32_t(png[at + 3]);
        if (length > png.size() - at - 12)
        {
            return;
        }
        const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + at + 4, length + 4));
        const std::size_t end = at + 8 + length;
        for (int i = 0; i < 4; ++i)
        {
            png[end + static_cast<std::size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        }
        at = end + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> png(data, data + size);
    if (png.size() >= 8)
    {
        FixChunkChecksums(png);
    }
    std::string error;
    const auto texture = RenderResources::DecodePng(png, TextureImport{}, "Fuzz", error);
    if (!Accepted(texture != nullptr, error))
    {
        return 0;
    }
    const int32_t width = texture->Width();
    const int32_t height = texture->Height();
    if (width < 1 || height < 1 || width > Texture2D::MaxSize || height > Texture2D::MaxSize)
    {
        Broken("a texture outside the size limit");
    }
    if (texture->Format() != TextureFormat::RGBA32 || !texture->IsReadable())
    {
        Broken("an accepted texture is readable RGBA");
    }
    if (texture->PixelData(0).size() !=
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u)
    {
        Broken("the pixels differ from the size");
    }
    if (texture->MipWidth(texture->MipCount() - 1) != 1 && texture->MipHeight(texture->MipCount() - 1) != 1)
    {
        Broken("the mip chain stops short");
    }
    (void)texture->GetPixel(width - 1, height - 1);
    return 0;
}
