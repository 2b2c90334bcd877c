/*
 * Checks how a deck drawn somewhere in the room is turned back into table rectangles. Both classes
 * take the table positions of the drawn object's origin and of the ends of its two unit axes, and
 * refuse a picture that is turned too far. DeckPicture yields plain rectangles around the origin;
 * DeckPlacement shifts a whole source layout so that its corner lies there, and returns the
 * previous result while nothing has moved. KeysLine then describes a layout's keys as text.
 */
#include "Interaction/Geometry/DeckPlacement.h"
#include "Interaction/Geometry/DeckPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Duskvane::Interaction;

namespace
{

constexpr double Pi = 3.14159265358979323846;

// The ends of the drawn object's unit axes, turned by a number of degrees and scaled.
struct Axes
{
    TablePoint Origin, X, Z;
};
// A positive angle turns X towards +v and keeps Z a quarter turn ahead of it, so the axes are
// never mirrored. The scale stretches both ends, as a picture drawn larger would.
Axes Turned(TablePoint origin, double degrees, double scale = 1.0)
{
    const double a = degrees * Pi / 180.0;
    return {origin, origin + TablePoint(std::cos(a), std::sin(a)) * scale,
            origin + TablePoint(-std::sin(a), std::cos(a)) * scale};
}

// With no tuning passed, the default argument is evaluated anew on each call, which matters where
// layouts are compared by their tuning.
std::shared_ptr<const DeckLayout> Source(Handedness hand = Handedness::Right,
                                         std::shared_ptr<const DeckTuning> tuning = DeckTuning::CreateDefault())
{
    return std::make_shared<const DeckLayout>(DeckLayout::ScreenRectForWidth(0.886, 0.1, 0.3), hand, tuning);
}

} // namespace

TEST(DeckPicture, AcceptsSmallTurnsAndScalesTheRectangles)
{
    double sx = 0, sz = 0;
    const Axes two = Turned(TablePoint(0.5, 0.2), 2.0);
    // The cosine of 2 degrees is about 0.9994 and that of 3 degrees about 0.9986, so the two cases
    // lie either side of a limit such as 0.999.
    EXPECT_TRUE(DeckPicture::IsAligned(two.Origin, two.X, two.Z, DeckPicture::DefaultAlignCos, sx, sz));
    const Axes three = Turned(TablePoint(0.5, 0.2), 3.0);
    EXPECT_FALSE(DeckPicture::IsAligned(three.Origin, three.X, three.Z, DeckPicture::DefaultAlignCos, sx, sz));

    TableRect content, window;
    const Axes big = Turned(TablePoint(0.5, 0.2), 0.0, 1.02);
    // The sizes are those at scale 1: a content width of 0.096 m drawn at 1.02 becomes 0.09792 m.
    ASSERT_TRUE(DeckPicture::TryRects(big.Origin, big.X, big.Z, 0.096, 0.048, 0.096, 0.055, content, window));
    EXPECT_NEAR(0.096 * 1.02, content.SizeU(), 1e-12);
    EXPECT_NEAR(0.055 * 1.02, window.SizeV(), 1e-12);
    EXPECT_NEAR(0.5, content.Center().U, 1e-12);

    EXPECT_FALSE(DeckPicture::TryRects(three.Origin, three.X, three.Z, 0.096, 0.048, 0.096, 0.055, content, window));
    // Both rectangles still held the accepted result, so the zeros prove that a refusal overwrites
    // them.
    EXPECT_EQ(0.0, content.MaxU);
    EXPECT_EQ(0.0, window.MaxV);
    EXPECT_FALSE(DeckPicture::TryRects(big.Origin, big.X, big.Z, 0.0, 0.048, 0.096, 0.055, content, window));
    const TablePoint nan(std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_FALSE(DeckPicture::TryRects(nan, big.X, big.Z, 0.096, 0.048, 0.096, 0.055, content, window));
    // A mirrored picture (z against +v) is refused.
    EXPECT_FALSE(DeckPicture::IsAligned(big.Origin, big.X, big.Origin - TablePoint(0, 1), 0.999, sx, sz));
}

TEST(DeckPlacement, ReusesTheUnmovedLayoutAndMovesTheKeys)
{
    const auto source = Source();
    const TablePoint corner(0.2, -0.05);
    std::shared_ptr<const DeckLayout> placed;
    const Axes at = Turned(corner, 0.0);
    // Null means there is no earlier placement to reuse.
    ASSERT_TRUE(DeckPlacement::TryPlace(source, at.Origin, at.X, at.Z, nullptr, placed, 0.999));
    ASSERT_TRUE(placed);
    // Unlike in DeckPicture, the origin is the deck's minimum corner, not its centre.
    EXPECT_NEAR(0.2, placed->DeckRect().MinU, 1e-12);
    EXPECT_NEAR(-0.05, placed->DeckRect().MinV, 1e-12);
    EXPECT_EQ(source->Tuning(), placed->Tuning());
    const TableRect moved = placed->Rect(DeckKey::Pause);
    const TableRect planned = source->Rect(DeckKey::Pause);
    // Each key keeps its offset from the deck's corner; only the corner moves.
    EXPECT_NEAR(planned.MinU - source->DeckRect().MinU + 0.2, moved.MinU, 1e-12);

    std::shared_ptr<const DeckLayout> again;
    // A shift of 5 micrometres on each axis counts as unmoved, while the 20 micrometres below do
    // not. Reuse lets callers detect a change by comparing pointers.
    const Axes nudge = Turned(corner + TablePoint(5e-6, -5e-6), 0.0);
    ASSERT_TRUE(DeckPlacement::TryPlace(source, nudge.Origin, nudge.X, nudge.Z, placed, again, 0.999));
    EXPECT_EQ(placed.get(), again.get()) << "the same object while it does not move";
    const Axes step = Turned(corner + TablePoint(2e-5, 0), 0.0);
    ASSERT_TRUE(DeckPlacement::TryPlace(source, step.Origin, step.X, step.Z, placed, again, 0.999));
    EXPECT_NE(placed.get(), again.get());

    // An equal but separate tuning is another shape.
    const auto twin = Source(Handedness::Right, DeckTuning::CreateDefault());
    EXPECT_FALSE(DeckPlacement::SameShape(*twin, *source));
    // The position is the same as that of the earlier placement, so only the differing shape
    // forces a new layout.
    ASSERT_TRUE(DeckPlacement::TryPlace(twin, at.Origin, at.X, at.Z, placed, again, 0.999));
    EXPECT_NE(placed.get(), again.get());

    // Scale beyond 1 %, a turned picture and an invalid source are refused with nothing placed.
    const Axes large = Turned(corner, 0.0, 1.02);
    // DeckPicture accepts this 1.02 scale because it can resize its rectangles. A placed layout is
    // only shifted, so its keys would no longer match the picture.
    EXPECT_FALSE(DeckPlacement::TryPlace(source, large.Origin, large.X, large.Z, placed, again, 0.999));
    EXPECT_FALSE(again);
    const Axes turned = Turned(corner, 3.0);
    EXPECT_FALSE(DeckPlacement::TryPlace(source, turned.Origin, turned.X, turned.Z, placed, again, 0.999));
    auto tooNarrow = std::make_shared<const DeckLayout>(DeckLayout::ScreenRectForWidth(0.5, 0, 0), Handedness::Right);
    EXPECT_FALSE(DeckPlacement::TryPlace(tooNarrow, at.Origin, at.X, at.Z, nullptr, again, 0.999));
    EXPECT_FALSE(DeckPlacement::TryPlace(nullptr, at.Origin, at.X, at.Z, nullptr, again, 0.999));

    // A left-handed source stays mirrored.
    const auto left = Source(Handedness::Left);
    ASSERT_TRUE(DeckPlacement::TryPlace(left, at.Origin, at.X, at.Z, nullptr, again, 0.999));
    EXPECT_EQ(Handedness::Left, again->DominantHand());
    // For the left hand the pause key lies wholly to the left of the radar.
    EXPECT_LT(again->Rect(DeckKey::Pause).MaxU, again->Rect(DeckKey::Radar).MinU);
}

TEST(DeckPlacement, KeysLineListsThePagesKeys)
{
    const DeckLayout deck = DeckLayout::ForScreenWidth(0.886, Handedness::Right, nullptr, 0, 0);
    // The number selects the page and the flag decides whether the power keys are listed. An empty
    // result would make value() throw and fail the test.
    const std::string line = DeckPlacement::KeysLine(&deck, 0, true).value();
    // Position 0 means the line starts with this text. Each key is followed by its rectangle in
    // metres with four decimals; this one is 0.034 m wide and 0.032 m deep.
    EXPECT_EQ(0u, line.find("[Rail] page=Deck0 TabBase=0.2040,-0.0695,0.2380,-0.0375 TabArmy="));
    EXPECT_NE(std::string::npos, line.find(" SelectionPanel=0.4120,-0.0780,0.5620,-0.0160"));
    EXPECT_NE(std::string::npos, line.find(" Power0="));
    EXPECT_EQ(std::string::npos, line.find("Radar="));
    EXPECT_EQ(std::string::npos, line.find("Economy="));
    EXPECT_EQ(std::string::npos, line.find("StarRank="));
    const std::string hidden = DeckPlacement::KeysLine(&deck, 0, false).value();
    EXPECT_EQ(std::string::npos, hidden.find("Power"));
    // Page 1 gives only the heading, even with the power keys asked for.
    EXPECT_EQ("[Rail] page=Deck1", DeckPlacement::KeysLine(&deck, 1, true).value());
    EXPECT_FALSE(DeckPlacement::KeysLine(nullptr, 0, true).has_value());
    const DeckLayout invalid = DeckLayout::ForScreenWidth(0.5, Handedness::Right, nullptr, 0, 0);
    // A deck 0.5 m wide is too narrow to be valid, and gives no line at all rather than an empty
    // page.
    EXPECT_FALSE(DeckPlacement::KeysLine(&invalid, 0, true).has_value());
}
