#pragma once
// The fixed facts of each slot of the command deck: what is built for it, its label, icon,
// key style and housing, plus the tint a cameo team gives its portrait.

#include "Interaction/Deck/DeckKey.h"
#include "Platform/Math/Color.h"
#include "UI/CameoTeam.h"
#include "UI/RailIcon.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::UI
{

// The command layer's deck keys themselves: a slot is the key drawn there, so the game passes a
// key straight through and the numbering can never drift apart. ToString gives the member's name.
using DeckSlot = Interaction::DeckKey;

constexpr int DeckSlotCount = Interaction::DeckKeyCount;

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
