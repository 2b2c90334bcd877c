#pragma once
// The effects' size references in model millimetres, and the length of one unit in the
// caller's frame.

#include <algorithm>

namespace Duskvane::Presentation
{

class FxScale
{
public:
    // Nominal size of one unit.
    static constexpr float UnitLengthMm = 20.0f;
    // Smoke-column heights for a destroyed unit and a destroyed structure.
    static constexpr float UnitSmokeMm = 42.0f;
    static constexpr float StructureSmokeMm = 56.0f;
    // A crater's radius as a share of its explosion's.
    static constexpr float CraterShare = 0.7f;
    // Splash radius of a shell that gives none.
    static constexpr float DefaultSplashMm = 12.0f;

    // One unit length at u (one model millimetre in the caller's frame); 0 for a negative u.
    static float UnitLength(float u) noexcept { return std::max(u, 0.0f) * UnitLengthMm; }
};

} // namespace Duskvane::Presentation
