// Feeds arbitrary bytes to the table UI's strict mesh reader. It must never throw or crash, must
// answer every input with either a mesh and no error or an error and no mesh, and an accepted
// mesh must be exactly what its header promises: channels of the stated size within the caps,
// indices inside the vertices, finite values and unit normals.

#include "FuzzInvariant.h"
#include "UI/DvmsMesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using Duskvane::Fuzz::Broken;
using Duskvane::UI::DvmsMesh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::shared_ptr<const DvmsMesh> mesh;
    std::string error;
    const bool parsed = DvmsMesh::TryParse(data, size, mesh, error);
    if (!parsed)
    {
        if (mesh != nullptr || error.empty())
        {
            Broken("a refusal with a mesh or without a text");
        }
        return 0;
    }
    if (mesh == nullptr || !error.empty())
    {
        Broken("an acceptance without a mesh or with a text");
    }
    const std::size_t v = mesh->Positions.size();
    if (v == 0 || v > static_cast<std::size_t>(DvmsMesh::MaxVertices) || mesh->Normals.size() != v ||
        mesh->Uvs.size() != v || mesh->Indices.empty() ||
        mesh->Indices.size() > static_cast<std::size_t>(DvmsMesh::MaxIndices) || mesh->Indices.size() % 3 != 0)
    {
        Broken("channel sizes outside the caps or unlike each other");
    }
    if (size != 16 + 32 * v + 4 * mesh->Indices.size())
    {
        Broken("an accepted length that differs from what the counts need");
    }
    for (const int32_t index : mesh->Indices)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= v)
        {
            Broken("an index outside the vertices");
        }
    }
    for (std::size_t k = 0; k < v; ++k)
    {
        const auto p = mesh->Positions[k];
        const auto n = mesh->Normals[k];
        const auto uv = mesh->Uvs[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(n.x) ||
            !std::isfinite(n.y) || !std::isfinite(n.z) || !std::isfinite(uv.x) || !std::isfinite(uv.y))
        {
            Broken("a non-finite value was accepted");
        }
        const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        // The reader measures in single precision; a hair of slack for its rounding.
        if (std::fabs(length - 1.0) > 0.0100001)
        {
            Broken("a normal that is not unit length was accepted");
        }
        DvmsMesh::SurfaceOf(uv);
    }
    return 0;
}
