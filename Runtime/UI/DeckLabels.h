#pragma once
// The command deck's slots and the fixed facts of each: what is built for it, its label, icon,
// key style and housing, plus the tint a cameo team gives its portrait. The slots are numbered
// exactly like the command layer's deck keys, so a key passes straight through as a slot.

#include "Platform/Math/Color.h"
#include "UI/CameoTeam.h"
#include "UI/RailIcon.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::UI
{

enum class DeckSlot : uint8_t
{
    None = 0,
    Radar = 1,
    TabBase = 2,
    TabArmy = 3,
    Cameo0 = 4,
    Cameo1 = 5,
    Cameo2 = 6,
    Cameo3 = 7,
    Cameo4 = 8,
    Cameo5 = 9,
    Cameo6 = 10,
    Cameo7 = 11,
    SelectionPanel = 12,
    Economy = 13,
    Power0 = 14,
    Power1 = 15,
    StarRank = 16,
    Alert = 17,
    All = 18,
    ZoomOut = 19,
    ZoomIn = 20,
    ViewScreen = 21,
    ViewHolo = 22,
    ViewDive = 23,
    Pause = 24,
    Page = 25,
};

constexpr int DeckSlotCount = 26;
constexpr bool IsDefined(DeckSlot value) noexcept
{
    return static_cast<int>(value) < DeckSlotCount;
}

// The member's name, or the decimal value for anything else.
std::string ToString(DeckSlot value);

class DeckLabels
{
public:
    DeckLabels() = delete;

    // The slots after None.
    static constexpr int32_t SlotKinds = 25;

    // --- What a slot is ------------------------------------------------------------------------
    static bool IsCameo(DeckSlot slot) noexcept
    {
        return slot >= DeckSlot::Cameo0 && slot <= DeckSlot::Cameo7;
    }
    static bool IsPower(DeckSlot slot) noexcept
    {
        return slot == DeckSlot::Power0 || slot == DeckSlot::Power1;
    }
    static bool IsViewKey(DeckSlot slot) noexcept
    {
        return slot == DeckSlot::ViewScreen || slot == DeckSlot::ViewHolo || slot == DeckSlot::ViewDive;
    }
    static bool IsPanel(DeckSlot slot) noexcept
    {
        return slot == DeckSlot::SelectionPanel || slot == DeckSlot::Economy || slot == DeckSlot::StarRank;
    }
    // Every slot from TabBase to Page except the three panels.
    static bool IsKeycap(DeckSlot slot) noexcept
    {
        return slot >= DeckSlot::TabBase && slot <= DeckSlot::Page && !IsPanel(slot);
    }
    // 0..7 for a cameo slot, else -1.
    static int32_t CameoIndex(DeckSlot slot) noexcept
    {
        return IsCameo(slot) ? static_cast<int32_t>(slot) - static_cast<int32_t>(DeckSlot::Cameo0) : -1;
    }

    // --- Fixed facts (values past Page give "", None, Key and -1) -------------------------------
    static std::string_view LabelFor(DeckSlot slot) noexcept;
    static RailIcon IconFor(DeckSlot slot) noexcept;
    static RailStyle StyleFor(DeckSlot slot) noexcept;
    // A DeckHousingKind number, or -1 for a slot outside every housing.
    static int32_t HousingOf(DeckSlot slot) noexcept;

    // The side's colour at alpha 0.45 for Teal and Rust, transparent black otherwise.
    static Platform::Color TeamTint(CameoTeam team) noexcept;
};

} // namespace Duskvane::UI
