#pragma once
// The lit, vertex-coloured solids of the table UI: ceramic keycaps with a dished icon plate,
// round key bodies, the toggle housing's brass lip around a glowing groove, brass rings, beaded
// slabs and framed card panels. Each is a cross-section profile swept around a rounded rectangle
// (SweepRect) or turned around a vertical axis (Lathe); every vertex carries the texture
// coordinate UiShapes::SolidUv and its profile point's surface code, so the builder's HasColors
// becomes true.
//
// Coordinates as for UiShapes (metres, y up from the table). The shapes share scratch lists, so
// they are not reentrant (main thread only).

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "UI/ProfilePoint.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::UI
{

class UiMeshBuilder;
struct KeycapShape;
struct FrameShape;

class UiLitShapes
{
public:
    UiLitShapes() = delete;

    // --- Building blocks ------------------------------------------------------------------------
    // A rounded-rectangle outline as UiShapes::RoundedRectOutline, but with the radius kept at
    // 0.00025 or more and every point kept, so that it always has
    // 4 x (max(1, cornerSegments) + 1) points and the rings of one sweep match point for point.
    static void RoundedRectRing(float cx, float cz, float width, float depth, float radius,
                                int32_t cornerSegments, std::vector<Platform::Vector2>& points,
                                std::vector<Platform::Vector2>& normals);
    // One ring per profile point around the rounded rectangle shrunk by the point's inset (corner
    // radius corner - inset, at least minCorner); consecutive rings are stitched unless their points
    // lie at the same place, which makes a crease (two normals or two surface codes). Answers the
    // first vertex of the last ring, or -1 for an empty profile.
    static int32_t SweepRect(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float corner,
                             float minCorner, std::span<const ProfilePoint> profile, int32_t cornerSegments);
    // One ring of max(3, segments) vertices per profile point, the inset being the radius, stitched
    // as in SweepRect. A last point (of two or more) with a radius of 0.000001 or less is a pole:
    // it has no ring and the last ring is closed by a fan towards it, facing up, or down when the
    // pole's normal points down. Answers the first vertex of
    // the last ring, or -1 for an empty profile (which adds nothing).
    static int32_t Lathe(UiMeshBuilder& builder, float cx, float cz, std::span<const ProfilePoint> profile,
                         int32_t segments);
    // Whether two profile points lie at the same place (within 1e-7 in inset and height).
    static bool SamePlace(const ProfilePoint& a, const ProfilePoint& b) noexcept;
    // Joins the rings of n vertices starting at lower and upper.
    static void StitchRings(UiMeshBuilder& builder, int32_t lower, int32_t upper, int32_t n);
    // Closes the ring of n vertices starting at ring (counter-clockwise seen from above) with a fan
    // towards a new centre vertex, facing up; answers the centre's index.
    static int32_t FanCap(UiMeshBuilder& builder, int32_t ring, int32_t n, Platform::Vector3 centre,
                          Platform::Vector3 normal, Platform::Color32 surface);

    // --- Shapes ---------------------------------------------------------------------------------
    // A keycap centred on the origin; its icon plate is a parabolic dish shape.Dish deep.
    static void Keycap(UiMeshBuilder& builder, const KeycapShape& shape, int32_t cornerSegments);
    // A circular key body centred on the origin.
    static void RoundCap(UiMeshBuilder& builder, float radius, float bottom, float top, float bevel,
                         int32_t segments);
    // The procedural toggle housing centred on the origin: a brass lip rounded outside and inside
    // around an accent groove floor at the table plane, open in the centre for the key.
    static void Housing(UiMeshBuilder& builder, float grooveInner, float grooveOuter, float outer, float lipHeight,
                        float bottom, int32_t segments);
    // A brass ring whose cross-section is a half ellipse from the outer to the inner radius.
    static void BrassRing(UiMeshBuilder& builder, float cx, float cz, float innerRadius, float outerRadius, float y0,
                          float height, int32_t segments);
    // A ceramic slab with a rounded top edge and a half-elliptic brass bead around its wall.
    static void BeadedSlab(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float corner,
                           float height, float topBevel, float beadBottom, float beadTop, float beadProtrusion,
                           int32_t cornerSegments);
    // A ceramic card panel in a brass frame whose inner side slopes down at 45 degrees.
    static void FramedPanel(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float corner,
                            const FrameShape& frame, int32_t cornerSegments);

private:
    // FanCap, wound to face down when facingDown.
    static int32_t Fan(UiMeshBuilder& builder, int32_t ring, int32_t n, Platform::Vector3 centre,
                       Platform::Vector3 normal, Platform::Color32 surface, bool facingDown);

    // Scratch shared by every call: the current ring outline and the current profile.
    static std::vector<Platform::Vector2> s_points;
    static std::vector<Platform::Vector2> s_normals;
    static std::vector<ProfilePoint> s_profile;
};

} // namespace Duskvane::UI
