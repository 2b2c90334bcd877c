#pragma once
// What the view's height field reads of the layered terrain's field: its size, its height
// range, its ground and water levels and the surface height at a map point, all in logical
// metres. The presenter's layered terrain answers it (LayeredTerrainHeights); a board without
// one has none, and the adapter binds a flat plain.

namespace Duskvane::App
{

class TerrainFieldHeights
{
public:
    virtual ~TerrainFieldHeights() = default;

    virtual double WidthM() const = 0;
    virtual double DepthM() const = 0;
    virtual double MinHeight() const = 0;
    virtual double MaxHeight() const = 0;
    virtual double GroundY() const = 0;
    virtual double WaterSurfaceY() const = 0;
    // A bridge deck's height where there is one, else the larger of terrain and water surface.
    virtual double SurfaceHeightAt(double xLogicalM, double zLogicalM) const = 0;

protected:
    TerrainFieldHeights() = default;
    TerrainFieldHeights(const TerrainFieldHeights&) = default;
    TerrainFieldHeights& operator=(const TerrainFieldHeights&) = default;
};

} // namespace Duskvane::App
