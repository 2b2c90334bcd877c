// A height field over a packed scenario's terrain, for tests and benchmarks of the view maths:
// one height per cell by terrain kind, interpolated bilinearly between cell centres, in
// logical metres. Stands in for the layered terrain's field, which the view code only ever
// sees through IHeightField.
#pragma once

#include "Contracts/ScenarioDef.h"
#include "View/IHeightField.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Duskvane::Testing
{

class ScenarioHeightField final : public View::IHeightField
{
public:
    explicit ScenarioHeightField(const ScenarioDef& scenario)
        : _width(scenario.GridWidth), _depth(scenario.GridDepth), _cellM(scenario.CellMm / 1000.0)
    {
        _heights.reserve(scenario.Terrain.size());
        for (const TerrainKind kind : scenario.Terrain)
        {
            _heights.push_back(HeightOf(kind));
        }
        const auto [low, high] = std::minmax_element(_heights.begin(), _heights.end());
        _min = *low;
        _max = *high;
    }

    double WidthM() const noexcept { return _width * _cellM; }
    double DepthM() const noexcept { return _depth * _cellM; }

    double HeightAt(double x, double z) const override
    {
        if (!std::isfinite(x) || !std::isfinite(z))
        {
            return 0.0;
        }
        // Cell centres lie at (i + 0.5) cells; outside them the edge value holds.
        const double gx = std::clamp(x / _cellM - 0.5, 0.0, static_cast<double>(_width - 1));
        const double gz = std::clamp(z / _cellM - 0.5, 0.0, static_cast<double>(_depth - 1));
        const int ix = std::min(static_cast<int>(gx), _width - 2);
        const int iz = std::min(static_cast<int>(gz), _depth - 2);
        const double fx = gx - ix;
        const double fz = gz - iz;
        const double h00 = At(ix, iz);
        const double h10 = At(ix + 1, iz);
        const double h01 = At(ix, iz + 1);
        const double h11 = At(ix + 1, iz + 1);
        return (h00 * (1 - fx) + h10 * fx) * (1 - fz) + (h01 * (1 - fx) + h11 * fx) * fz;
    }
    double MinHeight() const override { return _min; }
    double MaxHeight() const override { return _max; }

private:
    static double HeightOf(TerrainKind kind) noexcept
    {
        switch (kind)
        {
        case TerrainKind::Water:
            return -0.3;
        case TerrainKind::Shore:
            return 0.1;
        case TerrainKind::Hill:
            return 1.2;
        case TerrainKind::Cliff:
            return 2.5;
        default:
            return 0.3;
        }
    }

    double At(int x, int z) const noexcept { return _heights[static_cast<size_t>(z * _width + x)]; }

    int _width;
    int _depth;
    double _cellM;
    std::vector<double> _heights;
    double _min = 0.0;
    double _max = 0.0;
};

} // namespace Duskvane::Testing
