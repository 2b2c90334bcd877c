/*
 * Turns one lattice window into a triangle mesh that stays within a height tolerance of the field.
 * Build checks its arguments, then runs a Planner: the constructor lays out a grid of blocks,
 * Refine splits them until the error test passes, and Emit numbers the vertices and writes
 * triangles and edge runs. Refine and Emit share the corner marks and the polygon buffer, so the
 * marks must describe the current leaves before either reads a rim. Raster serves both the error
 * test during planning and Resample afterwards, so both measure the same surface.
 */
#include "TerrainTilePlan.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

// The working state of one plan build; one scratch height array and one polygon buffer serve
// every fit test.
class TerrainTilePlan::Planner
{
public:
    // Keeps a reference to the field, which must outlive the planner; the finished plan holds
    // indices only and needs no field to stay alive.
    Planner(const TerrainField& f, int32_t i0, int32_t i1, int32_t j0, int32_t j1, int32_t stride)
        : _f(f), _i0(i0), _i1(i1), _j0(j0), _j1(j1), _stride(stride), _w(i1 - i0 + 1), _d(j1 - j0 + 1)
    {
        const size_t points = static_cast<size_t>(_w) * static_cast<size_t>(_d);
        _marks.assign(points, 0);
        _scratch.assign(points, 0.0);
        // A leaf is at most stride steps on a side, so its rim has at most 4 x stride points of
        // two ints each. Stride 4 gives 16 points and 32 ints, in a buffer of 40.
        _polygon.resize(static_cast<size_t>(8) * static_cast<size_t>(stride) + 8);
        // The last block of a row or column may be shorter: 0 to 10 at stride 4 samples 0, 4, 8,
        // 10, so the blocks are 4, 4 and 2 steps wide.
        const std::vector<int32_t> xs = Samples(i0, i1, stride);
        const std::vector<int32_t> zs = Samples(j0, j1, stride);
        for (size_t b = 0; b + 1 < zs.size(); ++b)
            for (size_t a = 0; a + 1 < xs.size(); ++a)
                _leaves.push_back({xs[a], xs[a + 1], zs[b], zs[b + 1]});
        _blocks = static_cast<int32_t>(_leaves.size());
    }

    // Repeats whole passes because a split can put a new corner on the rim of a neighbour that was
    // already accepted. A flat 4 x 4 leaf beside one split in four gains a fifth rim point, so the
    // next pass tests it again as a fan of five triangles. It ends because a split makes strictly
    // smaller leaves and a one-step quad is never split.
    void Refine(double maxError)
    {
        bool changed = true;
        while (changed)
        {
            changed = false;
            // Marks are taken once per pass, so all leaves of a pass are judged against the same
            // set of corners, whatever order they come in.
            MarkCorners();
            _next.clear();
            for (const Leaf& leaf : _leaves)
            {
                if (leaf.IsQuad() || Fits(leaf, maxError))
                {
                    _next.push_back(leaf);
                    continue;
                }
                Split(leaf);
                changed = true;
            }
            // Split appends while the loop walks _leaves, hence the second list; swapping keeps
            // the capacity of both.
            _leaves.swap(_next);
        }
        MarkCorners();
    }

    TerrainTilePlan Emit()
    {
        TerrainTilePlan plan;
        plan._i0 = _i0;
        plan._i1 = _i1;
        plan._j0 = _j0;
        plan._j1 = _j1;
        plan._stride = _stride;
        plan._blocks = _blocks;

        // Fan centres need vertex numbers but are not leaf corners, so they are marked in a copy
        // and _marks keeps corners only.
        std::vector<uint8_t> vertexMarks = _marks;
        for (const Leaf& leaf : _leaves)
            if (Boundary(leaf) != 4)
                vertexMarks[Local((leaf.X0 + leaf.X1) / 2, (leaf.Z0 + leaf.Z1) / 2)] = 1;
        // Vertices are numbered row by row, x fastest; a point that carries no vertex keeps -1.
        std::vector<int32_t> number(vertexMarks.size(), -1);
        for (int32_t j = _j0; j <= _j1; ++j)
            for (int32_t i = _i0; i <= _i1; ++i)
                if (vertexMarks[Local(i, j)] != 0)
                {
                    number[Local(i, j)] = static_cast<int32_t>(plan._vertexI.size());
                    plan._vertexI.push_back(i);
                    plan._vertexJ.push_back(j);
                }

        // Splitting leaves the list in pass order. Leaves do not overlap, so no two share a lower
        // corner and the sort gives one definite order.
        std::sort(_leaves.begin(), _leaves.end(),
                  [](const Leaf& a, const Leaf& b) { return a.Z0 != b.Z0 ? a.Z0 < b.Z0 : a.X0 < b.X0; });
        for (const Leaf& leaf : _leaves)
        {
            // Each Boundary call overwrites the polygon buffer, so it has to be walked again for
            // this leaf before Triangle reads it.
            const int32_t n = Boundary(leaf);
            const int32_t count = n == 4 ? 2 : n;
            for (int32_t t = 0; t < count; ++t)
            {
                int32_t tri[6];
                Triangle(leaf, n, t, tri);
                for (int k = 0; k < 3; ++k)
                    plan._triangles.push_back(number[Local(tri[2 * k], tri[2 * k + 1])]);
            }
            if (leaf.IsQuad())
                ++plan._fullResolutionLeaves;
        }
        plan._leaves = static_cast<int32_t>(_leaves.size());

        // The runs go round the window anticlockwise, each starting at the corner where the
        // previous one ended, so a window corner appears in two runs.
        const auto take = [&](int32_t i, int32_t j, std::vector<int32_t>& run) {
            if (_marks[Local(i, j)] != 0)
                run.push_back(number[Local(i, j)]);
        };
        for (int32_t i = _i0; i <= _i1; ++i)
            take(i, _j0, plan._south);
        for (int32_t j = _j0; j <= _j1; ++j)
            take(_i1, j, plan._east);
        for (int32_t i = _i1; i >= _i0; --i)
            take(i, _j1, plan._north);
        for (int32_t j = _j1; j >= _j0; --j)
            take(_i0, j, plan._west);
        return plan;
    }

private:
    // Row-major index relative to the window's lower corner; i and j must lie inside the window,
    // as nothing is checked here.
    size_t Local(int32_t i, int32_t j) const noexcept
    {
        return static_cast<size_t>(i - _i0) + static_cast<size_t>(_w) * static_cast<size_t>(j - _j0);
    }

    // Rebuilds the marks from nothing, since a plain loop over the present leaves is all that
    // defines them.
    void MarkCorners() noexcept
    {
        std::fill(_marks.begin(), _marks.end(), uint8_t{0});
        for (const Leaf& leaf : _leaves)
        {
            _marks[Local(leaf.X0, leaf.Z0)] = 1;
            _marks[Local(leaf.X1, leaf.Z0)] = 1;
            _marks[Local(leaf.X0, leaf.Z1)] = 1;
            _marks[Local(leaf.X1, leaf.Z1)] = 1;
        }
    }

    // The marked points on the leaf's rim, anticlockwise from above starting at (X0, Z0), into
    // the polygon buffer as (i, j) pairs; answers their number.
    int32_t Boundary(const Leaf& leaf) noexcept
    {
        int32_t n = 0;
        const auto visit = [&](int32_t i, int32_t j) {
            if (_marks[Local(i, j)] == 0)
                return;
            _polygon[static_cast<size_t>(2 * n)] = i;
            _polygon[static_cast<size_t>(2 * n + 1)] = j;
            ++n;
        };
        // Each side stops short of its far corner, which the next side then starts with, so no
        // corner is stored twice. A leaf's own corners are marked, so the result is at least 4,
        // and exactly 4 means no neighbour touches the rim in between.
        for (int32_t i = leaf.X0; i < leaf.X1; ++i)
            visit(i, leaf.Z0);
        for (int32_t j = leaf.Z0; j < leaf.Z1; ++j)
            visit(leaf.X1, j);
        for (int32_t i = leaf.X1; i > leaf.X0; --i)
            visit(i, leaf.Z1);
        for (int32_t j = leaf.Z1; j > leaf.Z0; --j)
            visit(leaf.X0, j);
        return n;
    }

    // Triangle t of a leaf whose boundary (n points) is in the polygon buffer, as three (i, j).
    void Triangle(const Leaf& leaf, int32_t n, int32_t t, int32_t out[6]) const noexcept
    {
        if (n == 4)
        {
            // Both halves share the diagonal from (X0, Z0) to (X1, Z1).
            const int32_t quad[2][6] = {{leaf.X0, leaf.Z0, leaf.X0, leaf.Z1, leaf.X1, leaf.Z1},
                                        {leaf.X0, leaf.Z0, leaf.X1, leaf.Z1, leaf.X1, leaf.Z0}};
            std::copy(quad[t], quad[t] + 6, out);
            return;
        }
        // The rim is stored anticlockwise, so taking the next point before the current one makes
        // the fan triangle clockwise. The modulo joins the last rim point to the first.
        const auto next = static_cast<size_t>((t + 1) % n);
        const auto cur = static_cast<size_t>(t);
        out[0] = (leaf.X0 + leaf.X1) / 2;
        out[1] = (leaf.Z0 + leaf.Z1) / 2;
        out[2] = _polygon[2 * next];
        out[3] = _polygon[2 * next + 1];
        out[4] = _polygon[2 * cur];
        out[5] = _polygon[2 * cur + 1];
    }

    // Draws the leaf as Emit would and compares it with the field at each lattice point it covers.
    bool Fits(const Leaf& leaf, double maxError) noexcept
    {
        const int32_t n = Boundary(leaf);
        // An odd side has no lattice point at its middle to fan about, so the leaf must be split
        // further.
        if (n != 4 && !leaf.HasCentre())
            return false;
        const int32_t count = n == 4 ? 2 : n;
        for (int32_t t = 0; t < count; ++t)
        {
            int32_t tri[6];
            Triangle(leaf, n, t, tri);
            Raster(_f, tri[0], tri[1], tri[2], tri[3], tri[4], tri[5], _i0, _j0, _w, _scratch);
        }
        // The triangles cover the whole leaf, so values left in the scratch array by other leaves
        // are never read. The negated comparison makes a NaN difference count as a misfit.
        for (int32_t j = leaf.Z0; j <= leaf.Z1; ++j)
            for (int32_t i = leaf.X0; i <= leaf.X1; ++i)
                if (!(std::fabs(_scratch[Local(i, j)] - _f.LatticeHeight(i, j)) <= maxError))
                    return false;
        return true;
    }

    // Halves each side longer than one step, giving four children or two; an odd side splits
    // unevenly, 0 to 3 into 0 to 1 and 1 to 3. Must not be given a one-step quad, which would
    // yield an empty child.
    void Split(const Leaf& leaf)
    {
        const int32_t mx = (leaf.X0 + leaf.X1) / 2;
        const int32_t mz = (leaf.Z0 + leaf.Z1) / 2;
        if (leaf.X1 - leaf.X0 > 1 && leaf.Z1 - leaf.Z0 >= 2)
        {
            _next.push_back({leaf.X0, mx, leaf.Z0, mz});
            _next.push_back({mx, leaf.X1, leaf.Z0, mz});
            _next.push_back({leaf.X0, mx, mz, leaf.Z1});
            _next.push_back({mx, leaf.X1, mz, leaf.Z1});
        }
        else if (leaf.X1 - leaf.X0 > 1)
        {
            _next.push_back({leaf.X0, mx, leaf.Z0, leaf.Z1});
            _next.push_back({mx, leaf.X1, leaf.Z0, leaf.Z1});
        }
        else
        {
            _next.push_back({leaf.X0, leaf.X1, leaf.Z0, mz});
            _next.push_back({leaf.X0, leaf.X1, mz, leaf.Z1});
        }
    }

    const TerrainField& _f;
    int32_t _i0, _i1, _j0, _j1, _stride, _w, _d;
    std::vector<Leaf> _leaves;
    // Collects the leaves of the pass in progress.
    std::vector<Leaf> _next;
    std::vector<uint8_t> _marks;
    std::vector<double> _scratch;
    std::vector<int32_t> _polygon;
    int32_t _blocks = 0;
};

TerrainTilePlan TerrainTilePlan::Build(const TerrainField* f, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                                       int32_t stride, double maxErrorM)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    if (stride <= 0)
        throw ArgumentOutOfRangeError("stride");
    // The planner indexes its arrays unchecked and relies on this; at least one step each way also
    // keeps the first leaves from being empty.
    if (i0 < 0 || j0 < 0 || i1 >= f->LatticeX() || j1 >= f->LatticeZ() || i0 >= i1 || j0 >= j1)
        throw ArgumentError("the range must be a non-empty part of the lattice");
    Planner planner(*f, i0, i1, j0, j1, stride);
    planner.Refine(maxErrorM);
    return planner.Emit();
}

std::vector<int32_t> TerrainTilePlan::Samples(int32_t first, int32_t last, int32_t stride)
{
    std::vector<int32_t> out;
    // Stepping in 64 bits keeps a stride near the int32 limit from wrapping.
    for (int64_t v = first; v < last; v += std::max(stride, 1))
        out.push_back(static_cast<int32_t>(v));
    out.push_back(last);
    return out;
}

void TerrainTilePlan::Raster(const TerrainField& f, int32_t i0, int32_t j0, int32_t i1, int32_t j1, int32_t i2,
                             int32_t j2, int32_t oi, int32_t oj, int32_t w, std::span<double> outH) noexcept
{
    // Twice the signed area, negative for the clockwise triangles the planner makes; either
    // winding is accepted.
    const int64_t area = static_cast<int64_t>(i1 - i0) * (j2 - j0) - static_cast<int64_t>(i2 - i0) * (j1 - j0);
    if (area == 0)
        return;
    const double h0 = f.LatticeHeight(i0, j0), h1 = f.LatticeHeight(i1, j1), h2 = f.LatticeHeight(i2, j2);
    const auto twice = [](int64_t pi, int64_t pj, int64_t ai, int64_t aj, int64_t bi, int64_t bj) {
        return (ai - pi) * (bj - pj) - (bi - pi) * (aj - pj);
    };
    const int32_t lo = std::min({i0, i1, i2}), hi = std::max({i0, i1, i2});
    const int32_t loJ = std::min({j0, j1, j2}), hiJ = std::max({j0, j1, j2});
    for (int32_t j = loJ; j <= hiJ; ++j)
        for (int32_t i = lo; i <= hi; ++i)
        {
            // The weights are twice the areas facing each corner and add up to area. For (0,0),
            // (0,4), (4,4) the area is -16, and point (1,2) gets -8, -4, -4, so its height is h0/2
            // + h1/4 + h2/4.
            const int64_t w0 = twice(i, j, i1, j1, i2, j2);
            const int64_t w1 = twice(i, j, i2, j2, i0, j0);
            const int64_t w2 = twice(i, j, i0, j0, i1, j1);
            const bool inside = area > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0) : (w0 <= 0 && w1 <= 0 && w2 <= 0);
            if (!inside)
                continue;
            const size_t index = static_cast<size_t>(j - oj) * static_cast<size_t>(w) + static_cast<size_t>(i - oi);
            // Only the flat index is tested, so a triangle has to stay within the window's
            // columns, as those from Fits and Resample do.
            if (index >= outH.size())
                continue;
            outH[index] = (static_cast<double>(w0) * h0 + static_cast<double>(w1) * h1 + static_cast<double>(w2) * h2) /
                          static_cast<double>(area);
        }
}

// Heights come from f at call time, since the plan stores only lattice indices; f must contain the
// plan's window.
std::vector<double> TerrainTilePlan::Resample(const TerrainField& f) const
{
    const int32_t w = _i1 - _i0 + 1;
    std::vector<double> out(static_cast<size_t>(w) * static_cast<size_t>(_j1 - _j0 + 1),
                            std::numeric_limits<double>::quiet_NaN());
    for (size_t t = 0; t + 2 < _triangles.size(); t += 3)
    {
        const auto v0 = static_cast<size_t>(_triangles[t]);
        const auto v1 = static_cast<size_t>(_triangles[t + 1]);
        const auto v2 = static_cast<size_t>(_triangles[t + 2]);
        Raster(f, _vertexI[v0], _vertexJ[v0], _vertexI[v1], _vertexJ[v1], _vertexI[v2], _vertexJ[v2], _i0, _j0, w, out);
    }
    return out;
}

} // namespace Duskvane::Presentation
