#pragma once
// One dynamic mesh of effect sprites (quads), rebuilt from scratch every frame. Every vertex
// carries its corner on the quad with the sprite's emissive amount and coverage, the atlas
// rectangle of the whole quad, the quad's pivot and a colour whose channels the caller gives
// meaning to, so the effect shaders can look up the atlas frame and turn the quad about its
// pivot. The batch never grows: a quad that does not fit is dropped and counted until the next
// Begin. The headless form keeps the arrays only, for runs without graphics and for tests.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/MeshTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class FxBatch
{
public:
    using Vector3 = Platform::Vector3;
    using Vector4 = Platform::Vector4;
    using Color32 = Platform::Color32;

    static constexpr int32_t QuadVertices = 4;
    static constexpr int32_t QuadIndices = 6;
    // The uploads only ever cover what this frame wrote and the caller supplies the bounds.
    static constexpr Platform::MeshUploadFlags UploadFlags =
        Platform::MeshUploadFlags::SkipIndexCheck | Platform::MeshUploadFlags::SkipBoneBounds |
        Platform::MeshUploadFlags::SkipUserNotify | Platform::MeshUploadFlags::KeepBounds;

    // --- Construction and life -------------------------------------------------------------------
    // A batch with its dynamic, generated mesh of that name; room for max(maxQuads, 1) quads.
    FxBatch(std::string_view name, int32_t maxQuads);
    // The headless form: the arrays only.
    explicit FxBatch(int32_t maxQuads);
    ~FxBatch();
    FxBatch(const FxBatch&) = delete;
    FxBatch& operator=(const FxBatch&) = delete;

    // Destroys the mesh; the batch is headless afterwards.
    void Release();

    // --- Frame -----------------------------------------------------------------------------------
    void Begin() noexcept;
    // One quad with corners a, b, c, d in that order at the corner coordinates (0, 0), (1, 0),
    // (1, 1), (0, 1); rect is the atlas rectangle (U0, V0, U1, V1).
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 pivot, Vector4 rect, float emissive,
              float coverage, Color32 color) noexcept;
    // A quad spanned by right * halfWidth and up * halfHeight about its centre (the pivot).
    // right and up are taken as given, not normalised.
    void Billboard(Vector3 centre, Vector3 right, Vector3 up, float halfWidth, float halfHeight, Vector4 rect,
                   float emissive, float coverage, Color32 color) noexcept;
    // Writes vertex i (no room check: the caller has made room).
    void Put(int32_t i, Vector3 position, float x, float y, float emissive, float coverage, Vector4 rect,
             Vector3 pivot, Color32 color) noexcept;
    // Hands this frame's quads to the mesh with the caller's bounds. False when nothing was
    // written (the empty mesh is then not to be drawn); headless, only whether anything was
    // written.
    bool Upload(const Platform::Bounds& localBounds);

    // --- Read-only state -------------------------------------------------------------------------
    Platform::Mesh* Mesh() const noexcept { return _mesh.get(); }
    bool Headless() const noexcept { return _mesh == nullptr; }
    int32_t VertexCount() const noexcept { return _vertexCount; }
    int32_t IndexCount() const noexcept { return _indexCount; }
    int32_t QuadCount() const noexcept { return _vertexCount / QuadVertices; }
    // Vertex capacity.
    int32_t Capacity() const noexcept { return static_cast<int32_t>(_positions.size()); }
    int32_t IndexCapacity() const noexcept { return static_cast<int32_t>(_indices.size()); }
    int32_t DroppedPrimitives() const noexcept { return _droppedPrimitives; }
    void SetDroppedPrimitives(int32_t count) noexcept { _droppedPrimitives = count; }

    std::span<const Vector3> Positions() const noexcept { return _positions; }
    // (corner x, corner y, emissive, coverage).
    std::span<const Vector4> Local() const noexcept { return _local; }
    std::span<const Vector4> Rects() const noexcept { return _rects; }
    std::span<const Vector3> Pivots() const noexcept { return _pivots; }
    std::span<const Color32> Colors() const noexcept { return _colors; }
    std::span<const int32_t> Indices() const noexcept { return _indices; }

private:
    std::vector<Vector3> _positions;
    std::vector<Vector4> _local;
    std::vector<Vector4> _rects;
    std::vector<Vector3> _pivots;
    std::vector<Color32> _colors;
    std::vector<int32_t> _indices;
    std::unique_ptr<Platform::Mesh> _mesh;
    int32_t _vertexCount = 0;
    int32_t _indexCount = 0;
    int32_t _droppedPrimitives = 0;
};

} // namespace Duskvane::Presentation
