#pragma once
// One scenario's terraced chart relief: three height samples per cell and axis, in level units
// (0 at the sea surface, each whole number the floor of a terrace, band -1 the sea, bands 0..7
// the terraces). Built once from the cell kinds by blurring class targets, lifting cliffs,
// adding noise and then repairing the result until every cell centre and border reads as its
// kind; immutable afterwards and safe to read from several threads.
//
// Interpolation splits every sample quad along its diagonal from (i, j) to (i + 1, j + 1).

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"
#include "Presentation/Chart/Pure/ChartFieldSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Duskvane::Presentation
{

class ChartHeightField
{
public:
    static constexpr int32_t TerraceCount = 8;
    static constexpr int32_t SamplesPerCell = 3;
    static constexpr int32_t SeaBand = -1;
    static constexpr float LevelGuard = 0.001f;
    static constexpr int32_t ClassWater = 0;
    static constexpr int32_t ClassWalkable = 1;
    static constexpr int32_t ClassCliff = 2;
    static constexpr float BoundSlack = 0.02f;
    static constexpr int32_t StubSweeps = 64;
    static constexpr float CorrectionBandMargin = 0.1f;
    static constexpr int64_t MaxSamples = 4'000'000;
    // The six neighbours of a sample in the triangulation: left, right, previous row, next row
    // and the two diagonal ones.
    static constexpr std::array<int32_t, 6> NeighbourDx{-1, 1, 0, 0, 1, -1};
    static constexpr std::array<int32_t, 6> NeighbourDz{0, 0, -1, 1, 1, -1};

    // Stores the values as given; no checks.
    ChartHeightField(int32_t gridWidth, int32_t gridDepth, double cellSizeM, double seaLevel01,
                     std::vector<float> heights, std::vector<TerrainKind> kinds);

    // --- Building -----------------------------------------------------------------------------
    static ChartHeightField Build(const ScenarioDef* scenario);
    // A null scenario raises ArgumentNullError("scenario"); null settings mean the defaults.
    static ChartHeightField Build(const ScenarioDef* scenario, const ChartFieldSettings* settings);
    // A missing or short terrain reads as Ground; see the grid and settings checks in the source.
    static ChartHeightField Build(std::span<const TerrainKind> terrain, int32_t gridWidth, int32_t gridDepth,
                                  int32_t cellMm, const ChartFieldSettings* settings);

    // --- Fields -------------------------------------------------------------------------------
    int32_t GridWidth() const noexcept { return _gridWidth; }
    int32_t GridDepth() const noexcept { return _gridDepth; }
    double CellSizeM() const noexcept { return _cellSizeM; }
    int32_t SamplesX() const noexcept { return _samplesX; }
    int32_t SamplesZ() const noexcept { return _samplesZ; }
    double SeaLevel01() const noexcept { return _seaLevel01; }
    std::span<const float> Heights() const noexcept { return _heights; }
    std::span<const TerrainKind> Kinds() const noexcept { return _kinds; }
    double WidthM() const noexcept { return _cellSizeM * _gridWidth; }
    double DepthM() const noexcept { return _cellSizeM * _gridDepth; }
    double SampleSpacingM() const noexcept { return _cellSizeM / 3.0; }
    int32_t SampleCount() const noexcept { return _samplesX * _samplesZ; }

    // --- Static helpers -----------------------------------------------------------------------
    // -1 for h <= 0 or NaN, 7 for h >= 7, else the whole part of h.
    static int32_t BandOf(float h) noexcept;
    // The top of a band as a fraction of the land layer: 0 below band 0, (band + 1) / 8, 1 from 7.
    static double TerraceLevel01(int32_t band) noexcept;
    // Water 0, Cliff 2, every other kind 1.
    static int32_t ClassOf(TerrainKind kind) noexcept;
    // The triangle interpolation of a row-major height grid at fractional sample indices,
    // clamped onto the grid.
    static double InterpolateGrid(std::span<const float> heights, int32_t samplesX, double gx, double gz) noexcept;
    // The clamped smoothstep of x between a and b.
    static float Smooth(float a, float b, float x) noexcept;
    // The last repair pass: non-finite heights become -1, heights within LevelGuard of a whole
    // level 0..8 are pushed LevelGuard off it, so no sample sits exactly on a terrace line.
    static void GuardLevels(std::span<float> heights) noexcept;

    // --- Queries (clamped onto the grid; never fail) ------------------------------------------
    float HeightAtSample(int32_t i, int32_t j) const noexcept;
    int32_t BandAtSample(int32_t i, int32_t j) const noexcept { return BandOf(HeightAtSample(i, j)); }
    double HeightAtGrid(double gx, double gz) const noexcept;
    double SampleHeight(double x, double z) const noexcept;
    int32_t BandAt(double x, double z) const noexcept;
    double SampleTerraceHeight01(double x, double z) const noexcept { return TerraceTop01(BandAt(x, z)); }
    double TerraceTop01(int32_t band) const noexcept;
    // The smoothed height gradient (dx, dz) in level units per sample.
    std::pair<double, double> SmoothGradient(double gx, double gz) const noexcept;
    TerrainKind KindAtCell(int32_t cx, int32_t cz) const noexcept;
    TerrainKind KindAt(double x, double z) const noexcept;

private:
    int32_t _gridWidth;
    int32_t _gridDepth;
    double _cellSizeM;
    int32_t _samplesX;
    int32_t _samplesZ;
    double _seaLevel01;
    std::vector<float> _heights;
    std::vector<TerrainKind> _kinds;
};

} // namespace Duskvane::Presentation
