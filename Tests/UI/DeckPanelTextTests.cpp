// The deck's slot table and the texts of its panels, costs and badges.

#include "UI/DeckHousings.h"
#include "UI/DeckLabels.h"
#include "UI/DeckPanelText.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace Duskvane::Tests
{
namespace
{

using UI::DeckLabels;
using UI::DeckPanelText;
using UI::DeckSelectionPanel;
using UI::DeckSlot;
using UI::RailIcon;
using UI::RailStyle;

// Serves the writers that take one value and start at the buffer's beginning, so their result is
// also the length. The braces fix the order: the writer has filled the buffer before the string
// copies from it, and the copy outlives the local array.
std::string Write(int32_t (*writer)(std::span<char>, int32_t), int32_t value)
{
    std::array<char, DeckPanelText::Capacity> buffer{};
    return {buffer.data(), static_cast<std::size_t>(writer(buffer, value))};
}

std::string Selection(const DeckSelectionPanel& panel)
{
    std::array<char, DeckPanelText::Capacity> buffer{};
    return {buffer.data(), static_cast<std::size_t>(DeckPanelText::Selection(buffer, panel))};
}

// Economy takes four values, so it can't go through Write.
std::string Economy(int32_t alloy, int32_t income, int32_t units, int32_t cap)
{
    std::array<char, DeckPanelText::Capacity> buffer{};
    return {buffer.data(),
            static_cast<std::size_t>(DeckPanelText::Economy(buffer, alloy, income, units, cap))};
}

// Housing holds the number of a DeckHousingKind, or -1 for a slot that sits in none.
struct SlotRow
{
    int Value;
    std::string_view Label;
    RailIcon Icon;
    RailStyle Style;
    int32_t Housing;
    bool Keycap;
};

TEST(DeckLabelsTest, EverySlotHasItsLabelIconStyleHousingAndKeycapFlag)
{
    constexpr int32_t none = -1;
    constexpr auto cameoGrid = static_cast<int32_t>(UI::DeckHousingKind::CameoGrid);
    constexpr auto viewTray = static_cast<int32_t>(UI::DeckHousingKind::ViewTray);
    constexpr auto powers = static_cast<int32_t>(UI::DeckHousingKind::Powers);
    // Cameo slots have no label or icon of their own but are keycaps in the grid's housing. Slots
    // 21 to 23 share the view tray, and 14 and 15 share the powers housing and are toggles. PAUSE
    // alone has the Danger style. Values such as 26 and 255 get the plain answer: no text, no
    // icon, Key style, no housing and no keycap.
    const std::array<SlotRow, 27> table{{
        {0, "", RailIcon::None, RailStyle::Key, none, false},
        {1, "", RailIcon::None, RailStyle::Key, static_cast<int32_t>(UI::DeckHousingKind::Radar), false},
        {2, "BASE", RailIcon::Build, RailStyle::Key, none, true},
        {3, "ARMY", RailIcon::Produce, RailStyle::Key, none, true},
        {4, "", RailIcon::None, RailStyle::Key, cameoGrid, true},
        {7, "", RailIcon::None, RailStyle::Key, cameoGrid, true},
        {11, "", RailIcon::None, RailStyle::Key, cameoGrid, true},
        {12, "", RailIcon::None, RailStyle::Key, none, false},
        {13, "", RailIcon::None, RailStyle::Key, none, false},
        {14, "BARRAGE", RailIcon::None, RailStyle::ModeToggle, powers, true},
        {15, "REPAIR", RailIcon::None, RailStyle::ModeToggle, powers, true},
        {16, "", RailIcon::None, RailStyle::Key, none, false},
        {17, "ALERT", RailIcon::None, RailStyle::Key, none, true},
        {18, "ALL", RailIcon::Group, RailStyle::Key, none, true},
        {19, "ZOOM -", RailIcon::None, RailStyle::Key, none, true},
        {20, "ZOOM +", RailIcon::None, RailStyle::Key, none, true},
        {21, "SCREEN", RailIcon::ViewScreen, RailStyle::Key, viewTray, true},
        {22, "HOLO", RailIcon::ViewHolo, RailStyle::Key, viewTray, true},
        {23, "DIVE", RailIcon::ViewDive, RailStyle::Key, viewTray, true},
        {24, "PAUSE", RailIcon::Pause, RailStyle::Danger, none, true},
        {25, "MORE", RailIcon::None, RailStyle::Key, none, true},
        {26, "", RailIcon::None, RailStyle::Key, none, false},
        {255, "", RailIcon::None, RailStyle::Key, none, false},
        {5, "", RailIcon::None, RailStyle::Key, cameoGrid, true},
        {6, "", RailIcon::None, RailStyle::Key, cameoGrid, true},
        {8, "", RailIcon::None, RailStyle::Key, cameoGrid, true},
        {10, "", RailIcon::None, RailStyle::Key, cameoGrid, true},
    }};
    for (const SlotRow& row : table)
    {
        const auto slot = static_cast<DeckSlot>(row.Value);
        EXPECT_EQ(DeckLabels::LabelFor(slot), row.Label) << row.Value;
        EXPECT_EQ(DeckLabels::IconFor(slot), row.Icon) << row.Value;
        EXPECT_EQ(DeckLabels::StyleFor(slot), row.Style) << row.Value;
        EXPECT_EQ(DeckLabels::HousingOf(slot), row.Housing) << row.Value;
        EXPECT_EQ(DeckLabels::IsKeycap(slot), row.Keycap) << row.Value;
    }
}

// CameoIndex turns a slot into a position from 0 to 7 and answers -1 for a slot that is no cameo,
// so the result must be checked before it is used as an index.
TEST(DeckLabelsTest, CameoIndicesAndPanelsAreKnown)
{
    EXPECT_EQ(DeckLabels::CameoIndex(DeckSlot::Cameo0), 0);
    EXPECT_EQ(DeckLabels::CameoIndex(DeckSlot::Cameo7), 7);
    EXPECT_EQ(DeckLabels::CameoIndex(DeckSlot::SelectionPanel), -1);
    EXPECT_TRUE(DeckLabels::IsPanel(DeckSlot::StarRank));
    EXPECT_FALSE(DeckLabels::IsPanel(DeckSlot::Alert));
}

TEST(DeckLabelsTest, TeamTintIsTheSidesColourAtAlphaPointFourFiveElseClear)
{
    EXPECT_EQ(DeckLabels::TeamTint(UI::CameoTeam::Teal),
              UI::UiPalette::WithAlpha(UI::UiPalette::Teal, 0.45f));
    EXPECT_EQ(DeckLabels::TeamTint(UI::CameoTeam::Rust),
              UI::UiPalette::WithAlpha(UI::UiPalette::Rust, 0.45f));
    // Fully transparent, so a neutral or unknown side leaves no tint.
    const Platform::Color clear{0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(DeckLabels::TeamTint(UI::CameoTeam::Neutral), clear);
    EXPECT_EQ(DeckLabels::TeamTint(static_cast<UI::CameoTeam>(9)), clear);
}

// Works on whole numbers in thousandths: 994 is 99.4 and becomes 99, 995 is 99.5 and becomes 100.
// In the same way 4 gives 0 and 5 gives 1. The result is clamped to 0 to 100 at both ends.
TEST(DeckPanelTextTest, PercentRoundsPermilleHalfUpUnlikeTheSharedPercentWriter)
{
    const std::array<std::array<int32_t, 2>, 8> table{
        {{994, 99}, {995, 100}, {1000, 100}, {5000, 100}, {-5, 0}, {0, 0}, {4, 0}, {5, 1}}};
    for (const auto& [permille, percent] : table)
    {
        EXPECT_EQ(DeckPanelText::Percent(permille), percent) << permille;
    }
}

TEST(DeckPanelTextTest, NumberWritersFollowTheirRules)
{
    // A count is held to one digit: from 10 on it reads "9+". Negative counts, ranks and costs are
    // shown as 0.
    EXPECT_EQ(Write(DeckPanelText::Count, 10), "9+");
    EXPECT_EQ(Write(DeckPanelText::Count, 9), "9");
    EXPECT_EQ(Write(DeckPanelText::Count, -2), "0");
    EXPECT_EQ(Write(DeckPanelText::Stars, -1), "RANK 0");
    EXPECT_EQ(Write(DeckPanelText::Stars, 3), "RANK 3");
    EXPECT_EQ(Write(DeckPanelText::Cost, -40), "0");
    EXPECT_EQ(Write(DeckPanelText::Cost, 250), "250");

    std::array<char, 16> buffer{};
    // Each call writes from position 0 over the previous text, and the returned length cuts off
    // whatever is left of a longer one.
    const auto tenths = [&](int32_t value)
    { return std::string(buffer.data(), static_cast<std::size_t>(DeckPanelText::Tenths(buffer, 0, value))); };
    EXPECT_EQ(tenths(15), "+1.5");
    // The whole part of -3 tenths is 0 and has no sign of its own, so the minus must come from the
    // value itself. Zero takes a plus.
    EXPECT_EQ(tenths(-3), "-0.3");
    EXPECT_EQ(tenths(0), "+0.0");
    EXPECT_EQ(tenths(-10), "-1.0");
    // The magnitude 2147483648 doesn't fit in an int32_t, so simply negating the value would
    // overflow. The text is 12 characters long and fits the buffer of 16.
    EXPECT_EQ(tenths(std::numeric_limits<int32_t>::min()), "-214748364.8");
}

// Income is given in tenths per second, so 15 reads +1.5/s. A cap of 0 drops the slash and leaves
// the unit count alone.
TEST(DeckPanelTextTest, EconomyShowsAlloyIncomeAndUnits)
{
    EXPECT_EQ(Economy(1250, 15, 7, 20), "ALLOY 1250\n+1.5/s\nUNITS 7/20");
    EXPECT_EQ(Economy(0, -4, 3, 0), "ALLOY 0\n-0.4/s\nUNITS 3");
}

TEST(DeckPanelTextTest, SelectionTextsReadAsTheGameShowsThem)
{
    // A panel left at its defaults reads as nothing selected.
    DeckSelectionPanel nothing;
    EXPECT_EQ(Selection(nothing), DeckPanelText::NothingSelected);

    // Job is a pointer to a string, so the string has to be a named local that lives as long as
    // the panel using it.
    const std::string moving = "MOVING";
    DeckSelectionPanel lancers;
    lancers.Count = 4;
    lancers.Portrait = EntityType::Lancer;
    lancers.PortraitCount = 3;
    lancers.Others = 1;
    lancers.HealthPermille = 874;
    lancers.Rank = VeterancyRank::Elite;
    lancers.Job = &moving;
    // Three lancers and one other unit make "x3 +1", and 874 thousandths round to 87%. The rank
    // joins the health line after two spaces, while the job has a line to itself.
    EXPECT_EQ(Selection(lancers), "LANCER x3 +1\nHP 87%  ELITE\nMOVING");

    // A single portrait gets no "x1". Without others, a displayed rank or a job, those parts
    // vanish together with their spaces and lines.
    DeckSelectionPanel foundry;
    foundry.Count = 1;
    foundry.Portrait = EntityType::Foundry;
    foundry.PortraitCount = 1;
    foundry.HealthPermille = 1000;
    foundry.QueueCount = 2;
    foundry.QueueMax = 5;
    foundry.HasFront = true;
    foundry.FrontType = EntityType::Skimmer;
    foundry.FrontPermille = 400;
    // The queue line joins the count and limit with the front item and its progress, 400
    // thousandths being 40%.
    EXPECT_EQ(Selection(foundry), "FOUNDRY\nHP 100%\nQUEUE 2/5  SKIMMER 40%");

    // No queue line without a queue, even with a front.
    foundry.QueueMax = 0;
    EXPECT_EQ(Selection(foundry), "FOUNDRY\nHP 100%");
    // Entity values run from 0 to 12, so 13 has no name and is shown as a question mark. QueueMax
    // is still 0 from the step above, so the queue line stays away.
    foundry.Portrait = static_cast<EntityType>(13);
    EXPECT_EQ(Selection(foundry), "?\nHP 100%");
}

// A long job name is cut at the end of the buffer and not dropped whole, so the returned length
// equals Capacity exactly and never exceeds it.
TEST(DeckPanelTextTest, ALongSelectionStopsAtTheBufferEnd)
{
    const std::string job(200, 'J');
    DeckSelectionPanel panel;
    panel.Count = 1;
    panel.Job = &job;
    std::array<char, DeckPanelText::Capacity> buffer{};
    EXPECT_EQ(DeckPanelText::Selection(buffer, panel), DeckPanelText::Capacity);
}

// SameAs compares the address of the job string, not its text. A caller has to keep pointing at
// the same string object: a fresh copy with equal text counts as a change.
TEST(DeckSelectionPanelTest, SameAsComparesTheJobByIdentity)
{
    // Equal text in two separate objects, so only their addresses tell them apart.
    const std::string a = "MOVING";
    const std::string b = "MOVING";
    DeckSelectionPanel one;
    one.Count = 2;
    one.Job = &a;
    DeckSelectionPanel two = one;
    EXPECT_TRUE(one.SameAs(two));
    two.Job = &b;
    EXPECT_FALSE(one.SameAs(two));
    // Takes the shared job pointer back, so that the next difference comes from FrontPermille
    // alone.
    two = one;
    // The front's progress takes part in the comparison although this test sets no front.
    two.FrontPermille = 1;
    EXPECT_FALSE(one.SameAs(two));
}

} // namespace
} // namespace Duskvane::Tests
