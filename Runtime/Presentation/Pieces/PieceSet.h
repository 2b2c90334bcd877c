#pragma once
// The piece material's cut-interior switches shared by every piece-shader material.

#include "Platform/Math/Vector3.h"

namespace Duskvane::Platform
{
class Material;
}

namespace Duskvane::Presentation
{

class PieceSet
{
public:
    PieceSet() = delete;

    // The width of the band in which a piece's cut interior is shaded.
    static float InteriorBand(Platform::Vector3 centre, Platform::Vector3 extents) noexcept;
    // Nothing for a null material; "_InteriorCut" 1 or 0, "_InteriorBand" band, and "_Cull" 0
    // when on (both faces of a cut piece are drawn).
    static void SetInterior(Platform::Material* material, bool on, float band);
};

} // namespace Duskvane::Presentation
