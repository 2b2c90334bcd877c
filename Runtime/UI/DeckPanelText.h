#pragma once
// The texts of the deck's three panels (selection, economy, star rank) and of the cameo keys'
// costs and queue badges, written into character buffers the deck allocates once. Every writer
// starts at position 0, never writes past the buffer and answers the number of characters written.

#include "Contracts/Enums.h"
#include "UI/DeckSelectionPanel.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::UI
{

class DeckPanelText
{
public:
    DeckPanelText() = delete;

    // Characters of a panel buffer.
    static constexpr int32_t Capacity = 128;
    static constexpr std::string_view NothingSelected = "NOTHING SELECTED\nTap a unit or a tab";

    // --- Names ---------------------------------------------------------------------------------
    // The type's display name in capitals; "?" for a value past the catalogue.
    static std::string_view UpperName(EntityType type) noexcept;
    // "VETERAN", "ELITE", "HEROIC"; empty for no rank.
    static std::string_view RankName(VeterancyRank rank) noexcept;

    // --- Numbers -----------------------------------------------------------------------------------
    // Whole percent of a permille value rounded half up: 0 at or below 0, 100 above 999. (The
    // shared percent writer truncates from a fraction instead, which reads 99 % at 995.)
    static int32_t Percent(int32_t permille) noexcept;
    // Sign, whole part, "." and the tenths digit of a value in tenths, written at pos; answers
    // the position after it.
    static int32_t Tenths(std::span<char> buffer, int32_t pos, int32_t tenths) noexcept;

    // --- Panels ---------------------------------------------------------------------------------------
    static int32_t Economy(std::span<char> buffer, int32_t alloy, int32_t incomeTenths, int32_t units,
                           int32_t unitCap) noexcept;
    static int32_t Selection(std::span<char> buffer, const DeckSelectionPanel& panel) noexcept;
    static int32_t Stars(std::span<char> buffer, int32_t stars) noexcept;

    // --- Cameo keys ------------------------------------------------------------------------------------
    static int32_t Cost(std::span<char> buffer, int32_t cost) noexcept;
    // "9+" above 9.
    static int32_t Count(std::span<char> buffer, int32_t count) noexcept;
};

} // namespace Duskvane::UI
