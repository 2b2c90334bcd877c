/*
 * Budgets the gap between stacked surfaces in steps of a 24-bit depth buffer. A height step is
 * first squeezed into the SCREEN relief, then divided by the size of one step at the view
 * distance, and the layer bias is added. The functions are stateless, so the pair table can be
 * checked in any order.
 */
#include "View/ViewDepthLayers.h"

#include <cmath>

namespace Duskvane::View
{

// Grows with the square of the distance: at z 1.3 and near plane 0.05 one quantum is about
// 0.000002 m.
double ViewDepthLayers::QuantumMeters(double z, double nearM) noexcept
{
    return z * D24Quantum * z / nearM;
}

double ViewDepthLayers::RequiredMeters(double quanta, double z, double nearM) noexcept
{
    return quanta * QuantumMeters(z, nearM);
}

double ViewDepthLayers::FlattenedLiftM(double heightStepM, double lrMm, double heightRangeM) noexcept
{
    // Written as a negated test so that a NaN range also gives 0.
    if (!(heightRangeM > 0.0))
    {
        return 0.0;
    }
    return std::fmax(0.0, heightStepM) * lrMm * 0.001 / heightRangeM;
}

// A pair with no height step is held apart by its bias alone.
double ViewDepthLayers::SeparationQuanta(double geometricLiftM, double biasQuanta, double z, double nearM) noexcept
{
    return geometricLiftM / QuantumMeters(z, nearM) + biasQuanta;
}

// Layer 1 gives 1 x 4 + 6 = 10 quanta.
double ViewDepthLayers::EffectsBias(int layer) noexcept
{
    return static_cast<double>(layer) * static_cast<double>(LayerStepQuanta) +
           static_cast<double>(EffectsBaseQuanta);
}

std::vector<ViewDepthLayers::LayerPair> ViewDepthLayers::DocumentedPairs()
{
    // The first five steps are single-precision values.
    return {
        {"scorch blot over terrain", static_cast<double>(0.00015f), 6.0},
        {"scorch core over scorch blot", static_cast<double>(0.0001f), 4.0},
        {"first chip over scorch core", static_cast<double>(0.00025f), 4.0},
        {"chip over the previous chip", static_cast<double>(0.00003f), 4.0},
        {"last chip over terrain", static_cast<double>(0.00095f), 74.0},
        {"tracer core over tracer edge", 0.0, 4.0},
        {"tracer head over tracer core", 0.0, 4.0},
        {"flash rays over flash outline", 0.0, 4.0},
        {"flash core over flash rays", 0.0, 4.0},
        {"puff cap over puff body", 0.0, 4.0},
        {"puff over the previous puff", 0.0, 8.0},
        {"beam core over beam ribbon", 0.0, 4.0},
        {"beam motes over beam core", 0.0, 4.0},
        {"effects over terrain and pieces", 0.0, 6.0},
        {"water over a shallow shore bed", ShallowBedStepM, 2.0},
        {"effects over water", 0.0, 4.0},
    };
}

} // namespace Duskvane::View
