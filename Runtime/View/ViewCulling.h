#pragma once
// Whether the picture of a box of the map lies inside the view window, straddles its edge or
// lies wholly outside; the window as a rectangle of the logical map; the window clip state of
// DIVE and the fallback board scale. Frames are read, never changed; nothing throws.

#include "View/ViewCullState.h"
#include "View/ViewFrame.h"
#include "View/ViewMat4.h"

namespace Duskvane::View
{

class ViewCulling
{
public:
    ViewCulling() = delete;

    static constexpr double SafetyMarginM = 0.004;

    // Outside DIVE the window clips at its own size; in DIVE it follows the dive curves.
    static void ClipState(const ViewFrame& frame, bool& clipOn, double& growth) noexcept;
    // How far the flattened picture can lean away from the true footprint, board metres.
    static double ImageReach(const ViewFrame& frame) noexcept;
    // The board-plane extent of a model box together with its flattened picture.
    static void ForwardUnion(const ViewFrame& frame, const ViewMat4& flatten, double minX, double minY, double minZ,
                             double maxX, double maxY, double maxZ, double& unionMinX, double& unionMinZ,
                             double& unionMaxX, double& unionMaxZ) noexcept;
    static ViewCullState Classify(const ViewFrame& frame, double unionMinX, double unionMinZ, double unionMaxX,
                                  double unionMaxZ, bool clipOn, double growth) noexcept;
    static ViewCullState ClassifyModelBox(const ViewFrame& frame, const ViewMat4& flatten, double minX, double minY,
                                          double minZ, double maxX, double maxY, double maxZ, bool clipOn,
                                          double growth) noexcept;
    // The (grown) window as logical metres.
    static void VisibleLogicalRect(const ViewFrame& frame, double growth, double& minXL, double& minZL, double& maxXL,
                                   double& maxZL) noexcept;
    static void VisibleLogicalRect(const ViewFrame& frame, double& minXL, double& minZL, double& maxXL,
                                   double& maxZL) noexcept;
    // The visible rectangle at the clip growth; answers whether the window clips.
    static bool CurtainLogicalRect(const ViewFrame& frame, double& minXL, double& minZL, double& maxXL,
                                   double& maxZL) noexcept;
    // The largest zoom at which the whole map fits the window; 1.44 for bad sizes.
    static double FitZeta(double mapWidthL, double mapDepthL, double windowWidthM, double windowDepthM) noexcept;

    // The value, or 0 when not finite.
    static double Finite(double v) noexcept;
    static bool IsFinite(double v) noexcept;
    // Extends the rectangle to take in (x, z).
    static void Grow(double& minX, double& minZ, double& maxX, double& maxZ, double x, double z) noexcept;
};

} // namespace Duskvane::View
