// The border plan's meshes: the land chunks and the border sea with its foam rings.

#include "TerrainBorderPlan.h"

#include "Contracts/Errors.h"
#include "SeaTriangulator.h"
#include "TerrainPalette.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

constexpr double Pi = 3.14159265358979323846;
// A foot ring, the shore ring inside it and its hole in the sea all use this count, so point k of
// one ring pairs with point k of the next.
constexpr int32_t FoamPoints = 32;

// Smooth ramp from 0 to 1 with flat ends: 0.25 gives 0.15625 and 0.5 gives 0.5. Values outside the
// range are held at the ends.
double S(double x) noexcept
{
    // Written as a negated comparison so that a NaN also returns 0 and cannot reach the blend
    // weights.
    if (!(x > 0.0))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return x * x * (3.0 - 2.0 * x);
}

size_t U(int32_t v) noexcept { return static_cast<size_t>(v); }

} // namespace

// --- Land -------------------------------------------------------------------------------------

std::optional<TerrainBorderMesh> TerrainBorderPlan::BuildChunk(int32_t chunk, int32_t lod) const
{
    if (chunk < 0 || chunk >= ChunkCount)
        throw ArgumentOutOfRangeError("chunk");
    if (FeatureCount(chunk) == 0)
        return std::nullopt;
    // The level of detail sets both the angular steps per ring and the list of ring radii.
    const int32_t n = Angles(lod);
    const std::vector<double> rings = LandRings(lod);
    const auto r = static_cast<int32_t>(rings.size());
    TerrainBorderMesh m;
    for (size_t index = 0; index < _features.size(); ++index)
    {
        const TerrainBorderFeature& b = _features[index];
        if (b.Chunk != chunk)
            continue;
        const auto feature = static_cast<int32_t>(index);
        const int32_t first = m.VertexCount();
        // At t = 0 the height formula gives exactly the feature's PeakY, whatever the angle, so
        // one vertex serves as the hub of the fan below.
        const int32_t centre = m.Add(b.CentreX, FeatureHeight(feature, 0.0, 0.0), b.CentreZ);
        // The loop runs to r inclusive. Rings 0 to r - 1 are the land rings, and ring r is the
        // foot, which lies under water.
        for (int32_t i = 0; i <= r; ++i)
            for (int32_t j = 0; j < n; ++j)
            {
                const double theta = 2.0 * Pi * j / n;
                double x, z;
                if (i < r)
                {
                    b.Point(rings[U(i)], theta, x, z);
                    m.Add(x, FeatureHeight(feature, rings[U(i)], theta), z);
                }
                else
                {
                    b.FootPoint(theta, x, z);
                    // Here 2.0 is no radius: t above 1 makes FeatureHeight return the constant
                    // underwater height, which turns the last band into a skirt going below the
                    // surface.
                    m.Add(x, FeatureHeight(feature, 2.0, theta), z);
                }
            }
        // Relies on the order of the Add calls above: the centre first, then whole rings of n
        // points. With first = 0 and n = 8, ring(1, 2) is vertex 11.
        const auto ring = [&](int32_t i, int32_t j) { return first + 1 + i * n + j; };
        for (int32_t j = 1; j <= n; ++j)
            m.Tri(centre, ring(0, j - 1), ring(0, j % n));
        // Each cell between two rings is split along the diagonal from (i - 1, k) to (i, k1). The
        // index k1 wraps, so the last cell closes onto the ring's first point.
        for (int32_t i = 1; i <= r; ++i)
            for (int32_t k = 0; k < n; ++k)
            {
                const int32_t k1 = (k + 1) % n;
                m.Tri(ring(i - 1, k), ring(i, k), ring(i, k1));
                m.Tri(ring(i - 1, k), ring(i, k1), ring(i - 1, k1));
            }
        // Runs once per feature, while this feature's vertices are still the last in the mesh, so
        // that only they are computed and earlier normals stay as they are.
        m.ComputeNormals(first);
    }
    // Needs the finished normals, because the slope decides how much rock a vertex shows.
    for (int32_t v = 0; v < m.VertexCount(); ++v)
        LandAttributes(m, v);
    m.Freeze();
    return m;
}

// Splits each vertex into water, rock, sand and grass weights that add up to 1. Each weight takes
// a share of what the earlier ones left, so water wins over rock, rock over sand, and grass gets
// the rest.
void TerrainBorderPlan::LandAttributes(TerrainBorderMesh& m, int32_t v) const
{
    const TerrainFieldSettings& s = _field->Settings();
    const double ws = s.WaterSurfaceY;
    const double h = m.Y[U(v)];
    // The slope in degrees: a normal with Ny = 0.5 gives 60. Rounding can push a unit normal just
    // past 1, where acos would return NaN, hence the clamp.
    const double slope = std::acos(std::clamp(static_cast<double>(m.Ny[U(v)]), -1.0, 1.0)) * (180.0 / Pi);
    // Zero at or above the water surface, one half at 0.03 below it and full from 0.06 below.
    const double water = S((ws - h) / 0.06);
    const double rock = (1.0 - water) * S((slope - s.RockSlopeStartDeg) / (s.RockSlopeFullDeg - s.RockSlopeStartDeg));
    // Sand takes all the remaining weight up to 0.06 above the water and fades to nothing at 0.2.
    // At 0.13, halfway, it takes half.
    const double sand = (1.0 - water - rock) * (1.0 - S((h - (ws + 0.06)) / ((ws + 0.2) - (ws + 0.06))));
    const double grass = 1.0 - water - rock - sand;
    const double span = s.HillY - s.GroundY;
    // Maps GroundY to 0.175 and HillY to 0.825, leaving some room at both ends before the clamp. A
    // field without height range would divide by zero, so it gets the middle tint.
    const double tint = span <= 1e-9 ? 0.5 : std::clamp((h - s.GroundY) * 0.65 / span + 0.175, 0.0, 1.0);
    const TerrainSplat w(static_cast<float>(grass), static_cast<float>(sand), static_cast<float>(rock), 0.0f,
                         static_cast<float>(water));
    m.SetAttributes(v, TerrainPalette::Surface(s, w, h, tint), w.Grass, w.Sand, w.Rock, 0.0f, w.Water,
                    static_cast<float>(h), 0.0f, 0.0f);
}

// --- Sea --------------------------------------------------------------------------------------

int32_t TerrainBorderPlan::AddSea(TerrainBorderMesh& m, double x, double z, double depth) const
{
    const double ws = _field->Settings().WaterSurfaceY;
    const int32_t v = m.Add(x, ws, z);
    // The first channel carries the depth. The second has the same layout as on land, a water
    // weight (here always 1) followed by the height.
    m.SetAttributes(v, TerrainPalette::Water(depth), static_cast<float>(depth), 0.0f, 0.0f, 0.0f, 1.0f,
                    static_cast<float>(ws), 0.0f, 0.0f);
    return v;
}

// Walks the map's edge once, in side order 0, 3, 1, 2, starting at the corner (0, 0) towards +x.
// Each side holds its first corner but not its last, which opens the next side, so no corner is
// added twice. Loop keeps the same order, and Zip depends on it.
TerrainBorderPlan::SeaLoop TerrainBorderPlan::InnerLoop(TerrainBorderMesh& m) const
{
    const TerrainField& f = *_field;
    const double ws = f.Settings().WaterSurfaceY;
    const int32_t gw = f.GridWidth(), gd = f.GridDepth();
    SeaLoop loop;
    // Indices i and j count lattice steps, two per cell, so the calls below use every second
    // lattice point. The depth is negative where the lattice stands above the water.
    const auto corner = [&](int32_t i, int32_t j, int32_t side, double t) {
        loop.Ids.push_back(AddSea(m, f.StepM() * i, f.StepM() * j, ws - f.LatticeHeight(i, j)));
        loop.T.push_back(t);
        loop.Side.push_back(side);
    };
    for (int32_t i = 0; i < gw; ++i)
        corner(2 * i, 0, 0, static_cast<double>(i) / gw);
    for (int32_t j = 0; j < gd; ++j)
        corner(2 * gw, 2 * j, 3, static_cast<double>(j) / gd);
    // Sides 1 and 2 run backwards to keep going round in one direction. Their T still rises from 0
    // along the walk.
    for (int32_t c = 0; c < gw; ++c)
        corner(2 * gw - 2 * c, 2 * gd, 1, static_cast<double>(c) / gw);
    for (int32_t c = 0; c < gd; ++c)
        corner(0, 2 * gd - 2 * c, 2, static_cast<double>(c) / gd);
    return loop;
}

// Builds the rectangle that lies o outside the map on all sides, with the depth fixed at
// OpenSeaDepthM.
TerrainBorderPlan::SeaLoop TerrainBorderPlan::Loop(TerrainBorderMesh& m, double o, double spacing) const
{
    const double w = _field->WidthM(), d = _field->DepthM();
    // The counts are clamped in double before the conversion (an enormous offset stays defined).
    const auto count = [spacing](double length) {
        // Rounding up keeps the real spacing at or below the one asked for, as long as the upper
        // limit is not hit: a length of 100 at spacing 8 gives 13 segments of about 7.7. A NaN
        // counts as 1.
        const double c = std::ceil(length / spacing);
        return static_cast<int32_t>(std::clamp(c == c ? c : 1.0, 1.0, 1.0e6));
    };
    const int32_t nx = count(w + 2.0 * o), nz = count(d + 2.0 * o);
    SeaLoop loop;
    const auto sea = [&](double x, double z, int32_t side, double t) {
        loop.Ids.push_back(AddSea(m, x, z, OpenSeaDepthM));
        loop.T.push_back(t);
        loop.Side.push_back(side);
    };
    // With w = 40, o = 10 and nx = 6 this gives x = -10, 0, 10, 20, 30, 40. The corner at 50 is
    // the first point of side 3.
    for (int32_t i = 0; i < nx; ++i)
        sea((w + 2.0 * o) * i / nx - o, -o, 0, static_cast<double>(i) / nx);
    for (int32_t j = 0; j < nz; ++j)
        sea(w + o, (d + 2.0 * o) * j / nz - o, 3, static_cast<double>(j) / nz);
    for (int32_t j = 0; j < nx; ++j)
        sea((w + o) - (w + 2.0 * o) * j / nx, d + o, 1, static_cast<double>(j) / nx);
    for (int32_t j = 0; j < nz; ++j)
        sea(-o, (d + o) - (d + 2.0 * o) * j / nz, 2, static_cast<double>(j) / nz);
    return loop;
}

// Fills the strip between two loops one side at a time, always advancing the loop whose next point
// comes first along the side. Both loops must list their sides in the same order and direction,
// with T rising from 0 on each side.
void TerrainBorderPlan::Zip(TerrainBorderMesh& m, const SeaLoop& a, const SeaLoop& b)
{
    // Finds where a side starts and how many points it has. The points of one side must be
    // contiguous. Their number equals the number of segments, because the closing corner belongs
    // to the next side.
    const auto chain = [](const SeaLoop& loop, int32_t sd, int32_t& start, int32_t& segments) {
        start = -1;
        segments = 0;
        for (size_t q = 0; q < loop.Side.size(); ++q)
            if (loop.Side[q] == sd)
            {
                if (start < 0)
                    start = static_cast<int32_t>(q);
                ++segments;
            }
    };
    // Wraps around the loop, since the last segment of side 2 ends at the loop's very first point.
    const auto at = [](const std::vector<int32_t>& v, int64_t index) {
        const auto n = static_cast<int64_t>(v.size());
        return v[static_cast<size_t>(((index % n) + n) % n)];
    };
    // The end point of a side is stored as the next side's first point with T = 0, so the end has
    // to be reported as 1 here.
    const auto param = [](const std::vector<double>& t, int64_t index, int32_t segments, int32_t n) {
        if (n >= segments)
            return 1.0;
        const auto size = static_cast<int64_t>(t.size());
        return t[static_cast<size_t>(((index % size) + size) % size)];
    };
    for (int32_t sd = 0; sd < 4; ++sd)
    {
        int32_t aStart, aSegments, bStart, bSegments;
        chain(a, sd, aStart, aSegments);
        chain(b, sd, bStart, bSegments);
        if (aStart < 0 || bStart < 0)
            continue;
        int32_t i = 0, k = 0;
        while (i < aSegments || k < bSegments)
        {
            constexpr double most = std::numeric_limits<double>::max();
            // A finished chain reports the largest double, which lets the other one run to its
            // end. With 2 segments on a and 3 on b the order is b, a, b, a, b, so five triangles
            // close the side; ties go to a.
            const double ta = i < aSegments ? param(a.T, aStart + i + 1, aSegments, i + 1) : most;
            const double tb = k < bSegments ? param(b.T, bStart + k + 1, bSegments, k + 1) : most;
            if (ta <= tb)
            {
                m.Tri(at(a.Ids, aStart + i), at(a.Ids, aStart + i + 1), at(b.Ids, bStart + k));
                ++i;
            }
            else
            {
                m.Tri(at(a.Ids, aStart + i), at(b.Ids, bStart + k + 1), at(b.Ids, bStart + k));
                ++k;
            }
        }
    }
}

void TerrainBorderPlan::FootRing(const TerrainBorderFeature& feature, std::vector<double>& x, std::vector<double>& z)
{
    x.resize(FoamPoints);
    z.resize(FoamPoints);
    for (int32_t k = 0; k < FoamPoints; ++k)
        feature.FootPoint(2.0 * Pi * k / FoamPoints, x[U(k)], z[U(k)]);
}

// Tells whether a segment keeps clear of an axis-aligned box. Touching the box counts as not
// clear.
bool TerrainBorderPlan::SegmentClearOfBox(double ax, double az, double bx, double bz, double x0, double z0, double x1,
                                          double z1) noexcept
{
    if (std::max(ax, bx) < x0 || std::min(ax, bx) > x1 || std::max(az, bz) < z0 || std::min(az, bz) > z1)
        return true;
    // The sign says on which side of the segment's line a corner lies. For the box from 0 to 10
    // and the segment from (-4, 2) to (2, -4), the corners give 12, 72, 132 and 72: all on one
    // side, so it is clear although the bounding boxes overlap.
    const auto side = [&](double px, double pz) { return (bx - ax) * (pz - az) - (bz - az) * (px - ax); };
    const double s[4] = {side(x0, z0), side(x1, z0), side(x1, z1), side(x0, z1)};
    const bool allPositive = s[0] > 0.0 && s[1] > 0.0 && s[2] > 0.0 && s[3] > 0.0;
    const bool allNegative = s[0] < 0.0 && s[1] < 0.0 && s[2] < 0.0 && s[3] < 0.0;
    return allPositive || allNegative;
}

bool TerrainBorderPlan::FootRingClear(std::span<const double> fx, std::span<const double> fz) const noexcept
{
    const double w = _field->WidthM(), d = _field->DepthM();
    const size_t n = std::min(fx.size(), fz.size());
    // Each foot point has to stay more than 1 inside the plan's outer bounds. The negated test
    // also turns away NaN coordinates.
    for (size_t k = 0; k < n; ++k)
        if (!(fx[k] > MinX() + 1.0 && fx[k] < MaxX() - 1.0 && fz[k] > MinZ() + 1.0 && fz[k] < MaxZ() - 1.0))
            return false;
    // Edges are tested as well as points, because two points outside the middle loop can still
    // have an edge that cuts its corner. The extra 0.5 keeps the hole from touching that loop.
    const double grow = MidLoopM + 0.5;
    for (size_t k = 0; k < n; ++k)
    {
        const size_t q = (k + 1) % n;
        if (!SegmentClearOfBox(fx[k], fz[k], fx[q], fz[q], -grow, -grow, w + grow, d + grow))
            return false;
    }
    return true;
}

bool TerrainBorderPlan::HasFoamRing(int32_t feature) const noexcept
{
    assert(feature >= 0 && U(feature) < _features.size());
    std::vector<double> x, z;
    FootRing(_features[U(feature)], x, z);
    return FootRingClear(x, z);
}

// Triangulates the sea between the two loops with a hole for each feature that has a foam ring,
// then fills those holes. It returns false before adding anything to the mesh, so the caller can
// still close the same area with Zip.
bool TerrainBorderPlan::SeaWithFoamRings(TerrainBorderMesh& m, const SeaLoop& mid, const SeaLoop& outer) const
{
    std::vector<size_t> clear;
    for (size_t index = 0; index < _features.size(); ++index)
        if (HasFoamRing(static_cast<int32_t>(index)))
            clear.push_back(index);

    // The triangulator works on indices into this table, and ids maps them to mesh vertices. Foot
    // points hold -1 until their vertices exist.
    std::vector<double> px, pz;
    std::vector<int32_t> ids;
    const auto point = [&](double x, double z, int32_t id) {
        px.push_back(x);
        pz.push_back(z);
        ids.push_back(id);
        return static_cast<int32_t>(px.size() - 1);
    };
    std::vector<int32_t> outerRing;
    for (int32_t id : outer.Ids)
        outerRing.push_back(point(m.PositionX(id), m.PositionZ(id), id));
    std::vector<std::vector<int32_t>> holes(1);
    // Taken in reverse so that this hole runs opposite to the outer ring.
    for (auto it = mid.Ids.rbegin(); it != mid.Ids.rend(); ++it)
        holes[0].push_back(point(m.PositionX(*it), m.PositionZ(*it), *it));
    std::vector<size_t> footBase;
    for (size_t index : clear)
    {
        std::vector<double> x, z;
        FootRing(_features[index], x, z);
        footBase.push_back(px.size());
        std::vector<int32_t> ring;
        // Angles are stored from the highest down, so angle k sits at footBase + FoamPoints - 1 -
        // k. The lookup further down must match.
        for (int32_t k = FoamPoints - 1; k >= 0; --k)
            ring.push_back(point(x[U(k)], z[U(k)], -1));
        holes.push_back(std::move(ring));
    }
    const std::optional<std::vector<int32_t>> tris = SeaTriangulator::Triangulate(px, pz, outerRing, holes);
    if (!tris.has_value())
        return false;

    for (size_t c = 0; c < clear.size(); ++c)
    {
        const TerrainBorderFeature& b = _features[clear[c]];
        const int32_t centre = AddSea(m, b.CentreX, b.CentreZ, OpenSeaDepthM);
        int32_t inner[FoamPoints], outerEdge[FoamPoints];
        for (int32_t k = 0; k < FoamPoints; ++k)
        {
            double x, z;
            b.Point(1.0, 2.0 * Pi * k / FoamPoints, x, z);
            // Depth is 0 on this ring, at t = 1, and FoamRingDepthM on the foot ring, so the depth
            // attribute changes across the band between them.
            inner[k] = AddSea(m, x, z, 0.0);
        }
        for (int32_t k = 0; k < FoamPoints; ++k)
        {
            const size_t table = footBase[c] + U(FoamPoints - 1 - k);
            outerEdge[k] = AddSea(m, px[table], pz[table], FoamRingDepthM);
            // The open sea's triangles now use the same vertices as the foam band, which leaves no
            // seam between them.
            ids[table] = outerEdge[k];
        }
        for (int32_t k = 0; k < FoamPoints; ++k)
        {
            const int32_t k1 = (k + 1) % FoamPoints;
            m.Tri(centre, inner[k], inner[k1]);
            m.Tri(inner[k], outerEdge[k], outerEdge[k1]);
            m.Tri(inner[k], outerEdge[k1], inner[k1]);
        }
    }
    // Has to come after the loop above, since only then do all foot points have a mesh vertex in
    // place of -1.
    for (size_t t = 0; t + 2 < tris->size(); t += 3)
        m.Tri(ids[U((*tris)[t])], ids[U((*tris)[t + 1])], ids[U((*tris)[t + 2])]);
    return true;
}

TerrainBorderMesh TerrainBorderPlan::BuildWater() const
{
    TerrainBorderMesh m;
    const SeaLoop inner = InnerLoop(m);
    const SeaLoop mid = Loop(m, MidLoopM, MidSpacingM);
    const SeaLoop outer = Loop(m, _extentM, OuterSpacingM);
    // The inner strip takes up the difference between the map's own edge spacing and that of the
    // middle loop, so it is the same with or without foam rings.
    Zip(m, inner, mid);
    if (!SeaWithFoamRings(m, mid, outer))
        Zip(m, mid, outer);
    // The sea is flat, so its normals are set straight up instead of being computed, once all
    // vertices have been added.
    for (int32_t v = 0; v < m.VertexCount(); ++v)
    {
        m.Nx[U(v)] = 0.0f;
        m.Ny[U(v)] = 1.0f;
        m.Nz[U(v)] = 0.0f;
    }
    m.Freeze();
    return m;
}

} // namespace Duskvane::Presentation
