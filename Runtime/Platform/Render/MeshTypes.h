#pragma once
// The small value types of mesh data: index formats, the upload flags of the dynamic paths,
// the attributes and formats of an explicit vertex layout, the sub-mesh descriptor and the record
// of what changed since a drawing backend last uploaded.

#include "Platform/Math/Bounds.h"

#include <array>
#include <cstdint>
#include <string>

namespace Duskvane::Platform
{

// Width of the stored indices. Callers choose it by their own vertex-count rule; the mesh only
// refuses indices that the chosen width cannot hold.
enum class IndexFormat : uint8_t
{
    Bits16 = 0,
    Bits32 = 1,
};

std::string ToString(IndexFormat value);

// Switches of the dynamic upload paths. Together the four make 15.
enum class MeshUploadFlags : uint8_t
{
    None = 0,
    // Skip checking that the indices in use still refer to existing vertices.
    SkipIndexCheck = 1,
    // Skip resetting the bounds of a skinned mesh's bones (nothing to reset here).
    SkipBoneBounds = 2,
    // Skip telling the mesh's users (renderers) that it changed.
    SkipUserNotify = 4,
    // Keep the bounds as they are instead of measuring the new vertices.
    KeepBounds = 8,
};

constexpr MeshUploadFlags operator|(MeshUploadFlags a, MeshUploadFlags b) noexcept
{
    return static_cast<MeshUploadFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(MeshUploadFlags flags, MeshUploadFlags flag) noexcept
{
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
}

// The name of a single flag; the decimal number for a combination or an unknown value.
std::string ToString(MeshUploadFlags value);

// The vertex channels a mesh can carry, in the order they sit in an interleaved vertex.
enum class VertexChannel : uint8_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    TexCoord0 = 4,
    TexCoord1 = 5,
    TexCoord2 = 6,
    TexCoord3 = 7,
};

std::string ToString(VertexChannel value);

// Component formats of an explicit layout: 32-bit floats, or unsigned bytes read as 0..1.
enum class VertexComponentFormat : uint8_t
{
    Float32 = 0,
    UNorm8 = 1,
};

std::string ToString(VertexComponentFormat value);

// One attribute of an explicit vertex layout. Only stream 0 exists. The accepted shapes:
// position and normal Float32 x 3, tangent Float32 x 4, colour UNorm8 x 4, texture coordinates
// Float32 x 2, 3 or 4.
struct VertexAttributeLayout
{
    VertexChannel Attribute = VertexChannel::Position;
    VertexComponentFormat Format = VertexComponentFormat::Float32;
    int32_t Dimension = 3;
    int32_t Stream = 0;

    friend constexpr bool operator==(const VertexAttributeLayout&,
                                     const VertexAttributeLayout&) noexcept = default;
};

// One sub-mesh: a triangle list over IndexCount indices of the index buffer from IndexStart,
// each index offset by BaseVertex, touching the vertices FirstVertex .. FirstVertex +
// VertexCount - 1, inside Bounds.
struct SubMeshRange
{
    int32_t IndexStart = 0;
    int32_t IndexCount = 0;
    int32_t BaseVertex = 0;
    int32_t FirstVertex = 0;
    int32_t VertexCount = 0;
    Platform::Bounds Bounds;

    friend constexpr bool operator==(const SubMeshRange&, const SubMeshRange&) noexcept = default;
};

// A run of changed elements, From .. To - 1 (empty when To <= From); adding a run widens it to
// cover both, so a record stays two numbers however many writes it gathers.
struct ChangedRange
{
    int32_t From = 0;
    int32_t To = 0;

    constexpr bool Empty() const noexcept { return To <= From; }
    constexpr int32_t Count() const noexcept { return Empty() ? 0 : To - From; }
    constexpr void Add(int32_t from, int32_t to) noexcept
    {
        if (to <= from)
        {
            return;
        }
        if (Empty())
        {
            From = from;
            To = to;
            return;
        }
        From = from < From ? from : From;
        To = to > To ? to : To;
    }

    friend constexpr bool operator==(const ChangedRange&, const ChangedRange&) noexcept = default;
};

// What a mesh's drawable data changed since a drawing backend last took the record: per vertex
// channel (by VertexChannel) the vertices rewritten, and the indices rewritten (in the index
// buffer's order). Vertices added by a larger vertex count count as changed in every channel;
// bounds and sub-mesh ranges are read when drawing and are not recorded. Since is the mesh's
// Version() when the record was last taken: it describes the change from that version to the
// current one, so a backend whose copy is of another version uploads everything instead.
struct MeshChanges
{
    static constexpr int32_t ChannelCount = 8;

    std::array<ChangedRange, ChannelCount> Vertices{};
    ChangedRange Indices;
    uint64_t Since = 0;

    ChangedRange& Of(VertexChannel channel) noexcept { return Vertices[static_cast<std::size_t>(channel)]; }
    const ChangedRange& Of(VertexChannel channel) const noexcept
    {
        return Vertices[static_cast<std::size_t>(channel)];
    }
};

} // namespace Duskvane::Platform
