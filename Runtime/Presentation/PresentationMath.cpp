/*
 * Turns a view blend, terrain kinds, finger position and tick fraction into heights, weights and
 * angles. Blend values and weights pass through Clamp01 and Smoothstep, so out-of-range blends
 * settle at the curve ends. Terrain takes a longer path: kinds become raised heights,
 * FillCornerHeights averages them into a corner grid, and the samplers use LocateCell to find a
 * triangle of that grid and interpolate over it. No state changes between calls, so the one order
 * to keep is filling the corners before sampling them with the same grid size.
 */
#include "Presentation/PresentationMath.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

float PresentationMath::Clamp01(float v) noexcept
{
    if (v > 1.0f)
    {
        return 1.0f;
    }
    return v > 0.0f ? v : 0.0f; // NaN fails the test and lands on 0
}

// The slope is zero at both ends, so motion driven by it starts and stops gently; 0.25 gives
// 0.0625 * 2.5 = 0.15625.
float PresentationMath::Smoothstep(float a) noexcept
{
    const float s = Clamp01(a);
    return s * s * (3.0f - 2.0f * s);
}

// Runs from FlatHeightFactor up to 1, so a flat board keeps 2 % of its relief instead of
// collapsing to zero; a blend of 0.5 gives 0.02 + 0.98 * 0.5 = 0.51.
float PresentationMath::HeightScale(float a) noexcept
{
    return FlatHeightFactor + (1.0f - FlatHeightFactor) * Smoothstep(a);
}

float PresentationMath::ImpostorScale(float a) noexcept
{
    return 1.0f - Smoothstep(a);
}

float PresentationMath::MiniatureSpread(float a) noexcept
{
    return Smoothstep(a);
}

float PresentationMath::MiniatureNormalScale(float a) noexcept
{
    // The ratio of vertical to sideways scale. The spread is 0 at blend 0, so the lower bound
    // prevents a division by zero and caps the result there at 0.02 / 0.001 = 20; at blend 1 it is
    // 1.
    return HeightScale(a) / std::max(MiniatureSpread(a), MinNormalSpread);
}

float PresentationMath::StemGrowth(float a) noexcept
{
    // Stays 0 up to a blend of 0.05 and is full from 0.35 on; 0.2 gives (0.2 - 0.05) / 0.3 = 0.5,
    // hence half growth. The outer Smoothstep clamps the negative values below the start.
    return Smoothstep((Clamp01(a) - StemMinBlend) / StemRampBlend);
}

float PresentationMath::VisualHeight(float raisedHeight, float a) noexcept
{
    // The lift is added after scaling, so it keeps its full 2 mm on the flat chart: a hill at
    // blend 0 sits at 0.026 * 0.02 + 0.002 = 0.00252.
    return raisedHeight * HeightScale(a) + TableLiftMeters;
}

float PresentationMath::ModelScale(float metersPerLogicalMeter) noexcept
{
    return metersPerLogicalMeter / DefaultMetersPerLogicalMeter;
}

float PresentationMath::RaisedHeight(TerrainKind kind) noexcept
{
    switch (kind)
    {
    case TerrainKind::Water:
        return WaterRaisedHeight;
    case TerrainKind::Shore:
        return ShoreRaisedHeight;
    case TerrainKind::Hill:
        return HillRaisedHeight;
    case TerrainKind::Cliff:
        return CliffRaisedHeight;
    // Any kind not listed above takes the ground height.
    default:
        return GroundRaisedHeight;
    }
}

float PresentationMath::FingerHeightWeight(float heightAboveTableMeters) noexcept
{
    // Written as a negated comparison so that NaN also gives no fade.
    if (!(heightAboveTableMeters < FingerFadeZeroHeightMeters))
    {
        return 0.0f;
    }
    // Full weight at or below 0.03 m, including negative heights, because the clamp holds the
    // ratio at 0; 0.055 m is halfway and gives 0.5.
    return 1.0f - Smoothstep((heightAboveTableMeters - FingerFadeFullHeightMeters) /
                             (FingerFadeZeroHeightMeters - FingerFadeFullHeightMeters));
}

float PresentationMath::FingerFadeWeight(float distance, float radius) noexcept
{
    if (!(radius > 0.0f))
    {
        return 0.0f;
    }
    // The inner half of the radius is a plateau of full weight and the fall-off uses the outer
    // half. With radius 0.06, a distance of 0.045 gives 0.5.
    const float half = radius * 0.5f;
    if (distance <= half)
    {
        return 1.0f;
    }
    if (distance >= radius)
    {
        return 0.0f;
    }
    return 1.0f - Smoothstep((distance - half) / (radius - half));
}

float PresentationMath::FadeReliefHeight(float height, float floor, float weight) noexcept
{
    if (weight > 0.0f && height > floor)
    {
        // At weight 1 the height keeps FingerFadeKeep of its rise above the floor: 0.048 over a
        // floor of 0.014 becomes 0.048 - 0.034 * 0.85 = 0.0191. Heights at or below the floor pass
        // unchanged, so low terrain is not lifted.
        return height - (height - floor) * (1.0f - FingerFadeKeep) * weight;
    }
    return height;
}

float PresentationMath::RelayCaptureFraction(int32_t uncontestedTicks, int32_t scenarioCaptureTicks) noexcept
{
    // Substituting the default for zero or negative durations keeps the divisor positive.
    const int32_t d = scenarioCaptureTicks > 0 ? scenarioCaptureTicks : DefaultRelayCaptureTicks;
    return Clamp01(static_cast<float>(uncontestedTicks) / static_cast<float>(d));
}

bool PresentationMath::SameBoardLayout(const ScenarioDef* a, const ScenarioDef* b) noexcept
{
    // The same object matches itself without comparing contents, but two nulls do not match.
    if (a == b)
    {
        return a != nullptr;
    }
    if (a == nullptr || b == nullptr)
    {
        return false;
    }
    if (a->GridWidth != b->GridWidth || a->GridDepth != b->GridDepth || a->CellMm != b->CellMm ||
        a->Relay != b->Relay || a->RelayRadiusMm != b->RelayRadiusMm)
    {
        return false;
    }
    if (a->Terrain != b->Terrain)
    {
        return false;
    }
    // An absent deposit list compares equal to an empty one. Order counts: the same cells listed
    // differently are a different layout.
    static const std::vector<GridCell> none;
    const std::vector<GridCell>& da = a->Deposits ? *a->Deposits : none;
    const std::vector<GridCell>& db = b->Deposits ? *b->Deposits : none;
    return da == db;
}

int32_t PresentationMath::LatticeSteps(double span, double step, int32_t cap) noexcept
{
    const double n = std::ceil(span / step);
    if (!(n >= 1.0))
        return 1;
    // The cap is compared before the cast, because converting an infinite or oversized double to
    // int32_t is undefined. A span of 0.25 with step 0.1 gives 2.5, rounded up to 3.
    return n >= cap ? cap : static_cast<int32_t>(n);
}

TerrainKind PresentationMath::KindAt(std::span<const TerrainKind> terrain, int32_t gridWidth,
                                     int32_t gridDepth, int32_t x, int32_t z) noexcept
{
    if (x < 0 || x >= gridWidth || z < 0 || z >= gridDepth)
    {
        return TerrainKind::Ground;
    }
    // Cells are stored row by row along x; the 64-bit product keeps large grids from overflowing
    // before the size check.
    const int64_t index = static_cast<int64_t>(x) + static_cast<int64_t>(gridWidth) * z;
    if (index >= static_cast<int64_t>(terrain.size()))
    {
        return TerrainKind::Ground;
    }
    return terrain[static_cast<size_t>(index)];
}

int32_t PresentationMath::CornerCount(int32_t gridWidth, int32_t gridDepth) noexcept
{
    return (gridWidth + 1) * (gridDepth + 1);
}

void PresentationMath::FillCornerHeights(std::span<const TerrainKind> terrain, int32_t gridWidth,
                                         int32_t gridDepth, float heightMultiplier, std::span<float> corners)
{
    if (gridWidth < 1)
    {
        throw ArgumentOutOfRangeError("gridWidth");
    }
    if (gridDepth < 1)
    {
        throw ArgumentOutOfRangeError("gridDepth");
    }
    // Widened before adding and multiplying, so the size check holds even where CornerCount would
    // overflow.
    const int64_t needed = (static_cast<int64_t>(gridWidth) + 1) * (static_cast<int64_t>(gridDepth) + 1);
    if (static_cast<int64_t>(corners.size()) < needed)
    {
        throw ArgumentError("corner buffer must hold (w + 1) * (d + 1) values", "corners");
    }
    for (int32_t z = 0; z <= gridDepth; ++z)
    {
        for (int32_t x = 0; x <= gridWidth; ++x)
        {
            float sum = 0.0f;
            int32_t count = 0;
            // The four cells around corner (x, z); the corner is the low corner of the last one.
            const int32_t cells[4][2] = {{x - 1, z - 1}, {x, z - 1}, {x - 1, z}, {x, z}};
            for (const auto& cell : cells)
            {
                if (cell[0] < 0 || cell[0] >= gridWidth || cell[1] < 0 || cell[1] >= gridDepth)
                {
                    // Skipped rather than read through KindAt, whose Ground answer would pull
                    // border heights toward ground level. A grid corner thus takes the height of
                    // its single cell, while an inner corner between two ground and two hill cells
                    // gets 0.08 / 4 = 0.02.
                    continue;
                }
                sum += RaisedHeight(KindAt(terrain, gridWidth, gridDepth, cell[0], cell[1]));
                ++count;
            }
            const size_t index =
                static_cast<size_t>(z) * static_cast<size_t>(gridWidth + 1) + static_cast<size_t>(x);
            corners[index] = count == 0 ? 0.0f : sum / static_cast<float>(count) * heightMultiplier;
        }
    }
}

std::vector<float> PresentationMath::BuildCornerHeights(std::span<const TerrainKind> terrain,
                                                        int32_t gridWidth, int32_t gridDepth,
                                                        float heightMultiplier)
{
    // Checked here as well as in FillCornerHeights because the allocation comes first, and a
    // negative side would turn into a huge size_t.
    if (gridWidth < 1)
    {
        throw ArgumentOutOfRangeError("gridWidth");
    }
    if (gridDepth < 1)
    {
        throw ArgumentOutOfRangeError("gridDepth");
    }
    std::vector<float> corners(static_cast<size_t>(gridWidth + 1) * static_cast<size_t>(gridDepth + 1));
    FillCornerHeights(terrain, gridWidth, gridDepth, heightMultiplier, corners);
    return corners;
}

namespace
{

float ClampCells(float v, int32_t limit) noexcept
{
    if (!(v > 0.0f))
    {
        return 0.0f; // NaN too
    }
    const float top = static_cast<float>(limit);
    return v > top ? top : v;
}

} // namespace

void PresentationMath::LocateCell(int32_t gridWidth, int32_t gridDepth, float cellX, float cellZ, int32_t& i,
                                  int32_t& j, float& fx, float& fz) noexcept
{
    const float x = ClampCells(cellX, gridWidth);
    const float z = ClampCells(cellZ, gridDepth);
    // Capping the index puts the far edge in the last cell with fraction 1: width 8 and cellX 8
    // give i = 7, fx = 1. Corner i + 1 therefore exists, provided both grid sides are at least 1.
    i = std::min(static_cast<int32_t>(x), gridWidth - 1);
    j = std::min(static_cast<int32_t>(z), gridDepth - 1);
    fx = x - static_cast<float>(i);
    fz = z - static_cast<float>(j);
}

namespace
{

// Rows are gridWidth + 1 long, one more than the cells. There is no bounds check, so indices must
// come from LocateCell or an equally clamped source.
float CornerAt(std::span<const float> corners, int32_t gridWidth, int32_t i, int32_t j) noexcept
{
    return corners[static_cast<size_t>(j) * static_cast<size_t>(gridWidth + 1) + static_cast<size_t>(i)];
}

} // namespace

float PresentationMath::SampleCornerHeights(std::span<const float> corners, int32_t gridWidth,
                                            int32_t gridDepth, float cellX, float cellZ) noexcept
{
    int32_t i = 0;
    int32_t j = 0;
    float fx = 0.0f;
    float fz = 0.0f;
    LocateCell(gridWidth, gridDepth, cellX, cellZ, i, j, fx, fz);
    const float h00 = CornerAt(corners, gridWidth, i, j);
    const float h10 = CornerAt(corners, gridWidth, i + 1, j);
    const float h01 = CornerAt(corners, gridWidth, i, j + 1);
    const float h11 = CornerAt(corners, gridWidth, i + 1, j + 1);
    // Walks along x first and then z on this side of the diagonal, z first on the other. On the
    // diagonal both formulas reduce to h00 + (h11 - h00) * fx, so the surface has no step there.
    if (fz < fx)
    {
        return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
    }
    return h00 + (h01 - h00) * fz + (h11 - h01) * fx;
}

float PresentationMath::FadedCorner(float height, int32_t i, int32_t j, float cellSize, float fadeX,
                                    float fadeZ, float radius, float strength, float floor) noexcept
{
    // The fade centre must share the corners' origin and the unit of cellSize, since corner (0, 0)
    // lies at the origin.
    const float dx = static_cast<float>(i) * cellSize - fadeX;
    const float dz = static_cast<float>(j) * cellSize - fadeZ;
    const float d = std::sqrt(dx * dx + dz * dz);
    return FadeReliefHeight(height, floor, FingerFadeWeight(d, radius) * strength);
}

float PresentationMath::SampleFadedCornerHeights(std::span<const float> corners, int32_t gridWidth,
                                                 int32_t gridDepth, float cellX, float cellZ, float cellSize,
                                                 float fadeX, float fadeZ, float fadeRadius,
                                                 float fadeStrength, float fadeFloor) noexcept
{
    if (!(fadeStrength > 0.0f))
    {
        return SampleCornerHeights(corners, gridWidth, gridDepth, cellX, cellZ);
    }
    int32_t i = 0;
    int32_t j = 0;
    float fx = 0.0f;
    float fz = 0.0f;
    LocateCell(gridWidth, gridDepth, cellX, cellZ, i, j, fx, fz);
    // Corners are faded before interpolation, so the result lies on the flat triangles between
    // faded corners; fading the interpolated height would give a different surface.
    auto faded = [&](int32_t ci, int32_t cj)
    {
        return FadedCorner(CornerAt(corners, gridWidth, ci, cj), ci, cj, cellSize, fadeX, fadeZ, fadeRadius,
                           fadeStrength, fadeFloor);
    };
    const float h00 = faded(i, j);
    const float h11 = faded(i + 1, j + 1);
    // Same diagonal split as SampleCornerHeights; the corner outside the chosen triangle is not
    // computed.
    if (fz >= fx)
    {
        const float h01 = faded(i, j + 1);
        return h00 + (h01 - h00) * fz + (h11 - h01) * fx;
    }
    const float h10 = faded(i + 1, j);
    return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
}

float PresentationMath::WrapAngle(float radians) noexcept
{
    if (!std::isfinite(radians))
    {
        return 0.0f;
    }
    // fmod keeps the sign and leaves a value strictly between -2pi and 2pi, so one turn of
    // correction is enough: 3.5 becomes about -2.783, and -pi becomes pi.
    const float m = std::fmod(radians, TwoPi);
    if (m > Pi)
    {
        return m - TwoPi;
    }
    if (m <= -Pi)
    {
        return m + TwoPi;
    }
    return m;
}

float PresentationMath::LerpAngle(float fromRadians, float toRadians, float t) noexcept
{
    // Takes the shorter way round; t is not clamped and the result is not wrapped.
    return fromRadians + WrapAngle(toRadians - fromRadians) * t;
}

float PresentationMath::InterpolatedFacing(int32_t previousMilliRad, int32_t currentMilliRad,
                                           float tickAlpha) noexcept
{
    const float p = static_cast<float>(previousMilliRad) * 0.001f;
    const float c = static_cast<float>(currentMilliRad) * 0.001f;
    // From 6200 to 100 the raw difference of -6.1 wraps to about 0.183, so alpha 0.5 gives about
    // 6.292, just past a full turn, instead of swinging back through 3.15.
    return p + Clamp01(tickAlpha) * WrapAngle(c - p);
}

float PresentationMath::LerpMm(int32_t previous, int32_t current, float tickAlpha) noexcept
{
    // The difference wraps in 32 bits as the tick positions' arithmetic does; taken through
    // unsigned so that the wrap is defined.
    const auto difference =
        static_cast<int32_t>(static_cast<uint32_t>(current) - static_cast<uint32_t>(previous));
    return static_cast<float>(previous) + Clamp01(tickAlpha) * static_cast<float>(difference);
}

float PresentationMath::EaseToward(float current, float target, float dt, float seconds) noexcept
{
    if (!(dt > 0.0f))
    {
        return current;
    }
    if (!(seconds > 0.0f))
    {
        return target;
    }
    // The remaining gap shrinks by exp(-3 * dt / seconds), so two half steps equal one whole step
    // and the pace does not depend on frame rate, apart from the landing below. With seconds 0.15
    // and dt 0.05, about 63 % of the gap closes.
    const float v = current + (target - current) * (1.0f - std::exp(-3.0f * dt / seconds));
    // The exponential alone keeps leaving a remainder; snapping within EaseLandingMeters lets
    // callers reach the exact target.
    return std::fabs(target - v) <= EaseLandingMeters ? target : v;
}

} // namespace Duskvane::Presentation
