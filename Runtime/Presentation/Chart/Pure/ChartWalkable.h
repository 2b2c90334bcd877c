#pragma once
// The highest terrace units may stand on: the highest band strictly below the cliff level.

#include <cstdint>

namespace Duskvane::Presentation
{

class ChartMetrics;
struct ChartFieldSettings;

class ChartWalkable
{
public:
    ChartWalkable() = delete;

    // ArgumentNullError("settings") for null. Band 4 with the default cliff level.
    static int32_t CeilingBand(const ChartFieldSettings* settings);
    // The top of that band in board metres; ArgumentNullError("metrics") for null metrics.
    static double CeilingM(const ChartMetrics* metrics, const ChartFieldSettings* settings);
};

} // namespace Duskvane::Presentation
