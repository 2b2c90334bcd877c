/*
 * Collects flat coloured shapes as triangles in vertex and index lists of fixed size and copies
 * the filled part to a mesh. Clear starts a picture, the shape methods append to it, and Upload
 * sends it. Each shape asks Reserve for its whole size first, so one that does not fit is left out
 * entirely and counted in Skipped. With a clip window set, Polygon and Ring test their bounding
 * square through Classify and pass shapes that cross the border through the scratch arrays and
 * EmitClipped; the rectangle methods ignore the window.
 */
#include "UI/RadarOverlay.h"

#include "Platform/Render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Duskvane::UI
{

namespace
{

constexpr int32_t MinVertices = 64;
constexpr int32_t MaxVertices = 65535; // the most a 16-bit index names
constexpr int32_t MinIndices = 192;
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

} // namespace

// The vertex limit is held to 64..65535 so that every vertex number fits the 16-bit indices; a
// request for 100000 gives 65535. The index list needs no such ceiling, because many indices may
// name the same vertex.
RadarOverlay::RadarOverlay(int32_t maxVertices, int32_t maxIndices)
    : Vertices(static_cast<size_t>(std::clamp(maxVertices, MinVertices, MaxVertices))),
      Indices(static_cast<size_t>(std::max(maxIndices, MinIndices)))
{
}

// --- Frame -------------------------------------------------------------------------------------

void RadarOverlay::Clear() noexcept
{
    // The clip window goes with the old picture, so SetClip has to follow Clear, not precede it.
    // The lists keep their size and old contents; only the counts say what is valid.
    _clip = false;
    VertexCount = 0;
    IndexCount = 0;
    Skipped = 0;
}

// Only checks for room and sets nothing aside, so the caller must append straight after it, and
// asking for more than is then used costs nothing. The 64-bit sums keep large side counts from
// overflowing. With 60 of 64 vertices used, a request for 5 fails and adds one to Skipped.
bool RadarOverlay::Reserve(int64_t vertices, int64_t indices) noexcept
{
    const bool fits = vertices >= 0 && indices >= 0 &&
                      static_cast<int64_t>(VertexCount) + vertices <= static_cast<int64_t>(Vertices.size()) &&
                      static_cast<int64_t>(IndexCount) + indices <= static_cast<int64_t>(Indices.size());
    if (!fits)
    {
        ++Skipped;
    }
    return fits;
}

// Returns the new vertex's number, or -1 when the list is full; Tri ignores a triangle with such a
// corner.
int32_t RadarOverlay::Vertex(float x, float z, Platform::Color32 colour) noexcept
{
    if (VertexCount < 0 || static_cast<size_t>(VertexCount) >= Vertices.size())
    {
        return -1;
    }
    Vertices[static_cast<size_t>(VertexCount)] = {{x, Y, z}, colour, {0.0f, 0.0f}};
    return VertexCount++;
}

// Stores all three indices or none, so the index count stays a multiple of three. Corners must be
// stored before the triangle that names them, which also keeps the casts to 16 bits exact.
void RadarOverlay::Tri(int32_t a, int32_t b, int32_t c) noexcept
{
    const auto stored = [this](int32_t v) { return v >= 0 && v < VertexCount; };
    if (IndexCount < 0 || static_cast<size_t>(IndexCount) + 3 > Indices.size() || !stored(a) || !stored(b) ||
        !stored(c))
    {
        return;
    }
    Indices[static_cast<size_t>(IndexCount++)] = static_cast<uint16_t>(a);
    Indices[static_cast<size_t>(IndexCount++)] = static_cast<uint16_t>(b);
    Indices[static_cast<size_t>(IndexCount++)] = static_cast<uint16_t>(c);
}

// --- Clip rectangle ----------------------------------------------------------------------------

void RadarOverlay::SetClip(float x0, float z0, float x1, float z1) noexcept
{
    // A window with a NaN edge cannot be compared with anything, so clipping is switched off
    // instead. Otherwise the corners may come in either order.
    if (std::isnan(x0) || std::isnan(z0) || std::isnan(x1) || std::isnan(z1))
    {
        _clip = false;
        return;
    }
    _clipX0 = std::min(x0, x1);
    _clipX1 = std::max(x0, x1);
    _clipZ0 = std::min(z0, z1);
    _clipZ1 = std::max(z0, z1);
    _clip = true;
}

// --- Shapes ------------------------------------------------------------------------------------

void RadarOverlay::ScratchPoint(int32_t i, float cx, float cz, float radius, float angle) noexcept
{
    // Fills the _ax and _az pair, where EmitClipped expects its input. Angles run from +x towards
    // +z.
    _ax[static_cast<size_t>(i)] = cx + radius * std::cos(angle);
    _az[static_cast<size_t>(i)] = cz + radius * std::sin(angle);
}

void RadarOverlay::Polygon(float cx, float cz, float radius, int32_t sides, float startAngle,
                           Platform::Color32 colour) noexcept
{
    // Negating the comparison also rejects a NaN radius.
    if (!(radius > 0.0f) || sides < 3)
    {
        return;
    }
    const float step = TwoPi / static_cast<float>(sides);
    // A polygon with more than MaxClippedSides sides skips the clipping and is drawn whole, even
    // across the window's border.
    if (_clip && sides <= MaxClippedSides)
    {
        const ClipState state = Classify(cx, cz, radius);
        if (state == ClipState::Outside)
        {
            return;
        }
        if (state == ClipState::Partial)
        {
            // Each of the four window sides can add at most one corner to a convex polygon, and a
            // fan over n + 4 corners has n + 2 triangles. An octagon therefore asks for 12
            // vertices and 30 indices.
            if (!Reserve(static_cast<int64_t>(sides) + 4, 3 * static_cast<int64_t>(sides) + 6))
            {
                return;
            }
            for (int32_t i = 0; i < sides; ++i)
            {
                ScratchPoint(i, cx, cz, radius, step * static_cast<float>(i) + startAngle);
            }
            EmitClipped(sides, colour);
            return;
        }
    }
    if (!Reserve(static_cast<int64_t>(sides) + 1, 3 * static_cast<int64_t>(sides)))
    {
        return;
    }
    // The centre is vertex c and the rim follows as c + 1 to c + sides. Reserve has already
    // succeeded, so these numbers are consecutive.
    const int32_t c = Vertex(cx, cz, colour);
    for (int32_t i = 0; i < sides; ++i)
    {
        const float a = step * static_cast<float>(i) + startAngle;
        Vertex(cx + radius * std::cos(a), cz + radius * std::sin(a), colour);
    }
    for (int32_t j = 1; j < sides; ++j)
    {
        Tri(c, c + j, c + j + 1);
    }
    // Closes the fan from the last rim vertex back to the first; the loop stops one triangle short
    // of it.
    Tri(c, c + sides, c + 1);
}

void RadarOverlay::Rect(float cx, float cz, float width, float depth, Platform::Color32 colour) noexcept
{
    const float hw = width * 0.5f;
    const float hd = depth * 0.5f;
    RectMinMax(cx - hw, cz - hd, cx + hw, cz + hd, colour);
}

void RadarOverlay::RectMinMax(float x0, float z0, float x1, float z1, Platform::Color32 colour) noexcept
{
    // Unlike SetClip, this does not sort the corners: a reversed, empty or NaN extent draws
    // nothing. Reserve stands last so that such a shape is not counted as skipped.
    if (!(x0 < x1) || !(z0 < z1) || !Reserve(4, 6))
    {
        return;
    }
    const int32_t v = Vertex(x0, z0, colour);
    Vertex(x1, z0, colour);
    Vertex(x1, z1, colour);
    Vertex(x0, z1, colour);
    Tri(v, v + 1, v + 2);
    Tri(v, v + 2, v + 3);
}

// The band straddles the given edges, half its width on either side: edges 0 and 10 with width 2
// give an outer square from -1 to 11 and an inner one from 1 to 9.
void RadarOverlay::RectOutline(float x0, float z0, float x1, float z1, float width, Platform::Color32 colour) noexcept
{
    if (!(x0 < x1) || !(z0 < z1) || !(width > 0.0f) || !Reserve(8, 24))
    {
        return;
    }
    const float h = width / 2.0f;
    const int32_t o = Vertex(x0 - h, z0 - h, colour);
    Vertex(x1 + h, z0 - h, colour);
    Vertex(x1 + h, z1 + h, colour);
    Vertex(x0 - h, z1 + h, colour);
    const int32_t i = Vertex(x0 + h, z0 + h, colour);
    Vertex(x1 - h, z0 + h, colour);
    Vertex(x1 - h, z1 - h, colour);
    Vertex(x0 + h, z1 - h, colour);
    for (int32_t k = 0; k < 4; ++k)
    {
        // Corner k of the outer square matches corner k of the inner one, and the remainder leads
        // the fourth side back to corner 0.
        const int32_t n = (k + 1) % 4;
        Tri(o + k, o + n, i + n);
        Tri(o + k, i + n, i + k);
    }
}

void RadarOverlay::Ring(float cx, float cz, float innerRadius, float outerRadius, int32_t segments,
                        Platform::Color32 colour) noexcept
{
    // Written so that a NaN radius draws nothing, like any other degenerate shape.
    if (!(innerRadius >= 0.0f) || !(innerRadius < outerRadius) || segments < 3)
    {
        return;
    }
    const float step = TwoPi / static_cast<float>(segments);
    if (_clip)
    {
        // The test uses the outer radius only, so a window lying wholly in the ring's hole still
        // counts as Partial.
        const ClipState state = Classify(cx, cz, outerRadius);
        if (state == ClipState::Outside)
        {
            return;
        }
        if (state == ClipState::Partial)
        {
            // Each segment is clipped as a quad of its own, which can grow to 8 corners and 6
            // triangles. At 32 segments that is 256 vertices and 576 indices, against 64 and 192
            // for the unclipped ring.
            if (!Reserve(8 * static_cast<int64_t>(segments), 18 * static_cast<int64_t>(segments)))
            {
                return;
            }
            // A ring is not convex, so it cannot go through EmitClipped in one piece, but each of
            // its quads can. The scratch points are refilled every time because clipping
            // overwrites them.
            for (int32_t i = 0; i < segments; ++i)
            {
                const float a0 = step * static_cast<float>(i);
                const float a1 = step * static_cast<float>(i + 1);
                ScratchPoint(0, cx, cz, innerRadius, a0);
                ScratchPoint(1, cx, cz, outerRadius, a0);
                ScratchPoint(2, cx, cz, outerRadius, a1);
                ScratchPoint(3, cx, cz, innerRadius, a1);
                EmitClipped(4, colour);
            }
            return;
        }
    }
    if (!Reserve(2 * static_cast<int64_t>(segments), 6 * static_cast<int64_t>(segments)))
    {
        return;
    }
    const int32_t first = VertexCount;
    for (int32_t i = 0; i < segments; ++i)
    {
        const float a = step * static_cast<float>(i);
        const float cosA = std::cos(a);
        const float sinA = std::sin(a);
        Vertex(cx + innerRadius * cosA, cz + innerRadius * sinA, colour);
        Vertex(cx + outerRadius * cosA, cz + outerRadius * sinA, colour);
    }
    for (int32_t k = 0; k < segments; ++k)
    {
        const int32_t inner = first + 2 * k;
        // The last segment wraps round to the first pair of vertices, so no station is stored
        // twice.
        const int32_t next = first + 2 * ((k + 1) % segments);
        Tri(inner, inner + 1, next + 1);
        Tri(inner, next + 1, next);
    }
}

// --- Clipping ----------------------------------------------------------------------------------

RadarOverlay::ClipState RadarOverlay::Classify(float cx, float cz, float radius) const noexcept
{
    // Works on the square around the circle. A circle near a corner may be called Partial without
    // touching the window; clipping then leaves nothing of it to draw.
    if (cx + radius < _clipX0 || cx - radius > _clipX1 || cz + radius < _clipZ0 || cz - radius > _clipZ1)
    {
        return ClipState::Outside;
    }
    if (cx - radius >= _clipX0 && cx + radius <= _clipX1 && cz - radius >= _clipZ0 && cz + radius <= _clipZ1)
    {
        return ClipState::Inside;
    }
    return ClipState::Partial;
}

// Edges 0 to 3 are the window's low x, high x, low z and high z. A point exactly on an edge counts
// as inside.
bool RadarOverlay::InsideEdge(float x, float z, int32_t edge, float value) noexcept
{
    switch (edge)
    {
    case 0:
        return x >= value;
    case 1:
        return x <= value;
    case 2:
        return z >= value;
    default:
        return z <= value;
    }
}

// One Sutherland-Hodgman pass: keeps the corners inside one edge and adds a point wherever the
// outline crosses it. Cutting the square (0,0), (2,0), (2,2), (0,2) at x <= 1 yields (0,0), (1,0),
// (1,2), (0,2). Input and output must be different arrays, since writing can run ahead of reading.
// Points beyond the output's room are dropped.
int32_t RadarOverlay::ClipEdge(std::span<const float> inX, std::span<const float> inZ, int32_t n,
                               std::span<float> outX, std::span<float> outZ, int32_t edge, float value) noexcept
{
    const int32_t count = static_cast<int32_t>(
        std::min<int64_t>(std::max(n, 0), static_cast<int64_t>(std::min(inX.size(), inZ.size()))));
    const int32_t room = static_cast<int32_t>(std::min(outX.size(), outZ.size()));
    if (count == 0)
    {
        return 0;
    }
    int32_t written = 0;
    const auto put = [&](float x, float z) {
        if (written < room)
        {
            outX[static_cast<size_t>(written)] = x;
            outZ[static_cast<size_t>(written)] = z;
            ++written;
        }
    };
    const bool alongX = edge == 0 || edge == 1;
    // Starting from the last corner makes the closing side of the polygon count as well.
    float px = inX[static_cast<size_t>(count - 1)];
    float pz = inZ[static_cast<size_t>(count - 1)];
    bool prevInside = InsideEdge(px, pz, edge, value);
    for (int32_t i = 0; i < count; ++i)
    {
        const float x = inX[static_cast<size_t>(i)];
        const float z = inZ[static_cast<size_t>(i)];
        const bool inside = InsideEdge(x, z, edge, value);
        if (inside != prevInside)
        {
            if (alongX)
            {
                // The two points lie on different sides of the edge, so the divisor is not zero.
                // The cut coordinate is stored as the edge value itself, free of rounding.
                put(value, pz + (z - pz) * (value - px) / (x - px));
            }
            else
            {
                put(px + (x - px) * (value - pz) / (z - pz), value);
            }
        }
        if (inside)
        {
            put(x, z);
        }
        px = x;
        pz = z;
        prevInside = inside;
    }
    return written;
}

void RadarOverlay::EmitClipped(int32_t n, Platform::Color32 colour) noexcept
{
    // The passes swap the two scratch pairs, and their even number brings the result back to _ax
    // and _az, where it is read below.
    int32_t m = ClipEdge(_ax, _az, n, _bx, _bz, 0, _clipX0);
    m = ClipEdge(_bx, _bz, m, _ax, _az, 1, _clipX1);
    m = ClipEdge(_ax, _az, m, _bx, _bz, 2, _clipZ0);
    m = ClipEdge(_bx, _bz, m, _ax, _az, 3, _clipZ1);
    // Fewer than three points enclose no area; the shape missed the window, so it is not counted
    // as skipped.
    if (m < 3)
    {
        return;
    }
    // The caller reserved for the most a convex polygon can gain from the four sides; rounding
    // at the window's corners must still never write past the storage.
    if (static_cast<size_t>(VertexCount) + static_cast<size_t>(m) > Vertices.size() ||
        static_cast<size_t>(IndexCount) + 3 * static_cast<size_t>(m - 2) > Indices.size())
    {
        ++Skipped;
        return;
    }
    const int32_t v = VertexCount;
    for (int32_t k = 0; k < m; ++k)
    {
        Vertex(_ax[static_cast<size_t>(k)], _az[static_cast<size_t>(k)], colour);
    }
    // A fan from the first corner suffices because a convex polygon cut by a rectangle stays
    // convex: 5 corners give 3 triangles. The centre vertex of Polygon is not used here, as it may
    // lie outside the window.
    for (int32_t k = 0; k < m - 2; ++k)
    {
        Tri(v, v + k + 1, v + k + 2);
    }
}

// --- Mesh --------------------------------------------------------------------------------------

std::unique_ptr<Platform::Mesh> RadarOverlay::CreateMesh(std::string name, const Platform::Bounds& bounds) const
{
    auto mesh = std::make_unique<Platform::Mesh>(std::move(name));
    mesh->MarkDynamic();
    // The buffers take the full size of the lists, so any later picture fits without defining them
    // again.
    mesh->DefineVertexLayout(static_cast<int32_t>(Vertices.size()), s_layout);
    mesh->DefineIndexBuffer(static_cast<int32_t>(Indices.size()), Platform::IndexFormat::Bits16);
    mesh->SetSubMeshCount(1);
    Platform::SubMeshRange empty;
    empty.Bounds = bounds;
    mesh->SetSubMeshRange(0, empty, UploadFlags);
    mesh->SetBounds(bounds);
    return mesh;
}

// The mesh needs buffers at least as large as this overlay's lists, as CreateMesh makes them.
// Bounds are taken as given and not measured, so they must enclose all the shapes drawn.
void RadarOverlay::Upload(Platform::Mesh* mesh, const Platform::Bounds& bounds) const
{
    if (mesh == nullptr)
    {
        return;
    }
    if (VertexCount > 0)
    {
        mesh->WriteVertices(std::span<const RadarVertex>(Vertices), 0, 0, VertexCount, 0, UploadFlags);
    }
    if (IndexCount > 0)
    {
        mesh->WriteIndices(std::span<const uint16_t>(Indices), 0, 0, IndexCount, UploadFlags);
    }
    // Set even when nothing was written: an empty picture then replaces the previous range with
    // zero counts, and old triangles left in the buffers are not drawn.
    Platform::SubMeshRange range;
    range.IndexStart = 0;
    range.IndexCount = IndexCount;
    range.BaseVertex = 0;
    range.FirstVertex = 0;
    range.VertexCount = VertexCount;
    range.Bounds = bounds;
    mesh->SetSubMeshRange(0, range, UploadFlags);
    mesh->SetBounds(bounds);
}

} // namespace Duskvane::UI
