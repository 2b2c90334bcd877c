/*
 * Checks the table that turns a rail button's name into its label, icon, style and sublabel, and
 * the rules for names that are not in it. Lookups ignore letter case; a name missing from the
 * table is read as an indexed slot or pick, or else becomes its own label in capitals.
 * ApplyDefaults brings these lookups together and fills in what a page's button spec leaves open.
 */
#include "UI/RailLabels.h"

#include "Contracts/Balance.h"
#include "Interaction/Rail/RailButtonId.h"

#include <gtest/gtest.h>

#include <string>

namespace Duskvane::Tests
{
namespace
{

using UI::RailButtonSpec;
using UI::RailIcon;
using UI::RailLabel;
using UI::RailLabels;
using UI::RailStyle;

TEST(RailLabels, EveryListedNameIsARailButtonAndReadsItsRow)
{
    // Adding or removing a row in the table means changing this count as well.
    ASSERT_EQ(33u, RailLabels::KnownNames().size());
    for (const std::string_view name : RailLabels::KnownNames())
    {
        bool isButton = false;
        for (int id = 0; id < Interaction::RailButtonIdCount; ++id)
        {
            // Compares the exact spelling, so a row whose name differs from the button's in letter
            // case alone fails here even though lookups would still find it.
            isButton |= Interaction::ToString(static_cast<Interaction::RailButtonId>(id)) == name;
        }
        EXPECT_TRUE(isButton) << name;
        RailLabel entry;
        EXPECT_TRUE(RailLabels::TryGet(name, entry)) << name;
        EXPECT_FALSE(entry.Label.empty()) << name;
    }
    const struct
    {
        const char* Name;
        const char* Label;
        RailIcon Icon;
        RailStyle Style;
    } rows[] = {{"Quit", "QUIT", RailIcon::Cancel, RailStyle::Danger},
                {"ModeToggle", "RAISE", RailIcon::Raise, RailStyle::ModeToggle},
                {"Resume", "RESUME", RailIcon::Resume, RailStyle::Primary},
                {"HeightDown", "-1 MM", RailIcon::HeightDown, RailStyle::Key},
                {"recalibrate", "CALIBRATE", RailIcon::Recalibrate, RailStyle::Key},
                {"VIEWDIVE", "DIVE", RailIcon::ViewDive, RailStyle::Key}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.Label, RailLabels::LabelFor(row.Name)) << row.Name;
        EXPECT_EQ(row.Icon, RailLabels::IconFor(row.Name)) << row.Name;
        EXPECT_EQ(row.Style, RailLabels::StyleFor(row.Name)) << row.Name;
    }
}

TEST(RailLabels, CostsAreWholeAlloyOfTheUnitOrStructure)
{
    // Costs are stored in thousandths and shown whole; the division drops any remainder, so 80500
    // would read 80. Taking the figure from Balance keeps the test right when a cost is tuned.
    EXPECT_EQ(std::to_string(Balance::Foundry.CostMilli / 1000), RailLabels::SublabelFor("BuildFoundry"));
    EXPECT_EQ(std::to_string(Balance::Extractor.CostMilli / 1000), RailLabels::SublabelFor("BuildExtractor"));
    EXPECT_EQ(std::to_string(Balance::Lancer.CostMilli / 1000), RailLabels::SublabelFor("ProduceLancer"));
    // Having no sublabel is nullopt, which is not the same as an empty one; ApplyDefaults depends
    // on the difference.
    EXPECT_EQ(std::nullopt, RailLabels::SublabelFor("RecallLancer")) << "a recall costs nothing";
    EXPECT_EQ("", RailLabels::CostText(static_cast<EntityType>(250)));
}

TEST(RailLabels, UnlistedAndNumberedNamesGetGeneratedLabels)
{
    // Indices count from 0 and labels from 1, so queue7 reads SLOT 8. A name that does not parse
    // as prefix plus digits is put in capitals and cut to nine characters: Queue1234567 has one
    // digit too many and becomes QUEUE1234, without the queue icon.
    const struct
    {
        const char* Name;
        const char* Label;
        RailIcon Icon;
    } cases[] = {{"queue7", "SLOT 8", RailIcon::Queue},
                 {"Candidate12", "PICK 13", RailIcon::Candidate},
                 {"Queue3", "SLOT 4", RailIcon::Queue},
                 {"Queue", "QUEUE", RailIcon::None},
                 {"Queue1x", "QUEUE1X", RailIcon::None},
                 {"Queue1234567", "QUEUE1234", RailIcon::None},
                 {"SeventeenLetterss", "SEVENTEEN", RailIcon::None},
                 {"Size30", "SIZE30", RailIcon::None},
                 {"", "", RailIcon::None}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Label, RailLabels::LabelFor(c.Name)) << c.Name;
        EXPECT_EQ(c.Icon, RailLabels::IconFor(c.Name)) << c.Name;
        EXPECT_EQ(RailStyle::Key, RailLabels::StyleFor(c.Name)) << c.Name;
    }
    EXPECT_EQ(std::nullopt, RailLabels::SublabelFor("Size30"));
}

TEST(RailLabels, IndexedNamesTakeAtMostSixDigits)
{
    // The limit is on the number of digits, not on the value, so Queue0000001 is refused although
    // it would be 1. Six digits reach 999999 at most, which leaves the index and the label's plus
    // one far inside int32_t.
    const struct
    {
        const char* Name;
        bool Ok;
        int32_t Index;
    } cases[] = {{"Queue123456", true, 123456}, {"Queue1234567", false, -1}, {"Queue0000001", false, -1},
                 {"QUEUE9", true, 9},           {"Queue", false, -1},        {"Queue-1", false, -1},
                 {"Queu1", false, -1},          {"Queue00", true, 0}};
    for (const auto& c : cases)
    {
        // Starts at a value no case expects, which shows that a refused name still writes -1 to
        // the index.
        int32_t index = 42;
        EXPECT_EQ(c.Ok, RailLabels::TryIndexed(c.Name, "Queue", index)) << c.Name;
        EXPECT_EQ(c.Index, index) << c.Name;
    }
}

TEST(RailLabels, CompactFormsAndDefaults)
{
    EXPECT_EQ("EXTRACT", RailLabels::CompactFor("extractor"));
    // The key is the label shown, not the button's name: CALIBRATE is what the Recalibrate button
    // reads.
    EXPECT_EQ("RECAL", RailLabels::CompactFor("CALIBRATE"));
    // A label that is already short has no shorter form, so the caller gets nullopt instead of the
    // same text again.
    EXPECT_EQ(std::nullopt, RailLabels::CompactFor("EXTRACT"));
    EXPECT_EQ(std::nullopt, RailLabels::CompactFor(""));

    // Label and style are set by the page and must survive; the icon is left open and comes from
    // the table.
    RailButtonSpec spec;
    spec.Label = "OK";
    spec.Style = RailStyle::Danger;
    const RailButtonSpec confirm = RailLabels::ApplyDefaults("Confirm", spec);
    EXPECT_EQ("OK", confirm.Label);
    EXPECT_EQ(RailStyle::Danger, confirm.Style);
    EXPECT_EQ(RailIcon::Confirm, confirm.Icon);

    const RailButtonSpec foundry = RailLabels::ApplyDefaults("BuildFoundry", RailButtonSpec{});
    EXPECT_EQ("FOUNDRY", foundry.Label);
    EXPECT_EQ(RailLabels::CostText(EntityType::Foundry), foundry.Sublabel);
    // An empty sublabel counts as set. A page can use it to hide the cost, whereas a spec that
    // leaves the sublabel unset gets it filled in.
    RailButtonSpec emptyCost;
    emptyCost.Sublabel = "";
    EXPECT_EQ("", RailLabels::ApplyDefaults("BuildFoundry", emptyCost).Sublabel) << "an empty sublabel is kept";

    RailButtonSpec unlisted;
    unlisted.Icon = RailIcon::Back;
    const RailButtonSpec size = RailLabels::ApplyDefaults("Size40", unlisted);
    EXPECT_EQ("SIZE40", size.Label);
    // IconFor finds no icon for a name like this one, and that result must not replace the icon
    // the page chose.
    EXPECT_EQ(RailIcon::Back, size.Icon);
}

} // namespace
} // namespace Duskvane::Tests
