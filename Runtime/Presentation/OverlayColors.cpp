/*
 * Converts the palette's colours to vertex colours when the object is built and picks the health
 * colour from them. The constructor sends every colour through one converter, so the colour space
 * is settled at construction and a board in the other space needs its own instance.
 */
#include "Presentation/OverlayColors.h"

#include "Presentation/Palette.h"

namespace Duskvane::Presentation
{

OverlayColors::OverlayColors(bool linearSpace) noexcept
{
    auto v = [linearSpace](Platform::Color c) { return Palette::Vertex(c, linearSpace, 1.0f); };
    Backing = v(Palette::Backing);
    // Player first, then opponent: TeamOf, TeamLightOf and ChipEnamelOf turn a side into this
    // index.
    Team = {v(Palette::TeamMarker(Side::Player)), v(Palette::TeamMarker(Side::Opponent))};
    TeamLight = {v(Palette::TealLight), v(Palette::RustLight)};
    Selection = v(Palette::Selection);
    Candidate = v(Palette::Candidate);
    HealthGood = v(Palette::HealthGood);
    HealthMid = v(Palette::HealthMid);
    HealthLow = v(Palette::HealthLow);
    Track = v(Palette::Track);
    PreviewValid = v(Palette::PreviewValid);
    PreviewInvalid = v(Palette::PreviewInvalid);
    Lasso = v(Palette::Lasso);
    Cursor = v(Palette::Cursor);
    CursorDim = v(Palette::CursorDim);
    RelayTrack = v(Palette::RelayTrack);
    DepositMark = v(Palette::DepositMark);
    White = v(Palette::White);
    Alloy = v(Palette::Alloy);
    RelayGlow = v(Palette::RelayGlow);
    Ceramic = v(Palette::Ceramic);
    DarkMetal = v(Palette::DarkMetal);
    SparkHot = v(Palette::SparkHot);
    SparkCool = v(Palette::SparkCool);
    SparkEmber = v(Palette::SparkEmber);
    GlintEdge = v(Palette::GlintEdge);
    SmokeDark = v(Palette::SmokeDark);
    SmokePale = v(Palette::SmokePale);
    DustDark = v(Palette::DustDark);
    DustPale = v(Palette::DustPale);
    DustRing = v(Palette::DustRing);
    ScorchInner = v(Palette::ScorchInner);
    ScorchOuter = v(Palette::ScorchOuter);
    ChipPaper = v(Palette::ChipPaper);
    ChipEnamel = {v(Palette::Enamel(Side::Player)), v(Palette::Enamel(Side::Opponent))};
    AlloyDeep = v(Palette::AlloyDeep);
}

OverlayColors::Color32 OverlayColors::Health(float fraction) const noexcept
{
    if (fraction > 0.6f)
    {
        return HealthGood;
    }
    return fraction > 0.3f ? HealthMid : HealthLow;
}

} // namespace Duskvane::Presentation
