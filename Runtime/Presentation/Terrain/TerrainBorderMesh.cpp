/*
 * Collects vertices and triangles in growing private lists and hands them over as exactly sized
 * public arrays. Add comes first, because triangles, attributes and normals refer to the indices
 * it returns. ComputeNormals needs the triangles in place, and Freeze comes last, publishing X, Z
 * and Triangles and trimming the per-vertex arrays.
 */
#include "TerrainBorderMesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Duskvane::Presentation
{

TerrainBorderMesh::TerrainBorderMesh()
{
    _x.reserve(256);
    _y.reserve(256);
    _z.reserve(256);
    _tris.reserve(768);
}

double TerrainBorderMesh::PositionX(int32_t v) const noexcept
{
    assert(v >= 0 && v < VertexCount());
    return _x[static_cast<size_t>(v)];
}

double TerrainBorderMesh::PositionZ(int32_t v) const noexcept
{
    assert(v >= 0 && v < VertexCount());
    return _z[static_cast<size_t>(v)];
}

int32_t TerrainBorderMesh::Add(double x, double y, double z)
{
    _x.push_back(x);
    _y.push_back(y);
    _z.push_back(z);
    // Must run before the write to Y below, which needs room for the new index.
    Grow();
    const int32_t index = VertexCount() - 1;
    Y[static_cast<size_t>(index)] = y;
    return index;
}

// Orients each triangle so that its normal points up, whatever order the caller gives. Corners
// (0,0), (0,1), (1,0) in (x, z) give s = 1 and keep their order; swapping the last two gives -1
// and they are swapped back. Triangles with no area seen from above, including vertical ones, are
// dropped.
void TerrainBorderMesh::Tri(int32_t a, int32_t b, int32_t c)
{
    assert(a >= 0 && a < VertexCount() && b >= 0 && b < VertexCount() && c >= 0 && c < VertexCount());
    const auto at = [](const std::vector<double>& v, int32_t i) { return v[static_cast<size_t>(i)]; };
    const double s = (at(_z, b) - at(_z, a)) * (at(_x, c) - at(_x, a)) - (at(_x, b) - at(_x, a)) * (at(_z, c) - at(_z, a));
    if (s == 0.0 || std::isnan(s))
        return;
    _tris.push_back(a);
    _tris.push_back(s > 0.0 ? b : c);
    _tris.push_back(s > 0.0 ? c : b);
}

void TerrainBorderMesh::SetAttributes(int32_t v, const LinearRgb& colour, float u0, float u1, float u2, float u3,
                                      float d0, float d1, float d2, float d3) noexcept
{
    assert(v >= 0 && v < VertexCount());
    const auto i = static_cast<size_t>(v);
    Colour[i] = colour;
    // Each vertex owns four consecutive floats, so vertex 3 starts at 12.
    Uv0[4 * i] = u0;
    Uv0[4 * i + 1] = u1;
    Uv0[4 * i + 2] = u2;
    Uv0[4 * i + 3] = u3;
    Uv1[4 * i] = d0;
    Uv1[4 * i + 1] = d1;
    Uv1[4 * i + 2] = d2;
    Uv1[4 * i + 3] = d3;
}

void TerrainBorderMesh::Accumulate(std::vector<double>& acc, size_t o, double nx, double ny, double nz) noexcept
{
    acc[o] += nx;
    acc[o + 1] += ny;
    acc[o + 2] += nz;
}

// Recomputes normals from firstVertex to the end. Triangles touching an earlier vertex are
// skipped, so separately added parts do not smooth into each other.
void TerrainBorderMesh::ComputeNormals(int32_t firstVertex)
{
    firstVertex = std::max(firstVertex, 0);
    const int32_t count = VertexCount() - firstVertex;
    if (count <= 0)
        return;
    std::vector<double> acc(static_cast<size_t>(count) * 3, 0.0);
    for (size_t t = 0; t + 2 < _tris.size(); t += 3)
    {
        const int32_t a = _tris[t], b = _tris[t + 1], c = _tris[t + 2];
        if (a < firstVertex || b < firstVertex || c < firstVertex)
            continue;
        const auto ia = static_cast<size_t>(a), ib = static_cast<size_t>(b), ic = static_cast<size_t>(c);
        const double ux = _x[ib] - _x[ia], uy = _y[ib] - _y[ia], uz = _z[ib] - _z[ia];
        const double vx = _x[ic] - _x[ia], vy = _y[ic] - _y[ia], vz = _z[ic] - _z[ia];
        // Left unnormalised: the length is twice the triangle's area, so larger triangles weigh
        // more in the shared normal.
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        for (int32_t v : {a, b, c})
            Accumulate(acc, static_cast<size_t>(v - firstVertex) * 3, nx, ny, nz);
    }
    for (int32_t k = 0; k < count; ++k)
    {
        const auto o = static_cast<size_t>(k) * 3;
        const double len = std::sqrt(acc[o] * acc[o] + acc[o + 1] * acc[o + 1] + acc[o + 2] * acc[o + 2]);
        const auto v = static_cast<size_t>(firstVertex + k);
        // A vertex without usable triangles would divide by zero, so it gets a straight upward
        // normal.
        if (len > 1e-12)
        {
            Nx[v] = static_cast<float>(acc[o] / len);
            Ny[v] = static_cast<float>(acc[o + 1] / len);
            Nz[v] = static_cast<float>(acc[o + 2] / len);
        }
        else
        {
            Nx[v] = 0.0f;
            Ny[v] = 1.0f;
            Nz[v] = 0.0f;
        }
    }
}

void TerrainBorderMesh::Grow()
{
    const size_t n = _x.size();
    if (Y.size() >= n)
        return;
    // Doubling keeps repeated adds cheap: the first vertex makes room for 64, the 65th for 128.
    const size_t capacity = std::max<size_t>(64, 2 * Y.size());
    Y = Resize(Y, capacity);
    Nx = Resize(Nx, capacity);
    Ny = Resize(Ny, capacity);
    Nz = Resize(Nz, capacity);
    Colour = Resize(Colour, capacity);
    Uv0 = Resize(Uv0, 4 * capacity);
    Uv1 = Resize(Uv1, 4 * capacity);
}

void TerrainBorderMesh::Freeze()
{
    const size_t n = _x.size();
    X = _x;
    Z = _z;
    // Cuts off the spare capacity left by Grow, so that every per-vertex array matches X in
    // length.
    Y = Resize(Y, n);
    Nx = Resize(Nx, n);
    Ny = Resize(Ny, n);
    Nz = Resize(Nz, n);
    Colour = Resize(Colour, n);
    Uv0 = Resize(Uv0, 4 * n);
    Uv1 = Resize(Uv1, 4 * n);
    Triangles = _tris;
}

} // namespace Duskvane::Presentation
