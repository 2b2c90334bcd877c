// Feeds arbitrary bytes to the binary mesh reader. Bad content must come back as the reader's
// invalid-data error naming the mesh, never as another exception or a crash; an accepted mesh
// must be exactly what its header promises: finite channels of the stated size, indices inside
// the vertices, and bounds that hold every position.

#include "Contracts/Errors.h"
#include "FuzzInvariant.h"
#include "Presentation/Pieces/PieceMeshLoader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Duskvane;
using Presentation::PieceMeshData;
using Presentation::PieceMeshLoader;
using Duskvane::Fuzz::Broken;

namespace
{

bool Finite(Platform::Vector3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static constexpr uint8_t none = 0;
    PieceMeshData mesh;
    try
    {
        mesh = PieceMeshLoader::Read(data != nullptr ? data : &none, size, "fuzz");
    }
    catch (const InvalidDataError& error)
    {
        if (std::string_view(error.what()).rfind("Piece mesh 'fuzz' ", 0) != 0)
        {
            Broken("a refusal that does not name the mesh");
        }
        return 0;
    }
    const std::size_t v = mesh.Positions.size();
    if (v == 0 || mesh.Normals.size() != v || mesh.Uvs.size() != v || mesh.Indices.empty() ||
        mesh.Indices.size() % 3 != 0)
    {
        Broken("channel sizes do not match the header");
    }
    if (size != 16 + 32 * v + 4 * mesh.Indices.size())
    {
        Broken("an accepted length that differs from what the counts need");
    }
    for (const int32_t index : mesh.Indices)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= v)
        {
            Broken("an index outside the vertices");
        }
    }
    const Platform::Vector3 min = mesh.Bounds.Min();
    const Platform::Vector3 max = mesh.Bounds.Max();
    for (std::size_t k = 0; k < v; ++k)
    {
        const Platform::Vector3 p = mesh.Positions[k];
        if (!Finite(p) || !Finite(mesh.Normals[k]) || !std::isfinite(mesh.Uvs[k].x) || !std::isfinite(mesh.Uvs[k].y))
        {
            Broken("a non-finite value was accepted");
        }
        // Centre and extents round to the precision of the largest coordinate of the box.
        auto outside = [](float value, float lo, float hi, float c, float e) {
            const float slack = 1e-6f * (std::fabs(c) + std::fabs(e)) + 1e-30f;
            return value < lo - slack || value > hi + slack;
        };
        const Platform::Vector3 c = mesh.Bounds.center;
        const Platform::Vector3 e = mesh.Bounds.extents;
        if (outside(p.x, min.x, max.x, c.x, e.x) || outside(p.y, min.y, max.y, c.y, e.y) ||
            outside(p.z, min.z, max.z, c.z, e.z))
        {
            Broken("a position outside the bounds");
        }
    }
    return 0;
}
