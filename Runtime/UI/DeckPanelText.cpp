/*
 * Turns game numbers and type names into the short texts of the deck by appending pieces to a
 * caller's buffer. Each append takes the current position and answers the next one, so the pieces
 * chain and the last position is the text's length. Names come from a table of capitals built once
 * on first use and shared by later calls; the rest holds no state. Signs, rounding and limits are
 * settled here, before the digits are written.
 */
#include "UI/DeckPanelText.h"

#include "Contracts/Catalog.h"
#include "UI/CharFormat.h"

#include <algorithm>
#include <cstdlib>

namespace Duskvane::UI
{
namespace
{

// Types are numbered 0 to 12 here; a larger number reads as "?" in UpperName.
constexpr int32_t EntityTypes = 13;

// Catalogue names are plain ASCII, so upper-casing byte by byte is the invariant rule.
std::array<std::string, EntityTypes> MakeUpperNames()
{
    std::array<std::string, EntityTypes> names;
    for (int32_t t = 0; t < EntityTypes; ++t)
    {
        std::string name(Catalog::DisplayName(static_cast<EntityType>(t)));
        for (char& c : name)
        {
            if (c >= 'a' && c <= 'z')
            {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        names[static_cast<std::size_t>(t)] = std::move(name);
    }
    return names;
}

// The table is built on the first call, and later calls only read it. It is static because
// UpperName hands out views into its strings.
const std::array<std::string, EntityTypes>& UpperNames()
{
    static const std::array<std::string, EntityTypes> names = MakeUpperNames();
    return names;
}

} // namespace

std::string_view DeckPanelText::UpperName(EntityType type) noexcept
{
    const auto t = static_cast<int32_t>(type);
    return t < EntityTypes ? std::string_view(UpperNames()[static_cast<std::size_t>(t)])
                           : std::string_view("?");
}

std::string_view DeckPanelText::RankName(VeterancyRank rank) noexcept
{
    switch (rank)
    {
    case VeterancyRank::Veteran:
        return "VETERAN";
    case VeterancyRank::Elite:
        return "ELITE";
    case VeterancyRank::Heroic:
        return "HEROIC";
    default:
        // Selection tests for this empty view to leave out the rank together with its two leading
        // spaces.
        return {};
    }
}

int32_t DeckPanelText::Percent(int32_t permille) noexcept
{
    if (permille <= 0)
    {
        return 0;
    }
    if (permille > 999)
    {
        return 100;
    }
    // Adding 5 before the division rounds half up: 745 gives 750 / 10 = 75, while 744 gives 749 /
    // 10 = 74.
    return (permille + 5) / 10;
}

// The sign is written apart from the magnitude, so -5 comes out as "-0.5" instead of losing its
// minus to a whole part of 0. Zero reads "+0.0".
int32_t DeckPanelText::Tenths(std::span<char> buffer, int32_t pos, int32_t tenths) noexcept
{
    // Widened: the magnitude of the smallest int does not fit 32 bits.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(tenths));
    pos = CharFormat::Char(buffer, pos, tenths < 0 ? '-' : '+');
    const int64_t whole = magnitude / 10;
    pos = CharFormat::Int(buffer, pos, static_cast<int32_t>(whole));
    pos = CharFormat::Char(buffer, pos, '.');
    return CharFormat::Char(buffer, pos, static_cast<char>('0' + magnitude % 10));
}

// Writes three lines: 500 alloy with an income of -25 tenths gives "ALLOY 500", then "-2.5/s",
// then "UNITS " and the fraction of units to cap.
int32_t DeckPanelText::Economy(std::span<char> buffer, int32_t alloy, int32_t incomeTenths, int32_t units,
                               int32_t unitCap) noexcept
{
    int32_t pos = CharFormat::Text(buffer, 0, "ALLOY ");
    pos = CharFormat::Int(buffer, pos, alloy);
    pos = CharFormat::Char(buffer, pos, '\n');
    pos = Tenths(buffer, pos, incomeTenths);
    pos = CharFormat::Text(buffer, pos, "/s\nUNITS ");
    return CharFormat::Fraction(buffer, pos, units, unitCap);
}

// Fills up to four lines and drops what does not apply. Three of a type named TANK, 2 others, 746
// permille health and rank Elite give "TANK x3 +2" and "HP 75%  ELITE"; the job and queue lines
// follow if they are set.
int32_t DeckPanelText::Selection(std::span<char> buffer, const DeckSelectionPanel& panel) noexcept
{
    if (panel.Count <= 0)
    {
        return CharFormat::Text(buffer, 0, NothingSelected);
    }
    int32_t pos = CharFormat::Text(buffer, 0, UpperName(panel.Portrait));
    if (panel.PortraitCount > 1)
    {
        pos = CharFormat::Text(buffer, pos, " x");
        pos = CharFormat::Int(buffer, pos, panel.PortraitCount);
    }
    if (panel.Others > 0)
    {
        pos = CharFormat::Text(buffer, pos, " +");
        pos = CharFormat::Int(buffer, pos, panel.Others);
    }
    pos = CharFormat::Text(buffer, pos, "\nHP ");
    pos = CharFormat::Int(buffer, pos, Percent(panel.HealthPermille));
    pos = CharFormat::Char(buffer, pos, '%');
    const std::string_view rank = RankName(panel.Rank);
    if (!rank.empty())
    {
        pos = CharFormat::Text(buffer, pos, "  ");
        pos = CharFormat::Text(buffer, pos, rank);
    }
    // Null and an empty text both mean no job line, so no bare line break is left behind.
    if (panel.Job != nullptr && !panel.Job->empty())
    {
        pos = CharFormat::Char(buffer, pos, '\n');
        pos = CharFormat::Text(buffer, pos, *panel.Job);
    }
    if (panel.QueueMax > 0)
    {
        pos = CharFormat::Text(buffer, pos, "\nQUEUE ");
        pos = CharFormat::Int(buffer, pos, panel.QueueCount);
        pos = CharFormat::Char(buffer, pos, '/');
        pos = CharFormat::Int(buffer, pos, panel.QueueMax);
        if (panel.HasFront)
        {
            pos = CharFormat::Text(buffer, pos, "  ");
            pos = CharFormat::Text(buffer, pos, UpperName(panel.FrontType));
            pos = CharFormat::Char(buffer, pos, ' ');
            pos = CharFormat::Int(buffer, pos, Percent(panel.FrontPermille));
            pos = CharFormat::Char(buffer, pos, '%');
        }
    }
    return pos;
}

int32_t DeckPanelText::Stars(std::span<char> buffer, int32_t stars) noexcept
{
    const int32_t pos = CharFormat::Text(buffer, 0, "RANK ");
    return CharFormat::Int(buffer, pos, std::max(stars, 0));
}

int32_t DeckPanelText::Cost(std::span<char> buffer, int32_t cost) noexcept
{
    return CharFormat::Int(buffer, 0, std::max(cost, 0));
}

int32_t DeckPanelText::Count(std::span<char> buffer, int32_t count) noexcept
{
    if (count > 9)
    {
        return CharFormat::Text(buffer, 0, "9+");
    }
    return CharFormat::Int(buffer, 0, std::max(count, 0));
}

} // namespace Duskvane::UI
