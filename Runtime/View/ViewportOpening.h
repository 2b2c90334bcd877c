#pragma once
// Where a new battle opens: centred on a point (the player's Core), pulled in so that the
// window stays on the map.

namespace Duskvane::View
{

class ViewportOpening
{
public:
    ViewportOpening() = delete;

    // The core when the map size is bad; the map's middle when the visible size is bad, the
    // core is not finite or the map fits the window; else the core kept a half window inside.
    static double Clamp(double core, double mapM, double visibleM) noexcept;
    static void Centre(double coreX, double coreZ, double mapWidthM, double mapDepthM, double visibleWidthM,
                       double visibleDepthM, double& x, double& z) noexcept;
};

} // namespace Duskvane::View
