#pragma once
// Draws the board's markers into overlay batches every frame: deposit marks, the relay ring with
// its capture progress and contest warning, objective rings, a unit's path preview, rally
// guides, the flat role glyphs of the chart view, unit tokens and structure outlines, selection
// and candidate highlights, the status row (health bar, progress ring, faction badge), connector
// stems, the build preview, the lasso and the finger cursor. It holds no per-frame state; within
// a mark the dark backing is always appended before the coloured shape it backs. Presenter-local
// metres: x along the board's width, z along its depth, y up; flat marks at the overlay lift.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Presentation/BoardGeometry.h"
#include "Presentation/OverlayColors.h"
#include "Presentation/OverlayFrame.h"

#include <cstdint>
#include <functional>
#include <span>

namespace Duskvane
{
struct ScenarioDef;
}

namespace Duskvane::Presentation
{

class EntityVisual;
class OverlayBatch;

class BoardOverlays
{
public:
    using Color32 = Platform::Color32;
    using Vector3 = Platform::Vector3;
    using Visuals = std::span<EntityVisual* const>;

    static constexpr int32_t RingSegments = 32;
    static constexpr float SelectionPulseHz = 1.6f;
    static constexpr float CursorMaxHeight = 0.06f;
    static constexpr float PathDotSpacing = 0.005f;
    static constexpr int32_t MaxPathDots = 220;
    static constexpr float BuildIconSize = 0.0135f;

    BoardOverlays(BoardGeometry geo, OverlayColors colors);

    // --- Helpers ------------------------------------------------------------------------------
    static constexpr float Lift() noexcept { return 0.002f; }
    static constexpr Vector3 Ground(float x, float z) noexcept { return {x, 0.002f, z}; }
    static float SelectionPulse(float time) noexcept;
    Color32 MarkerColor(const EntityVisual& v) const noexcept;
    Color32 SelectionColor(const EntityVisual& v, float pulse) const noexcept;
    static int32_t FootprintCells(EntityType type) noexcept;
    // Each channel a + (b - a) x t, truncated towards zero; t is clamped to 0 .. 1.
    static Color32 Blend(Color32 a, Color32 b, float t) noexcept;

    // --- Emitters -----------------------------------------------------------------------------
    void EmitDepositMarks(OverlayBatch& b, std::span<const GridCell> deposits) const;
    void EmitRelay(OverlayBatch& b, const ScenarioDef* scenario, float progress, bool contested, bool captured,
                   float time) const;
    void EmitObjective(OverlayBatch& b, LogicalPoint position, int32_t radiusMm, bool owned, Side owner, float progress,
                       Side capturing) const;
    void EmitRallyGuide(OverlayBatch& b, const EntityVisual* producer, float flagX, float flagZ) const;
    void EmitPath(OverlayBatch& b, const EntityVisual* owner, std::span<const LogicalPoint> waypoints,
                  int32_t count) const;
    void EmitImpostors(OverlayBatch& b, Visuals active, const OverlayFrame& f) const;
    void EmitRoleGlyph(OverlayBatch& b, EntityType type, Vector3 c, float size, float angle, Color32 colour) const;
    void EmitTokens(OverlayBatch& b, Visuals active, const OverlayFrame& f) const;
    void UnitTokenShape(OverlayBatch& b, Vector3 c, Side side, float offset, float stroke, Color32 colour,
                        bool backing) const;
    void EmitHighlights(OverlayBatch& b, Visuals active, const OverlayFrame& f) const;
    void EmitStatus(OverlayBatch& b, Visuals active, const OverlayFrame& f) const;
    void HealthBar(OverlayBatch& b, float x0, float x1, float zCentre, float fraction) const;
    void ProgressRing(OverlayBatch& b, Vector3 c, float fraction, Color32 colour) const;
    void FactionBadge(OverlayBatch& b, Vector3 c, Side side, Color32 colour) const;
    void EmitConnectors(OverlayBatch& b, Visuals active, const OverlayFrame& f) const;
    void EmitBuildPreview(OverlayBatch& b, EntityType type, GridCell cell, bool valid) const;
    void EmitLassoAt(OverlayBatch& b, std::span<const Vector3> points, int32_t count) const;
    void EmitLasso(OverlayBatch& b, std::span<const LogicalPoint> points, int32_t count) const;
    void EmitCursorAt(OverlayBatch& b, Vector3 c, float heightAboveSurface, bool contact, float flashProgress) const;
    void EmitCursor(OverlayBatch& b, LogicalPoint p, float heightAboveSurface, bool contact, float flashProgress) const;

    const BoardGeometry& Geometry() const noexcept { return _geo; }
    const OverlayColors& Colors() const noexcept { return _colors; }

private:
    Vector3 MapPoint(LogicalPoint p, float y) const noexcept;
    void DotsAlong(OverlayBatch& b, float x, float z, float ux, float uz, float from, float to, int32_t& dots,
                   Color32 colour) const;

    BoardGeometry _geo;
    OverlayColors _colors;
};

} // namespace Duskvane::Presentation
