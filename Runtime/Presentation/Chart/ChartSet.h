#pragma once
// One scenario's chart set for the chart look: the height field, its metrics at the live board
// scale and at the scale the meshes were built at, the painted chart texture and the relief and
// sea meshes, baked (packed resources, never destroyed here) or generated (owned by the set).
// It also answers the terrace heights on which the chart ground rests.

#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartMetrics.h"

#include <memory>
#include <string>

namespace Duskvane::Platform
{
class Mesh;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class ChartSet
{
public:
    // A baked set: the objects belong to the resource system.
    ChartSet(std::string scenarioId, std::shared_ptr<const ChartHeightField> field, ChartMetrics metrics,
             ChartMetrics meshMetrics, Platform::Texture2D* chart, Platform::Mesh* relief,
             Platform::Mesh* sea);
    // A generated set: the set owns the objects until Release.
    ChartSet(std::string scenarioId, std::shared_ptr<const ChartHeightField> field, ChartMetrics metrics,
             ChartMetrics meshMetrics, std::unique_ptr<Platform::Texture2D> chart,
             std::unique_ptr<Platform::Mesh> relief, std::unique_ptr<Platform::Mesh> sea);
    ~ChartSet();
    ChartSet(const ChartSet&) = delete;
    ChartSet& operator=(const ChartSet&) = delete;

    const std::string& ScenarioId() const noexcept { return _scenarioId; }
    const ChartHeightField& Field() const noexcept { return *_field; }
    const std::shared_ptr<const ChartHeightField>& SharedField() const noexcept { return _field; }
    const ChartMetrics& Metrics() const noexcept { return _metrics; }
    const ChartMetrics& MeshMetrics() const noexcept { return _meshMetrics; }
    Platform::Texture2D* Chart() const noexcept { return _chart; }
    Platform::Mesh* Relief() const noexcept { return _relief; }
    Platform::Mesh* Sea() const noexcept { return _sea; }
    bool FromBake() const noexcept { return _fromBake; }

    // The scale the presenter gives the relief and sea objects.
    float MeshScale() const noexcept;
    // The top of band 1 in mesh units.
    double FadeFloorObjectM() const noexcept { return _meshMetrics.TerraceTopM(1); }

    // The terrace top under a point (board metres at the live scale).
    float SampleReliefHeightM(float x, float z) const noexcept;
    // The highest terrace top over a rectangle (corners in any order), sampled every half sample.
    float MaxReliefHeightInRectM(float x0, float z0, float x1, float z1) const noexcept;

    // Destroys the generated texture and meshes; a baked set keeps everything.
    void Release();

private:
    std::string _scenarioId;
    std::shared_ptr<const ChartHeightField> _field;
    ChartMetrics _metrics;
    ChartMetrics _meshMetrics;
    Platform::Texture2D* _chart;
    Platform::Mesh* _relief;
    Platform::Mesh* _sea;
    bool _fromBake;
    std::unique_ptr<Platform::Texture2D> _ownedChart;
    std::unique_ptr<Platform::Mesh> _ownedRelief;
    std::unique_ptr<Platform::Mesh> _ownedSea;
};

} // namespace Duskvane::Presentation
