#pragma once
// A 2D texture the program creates or loads: its size, pixel format (8-bit RGBA, 16-bit
// single channel, half-float single channel), mip chain, colour space and sampling settings,
// and its pixel bytes per mip level, which upload, regenerate and read back exactly. Apply()
// is the moment a drawing backend would upload; the headless one keeps the bytes.

#include "Platform/Math/Color.h"
#include "Platform/Render/RenderObject.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

enum class TextureFormat : uint8_t
{
    RGBA32 = 0,  // 8-bit red, green, blue, alpha; 4 bytes per texel
    R16 = 1,     // 16-bit unsigned normalised single channel; 2 bytes per texel
    R16Half = 2, // 16-bit half-float single channel; 2 bytes per texel
};

std::string ToString(TextureFormat value);

enum class TextureWrap : uint8_t
{
    Repeat = 0,
    Clamp = 1,
};

std::string ToString(TextureWrap value);

enum class TextureFilter : uint8_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

std::string ToString(TextureFilter value);

class Texture2D : public RenderObject
{
public:
    // Largest side accepted.
    static constexpr int32_t MaxSize = 16384;

    // A texture of width x height texels (each 1..MaxSize, ArgumentOutOfRangeError otherwise),
    // zero-filled, with a full mip chain down to 1 x 1 when mipChain, else one level. linear
    // means the texels are not sRGB-encoded (no decoding when sampled).
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear,
              std::string name = {});
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // The plain white 4 x 4 texture, shared for the life of the process.
    static Texture2D& White();

    // --- Description -----------------------------------------------------------------------
    int32_t Width() const noexcept { return _width; }
    int32_t Height() const noexcept { return _height; }
    TextureFormat Format() const noexcept { return _format; }
    int32_t MipCount() const noexcept { return static_cast<int32_t>(_levels.size()); }
    bool IsLinear() const noexcept { return _linear; }
    static int32_t BytesPerTexel(TextureFormat format) noexcept;
    // Texel size of one level (at least 1 x 1).
    int32_t MipWidth(int32_t level) const;
    int32_t MipHeight(int32_t level) const;

    // --- Sampling settings -----------------------------------------------------------------
    TextureWrap Wrap() const noexcept { return _wrap; }
    void SetWrap(TextureWrap mode);
    Platform::TextureFilter Filter() const noexcept { return _filter; }
    void SetFilter(Platform::TextureFilter mode);
    // 0..16 (values outside are clamped).
    int32_t Anisotropy() const noexcept { return _aniso; }
    void SetAnisotropy(int32_t level);

    // --- Pixels ----------------------------------------------------------------------------
    // Writes a level's texels in rows from the bottom row up; the data must hold exactly the
    // level's bytes (ArgumentError otherwise). The typed forms check the element type against
    // the format: 16-bit values for R16 and R16Half, bytes or Color32 for RGBA32.
    void SetPixelData(std::span<const uint8_t> bytes, int32_t mipLevel = 0);
    void SetPixelData(std::span<const uint16_t> values, int32_t mipLevel = 0);
    void SetPixelData(std::span<const Color32> texels, int32_t mipLevel = 0);
    // The level's bytes as stored.
    std::span<const uint8_t> PixelData(int32_t mipLevel = 0) const;
    // The same for a drawing backend, also once the CPU copy is released (what was applied
    // last is what it draws).
    std::span<const uint8_t> UploadBytes(int32_t mipLevel) const;
    // One texel of level 0 as a colour (R16 and R16Half give (v, v, v, 1)).
    Color GetPixel(int32_t x, int32_t y) const;

    // Hands the pixels to the backend. With regenerateMips the levels below 0 are rebuilt from
    // level 0 by 2 x 2 averaging; with releaseCpuCopy the CPU copy counts as released
    // and the pixel calls raise InvalidOperationError "texture is not readable" from then on.
    void Apply(bool regenerateMips = true, bool releaseCpuCopy = false);
    bool IsReadable() const noexcept { return _readable; }
    // Number of Apply calls so far.
    int32_t ApplyCount() const noexcept { return _applyCount; }

private:
    void CheckReadable() const;
    void CheckLevel(int32_t level) const;
    void WriteLevel(const uint8_t* bytes, std::size_t size, int32_t mipLevel);
    void RegenerateMips();

    int32_t _width;
    int32_t _height;
    TextureFormat _format;
    bool _linear;
    TextureWrap _wrap = TextureWrap::Repeat;
    Platform::TextureFilter _filter = Platform::TextureFilter::Bilinear;
    int32_t _aniso = 1;
    bool _readable = true;
    int32_t _applyCount = 0;
    // Bytes per level, level 0 first.
    std::vector<std::vector<uint8_t>> _levels;
};

} // namespace Duskvane::Platform
