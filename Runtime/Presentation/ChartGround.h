#pragma once
// The ground questions of the chart look, for one chart set: the terrace top under a point, the
// height a unit stands at (never above the highest walkable terrace), the highest ground under a
// footprint, with and without the finger fade, and the fade weight at a point. The weight follows
// the relief mesh when its vertices can be read: it is blended over the top triangle under the
// point from the weights at its corners, as the relief itself sinks. Board metres at the live
// scale, measured from the board's minimum corner. Immutable after construction.

#include "Presentation/ChartTopIndex.h"

#include <memory>
#include <optional>

namespace Duskvane::Presentation
{

class ChartSet;

class ChartGround
{
public:
    static constexpr float FadeRadius = 0.06f;

    // ArgumentNullError("chart"). The set must outlive the ground.
    explicit ChartGround(const ChartSet* chart);

    // The relief's tops, or none when its mesh is missing or keeps no CPU copy.
    static std::optional<ChartTopIndex> BuildTopIndex(const ChartSet& chart);
    static float PointWeight(float x, float z, float fadeX, float fadeZ) noexcept;

    const ChartSet& Chart() const noexcept { return *_chart; }
    float WalkableCeiling() const noexcept { return _walkableCeiling; }
    float FadeFloor() const noexcept { return _fadeFloor; }
    bool FadeFollowsMesh() const noexcept { return _topIndex.has_value(); }
    const std::optional<ChartTopIndex>& TopIndex() const noexcept { return _topIndex; }

    float Relief(float x, float z) const noexcept;
    float Unit(float x, float z) const noexcept;
    float Footprint(float x0, float z0, float x1, float z1) const noexcept;
    float VertexWeight(int32_t vertex, float fadeX, float fadeZ) const noexcept;
    float FadeWeight(float x, float z, float fadeX, float fadeZ, float strength) const noexcept;
    // A reversed rectangle gets one step each way.
    float FadedFootprint(float x0, float z0, float x1, float z1, float fadeX, float fadeZ, float strength,
                         float floor) const noexcept;

private:
    const ChartSet* _chart;
    float _walkableCeiling;
    float _fadeFloor;
    float _meshScale;
    std::optional<ChartTopIndex> _topIndex;
};

} // namespace Duskvane::Presentation
