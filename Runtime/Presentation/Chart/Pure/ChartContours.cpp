/*
 * Extracts the lines where a sampled field crosses a level. Trace splits each grid cell into two
 * triangles, and TraceTriangle emits at most one segment for each, with its end points from
 * Crossing and its direction from PlaneGradient. Every end point carries the key of the grid edge
 * it lies on. Chain joins segments by matching those integer keys, so it does not compare
 * coordinates.
 */
#include "Presentation/Chart/Pure/ChartContours.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Duskvane::Presentation
{

std::vector<ContourSegment> ChartContours::Trace(std::span<const float> field, int32_t samplesX,
                                                 int32_t samplesZ, double level)
{
    if (field.data() == nullptr && field.empty() && samplesX > 0 && samplesZ > 0)
        throw ArgumentNullError("field");
    // The product is taken in 64 bits so that large dimensions cannot wrap and pass the length
    // test.
    if (samplesX < 2 || samplesZ < 2 ||
        static_cast<int64_t>(field.size()) < static_cast<int64_t>(samplesX) * static_cast<int64_t>(samplesZ))
        throw ArgumentError("field too small", "field");
    std::vector<ContourSegment> output;
    output.reserve(256);
    const int32_t count = samplesX * samplesZ;
    for (int32_t z = 0; z < samplesZ - 1; ++z)
    {
        for (int32_t x = 0; x < samplesX - 1; ++x)
        {
            const int32_t a = x + z * samplesX;
            const int32_t b = a + 1;
            const int32_t c = a + samplesX;
            const int32_t d = c + 1;
            const double va = field[a], vb = field[b], vc = field[c], vd = field[d];
            const double lo = std::min(std::min(va, vb), std::min(vc, vd));
            const double hi = std::max(std::max(va, vb), std::max(vc, vd));
            // The range is half open because a corner counts as high only when strictly above the
            // level. At level 10, corners 10, 10, 10, 12 are traced, while 8, 9, 10, 10 are
            // skipped, as is a flat cell. The negated form also skips a NaN level.
            if (!(level >= lo && level < hi))
                continue;
            // Both triangles share the diagonal from a to d, so a line crossing it leaves one and
            // enters the other under the same key.
            TraceTriangle(field, samplesX, count, a, c, d, level, output);
            TraceTriangle(field, samplesX, count, a, d, b, level, output);
        }
    }
    return output;
}

void ChartContours::TraceTriangle(std::span<const float> f, int32_t sx, int32_t count, int32_t a, int32_t b,
                                  int32_t c, double level, std::vector<ContourSegment>& output)
{
    const bool ha = f[a] > level;
    const bool hb = f[b] > level;
    const bool hc = f[c] > level;
    int32_t e0a, e0b, e1a, e1b;
    // A crossed triangle has one corner on the other side from the remaining two, and the line
    // cuts the two edges at that corner. If a and b differ, edge ab is cut and c decides whether
    // the second is bc or ca; otherwise only c can be the odd one.
    if (ha != hb)
    {
        e0a = a;
        e0b = b;
        if (hc != hb)
        {
            e1a = b;
            e1b = c;
        }
        else
        {
            e1a = c;
            e1b = a;
        }
    }
    else
    {
        if (hc == hb)
            return;
        e0a = b;
        e0b = c;
        e1a = c;
        e1b = a;
    }
    ContourSegment s;
    Crossing(f, sx, e0a, e0b, level, s.X0, s.Z0);
    Crossing(f, sx, e1a, e1b, level, s.X1, s.Z1);
    double gx = 0.0, gz = 0.0;
    PlaneGradient(f, sx, a, b, c, gx, gz);
    s.Key0 = EdgeKey(e0a, e0b, count);
    s.Key1 = EdgeKey(e1a, e1b, count);
    // The cross product of direction and gradient is negative when the higher ground lies to the
    // right. Going from (0,0) to (1,0) with gradient (0,-1) gives -1, so the ends are swapped. The
    // keys must swap with them, or Chain would follow the wrong end.
    if ((s.X1 - s.X0) * gz - (s.Z1 - s.Z0) * gx < 0.0)
    {
        std::swap(s.X0, s.X1);
        std::swap(s.Z0, s.Z1);
        std::swap(s.Key0, s.Key1);
    }
    // Three distinct corners give two different edges, so equal keys arise only from a repeated
    // corner.
    if (s.Key0 == s.Key1)
        return;
    output.push_back(s);
}

void ChartContours::Crossing(std::span<const float> f, int32_t samplesX, int32_t a, int32_t b, double level,
                             double& x, double& z) noexcept
{
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    const double vlo = f[lo];
    const double vhi = f[hi];
    // With 10 at the lower index, 14 at the higher and level 11, t is 0.25. The test after it
    // catches a NaN from non-finite samples and uses the midpoint.
    double t = vhi == vlo ? 0.5 : std::clamp((level - vlo) / (vhi - vlo), 0.0, 1.0);
    if (t != t)
        t = 0.5;
    const double xlo = lo % samplesX, zlo = lo / samplesX;
    const double xhi = hi % samplesX, zhi = hi / samplesX;
    x = xlo + t * (xhi - xlo);
    z = zlo + t * (zhi - zlo);
}

void ChartContours::PlaneGradient(std::span<const float> f, int32_t samplesX, int32_t a, int32_t b, int32_t c,
                                  double& gx, double& gz) noexcept
{
    const double e1x = b % samplesX - a % samplesX;
    const double e1z = b / samplesX - a / samplesX;
    const double e2x = c % samplesX - a % samplesX;
    const double e2z = c / samplesX - a / samplesX;
    const double d1 = static_cast<double>(f[b]) - f[a];
    const double d2 = static_cast<double>(f[c]) - f[a];
    // Solves for the gradient whose dot products with the two edge vectors equal the rises d1 and
    // d2. For edges (0,1) and (1,1) rising 2 and 5, det is -1 and the gradient is (3, 2).
    const double det = e1x * e2z - e1z * e2x;
    if (det == 0.0)
    {
        gx = 0.0;
        gz = 0.0;
        return;
    }
    gx = (e2z * d1 - e1z * d2) / det;
    gz = (e1x * d2 - e2x * d1) / det;
}

// Sorting the pair makes the key independent of direction: with 12 samples, edge 7-3 and edge 3-7
// both give 12 * 3 + 7 = 43. Keys are unique as long as both indices are below the sample count.
int64_t ChartContours::EdgeKey(int32_t a, int32_t b, int32_t sampleCount) noexcept
{
    return static_cast<int64_t>(sampleCount) * std::min(a, b) + std::max(a, b);
}

std::vector<ContourPolyline> ChartContours::Chain(std::span<const ContourSegment> segments)
{
    std::vector<ContourPolyline> lines;
    if (segments.empty())
        return lines;
    // Each start key leads to the first segment that starts there.
    std::unordered_map<int64_t, int32_t> byStart;
    // A start key absent from this set has no segment leading into it, which marks the beginning
    // of an open line.
    std::unordered_set<int64_t> ends;
    byStart.reserve(segments.size());
    ends.reserve(segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
    {
        byStart.try_emplace(segments[i].Key0, static_cast<int32_t>(i));
        ends.insert(segments[i].Key1);
    }
    std::vector<bool> visited(segments.size(), false);
    const auto follow = [&](int32_t s)
    {
        ContourPolyline line;
        line.X.push_back(segments[s].X0);
        line.Z.push_back(segments[s].Z0);
        int32_t current = s;
        while (true)
        {
            visited[current] = true;
            line.X.push_back(segments[current].X1);
            line.Z.push_back(segments[current].Z1);
            const auto next = byStart.find(segments[current].Key1);
            if (next == byStart.end())
                break;
            // This comes before the visited test because s is already visited, and a loop would
            // otherwise end as an open line. Three segments forming a loop have pushed four points
            // by now, the last repeating the first, so it is removed.
            if (next->second == s)
            {
                line.Closed = true;
                line.X.pop_back();
                line.Z.pop_back();
                break;
            }
            // Joining a segment that is already used would duplicate points, so the line stops
            // here and stays open.
            if (visited[next->second])
                break;
            current = next->second;
        }
        lines.push_back(std::move(line));
    };
    // Open lines go first because starting one in the middle would split it into two polylines.
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (!visited[i] && !ends.contains(segments[i].Key0))
            follow(static_cast<int32_t>(i));
    }
    // Each segment still unvisited has another one leading into it, so a loop is entered at its
    // lowest unvisited index.
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (!visited[i])
            follow(static_cast<int32_t>(i));
    }
    return lines;
}

} // namespace Duskvane::Presentation
