#pragma once
// The layered terrain of the presenter's board read as the view's terrain heights, in logical
// metres. It keeps the field it follows alive, so a board rebuilt meanwhile never leaves the
// view reading a freed field; without a field every reading is 0.

#include "App/TerrainFieldHeights.h"

#include <memory>

namespace Duskvane::Presentation
{
class TerrainField;
}

namespace Duskvane::App
{

class LayeredTerrainHeights final : public TerrainFieldHeights
{
public:
    LayeredTerrainHeights() = default;

    // Follows field (null for none); true when it is another field than before.
    bool Follow(std::shared_ptr<const Presentation::TerrainField> field) noexcept;
    const Presentation::TerrainField* Field() const noexcept { return _field.get(); }

    double WidthM() const override;
    double DepthM() const override;
    double MinHeight() const override;
    double MaxHeight() const override;
    double GroundY() const override;
    double WaterSurfaceY() const override;
    double SurfaceHeightAt(double xLogicalM, double zLogicalM) const override;

private:
    std::shared_ptr<const Presentation::TerrainField> _field;
};

} // namespace Duskvane::App
