#pragma once
// A bucket grid over contour segments that answers the distance from a point to the nearest one
// within a search radius. Never changed after construction and its queries keep no scratch
// state, so the painter's parallel rows query it at once.

#include "Presentation/Chart/Pure/ChartContours.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class ContourSegmentIndex
{
public:
    // width and depth: the field's extent in sample units. ArgumentOutOfRangeError("bucketSize")
    // unless it is above 0.
    ContourSegmentIndex(std::span<const ContourSegment> segments, double width, double depth,
                        double bucketSize);

    int32_t SegmentCount() const noexcept { return static_cast<int32_t>(_x0.size()); }
    // The distance to the nearest segment, or exactly maxDistance when none is nearer.
    double NearestDistance(double x, double z, double maxDistance) const noexcept;

    // The bucket columns (c0, c1) and rows (r0, r1) a segment spans.
    void Range(int32_t segment, int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) const noexcept;
    // floor(v / bucket) clamped to 0 .. limit - 1 (NaN to 0).
    int32_t Bucket(double v, int32_t limit) const noexcept;
    static double DistanceSquared(double px, double pz, double ax, double az, double bx, double bz) noexcept;

private:
    double _bucket;
    int32_t _bx;
    int32_t _bz;
    std::vector<int32_t> _start;
    std::vector<int32_t> _items;
    std::vector<double> _x0;
    std::vector<double> _z0;
    std::vector<double> _x1;
    std::vector<double> _z1;
};

} // namespace Duskvane::Presentation
