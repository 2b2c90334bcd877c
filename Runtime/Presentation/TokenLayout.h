#pragma once
// The measures of the board's flat markers, in metres of the table: unit tokens (a rounded
// triangle for the player's units, a ring for the opponent's), structure outlines, selection
// and candidate marks, health bars, progress rings and faction badges, with the few functions
// that combine them. Pulse runs from 0 to 1; `triangle` is true for a player unit's token.

#include <algorithm>

namespace Duskvane::Presentation
{

class TokenLayout
{
public:
    static constexpr float MinGlyphMeters = 0.012f;
    static constexpr float HitRadius = 0.016f;
    static constexpr float Stroke = 0.0016f;
    static constexpr float BackingPad = 0.0006f;
    static constexpr float RingRadius = 0.0132f;
    static constexpr float TriangleInradius = 0.0082f;
    static constexpr float TriangleFillet = 0.003f;
    static constexpr float UnitGlyphSize = 0.013f;
    static constexpr float UnitGlyphMaxRadius = 0.54f;
    static constexpr float GlyphHaloScale = 1.28f;
    static constexpr float ImpostorLift = 0.0006f;
    static constexpr float SelectionGap = 0.0012f;
    static constexpr float SelectionPulseGap = 0.0005f;
    static constexpr float SelectionStroke = 0.0016f;
    static constexpr float CandidateInner = 0.0182f;
    static constexpr float CandidateOuter = 0.0198f;
    static constexpr float UnitBarWidth = 0.016f;
    static constexpr float BarHeight = 0.0022f;
    static constexpr float BarGap = 0.0008f;
    static constexpr float StemHalfWidth = 0.00055f;
    static constexpr float StructureMargin = 0.001f;
    static constexpr float FactionBadgeSize = 0.0126f;
    static constexpr float FactionRingInner = 0.25f;
    static constexpr float FactionRingOuter = 0.5f;
    static constexpr float BadgeHaloScale = 1.3f;
    static constexpr float RingBadgeHalo = 0.001f;
    static constexpr float BadgeClearance = 0.0084f;
    static constexpr float StructureBarMaxWidth = 0.024f;
    static constexpr float ProgressRingRadius = 0.006f;
    static constexpr float ProgressStroke = 0.0018f;
    // The z offset of a structure's status row from its footprint's near edge.
    static constexpr float StructureStatusRowZ = -0.0078f;

    // Margin of a structure's selection outline beyond its footprint.
    static constexpr float StructureSelectionMargin(float pulse) noexcept { return 0.0032f + 0.0005f * pulse; }
    // Flat-chart glyph size of a structure.
    static constexpr float StructureGlyphSize(float footprintMeters) noexcept
    {
        return std::clamp(footprintMeters / 2.0f, 0.013f, 0.018f);
    }
    // Distance from a rounded triangle's centre to its corner arc centres.
    static constexpr float FilletCentreDistance(float inradius, float fillet) noexcept
    {
        return 2.0f * (inradius - fillet);
    }
    // Reach of a stroked rounded triangle towards its apex.
    static constexpr float TriangleOuterExtent(float inradius, float fillet, float stroke) noexcept
    {
        return 2.0f * (inradius - fillet) + fillet + stroke / 2.0f;
    }
    static constexpr float TokenInnerRadius(bool triangle) noexcept { return triangle ? 0.0074f : 0.0124f; }
    // How far the selection outline's centre line lies outside the token's.
    static constexpr float SelectionOffset(float pulse) noexcept { return pulse * 0.0005f + 0.002f + 0.0008f; }
    static constexpr float UnitNearExtent(bool triangle) noexcept { return triangle ? 0.0123f : 0.0173f; }
    // The z offset of a unit's health bar centre from the unit.
    static constexpr float UnitBarCentreZ(bool triangle) noexcept { return triangle ? -0.0148f : -0.0198f; }
};

} // namespace Duskvane::Presentation
