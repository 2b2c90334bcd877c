/*
 * Builds the stepped relief of the chart as a mesh: level terrace tops, upright walls where the
 * height crosses a level, and skirts down to y = 0 along the map's rim; a separate function makes
 * the sea sheet. Grid quads that lie within one band are merged into rectangles, while the others
 * are split into two triangles and cut along the contour levels. Tops and walls take their cut
 * points from the same crossing function, so they meet without gaps. Vertices are shared through a
 * keyed map, which keeps neighbouring pieces joined.
 */
#include "Presentation/Chart/Pure/ChartReliefGeometry.h"

#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ChartContours.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartMetrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace Duskvane::Presentation
{

namespace
{

// A polygon corner: a sample (Sample >= 0) or the point where the edge EdgeA-EdgeB crosses Level.
struct PolyVertex
{
    int32_t Sample = -1;
    int32_t EdgeA = -1;
    int32_t EdgeB = -1;
    int32_t Level = 0;
};

struct Dir
{
    double X, Y, Z;
};

constexpr Dir Up{0.0, 1.0, 0.0};

// Serves a single Build call, because Build moves the mesh out. It holds a reference to the field,
// which must outlive it.
class ReliefBuilder
{
public:
    ReliefBuilder(const ChartHeightField& field, const ChartMetrics& metrics)
        : _field(field), _h(field.Heights()), _sx(field.SamplesX()), _sz(field.SamplesZ()),
          _count(field.SampleCount()), _s(field.SampleSpacingM() * metrics.MetersPerLogicalMeter())
    {
        // Slot b + 1 holds the top of band b, so band -1, the ground below level 0, sits in slot
        // 0.
        for (int32_t b = -1; b <= 7; ++b)
            _tops[static_cast<size_t>(b + 1)] = metrics.TerraceTopM(b);
        // These sizes leave room for 32768 vertices (three floats each for position and normal,
        // two for the UV, four colour bytes). They are only capacity and do not limit the mesh.
        _data.Positions.reserve(98'304);
        _data.Normals.reserve(98'304);
        _data.Uvs.reserve(65'536);
        _data.Colors.reserve(131'072);
        _data.Indices.reserve(131'072);
        _shared.reserve(65'536);
    }

    ChartMeshData Build()
    {
        const int32_t qx = _sx - 1;
        const int32_t qz = _sz - 1;
        // Band of every quad, or Mixed.
        std::vector<int32_t> quad(static_cast<size_t>(qx) * qz);
        for (int32_t z = 0; z < qz; ++z)
        {
            for (int32_t x = 0; x < qx; ++x)
            {
                const int32_t a = Band(Index(x, z));
                // A quad is flat only if all four corners share a band; a single differing corner
                // sends it to the triangle path.
                const bool flat = a == Band(Index(x + 1, z)) && a == Band(Index(x, z + 1)) &&
                                  a == Band(Index(x + 1, z + 1));
                quad[static_cast<size_t>(x + z * qx)] = flat ? a : Mixed;
            }
        }
        std::vector<bool> merged(quad.size(), false);
        const auto at = [&](int32_t x, int32_t z) { return static_cast<size_t>(x + z * qx); };
        for (int32_t z = 0; z < qz; ++z)
        {
            for (int32_t x = 0; x < qx; ++x)
            {
                const int32_t band = quad[at(x, z)];
                if (band == Mixed)
                {
                    const int32_t a = Index(x, z), b = Index(x, z + 1), c = Index(x + 1, z + 1),
                                  d = Index(x + 1, z);
                    EmitTriangle(a, b, c);
                    EmitTriangle(a, c, d);
                    continue;
                }
                // Bands below 0 get no top here.
                if (band < 0 || merged[at(x, z)])
                    continue;
                // Greedy merge: the first free quad grows along x as far as its band runs, then
                // takes further rows as long as the whole width fits. A run of 3 quads whose next
                // row matches in only 2 of them stays 3 by 1.
                int32_t w = 1;
                while (x + w < qx && !merged[at(x + w, z)] && quad[at(x + w, z)] == band)
                    ++w;
                int32_t h = 1;
                while (z + h < qz)
                {
                    bool fits = true;
                    for (int32_t i = x; i < x + w && fits; ++i)
                        fits = !merged[at(i, z + h)] && quad[at(i, z + h)] == band;
                    if (!fits)
                        break;
                    ++h;
                }
                // Marking the quads keeps later scan positions from covering them a second time.
                for (int32_t j = z; j < z + h; ++j)
                    for (int32_t i = x; i < x + w; ++i)
                        merged[at(i, j)] = true;
                EmitRectangle(x, z, w, h, band);
            }
        }
        return std::move(_data);
    }

private:
    // Lies outside the bands -1 to 7, so it cannot be mistaken for one.
    static constexpr int32_t Mixed = -2;

    int32_t Index(int32_t x, int32_t z) const noexcept { return x + z * _sx; }
    double H(int32_t sample) const noexcept { return _h[static_cast<size_t>(sample)]; }
    int32_t Band(int32_t sample) const noexcept
    {
        return ChartHeightField::BandOf(_h[static_cast<size_t>(sample)]);
    }
    double Top(int32_t band) const noexcept
    {
        return _tops[static_cast<size_t>(std::clamp(band, -1, 7) + 1)];
    }
    // Integer remainder and division undo Index: with 257 samples per row, sample 600 is column 86
    // of row 2.
    double Gx(int32_t sample) const noexcept { return sample % _sx; }
    double Gz(int32_t sample) const noexcept { return sample / _sx; }

    // Appends to all four attribute arrays, which must stay in step because one index addresses
    // them all. The UV runs from 0 to 1 across the map. In the colour, red carries the flag and
    // blue the sheet value.
    int32_t AddVertex(double gx, double gz, double y, Dir n, uint8_t flag, uint8_t sheet)
    {
        const int32_t index = _data.VertexCount();
        _data.Positions.insert(_data.Positions.end(), {static_cast<float>(gx * _s), static_cast<float>(y),
                                                       static_cast<float>(gz * _s)});
        _data.Normals.insert(_data.Normals.end(),
                             {static_cast<float>(n.X), static_cast<float>(n.Y), static_cast<float>(n.Z)});
        _data.Uvs.insert(_data.Uvs.end(),
                         {static_cast<float>(gx / (_sx - 1)), static_cast<float>(gz / (_sz - 1))});
        _data.Colors.insert(_data.Colors.end(), {flag, 255, sheet, 255});
        return index;
    }

    // The first caller for a key fixes the vertex, and later arguments are ignored. A key must
    // therefore tell apart everything that may differ, height included.
    int32_t Shared(int64_t key, double gx, double gz, double y, Dir n, uint8_t flag, uint8_t sheet)
    {
        const auto found = _shared.find(key);
        if (found != _shared.end())
            return found->second;
        const int32_t index = AddVertex(gx, gz, y, n, flag, sheet);
        _shared.emplace(key, index);
        return index;
    }

    int32_t SampleTop(int32_t sample, int32_t band)
    {
        // The lowest two bits of a key name its kind: 0 for a sample on a top, 1 for a crossing on
        // a top, 2 for a wall. Band * 4 is at most 28, so it stays below the 128 that separates
        // samples. Sample 10 in band 3 gives 1280 + 12 = 1292.
        return Shared(static_cast<int64_t>(sample) * 128 + band * 4, Gx(sample), Gz(sample), Top(band), Up,
                      ChartMeshData::TopFlag, 255);
    }

    int64_t CrossingKey(int32_t a, int32_t b, int32_t level) const noexcept
    {
        // Level * 2 is at most 14, which fits below 32 and leaves bit 0 free for the callers to
        // mark the upper or lower side.
        return ChartContours::EdgeKey(a, b, _count) * 32 + level * 2;
    }

    void PolyPoint(const PolyVertex& v, double& gx, double& gz) const noexcept
    {
        if (v.Sample >= 0)
        {
            gx = Gx(v.Sample);
            gz = Gz(v.Sample);
            return;
        }
        ChartContours::Crossing(_h, _sx, v.EdgeA, v.EdgeB, v.Level, gx, gz);
    }

    int32_t PolyTop(const PolyVertex& v, int32_t band)
    {
        if (v.Sample >= 0)
            return SampleTop(v.Sample, band);
        double gx, gz;
        PolyPoint(v, gx, gz);
        // A crossing belongs to two terraces, the one that starts at its level and the one that
        // ends there. They share the position but not the height, so the extra bit keeps their
        // vertices apart.
        const int64_t key = (CrossingKey(v.EdgeA, v.EdgeB, v.Level) | (band == v.Level ? 1 : 0)) * 4 + 1;
        return Shared(key, gx, gz, Top(band), Up, ChartMeshData::TopFlag, 255);
    }

    // Orders the corners so that the cross product of the edges points along w; callers therefore
    // need not care about winding.
    void AddTriangle(int32_t a, int32_t b, int32_t c, Dir w)
    {
        const auto p = [this](int32_t v, int32_t axis)
        { return static_cast<double>(_data.Positions[static_cast<size_t>(v) * 3 + axis]); };
        const double ux = p(b, 0) - p(a, 0), uy = p(b, 1) - p(a, 1), uz = p(b, 2) - p(a, 2);
        const double vx = p(c, 0) - p(a, 0), vy = p(c, 1) - p(a, 1), vz = p(c, 2) - p(a, 2);
        const double nx = uy * vz - uz * vy;
        const double ny = uz * vx - ux * vz;
        const double nz = ux * vy - uy * vx;
        // Drops triangles that have collapsed to a line or a point. The limit is on the squared
        // length, so it means a cross product shorter than 1e-12.
        if (nx * nx + ny * ny + nz * nz < 1e-24)
            return;
        if (nx * w.X + ny * w.Y + nz * w.Z >= 0.0)
            _data.Indices.insert(_data.Indices.end(), {a, b, c});
        else
            _data.Indices.insert(_data.Indices.end(), {a, c, b});
    }

    // An upright quad from y = 0 up to the terrace top. Its normal points out of the map and comes
    // from the rim that both end points share. The vertices are not shared, because the tops at
    // the same points need an upward normal.
    void Skirt(double ux, double uz, double vx, double vz, int32_t band)
    {
        const double last = _sx - 1;
        const double lastRow = _sz - 1;
        Dir n{0.0, 0.0, 1.0};
        if (ux == 0.0 && vx == 0.0)
            n = {-1.0, 0.0, 0.0};
        else if (ux == last && vx == last)
            n = {1.0, 0.0, 0.0};
        else if (uz == 0.0 && vz == 0.0)
            n = {0.0, 0.0, -1.0};
        else if (uz == lastRow && vz == lastRow)
            n = {0.0, 0.0, 1.0};
        const double top = Top(band);
        const int32_t ul = AddVertex(ux, uz, 0.0, n, ChartMeshData::WallFlag, 0);
        const int32_t vl = AddVertex(vx, vz, 0.0, n, ChartMeshData::WallFlag, 0);
        const int32_t vh = AddVertex(vx, vz, top, n, ChartMeshData::WallFlag, 255);
        const int32_t uh = AddVertex(ux, uz, top, n, ChartMeshData::WallFlag, 255);
        AddTriangle(ul, vl, vh, n);
        AddTriangle(ul, vh, uh, n);
    }

    void EmitRectangle(int32_t i0, int32_t j0, int32_t w, int32_t h, int32_t band)
    {
        // A fan costs 2(w + h) triangles and separate quads cost 2wh, so the fan is used only when
        // it saves some: 3 by 3 gives 12 instead of 18, while 2 by 2 would give 8 either way.
        if (w == 1 || h == 1 || w * h <= w + h)
        {
            for (int32_t z = j0; z < j0 + h; ++z)
            {
                for (int32_t x = i0; x < i0 + w; ++x)
                {
                    const int32_t a = SampleTop(Index(x, z), band);
                    const int32_t b = SampleTop(Index(x, z + 1), band);
                    const int32_t c = SampleTop(Index(x + 1, z + 1), band);
                    const int32_t d = SampleTop(Index(x + 1, z), band);
                    AddTriangle(a, b, c, Up);
                    AddTriangle(a, c, d, Up);
                }
            }
        }
        else
        {
            std::vector<int32_t>& rim = _rim;
            rim.clear();
            // The rim keeps every sample along the sides, not just the four corners, so that
            // neighbours with smaller pieces meet it vertex for vertex. Each loop stops short of
            // the corner with which the next one starts, so none is listed twice.
            for (int32_t x = i0; x < i0 + w; ++x)
                rim.push_back(Index(x, j0));
            for (int32_t z = j0; z < j0 + h; ++z)
                rim.push_back(Index(i0 + w, z));
            for (int32_t x = i0 + w; x > i0; --x)
                rim.push_back(Index(x, j0 + h));
            for (int32_t z = j0 + h; z > j0; --z)
                rim.push_back(Index(i0, z));
            const int32_t centre =
                AddVertex(i0 + w / 2.0, j0 + h / 2.0, Top(band), Up, ChartMeshData::TopFlag, 255);
            for (size_t k = 0; k < rim.size(); ++k)
            {
                const int32_t a = SampleTop(rim[k], band);
                const int32_t b = SampleTop(rim[(k + 1) % rim.size()], band);
                AddTriangle(a, b, centre, Up);
            }
        }
        // One skirt per sample step, so its upper corners fall on the same points as the rim of
        // the top.
        if (j0 == 0)
            for (int32_t x = i0; x < i0 + w; ++x)
                Skirt(x, 0, x + 1, 0, band);
        if (j0 + h == _sz - 1)
            for (int32_t x = i0; x < i0 + w; ++x)
                Skirt(x, _sz - 1, x + 1, _sz - 1, band);
        if (i0 == 0)
            for (int32_t z = j0; z < j0 + h; ++z)
                Skirt(0, z, 0, z + 1, band);
        if (i0 + w == _sx - 1)
            for (int32_t z = j0; z < j0 + h; ++z)
                Skirt(_sx - 1, z, _sx - 1, z + 1, band);
    }

    // Cuts one triangle into its terraces. Each band it touches gets a piece of top, and each
    // level strictly between its lowest and highest corner gets a wall. Corners at 0.4, 1.7 and
    // 2.6 have walls at levels 1 and 2.
    void EmitTriangle(int32_t a, int32_t b, int32_t c)
    {
        const double lo = std::min({H(a), H(b), H(c)});
        const double hi = std::max({H(a), H(b), H(c)});
        if (!(hi > 0.0))
            return;
        // Ground below level 0 gets no top, so the bands start at 0 even if a corner lies lower.
        const int32_t first = std::max(ChartHeightField::BandOf(static_cast<float>(lo)), 0);
        const int32_t last = ChartHeightField::BandOf(static_cast<float>(hi));
        for (int32_t band = first; band <= last; ++band)
            EmitIsoband(a, b, c, band);
        for (int32_t level = 0; level <= 7; ++level)
        {
            if (lo < level && level < hi)
                EmitWall(a, b, c, level);
        }
    }

    static bool Crosses(double hs, double he, int32_t level) noexcept
    {
        // Both comparisons are strict: an edge that ends exactly on the level has no crossing, so
        // no extra point is made on top of that corner.
        return (hs < level && he > level) || (hs > level && he < level);
    }

    // Collects the outline of one band within the triangle by walking its edges and noting corners
    // inside the band and crossings of its floor and ceiling. The points come in order round the
    // triangle, so the outline is convex and can be filled as a fan from its first point.
    void EmitIsoband(int32_t a, int32_t b, int32_t c, int32_t band)
    {
        // Each of the three edges adds at most a corner and two crossings, hence nine slots.
        std::array<PolyVertex, 9> poly{};
        int32_t n = 0;
        const std::array<int32_t, 4> corners{a, b, c, a};
        for (int32_t e = 0; e < 3; ++e)
        {
            const int32_t s = corners[static_cast<size_t>(e)];
            const int32_t t = corners[static_cast<size_t>(e + 1)];
            if (Band(s) == band)
                poly[static_cast<size_t>(n++)] = PolyVertex{s, -1, -1, 0};
            const double hs = H(s), he = H(t);
            const int32_t floorLevel = band;
            const int32_t ceilLevel = band + 1;
            const bool hasCeil = band < 7;
            // Crossings must be noted in the order the edge meets them. For band 1, an edge rising
            // from 0.5 to 2.5 meets level 1 and then 2, while a falling one meets 2 first. The
            // wrong order would make the outline cross itself.
            const int32_t firstLevel = hs < he ? floorLevel : ceilLevel;
            const int32_t secondLevel = hs < he ? ceilLevel : floorLevel;
            for (const int32_t level : {firstLevel, secondLevel})
            {
                // The top band has no ceiling; whatever lies higher stays in it.
                if (level == ceilLevel && !hasCeil)
                    continue;
                if (Crosses(hs, he, level))
                    poly[static_cast<size_t>(n++)] = PolyVertex{-1, s, t, level};
            }
        }
        // The band merely touches the triangle, so there is no area to fill.
        if (n < 3)
            return;
        std::array<int32_t, 9> verts{};
        for (int32_t k = 0; k < n; ++k)
            verts[static_cast<size_t>(k)] = PolyTop(poly[static_cast<size_t>(k)], band);
        for (int32_t k = 1; k + 1 < n; ++k)
            AddTriangle(verts[0], verts[static_cast<size_t>(k)], verts[static_cast<size_t>(k + 1)], Up);
        const double lastCol = _sx - 1;
        const double lastRow = _sz - 1;
        // Outline sides that run along the map's rim need a skirt. Sides without length are left
        // out.
        for (int32_t k = 0; k < n; ++k)
        {
            double ux, uz, vx, vz;
            PolyPoint(poly[static_cast<size_t>(k)], ux, uz);
            PolyPoint(poly[static_cast<size_t>((k + 1) % n)], vx, vz);
            const bool column = ux == vx && (ux == 0.0 || ux == lastCol) && uz != vz;
            const bool row = uz == vz && (uz == 0.0 || uz == lastRow) && ux != vx;
            if (column || row)
                Skirt(ux, uz, vx, vz, band);
        }
    }

    // Gives one corner of a wall, at the top of the terrace above the level or of the one below
    // it. For level 0 the lower height is that of band -1.
    int32_t WallVertex(int32_t ea, int32_t eb, int32_t level, bool upper, Dir f)
    {
        double gx, gz;
        ChartContours::Crossing(_h, _sx, ea, eb, level, gx, gz);
        const double y = upper ? Top(level) : Top(level - 1);
        const uint8_t sheet = upper ? 255 : 0;
        const auto [dx, dz] = _field.SmoothGradient(gx, gz);
        const double len = std::sqrt(dx * dx + dz * dz);
        if (len > 1e-9)
        {
            const double nx = -dx / len;
            const double nz = -dz / len;
            // The smoothed downhill direction is used when it is within about 72 degrees of the
            // triangle's own. It depends only on the point, so neighbouring walls can share the
            // vertex and shade as a curve. Otherwise the vertex takes the flat face normal and is
            // not shared, because that normal belongs to this triangle alone.
            if (nx * f.X + nz * f.Z > 0.3)
            {
                const int64_t key = (CrossingKey(ea, eb, level) | (upper ? 1 : 0)) * 4 + 2;
                return Shared(key, gx, gz, y, Dir{nx, 0.0, nz}, ChartMeshData::WallFlag, sheet);
            }
        }
        return AddVertex(gx, gz, y, f, ChartMeshData::WallFlag, sheet);
    }

    // Expects a level strictly between the lowest and highest corner. One corner then stands alone
    // on its side, and the two edges that meet at it carry the wall.
    void EmitWall(int32_t a, int32_t b, int32_t c, int32_t level)
    {
        const auto above = [&](int32_t s) { return H(s) > level; };
        int32_t f0, f1, s0, s1;
        // If a stands alone the edges are a-b and c-a; if b does, a-b and b-c; if c does, b-c and
        // c-a.
        if (above(a) != above(b))
        {
            f0 = a;
            f1 = b;
            if (above(b) != above(c))
            {
                s0 = b;
                s1 = c;
            }
            else
            {
                s0 = c;
                s1 = a;
            }
        }
        else
        {
            f0 = b;
            f1 = c;
            s0 = c;
            s1 = a;
        }
        double gx, gz;
        ChartContours::PlaneGradient(_h, _sx, a, b, c, gx, gz);
        const double g = std::sqrt(gx * gx + gz * gz);
        // A level plane has no downhill direction, and dividing by its length would fail.
        if (g < 1e-12)
            return;
        // Points downhill, out from the higher terrace, and so decides which side of the wall is
        // its front.
        const Dir face{-gx / g, 0.0, -gz / g};
        const int32_t fl = WallVertex(f0, f1, level, false, face);
        const int32_t fu = WallVertex(f0, f1, level, true, face);
        const int32_t sl = WallVertex(s0, s1, level, false, face);
        const int32_t su = WallVertex(s0, s1, level, true, face);
        AddTriangle(fl, sl, su, face);
        AddTriangle(fl, su, fu, face);
    }

    const ChartHeightField& _field;
    std::span<const float> _h;
    int32_t _sx;
    int32_t _sz;
    int32_t _count;
    double _s;
    std::array<double, 9> _tops{};
    ChartMeshData _data;
    std::unordered_map<int64_t, int32_t> _shared;
    // Scratch list for EmitRectangle, kept as a member so that its memory is reused from one
    // rectangle to the next.
    std::vector<int32_t> _rim;
};

} // namespace

ChartMeshData ChartReliefGeometry::BuildRelief(const ChartHeightField* field, const ChartMetrics* metrics)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    if (metrics == nullptr)
        throw ArgumentNullError("metrics");
    return ReliefBuilder(*field, *metrics).Build();
}

// A single quad over the whole board at sea level. The colours follow the layout of AddVertex,
// with flag 0 and sheet 255.
ChartMeshData ChartReliefGeometry::BuildSea(const ChartHeightField* field, const ChartMetrics* metrics)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    if (metrics == nullptr)
        throw ArgumentNullError("metrics");
    ChartMeshData sea;
    const float y = static_cast<float>(metrics->SeaLevelM());
    const float w = static_cast<float>(metrics->BoardWidthM());
    const float d = static_cast<float>(metrics->BoardDepthM());
    sea.Positions = {0.0f, y, 0.0f, w, y, 0.0f, 0.0f, y, d, w, y, d};
    sea.Normals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    sea.Uvs = {0, 0, 1, 0, 0, 1, 1, 1};
    sea.Colors = {0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255};
    // Both triangles are ordered so that their cross product points up, the same rule AddTriangle
    // applies to the relief.
    sea.Indices = {0, 2, 3, 0, 3, 1};
    return sea;
}

} // namespace Duskvane::Presentation
