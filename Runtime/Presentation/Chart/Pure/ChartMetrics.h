#pragma once
// The board-metre scale of a chart: how the height field's level units over a map in logical
// metres become board metres. Board scale, board size, the sea surface and the top terrace, and
// from them the top of every terrace band (eight equal layers between sea and top). Immutable.

#include <cstdint>

namespace Duskvane::Presentation
{

class ChartHeightField;

class ChartMetrics
{
public:
    // The reference board, at which baked charts are made.
    static constexpr double DefaultMetersPerLogicalMeter = 0.025;
    static constexpr double DefaultSeaLevelM = 0.0052;
    static constexpr double DefaultMaxTerrainHeightM = 0.05;
    static constexpr double DefaultSeaLevel01 = 0.104;

    // The sea and top heights are given at the reference scale and grow with ModelScale.
    // ArgumentOutOfRangeError for a size that is not positive ("logicalWidthM"), a scale that is
    // not positive and finite ("metersPerLogicalMeter") or unless 0 <= sea < top
    // ("defaultMaxTerrainHeightM"), in that order.
    ChartMetrics(double logicalWidthM, double logicalDepthM, double metersPerLogicalMeter,
                 double defaultSeaLevelM, double defaultMaxTerrainHeightM);

    // The metrics of the field's map at the scale; ArgumentNullError("field") for null.
    static ChartMetrics For(const ChartHeightField* field, double metersPerLogicalMeter);

    double MetersPerLogicalMeter() const noexcept { return _metersPerLogicalMeter; }
    double ModelScale() const noexcept { return _modelScale; }
    double BoardWidthM() const noexcept { return _boardWidthM; }
    double BoardDepthM() const noexcept { return _boardDepthM; }
    double SeaLevelM() const noexcept { return _seaLevelM; }
    double MaxTerrainHeightM() const noexcept { return _maxTerrainHeightM; }

    double SeaLevel01() const noexcept { return _seaLevelM / _maxTerrainHeightM; }
    double LayerHeightM() const noexcept { return (_maxTerrainHeightM - _seaLevelM) * 0.125; }
    // A fraction of the top height in board metres.
    double ReliefHeightM(double terraceHeight01) const noexcept
    {
        return _maxTerrainHeightM * terraceHeight01;
    }
    // The top of a band: the sea surface for the sea band, one layer up per terrace, bands above
    // 7 counting as 7.
    double TerraceTopM(int32_t band) const noexcept;
    double BoardToLogical(double boardMeters) const noexcept { return boardMeters / _metersPerLogicalMeter; }

private:
    double _metersPerLogicalMeter;
    double _modelScale;
    double _boardWidthM;
    double _boardDepthM;
    double _seaLevelM;
    double _maxTerrainHeightM;
};

} // namespace Duskvane::Presentation
