/*
 * Turns simple shapes into coloured triangles in preallocated arrays and hands the used part to a
 * mesh once per frame. Begin rewinds the counters, the shapes append, and End uploads the result
 * or hides the renderer when nothing was drawn. A primitive shape checks the room with Reserve,
 * writes vertices with Put at absolute indices, adds triangles with Tri and advances _vertexCount
 * last. Composite shapes call the primitives, so a full batch can lose some of their parts and
 * keep others.
 */
#include "Presentation/OverlayBatch.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/TokenLayout.h"

#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;
constexpr float MinLength = 0.000001f;

Platform::Vector3 Flat(float angle) noexcept
{
    return {std::cos(angle), 0.0f, std::sin(angle)};
}

} // namespace

OverlayBatch::OverlayBatch(const std::string& name, Platform::SceneNode* parent, Platform::Material* material,
                           int32_t maxVertices, int32_t maxIndices, Platform::Bounds bounds)
    : OverlayBatch(maxVertices, maxIndices)
{
    _builtBounds = bounds;
    _bounds = bounds;
    _mesh = std::make_unique<Platform::Mesh>("Duskvane." + name);
    RenderSetup::MarkGenerated(_mesh.get());
    // 16-bit indices can address vertices up to MaxBits16Index; a larger batch has to switch
    // before any indices are uploaded.
    if (maxVertices > static_cast<int32_t>(Platform::Mesh::MaxBits16Index))
    {
        _mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    _mesh->MarkDynamic();
    Platform::Scene* scene = parent != nullptr ? &parent->GetScene() : Platform::Scene::Active();
    // With neither a parent nor an active scene the batch keeps its mesh but has no renderer,
    // which is why End tests the renderer before using it.
    if (scene == nullptr)
    {
        return;
    }
    Platform::SceneNode* node = RenderSetup::MarkGenerated(scene->CreateNode(name, parent));
    node->AddComponent<Platform::MeshFilter>(_mesh.get());
    Platform::MeshRenderer* renderer = node->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    RenderSetup::ConfigureRenderer(*renderer, true);
    renderer->SetEnabled(false);
    _node = node;
    _renderer = renderer;
}

// The arrays get their full size here, and negative counts become zero, because the cast to size_t
// would make them huge. Positions, Colors and Indices span the whole arrays, so readers must stop
// at VertexCount and IndexCount.
OverlayBatch::OverlayBatch(int32_t maxVertices, int32_t maxIndices)
    : _positions(static_cast<size_t>(std::max(maxVertices, 0))),
      _colors(static_cast<size_t>(std::max(maxVertices, 0))),
      _indices(static_cast<size_t>(std::max(maxIndices, 0)))
{
}

OverlayBatch::~OverlayBatch() = default;

void OverlayBatch::Release()
{
    if (Headless())
    {
        return;
    }
    RenderSetup::DestroySafe(_mesh);
    RenderSetup::DestroySafe(_node.Get());
    _node.Reset();
    _renderer.Reset();
}

void OverlayBatch::ReleaseMesh()
{
    if (Headless())
    {
        return;
    }
    RenderSetup::DestroySafe(_mesh);
}

void OverlayBatch::Begin() noexcept
{
    _vertexCount = 0;
    _indexCount = 0;
    _droppedPrimitives = 0;
}

void OverlayBatch::End()
{
    if (Headless())
    {
        return;
    }
    // Cleared before the empty check, so that a frame without shapes does not keep the last
    // frame's triangles.
    _mesh->Clear(true);
    Platform::MeshRenderer* renderer = _renderer.Get();
    if (_vertexCount == 0)
    {
        if (renderer != nullptr)
        {
            renderer->SetEnabled(false);
        }
        return;
    }
    _mesh->SetVertices(_positions, 0, _vertexCount, UploadFlags);
    _mesh->SetColors(_colors, 0, _vertexCount, UploadFlags);
    _mesh->SetIndices(_indices, 0, _indexCount, 0, false, 0);
    _mesh->SetBounds(_bounds);
    if (renderer != nullptr)
    {
        renderer->SetEnabled(true);
    }
}

// Both limits must hold, and filling the batch exactly is allowed. The counters do not move here:
// Tri advances _indexCount, and the shape itself must advance _vertexCount after writing.
bool OverlayBatch::Reserve(int32_t vertices, int32_t indices) noexcept
{
    if (_vertexCount + vertices <= Capacity() && _indexCount + indices <= IndexCapacity())
    {
        return true;
    }
    ++_droppedPrimitives;
    return false;
}

// The index is absolute and unchecked, so a successful Reserve must come first.
void OverlayBatch::Put(int32_t index, Vector3 position, Color32 color) noexcept
{
    _positions[static_cast<size_t>(index)] = position;
    _colors[static_cast<size_t>(index)] = color;
}

void OverlayBatch::Tri(int32_t a, int32_t b, int32_t c) noexcept
{
    _indices[static_cast<size_t>(_indexCount)] = a;
    _indices[static_cast<size_t>(_indexCount) + 1] = b;
    _indices[static_cast<size_t>(_indexCount) + 2] = c;
    _indexCount += 3;
}

void OverlayBatch::Triangle(Vector3 a, Vector3 b, Vector3 c, Color32 color) noexcept
{
    if (!Reserve(3, 3))
    {
        return;
    }
    const int32_t v = _vertexCount;
    Put(v, a, color);
    Put(v + 1, b, color);
    Put(v + 2, c, color);
    Tri(v, v + 1, v + 2);
    _vertexCount += 3;
}

void OverlayBatch::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color32 color) noexcept
{
    if (!Reserve(4, 6))
    {
        return;
    }
    const int32_t v = _vertexCount;
    Put(v, a, color);
    Put(v + 1, b, color);
    Put(v + 2, c, color);
    Put(v + 3, d, color);
    Tri(v, v + 1, v + 2);
    Tri(v, v + 2, v + 3);
    _vertexCount += 4;
}

void OverlayBatch::Arc(Vector3 center, float innerRadius, float outerRadius, float startAngle, float sweep,
                       int32_t segments, Color32 color) noexcept
{
    // The negated comparison also rejects NaN radii. A negative sweep is allowed and runs the
    // other way round.
    if (sweep == 0.0f || !(innerRadius < outerRadius) || segments < 1)
    {
        return;
    }
    // Guarded so that the sums below cannot overflow for absurd segment counts.
    if (segments > Capacity() || !Reserve(2 * segments + 2, 6 * segments))
    {
        // Reserve was not reached in this case, so the drop is counted here; otherwise Reserve has
        // already counted it.
        if (segments > Capacity())
        {
            ++_droppedPrimitives;
        }
        return;
    }
    const int32_t v = _vertexCount;
    const float inner = std::max(innerRadius, 0.0f);
    // Closing the last segment takes one more pair of points: 3 segments need 4 pairs, so 8
    // vertices and 18 indices. Even offsets hold the inner edge and odd ones the outer.
    for (int32_t i = 0; i <= segments; ++i)
    {
        const float t = static_cast<float>(i) * sweep / static_cast<float>(segments) + startAngle;
        const Vector3 d = Flat(t);
        Put(v + 2 * i, center + d * inner, color);
        Put(v + 2 * i + 1, center + d * outerRadius, color);
    }
    for (int32_t k = 0; k < segments; ++k)
    {
        Tri(v + 2 * k, v + 2 * k + 1, v + 2 * k + 3);
        Tri(v + 2 * k, v + 2 * k + 3, v + 2 * k + 2);
    }
    _vertexCount += 2 * segments + 2;
}

void OverlayBatch::Disc(Vector3 center, float radius, int32_t segments, Color32 color) noexcept
{
    if (!(radius > 0.0f) || segments < 3)
    {
        return;
    }
    if (segments > Capacity() || !Reserve(segments + 1, 3 * segments))
    {
        if (segments > Capacity())
        {
            ++_droppedPrimitives;
        }
        return;
    }
    const int32_t v = _vertexCount;
    Put(v, center, color);
    const float step = TwoPi / static_cast<float>(segments);
    for (int32_t i = 0; i < segments; ++i)
    {
        Put(v + 1 + i, center + Flat(step * static_cast<float>(i)) * radius, color);
    }
    for (int32_t j = 1; j <= segments; ++j)
    {
        // The last triangle goes back to the first rim vertex, so no rim point is stored twice.
        Tri(v, v + j, j == segments ? v + 1 : v + j + 1);
    }
    _vertexCount += segments + 1;
}

void OverlayBatch::Icon(std::span<const Platform::Vector2> triangles, Vector3 center, float size, float angle,
                        Color32 color) noexcept
{
    if (triangles.empty() || !(size > 0.0f))
    {
        return;
    }
    // Leftover points that make no whole triangle are cut off, so 7 points give 6.
    const auto n = static_cast<int64_t>(triangles.size() / 3 * 3);
    if (n > Capacity() || !Reserve(static_cast<int32_t>(n), static_cast<int32_t>(n)))
    {
        if (n > Capacity())
        {
            ++_droppedPrimitives;
        }
        return;
    }
    const int32_t v = _vertexCount;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int32_t i = 0; i < static_cast<int32_t>(n); ++i)
    {
        const Platform::Vector2 p = triangles[static_cast<size_t>(i)];
        // A turn in the ground plane, with u and v mapped to x and z: at a quarter turn u points
        // to +z, matching Flat.
        Put(v + i, center + Vector3(c * p.x - s * p.y, 0.0f, s * p.x + c * p.y) * size, color);
    }
    for (int32_t i = 0; i < static_cast<int32_t>(n); i += 3)
    {
        Tri(v + i, v + i + 1, v + i + 2);
    }
    _vertexCount += static_cast<int32_t>(n);
}

// The three vectors are half extents and need not follow the world axes, which lets Beam pass a
// tilted frame.
void OverlayBatch::Box(Vector3 c, Vector3 x, Vector3 y, Vector3 z, Color32 color) noexcept
{
    if (!Reserve(8, 36))
    {
        return;
    }
    const int32_t v = _vertexCount;
    Put(v, c - x - y - z, color);
    Put(v + 1, c + x - y - z, color);
    Put(v + 2, c + x - y + z, color);
    Put(v + 3, c - x - y + z, color);
    Put(v + 4, c - x + y - z, color);
    Put(v + 5, c + x + y - z, color);
    Put(v + 6, c + x + y + z, color);
    Put(v + 7, c - x + y + z, color);
    // Two triangles per face: -y, +y, then the four sides. Bottom and top list their corners in
    // opposite turns, so that all faces wind alike seen from outside.
    static constexpr int32_t faces[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                          1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
    for (int32_t i = 0; i < 36; i += 3)
    {
        Tri(v + faces[i], v + faces[i + 1], v + faces[i + 2]);
    }
    _vertexCount += 8;
}

void OverlayBatch::Ring(Vector3 center, float innerRadius, float outerRadius, int32_t segments,
                        Color32 color) noexcept
{
    Arc(center, innerRadius, outerRadius, 0.0f, TwoPi, segments, color);
}

void OverlayBatch::DashedRing(Vector3 center, float innerRadius, float outerRadius, int32_t dashes, float duty,
                              float phase, Color32 color) noexcept
{
    if (dashes <= 0)
    {
        return;
    }
    const float step = TwoPi / static_cast<float>(dashes);
    for (int32_t i = 0; i < dashes; ++i)
    {
        // duty is the drawn share of each step: 12 dashes at 0.5 give arcs of 15 degrees with gaps
        // of 15.
        Arc(center, innerRadius, outerRadius, step * static_cast<float>(i) + phase, step * duty, 3, color);
    }
}

void OverlayBatch::Rect(float x0, float z0, float x1, float z1, float y, Color32 color) noexcept
{
    Quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, color);
}

void OverlayBatch::RectOutline(float x0, float z0, float x1, float z1, float y, float w, Color32 color) noexcept
{
    // The first two strips take the full width and the other two fit between them, so the corners
    // are not covered twice. With z from 0 to 10 and w of 1, the side strips run from 1 to 9.
    Quad({x0, y, z0}, {x1, y, z0}, {x1, y, z0 + w}, {x0, y, z0 + w}, color);
    Quad({x0, y, z1 - w}, {x1, y, z1 - w}, {x1, y, z1}, {x0, y, z1}, color);
    Quad({x0, y, z0 + w}, {x0 + w, y, z0 + w}, {x0 + w, y, z1 - w}, {x0, y, z1 - w}, color);
    Quad({x1 - w, y, z0 + w}, {x1, y, z0 + w}, {x1, y, z1 - w}, {x1 - w, y, z1 - w}, color);
}

void OverlayBatch::CornerBrackets(float x0, float z0, float x1, float z1, float y, float w, float m,
                                  Color32 color) noexcept
{
    // Each corner takes two quads: one of length m along x that includes the corner square, and
    // one along z from w to m. With m 3 and w 1 these measure 3 by 1 and 1 by 2.
    Quad({x0, y, z0}, {x0 + m, y, z0}, {x0 + m, y, z0 + w}, {x0, y, z0 + w}, color);
    Quad({x0, y, z0 + w}, {x0 + w, y, z0 + w}, {x0 + w, y, z0 + m}, {x0, y, z0 + m}, color);
    Quad({x1 - m, y, z0}, {x1, y, z0}, {x1, y, z0 + w}, {x1 - m, y, z0 + w}, color);
    Quad({x1 - w, y, z0 + w}, {x1, y, z0 + w}, {x1, y, z0 + m}, {x1 - w, y, z0 + m}, color);
    Quad({x0, y, z1 - w}, {x0 + m, y, z1 - w}, {x0 + m, y, z1}, {x0, y, z1}, color);
    Quad({x0, y, z1 - m}, {x0 + w, y, z1 - m}, {x0 + w, y, z1 - w}, {x0, y, z1 - w}, color);
    Quad({x1 - m, y, z1 - w}, {x1, y, z1 - w}, {x1, y, z1}, {x1 - m, y, z1}, color);
    Quad({x1 - w, y, z1 - m}, {x1, y, z1 - m}, {x1, y, z1 - w}, {x1 - w, y, z1 - w}, color);
}

void OverlayBatch::Line(Vector3 a, Vector3 b, float width, Color32 color) noexcept
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Only the horizontal distance counts, so a vertical line draws nothing; a NaN length fails
    // the test too.
    if (!(length >= MinLength))
    {
        return;
    }
    // Dividing by the length here makes (-dz, dx) times k a sideways step of half the width: with
    // dx 4, dz 0 and width 2, k is 0.25 and nz is 1.
    const float k = width / 2.0f / length;
    const float nx = -dz * k;
    const float nz = dx * k;
    Quad({a.x + nx, a.y, a.z + nz}, {b.x + nx, a.y, b.z + nz}, {b.x - nx, a.y, b.z - nz}, {a.x - nx, a.y, a.z - nz},
         color);
}

void OverlayBatch::Stem(Vector3 bottom, float height, float halfWidth, Color32 color) noexcept
{
    if (!(height > 0.0f))
    {
        return;
    }
    Box(bottom + Vector3(0.0f, height / 2.0f, 0.0f), {halfWidth, 0.0f, 0.0f}, {0.0f, height / 2.0f, 0.0f},
        {0.0f, 0.0f, halfWidth}, color);
}

void OverlayBatch::Beam(Vector3 a, Vector3 b, float width, Color32 color) noexcept
{
    const Vector3 delta = b - a;
    const float length = delta.Length();
    if (!(length >= MinLength))
    {
        return;
    }
    const Vector3 d = delta / length;
    // The helper axis must not be parallel to the beam or the cross product vanishes, so steep
    // beams use Right instead of Up.
    const Vector3 r = std::fabs(d.y) < 0.95f ? Vector3::Up() : Vector3::Right();
    Vector3 s{r.y * d.z - r.z * d.y, r.z * d.x - r.x * d.z, r.x * d.y - r.y * d.x};
    const float sLength = s.Length();
    s = sLength > 0.00001f ? s / sLength : Vector3::Zero();
    const Vector3 t{d.y * s.z - d.z * s.y, d.z * s.x - d.x * s.z, d.x * s.y - d.y * s.x};
    Box((a + b) / 2.0f, d * (length / 2.0f), t * (width / 2.0f), s * (width / 2.0f), color);
}

void OverlayBatch::RoundedTriangleStroke(Vector3 center, float inradius, float fillet, float width,
                                         Color32 color) noexcept
{
    if (!(inradius > fillet) || !(fillet > 0.0f) || !(width > 0.0f))
    {
        return;
    }
    const float distance = TokenLayout::FilletCentreDistance(inradius, fillet);
    // The stroke is centred on the fillet radius: fillet 2 and width 1 give 1.5 to 2.5. The inner
    // radius stops at 0 for wider strokes.
    const float rIn = std::max(fillet - width / 2.0f, 0.0f);
    const float rOut = fillet + width / 2.0f;
    for (int32_t i = 0; i < 3; ++i)
    {
        const float t = static_cast<float>(i) * TwoPi / 3.0f + Pi / 2.0f;
        const Vector3 ci = center + Flat(t) * distance;
        Arc(ci, rIn, rOut, t - Pi / 3.0f, TwoPi / 3.0f, 6, color);
        const Vector3 cn = center + Flat(t + TwoPi / 3.0f) * distance;
        // The outward direction of the side between this corner and the next. This corner's arc
        // ends at t plus 60 degrees and the next one starts there, so the straight piece meets
        // both.
        const Vector3 e = Flat(t + Pi / 3.0f);
        Quad(ci + e * rIn, cn + e * rIn, cn + e * rOut, ci + e * rOut, color);
    }
}

} // namespace Duskvane::Presentation
