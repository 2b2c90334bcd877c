#pragma once
// The relief's terrace tops in plan, under a bucket grid: for a point, the top triangle under it
// and the point's barycentric weights in it. Vertical walls and skirts have no plan area and are
// left out. Immutable after construction; positions in the relief mesh's own units.

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class ChartTopIndex
{
public:
    static constexpr double EdgeTolerance = 1e-6;
    static constexpr int64_t MaxBuckets = 1'048'576;

    ChartTopIndex(std::vector<float> x, std::vector<float> y, std::vector<float> z,
                  std::vector<int32_t> triangles, std::vector<int32_t> bucketStarts,
                  std::vector<int32_t> entries, double minX, double minZ, double bucketSize, int32_t bucketsX,
                  int32_t bucketsZ);

    // positions: x, y, z triples; indices: a triangle list. ArgumentError for either shape,
    // for a triangle that indexes a missing vertex ("indices"), ArgumentOutOfRangeError for a
    // bucket size that is not positive and finite.
    static ChartTopIndex Build(std::span<const float> positions, std::span<const int32_t> indices,
                               double bucketSize);
    // floor((value - min) / size) clamped to [0, count - 1].
    static int32_t Bucket(double value, double min, double size, int32_t count) noexcept;

    // The top triangle under (x, z) and the weights of its corners; false (all -1 and 0) when
    // none lies within EdgeTolerance.
    bool Locate(double x, double z, int32_t& a, int32_t& b, int32_t& c, double& wa, double& wb,
                double& wc) const noexcept;

    int32_t TriangleCount() const noexcept { return static_cast<int32_t>(_triangles.size() / 3); }
    float VertexX(int32_t vertex) const noexcept { return _x[static_cast<size_t>(vertex)]; }
    float VertexY(int32_t vertex) const noexcept { return _y[static_cast<size_t>(vertex)]; }
    float VertexZ(int32_t vertex) const noexcept { return _z[static_cast<size_t>(vertex)]; }
    int32_t BucketsX() const noexcept { return _bucketsX; }
    int32_t BucketsZ() const noexcept { return _bucketsZ; }
    double BucketSize() const noexcept { return _bucketSize; }

private:
    std::vector<float> _x;
    std::vector<float> _y;
    std::vector<float> _z;
    std::vector<int32_t> _triangles;
    std::vector<int32_t> _bucketStarts;
    std::vector<int32_t> _entries;
    double _minX;
    double _minZ;
    double _bucketSize;
    int32_t _bucketsX;
    int32_t _bucketsZ;
};

} // namespace Duskvane::Presentation
