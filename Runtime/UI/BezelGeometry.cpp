/*
 * Builds the arrays of a band around a picture by placing one edge and one corner piece four
 * times, and keeps the alpha of its glow vertices in step with a sweep front. Construction fixes
 * normals, colours, indices and the list of glow vertices; Layout then fills positions and glow
 * depths, walking the pieces in the same order so that the indices stay valid. Layout leaves the
 * colours alone, so ApplyGlow must follow it. The constructor dereferences both pieces directly,
 * so Validate has to come before it.
 */
#include "UI/BezelGeometry.h"

#include "UI/BezelMesh.h"
#include "UI/UiSurface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace Duskvane::UI
{

namespace
{

constexpr float BandOuter = 2.0f * BezelMesh::BandWidth;
// Above this u an authored vertex is accent whatever the trim (as the mesh reader reads zones).
constexpr float AccentAbove = 1.5f;

bool Within(float value, float low, float high) noexcept
{
    // NaN lies nowhere.
    return value >= low && value <= high;
}

// Uses the same strict threshold as Append: the constructor sizes _glowDepth from this count while
// Append fills _glow, and Layout walks both lists with one index.
int32_t GlowCount(const DvmsMesh& piece) noexcept
{
    int32_t count = 0;
    for (const Platform::Vector2 uv : piece.Uvs)
    {
        if (uv.x > BezelGeometry::ZoneGlowThreshold)
        {
            ++count;
        }
    }
    return count;
}

std::string VertexFault(const char* what, std::size_t n, const char* fault)
{
    return std::string(what) + std::to_string(n) + fault;
}

// The edge meets the corner on both seams at this end vertex: the corner has a vertex at the
// same height where it starts the next side (x = outward, z = 0) and where it ends its own
// (x = 0, z = outward).
bool HasSeamPartners(const DvmsMesh& corner, Platform::Vector3 end) noexcept
{
    bool startSeam = false;
    bool endSeam = false;
    for (const Platform::Vector3 c : corner.Positions)
    {
        // Compared exactly, not within Tol: with equal numbers the edge and corner formulas in
        // Layout give the same point, so the seam stays closed.
        if (c.y != end.y)
        {
            continue;
        }
        startSeam = startSeam || (c.x == end.z && c.z == 0.0f);
        endSeam = endSeam || (c.x == 0.0f && c.z == end.z);
    }
    return startSeam && endSeam;
}

} // namespace

BezelGeometry::BezelGeometry(std::shared_ptr<const DvmsMesh> corner, std::shared_ptr<const DvmsMesh> edge,
                             bool nearTrim)
    : _corner(std::move(corner)), _edge(std::move(edge))
{
    const std::size_t vertices =
        static_cast<std::size_t>(Sides) * (_corner->Positions.size() + _edge->Positions.size());
    const std::size_t indices =
        static_cast<std::size_t>(Sides) * (_corner->Indices.size() + _edge->Indices.size());
    const std::size_t glow =
        static_cast<std::size_t>(Sides) * static_cast<std::size_t>(GlowCount(*_corner) + GlowCount(*_edge));
    // Sized now, not just reserved, because Layout writes positions by index. Append therefore
    // counts the vertices placed so far by _normals.
    _positions.resize(vertices);
    _normals.reserve(vertices);
    _colors.reserve(vertices);
    _indices.reserve(indices);
    _glow.reserve(glow);
    _glowDepth.resize(glow);
    for (int32_t s = 0; s < Sides; ++s)
    {
        Append(*_edge, s, nearTrim && s == NearSide);
        // The corners after the right and the near side are the two near ones.
        Append(*_corner, s, nearTrim && (s == 1 || s == NearSide));
    }
}

void BezelGeometry::Append(const DvmsMesh& piece, int32_t side, bool trim)
{
    const auto first = static_cast<int32_t>(_normals.size());
    const std::size_t s = static_cast<std::size_t>(side);
    for (std::size_t k = 0; k < piece.Positions.size(); ++k)
    {
        const Platform::Vector3 n = piece.Normals[k];
        // Turns the normal onto the side: local x runs along it and local z faces out. On side 1 a
        // normal (0, 0, 1) becomes (1, 0, 0). The four turns are rotations without mirroring, so
        // Append can keep the pieces' index order.
        _normals.push_back({AlongX[s] * n.x + OutX[s] * n.z, n.y, AlongZ[s] * n.x + OutZ[s] * n.z});
        _colors.push_back(SurfaceOf(piece.Uvs[k], trim));
        if (piece.Uvs[k].x > ZoneGlowThreshold)
        {
            _glow.push_back(first + static_cast<int32_t>(k));
        }
    }
    for (const int32_t index : piece.Indices)
    {
        _indices.push_back(index + first);
    }
}

bool BezelGeometry::Layout(float width, float height)
{
    // The negated comparisons also reject NaN; infinity passes them and needs its own test.
    // Members are written only after this check, so a refused size keeps the last layout whole.
    if (!(width >= MinSide) || !(height >= MinSide) || std::isinf(width) || std::isinf(height))
    {
        return false;
    }
    _width = width;
    _height = height;
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    std::size_t v = 0;
    for (std::size_t s = 0; s < Sides; ++s)
    {
        const std::size_t next = (s + 1) % Sides;
        // The edge stretched from corner s to corner s + 1 and pushed outward.
        for (const Platform::Vector3 p : _edge->Positions)
        {
            const float o = p.x;
            const float t = p.z;
            // o blends from one corner to the next, while t is added at its authored size, so the
            // band's width does not scale. On side 0 with width 1 and height 0.5, o = 0.25 and t =
            // 0.012 land at x = -0.25, z = 0.262.
            _positions[v++] = {hw * (CornerX[next] * o + CornerX[s] * (1.0f - o)) + OutX[s] * t, p.y,
                               hh * (CornerZ[next] * o + CornerZ[s] * (1.0f - o)) + OutZ[s] * t};
        }
        // The corner unstretched beyond corner s + 1.
        for (const Platform::Vector3 p : _corner->Positions)
        {
            _positions[v++] = {hw * CornerX[next] + AlongX[s] * p.x + OutX[s] * p.z, p.y,
                               hh * CornerZ[next] + AlongZ[s] * p.x + OutZ[s] * p.z};
        }
    }

    const float outerDepth = height + BandOuter;
    _bounds = Platform::Bounds({0.0f, BezelMesh::BandHeight / 2.0f, 0.0f},
                               {width + BandOuter, BezelMesh::BandHeight, outerDepth});
    for (std::size_t j = 0; j < _glow.size(); ++j)
    {
        const float z = _positions[static_cast<std::size_t>(_glow[j])].z;
        // For height 0.5 the outer depth is 0.524 and z = 0 gives 0.5; the clamp catches vertices
        // that stray past the band by up to Tol.
        _glowDepth[j] = std::clamp((z + outerDepth / 2.0f) / outerDepth, 0.0f, 1.0f);
    }
    return true;
}

bool BezelGeometry::SetGlowFront(float front)
{
    if (!(front > 0.0f))
    {
        front = 0.0f;
    }
    else if (front > 1.0f)
    {
        front = 1.0f;
    }
    if (front == _glowFront)
    {
        return false;
    }
    _glowFront = front;
    return ApplyGlow();
}

bool BezelGeometry::ApplyGlow()
{
    constexpr float Softness = BezelMesh::GlowSweepSoftness;
    // The factor lets the front clear the whole band: at front 1, lit is 1.08 and even depth 1
    // gets full alpha. At front 0.5, lit is 0.54, so depths up to 0.46 are full and the glow fades
    // to nothing at 0.54.
    const float lit = (1.0f + Softness) * _glowFront;
    bool changed = false;
    for (std::size_t j = 0; j < _glow.size(); ++j)
    {
        const float a = std::clamp((lit - _glowDepth[j]) / Softness, 0.0f, 1.0f);
        const auto alpha = static_cast<uint8_t>(std::nearbyint(255.0f * a));
        Platform::Color32& colour = _colors[static_cast<std::size_t>(_glow[j])];
        if (colour.a != alpha)
        {
            colour.a = alpha;
            changed = true;
        }
    }
    return changed;
}

// Stops at the first fault, boxes before seams. A NaN coordinate fails Within and so counts as
// outside. The edge's normals are read at its positions' indices, so both lists must be equally
// long.
bool BezelGeometry::Validate(const DvmsMesh* corner, const DvmsMesh* edge, std::string& error)
{
    error.clear();
    if (corner == nullptr || edge == nullptr)
    {
        error = "missing piece";
        return false;
    }
    constexpr float High = BezelMesh::BandHeight + Tol;
    constexpr float Outward = BezelMesh::BandWidth + Tol;
    for (std::size_t n = 0; n < edge->Positions.size(); ++n)
    {
        const Platform::Vector3 p = edge->Positions[n];
        if (!Within(p.x, -Tol, EdgeLengthF + Tol) || !Within(p.y, -Tol, High) || !Within(p.z, -Tol, Outward))
        {
            error = VertexFault("edge vertex ", n, " outside its box");
            return false;
        }
        // Stretching along x would bend a normal that leans along it.
        if (!Within(edge->Normals[n].x, -Tol, Tol))
        {
            error = VertexFault("edge normal ", n, " has an along component");
            return false;
        }
    }
    for (std::size_t n = 0; n < corner->Positions.size(); ++n)
    {
        const Platform::Vector3 p = corner->Positions[n];
        if (!Within(p.x, -Tol, Outward) || !Within(p.y, -Tol, High) || !Within(p.z, -Tol, Outward))
        {
            error = VertexFault("corner vertex ", n, " outside its box");
            return false;
        }
    }
    for (std::size_t n = 0; n < edge->Positions.size(); ++n)
    {
        const Platform::Vector3 p = edge->Positions[n];
        if ((p.x == 0.0f || p.x == EdgeLengthF) && !HasSeamPartners(*corner, p))
        {
            error = VertexFault("edge end vertex ", n, " has no matching corner seam vertex");
            return false;
        }
    }
    const int64_t vertices = int64_t{Sides} * (static_cast<int64_t>(corner->Positions.size()) +
                                               static_cast<int64_t>(edge->Positions.size()));
    if (vertices > DvmsMesh::MaxVertices)
    {
        error = "too many vertices";
        return false;
    }
    return true;
}

Platform::Color32 BezelGeometry::SurfaceOf(Platform::Vector2 uv, bool trim) noexcept
{
    const float occlusion = std::clamp(uv.y, 0.0f, 1.0f);
    if (uv.x > ZoneGlowThreshold)
    {
        Platform::Color32 glow = UiSurface::Accent(occlusion);
        // Alpha carries the glow strength and starts full; ApplyGlow later rewrites it on these
        // vertices alone.
        glow.a = 255;
        return glow;
    }
    if (uv.x > AccentAbove || !trim)
    {
        return UiSurface::Accent(occlusion);
    }
    return DvmsMesh::SurfaceOf(uv);
}

} // namespace Duskvane::UI
