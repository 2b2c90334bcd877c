#pragma once
// The triangulation of one lattice window at one level of detail: an error-driven quadtree
// whose leaves are drawn as two triangles, or fanned about their centre when a neighbour put a
// vertex on their rim, so no T-junction occurs inside the window. Immutable once built.
//
// Triangles run clockwise seen from above with +x to the right and +z up the page.

#include "Presentation/Terrain/TerrainField.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class TerrainTilePlan
{
public:
    static constexpr double MaxErrorM = 0.05;

    // A lattice rectangle with inclusive corner indices.
    struct Leaf
    {
        int32_t X0 = 0, X1 = 0, Z0 = 0, Z1 = 0;
        bool HasCentre() const noexcept { return (X1 - X0) % 2 == 0 && (Z1 - Z0) % 2 == 0; }
        bool IsQuad() const noexcept { return X1 - X0 == 1 && Z1 - Z0 == 1; }
    };

    // A null field raises ArgumentNullError("f"); stride <= 0 ArgumentOutOfRangeError("stride");
    // a window outside the lattice or empty ArgumentError.
    static TerrainTilePlan Build(const TerrainField* f, int32_t i0, int32_t i1, int32_t j0, int32_t j1, int32_t stride,
                                 double maxErrorM);

    // first, first + stride, ... below last, then last.
    static std::vector<int32_t> Samples(int32_t first, int32_t last, int32_t stride);
    // Writes the plane through three lattice points' heights at every lattice point the triangle
    // covers, edges included, into outH[(j - oj) x w + (i - oi)].
    static void Raster(const TerrainField& f, int32_t i0, int32_t j0, int32_t i1, int32_t j1, int32_t i2, int32_t j2,
                       int32_t oi, int32_t oj, int32_t w, std::span<double> outH) noexcept;

    // The heights the plan draws at every point of its window (NaN where no triangle covers one).
    std::vector<double> Resample(const TerrainField& f) const;

    int32_t I0() const noexcept { return _i0; }
    int32_t I1() const noexcept { return _i1; }
    int32_t J0() const noexcept { return _j0; }
    int32_t J1() const noexcept { return _j1; }
    int32_t Stride() const noexcept { return _stride; }
    std::span<const int32_t> VertexI() const noexcept { return _vertexI; }
    std::span<const int32_t> VertexJ() const noexcept { return _vertexJ; }
    int32_t VertexCount() const noexcept { return static_cast<int32_t>(_vertexI.size()); }
    std::span<const int32_t> Triangles() const noexcept { return _triangles; }
    int32_t TriangleCount() const noexcept { return static_cast<int32_t>(_triangles.size() / 3); }
    std::span<const int32_t> SouthEdge() const noexcept { return _south; }
    std::span<const int32_t> EastEdge() const noexcept { return _east; }
    std::span<const int32_t> NorthEdge() const noexcept { return _north; }
    std::span<const int32_t> WestEdge() const noexcept { return _west; }
    int32_t Blocks() const noexcept { return _blocks; }
    int32_t Leaves() const noexcept { return _leaves; }
    int32_t FullResolutionLeaves() const noexcept { return _fullResolutionLeaves; }

private:
    class Planner;
    TerrainTilePlan() = default;

    int32_t _i0 = 0, _i1 = 0, _j0 = 0, _j1 = 0, _stride = 1;
    std::vector<int32_t> _vertexI, _vertexJ, _triangles;
    std::vector<int32_t> _south, _east, _north, _west;
    int32_t _blocks = 0, _leaves = 0, _fullResolutionLeaves = 0;
};

} // namespace Duskvane::Presentation
