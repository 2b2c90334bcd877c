/*
 * Checks how UiSurface turns a fraction into a byte and how the zone packed into a colour code is
 * read back.
 */
#include "UI/UiSurface.h"

#include <gtest/gtest.h>

#include <limits>

namespace Duskvane::Tests
{
namespace
{

using UI::UiSurface;

TEST(UiSurface, BytesRoundHalfToEvenInSinglePrecisionAndClamp)
{
    // 0.5 * 255 is 127.5 and goes to the even 128. 0.3f * 255 rounds to exactly 76.5 in float and
    // goes down to 76, while in double it would be slightly more and give 77.
    const struct
    {
        float Value;
        int Byte;
    } cases[] = {{0.5f, 128}, {0.3f, 76}, {2.0f, 255}, {-1.0f, 0}, {0.0f, 0}, {1.0f, 255},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Byte, UiSurface::Byte(c.Value)) << c.Value;
    }
}

TEST(UiSurface, EachCodeReadsBackAsItsZone)
{
    const struct
    {
        Platform::Color32 Code;
        bool Accent;
        bool Brass;
        bool Emissive;
    } codes[] = {{UiSurface::Ceramic(0.5f), false, false, false},
                 {UiSurface::Brass(0.5f), false, true, false},
                 {UiSurface::Accent(0.5f), true, false, false},
                 {UiSurface::Shell(0.5f), false, false, true}};
    for (const auto& c : codes)
    {
        EXPECT_EQ(128, c.Code.r);
        // Occlusion comes back from the stored byte, so 0.5 returns as 128 / 255, about 0.502.
        EXPECT_FLOAT_EQ(128.0f / 255.0f, UiSurface::Occlusion(c.Code));
        EXPECT_EQ(c.Accent, UiSurface::IsAccent(c.Code));
        EXPECT_EQ(c.Brass, UiSurface::IsBrass(c.Code));
        EXPECT_EQ(c.Emissive, UiSurface::IsEmissive(c.Code));
    }
}

} // namespace
} // namespace Duskvane::Tests
