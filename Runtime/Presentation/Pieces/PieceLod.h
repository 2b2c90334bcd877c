#pragma once
// The two-level choice of a piece's (or the bridge kit's) mesh, with hysteresis: by distance in
// the dive view, by the view zoom in the screen view.

namespace Duskvane::Presentation
{

class PieceLod
{
public:
    PieceLod() = delete;

    static constexpr double DiveLod1AboveM = 24.0;
    static constexpr double DiveLod0BelowM = 20.0;
    static constexpr double ScreenLod1BelowZeta = 1.2;
    static constexpr double ScreenLod0AboveZeta = 1.3;

    // From level 0 go to level 1 beyond 24 logical metres; stay on level 1 while at least 20.
    // NaN keeps the current choice.
    static bool DiveNext(bool lod1, double distanceL) noexcept;
    // From level 0 go to level 1 below zeta 1.2; stay on level 1 while at most 1.3. A zeta that
    // is not above 0, or infinite, keeps the current choice.
    static bool ScreenNext(bool lod1, double zeta) noexcept;
};

} // namespace Duskvane::Presentation
