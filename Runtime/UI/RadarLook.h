#pragma once
// What the radar's marks are and how they look: the kinds, sides and ping tones the radar plot
// hands over (the same numbers as the plot's mark kinds, teams and ping kinds), and the sizes
// and colours every radar picture draws them with. Lengths are metres at mark scale 1; each
// radar multiplies them by its own mark scale.

#include "Contracts/Enums.h"
#include "Platform/Math/Color.h"

#include <cstdint>
#include <string>

namespace Duskvane::UI
{

enum class RadarSymbol : uint8_t
{
    Unit = 0,
    Structure = 1,
    AlloyField = 2,
    Derrick = 3,
    Uplink = 4,
};
std::string ToString(RadarSymbol value);

enum class RadarSide : uint8_t
{
    Neutral = 0,
    Player = 1,
    Opponent = 2,
};
std::string ToString(RadarSide value);

enum class RadarPingTone : uint8_t
{
    Info = 0,
    Attack = 1,
    Objective = 2,
};
std::string ToString(RadarPingTone value);

class RadarLook
{
public:
    RadarLook() = delete;

    // --- Lengths at mark scale 1 ---------------------------------------------------------------
    // Player and neutral units are octagons, opponent units larger diamonds.
    static constexpr float UnitRadius = 0.0009f;
    static constexpr float OpponentUnitRadius = 0.00115f;
    // Outline width of the outlined marks.
    static constexpr float Ink = 0.00035f;
    static constexpr float StructureMin = 0.0022f;
    static constexpr float StructureInk = 0.0004f;
    static constexpr float FieldMin = 0.0013f;
    static constexpr float DerrickRadius = 0.0017f;
    static constexpr float UplinkRadius = 0.0019f;
    static constexpr float CaptureRingWidth = 0.0003f;
    // The view rectangle's bright outline and the shadow under it.
    static constexpr float ViewLine = 0.0006f;
    static constexpr float ViewInk = 0.0013f;
    static constexpr float PingLine = 0.0007f;
    static constexpr float PingInk = 0.0013f;
    static constexpr float PingDot = 0.0006f;
    static constexpr int32_t RingSegments = 32;

    // --- Colours -----------------------------------------------------------------------------------
    static constexpr Platform::Color32 PlayerFill{46, 196, 182, 255};
    static constexpr Platform::Color32 PlayerInk{7, 42, 40, 255};
    static constexpr Platform::Color32 OpponentFill{200, 85, 61, 255};
    static constexpr Platform::Color32 OpponentInk{46, 15, 8, 255};
    static constexpr Platform::Color32 FieldFill{154, 107, 232, 255};
    static constexpr Platform::Color32 FieldInk{38, 20, 66, 255};
    static constexpr Platform::Color32 BrassFill{214, 174, 99, 255};
    static constexpr Platform::Color32 BrassInk{59, 42, 15, 255};
    static constexpr Platform::Color32 UplinkFill{244, 237, 218, 255};
    static constexpr Platform::Color32 NeutralInk{28, 44, 46, 255};
    static constexpr Platform::Color32 CaptureRing{214, 174, 99, 176};
    static constexpr Platform::Color32 ViewBright{143, 245, 234, 255};
    static constexpr Platform::Color32 ViewFill{143, 245, 234, 26};
    static constexpr Platform::Color32 ViewShadow{4, 28, 30, 176};
    static constexpr Platform::Color32 PingInfo{244, 237, 218, 255};
    static constexpr Platform::Color32 PingAttack{255, 90, 60, 255};
    static constexpr Platform::Color32 PingObjective{240, 196, 106, 255};
    static constexpr Platform::Color32 PingShadow{4, 20, 22, 255};
    // The opaque bed around a map picture smaller than its window.
    static constexpr Platform::Color32 Bed{20, 38, 41, 255};

    // --- Lookups (a value outside the lists takes the last choice) -------------------------------
    // Player, opponent, else brass.
    static Platform::Color32 Fill(RadarSide side) noexcept;
    // Player, opponent, else the neutral ink.
    static Platform::Color32 InkOf(RadarSide side) noexcept;
    // Attack, objective, else info.
    static Platform::Color32 PingColor(RadarPingTone tone) noexcept;
    // The flat colour of a terrain cell; ground, bridges and unknown kinds share one.
    static Platform::Color32 Terrain(TerrainKind kind) noexcept;
    // The colour with its alpha scaled by alpha01 (clamped to 0..1, NaN as 0), rounded to the
    // nearest byte, halves to even.
    static Platform::Color32 WithAlpha(Platform::Color32 color, float alpha01) noexcept;
};

} // namespace Duskvane::UI
