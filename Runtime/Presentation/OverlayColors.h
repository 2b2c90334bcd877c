#pragma once
// The overlay and effect colours of one board, converted once to 8-bit vertex colours (lit
// amount 1, alpha byte 255) for the engine's colour space, so that nothing is converted per
// frame. Index 0 of the arrays is the player, 1 the opponent.

#include "Contracts/Enums.h"
#include "Platform/Math/Color.h"

#include <array>

namespace Duskvane::Presentation
{

class OverlayColors
{
public:
    using Color32 = Platform::Color32;

    explicit OverlayColors(bool linearSpace) noexcept;

    // --- Colours, as the palette names them --------------------------------------------------
    Color32 Backing;
    std::array<Color32, 2> Team;
    std::array<Color32, 2> TeamLight;
    Color32 Selection;
    Color32 Candidate;
    Color32 HealthGood;
    Color32 HealthMid;
    Color32 HealthLow;
    Color32 Track;
    Color32 PreviewValid;
    Color32 PreviewInvalid;
    Color32 Lasso;
    Color32 Cursor;
    Color32 CursorDim;
    Color32 RelayTrack;
    Color32 DepositMark;
    Color32 White;
    Color32 Alloy;
    Color32 RelayGlow;
    Color32 Ceramic;
    Color32 DarkMetal;
    Color32 SparkHot;
    Color32 SparkCool;
    Color32 SparkEmber;
    Color32 GlintEdge;
    Color32 SmokeDark;
    Color32 SmokePale;
    Color32 DustDark;
    Color32 DustPale;
    Color32 DustRing;
    Color32 ScorchInner;
    Color32 ScorchOuter;
    Color32 ChipPaper;
    std::array<Color32, 2> ChipEnamel;
    Color32 AlloyDeep;

    // --- By side and health ------------------------------------------------------------------
    Color32 TeamOf(Side side) const noexcept { return Team[side == Side::Player ? 0 : 1]; }
    Color32 TeamLightOf(Side side) const noexcept { return TeamLight[side == Side::Player ? 0 : 1]; }
    Color32 ChipEnamelOf(Side side) const noexcept { return ChipEnamel[side == Side::Player ? 0 : 1]; }
    // Good above 0.6, mid above 0.3, low otherwise.
    Color32 Health(float fraction) const noexcept;
};

} // namespace Duskvane::Presentation
