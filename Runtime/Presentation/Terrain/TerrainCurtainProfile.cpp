/*
 * Samples terrain heights along the four edges of a window and packs them into 16-bit texels,
 * either as normalised integers or as half floats. The constructor fixes the height range used by
 * both Encode and Decode; Fill clamps the window, decides which faces show and writes the samples
 * through Put. The half-float conversions are done by hand on the bit patterns.
 */
#include "TerrainCurtainProfile.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace Duskvane::Presentation
{

TerrainCurtainProfile::TerrainCurtainProfile(const TerrainField* field, int32_t samples, bool halfFloat)
    : _field(field), _samples(samples), _halfFloat(halfFloat)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    if (samples < 2)
        throw ArgumentOutOfRangeError("samples", "at least 2 samples per edge");
    const double ws = field->Settings().WaterSurfaceY;
    // The water level is part of the range because a top can be water lying above all ground;
    // otherwise Encode would clamp it. Ground from -3 to 12 with water at 0 gives offset -3 and
    // scale 15.
    const double lo = std::min(field->MinHeight(), ws);
    const double hi = std::max(field->MaxHeight(), ws);
    // A completely flat range would divide by zero in Encode, so it uses a scale of 1.
    _decodeScale = lo < hi ? hi - lo : 1.0;
    _decodeOffset = lo;
    _texels.assign(static_cast<size_t>(Rows) * static_cast<size_t>(samples), 0);
}

bool TerrainCurtainProfile::Fill(double minX, double minZ, double maxX, double maxZ)
{
    minX = std::max(minX, 0.0);
    minZ = std::max(minZ, 0.0);
    maxX = std::min(maxX, _field->WidthM());
    maxZ = std::min(maxZ, _field->DepthM());
    // The negated form also refuses NaN edges, which pass through the clamping unchanged.
    if (!(minZ < maxZ && minX < maxX))
    {
        _shown.fill(false);
        return false;
    }
    _minX = minX;
    _minZ = minZ;
    _maxX = maxX;
    _maxZ = maxZ;
    // An edge on the map border has no cut to show. On a field 100 wide, a window from -5 to 40 is
    // clamped to 0, so West is hidden and East is shown.
    _shown[South] = minZ > 1e-6;
    _shown[North] = maxZ < _field->DepthM() - 1e-6;
    _shown[West] = minX > 1e-6;
    _shown[East] = maxX < _field->WidthM() - 1e-6;
    for (int32_t i = 0; i < _samples; ++i)
    {
        // Runs from 0 to exactly 1, which is why the constructor demands two samples. South and
        // West both start at (minX, minZ), so their heights meet at that corner.
        const double t = static_cast<double>(i) / (_samples - 1);
        const double x = minX + (maxX - minX) * t;
        Put(South, i, *_field, x, minZ);
        Put(North, i, *_field, x, maxZ);
        const double z = minZ + (maxZ - minZ) * t;
        Put(West, i, *_field, minX, z);
        Put(East, i, *_field, maxX, z);
    }
    return true;
}

bool TerrainCurtainProfile::FaceShown(int32_t face) const noexcept
{
    return face >= 0 && face < 4 && _shown[static_cast<size_t>(face)];
}

double TerrainCurtainProfile::HeightAt(int32_t row, int32_t i) const noexcept
{
    assert(row >= 0 && row < Rows && i >= 0 && i < _samples);
    return Decode(_texels[static_cast<size_t>(row) * static_cast<size_t>(_samples) + static_cast<size_t>(i)]);
}

// With offset -3 and scale 15, a height of 0 becomes 0.2 and is stored as 13107. Heights outside
// the range are clamped to its ends.
uint16_t TerrainCurtainProfile::Encode(double heightM) const noexcept
{
    double a = (heightM - _decodeOffset) / _decodeScale;
    a = a > 0.0 ? (a < 1.0 ? a : 1.0) : 0.0; // NaN encodes as the lowest height
    if (_halfFloat)
        return ToHalf(static_cast<float>(a));
    return static_cast<uint16_t>(std::nearbyint(a * 65535.0));
}

double TerrainCurtainProfile::Decode(uint16_t texel) const noexcept
{
    const double a = _halfFloat ? FromHalf(texel) : texel / 65535.0;
    return a * _decodeScale + _decodeOffset;
}

void TerrainCurtainProfile::Put(int32_t face, int32_t i, const TerrainField& field, double x, double z) noexcept
{
    assert(face >= 0 && face < 4 && i >= 0 && i < _samples);
    const double bed = field.MeshHeightAt(x, z);
    const double top = std::max(bed, field.Settings().WaterSurfaceY);
    const auto at = [this](int32_t row, int32_t sample) {
        return static_cast<size_t>(row) * static_cast<size_t>(_samples) + static_cast<size_t>(sample);
    };
    _texels[at(face, i)] = Encode(top);
    // West sample 10 of 512 writes its top at 2 x 512 + 10 = 1034 and its bed at 6 x 512 + 10 =
    // 3082. On dry ground both texels are equal.
    _texels[at(BedRow + face, i)] = Encode(bed);
}

double TerrainCurtainProfile::Top(const TerrainField& field, double x, double z) noexcept
{
    return std::max(field.MeshHeightAt(x, z), field.Settings().WaterSurfaceY);
}

uint16_t TerrainCurtainProfile::ToHalf(float value) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t e = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (e > 142)
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (e >= 113)
    {
        // Moves the exponent from bias 127 to bias 15, a difference of 112, and keeps the top 10
        // mantissa bits. For 1.0, e is 127 and the result is 0x3C00.
        uint32_t half = ((e - 112) << 10) | (mantissa >> 13);
        const uint32_t dropped = mantissa & 0x1FFFu;
        if (dropped > 0x1000u || (dropped == 0x1000u && (half & 1u) != 0))
            ++half; // a carry out of the mantissa raises the exponent, up to infinity
        return static_cast<uint16_t>(sign | half);
    }
    // Values too small for a normal half become subnormals, with the implicit leading bit made
    // explicit and shifted down. Exactly 2^-25 is a tie and rounds to the even 0; anything above
    // it up to 2^-24 gives 1.
    if (e >= 102)
    {
        const uint32_t full = mantissa | 0x800000u;
        const uint32_t shift = 126 - e;
        uint32_t half = full >> shift;
        const uint32_t dropped = full & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1);
        if (dropped > halfway || (dropped == halfway && (half & 1u) != 0))
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    return sign;
}

double TerrainCurtainProfile::FromHalf(uint16_t bits) noexcept
{
    const double sign = (bits & 0x8000u) != 0 ? -1.0 : 1.0;
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    if (exponent == 0)
        return sign * std::ldexp(static_cast<double>(mantissa), -24);
    // NaN patterns also come back as infinity here. Encode clamps to 0..1 and so never produces
    // this exponent.
    if (exponent == 31)
        return sign * HUGE_VAL;
    return sign * std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
}

double TerrainCurtainProfile::Fade(double rise) noexcept
{
    // NaN lands here too and gives no curtain. Above the start the fade is linear, so a rise of
    // 0.95 gives about 0.5.
    if (!(rise > RiseStart))
        return 0.0;
    if (rise >= 1.0)
        return 1.0;
    return (rise - RiseStart) / (1.0 - RiseStart);
}

} // namespace Duskvane::Presentation
