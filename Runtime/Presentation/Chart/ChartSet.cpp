/*
 * Holds the chart objects of one scenario and answers height queries from the field instead of the
 * meshes. Queries convert board metres to the field's logical metres, look up a band there and
 * return that band's terrace top at the live scale. Which constructor ran decides ownership, and
 * Release acts on that choice.
 */
#include "Presentation/Chart/ChartSet.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/Texture2D.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

// A rectangle of more than a million half samples is no footprint; the cap keeps the loop finite.
constexpr int32_t MaxRectSteps = 1'000'000;

} // namespace

ChartSet::ChartSet(std::string scenarioId, std::shared_ptr<const ChartHeightField> field,
                   ChartMetrics metrics, ChartMetrics meshMetrics, Platform::Texture2D* chart,
                   Platform::Mesh* relief, Platform::Mesh* sea)
    : _scenarioId(std::move(scenarioId)), _field(std::move(field)), _metrics(metrics),
      _meshMetrics(meshMetrics), _chart(chart), _relief(relief), _sea(sea), _fromBake(true)
{
}

// The raw pointers are read with get() before the owners are moved from. Members initialise in
// declaration order, so _chart, _relief and _sea must stay declared ahead of the owning pointers.
ChartSet::ChartSet(std::string scenarioId, std::shared_ptr<const ChartHeightField> field,
                   ChartMetrics metrics, ChartMetrics meshMetrics, std::unique_ptr<Platform::Texture2D> chart,
                   std::unique_ptr<Platform::Mesh> relief, std::unique_ptr<Platform::Mesh> sea)
    : _scenarioId(std::move(scenarioId)), _field(std::move(field)), _metrics(metrics),
      _meshMetrics(meshMetrics), _chart(chart.get()), _relief(relief.get()), _sea(sea.get()),
      _fromBake(false), _ownedChart(std::move(chart)), _ownedRelief(std::move(relief)),
      _ownedSea(std::move(sea))
{
}

// Defined here because the owning pointers need the complete Mesh and Texture2D types, which the
// header only forward-declares.
ChartSet::~ChartSet() = default;

// With 0.02 live metres per logical metre and meshes built at 0.01, the scale is 2.
float ChartSet::MeshScale() const noexcept
{
    return static_cast<float>(_metrics.MetersPerLogicalMeter()) /
           static_cast<float>(_meshMetrics.MetersPerLogicalMeter());
}

float ChartSet::SampleReliefHeightM(float x, float z) const noexcept
{
    const double scale = _metrics.MetersPerLogicalMeter();
    return static_cast<float>(_metrics.TerraceTopM(_field->BandAt(x / scale, z / scale)));
}

float ChartSet::MaxReliefHeightInRectM(float x0, float z0, float x1, float z1) const noexcept
{
    const double scale = _metrics.MetersPerLogicalMeter();
    const double ax = std::min(x0, x1) / scale, bx = std::max(x0, x1) / scale;
    const double az = std::min(z0, z1) / scale, bz = std::max(z0, z1) / scale;
    // Steps of about half a sample spacing keep narrow terraces between the corners from being
    // skipped, subject to the step cap.
    const double half = _field->SampleSpacingM() / 2.0;
    const int32_t nx = PresentationMath::LatticeSteps(bx - ax, half, MaxRectSteps);
    const int32_t nz = PresentationMath::LatticeSteps(bz - az, half, MaxRectSteps);
    int32_t band = ChartHeightField::SeaBand;
    for (int32_t j = 0; j <= nz; ++j)
    {
        // Both ends are included: over 0 to 100 with four steps, the points are 0, 25, 50, 75 and
        // 100.
        const double z = az + (bz - az) * j / nz;
        for (int32_t i = 0; i <= nx; ++i)
            band = std::max(band, _field->BandAt(ax + (bx - ax) * i / nx, z));
    }
    // Bands are compared as integers and converted once, which relies on a higher band having a
    // higher top.
    return static_cast<float>(_metrics.TerraceTopM(band));
}

// Afterwards the texture and mesh accessors of a generated set return null, so users must let go
// of those pointers first. The field and metrics remain, so height queries still work.
void ChartSet::Release()
{
    if (_fromBake)
        return;
    ChartAssets::DestroySafe(_ownedChart);
    ChartAssets::DestroySafe(_ownedRelief);
    ChartAssets::DestroySafe(_ownedSea);
    _chart = nullptr;
    _relief = nullptr;
    _sea = nullptr;
}

} // namespace Duskvane::Presentation
