#include "App/HeightFieldAdapter.h"

#include <cmath>

namespace Duskvane::App
{
namespace
{

double SafeOrZero(double v) noexcept
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

void HeightFieldAdapter::BindTerrain(const TerrainFieldHeights* field)
{
    _field = field;
    if (field == nullptr)
    {
        _plain = 0.0;
        _min = 0.0;
        _max = 0.0;
        return;
    }
    _plain = SafeOrZero(field->GroundY());
    _min = std::fmin(SafeOrZero(field->MinHeight()), SafeOrZero(field->WaterSurfaceY()));
    _max = std::fmax(SafeOrZero(field->MaxHeight()), _plain);
}

void HeightFieldAdapter::BindFlat(double plainL, double minL, double maxL) noexcept
{
    _field = nullptr;
    _plain = SafeOrZero(plainL);
    _min = std::isfinite(minL) ? std::fmin(minL, _plain) : _plain;
    _max = std::isfinite(maxL) ? std::fmax(maxL, _plain) : _plain;
}

double HeightFieldAdapter::HeightAt(double xLogicalM, double zLogicalM) const
{
    if (_field == nullptr || std::isnan(xLogicalM) || std::isnan(zLogicalM))
    {
        return _plain;
    }
    const auto edge = [](double v, double far) { return std::isinf(v) ? (v > 0.0 ? far : 0.0) : v; };
    const double x = edge(xLogicalM, _field->WidthM());
    const double z = edge(zLogicalM, _field->DepthM());
    const double h = _field->SurfaceHeightAt(x, z);
    return std::isfinite(h) ? h : _plain;
}

} // namespace Duskvane::App
