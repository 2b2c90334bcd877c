#pragma once
// The four authored housings the command deck is assembled from (the radar window's frame, the
// tray of view keys, the pair of power keys and the grid of cameo keys): their resources,
// footprints, heights and well positions, and the process-wide cache of their parsed pieces.
// There is no procedural stand-in: a housing whose piece is missing is not drawn.

#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::UI
{

class DeckHousing;
class DvmsMesh;

enum class DeckHousingKind : int32_t
{
    Radar = 0,
    ViewTray = 1,
    Powers = 2,
    CameoGrid = 3,
};

constexpr int DeckHousingKindCount = 4;

// The member's name, or the decimal value for anything else.
std::string ToString(DeckHousingKind value);

class DeckHousings
{
public:
    DeckHousings() = delete;

    // --- Heights above the table and sizes (metres) --------------------------------------------
    static constexpr float PlateTop = 0.0014f;
    static constexpr float RimTop = 0.002f;
    static constexpr float KeyFloor = 0.0002f;
    static constexpr float GrooveFloor = 0.0004f;
    static constexpr float WindowFloor = 0.0005f;
    // The top of the band that may be stretched below the authored underside.
    static constexpr float BandTop = 0.0f;
    // The authored underside of every housing.
    static constexpr float Bottom = -0.0015f;
    static constexpr float RadarWindowWidth = 0.096f;
    static constexpr float RadarWindowDepth = 0.055f;
    static constexpr float RadarWindowCorner = 0.003f;
    static constexpr float RadarRim = 0.006f;
    static constexpr float ViewKeyWidth = 0.036f;
    static constexpr float ViewKeyDepth = 0.032f;
    static constexpr float ViewKeyPitch = 0.042f;
    static constexpr float CameoKeyWidth = 0.034f;
    static constexpr float CameoKeyDepth = 0.032f;
    static constexpr float CameoPitchX = 0.039f;
    static constexpr float CameoPitchZ = 0.037f;
    static constexpr float PowerFaceRadius = 0.016f;
    static constexpr float PowerGrooveOuter = 0.02f;
    static constexpr float PowerLipOuter = 0.024f;
    static constexpr float PowerPitch = 0.05f;
    static constexpr float KeyClearance = 0.001f;
    static constexpr float WellCorner = 0.003f;

    // --- Per kind (a kind number other than 0, 1 or 2 reads as CameoGrid) -------------------------
    static std::string_view ResourceFor(DeckHousingKind kind) noexcept;
    // Width, depth.
    static Platform::Vector2 Footprint(DeckHousingKind kind) noexcept;
    static float TopOf(DeckHousingKind kind) noexcept;
    static float FloorOf(DeckHousingKind kind) noexcept;
    static int32_t WellCount(DeckHousingKind kind) noexcept;
    // The well's centre (x, z) in the housing's frame; the index is clamped to the kind's wells.
    static Platform::Vector2 WellCentre(DeckHousingKind kind, int32_t well) noexcept;
    // The well whose centre lies nearest to the point's x and z (the lower number on a tie).
    static int32_t NearestWell(DeckHousingKind kind, Platform::Vector3 point) noexcept;

    // --- Pieces ----------------------------------------------------------------------------------------
    // A new housing whose underside reaches down to bottom, or null when the piece is unavailable.
    static std::unique_ptr<DeckHousing> Create(DeckHousingKind kind, float bottom);
    // The parsed piece, read once per kind per process (one warning when it fails); null for a
    // failure or a kind outside 0..3.
    static const DvmsMesh* Load(DeckHousingKind kind);

    // --- Test hook ----------------------------------------------------------------------------------
    // Forgets the cached pieces so a test can point the resources elsewhere.
    static void Forget() noexcept;

private:
    static std::array<std::shared_ptr<const DvmsMesh>, DeckHousingKindCount> s_meshes;
    static std::array<bool, DeckHousingKindCount> s_tried;
};

} // namespace Duskvane::UI
