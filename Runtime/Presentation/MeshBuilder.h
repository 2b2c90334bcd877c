#pragma once
// Accumulates flat-shaded, vertex-coloured triangle meshes from solid primitives and turns
// them into one engine mesh. Every triangle has three vertices of its own (its own flat normal
// and colour), and each primitive says which way every triangle faces, so the builder orders
// the vertices itself: the front face is clockwise seen from outside, as the engine's
// left-handed frame wants. Degenerate triangles are dropped silently. Holds no engine object
// until ToMesh.

#include "Platform/Math/Color.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::Presentation
{

class MeshBuilder
{
public:
    using Vector3 = Platform::Vector3;
    using Quaternion = Platform::Quaternion;
    using Color32 = Platform::Color32;

    static constexpr int32_t InitialVertexCapacity = 1024;
    static constexpr int32_t InitialIndexCapacity = 2048;
    // Above this many vertices the mesh takes 32-bit indices.
    static constexpr int32_t Max16BitVertices = 65000;

    MeshBuilder();

    // --- State ---------------------------------------------------------------------------------
    int32_t VertexCount() const noexcept { return static_cast<int32_t>(_positions.size()); }
    int32_t TriangleCount() const noexcept { return static_cast<int32_t>(_indices.size() / 3); }
    std::span<const Vector3> Positions() const noexcept { return _positions; }
    std::span<const Vector3> Normals() const noexcept { return _normals; }
    std::span<const Color32> Colors() const noexcept { return _colors; }
    std::span<const int32_t> Indices() const noexcept { return _indices; }
    // Empties the lists (keeping their capacity) and resets the transform.
    void Clear() noexcept;

    // --- Transform (scale, then rotation, then translation) --------------------------------------
    void SetTransform(Vector3 position, Quaternion rotation, Vector3 scale) noexcept;
    void ResetTransform() noexcept;
    Vector3 P(Vector3 p) const noexcept;
    Vector3 D(Vector3 d) const noexcept;

    // --- Triangles and quads ---------------------------------------------------------------------
    // One triangle in final coordinates, turned to face `outward`.
    void EmitTriangle(Vector3 a, Vector3 b, Vector3 c, Color32 color, Vector3 outward);
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Color32 color, Vector3 outward);
    // (a, b, c) and (a, c, d): the corners in outline order.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color32 color, Vector3 outward);
    // A quad facing away from bodyCenter.
    void Face(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 bodyCenter, Color32 color);

    // --- Solids ----------------------------------------------------------------------------------
    // Bottom corners c0..c3 in ring order, top corners c4..c7 above them.
    void Hexahedron(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, Vector3 c4, Vector3 c5, Vector3 c6, Vector3 c7,
                    Color32 color);
    void Box(Vector3 min, Vector3 max, Color32 color);
    void TaperedBox(Vector3 bottomCenter, float bottomHalfX, float bottomHalfZ, float topHalfX, float topHalfZ,
                    float height, Color32 color);
    // Two unit vectors across an axis (unit or zero).
    static void Basis(Vector3 axis, Vector3& u, Vector3& w) noexcept;
    void Frustum(Vector3 baseCenter, Vector3 axis, float r0, float r1, float length, int32_t segments,
                 Color32 color, bool capBase, bool capTop);
    void Cylinder(Vector3 baseCenter, Vector3 axis, float radius, float length, int32_t segments, Color32 color,
                  bool caps);
    void Cone(Vector3 baseCenter, Vector3 axis, float radius, float length, int32_t segments, Color32 color,
              bool capBase);
    void Bipyramid(Vector3 center, Vector3 axis, float radius, float upLength, float downLength, int32_t segments,
                   Color32 color);
    // An open hemisphere above center (no base cap).
    void Dome(Vector3 center, float radius, int32_t bands, int32_t segments, Color32 color);
    void Disc(Vector3 center, Vector3 normal, float radius, int32_t segments, Color32 color);
    void Annulus(Vector3 center, Vector3 normal, float innerRadius, float outerRadius, int32_t segments,
                 Color32 color);
    void TriangleEmblem(Vector3 center, Vector3 normal, Vector3 forward, float size, Color32 color);
    // The player's triangle or the opponent's ring.
    void FactionEmblem(Vector3 center, Vector3 normal, Vector3 forward, float size, Color32 color, bool player);

    // --- Output ----------------------------------------------------------------------------------
    // A new mesh with the builder's content (32-bit indices above 65000 vertices), bounds
    // measured; the builder stays as it is.
    std::unique_ptr<Platform::Mesh> ToMesh(std::string name) const;

    // Normalised, or zero for a vector of length 1e-5 or less.
    static Vector3 Normalise(Vector3 v) noexcept;

private:
    // The point on a circle about center across (u, w) at step i of segments.
    static Vector3 Circle(Vector3 center, Vector3 u, Vector3 w, float radius, float angle) noexcept;

    std::vector<Vector3> _positions;
    std::vector<Vector3> _normals;
    std::vector<Color32> _colors;
    std::vector<int32_t> _indices;

    Vector3 _translation;
    Quaternion _rotation = Quaternion::Identity();
    Vector3 _scale = Vector3::One();
    bool _hasTransform = false;
};

} // namespace Duskvane::Presentation
