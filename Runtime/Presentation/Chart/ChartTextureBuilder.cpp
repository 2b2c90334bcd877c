/*
 * Paints the field into a pixel buffer on the CPU, then uploads it as a texture with its sampling
 * settings applied.
 */
#include "Presentation/Chart/ChartTextureBuilder.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Texture2D.h"
#include "Presentation/Chart/Pure/ChartPainter.h"

namespace Duskvane::Presentation
{

std::unique_ptr<Platform::Texture2D> ChartTextureBuilder::Build(const ChartHeightField* field, int32_t width,
                                                                int32_t height, bool keepReadable)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    // The height is settled before painting, because the pixel buffer and the texture must have
    // the same size.
    if (height <= 0)
        height = ChartPainter::HeightFor(field, width);
    const std::vector<uint8_t> pixels = ChartPainter::Paint(field, width, height, true);
    auto texture = std::make_unique<Platform::Texture2D>(width, height, Platform::TextureFormat::RGBA32, true,
                                                         false, TextureName);
    texture->SetWrap(Platform::TextureWrap::Clamp);
    texture->SetFilter(Platform::TextureFilter::Trilinear);
    texture->SetAnisotropy(4);
    texture->SetPixelData(std::span<const uint8_t>(pixels));
    // The pixels must be set before this call, which uploads them; the flag is inverted because
    // Apply takes whether to drop the CPU copy.
    texture->Apply(true, !keepReadable);
    return texture;
}

} // namespace Duskvane::Presentation
