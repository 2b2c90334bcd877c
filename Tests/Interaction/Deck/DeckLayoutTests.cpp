/*
 * Checks where DeckLayout places the keys, which key a point hits on a given page, and which sizes
 * it refuses. A layout is computed when it is built, from a screen rectangle or width, a hand and
 * a tuning, and is only queried afterwards. Failure is reported through IsValid and Error, not by
 * an exception, and leaves a layout without pages or keys. Lengths are metres on the table: U runs
 * along the deck, and V grows from the deck towards the screen. A key can share its place with
 * keys of other pages, so hit tests need the page as well as the point.
 */
#include "Interaction/Deck/DeckLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Duskvane::Interaction;

namespace
{

// Ordered comparisons with NaN are false, so a plain "too small" check would let it through. The
// tests use it to prove that such input is caught.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Gives each caller its own tuning, so a value spoiled in one case does not leak into the next.
std::shared_ptr<DeckTuning> Tuning()
{
    return DeckTuning::CreateDefault();
}

DeckLayout Full(double width, Handedness hand = Handedness::Right,
                std::shared_ptr<const DeckTuning> tuning = nullptr)
{
    // The zeros put the screen's corner at the origin, so a deck as wide as its screen starts at U
    // 0.
    return DeckLayout::ForScreenWidth(width, hand, std::move(tuning), 0.0, 0.0);
}

// A key's rectangle in deck-local coordinates of a right-handed deck.
TableRect Local(const DeckLayout& deck, DeckKey key)
{
    // Taking away the deck's corner makes the numbers independent of where the screen stands. On
    // the 0.886 m deck only V shifts: a centre at -0.072 becomes -0.072 + 0.132 = 0.06.
    const TableRect r = deck.Rect(key);
    return {r.MinU - deck.DeckRect().MinU, r.MinV - deck.DeckRect().MinV, r.MaxU - deck.DeckRect().MinU,
            r.MaxV - deck.DeckRect().MinV};
}

} // namespace

TEST(DeckLayout, FullLayoutUnderA886MillimetreScreen)
{
    const DeckLayout deck = Full(0.886);
    ASSERT_TRUE(deck.IsValid()) << *deck.Error();
    EXPECT_EQ(1, deck.Pages());
    EXPECT_EQ(24, deck.Count()); // every key but Page
    // The offset is that of the view key farthest from the deck's middle: ViewDive at 0.743 less
    // 0.443 gives 0.3.
    EXPECT_DOUBLE_EQ(0.3, deck.ViewKeyOffsetM());
    // The deck lies in front of the screen, centred on it, 12 mm away.
    EXPECT_NEAR(0.0, deck.DeckRect().MinU, 1e-12);
    EXPECT_NEAR(0.886, deck.DeckRect().MaxU, 1e-12);
    // The default deck is 120 mm deep: -0.012 - 0.12 = -0.132.
    EXPECT_NEAR(-0.132, deck.DeckRect().MinV, 1e-12);
    EXPECT_NEAR(-0.012, deck.DeckRect().MaxV, 1e-12);

    struct Centre
    {
        DeckKey Key;
        double X, Z;
    };
    // Cameos stand in two rows of four, 39 mm apart. Cameo3 is at 0.2665 + 3 * 0.039 = 0.3835, and
    // Cameo5, second in the row nearer the player, is at 0.2665 + 0.039 = 0.3055.
    const Centre centres[] = {
        {DeckKey::Radar, 0.144, 0.06},     {DeckKey::TabBase, 0.221, 0.0785},
        {DeckKey::TabArmy, 0.221, 0.0415}, {DeckKey::Cameo0, 0.2665, 0.0785},
        {DeckKey::Cameo3, 0.3835, 0.0785}, {DeckKey::Cameo5, 0.3055, 0.0415},
        {DeckKey::Power0, 0.703, 0.085},   {DeckKey::Power1, 0.753, 0.085},
        {DeckKey::StarRank, 0.804, 0.085}, {DeckKey::ViewScreen, 0.659, 0.026},
        {DeckKey::ViewHolo, 0.701, 0.026}, {DeckKey::ViewDive, 0.743, 0.026},
    };
    for (const Centre& c : centres)
    {
        const TablePoint centre = Local(deck, c.Key).Center();
        EXPECT_NEAR(c.X, centre.U, 1e-12) << ToString(c.Key);
        EXPECT_NEAR(c.Z, centre.V, 1e-12) << ToString(c.Key);
    }
    struct Span
    {
        DeckKey Key;
        double MinX, MinZ, MaxX, MaxZ;
    };
    // The four cluster keys from Alert to ZoomIn are 34 mm wide with 6 mm between them, which
    // gives a step of 40 mm.
    const Span spans[] = {
        {DeckKey::SelectionPanel, 0.412, 0.054, 0.562, 0.116},
        {DeckKey::Economy, 0.568, 0.054, 0.668, 0.116},
        {DeckKey::Alert, 0.462, 0.01, 0.496, 0.042},
        {DeckKey::All, 0.502, 0.01, 0.536, 0.042},
        {DeckKey::ZoomOut, 0.542, 0.01, 0.576, 0.042},
        {DeckKey::ZoomIn, 0.582, 0.01, 0.616, 0.042},
        {DeckKey::Pause, 0.786, 0.01, 0.82, 0.042},
    };
    for (const Span& s : spans)
    {
        const TableRect r = Local(deck, s.Key);
        EXPECT_NEAR(s.MinX, r.MinU, 1e-12) << ToString(s.Key);
        EXPECT_NEAR(s.MinZ, r.MinV, 1e-12) << ToString(s.Key);
        EXPECT_NEAR(s.MaxX, r.MaxU, 1e-12) << ToString(s.Key);
        EXPECT_NEAR(s.MaxZ, r.MaxV, 1e-12) << ToString(s.Key);
    }
    EXPECT_FALSE(deck.Has(DeckKey::Page));
    const TableRect grid = deck.Housing(DeckHousingId::CameoGrid);
    // The grid's housing ends at 0.406, and the selection panel starts 6 mm further on, at 0.412.
    EXPECT_NEAR(0.244, grid.MinU, 1e-12);
    EXPECT_NEAR(0.406, grid.MaxU, 1e-12);
    // Radar housing 0.09 .. 0.198 is the leftmost item, Pause the rightmost.
    EXPECT_NEAR(0.09, deck.ContentRect().MinU, 1e-12);
    EXPECT_NEAR(0.82, deck.ContentRect().MaxU, 1e-12);
    EXPECT_EQ("DeckLayout 886 mm Right pages=1 deck=[u 0..0.886, v -0.132..-0.012] viewKeyOffset=300 mm",
              deck.ToString());
}

TEST(DeckLayout, NarrowerDecksSplitTheClusterThenFail)
{
    EXPECT_EQ(1, Full(0.71).Pages());

    // When the four cluster keys no longer fit in one row, two go on each page and Page takes a
    // slot of its own.
    const DeckLayout two = Full(0.68);
    ASSERT_TRUE(two.IsValid()) << *two.Error();
    EXPECT_EQ(2, two.Pages());
    EXPECT_TRUE(two.IsOnPage(DeckKey::Alert, 0));
    EXPECT_TRUE(two.IsOnPage(DeckKey::All, 0));
    EXPECT_FALSE(two.IsOnPage(DeckKey::Alert, 1));
    EXPECT_TRUE(two.IsOnPage(DeckKey::ZoomOut, 1));
    EXPECT_TRUE(two.IsOnPage(DeckKey::ZoomIn, 1));
    EXPECT_TRUE(two.IsOnEveryPage(DeckKey::Page));
    EXPECT_FALSE(two.IsOnEveryPage(DeckKey::ZoomIn));
    // ZoomIn takes Alert's place on page 1; the page key sits in the third slot on both.
    const TablePoint alertSpot = two.Rect(DeckKey::Alert).Center();
    EXPECT_EQ(DeckKey::Alert, two.HitTest(alertSpot, 0));
    // The same point finds another key once the page changes, so a caller must pass the page that
    // is being shown.
    EXPECT_EQ(DeckKey::ZoomOut, two.HitTest(alertSpot, 1));
    EXPECT_EQ(DeckKey::ZoomIn, two.HitTest(two.Rect(DeckKey::All).Center(), 1));
    EXPECT_EQ(DeckKey::Page, two.HitTest(two.Rect(DeckKey::Page).Center(), 1));

    // Four pages would leave one cluster key on each beside Page. The layout refuses this and
    // stays empty instead of placing some of the keys.
    const DeckLayout four = Full(0.64);
    EXPECT_FALSE(four.IsValid());
    EXPECT_EQ("deck too narrow: 640 mm would need 4 pages", four.Error().value());
    EXPECT_EQ(0, four.Pages());
    EXPECT_EQ(0, four.Count());
    EXPECT_EQ("DeckLayout invalid: deck too narrow: 640 mm would need 4 pages", four.ToString());

    // A still narrower deck gets a different text, which names the width that the near row needs.
    EXPECT_EQ("deck too narrow: 600 mm cannot hold the near row (needs 331.5 mm beside the cameo grid)",
              Full(0.60).Error().value());
}

TEST(DeckLayout, TuningAndScreenErrors)
{
    auto deep = Tuning();
    // The panels reach 0.116 in the default layout above, so a depth of 116 mm just holds them and
    // 115 mm does not.
    deep->DepthM = 0.116;
    EXPECT_TRUE(Full(0.886, Handedness::Right, deep).IsValid());
    auto shallow = Tuning();
    shallow->DepthM = 0.115;
    EXPECT_EQ("deck too shallow: 115 mm deep", Full(0.886, Handedness::Right, shallow).Error().value());

    auto isolation = Tuning();
    // The default key spacing is 6 mm, so 5 mm is refused for being too small and not for
    // exceeding the spacing.
    isolation->IsolationM = 0.005;
    EXPECT_EQ("invalid deck tuning", Full(0.886, Handedness::Right, isolation).Error().value());
    isolation->IsolationM = isolation->KeySpacingM; // isolation may equal the key spacing
    EXPECT_TRUE(Full(0.886, Handedness::Right, isolation).IsValid());
    auto narrowKeys = Tuning();
    narrowKeys->KeyWidthM = 0.029;
    EXPECT_EQ("invalid deck tuning", Full(0.886, Handedness::Right, narrowKeys).Error().value());
    auto nan = Tuning();
    nan->GroupGapM = NaN;
    EXPECT_EQ("invalid deck tuning", Full(0.886, Handedness::Right, nan).Error().value());
    auto negative = Tuning();
    negative->WidthM = -0.1;
    EXPECT_EQ("invalid deck width", Full(0.886, Handedness::Right, negative).Error().value());
    // Compact mode has its own text for narrow decks, but an invalid width is reported first, so
    // both modes give the same error.
    negative->Compact = true;
    EXPECT_EQ("invalid deck width", Full(0.886, Handedness::Right, negative).Error().value());

    EXPECT_EQ("screen rectangle must be finite and non-empty",
              DeckLayout(TableRect(0, 0, 0, 0.3), Handedness::Right).Error().value());
    EXPECT_EQ("screen rectangle must be finite and non-empty",
              DeckLayout(TableRect(0, 0, NaN, 0.3), Handedness::Right).Error().value());

    // A set deck width replaces the screen's.
    auto wide = Tuning();
    // The deck may be wider than the screen: 0.886 m is accepted on a 0.5 m screen.
    wide->WidthM = 0.886;
    const DeckLayout onSmallScreen = Full(0.5, Handedness::Right, wide);
    ASSERT_TRUE(onSmallScreen.IsValid());
    EXPECT_NEAR(0.886, onSmallScreen.DeckRect().SizeU(), 1e-12);
}

TEST(DeckLayout, AWideNearRowWidensTheBlockButNotThePanels)
{
    // Spacing the cluster keys 20 mm apart makes the near row 413.5 mm with the cameo grid's
    // extra, more than the panels and powers take at their widest (408 mm).
    auto spaced = Tuning();
    // Three gaps lie between the four cluster keys. Each grows from 6 to 20 mm, which adds 42 mm
    // to the near row.
    spaced->KeySpacingM = 0.02;
    const DeckLayout deck = Full(0.886, Handedness::Right, spaced);
    ASSERT_TRUE(deck.IsValid()) << *deck.Error();
    EXPECT_EQ(1, deck.Pages());
    const TableRect selection = Local(deck, DeckKey::SelectionPanel);
    const TableRect economy = Local(deck, DeckKey::Economy);
    EXPECT_NEAR(0.15, selection.SizeU(), 1e-12);
    EXPECT_NEAR(0.1, economy.SizeU(), 1e-12);
    // The block starts 5.5 mm further left than the default deck's, at 0.82 - 0.4135.
    EXPECT_NEAR(0.4065, selection.MinU, 1e-12);
    // The gap between the two panels stays at 6 mm although KeySpacingM is now 20 mm.
    EXPECT_NEAR(selection.MaxU + 0.006, economy.MinU, 1e-12);
}

TEST(DeckLayout, LeftHandMirrorsAboutTheDeckCentreLine)
{
    const DeckLayout right = Full(0.886);
    const DeckLayout left = Full(0.886, Handedness::Left);
    ASSERT_TRUE(left.IsValid());
    const double mid = right.DeckRect().Center().U;
    for (int i = 0; i < right.Count(); ++i)
    {
        const DeckKey key = right.GetKey(i);
        // Mirroring moves the rectangles but keeps the key order, so one index means the same key
        // for both hands.
        EXPECT_EQ(key, left.GetKey(i));
        const TableRect r = right.Rect(key);
        const TableRect l = left.Rect(key);
        // A mirrored rectangle swaps its ends, so the old MaxU gives the new MinU. With the middle
        // at 0.443, Pause at 0.786..0.82 becomes 0.886 - 0.82 = 0.066 to 0.1.
        EXPECT_NEAR(2 * mid - r.MaxU, l.MinU, 1e-12) << ToString(key);
        EXPECT_NEAR(2 * mid - r.MinU, l.MaxU, 1e-12) << ToString(key);
        EXPECT_DOUBLE_EQ(r.MinV, l.MinV);
    }
    // Pause sits at the deck's left end, 0.066 m in from it.
    EXPECT_NEAR(0.066, left.Rect(DeckKey::Pause).MinU - left.DeckRect().MinU, 1e-12);
    EXPECT_LT(left.Rect(DeckKey::Pause).MaxU, left.Rect(DeckKey::Radar).MinU);
}

TEST(DeckLayout, HitTestIsFirstMatchWithEdgesIncluded)
{
    const DeckLayout deck = Full(0.886);
    const TableRect pause = deck.Rect(DeckKey::Pause);
    EXPECT_EQ(DeckKey::Pause, deck.HitTest(pause.MinU, pause.MinV, 0));
    EXPECT_EQ(DeckKey::Pause, deck.HitTest(pause.MaxU, pause.MaxV, 0));
    // Keys have no margin for near misses: a micrometre past the edge finds nothing.
    EXPECT_EQ(DeckKey::None, deck.HitTest(pause.MaxU + 1e-6, pause.MaxV, 0));
    // This layout has only page 0, so any other page number finds nothing, even at the centre of a
    // key.
    EXPECT_EQ(DeckKey::None, deck.HitTest(pause.Center(), 1));
    EXPECT_EQ(DeckKey::None, deck.HitTest(pause.Center(), -1));
    EXPECT_EQ(DeckKey::None, deck.HitTest(NaN, pause.Center().V, 0));
    // The radar window lies inside its housing, so the key itself is found, and panels are hit too.
    EXPECT_EQ(DeckKey::Radar, deck.HitTest(deck.Housing(DeckHousingId::Radar).Center(), 0));
    EXPECT_EQ(DeckKey::Economy, deck.HitTest(deck.Rect(DeckKey::Economy).Center(), 0));
    // Queries of keys that are not laid out answer with nothing.
    EXPECT_EQ(TableRect{}.MaxU, deck.Rect(DeckKey::Page).MaxU);
    // Starts with ones so that the check below can tell a rectangle reset to zero from one left
    // untouched.
    TableRect rect(1, 1, 1, 1);
    EXPECT_FALSE(deck.TryGetRect(DeckKey::None, rect));
    EXPECT_EQ(0.0, rect.MaxU);
    // An index outside the 24 keys, on either side, gives None.
    EXPECT_EQ(DeckKey::None, deck.GetKey(25));
    EXPECT_EQ(DeckKey::None, deck.GetKey(-1));
    EXPECT_EQ(0.0, deck.Housing(static_cast<DeckHousingId>(4)).MaxU);
}

TEST(DeckLayout, CompactLayoutShowsOneGroupPerPage)
{
    auto compact = Tuning();
    compact->Compact = true;
    // One millimetre below the smallest width that is accepted.
    EXPECT_EQ("compact controls need a finite screen and at least 261 mm deck width",
              Full(0.26, Handedness::Right, compact).Error().value());

    const DeckLayout deck = Full(0.3, Handedness::Right, compact);
    ASSERT_TRUE(deck.IsValid()) << *deck.Error();
    EXPECT_TRUE(deck.IsCompact());
    EXPECT_EQ(7, deck.Pages());
    // One more key than the full one-page layout, because Page is always needed to reach the other
    // groups.
    EXPECT_EQ(25, deck.Count());
    EXPECT_NEAR(0.07, deck.DeckRect().SizeV(), 1e-12);
    // Compact decks have no housings, and asking for one gives an empty rectangle.
    for (int id = 0; id < DeckHousingIdCount; ++id)
    {
        const TableRect h = deck.Housing(static_cast<DeckHousingId>(id));
        EXPECT_EQ(0.0, h.MinU);
        EXPECT_EQ(0.0, h.MaxU);
    }
    const TableRect c0 = deck.Rect(DeckKey::Cameo0);
    const TableRect c4 = deck.Rect(DeckKey::Cameo4);
    // Cameo0 and Cameo4 share one place: the first four cameos are on page 0 and the next four on
    // page 1.
    EXPECT_DOUBLE_EQ(c0.MinU, c4.MinU);
    EXPECT_DOUBLE_EQ(c0.MinV, c4.MinV);
    EXPECT_TRUE(deck.IsOnPage(DeckKey::Cameo0, 0));
    EXPECT_TRUE(deck.IsOnPage(DeckKey::Cameo4, 1));
    EXPECT_EQ(DeckKey::Cameo4, deck.HitTest(c0.Center(), 1));
    EXPECT_EQ(DeckKey::Radar, deck.HitTest(deck.Rect(DeckKey::Radar).Center(), 2));
    for (int page = 0; page < 7; ++page)
    {
        // Pause has to answer on each of the seven pages, whichever group is showing.
        EXPECT_EQ(DeckKey::Pause, deck.HitTest(deck.Rect(DeckKey::Pause).Center(), page));
    }
    EXPECT_TRUE(deck.IsOnEveryPage(DeckKey::ViewDive));
    // x = min(0.3 - 0.124, 0.15 + 0.198) = 0.176; the ViewDive centre 0.278 lies 0.128 right of the middle.
    EXPECT_NEAR(0.128, deck.ViewKeyOffsetM(), 1e-12);
    // Only keys count towards the content bounds.
    EXPECT_NEAR(0.004, deck.ContentRect().MinU - deck.DeckRect().MinU, 1e-12);
}

TEST(DeckLayout, ScreenSizesAndTexts)
{
    const double w = DeckLayout::ScreenWidthForInches(27);
    // The inches measure the diagonal of a 16:9 screen: 27 * 0.0254 * 16 / sqrt(337) is about
    // 0.5977 m.
    EXPECT_NEAR(0.5977, w, 1e-4);
    const TableRect screen = DeckLayout::ScreenRectForWidth(w, 0.1, 0.2);
    EXPECT_DOUBLE_EQ(0.1, screen.MinU);
    EXPECT_DOUBLE_EQ(w * 9 / 16, screen.SizeV());

    // Whole millimetres are written without a decimal, others with one.
    EXPECT_EQ("261 mm", DeckLayout::Mm(0.261));
    EXPECT_EQ("331.5 mm", DeckLayout::Mm(0.3315));
    EXPECT_EQ("0.2 mm", DeckLayout::Mm(0.00025)); // a half goes to the even tenth
    // 0.35 mm is halfway too, and its even neighbour is the upper one.
    EXPECT_EQ("0.4 mm", DeckLayout::Mm(0.00035));
    EXPECT_EQ("NaN mm", DeckLayout::Mm(NaN));

    EXPECT_TRUE(DeckLayout::IsKeycap(DeckKey::Page));
    EXPECT_FALSE(DeckLayout::IsKeycap(DeckKey::StarRank));
    // Values outside the named keys are answered too: no keycap here, and index 0 in the last
    // check.
    EXPECT_FALSE(DeckLayout::IsKeycap(static_cast<DeckKey>(26)));
    EXPECT_EQ(7, DeckLayout::CameoIndex(DeckKey::Cameo7));
    EXPECT_EQ(-1, DeckLayout::CameoIndex(DeckKey::Power0));
    // Cameo indices run from 0 to 7, so 8 is the first one without a key.
    EXPECT_EQ(DeckKey::None, DeckLayout::Cameo(8));
    EXPECT_EQ(0, DeckLayout::Index(static_cast<DeckKey>(30)));
}
