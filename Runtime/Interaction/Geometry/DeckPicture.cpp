/*
 * Derives a picture's table rectangles from its origin and two axis end points. The lengths of the
 * two axes serve as scales, and the alignment test must pass before they are used to size the
 * content and window.
 */
#include "Interaction/Geometry/DeckPicture.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

bool PositiveFinite(double v) noexcept
{
    return v > 0.0 && std::isfinite(v);
}

} // namespace

bool DeckPicture::IsAligned(const TablePoint& origin, const TablePoint& xEnd, const TablePoint& zEnd, double alignCos,
                            double& scaleX, double& scaleZ) noexcept
{
    const TablePoint x = xEnd - origin;
    const TablePoint z = zEnd - origin;
    scaleX = x.Length();
    scaleZ = z.Length();
    // Comparing a component with length times cosine tests the angle without a division, and an
    // axis pointing backwards fails. The axis (0.5, 0.01) has length 0.5001, needs at least 0.4996
    // along U at the default cosine, and passes.
    return PositiveFinite(scaleX) && PositiveFinite(scaleZ) && x.U >= scaleX * alignCos && z.V >= scaleZ * alignCos;
}

bool DeckPicture::TryRects(const TablePoint& origin, const TablePoint& xEnd, const TablePoint& zEnd,
                           double contentWidth, double contentDepth, double windowWidth, double windowDepth,
                           TableRect& content, TableRect& window, double alignCos) noexcept
{
    content = TableRect{};
    window = TableRect{};
    double scaleX = 0.0;
    double scaleZ = 0.0;
    if (!origin.IsFinite() || !xEnd.IsFinite() || !zEnd.IsFinite() || !PositiveFinite(contentWidth) ||
        !PositiveFinite(contentDepth) || !PositiveFinite(windowWidth) || !PositiveFinite(windowDepth) ||
        !IsAligned(origin, xEnd, zEnd, alignCos, scaleX, scaleZ))
    {
        return false;
    }
    // Sizes are in local units: a width of 2 at a scale of 0.1 reaches 0.1 m to either side of the
    // origin.
    content = Centred(origin, contentWidth / 2.0 * scaleX, contentDepth / 2.0 * scaleZ);
    window = Centred(origin, windowWidth / 2.0 * scaleX, windowDepth / 2.0 * scaleZ);
    return true;
}

TableRect DeckPicture::Centred(const TablePoint& c, double halfU, double halfV) noexcept
{
    return {c.U - halfU, c.V - halfV, c.U + halfU, c.V + halfV};
}

} // namespace Duskvane::Interaction
