// Feeds arbitrary bytes to the texture reader. It must never crash or take memory for pixels a
// file cannot hold, must answer every input with either a texture and no error or an error and
// no texture, and an accepted texture must be an RGBA image within the size limit, readable, with
// its whole mip chain.

#include "FuzzInvariant.h"
#include "Platform/Render/RenderResources.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace Duskvane::Platform;
using Duskvane::Fuzz::Accepted;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string error;
    const auto texture =
        RenderResources::DecodePng(std::span<const uint8_t>(data, size), TextureImport{}, "Fuzz", error);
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
