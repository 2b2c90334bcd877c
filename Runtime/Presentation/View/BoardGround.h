#pragma once
// The one object through which the board presentation asks how high the ground is, whichever
// look the board has: the chart look forwards to the chart relief's ground, the layered look
// samples the terrain field and converts between board metres and the field's logical metres.
// Positions are board-local metres (x, z); results are board metres. Immutable; main thread.

#include <cstdint>
#include <memory>

namespace Duskvane::Presentation
{

class ChartGround;
class TerrainField;

class BoardGround
{
public:
    // The radius within which the terrain look's finger fade acts, board metres.
    static constexpr float FadeRadius = 0.06f;
    static constexpr int32_t MaxFootprintSteps = 4096;

    // A null chart raises ArgumentError("chart").
    static BoardGround FromChart(std::shared_ptr<const ChartGround> chart);
    // A null field raises ArgumentError("field"); a scale that is not positive and finite
    // ArgumentOutOfRangeError("metersPerLogicalMeter") "must be a positive finite scale".
    static BoardGround FromTerrain(std::shared_ptr<const TerrainField> field, float metersPerLogicalMeter);

    const std::shared_ptr<const ChartGround>& Chart() const noexcept { return _chart; }
    const std::shared_ptr<const TerrainField>& Field() const noexcept { return _field; }
    float WalkableCeiling() const noexcept { return _walkableCeiling; }
    float FadeFloor() const noexcept { return _fadeFloor; }

    float Relief(float x, float z) const noexcept;
    float Unit(float x, float z) const noexcept;
    // Corners in any order.
    float Footprint(float x0, float z0, float x1, float z1) const noexcept;
    float FadeWeight(float x, float z, float fadeX, float fadeZ, float strength) const noexcept;
    float FadedFootprint(float x0, float z0, float x1, float z1, float fadeX, float fadeZ, float strength,
                         float floor) const noexcept;
    // The terrain look's surface; FadeFloor for a NaN coordinate.
    float Surface(float x, float z) const noexcept;

private:
    BoardGround() = default;

    std::shared_ptr<const ChartGround> _chart;
    std::shared_ptr<const TerrainField> _field;
    double _k = 0.0;
    float _walkableCeiling = 0.0f;
    float _fadeFloor = 0.0f;
};

} // namespace Duskvane::Presentation
