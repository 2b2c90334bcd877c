#pragma once
// The checked content of one mesh in the program's binary mesh format: planar positions,
// normals and the per-vertex pair, the triangle-list indices and the box of the positions.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Duskvane::Presentation
{

struct PieceMeshData
{
    std::vector<Platform::Vector3> Positions;
    std::vector<Platform::Vector3> Normals;
    std::vector<Platform::Vector2> Uvs;
    std::vector<int32_t> Indices; // every one below the vertex count
    Platform::Bounds Bounds;      // of all positions, used or not
};

} // namespace Duskvane::Presentation
