/*
 * Converts level units to heights on the board and derives the highest band below the cliffs. The
 * constructor checks its input, then scales sea and top by the same factor, so their ratio
 * survives a change of board scale. The walkable ceiling goes from the cliff level to a band, and
 * through TerraceTopM to metres.
 */
#include "Presentation/Chart/Pure/ChartMetrics.h"

#include "Contracts/Errors.h"
#include "Presentation/Chart/Pure/ChartFieldSettings.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/Chart/Pure/ChartWalkable.h"

#include <cmath>

namespace Duskvane::Presentation
{

ChartMetrics::ChartMetrics(double logicalWidthM, double logicalDepthM, double metersPerLogicalMeter,
                           double defaultSeaLevelM, double defaultMaxTerrainHeightM)
{
    // The negated comparisons also turn away NaN, which a plain <= 0 test would let through.
    if (!(logicalWidthM > 0.0) || !(logicalDepthM > 0.0))
        throw ArgumentOutOfRangeError("logicalWidthM", "logical size must be positive");
    if (!(metersPerLogicalMeter > 0.0) || !std::isfinite(metersPerLogicalMeter))
        throw ArgumentOutOfRangeError("metersPerLogicalMeter", "must be a positive finite scale");
    if (!(defaultSeaLevelM >= 0.0 && defaultSeaLevelM < defaultMaxTerrainHeightM))
        throw ArgumentOutOfRangeError("defaultMaxTerrainHeightM", "need 0 <= sea level < max terrain height");
    _metersPerLogicalMeter = metersPerLogicalMeter;
    _boardWidthM = logicalWidthM * metersPerLogicalMeter;
    _boardDepthM = logicalDepthM * metersPerLogicalMeter;
    _modelScale = metersPerLogicalMeter / DefaultMetersPerLogicalMeter;
    _seaLevelM = _modelScale * defaultSeaLevelM;
    _maxTerrainHeightM = _modelScale * defaultMaxTerrainHeightM;
}

ChartMetrics ChartMetrics::For(const ChartHeightField* field, double metersPerLogicalMeter)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    return ChartMetrics(field->CellSizeM() * field->GridWidth(), field->CellSizeM() * field->GridDepth(),
                        metersPerLogicalMeter, field->SeaLevel01() * DefaultMaxTerrainHeightM,
                        DefaultMaxTerrainHeightM);
}

double ChartMetrics::TerraceTopM(int32_t band) const noexcept
{
    // At the reference scale band 0 tops out at 0.0052 + 0.0448 / 8 = 0.0108 m and band 7 at 0.05
    // m.
    return _seaLevelM + ChartHeightField::TerraceLevel01(band) * (_maxTerrainHeightM - _seaLevelM);
}

int32_t ChartWalkable::CeilingBand(const ChartFieldSettings* settings)
{
    if (settings == nullptr)
        throw ArgumentNullError("settings");
    // Stepping just under the cliff level keeps a whole level out of its own band: 3.0 becomes
    // 2.999 and gives band 2.
    return ChartHeightField::BandOf(settings->CliffLevel - 0.001f);
}

double ChartWalkable::CeilingM(const ChartMetrics* metrics, const ChartFieldSettings* settings)
{
    if (metrics == nullptr)
        throw ArgumentNullError("metrics");
    return metrics->TerraceTopM(CeilingBand(settings));
}

} // namespace Duskvane::Presentation
