/*
 * Builds the overlay symbols as plain lists of 2D points, three per triangle, and picks them by
 * entity type. The symbols are made together on the first request and kept from then on, so
 * callers get references and nothing is rebuilt per frame. Points lie around the origin in the u,
 * v layout that OverlayBatch::Icon scales and turns. Extents and MaxRadius measure any such list.
 */
#include "Presentation/OverlayIcons.h"

#include "Contracts/Balance.h"

#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

using Platform::Vector2;

namespace
{

struct Glyphs
{
    OverlayIcons::Glyph Skimmer;
    OverlayIcons::Glyph Bulwark;
    OverlayIcons::Glyph Lancer;
    OverlayIcons::Glyph Core;
    OverlayIcons::Glyph CoreInner;
    OverlayIcons::Glyph CoreHalo;
    OverlayIcons::Glyph Dot;
    OverlayIcons::Glyph Foundry;
    OverlayIcons::Glyph Extractor;
    OverlayIcons::Glyph FactionTriangle;
};

// The function-local static is built once, on the first call, even when several threads ask at the
// same time.
const Glyphs& All()
{
    static const Glyphs glyphs = [] {
        using I = OverlayIcons;
        Glyphs g;
        g.Skimmer = {{0.54f, 0.0f}, {-0.40f, 0.36f}, {-0.15f, 0.0f}, {0.54f, 0.0f}, {-0.15f, 0.0f}, {-0.40f, -0.36f}};
        g.Bulwark = I::Concat(I::Box(-0.44f, -0.25f, 0.04f, 0.25f), I::Box(0.11f, -0.475f, 0.25f, 0.475f));
        g.Lancer = I::Concat(I::Box(-0.46f, -0.24f, -0.08f, 0.24f), I::Box(-0.08f, -0.075f, 0.534f, 0.075f));
        g.Core = I::DiamondFrame(I::CoreOuter, I::CoreHole);
        g.CoreInner = I::Diamond(I::CoreMark);
        g.CoreHalo = I::Diamond(I::CoreOuter);
        g.Dot = {{0.5f, 0.0f}, {0.0f, 0.5f}, {-0.5f, 0.0f}, {0.5f, 0.0f}, {-0.5f, 0.0f}, {0.0f, -0.5f}};
        const OverlayIcons::Glyph roof = {{-0.48f, 0.10f}, {0.48f, 0.10f}, {0.0f, 0.48f}};
        g.Foundry = I::Concat(I::Box(-0.42f, -0.42f, 0.42f, 0.10f), roof);
        const OverlayIcons::Glyph funnel = {{-0.36f, 0.28f}, {0.36f, 0.28f}, {0.0f, -0.52f}};
        g.Extractor = I::Concat(funnel, I::Box(-0.44f, 0.28f, 0.44f, 0.48f));
        // The corners average to the origin (0.64 - 0.32 - 0.32 = 0), so the triangle turns about
        // its own centre.
        g.FactionTriangle = {{0.64f, 0.0f}, {-0.32f, 0.5f}, {-0.32f, -0.5f}};
        return g;
    }();
    return glyphs;
}

} // namespace

const OverlayIcons::Glyph& OverlayIcons::Skimmer() { return All().Skimmer; }
const OverlayIcons::Glyph& OverlayIcons::Bulwark() { return All().Bulwark; }
const OverlayIcons::Glyph& OverlayIcons::Lancer() { return All().Lancer; }
const OverlayIcons::Glyph& OverlayIcons::Core() { return All().Core; }
const OverlayIcons::Glyph& OverlayIcons::CoreInner() { return All().CoreInner; }
const OverlayIcons::Glyph& OverlayIcons::CoreHalo() { return All().CoreHalo; }
const OverlayIcons::Glyph& OverlayIcons::Dot() { return All().Dot; }
const OverlayIcons::Glyph& OverlayIcons::Foundry() { return All().Foundry; }
const OverlayIcons::Glyph& OverlayIcons::Extractor() { return All().Extractor; }
const OverlayIcons::Glyph& OverlayIcons::FactionTriangle() { return All().FactionTriangle; }

const OverlayIcons::Glyph& OverlayIcons::Role(EntityType type)
{
    switch (type)
    {
    case EntityType::Skimmer:
        return Skimmer();
    case EntityType::Bulwark:
        return Bulwark();
    case EntityType::Lancer:
        return Lancer();
    case EntityType::Core:
        return Core();
    case EntityType::Foundry:
        return Foundry();
    case EntityType::Extractor:
        return Extractor();
    default:
        // Types without a case of their own share a symbol by kind: units the dot, the rest the
        // extractor's.
        return Balance::IsUnit(type) ? Dot() : Extractor();
    }
}

// The core's symbol is a frame with a hole, so its halo uses the filled diamond of the same outer
// size.
const OverlayIcons::Glyph& OverlayIcons::RoleHalo(EntityType type)
{
    return type == EntityType::Core ? CoreHalo() : Role(type);
}

// Null means there is no inner mark, so callers must check before use.
const OverlayIcons::Glyph* OverlayIcons::RoleInner(EntityType type)
{
    return type == EntityType::Core ? &CoreInner() : nullptr;
}

Platform::Rect OverlayIcons::Extents(std::span<const Vector2> shape) noexcept
{
    float minU = std::numeric_limits<float>::max();
    float minV = std::numeric_limits<float>::max();
    // -max and not min(), which for float is the smallest positive normal value. An empty shape
    // leaves these start values in place, so pass at least one point.
    float maxU = -std::numeric_limits<float>::max();
    float maxV = -std::numeric_limits<float>::max();
    for (const Vector2& p : shape)
    {
        minU = p.x < minU ? p.x : minU;
        minV = p.y < minV ? p.y : minV;
        maxU = p.x > maxU ? p.x : maxU;
        maxV = p.y > maxV ? p.y : maxV;
    }
    return {minU, minV, maxU - minU, maxV - minV};
}

// Measured from the origin, not from the middle of the shape. Corners are enough, since no point
// of a triangle lies farther out than its farthest corner.
float OverlayIcons::MaxRadius(std::span<const Vector2> shape) noexcept
{
    float best = 0.0f;
    for (const Vector2& p : shape)
    {
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        best = r > best ? r : best;
    }
    return best;
}

OverlayIcons::Glyph OverlayIcons::DiamondFrame(float outer, float inner)
{
    const Vector2 o[4] = {{outer, 0.0f}, {0.0f, outer}, {-outer, 0.0f}, {0.0f, -outer}};
    const Vector2 in[4] = {{inner, 0.0f}, {0.0f, inner}, {-inner, 0.0f}, {0.0f, -inner}};
    Glyph points;
    points.reserve(24);
    for (int i = 0; i < 4; ++i)
    {
        const int n = (i + 1) % 4;
        // One side of the frame as two triangles; the modulo joins the last side to the first
        // corner. Four sides of 6 points fill the 24 reserved.
        points.insert(points.end(), {o[i], o[n], in[n], o[i], in[n], in[i]});
    }
    return points;
}

OverlayIcons::Glyph OverlayIcons::Diamond(float r)
{
    return {{r, 0.0f}, {0.0f, r}, {-r, 0.0f}, {r, 0.0f}, {-r, 0.0f}, {0.0f, -r}};
}

OverlayIcons::Glyph OverlayIcons::Box(float u0, float v0, float u1, float v1)
{
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}};
}

// Both lists must hold whole triangles, or the points of b would be grouped wrongly.
OverlayIcons::Glyph OverlayIcons::Concat(std::span<const Vector2> a, std::span<const Vector2> b)
{
    Glyph points(a.begin(), a.end());
    points.insert(points.end(), b.begin(), b.end());
    return points;
}

} // namespace Duskvane::Presentation
