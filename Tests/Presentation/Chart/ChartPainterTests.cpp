/*
 * Checks on painting a height field into a texture of four bytes per texel. HeightFor derives the
 * texture height from the map's aspect, and Paint uses it when the height argument is 0. Most
 * checks read single texels back from the returned bytes, comparing sizes, colours, border marks
 * and the edge code stored in the alpha channel. Others compare whole images: serial against
 * parallel painting, a small chart against a large one, and a digest per packed scenario.
 */
#include "Presentation/Chart/Pure/ChartPainter.h"

#include "../PackedScenario.h"
#include "Contracts/Errors.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/Chart/Pure/ChartHeightField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::ChartHeightField;
using Presentation::ChartPainter;
using Presentation::Testing::LoadPacked;
using Presentation::Testing::PackedIds;
using Presentation::Testing::Synthetic;

ChartHeightField FieldOf(const ScenarioDef& s)
{
    return Presentation::ChartAssets::BuildField(s);
}

ChartHeightField Packed(std::string_view id)
{
    // The loaded scenario is a temporary that ends with this statement, so the returned field must
    // not refer back to it.
    return FieldOf(*LoadPacked(id));
}

// A map of w x d cells of one kind.
ChartHeightField Plain(int32_t w, int32_t d, TerrainKind kind)
{
    const std::vector<TerrainKind> terrain(static_cast<size_t>(w * d), kind);
    // Uses the field settings of the assets, so plain maps are shaped like the packed ones.
    return ChartHeightField::Build(terrain, w, d, 500, &Presentation::ChartAssets::FieldSettings());
}

struct Texel
{
    uint8_t R, G, B, A;
};

Texel At(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
{
    // Rows follow each other without padding. In a texture 512 wide, texel (1, 2) starts at byte
    // (2 * 512 + 1) * 4 = 4100.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

TEST(ChartPainterTest, TheHeightFollowsTheAspectAsAPowerOfTwoOfAtLeastSixteen)
{
    struct Case
    {
        int32_t w, d, width, height;
    };
    // The width times depth over width of the map is rounded up to a power of two and kept within
    // 16 to 8192. For 48 x 32 at 2048 that is 1365.3, so 2048; for 10 x 100 it is 20480, so 8192;
    // for 200 x 1 it is 10.24, so 16.
    const Case cases[] = {
        {40, 40, 2048, 2048},
        {20, 40, 2048, 4096},
        {10, 100, 2048, 8192},
        {48, 32, 2048, 2048},
        {48, 32, 512, 512},
        {64, 40, 2048, 2048},
        {30, 20, 200, 256},
        // Narrow maps keep the smallest allowed side rather than a texture that cannot be painted.
        {200, 1, 2048, 16},
        {64, 1, 512, 16},
    };
    for (const Case& c : cases)
    {
        const ChartHeightField f = Plain(c.w, c.d, TerrainKind::Ground);
        EXPECT_EQ(c.height, ChartPainter::HeightFor(&f, c.width)) << c.w << " x " << c.d << " at " << c.width;
    }
    const ChartHeightField narrow = Plain(200, 1, TerrainKind::Ground);
    EXPECT_EQ(2048u * 16u * 4u, ChartPainter::Paint(&narrow, 2048, 0, false).size());
    EXPECT_THROW(ChartPainter::HeightFor(nullptr, 2048), ArgumentNullError);
}

TEST(ChartPainterTest, SidesOutsideSixteenTo8192AreRefused)
{
    const ChartHeightField f = Plain(4, 4, TerrainKind::Ground);
    // Each pair breaks one limit by a single texel. The error names the width even when the height
    // is at fault.
    for (const auto& [w, h] :
         {std::pair{15, 16}, std::pair{8193, 16}, std::pair{16, 15}, std::pair{16, 8193}})
    {
        try
        {
            ChartPainter::Paint(&f, w, h, false);
            ADD_FAILURE() << w << " x " << h;
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ("width", e.ParamName());
            EXPECT_EQ(std::string("chart texture must be 16..8192 texels per side"), e.what());
        }
    }
    // 16 itself is allowed on both sides.
    EXPECT_EQ(16u * 16u * 4u, ChartPainter::Paint(&f, 16, 16, false).size());
    EXPECT_THROW(ChartPainter::Paint(nullptr, 16, 16, false), ArgumentNullError);
}

TEST(ChartPainterTest, ParallelRowsPaintTheSameBytesOnEveryPackedScenario)
{
    for (const std::string_view id : PackedIds)
    {
        const ChartHeightField f = Packed(id);
        // The last argument turns on parallel rows. Equal bytes mean that no row may depend on
        // another row or on the order in which rows are painted.
        EXPECT_EQ(ChartPainter::Paint(&f, 512, 0, false), ChartPainter::Paint(&f, 512, 0, true)) << id;
    }
    const ChartHeightField board = Packed("last-harbor");
    // Repeats the comparison at full board size for one scenario only.
    EXPECT_EQ(ChartPainter::Paint(&board, 2048, 0, false), ChartPainter::Paint(&board, 2048, 0, true));
}

TEST(ChartPainterTest, TheRadarChartIsTheBoardChartAtAQuarterOfTheWidth)
{
    const ChartHeightField f = Packed("last-harbor");
    const std::vector<uint8_t> board = ChartPainter::Paint(&f, 2048, 0, true);
    const std::vector<uint8_t> radar = ChartPainter::Paint(&f, 512, 0, true);
    // Four times the width also means four times the height, hence 16 times the bytes. The stop
    // here matters, because the loops below index the board by radar position.
    ASSERT_EQ(board.size(), radar.size() * 16);
    const int32_t h = ChartPainter::HeightFor(&f, 512);
    // Sea and land, and the dark ink of lines, fall on the same places.
    int32_t same = 0, total = 0, inkBoth = 0, inkRadar = 0;
    // Leaves out four radar texels along each side, so the outermost part of the border is not
    // compared.
    for (int32_t y = 4; y < h - 4; ++y)
    {
        for (int32_t x = 4; x < 512 - 4; ++x)
        {
            const Texel r = At(radar, 512, x, y);
            // Each radar texel covers a block of 4 x 4 board texels, and the offset of 1 picks one
            // near the middle of that block.
            const Texel b = At(board, 2048, 4 * x + 1, 4 * y + 1);
            // Sea is recognised by more blue than red, and a match counts when both charts agree
            // on it.
            same += (r.B > r.R) == (b.B > b.R) ? 1 : 0;
            ++total;
            // The sum of three channels runs from 0 to 765, so below 330 is clearly dark.
            const bool radarInk = r.R + r.G + r.B < 330;
            if (radarInk)
            {
                ++inkRadar;
                // Starts at the brightest possible sum. The darkest texel of the block is taken
                // because a line may cross only part of it, and the limit of 400 is looser than
                // the radar's to allow for shading differences.
                int32_t darkest = 765;
                for (int32_t dy = 0; dy < 4; ++dy)
                    for (int32_t dx = 0; dx < 4; ++dx)
                    {
                        const Texel t = At(board, 2048, 4 * x + dx, 4 * y + dy);
                        darkest = std::min(darkest, t.R + t.G + t.B);
                    }
                inkBoth += darkest < 400 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(same, total * 98 / 100);
    // Without enough dark texels the ratio below would prove nothing.
    ASSERT_GT(inkRadar, 100);
    EXPECT_GT(inkBoth, inkRadar * 9 / 10);
}

TEST(ChartPainterTest, TheBorderHasDarkCornersAndAlternatingScaleBarSegments)
{
    const ChartHeightField f = Packed("tutorial-capture");
    const int32_t width = 2048;
    const std::vector<uint8_t> pixels = ChartPainter::Paint(&f, width, 0, false);
    const int32_t h = ChartPainter::HeightFor(&f, width);
    // Texels of width per sample; a cell is three samples wide.
    const double pxPerSample = width / static_cast<double>(f.SamplesX() - 1);
    const double cell = 3.0 * pxPerSample;
    // Rows are rowScale texel widths tall.
    const double rowScale = pxPerSample * (f.SamplesZ() - 1) / h;
    const auto rowAt = [rowScale](double y) { return static_cast<int32_t>(y / rowScale); };
    const auto lum = [&](int32_t x, int32_t y)
    {
        const Texel t = At(pixels, width, x, y);
        return t.R + t.G + t.B;
    };
    // This row lies in the bar along the z = 0 edge (6.8 to 10.6 texel widths in).
    const int32_t row = rowAt(8.7);
    // Segments are one cell long, so 2.5 cells is the middle of the third segment, dark like the
    // first, and 1.5 the middle of the second, a light one.
    const int32_t darkSegment = static_cast<int32_t>(cell * 2.5);
    const int32_t lightSegment = static_cast<int32_t>(cell * 1.5);
    // The margin of 60 out of 765 asks for a clear contrast, not just a difference from paper
    // grain or rounding.
    EXPECT_LT(lum(darkSegment, row) + 60, lum(lightSegment, row));
    EXPECT_LT(lum(8, row) + 60, lum(lightSegment, row)) << "the corner square";
    // Mirrors the first corner: column width - 9 is as far from the right side as column 8 is from
    // the left.
    EXPECT_LT(lum(width - 9, h - 1 - rowAt(8.7)) + 60, lum(lightSegment, row)) << "the far corner square";
    // Along the x = 0 edge the first segment from row 0 is dark too, the second light.
    EXPECT_LT(lum(8, rowAt(cell * 0.6)) + 60, lum(8, rowAt(cell * 1.5)));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8, 500}, std::pair{width - 1, h / 2}})
        EXPECT_EQ(128, At(pixels, width, x, y).A) << "the border resets the edge code";
}

TEST(ChartPainterTest, OpenSeaAndGroundCarryTheNeutralEdgeCode)
{
    const ChartHeightField sea = Plain(24, 24, TerrainKind::Water);
    const std::vector<uint8_t> water = ChartPainter::Paint(&sea, 256, 0, false);
    const Texel deep = At(water, 256, 40, 200);
    EXPECT_EQ(128, deep.A);
    EXPECT_GT(deep.B, deep.R) << "full sea colour without a coast";
    // The colour constant is a fraction of 1, so it is scaled to bytes; the tolerance of 10 leaves
    // room for variation in the painted sea.
    EXPECT_NEAR(ChartPainter::SeaDeep.R * 255.0f, deep.R, 10.0f);
    const ChartHeightField land = Plain(24, 24, TerrainKind::Ground);
    const std::vector<uint8_t> paper = ChartPainter::Paint(&land, 256, 0, false);
    const Texel ground = At(paper, 256, 128, 128);
    EXPECT_EQ(128, ground.A);
    EXPECT_GT(ground.R, ground.B);
    // The radius starts at -1, so the 0 expected below must have been written by the call.
    double x = 0.0, z = 0.0, radius = -1.0;
    ChartPainter::FindCompassRose(&land, 256, 0, x, z, radius);
    EXPECT_EQ(0.0, radius) << "no sea, no rose";
    ChartPainter::FindCompassRose(&sea, 2048, 0, x, z, radius);
    EXPECT_GE(radius, 22.0);
    EXPECT_LE(radius, 96.0);
    // 24 cells of 500 mm make the map 12 m deep, so 6.0 is half of that.
    EXPECT_GT(z, 6.0) << "toward the far edge";
}

TEST(ChartPainterTest, ThePaintedBytesArePinnedPerPackedScenario)
{
    // The same digests from every compiler and optimisation level.
    const uint64_t expected[] = {12824821980426360285ull, 11333905450234533734ull, 8112270220688924890ull,
                                 1712347980188532307ull};
    for (size_t i = 0; i < PackedIds.size(); ++i)
    {
        const ChartHeightField f = Packed(PackedIds[i]);
        // Painted in parallel, so the digest also depends on parallel and serial rows giving equal
        // bytes.
        const std::vector<uint8_t> pixels = ChartPainter::Paint(&f, 512, 0, true);
        Presentation::Testing::Digest digest;
        digest.Add(std::span<const uint8_t>(pixels));
        EXPECT_EQ(expected[i], digest.Value()) << PackedIds[i];
    }
}

} // namespace
} // namespace Duskvane::Tests
