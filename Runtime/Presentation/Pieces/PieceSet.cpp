/*
 * Sizes the interior band from a model's bounds and writes the interior settings to a material.
 */
#include "Presentation/Pieces/PieceSet.h"

#include "Platform/Render/Material.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

float PieceSet::InteriorBand(Platform::Vector3 centre, Platform::Vector3 extents) noexcept
{
    const double wx = 2.0 * extents.x;
    const double wz = 2.0 * extents.z;
    // Extents are half sizes, so this is the top's height above the origin, held at zero for a
    // model lying wholly below it.
    const double rise = std::max(static_cast<double>(extents.y) + centre.y, 0.0);
    return static_cast<float>((std::sqrt(wx * wx + wz * wz) + rise * 0.84) * 1.25);
}

void PieceSet::SetInterior(Platform::Material* material, bool on, float band)
{
    if (material == nullptr)
        return;
    material->SetFloat(PresentationMaterials::InteriorCutId, on ? 1.0f : 0.0f);
    material->SetFloat(PresentationMaterials::InteriorBandId, band);
    // Switching off does not restore culling; TryApplyFigure sets it beforehand.
    if (on)
        material->SetFloat(RenderSetup::CullId, 0.0f);
}

} // namespace Duskvane::Presentation
