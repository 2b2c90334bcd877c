/*
 * Checks how a rail along the board is divided into eight slots, a toggle and optional view keys,
 * and which button each page puts where. The constructor derives the geometry from the rectangle,
 * the handedness and the tuning, and the pages then share it. A layout that does not fit does not
 * throw: it reports an error text, holds no buttons and still answers queries. Buttons can be
 * reached by index, by slot or by a hit test, and these must not be confused, since a slot number
 * is not a list index.
 */
#include "Interaction/Rail/RailLayout.h"

#include "Interaction/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::ExpectError;

namespace
{

// The optional keys covered here are switched off, apart from the view keys the caller decides on,
// so button counts do not depend on the defaults for them. Tests switch on what they need.
std::shared_ptr<RailTuning> Tuning(bool viewKeys)
{
    auto t = RailTuning::CreateDefault();
    t->ViewKeys = viewKeys;
    t->SizeKeys = false;
    t->DiveStyleKey = false;
    t->AllKey = false;
    return t;
}

void ExpectRect(const TableRect& r, double minU, double minV, double maxU, double maxV, const char* what)
{
    EXPECT_NEAR(minU, r.MinU, 1e-12) << what;
    EXPECT_NEAR(minV, r.MinV, 1e-12) << what;
    EXPECT_NEAR(maxU, r.MaxU, 1e-12) << what;
    EXPECT_NEAR(maxV, r.MaxV, 1e-12) << what;
}

} // namespace

TEST(RailLayout, SixHundredMillimetreRailHoldsOneRowAndTheViewKeys)
{
    const RailLayout rail(TableRect(0, 0, 0.6, 0.05), Handedness::Right, Tuning(true));
    ASSERT_TRUE(rail.IsValid()) << *rail.Error();
    EXPECT_TRUE(rail.HasViewKeys());
    EXPECT_EQ(1, rail.Rows());
    // Margins of 4 mm leave 592 mm. The toggle takes 40, three view keys 34 each and four gaps 25
    // each, so 350 remain for the slots. Less seven spacings of 6 that is 308, or 38.5 per button.
    EXPECT_NEAR(0.0385, rail.ButtonWidthM(), 1e-12);
    EXPECT_NEAR(0.042, rail.ButtonDepthM(), 1e-12);
    ExpectRect(rail.GetSlotRect(0), 0.004, 0.004, 0.0425, 0.046, "slot 0");
    EXPECT_NEAR(0.0485, rail.GetSlotRect(1).MinU, 1e-12);
    // 4 + 8 * 38.5 + 7 * 6 = 354 mm. The first view key starts 25 mm after it, at 379.
    EXPECT_NEAR(0.354, rail.GetSlotRect(7).MaxU, 1e-12);
    TableRect r;
    ASSERT_TRUE(rail.TryGetViewKeyRect(RailButtonId::ViewScreen, r));
    ExpectRect(r, 0.379, 0.005, 0.413, 0.045, "ViewScreen");
    ASSERT_TRUE(rail.TryGetViewKeyRect(RailButtonId::ViewHolo, r));
    ExpectRect(r, 0.438, 0.005, 0.472, 0.045, "ViewHolo");
    ASSERT_TRUE(rail.TryGetViewKeyRect(RailButtonId::ViewDive, r));
    ExpectRect(r, 0.497, 0.005, 0.531, 0.045, "ViewDive");
    ExpectRect(rail.ToggleRect(), 0.556, 0.005, 0.596, 0.045, "toggle");

    // Main: the eight slots, then toggle and view keys.
    ASSERT_EQ(12, rail.GetButtonCount(RailPage::Main));
    EXPECT_EQ(RailButtonId::Pause, rail.GetButton(RailPage::Main, 0).Id);
    EXPECT_EQ(RailButtonId::ModeToggle, rail.GetButton(RailPage::Main, 8).Id);
    EXPECT_EQ(RailButtonId::ViewDive, rail.GetButton(RailPage::Main, 11).Id);
    EXPECT_EQ(RailButtonLayout::ViewDiveSlot, rail.GetButton(RailPage::Main, 11).Slot);
    // An index one past the end gives None and does not throw.
    EXPECT_EQ(RailButtonId::None, rail.GetButton(RailPage::Main, 12).Id);
    // The toggle is found under its slot constant on the Build page too, whatever its index there.
    EXPECT_EQ(RailButtonId::ModeToggle, rail.GetButtonAtSlot(RailPage::Build, RailButtonLayout::ToggleSlot));
    EXPECT_EQ(RailButtonId::None, rail.GetButtonAtSlot(RailPage::Build, 3));
    EXPECT_EQ(RailButtonId::BuildExtractor, rail.GetButtonAtSlot(RailPage::Build, 6));
    // Hit tests include the edges.
    EXPECT_EQ(RailButtonId::Pause, rail.HitTest(RailPage::Main, 0.004, 0.004));
    EXPECT_EQ(RailButtonId::Pause, rail.HitTest(RailPage::Main, rail.GetSlotRect(0).MaxU, rail.GetSlotRect(0).MaxV));
    // 0.045 lies in the spacing between slot 0, which ends at 0.0425, and slot 1, which starts at
    // 0.0485.
    EXPECT_EQ(RailButtonId::None, rail.HitTest(RailPage::Main, 0.045, 0.02));
    // View keys keep their place when the page changes, so the Produce page finds the same key as
    // Main.
    EXPECT_EQ(RailButtonId::ViewHolo, rail.HitTest(RailPage::Produce, 0.45, 0.02));
    EXPECT_EQ(RailButtonId::Resume, rail.HitTest(RailPage::Paused, 0.01, 0.02));
    // The point is inside the toggle rectangle, but the paused page has no button there while the
    // quit key is off.
    EXPECT_EQ(RailButtonId::None, rail.HitTest(RailPage::Paused, 0.57, 0.02)) << "no toggle while paused";
    EXPECT_EQ(RailButtonId::None, rail.HitTest(RailPage::Main, std::numeric_limits<double>::quiet_NaN(), 0.02));
}

TEST(RailLayout, LeftHandMirrorsTheRail)
{
    const RailLayout rail(TableRect(0, 0, 0.6, 0.05), Handedness::Left, Tuning(true));
    ASSERT_TRUE(rail.IsValid());
    // Mirroring maps u to 0.6 - u, so 0.556..0.596 becomes 0.004..0.044. Slot 0 moves to the right
    // end in the same way, and v stays as it was.
    ExpectRect(rail.ToggleRect(), 0.004, 0.005, 0.044, 0.045, "toggle");
    EXPECT_NEAR(0.5575, rail.GetSlotRect(0).MinU, 1e-12);
    EXPECT_NEAR(0.596, rail.GetSlotRect(0).MaxU, 1e-12);
    TableRect dive;
    ASSERT_TRUE(rail.TryGetViewKeyRect(RailButtonId::ViewDive, dive));
    EXPECT_NEAR(0.069, dive.MinU, 1e-12);
}

TEST(RailLayout, ShortRailsDropTheViewKeysOrUseTwoRows)
{
    const RailLayout short45(TableRect(0, 0, 0.45, 0.05), Handedness::Right, Tuning(true));
    ASSERT_TRUE(short45.IsValid()) << *short45.Error();
    // With view keys the slots would get (442 - 40 - 102 - 100 - 42) / 8 = 19.75 mm each, below
    // the minimum of 34. The layout gives up the keys although the tuning asks for them.
    EXPECT_FALSE(short45.HasViewKeys());
    EXPECT_EQ(1, short45.Rows());
    // Without view keys just the toggle and one 25 mm gap come off: (442 - 65 - 42) / 8 = 41.875
    // mm.
    EXPECT_NEAR(0.041875, short45.ButtonWidthM(), 1e-12);
    EXPECT_NEAR(0.381, short45.GetSlotRect(7).MaxU, 1e-12);
    TableRect r;
    EXPECT_FALSE(short45.TryGetViewKeyRect(RailButtonId::ViewScreen, r));
    // Dropped view keys must be missing from the button lists of the pages too, not just from the
    // rectangle lookup.
    for (const RailPage page : RailLayout::AllPages)
    {
        for (int i = 0; i < short45.GetButtonCount(page); ++i)
        {
            EXPECT_FALSE(RailLayout::IsViewKey(short45.GetButton(page, i).Id));
        }
    }

    // Both settings must give the same layout, because the view keys do not fit here anyway.
    for (const bool viewKeys : {true, false})
    {
        const RailLayout deep(TableRect(0, 0, 0.3, 0.09), Handedness::Right, Tuning(viewKeys));
        ASSERT_TRUE(deep.IsValid()) << *deep.Error();
        EXPECT_FALSE(deep.HasViewKeys());
        // One row would leave (292 - 65 - 42) / 8, about 23 mm per button. Two rows of four give
        // (227 - 18) / 4 = 52.25 mm, and the depth splits into (82 - 6) / 2 = 38 mm.
        EXPECT_EQ(2, deep.Rows());
        EXPECT_NEAR(0.05225, deep.ButtonWidthM(), 1e-12);
        EXPECT_NEAR(0.038, deep.ButtonDepthM(), 1e-12);
        // The first row lies at the larger v. Slot 7 sits in the second row, in the same column as
        // slot 3.
        ExpectRect(deep.GetSlotRect(0), 0.004, 0.048, 0.05625, 0.086, "slot 0");
        ExpectRect(deep.GetSlotRect(7), deep.GetSlotRect(3).MinU, 0.004, deep.GetSlotRect(3).MaxU, 0.042, "slot 7");
    }
}

TEST(RailLayout, InvalidRailsAndTuningsGiveTheirTexts)
{
    struct Case
    {
        TableRect Rail;
        std::shared_ptr<RailTuning> Tuning;
        const char* Error;
    };
    // Each of these tunings spoils a single value, and the rail used with them is the 600 mm one
    // that is valid above, so the error can come from the tuning alone.
    auto badView = Tuning(true);
    badView->ViewKeyWidthM = 0.029;
    auto badSpacing = Tuning(false);
    badSpacing->SpacingM = 0.03;
    auto nanTuning = Tuning(false);
    nanTuning->ButtonMaxWidthM = std::numeric_limits<double>::quiet_NaN();
    // The 200 mm rail fails both ways: one row gives about 10.6 mm wide buttons, and two rows
    // would be just 18 mm deep.
    const Case cases[] = {
        {TableRect(0, 0, 0.6, 0.04), Tuning(true), "rail too shallow: 40 mm deep"},
        {TableRect(0, 0, 0.2, 0.05), Tuning(false), "rail too small: 200 mm x 50 mm cannot hold 8 buttons of at least 34 mm x 30 mm"},
        {TableRect(0, 0, 0, 0.05), Tuning(false), "rail rectangle must be finite and non-empty"},
        {TableRect(0, 0, std::numeric_limits<double>::infinity(), 0.05), Tuning(false),
         "rail rectangle must be finite and non-empty"},
        {TableRect(0, 0, 0.6, 0.05), badView, "invalid rail tuning"},
        {TableRect(0, 0, 0.6, 0.05), badSpacing, "invalid rail tuning"},
        {TableRect(0, 0, 0.6, 0.05), nanTuning, "invalid rail tuning"},
    };
    for (const Case& c : cases)
    {
        const RailLayout rail(c.Rail, Handedness::Right, c.Tuning);
        EXPECT_FALSE(rail.IsValid());
        // If no error were set, the empty fallback would differ from the expected text and the
        // test would fail instead of reading an empty optional.
        EXPECT_EQ(c.Error, rail.Error().value_or(""));
        // Callers may query an invalid layout without checking first: the count is 0 and the hit
        // test finds None.
        EXPECT_EQ(0, rail.GetButtonCount(RailPage::Main));
        EXPECT_EQ(RailButtonId::None, rail.HitTest(RailPage::Main, 0.01, 0.02));
        EXPECT_FALSE(rail.HasSizeKeys());
    }
}

TEST(RailLayout, PausedPageKeysFollowTheSwitches)
{
    auto t = Tuning(true);
    t->QuitKey = true;
    t->SizeKeys = true;
    t->DiveStyleKey = true;
    t->AllKey = true;
    const RailLayout rail(TableRect(0, 0, 0.6, 0.05), Handedness::Right, t);
    ASSERT_TRUE(rail.IsValid());
    const int paused = rail.GetButtonCount(RailPage::Paused);
    ASSERT_EQ(10, paused);
    EXPECT_EQ(RailButtonId::Size30, rail.GetButtonAtSlot(RailPage::Paused, 1));
    // Index 8 and the slot constant name the same button. DiveStyle comes after the regular slots
    // here, with Quit as the last entry.
    EXPECT_EQ(RailButtonId::DiveStyle, rail.GetButton(RailPage::Paused, 8).Id);
    EXPECT_EQ(RailLayout::DiveStyleSlot, rail.GetButton(RailPage::Paused, 8).Slot);
    const RailButtonLayout quit = rail.GetButton(RailPage::Paused, 9);
    EXPECT_EQ(RailButtonId::Quit, quit.Id);
    // Quit takes over the toggle's rectangle and slot, so the two cannot share a page. The paused
    // page has Quit, and the loop below checks that the other pages keep the toggle.
    EXPECT_DOUBLE_EQ(rail.ToggleRect().MinU, quit.Rect.MinU);
    EXPECT_EQ(RailButtonId::Quit, rail.GetButtonAtSlot(RailPage::Paused, RailButtonLayout::ToggleSlot));
    EXPECT_FALSE(rail.HasButton(RailPage::Paused, RailButtonId::ModeToggle));
    for (const RailPage page : {RailPage::Main, RailPage::Build, RailPage::Produce, RailPage::Modal, RailPage::Candidates})
    {
        EXPECT_FALSE(rail.HasButton(page, RailButtonId::Quit)) << ToString(page);
        EXPECT_TRUE(rail.HasButton(page, RailButtonId::ModeToggle)) << ToString(page);
    }
    // The switch puts All into slot 2 of the main page, while the build page keeps Group in that
    // slot.
    EXPECT_EQ(RailButtonId::All, rail.GetButtonAtSlot(RailPage::Main, 2));
    EXPECT_EQ(RailButtonId::Group, rail.GetButtonAtSlot(RailPage::Build, 2));
    EXPECT_TRUE(rail.HasSizeKeys());
    EXPECT_TRUE(rail.HasAllKey());

    // Compact menus put DiveStyle into the table itself.
    t->CompactMenus = true;
    // A new layout is built after the switch is changed. DiveStyle moves from its extra slot into
    // slot 6, and the page shrinks from ten buttons to nine.
    const RailLayout compact(TableRect(0, 0, 0.6, 0.05), Handedness::Right, t);
    EXPECT_EQ(RailButtonId::DiveStyle, compact.GetButtonAtSlot(RailPage::Paused, 6));
    EXPECT_EQ(RailButtonId::Quit, compact.GetButtonAtSlot(RailPage::Paused, RailButtonLayout::ToggleSlot));
    EXPECT_EQ(9, compact.GetButtonCount(RailPage::Paused));
}

TEST(RailLayout, StaticTablesAndTexts)
{
    EXPECT_EQ(RailButtonId::Confirm, RailLayout::Assignments(RailPage::Modal)[2].Id);
    // The third entry of the table belongs to slot 7: assignments list the occupied slots and are
    // not indexed by slot.
    EXPECT_EQ(7, RailLayout::Assignments(RailPage::Modal)[2].Slot);
    ExpectError<ArgumentOutOfRangeError>([] { (void)RailLayout::Assignments(static_cast<RailPage>(6)); },
                                         "Specified argument was out of the range of valid values. Actual value was 6.",
                                         "page");
    ExpectError<ArgumentNullError>([] { (void)RailLayout::ForBoard(nullptr, Handedness::Right); },
                                   "Value cannot be null.", "board");
    EXPECT_EQ(View::ViewTarget::Dive, RailLayout::ViewOf(RailButtonId::ViewDive));
    // A button that is not a view key also yields Screen, so the result alone does not prove that
    // a view key was pressed. IsViewKey tells them apart.
    EXPECT_EQ(View::ViewTarget::Screen, RailLayout::ViewOf(RailButtonId::Quit));
    EXPECT_EQ(40, RailLayout::InchesOf(RailButtonId::Size40));
    // Zero marks a button that stands for no size.
    EXPECT_EQ(0, RailLayout::InchesOf(RailButtonId::DiveStyle));
    EXPECT_TRUE(RailLayout::IsV3Key(RailButtonId::Quit));
    EXPECT_FALSE(RailLayout::IsV3Key(RailButtonId::HeightDown));
    EXPECT_EQ("38.5 mm", RailLayout::Mm(0.0385));
    // 41.875 mm is rounded to one decimal.
    EXPECT_EQ("41.9 mm", RailLayout::Mm(0.041875));
    EXPECT_EQ("Quit", ToString(RailButtonId::Quit));
    // A value without a name is printed as its number.
    EXPECT_EQ("39", ToString(static_cast<RailButtonId>(39)));
    EXPECT_EQ("Candidates", ToString(RailPage::Candidates));
    // The text shows the name and the rectangle but leaves out the slot, here 1.
    const RailButtonLayout b{RailButtonId::Clear, TableRect(0.01, 0.02, 0.03, 0.04), 1};
    EXPECT_EQ("Clear [u 0.01..0.03, v 0.02..0.04]", b.ToString());
}
