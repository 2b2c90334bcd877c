/*
 * Files contour segments into a grid of square buckets, then finds the nearest one to a point by
 * searching rings of buckets outward. The constructor copies the endpoints into parallel arrays,
 * counts the entries per bucket, sums the counts into offsets and fills one flat list, so bucket b
 * owns the items from _start[b] up to _start[b + 1]. Range and Bucket choose the buckets for
 * filing, and NearestDistance finds its centre with the same Bucket, so both sides agree on the
 * grid.
 */
#include "Presentation/Chart/Pure/ContourSegmentIndex.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

// ceil(v) + 1 as a bucket count, at least 1; the quotient is clamped before the conversion.
int32_t BucketCount(double extent, double bucket) noexcept
{
    // The extra bucket gives a point exactly on the far edge a place of its own: extent 8 with
    // bucket 4 gives 3 buckets, and 8 falls in index 2.
    const double n = std::ceil(extent / bucket) + 1.0;
    if (!(n >= 1.0))
        return 1;
    return n > 1'000'000.0 ? 1'000'000 : static_cast<int32_t>(n);
}

} // namespace

ContourSegmentIndex::ContourSegmentIndex(std::span<const ContourSegment> segments, double width, double depth,
                                         double bucketSize)
{
    if (!(bucketSize > 0.0))
        throw ArgumentOutOfRangeError("bucketSize");
    _bucket = bucketSize;
    _bx = BucketCount(width, bucketSize);
    _bz = BucketCount(depth, bucketSize);
    _x0.reserve(segments.size());
    _z0.reserve(segments.size());
    _x1.reserve(segments.size());
    _z1.reserve(segments.size());
    for (const ContourSegment& s : segments)
    {
        _x0.push_back(s.X0);
        _z0.push_back(s.Z0);
        _x1.push_back(s.X1);
        _z1.push_back(s.Z1);
    }
    const size_t buckets = static_cast<size_t>(_bx) * static_cast<size_t>(_bz);
    _start.assign(buckets + 1, 0);
    const int32_t n = SegmentCount();
    // Counts go one slot to the right of their bucket, so the running sum leaves each bucket's
    // first item in its own slot: counts 2, 0, 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (int32_t s = 0; s < n; ++s)
    {
        int32_t c0, c1, r0, r1;
        Range(s, c0, c1, r0, r1);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
                ++_start[static_cast<size_t>(c) + static_cast<size_t>(r) * _bx + 1];
    }
    for (size_t b = 0; b < buckets; ++b)
        _start[b + 1] += _start[b];
    _items.assign(static_cast<size_t>(_start[buckets]), 0);
    // A write cursor per bucket, copied so that _start keeps the offsets. This pass must visit the
    // same buckets as the counting pass, or a cursor would run into the next bucket's items.
    std::vector<int32_t> fill(_start.begin(), _start.end() - 1);
    for (int32_t s = 0; s < n; ++s)
    {
        int32_t c0, c1, r0, r1;
        Range(s, c0, c1, r0, r1);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
                _items[static_cast<size_t>(fill[static_cast<size_t>(c) + static_cast<size_t>(r) * _bx]++)] =
                    s;
    }
}

int32_t ContourSegmentIndex::Bucket(double v, int32_t limit) const noexcept
{
    const double q = std::floor(v / _bucket);
    // The negated test sends NaN to 0 along with negatives, and the limit is compared in double,
    // so an oversized quotient never reaches the cast.
    if (!(q > 0.0))
        return 0;
    return q >= limit - 1 ? limit - 1 : static_cast<int32_t>(q);
}

void ContourSegmentIndex::Range(int32_t segment, int32_t& c0, int32_t& c1, int32_t& r0,
                                int32_t& r1) const noexcept
{
    // A segment is filed under its whole bounding box, not just the buckets it crosses: a diagonal
    // over 3 by 3 buckets gets 9 entries. A query may therefore measure it more than once, which
    // cannot change the minimum.
    const size_t s = static_cast<size_t>(segment);
    c0 = Bucket(std::min(_x0[s], _x1[s]), _bx);
    c1 = Bucket(std::max(_x0[s], _x1[s]), _bx);
    r0 = Bucket(std::min(_z0[s], _z1[s]), _bz);
    r1 = Bucket(std::max(_z0[s], _z1[s]), _bz);
}

double ContourSegmentIndex::DistanceSquared(double px, double pz, double ax, double az, double bx,
                                            double bz) noexcept
{
    const double dx = bx - ax;
    const double dz = bz - az;
    const double len2 = dx * dx + dz * dz;
    // A segment of zero length is treated as its start point, which avoids dividing 0 by 0.
    double t = len2 == 0.0 ? 0.0 : ((px - ax) * dx + (pz - az) * dz) / len2;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (ax + t * dx);
    const double ez = pz - (az + t * dz);
    return ex * ex + ez * ez;
}

double ContourSegmentIndex::NearestDistance(double x, double z, double maxDistance) const noexcept
{
    if (_x0.empty())
        return maxDistance;
    // Distances are compared as squares, so a root is taken only once at the end.
    double best = maxDistance * maxDistance;
    bool found = false;
    const int32_t cx = Bucket(x, _bx);
    const int32_t cz = Bucket(z, _bz);
    const double rings = std::ceil(maxDistance / _bucket) + 1.0;
    const int32_t ringCount = rings > 0.0 ? static_cast<int32_t>(std::min(rings, 1'000'000.0)) : 0;
    const auto visit = [&](int32_t c, int32_t r)
    {
        if (c < 0 || r < 0 || c >= _bx || r >= _bz)
            return;
        const size_t b = static_cast<size_t>(c) + static_cast<size_t>(r) * _bx;
        for (int32_t i = _start[b]; i < _start[b + 1]; ++i)
        {
            const size_t s = static_cast<size_t>(_items[static_cast<size_t>(i)]);
            const double d2 = DistanceSquared(x, z, _x0[s], _z0[s], _x1[s], _z1[s]);
            if (d2 < best)
            {
                best = d2;
                found = true;
            }
        }
    };
    for (int32_t ring = 0; ring <= ringCount; ++ring)
    {
        // For a point inside its centre bucket, whatever lies in this ring or beyond is at least
        // ring - 1 whole buckets away. With bucket 2, ring 3 starts no nearer than 4, so a best
        // square of 16 or less ends the search.
        const double d = _bucket * (ring - 1);
        if (d > 0.0 && best <= d * d)
            break;
        if (ring == 0)
        {
            visit(cx, cz);
            continue;
        }
        for (int32_t r = cz - ring; r <= cz + ring; ++r)
        {
            // Just the border of the square is new: its first and last rows in full, and the two
            // end buckets of the rows between. Ring 2 has 5 + 5 + 3 * 2 = 16 buckets, and visit
            // drops those off the grid.
            if (r == cz - ring || r == cz + ring)
            {
                for (int32_t c = cx - ring; c <= cx + ring; ++c)
                    visit(c, r);
            }
            else
            {
                visit(cx - ring, r);
                visit(cx + ring, r);
            }
        }
    }
    // Nothing nearer: the cap itself, not the root of its square.
    return found ? std::sqrt(best) : maxDistance;
}

} // namespace Duskvane::Presentation
