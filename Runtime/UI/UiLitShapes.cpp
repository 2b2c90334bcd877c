/*
 * Generates lit table pieces by carrying a profile, a list of cross-section points with normals
 * and surface values, around a rounded rectangle (SweepRect) or a circle (Lathe). Each shape
 * method fills the shared s_profile, sweeps it and, where the top is closed, finishes with a fan.
 * The profiles written here run from the outer foot upwards and then inwards, and the winding of
 * the stitched rings relies on that order. Two successive points at one place make a sharp edge.
 * The static lists are working storage shared by all calls, so calls must not overlap.
 */
#include "UI/UiLitShapes.h"

#include "Platform/Math/MathFunctions.h"
#include "UI/FrameShape.h"
#include "UI/KeycapShape.h"
#include "UI/ShapeTracing.h"
#include "UI/UiMeshBuilder.h"
#include "UI/UiShapes.h"
#include "UI/UiSurface.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::UI
{
namespace
{

using Platform::Color32;
using Platform::Vector2;
using Platform::Vector3;

constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
constexpr float DegToRad = Platform::DegToRad;

template <typename T>
std::vector<T> Reserved(std::size_t capacity)
{
    std::vector<T> list;
    list.reserve(capacity);
    return list;
}

// The normal of the keycap's parabolic dish at a point of the plate whose edge vertex lies m from
// the centre in the direction (x, z) / m, with slope g there.
Vector3 DishNormal(Vector3 edge, float m, float g) noexcept
{
    return Vector3(-g * edge.x / m, 1.0f, -g * edge.z / m).Normalized();
}

} // namespace

// Reserved up front so that ordinary shapes do not grow the lists: 64 points hold a ring of 15
// segments per corner, as 4 * (15 + 1) = 64, and the longest profile written out here,
// BeadedSlab's, has 15 points.
std::vector<Vector2> UiLitShapes::s_points = Reserved<Vector2>(64);
std::vector<Vector2> UiLitShapes::s_normals = Reserved<Vector2>(64);
std::vector<ProfilePoint> UiLitShapes::s_profile = Reserved<ProfilePoint>(32);

// --- Building blocks --------------------------------------------------------------------------------

void UiLitShapes::RoundedRectRing(float cx, float cz, float width, float depth, float radius, int32_t cornerSegments,
                                  std::vector<Vector2>& points, std::vector<Vector2>& normals)
{
    Detail::TraceRoundedRect(cx, cz, width, depth, radius, cornerSegments, 0.00025f, false, points, normals);
}

// Compares place only, since points that differ just in normal or surface mark a sharp edge. The
// tolerance absorbs rounding, such as the cosine of 90 degrees coming out slightly off 0.
bool UiLitShapes::SamePlace(const ProfilePoint& a, const ProfilePoint& b) noexcept
{
    return std::fabs(a.Inset - b.Inset) < 0.0000001f && std::fabs(a.Y - b.Y) < 0.0000001f;
}

void UiLitShapes::StitchRings(UiMeshBuilder& builder, int32_t lower, int32_t upper, int32_t n)
{
    Detail::StitchRings(builder, lower, upper, n);
}

int32_t UiLitShapes::FanCap(UiMeshBuilder& builder, int32_t ring, int32_t n, Vector3 centre, Vector3 normal,
                            Color32 surface)
{
    return Fan(builder, ring, n, centre, normal, surface, false);
}

int32_t UiLitShapes::Fan(UiMeshBuilder& builder, int32_t ring, int32_t n, Vector3 centre, Vector3 normal,
                         Color32 surface, bool facingDown)
{
    // The ring's vertices keep their own normals; only the new centre vertex takes the one passed
    // in, and its index is returned.
    const int32_t c = builder.Add(centre, normal, UiShapes::SolidUv, surface);
    // i % n wraps the last triangle back to the ring's start: with n = 28, i = 28 joins ring + 0
    // and ring + 27. Facing down swaps the last two corners, which reverses the winding.
    for (int32_t i = 1; i <= n; ++i)
    {
        if (facingDown)
        {
            builder.Tri(c, ring + i - 1, ring + i % n);
        }
        else
        {
            builder.Tri(c, ring + i % n, ring + i - 1);
        }
    }
    return c;
}

int32_t UiLitShapes::SweepRect(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float corner,
                               float minCorner, std::span<const ProfilePoint> profile, int32_t cornerSegments)
{
    const int32_t segments = std::max(1, cornerSegments);
    // Each corner gives segments + 1 points, so 6 segments make 28 vertices. Callers that cap the
    // returned ring work out the same n and must stay in step with this.
    const int32_t n = 4 * (segments + 1);
    int32_t last = -1;
    for (std::size_t i = 0; i < profile.size(); ++i)
    {
        const ProfilePoint& p = profile[i];
        // The inset comes off both sides, so a width of 0.18 at inset 0.002 becomes 0.176, and a
        // negative inset widens the outline. The corner radius shrinks along with it to keep the
        // outlines parallel, but not below minCorner.
        RoundedRectRing(cx, cz, width - 2.0f * p.Inset, depth - 2.0f * p.Inset, std::max(corner - p.Inset, minCorner),
                        segments, s_points, s_normals);
        const int32_t ring = builder.VertexCount();
        for (int32_t j = 0; j < n; ++j)
        {
            const Vector2 point = s_points[static_cast<std::size_t>(j)];
            const Vector2 outward = s_normals[static_cast<std::size_t>(j)];
            const Vector3 normal = Vector3(p.NOut * outward.x, p.NUp, p.NOut * outward.y).Normalized();
            builder.Add({point.x, p.Y, point.y}, normal, UiShapes::SolidUv, p.Surface);
        }
        // Rings at the same place would only enclose triangles without area. Leaving them
        // unstitched but with separate vertices lets the normal and the surface jump there.
        if (i > 0 && !SamePlace(profile[i - 1], p))
        {
            StitchRings(builder, last, ring, n);
        }
        last = ring;
    }
    // The first index of the innermost ring, for the caller to cap, or -1 for an empty profile.
    return last;
}

int32_t UiLitShapes::Lathe(UiMeshBuilder& builder, float cx, float cz, std::span<const ProfilePoint> profile,
                           int32_t segments)
{
    const int32_t n = std::max(3, segments);
    // Here Inset is the radius from the axis, not a distance from an edge. A last point at radius
    // 0 would put n vertices in one spot, so it becomes the centre of a fan; the fan needs a ring
    // before it, hence the size test.
    const bool pole = profile.size() >= 2 && profile.back().Inset <= 0.000001f;
    const std::size_t rings = pole ? profile.size() - 1 : profile.size();
    int32_t last = -1;
    for (std::size_t i = 0; i < rings; ++i)
    {
        const ProfilePoint& p = profile[i];
        const int32_t ring = builder.VertexCount();
        for (int32_t j = 0; j < n; ++j)
        {
            // The ring stops one step short of the full turn, with 4 segments at 0, 90, 180 and
            // 270 degrees; the triangles wrap round to the first vertex.
            const float angle = 360.0f * static_cast<float>(j) / static_cast<float>(n) * DegToRad;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            builder.Add({cx + p.Inset * c, p.Y, cz + p.Inset * s}, Vector3(p.NOut * c, p.NUp, p.NOut * s).Normalized(),
                        UiShapes::SolidUv, p.Surface);
        }
        if (i > 0 && !SamePlace(profile[i - 1], p))
        {
            StitchRings(builder, last, ring, n);
        }
        last = ring;
    }
    if (pole)
    {
        // A pole facing down closes the solid from below: its fan is wound to face down too, or it
        // would be culled from below and lit from the wrong side.
        const ProfilePoint& tip = profile.back();
        const bool down = tip.NUp < 0.0f;
        Fan(builder, last, n, {cx, tip.Y, cz}, down ? Vector3(0.0f, -1.0f, 0.0f) : Up, tip.Surface, down);
    }
    return last;
}

// --- Shapes -----------------------------------------------------------------------------------------

void UiLitShapes::Keycap(UiMeshBuilder& builder, const KeycapShape& shape, int32_t cornerSegments)
{
    shape.Profile(s_profile);
    const int32_t segments = std::max(1, cornerSegments);
    const int32_t n = 4 * (segments + 1);
    // The first index of the plate's edge ring. The code below reads that ring's positions and
    // finally rewrites its normals through it.
    const int32_t edge = SweepRect(builder, 0.0f, 0.0f, shape.Width, shape.Depth, shape.Corner, 0.0012f, s_profile,
                                   segments);

    // The dish: three rings scaled in from the plate's edge, down a parabola to the centre.
    int32_t previous = edge;
    for (int32_t k = 1; k <= 3; ++k)
    {
        // f is the fraction of the way from the centre to the edge: 0.75, 0.5 and 0.25. The drop
        // is then 0.4375, 0.75 and 0.9375 of Dish, and the centre of the fan takes all of it.
        const float f = 1.0f - static_cast<float>(k) / 4.0f;
        const float y = shape.PlateTop() - (1.0f - f * f) * shape.Dish;
        const Color32 surface = UiSurface::Accent(0.95f - 0.15f * f);
        const int32_t ring = builder.VertexCount();
        for (int32_t j = 0; j < n; ++j)
        {
            // Copied, not referenced: adding vertices may move the list.
            const Vector3 p = builder.Positions[static_cast<std::size_t>(edge + j)];
            const float m = std::sqrt(p.x * p.x + p.z * p.z);
            // The height along a line from the centre is Dish * (r / m)^2 above the lowest point,
            // so its slope at r = f * m is 2 * Dish * f / m. A vertex at the centre has no
            // direction to divide by and takes Up.
            const Vector3 normal = m <= 0.000001f ? Up : DishNormal(p, m, 2.0f * shape.Dish * f / m);
            builder.Add({p.x * f, y, p.z * f}, normal, UiShapes::SolidUv, surface);
        }
        StitchRings(builder, previous, ring, n);
        previous = ring;
    }
    FanCap(builder, previous, n, {0.0f, shape.PlateTop() - shape.Dish, 0.0f}, Up, UiSurface::Accent(1.0f));

    // The plate's edge takes the dish's slope, so the plate shades as one bowl.
    for (int32_t j = 0; j < n; ++j)
    {
        const auto index = static_cast<std::size_t>(edge + j);
        const Vector3 p = builder.Positions[index];
        const float m = std::sqrt(p.x * p.x + p.z * p.z);
        if (m < 0.000001f)
        {
            continue;
        }
        // The same slope with f = 1, replacing the normal that SweepRect took from the profile.
        builder.Normals[index] = DishNormal(p, m, 2.0f * shape.Dish / m);
    }
}

void UiLitShapes::RoundCap(UiMeshBuilder& builder, float radius, float bottom, float top, float bevel,
                           int32_t segments)
{
    // The bevel takes at most half the radius, so a flat top remains inside it.
    const float b = Detail::Limit(bevel, 0.0f, std::min(radius / 2.0f, top - bottom));
    s_profile.clear();
    s_profile.emplace_back(radius, bottom, 1.0f, 0.0f, UiSurface::Shell(0.7f));
    // This ring at height 0 splits the wall, so the surface value goes from 0.7 to 0.8 below it
    // and on to 1.0 above it.
    s_profile.emplace_back(radius, 0.0f, 1.0f, 0.0f, UiSurface::Shell(0.8f));
    for (int k = 0; k <= 4; ++k)
    {
        const float phi = 22.5f * static_cast<float>(k) * DegToRad;
        // A quarter circle from the wall to the top: radius 0.010, top 0.004 and bevel 0.002 lead
        // from radius 0.010 at height 0.002 to radius 0.008 at height 0.004.
        s_profile.emplace_back(radius - b + b * std::cos(phi), top - b + b * std::sin(phi), std::cos(phi),
                               std::sin(phi), UiSurface::Shell(1.0f));
    }
    // Radius 0 makes Lathe close the top with a fan.
    s_profile.emplace_back(0.0f, top, 0.0f, 1.0f, UiSurface::Shell(1.0f));
    Lathe(builder, 0.0f, 0.0f, s_profile, segments);
}

void UiLitShapes::Housing(UiMeshBuilder& builder, float grooveInner, float grooveOuter, float outer, float lipHeight,
                          float bottom, int32_t segments)
{
    const float lip = std::max(lipHeight, 0.0002f);
    // The inner rounding follows the lip's height and the outer one the ring's thickness: a lip of
    // 0.0005 gives ri = 0.0002, and a thickness of 0.001 gives ro = 0.0003, which leaves 0.0005 of
    // flat top between them.
    const float ri = std::min(0.4f * lip, 0.0003f);
    const float ro = std::min(0.3f * (outer - grooveOuter), 0.0006f);
    s_profile.clear();
    // The outer wall and its rounded edge.
    s_profile.emplace_back(outer, bottom, 1.0f, 0.0f, UiSurface::Brass(0.55f));
    s_profile.emplace_back(outer, lip - ro, 1.0f, 0.0f, UiSurface::Brass(1.0f));
    for (int k = 1; k <= 3; ++k)
    {
        const float phi = 30.0f * static_cast<float>(k) * DegToRad;
        s_profile.emplace_back(outer - ro + ro * std::cos(phi), lip - ro + ro * std::sin(phi), std::cos(phi),
                               std::sin(phi), UiSurface::Brass(1.0f));
    }
    // The inner edge, darkening down into the groove.
    for (int k = 0; k <= 3; ++k)
    {
        // From 90 to 180 degrees the normal turns from straight up to facing the axis, and the arc
        // ends on the groove's wall at lip - ri. The surface value falls from 1.0 to 0.8 on the
        // way and reaches 0.6 at the wall's foot.
        const float phi = (90.0f + 30.0f * static_cast<float>(k)) * DegToRad;
        s_profile.emplace_back(grooveOuter + ri + ri * std::cos(phi), lip - ri + ri * std::sin(phi), std::cos(phi),
                               std::sin(phi), UiSurface::Brass(1.0f - 0.2f * static_cast<float>(k) / 3.0f));
    }
    // NOut is -1 because this wall faces the axis. The floor's first point repeats the place with
    // an upward normal, which keeps the corner sharp.
    s_profile.emplace_back(grooveOuter, 0.0f, -1.0f, 0.0f, UiSurface::Brass(0.6f));
    // The accent groove floor at the table plane.
    s_profile.emplace_back(grooveOuter, 0.0f, 0.0f, 1.0f, UiSurface::Accent(0.55f));
    // With a grooveInner above Lathe's pole limit no fan is added, and the middle stays open.
    s_profile.emplace_back(grooveInner, 0.0f, 0.0f, 1.0f, UiSurface::Accent(0.7f));
    Lathe(builder, 0.0f, 0.0f, s_profile, segments);
}

void UiLitShapes::BrassRing(UiMeshBuilder& builder, float cx, float cz, float innerRadius, float outerRadius,
                            float y0, float height, int32_t segments)
{
    // Half the ring's width, and c the radius of its crest. The lower limits on w and h keep the
    // divisions in the normal below from meeting zero.
    const float w = std::max((outerRadius - innerRadius) / 2.0f, 0.0001f);
    const float c = innerRadius + w;
    const float h = std::max(height, 0.0001f);
    s_profile.clear();
    // Counts down so that the arc starts at the outer foot, as the winding needs. For radii 0.010
    // and 0.012, w is 0.001 and c is 0.011: k = 6 lies at 0.012, k = 3 on the crest at 0.011 and k
    // = 0 at 0.010.
    for (int k = 6; k >= 0; --k)
    {
        const float phi = 30.0f * static_cast<float>(k) * DegToRad;
        const float ao = k == 0 || k == 6 ? 0.7f : 1.0f;
        // The normal of an ellipse divides each part by its half-axis, so a low, wide ring faces
        // mostly upwards; Lathe brings it to unit length.
        s_profile.emplace_back(c - w * std::cos(phi), y0 + h * std::sin(phi), -std::cos(phi) / w, std::sin(phi) / h,
                               UiSurface::Brass(ao));
    }
    Lathe(builder, cx, cz, s_profile, segments);
}

void UiLitShapes::BeadedSlab(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float corner,
                             float height, float topBevel, float beadBottom, float beadTop, float beadProtrusion,
                             int32_t cornerSegments)
{
    const float p = std::max(beadProtrusion, 0.0f);
    // The bevel leaves at least a tenth of the height as straight wall and a corner radius of
    // 0.0005, the minimum passed to SweepRect. A height of 0.01 with a corner of 0.004 limits it
    // to 0.0035.
    const float bevel = Detail::Limit(topBevel, 0.0f, std::min(0.9f * height, corner - 0.0005f));
    const float wallTop = height - bevel;
    // The bead is held to the straight wall below the bevel, with its top no lower than its
    // bottom.
    const float low = Detail::Limit(beadBottom, 0.0f, wallTop);
    const float high = Detail::Limit(beadTop, low, wallTop);
    const float e = (high - low) / 2.0f;
    const float mid = (low + high) / 2.0f;

    s_profile.clear();
    s_profile.emplace_back(0.0f, 0.0f, 1.0f, 0.0f, UiSurface::Ceramic(0.82f));
    // Both half-axes are divisors in the bead's normals, so a bead this thin is left out and the
    // wall runs straight up.
    if (p > 0.00001f && e > 0.00001f)
    {
        // The bead: a half ellipse standing p out of the wall.
        s_profile.emplace_back(0.0f, low, 1.0f, 0.0f, UiSurface::Ceramic(0.9f));
        for (int k = 0; k <= 6; ++k)
        {
            const float phi = (-90.0f + 30.0f * static_cast<float>(k)) * DegToRad;
            const float ao = k == 0 ? 0.55f : (k == 6 ? 0.8f : 1.0f);
            // The negative inset carries the bead outwards. Its first and last points fall on the
            // wall at low and high, where the ceramic points already lie, so brass and ceramic
            // meet without blending.
            s_profile.emplace_back(-p * std::cos(phi), mid + e * std::sin(phi), std::cos(phi) / p, std::sin(phi) / e,
                                   UiSurface::Brass(ao));
        }
        s_profile.emplace_back(0.0f, high, 1.0f, 0.0f, UiSurface::Ceramic(0.9f));
    }
    s_profile.emplace_back(0.0f, wallTop, 1.0f, 0.0f, UiSurface::Ceramic(1.0f));
    for (int k = 1; k <= 4; ++k)
    {
        const float phi = 22.5f * static_cast<float>(k) * DegToRad;
        // A quarter circle ending at inset bevel and at the full height, where the fan takes over.
        s_profile.emplace_back(bevel - bevel * std::cos(phi), wallTop + bevel * std::sin(phi), std::cos(phi),
                               std::sin(phi), UiSurface::Ceramic(1.0f));
    }
    const int32_t segments = std::max(1, cornerSegments);
    const int32_t last = SweepRect(builder, cx, cz, width, depth, corner, 0.0005f, s_profile, segments);
    FanCap(builder, last, 4 * (segments + 1), {cx, height, cz}, Up, UiSurface::Ceramic(1.0f));
}

void UiLitShapes::FramedPanel(UiMeshBuilder& builder, float cx, float cz, float width, float depth, float corner,
                              const FrameShape& frame, int32_t cornerSegments)
{
    const float top = frame.Height + frame.Rise;
    const float o = frame.OuterEdge;
    const float in = frame.InnerEdge;
    constexpr float diagonal = 0.70710677f;

    s_profile.clear();
    // The frame's outer wall and its rounded outer edge.
    s_profile.emplace_back(0.0f, 0.0f, 1.0f, 0.0f, UiSurface::Brass(0.6f));
    // The outer wall ends one rounding radius below the top, where the arc begins with the same
    // outward normal.
    s_profile.emplace_back(0.0f, top - o, 1.0f, 0.0f, UiSurface::Brass(1.0f));
    for (int k = 1; k <= 3; ++k)
    {
        const float phi = 30.0f * static_cast<float>(k) * DegToRad;
        s_profile.emplace_back(o - o * std::cos(phi), top - o + o * std::sin(phi), std::cos(phi), std::sin(phi),
                               UiSurface::Brass(1.0f));
    }
    // The inner edge rounding onto the 45-degree slope down to the panel.
    for (int k = 0; k <= 2; ++k)
    {
        // Stops at 135 degrees, where the normal equals the slope's, so the rounding runs into the
        // slope without a crease. There the arc lies about 0.29 * in below the frame's top.
        const float phi = (90.0f + 22.5f * static_cast<float>(k)) * DegToRad;
        s_profile.emplace_back(frame.FlatEnd - in * std::cos(phi), top - in + in * std::sin(phi), std::cos(phi),
                               std::sin(phi), UiSurface::Brass(1.0f));
    }
    // The negative NOut leans the normal towards the middle of the panel.
    s_profile.emplace_back(frame.PanelInset, frame.Height, -diagonal, diagonal, UiSurface::Brass(0.8f));
    // The panel, darkened along the frame's foot.
    s_profile.emplace_back(frame.PanelInset, frame.Height, 0.0f, 1.0f, UiSurface::Ceramic(0.78f));
    // Limits the dark strip to 0.0015 at most, so the shading at the foot does not spread over a
    // large panel; from here the fan rises only from 0.97 to 1.0.
    s_profile.emplace_back(frame.PanelInset + std::min(frame.Width, 0.0015f), frame.Height, 0.0f, 1.0f,
                           UiSurface::Ceramic(0.97f));
    const int32_t segments = std::max(1, cornerSegments);
    const int32_t last = SweepRect(builder, cx, cz, width, depth, corner, 0.0005f, s_profile, segments);
    // Closes the panel flat at frame.Height, which lies below the frame's top by frame.Rise.
    FanCap(builder, last, 4 * (segments + 1), {cx, frame.Height, cz}, Up, UiSurface::Ceramic(1.0f));
}

} // namespace Duskvane::UI
