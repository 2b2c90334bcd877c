/*
 * Scatters headlands, one ridge and a few islands in the sea around the map, then answers queries
 * about their heights, counts and ring radii. Build derives a seed from the field and passes a
 * single generator through the placement steps: the four sides, the ridge, then the islands. Each
 * candidate is tested against the distance limits and the features already accepted, so a changed
 * draw or a swapped step alters what follows. Candidates that do not fit are retried or dropped,
 * so the number of features varies.
 */
#include "TerrainBorderPlan.h"

#include "Contracts/Errors.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
// Tied to BoundDirections: half a step is pi / BoundDirections, so a different count needs a
// different value here.
constexpr double CosHalfStep = 0.9999247018391445; // cos(pi / 256)

// Outward directions by side: 0 is -z, 1 is +z, 2 is -x and 3 is +x. ChunkOf and SideCell use the
// same numbering.
constexpr double Normals[4][2] = {{0.0, -1.0}, {0.0, 1.0}, {-1.0, 0.0}, {1.0, 0.0}};

template <typename F>
void ForEachDirection(F visit)
{
    for (int32_t k = 0; k < TerrainBorderPlan::BoundDirections; ++k)
    {
        const double a = 2.0 * Pi * k / TerrainBorderPlan::BoundDirections;
        visit(std::cos(a), std::sin(a));
    }
}

void CheckDistance(double value, const char* name)
{
    // The negated test also refuses NaN, and isfinite refuses infinity, so the placement below
    // works with finite distances.
    if (!(value >= 64.0 && std::isfinite(value)))
        throw ArgumentOutOfRangeError(name, "at least 64 logical m");
}

} // namespace

// --- Generator --------------------------------------------------------------------------------

uint32_t TerrainBorderPlan::Rng::Next() noexcept
{
    // A xorshift step. It never turns a nonzero state into zero, but a zero state would stay zero
    // for good, which is why ScenarioSeed does not return 0.
    _s ^= _s << 13;
    _s ^= _s >> 17;
    _s ^= _s << 5;
    return _s;
}

// Dividing by 2^32 keeps the result below 1, even for the largest 32-bit value.
double TerrainBorderPlan::Rng::Unit() noexcept { return Next() / 4294967296.0; }

double TerrainBorderPlan::Rng::Angle() noexcept { return Unit() * 2.0 * Pi; }

// --- Plan -------------------------------------------------------------------------------------

TerrainBorderPlan::TerrainBorderPlan(const TerrainField* f, double extentM, double maxVantageM, uint32_t seed,
                                     std::vector<TerrainBorderFeature> features)
    : _field(f), _extentM(extentM), _maxVantageDistanceM(maxVantageM), _seed(seed), _features(std::move(features))
{
}

TerrainBorderPlan TerrainBorderPlan::Build(const TerrainField* f, double extentM, double maxVantageDistanceM)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    CheckDistance(extentM, "extentM");
    CheckDistance(maxVantageDistanceM, "maxVantageDistanceM");
    const uint32_t seed = ScenarioSeed(f);
    Rng rng(seed);
    std::vector<TerrainBorderFeature> features;
    const Placement at(f, extentM, maxVantageDistanceM);
    // The order is part of the result: later features have to avoid earlier ones, and all of them
    // draw from the same generator.
    for (int32_t side = 0; side < 4; ++side)
        AddHeadlands(at, side, rng, features);
    AddRidge(at, rng, features);
    AddIslands(at, rng, features);
    return TerrainBorderPlan(f, extentM, maxVantageDistanceM, seed, std::move(features));
}

uint32_t TerrainBorderPlan::Fnv(uint32_t h, uint32_t v) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        // Takes the bytes from low to high by shifting, so the hash does not depend on the
        // machine's byte order.
        h ^= (v >> (8 * k)) & 0xFFu;
        h *= 16777619u;
    }
    return h;
}

uint32_t TerrainBorderPlan::ScenarioSeed(const TerrainField* f)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    uint32_t h = 0x811C9DC5u;
    h = Fnv(h, static_cast<uint32_t>(f->GridWidth()));
    h = Fnv(h, static_cast<uint32_t>(f->GridDepth()));
    // The cell size of a built field came from whole millimetres; clamp before the conversion
    // anyway so no value can make it undefined.
    const double mm = std::nearbyint(f->CellSizeM() * 1000.0);
    // The comparison of mm with itself fails only for NaN, which is hashed as 0. A cell of 2.5 is
    // hashed as 2500.
    const double bounded = mm == mm ? std::clamp(mm, -2147483648.0, 2147483647.0) : 0.0;
    h = Fnv(h, static_cast<uint32_t>(static_cast<int32_t>(bounded)));
    // Cells are hashed row by row along x, so the same classes in another arrangement normally
    // give another seed.
    for (int32_t cz = 0; cz < f->GridDepth(); ++cz)
        for (int32_t cx = 0; cx < f->GridWidth(); ++cx)
            h = Fnv(h, static_cast<uint32_t>(f->ClassAt(cx, cz)));
    h = Fnv(h, f->Settings().NoiseSeed);
    return h != 0 ? h : 0x9E3779B9u;
}

// --- Tests and moves --------------------------------------------------------------------------

bool TerrainBorderPlan::Fits(const Placement& at, const TerrainBorderFeature& b) noexcept
{
    const double reach = b.Reach();
    const double e = at.ExtentM, w = at.F->WidthM(), d = at.F->DepthM();
    // The whole reach must stay 8 inside the map grown by the extent: with extent 200 and width
    // 100, x runs from -192 to 292. A NaN fails the negated test.
    if (!(b.CentreX - reach >= 8.0 - e && b.CentreX + reach <= e + w - 8.0 && b.CentreZ - reach >= 8.0 - e &&
          b.CentreZ + reach <= e + d - 8.0))
        return false;
    return FarthestFromVantage(at.F, b) <= at.MaxVantageM;
}

// Gives an upper bound on the distance from any vantage point to any point of the feature. Vantage
// points fill the map's rectangle, extended by VantageBehindM towards -z.
double TerrainBorderPlan::FarthestFromVantage(const TerrainField* f, const TerrainBorderFeature& b)
{
    if (f == nullptr)
        throw ArgumentNullError("f");
    const double w = f->WidthM(), d = f->DepthM();
    double most = 0.0;
    ForEachDirection([&](double dx, double dz) {
        // For one direction, this is the feature's farthest point minus the vantage rectangle's
        // nearest one. The largest such difference over all directions is the greatest distance.
        const double value = b.Support(dx, dz) + dx * b.CentreX + dz * b.CentreZ -
                             (std::min(0.0, dx * w) + std::min(-VantageBehindM * dz, dz * d));
        most = std::max(most, value);
    });
    // The true direction can lie up to half a step from a sampled one, which shortens the measured
    // value by at most this cosine. Dividing by it keeps the result from being too small.
    return most / CosHalfStep;
}

// Measures the gap between feature and map as the widest separation over the sampled directions.
// It is negative when they overlap, and sampling can only make it too small, so comparing it with
// a minimum clearance errs towards refusing.
double TerrainBorderPlan::MapGap(const TerrainField& f, const TerrainBorderFeature& b) noexcept
{
    const double w = f.WidthM(), d = f.DepthM();
    double widest = -std::numeric_limits<double>::infinity();
    ForEachDirection([&](double dx, double dz) {
        const double value =
            dx * b.CentreX + dz * b.CentreZ - b.Support(-dx, -dz) - (std::max(0.0, dx * w) + std::max(0.0, dz * d));
        widest = std::max(widest, value);
    });
    return widest;
}

double TerrainBorderPlan::MapDistance(const TerrainField& f, double x, double z) noexcept
{
    // Zero on an axis where the point is within the map. For a map of 100 by 80, the point (-3,
    // 84) gives 3 and 4, so a distance of 5.
    const double dx = std::max({-x, 0.0, x - f.WidthM()});
    const double dz = std::max({-z, 0.0, z - f.DepthM()});
    return std::sqrt(dx * dx + dz * dz);
}

bool TerrainBorderPlan::Clear(std::span<const TerrainBorderFeature> placed, const TerrainBorderFeature& b) noexcept
{
    for (const TerrainBorderFeature& p : placed)
    {
        const double dx = p.CentreX - b.CentreX, dz = p.CentreZ - b.CentreZ;
        const double dist = std::sqrt(dx * dx + dz * dz);
        // Centres that coincide have no direction between them and would divide by zero, so they
        // count as a clash.
        if (dist <= 1e-9)
            return false;
        const double ux = dx / dist, uz = dz / dist;
        // Asks for 5 percent more than the two supports along the line between the centres:
        // supports of 10 and 20 need a distance of 31.5.
        if (dist < 1.05 * (p.Support(ux, uz) + b.Support(ux, uz)))
            return false;
    }
    return true;
}

// Returns a copy with its centre at distance t from the map's centre along (dx, dz). The chunk
// depends on the position, so it is worked out again here.
TerrainBorderFeature TerrainBorderPlan::Moved(const Placement& at, const TerrainBorderFeature& s, double dx, double dz,
                                              double t) noexcept
{
    TerrainBorderFeature m = s;
    m.CentreX = at.F->WidthM() / 2.0 + dx * t;
    m.CentreZ = at.F->DepthM() / 2.0 + dz * t;
    m.Chunk = ChunkOf(*at.F, at.ExtentM, m.CentreX, m.CentreZ);
    return m;
}

double TerrainBorderPlan::OutermostFit(const Placement& at, const TerrainBorderFeature& s, double dx, double dz,
                                       double tFrom) noexcept
{
    // NaN tells the caller that even the starting distance does not fit. Callers must test for it
    // before using the result.
    if (!Fits(at, Moved(at, s, dx, dz, tFrom)))
        return std::numeric_limits<double>::quiet_NaN();
    double lo = tFrom;
    // Lies beyond both limits for a unit direction, so the search starts with a fitting lower end
    // and a failing upper end.
    double hi = 2.0 * (at.ExtentM + at.F->WidthM() + at.F->DepthM() + at.MaxVantageM) + tFrom;
    // Bisection works because the limits in Fits leave a single unbroken stretch along a ray. 48
    // halvings shrink a span of 2000 to far less than a millionth, and lo has passed Fits at each
    // step.
    for (int k = 0; k < 48; ++k)
    {
        const double mid = (lo + hi) / 2.0;
        if (Fits(at, Moved(at, s, dx, dz, mid)))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

int32_t TerrainBorderPlan::ChunkOf(const TerrainField& f, double extentM, double x, double z) noexcept
{
    // Offsets are scaled by the half size including the extent, so the chunks meet on the
    // diagonals of the whole area. With a 100 by 100 map and extent 150, the point (250, 100)
    // gives u = 1 and v = 0.25, hence chunk 3. Ties go to the z sides.
    const double u = (x - f.WidthM() / 2.0) / (f.WidthM() / 2.0 + extentM);
    const double v = (z - f.DepthM() / 2.0) / (f.DepthM() / 2.0 + extentM);
    if (std::fabs(v) >= std::fabs(u))
        return v >= 0.0 ? 1 : 0;
    return u >= 0.0 ? 3 : 2;
}

void TerrainBorderPlan::SideCell(const TerrainField& f, int32_t side, int32_t along, int32_t depth, int32_t& cx,
                                 int32_t& cz) noexcept
{
    // Depth 0 is the row of cells at the map's edge and grows inwards, while along rises with x or
    // z on all sides.
    switch (side)
    {
    case 0: cx = along; cz = depth; break;
    case 1: cx = along; cz = f.GridDepth() - 1 - depth; break;
    case 2: cx = depth; cz = along; break;
    default: cx = f.GridWidth() - 1 - depth; cz = along; break;
    }
}

// --- Placement --------------------------------------------------------------------------------

void TerrainBorderPlan::AddHeadlands(const Placement& at, int32_t side, Rng& rng, std::vector<TerrainBorderFeature>& into)
{
    const TerrainField& f = *at.F;
    const bool alongX = side == 0 || side == 1;
    const int32_t n = alongX ? f.GridWidth() : f.GridDepth();
    // Limited to the map's own size, so that a narrow map is not probed past its far edge.
    const int32_t probe = std::min(CoastProbeCells, alongX ? f.GridDepth() : f.GridWidth());
    const TerrainFieldSettings& s = f.Settings();
    int32_t bestStart = 0, bestLength = 0;
    double bestLevel = 0.0;
    int32_t runStart = 0, runLength = 0;
    double runLevel = 0.0;
    // Runs one step past the last cell. That step has no level, so a run reaching the end of the
    // side is closed and compared like the others.
    for (int32_t along = 0; along <= n; ++along)
    {
        bool hasLevel = false;
        double level = 0.0;
        for (int32_t depth = 0; along < n && depth < probe && !hasLevel; ++depth)
        {
            int32_t cx, cz;
            SideCell(f, side, along, depth, cx, cz);
            const TerrainClass c = f.ClassAt(cx, cz);
            if (IsCoastLand(c))
            {
                hasLevel = true;
                // The first coast land cell counted from the edge sets the level, with HillY as
                // the upper limit.
                level = std::min(s.TargetOf(c), s.HillY);
            }
        }
        if (hasLevel)
        {
            if (runLength == 0)
            {
                runStart = along;
                runLevel = 0.0;
            }
            ++runLength;
            runLevel = std::max(runLevel, level);
            continue;
        }
        // The strict comparison keeps the earlier of two equally long runs. The pattern land,
        // land, gap, land, land, land ends with start 3 and length 3.
        if (runLength > bestLength)
        {
            bestStart = runStart;
            bestLength = runLength;
            bestLevel = runLevel;
        }
        runLength = 0;
    }
    if (bestLength < MinCoastRunCells)
        return;
    const double u = rng.Unit();
    // The middle falls between 15 and 85 percent of the run, away from its ends. A run from cell
    // 10 over 20 cells of size 2, with u = 0.5, gives 40.
    AddHeadland(at, side, f.CellSizeM() * (bestStart + (0.15 + 0.7 * u) * bestLength), f.CellSizeM() * bestLength,
                bestLevel, rng, into);
}

void TerrainBorderPlan::AddHeadland(const Placement& at, int32_t side, double mid, double runM, double level, Rng& rng,
                                    std::vector<TerrainBorderFeature>& into)
{
    // All draws happen before any test, so a headland takes the same number of random values
    // whether it is kept or dropped.
    const double u1 = rng.Unit(), u2 = rng.Unit(), u3 = rng.Unit(), u4 = rng.Unit(), u5 = rng.Unit();
    const double p2 = rng.Angle(), p3 = rng.Angle(), p5 = rng.Angle(), pc = rng.Angle();
    const double nx = Normals[side][0], nz = Normals[side][1];
    // Turns the headland's axis up to 12 degrees to either side of the outward direction.
    const double phi = (u4 - 0.5) * 0.41887902047863906;
    TerrainBorderFeature b(TerrainBorderKind::Headland, 0.0, 0.0, std::cos(phi) * nx - std::sin(phi) * nz,
                           std::cos(phi) * nz + std::sin(phi) * nx, 12.0 + 18.0 * u2,
                           std::clamp(runM * 0.25, 6.0, 18.0) * (0.75 + 0.4 * u1),
                           std::clamp(level * (0.85 + 0.15 * u5), 0.5, 1.25), 0.55, p2, p3, p5, pc, side);
    const double channel = std::max(MinChannelM, 3.0 + 3.0 * u3);
    // The support towards the map is added to the channel width, so the near shore, not the
    // centre, keeps the channel from the map's edge. Side 0 is pushed out further.
    const double o = (side == 0 ? NearSideExtraM : 0.0) + channel + b.Support(-nx, -nz);
    const TerrainField& f = *at.F;
    switch (side)
    {
    case 0: b.CentreX = mid; b.CentreZ = -o; break;
    case 1: b.CentreX = mid; b.CentreZ = f.DepthM() + o; break;
    case 2: b.CentreX = -o; b.CentreZ = mid; break;
    default: b.CentreX = f.WidthM() + o; b.CentreZ = mid; break;
    }
    // There is no second try: a headland that does not fit or comes too close to another is left
    // out.
    if (Fits(at, b) && Clear(into, b))
        into.push_back(b);
}

void TerrainBorderPlan::AddRidge(const Placement& at, Rng& rng, std::vector<TerrainBorderFeature>& into)
{
    const double e = at.ExtentM, w = at.F->WidthM(), d = at.F->DepthM();
    for (int32_t attempt = 0; attempt < 24; ++attempt)
    {
        const double u1 = rng.Unit(), u2 = rng.Unit(), u3 = rng.Unit(), u4 = rng.Unit(), u5 = rng.Unit();
        const double p2 = rng.Angle(), p3 = rng.Angle(), p5 = rng.Angle(), pc = rng.Angle();
        // Between 60 and 120 degrees, so the ridge lies beyond the map's +z side.
        const double alpha = (60.0 + 60.0 * u1) * Deg;
        const double dx = std::cos(alpha), dz = std::sin(alpha);
        const double a = 50.0 + 35.0 * u2;
        // The long axis stands across the direction from the map's centre, give or take 20
        // degrees.
        const double axis = alpha + 90.0 * Deg + (u4 - 0.5) * 0.6981317007977318;
        const TerrainBorderFeature ridge(TerrainBorderKind::Island, 0.0, 0.0, std::cos(axis), std::sin(axis), a,
                                         a * (0.2 + 0.12 * u3), 2.2 + 1.2 * u5, 0.8, p2, p3, p5, pc, 0);
        const double reach = ridge.Reach();
        // Caps the distance by the z and x limits of the extent. The floor of 1e-6 avoids a
        // division by zero when the ridge lies straight ahead and dx is almost 0.
        const double t1 = std::min(e + d / 2.0 - 8.0 - 0.6 * reach, (e + w / 2.0 - 8.0 - reach) / std::max(std::fabs(dx), 1e-6));
        const double t2 = OutermostFit(at, ridge, dx, dz, 0.0);
        if (std::isnan(t2))
            continue;
        double t = std::min(t1, t2);
        // Pulls the ridge in by 6 percent per try, for example 200, 188, 176.7. OutermostFit knows
        // nothing of the map or the headlands, so both are checked here.
        for (int32_t tries = 0; tries < 6; ++tries)
        {
            const TerrainBorderFeature m = Moved(at, ridge, dx, dz, t);
            if (Fits(at, m) && MapGap(*at.F, m) >= IslandClearanceM && Clear(into, m))
            {
                into.push_back(m);
                return;
            }
            t *= 0.94;
        }
    }
}

void TerrainBorderPlan::AddIslands(const Placement& at, Rng& rng, std::vector<TerrainBorderFeature>& into)
{
    const TerrainField& f = *at.F;
    const double w = f.WidthM(), d = f.DepthM();
    const uint32_t n = rng.Next();
    // Gives 5 to 7 slots. A slot that fails all 24 attempts stays empty.
    const int32_t slots = 5 + static_cast<int32_t>(n % 3u);
    for (int32_t slot = 0; slot < slots; ++slot)
        for (int32_t attempt = 0; attempt < 24; ++attempt)
        {
            const double u0 = rng.Unit();
            double alphaDeg;
            // The first three islands go to the +z side, between 30 and 150 degrees. Of the
            // others, about three in four fall between -25 and 205 degrees and the rest anywhere.
            if (slot < 3)
                alphaDeg = 30.0 + 120.0 * u0;
            else
            {
                const double a = rng.Unit();
                alphaDeg = u0 < 0.75 ? 230.0 * a - 25.0 : a * 360.0;
            }
            const double dx = std::cos(alphaDeg * Deg), dz = std::sin(alphaDeg * Deg);
            // The same value scales size and peak here and picks the distance below, so islands
            // farther out tend to be larger. The exponent lifts it a little: 0.5 becomes about
            // 0.57.
            const double s = std::pow(rng.Unit(), 0.8);
            const double sizeU = rng.Unit();
            const double semiA = (0.7 + 0.6 * s) * (6.0 + 18.0 * sizeU);
            const double semiB = semiA * (0.45 + 0.45 * rng.Unit());
            const double axis = 2.0 * Pi * rng.Unit();
            const double peak = (0.5 + 0.5 * s) * 1.8 * rng.Unit() + 0.6;
            const double exponent = 1.0 + 0.6 * rng.Unit();
            const double p2 = rng.Angle(), p3 = rng.Angle(), p5 = rng.Angle(), pc = rng.Angle();
            const TerrainBorderFeature island(TerrainBorderKind::Island, 0.0, 0.0, std::cos(axis), std::sin(axis), semiA,
                                              semiB, peak, exponent, p2, p3, p5, pc, 0);
            const double r = island.Reach() + IslandClearanceM;
            constexpr double most = std::numeric_limits<double>::max();
            // Distance along the ray to the map's edge on each axis; the smaller one is where the
            // ray leaves the map. A ray almost parallel to an edge gets the largest double instead
            // of a division by nearly 0.
            const double tx = std::fabs(dx) > 1e-9 ? (w / 2.0) / std::fabs(dx) : most;
            const double tz = std::fabs(dz) > 1e-9 ? (d / 2.0) / std::fabs(dz) : most;
            double tFrom = r + std::min(tx, tz);
            const auto distanceAt = [&](double t) { return MapDistance(f, w / 2.0 + dx * t, d / 2.0 + dz * t); };
            // A slanted ray gains distance from the map more slowly than t grows, so the start is
            // pushed on by what is missing. For a 100 by 100 map, 30 degrees and r = 20, t = 77.7
            // is only 17.3 away; the next t, 80.9, is enough.
            for (int32_t k = 0; k < 8; ++k)
            {
                const double dist = distanceAt(tFrom);
                if (dist >= r)
                    break;
                tFrom += (r - dist) + 0.5;
            }
            if (distanceAt(tFrom) < r)
                continue;
            const double fit = OutermostFit(at, island, dx, dz, tFrom);
            if (std::isnan(fit))
                continue;
            // Zero places the island as near as allowed and 1 at the outermost fit: with tFrom =
            // 80, fit = 200 and s = 0.5 it lands at 140.
            const TerrainBorderFeature m = Moved(at, island, dx, dz, tFrom + s * (fit - tFrom));
            if (Fits(at, m) && Clear(into, m))
            {
                into.push_back(m);
                break;
            }
        }
}

// --- Queries ----------------------------------------------------------------------------------

double TerrainBorderPlan::FeatureHeight(int32_t feature, double t, double theta) const noexcept
{
    assert(feature >= 0 && static_cast<size_t>(feature) < _features.size());
    const TerrainBorderFeature& b = _features[static_cast<size_t>(feature)];
    const double ws = _field->Settings().WaterSurfaceY;
    // Points beyond the shore get one constant height below the surface, which the foot ring in
    // BuildChunk uses.
    if (t > 1.0)
        return ws - UnderwaterDepthM;
    const double base = ws + ShoreLipM;
    const double q = 1.0 - t * t;
    // At the shore, t = 1, this is 0 and the height equals the lip above the water. With exponent
    // 1 and t = 0.5 it is 0.75.
    const double p = q > 0.0 ? std::pow(q, b.Exponent) : 0.0;
    // The sine adds three waves around the feature of up to 12 percent. Their strength grows with
    // t, so the peak is the same from all angles.
    return base + (1.0 + 0.12 * t * std::sin(3.0 * theta + b.PhaseCrest)) * (b.PeakY - base) * p;
}

int32_t TerrainBorderPlan::FeatureCount(int32_t chunk) const noexcept
{
    // A chunk number out of range counts 0 here; BuildChunk checks the range itself.
    return static_cast<int32_t>(std::count_if(_features.begin(), _features.end(),
                                              [chunk](const TerrainBorderFeature& b) { return b.Chunk == chunk; }));
}

std::vector<double> TerrainBorderPlan::LandRings(int32_t lod)
{
    // Radii must rise and end at 1.0, the shore, since BuildChunk joins neighbouring rings and
    // puts the foot ring right after the last one.
    if (Clamp(lod) == 0)
        return {0.3, 0.55, 0.75, 0.9, 1.0};
    return {0.6, 1.0};
}

} // namespace Duskvane::Presentation
