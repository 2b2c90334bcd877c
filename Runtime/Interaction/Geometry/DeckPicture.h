#pragma once
// The table rectangles of a drawn picture (the radar's map content and its window), known only
// through three table points read from the drawn object: its origin and the ends of one local
// unit along its +X and +Z axes. A picture turned against the table's axes is refused.

#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"

namespace Duskvane::Interaction
{

class DeckPicture
{
public:
    DeckPicture() = delete;

    // The axes may be turned by at most about 2.56 degrees.
    static constexpr double DefaultAlignCos = 0.999;

    // Both axis lengths positive and finite, x along +u and z along +v within the angle whose
    // cosine is alignCos.
    static bool IsAligned(const TablePoint& origin, const TablePoint& xEnd, const TablePoint& zEnd, double alignCos,
                          double& scaleX, double& scaleZ) noexcept;
    // Content and window centred on the origin, each size scaled by the axis lengths; false
    // with both all zero for a non-finite point, a size that is not positive and finite, or a
    // turned picture.
    static bool TryRects(const TablePoint& origin, const TablePoint& xEnd, const TablePoint& zEnd, double contentWidth,
                         double contentDepth, double windowWidth, double windowDepth, TableRect& content,
                         TableRect& window, double alignCos = DefaultAlignCos) noexcept;
    static TableRect Centred(const TablePoint& c, double halfU, double halfV) noexcept;
};

} // namespace Duskvane::Interaction
