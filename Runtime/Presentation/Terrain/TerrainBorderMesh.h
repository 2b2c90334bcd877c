#pragma once
// A growable double-precision triangle mesh of the border scenery with a linear colour, two
// four-float attribute channels and computed normals per vertex, frozen into plain arrays before
// it becomes an engine mesh. Every stored triangle runs clockwise seen from above.

#include "Presentation/Terrain/LinearRgb.h"

#include <cstdint>
#include <vector>

namespace Duskvane::Presentation
{

class TerrainBorderMesh
{
public:
    TerrainBorderMesh();

    int32_t VertexCount() const noexcept { return static_cast<int32_t>(_x.size()); }
    int32_t TriangleCount() const noexcept { return static_cast<int32_t>(_tris.size() / 3); }
    // Vertex indices below are checked in debug builds only.
    double PositionX(int32_t v) const noexcept;
    double PositionZ(int32_t v) const noexcept;

    int32_t Add(double x, double y, double z);
    // Appends the triangle turned to face up, or nothing when it has no area seen from above.
    void Tri(int32_t a, int32_t b, int32_t c);
    void SetAttributes(int32_t v, const LinearRgb& colour, float u0, float u1, float u2, float u3, float d0, float d1,
                       float d2, float d3) noexcept;
    // Area-weighted normals of the vertices from firstVertex on, from the triangles wholly among them.
    void ComputeNormals(int32_t firstVertex);
    static void Accumulate(std::vector<double>& acc, size_t o, double nx, double ny, double nz) noexcept;
    void Grow();
    template <typename T>
    static std::vector<T> Resize(const std::vector<T>& a, size_t n)
    {
        std::vector<T> out(n, T{});
        std::copy(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), n)), out.begin());
        return out;
    }
    // Ends building: every array gets exactly one entry (four for the channels) per vertex.
    void Freeze();

    std::vector<double> X, Y, Z;
    std::vector<float> Nx, Ny, Nz;
    std::vector<LinearRgb> Colour;
    std::vector<float> Uv0, Uv1;
    std::vector<int32_t> Triangles;

private:
    std::vector<double> _x, _y, _z;
    std::vector<int32_t> _tris;
};

} // namespace Duskvane::Presentation
