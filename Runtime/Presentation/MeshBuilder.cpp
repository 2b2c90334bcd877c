/*
 * Collects flat-shaded, vertex-coloured triangles from simple solids and copies them into a mesh.
 * Every shape breaks down through Quad or Triangle into EmitTriangle, which fixes the winding from
 * an outward hint, so shapes need not list corners in a particular direction. The current
 * transform is applied as shapes are added, and ToMesh reads out whatever has gathered since the
 * last Clear.
 */
#include "Presentation/MeshBuilder.h"

#include "Platform/Render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Presentation
{

namespace
{

constexpr float TwoPi = 6.2831855f;
constexpr float HalfPi = 1.5707964f;
// Radii at or below this count as a point (a cone's apex, a closed ring).
constexpr float PointRadius = 1e-7f;

} // namespace

MeshBuilder::MeshBuilder()
{
    _positions.reserve(InitialVertexCapacity);
    _normals.reserve(InitialVertexCapacity);
    _colors.reserve(InitialVertexCapacity);
    _indices.reserve(InitialIndexCapacity);
}

// Drops the transform along with the geometry, so a reused builder starts in plain coordinates.
void MeshBuilder::Clear() noexcept
{
    _positions.clear();
    _normals.clear();
    _colors.clear();
    _indices.clear();
    ResetTransform();
}

// Applies to shapes added from now on and replaces the earlier transform instead of combining with
// it.
void MeshBuilder::SetTransform(Vector3 position, Quaternion rotation, Vector3 scale) noexcept
{
    _translation = position;
    _rotation = rotation;
    _scale = scale;
    _hasTransform = true;
}

void MeshBuilder::ResetTransform() noexcept
{
    _translation = Vector3::Zero();
    _rotation = Quaternion::Identity();
    _scale = Vector3::One();
    _hasTransform = false;
}

// Scales, then rotates, then moves. The point (1, 0, 0) with scale 2, a half turn about Y and
// translation (5, 0, 0) becomes (2, 0, 0), then (-2, 0, 0), then (3, 0, 0).
MeshBuilder::Vector3 MeshBuilder::P(Vector3 p) const noexcept
{
    if (!_hasTransform)
    {
        return p;
    }
    return _translation + _rotation.Rotate(Vector3::Scale(p, _scale));
}

// Directions are not moved by the translation and are not brought to unit length, as only the sign
// of a dot product is taken from them. A mirroring scale flips the hint along with the corners, so
// faces still point outwards.
MeshBuilder::Vector3 MeshBuilder::D(Vector3 d) const noexcept
{
    if (!_hasTransform)
    {
        return d;
    }
    return _rotation.Rotate(Vector3::Scale(d, _scale));
}

MeshBuilder::Vector3 MeshBuilder::Normalise(Vector3 v) noexcept
{
    const float length = v.Length();
    // Written as a negated test so that a length that is not a number also gives the zero vector.
    if (!(length > 1e-5f))
    {
        return Vector3::Zero();
    }
    return v / length;
}

// Takes points that are already transformed. For a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, 1) the
// cross product is (0, -1, 0); with an upward hint the normal is flipped to (0, 1, 0) and b and c
// are swapped, so winding and normal agree.
void MeshBuilder::EmitTriangle(Vector3 a, Vector3 b, Vector3 c, Color32 color, Vector3 outward)
{
    Vector3 n = Vector3::Cross(b - a, c - a);
    const float length = n.Length();
    if (!(length >= 1e-12f))
    {
        return; // degenerate (or not a number): dropped silently
    }
    n = n / length;
    // A zero hint, or one lying in the triangle's plane, keeps the corner order as given.
    if (Vector3::Dot(outward, n) < 0.0f)
    {
        n = -n;
        std::swap(b, c);
    }
    // Each triangle gets three vertices of its own, even where corners coincide, because a shared
    // vertex could not carry a separate normal for each face.
    const auto k = static_cast<int32_t>(_positions.size());
    _positions.push_back(a);
    _positions.push_back(b);
    _positions.push_back(c);
    for (int i = 0; i < 3; ++i)
    {
        _normals.push_back(n);
        _colors.push_back(color);
    }
    _indices.push_back(k);
    _indices.push_back(k + 1);
    _indices.push_back(k + 2);
}

void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c, Color32 color, Vector3 outward)
{
    EmitTriangle(P(a), P(b), P(c), color, D(outward));
}

// The corners must run around the edge, as the quad is split along a to c. Each half is oriented
// and checked for zero area by itself, so a quad with two equal neighbouring corners still leaves
// one good triangle.
void MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color32 color, Vector3 outward)
{
    const Vector3 pa = P(a);
    const Vector3 pc = P(c);
    const Vector3 o = D(outward);
    EmitTriangle(pa, P(b), pc, color, o);
    EmitTriangle(pa, pc, P(d), color, o);
}

// The hint runs from the body's centre to the middle of the face, which points outwards for a
// convex body. It is worked out before the transform, which Quad then applies.
void MeshBuilder::Face(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 bodyCenter, Color32 color)
{
    const Vector3 mean = (a + b + c + d) * 0.25f;
    Quad(a, b, c, d, color, mean - bodyCenter);
}

// c0 to c3 go round one end and c4 to c7 round the other in the same order, with c4 opposite c0. A
// different order would make the side faces cross.
void MeshBuilder::Hexahedron(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, Vector3 c4, Vector3 c5, Vector3 c6,
                             Vector3 c7, Color32 color)
{
    const Vector3 center = (c0 + c1 + c2 + c3 + c4 + c5 + c6 + c7) * 0.125f;
    Face(c0, c1, c2, c3, center, color);
    Face(c4, c5, c6, c7, center, color);
    Face(c0, c1, c5, c4, center, color);
    Face(c1, c2, c6, c5, center, color);
    Face(c2, c3, c7, c6, center, color);
    Face(c3, c0, c4, c7, center, color);
}

void MeshBuilder::Box(Vector3 min, Vector3 max, Color32 color)
{
    Hexahedron({min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z}, {min.x, min.y, max.z},
               {min.x, max.y, min.z}, {max.x, max.y, min.z}, {max.x, max.y, max.z}, {min.x, max.y, max.z}, color);
}

// A top of zero size gives a pyramid: the top face and one half of each side have no area and are
// dropped.
void MeshBuilder::TaperedBox(Vector3 bottomCenter, float bottomHalfX, float bottomHalfZ, float topHalfX,
                             float topHalfZ, float height, Color32 color)
{
    const Vector3 b = bottomCenter;
    const Vector3 t = bottomCenter + Vector3(0.0f, height, 0.0f);
    Hexahedron({b.x - bottomHalfX, b.y, b.z - bottomHalfZ}, {b.x + bottomHalfX, b.y, b.z - bottomHalfZ},
               {b.x + bottomHalfX, b.y, b.z + bottomHalfZ}, {b.x - bottomHalfX, b.y, b.z + bottomHalfZ},
               {t.x - topHalfX, t.y, t.z - topHalfZ}, {t.x + topHalfX, t.y, t.z - topHalfZ},
               {t.x + topHalfX, t.y, t.z + topHalfZ}, {t.x - topHalfX, t.y, t.z + topHalfZ}, color);
}

// Expects a unit axis and gives two unit vectors at right angles to it. The reference switches to
// Right for a steep axis, since a cross product with a nearly parallel Up would be close to zero.
// The axis (0, 1, 0) gives u = (0, 0, -1) and w = (-1, 0, 0).
void MeshBuilder::Basis(Vector3 axis, Vector3& u, Vector3& w) noexcept
{
    const Vector3 ref = std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    u = Normalise(Vector3::Cross(axis, ref));
    w = Normalise(Vector3::Cross(axis, u));
}

MeshBuilder::Vector3 MeshBuilder::Circle(Vector3 center, Vector3 u, Vector3 w, float radius, float angle) noexcept
{
    return center + (u * std::cos(angle) + w * std::sin(angle)) * radius;
}

// Builds one side face per segment and, if asked, one triangle of each cap's fan. An axis of zero
// length makes all points of a ring coincide, so nothing is emitted.
void MeshBuilder::Frustum(Vector3 baseCenter, Vector3 axis, float r0, float r1, float length, int32_t segments,
                          Color32 color, bool capBase, bool capTop)
{
    const Vector3 n = Normalise(axis);
    Vector3 u;
    Vector3 w;
    Basis(n, u, w);
    if (segments <= 0)
    {
        return;
    }
    const Vector3 top = baseCenter + n * length;
    // Tilts the side hint along the axis when the radii differ: 2 narrowing to 1 over a length of
    // 2 gives 0.5. The lower limit avoids dividing by a zero length.
    const float slope = (r0 - r1) / std::max(length, 0.000001f);
    const float step = TwoPi / static_cast<float>(segments);
    for (int32_t i = 0; i < segments; ++i)
    {
        const Vector3 d0 = Circle(Vector3::Zero(), u, w, 1.0f, step * static_cast<float>(i));
        const Vector3 d1 = Circle(Vector3::Zero(), u, w, 1.0f, step * static_cast<float>(i + 1));
        const Vector3 b0 = baseCenter + d0 * r0;
        const Vector3 b1 = baseCenter + d1 * r0;
        const Vector3 t0 = top + d0 * r1;
        const Vector3 t1 = top + d1 * r1;
        const Vector3 side = Normalise(d0 + d1) + n * slope;
        // At an apex both top corners would be the same point, so a single triangle is enough.
        if (r1 > PointRadius)
        {
            Quad(b0, b1, t1, t0, color, side);
        }
        else
        {
            Triangle(b0, b1, top, color, side);
        }
        if (capBase && r0 > PointRadius)
        {
            Triangle(baseCenter, b1, b0, color, -n);
        }
        if (capTop && r1 > PointRadius)
        {
            Triangle(top, t0, t1, color, n);
        }
    }
}

void MeshBuilder::Cylinder(Vector3 baseCenter, Vector3 axis, float radius, float length, int32_t segments,
                           Color32 color, bool caps)
{
    Frustum(baseCenter, axis, radius, radius, length, segments, color, caps, caps);
}

void MeshBuilder::Cone(Vector3 baseCenter, Vector3 axis, float radius, float length, int32_t segments,
                       Color32 color, bool capBase)
{
    Frustum(baseCenter, axis, radius, 0.0f, length, segments, color, capBase, false);
}

// Two open cones stand base to base; no caps are built because they would lie inside the body.
void MeshBuilder::Bipyramid(Vector3 center, Vector3 axis, float radius, float upLength, float downLength,
                            int32_t segments, Color32 color)
{
    const Vector3 n = Normalise(axis);
    Frustum(center, n, radius, 0.0f, upLength, segments, color, false, false);
    Frustum(center, -n, radius, 0.0f, downLength, segments, color, false, false);
}

// Builds the upper half of a sphere around the Y axis, open at the bottom. Bands divide the
// elevation evenly: three bands have edges at 0, 30, 60 and 90 degrees.
void MeshBuilder::Dome(Vector3 center, float radius, int32_t bands, int32_t segments, Color32 color)
{
    if (bands <= 0 || segments <= 0)
    {
        return;
    }
    const float step = TwoPi / static_cast<float>(segments);
    for (int32_t i = 0; i < bands; ++i)
    {
        const float e0 = static_cast<float>(i) * HalfPi / static_cast<float>(bands);
        const float e1 = static_cast<float>(i + 1) * HalfPi / static_cast<float>(bands);
        const float q0 = radius * std::cos(e0);
        const float q1 = radius * std::cos(e1);
        const float y0 = center.y + radius * std::sin(e0);
        const float y1 = center.y + radius * std::sin(e1);
        for (int32_t j = 0; j < segments; ++j)
        {
            const float ta = step * static_cast<float>(j);
            const float tb = step * static_cast<float>(j + 1);
            const Vector3 p0{center.x + q0 * std::cos(ta), y0, center.z + q0 * std::sin(ta)};
            const Vector3 p1{center.x + q0 * std::cos(tb), y0, center.z + q0 * std::sin(tb)};
            const Vector3 p2{center.x + q1 * std::cos(tb), y1, center.z + q1 * std::sin(tb)};
            const Vector3 p3{center.x + q1 * std::cos(ta), y1, center.z + q1 * std::sin(ta)};
            const Vector3 outward{(p0.x + p1.x + p2.x + p3.x) * 0.25f - center.x, (y0 + y1) * 0.5f - center.y,
                                  (p0.z + p1.z + p2.z + p3.z) * 0.25f - center.z};
            // The cosine at the pole comes out near zero, not exactly zero, so the top band is
            // recognised by PointRadius and closed with triangles.
            if (q1 > PointRadius)
            {
                Quad(p0, p1, p2, p3, color, outward);
            }
            else
            {
                Triangle(p0, p1, p3, color, outward);
            }
        }
    }
}

// A one-sided fan that faces along the normal. The normal may have any length, since the ring uses
// its unit form and the hint needs only its direction.
void MeshBuilder::Disc(Vector3 center, Vector3 normal, float radius, int32_t segments, Color32 color)
{
    if (segments < 1)
    {
        return;
    }
    const Vector3 n = Normalise(normal);
    Vector3 u;
    Vector3 w;
    Basis(n, u, w);
    const float step = TwoPi / static_cast<float>(segments);
    for (int32_t i = 0; i < segments; ++i)
    {
        Triangle(center, Circle(center, u, w, radius, step * static_cast<float>(i)),
                 Circle(center, u, w, radius, step * static_cast<float>(i + 1)), color, normal);
    }
}

// An inner radius of 0 gives a full disc, because the inner half of each quad has no area and is
// dropped.
void MeshBuilder::Annulus(Vector3 center, Vector3 normal, float innerRadius, float outerRadius, int32_t segments,
                          Color32 color)
{
    if (segments < 1)
    {
        return;
    }
    const Vector3 n = Normalise(normal);
    Vector3 u;
    Vector3 w;
    Basis(n, u, w);
    const float step = TwoPi / static_cast<float>(segments);
    for (int32_t i = 0; i < segments; ++i)
    {
        const float ta = step * static_cast<float>(i);
        const float tb = step * static_cast<float>(i + 1);
        Quad(Circle(center, u, w, innerRadius, ta), Circle(center, u, w, outerRadius, ta),
             Circle(center, u, w, outerRadius, tb), Circle(center, u, w, innerRadius, tb), color, normal);
    }
}

void MeshBuilder::TriangleEmblem(Vector3 center, Vector3 normal, Vector3 forward, float size, Color32 color)
{
    const Vector3 n = Normalise(normal);
    // Removes the part of forward that runs along the normal, so the emblem lies flat on the
    // surface. If forward is parallel to the normal nothing remains, the three corners meet at the
    // centre and no triangle is added.
    const Vector3 f = Normalise(forward - n * Vector3::Dot(forward, n));
    const Vector3 s = Normalise(Vector3::Cross(n, f));
    // At size 1 the tip is 0.55 ahead of the centre and the base 0.4 behind it, giving a length of
    // 0.95 and a width of 1.
    const Vector3 tip = center + f * (0.55f * size);
    const Vector3 left = center - f * (0.4f * size) + s * (0.5f * size);
    const Vector3 right = center - f * (0.4f * size) - s * (0.5f * size);
    Triangle(tip, left, right, color, n);
}

void MeshBuilder::FactionEmblem(Vector3 center, Vector3 normal, Vector3 forward, float size, Color32 color,
                                bool player)
{
    if (player)
    {
        TriangleEmblem(center, normal, forward, size, color);
        return;
    }
    // The ring looks the same from every direction and ignores forward. At size 1 it is 0.96
    // across, close to the triangle's extent.
    Annulus(center, normal, 0.28f * size, 0.48f * size, 14, color);
}

// Leaves the builder unchanged, so more shapes can be added and another mesh made from the larger
// set.
std::unique_ptr<Platform::Mesh> MeshBuilder::ToMesh(std::string name) const
{
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    // Vertices are never shared, so the count is three per triangle and reaches the 16-bit limit
    // early. The index format is chosen before the indices are handed over.
    if (VertexCount() > Max16BitVertices)
    {
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    mesh->SetVertices(_positions);
    mesh->SetNormals(_normals);
    mesh->SetColors(_colors);
    mesh->SetTriangles(_indices, 0, true);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace Duskvane::Presentation
