#pragma once
// The rules of the 24-bit depth budget that the layer values of the program's materials
// follow, and the documented table of the layer pairs that must stay apart.

#include <string>
#include <vector>

namespace Duskvane::View
{

class ViewDepthLayers
{
public:
    ViewDepthLayers() = delete;

    static constexpr double D24Quantum = 5.960464477539063e-8; // 2^-24
    static constexpr double MinSeparationQuanta = 4.0;
    static constexpr double CheckDistanceM = 1.3;
    static constexpr double ScreenNearPlaneM = 0.05;
    static constexpr double HoloNearPlaneM = 0.02;
    static constexpr float LayerStepQuanta = 4.0f;
    static constexpr float EffectsBaseQuanta = 6.0f;
    static constexpr float WaterLayerQuanta = 2.0f;
    static constexpr double ShallowBedStepM = static_cast<double>(0.00025f);
    static constexpr double MaxHeightRangeM = 0.14;

    // Two layers that must stay apart: the height step between them and their bias.
    struct LayerPair
    {
        std::string Name;
        double HeightStepM = 0.0;
        double BiasQuanta = 0.0;

        const std::string& ToString() const noexcept { return Name; }
    };

    // One depth quantum at view distance z under near plane n, metres.
    static double QuantumMeters(double z, double nearM) noexcept;
    static double RequiredMeters(double quanta, double z, double nearM) noexcept;
    // The height step left after the SCREEN picture squeezes a height range into lrMm mm.
    static double FlattenedLiftM(double heightStepM, double lrMm, double heightRangeM) noexcept;
    static double SeparationQuanta(double geometricLiftM, double biasQuanta, double z, double nearM) noexcept;
    // layer x 4 + 6.
    static double EffectsBias(int layer) noexcept;
    // The sixteen documented pairs, a new list each call.
    static std::vector<LayerPair> DocumentedPairs();
};

} // namespace Duskvane::View
