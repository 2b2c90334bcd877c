#pragma once
// A reusable set of growing vertex and index lists into which the table UI generates its
// procedural geometry: cleared, filled by the shape functions and written into an engine mesh.
// Each view owns one and reuses it for every mesh it makes, so the lists keep their capacity and
// rebuilding a view's meshes does not grow memory.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::UI
{

class UiMeshBuilder
{
public:
    // The colour of a vertex added without one.
    static constexpr Platform::Color32 s_white{255, 255, 255, 255};
    // Up to this many vertices the mesh keeps 16-bit indices.
    static constexpr int32_t Max16BitVertices = 65000;

    UiMeshBuilder();

    // --- Lists (callers may read and adjust them between shape calls) ---------------------------
    std::vector<Platform::Vector3> Positions;
    std::vector<Platform::Vector3> Normals;
    // Texture channel 0.
    std::vector<Platform::Vector2> Uvs;
    // One per vertex; white unless given.
    std::vector<Platform::Color32> Colors;
    // The triangle list.
    std::vector<int32_t> Indices;
    // True once any vertex was added with a colour; only then are colours written to the mesh.
    bool HasColors = false;

    int32_t VertexCount() const noexcept { return static_cast<int32_t>(Positions.size()); }
    int32_t TriangleCount() const noexcept { return static_cast<int32_t>(Indices.size() / 3); }

    // --- Filling --------------------------------------------------------------------------------
    // Empties every list, keeping its capacity, and clears HasColors.
    void Clear() noexcept;
    // Appends a vertex and answers its index; without a colour it is white.
    int32_t Add(Platform::Vector3 position, Platform::Vector3 normal, Platform::Vector2 uv);
    int32_t Add(Platform::Vector3 position, Platform::Vector3 normal, Platform::Vector2 uv,
                Platform::Color32 color);
    // Appends the three indices in the given order.
    void Tri(int32_t a, int32_t b, int32_t c);
    // Appends the triangle so that it faces up (+y) under clockwise front faces, whichever way
    // round the caller gave it: (a, b, c) when the y component of (Pb - Pa) x (Pc - Pa) is zero
    // or positive (collinear points keep their order), else (a, c, b).
    void TriUp(int32_t a, int32_t b, int32_t c);

    // --- Output ---------------------------------------------------------------------------------
    // A new mesh with that object name, filled by WriteTo; the caller owns it.
    std::unique_ptr<Platform::Mesh> ToMesh(std::string name) const;
    // Replaces the mesh's content: 32-bit indices above Max16BitVertices vertices, else 16-bit;
    // positions, normals and texture channel 0; colours only when HasColors (a channel left from
    // an earlier coloured content is dropped); the triangles as sub-mesh 0, bounds measured.
    void WriteTo(Platform::Mesh& mesh) const;
};

} // namespace Duskvane::UI
