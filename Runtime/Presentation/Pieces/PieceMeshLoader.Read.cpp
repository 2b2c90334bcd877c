// The engine-free half of the mesh reader: every check of the format, in order. Kept apart
// from the engine mesh so that the fuzz target can build it alone.

#include "Presentation/Pieces/PieceMeshLoader.h"

#include "Contracts/Errors.h"

#include <bit>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

constexpr uint8_t Magic[4] = {'D', 'V', 'M', 'S'};

// Being noreturn, it lets the checks in Read stand as plain guards: control cannot run past a
// failed one, so they need no return of their own.
[[noreturn]] void Refuse(std::string_view name, const std::string& what)
{
    throw PieceMeshLoader::Bad(name, what);
}

// Builds the word from single bytes, so neither the alignment of o nor the machine's byte order
// matters: bytes 10 00 00 00 (hex) give 16. Nothing is checked here; the caller must make sure
// that o + 3 lies inside the data.
uint32_t ReadBits(const uint8_t* d, std::size_t o) noexcept
{
    return static_cast<uint32_t>(d[o]) | (static_cast<uint32_t>(d[o + 1]) << 8) |
           (static_cast<uint32_t>(d[o + 2]) << 16) | (static_cast<uint32_t>(d[o + 3]) << 24);
}

} // namespace

int32_t PieceMeshLoader::ReadInt(const uint8_t* d, std::size_t o) noexcept
{
    return static_cast<int32_t>(ReadBits(d, o));
}

float PieceMeshLoader::ReadFloat(const uint8_t* d, std::size_t o) noexcept
{
    // The bits are reinterpreted, not converted: 0x3F800000 becomes 1.0.
    return std::bit_cast<float>(ReadBits(d, o));
}

bool PieceMeshLoader::Finite(float f) noexcept
{
    // Testing the bits keeps its meaning even under compiler options that assume there are no
    // NaNs. For 1.0 the masked bits are 0x3F800000, which passes; for infinity they are
    // 0x7F800000, which does not.
    return (std::bit_cast<uint32_t>(f) & 0x7F800000u) != 0x7F800000u;
}

InvalidDataError PieceMeshLoader::Bad(std::string_view name, std::string_view what)
{
    std::string message = "Piece mesh '";
    message += name;
    message += "' ";
    message += what;
    message += ".";
    return InvalidDataError(message);
}

PieceMeshData PieceMeshLoader::Read(std::span<const uint8_t> data, std::string_view name)
{
    // A span is never the absent array: an empty one is content of 0 bytes.
    static constexpr uint8_t none = 0;
    // With length 0 the other overload stops at its header check, so an empty span gives
    // InvalidDataError, not ArgumentNullError, and the byte is not read.
    return Read(data.data() != nullptr ? data.data() : &none, data.size(), name);
}

PieceMeshData PieceMeshLoader::Read(const uint8_t* data, std::size_t length, std::string_view name)
{
    if (data == nullptr)
    {
        throw ArgumentNullError("data");
    }
    // Has to come first, because the magic, the version and the counts below are read from bytes 0
    // to 15.
    if (length < static_cast<std::size_t>(HeaderBytes))
    {
        Refuse(name, "is " + std::to_string(length) + " bytes, shorter than its header");
    }
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (data[i] != Magic[i])
        {
            Refuse(name, "has no DVMS magic");
        }
    }
    const int32_t version = ReadInt(data, 4);
    if (version != Version)
    {
        Refuse(name, "is version " + std::to_string(version) + ", expected " + std::to_string(Version));
    }
    // The counts are read as signed, so one with its top bit set turns negative and is refused
    // below; the later casts to size_t rely on that.
    const int32_t v = ReadInt(data, 8);
    const int32_t indexCount = ReadInt(data, 12);
    if (v <= 0 || indexCount <= 0 || indexCount % 3 != 0)
    {
        Refuse(name, "has " + std::to_string(v) + " vertices and " + std::to_string(indexCount) + " indices");
    }
    // In 64 bits, so that large counts cannot wrap into a plausible length.
    const int64_t needed = HeaderBytes + static_cast<int64_t>(VertexBytes) * v + 4 * static_cast<int64_t>(indexCount);
    // The first test keeps the cast from turning a huge length negative. The match is exact, so
    // trailing bytes are refused too: 3 vertices and 3 indices need 16 + 96 + 12 = 124 bytes. It
    // must precede the resizes and the loops, which rely on the counts being backed by real data.
    if (length > static_cast<std::size_t>(std::numeric_limits<int64_t>::max()) ||
        static_cast<int64_t>(length) != needed)
    {
        Refuse(name, "is " + std::to_string(length) + " bytes, its counts need " + std::to_string(needed));
    }

    const auto vertices = static_cast<std::size_t>(v);
    const auto indices = static_cast<std::size_t>(indexCount);
    PieceMeshData mesh;
    mesh.Positions.resize(vertices);
    mesh.Normals.resize(vertices);
    mesh.Uvs.resize(vertices);
    mesh.Indices.resize(indices);

    // For 3 vertices and 3 indices the blocks start at 16, 52, 88 and 112 and end at 124.
    const std::size_t positionsAt = HeaderBytes;
    const std::size_t normalsAt = positionsAt + 12 * vertices;
    const std::size_t uvsAt = normalsAt + 12 * vertices;
    const std::size_t indicesAt = uvsAt + 8 * vertices;

    constexpr float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out so that the first position sets both corners; at least one vertex
    // is certain here, so no infinity remains.
    Platform::Vector3 min{inf, inf, inf};
    Platform::Vector3 max{-inf, -inf, -inf};
    for (std::size_t k = 0; k < vertices; ++k)
    {
        const std::size_t o = positionsAt + 12 * k;
        const Platform::Vector3 p{ReadFloat(data, o), ReadFloat(data, o + 4), ReadFloat(data, o + 8)};
        if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z))
        {
            Refuse(name, "has a non-finite position at vertex " + std::to_string(k));
        }
        mesh.Positions[k] = p;
        min = Platform::Vector3::Min(min, p);
        max = Platform::Vector3::Max(max, p);
    }
    for (std::size_t k = 0; k < vertices; ++k)
    {
        const std::size_t o = normalsAt + 12 * k;
        const Platform::Vector3 n{ReadFloat(data, o), ReadFloat(data, o + 4), ReadFloat(data, o + 8)};
        if (!Finite(n.x) || !Finite(n.y) || !Finite(n.z))
        {
            Refuse(name, "has a non-finite normal at vertex " + std::to_string(k));
        }
        mesh.Normals[k] = n;
    }
    for (std::size_t k = 0; k < vertices; ++k)
    {
        const std::size_t o = uvsAt + 8 * k;
        const Platform::Vector2 uv{ReadFloat(data, o), ReadFloat(data, o + 4)};
        if (!Finite(uv.x) || !Finite(uv.y))
        {
            Refuse(name, "has a non-finite uv at vertex " + std::to_string(k));
        }
        mesh.Uvs[k] = uv;
    }
    for (std::size_t j = 0; j < indices; ++j)
    {
        const uint32_t value = ReadBits(data, indicesAt + 4 * j);
        // The unsigned comparison also catches negative indices: -1 reads as 0xFFFFFFFF. The
        // message casts it back to show -1.
        if (value >= static_cast<uint32_t>(v))
        {
            Refuse(name, "has index " + std::to_string(static_cast<int32_t>(value)) + " at " + std::to_string(j) +
                          ", outside 0.." + std::to_string(v - 1));
        }
        mesh.Indices[j] = static_cast<int32_t>(value);
    }
    // Halved before adding so that coordinates near the float range cannot overflow the box.
    mesh.Bounds.center = min * 0.5f + max * 0.5f;
    // Extents are half sizes: corners at -1 and 3 give centre 1 and extent 2.
    mesh.Bounds.extents = max * 0.5f - min * 0.5f;
    return mesh;
}

} // namespace Duskvane::Presentation
