#pragma once
// The game's one height field of the view: the terrain of the running battle, or a flat plain.
// Unbound and all 0 after construction.

#include "View/IHeightField.h"

#include <memory>

namespace Duskvane::Presentation
{
class TerrainField;
}

namespace Duskvane::App
{

class HeightFieldAdapter final : public View::IHeightField
{
public:
    HeightFieldAdapter() = default;

    // Binds a terrain field (plain = its ground, min and max take in water and plain); without
    // one plain, min and max are 0. Non-finite readings count as 0. The adapter keeps the field
    // alive while bound, so a board rebuilt meanwhile never leaves the view reading a freed field.
    void BindTerrain(std::shared_ptr<const Presentation::TerrainField> field);
    // Unbinds the field; a flat plain with min and max taking it in (a non-finite bound reads
    // as the plain).
    void BindFlat(double plainL, double minL, double maxL) noexcept;

    double PlainHeight() const noexcept { return _plain; }
    const Presentation::TerrainField* Field() const noexcept { return _field.get(); }

    // --- IHeightField -----------------------------------------------------------------------
    // The plain without a field or for a NaN coordinate; an infinite coordinate reads as the
    // field's edge; a non-finite surface height reads as the plain.
    double HeightAt(double xLogicalM, double zLogicalM) const override;
    double MinHeight() const override { return _min; }
    double MaxHeight() const override { return _max; }

private:
    std::shared_ptr<const Presentation::TerrainField> _field; // null when flat
    double _plain = 0.0;
    double _min = 0.0;
    double _max = 0.0;
};

} // namespace Duskvane::App
