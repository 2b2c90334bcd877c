#pragma once
// Contour lines of a scalar field sampled on a regular grid, in sample units (sample i of a grid
// samplesX wide lies at column i mod samplesX, row i div samplesX). Tracing one level gives
// oriented segments with the higher ground on their left; chaining joins them into polylines.
// The relief places its terrace vertices and walls with the same two edge helpers, so the painted
// lines and the relief's steps agree. Deterministic, double precision, no state.

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

struct ContourSegment
{
    double X0 = 0.0;
    double Z0 = 0.0;
    double X1 = 0.0;
    double Z1 = 0.0;
    // The keys of the grid edges the two points lie on (ChartContours::EdgeKey).
    int64_t Key0 = 0;
    int64_t Key1 = 0;
};

class ContourPolyline
{
public:
    std::vector<double> X;
    std::vector<double> Z;
    // A closed line does not repeat its first point at its end.
    bool Closed = false;

    int32_t Count() const noexcept { return static_cast<int32_t>(X.size()); }
};

class ChartContours
{
public:
    ChartContours() = delete;

    // ArgumentError("field") "field too small" for fewer than 2 x 2 samples or a short field.
    static std::vector<ContourSegment> Trace(std::span<const float> field, int32_t samplesX, int32_t samplesZ,
                                             double level);
    // At most one segment for the triangle of sample indices a, b, c; count is the sample count.
    static void TraceTriangle(std::span<const float> f, int32_t sx, int32_t count, int32_t a, int32_t b,
                              int32_t c, double level, std::vector<ContourSegment>& output);
    // Where the level crosses the edge between samples a and b, interpolated from the lower
    // index (so both triangles of an edge agree), the fraction clamped to [0, 1], 0.5 when flat.
    static void Crossing(std::span<const float> f, int32_t samplesX, int32_t a, int32_t b, double level,
                         double& x, double& z) noexcept;
    // The gradient per sample unit of the plane through three samples; (0, 0) when collinear.
    static void PlaneGradient(std::span<const float> f, int32_t samplesX, int32_t a, int32_t b, int32_t c,
                              double& gx, double& gz) noexcept;
    static int64_t EdgeKey(int32_t a, int32_t b, int32_t sampleCount) noexcept;
    // Open lines first (in the order of their start segments), then the loops.
    static std::vector<ContourPolyline> Chain(std::span<const ContourSegment> segments);
};

} // namespace Duskvane::Presentation
