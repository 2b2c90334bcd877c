#pragma once
// When pieces switch between their near mesh and their far-distance (LOD1) mesh, with
// hysteresis so that a view resting on a threshold does not flicker. Stateless: the caller keeps
// each visual's current state.

namespace Duskvane::Presentation
{

class PieceLod
{
public:
    static constexpr double ScreenLod1BelowZeta = 1.2;
    static constexpr double ScreenLod0AboveZeta = 1.3;
    static constexpr double DiveLod1BeyondL = 24.0;
    static constexpr double DiveLod0WithinL = 20.0;

    // The next far/near state of all pieces in the SCREEN view from the frame's zoom measure; a
    // zeta that is not a positive finite number keeps the state.
    static bool ScreenNext(bool lod1, double zeta) noexcept;
    // The next state of one piece in the DIVE view from its distance to the viewer in logical
    // metres; a NaN distance keeps the state.
    static bool DiveNext(bool lod1, double distanceL) noexcept;
};

} // namespace Duskvane::Presentation
