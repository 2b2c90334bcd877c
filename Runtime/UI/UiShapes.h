#pragma once
// The flat shapes of the table UI: rounded-rectangle outlines, filled and ringed rounded
// rectangles, a rounded box, a glow band, annulus sectors, discs and a unit bar. Flat shapes lie
// in a horizontal plane at a given height and face up; their texture coordinates suit the glow
// material, whose ramp turns u = 0 into full opacity and u = 1 into none.
//
// Coordinates are metres in the owning object's local space (x right, y up from the table, z away
// from the player); angles are radians from +x towards +z. The shapes share scratch outline
// lists, so they are not reentrant (main thread only).

#include "Platform/Math/Vector2.h"

#include <cstdint>
#include <vector>

namespace Duskvane::UI
{

class UiMeshBuilder;

class UiShapes
{
public:
    UiShapes() = delete;

    // The smallest corner radius of an outline, in metres.
    static constexpr float MinRadius = 0.0005f;
    // The texture coordinate of vertices that stay fully opaque under the glow material.
    static constexpr Platform::Vector2 SolidUv{0.0f, 0.5f};

    // --- Outlines -------------------------------------------------------------------------------
    // Fills points (x, z) and their outward normals with the outline of a rounded rectangle,
    // counter-clockwise seen from above from the near (-z) edge beside the right-hand corner;
    // coincident points (a straight edge of no length) appear once. Adds no vertices.
    static void RoundedRectOutline(float cx, float cz, float width, float depth, float radius,
                                   int32_t cornerSegments, std::vector<Platform::Vector2>& points,
                                   std::vector<Platform::Vector2>& normals);

    // --- Flat shapes (appended to the builder) ----------------------------------------------------
    // A filled rounded rectangle: the outline, then its centre, fanned.
    static void FlatRoundedRect(UiMeshBuilder& builder, float cx, float cz, float width, float depth,
                                float radius, float y, int32_t cornerSegments);
    // A band ringWidth wide around the outside of a rounded rectangle, opaque on the inside
    // (u = 0) and fading out to its outer edge (u = 1).
    static void FlatRoundedRing(UiMeshBuilder& builder, float cx, float cz, float width, float depth,
                                float radius, float y, float ringWidth, int32_t cornerSegments);
    // An open-bottomed rounded box with a rounded top edge.
    static void RoundedBox(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float yBottom,
                           float yTop, float cornerRadius, float bevelRadius, int32_t cornerSegments,
                           int32_t bevelSegments);
    // A glow strip along x, bright along zBright between the tapers and fading towards zFade and
    // both ends; nothing unless x0 < x1.
    static void GlowBand(UiMeshBuilder& builder, float x0, float x1, float zBright, float zFade, float y,
                         float taper);
    // A ring sector from startAngle over sweep; a full circle repeats its first pair at the end.
    static void Annulus(UiMeshBuilder& builder, float cx, float cz, float innerRadius, float outerRadius, float y,
                        float startAngle, float sweep, int32_t segments, Platform::Vector2 innerUv,
                        Platform::Vector2 outerUv);
    // A filled circle of at least 3 segments.
    static void Disc(UiMeshBuilder& builder, float cx, float cz, float radius, float y, int32_t segments);
    // The rectangle x 0..1, z -0.5..0.5 at y 0; callers scale its object along x to show a fill.
    static void UnitBar(UiMeshBuilder& builder);

private:
    // The outline shared by the shape calls: valid only until the next shape call.
    static std::vector<Platform::Vector2> s_points;
    static std::vector<Platform::Vector2> s_normals;
};

} // namespace Duskvane::UI
