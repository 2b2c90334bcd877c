#pragma once
// The ground under the DIVE vantage. The vantage stands on a command post whose slab covers
// several metres of terrain, so it stands at the highest terrain under the post, on the sight
// line to the viewport centre and at the centre itself (so it sees over the hills between), and
// the post's foundation reaches down to the lowest point under it. At most 101 height lookups;
// nothing allocated.

#include "App/DiveGroundResult.h"

#include <string_view>

namespace Duskvane::View
{
class IHeightField;
}

namespace Duskvane::App
{

class DiveGround
{
public:
    DiveGround() = delete;

    // The post's footprint, logical metres.
    static constexpr double PostWidthL = 3.0;
    static constexpr double PostDepthL = 2.0;
    static constexpr double PostFrontL = 0.5;
    static constexpr double PostHeightL = 0.1;
    static constexpr double FootingEmbedL = 1.0;
    static constexpr int FootprintSamplesX = 7;
    static constexpr int FootprintSamplesZ = 5;
    static constexpr double SightStepL = 0.5;
    static constexpr int MaxSightSamples = 64;
    static constexpr int MaxSamples = 101;
    static constexpr double ReliefLiftModelM = 0.002;

    static constexpr std::string_view SourceField = "field";
    static constexpr std::string_view SourcePlain = "plain";
    static constexpr std::string_view SourceReliefOrigin = "relief-origin";
    static constexpr std::string_view AtFootprint = "footprint";
    static constexpr std::string_view AtSight = "sight";
    static constexpr std::string_view AtCentre = "centre";
    static constexpr std::string_view AtNone = "-";

    // (vx, vz) the vantage and (cx, cz) the viewport centre, logical metres; s the model per
    // logical scale and kBase its fallback.
    static DiveGroundResult Measure(const View::IHeightField* field, double plainL, double s, double vx, double vz,
                                    double cx, double cz, double reliefLiftModelM, double kBase);
    // How deep the foundation reaches below the vantage's ground: drop + 1, or 1.
    static double FootingDepthL(const DiveGroundResult& ground) noexcept;
    // A field whose highest height is positive and finite.
    static bool UsableField(const View::IHeightField* field);
    static bool IsFinite(double v) noexcept;
};

} // namespace Duskvane::App
