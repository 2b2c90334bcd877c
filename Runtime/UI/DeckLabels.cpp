#include "UI/DeckLabels.h"

#include "UI/DeckHousings.h"
#include "UI/UiPalette.h"

#include <array>

namespace Duskvane::UI
{
namespace
{

struct SlotFacts
{
    std::string_view Name;
    std::string_view Label;
    RailIcon Icon;
    RailStyle Style;
    int32_t Housing;
};

constexpr int32_t NoHousing = -1;
constexpr int32_t Radar = static_cast<int32_t>(DeckHousingKind::Radar);
constexpr int32_t ViewTray = static_cast<int32_t>(DeckHousingKind::ViewTray);
constexpr int32_t Powers = static_cast<int32_t>(DeckHousingKind::Powers);
constexpr int32_t CameoGrid = static_cast<int32_t>(DeckHousingKind::CameoGrid);

constexpr std::array<SlotFacts, DeckSlotCount> Facts{{
    {"None", "", RailIcon::None, RailStyle::Key, NoHousing},
    {"Radar", "", RailIcon::None, RailStyle::Key, Radar},
    {"TabBase", "BASE", RailIcon::Build, RailStyle::Key, NoHousing},
    {"TabArmy", "ARMY", RailIcon::Produce, RailStyle::Key, NoHousing},
    {"Cameo0", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"Cameo1", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"Cameo2", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"Cameo3", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"Cameo4", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"Cameo5", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"Cameo6", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"Cameo7", "", RailIcon::None, RailStyle::Key, CameoGrid},
    {"SelectionPanel", "", RailIcon::None, RailStyle::Key, NoHousing},
    {"Economy", "", RailIcon::None, RailStyle::Key, NoHousing},
    {"Power0", "BARRAGE", RailIcon::None, RailStyle::ModeToggle, Powers},
    {"Power1", "REPAIR", RailIcon::None, RailStyle::ModeToggle, Powers},
    {"StarRank", "", RailIcon::None, RailStyle::Key, NoHousing},
    {"Alert", "ALERT", RailIcon::None, RailStyle::Key, NoHousing},
    {"All", "ALL", RailIcon::Group, RailStyle::Key, NoHousing},
    {"ZoomOut", "ZOOM -", RailIcon::None, RailStyle::Key, NoHousing},
    {"ZoomIn", "ZOOM +", RailIcon::None, RailStyle::Key, NoHousing},
    {"ViewScreen", "SCREEN", RailIcon::ViewScreen, RailStyle::Key, ViewTray},
    {"ViewHolo", "HOLO", RailIcon::ViewHolo, RailStyle::Key, ViewTray},
    {"ViewDive", "DIVE", RailIcon::ViewDive, RailStyle::Key, ViewTray},
    {"Pause", "PAUSE", RailIcon::Pause, RailStyle::Danger, NoHousing},
    {"Page", "MORE", RailIcon::None, RailStyle::Key, NoHousing},
}};

constexpr SlotFacts NotASlot{"", "", RailIcon::None, RailStyle::Key, NoHousing};

constexpr const SlotFacts& Of(DeckSlot slot) noexcept
{
    return IsDefined(slot) ? Facts[static_cast<std::size_t>(slot)] : NotASlot;
}

constexpr float TeamTintAlpha = 0.45f;

} // namespace

std::string ToString(DeckSlot value)
{
    return IsDefined(value) ? std::string(Of(value).Name) : std::to_string(static_cast<int>(value));
}

std::string_view DeckLabels::LabelFor(DeckSlot slot) noexcept
{
    return Of(slot).Label;
}

RailIcon DeckLabels::IconFor(DeckSlot slot) noexcept
{
    return Of(slot).Icon;
}

RailStyle DeckLabels::StyleFor(DeckSlot slot) noexcept
{
    return Of(slot).Style;
}

int32_t DeckLabels::HousingOf(DeckSlot slot) noexcept
{
    return Of(slot).Housing;
}

Platform::Color DeckLabels::TeamTint(CameoTeam team) noexcept
{
    switch (team)
    {
    case CameoTeam::Teal:
        return UiPalette::WithAlpha(UiPalette::Teal, TeamTintAlpha);
    case CameoTeam::Rust:
        return UiPalette::WithAlpha(UiPalette::Rust, TeamTintAlpha);
    default:
        return Platform::Color{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

} // namespace Duskvane::UI
