// The engine-free half of the UI mesh reader: the checks of the format in their order, the
// surface codes and the base stretch. Kept apart from the resource loading so that the fuzz
// target can build it alone.

#include "UI/DvmsMesh.h"

#include "Presentation/Pieces/PieceMeshLoader.h"
#include "UI/UiSurface.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Duskvane::UI
{

namespace
{

using Presentation::PieceMeshLoader;

// Ends a failed check in one statement. The output mesh is reset too, so a caller that reuses its
// pointer never holds the piece of an earlier parse next to a new error.
bool Refuse(std::string text, std::shared_ptr<const DvmsMesh>& mesh, std::string& error)
{
    mesh.reset();
    error = std::move(text);
    return false;
}

bool Finite(Platform::Vector3 v) noexcept
{
    return DvmsMesh::Finite(v.x) && DvmsMesh::Finite(v.y) && DvmsMesh::Finite(v.z);
}

// The checks run from cheap to costly: header, magic, version, counts, exact length, then the
// indices and last the vertex values. The first one that fails decides the error text. The arrays
// are filled in a local mesh, and the caller's pointer receives it only when all checks have
// passed. Allocation may throw; TryParse catches that.
bool Parse(const uint8_t* data, std::size_t length, std::shared_ptr<const DvmsMesh>& mesh, std::string& error)
{
    // This must come first: the magic and the three integers after it occupy bytes 0 to 15, which
    // are read without a further length check.
    if (data == nullptr || length < static_cast<std::size_t>(DvmsMesh::HeaderBytes))
    {
        return Refuse("too short for a header", mesh, error);
    }
    if (std::memcmp(data, "DVMS", 4) != 0)
    {
        return Refuse("bad magic", mesh, error);
    }
    const int32_t version = PieceMeshLoader::ReadInt(data, 4);
    if (version != DvmsMesh::Version)
    {
        return Refuse("unsupported version " + std::to_string(version), mesh, error);
    }
    const int32_t v = PieceMeshLoader::ReadInt(data, 8);
    const int32_t indexCount = PieceMeshLoader::ReadInt(data, 12);
    // The caps bound the allocations made below, and the remainder test keeps the index list to
    // whole triangles.
    if (v < 1 || v > DvmsMesh::MaxVertices || indexCount < 1 || indexCount > DvmsMesh::MaxIndices ||
        indexCount % 3 != 0)
    {
        return Refuse("bad counts " + std::to_string(v) + " / " + std::to_string(indexCount), mesh, error);
    }
    // The counts are capped, but the sum is still taken in 64 bits so no length can wrap into it.
    const int64_t expected = DvmsMesh::HeaderBytes + static_cast<int64_t>(DvmsMesh::BytesPerVertex) * v +
                             4 * static_cast<int64_t>(indexCount);
    // Equality refuses surplus bytes as well as missing ones, and it keeps the reads below inside
    // the data. Three vertices and three indices need 16 + 96 + 12 = 124 bytes.
    if (length != static_cast<uint64_t>(expected))
    {
        return Refuse("length " + std::to_string(length) + " != " + std::to_string(expected), mesh, error);
    }

    const auto vertices = static_cast<std::size_t>(v);
    const auto indices = static_cast<std::size_t>(indexCount);
    // The arrays lie one after another, not interleaved by vertex: 12 bytes per position, 12 per
    // normal and 8 per texture pair. With three vertices they start at 16, 52 and 88, and the
    // indices at 112.
    const std::size_t positionsAt = DvmsMesh::HeaderBytes;
    const std::size_t normalsAt = positionsAt + 12 * vertices;
    const std::size_t uvsAt = normalsAt + 12 * vertices;
    const std::size_t indicesAt = uvsAt + 8 * vertices;

    auto parsed = std::make_shared<DvmsMesh>();
    parsed->Positions.resize(vertices);
    parsed->Normals.resize(vertices);
    parsed->Uvs.resize(vertices);
    parsed->Indices.resize(indices);
    for (std::size_t k = 0; k < vertices; ++k)
    {
        const std::size_t p = positionsAt + 12 * k;
        const std::size_t n = normalsAt + 12 * k;
        const std::size_t t = uvsAt + 8 * k;
        parsed->Positions[k] = {PieceMeshLoader::ReadFloat(data, p), PieceMeshLoader::ReadFloat(data, p + 4),
                                PieceMeshLoader::ReadFloat(data, p + 8)};
        parsed->Normals[k] = {PieceMeshLoader::ReadFloat(data, n), PieceMeshLoader::ReadFloat(data, n + 4),
                              PieceMeshLoader::ReadFloat(data, n + 8)};
        parsed->Uvs[k] = {PieceMeshLoader::ReadFloat(data, t), PieceMeshLoader::ReadFloat(data, t + 4)};
    }
    for (std::size_t j = 0; j < indices; ++j)
    {
        const int32_t index = PieceMeshLoader::ReadInt(data, indicesAt + 4 * j);
        // Negative values are tested apart because the index is signed. As this loop runs before
        // the vertex checks, a piece with both kinds of fault is reported by its index.
        if (index < 0 || index >= v)
        {
            return Refuse("index " + std::to_string(index) + " out of range at " + std::to_string(j), mesh, error);
        }
        parsed->Indices[j] = index;
    }
    for (std::size_t k = 0; k < vertices; ++k)
    {
        const Platform::Vector3 normal = parsed->Normals[k];
        const Platform::Vector2 uv = parsed->Uvs[k];
        if (!Finite(parsed->Positions[k]) || !Finite(normal) || !DvmsMesh::Finite(uv.x) || !DvmsMesh::Finite(uv.y))
        {
            return Refuse("non-finite vertex " + std::to_string(k), mesh, error);
        }
        // Written as a negated comparison so that a NaN length would be refused as well. A length
        // of 1.005 passes; 0.985 is off by 0.015 and fails.
        if (!(std::fabs(normal.Length() - 1.0f) <= DvmsMesh::NormalTolerance))
        {
            return Refuse("non-unit normal at vertex " + std::to_string(k), mesh, error);
        }
    }
    mesh = std::move(parsed);
    error.clear();
    return true;
}

} // namespace

bool DvmsMesh::TryParse(const uint8_t* data, std::size_t length, std::shared_ptr<const DvmsMesh>& mesh,
                        std::string& error) noexcept
{
    // The function is noexcept, so an exception leaving it would end the program; a failed
    // allocation is turned into an ordinary refusal instead.
    try
    {
        return Parse(data, length, mesh, error);
    }
    catch (const std::bad_alloc&)
    {
        // Only a piece whose arrays cannot be held gets here; it is refused like any other.
        mesh.reset();
        error = "out of memory";
        return false;
    }
}

// An empty span needs no case of its own: its length of 0 ends in the refusal for a short header.
bool DvmsMesh::TryParse(std::span<const uint8_t> data, std::shared_ptr<const DvmsMesh>& mesh,
                        std::string& error) noexcept
{
    return TryParse(data.data(), data.size(), mesh, error);
}

// The thresholds lie halfway between the authored zone values 0, 1 and 2, so small deviations in u
// do not change the surface. Values of 3 and more also count as accent, and a NaN u fails both
// comparisons and reads as ceramic.
Platform::Color32 DvmsMesh::SurfaceOf(Platform::Vector2 uv) noexcept
{
    // UiSurface's byte clamps v to 0..1 (NaN reads as 0).
    if (uv.x > 1.5f)
    {
        return UiSurface::Accent(uv.y);
    }
    if (uv.x > 0.5f)
    {
        return UiSurface::Brass(uv.y);
    }
    return UiSurface::Ceramic(uv.y);
}

// Each height below bandTop is scaled by its distance from bandTop. With bandTop 0, authoredBottom
// -0.01 and neededBottom -0.03 the factor is 3, so -0.005 moves to -0.015. The change is made in
// place, so a second call with the same values stretches the result again.
void DvmsMesh::StretchBase(std::span<Platform::Vector3> positions, float bandTop, float authoredBottom,
                           float neededBottom) noexcept
{
    // The order test below would let a neededBottom of minus infinity through, so finiteness is
    // tested on its own.
    if (!Finite(bandTop) || !Finite(authoredBottom) || !Finite(neededBottom))
    {
        return;
    }
    // This order also makes the divisor, authored, negative and never zero, and the factor needed
    // / authored positive.
    if (!(neededBottom < authoredBottom && authoredBottom < bandTop))
    {
        return;
    }
    const float needed = neededBottom - bandTop;
    const float authored = authoredBottom - bandTop;
    for (Platform::Vector3& p : positions)
    {
        // A vertex exactly at bandTop would map to itself, so the moved and the unmoved parts meet
        // without a step.
        if (p.y < bandTop)
        {
            p.y = bandTop + (p.y - bandTop) * needed / authored;
        }
    }
}

bool DvmsMesh::Finite(float v) noexcept
{
    return PieceMeshLoader::Finite(v);
}

} // namespace Duskvane::UI
