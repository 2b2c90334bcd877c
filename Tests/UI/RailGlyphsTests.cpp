/*
 * Pins the geometry that rail key glyphs add to a mesh builder: flat on y = 0, facing up and
 * inside a box from -1 to 1. Build is checked against the shapes it is made of, by comparing its
 * output with a mesh put together by hand from Ring, Digit and Disc, and those shapes are then
 * measured one by one. The last test covers how a digit is taken from a key's label and which
 * icons use it.
 */
#include "UI/RailGlyphs.h"

#include "UI/UiMeshBuilder.h"
#include "UI/UiShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using UI::RailGlyphs;
using UI::RailIcon;
using UI::UiMeshBuilder;

// Counts in a fresh builder, so the result holds this one glyph's vertices and nothing left from
// an earlier build.
int32_t VerticesOf(RailIcon icon, int32_t digit)
{
    UiMeshBuilder b;
    RailGlyphs::Build(b, icon, digit);
    return b.VertexCount();
}

TEST(RailGlyphs, EveryIconIsFlatFacesUpAndStaysInItsBox)
{
    for (int value = 1; value < UI::RailIconCount; ++value)
    {
        const auto icon = static_cast<RailIcon>(value);
        SCOPED_TRACE(UI::ToString(icon));
        UiMeshBuilder b;
        RailGlyphs::Build(b, icon, -1);
        // Without this check an icon with no drawing would pass, because both loops below would
        // run zero times.
        ASSERT_GT(b.TriangleCount(), 0);
        for (int32_t i = 0; i < b.VertexCount(); ++i)
        {
            EXPECT_EQ(0.0f, b.Positions[i].y);
            EXPECT_LE(std::fabs(b.Positions[i].x), 1.0f);
            EXPECT_LE(std::fabs(b.Positions[i].z), 1.0f);
            EXPECT_EQ(Platform::Vector3(0.0f, 1.0f, 0.0f), b.Normals[i]);
            EXPECT_EQ(UI::UiShapes::SolidUv, b.Uvs[i]);
        }
        for (int32_t t = 0; t < b.TriangleCount(); ++t)
        {
            const Platform::Vector3 p0 = b.Positions[b.Indices[3 * t]];
            const Platform::Vector3 p1 = b.Positions[b.Indices[3 * t + 1]];
            const Platform::Vector3 p2 = b.Positions[b.Indices[3 * t + 2]];
            // This is the y part of the cross product of the edges p0-p1 and p0-p2. With p0 at the
            // origin, p1 at z = 1 and p2 at x = 1 it is 1 x 1 - 0 = 1, so the face looks up;
            // swapping p1 and p2 gives -1. The small tolerance lets slivers of almost no area
            // pass.
            const float up = (p1.z - p0.z) * (p2.x - p0.x) - (p1.x - p0.x) * (p2.z - p0.z);
            EXPECT_GE(up, -1e-6f) << "triangle " << t << " faces down";
        }
    }
    EXPECT_EQ(0, VerticesOf(RailIcon::None, -1));
    EXPECT_EQ(0, VerticesOf(static_cast<RailIcon>(40), 3)) << "a value past the icons draws nothing";
}

TEST(RailGlyphs, NumberedKeysDrawTheirDigitOrTheDigitlessMark)
{
    // The queue's outline and its three dots are four and three boxes of four vertices.
    EXPECT_EQ(7 * 4, VerticesOf(RailIcon::Queue, -1));

    // The candidate with a digit: its ring and the stroke digit at size 1.12, no centre disc.
    UiMeshBuilder expected;
    RailGlyphs::Ring(expected, 0.0f, 0.0f, 0.78f, 0.14f, 32);
    RailGlyphs::Digit(expected, 0.0f, 0.0f, 1.12f, 3);
    UiMeshBuilder built;
    RailGlyphs::Build(built, RailIcon::Candidate, 3);
    // Has to stop the test on a mismatch, since the loop indexes both meshes by the built count.
    // Positions are compared by index, so Build must also add the ring before the digit.
    ASSERT_EQ(expected.VertexCount(), built.VertexCount());
    for (int32_t i = 0; i < built.VertexCount(); ++i)
    {
        EXPECT_EQ(expected.Positions[i], built.Positions[i]) << i;
    }
    UiMeshBuilder plain;
    RailGlyphs::Ring(plain, 0.0f, 0.0f, 0.78f, 0.14f, 32);
    RailGlyphs::Disc(plain, 0.0f, 0.0f, 0.24f);
    EXPECT_EQ(plain.VertexCount(), VerticesOf(RailIcon::Candidate, -1));

    // Digits past the ends draw the nearest of 0 and 9.
    const auto digit = [](int32_t d) {
        UiMeshBuilder b;
        RailGlyphs::Digit(b, 0.0f, 0.0f, 1.0f, d);
        return b.Positions;
    };
    EXPECT_EQ(digit(9), digit(12));
    EXPECT_EQ(digit(0), digit(-3));
    // Guards the two clamp checks above, which would also pass if all digits drew the same
    // strokes.
    EXPECT_NE(digit(8), digit(9));
}

TEST(RailGlyphs, StrokesJoinBarsWithRoundJointsAndSkipEmptyBars)
{
    UiMeshBuilder bar;
    // The ends differ by about 1e-7, so a plain equality test of the two points would not catch
    // this bar. The builder is used again below, where a count of exactly 4 relies on nothing
    // having been added here.
    RailGlyphs::Bar(bar, {0.2f, 0.2f}, {0.2f, 0.2000001f}, 0.1f);
    EXPECT_EQ(0, bar.VertexCount());
    RailGlyphs::Bar(bar, {0.0f, 0.0f}, {1.0f, 0.0f}, 0.2f);
    ASSERT_EQ(4, bar.VertexCount());
    // A bar along +x has its left normal along +z, and half of the 0.2 width gives the 0.1. Corner
    // 0 and corner 2 are diagonal to each other, which fixes the winding.
    EXPECT_EQ(Platform::Vector3(0.0f, 0.0f, 0.1f), bar.Positions[0]) << "from plus the left normal";
    EXPECT_EQ(Platform::Vector3(1.0f, 0.0f, -0.1f), bar.Positions[2]) << "to minus it";

    UiMeshBuilder disc;
    RailGlyphs::Disc(disc, 0.0f, 0.0f, 0.1f);
    UiMeshBuilder stroke;
    RailGlyphs::Stroke(stroke, 0.2f, {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}});
    // Three points give two bars of 4 vertices and a disc at each point, the two open ends
    // included. The disc's radius of 0.1 is half the stroke's width.
    EXPECT_EQ(2 * 4 + 3 * disc.VertexCount(), stroke.VertexCount());
}

TEST(RailGlyphs, AnOutlineIsItsOuterSizeWithAHoleOfItsThickness)
{
    UiMeshBuilder b;
    RailGlyphs::RectOutline(b, 0.1f, -0.2f, 1.4f, 1.0f, 0.24f);
    // Four bars of four vertices, with no joint discs.
    ASSERT_EQ(16, b.VertexCount());
    float minX = 9.0f, maxX = -9.0f, minZ = 9.0f, maxZ = -9.0f;
    for (const Platform::Vector3& p : b.Positions)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
        // Every corner of a bar lies on the outer edge or on the hole's edge.
        const bool onX = std::fabs(std::fabs(p.x - 0.1f) - 0.7f) < 1e-5f || std::fabs(std::fabs(p.x - 0.1f) - 0.46f) < 1e-5f;
        // The centre is at z = -0.2, hence the plus sign. Half the depth is 0.5, and taking off
        // the thickness of 0.24 leaves the hole's edge at 0.26.
        const bool onZ = std::fabs(std::fabs(p.z + 0.2f) - 0.5f) < 1e-5f || std::fabs(std::fabs(p.z + 0.2f) - 0.26f) < 1e-5f;
        EXPECT_TRUE(onX && onZ) << p.x << "," << p.z;
    }
    EXPECT_NEAR(-0.6f, minX, 1e-6f);
    EXPECT_NEAR(0.8f, maxX, 1e-6f);
    EXPECT_NEAR(-0.7f, minZ, 1e-6f);
    EXPECT_NEAR(0.3f, maxZ, 1e-6f);
}

TEST(RailGlyphs, DigitsComeFromTheFirstDigitOfTheLabel)
{
    // The first digit character counts, not the whole number: "SLOT 12" gives 1. A label without
    // one gives -1, the value that makes Build draw the digitless mark.
    const struct
    {
        const char* Label;
        int32_t Digit;
    } cases[] = {{"SLOT 12", 1}, {"LANCER", -1}, {"", -1}, {"PICK 4", 4}, {"9", 9}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Digit, RailGlyphs::DigitOf(c.Label)) << c.Label;
    }
    EXPECT_TRUE(RailGlyphs::UsesDigit(RailIcon::Queue));
    EXPECT_TRUE(RailGlyphs::UsesDigit(RailIcon::Candidate));
    EXPECT_FALSE(RailGlyphs::UsesDigit(RailIcon::Confirm));
}

} // namespace
} // namespace Duskvane::Tests
