/*
 * Triangulates a polygon with holes, given as rings of indices into two coordinate arrays, and
 * returns point indices three per triangle. Triangulate checks the rings, Bridge splices one hole
 * after another into the outer ring, and Clip cuts ears from the single ring that results. The
 * tests take the interior to lie where Orient is positive, so the outer ring must turn that way
 * and the holes the opposite way. A failed stage returns nullopt, while an outer ring of fewer
 * than three points without holes gives an empty list.
 */
#include "SeaTriangulator.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <numeric>

namespace Duskvane::Presentation
{

namespace
{
// Reads from whichever array is passed, pz as well as px, without a bounds check; Triangulate
// checks the indices beforehand.
double X(std::span<const double> px, int32_t i) noexcept { return px[static_cast<size_t>(i)]; }

int32_t Cyclic(std::span<const int32_t> ring, int64_t i) noexcept
{
    const auto n = static_cast<int64_t>(ring.size());
    // The second modulo brings negative positions back into range: with n = 4, -1 becomes 3. The
    // ring must not be empty.
    return ring[static_cast<size_t>(((i % n) + n) % n)];
}
} // namespace

// Twice the signed area of a, b, c, positive when c lies left of a to b with x right and z up:
// (0,0), (1,0), (0,1) gives 1.
double SeaTriangulator::Orient(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b,
                               int32_t c) noexcept
{
    return (X(px, b) - X(px, a)) * (X(pz, c) - X(pz, a)) - (X(pz, b) - X(pz, a)) * (X(px, c) - X(px, a));
}

// Compares coordinates, not indices, because bridging repeats points and different indices may
// share a position.
bool SeaTriangulator::Same(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b) noexcept
{
    return X(px, a) == X(px, b) && X(pz, a) == X(pz, b);
}

// A bounding box test, which means "on the segment" only once p is known to be collinear with a
// and b.
bool SeaTriangulator::Within(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b,
                             int32_t p) noexcept
{
    return X(px, p) >= std::min(X(px, a), X(px, b)) && X(px, p) <= std::max(X(px, a), X(px, b)) &&
           X(pz, p) >= std::min(X(pz, a), X(pz, b)) && X(pz, p) <= std::max(X(pz, a), X(pz, b));
}

bool SeaTriangulator::Meet(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b, int32_t c,
                           int32_t d) noexcept
{
    const double o1 = Orient(px, pz, a, b, c), o2 = Orient(px, pz, a, b, d);
    const double o3 = Orient(px, pz, c, d, a), o4 = Orient(px, pz, c, d, b);
    const auto opposite = [](double p, double q) { return (p > 0.0 && q < 0.0) || (p < 0.0 && q > 0.0); };
    // Each segment's ends lie strictly on both sides of the other, a proper crossing. The return
    // below adds touching ends and collinear overlap, so mere contact also counts as meeting.
    if (opposite(o1, o2) && opposite(o3, o4))
        return true;
    return (o1 == 0.0 && Within(px, pz, a, b, c)) || (o2 == 0.0 && Within(px, pz, a, b, d)) ||
           (o3 == 0.0 && Within(px, pz, c, d, a)) || (o4 == 0.0 && Within(px, pz, c, d, b));
}

// Tells whether t, seen from v, lies inside the corner. A convex corner needs t left of both
// edges; a reflex or straight one needs only one of them. For (0,0), (1,0), (1,1) the point
// (0.5,0.5) is left of both, so it is inside.
bool SeaTriangulator::InCone(std::span<const double> px, std::span<const double> pz, int32_t prev, int32_t v,
                             int32_t next, int32_t t) noexcept
{
    const bool left = Orient(px, pz, prev, v, t) > 0.0;
    const bool right = Orient(px, pz, v, next, t) > 0.0;
    if (Orient(px, pz, prev, v, next) > 0.0)
        return left && right;
    return left || right;
}

bool SeaTriangulator::Blocks(std::span<const double> px, std::span<const double> pz, std::span<const int32_t> loop,
                             int32_t a, int32_t b) noexcept
{
    for (size_t i = 0; i < loop.size(); ++i)
    {
        const int32_t p = loop[i], q = loop[(i + 1) % loop.size()];
        // Edges sharing a position with either end of a to b touch it by nature and would
        // otherwise block each candidate bridge.
        if (Same(px, pz, p, a) || Same(px, pz, p, b) || Same(px, pz, q, a) || Same(px, pz, q, b))
            continue;
        if (Meet(px, pz, p, q, a, b))
            return true;
    }
    return false;
}

// Returns a position within the ring, not a point index; equal x goes to the smaller z, and a full
// tie to the earlier entry.
int32_t SeaTriangulator::Rightmost(std::span<const double> px, std::span<const double> pz,
                                   std::span<const int32_t> ring) noexcept
{
    int32_t best = 0;
    for (size_t i = 1; i < ring.size(); ++i)
    {
        const int32_t p = ring[i], q = ring[static_cast<size_t>(best)];
        if (X(px, p) > X(px, q) || (X(px, p) == X(px, q) && X(pz, p) < X(pz, q)))
            best = static_cast<int32_t>(i);
    }
    return best;
}

// Joins hole h to poly from its vertex at position mi, using the nearest polygon vertex that can
// see it. Returns false with poly unchanged when there is none.
bool SeaTriangulator::Bridge(std::span<const double> px, std::span<const double> pz, std::vector<int32_t>& poly,
                             std::span<const std::vector<int32_t>> holes, int32_t h, int32_t mi,
                             std::span<const bool> merged)
{
    const std::vector<int32_t>& hole = holes[static_cast<size_t>(h)];
    const int32_t m = hole[static_cast<size_t>(mi)];
    const int32_t hp = Cyclic(hole, mi - 1), hn = Cyclic(hole, mi + 1);
    std::vector<int32_t> order(poly.size());
    std::iota(order.begin(), order.end(), 0);
    const auto distance2 = [&](int32_t k) {
        const double dx = X(px, poly[static_cast<size_t>(k)]) - X(px, m);
        const double dz = X(pz, poly[static_cast<size_t>(k)]) - X(pz, m);
        return dx * dx + dz * dz;
    };
    // Stable, so vertices at equal distance keep their polygon order and the result is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return distance2(a) < distance2(b); });
    for (int32_t k : order)
    {
        const int32_t a = poly[static_cast<size_t>(k)];
        if (Same(px, pz, a, m))
            continue;
        // The bridge must leave both of its ends into the interior; the crossing tests alone would
        // accept a line running outside the polygon.
        if (!InCone(px, pz, Cyclic(poly, k - 1), a, Cyclic(poly, k + 1), m) || !InCone(px, pz, hp, m, hn, a))
            continue;
        if (Blocks(px, pz, poly, m, a))
            continue;
        bool blocked = false;
        // Merged holes are already part of poly and were tested above. The hole being joined still
        // counts as unmerged, so its own edges are tested here.
        for (size_t other = 0; other < holes.size() && !blocked; ++other)
            if (!merged[other])
                blocked = Blocks(px, pz, holes[other], m, a);
        if (blocked)
            continue;
        std::vector<int32_t> insert;
        insert.reserve(hole.size() + 2);
        // Walks the whole hole and returns to m, then a is appended, so poly reads a, m, the rest
        // of the hole, m, a. A four-point hole in a four-point ring gives 4 + 4 + 2 = 10 entries.
        for (size_t step = 0; step <= hole.size(); ++step)
            insert.push_back(Cyclic(hole, mi + static_cast<int64_t>(step)));
        insert.push_back(a);
        poly.insert(poly.begin() + k + 1, insert.begin(), insert.end());
        return true;
    }
    return false;
}

std::optional<std::vector<int32_t>> SeaTriangulator::Clip(std::span<const double> px, std::span<const double> pz,
                                                          std::span<const int32_t> poly)
{
    const auto n = static_cast<int32_t>(poly.size());
    std::vector<int32_t> result;
    // Too few points is an empty result, not a failure.
    if (n < 3)
        return result;
    // The links hold positions in poly, not point indices, since a bridged ring names some points
    // twice.
    std::vector<int32_t> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    std::vector<uint8_t> alive(static_cast<size_t>(n), 1), ear(static_cast<size_t>(n), 0);
    std::vector<double> quality(static_cast<size_t>(n), 0.0);
    for (int32_t i = 0; i < n; ++i)
    {
        prev[static_cast<size_t>(i)] = (i + n - 1) % n;
        next[static_cast<size_t>(i)] = (i + 1) % n;
    }
    int32_t live = n;
    const auto P = [&](int32_t position) { return poly[static_cast<size_t>(position)]; };
    const auto evaluate = [&](int32_t i) {
        const auto si = static_cast<size_t>(i);
        // Cleared first because a corner that was an ear may stop being one after a neighbour
        // goes.
        ear[si] = 0;
        const int32_t a = P(prev[si]), b = P(i), c = P(next[si]);
        const double o = Orient(px, pz, a, b, c);
        if (!(o > 0.0))
            return;
        for (int32_t k = 0; k < n; ++k)
        {
            if (alive[static_cast<size_t>(k)] == 0 || k == i || k == prev[si] || k == next[si])
                continue;
            const int32_t d = P(k);
            // Copies of the corner points made by bridging lie on the triangle and would otherwise
            // rule out valid ears.
            if (Same(px, pz, d, a) || Same(px, pz, d, b) || Same(px, pz, d, c))
                continue;
            // Points on the border count as inside, so an ear is not cut along a line that passes
            // through another vertex.
            if (Orient(px, pz, a, b, d) >= 0.0 && Orient(px, pz, b, c, d) >= 0.0 && Orient(px, pz, c, a, d) >= 0.0)
                return;
        }
        const auto side2 = [&](int32_t p, int32_t q) {
            const double dx = X(px, q) - X(px, p), dz = X(pz, q) - X(pz, p);
            return dx * dx + dz * dz;
        };
        ear[si] = 1;
        // Twice the area over the sum of squared sides, independent of size and larger for rounder
        // triangles: a right triangle with legs 1 scores 1 / 4 = 0.25. The sum is nonzero because
        // o is positive.
        quality[si] = o / (side2(a, b) + side2(b, c) + side2(c, a));
    };
    const auto unlink = [&](int32_t i) {
        const auto si = static_cast<size_t>(i);
        alive[si] = 0;
        --live;
        const int32_t p = prev[si], q = next[si];
        next[static_cast<size_t>(p)] = q;
        prev[static_cast<size_t>(q)] = p;
        // Only these two corners have changed, so the others keep their ear state and quality.
        evaluate(p);
        evaluate(q);
    };
    for (int32_t i = 0; i < n; ++i)
        evaluate(i);
    while (live >= 4)
    {
        int32_t degenerate = -1;
        for (int32_t i = 0; i < n && degenerate < 0; ++i)
        {
            const auto si = static_cast<size_t>(i);
            // A zero-length edge or a spike that returns to its start has no area and is removed
            // without a triangle. One goes per pass, since a removal can expose another: dropping
            // B from A, B, A leaves A, A.
            if (alive[si] != 0 &&
                (Same(px, pz, P(i), P(next[si])) || Same(px, pz, P(prev[si]), P(next[si]))))
                degenerate = i;
        }
        if (degenerate >= 0)
        {
            unlink(degenerate);
            continue;
        }
        int32_t best = -1;
        // Takes the best-shaped ear rather than the first, which avoids slivers; ties go to the
        // lowest position.
        for (int32_t i = 0; i < n; ++i)
            if (alive[static_cast<size_t>(i)] != 0 && ear[static_cast<size_t>(i)] != 0 &&
                (best < 0 || quality[static_cast<size_t>(i)] > quality[static_cast<size_t>(best)]))
                best = i;
        // With no ear left the ring cannot be finished, and the triangles gathered so far are
        // discarded.
        if (best < 0)
            return std::nullopt;
        const auto sb = static_cast<size_t>(best);
        result.push_back(P(prev[sb]));
        result.push_back(P(best));
        result.push_back(P(next[sb]));
        unlink(best);
    }
    int32_t first = 0;
    while (alive[static_cast<size_t>(first)] == 0)
        ++first;
    const auto sf = static_cast<size_t>(first);
    const double o = Orient(px, pz, P(prev[sf]), P(first), P(next[sf]));
    // The last three corners were never tested as an ear in this step: a reversed triangle fails
    // the whole result, a flat one is simply left out.
    if (o < 0.0)
        return std::nullopt;
    if (o > 0.0)
    {
        result.push_back(P(prev[sf]));
        result.push_back(P(first));
        result.push_back(P(next[sf]));
    }
    return result;
}

std::optional<std::vector<int32_t>> SeaTriangulator::Triangulate(std::span<const double> px, std::span<const double> pz,
                                                                 std::span<const int32_t> outer,
                                                                 std::span<const std::vector<int32_t>> holes)
{
    // Rings naming points outside the table, and empty holes, cannot be triangulated.
    const size_t points = std::min(px.size(), pz.size());
    const auto valid = [points](std::span<const int32_t> ring) {
        return std::all_of(ring.begin(), ring.end(),
                           [points](int32_t i) { return i >= 0 && static_cast<size_t>(i) < points; });
    };
    if (!valid(outer))
        return std::nullopt;
    for (const std::vector<int32_t>& hole : holes)
        if (hole.empty() || !valid(hole))
            return std::nullopt;

    std::vector<int32_t> poly(outer.begin(), outer.end());
    std::vector<int32_t> rightmost(holes.size());
    for (size_t h = 0; h < holes.size(); ++h)
        rightmost[h] = Rightmost(px, pz, holes[h]);
    std::vector<int32_t> order(holes.size());
    std::iota(order.begin(), order.end(), 0);
    const auto xOf = [&](int32_t h) { return X(px, holes[static_cast<size_t>(h)][static_cast<size_t>(rightmost[static_cast<size_t>(h)])]); };
    // Holes are joined from the right: rightmost x values 3, 8, 5 give the order 1, 2, 0. Equal
    // values keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return xOf(a) > xOf(b); });
    // A plain bool array: std::vector<bool> has no contiguous storage to hand out.
    const std::unique_ptr<bool[]> merged(new bool[holes.size()]());
    const std::span<const bool> mergedView(merged.get(), holes.size());
    for (int32_t h : order)
    {
        if (!Bridge(px, pz, poly, holes, h, rightmost[static_cast<size_t>(h)], mergedView))
            return std::nullopt;
        // Set only after the splice; mergedView looks at the same storage, so the next Bridge call
        // sees it.
        merged[static_cast<size_t>(h)] = true;
    }
    return Clip(px, pz, poly);
}

} // namespace Duskvane::Presentation
