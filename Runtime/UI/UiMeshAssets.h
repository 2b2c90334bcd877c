#pragma once
// The one optional authored piece of the table UI: the toggle housing of the rail's circular
// keys. It is used only when a key asks for exactly the size it was authored for; otherwise, or
// when the piece is missing or broken, the caller builds the procedural housing instead.

#include "UI/DvmsMesh.h"

#include <memory>
#include <string_view>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::UI
{

class UiMeshAssets
{
public:
    UiMeshAssets() = delete;

    // --- The authored housing (metres) ----------------------------------------------------------
    static constexpr std::string_view HousingResource = "UiMeshes/ToggleHousing";
    static constexpr float HousingFaceRadius = 0.02f;
    static constexpr float HousingGrooveOuter = 0.025f;
    static constexpr float HousingOuter = 0.0275f;
    // The band from the bottom up to here may be stretched to reach a deeper pedestal.
    static constexpr float HousingBandTop = -0.0048f;
    static constexpr float HousingBottom = -0.006f;
    static constexpr float SizeTolerance = 0.0002f;

    // --- Housing ----------------------------------------------------------------------------
    // True when all three radii lie within SizeTolerance of the authored ones.
    static bool HousingFits(float faceRadius, float grooveOuter, float outer) noexcept;

    // A new mesh "ToggleHousing" owned by the caller, its base stretched down to bottom (relative
    // to the pedestal's top) and its vertices coloured with their surface codes; null when the
    // size does not fit (nothing is loaded then) or the piece is unavailable.
    static std::unique_ptr<Platform::Mesh> CreateHousing(float faceRadius, float grooveOuter, float outer,
                                                         float bottom);

    // The parsed housing, or null. Loaded on the first call only: a missing or broken piece is
    // warned about once and never retried.
    static const DvmsMesh* LoadHousing();

    // Forgets the cached housing and that it was tried, so the next load reads the resources
    // again (for tests and tools that switch the resource root).
    static void ForgetHousing() noexcept;

private:
    static inline std::shared_ptr<const DvmsMesh> s_housing;
    static inline bool s_housingTried = false;
};

} // namespace Duskvane::UI
