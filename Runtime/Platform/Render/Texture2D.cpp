/*
 * Stores each mip level as its own byte vector, with the number of levels and their sizes fixed by
 * the constructor. The SetPixelData overloads check the element type where needed and meet in
 * WriteLevel, which replaces one whole level. Apply can then rebuild the smaller levels from level
 * 0, overwriting anything written to them by hand, and can end CPU access for good. The half-float
 * helpers serve that averaging and GetPixel.
 */
#include "Platform/Render/Texture2D.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Duskvane::Platform
{
namespace
{

// IEEE half precision <-> single precision, for averaging half-float mip levels.
float HalfToFloat(uint16_t h) noexcept
{
    const uint32_t sign = (h >> 15) & 1u;
    const uint32_t exponent = (h >> 10) & 0x1fu;
    const uint32_t mantissa = h & 0x3ffu;
    float value;
    // Zero and subnormals have no implicit leading bit, so the mantissa counts steps of 2^-24
    // directly.
    if (exponent == 0)
    {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    }
    else if (exponent == 31)
    {
        value = mantissa == 0 ? INFINITY : NAN;
    }
    else
    {
        // Puts back the implicit leading bit, then removes the exponent bias of 15 and the 10
        // mantissa bits, 25 in all. 0x3c00 has exponent 15 and mantissa 0: 1024 * 2^-10 = 1.
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    }
    return sign != 0 ? -value : value;
}

// Moves the sign from bit 31 to bit 15, then treats NaN, overflow, subnormal and normal magnitudes
// in turn. The later branches rely on the earlier ones having removed the values they cannot
// encode.
uint16_t FloatToHalf(float f) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    if (std::isnan(f))
    {
        return static_cast<uint16_t>(sign | 0x7e00u);
    }
    const float magnitude = std::fabs(f);
    // The largest finite half is 65504 and the next step would be 65536. 65520 lies midway, so
    // from there on rounding to nearest gives infinity.
    if (magnitude >= 65520.0f)
    {
        return static_cast<uint16_t>(sign | 0x7c00u);
    }
    // A magnitude just under 2^-14 can round up to 1024 units. Its bits, 0x0400, are those of the
    // smallest normal half, so this carry needs no extra step.
    if (magnitude < std::ldexp(1.0f, -14))
    {
        // Subnormal half: the value in units of 2^-24, rounded to nearest.
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::lrint(std::ldexp(magnitude, 24))));
    }
    int exponent;
    const float fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    auto mantissa = static_cast<uint32_t>(std::lrint(std::ldexp(fraction, 11))); // 1024..2048
    // Rounding can carry past 11 bits. 1.9999 splits into 0.99995 * 2^1 and rounds to 2048; as
    // 1024 with the exponent raised to 2 it encodes as 0x4000, which is 2.
    if (mantissa == 2048)
    {
        mantissa = 1024;
        ++exponent;
    }
    // frexp gives a fraction from 0.5 up to 1, an exponent one higher than the 1.x form, hence 14
    // and not the bias of 15. 1.0 is 0.5 * 2^1, so biased is 15 and the result 0x3c00.
    const auto biased = static_cast<uint32_t>(exponent + 14);
    return static_cast<uint16_t>(sign | (biased << 10) | (mantissa & 0x3ffu));
}

} // namespace

std::string ToString(TextureFormat value)
{
    switch (value)
    {
    case TextureFormat::RGBA32:
        return "RGBA32";
    case TextureFormat::R16:
        return "R16";
    case TextureFormat::R16Half:
        return "R16Half";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(TextureWrap value)
{
    switch (value)
    {
    case TextureWrap::Repeat:
        return "Repeat";
    case TextureWrap::Clamp:
        return "Clamp";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(TextureFilter value)
{
    switch (value)
    {
    case TextureFilter::Point:
        return "Point";
    case TextureFilter::Bilinear:
        return "Bilinear";
    case TextureFilter::Trilinear:
        return "Trilinear";
    }
    return std::to_string(static_cast<int>(value));
}

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear,
                     std::string name)
    : RenderObject(std::move(name)), _width(width), _height(height), _format(format), _linear(linear)
{
    if (width < 1 || width > MaxSize)
    {
        throw ArgumentOutOfRangeError("width", "texture size must be 1..16384 texels");
    }
    if (height < 1 || height > MaxSize)
    {
        throw ArgumentOutOfRangeError("height", "texture size must be 1..16384 texels");
    }
    // Must come before the levels are sized: a value outside the enum has 0 bytes per texel and
    // would give empty levels.
    if (BytesPerTexel(format) == 0)
    {
        throw ArgumentError("unknown texture format", "format");
    }
    // Halves both sides, rounding down, until 1 x 1. A 5 x 3 RGBA32 texture gets levels of 5 x 3,
    // 2 x 1 and 1 x 1, or 60, 8 and 4 bytes.
    int32_t w = width;
    int32_t h = height;
    for (;;)
    {
        _levels.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                 static_cast<std::size_t>(BytesPerTexel(format)),
                             uint8_t{0});
        if (!mipChain || (w == 1 && h == 1))
        {
            break;
        }
        // Holding a side at 1 lets the longer one go on shrinking: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

Texture2D& Texture2D::White()
{
    // Built on the first call and never deleted here, so the reference does not end with static
    // destruction. All callers share the one object, and a change to it reaches them all.
    static Texture2D* white = []
    {
        auto* texture = new Texture2D(4, 4, TextureFormat::RGBA32, false, false, "White");
        std::vector<uint8_t> bytes(4 * 4 * 4, uint8_t{255});
        texture->SetPixelData(std::span<const uint8_t>(bytes));
        texture->Apply(false, false);
        return texture;
    }();
    return *white;
}

int32_t Texture2D::BytesPerTexel(TextureFormat format) noexcept
{
    switch (format)
    {
    case TextureFormat::RGBA32:
        return 4;
    case TextureFormat::R16:
    case TextureFormat::R16Half:
        return 2;
    }
    return 0;
}

void Texture2D::CheckLevel(int32_t level) const
{
    if (level < 0 || level >= MipCount())
    {
        throw ArgumentOutOfRangeError("mipLevel", "mip level outside the texture's levels");
    }
}

int32_t Texture2D::MipWidth(int32_t level) const
{
    CheckLevel(level);
    // The shift gives the same result as the constructor's repeated halving, so it agrees with the
    // level's stored byte count.
    return std::max(1, _width >> level);
}

int32_t Texture2D::MipHeight(int32_t level) const
{
    CheckLevel(level);
    return std::max(1, _height >> level);
}

void Texture2D::SetWrap(TextureWrap mode)
{
    _wrap = mode;
    Touch();
}

void Texture2D::SetFilter(Platform::TextureFilter mode)
{
    _filter = mode;
    Touch();
}

void Texture2D::SetAnisotropy(int32_t level)
{
    _aniso = std::clamp(level, 0, 16);
    Touch();
}

void Texture2D::CheckReadable() const
{
    if (!_readable)
    {
        throw InvalidOperationError("texture is not readable");
    }
}

// Every check comes before the copy, so a call that throws leaves the level as it was. Other
// levels are not touched: after a write to level 0 they hold their old texels until Apply
// regenerates them.
void Texture2D::WriteLevel(const uint8_t* bytes, std::size_t size, int32_t mipLevel)
{
    CheckReadable();
    CheckLevel(mipLevel);
    std::vector<uint8_t>& level = _levels[static_cast<std::size_t>(mipLevel)];
    if (size != level.size())
    {
        throw ArgumentError("pixel data size differs from the mip level's size", "data");
    }
    if (size > 0)
    {
        std::memcpy(level.data(), bytes, size);
    }
    Touch();
}

void Texture2D::SetPixelData(std::span<const uint8_t> bytes, int32_t mipLevel)
{
    WriteLevel(bytes.data(), bytes.size(), mipLevel);
}

void Texture2D::SetPixelData(std::span<const uint16_t> values, int32_t mipLevel)
{
    if (_format == TextureFormat::RGBA32)
    {
        throw ArgumentError("16-bit pixel values need an R16 or R16Half texture", "values");
    }
    WriteLevel(reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes(), mipLevel);
}

void Texture2D::SetPixelData(std::span<const Color32> texels, int32_t mipLevel)
{
    // The texels are copied as raw bytes, which needs Color32 to be exactly as large as an RGBA32
    // texel.
    static_assert(sizeof(Color32) == 4);
    if (_format != TextureFormat::RGBA32)
    {
        throw ArgumentError("8-bit RGBA texels need an RGBA32 texture", "texels");
    }
    WriteLevel(reinterpret_cast<const uint8_t*>(texels.data()), texels.size_bytes(), mipLevel);
}

std::span<const uint8_t> Texture2D::PixelData(int32_t mipLevel) const
{
    CheckReadable();
    CheckLevel(mipLevel);
    return _levels[static_cast<std::size_t>(mipLevel)];
}

std::span<const uint8_t> Texture2D::UploadBytes(int32_t mipLevel) const
{
    CheckLevel(mipLevel);
    return _levels[static_cast<std::size_t>(mipLevel)];
}

Color Texture2D::GetPixel(int32_t x, int32_t y) const
{
    CheckReadable();
    if (x < 0 || x >= _width || y < 0 || y >= _height)
    {
        throw ArgumentOutOfRangeError("x", "texel outside the texture");
    }
    const std::vector<uint8_t>& level = _levels[0];
    // Rows follow one another without padding: in a texture 4 wide, (1, 2) is texel 9, at byte 36
    // for RGBA32 and byte 18 for the 16-bit formats.
    const std::size_t texel =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
    if (_format == TextureFormat::RGBA32)
    {
        const uint8_t* p = &level[texel * 4];
        return Color32(p[0], p[1], p[2], p[3]).ToColor();
    }
    uint16_t value;
    std::memcpy(&value, &level[texel * 2], sizeof value);
    // R16 maps 0..65535 onto 0..1, while a half is returned as stored and may be negative or above
    // 1.
    const float v = _format == TextureFormat::R16 ? static_cast<float>(value) / 65535.0f : HalfToFloat(value);
    return {v, v, v, 1.0f};
}

// Each level is averaged from the one before it, so the levels must be built in rising order.
// Level 0 is only read.
void Texture2D::RegenerateMips()
{
    const int32_t channels = _format == TextureFormat::RGBA32 ? 4 : 1;
    for (int32_t level = 1; level < MipCount(); ++level)
    {
        const std::vector<uint8_t>& source = _levels[static_cast<std::size_t>(level - 1)];
        std::vector<uint8_t>& target = _levels[static_cast<std::size_t>(level)];
        const int32_t sw = MipWidth(level - 1);
        const int32_t sh = MipHeight(level - 1);
        const int32_t tw = MipWidth(level);
        const int32_t th = MipHeight(level);
        for (int32_t y = 0; y < th; ++y)
        {
            for (int32_t x = 0; x < tw; ++x)
            {
                // The clamp matters when a source side is 1: both samples then fall on the same
                // texel, so an 8 x 1 level averages pairs. With a source width of 5 the two target
                // texels read columns 0 to 3.
                const int32_t x0 = std::min(2 * x, sw - 1);
                const int32_t x1 = std::min(2 * x + 1, sw - 1);
                const int32_t y0 = std::min(2 * y, sh - 1);
                const int32_t y1 = std::min(2 * y + 1, sh - 1);
                const int32_t xs[4] = {x0, x1, x0, x1};
                const int32_t ys[4] = {y0, y0, y1, y1};
                const std::size_t out = static_cast<std::size_t>(y * tw + x);
                for (int32_t c = 0; c < channels; ++c)
                {
                    if (_format == TextureFormat::RGBA32)
                    {
                        uint32_t sum = 0;
                        for (int k = 0; k < 4; ++k)
                        {
                            sum += source[static_cast<std::size_t>((ys[k] * sw + xs[k]) * 4 + c)];
                        }
                        // Adding 2 rounds to the nearest value, halves upward: 0, 0, 1, 1 sum to 2
                        // and give 1. Four times 255 still gives 255.
                        target[out * 4 + static_cast<std::size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
                        continue;
                    }
                    uint16_t values[4];
                    for (int k = 0; k < 4; ++k)
                    {
                        std::memcpy(&values[k], &source[static_cast<std::size_t>((ys[k] * sw + xs[k]) * 2)],
                                    2);
                    }
                    uint16_t result;
                    if (_format == TextureFormat::R16)
                    {
                        // Summed in 32 bits, since four values of 65535 make 262140, far beyond 16
                        // bits.
                        const uint32_t sum = uint32_t{values[0]} + values[1] + values[2] + values[3];
                        result = static_cast<uint16_t>((sum + 2) / 4);
                    }
                    else
                    {
                        // Half bit patterns are not linear, so they are decoded, averaged and
                        // encoded again: two of 1.0 (0x3c00) and two of 0 give 0.5, stored as
                        // 0x3800.
                        const float sum = HalfToFloat(values[0]) + HalfToFloat(values[1]) +
                                          HalfToFloat(values[2]) + HalfToFloat(values[3]);
                        result = FloatToHalf(sum * 0.25f);
                    }
                    std::memcpy(&target[out * 2], &result, 2);
                }
            }
        }
    }
}

void Texture2D::Apply(bool regenerateMips, bool releaseCpuCopy)
{
    CheckReadable();
    if (regenerateMips)
    {
        RegenerateMips();
    }
    // Only the flag changes; the bytes stay for UploadBytes, which does not test it. Nothing sets
    // the flag back, so a later Apply throws at its own check.
    if (releaseCpuCopy)
    {
        _readable = false;
    }
    ++_applyCount;
    Touch();
}

} // namespace Duskvane::Platform
