/*
 * Builds a bucket grid over the triangles of a mesh that have area in plan, and finds the one
 * under a point together with its barycentric weights. Build validates the input, drops triangles
 * without plan area, sizes the grid to the rest and files each triangle under the buckets its
 * bounding box touches. Locate then tests just the single bucket holding the point, which is
 * enough because of that filing. Both work in the units of the positions given.
 */
#include "Presentation/ChartTopIndex.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// ceil(extent / size), at least 1, computed in double so a huge extent cannot overflow.
double BucketSpan(double extent, double size) noexcept
{
    const double n = std::ceil(extent / size);
    // A flat extent of 0 still gets one bucket.
    return n >= 1.0 ? n : 1.0;
}

} // namespace

// Takes the arrays as they are, without checks; Build is what makes the offsets, entries and
// bucket counts agree.
ChartTopIndex::ChartTopIndex(std::vector<float> x, std::vector<float> y, std::vector<float> z,
                             std::vector<int32_t> triangles, std::vector<int32_t> bucketStarts,
                             std::vector<int32_t> entries, double minX, double minZ, double bucketSize,
                             int32_t bucketsX, int32_t bucketsZ)
    : _x(std::move(x)), _y(std::move(y)), _z(std::move(z)), _triangles(std::move(triangles)),
      _bucketStarts(std::move(bucketStarts)), _entries(std::move(entries)), _minX(minX), _minZ(minZ),
      _bucketSize(bucketSize), _bucketsX(bucketsX), _bucketsZ(bucketsZ)
{
}

int32_t ChartTopIndex::Bucket(double value, double min, double size, int32_t count) noexcept
{
    // With min 1 and size 0.5, a value of 2.2 gives floor(2.4) = 2; with a count of 2 it is held
    // at 1. NaN goes to 0.
    const double q = std::floor((value - min) / size);
    if (!(q > 0.0))
        return 0;
    return q >= count - 1 ? count - 1 : static_cast<int32_t>(q);
}

ChartTopIndex ChartTopIndex::Build(std::span<const float> positions, std::span<const int32_t> indices,
                                   double bucketSize)
{
    if (positions.size() % 3 != 0)
        throw ArgumentError("positions must be x, y, z triples", "positions");
    if (indices.size() % 3 != 0)
        throw ArgumentError("indices must be a triangle list", "indices");
    if (!(bucketSize > 0.0) || !std::isfinite(bucketSize))
        throw ArgumentOutOfRangeError("bucketSize", "must be positive");
    const size_t n = positions.size() / 3;
    std::vector<float> x(n), y(n), z(n);
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = positions[i * 3];
        y[i] = positions[i * 3 + 1];
        z[i] = positions[i * 3 + 2];
    }
    std::vector<int32_t> kept;
    kept.reserve(indices.size());
    // The bounds grow from kept triangles only, so vertices used just by walls do not widen the
    // grid.
    double minX = std::numeric_limits<double>::infinity(), minZ = minX;
    double maxX = -minX, maxZ = -minX;
    for (size_t t = 0; t < indices.size() / 3; ++t)
    {
        const int32_t a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        for (const int32_t v : {a, b, c})
        {
            // Checked before the index is used to read a vertex, and also for triangles that are
            // dropped afterwards.
            if (v < 0 || static_cast<size_t>(v) >= n)
                throw ArgumentError("triangle " + IntegerText(t) + " indexes a missing vertex", "indices");
        }
        const double x0 = x[a], z0 = z[a], x1 = x[b], z1 = z[b], x2 = x[c], z2 = z[c];
        // This is twice the plan area, and its absolute value accepts either winding. A vertical
        // wall projects to a line and gives 0. Locate divides by the same quantity, so slivers
        // must not get through; NaN fails the test too.
        if (!(std::abs((x1 - x0) * (z2 - z0) - (z1 - z0) * (x2 - x0)) > 1e-18))
            continue;
        kept.insert(kept.end(), {a, b, c});
        minX = std::min({minX, x0, x1, x2});
        maxX = std::max({maxX, x0, x1, x2});
        minZ = std::min({minZ, z0, z1, z2});
        maxZ = std::max({maxZ, z0, z1, z2});
    }
    const int32_t count = static_cast<int32_t>(kept.size() / 3);
    // With zero buckets on each axis, Locate returns false before it reads an offset.
    if (count == 0)
        return ChartTopIndex(std::move(x), std::move(y), std::move(z), {}, {0}, {}, 0.0, 0.0, bucketSize, 0,
                             0);
    double size = bucketSize;
    double bx = BucketSpan(maxX - minX, size);
    double bz = BucketSpan(maxZ - minZ, size);
    // Each doubling roughly halves both counts: 4096 by 1024 buckets become 2048 by 512, which is
    // exactly MaxBuckets and stops the loop. The counts stay in double until they are small enough
    // to cast.
    while (bx * bz > static_cast<double>(MaxBuckets))
    {
        size *= 2.0;
        bx = BucketSpan(maxX - minX, size);
        bz = BucketSpan(maxZ - minZ, size);
    }
    const int32_t bucketsX = static_cast<int32_t>(bx);
    const int32_t bucketsZ = static_cast<int32_t>(bz);
    std::vector<int32_t> starts(static_cast<size_t>(bucketsX) * bucketsZ + 1, 0);
    // Uses the final, possibly doubled size, the same one handed to the constructor. Filing with
    // any other size would put triangles in buckets where Locate does not look.
    const auto span = [&](int32_t t, int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1)
    {
        const int32_t* v = &kept[static_cast<size_t>(t) * 3];
        c0 = Bucket(std::min({x[v[0]], x[v[1]], x[v[2]]}), minX, size, bucketsX);
        c1 = Bucket(std::max({x[v[0]], x[v[1]], x[v[2]]}), minX, size, bucketsX);
        r0 = Bucket(std::min({z[v[0]], z[v[1]], z[v[2]]}), minZ, size, bucketsZ);
        r1 = Bucket(std::max({z[v[0]], z[v[1]], z[v[2]]}), minZ, size, bucketsZ);
    };
    for (int32_t t = 0; t < count; ++t)
    {
        int32_t c0, c1, r0, r1;
        span(t, c0, c1, r0, r1);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
                ++starts[static_cast<size_t>(c) + static_cast<size_t>(r) * bucketsX + 1];
    }
    // Counts were stored one slot ahead, so the sum turns them into first-entry offsets: 0, 1, 0,
    // 2 becomes 0, 1, 1, 3, and the last value is the total number of entries.
    for (size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    std::vector<int32_t> entries(static_cast<size_t>(starts.back()));
    // Cursors that advance as each bucket fills, while starts keeps the offsets. Triangles are
    // added in ascending order, so Locate tests them in mesh order.
    std::vector<int32_t> fill(starts.begin(), starts.end() - 1);
    for (int32_t t = 0; t < count; ++t)
    {
        int32_t c0, c1, r0, r1;
        span(t, c0, c1, r0, r1);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
                entries[static_cast<size_t>(
                    fill[static_cast<size_t>(c) + static_cast<size_t>(r) * bucketsX]++)] = t;
    }
    return ChartTopIndex(std::move(x), std::move(y), std::move(z), std::move(kept), std::move(starts),
                         std::move(entries), minX, minZ, size, bucketsX, bucketsZ);
}

bool ChartTopIndex::Locate(double x, double z, int32_t& a, int32_t& b, int32_t& c, double& wa, double& wb,
                           double& wc) const noexcept
{
    a = b = c = -1;
    wa = wb = wc = 0.0;
    if (_bucketsX == 0 || _bucketsZ == 0 || !std::isfinite(x) || !std::isfinite(z))
        return false;
    const double fx = (x - _minX) / _bucketSize;
    const double fz = (z - _minZ) / _bucketSize;
    // Points off the grid are refused here, not clamped to an edge bucket as Bucket would do. The
    // slack is in bucket units and lets rounding at the border pass.
    if (fx < -1e-9 || fz < -1e-9 || fx > _bucketsX + 1e-9 || fz > _bucketsZ + 1e-9)
        return false;
    // A point on the far edge belongs to the last bucket: fx of 4 in a grid of 4 columns gives
    // column 3.
    const int32_t column = fx <= 0.0 ? 0 : (fx >= _bucketsX ? _bucketsX - 1 : static_cast<int32_t>(fx));
    const int32_t row = fz <= 0.0 ? 0 : (fz >= _bucketsZ ? _bucketsZ - 1 : static_cast<int32_t>(fz));
    const size_t bucket = static_cast<size_t>(column) + static_cast<size_t>(row) * _bucketsX;
    double best = -std::numeric_limits<double>::infinity();
    for (int32_t e = _bucketStarts[bucket]; e < _bucketStarts[bucket + 1]; ++e)
    {
        const int32_t* v = &_triangles[static_cast<size_t>(_entries[static_cast<size_t>(e)]) * 3];
        const double x0 = _x[v[0]], z0 = _z[v[0]], x1 = _x[v[1]], z1 = _z[v[1]], x2 = _x[v[2]], z2 = _z[v[2]];
        // Solves for the barycentric weights in plan; dividing by det cancels the winding's sign.
        // For corners (0, 0), (1, 0), (0, 1) and the point (0.25, 0.25), det is 1 and the weights
        // are 0.5, 0.25 and 0.25.
        const double det = (z1 - z2) * (x0 - x2) + (x2 - x1) * (z0 - z2);
        const double w0 = ((z1 - z2) * (x - x2) + (x2 - x1) * (z - z2)) / det;
        const double w1 = ((z2 - z0) * (x - x2) + (x0 - x2) * (z - z2)) / det;
        const double w2 = 1.0 - w0 - w1;
        // The smallest weight tells how far inside the point is, and is negative outside. Keeping
        // the largest of these lets a point that rounding puts just outside two neighbours go to
        // the better fit; the first triangle that truly contains it ends the search.
        const double m = std::min({w0, w1, w2});
        if (m > best)
        {
            best = m;
            a = v[0];
            b = v[1];
            c = v[2];
            wa = w0;
            wb = w1;
            wc = w2;
            if (m >= 0.0)
                break;
        }
    }
    // A smallest weight of -5e-7 still counts as a hit, while -0.01 does not. An empty bucket
    // leaves best at minus infinity and also fails.
    if (best >= -EdgeTolerance)
        return true;
    // The loop may have written a near miss into the outputs, so they are reset.
    a = b = c = -1;
    wa = wb = wc = 0.0;
    return false;
}

} // namespace Duskvane::Presentation
