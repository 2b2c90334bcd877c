/*
 * Answers what a deck slot is called, drawn as and housed in by reading one constant table indexed
 * by the slot's number. The four slot queries go through Of, which swaps in a blank row for a
 * number outside the deck, so none of them needs a range check of its own. Nothing here changes at
 * run time, so calls may come in any order. The team tint stands apart from the table and depends
 * only on the team.
 */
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
    std::string_view Label;
    RailIcon Icon;
    RailStyle Style;
    int32_t Housing;
};

// Outside the range from 0 up that DeckView::HousingOf accepts, so looking it up there gives null.
constexpr int32_t NoHousing = -1;
constexpr int32_t Radar = static_cast<int32_t>(DeckHousingKind::Radar);
constexpr int32_t ViewTray = static_cast<int32_t>(DeckHousingKind::ViewTray);
constexpr int32_t Powers = static_cast<int32_t>(DeckHousingKind::Powers);
constexpr int32_t CameoGrid = static_cast<int32_t>(DeckHousingKind::CameoGrid);

// Rows stand in the numeric order of DeckSlot, starting with None at 0; BASE, for example, is row
// 2. A new key needs its row at the same place, and a row missing at the end would be zero-filled,
// with housing 0 instead of NoHousing.
constexpr std::array<SlotFacts, DeckSlotCount> Facts{{
    {"", RailIcon::None, RailStyle::Key, NoHousing},
    {"", RailIcon::None, RailStyle::Key, Radar},
    {"BASE", RailIcon::Build, RailStyle::Key, NoHousing},
    {"ARMY", RailIcon::Produce, RailStyle::Key, NoHousing},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, CameoGrid},
    {"", RailIcon::None, RailStyle::Key, NoHousing},
    {"", RailIcon::None, RailStyle::Key, NoHousing},
    {"BARRAGE", RailIcon::None, RailStyle::ModeToggle, Powers},
    {"REPAIR", RailIcon::None, RailStyle::ModeToggle, Powers},
    {"", RailIcon::None, RailStyle::Key, NoHousing},
    {"ALERT", RailIcon::None, RailStyle::Key, NoHousing},
    {"ALL", RailIcon::Group, RailStyle::Key, NoHousing},
    {"ZOOM -", RailIcon::None, RailStyle::Key, NoHousing},
    {"ZOOM +", RailIcon::None, RailStyle::Key, NoHousing},
    {"SCREEN", RailIcon::ViewScreen, RailStyle::Key, ViewTray},
    {"HOLO", RailIcon::ViewHolo, RailStyle::Key, ViewTray},
    {"DIVE", RailIcon::ViewDive, RailStyle::Key, ViewTray},
    {"PAUSE", RailIcon::Pause, RailStyle::Danger, NoHousing},
    {"MORE", RailIcon::None, RailStyle::Key, NoHousing},
}};

constexpr SlotFacts NotASlot{"", RailIcon::None, RailStyle::Key, NoHousing};

// Hands out a reference to static constants, so no row is copied and the reference stays valid.
constexpr const SlotFacts& Of(DeckSlot slot) noexcept
{
    return IsDefined(slot) ? Facts[static_cast<std::size_t>(slot)] : NotASlot;
}

constexpr float TeamTintAlpha = 0.45f;

} // namespace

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
