#pragma once
// An axis-aligned 2D rectangle by its minimum corner and size: text rectangles, screen areas
// and the plane bounds of room data.

#include "Platform/Math/Vector2.h"

namespace Duskvane::Platform
{

struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() noexcept = default;
    constexpr Rect(float x_, float y_, float width_, float height_) noexcept
        : x(x_), y(y_), width(width_), height(height_)
    {
    }

    static constexpr Rect FromMinMax(float xMin, float yMin, float xMax, float yMax) noexcept
    {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float XMin() const noexcept { return x; }
    constexpr float YMin() const noexcept { return y; }
    constexpr float XMax() const noexcept { return x + width; }
    constexpr float YMax() const noexcept { return y + height; }
    constexpr Vector2 Position() const noexcept { return {x, y}; }
    constexpr Vector2 Size() const noexcept { return {width, height}; }
    constexpr Vector2 Center() const noexcept { return {x + width * 0.5f, y + height * 0.5f}; }

    // Inside, with the minimum edges included and the maximum edges excluded.
    constexpr bool Contains(Vector2 p) const noexcept
    {
        return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax();
    }

    friend constexpr bool operator==(const Rect&, const Rect&) noexcept = default;
};

} // namespace Duskvane::Platform
