/*
 * Holds a mesh's geometry as one array per vertex channel plus a single index buffer that the
 * sub-mesh ranges share. Uploads check their input, store it, record in _changes the span that
 * differs or was rewritten, and call Changed(); TakeChanges() hands the collected spans over and
 * starts a new record. Declared channels hold one element per position, so positions or a vertex
 * layout come before the other channels, and vertices before the triangles that refer to them.
 * Bounds, normals and tangents can be derived from the stored arrays.
 */
#include "Platform/Render/Mesh.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Duskvane::Platform
{
namespace
{

constexpr const char* LengthMismatch = "array length must equal the vertex count";

// Both values are known to be non-negative before they are cast, and the sum of two int32_t values
// fits in size_t, so it cannot wrap. With length 10, start 8 and count 2 pass while count 3
// throws. An empty range at the very end, start 10 and count 0, is accepted.
void CheckRange(std::size_t length, int32_t start, int32_t count, const char* param)
{
    if (start < 0 || count < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(count) > length)
    {
        throw ArgumentOutOfRangeError(param, "the range lies outside the array");
    }
}

void CheckChannel(int32_t channel)
{
    if (channel < 0 || channel >= Mesh::UvChannelCount)
    {
        throw ArgumentOutOfRangeError("channel", "texture channel must be 0..3");
    }
}

// The elements that differ when count elements of elementSize bytes replace oldCount ones: from
// the first that differs to the last that differs, and every element past the old ones. Compared
// as bytes, as a drawing backend would send them. Empty when nothing changes.
ChangedRange Differing(const std::byte* old, std::size_t oldCount, const std::byte* now, std::size_t count,
                       std::size_t elementSize) noexcept
{
    const std::size_t common = std::min(oldCount, count);
    std::size_t first = 0;
    // Skips the equal elements at the front. Bytes are stricter than float comparison: 0.0 and
    // -0.0 are equal as floats but count as a difference here.
    while (first < common && std::memcmp(old + first * elementSize, now + first * elementSize, elementSize) == 0)
    {
        ++first;
    }
    std::size_t last = count;
    // Only when the data does not grow can equal elements at the back be trimmed; after growth the
    // last element is new, so the range runs to count. Old A B C D against new A X C D gives 1 to
    // 2. Two equal elements followed by two added ones give 2 to 4. Cutting four down to the same
    // first two gives the empty range 2 to 2.
    if (count <= common)
    {
        while (last > first &&
               std::memcmp(old + (last - 1) * elementSize, now + (last - 1) * elementSize, elementSize) == 0)
        {
            --last;
        }
    }
    return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

template <typename T>
ChangedRange Differing(const std::vector<T>& old, const T* now, std::size_t count) noexcept
{
    return Differing(reinterpret_cast<const std::byte*>(old.data()), old.size(),
                     reinterpret_cast<const std::byte*>(now), count, sizeof(T));
}

// The upload the per-vertex channels share: elements start .. start + count - 1 of the array
// must lie inside it and be one per vertex; they become the channel, which is then declared.
// Answers the vertices whose values changed (all of them when the channel was not declared).
template <typename T>
ChangedRange UploadChannel(std::vector<T>& channel, bool& declared, std::span<const T> values, int32_t start,
                           int32_t count, int32_t vertexCount, const char* param)
{
    // Both checks run before the channel is touched, so a rejected upload leaves the old values
    // and the declared flag as they were.
    CheckRange(values.size(), start, count, param);
    if (count != vertexCount)
    {
        throw ArgumentError(LengthMismatch, param);
    }
    const T* first = values.data() + start;
    // The comparison needs the old values, so it has to happen before assign overwrites them. An
    // undeclared channel has nothing valid to compare with and reports every vertex.
    const ChangedRange changed =
        declared ? Differing(channel, first, static_cast<std::size_t>(count)) : ChangedRange{0, count};
    channel.assign(first, first + count);
    declared = true;
    return changed;
}

// The vector types are plain runs of floats, so a range of them is a run of dimension x count
// floats.
static_assert(sizeof(Vector2) == 2 * sizeof(float) && sizeof(Vector3) == 3 * sizeof(float) &&
              sizeof(Vector4) == 4 * sizeof(float));

// The floats per texture coordinate of a vector type.
template <typename V>
constexpr int32_t UvDimensionOf = static_cast<int32_t>(sizeof(V) / sizeof(float));

// The first float of texture coordinates start .. start + count - 1 (null for none), once the
// range is known to lie inside the array.
template <typename V>
const float* UvRangeStart(std::span<const V> uvs, int32_t start, int32_t count)
{
    CheckRange(uvs.size(), start, count, "uvs");
    // Taking the address of an element needs one to exist, and with count 0 start may equal the
    // array's size. The null pointer is harmless in SetUvValues, which then compares and copies
    // nothing.
    return count > 0 ? &uvs[static_cast<std::size_t>(start)].x : nullptr;
}

// Size in bytes of one attribute of an accepted shape.
int32_t AttributeBytes(const VertexAttributeLayout& d) noexcept
{
    // A UNorm8 component takes one byte and a Float32 component four, so a colour is 4 bytes and a
    // tangent 16. These sizes must add up to VertexStride(), since WriteVertexBytes walks its
    // source by them.
    return d.Format == VertexComponentFormat::UNorm8 ? d.Dimension : d.Dimension * 4;
}

// Accepts just the shapes that the member arrays can hold. WriteVertexBytes copies raw bytes into
// those arrays, so a shape let through here without matching storage would write past an element
// or fill it partly.
bool IsAcceptedShape(const VertexAttributeLayout& d) noexcept
{
    switch (d.Attribute)
    {
    case VertexChannel::Position:
    case VertexChannel::Normal:
        return d.Format == VertexComponentFormat::Float32 && d.Dimension == 3;
    case VertexChannel::Tangent:
        return d.Format == VertexComponentFormat::Float32 && d.Dimension == 4;
    case VertexChannel::Color:
        return d.Format == VertexComponentFormat::UNorm8 && d.Dimension == 4;
    case VertexChannel::TexCoord0:
    case VertexChannel::TexCoord1:
    case VertexChannel::TexCoord2:
    case VertexChannel::TexCoord3:
        return d.Format == VertexComponentFormat::Float32 && d.Dimension >= 2 && d.Dimension <= 4;
    }
    return false;
}

} // namespace

std::string ToString(IndexFormat value)
{
    switch (value)
    {
    case IndexFormat::Bits16:
        return "Bits16";
    case IndexFormat::Bits32:
        return "Bits32";
    }
    return std::to_string(static_cast<int>(value));
}

// Only single flags have a name. A combination, such as KeepBounds together with SkipIndexCheck,
// matches no case and is printed as its number.
std::string ToString(MeshUploadFlags value)
{
    switch (value)
    {
    case MeshUploadFlags::None:
        return "None";
    case MeshUploadFlags::SkipIndexCheck:
        return "SkipIndexCheck";
    case MeshUploadFlags::SkipBoneBounds:
        return "SkipBoneBounds";
    case MeshUploadFlags::SkipUserNotify:
        return "SkipUserNotify";
    case MeshUploadFlags::KeepBounds:
        return "KeepBounds";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(VertexChannel value)
{
    switch (value)
    {
    case VertexChannel::Position:
        return "Position";
    case VertexChannel::Normal:
        return "Normal";
    case VertexChannel::Tangent:
        return "Tangent";
    case VertexChannel::Color:
        return "Color";
    case VertexChannel::TexCoord0:
        return "TexCoord0";
    case VertexChannel::TexCoord1:
        return "TexCoord1";
    case VertexChannel::TexCoord2:
        return "TexCoord2";
    case VertexChannel::TexCoord3:
        return "TexCoord3";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(VertexComponentFormat value)
{
    switch (value)
    {
    case VertexComponentFormat::Float32:
        return "Float32";
    case VertexComponentFormat::UNorm8:
        return "UNorm8";
    }
    return std::to_string(static_cast<int>(value));
}

// --- Construction and state -----------------------------------------------------------------

Mesh::Mesh(std::string name) : RenderObject(std::move(name))
{
}

// The change record is missing from the list, so a clone does not take over the spans still
// pending on its source. The geometry arrays are copied in full, and the readable flag comes
// along, so a clone of an unreadable mesh is unreadable too.
Mesh::Mesh(const Mesh& other)
    : RenderObject(other), _positions(other._positions), _normals(other._normals), _tangents(other._tangents),
      _colors(other._colors), _uvs(other._uvs), _hasNormals(other._hasNormals),
      _hasTangents(other._hasTangents), _hasColors(other._hasColors), _indexFormat(other._indexFormat),
      _indices(other._indices), _subMeshes(other._subMeshes), _bounds(other._bounds),
      _dynamic(other._dynamic), _readable(other._readable)
{
}

// Marks the same vertex span in positions and in every declared channel, for operations that touch
// whole vertices. Undeclared channels are left out because they have no data to send.
void Mesh::MarkDeclaredVertices(std::size_t from, std::size_t to) noexcept
{
    MarkVertices(VertexChannel::Position, from, to);
    if (_hasNormals)
    {
        MarkVertices(VertexChannel::Normal, from, to);
    }
    if (_hasTangents)
    {
        MarkVertices(VertexChannel::Tangent, from, to);
    }
    if (_hasColors)
    {
        MarkVertices(VertexChannel::Color, from, to);
    }
    for (std::size_t channel = 0; channel < _uvs.size(); ++channel)
    {
        if (_uvs[channel].dimension > 0)
        {
            // The cast relies on the four texture channels having consecutive values in
            // VertexChannel, starting at TexCoord0.
            MarkVertices(static_cast<VertexChannel>(static_cast<std::size_t>(VertexChannel::TexCoord0) + channel),
                         from, to);
        }
    }
}

// Returns the spans gathered since the last call and empties the record in one step, so a second
// call straight after reports nothing. Since is set to the current version, which tells the next
// taker from which state the new record counts.
MeshChanges Mesh::TakeChanges() noexcept
{
    MeshChanges taken = _changes;
    _changes = MeshChanges{};
    _changes.Since = Version();
    return taken;
}

// The gate for access to the stored data, called before a method checks or changes anything else.
// Methods that must also work on an unreadable mesh, such as ChannelBytes and DrawIndexCount,
// leave it out.
void Mesh::CheckReadable() const
{
    if (!_readable)
    {
        throw InvalidOperationError("mesh data is not readable");
    }
}

void Mesh::SetIndexFormat(Platform::IndexFormat format)
{
    CheckReadable();
    // Looks at the whole index buffer, including indices outside every sub-mesh range, since all
    // of them are stored in the one format. An empty buffer has a maximum of 0 and passes.
    if (format == Platform::IndexFormat::Bits16 && MaxStoredIndex() > MaxBits16Index)
    {
        throw InvalidOperationError("the stored indices do not fit 16-bit indices");
    }
    if (format != _indexFormat)
    {
        _indexFormat = format;
        // The values stay the same, but their width in a device buffer does not, so every index
        // counts as changed.
        MarkIndices(0, _indices.size());
        Changed();
    }
}

// Only the flag changes here; the arrays keep their contents. Calls that go through
// CheckReadable() throw from now on, while ChannelBytes can still supply the data.
void Mesh::ReleaseCpuCopy()
{
    _readable = false;
    Changed();
}

// Empties vertices, indices and mesh bounds but keeps the number of sub-meshes, each reset to a
// default range, and the index format. With keepVertexLayout the declared channels and texture
// dimensions survive, so a following SetVertices sizes those channels again, filled with zeros
// until they are uploaded.
void Mesh::Clear(bool keepVertexLayout)
{
    CheckReadable();
    _positions.clear();
    _normals.clear();
    _tangents.clear();
    _colors.clear();
    for (UvChannel& uv : _uvs)
    {
        uv.values.clear();
        if (!keepVertexLayout)
        {
            uv.dimension = 0;
        }
    }
    if (!keepVertexLayout)
    {
        _hasNormals = _hasTangents = _hasColors = false;
    }
    _indices.clear();
    for (SubMeshRange& subMesh : _subMeshes)
    {
        subMesh = SubMeshRange{};
    }
    _bounds = Platform::Bounds{};
    Changed();
}

// --- Vertex channels ------------------------------------------------------------------------

void Mesh::ResizeVertices(std::size_t count, MeshUploadFlags flags)
{
    // Shrinking must not strand indices that are in use, so each one is resolved with its
    // sub-mesh's base vertex and compared with the new count. This runs before any array is
    // resized. With base vertex 10, a stored index 5 needs at least 16 vertices. Callers that
    // replace the indices next can pass SkipIndexCheck.
    if (!HasFlag(flags, MeshUploadFlags::SkipIndexCheck))
    {
        for (const SubMeshRange& subMesh : _subMeshes)
        {
            for (int32_t i = 0; i < subMesh.IndexCount; ++i)
            {
                const int64_t vertex =
                    static_cast<int64_t>(_indices[static_cast<std::size_t>(subMesh.IndexStart + i)]) +
                    subMesh.BaseVertex;
                if (vertex >= static_cast<int64_t>(count))
                {
                    throw ArgumentError("the vertex count is below the vertices the indices refer to",
                                        "positions");
                }
            }
        }
    }
    // Vertices beyond the old count start at zero in every other channel: changed there too.
    const std::size_t old = _positions.size();
    // Must come before the positions are replaced, as it depends on their old count. Positions
    // themselves are not resized here; both callers assign them afterwards.
    if (count > old)
    {
        MarkDeclaredVertices(old, count);
    }
    if (_hasNormals)
    {
        _normals.resize(count);
    }
    if (_hasTangents)
    {
        _tangents.resize(count);
    }
    if (_hasColors)
    {
        _colors.resize(count);
    }
    for (UvChannel& uv : _uvs)
    {
        if (uv.dimension > 0)
        {
            // Texture coordinates are stored as loose floats, so 100 vertices of dimension 2 take
            // 200 entries.
            uv.values.resize(count * static_cast<std::size_t>(uv.dimension));
        }
    }
}

void Mesh::SetVertices(std::span<const Vector3> positions)
{
    SetVertices(positions, 0, static_cast<int32_t>(positions.size()));
}

void Mesh::SetVertices(std::span<const Vector3> positions, int32_t start, int32_t count,
                       MeshUploadFlags flags)
{
    CheckReadable();
    CheckRange(positions.size(), start, count, "positions");
    const Vector3* first = positions.data() + start;
    // The order matters: the comparison needs the old positions, ResizeVertices needs their old
    // count and may still throw, and only then are they overwritten. A rejected count therefore
    // leaves the mesh unchanged.
    const ChangedRange changed = Differing(_positions, first, static_cast<std::size_t>(count));
    ResizeVertices(static_cast<std::size_t>(count), flags);
    _positions.assign(first, first + count);
    _changes.Of(VertexChannel::Position).Add(changed.From, changed.To);
    // With KeepBounds the stored box stays even if the new positions lie outside it; the caller
    // then has to provide a fitting one through SetBounds.
    if (!HasFlag(flags, MeshUploadFlags::KeepBounds))
    {
        RecalculateBounds();
    }
    Changed();
}

void Mesh::SetNormals(std::span<const Vector3> normals)
{
    SetNormals(normals, 0, static_cast<int32_t>(normals.size()));
}

// The count must equal the current vertex count, so positions have to be set first; UploadChannel
// checks this, declares the channel and reports the span that differs. The flags parameter is
// unnamed because none of the flags affects normals. Tangents and colours follow the same path.
void Mesh::SetNormals(std::span<const Vector3> normals, int32_t start, int32_t count, MeshUploadFlags)
{
    CheckReadable();
    const ChangedRange changed = UploadChannel(_normals, _hasNormals, normals, start, count, VertexCount(), "normals");
    _changes.Of(VertexChannel::Normal).Add(changed.From, changed.To);
    Changed();
}

void Mesh::SetTangents(std::span<const Vector4> tangents)
{
    SetTangents(tangents, 0, static_cast<int32_t>(tangents.size()));
}

void Mesh::SetTangents(std::span<const Vector4> tangents, int32_t start, int32_t count, MeshUploadFlags)
{
    CheckReadable();
    const ChangedRange changed = UploadChannel(_tangents, _hasTangents, tangents, start, count, VertexCount(), "tangents");
    _changes.Of(VertexChannel::Tangent).Add(changed.From, changed.To);
    Changed();
}

void Mesh::SetColors(std::span<const Color32> colors)
{
    SetColors(colors, 0, static_cast<int32_t>(colors.size()));
}

void Mesh::SetColors(std::span<const Color32> colors, int32_t start, int32_t count, MeshUploadFlags)
{
    CheckReadable();
    const ChangedRange changed = UploadChannel(_colors, _hasColors, colors, start, count, VertexCount(), "colors");
    _changes.Of(VertexChannel::Color).Add(changed.From, changed.To);
    Changed();
}

// Stores texture coordinates as a flat run of count times dimension floats, whichever vector type
// they came from. The callers have already checked readability, channel and source range, and they
// pass a dimension of 2, 3 or 4, so the division below cannot meet a zero.
void Mesh::SetUvValues(int32_t channel, const float* values, int32_t dimension, int32_t count,
                       MeshUploadFlags)
{
    if (count != VertexCount())
    {
        throw ArgumentError(LengthMismatch, "uvs");
    }
    UvChannel& uv = _uvs[static_cast<std::size_t>(channel)];
    const auto elementSize = static_cast<std::size_t>(dimension) * sizeof(float);
    // Element by element comparison makes sense only if the dimension stays the same. A new
    // dimension, or a channel that was undeclared with dimension 0, changes the size of every
    // element, so all vertices are reported.
    const ChangedRange changed =
        uv.dimension == dimension
            ? Differing(reinterpret_cast<const std::byte*>(uv.values.data()),
                        uv.values.size() / static_cast<std::size_t>(dimension),
                        reinterpret_cast<const std::byte*>(values), static_cast<std::size_t>(count), elementSize)
            : ChangedRange{0, count};
    uv.dimension = dimension;
    uv.values.assign(values, values + static_cast<std::ptrdiff_t>(count) * dimension);
    _changes.Of(static_cast<VertexChannel>(static_cast<int32_t>(VertexChannel::TexCoord0) + channel))
        .Add(changed.From, changed.To);
    Changed();
}

void Mesh::SetUVs(int32_t channel, std::span<const Vector2> uvs)
{
    SetUVs(channel, uvs, 0, static_cast<int32_t>(uvs.size()));
}

void Mesh::SetUVs(int32_t channel, std::span<const Vector3> uvs)
{
    SetUVs(channel, uvs, 0, static_cast<int32_t>(uvs.size()));
}

void Mesh::SetUVs(int32_t channel, std::span<const Vector4> uvs)
{
    SetUVs(channel, uvs, 0, static_cast<int32_t>(uvs.size()));
}

void Mesh::SetUVs(int32_t channel, std::span<const Vector2> uvs, int32_t start, int32_t count,
                  MeshUploadFlags flags)
{
    CheckReadable();
    CheckChannel(channel);
    // UvRangeStart checks the range while the arguments are being evaluated, so a bad range throws
    // before SetUvValues can touch the channel.
    SetUvValues(channel, UvRangeStart(uvs, start, count), UvDimensionOf<Vector2>, count, flags);
}

void Mesh::SetUVs(int32_t channel, std::span<const Vector3> uvs, int32_t start, int32_t count,
                  MeshUploadFlags flags)
{
    CheckReadable();
    CheckChannel(channel);
    SetUvValues(channel, UvRangeStart(uvs, start, count), UvDimensionOf<Vector3>, count, flags);
}

void Mesh::SetUVs(int32_t channel, std::span<const Vector4> uvs, int32_t start, int32_t count,
                  MeshUploadFlags flags)
{
    CheckReadable();
    CheckChannel(channel);
    SetUvValues(channel, UvRangeStart(uvs, start, count), UvDimensionOf<Vector4>, count, flags);
}

// The span looks into the mesh's own array. A later call that refills or resizes the positions can
// leave it dangling, so callers should not hold on to it across uploads.
std::span<const Vector3> Mesh::Vertices() const
{
    CheckReadable();
    return _positions;
}

std::span<const Vector3> Mesh::Normals() const
{
    CheckReadable();
    return _normals;
}

std::span<const Vector4> Mesh::Tangents() const
{
    CheckReadable();
    return _tangents;
}

std::span<const Color32> Mesh::Colors() const
{
    CheckReadable();
    return _colors;
}

// Gives the raw bytes of a channel without CheckReadable(), so it works on an unreadable mesh too.
// The declared flag or dimension decides whether there is data, and an undeclared channel gives an
// empty span. As with the other spans, the bytes belong to the mesh.
std::span<const std::byte> Mesh::ChannelBytes(VertexChannel channel) const noexcept
{
    switch (channel)
    {
    case VertexChannel::Position: return std::as_bytes(std::span<const Vector3>(_positions));
    case VertexChannel::Normal: return _hasNormals ? std::as_bytes(std::span<const Vector3>(_normals)) : std::span<const std::byte>{};
    case VertexChannel::Tangent: return _hasTangents ? std::as_bytes(std::span<const Vector4>(_tangents)) : std::span<const std::byte>{};
    case VertexChannel::Color: return _hasColors ? std::as_bytes(std::span<const Color32>(_colors)) : std::span<const std::byte>{};
    case VertexChannel::TexCoord0:
    case VertexChannel::TexCoord1:
    case VertexChannel::TexCoord2:
    case VertexChannel::TexCoord3:
    {
        const UvChannel& uv =
            _uvs[static_cast<std::size_t>(channel) - static_cast<std::size_t>(VertexChannel::TexCoord0)];
        return uv.dimension > 0 ? std::as_bytes(std::span<const float>(uv.values)) : std::span<const std::byte>{};
    }
    }
    return {};
}

int32_t Mesh::UvDimension(int32_t channel) const
{
    CheckChannel(channel);
    return _uvs[static_cast<std::size_t>(channel)].dimension;
}

namespace
{

// Unpacks the flat floats into vectors of N components. Storage and target may differ in
// dimension: three stored components read as Vector2 drop the third, and two read as Vector4 leave
// z and w at the vector's default.
template <typename V, int N>
void ReadUvs(const std::vector<float>& values, int32_t dimension, std::vector<V>& out)
{
    // Clearing before the resize makes every element a fresh one; otherwise components that are
    // not copied would keep what the caller's vector held before.
    out.clear();
    if (dimension == 0)
    {
        return;
    }
    const std::size_t count = values.size() / static_cast<std::size_t>(dimension);
    out.resize(count);
    const int32_t copied = std::min(dimension, N);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Treats the vector as consecutive floats starting at x, which the size assertion near the
        // top of the implementation supports.
        float* target = &out[i].x;
        for (int32_t c = 0; c < copied; ++c)
        {
            target[c] = values[i * static_cast<std::size_t>(dimension) + static_cast<std::size_t>(c)];
        }
    }
}

} // namespace

void Mesh::GetUVs(int32_t channel, std::vector<Vector2>& out) const
{
    CheckReadable();
    CheckChannel(channel);
    const UvChannel& uv = _uvs[static_cast<std::size_t>(channel)];
    ReadUvs<Vector2, 2>(uv.values, uv.dimension, out);
}

void Mesh::GetUVs(int32_t channel, std::vector<Vector3>& out) const
{
    CheckReadable();
    CheckChannel(channel);
    const UvChannel& uv = _uvs[static_cast<std::size_t>(channel)];
    ReadUvs<Vector3, 3>(uv.values, uv.dimension, out);
}

void Mesh::GetUVs(int32_t channel, std::vector<Vector4>& out) const
{
    CheckReadable();
    CheckChannel(channel);
    const UvChannel& uv = _uvs[static_cast<std::size_t>(channel)];
    ReadUvs<Vector4, 4>(uv.values, uv.dimension, out);
}

// --- Sub-meshes and indices -------------------------------------------------------------------

void Mesh::SetSubMeshCount(int32_t count)
{
    CheckReadable();
    if (count < 1)
    {
        throw ArgumentOutOfRangeError("count", "a mesh has at least one sub-mesh");
    }
    // Sub-meshes are dropped from the back, and each one first gives up its indices through
    // ReplaceSubMeshIndices. Popping the range alone would leave its indices orphaned in the
    // shared buffer.
    while (SubMeshCount() > count)
    {
        ReplaceSubMeshIndices(SubMeshCount() - 1, {}, 0);
        _subMeshes.pop_back();
    }
    while (SubMeshCount() < count)
    {
        SubMeshRange added;
        // A new range begins at the end of the buffer, so filling it later appends its indices
        // instead of pushing those of earlier sub-meshes along.
        added.IndexStart = static_cast<int32_t>(_indices.size());
        _subMeshes.push_back(added);
    }
    Changed();
}

// Takes 64 bits so that a negative int32_t and the largest uint32_t can both be passed unchanged
// and judged by the same comparison. It tests only the stored value; whether a vertex exists for
// it is a separate check.
void Mesh::CheckIndexFits(int64_t value, const char* param) const
{
    const int64_t limit = _indexFormat == Platform::IndexFormat::Bits16
                              ? int64_t{MaxBits16Index}
                              : int64_t{std::numeric_limits<uint32_t>::max()};
    if (value < 0 || value > limit)
    {
        throw ArgumentError("an index does not fit the mesh's index format", param);
    }
}

uint32_t Mesh::MaxStoredIndex() const noexcept
{
    uint32_t largest = 0;
    for (const uint32_t index : _indices)
    {
        largest = std::max(largest, index);
    }
    return largest;
}

// Swaps one sub-mesh's slice of the shared index buffer and moves the ranges behind it. Say A
// covers 0 to 5 and B covers 6 to 8, and A gets 9 indices: shift is 3, three slots are inserted at
// 6, A's nine values are written from 0, and B then starts at 9. The caller must have checked the
// sub-mesh index and the values, as nothing is checked here.
void Mesh::ReplaceSubMeshIndices(int32_t subMesh, std::span<const int32_t> indices, int32_t baseVertex)
{
    SubMeshRange& target = _subMeshes[static_cast<std::size_t>(subMesh)];
    const std::size_t start = static_cast<std::size_t>(target.IndexStart);
    const std::size_t oldCount = static_cast<std::size_t>(target.IndexCount);
    const std::size_t newCount = indices.size();
    const auto shift = static_cast<int32_t>(newCount) - static_cast<int32_t>(oldCount);
    // Only the indices that differ are new to a drawing backend: from the first that differs,
    // to the last that differs when the length stays, else to the end (the later ones move).
    const std::size_t common = std::min(oldCount, newCount);
    std::size_t first = 0;
    while (first < common && _indices[start + first] == static_cast<uint32_t>(indices[first]))
    {
        ++first;
    }
    // With an unchanged length nothing behind the slice moves, so the span can be trimmed at the
    // back too. It has to be found now, while the old values are still in the buffer.
    if (shift == 0)
    {
        std::size_t last = newCount;
        while (last > first && _indices[start + last - 1] == static_cast<uint32_t>(indices[last - 1]))
        {
            --last;
        }
        MarkIndices(start + first, start + last);
    }
    // The gap is opened at the end of the old slice, so later sub-meshes' indices move as a block
    // with their values intact. The zeros are placeholders that the copy loop below overwrites.
    if (newCount > oldCount)
    {
        _indices.insert(_indices.begin() + static_cast<std::ptrdiff_t>(start + oldCount), newCount - oldCount,
                        0u);
    }
    else if (newCount < oldCount)
    {
        _indices.erase(_indices.begin() + static_cast<std::ptrdiff_t>(start + newCount),
                       _indices.begin() + static_cast<std::ptrdiff_t>(start + oldCount));
    }
    for (std::size_t i = 0; i < newCount; ++i)
    {
        _indices[start + i] = static_cast<uint32_t>(indices[i]);
    }
    if (shift != 0)
    {
        // Marked after the insert or erase, so that size() is the new end of the buffer.
        // Everything behind the slice has moved and must be sent again even though its values are
        // the same.
        MarkIndices(start + first, _indices.size());
    }
    for (std::size_t i = 0; i < _subMeshes.size(); ++i)
    {
        SubMeshRange& other = _subMeshes[i];
        // Only ranges that begin at or beyond the old end of the slice move. The target is
        // excluded because an empty one begins exactly at its own old end and would otherwise
        // shift itself.
        if (static_cast<int32_t>(i) != subMesh &&
            other.IndexStart >= static_cast<int32_t>(start + oldCount) && shift != 0)
        {
            other.IndexStart += shift;
        }
    }
    target.IndexCount = static_cast<int32_t>(newCount);
    target.BaseVertex = baseVertex;
}

// Works out a range's vertex span and box from the vertices its indices resolve to. Indices 4, 5
// and 6 with base vertex 10 give FirstVertex 14 and VertexCount 3. The span includes unused
// vertices between the lowest and the highest, so indices 0 and 9 alone would make it 10.
void Mesh::MeasureSubMesh(SubMeshRange& descriptor) const
{
    // Without indices, lowest and highest would keep their starting values and give a meaningless
    // span, so an empty range is set to zeros.
    if (descriptor.IndexCount == 0)
    {
        descriptor.FirstVertex = 0;
        descriptor.VertexCount = 0;
        descriptor.Bounds = Platform::Bounds{};
        return;
    }
    int64_t lowest = std::numeric_limits<int64_t>::max();
    int64_t highest = -1;
    bool first = true;
    Platform::Bounds box;
    for (int32_t i = 0; i < descriptor.IndexCount; ++i)
    {
        const int64_t vertex =
            static_cast<int64_t>(_indices[static_cast<std::size_t>(descriptor.IndexStart + i)]) +
            descriptor.BaseVertex;
        lowest = std::min(lowest, vertex);
        highest = std::max(highest, vertex);
        // A range stored without the index check can refer to missing vertices. They still widen
        // the span but are kept away from the position array.
        if (vertex >= 0 && vertex < VertexCount())
        {
            const Vector3 p = _positions[static_cast<std::size_t>(vertex)];
            if (first)
            {
                // The box is started at the first point found; growing a default box instead would
                // draw in a place the mesh may not touch.
                box = Platform::Bounds(p, Vector3::Zero());
                first = false;
            }
            else
            {
                box.Encapsulate(p);
            }
        }
    }
    descriptor.FirstVertex = static_cast<int32_t>(lowest);
    descriptor.VertexCount = static_cast<int32_t>(highest - lowest + 1);
    descriptor.Bounds = box;
}

void Mesh::SetTriangles(std::span<const int32_t> triangles, int32_t subMesh, bool calculateBounds,
                        int32_t baseVertex)
{
    SetIndices(triangles, 0, static_cast<int32_t>(triangles.size()), subMesh, calculateBounds, baseVertex);
}

void Mesh::SetIndices(std::span<const int32_t> indices, int32_t start, int32_t count, int32_t subMesh,
                      bool calculateBounds, int32_t baseVertex)
{
    CheckReadable();
    CheckRange(indices.size(), start, count, "indices");
    if (subMesh < 0 || subMesh >= SubMeshCount())
    {
        throw ArgumentOutOfRangeError("subMesh", "sub-mesh index outside the mesh's sub-meshes");
    }
    // Checks everything about the request before the first write, so a refused call leaves both
    // the buffer and the range as they were.
    if (count % 3 != 0)
    {
        throw ArgumentError("a triangle list needs a multiple of 3 indices", "indices");
    }
    const std::span<const int32_t> used =
        indices.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
    for (const int32_t index : used)
    {
        // The format limits the stored index, while the vertex check applies to the index plus
        // base vertex. Index 5 with base vertex 100000 is stored as 5, so it can fit a 16-bit
        // buffer and still reach vertex 100005. The sum is made in 64 bits so it cannot overflow.
        CheckIndexFits(index, "indices");
        const int64_t vertex = static_cast<int64_t>(index) + baseVertex;
        if (vertex < 0 || vertex >= VertexCount())
        {
            throw ArgumentError("an index refers to a vertex the mesh does not have", "indices");
        }
    }
    ReplaceSubMeshIndices(subMesh, used, baseVertex);
    SubMeshRange& target = _subMeshes[static_cast<std::size_t>(subMesh)];
    // MeasureSubMesh always renews the vertex span and the box together. The span must match the
    // new indices in any case, so the old box is saved and put back when the caller did not ask
    // for bounds.
    const Platform::Bounds keptBounds = target.Bounds;
    MeasureSubMesh(target);
    if (calculateBounds)
    {
        // Refreshes the box of the whole mesh, which depends on the positions and not on these
        // indices.
        RecalculateBounds();
    }
    else
    {
        target.Bounds = keptBounds;
    }
    Changed();
}

// Replaces the contents of out with one sub-mesh's indices. With applyBaseVertex they are real
// vertex numbers; without it they are as stored, and the caller must add the base vertex: a stored
// 5 with base vertex 10 reads as 15 or as 5.
void Mesh::GetIndices(std::vector<int32_t>& out, int32_t subMesh, bool applyBaseVertex) const
{
    CheckReadable();
    const SubMeshRange& descriptor = SubMesh(subMesh);
    out.resize(static_cast<std::size_t>(descriptor.IndexCount));
    const int32_t offset = applyBaseVertex ? descriptor.BaseVertex : 0;
    for (int32_t i = 0; i < descriptor.IndexCount; ++i)
    {
        out[static_cast<std::size_t>(i)] =
            static_cast<int32_t>(_indices[static_cast<std::size_t>(descriptor.IndexStart + i)]) + offset;
    }
}

int32_t Mesh::IndexCount(int32_t subMesh) const
{
    return SubMesh(subMesh).IndexCount;
}

const SubMeshRange& Mesh::SubMesh(int32_t index) const
{
    if (index < 0 || index >= SubMeshCount())
    {
        throw ArgumentOutOfRangeError("subMesh", "sub-mesh index outside the mesh's sub-meshes");
    }
    return _subMeshes[static_cast<std::size_t>(index)];
}

// Shows the whole shared buffer as stored: base vertices are not added, and indices that belong to
// no sub-mesh are included.
std::span<const uint32_t> Mesh::IndexBuffer() const
{
    CheckReadable();
    return _indices;
}

// A negative sub-mesh means the whole mesh and gives the sum over all ranges, so ranges that
// overlap are counted once each. A sub-mesh beyond the last gives 0 instead of an error, as this
// method must not throw.
int64_t Mesh::DrawIndexCount(int32_t subMesh) const noexcept
{
    if (subMesh >= 0)
    {
        return subMesh < SubMeshCount() ? _subMeshes[static_cast<std::size_t>(subMesh)].IndexCount : 0;
    }
    int64_t total = 0;
    for (const SubMeshRange& descriptor : _subMeshes)
    {
        total += descriptor.IndexCount;
    }
    return total;
}

// --- Explicit layout and buffers -------------------------------------------------------------

void Mesh::DefineVertexLayout(int32_t vertexCount, std::span<const VertexAttributeLayout> layout)
{
    CheckReadable();
    if (vertexCount < 0)
    {
        throw ArgumentOutOfRangeError("vertexCount", "vertex count must not be negative");
    }
    // One slot per vertex channel, used to refuse duplicates and afterwards to see which channels
    // were declared. The slot is compared with the size before it is used as an index, as the
    // attribute may be a value outside the enumerators.
    std::array<bool, 8> seen{};
    for (const VertexAttributeLayout& d : layout)
    {
        if (d.Stream != 0)
        {
            throw ArgumentError("only vertex stream 0 exists", "layout");
        }
        const auto slot = static_cast<std::size_t>(d.Attribute);
        if (slot >= seen.size() || !IsAcceptedShape(d))
        {
            throw ArgumentError("vertex attribute format not supported", "layout");
        }
        if (seen[slot])
        {
            throw ArgumentError("a vertex attribute is declared twice", "layout");
        }
        seen[slot] = true;
    }
    // Positions are required because their number is the vertex count that the other channels and
    // checks go by.
    if (!seen[static_cast<std::size_t>(VertexChannel::Position)])
    {
        throw ArgumentError("a vertex layout needs positions", "layout");
    }
    _hasNormals = seen[static_cast<std::size_t>(VertexChannel::Normal)];
    _hasTangents = seen[static_cast<std::size_t>(VertexChannel::Tangent)];
    _hasColors = seen[static_cast<std::size_t>(VertexChannel::Color)];
    // Old texture coordinates are dropped first, as floats stored for one dimension would be
    // misread under another. The resize below then rebuilds each declared channel from empty.
    for (UvChannel& uv : _uvs)
    {
        uv.dimension = 0;
        uv.values.clear();
    }
    for (const VertexAttributeLayout& d : layout)
    {
        // Texture channels come after the other attributes in VertexChannel, so a negative
        // difference means position, normal, tangent or colour.
        const int channel = static_cast<int>(d.Attribute) - static_cast<int>(VertexChannel::TexCoord0);
        if (channel >= 0)
        {
            _uvs[static_cast<std::size_t>(channel)].dimension = d.Dimension;
        }
    }
    const auto count = static_cast<std::size_t>(vertexCount);
    ResizeVertices(count, MeshUploadFlags::None);
    _positions.assign(count, Vector3::Zero());
    // The old vertices are overwritten with zeros as well, so the full range is marked, not just
    // the part added by the resize.
    MarkDeclaredVertices(0, count);
    std::fill(_normals.begin(), _normals.end(), Vector3::Zero());
    std::fill(_tangents.begin(), _tangents.end(), Vector4::Zero());
    std::fill(_colors.begin(), _colors.end(), Color32{});
    for (UvChannel& uv : _uvs)
    {
        std::fill(uv.values.begin(), uv.values.end(), 0.0f);
    }
    Changed();
}

// Lists the declared attributes in a fixed order: position, normal, tangent, colour, then the
// texture channels by number. This is also the byte order that WriteVertexBytes expects within a
// vertex, whatever order was passed to DefineVertexLayout. There is room for 8 entries, the most
// that can be declared, and only the first count of them are filled.
int32_t Mesh::DeclaredLayout(std::array<VertexAttributeLayout, 8>& out) const noexcept
{
    int32_t count = 0;
    out[static_cast<std::size_t>(count++)] = {VertexChannel::Position, VertexComponentFormat::Float32, 3, 0};
    if (_hasNormals)
    {
        out[static_cast<std::size_t>(count++)] = {VertexChannel::Normal, VertexComponentFormat::Float32, 3,
                                                  0};
    }
    if (_hasTangents)
    {
        out[static_cast<std::size_t>(count++)] = {VertexChannel::Tangent, VertexComponentFormat::Float32, 4,
                                                  0};
    }
    if (_hasColors)
    {
        out[static_cast<std::size_t>(count++)] = {VertexChannel::Color, VertexComponentFormat::UNorm8, 4, 0};
    }
    for (int32_t channel = 0; channel < UvChannelCount; ++channel)
    {
        const int32_t dimension = _uvs[static_cast<std::size_t>(channel)].dimension;
        if (dimension > 0)
        {
            out[static_cast<std::size_t>(count++)] = {
                static_cast<VertexChannel>(static_cast<int>(VertexChannel::TexCoord0) + channel),
                VertexComponentFormat::Float32, dimension, 0};
        }
    }
    return count;
}

std::vector<VertexAttributeLayout> Mesh::VertexLayout() const
{
    std::array<VertexAttributeLayout, 8> declared;
    const int32_t count = DeclaredLayout(declared);
    return {declared.begin(), declared.begin() + count};
}

// The size of one interleaved vertex without padding. Positions, normals, colours and one
// two-component texture channel make 12 + 12 + 4 + 8 = 36 bytes. It has to stay in step with
// AttributeBytes, as WriteVertexBytes checks against this and advances by the other.
int32_t Mesh::VertexStride() const noexcept
{
    int32_t stride = 12;
    stride += _hasNormals ? 12 : 0;
    stride += _hasTangents ? 16 : 0;
    stride += _hasColors ? 4 : 0;
    for (const UvChannel& uv : _uvs)
    {
        stride += uv.dimension * 4;
    }
    return stride;
}

// Splits interleaved vertices into the separate channel arrays, overwriting count vertices from
// meshBufferStart on. It cannot add vertices; the space must exist already, for example from
// DefineVertexLayout. dataStart and count are in vertices, not bytes.
void Mesh::WriteVertexBytes(std::span<const std::byte> data, std::size_t elementSize, int32_t dataStart,
                            int32_t meshBufferStart, int32_t count, int32_t stream, MeshUploadFlags flags)
{
    CheckReadable();
    if (stream != 0)
    {
        throw ArgumentOutOfRangeError("stream", "only vertex stream 0 exists");
    }
    // Equal to the stride also means not zero, since positions alone take 12 bytes, so the
    // division in the next check is well defined.
    if (elementSize != static_cast<std::size_t>(VertexStride()))
    {
        throw ArgumentError("the element size differs from the vertex layout's stride", "data");
    }
    // The division counts complete vertices only: at 36 bytes each, 100 bytes of data hold 2 and
    // the remaining 28 cannot be addressed.
    CheckRange(data.size() / elementSize, dataStart, count, "dataStart");
    CheckRange(_positions.size(), meshBufferStart, count, "meshBufferStart");
    std::array<VertexAttributeLayout, 8> declared;
    const std::span<const VertexAttributeLayout> layout(declared.data(),
                                                        static_cast<std::size_t>(DeclaredLayout(declared)));
    for (int32_t i = 0; i < count; ++i)
    {
        const std::byte* source = data.data() + (static_cast<std::size_t>(dataStart + i) * elementSize);
        const auto vertex = static_cast<std::size_t>(meshBufferStart + i);
        // Walks the attributes in DeclaredLayout order, with source stepping over each one. Every
        // array written here belongs to a declared channel and so has an entry for this vertex.
        for (const VertexAttributeLayout& d : layout)
        {
            const auto bytes = static_cast<std::size_t>(AttributeBytes(d));
            switch (d.Attribute)
            {
            case VertexChannel::Position:
                std::memcpy(&_positions[vertex], source, bytes);
                break;
            case VertexChannel::Normal:
                std::memcpy(&_normals[vertex], source, bytes);
                break;
            case VertexChannel::Tangent:
                std::memcpy(&_tangents[vertex], source, bytes);
                break;
            case VertexChannel::Color:
                std::memcpy(&_colors[vertex], source, bytes);
                break;
            default:
            {
                const auto channel = static_cast<std::size_t>(static_cast<int>(d.Attribute) -
                                                              static_cast<int>(VertexChannel::TexCoord0));
                std::memcpy(&_uvs[channel].values[vertex * static_cast<std::size_t>(d.Dimension)], source,
                            bytes);
                break;
            }
            }
            source += bytes;
        }
    }
    // The written vertices are marked in every declared channel without a comparison, so writing
    // identical data still counts as a change.
    MarkDeclaredVertices(static_cast<std::size_t>(meshBufferStart), static_cast<std::size_t>(meshBufferStart + count));
    if (!HasFlag(flags, MeshUploadFlags::KeepBounds))
    {
        RecalculateBounds();
    }
    Changed();
}

// Sets the size and format of the index buffer and fills it with zeros, ready for WriteIndices.
// Previous indices are lost, which is why a change to 16 bits needs no check of old values here,
// unlike in SetIndexFormat.
void Mesh::DefineIndexBuffer(int32_t indexCount, Platform::IndexFormat format)
{
    CheckReadable();
    if (indexCount < 0)
    {
        throw ArgumentOutOfRangeError("indexCount", "index count must not be negative");
    }
    _indexFormat = format;
    _indices.assign(static_cast<std::size_t>(indexCount), 0u);
    MarkIndices(0, _indices.size());
    for (SubMeshRange& subMesh : _subMeshes)
    {
        // Ranges that still fit the new buffer are kept, and those reaching past its end are reset
        // so that no range points outside it. The sum is made in 64 bits to avoid overflow.
        if (static_cast<int64_t>(subMesh.IndexStart) + subMesh.IndexCount > indexCount)
        {
            subMesh = SubMeshRange{};
        }
    }
    Changed();
}

template <typename Index>
void Mesh::WriteIndexValues(std::span<const Index> data, int32_t dataStart, int32_t meshBufferStart,
                            int32_t count)
{
    CheckReadable();
    CheckRange(data.size(), dataStart, count, "dataStart");
    CheckRange(_indices.size(), meshBufferStart, count, "meshBufferStart");
    // All values are checked in a pass of their own before the first one is written, so an index
    // that does not fit leaves the buffer unchanged. Only the format is tested here; vertices are
    // tested when SetSubMeshRange lays a range over the indices.
    for (int32_t i = 0; i < count; ++i)
    {
        CheckIndexFits(static_cast<int64_t>(data[static_cast<std::size_t>(dataStart + i)]), "data");
    }
    for (int32_t i = 0; i < count; ++i)
    {
        _indices[static_cast<std::size_t>(meshBufferStart + i)] =
            static_cast<uint32_t>(data[static_cast<std::size_t>(dataStart + i)]);
    }
    MarkIndices(static_cast<std::size_t>(meshBufferStart), static_cast<std::size_t>(meshBufferStart + count));
    Changed();
}

void Mesh::WriteIndices(std::span<const uint16_t> data, int32_t dataStart, int32_t meshBufferStart,
                        int32_t count, MeshUploadFlags)
{
    WriteIndexValues(data, dataStart, meshBufferStart, count);
}

void Mesh::WriteIndices(std::span<const uint32_t> data, int32_t dataStart, int32_t meshBufferStart,
                        int32_t count, MeshUploadFlags)
{
    WriteIndexValues(data, dataStart, meshBufferStart, count);
}

void Mesh::WriteIndices(std::span<const int32_t> data, int32_t dataStart, int32_t meshBufferStart,
                        int32_t count, MeshUploadFlags)
{
    WriteIndexValues(data, dataStart, meshBufferStart, count);
}

// Lays a sub-mesh over indices that are already in the buffer, without moving any. The usual order
// is therefore vertices, index buffer, index values, then ranges. Unlike SetIndices, it neither
// shifts other ranges nor keeps them from sharing indices.
void Mesh::SetSubMeshRange(int32_t index, const SubMeshRange& descriptor, MeshUploadFlags flags)
{
    CheckReadable();
    if (index < 0 || index >= SubMeshCount())
    {
        throw ArgumentOutOfRangeError("index", "sub-mesh index outside the mesh's sub-meshes");
    }
    // This check holds even with SkipIndexCheck, because reading the range later relies on it.
    if (descriptor.IndexStart < 0 || descriptor.IndexCount < 0 ||
        static_cast<int64_t>(descriptor.IndexStart) + descriptor.IndexCount >
            static_cast<int64_t>(_indices.size()))
    {
        throw ArgumentOutOfRangeError("descriptor", "the sub-mesh's indices lie outside the index buffer");
    }
    if (descriptor.IndexCount % 3 != 0)
    {
        throw ArgumentError("a triangle list needs a multiple of 3 indices", "descriptor");
    }
    if (!HasFlag(flags, MeshUploadFlags::SkipIndexCheck))
    {
        for (int32_t i = 0; i < descriptor.IndexCount; ++i)
        {
            const int64_t vertex =
                static_cast<int64_t>(_indices[static_cast<std::size_t>(descriptor.IndexStart + i)]) +
                descriptor.BaseVertex;
            if (vertex < 0 || vertex >= VertexCount())
            {
                throw ArgumentError("an index refers to a vertex the mesh does not have", "descriptor");
            }
        }
    }
    SubMeshRange stored = descriptor;
    // Measuring replaces the descriptor's vertex span and box. With KeepBounds all three are
    // stored as the caller filled them in, so FirstVertex and VertexCount must then be right as
    // well as the box.
    if (!HasFlag(flags, MeshUploadFlags::KeepBounds))
    {
        MeasureSubMesh(stored);
    }
    _subMeshes[static_cast<std::size_t>(index)] = stored;
    Changed();
}

// --- Bounds and derived channels --------------------------------------------------------------

void Mesh::SetBounds(const Platform::Bounds& bounds)
{
    _bounds = bounds;
    Changed();
}

// Encloses every position, including vertices that no index uses, and leaves the boxes of the
// sub-meshes alone. Without vertices the box is the default one.
void Mesh::RecalculateBounds()
{
    if (_positions.empty())
    {
        _bounds = Platform::Bounds{};
        Changed();
        return;
    }
    Vector3 lo = _positions.front();
    Vector3 hi = lo;
    for (const Vector3& p : _positions)
    {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    _bounds = Platform::Bounds::FromMinMax(lo, hi);
    Changed();
}

// Adds each triangle's face normal to its three corners and normalises the sums, so vertices
// shared between triangles come out smooth. Corners at the same place but with different vertex
// numbers are not joined and keep a hard edge. Existing normals are replaced, and the channel
// becomes declared if it was not.
void Mesh::RecalculateNormals()
{
    CheckReadable();
    const std::size_t count = _positions.size();
    _normals.assign(count, Vector3::Zero());
    _hasNormals = true;
    for (const SubMeshRange& subMesh : _subMeshes)
    {
        for (int32_t t = 0; t + 2 < subMesh.IndexCount; t += 3)
        {
            int64_t v[3];
            bool inside = true;
            for (int k = 0; k < 3; ++k)
            {
                v[k] = static_cast<int64_t>(_indices[static_cast<std::size_t>(subMesh.IndexStart + t + k)]) +
                       subMesh.BaseVertex;
                inside = inside && v[k] >= 0 && v[k] < static_cast<int64_t>(count);
            }
            // A triangle that refers to a missing vertex is left out as a whole; ranges set with
            // SkipIndexCheck can contain such triangles.
            if (!inside)
            {
                continue;
            }
            const Vector3 a = _positions[static_cast<std::size_t>(v[0])];
            const Vector3 b = _positions[static_cast<std::size_t>(v[1])];
            const Vector3 c = _positions[static_cast<std::size_t>(v[2])];
            // The cross product's length is twice the area, so larger faces weigh more.
            const Vector3 face = Vector3::Cross(b - a, c - a);
            for (const int64_t vertex : v)
            {
                _normals[static_cast<std::size_t>(vertex)] += face;
            }
        }
    }
    for (Vector3& n : _normals)
    {
        n = n.Normalized();
    }
    MarkVertices(VertexChannel::Normal, 0, count);
    Changed();
}

// Derives tangents from how the first two texture components change across each triangle, adds
// them up per vertex and then makes them perpendicular to the normal. Normals must be up to date
// before this call, and later changes to positions, normals or channel 0 are not followed until it
// is called again.
void Mesh::RecalculateTangents()
{
    CheckReadable();
    const UvChannel& uv = _uvs[0];
    // Checked before anything is written, as both inputs are read per vertex below.
    if (!_hasNormals || uv.dimension == 0)
    {
        throw InvalidOperationError("tangents need normals and texture coordinates in channel 0");
    }
    const std::size_t count = _positions.size();
    const auto dimension = static_cast<std::size_t>(uv.dimension);
    std::vector<Vector3> tan(count, Vector3::Zero());
    std::vector<Vector3> bitan(count, Vector3::Zero());
    for (const SubMeshRange& subMesh : _subMeshes)
    {
        for (int32_t t = 0; t + 2 < subMesh.IndexCount; t += 3)
        {
            int64_t v[3];
            bool inside = true;
            for (int k = 0; k < 3; ++k)
            {
                v[k] = static_cast<int64_t>(_indices[static_cast<std::size_t>(subMesh.IndexStart + t + k)]) +
                       subMesh.BaseVertex;
                inside = inside && v[k] >= 0 && v[k] < static_cast<int64_t>(count);
            }
            if (!inside)
            {
                continue;
            }
            const auto i0 = static_cast<std::size_t>(v[0]);
            const auto i1 = static_cast<std::size_t>(v[1]);
            const auto i2 = static_cast<std::size_t>(v[2]);
            const Vector3 e1 = _positions[i1] - _positions[i0];
            const Vector3 e2 = _positions[i2] - _positions[i0];
            const float du1 = uv.values[i1 * dimension] - uv.values[i0 * dimension];
            const float dv1 = uv.values[i1 * dimension + 1] - uv.values[i0 * dimension + 1];
            const float du2 = uv.values[i2 * dimension] - uv.values[i0 * dimension];
            const float dv2 = uv.values[i2 * dimension + 1] - uv.values[i0 * dimension + 1];
            // Solves for the directions in which u and v grow. Edges (1,0,0) and (0,1,0) with
            // texture steps (1,0) and (0,1) give det 1, sdir (1,0,0) and tdir (0,1,0).
            const float det = du1 * dv2 - du2 * dv1;
            // Written as a negated comparison so that a NaN determinant is skipped too; a plain
            // less-than test would let it through and spoil the sums of all three vertices.
            if (!(std::fabs(det) > 1e-12f))
            {
                continue; // degenerate texture mapping: no direction to follow
            }
            const float r = 1.0f / det;
            const Vector3 sdir = (e1 * dv2 - e2 * dv1) * r;
            const Vector3 tdir = (e2 * du1 - e1 * du2) * r;
            for (const std::size_t i : {i0, i1, i2})
            {
                tan[i] += sdir;
                bitan[i] += tdir;
            }
        }
    }
    _tangents.assign(count, Vector4::Zero());
    _hasTangents = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Vector3 n = _normals[i];
        // Removes the part of the summed direction that lies along the normal, leaving a tangent
        // in the surface plane. This assumes a normal of unit length.
        Vector3 t = tan[i] - n * Vector3::Dot(n, tan[i]);
        t = t.Normalized();
        // Reached by vertices that no usable triangle contributed to, and where the contributions
        // cancelled out or ran along the normal.
        if (t == Vector3::Zero())
        {
            // No usable direction: any unit vector perpendicular to the normal.
            const Vector3 helper = std::fabs(n.x) < 0.9f ? Vector3::Right() : Vector3::Up();
            // The helper axis is chosen by n.x so that it is not parallel to a unit normal, which
            // would make the cross product zero: a normal of (1,0,0) takes the up axis instead of
            // the right one.
            t = Vector3::Cross(helper, n).Normalized();
        }
        // The sign records whether the texture is mirrored. For normal (0,0,1) and tangent (1,0,0)
        // the cross product is (0,1,0), so a v direction of (0,1,0) gives 1. If u runs the other
        // way the tangent is (-1,0,0), the cross product (0,-1,0), and w becomes -1.
        const float w = Vector3::Dot(Vector3::Cross(n, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
        _tangents[i] = Vector4(t, w);
    }
    // All tangents are marked without a comparison with the old ones, as they were overwritten in
    // place.
    MarkVertices(VertexChannel::Tangent, 0, count);
    Changed();
}

} // namespace Duskvane::Platform
