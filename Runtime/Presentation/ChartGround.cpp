/*
 * Answers height and fade queries in board metres from the chart set's sampled relief, a walkable
 * ceiling and an optional index of the relief mesh's top triangles. The constructor fixes the
 * ceiling, scale, fade floor and index, and the queries only read them. FadeWeight blends corner
 * weights through the index when it can and otherwise weighs the point itself; FadedFootprint
 * samples the relief over a grid and lowers the heights by that weight.
 */
#include "Presentation/ChartGround.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/Chart/ChartSet.h"
#include "Presentation/Chart/Pure/ChartWalkable.h"
#include "Presentation/PresentationMath.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Presentation
{

namespace
{

int32_t HalfEvenSteps(float span, float step) noexcept
{
    // In the default rounding mode halves go to the even side: 2.5 steps give 2 and 3.5 give 4.
    // The result is at least 1, also for a negative or NaN quotient, because FadedFootprint
    // divides by it.
    const float n = std::nearbyint(span / step);
    if (!(n >= 1.0f))
        return 1;
    return n > 4096.0f ? 4096 : static_cast<int32_t>(n);
}

} // namespace

ChartGround::ChartGround(const ChartSet* chart)
{
    if (chart == nullptr)
        throw ArgumentNullError("chart");
    _chart = chart;
    _walkableCeiling =
        static_cast<float>(ChartWalkable::CeilingM(&chart->Metrics(), &ChartAssets::FieldSettings()));
    _meshScale = chart->MeshScale();
    // Needs _meshScale, so it must come after that assignment.
    _fadeFloor = static_cast<float>(chart->FadeFloorObjectM()) * _meshScale;
    _topIndex = BuildTopIndex(*chart);
}

std::optional<ChartTopIndex> ChartGround::BuildTopIndex(const ChartSet& chart)
{
    const Platform::Mesh* relief = chart.Relief();
    if (relief == nullptr || !relief->IsReadable())
        return std::nullopt;
    const std::span<const Platform::Vector3> vertices = relief->Vertices();
    std::vector<float> positions;
    positions.reserve(vertices.size() * 3);
    for (const Platform::Vector3& v : vertices)
        positions.insert(positions.end(), {v.x, v.y, v.z});
    std::vector<int32_t> indices;
    relief->GetIndices(indices, 0);
    // One sample spacing in the mesh's own units, as the positions are. Hence the mesh metrics
    // here, where FadedFootprint takes the live ones.
    const double bucket = chart.Field().SampleSpacingM() * chart.MeshMetrics().MetersPerLogicalMeter();
    return ChartTopIndex::Build(positions, indices, bucket);
}

float ChartGround::PointWeight(float x, float z, float fadeX, float fadeZ) noexcept
{
    const float dx = x - fadeX;
    const float dz = z - fadeZ;
    return PresentationMath::FingerFadeWeight(std::sqrt(dx * dx + dz * dz), FadeRadius);
}

float ChartGround::Relief(float x, float z) const noexcept
{
    return _chart->SampleReliefHeightM(x, z);
}

float ChartGround::Unit(float x, float z) const noexcept
{
    return std::min(Relief(x, z), _walkableCeiling);
}

float ChartGround::Footprint(float x0, float z0, float x1, float z1) const noexcept
{
    return std::min(_chart->MaxReliefHeightInRectM(x0, z0, x1, z1), _walkableCeiling);
}

float ChartGround::VertexWeight(int32_t vertex, float fadeX, float fadeZ) const noexcept
{
    // The index holds mesh units and the fade centre is in board metres, so the corners are scaled
    // up before measuring.
    return PointWeight(_topIndex->VertexX(vertex) * _meshScale, _topIndex->VertexZ(vertex) * _meshScale,
                       fadeX, fadeZ);
}

float ChartGround::FadeWeight(float x, float z, float fadeX, float fadeZ, float strength) const noexcept
{
    if (!(strength > 0.0f))
        return 0.0f;
    if (_topIndex.has_value())
    {
        int32_t a, b, c;
        double wa, wb, wc;
        // The reverse conversion: the point goes from board metres into mesh units for the lookup.
        if (_topIndex->Locate(x / _meshScale, z / _meshScale, a, b, c, wa, wb, wc))
        {
            // Corner weights of 1, 0 and 0.5 under barycentric weights 0.2, 0.3 and 0.5 blend to
            // 0.45. The barycentric weights can be slightly negative at an edge, so the blend is
            // clamped before the strength is applied.
            const double blend = wa * VertexWeight(a, fadeX, fadeZ) + wb * VertexWeight(b, fadeX, fadeZ) +
                                 wc * VertexWeight(c, fadeX, fadeZ);
            return PresentationMath::Clamp01(static_cast<float>(blend)) * strength;
        }
    }
    // Reached without an index, or when no top triangle lies under the point.
    return PointWeight(x, z, fadeX, fadeZ) * strength;
}

float ChartGround::FadedFootprint(float x0, float z0, float x1, float z1, float fadeX, float fadeZ,
                                  float strength, float floor) const noexcept
{
    // Half a sample spacing in board metres. A side 2.4 steps long gets 2 intervals, so 3 sample
    // lines with both edges included.
    const float step = static_cast<float>(_chart->Field().SampleSpacingM() * 0.5 *
                                          _chart->Metrics().MetersPerLogicalMeter());
    const int32_t nx = HalfEvenSteps(x1 - x0, step);
    const int32_t nz = HalfEvenSteps(z1 - z0, step);
    float result = -std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i <= nz; ++i)
    {
        const float z = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(nz);
        for (int32_t j = 0; j <= nx; ++j)
        {
            const float x = x0 + (x1 - x0) * static_cast<float>(j) / static_cast<float>(nx);
            float h = std::min(Relief(x, z), _walkableCeiling);
            // The fade only lowers: a point that cannot raise the maximum is not faded.
            if (!(h > result))
                continue;
            // The ceiling was applied first, so ground above it sinks from the ceiling and not
            // from its own top. The faded height may end below the maximum so far: with 0.5 held,
            // a height of 0.8 that fades to 0.4 leaves 0.5.
            h = PresentationMath::FadeReliefHeight(h, floor, FadeWeight(x, z, fadeX, fadeZ, strength));
            result = std::max(result, h);
        }
    }
    return result;
}

} // namespace Duskvane::Presentation
