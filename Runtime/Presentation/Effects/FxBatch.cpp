/*
 * Collects one frame's quads in arrays of fixed size and copies the used front part into a dynamic
 * mesh. A frame runs Begin, then Quad or Billboard for each sprite, then Upload; Billboard works
 * out four corners and passes them to Quad, which writes them through Put. The vertex and index
 * counters tie these calls together: Quad appends at them and Upload reads no further than them.
 * Without a mesh the same calls fill the arrays and nothing is handed on.
 */
#include "Presentation/Effects/FxBatch.h"

#include "Platform/Render/Mesh.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>
#include <string>

namespace Duskvane::Presentation
{

// The headless constructor runs first, so the arrays have their final size before the mesh is
// sized from them.
FxBatch::FxBatch(std::string_view name, int32_t maxQuads) : FxBatch(maxQuads)
{
    _mesh = std::make_unique<Platform::Mesh>(std::string(name));
    RenderSetup::MarkGenerated(_mesh.get());
    // The effect batches stay far below the 16-bit range; a caller asking for more still gets
    // indices that can address every vertex.
    if (Capacity() > static_cast<int32_t>(Platform::Mesh::MaxBits16Index) + 1)
    {
        _mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    _mesh->MarkDynamic();
    // Sizes the mesh's storage for the whole capacity once, so that no later frame grows it.
    const auto n = static_cast<int32_t>(_positions.size());
    _mesh->SetVertices(_positions, 0, n, UploadFlags);
    _mesh->SetUVs(0, std::span<const Vector4>(_local), 0, n, UploadFlags);
    _mesh->SetUVs(1, std::span<const Vector4>(_rects), 0, n, UploadFlags);
    _mesh->SetUVs(2, std::span<const Vector3>(_pivots), 0, n, UploadFlags);
    _mesh->SetColors(_colors, 0, n, UploadFlags);
    _mesh->SetIndices(_indices, 0, static_cast<int32_t>(_indices.size()), 0, false, 0);
    // The upload above only served to size the mesh, so its placeholder content is dropped until
    // the first Upload.
    _mesh->Clear(true);
}

FxBatch::FxBatch(int32_t maxQuads)
{
    // Guarded so that the array sizes cannot overflow for absurd capacities.
    const auto quads = static_cast<size_t>(std::clamp(maxQuads, 1, 1 << 24));
    // A request of 0 or less becomes one quad: 4 vertices and 6 indices. The upper limit of
    // 16,777,216 quads gives 100,663,296 indices, so Capacity and IndexCapacity still fit in 32
    // bits.
    const size_t vertices = quads * QuadVertices;
    _positions.resize(vertices);
    _local.resize(vertices);
    _rects.resize(vertices);
    _pivots.resize(vertices);
    _colors.resize(vertices);
    _indices.resize(quads * QuadIndices);
}

FxBatch::~FxBatch() = default;

void FxBatch::Release()
{
    RenderSetup::DestroySafe(_mesh);
}

void FxBatch::Begin() noexcept
{
    // Only the counters go back; old vertices stay in the arrays until overwritten, so readers of
    // Positions and the other spans must stop at VertexCount.
    _vertexCount = 0;
    _indexCount = 0;
    _droppedPrimitives = 0;
}

void FxBatch::Put(int32_t i, Vector3 position, float x, float y, float emissive, float coverage, Vector4 rect,
                  Vector3 pivot, Color32 color) noexcept
{
    // The counters are not moved here; a caller that writes vertices itself stays responsible for
    // them.
    const auto v = static_cast<size_t>(i);
    _positions[v] = position;
    _local[v] = {x, y, emissive, coverage};
    _rects[v] = rect;
    _pivots[v] = pivot;
    _colors[v] = color;
}

void FxBatch::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 pivot, Vector4 rect, float emissive,
                   float coverage, Color32 color) noexcept
{
    // Tested before anything is written, so a quad goes in whole or not at all. With room for one
    // quad, the second finds 4 + 4 > 4 and is counted as dropped.
    if (_vertexCount + QuadVertices > Capacity() || _indexCount + QuadIndices > IndexCapacity())
    {
        ++_droppedPrimitives;
        return;
    }
    const int32_t i = _vertexCount;
    Put(i, a, 0.0f, 0.0f, emissive, coverage, rect, pivot, color);
    Put(i + 1, b, 1.0f, 0.0f, emissive, coverage, rect, pivot, color);
    Put(i + 2, c, 1.0f, 1.0f, emissive, coverage, rect, pivot, color);
    Put(i + 3, d, 0.0f, 1.0f, emissive, coverage, rect, pivot, color);
    int32_t* out = _indices.data() + _indexCount;
    // Two triangles, a-c-b and a-d-c, share the diagonal and the winding. For the second quad i is
    // 4 and the indices are 4, 6, 5, 4, 7, 6.
    out[0] = i;
    out[1] = i + 2;
    out[2] = i + 1;
    out[3] = i;
    out[4] = i + 3;
    out[5] = i + 2;
    _vertexCount += QuadVertices;
    _indexCount += QuadIndices;
}

void FxBatch::Billboard(Vector3 centre, Vector3 right, Vector3 up, float halfWidth, float halfHeight,
                        Vector4 rect, float emissive, float coverage, Color32 color) noexcept
{
    // With unit axes along x and y, half sizes 2 and 1 and the centre at the origin, a is (-2, -1,
    // 0) and c is (2, 1, 0): 4 wide and 2 high.
    const Vector3 r = right * halfWidth;
    const Vector3 u = up * halfHeight;
    Quad(centre - r - u, centre + r - u, centre + r + u, centre - r + u, centre, rect, emissive, coverage,
         color);
}

bool FxBatch::Upload(const Platform::Bounds& localBounds)
{
    if (Headless())
    {
        return _vertexCount > 0;
    }
    // Cleared before the test for an empty frame, so that the last frame's quads do not stay in
    // the mesh when nothing was written.
    _mesh->Clear(true);
    if (_vertexCount == 0)
    {
        return false;
    }
    const int32_t n = _vertexCount;
    _mesh->SetVertices(_positions, 0, n, UploadFlags);
    _mesh->SetUVs(0, std::span<const Vector4>(_local), 0, n, UploadFlags);
    _mesh->SetUVs(1, std::span<const Vector4>(_rects), 0, n, UploadFlags);
    _mesh->SetUVs(2, std::span<const Vector3>(_pivots), 0, n, UploadFlags);
    _mesh->SetColors(_colors, 0, n, UploadFlags);
    _mesh->SetIndices(_indices, 0, _indexCount, 0, false, 0);
    _mesh->SetBounds(localBounds);
    return true;
}

} // namespace Duskvane::Presentation
