#include "Platform/Render/Texture2D.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using namespace Platform;

// A PNG of the given RGBA rows, top row first, as an image file stores them.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& topDownRgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, topDownRgba.data(), 0, nullptr) == 0)
    {
        throw std::runtime_error("png size");
    }
    std::vector<uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, topDownRgba.data(), 0, nullptr) == 0)
    {
        throw std::runtime_error("png write");
    }
    bytes.resize(size);
    return bytes;
}

TEST(Texture2D, MipChainSizesAndSettings)
{
    Texture2D texture(2048, 512, TextureFormat::RGBA32, true, false, "Duskvane.Chart");
    EXPECT_EQ(texture.MipCount(), 12); // 2048 x 512 down to 1 x 1
    EXPECT_EQ(texture.MipWidth(11), 1);
    EXPECT_EQ(texture.MipHeight(9), 1);
    EXPECT_EQ(texture.MipWidth(9), 4);
    EXPECT_EQ(texture.PixelData(2).size(), 512u * 128u * 4u);
    EXPECT_FALSE(texture.IsLinear());
    texture.SetWrap(TextureWrap::Clamp);
    texture.SetFilter(TextureFilter::Trilinear);
    texture.SetAnisotropy(4);
    EXPECT_EQ(texture.Wrap(), TextureWrap::Clamp);
    EXPECT_EQ(texture.Filter(), TextureFilter::Trilinear);
    EXPECT_EQ(texture.Anisotropy(), 4);
    texture.SetAnisotropy(99);
    EXPECT_EQ(texture.Anisotropy(), 16);

    Texture2D single(512, 8, TextureFormat::R16, false, true);
    EXPECT_EQ(single.MipCount(), 1);
    EXPECT_THROW(Texture2D(0, 8, TextureFormat::R16, false, true), ArgumentOutOfRangeError);
    EXPECT_THROW(Texture2D(8, 16385, TextureFormat::RGBA32, false, true), ArgumentOutOfRangeError);
}

TEST(Texture2D, PixelsUploadRegenerateAndReadBack)
{
    Texture2D texture(4, 2, TextureFormat::RGBA32, true, false);
    std::vector<uint8_t> texels(4 * 2 * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
    {
        texels[i] = static_cast<uint8_t>(i * 8);
    }
    texture.SetPixelData(std::span<const uint8_t>(texels));
    texture.Apply(true, false);
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), texture.PixelData(0).begin()));
    // Level 1 is 2 x 1: each texel the rounded mean of a 2 x 2 block of level 0.
    const std::span<const uint8_t> level1 = texture.PixelData(1);
    ASSERT_EQ(level1.size(), 8u);
    const auto mean = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d)
    { return static_cast<uint8_t>((texels[a] + texels[b] + texels[c] + texels[d] + 2) / 4); };
    EXPECT_EQ(level1[0], mean(0, 4, 16, 20));
    EXPECT_EQ(level1[7], mean(11 + 0, 15, 27, 31));
    EXPECT_EQ(texture.GetPixel(1, 0), Color32(texels[4], texels[5], texels[6], texels[7]).ToColor());
    EXPECT_EQ(texture.ApplyCount(), 1);

    texture.Apply(false, true);
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_THROW((void)texture.PixelData(0), InvalidOperationError);
    EXPECT_THROW(texture.SetPixelData(std::span<const uint8_t>(texels)), InvalidOperationError);
}

TEST(Texture2D, SixteenBitSingleChannelUploads)
{
    // The curtain's profile: 512 x 8, one level, written every time the window changes.
    for (const TextureFormat format : {TextureFormat::R16, TextureFormat::R16Half})
    {
        Texture2D texture(512, 8, format, false, true, "Duskvane.CurtainProfile");
        std::vector<uint16_t> values(512 * 8);
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            values[i] = static_cast<uint16_t>(format == TextureFormat::R16 ? i * 16 : 0x3c00); // 1.0 as half
        }
        texture.SetPixelData(std::span<const uint16_t>(values));
        texture.Apply(false, false);
        EXPECT_TRUE(texture.IsReadable());
        std::vector<uint16_t> back(values.size());
        std::memcpy(back.data(), texture.PixelData(0).data(), back.size() * 2);
        EXPECT_EQ(back, values) << ToString(format);
        EXPECT_EQ(texture.GetPixel(0, 1).r, format == TextureFormat::R16 ? (512 * 16) / 65535.0f : 1.0f);
        const std::vector<uint16_t> wrongSize(100);
        EXPECT_THROW(texture.SetPixelData(std::span<const uint16_t>(wrongSize)), ArgumentError);
        const std::vector<Color32> wrongKind(512 * 8);
        EXPECT_THROW(texture.SetPixelData(std::span<const Color32>(wrongKind)), ArgumentError);
    }
}

TEST(Texture2D, HalfFloatMipsAverageInFloat)
{
    Texture2D texture(2, 2, TextureFormat::R16Half, true, true);
    // 1.0, 2.0, 3.0, 4.0 as half floats: the mean 2.5 is 0x4100.
    const std::vector<uint16_t> values{0x3c00, 0x4000, 0x4200, 0x4400};
    texture.SetPixelData(std::span<const uint16_t>(values));
    texture.Apply(true);
    uint16_t mip;
    std::memcpy(&mip, texture.PixelData(1).data(), 2);
    EXPECT_EQ(mip, 0x4100);
}

TEST(Texture2D, WhiteTextureIsSharedAndWhite)
{
    Texture2D& white = Texture2D::White();
    EXPECT_EQ(&white, &Texture2D::White());
    EXPECT_EQ(white.GetPixel(3, 3), Color::White());
}

class TextureResourceTest : public RenderTest
{
};

TEST_F(TextureResourceTest, DecodesPngWithTheBottomRowFirst)
{
    // 2 x 2: top row red, green; bottom row blue, white (half transparent).
    const std::vector<uint8_t> topDown{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const std::vector<uint8_t> png = EncodePng(2, 2, topDown);
    std::string error;
    const auto texture = RenderResources::DecodePng(png, TextureImport{}, "Test", error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Format(), TextureFormat::RGBA32);
    EXPECT_EQ(texture->MipCount(), 2);
    EXPECT_EQ(texture->GetPixel(0, 0), Color32(0, 0, 255, 255).ToColor());
    EXPECT_EQ(texture->GetPixel(1, 0), Color32(255, 255, 255, 128).ToColor());
    EXPECT_EQ(texture->GetPixel(0, 1), Color32(255, 0, 0, 255).ToColor());
    EXPECT_TRUE(texture->IsReadable());
}

TEST_F(TextureResourceTest, RefusesBytesThatAreNotAPng)
{
    const std::vector<std::vector<uint8_t>> bad{
        {},
        {'n', 'o', 't', ' ', 'p', 'n', 'g'},
        []
        {
            auto png = EncodePng(1, 1, {1, 2, 3, 4});
            png.resize(png.size() / 2); // truncated
            return png;
        }(),
    };
    for (std::size_t i = 0; i < bad.size(); ++i)
    {
        std::string error;
        EXPECT_EQ(RenderResources::DecodePng(bad[i], TextureImport{}, "Bad", error), nullptr) << i;
        EXPECT_FALSE(error.empty()) << i;
    }
}

TEST_F(TextureResourceTest, LoadsByResourcePathOnceAndWarnsOnceForABrokenFile)
{
    TempFolder folder;
    const std::vector<uint8_t> png = EncodePng(1, 1, {10, 20, 30, 40});
    folder.Write("World/dive_pano.png", std::string(png.begin(), png.end()));
    folder.Write("World/broken.png", "garbage");
    const Resources resources(folder.Path());

    Log::Capture capture;
    TextureImport import;
    import.Linear = true;
    import.Wrap = TextureWrap::Clamp;
    Texture2D* pano = RenderResources::LoadTexture(resources, "World/dive_pano", import);
    ASSERT_NE(pano, nullptr);
    EXPECT_EQ(pano->Name(), "dive_pano");
    EXPECT_TRUE(pano->IsLinear());
    EXPECT_EQ(pano->Wrap(), TextureWrap::Clamp);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/dive_pano"), pano);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/missing"), nullptr);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "../World/dive_pano"), nullptr);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/broken"), nullptr);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/broken"), nullptr);
    const auto warnings = capture.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("[Render] texture 'World/broken' is unreadable: ", 0), 0u) << warnings[0];
}

TEST_F(TextureResourceTest, BackendAnswersFormatSupport)
{
    EXPECT_TRUE(Graphics::SupportsTextureFormat(TextureFormat::R16));
    Graphics::Headless().SetTextureFormatSupported(TextureFormat::R16, false);
    EXPECT_FALSE(Graphics::SupportsTextureFormat(TextureFormat::R16));
    EXPECT_TRUE(Graphics::SupportsTextureFormat(TextureFormat::R16Half));
}

} // namespace
} // namespace Duskvane::Tests
