/*
 * Answers height queries in board metres for two kinds of ground. FromChart and FromTerrain each
 * fill one of the two sources and store the ceiling and fade floor with it, and the object is not
 * changed afterwards. Queries test the chart first and forward to it; otherwise they divide board
 * positions by the scale, sample the field in its own metres and multiply the height back.
 */
#include "Presentation/View/BoardGround.h"

#include "Contracts/Errors.h"
#include "Presentation/ChartGround.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/Terrain/TerrainField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

int32_t Steps(double span, double step) noexcept
{
    return PresentationMath::LatticeSteps(span, step, BoardGround::MaxFootprintSteps);
}

// Returning hi itself at the last index keeps rounding from missing the far edge, and avoids a
// division by zero when n is 0. From 2 to 4 in 4 steps, index 1 gives 2.5.
double At(double lo, double hi, int32_t i, int32_t n) noexcept
{
    return i == n ? hi : lo + (hi - lo) * i / n;
}

} // namespace

BoardGround BoardGround::FromChart(std::shared_ptr<const ChartGround> chart)
{
    if (chart == nullptr)
        throw ArgumentError("Value cannot be null.", "chart");
    BoardGround g;
    // Both values are read before the pointer is moved into the result; afterwards `chart` would
    // be null.
    g._walkableCeiling = chart->WalkableCeiling();
    g._fadeFloor = chart->FadeFloor();
    g._chart = std::move(chart);
    return g;
}

BoardGround BoardGround::FromTerrain(std::shared_ptr<const TerrainField> field, float metersPerLogicalMeter)
{
    if (field == nullptr)
        throw ArgumentError("Value cannot be null.", "field");
    // The negated comparison also rejects NaN, which a plain `<= 0` test would let through;
    // infinity needs the second check.
    if (!(metersPerLogicalMeter > 0.0f) || !std::isfinite(metersPerLogicalMeter))
        throw ArgumentOutOfRangeError("metersPerLogicalMeter", "must be a positive finite scale");
    BoardGround g;
    g._k = metersPerLogicalMeter;
    g._walkableCeiling = static_cast<float>(field->MaxHeight() * g._k);
    g._fadeFloor = static_cast<float>(field->GroundY() * g._k);
    g._field = std::move(field);
    return g;
}

float BoardGround::Surface(float x, float z) const noexcept
{
    const double lx = x / _k;
    const double lz = z / _k;
    // A chart ground has no field and keeps a scale of 0, so this test must come before the
    // quotients are used.
    if (std::isnan(lx) || std::isnan(lz) || _field == nullptr)
        return _fadeFloor;
    return static_cast<float>(_field->SurfaceHeightAt(lx, lz) * _k);
}

float BoardGround::Relief(float x, float z) const noexcept
{
    return _chart != nullptr ? _chart->Relief(x, z) : Surface(x, z);
}

float BoardGround::Unit(float x, float z) const noexcept
{
    return _chart != nullptr ? _chart->Unit(x, z) : Surface(x, z);
}

float BoardGround::Footprint(float x0, float z0, float x1, float z1) const noexcept
{
    // The result is the highest sample on a lattice over the rectangle, so something resting on it
    // clears the sampled ground.
    if (_chart != nullptr)
        return _chart->Footprint(x0, z0, x1, z1);
    if (_field == nullptr)
        return _fadeFloor;
    const double minX = std::min(x0, x1) / _k;
    const double maxX = std::max(x0, x1) / _k;
    const double minZ = std::min(z0, z1) / _k;
    const double maxZ = std::max(z0, z1) / _k;
    // NaN corners never reach the step count; Surface gives the fade floor if the first corner
    // holds the NaN, otherwise the height there.
    if (std::isnan(x0) || std::isnan(x1) || std::isnan(z0) || std::isnan(z1))
        return Surface(x0, z0);
    const double step = _field->StepM();
    const int32_t nx = Steps(maxX - minX, step);
    const int32_t nz = Steps(maxZ - minZ, step);
    double best = -std::numeric_limits<double>::infinity();
    // Inclusive bounds sample both edges: 3 steps make 4 samples, 0 steps make one.
    for (int32_t j = 0; j <= nz; ++j)
    {
        const double z = At(minZ, maxZ, j, nz);
        for (int32_t i = 0; i <= nx; ++i)
            best = std::max(best, _field->SurfaceHeightAt(At(minX, maxX, i, nx), z));
    }
    return static_cast<float>(best * _k);
}

float BoardGround::FadeWeight(float x, float z, float fadeX, float fadeZ, float strength) const noexcept
{
    if (_chart != nullptr)
        return _chart->FadeWeight(x, z, fadeX, fadeZ, strength);
    if (!(strength > 0.0f))
        return 0.0f;
    const float dx = x - fadeX;
    const float dz = z - fadeZ;
    return PresentationMath::FingerFadeWeight(std::sqrt(dx * dx + dz * dz), FadeRadius) * strength;
}

float BoardGround::FadedFootprint(float x0, float z0, float x1, float z1, float fadeX, float fadeZ,
                                  float strength, float floor) const noexcept
{
    // Only the chart lowers a footprint for the fade; the terrain ignores the fade arguments and
    // `floor`.
    if (_chart != nullptr)
        return _chart->FadedFootprint(x0, z0, x1, z1, fadeX, fadeZ, strength, floor);
    return Footprint(x0, z0, x1, z1);
}

} // namespace Duskvane::Presentation
