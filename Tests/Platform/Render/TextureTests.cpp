/*
 * Tests texture storage, mip building and PNG loading against pixel values worked out by hand.
 * EncodePng builds well-formed files with libpng, while HeaderOnlyPng writes chunks itself so that
 * a file can declare far more pixels than it carries. Those bytes go either straight to DecodePng,
 * which reports failure as null plus an error text, or through a temporary folder to LoadTexture,
 * which reports it as null and a logged warning. Image files hold the top row first and textures
 * the bottom row first, so expected pixels are flipped between the two.
 */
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
#include <zlib.h>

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
    // The braces zero the other fields, and libpng refuses an image whose version field is not
    // set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the needed byte count in size. A row stride of 0 means
    // tightly packed rows, so topDownRgba must hold width x height x 4 bytes; nothing here checks
    // that.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, topDownRgba.data(), 0, nullptr) == 0)
    {
        throw std::runtime_error("png size");
    }
    std::vector<uint8_t> bytes(size);
    // Here size goes in as the buffer's capacity and comes back as the bytes written, which is why
    // the vector is resized to it afterwards.
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, topDownRgba.data(), 0, nullptr) == 0)
    {
        throw std::runtime_error("png write");
    }
    bytes.resize(size);
    return bytes;
}

// A PNG of only a header, `imageData` bytes of image data and the end: a file that declares an
// image it may not hold.
std::vector<uint8_t> HeaderOnlyPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                                   std::size_t imageData)
{
    // The eight-byte PNG signature. With the chunks below the file comes to 8 + 25 (IHDR) + 12 +
    // imageData (IDAT) + 12 (IEND) bytes, so 65 for an imageData of 8.
    std::vector<uint8_t> file{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto put32 = [&file](uint32_t value)
    {
        // PNG integers are big-endian, so the highest byte goes first: 16384 is written as 00 00
        // 40 00.
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            file.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& body)
    {
        put32(static_cast<uint32_t>(body.size()));
        // Taken after the length is written, because a chunk's CRC covers its type and body but
        // not its length.
        const std::size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), body.begin(), body.end());
        put32(static_cast<uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
    };
    std::vector<uint8_t> header;
    // The size goes into a separate buffer rather than through put32, which appends to the file:
    // chunk needs the complete body to write its length first.
    for (const uint32_t value : {width, height})
    {
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            header.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    // The three zeros are the compression method, the filter method and no interlacing. They bring
    // the body to the 13 bytes an IHDR must have.
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    chunk("IHDR", header);
    std::vector<uint8_t> data(imageData, 0);
    if (imageData >= 2)
    {
        data[0] = 0x78; // a zlib stream's start
        data[1] = 0x9C;
    }
    chunk("IDAT", data);
    chunk("IEND", {});
    return file;
}

TEST(Texture2D, MipChainSizesAndSettings)
{
    Texture2D texture(2048, 512, TextureFormat::RGBA32, true, false, "Duskvane.Chart");
    EXPECT_EQ(texture.MipCount(), 12); // 2048 x 512 down to 1 x 1
    EXPECT_EQ(texture.MipWidth(11), 1);
    // The short side reaches 1 at level 9 (512 / 2^9) while the width there is still 2048 / 2^9 =
    // 4, so the chain runs on for two more levels.
    EXPECT_EQ(texture.MipHeight(9), 1);
    EXPECT_EQ(texture.MipWidth(9), 4);
    // Level 2 is a quarter of each side, 512 x 128, at four bytes a texel.
    EXPECT_EQ(texture.PixelData(2).size(), 512u * 128u * 4u);
    EXPECT_FALSE(texture.IsLinear());
    texture.SetWrap(TextureWrap::Clamp);
    texture.SetFilter(TextureFilter::Trilinear);
    texture.SetAnisotropy(4);
    EXPECT_EQ(texture.Wrap(), TextureWrap::Clamp);
    EXPECT_EQ(texture.Filter(), TextureFilter::Trilinear);
    EXPECT_EQ(texture.Anisotropy(), 4);
    // Too high an anisotropy is clamped to 16 and does not throw, unlike the sizes refused below.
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
        // The 32 bytes run from 0 to 248 in steps of 8, so no two are equal and a texel or channel
        // mixed up shows as a wrong value.
        texels[i] = static_cast<uint8_t>(i * 8);
    }
    texture.SetPixelData(std::span<const uint8_t>(texels));
    texture.Apply(true, false);
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), texture.PixelData(0).begin()));
    // Level 1 is 2 x 1: each texel the rounded mean of a 2 x 2 block of level 0.
    const std::span<const uint8_t> level1 = texture.PixelData(1);
    ASSERT_EQ(level1.size(), 8u);
    // The sum is taken in int, so it cannot wrap at 255, and the 2 rounds to nearest. Stored bytes
    // are averaged as they are, although this texture is not linear.
    const auto mean = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d)
    { return static_cast<uint8_t>((texels[a] + texels[b] + texels[c] + texels[d] + 2) / 4); };
    // Red of the left 2 x 2 block: a row is 16 bytes, so the offsets are 0 and 4, then 16 and 20.
    // The values 0, 32, 128 and 160 give 322 / 4 = 80.
    EXPECT_EQ(level1[0], mean(0, 4, 16, 20));
    // Alpha of the right block: 88, 120, 216 and 248 give 674 / 4 = 168.
    EXPECT_EQ(level1[7], mean(11 + 0, 15, 27, 31));
    EXPECT_EQ(texture.GetPixel(1, 0), Color32(texels[4], texels[5], texels[6], texels[7]).ToColor());
    EXPECT_EQ(texture.ApplyCount(), 1);

    // The second argument gives up the readable copy, after which both reading and writing pixel
    // data throw.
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
            // The largest R16 value is 4095 x 16 = 65520, which still fits in 16 bits.
            values[i] = static_cast<uint16_t>(format == TextureFormat::R16 ? i * 16 : 0x3c00); // 1.0 as half
        }
        texture.SetPixelData(std::span<const uint16_t>(values));
        texture.Apply(false, false);
        EXPECT_TRUE(texture.IsReadable());
        std::vector<uint16_t> back(values.size());
        std::memcpy(back.data(), texture.PixelData(0).data(), back.size() * 2);
        EXPECT_EQ(back, values) << ToString(format);
        // Texel (0, 1) is element 512, the first of the second row. As R16 it holds 8192, and
        // dividing by 65535 gives about 0.125.
        EXPECT_EQ(texture.GetPixel(0, 1).r, format == TextureFormat::R16 ? (512 * 16) / 65535.0f : 1.0f);
        const std::vector<uint16_t> wrongSize(100);
        EXPECT_THROW(texture.SetPixelData(std::span<const uint16_t>(wrongSize)), ArgumentError);
        // The count is right this time, so the refusal comes from elements that do not suit a
        // 16-bit format.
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
    // Averaging the raw bit patterns instead would give 0x4080, which is 2.25.
    EXPECT_EQ(mip, 0x4100);
}

TEST(Texture2D, WhiteTextureIsSharedAndWhite)
{
    Texture2D& white = Texture2D::White();
    // Equal addresses show one shared instance, so a change made through this reference would
    // reach every other user of it.
    EXPECT_EQ(&white, &Texture2D::White());
    EXPECT_EQ(white.GetPixel(3, 3), Color::White());
}

// Adds nothing to RenderTest; it gives the tests that decode or load images their own suite name
// on that fixture.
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
    // Row 0 is the file's last row, so blue is at (0, 0) and red at (0, 1). The white texel keeps
    // 255 beside alpha 128, so colour is not premultiplied.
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
            // The signature survives the cut, so a check of the first bytes alone would let this
            // case through.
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
    // The cached texture comes back even though this call passes no import settings; those of the
    // first load stay in force.
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/dive_pano"), pano);
    // Neither a missing file nor a path climbing out with ".." logs anything, so the single
    // warning counted below belongs to the broken file.
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/missing"), nullptr);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "../World/dive_pano"), nullptr);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/broken"), nullptr);
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/broken"), nullptr);
    const auto warnings = capture.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the decoder's own reason follows the prefix.
    EXPECT_EQ(warnings[0].rfind("[Render] texture 'World/broken' is unreadable: ", 0), 0u) << warnings[0];
}

TEST_F(TextureResourceTest, RefusesAFileTooShortForTheImageItDeclaresBeforeTakingItsMemory)
{
    // 65 bytes that declare 16384 x 16384 RGBA: taken at its word, 1 GiB before any image data.
    const std::vector<uint8_t> bomb = HeaderOnlyPng(16384, 16384, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    ASSERT_EQ(bomb.size(), 65u);
    struct Case
    {
        std::vector<uint8_t> png;
        const char* error;
    };
    // The last case has only two rows, yet at six bytes a pixel it needs 16384 x 2 x 6 = 196608
    // bytes. Deflate packs about 1032 to 1 at best, so 65 bytes could yield only some 67 KB.
    const Case cases[] = {
        {bomb, "the file is too short for the 16384 x 16384 image it declares"},
        // One bit a pixel still needs 32 MiB of pixel data, far beyond what 65 bytes inflate to.
        {HeaderOnlyPng(16384, 16384, 1, PNG_COLOR_TYPE_GRAY, 8),
         "the file is too short for the 16384 x 16384 image it declares"},
        {HeaderOnlyPng(16384, 2, 16, PNG_COLOR_TYPE_RGB, 8),
         "the file is too short for the 16384 x 2 image it declares"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(RenderResources::DecodePng(c.png, TextureImport{}, "Bomb", error), nullptr);
        EXPECT_EQ(error, c.error);
    }

    TempFolder folder;
    folder.Write("World/bomb.png", std::string(bomb.begin(), bomb.end()));
    const Resources resources(folder.Path());
    Log::Capture capture;
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/bomb"), nullptr);
    // The second load fails without a second warning, as for any file already found unreadable.
    EXPECT_EQ(RenderResources::LoadTexture(resources, "World/bomb"), nullptr);
    const auto warnings = capture.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "[Render] texture 'World/bomb' is unreadable: the file is too short for the 16384 x "
                           "16384 image it declares");
}

TEST_F(TextureResourceTest, AHighlyCompressedImageStillDecodes)
{
    // One flat colour packs close to the most deflate can pack; the length check must let it by.
    const int size = 1024;
    const std::vector<uint8_t> flat(static_cast<std::size_t>(size) * size * 4, 0);
    const std::vector<uint8_t> png = EncodePng(size, size, flat);
    // Makes sure the input is extreme enough to test the check: 4 MiB of pixels must pack into
    // fewer than 20972 bytes.
    ASSERT_LT(png.size() * 200, flat.size()) << png.size();
    std::string error;
    const auto texture = RenderResources::DecodePng(png, TextureImport{}, "Flat", error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->GetPixel(size - 1, size - 1), Color32(0, 0, 0, 0).ToColor());
}

TEST_F(TextureResourceTest, BackendAnswersFormatSupport)
{
    EXPECT_TRUE(Graphics::SupportsTextureFormat(TextureFormat::R16));
    // Support is switched per format, so turning R16 off leaves R16Half available.
    Graphics::Headless().SetTextureFormatSupported(TextureFormat::R16, false);
    EXPECT_FALSE(Graphics::SupportsTextureFormat(TextureFormat::R16));
    EXPECT_TRUE(Graphics::SupportsTextureFormat(TextureFormat::R16Half));
}

} // namespace
} // namespace Duskvane::Tests
