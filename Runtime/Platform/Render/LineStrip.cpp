/*
 * Stores the points and shape of a strip and turns them into one line draw when a frame asks for
 * it. The setters only change stored values; bounds and the vertex and triangle counts are worked
 * out afresh in RecordDraws from the current points, widths and rounding. SegmentCount() decides
 * both whether there is anything to draw and how many triangles are counted.
 */
#include "Platform/Render/LineStrip.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Scene/SceneNode.h"

#include <algorithm>

namespace Duskvane::Platform
{

void LineStrip::SetPointCount(int32_t count)
{
    if (count < 0)
    {
        throw ArgumentOutOfRangeError("count", "a point count must not be negative");
    }
    // The sign check must come first: a negative count cast to size_t would ask for an enormous
    // array.
    _positions.resize(static_cast<std::size_t>(count));
}

Vector3 LineStrip::Point(int32_t index) const
{
    if (index < 0 || index >= PointCount())
    {
        throw ArgumentOutOfRangeError("index", "no such point");
    }
    return _positions[static_cast<std::size_t>(index)];
}

void LineStrip::SetPoint(int32_t index, Vector3 point)
{
    if (index < 0 || index >= PointCount())
    {
        throw ArgumentOutOfRangeError("index", "no such point");
    }
    _positions[static_cast<std::size_t>(index)] = point;
}

void LineStrip::SetPoints(std::span<const Vector3> positions)
{
    _positions.assign(positions.begin(), positions.end());
}

void LineStrip::SetWidths(float start, float end) noexcept
{
    _startWidth = start;
    _endWidth = end;
}

void LineStrip::SetCornerVertices(int32_t count) noexcept
{
    _cornerVertices = std::clamp(count, 0, 90);
}

void LineStrip::SetCapVertices(int32_t count) noexcept
{
    _capVertices = std::clamp(count, 0, 90);
}

void LineStrip::SetColors(Color start, Color end) noexcept
{
    _startColor = start;
    _endColor = end;
}

Color LineStrip::ColorAt(float t) const noexcept
{
    return Color::Lerp(_startColor, _endColor, t);
}

int32_t LineStrip::SegmentCount() const noexcept
{
    const int32_t points = PointCount();
    if (points < 2)
    {
        return 0;
    }
    // Four points give 3 segments open and 4 looped. Two points give 1 either way, since closing
    // them would only retrace the same segment.
    return points - 1 + (_loop && points >= 3 ? 1 : 0);
}

void LineStrip::RecordDraws(RenderFrame& frame) const
{
    Material* material = SharedMaterial();
    const int32_t segments = SegmentCount();
    if (material == nullptr || segments == 0 || !IsDrawing())
    {
        return;
    }
    DrawSubmission draw = MakeDraw(DrawKind::Line);
    // World-space points are already placed, so the node's matrix must not move them again.
    if (_worldSpace)
    {
        draw.ObjectToWorld = Matrix4x4::Identity();
    }
    // At least one segment means at least two points, so front() exists here.
    Bounds box(_positions.front(), Vector3::Zero());
    for (const Vector3& p : _positions)
    {
        box.Encapsulate(p);
    }
    // The ribbon reaches half its width to each side of the line, so the wider end pads the box on
    // every axis.
    const float halfWidth = 0.5f * std::max(_startWidth, _endWidth);
    box.extents += Vector3(halfWidth, halfWidth, halfWidth);
    draw.WorldBounds = TransformBounds(draw.ObjectToWorld, box);
    draw.Material = material;
    draw.RenderQueue = material->RenderQueue();
    // A ribbon: two vertices per point and two triangles per segment, plus the rounding fans.
    const int32_t corners = std::max(0, PointCount() - 2 + (_loop && PointCount() >= 3 ? 2 : 0));
    const int32_t caps = _loop && PointCount() >= 3 ? 0 : 2;
    // An open strip of 4 points has 2 corners and 2 caps. With 3 corner and 2 cap vertices that is
    // 8 + 6 + 4 = 18 vertices and 6 + 6 + 4 = 16 triangles.
    draw.Vertices = 2 * static_cast<int64_t>(PointCount()) + static_cast<int64_t>(corners) * _cornerVertices +
                    static_cast<int64_t>(caps) * _capVertices;
    draw.Triangles = 2 * static_cast<int64_t>(segments) + static_cast<int64_t>(corners) * _cornerVertices +
                     static_cast<int64_t>(caps) * _capVertices;
    frame.Add(draw, {}, BlockOrNull());
}

} // namespace Duskvane::Platform
