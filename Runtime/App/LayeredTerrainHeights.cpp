/*
 * Forwards each reading to the terrain field currently followed, and answers 0 while there is
 * none. Follow is the one place that swaps the field, and its result tells the caller whether the
 * source of the readings has changed.
 */
#include "App/LayeredTerrainHeights.h"

#include "Presentation/Terrain/TerrainField.h"

#include <utility>

namespace Duskvane::App
{

bool LayeredTerrainHeights::Follow(std::shared_ptr<const Presentation::TerrainField> field) noexcept
{
    // Compares the pointers, not the heights: a rebuilt field with equal contents counts as new,
    // and null after null as unchanged.
    if (field == _field)
    {
        return false;
    }
    _field = std::move(field);
    return true;
}

double LayeredTerrainHeights::WidthM() const
{
    return _field != nullptr ? _field->WidthM() : 0.0;
}

double LayeredTerrainHeights::DepthM() const
{
    return _field != nullptr ? _field->DepthM() : 0.0;
}

double LayeredTerrainHeights::MinHeight() const
{
    return _field != nullptr ? _field->MinHeight() : 0.0;
}

double LayeredTerrainHeights::MaxHeight() const
{
    return _field != nullptr ? _field->MaxHeight() : 0.0;
}

double LayeredTerrainHeights::GroundY() const
{
    return _field != nullptr ? _field->GroundY() : 0.0;
}

double LayeredTerrainHeights::WaterSurfaceY() const
{
    return _field != nullptr ? _field->WaterSurfaceY() : 0.0;
}

double LayeredTerrainHeights::SurfaceHeightAt(double xLogicalM, double zLogicalM) const
{
    return _field != nullptr ? _field->SurfaceHeightAt(xLogicalM, zLogicalM) : 0.0;
}

} // namespace Duskvane::App
