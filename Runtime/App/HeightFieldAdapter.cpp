/*
 * Answers height queries from either a bound terrain field or a flat plain, with a finite number
 * in each case. Both bind methods replace field, plain, minimum and maximum together, so readings
 * of two sources never mix.
 */
#include "App/HeightFieldAdapter.h"

#include "Presentation/Terrain/TerrainField.h"

#include <cmath>
#include <utility>

namespace Duskvane::App
{
namespace
{

double SafeOrZero(double v) noexcept
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

void HeightFieldAdapter::BindTerrain(std::shared_ptr<const Presentation::TerrainField> field)
{
    _field = std::move(field);
    if (_field == nullptr)
    {
        _plain = 0.0;
        _min = 0.0;
        _max = 0.0;
        return;
    }
    _plain = SafeOrZero(_field->GroundY());
    _min = std::fmin(SafeOrZero(_field->MinHeight()), SafeOrZero(_field->WaterSurfaceY()));
    _max = std::fmax(SafeOrZero(_field->MaxHeight()), _plain);
}

void HeightFieldAdapter::BindFlat(double plainL, double minL, double maxL) noexcept
{
    _field.reset();
    _plain = SafeOrZero(plainL);
    // BindFlat(2, 5, 1) gives 2 for both minimum and maximum, so the range holds the plain even
    // for swapped bounds.
    _min = std::isfinite(minL) ? std::fmin(minL, _plain) : _plain;
    _max = std::isfinite(maxL) ? std::fmax(maxL, _plain) : _plain;
}

double HeightFieldAdapter::HeightAt(double xLogicalM, double zLogicalM) const
{
    if (_field == nullptr || std::isnan(xLogicalM) || std::isnan(zLogicalM))
    {
        return _plain;
    }
    // Only infinities are moved, to 0 or the far side; finite coordinates outside the field are
    // passed on unchanged.
    const auto edge = [](double v, double far) { return std::isinf(v) ? (v > 0.0 ? far : 0.0) : v; };
    const double x = edge(xLogicalM, _field->WidthM());
    const double z = edge(zLogicalM, _field->DepthM());
    const double h = _field->SurfaceHeightAt(x, z);
    return std::isfinite(h) ? h : _plain;
}

} // namespace Duskvane::App
