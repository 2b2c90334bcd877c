/*
 * Turns a grid of cell classes into a height lattice and answers interpolated queries on it. Build
 * checks the scenario and passes it to the constructor, which sizes the member arrays and runs the
 * build steps in a fixed order. Cell levels are diffused and clamped, averaged onto lattice
 * points, then smoothed and given noise; decks, normals, colour fields, splats and the height
 * range are derived from the result. The steps communicate through the member arrays, so moving
 * one can make it read values that are not ready. Point queries use Locate to find a quad and
 * blend its four corners.
 */
#include "TerrainField.h"

#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ChartNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// Marks "no deck" in the cell and point deck arrays. NaN compares unequal even to itself, so
// readers must test with std::isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Pi = 3.14159265358979323846;

double Smooth01(double s) noexcept { return TerrainField::SmoothStep(0.0, 1.0, s); }
// NaN fails the first comparison and comes out as 0.
double Clamp01(double v) noexcept { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }
double Lerp(double a, double b, double t) noexcept { return a + (b - a) * t; }
// a and b are the low-z corners, c and d the high-z ones; fu blends along x within each pair, then
// fv blends the two results along z.
double Bilerp(double a, double b, double c, double d, double fu, double fv) noexcept
{
    return Lerp(Lerp(a, b, fu), Lerp(c, d, fu), fv);
}

// The cell of a coordinate along an axis: floor(v / size) clamped into 0..n-1 in double before
// the conversion, so NaN and infinite coordinates give a defined cell.
int32_t AxisCell(double v, double size, int32_t n) noexcept
{
    const double q = std::floor(v / size);
    // The negated test sends NaN to cell 0 along with negative values, because NaN fails every
    // ordered comparison.
    if (!(q >= 0.0))
        return 0;
    if (q >= static_cast<double>(n - 1))
        return n - 1;
    return static_cast<int32_t>(q);
}

// The quad along one lattice axis holding a coordinate: its low index and the fraction.
void AxisQuad(double v, double step, int32_t n, int32_t& index, double& fraction) noexcept
{
    double u = v / step;
    // Only NaN differs from itself. It has to go before the clamp, which would let it through to
    // the integer conversion.
    if (!(u == u))
        u = 0.0;
    u = std::clamp(u, 0.0, static_cast<double>(n - 1));
    // Stopping at n - 2 keeps index + 1 a valid corner. With n = 5 and u = 4 the index is 3 and
    // the fraction 1, so the far edge is still reached exactly. This needs n >= 2; a lattice axis
    // has at least 3 points for a grid of one cell.
    index = std::min(static_cast<int32_t>(std::floor(u)), n - 2);
    fraction = u - index;
}

} // namespace

// The four cells a lattice point touches: A (low x, low z), B (high x, low z), C (low x, high z),
// D (high x, high z); a slot may repeat a cell.
struct TerrainField::Slots
{
    // The three arrays share one index: slots 0 to 3 are A to D, and Class[k] is the class of cell
    // (X[k], Z[k]).
    std::array<int32_t, 4> X;
    std::array<int32_t, 4> Z;
    std::array<TerrainClass, 4> Class;
};

TerrainField TerrainField::Build(const ScenarioDef* scenario, const TerrainFieldSettings* settings,
                                 const std::vector<double>* authoredCellHeights)
{
    if (scenario == nullptr)
        throw ArgumentNullError("scenario");
    if (scenario->GridWidth <= 0 || scenario->GridDepth <= 0)
        throw ArgumentError("grid must be at least 1 x 1", "scenario");
    if (scenario->CellMm <= 0)
        throw ArgumentError("cell size must be positive", "scenario");
    // Widened before multiplying, so a large grid cannot overflow 32 bits and slip past the length
    // checks below.
    const int64_t cells = static_cast<int64_t>(scenario->GridWidth) * scenario->GridDepth;
    if (static_cast<int64_t>(scenario->Terrain.size()) != cells)
        throw ArgumentError("terrain must have GridWidth x GridDepth cells", "scenario");
    if (authoredCellHeights != nullptr && static_cast<int64_t>(authoredCellHeights->size()) != cells)
        throw ArgumentError("authored heights must have one value per cell", "authoredCellHeights");
    std::vector<TerrainClass> classes(static_cast<size_t>(cells));
    for (size_t n = 0; n < classes.size(); ++n)
        classes[n] = ClassOf(scenario->Terrain[n]);
    const TerrainFieldSettings defaults;
    // Millimetres become metres here: a CellMm of 2500 gives cells of 2.5 m and lattice steps of
    // 1.25 m.
    return TerrainField(scenario->GridWidth, scenario->GridDepth, scenario->CellMm / 1000.0, std::move(classes),
                        settings != nullptr ? *settings : defaults, authoredCellHeights);
}

TerrainField::TerrainField(int32_t w, int32_t d, double cellM, std::vector<TerrainClass> classes,
                           const TerrainFieldSettings& settings, const std::vector<double>* authored)
    : _settings(settings), _gridWidth(w), _gridDepth(d), _cellSizeM(cellM), _stepM(cellM / 2.0),
      _latticeX(2 * w + 1), _latticeZ(2 * d + 1), _class(std::move(classes))
{
    const size_t cellCount = static_cast<size_t>(w) * static_cast<size_t>(d);
    const size_t pointCount = static_cast<size_t>(_latticeX) * static_cast<size_t>(_latticeZ);
    // Build passes exactly one class per cell. For a direct call with another length, missing
    // cells become Ground and extra ones are dropped.
    _class.resize(cellCount, TerrainClass::Ground);

    std::vector<double> targets(cellCount);
    for (size_t n = 0; n < cellCount; ++n)
    {
        // The size test lets a direct caller pass a shorter list; cells past its end use the class
        // target, as non-finite entries do.
        const bool useAuthored = authored != nullptr && n < authored->size() && std::isfinite((*authored)[n]);
        targets[n] = useAuthored ? (*authored)[n] : _settings.TargetOf(_class[n]);
    }
    _cellLevel = targets;
    _cellDeck.assign(cellCount, NaN);
    _height.assign(pointCount, 0.0);
    _nx.assign(pointCount, 0.0f);
    _ny.assign(pointCount, 1.0f);
    _nz.assign(pointCount, 0.0f);
    _splat.assign(pointCount * 5, 0.0f);
    _cliff.assign(pointCount, 0.0f);
    _free.assign(pointCount, 0);
    _landing.assign(pointCount, 0);
    _tint.assign(pointCount, 0.0f);
    _shore.assign(pointCount, 0.0f);
    _deck.assign(pointCount, NaN);

    // Clamping follows diffusion because diffusion can carry a level across the waterline. Decks
    // come after noise since landing points copy the finished ground height, and normals need the
    // final heights too. Splats come after the normals and colour fields because they read the
    // slope and the shore mask.
    DiffuseCells();
    ClampCells();
    AssembleLattice(targets);
    SmoothLattice();
    AddNoise();
    SolveDecks();
    AssembleDecks();
    ComputeNormals();
    ComputeColourFields();
    ComputeSplats();
    ComputeRange();
}

TerrainClass TerrainField::ClassOf(TerrainKind kind) noexcept
{
    switch (kind)
    {
    case TerrainKind::Water: return TerrainClass::Water;
    case TerrainKind::Cliff: return TerrainClass::Cliff;
    case TerrainKind::Hill: return TerrainClass::Hill;
    case TerrainKind::Shore: return TerrainClass::Shore;
    case TerrainKind::Bridge: return TerrainClass::Bridge;
    // Kinds without a case of their own count as Ground.
    default: return TerrainClass::Ground;
    }
}

double TerrainField::SmoothStep(double e0, double e1, double x) noexcept
{
    const double s = (x - e0) / (e1 - e0);
    // Also settles equal edges: x at the edge gives 0 / 0, which is NaN and returns 0, while x
    // above it gives infinity and returns 1, so the ramp becomes a hard step.
    if (!(s > 0.0))
        return 0.0;
    if (s >= 1.0)
        return 1.0;
    // A quarter of the way along gives 0.0625 x 2.5 = 0.15625, and halfway gives 0.5.
    return s * s * (3.0 - 2.0 * s);
}

// --- Build steps ------------------------------------------------------------------------------

TerrainField::Slots TerrainField::SlotsOf(int32_t i, int32_t j) const noexcept
{
    // An odd lattice index lies in the middle of a cell, so both sides name that cell. An even one
    // lies on the border between cells s / 2 - 1 and s / 2, clamped at the grid's rim. With n = 3,
    // index 3 gives cells 1 and 1, index 4 gives 1 and 2, and index 0 gives 0 and 0.
    const auto axis = [](int32_t s, int32_t n, int32_t& lo, int32_t& hi) {
        if (s % 2 == 1)
            lo = hi = s / 2;
        else
        {
            lo = std::clamp(s / 2 - 1, 0, n - 1);
            hi = std::clamp(s / 2, 0, n - 1);
        }
    };
    int32_t x0, x1, z0, z1;
    axis(i, _gridWidth, x0, x1);
    axis(j, _gridDepth, z0, z1);
    Slots s{{x0, x1, x0, x1}, {z0, z0, z1, z1}, {}};
    for (int k = 0; k < 4; ++k)
        s.Class[static_cast<size_t>(k)] = ClassAt(s.X[static_cast<size_t>(k)], s.Z[static_cast<size_t>(k)]);
    return s;
}

// Evens out levels between neighbouring cells. Each pass reads _cellLevel and writes next, then
// swaps them, so the result does not depend on the order in which cells are visited.
void TerrainField::DiffuseCells()
{
    std::vector<double> next(_cellLevel.size());
    // Nothing flows into or out of a cliff, nor between a hill and water or a bridge, so those
    // height steps survive the smoothing.
    const auto open = [](TerrainClass a, TerrainClass b) {
        return a != TerrainClass::Cliff && b != TerrainClass::Cliff && !IsHardPair(a, b);
    };
    for (int32_t it = 0; it < _settings.SmoothIterations; ++it)
    {
        for (int32_t cz = 0; cz < _gridDepth; ++cz)
            for (int32_t cx = 0; cx < _gridWidth; ++cx)
            {
                const size_t n = Cell(cx, cz);
                const TerrainClass own = _class[n];
                const double level = _cellLevel[n];
                if (own == TerrainClass::Cliff)
                {
                    next[n] = level;
                    continue;
                }
                const auto term = [&](int32_t x, int32_t z) {
                    // A neighbour that is off the grid or closed off stands in with the cell's own
                    // level, which adds nothing to the difference below.
                    if (!InGrid(x, z, _gridWidth, _gridDepth))
                        return level;
                    const size_t m = Cell(x, z);
                    return open(own, _class[m]) ? _cellLevel[m] : level;
                };
                const double sum = term(cx - 1, cz) + term(cx + 1, cz) + term(cx, cz - 1) + term(cx, cz + 1);
                // With level 1, neighbours 2, 1, 1, 1 and a rate of 0.2, the sum is 5 and the new
                // level 1 + 0.2 x (5 - 4) = 1.2. A rate above 0.25 would give the cell's own level
                // a negative weight.
                next[n] = level + _settings.SmoothRate * (sum - 4.0 * level);
            }
        _cellLevel.swap(next);
    }
}

// Puts cells back on their own side of the waterline after diffusion. With the surface at 0 and a
// margin of 0.1, a water cell that drifted to 0.05 returns to -0.1. Cliffs are neither wet nor
// land and keep their level.
void TerrainField::ClampCells()
{
    const double wet = _settings.WaterSurfaceY - _settings.WaterlineMargin;
    const double land = _settings.WaterSurfaceY + _settings.WaterlineMargin;
    for (size_t n = 0; n < _cellLevel.size(); ++n)
    {
        if (IsWet(_class[n]))
            _cellLevel[n] = std::min(_cellLevel[n], wet);
        else if (IsLand(_class[n]))
            _cellLevel[n] = std::max(_cellLevel[n], land);
    }
}

namespace
{
// The slots whose levels make up a non-landing point: no cliffs, and no hills when water or a
// bridge touches the point. Answers whether a slot was left out.
template <typename SlotsT>
bool IncludedSlots(const SlotsT& s, std::array<bool, 4>& included) noexcept
{
    // Wet slots are looked for first, because a single one excludes the hills in all the other
    // slots.
    bool anyWet = false;
    for (TerrainClass c : s.Class)
        anyWet = anyWet || TerrainField::IsWet(c);
    bool leftOut = false;
    for (size_t k = 0; k < 4; ++k)
    {
        const TerrainClass c = s.Class[k];
        // Without the hill rule a point between a hill at 2.0 and water at -0.5 would average to
        // 0.75; with it the point takes -0.5 and the bank stays steep.
        included[k] = c != TerrainClass::Cliff && !(anyWet && c == TerrainClass::Hill);
        leftOut = leftOut || !included[k];
    }
    return leftOut;
}

// Tells whether a bridge cell and a land cell share an edge at this point. The pairs are the edge
// neighbours A-B, C-D, A-C and B-D, so a bridge touching land only across a diagonal makes no
// landing.
template <typename SlotsT>
bool IsLanding(const SlotsT& s) noexcept
{
    constexpr std::array<std::array<size_t, 2>, 4> pairs{{{0, 1}, {2, 3}, {0, 2}, {1, 3}}};
    for (const auto& p : pairs)
    {
        // Slots repeat a cell in cell middles and along the rim; one cell cannot be both bridge
        // and land, so there is nothing to test.
        const bool sameCell = s.X[p[0]] == s.X[p[1]] && s.Z[p[0]] == s.Z[p[1]];
        if (sameCell)
            continue;
        const TerrainClass a = s.Class[p[0]];
        const TerrainClass b = s.Class[p[1]];
        if ((a == TerrainClass::Bridge && TerrainField::IsLand(b)) || (b == TerrainClass::Bridge && TerrainField::IsLand(a)))
            return true;
    }
    return false;
}
} // namespace

// Sets each point's height, cliff mask, and free and landing flags from its four slots. The flags
// steer the later steps: SmoothLattice moves only free points, while AddNoise and AssembleDecks
// treat landings apart.
void TerrainField::AssembleLattice(const std::vector<double>& targets)
{
    for (int32_t j = 0; j < _latticeZ; ++j)
        for (int32_t i = 0; i < _latticeX; ++i)
        {
            const size_t p = Point(i, j);
            const Slots s = SlotsOf(i, j);
            if (IsLanding(s))
            {
                // A landing averages its land slots alone, so the bridge's bed does not drag the
                // bank down. IsLanding guarantees at least one land slot, so count is not zero.
                double sum = 0.0;
                int32_t count = 0;
                for (size_t k = 0; k < 4; ++k)
                    if (IsLand(s.Class[k]))
                    {
                        sum += _cellLevel[Cell(s.X[k], s.Z[k])];
                        ++count;
                    }
                _height[p] = sum / count;
                _cliff[p] = 0.0f;
                // Not free, so smoothing leaves the landing at the level of the bank.
                _free[p] = 0;
                _landing[p] = 1;
                continue;
            }
            std::array<bool, 4> included{};
            const bool leftOut = IncludedSlots(s, included);
            bool anyCliff = false;
            double sum = 0.0;
            int32_t count = 0;
            for (size_t k = 0; k < 4; ++k)
            {
                anyCliff = anyCliff || s.Class[k] == TerrainClass::Cliff;
                if (included[k])
                {
                    sum += _cellLevel[Cell(s.X[k], s.Z[k])];
                    ++count;
                }
            }
            // A repeated cell is counted once per slot. In a cell's middle all four slots are the
            // same cell, so the average is that cell's level.
            if (count > 0)
            {
                _height[p] = sum / count;
                _cliff[p] = anyCliff ? 0.85f : 0.0f;
                // Only a point whose four slots all counted may be smoothed. Points against a
                // cliff or between a hill and water stay fixed, which keeps those edges sharp.
                _free[p] = !anyCliff && !leftOut ? 1 : 0;
            }
            else
            {
                // Reached only when all four slots are cliffs, since a wet slot is kept and a hill
                // is dropped only beside one. Cliff cells are neither diffused nor clamped, so
                // their targets still equal their levels.
                double t = 0.0;
                for (size_t k = 0; k < 4; ++k)
                    t += targets[Cell(s.X[k], s.Z[k])];
                _height[p] = t / 4.0;
                _cliff[p] = 1.0f;
                _free[p] = 0;
            }
        }
}

// Blurs the free points with a 3 x 3 kernel, then restores the waterline at the cell middles. As
// in DiffuseCells, a pass reads one buffer and writes the other.
void TerrainField::SmoothLattice()
{
    std::vector<double> next(_height.size());
    for (int32_t pass = 0; pass < LatticePasses; ++pass)
    {
        for (int32_t j = 0; j < _latticeZ; ++j)
            for (int32_t i = 0; i < _latticeX; ++i)
            {
                const size_t p = Point(i, j);
                const double own = _height[p];
                if (_free[p] == 0)
                {
                    next[p] = own;
                    continue;
                }
                const auto at = [&](int32_t a, int32_t b) {
                    if (!InGrid(a, b, _latticeX, _latticeZ))
                        return own;
                    const size_t q = Point(a, b);
                    // Fixed and outside points are replaced by the point's own height, so cliffs
                    // and landings do not bleed into the ground around them.
                    return _free[q] != 0 ? _height[q] : own;
                };
                const double edges = at(i - 1, j) + at(i + 1, j) + at(i, j - 1) + at(i, j + 1);
                const double diagonals = at(i - 1, j - 1) + at(i + 1, j - 1) + at(i - 1, j + 1) + at(i + 1, j + 1);
                // The weights add up to 4 + 4 x 2 + 4 x 1 = 16. With own height 1, one edge
                // neighbour at 2 and the rest at 1, the result is (4 + 10 + 4) / 16 = 1.125.
                next[p] = (4.0 * own + 2.0 * edges + diagonals) / 16.0;
            }
        _height.swap(next);
    }
    // Half of ClampCells' margin, so the blur may bring a cell middle closer to the water surface
    // but not across it.
    const double wet = _settings.WaterSurfaceY - _settings.WaterlineMargin / 2.0;
    const double land = _settings.WaterSurfaceY + _settings.WaterlineMargin / 2.0;
    // Odd indices are cell middles, where a single class applies. Border points may touch both wet
    // and land cells and are left as they are.
    for (int32_t j = 1; j < _latticeZ; j += 2)
        for (int32_t i = 1; i < _latticeX; i += 2)
        {
            const TerrainClass c = ClassAt(i / 2, j / 2);
            double& h = _height[Point(i, j)];
            if (IsWet(c))
                h = std::min(h, wet);
            else if (IsLand(c))
                h = std::max(h, land);
        }
}

// Noise that is unchanged by a half turn about the field's centre: each sample is averaged with
// the one at its mirrored position. Only points with both indices even are sampled; the rest are
// interpolated.
std::vector<double> TerrainField::SymmetricNoise(double wavelength, uint32_t seed, int32_t octaves) const
{
    std::vector<double> v(_height.size(), 0.0);
    for (int32_t j = 0; j < _latticeZ; j += 2)
        for (int32_t i = 0; i < _latticeX; i += 2)
        {
            const double x = i * _stepM, z = j * _stepM;
            // The last index, 2 x cells, is even, so the mirror of an even point is even as well
            // and receives the same two samples.
            const double xr = (_latticeX - 1 - i) * _stepM, zr = (_latticeZ - 1 - j) * _stepM;
            v[Point(i, j)] = (ChartNoise::Fbm(x / wavelength, z / wavelength, seed, octaves) +
                              ChartNoise::Fbm(xr / wavelength, zr / wavelength, seed, octaves)) /
                             2.0;
        }
    // Fills the gaps in the even rows first, because the odd rows below average whole even rows.
    // Each axis ends on an even index, so i + 1 and j + 1 stay inside.
    for (int32_t j = 0; j < _latticeZ; j += 2)
        for (int32_t i = 1; i < _latticeX; i += 2)
            v[Point(i, j)] = (v[Point(i - 1, j)] + v[Point(i + 1, j)]) / 2.0;
    for (int32_t j = 1; j < _latticeZ; j += 2)
        for (int32_t i = 0; i < _latticeX; ++i)
            v[Point(i, j)] = (v[Point(i, j - 1)] + v[Point(i, j + 1)]) / 2.0;
    return v;
}

void TerrainField::AddNoise()
{
    const std::vector<double> noise = SymmetricNoise(_settings.NoiseWavelengthM, _settings.NoiseSeed, _settings.NoiseOctaves);
    const double ws = _settings.WaterSurfaceY;
    for (int32_t j = 0; j < _latticeZ; ++j)
        for (int32_t i = 0; i < _latticeX; ++i)
        {
            const size_t p = Point(i, j);
            // Landings get no noise, as ground and deck have to meet there at one height.
            if (_landing[p] != 0)
                continue;
            const Slots s = SlotsOf(i, j);
            std::array<bool, 4> included{};
            // Only the mask is used here: the amplitude is averaged over the same slots that set
            // the height, so a dropped cliff or hill does not roughen the point.
            IncludedSlots(s, included);
            double sum = 0.0;
            int32_t count = 0;
            for (size_t k = 0; k < 4; ++k)
                if (included[k])
                {
                    sum += _settings.NoiseOf(s.Class[k]);
                    ++count;
                }
            double& h = _height[p];
            // All four slots are cliffs. These points use their own amplitude, without the
            // waterline fade or the side test below.
            if (count == 0)
            {
                if (_settings.CliffNoise > 0.0)
                    h = h + noise[p] * _settings.CliffNoise;
                continue;
            }
            const double amplitude = sum / count;
            if (!(amplitude > 0.0))
                continue;
            // Noise fades out near the waterline: none within 0.02 of the surface, half at 0.07
            // and full from 0.12, above or below.
            const double fade = SmoothStep(0.02, 0.12, std::fabs(h - ws));
            const double moved = h + noise[p] * amplitude * fade;
            // The product is positive only when the old and new heights lie on the same side of
            // the surface. Otherwise the height is kept, so noise does not turn shallow water into
            // land or the reverse.
            if ((h - ws) * (moved - ws) > 0.0)
                h = moved;
        }
}

// Finds a deck height for each bridge cell by looking along x and along z for the land at the ends
// of the span, then choosing between the two axes.
void TerrainField::SolveDecks()
{
    // Ends counts the sides that reach land, from 0 to 2; Level means something only when it is
    // above 0.
    struct SpanResult
    {
        double Level = 0.0;
        int32_t Ends = 0;
    };
    const auto span = [this](int32_t cx, int32_t cz, int32_t dx, int32_t dz) {
        // Steps over bridge cells to the first other cell and counts the steps, so a direct
        // neighbour is at distance 1.
        const auto walk = [&](int32_t sx, int32_t sz, int32_t& count) {
            int32_t x = cx + sx, z = cz + sz;
            count = 1;
            while (InGrid(x, z, _gridWidth, _gridDepth) && ClassAt(x, z) == TerrainClass::Bridge)
            {
                ++count;
                x += sx;
                z += sz;
            }
            // Water, a cliff or the rim of the grid ends the walk but gives the deck no support.
            const bool counts = InGrid(x, z, _gridWidth, _gridDepth) && IsLand(ClassAt(x, z));
            return std::pair<bool, double>{counts, counts ? CellLevel(x, z) : 0.0};
        };
        int32_t back = 0, fwd = 0;
        const auto backEnd = walk(-dx, -dz, back);
        const auto frontEnd = walk(dx, dz, fwd);
        SpanResult r;
        if (backEnd.first && frontEnd.first)
        {
            // Each end is weighted by the distance to the other, so the nearer one counts more.
            // With the back end at level 1 one cell away and the front end at level 2 three cells
            // away, the deck is (1 x 3 + 2 x 1) / 4 = 1.25.
            r.Level = (backEnd.second * fwd + frontEnd.second * back) / (back + fwd);
            r.Ends = 2;
        }
        else if (backEnd.first)
        {
            r.Level = backEnd.second;
            r.Ends = 1;
        }
        else if (frontEnd.first)
        {
            r.Level = frontEnd.second;
            r.Ends = 1;
        }
        return r;
    };
    const double lowest = _settings.WaterSurfaceY + _settings.BridgeClearance;
    for (int32_t cz = 0; cz < _gridDepth; ++cz)
        for (int32_t cx = 0; cx < _gridWidth; ++cx)
        {
            if (ClassAt(cx, cz) != TerrainClass::Bridge)
                continue;
            const SpanResult sx = span(cx, cz, 1, 0);
            const SpanResult sz = span(cx, cz, 0, 1);
            // An axis with land at both ends beats one with a single end, as it is the likelier
            // direction of crossing. Equal axes are averaged, and a bridge with no land on either
            // axis falls back to the lowest allowed level.
            double choice;
            if (sx.Ends == 2 && sz.Ends == 2)
                choice = (sx.Level + sz.Level) / 2.0;
            else if (sx.Ends == 2)
                choice = sx.Level;
            else if (sz.Ends == 2)
                choice = sz.Level;
            else if (sx.Ends == 1 && sz.Ends == 1)
                choice = (sx.Level + sz.Level) / 2.0;
            else if (sx.Ends == 1)
                choice = sx.Level;
            else if (sz.Ends == 1)
                choice = sz.Level;
            else
                choice = lowest;
            // Low banks do not pull a cell's deck below the clearance over the water.
            _cellDeck[Cell(cx, cz)] = std::max(choice, lowest);
        }
}

void TerrainField::AssembleDecks()
{
    for (int32_t j = 0; j < _latticeZ; ++j)
        for (int32_t i = 0; i < _latticeX; ++i)
        {
            const size_t p = Point(i, j);
            const Slots s = SlotsOf(i, j);
            double sum = 0.0;
            int32_t count = 0;
            for (size_t k = 0; k < 4; ++k)
                if (s.Class[k] == TerrainClass::Bridge)
                {
                    sum += CellDeck(s.X[k], s.Z[k]);
                    ++count;
                }
            // Points touching no bridge have no deck. A landing takes the ground height in place
            // of the cell average, so deck and bank join without a step even when the clearance
            // raised the cell's deck.
            if (count == 0)
                _deck[p] = NaN;
            else
                _deck[p] = _landing[p] != 0 ? _height[p] : sum / count;
        }
}

// Slopes come from central differences inside the lattice and one-sided ones on the rim, where a
// neighbour is missing.
void TerrainField::ComputeNormals()
{
    for (int32_t j = 0; j < _latticeZ; ++j)
        for (int32_t i = 0; i < _latticeX; ++i)
        {
            double gx, gz;
            if (i == 0)
                gx = (LatticeHeight(1, j) - LatticeHeight(0, j)) / _stepM;
            else if (i == _latticeX - 1)
                gx = (LatticeHeight(i, j) - LatticeHeight(i - 1, j)) / _stepM;
            else
                gx = (LatticeHeight(i + 1, j) - LatticeHeight(i - 1, j)) / (2.0 * _stepM);
            if (j == 0)
                gz = (LatticeHeight(i, 1) - LatticeHeight(i, 0)) / _stepM;
            else if (j == _latticeZ - 1)
                gz = (LatticeHeight(i, j) - LatticeHeight(i, j - 1)) / _stepM;
            else
                gz = (LatticeHeight(i, j + 1) - LatticeHeight(i, j - 1)) / (2.0 * _stepM);
            // The normal is (-gx, 1, -gz) scaled to length 1. A rise of 1 m per metre along x
            // gives a length of about 1.414 and an ny of about 0.707, which LatticeSlopeDeg reads
            // as 45 degrees.
            const double len = std::sqrt(gx * gx + 1.0 + gz * gz);
            const size_t p = Point(i, j);
            _nx[p] = static_cast<float>(-gx / len);
            _ny[p] = static_cast<float>(1.0 / len);
            _nz[p] = static_cast<float>(-gz / len);
        }
}

// Builds the shore mask by blurring a 0 or 1 flag per cell over three passes, and the tint from
// height and noise.
void TerrainField::ComputeColourFields()
{
    std::vector<double> s(_class.size());
    for (size_t n = 0; n < s.size(); ++n)
        s[n] = _class[n] == TerrainClass::Shore ? 1.0 : 0.0;
    std::vector<double> next(s.size());
    for (int32_t it = 0; it < 3; ++it)
    {
        for (int32_t cz = 0; cz < _gridDepth; ++cz)
            for (int32_t cx = 0; cx < _gridWidth; ++cx)
            {
                const size_t n = Cell(cx, cz);
                const auto at = [&](int32_t x, int32_t z) { return InGrid(x, z, _gridWidth, _gridDepth) ? s[Cell(x, z)] : s[n]; };
                // After the first pass a lone shore cell away from the rim falls from 1 to 0.2,
                // and its four edge neighbours rise to 0.2.
                next[n] = s[n] + 0.2 * (at(cx - 1, cz) + at(cx + 1, cz) + at(cx, cz - 1) + at(cx, cz + 1) - 4.0 * s[n]);
            }
        s.swap(next);
    }
    // The seeds are offset from the height noise, so the colour patterns do not simply follow the
    // bumps.
    const std::vector<double> noiseA = SymmetricNoise(1.1, _settings.NoiseSeed + 77u, 1);
    const std::vector<double> noiseB = SymmetricNoise(2.3, _settings.NoiseSeed + 131u, 2);
    const double span = _settings.HillY - _settings.GroundY;
    for (int32_t j = 0; j < _latticeZ; ++j)
        for (int32_t i = 0; i < _latticeX; ++i)
        {
            const size_t p = Point(i, j);
            const Slots slots = SlotsOf(i, j);
            double mean = 0.0;
            for (size_t k = 0; k < 4; ++k)
                mean += s[Cell(slots.X[k], slots.Z[k])];
            mean /= 4.0;
            // Without noise the mask starts at a mean of 0.3, is half at 0.45 and full at 0.6. The
            // noise shifts that threshold, which makes the edge of the shore irregular.
            _shore[p] = static_cast<float>(Smooth01((mean + 0.2 * noiseA[p] - 0.3) / 0.3));
            // Equal or reversed ground and hill heights leave no range to divide by, so the tint
            // then rests on noise alone.
            const double t = span > 1e-9 ? (_height[p] - _settings.GroundY) / span : 0.0;
            // Height carries 65 percent and noise, remapped from -1..1 to 0..1, the rest. At hill
            // height with zero noise the tint is 0.65 + 0.175 = 0.825.
            _tint[p] = static_cast<float>(Clamp01(0.65 * t + 0.35 * (0.5 * noiseB[p] + 0.5)));
        }
}

// Shares out a total of 1 in order of priority: water first, then rock, sand and road from what
// remains, and the rest to plain ground.
void TerrainField::ComputeSplats()
{
    const double ws = _settings.WaterSurfaceY;
    const double span = _settings.HillY - _settings.GroundY;
    for (int32_t j = 0; j < _latticeZ; ++j)
        for (int32_t i = 0; i < _latticeX; ++i)
        {
            const size_t p = Point(i, j);
            const double h = _height[p];
            const double slope = LatticeSlopeDeg(i, j);
            // Begins at the water surface and is full 0.06 below it.
            const double water = Smooth01((ws - h) / 0.06);
            const double rockFactor =
                std::max(static_cast<double>(_cliff[p]), SmoothStep(_settings.RockSlopeStartDeg, _settings.RockSlopeFullDeg, slope));
            // Land close to the water turns to sand whatever its class: fully up to 0.06 above the
            // surface, fading out by 0.2.
            const double sandFactor = std::max(static_cast<double>(_shore[p]), 1.0 - SmoothStep(ws + 0.06, ws + 0.2, h));
            double roadFactor = 0.0;
            if (span > 1e-9)
            {
                const Slots s = SlotsOf(i, j);
                bool groundOrHill = true, anyHill = false;
                for (TerrainClass c : s.Class)
                {
                    groundOrHill = groundOrHill && (c == TerrainClass::Ground || c == TerrainClass::Hill);
                    anyHill = anyHill || c == TerrainClass::Hill;
                }
                // Road appears only where all four slots are ground or hill and at least one is a
                // hill, so open ground, banks and cliffs get none.
                if (groundOrHill && anyHill)
                {
                    const double t = (h - _settings.GroundY) / span;
                    // Limits the road to the middle of the climb: it fades in from 8 to 25 percent
                    // of the way up and out from 72 to 90 percent, reaching 0.85 between.
                    roadFactor = 0.85 * SmoothStep(0.08, 0.25, t) * (1.0 - SmoothStep(0.72, 0.9, t));
                }
            }
            // With water, rock and sand factors of 0.5 and no road, land is 0.5, rock 0.25, sand
            // 0.125 and plain ground 0.125, which with the water makes 1.
            const double land = 1.0 - water;
            const double rock = land * rockFactor;
            const double sand = (land - rock) * sandFactor;
            const double rest = land - rock - sand;
            const double road = rest * roadFactor;
            // LatticeSplat and KindWeights hand the five values on in this slot order, so a change
            // here must be made there too.
            float* w = &_splat[p * 5];
            w[0] = static_cast<float>(rest - road);
            w[1] = static_cast<float>(sand);
            w[2] = static_cast<float>(rock);
            w[3] = static_cast<float>(road);
            w[4] = static_cast<float>(water);
        }
}

void TerrainField::ComputeRange()
{
    _minHeight = std::numeric_limits<double>::infinity();
    _maxHeight = -std::numeric_limits<double>::infinity();
    for (double h : _height)
    {
        _minHeight = std::min(_minHeight, h);
        _maxHeight = std::max(_maxHeight, h);
    }
    // Decks can raise the maximum but do not affect the minimum. NaN entries are points without a
    // deck.
    for (double d : _deck)
        if (!std::isnan(d))
            _maxHeight = std::max(_maxHeight, d);
}

// --- Queries ----------------------------------------------------------------------------------

int32_t TerrainField::CellX(double x) const noexcept { return AxisCell(x, _cellSizeM, _gridWidth); }
int32_t TerrainField::CellZ(double z) const noexcept { return AxisCell(z, _cellSizeM, _gridDepth); }

void TerrainField::LatticeNormal(int32_t i, int32_t j, float& nx, float& ny, float& nz) const noexcept
{
    const size_t p = Point(i, j);
    nx = _nx[p];
    ny = _ny[p];
    nz = _nz[p];
}

TerrainSplat TerrainField::LatticeSplat(int32_t i, int32_t j) const noexcept
{
    const float* w = &_splat[Point(i, j) * 5];
    return {w[0], w[1], w[2], w[3], w[4]};
}

bool TerrainField::TryLatticeDeck(int32_t i, int32_t j, double& deckY) const noexcept
{
    // deckY is written in either case and holds NaN when the answer is false.
    deckY = _deck[Point(i, j)];
    return !std::isnan(deckY);
}

double TerrainField::LatticeSlopeDeg(int32_t i, int32_t j) const noexcept
{
    // Keeps the argument within the domain of acos, which returns NaN outside -1..1.
    const double ny = std::clamp(static_cast<double>(_ny[Point(i, j)]), -1.0, 1.0);
    return std::acos(ny) * (180.0 / Pi);
}

// The index found leaves room for the quad's other corners, so callers may read p + 1, p +
// LatticeX and p + LatticeX + 1 without a bounds check.
void TerrainField::Locate(double x, double z, int32_t& p, double& fu, double& fv) const noexcept
{
    int32_t i, j;
    AxisQuad(x, _stepM, _latticeX, i, fu);
    AxisQuad(z, _stepM, _latticeZ, j, fv);
    p = i + j * _latticeX;
}

double TerrainField::HeightAt(double x, double z) const noexcept
{
    int32_t p;
    double fu, fv;
    Locate(x, z, p, fu, fv);
    const auto q = static_cast<size_t>(p);
    const size_t lx = static_cast<size_t>(_latticeX);
    return Bilerp(_height[q], _height[q + 1], _height[q + lx], _height[q + lx + 1], fu, fv);
}

double TerrainField::MeshHeightAt(double x, double z) const noexcept
{
    int32_t p;
    double fu, fv;
    Locate(x, z, p, fu, fv);
    const auto q = static_cast<size_t>(p);
    const size_t lx = static_cast<size_t>(_latticeX);
    const double a = _height[q], b = _height[q + 1], c = _height[q + lx], d = _height[q + lx + 1];
    // The diagonal runs from corner a to corner d, and this side is the triangle a, b, d. Both
    // formulas agree on the diagonal. With a, b and c at 0 and d at 1, the quad's centre gives 0.5
    // here, while HeightAt gives 0.25.
    if (fv <= fu)
        return a + (b - a) * fu + (d - b) * fv;
    return a + (c - a) * fv + (d - c) * fu;
}

void TerrainField::NormalAt(double x, double z, double& nx, double& ny, double& nz) const noexcept
{
    int32_t p;
    double fu, fv;
    Locate(x, z, p, fu, fv);
    const auto q = static_cast<size_t>(p);
    const size_t lx = static_cast<size_t>(_latticeX);
    const auto blend = [&](const std::vector<float>& v) {
        return Bilerp(v[q], v[q + 1], v[q + lx], v[q + lx + 1], fu, fv);
    };
    nx = blend(_nx);
    ny = blend(_ny);
    nz = blend(_nz);
    // Blending unit vectors that point in different directions gives a shorter one, so the result
    // is scaled back to length 1.
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Corners that cancel out, or a NaN length, fall back to straight up and avoid the division.
    if (!(len > 1e-12))
    {
        nx = 0.0;
        ny = 1.0;
        nz = 0.0;
        return;
    }
    nx /= len;
    ny /= len;
    nz /= len;
}

TerrainSplat TerrainField::KindWeights(double x, double z) const noexcept
{
    int32_t p;
    double fu, fv;
    Locate(x, z, p, fu, fv);
    const auto q = static_cast<size_t>(p);
    const size_t lx = static_cast<size_t>(_latticeX);
    float out[5];
    // Bilinear weights add up to 1, so the blended splats keep the corners' total, apart from
    // rounding.
    for (size_t k = 0; k < 5; ++k)
        out[k] = static_cast<float>(Bilerp(_splat[q * 5 + k], _splat[(q + 1) * 5 + k], _splat[(q + lx) * 5 + k],
                                           _splat[(q + lx + 1) * 5 + k], fu, fv));
    return {out[0], out[1], out[2], out[3], out[4]};
}

bool TerrainField::TryDeckHeightAt(double x, double z, double& deckY) const noexcept
{
    deckY = NaN;
    // Border points carry a deck for the cells on both sides, so the cell's class decides whether
    // the point is really on the bridge.
    if (ClassAtPoint(x, z) != TerrainClass::Bridge)
        return false;
    int32_t p;
    double fu, fv;
    Locate(x, z, p, fu, fv);
    const auto q = static_cast<size_t>(p);
    const size_t lx = static_cast<size_t>(_latticeX);
    const double a = _deck[q], b = _deck[q + 1], c = _deck[q + lx], d = _deck[q + lx + 1];
    // One NaN corner would spread through the blend, so the four are tested before it.
    if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d))
        return false;
    deckY = Bilerp(a, b, c, d, fu, fv);
    return true;
}

double TerrainField::SurfaceHeightAt(double x, double z) const noexcept
{
    double deck;
    // Where a deck exists it is returned without comparing it with the ground or the water.
    if (TryDeckHeightAt(x, z, deck))
        return deck;
    return std::max(MeshHeightAt(x, z), _settings.WaterSurfaceY);
}

} // namespace Duskvane::Presentation
