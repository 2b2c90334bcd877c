/*
 * Turns a grid of terrain kinds into a smooth height field with three samples per cell, then
 * answers height, band, slope and kind queries on it. Build checks its arguments and hands them to
 * a Builder, whose Run takes one shared height array through blur, cliff lift, noise, clamping,
 * constraints and cleanup. The order matters: early stages shape the relief freely, later ones
 * repair what they broke, and the last nudges heights off whole levels. The finished array and the
 * kinds are moved into the ChartHeightField, whose queries are const and bring out-of-range
 * positions to the nearest edge.
 */
#include "ChartHeightField.h"

#include "ChartNoise.h"
#include "Contracts/Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

constexpr double Inf = std::numeric_limits<double>::infinity();

// An allowed height interval for one control point. The defaults are infinite, so a rule names
// just the side it limits and comparisons against the other side never trigger.
struct Bounds
{
    double Lo = -Inf;
    double Hi = Inf;
    // False means the point has no rule at all, which callers test before constraining. It is used
    // where water meets land, since the shoreline has to cross that edge somewhere.
    bool Applies = true;
};

// The three samples of the triangle holding a grid point and their weights.
struct TriangleWeights
{
    // Indices into the flat height array. The weights sum to 1, and a corner may weigh 0: at a
    // cell centre the point lies on the diagonal, giving 0.5, 0 and 0.5.
    int32_t A, B, C;
    double Wa, Wb, Wc;
};

// The lowest and highest cell of a sample index along an axis of n cells.
std::pair<int32_t, int32_t> TouchingCells(int32_t s, int32_t n) noexcept
{
    // Samples at multiples of 3 lie on a cell border and touch both sides. With n = 4, sample 3
    // gives cells 0 and 1, sample 4 gives just cell 1, and the rim samples 0 and 12 are clamped to
    // cells 0 and 3.
    int32_t first = s / 3 - (s % 3 == 0 ? 1 : 0);
    int32_t last = s / 3;
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    first = std::min(first, last);
    return {first, last};
}

// Working state for one build. Every stage reads and rewrites _h in place, so a stage sees the
// result of all earlier ones. Run moves _h and _kinds out at the end, so an instance serves for a
// single run.
class Builder
{
public:
    // Keeps a reference to the settings, which must outlive the builder. The sample grid has 3w +
    // 1 by 3d + 1 points because neighbouring cells share their border samples.
    Builder(std::span<const TerrainKind> terrain, int32_t w, int32_t d, int32_t cellMm, const ChartFieldSettings& s)
        : _s(s), _w(w), _d(d), _sx(3 * w + 1), _sz(3 * d + 1), _cellM(cellMm * 0.001)
    {
        _kinds.resize(static_cast<size_t>(w) * static_cast<size_t>(d));
        for (int32_t z = 0; z < d; ++z)
            for (int32_t x = 0; x < w; ++x)
            {
                const size_t idx = static_cast<size_t>(x) + static_cast<size_t>(w) * static_cast<size_t>(z);
                // A terrain span shorter than the grid is filled up with Ground, so later code can
                // index _kinds for every cell without checking.
                _kinds[idx] = idx < terrain.size() ? terrain[idx] : TerrainKind::Ground;
            }
        // PerSample sizes its result from _h and Blur writes into _scratch, so both need their
        // full size before the first stage.
        _h.assign(static_cast<size_t>(_sx) * static_cast<size_t>(_sz), 0.0f);
        _scratch.assign(_h.size(), 0.0f);
    }

    ChartHeightField Run()
    {
        // Cliff cells start at the Ground target here, because TargetOf has no case for them.
        // Their extra height comes from the mask below, which keeps the cliff face steeper than
        // the general blur would.
        _h = PerSample([this](TerrainKind k) { return _s.TargetOf(k); });
        Blur(_h, _s.BlurRadius, _s.BlurPasses);

        std::vector<float> mask = PerSample([](TerrainKind k) { return k == TerrainKind::Cliff ? 1.0f : 0.0f; });
        Blur(mask, _s.CliffMaskRadius, _s.CliffMaskPasses);
        // The lift is added on top of the ground base, so it is a difference: 6.3 - 1.5 = 4.8 with
        // the defaults.
        const float lift = _s.CliffTarget - _s.GroundTarget;
        for (size_t n = 0; n < _h.size(); ++n)
        {
            // The blurred mask runs from 0 outside to 1 deep inside a cliff. By default the lift
            // ramps between 0.35 and 0.65, and the crest is added from 0.62 to 0.9. Over plain
            // ground, m = 0.5 gives 1.5 + 2.4 = 3.9 and m = 1 gives 1.5 + 4.8 + 1.2 = 7.5.
            const float m = mask[n];
            if (m > 0.0f)
                _h[n] += lift * ChartHeightField::Smooth(0.5f - _s.CliffRampHalfWidth, 0.5f + _s.CliffRampHalfWidth, m) +
                         _s.CrestHeight * ChartHeightField::Smooth(0.62f, 0.9f, m);
        }

        // Amplitudes are blurred like the heights, so roughness fades from one kind to the next
        // instead of changing abruptly at a cell border.
        std::vector<float> amplitude = PerSample([this](TerrainKind k) { return _s.NoiseOf(k); });
        Blur(amplitude, _s.BlurRadius, _s.BlurPasses);
        AddNoise(amplitude);

        // Noise and blur can push a sample into the wrong class, so clamping has to follow them.
        // Speck and stub removal come after the constraints because those can leave isolated
        // bands. Removing them may shift a centre again, which is why GuaranteeCellCenters
        // follows.
        ApplyClamps();
        EnforceReadability();
        RemoveSpecks();
        RemoveStubs();
        GuaranteeCellCenters();
        // Must stay last among the height changes, since any later edit could put a sample back on
        // a whole level.
        ChartHeightField::GuardLevels(_h);
        return ChartHeightField(_w, _d, _cellM, _s.SeaLevel01, std::move(_h), std::move(_kinds));
    }

private:
    TerrainKind Kind(int32_t cx, int32_t cz) const noexcept
    {
        return _kinds[static_cast<size_t>(cx) + static_cast<size_t>(_w) * static_cast<size_t>(cz)];
    }
    // Collapses the kind to water, cliff or walkable; the clamps and constraints depend on this
    // class alone, not on the individual kind.
    int32_t Class(int32_t cx, int32_t cz) const noexcept { return ChartHeightField::ClassOf(Kind(cx, cz)); }
    size_t Index(int32_t i, int32_t j) const noexcept
    {
        return static_cast<size_t>(i) + static_cast<size_t>(_sx) * static_cast<size_t>(j);
    }

    // Averages a per-kind value over the cells touching each sample: one inside a cell, two on a
    // border, four at an inner corner. A sample between Shore (0.5) and Ground (1.5) therefore
    // gets 1.0. TouchingCells yields at least one cell, so count is never 0.
    template <typename F>
    std::vector<float> PerSample(F valueOf) const
    {
        std::vector<float> out(_h.size());
        for (int32_t j = 0; j < _sz; ++j)
        {
            const auto [z0, z1] = TouchingCells(j, _d);
            for (int32_t i = 0; i < _sx; ++i)
            {
                const auto [x0, x1] = TouchingCells(i, _w);
                float sum = 0.0f;
                int32_t count = 0;
                for (int32_t cz = z0; cz <= z1; ++cz)
                    for (int32_t cx = x0; cx <= x1; ++cx)
                    {
                        sum += valueOf(Kind(cx, cz));
                        ++count;
                    }
                out[Index(i, j)] = sum / static_cast<float>(count);
            }
        }
        return out;
    }

    // Separable box blur with edge samples repeated beyond the grid.
    void Blur(std::vector<float>& a, int32_t radius, int32_t passes)
    {
        // A radius or pass count of zero or less leaves the array unchanged.
        if (radius <= 0 || passes <= 0)
            return;
        const float weight = 1.0f / static_cast<float>(2 * radius + 1);
        for (int32_t p = 0; p < passes; ++p)
        {
            // Rows are blurred into _scratch and columns back into a, so neither loop reads a
            // value it has already overwritten. With radius 2 and 3 passes a value spreads at most
            // 6 samples, or two cells, along each axis. Repeating edge samples keeps a flat field
            // flat up to the rim.
            for (int32_t j = 0; j < _sz; ++j)
                for (int32_t i = 0; i < _sx; ++i)
                {
                    float sum = 0.0f;
                    for (int32_t k = -radius; k <= radius; ++k)
                        sum += a[Index(std::clamp(i + k, 0, _sx - 1), j)];
                    _scratch[Index(i, j)] = sum * weight;
                }
            for (int32_t j = 0; j < _sz; ++j)
                for (int32_t i = 0; i < _sx; ++i)
                {
                    float sum = 0.0f;
                    for (int32_t k = -radius; k <= radius; ++k)
                        sum += _scratch[Index(i, std::clamp(j + k, 0, _sz - 1))];
                    a[Index(i, j)] = sum * weight;
                }
        }
    }

    void AddNoise(const std::vector<float>& amplitude)
    {
        // Written as a negated test so that a NaN wavelength also turns noise off, and the
        // division below never sees zero.
        if (!(_s.NoiseWavelengthM > 0.0) || _s.NoiseOctaves <= 0)
            return;
        // Distance between samples measured in wavelengths. A 1 m cell has samples a third of a
        // metre apart, so f is about 0.196 at a wavelength of 1.7 m. The noise coordinates depend
        // on position alone, so editing terrain changes the local amplitude but not the pattern.
        const double f = (_cellM / 3.0) / _s.NoiseWavelengthM;
        for (int32_t j = 0; j < _sz; ++j)
            for (int32_t i = 0; i < _sx; ++i)
            {
                const float a = amplitude[Index(i, j)];
                if (a > 0.0f)
                    _h[Index(i, j)] += a * static_cast<float>(ChartNoise::Fbm(f * i, f * j, _s.NoiseSeed, _s.NoiseOctaves));
            }
    }

    // --- Margins and bounds -------------------------------------------------------------------
    float Margin(double distance, float edge, float core) const noexcept
    {
        // Infinity means ApplyClamps found no cell of that class nearby, so the full core margin
        // holds.
        if (std::isinf(distance))
            return core;
        // Eases from edge to core as the distance grows. With the default ramp, 1/3 of a cell is
        // still edge, while 2/3 gives t of about 0.76 and an eased factor of about 0.86, so a land
        // margin from -0.35 to 0.15 becomes about 0.08.
        const double t = (distance - _s.MarginRampStart) / (_s.MarginRampEnd - _s.MarginRampStart);
        if (t <= 0.0)
            return edge;
        if (t >= 1.0)
            return core;
        return edge + (core - edge) * static_cast<float>(t * t * (3.0 - 2.0 * t));
    }

    static double DistanceToCell(double px, double pz, int32_t cx, int32_t cz) noexcept
    {
        // Treats the cell as a unit square in cell units and measures to its nearest point, giving
        // 0 inside or on the border. Just one of the two differences per axis can be positive.
        const double dx = std::max({cx - px, 0.0, px - (cx + 1)});
        const double dz = std::max({cz - pz, 0.0, pz - (cz + 1)});
        return std::sqrt(dx * dx + dz * dz);
    }

    // Limits at the middle of a cell. With the defaults water must stay at or below -0.2, walkable
    // land between 0.15 and 4.75, and cliff at or above 5.25, leaving a gap around each dividing
    // level.
    Bounds CenterBounds(int32_t cls) const noexcept
    {
        switch (cls)
        {
        case ChartHeightField::ClassWater: return {-Inf, _s.WaterCenterMax};
        case ChartHeightField::ClassCliff:
            return {std::max(_s.LandCenterMin, _s.CliffLevel + _s.CliffCenterMargin), Inf};
        default: return {_s.LandCenterMin, _s.CliffLevel - _s.CliffCenterMargin};
        }
    }

    // Limits at the midpoint of a border shared by two cells. Two water cells keep it below the
    // sea level so water stays connected, and two land cells keep it above. Two walkable cells
    // also cap it at 4.85 by default, so no cliff level cuts the passage between them; if either
    // is a cliff there is no cap.
    Bounds EdgeBounds(int32_t a, int32_t b) const noexcept
    {
        const bool wa = a == ChartHeightField::ClassWater;
        const bool wb = b == ChartHeightField::ClassWater;
        if (wa && wb)
            return {-Inf, _s.WaterEdgeMax};
        if (wa != wb)
            return {-Inf, Inf, false};
        const bool walkable = a == ChartHeightField::ClassWalkable && b == ChartHeightField::ClassWalkable;
        return {_s.LandEdgeMin, walkable ? static_cast<double>(_s.CliffLevel - _s.WalkableEdgeMargin) : Inf};
    }

    // Limits each sample according to its class and its distance to other classes. Negative edge
    // margins let contours wander a little across the cell border, while the positive core margins
    // hold further in.
    void ApplyClamps()
    {
        for (int32_t j = 0; j < _sz; ++j)
        {
            const auto [z0, z1] = TouchingCells(j, _d);
            for (int32_t i = 0; i < _sx; ++i)
            {
                const auto [x0, x1] = TouchingCells(i, _w);
                const int32_t r = Class(x0, z0);
                bool same = true;
                for (int32_t cz = z0; cz <= z1; ++cz)
                    for (int32_t cx = x0; cx <= x1; ++cx)
                        same = same && Class(cx, cz) == r;
                // A sample shared by different classes belongs to no side, so it keeps its blended
                // height and lets the contour pass through.
                if (!same)
                    continue;
                const double px = i / 3.0;
                const double pz = j / 3.0;
                const auto bx = static_cast<int32_t>(std::floor(px));
                const auto bz = static_cast<int32_t>(std::floor(pz));
                // One ring of cells is enough for the default ramp: a class not found there is at
                // least one cell away, beyond MarginRampEnd, where Margin returns the core value
                // just as it does for infinity.
                double toWater = Inf, toCliff = Inf, toWalkable = Inf;
                for (int32_t cz = bz - 1; cz <= bz + 1; ++cz)
                    for (int32_t cx = bx - 1; cx <= bx + 1; ++cx)
                    {
                        if (cx < 0 || cz < 0 || cx >= _w || cz >= _d)
                            continue;
                        const int32_t c = Class(cx, cz);
                        if (c == r)
                            continue;
                        const double dist = DistanceToCell(px, pz, cx, cz);
                        double& slot = c == ChartHeightField::ClassWater ? toWater
                                       : c == ChartHeightField::ClassCliff ? toCliff
                                                                           : toWalkable;
                        slot = std::min(slot, dist);
                    }
                float& h = _h[Index(i, j)];
                if (r == ChartHeightField::ClassWalkable)
                {
                    // The cliff ceiling is applied second, so it wins if the two limits conflict.
                    // By default walkable land may reach 5.8 right beside a cliff but just 4.75
                    // away from it.
                    h = std::max(h, Margin(toWater, _s.LandMarginEdge, _s.LandMarginCore));
                    h = std::min(h, _s.CliffLevel - Margin(toCliff, _s.CliffMarginEdge, _s.CliffMarginCore));
                }
                else if (r == ChartHeightField::ClassWater)
                {
                    // The margin is negated because it measures depth below the sea. Near land the
                    // default -0.35 lets water samples rise to 0.35; further out they are held at
                    // or below -0.2.
                    h = std::min(h, -Margin(std::min(toWalkable, toCliff), _s.WaterMarginEdge, _s.WaterMarginCore));
                }
                else
                {
                    // Both limits are lower bounds, so the higher one wins whatever their order.
                    // Beside walkable land the default floor is 4.2, rising to 5.25 inside the
                    // cliff.
                    h = std::max(h, _s.CliffLevel + Margin(toWalkable, _s.CliffMarginEdge, _s.CliffMarginCore));
                    h = std::max(h, Margin(toWater, _s.LandMarginEdge, _s.LandMarginCore));
                }
            }
        }
    }

    // --- Constraints --------------------------------------------------------------------------
    TriangleWeights Weights(double gx, double gz) const noexcept
    {
        // Clamping to the grid and then to the last square keeps i + 1 and j + 1 valid; a point on
        // the far rim gets a fraction of 1 in that square. The diagonal runs from (i, j) to (i +
        // 1, j + 1), the same split as InterpolateGrid, so both agree on the height of a point.
        gx = std::clamp(gx, 0.0, static_cast<double>(_sx - 1));
        gz = std::clamp(gz, 0.0, static_cast<double>(_sz - 1));
        const int32_t i = std::min(static_cast<int32_t>(std::floor(gx)), _sx - 2);
        const int32_t j = std::min(static_cast<int32_t>(std::floor(gz)), _sz - 2);
        const double fx = gx - i;
        const double fz = gz - j;
        const auto a = static_cast<int32_t>(Index(i, j));
        const auto c = static_cast<int32_t>(Index(i + 1, j + 1));
        if (fz >= fx)
            return {a, static_cast<int32_t>(Index(i, j + 1)), c, 1.0 - fz, fz - fx, fx};
        return {a, static_cast<int32_t>(Index(i + 1, j)), c, 1.0 - fx, fx - fz, fz};
    }

    double Interpolate(const TriangleWeights& t) const noexcept
    {
        return t.Wa * _h[static_cast<size_t>(t.A)] + t.Wb * _h[static_cast<size_t>(t.B)] +
               t.Wc * _h[static_cast<size_t>(t.C)];
    }

    // Steps towards the limit without passing it. A height already beyond the limit is returned
    // unchanged, so a correction never pulls a sample backwards.
    static double Moved(double h, double step, double limit, bool up) noexcept
    {
        if (up)
            return h >= limit ? h : std::min(h + step, limit);
        return h <= limit ? h : std::max(h - step, limit);
    }

    // Smooth falloff (1 - r²)² around the point, reaching 0 at 3 samples, which is one cell.
    // Samples flagged in the mask use wideRadius cells instead. A corner diagonal to a cell centre
    // has r² = 0.5 / 9 and weighs about 0.89.
    double Kernel(int32_t s, double gx, double gz, const std::vector<uint8_t>* mask, double wideRadius) const noexcept
    {
        const double radius = (mask != nullptr && (*mask)[static_cast<size_t>(s)] != 0) ? 3.0 * wideRadius : 3.0;
        const double dx = (s % _sx) - gx;
        const double dz = (s / _sx) - gz;
        const double r2 = (dx * dx + dz * dz) / (radius * radius);
        return r2 < 1.0 ? (1.0 - r2) * (1.0 - r2) : 0.0;
    }

    // Moves the heights around a point just far enough to bring its interpolated value inside the
    // bounds, and reports whether it had to. The change is spread by Kernel so the point doesn't
    // become a spike. Returning true makes EnforceReadability run another pass if one is left.
    bool Constrain(double gx, double gz, const Bounds& b, const std::vector<uint8_t>* mask, double wideRadius)
    {
        if (mask == nullptr)
            wideRadius = 1.0;
        const TriangleWeights tw = Weights(gx, gz);
        const double v = Interpolate(tw);
        // The target sits BoundSlack inside the violated bound, so rounding to float doesn't leave
        // the point just outside it.
        float t;
        if (v > b.Hi)
            t = static_cast<float>(b.Hi) - ChartHeightField::BoundSlack;
        else if (v < b.Lo)
            t = static_cast<float>(b.Lo) + ChartHeightField::BoundSlack;
        else
            return false;
        const bool up = v < t;
        const double margin = ChartHeightField::CorrectionBandMargin;
        // Stops samples within the terrace of the target, so a correction doesn't create extra
        // contour lines around it. Pushing down to a target in band 4 stops at 4 plus the margin,
        // or at the target if that is lower. The sea has no lower stop and the top band no upper
        // one.
        double limit;
        if (t <= 0.0f)
            limit = up ? std::max(-margin, static_cast<double>(t)) : -Inf;
        else if (t >= 7.0f)
            limit = up ? Inf : std::min(7.0 + margin, static_cast<double>(t));
        else
        {
            const double band = std::floor(static_cast<double>(t));
            limit = up ? std::max(band + 1.0 - margin, static_cast<double>(t)) : std::min(band + margin, static_cast<double>(t));
        }

        const int32_t corner[3] = {tw.A, tw.B, tw.C};
        const double weight[3] = {tw.Wa, tw.Wb, tw.Wc};
        double kernel[3];
        // Finds a reach that certainly suffices: each weighted corner short of the target gets
        // there when moved by reach times its kernel. This gives the bisection a valid upper end.
        double reach = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            kernel[k] = Kernel(corner[k], gx, gz, mask, wideRadius);
            if (weight[k] > 0.0 && kernel[k] > 0.0)
            {
                const double h = _h[static_cast<size_t>(corner[k])];
                const double gap = up ? t - h : h - t;
                if (gap > 0.0)
                    reach = std::max(reach, gap / kernel[k]);
            }
        }
        // Bisects for the smallest sufficient reach. Trying the real clamped moves accounts for
        // corners that stop at the limit. The upper end always meets the target, so reach is
        // usable whichever round ends the loop.
        double lo = 0.0;
        for (int round = 0; round < 40 && reach > 0.0; ++round)
        {
            const double m = (lo + reach) * 0.5;
            double value = 0.0;
            for (int k = 0; k < 3; ++k)
                value += weight[k] * Moved(_h[static_cast<size_t>(corner[k])], kernel[k] * m, limit, up);
            if (up ? value >= t : value <= t)
                reach = m;
            else
                lo = m;
        }

        // The window must cover the widest kernel: 3 samples normally, or 5 for a wide radius of
        // 1.5 cells. Samples inside the window but outside their own kernel get weight 0 and are
        // skipped.
        const auto o = static_cast<int32_t>(std::ceil(3.0 * std::max(1.0, wideRadius)));
        const int32_t i0 = std::max(0, static_cast<int32_t>(std::floor(gx)) - o);
        const int32_t i1 = std::min(_sx - 1, static_cast<int32_t>(std::ceil(gx)) + o);
        const int32_t j0 = std::max(0, static_cast<int32_t>(std::floor(gz)) - o);
        const int32_t j1 = std::min(_sz - 1, static_cast<int32_t>(std::ceil(gz)) + o);
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i)
            {
                const auto s = static_cast<int32_t>(Index(i, j));
                const double k = Kernel(s, gx, gz, mask, wideRadius);
                if (k > 0.0)
                    _h[static_cast<size_t>(s)] = static_cast<float>(Moved(_h[static_cast<size_t>(s)], reach * k, limit, up));
            }
        return true;
    }

    // Applies the centre and edge rules to every cell. Only samples whose touching cells are all
    // cliff take the wide radius, so a cliff centre is raised as a broad mass without the wider
    // kernel lifting walkable neighbours.
    void EnforceReadability()
    {
        std::vector<uint8_t> cliffInside(_h.size(), 0);
        for (int32_t j = 0; j < _sz; ++j)
        {
            const auto [z0, z1] = TouchingCells(j, _d);
            for (int32_t i = 0; i < _sx; ++i)
            {
                const auto [x0, x1] = TouchingCells(i, _w);
                bool all = true;
                for (int32_t cz = z0; cz <= z1; ++cz)
                    for (int32_t cx = x0; cx <= x1; ++cx)
                        all = all && Class(cx, cz) == ChartHeightField::ClassCliff;
                cliffInside[Index(i, j)] = all ? 1 : 0;
            }
        }
        const double wideRadius = std::max(1.0, static_cast<double>(_s.CliffLiftRadius));
        bool changed = true;
        // Fixing one point can disturb a nearby one, so the rules are repeated until a pass
        // changes nothing, with at most 8 passes.
        for (int32_t pass = 0; pass < 8 && changed; ++pass)
        {
            changed = false;
            for (int32_t z = 0; z < _d; ++z)
                for (int32_t x = 0; x < _w; ++x)
                {
                    const int32_t c = Class(x, z);
                    const bool cliff = c == ChartHeightField::ClassCliff;
                    changed |= Constrain((x + 0.5) * 3.0, (z + 0.5) * 3.0, CenterBounds(c), cliff ? &cliffInside : nullptr,
                                         wideRadius);
                    // Each inner border is handled once, by the cell on its low side; the z
                    // direction works the same way.
                    if (x + 1 < _w)
                    {
                        const Bounds e = EdgeBounds(c, Class(x + 1, z));
                        if (e.Applies)
                            changed |= Constrain((x + 1) * 3.0, (z + 0.5) * 3.0, e, nullptr, 1.0);
                    }
                    if (z + 1 < _d)
                    {
                        const Bounds e = EdgeBounds(c, Class(x, z + 1));
                        if (e.Applies)
                            changed |= Constrain((x + 0.5) * 3.0, (z + 1) * 3.0, e, nullptr, 1.0);
                    }
                }
        }
    }

    // --- Specks and stubs ---------------------------------------------------------------------
    void RemoveSpecks()
    {
        // Decisions are made on a copy, so fixing one sample can't influence the verdict on the
        // next and the result doesn't depend on scan order.
        const std::vector<float> snapshot = _h;
        for (int32_t j = 0; j < _sz; ++j)
            for (int32_t i = 0; i < _sx; ++i)
            {
                const int32_t a = ChartHeightField::BandOf(snapshot[Index(i, j)]);
                int32_t mn = std::numeric_limits<int32_t>::max();
                int32_t mx = std::numeric_limits<int32_t>::min();
                for (size_t k = 0; k < ChartHeightField::NeighbourDx.size(); ++k)
                {
                    const int32_t ni = i + ChartHeightField::NeighbourDx[k];
                    const int32_t nj = j + ChartHeightField::NeighbourDz[k];
                    if (ni < 0 || nj < 0 || ni >= _sx || nj >= _sz)
                        continue;
                    const int32_t band = ChartHeightField::BandOf(snapshot[Index(ni, nj)]);
                    mn = std::min(mn, band);
                    mx = std::max(mx, band);
                }
                // A sample above all its neighbours drops into the highest neighbouring band, and
                // one below them all rises into the lowest. A lone band 5 among 3s becomes 3.9,
                // near the top of that band, so it moves as little as needed. The sea has no such
                // fraction and uses -0.1.
                if (a > mx)
                    _h[Index(i, j)] = mx == ChartHeightField::SeaBand ? -0.1f : static_cast<float>(mx) + 0.9f;
                else if (a < mn)
                    _h[Index(i, j)] = static_cast<float>(mn) + 0.1f;
            }
    }

    // Trims tips one sample wide: when at least three of the four direct neighbours are lower, or
    // three are higher, the sample joins them. Edits are made in place because removing a tip can
    // expose the next one, and sweeps repeat up to StubSweeps. Rim samples are left out, as they
    // lack a full set of neighbours.
    void RemoveStubs()
    {
        if (_sz < 3)
            return;
        bool changed = true;
        for (int32_t sweep = 0; sweep < ChartHeightField::StubSweeps && changed; ++sweep)
        {
            changed = false;
            for (int32_t j = 1; j < _sz - 1; ++j)
                for (int32_t i = 1; i < _sx - 1; ++i)
                {
                    const size_t n = Index(i, j);
                    const int32_t a = ChartHeightField::BandOf(_h[n]);
                    const int32_t bands[4] = {ChartHeightField::BandOf(_h[Index(i - 1, j)]),
                                              ChartHeightField::BandOf(_h[Index(i + 1, j)]),
                                              ChartHeightField::BandOf(_h[Index(i, j - 1)]),
                                              ChartHeightField::BandOf(_h[Index(i, j + 1)])};
                    int32_t lower = 0, higher = 0;
                    int32_t highestLower = std::numeric_limits<int32_t>::min();
                    int32_t lowestHigher = std::numeric_limits<int32_t>::max();
                    for (int32_t b : bands)
                    {
                        if (b < a)
                        {
                            ++lower;
                            highestLower = std::max(highestLower, b);
                        }
                        else if (b > a)
                        {
                            ++higher;
                            lowestHigher = std::min(lowestHigher, b);
                        }
                    }
                    float candidate;
                    if (lower >= 3)
                        candidate = highestLower == ChartHeightField::SeaBand ? -0.1f : static_cast<float>(highestLower) + 0.9f;
                    else if (higher >= 3)
                        candidate = static_cast<float>(lowestHigher) + 0.1f;
                    else
                        continue;
                    // A tip may be the very sample that holds a passage or a centre within its
                    // bounds, so the change is dropped if it would worsen one of those points.
                    if (candidate != _h[n] && KeepsReadability(static_cast<int32_t>(n), candidate))
                    {
                        _h[n] = candidate;
                        changed = true;
                    }
                }
        }
    }

    // Tests one control point against a proposed height for sample n. Interpolation is linear, so
    // the point moves by the sample's weight times the change: lowering a corner of weight 0.5
    // from 5.4 to 4.9 shifts it by -0.25. A sample outside the triangle has no effect and passes.
    bool PointKeeps(int32_t n, float v, double gx, double gz, const Bounds& b) const noexcept
    {
        const TriangleWeights tw = Weights(gx, gz);
        double w = 0.0;
        if (tw.A == n)
            w += tw.Wa;
        if (tw.B == n)
            w += tw.Wb;
        if (tw.C == n)
            w += tw.Wc;
        if (!(w > 0.0))
            return true;
        const double before = Interpolate(tw);
        const double after = before + w * (static_cast<double>(v) - _h[static_cast<size_t>(n)]);
        // Positive outside the bounds, negative inside. A change is accepted if it ends inside or
        // is no worse than before, so a point already out of bounds doesn't block an improvement.
        const auto violation = [&b](double x) { return std::max(b.Lo - x, x - b.Hi); };
        return violation(after) <= violation(before) || violation(after) <= 0.0;
    }

    bool KeepsReadability(int32_t n, float v) const noexcept
    {
        // The far rim sample would map to a cell past the end, hence the min. The surrounding ring
        // is included because a border sample affects both sides and an edge point is checked from
        // its low-side cell.
        const int32_t ccx = std::min(_w - 1, (n % _sx) / 3);
        const int32_t ccz = std::min(_d - 1, (n / _sx) / 3);
        for (int32_t z = ccz - 1; z <= ccz + 1; ++z)
            for (int32_t x = ccx - 1; x <= ccx + 1; ++x)
            {
                if (x < 0 || z < 0 || x >= _w || z >= _d)
                    continue;
                const int32_t c = Class(x, z);
                if (!PointKeeps(n, v, (x + 0.5) * 3.0, (z + 0.5) * 3.0, CenterBounds(c)))
                    return false;
                if (x + 1 < _w)
                {
                    const Bounds e = EdgeBounds(c, Class(x + 1, z));
                    if (e.Applies && !PointKeeps(n, v, (x + 1) * 3.0, (z + 0.5) * 3.0, e))
                        return false;
                }
                if (z + 1 < _d)
                {
                    const Bounds e = EdgeBounds(c, Class(x, z + 1));
                    if (e.Applies && !PointKeeps(n, v, (x + 0.5) * 3.0, (z + 1) * 3.0, e))
                        return false;
                }
            }
        return true;
    }

    // Final correction for cell centres, after the passes that could move them. It shifts the four
    // samples strictly inside the cell, which no other cell shares, so one centre can't disturb
    // another.
    void GuaranteeCellCenters()
    {
        for (int32_t z = 0; z < _d; ++z)
            for (int32_t x = 0; x < _w; ++x)
            {
                const double g = ChartHeightField::InterpolateGrid(_h, _sx, (x + 0.5) * 3.0, (z + 0.5) * 3.0);
                const Bounds b = CenterBounds(Class(x, z));
                double target;
                // Aims 0.02 inside the bound. A water centre at 0.1 with a limit of -0.2 gets the
                // target -0.22, so delta is -0.32.
                if (g > b.Hi)
                    target = b.Hi - 0.02;
                else if (g < b.Lo)
                    target = b.Lo + 0.02;
                else
                    continue;
                // The centre is the mean of two of these inner samples, so adding delta to all
                // four moves it by exactly that amount, apart from rounding.
                const auto delta = static_cast<float>(target - g);
                for (int32_t j = 3 * z + 1; j <= 3 * z + 2; ++j)
                    for (int32_t i = 3 * x + 1; i <= 3 * x + 2; ++i)
                        _h[Index(i, j)] += delta;
            }
    }

    const ChartFieldSettings& _s;
    int32_t _w;
    int32_t _d;
    int32_t _sx;
    int32_t _sz;
    double _cellM;
    std::vector<TerrainKind> _kinds;
    std::vector<float> _h;
    // Used by Blur alone, between its row and column steps; its contents mean nothing elsewhere.
    std::vector<float> _scratch;
};

} // namespace

// Takes over the arrays without checking them: heights must hold (3w + 1)(3d + 1) samples and
// kinds w times d cells, both stored row by row along x.
ChartHeightField::ChartHeightField(int32_t gridWidth, int32_t gridDepth, double cellSizeM, double seaLevel01,
                                   std::vector<float> heights, std::vector<TerrainKind> kinds)
    : _gridWidth(gridWidth), _gridDepth(gridDepth), _cellSizeM(cellSizeM), _samplesX(3 * gridWidth + 1),
      _samplesZ(3 * gridDepth + 1), _seaLevel01(seaLevel01), _heights(std::move(heights)), _kinds(std::move(kinds))
{
}

ChartHeightField ChartHeightField::Build(const ScenarioDef* scenario) { return Build(scenario, nullptr); }

ChartHeightField ChartHeightField::Build(const ScenarioDef* scenario, const ChartFieldSettings* settings)
{
    // Checked before the scenario's fields are read for the overload that does the work.
    if (scenario == nullptr)
        throw ArgumentNullError("scenario");
    return Build(scenario->Terrain, scenario->GridWidth, scenario->GridDepth, scenario->CellMm, settings);
}

// All arguments are validated before the Builder allocates anything. Positive dimensions also
// guarantee at least 4 samples per axis, which the triangle lookups and SmoothGradient rely on.
ChartHeightField ChartHeightField::Build(std::span<const TerrainKind> terrain, int32_t gridWidth, int32_t gridDepth,
                                         int32_t cellMm, const ChartFieldSettings* settings)
{
    if (gridWidth <= 0)
        throw ArgumentOutOfRangeError("gridWidth", "grid must be non-empty");
    if (gridDepth <= 0)
        throw ArgumentOutOfRangeError("gridDepth", "grid must be non-empty");
    if (cellMm <= 0)
        throw ArgumentOutOfRangeError("cellMm", "cell size must be positive");
    if ((3 * static_cast<int64_t>(gridWidth) + 1) * (3 * static_cast<int64_t>(gridDepth) + 1) > MaxSamples)
        throw ArgumentOutOfRangeError("gridWidth", "grid too large for the chart field");
    // Lives until Run returns, which is as long as the Builder needs its reference; the resulting
    // field keeps just the sea level value.
    const ChartFieldSettings defaults;
    const ChartFieldSettings& s = settings != nullptr ? *settings : defaults;
    // The negated form also rejects NaN. A value of 1 would leave no height range above the sea
    // for TerraceTop01.
    if (!(s.SeaLevel01 >= 0.0 && s.SeaLevel01 < 1.0))
        throw ArgumentOutOfRangeError("settings", "SeaLevel01 must be in [0, 1)");
    return Builder(terrain, gridWidth, gridDepth, cellMm, s).Run();
}

int32_t ChartHeightField::BandOf(float h) noexcept
{
    if (!(h > 0.0f))
        return SeaBand;
    if (h >= 7.0f)
        return 7;
    return static_cast<int32_t>(h);
}

// Top of a band as a fraction of the land range: band 0 gives 0.125, band 3 gives 0.5 and band 6
// gives 0.875. Negative bands give 0 and the top band 1.
double ChartHeightField::TerraceLevel01(int32_t band) noexcept
{
    if (band < 0)
        return 0.0;
    if (band >= 7)
        return 1.0;
    return (band + 1) / 8.0;
}

int32_t ChartHeightField::ClassOf(TerrainKind kind) noexcept
{
    if (kind == TerrainKind::Water)
        return ClassWater;
    if (kind == TerrainKind::Cliff)
        return ClassCliff;
    return ClassWalkable;
}

// Works on a raw array so the Builder can use it before the field object exists. The number of
// rows is derived from the array size, so the array must hold whole rows of samplesX.
double ChartHeightField::InterpolateGrid(std::span<const float> heights, int32_t samplesX, double gx, double gz) noexcept
{
    const auto sx = samplesX;
    // A grid needs two samples along each axis to hold a triangle; anything smaller reads its
    // first sample (or 0 when empty) instead of indexing outside the array.
    if (sx < 2 || heights.size() < 2 * static_cast<size_t>(sx))
        return heights.empty() ? 0.0 : static_cast<double>(heights[0]);
    const auto sz = static_cast<int32_t>(heights.size() / static_cast<size_t>(sx));
    // NaN coordinates read the first sample rather than an index made from NaN.
    gx = gx == gx ? std::clamp(gx, 0.0, static_cast<double>(sx - 1)) : 0.0;
    gz = gz == gz ? std::clamp(gz, 0.0, static_cast<double>(sz - 1)) : 0.0;
    const int32_t i = std::min(static_cast<int32_t>(std::floor(gx)), sx - 2);
    const int32_t j = std::min(static_cast<int32_t>(std::floor(gz)), sz - 2);
    const double fx = gx - i;
    const double fz = gz - j;
    const auto at = [&](int32_t a, int32_t b) {
        return static_cast<double>(heights[static_cast<size_t>(a) + static_cast<size_t>(sx) * static_cast<size_t>(b)]);
    };
    // Walks from corner h00 along the two sides of the triangle, the larger fraction first. With
    // fx = 0.25 and fz = 0.75 this is h00 + 0.75 (c - h00) + 0.25 (h11 - c), equal to weights of
    // 0.25, 0.5 and 0.25.
    const double h00 = at(i, j);
    const double h11 = at(i + 1, j + 1);
    const double c = fz >= fx ? at(i, j + 1) : at(i + 1, j);
    return h00 + std::max(fx, fz) * (c - h00) + std::min(fx, fz) * (h11 - c);
}

// Smoothstep from 0 at a to 1 at b; a must be below b, since the width is the divisor.
// Smooth(0.35, 0.65, 0.5) is 0.5.
float ChartHeightField::Smooth(float a, float b, float x) noexcept
{
    const float t = (x - a) / (b - a);
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

// Keeps every sample at least about LevelGuard away from the levels 0 to 8, so none sits on a band
// boundary. A sample stays on its own side, and one exactly on a level goes up; an exact 0 thus
// turns from sea into band 0. Non-finite heights become -1, which is sea.
void ChartHeightField::GuardLevels(std::span<float> heights) noexcept
{
    for (float& h : heights)
    {
        if (!std::isfinite(h))
        {
            h = -1.0f;
            continue;
        }
        const float d = std::nearbyint(h);
        if (d >= 0.0f && d <= 8.0f && std::fabs(h - d) < LevelGuard)
            h = h - d >= 0.0f ? d + LevelGuard : d - LevelGuard;
    }
}

float ChartHeightField::HeightAtSample(int32_t i, int32_t j) const noexcept
{
    i = std::clamp(i, 0, _samplesX - 1);
    j = std::clamp(j, 0, _samplesZ - 1);
    return _heights[static_cast<size_t>(i) + static_cast<size_t>(_samplesX) * static_cast<size_t>(j)];
}

double ChartHeightField::HeightAtGrid(double gx, double gz) const noexcept
{
    return InterpolateGrid(_heights, _samplesX, gx, gz);
}

double ChartHeightField::SampleHeight(double x, double z) const noexcept
{
    // Converts metres to sample coordinates; positions outside the grid are then clamped by
    // InterpolateGrid.
    const double spacing = SampleSpacingM();
    return HeightAtGrid(x / spacing, z / spacing);
}

int32_t ChartHeightField::BandAt(double x, double z) const noexcept
{
    return BandOf(static_cast<float>(SampleHeight(x, z)));
}

// Rescales the terrace fraction to the range above the sea. With a sea level of 0.104, band 3
// gives 0.104 + 0.5 × 0.896 = 0.552. The top band returns exactly 1 without rounding.
double ChartHeightField::TerraceTop01(int32_t band) const noexcept
{
    if (band > 6)
        return 1.0;
    return _seaLevel01 + TerraceLevel01(band) * (1.0 - _seaLevel01);
}

// Slope in level units per sample spacing, along x and z. It blends the differences at the four
// surrounding samples, so it varies continuously where the true slope of the triangles would jump
// from one to the next.
std::pair<double, double> ChartHeightField::SmoothGradient(double gx, double gz) const noexcept
{
    gx = gx == gx ? std::clamp(gx, 0.0, static_cast<double>(_samplesX - 1)) : 0.0;
    gz = gz == gz ? std::clamp(gz, 0.0, static_cast<double>(_samplesZ - 1)) : 0.0;
    const int32_t i = std::min(static_cast<int32_t>(std::floor(gx)), _samplesX - 2);
    const int32_t j = std::min(static_cast<int32_t>(std::floor(gz)), _samplesZ - 2);
    const double fx = gx - i;
    const double fz = gz - j;
    const auto difference = [this](int32_t a, int32_t b) {
        const auto h = [this](int32_t p, int32_t q) { return static_cast<double>(HeightAtSample(p, q)); };
        // Central differences inside the grid, one-sided at the rim where a neighbour is absent.
        // Heights 1, 2, 4 in a row give (4 - 1) / 2 = 1.5 at the middle and 2 - 1 = 1 at the left
        // rim.
        double dx, dz;
        if (a == 0)
            dx = h(1, b) - h(0, b);
        else if (a == _samplesX - 1)
            dx = h(a, b) - h(a - 1, b);
        else
            dx = (h(a + 1, b) - h(a - 1, b)) / 2.0;
        if (b == 0)
            dz = h(a, 1) - h(a, 0);
        else if (b == _samplesZ - 1)
            dz = h(a, b) - h(a, b - 1);
        else
            dz = (h(a, b + 1) - h(a, b - 1)) / 2.0;
        return std::pair<double, double>{dx, dz};
    };
    const auto d00 = difference(i, j);
    const auto d10 = difference(i + 1, j);
    const auto d01 = difference(i, j + 1);
    const auto d11 = difference(i + 1, j + 1);
    const double w00 = (1 - fx) * (1 - fz), w10 = fx * (1 - fz), w01 = (1 - fx) * fz, w11 = fx * fz;
    return {w00 * d00.first + w10 * d10.first + w01 * d01.first + w11 * d11.first,
            w00 * d00.second + w10 * d10.second + w01 * d01.second + w11 * d11.second};
}

TerrainKind ChartHeightField::KindAtCell(int32_t cx, int32_t cz) const noexcept
{
    // Cells outside the grid read the nearest border cell, so callers may look past the rim.
    cx = std::clamp(cx, 0, _gridWidth - 1);
    cz = std::clamp(cz, 0, _gridDepth - 1);
    return _kinds[static_cast<size_t>(cx) + static_cast<size_t>(_gridWidth) * static_cast<size_t>(cz)];
}

namespace
{
// floor(v / size) as a cell index: below 0 or NaN gives 0, at or beyond n the last cell. The
// quotient is clamped in double before the conversion, so an infinite coordinate is defined.
int32_t CellIndex(double v, double size, int32_t n) noexcept
{
    const double q = std::floor(v / size);
    if (!(q >= 0.0))
        return 0;
    if (q >= static_cast<double>(n))
        return n - 1;
    return static_cast<int32_t>(q);
}
} // namespace

// Gives the kind of the cell containing the point, not of the drawn relief; near a border the
// height there may already belong to a neighbouring class.
TerrainKind ChartHeightField::KindAt(double x, double z) const noexcept
{
    return KindAtCell(CellIndex(x, _cellSizeM, _gridWidth), CellIndex(z, _cellSizeM, _gridDepth));
}

} // namespace Duskvane::Presentation
