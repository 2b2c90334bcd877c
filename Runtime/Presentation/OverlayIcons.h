#pragma once
// The role glyphs of the board's flat markers: one small flat pictogram per entity type, each
// a triangle list (three points per triangle) in unit glyph coordinates (u, v), which the
// overlay batch scales, turns and lays flat. Built once and shared; never written.

#include "Contracts/Enums.h"
#include "Platform/Math/Rect.h"
#include "Platform/Math/Vector2.h"

#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class OverlayIcons
{
public:
    using Glyph = std::vector<Platform::Vector2>;

    // --- Constants (unit glyph coordinates) ----------------------------------------------------
    static constexpr float CoreOuter = 0.5f;
    static constexpr float CoreHole = 0.32f;
    static constexpr float CoreMark = 0.12f;

    // --- Glyphs --------------------------------------------------------------------------------
    static const Glyph& Skimmer();
    static const Glyph& Bulwark();
    static const Glyph& Lancer();
    static const Glyph& Core();
    static const Glyph& CoreInner();
    static const Glyph& CoreHalo();
    static const Glyph& Dot();
    static const Glyph& Foundry();
    static const Glyph& Extractor();
    static const Glyph& FactionTriangle();

    // --- By type -------------------------------------------------------------------------------
    // The type's own glyph for the six modelled types, Dot for any other unit, Extractor for
    // anything else.
    static const Glyph& Role(EntityType type);
    // The filled diamond behind the Core's frame, else Role.
    static const Glyph& RoleHalo(EntityType type);
    // The Core's centre mark; null for every other type.
    static const Glyph* RoleInner(EntityType type);

    // --- Measures ------------------------------------------------------------------------------
    // (minimum u, minimum v, width, height) over all points; an empty shape keeps its minimum
    // at the largest float and a negative infinite size.
    static Platform::Rect Extents(std::span<const Platform::Vector2> shape) noexcept;
    // The largest distance of a point from the origin; 0 for an empty shape.
    static float MaxRadius(std::span<const Platform::Vector2> shape) noexcept;

    // --- Shape builders (each returns a new array) -----------------------------------------------
    static Glyph DiamondFrame(float outer, float inner);
    static Glyph Diamond(float r);
    static Glyph Box(float u0, float v0, float u1, float v1);
    static Glyph Concat(std::span<const Platform::Vector2> a, std::span<const Platform::Vector2> b);
};

} // namespace Duskvane::Presentation
