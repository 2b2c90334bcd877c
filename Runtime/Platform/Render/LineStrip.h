#pragma once
// A strip of line segments through a list of points, drawn as a flat ribbon: the points (in
// world space or the node's space), the width along the strip, open or closed into a loop, the
// corner and cap rounding, and a colour gradient from the first point to the last (multiplied
// with the material's colour, or replaced through the property block).

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/Renderer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Platform
{

class LineStrip : public Renderer
{
public:
    LineStrip() = default;

    // --- Points ----------------------------------------------------------------------------
    int32_t PointCount() const noexcept { return static_cast<int32_t>(_positions.size()); }
    // Grows with points at the origin or drops the last ones; a negative count is an
    // ArgumentOutOfRangeError "count".
    void SetPointCount(int32_t count);
    // ArgumentOutOfRangeError "index" outside 0..PointCount-1.
    Vector3 Point(int32_t index) const;
    void SetPoint(int32_t index, Vector3 point);
    // The points become exactly these.
    void SetPoints(std::span<const Vector3> positions);
    std::span<const Vector3> Points() const noexcept { return _positions; }
    // Points taken as world positions (true) or in the node's space (false).
    bool WorldSpace() const noexcept { return _worldSpace; }
    void SetWorldSpace(bool world) noexcept { _worldSpace = world; }
    // The last point joins back to the first.
    bool Loop() const noexcept { return _loop; }
    void SetLoop(bool loop) noexcept { _loop = loop; }

    // --- Shape -----------------------------------------------------------------------------
    float StartWidth() const noexcept { return _startWidth; }
    float EndWidth() const noexcept { return _endWidth; }
    void SetWidths(float start, float end) noexcept;
    // The same width all along.
    void SetWidth(float width) noexcept { SetWidths(width, width); }
    // Extra vertices rounding each corner and each end (0..90; outside clamped).
    int32_t CornerVertices() const noexcept { return _cornerVertices; }
    void SetCornerVertices(int32_t count) noexcept;
    int32_t CapVertices() const noexcept { return _capVertices; }
    void SetCapVertices(int32_t count) noexcept;

    // --- Colour ----------------------------------------------------------------------------
    // Opaque white at both ends unless set.
    Color StartColor() const noexcept { return _startColor; }
    Color EndColor() const noexcept { return _endColor; }
    void SetColors(Color start, Color end) noexcept;
    // The gradient at t in [0, 1] along the strip (t clamped).
    Color ColorAt(float t) const noexcept;

    // --- Drawing ---------------------------------------------------------------------------
    // Segments drawn: points - 1, one more for a loop of at least 3 points, 0 below 2 points.
    int32_t SegmentCount() const noexcept;

    // --- Renderer --------------------------------------------------------------------------
    // A line strip has no mesh of its own.
    Mesh* DrawnMesh() const noexcept override { return nullptr; }
    // One line draw with the first material, while drawing and with at least one segment.
    void RecordDraws(RenderFrame& frame) const override;

private:
    std::vector<Vector3> _positions;
    bool _worldSpace = true;
    bool _loop = false;
    float _startWidth = 1.0f;
    float _endWidth = 1.0f;
    int32_t _cornerVertices = 0;
    int32_t _capVertices = 0;
    Color _startColor = Color::White();
    Color _endColor = Color::White();
};

} // namespace Duskvane::Platform
