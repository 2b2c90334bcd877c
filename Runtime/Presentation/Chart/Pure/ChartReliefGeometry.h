#pragma once
// The chart look's terraced relief and its sea surface as engine-free arrays. Every terrace band
// becomes a flat top at the band's height, flat runs merged greedily into rectangles; where the
// field crosses a whole level a vertical wall joins the band to the one below, and skirts close
// the board's outer edge down to the floor. The sea is one flat quad over the whole board. The
// chart texture is mapped by plan position.

#include "Presentation/Chart/Pure/ChartMeshData.h"

namespace Duskvane::Presentation
{

class ChartHeightField;
class ChartMetrics;

class ChartReliefGeometry
{
public:
    ChartReliefGeometry() = delete;

    // ArgumentNullError("field"), then ("metrics").
    static ChartMeshData BuildRelief(const ChartHeightField* field, const ChartMetrics* metrics);
    static ChartMeshData BuildSea(const ChartHeightField* field, const ChartMetrics* metrics);
};

} // namespace Duskvane::Presentation
