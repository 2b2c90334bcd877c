#pragma once
// The three roof points a burning piece uses when it has no authored roof-fire anchors.

#include "Presentation/Effects/Pure/FxVec3.h"

#include <array>
#include <cstdint>

namespace Duskvane::Presentation
{

class FxRoofAnchors
{
public:
    static constexpr int32_t FallbackCount = 3;
    // The most roof anchors a burning piece has.
    static constexpr int32_t MaxAnchors = 4;
    // Shares of the footprint (X, Z) and of the roof height (H).
    static constexpr std::array<float, FallbackCount> X{-0.22f, 0.24f, 0.03f};
    static constexpr std::array<float, FallbackCount> Z{-0.16f, 0.12f, 0.27f};
    static constexpr std::array<float, FallbackCount> H{0.92f, 0.85f, 0.78f};

    // Fallback anchor k (0..2) as an offset from the piece's base, for a footprint size and
    // roof height in local units (a negative roof counts as 0); false and a zero offset for
    // any other k.
    static bool Fallback(int32_t k, float footprint, float roof, FxVec3& offset) noexcept
    {
        offset = FxVec3::Zero;
        if (k < 0 || k >= FallbackCount)
            return false;
        const auto i = static_cast<size_t>(k);
        offset = FxVec3(X[i] * footprint, H[i] * (roof > 0.0f ? roof : 0.0f), Z[i] * footprint);
        return true;
    }
};

} // namespace Duskvane::Presentation
