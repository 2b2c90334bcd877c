#pragma once
// Triangle-mesh data as the program builds it: per-vertex channels (positions, normals,
// tangents, 8-bit colours, four texture-coordinate channels of 2, 3 or 4 floats), one shared
// index buffer split into sub-meshes, the index width and the bounds. Whole arrays can be set
// at once, or a dynamic mesh can be refilled every frame from the first part of preallocated
// arrays (sub-range uploads) or through an explicit interleaved layout; everything reads back
// exactly as it was written. The headless backend keeps only this data; a drawing backend
// uploads it when Version() changes, sending only what the mesh's change record names (the
// vertices of each channel and the indices rewritten since it last took the record).

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/MeshTypes.h"
#include "Platform/Render/RenderObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

class Mesh : public RenderObject
{
public:
    static constexpr int32_t UvChannelCount = 4;
    // The largest index a 16-bit index buffer holds.
    static constexpr uint32_t MaxBits16Index = 65535;

    explicit Mesh(std::string name = {});
    // A new mesh with the same content and name (the diagnostic copies of a loaded mesh).
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    // --- Format and state ---------------------------------------------------------------
    // 16-bit by default. Switching to 16-bit while an index above 65535 is stored raises
    // InvalidOperationError and changes nothing.
    Platform::IndexFormat IndexFormat() const noexcept { return _indexFormat; }
    void SetIndexFormat(Platform::IndexFormat format);

    // A mesh that is rewritten often (a hint for a drawing backend).
    bool IsDynamic() const noexcept { return _dynamic; }
    void MarkDynamic() noexcept { _dynamic = true; }

    // After ReleaseCpuCopy() the CPU copy counts as released: reading or writing the data
    // then raises InvalidOperationError "mesh data is not readable" (drawing still works).
    bool IsReadable() const noexcept { return _readable; }
    void ReleaseCpuCopy();

    // Empties vertices, indices and bounds; the sub-mesh count stays, each sub-mesh empty.
    // With keepVertexLayout the channels stay declared (a later SetVertices sizes them all),
    // without it only positions remain.
    void Clear(bool keepVertexLayout = true);

    // --- Vertex channels: whole arrays ---------------------------------------------------
    // Positions set the vertex count; every other declared channel is resized to it (new
    // entries zero). Without SkipIndexCheck, a vertex count below what the stored indices
    // refer to raises ArgumentError. Without KeepBounds the bounds are measured.
    // The other channels must match the vertex count (ArgumentError "array length must equal
    // the vertex count" otherwise).
    void SetVertices(std::span<const Vector3> positions);
    void SetNormals(std::span<const Vector3> normals);
    void SetTangents(std::span<const Vector4> tangents);
    void SetColors(std::span<const Color32> colors);
    // channel 0..3; the channel takes the dimension of the element type.
    void SetUVs(int32_t channel, std::span<const Vector2> uvs);
    void SetUVs(int32_t channel, std::span<const Vector3> uvs);
    void SetUVs(int32_t channel, std::span<const Vector4> uvs);

    // --- Vertex channels: sub-range uploads ----------------------------------------------
    // Elements start .. start + count - 1 of the array become the channel (so the first count
    // entries of a preallocated array upload that many vertices). A range outside the array
    // raises ArgumentOutOfRangeError.
    void SetVertices(std::span<const Vector3> positions, int32_t start, int32_t count,
                     MeshUploadFlags flags = MeshUploadFlags::None);
    void SetNormals(std::span<const Vector3> normals, int32_t start, int32_t count,
                    MeshUploadFlags flags = MeshUploadFlags::None);
    void SetTangents(std::span<const Vector4> tangents, int32_t start, int32_t count,
                     MeshUploadFlags flags = MeshUploadFlags::None);
    void SetColors(std::span<const Color32> colors, int32_t start, int32_t count,
                   MeshUploadFlags flags = MeshUploadFlags::None);
    void SetUVs(int32_t channel, std::span<const Vector2> uvs, int32_t start, int32_t count,
                MeshUploadFlags flags = MeshUploadFlags::None);
    void SetUVs(int32_t channel, std::span<const Vector3> uvs, int32_t start, int32_t count,
                MeshUploadFlags flags = MeshUploadFlags::None);
    void SetUVs(int32_t channel, std::span<const Vector4> uvs, int32_t start, int32_t count,
                MeshUploadFlags flags = MeshUploadFlags::None);

    // --- Vertex channels: read-back --------------------------------------------------------
    int32_t VertexCount() const noexcept { return static_cast<int32_t>(_positions.size()); }
    std::span<const Vector3> Vertices() const;
    // Empty when the channel is not declared.
    std::span<const Vector3> Normals() const;
    std::span<const Vector4> Tangents() const;
    std::span<const Color32> Colors() const;
    bool HasNormals() const noexcept { return _hasNormals; }
    bool HasTangents() const noexcept { return _hasTangents; }
    bool HasColors() const noexcept { return _hasColors; }
    // 2, 3 or 4 for a declared channel, 0 otherwise.
    int32_t UvDimension(int32_t channel) const;
    // The channel in the asked width: missing components read 0, extra ones are dropped; an
    // undeclared channel gives an empty list.
    void GetUVs(int32_t channel, std::vector<Vector2>& out) const;
    void GetUVs(int32_t channel, std::vector<Vector3>& out) const;
    void GetUVs(int32_t channel, std::vector<Vector4>& out) const;

    // --- Sub-meshes and indices ------------------------------------------------------------
    // At least one; new sub-meshes are empty, dropped ones take their indices with them.
    int32_t SubMeshCount() const noexcept { return static_cast<int32_t>(_subMeshes.size()); }
    void SetSubMeshCount(int32_t count);

    // The triangle list of one sub-mesh (a multiple of 3 indices, each with baseVertex inside
    // the vertices and inside the index width; ArgumentError otherwise, nothing changed). With
    // calculateBounds the sub-mesh and mesh bounds are measured; without, both stay.
    void SetTriangles(std::span<const int32_t> triangles, int32_t subMesh, bool calculateBounds = true,
                      int32_t baseVertex = 0);
    // The same from elements start .. start + count - 1 of a preallocated array.
    void SetIndices(std::span<const int32_t> indices, int32_t start, int32_t count, int32_t subMesh,
                    bool calculateBounds = true, int32_t baseVertex = 0);

    // The sub-mesh's indices, with its base vertex added unless applyBaseVertex is false.
    void GetIndices(std::vector<int32_t>& out, int32_t subMesh, bool applyBaseVertex = true) const;
    int32_t IndexCount(int32_t subMesh) const;
    const SubMeshRange& SubMesh(int32_t index) const;
    // The whole index buffer as stored (every sub-mesh's range of it).
    std::span<const uint32_t> IndexBuffer() const;

    // --- Explicit layout and buffers -------------------------------------------------------
    // Declares exactly these channels over vertexCount zeroed vertices. Position is required;
    // shapes outside those listed on VertexAttributeLayout, a repeated attribute or a
    // stream other than 0 raise ArgumentError. The interleaved order is that of
    // VertexChannel, whatever the order of the list.
    void DefineVertexLayout(int32_t vertexCount, std::span<const VertexAttributeLayout> layout);
    // The declared channels in interleaved order, and the bytes of one interleaved vertex.
    std::vector<VertexAttributeLayout> VertexLayout() const;
    int32_t VertexStride() const noexcept;

    // Writes count interleaved vertices from data[dataStart ..] over vertices meshBufferStart ..
    // of the declared layout. The element size must equal VertexStride() (ArgumentError);
    // ranges outside the data or the vertices raise ArgumentOutOfRangeError.
    template <typename T>
    void WriteVertices(std::span<const T> data, int32_t dataStart, int32_t meshBufferStart, int32_t count,
                       int32_t stream = 0, MeshUploadFlags flags = MeshUploadFlags::None)
    {
        WriteVertexBytes(std::as_bytes(data), sizeof(T), dataStart, meshBufferStart, count, stream, flags);
    }

    // Sizes the index buffer to indexCount zeroed indices of the given width; sub-meshes that
    // no longer fit become empty.
    void DefineIndexBuffer(int32_t indexCount, Platform::IndexFormat format);
    // Writes count indices from data[dataStart ..] at meshBufferStart of the index buffer; an
    // index that the width cannot hold raises ArgumentError, ranges outside raise
    // ArgumentOutOfRangeError.
    void WriteIndices(std::span<const uint16_t> data, int32_t dataStart, int32_t meshBufferStart,
                      int32_t count, MeshUploadFlags flags = MeshUploadFlags::None);
    void WriteIndices(std::span<const uint32_t> data, int32_t dataStart, int32_t meshBufferStart,
                      int32_t count, MeshUploadFlags flags = MeshUploadFlags::None);
    void WriteIndices(std::span<const int32_t> data, int32_t dataStart, int32_t meshBufferStart,
                      int32_t count, MeshUploadFlags flags = MeshUploadFlags::None);
    // Points a sub-mesh at a range of the index buffer. The range must lie in the buffer and be
    // a whole number of triangles (always checked); without SkipIndexCheck each index plus
    // BaseVertex must name a vertex; without KeepBounds the vertex range and bounds
    // are measured, with it they are taken from the descriptor. The mesh bounds stay.
    void SetSubMeshRange(int32_t index, const SubMeshRange& descriptor,
                         MeshUploadFlags flags = MeshUploadFlags::None);

    // --- Bounds and derived channels -------------------------------------------------------
    const Platform::Bounds& Bounds() const noexcept { return _bounds; }
    void SetBounds(const Platform::Bounds& bounds);
    // The box of every vertex; a zero box at the origin when there are none.
    void RecalculateBounds();
    // Area-weighted face normals averaged per vertex (triangles with an index outside the
    // vertices are skipped); declares the normal channel.
    void RecalculateNormals();
    // Tangents from the positions, normals and the first texture channel, with the handedness
    // in w; InvalidOperationError when normals or texture channel 0 are missing.
    void RecalculateTangents();

    // --- For drawing and statistics (allowed on a non-readable mesh) ------------------------
    // Indices of one sub-mesh, or of all of them for subMesh < 0.
    int64_t DrawIndexCount(int32_t subMesh) const noexcept;
    // What changed since the record was last taken (everything counts as new to a backend that
    // has not taken it yet: Since is 0 then).
    const MeshChanges& PendingChanges() const noexcept { return _changes; }
    // Hands the record over and starts a new one from the current version.
    MeshChanges TakeChanges() noexcept;

    // The stored bytes of a channel (UvDimension floats per vertex for a texture channel; empty
    // when the channel is not declared) and the stored indices, also after ReleaseCpuCopy():
    // a drawing backend uploads from them.
    std::span<const std::byte> ChannelBytes(VertexChannel channel) const noexcept;
    std::span<const uint32_t> DrawIndices() const noexcept { return _indices; }

private:
    struct UvChannel
    {
        int32_t dimension = 0; // 0: not declared
        std::vector<float> values;
    };

    void CheckReadable() const;
    // The declared channels in interleaved order, without allocating; answers how many.
    int32_t DeclaredLayout(std::array<VertexAttributeLayout, 8>& out) const noexcept;
    void Changed() noexcept { Touch(); }
    void MarkVertices(VertexChannel channel, std::size_t from, std::size_t to) noexcept
    {
        _changes.Of(channel).Add(static_cast<int32_t>(from), static_cast<int32_t>(to));
    }
    // Every declared channel, positions included, over the vertices from .. to - 1.
    void MarkDeclaredVertices(std::size_t from, std::size_t to) noexcept;
    void MarkIndices(std::size_t from, std::size_t to) noexcept
    {
        _changes.Indices.Add(static_cast<int32_t>(from), static_cast<int32_t>(to));
    }
    void ResizeVertices(std::size_t count, MeshUploadFlags flags);
    void SetUvValues(int32_t channel, const float* values, int32_t dimension, int32_t count,
                     MeshUploadFlags flags);
    void CheckIndexFits(int64_t value, const char* param) const;
    uint32_t MaxStoredIndex() const noexcept;
    void ReplaceSubMeshIndices(int32_t subMesh, std::span<const int32_t> indices, int32_t baseVertex);
    void MeasureSubMesh(SubMeshRange& descriptor) const;
    void WriteVertexBytes(std::span<const std::byte> data, std::size_t elementSize, int32_t dataStart,
                          int32_t meshBufferStart, int32_t count, int32_t stream, MeshUploadFlags flags);
    template <typename Index>
    void WriteIndexValues(std::span<const Index> data, int32_t dataStart, int32_t meshBufferStart,
                          int32_t count);

    // --- Vertex data (every declared channel has VertexCount() entries) ---
    std::vector<Vector3> _positions;
    std::vector<Vector3> _normals;
    std::vector<Vector4> _tangents;
    std::vector<Color32> _colors;
    std::array<UvChannel, UvChannelCount> _uvs;
    bool _hasNormals = false;
    bool _hasTangents = false;
    bool _hasColors = false;

    // --- Index data ---
    Platform::IndexFormat _indexFormat = Platform::IndexFormat::Bits16;
    std::vector<uint32_t> _indices;
    std::vector<SubMeshRange> _subMeshes{SubMeshRange{}};

    // --- State ---
    Platform::Bounds _bounds;
    bool _dynamic = false;
    bool _readable = true;
    MeshChanges _changes;
};

} // namespace Duskvane::Platform
