#pragma once
// The shape of the cut faces where a view window clips the layered terrain: for each of the
// window's four edges, evenly spaced samples of the cut's top (ground or water surface,
// whichever is higher) and its bed (the ground alone), encoded into 16-bit texels.
//
// Texel (row r, sample i) is at r x Samples + i; rows 0..3 are the tops of faces South, North,
// West, East, rows 4..7 their beds.

#include "Presentation/Terrain/TerrainField.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class TerrainCurtainProfile
{
public:
    static constexpr int32_t Rows = 8;
    static constexpr int32_t South = 0;
    static constexpr int32_t North = 1;
    static constexpr int32_t West = 2;
    static constexpr int32_t East = 3;
    static constexpr int32_t BedRow = 4;
    static constexpr double RiseStart = 0.9;

    // A null field raises ArgumentNullError("field"); fewer than 2 samples
    // ArgumentOutOfRangeError("samples"). The field must outlive the profile.
    TerrainCurtainProfile(const TerrainField* field, int32_t samples, bool halfFloat);

    // Samples the rectangle clamped onto the field; false (faces hidden, rectangle and texels
    // kept) when nothing of it is left.
    bool Fill(double minX, double minZ, double maxX, double maxZ);
    // Whether a face is drawn for the last filled rectangle; a face outside 0..3 is never shown.
    bool FaceShown(int32_t face) const noexcept;
    // The decoded height of a texel; row and sample are checked in debug builds.
    double HeightAt(int32_t row, int32_t i) const noexcept;
    uint16_t Encode(double heightM) const noexcept;
    double Decode(uint16_t texel) const noexcept;
    void Put(int32_t face, int32_t i, const TerrainField& field, double x, double z) noexcept;

    static double Top(const TerrainField& field, double x, double z) noexcept;
    // IEEE 754 binary16 bits of a float, round to nearest even; NaN and overflow give infinity.
    static uint16_t ToHalf(float value) noexcept;
    static double FromHalf(uint16_t bits) noexcept;
    static double Fade(double rise) noexcept;

    const TerrainField& Field() const noexcept { return *_field; }
    int32_t Samples() const noexcept { return _samples; }
    bool HalfFloat() const noexcept { return _halfFloat; }
    std::span<const uint16_t> Texels() const noexcept { return _texels; }
    double DecodeScale() const noexcept { return _decodeScale; }
    double DecodeOffset() const noexcept { return _decodeOffset; }
    double MinX() const noexcept { return _minX; }
    double MinZ() const noexcept { return _minZ; }
    double MaxX() const noexcept { return _maxX; }
    double MaxZ() const noexcept { return _maxZ; }
    void SetMinX(double v) noexcept { _minX = v; }
    void SetMinZ(double v) noexcept { _minZ = v; }
    void SetMaxX(double v) noexcept { _maxX = v; }
    void SetMaxZ(double v) noexcept { _maxZ = v; }

private:
    const TerrainField* _field;
    int32_t _samples;
    bool _halfFloat;
    std::vector<uint16_t> _texels;
    double _decodeScale = 1.0;
    double _decodeOffset = 0.0;
    std::array<bool, 4> _shown{};
    double _minX = 0.0, _minZ = 0.0, _maxX = 0.0, _maxZ = 0.0;
};

} // namespace Duskvane::Presentation
