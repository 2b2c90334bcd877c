#pragma once
// The one object through which the board presentation asks how high the ground is, whichever
// look the board has: the chart look forwards to the chart relief's ground, the layered look
// samples the terrain field and converts between board metres and the field's logical metres.
// Positions are board-local metres (x, z); results are board metres. Immutable; main thread.

#include <cstdint>
#include <memory>

namespace Duskvane::Presentation
{

class TerrainField;

// What the board ground awaits of the chart look's ground (the chart relief's height queries),
// which is built with the chart look; until then nothing implements it.
class ChartGroundSeam
{
public:
    virtual ~ChartGroundSeam() = default;
    virtual float WalkableCeiling() const noexcept = 0;
    virtual float FadeFloor() const noexcept = 0;
    virtual float Relief(float x, float z) const noexcept = 0;
    virtual float Unit(float x, float z) const noexcept = 0;
    virtual float Footprint(float x0, float z0, float x1, float z1) const noexcept = 0;
    virtual float FadeWeight(float x, float z, float fadeX, float fadeZ, float strength) const noexcept = 0;
    virtual float FadedFootprint(float x0, float z0, float x1, float z1, float fadeX, float fadeZ,
                                 float strength, float floor) const noexcept = 0;
};

class BoardGround
{
public:
    // The radius within which the terrain look's finger fade acts, board metres.
    static constexpr float FadeRadius = 0.06f;
    static constexpr int32_t MaxFootprintSteps = 4096;

    // A null chart raises ArgumentError("chart").
    static BoardGround FromChart(std::shared_ptr<const ChartGroundSeam> chart);
    // A null field raises ArgumentError("field"); a scale that is not positive and finite
    // ArgumentOutOfRangeError("metersPerLogicalMeter") "must be a positive finite scale".
    static BoardGround FromTerrain(std::shared_ptr<const TerrainField> field, float metersPerLogicalMeter);

    const std::shared_ptr<const ChartGroundSeam>& Chart() const noexcept { return _chart; }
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

    std::shared_ptr<const ChartGroundSeam> _chart;
    std::shared_ptr<const TerrainField> _field;
    double _k = 0.0;
    float _walkableCeiling = 0.0f;
    float _fadeFloor = 0.0f;
};

} // namespace Duskvane::Presentation
