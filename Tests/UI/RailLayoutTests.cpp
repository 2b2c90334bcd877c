/*
 * Checks the placement of rail keys and their labels, in metres, with label and glyph positions
 * measured from the key's centre. For a whole page, LabelWidths runs first, LabelBandStarts takes
 * its widths, and Compute then takes each key's width and band start. Compute chooses between cap,
 * bezel and table for the label, and FitLabel picks text, weight and size for the box it leaves.
 * Most expected values are sums of fixed margins, so changing one margin can move several results.
 */
#include "UI/RailLayout.h"

#include "Support/AllocationScope.h"

#include "UI/RailMetrics.h"
#include "UI/TextMeasure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using UI::KeyLayout;
using UI::LabelFit;
using UI::LabelPlacement;
using UI::RailButtonSpec;
using UI::RailLayout;
using UI::RailStyle;

constexpr float RailWidth = 0.6f;
constexpr float RailDepth = 0.07f;
// Stands for a label width or band start that is not given, and in one test for broken sizes and
// centres.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Positions are on the rail, x from 0 to RailWidth and z from 0 at the front to RailDepth at the
// back.
RailButtonSpec Key(float cx, float cz, float w, float d, RailStyle style = RailStyle::Key)
{
    RailButtonSpec spec;
    spec.CenterX = cx;
    spec.CenterZ = cz;
    spec.Width = w;
    spec.Depth = d;
    spec.Style = style;
    return spec;
}

TEST(RailLayout, ARoundToggleTakesItsSmallerSideAndStandsInItsCollar)
{
    // The smaller side, 0.02, gives a cap radius of 0.01. The other radii add to it: 0.0015 to the
    // ring's inner edge, 0.005 to its outer edge, 0.0075 to the pedestal and 0.0081 to the rim.
    const KeyLayout k = RailLayout::Compute(Key(0.3f, 0.035f, 0.03f, 0.02f, RailStyle::ModeToggle), RailWidth,
                                            RailDepth, NaN, NaN);
    EXPECT_TRUE(k.Round);
    EXPECT_TRUE(k.OnBezel);
    EXPECT_FLOAT_EQ(0.02f, k.Width);
    EXPECT_FLOAT_EQ(0.02f, k.Depth);
    EXPECT_FLOAT_EQ(0.0115f, k.RingInner);
    EXPECT_FLOAT_EQ(0.015f, k.RingOuter);
    EXPECT_FLOAT_EQ(0.0175f, k.PedestalRadius);
    EXPECT_FLOAT_EQ(0.035f, k.PedestalWidth);
    EXPECT_FLOAT_EQ(0.0181f, k.RimRadius);
    EXPECT_TRUE(k.HasPedestal);
    EXPECT_EQ(LabelPlacement::Cap, k.Label);
    EXPECT_FLOAT_EQ(0.0072f, k.BaseY) << "on the bezel";
    EXPECT_FALSE(k.HasHoldBar);
    EXPECT_FALSE(k.HasPlate);

    // Beside the rail it stands on the table in a collar reaching down to it.
    const KeyLayout off = RailLayout::Compute(Key(-0.05f, 0.035f, 0.02f, 0.02f, RailStyle::ModeToggle), RailWidth,
                                              RailDepth, NaN, NaN);
    EXPECT_FALSE(off.OnBezel);
    // The collar starts at the table and is 6 mm high, so its rim band covers the full height.
    EXPECT_EQ(0.0f, off.PedestalBottom);
    EXPECT_FLOAT_EQ(0.006f, off.PedestalTop);
    EXPECT_FLOAT_EQ(0.006f, off.RimBand);
}

TEST(RailLayout, ARectangularKeysLabelGoesUnderItOntoItsPlateOrOntoTheTable)
{
    // Room below the key on the bezel: 0.05 - 0.015 - 0.0061 - 0.0028 = 0.0261.
    const KeyLayout high = RailLayout::Compute(Key(0.3f, 0.05f, 0.03f, 0.03f), RailWidth, RailDepth, NaN, 0.0028f);
    EXPECT_FALSE(high.HasPedestal);
    EXPECT_FLOAT_EQ(0.006f, high.CornerRadius) << "0.22 x 0.03 capped";
    EXPECT_EQ(LabelPlacement::Bezel, high.Label);
    // Front edge at -0.015, then the 0.0061 gap, then half the label height of 0.0095: -0.015 -
    // 0.0061 - 0.00475 = -0.02585.
    EXPECT_NEAR(-0.02585f, high.LabelZ, 1e-6f);
    EXPECT_FLOAT_EQ(0.0063f, high.LabelY);
    EXPECT_FLOAT_EQ(0.0095f, high.LabelHeight);
    EXPECT_FLOAT_EQ(0.03f, high.LabelWidth) << "a label width that is not finite counts as the key's";

    // Room 0.0011 at cz 0.025: the label moves onto the plate and the glyph above it.
    const KeyLayout low = RailLayout::Compute(Key(0.3f, 0.025f, 0.03f, 0.03f), RailWidth, RailDepth, 0.05f, 0.0028f);
    EXPECT_EQ(LabelPlacement::Cap, low.Label);
    const float h = low.Cap.PlateDepth() / 2.0f;
    // The label's lower edge sits 0.7 mm inside the plate's front edge, which is at -h.
    EXPECT_NEAR(0.0007f - h + low.LabelHeight / 2.0f, low.LabelZ, 1e-7f);
    EXPECT_GT(low.GlyphZ, low.LabelZ + low.LabelHeight / 2.0f);
    // The glyph is squeezed between the label and a 2.2 mm margin at the plate's back edge; the
    // extra 1e-6 absorbs rounding.
    EXPECT_LE(low.GlyphZ + low.GlyphHalf, h - 0.0022f + 1e-6f);

    // Beside the rail: a pedestal 13 mm larger than the cap and a table label in front of it.
    const KeyLayout table = RailLayout::Compute(Key(-0.01f, 0.03f, 0.03f, 0.02f), RailWidth, RailDepth, 0.04f, NaN);
    EXPECT_FALSE(table.OnBezel);
    EXPECT_TRUE(table.HasPedestal);
    EXPECT_FLOAT_EQ(0.043f, table.PedestalWidth);
    EXPECT_FLOAT_EQ(0.033f, table.PedestalDepth);
    EXPECT_EQ(LabelPlacement::Table, table.Label);
    // Half the key's depth, the pedestal's overhang of 6.5 mm, a gap of 1 mm and half the label's
    // height.
    EXPECT_NEAR(-0.01f - 0.0065f - 0.001f - 0.00475f, table.LabelZ, 1e-7f);
    EXPECT_FLOAT_EQ(0.04f, table.LabelWidth);

    // Sizes that are not finite fall back to the least key size; centres to 0.
    const KeyLayout broken = RailLayout::Compute(Key(NaN, NaN, NaN, -1.0f), RailWidth, RailDepth, NaN, NaN);
    EXPECT_FLOAT_EQ(0.012f, broken.Width);
    EXPECT_FLOAT_EQ(0.012f, broken.Depth);
    EXPECT_TRUE(broken.OnBezel);
}

TEST(RailLayout, ASublabelSharesThePlateWithTheGlyphAndEveryKeyHasAHoldBar)
{
    RailButtonSpec spec = Key(0.3f, 0.05f, 0.04f, 0.03f);
    spec.Sublabel = "80";
    const KeyLayout k = RailLayout::Compute(spec, RailWidth, RailDepth, NaN, NaN);
    EXPECT_TRUE(k.HasSublabel);
    // The cost goes 9.2 mm to the right of the centre and the glyph 6.8 mm to the left. The
    // glyph's half size is capped at 8 mm, half the distance between the two centres.
    EXPECT_FLOAT_EQ(0.23f * 0.04f, k.SublabelX);
    EXPECT_FLOAT_EQ(-0.17f * 0.04f, k.GlyphX);
    EXPECT_LE(k.GlyphHalf, 0.2f * 0.04f);
    EXPECT_TRUE(k.HasHoldBar);
    // The hold bar begins 1 mm inside the plate's left edge.
    EXPECT_FLOAT_EQ(0.001f - k.Cap.PlateWidth() / 2.0f, k.HoldX);
    // An empty sublabel takes no room on the plate. This is how a page that blanks a cost gets its
    // glyph back without the split.
    spec.Sublabel = "";
    EXPECT_FALSE(RailLayout::Compute(spec, RailWidth, RailDepth, NaN, NaN).HasSublabel);
}

TEST(RailLayout, LabelWidthsKeepClearOfNeighboursAndTheRailsEnds)
{
    const std::vector<RailButtonSpec> specs = {Key(0.2f, 0.035f, 0.01f, 0.02f), Key(0.24f, 0.035f, 0.01f, 0.02f),
                                               Key(0.02f, 0.035f, 0.01f, 0.02f), Key(0.57f, 0.035f, 0.08f, 0.02f),
                                               Key(0.24f, 0.065f, 0.01f, 0.005f)};
    // The caller owns the output, with one entry for each spec in the same order.
    std::array<float, 5> widths{};
    RailLayout::LabelWidths(specs, RailWidth, RailDepth, widths);
    // The distance of 0.04 to the nearest neighbour less 0.003, which leaves a gap between two
    // labels.
    EXPECT_NEAR(0.037f, widths[0], 1e-6f) << "0.04 apart";
    // The label is centred on its key, so the nearer end limits both halves: 2 x (0.02 - 0.004) =
    // 0.032.
    EXPECT_NEAR(0.032f, widths[2], 1e-6f) << "0.02 from the rail's end";
    EXPECT_FLOAT_EQ(0.08f, widths[3]) << "a key wider than its limit (0.026 from the end) keeps its width";
    // This key spans z 0.0625 to 0.0675 and the others end at 0.045 or 0.0475 at most, so its
    // neighbour at the same x does not narrow it. The ends are far away too, which leaves the
    // upper limit of 0.09.
    EXPECT_NEAR(0.09f, widths[4], 1e-6f) << "in a row of its own";
}

TEST(RailLayout, ALabelBandStartsPastAKeyStandingInFrontOfIt)
{
    const std::vector<RailButtonSpec> specs = {Key(0.3f, 0.05f, 0.03f, 0.02f), Key(0.3f, 0.015f, 0.02f, 0.012f),
                                               Key(0.5f, 0.05f, 0.03f, 0.02f),
                                               Key(0.1f, 0.012f, 0.02f, 0.012f, RailStyle::ModeToggle),
                                               Key(0.1f, 0.05f, 0.02f, 0.02f)};
    const std::array<float, 5> widths = {0.03f, 0.02f, 0.03f, 0.02f, 0.02f};
    std::array<float, 5> starts{};
    RailLayout::LabelBandStarts(specs, widths, starts);
    // The key in front is centred at 0.015 and 0.012 deep, so its back edge is at 0.021. With the
    // 0.0061 gap the band starts at 0.0271, still short of this key's own front edge at 0.04.
    EXPECT_FLOAT_EQ(0.021f + 0.0061f, starts[0]) << "past the key in front";
    // The start of an open band, the same 0.0028 that the room sums for Compute take off.
    EXPECT_FLOAT_EQ(0.0028f, starts[1]);
    EXPECT_FLOAT_EQ(0.0028f, starts[2]) << "nothing in front of it";
    // The toggle in front counts with its collar, 2 x (0.006 + 0.0075) across.
    EXPECT_FLOAT_EQ(0.012f + 0.0135f + 0.0061f, starts[4]);
}

TEST(RailLayout, LabelsFitBoldThenRegularThenShortThenAtTheFloor)
{
    const std::unique_ptr<UI::TextMeasure> measure = UI::TextMeasure::CreateDefault();
    // Stops the test here, because the measure is dereferenced below.
    ASSERT_NE(nullptr, measure);
    KeyLayout key = RailLayout::Compute(Key(0.3f, 0.05f, 0.03f, 0.03f), RailWidth, RailDepth, 0.04f, NaN);
    const LabelFit roomy = RailLayout::FitLabel(measure.get(), "GO", key);
    EXPECT_TRUE(roomy.Fits);
    EXPECT_TRUE(roomy.Bold);
    // The cap height is bound by a fixed maximum and by the box: a label height of 0.0095 divided
    // by 1.4615384 also comes to 0.0065.
    EXPECT_FLOAT_EQ(std::min(0.0065f, key.LabelHeight / 1.4615384f), roomy.Cap);

    // EXTRACTOR does not fit a narrow box but its short form may; nothing fits a tiny one.
    key.LabelWidth = 6.0f * 0.006f * measure->WidthPerCap("EXTRACT", true) / 6.0f;
    const LabelFit shortened = RailLayout::FitLabel(measure.get(), "EXTRACTOR", key);
    EXPECT_EQ("EXTRACT", shortened.Text);
    EXPECT_TRUE(shortened.Fits);
    key.LabelWidth = 0.002f;
    const LabelFit none = RailLayout::FitLabel(measure.get(), "EXTRACTOR", key);
    // When nothing fits, the result is still complete: the short text in regular weight at the
    // floor of 4.2 mm, with Fits as the one sign that it overflows.
    EXPECT_FALSE(none.Fits);
    EXPECT_FALSE(none.Bold);
    EXPECT_EQ("EXTRACT", none.Text);
    EXPECT_FLOAT_EQ(0.0042f, none.Cap);

    // Without a measure the width cannot be checked, so the text comes back unchanged at the key's
    // largest cap height, even though the box is still 2 mm wide.
    const LabelFit noMeasure = RailLayout::FitLabel(nullptr, "PAUSE", key);
    EXPECT_EQ("PAUSE", noMeasure.Text);
    EXPECT_FLOAT_EQ(key.LabelMaxCap, noMeasure.Cap);
}

TEST(RailLayout, ARoundKeysLabelStaysInsideItsCircle)
{
    // Radius 0.01: R 0.0073, label at z -0.0006, 0.0146 wide. A text of 3.5 widths per cap height
    // is held to 0.0039 by the circle, below the width's 0.00417.
    KeyLayout k = RailLayout::Compute(Key(0.3f, 0.035f, 0.02f, 0.02f, RailStyle::ModeToggle), RailWidth, RailDepth,
                                      NaN, NaN);
    EXPECT_FLOAT_EQ(0.0073f, k.LabelCircleRadius);
    EXPECT_NEAR(-0.0006f, k.LabelZ, 1e-7f);
    EXPECT_FLOAT_EQ(0.0146f, k.LabelWidth);
    const float r = k.LabelCircleRadius;
    const float z = k.LabelZ;
    const float kk = 3.5f;
    // For cap height c the text's outer corner is at x = kk c / 2 and z = |z| + c / 2. Putting
    // that corner on the circle of radius r gives a c^2 + |z| c + z^2 - r^2 = 0, with a = (3.5^2 +
    // 1) / 4 = 3.3125.
    const float a = (kk * kk + 1.0f) / 4.0f;
    // The positive root of that equation. It exists as long as the label's centre lies inside the
    // circle, since z^2 - r^2 is then negative.
    const float limit = (std::sqrt(z * z - 4.0f * a * (z * z - r * r)) - std::fabs(z)) / (2.0f * a);
    EXPECT_NEAR(0.0039f, limit, 0.00005f);
    EXPECT_LT(limit, 0.0146f / kk);
}

TEST(RailLayout, RoundedRectDistanceIsSignedAndTheCollarTestUsesTheSlabsTopFace)
{
    // Distances are negative inside the unit square, zero on its edge and positive outside. Past a
    // sharp corner the distance is diagonal: 0.1 out both ways gives sqrt(0.02), about 0.141.
    const struct
    {
        float X, Z, Radius, Distance;
    } cases[] = {{0.5f, 0.5f, 0.1f, -0.5f}, {1.5f, 0.5f, 0.1f, 0.5f}, {1.1f, 1.1f, 0.0f, std::sqrt(0.02f)},
                 {1.0f, 0.5f, 0.2f, 0.0f},  {0.5f, 0.5f, -1.0f, -0.5f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(c.Distance, RailLayout::RoundedRectDistance(c.X, c.Z, 0.0f, 0.0f, 1.0f, 1.0f, c.Radius), 1e-6f)
            << c.X << "," << c.Z;
    }
    float room = 0.0f;
    EXPECT_TRUE(RailLayout::CollarFitsBezel(0.3f, 0.035f, 0.02f, RailWidth, RailDepth, room));
    // The room is the distance from the centre to the nearest edge, here half the rail's depth.
    EXPECT_NEAR(0.035f, room, 1e-6f);
    // A radius of 0.034 is still below the room of 0.035, so comparing with the room alone would
    // accept it. The flat top is smaller than the outline by the bevel, and the collar has to
    // stand on that.
    EXPECT_FALSE(RailLayout::CollarFitsBezel(0.3f, 0.035f, 0.034f, RailWidth, RailDepth, room))
        << "wider than the top face inside the bevel";
    EXPECT_FLOAT_EQ(0.012f, UI::RailMetrics::BezelCornerRadius(0.07f));
    // A shallow rail needs the smaller radius: 0.012 would be more than half of its 0.02 depth.
    EXPECT_FLOAT_EQ(0.006f, UI::RailMetrics::BezelCornerRadius(0.02f));
}

TEST(RailLayout, APagesLayoutAllocatesNothing)
{
    // The specs, with their strings, and the output arrays are made before the scope opens, so
    // their own allocations are not counted.
    std::vector<RailButtonSpec> specs = {Key(0.1f, 0.035f, 0.02f, 0.02f, RailStyle::ModeToggle),
                                         Key(0.2f, 0.035f, 0.03f, 0.03f), Key(0.25f, 0.035f, 0.03f, 0.03f)};
    specs[1].Sublabel = "80";
    std::array<float, 3> widths{};
    std::array<float, 3> starts{};
    Testing::AllocationScope scope;
    RailLayout::LabelWidths(specs, RailWidth, RailDepth, widths);
    RailLayout::LabelBandStarts(specs, widths, starts);
    // Adding up the results makes use of each computed layout, and one value that is not finite
    // would spoil the sum checked at the end.
    float sum = 0.0f;
    for (std::size_t i = 0; i < specs.size(); ++i)
    {
        sum += RailLayout::Compute(specs[i], RailWidth, RailDepth, widths[i], starts[i]).LabelZ;
    }
    EXPECT_EQ(0, scope.Close());
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
} // namespace Duskvane::Tests
