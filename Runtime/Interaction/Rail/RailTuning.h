#pragma once
// The sizes and switches of the control rail's layout. The switches start from the product's
// view flags and the input features as they are when the tuning is made.

#include <memory>

namespace Duskvane::Interaction
{

class RailTuning
{
public:
    static constexpr double DefaultButtonMinWidthM = 0.034;
    static constexpr double DefaultButtonMinDepthM = 0.03;
    static constexpr double DefaultButtonMaxWidthM = 0.06;
    static constexpr double DefaultButtonMaxDepthM = 0.044;
    static constexpr double DefaultSpacingM = 0.006;
    static constexpr double DefaultToggleSizeM = 0.04;
    static constexpr double DefaultToggleClearanceM = 0.025;
    static constexpr double DefaultEdgeInsetM = 0.004;
    static constexpr double DefaultViewKeyWidthM = 0.034;
    static constexpr double MinViewKeyWidthM = 0.03;
    static constexpr double DefaultViewKeyDepthM = 0.04;

    double ButtonMinWidthM = DefaultButtonMinWidthM;
    double ButtonMinDepthM = DefaultButtonMinDepthM;
    double ButtonMaxWidthM = DefaultButtonMaxWidthM;
    double ButtonMaxDepthM = DefaultButtonMaxDepthM;
    double SpacingM = DefaultSpacingM;           // between neighbouring slots and the two rows
    double ToggleSizeM = DefaultToggleSizeM;     // side of the square toggle key
    double ToggleClearanceM = DefaultToggleClearanceM; // before the toggle and around the view keys
    double EdgeInsetM = DefaultEdgeInsetM;       // kept free along the rail's edges
    bool ViewKeys;
    double ViewKeyWidthM = DefaultViewKeyWidthM;
    double ViewKeyDepthM = DefaultViewKeyDepthM;
    bool SizeKeys;
    bool DiveStyleKey;
    bool QuitKey = false;
    bool AllKey;
    bool CompactMenus = false;

    RailTuning() noexcept;

    static std::shared_ptr<RailTuning> CreateDefault() { return std::make_shared<RailTuning>(); }
};

} // namespace Duskvane::Interaction
