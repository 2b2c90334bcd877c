/*
 * Checks integer-only geometry helpers against exact expected numbers: square roots and vector
 * lengths, an arctangent in milliradians, and sine and cosine scaled by a million. The groups
 * build on each other, as lengths are roots of a sum of squares and angles rest on a table of
 * arctangents. Tables of cases pin known values and the edges of the integer types, while loops
 * check properties such as rounding direction, monotonic growth and symmetry over many inputs.
 * Results are compared exactly, except where the rounding of two results adds up.
 */
#include "Simulation/Determinism/IntMath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Duskvane
{
namespace
{

constexpr int64_t Int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min();
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// --- Roots and lengths ---------------------------------------------------------------------------

TEST(IntMathSqrt, FloorOfTheRootAtKnownValues)
{
    struct Case
    {
        int64_t value;
        int64_t root;
    };
    // Zero and negative input both answer 0. The last root is the largest possible one: 3037000499
    // squared still fits in int64, 3037000500 squared does not.
    const Case cases[] = {
        {Int64Min, 0},
        {-5, 0},
        {0, 0},
        {1, 1},
        {2, 1},
        {3, 1},
        {4, 2},
        {15, 3},
        {16, 4},
        {17, 4},
        {int64_t{1} << 62, int64_t{1} << 31},
        {(int64_t{Int32Max} * Int32Max) - 1, Int32Max - 1},
        {int64_t{Int32Max} * Int32Max, Int32Max},
        {Int64Max, 3037000499},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntMath::Sqrt(c.value), c.root) << "value " << c.value;
    }
}

TEST(IntMathSqrt, IsTheFloorRootAroundEverySquare)
{
    // Either side of each square up to 5000^2, and of a spread of large squares.
    for (int64_t r = 1; r <= 5000; ++r)
    {
        ASSERT_EQ(IntMath::Sqrt(r * r), r);
        // One below a square is where a root taken in floating point goes wrong: for large r, r *
        // r - 1 and r * r can become the same double, giving r instead of r - 1.
        ASSERT_EQ(IntMath::Sqrt(r * r - 1), r - 1);
        // r * r + r lies between r^2 and (r + 1)^2 = r^2 + 2r + 1, so the floor is still r.
        ASSERT_EQ(IntMath::Sqrt(r * r + r), r);
    }
    // Starts at the largest root whose square fits in int64, and shrinks by about a third each
    // time, so few steps cover all magnitudes down to 1000.
    for (int64_t r = 3037000499; r > 1000; r = r / 3 * 2)
    {
        ASSERT_EQ(IntMath::Sqrt(r * r), r);
        ASSERT_EQ(IntMath::Sqrt(r * r - 1), r - 1);
    }
}

TEST(IntMathLength, FloorAndCeilingOfTheLength)
{
    struct Case
    {
        int64_t dx;
        int64_t dz;
        int64_t floor;
        int64_t ceiling;
    };
    // Floor and ceiling agree only when the sum is a perfect square: 3, 4 gives 25 and 5 for both,
    // while 1, 1 gives 2 and so 1 and 2. In the last row the ceiling's own square exceeds int64,
    // so it cannot be confirmed by squaring it in 64 bits.
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 1, 1, 2},
        {3, 4, 5, 5},
        {-3, -4, 5, 5},
        {2, 2, 2, 3},
        {-7, 0, 7, 7},
        {0, 1000000, 1000000, 1000000},
        {Int32Max, Int32Max, 3037000498, 3037000499},
        // The largest in-range sum of squares: 2^62 + (2^31 - 1)^2.
        {int64_t{1} << 31, Int32Max, 3037000499, 3037000500},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntMath::Length(c.dx, c.dz), c.floor) << c.dx << ", " << c.dz;
        EXPECT_EQ(IntMath::LengthCeiling(c.dx, c.dz), c.ceiling) << c.dx << ", " << c.dz;
    }
}

TEST(IntMathLength, SquaredLengthPastTheSignedRangeCountsAsNoLength)
{
    // (2^31)^2 * 2 = 2^63 wraps to the most negative value: no length, as the sum says.
    EXPECT_EQ(IntMath::Length(int64_t{1} << 31, int64_t{1} << 31), 0);
    // The root 0 does not square to the wrapped sum, yet the ceiling must not be raised to 1.
    EXPECT_EQ(IntMath::LengthCeiling(int64_t{1} << 31, int64_t{1} << 31), 0);
}

// --- Arctangent ------------------------------------------------------------------------------------

TEST(IntMathAtan, TableIsTheRoundedArctangentOfEachSixtyFourth)
{
    // Entry i holds atan(i / 64) in microradians: entry 64 is atan(1), a quarter of pi, or 785398.
    // The ratio of the smaller to the larger component never exceeds 1, so the table can stop
    // there.
    EXPECT_EQ(IntMath::AtanTable[0], 0);
    EXPECT_EQ(IntMath::AtanTable[1], 15624);
    EXPECT_EQ(IntMath::AtanTable[16], 244979);
    EXPECT_EQ(IntMath::AtanTable[32], 463648);
    EXPECT_EQ(IntMath::AtanTable[48], 643501);
    EXPECT_EQ(IntMath::AtanTable[64], 785398);
    // Further entries against the definition (atan(8/64), atan(40/64), atan(63/64)).
    EXPECT_EQ(IntMath::AtanTable[8], 124355);
    EXPECT_EQ(IntMath::AtanTable[40], 558599);
    EXPECT_EQ(IntMath::AtanTable[63], 777524);
    // Strict growth rules out a swapped or repeated entry among those not pinned above.
    for (std::size_t i = 1; i < IntMath::AtanTable.size(); ++i)
    {
        EXPECT_GT(IntMath::AtanTable[i], IntMath::AtanTable[i - 1]) << "entry " << i;
    }
}

TEST(IntMathAtan, AngleFromPlusXTowardPlusZ)
{
    // Arguments in the function's order: the Z component first.
    struct Case
    {
        int64_t dz;
        int64_t dx;
        int32_t milliRad;
    };
    // Angles are rounded to the nearest milliradian: 3, 4 has ratio 48/64, entry 643501, hence
    // 644. For 4, 3 the ratio is inverted and the entry taken from a quarter turn: 1570796 -
    // 643501 = 927295, hence 927. The zero vector answers 0. In the last row the magnitude of
    // Int64Min, 2^63, has no int64 value.
    const Case cases[] = {
        {0, 0, 0},
        {0, 1, 0},
        {1, 0, 1571},
        {0, -1, 3142},
        {-1, 0, 4712},
        {1, 1, 785},
        {-1, 1, 5498},
        {1, -1, 2356},
        {-1, -1, 3927},
        {3, 4, 644},
        {4, 3, 927},
        {-1, 1000000, 0}, // 6283 wraps to 0
        {-3, 1000000000000, 0},
        {1000, 1732, 524},
        {-500, -866, 3665},
        {7, -24, 2858},
        {1, 64, 16},
        {1, 63, 16},
        // Magnitudes past 2^30 are halved before the ratio is taken.
        {123456789, -987654321, 3017},
        {int64_t{1} << 62, 1, 1571},
        {Int64Min, Int64Max, 5498},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntMath::Atan2MilliRad(c.dz, c.dx), c.milliRad) << "dz " << c.dz << ", dx " << c.dx;
    }
}

TEST(IntMathAtan, ArgumentOrderIsZThenX)
{
    // A vector along +Z is a quarter turn; swapping the arguments would give 0.
    EXPECT_EQ(IntMath::Atan2MilliRad(10, 0), 1571);
    EXPECT_EQ(IntMath::Atan2MilliRad(0, 10), 0);
    EXPECT_NE(IntMath::Atan2MilliRad(3, 4), IntMath::Atan2MilliRad(4, 3));
}

TEST(IntMathAtan, StaysInsideTheCircleAndIsSymmetric)
{
    for (int64_t dz = -40; dz <= 40; ++dz)
    {
        for (int64_t dx = -40; dx <= 40; ++dx)
        {
            const int32_t a = IntMath::Atan2MilliRad(dz, dx);
            ASSERT_GE(a, 0);
            // The full turn itself is excluded: an angle that rounds up to 6283 has to come back
            // as 0.
            ASSERT_LT(a, IntMath::TwoPiMilliRad);
            if (dz != 0 && dx != 0)
            {
                // Mirroring across X gives the complementary angle (up to the rounding of both).
                const int32_t mirrored = IntMath::Atan2MilliRad(-dz, dx);
                // The exact angles add up to 6283.185, so the rounded ones add up to 6283 or 6284,
                // leaving 0 or 1. For 3, 4 it is 644 + 5640 = 6284, hence 1.
                const int32_t sum = (a + mirrored) % IntMath::TwoPiMilliRad;
                ASSERT_LE(sum, 1) << dz << ", " << dx;
            }
        }
    }
}

// --- Sine and cosine ----------------------------------------------------------------------------------

TEST(IntMathTrig, FirstQuadrantSine)
{
    struct Case
    {
        int64_t microRad;
        int32_t sine;
    };
    // Input is in microradians and the result in millionths, so tiny angles equal their sine. The
    // top two rows of the quadrant both reach 1000000, as the curve is flat there.
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {1000, 1000},
        {523599, 500000},
        {785398, 707107},
        {1047198, 866026},
        {1570795, 1000000},
        {1570796, 1000000},
        // Below the quadrant the series goes negative; the result never does.
        {-5, 0},
        {-1000000, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntMath::SinMicroFirstQuadrant(c.microRad), c.sine) << "microRad " << c.microRad;
    }
}

TEST(IntMathTrig, FirstQuadrantSineRisesSteadilyToOne)
{
    int32_t previous = 0;
    for (int64_t u = 0; u <= IntMath::HalfPiMicroRad; u += 997)
    {
        const int32_t s = IntMath::SinMicroFirstQuadrant(u);
        // Equal neighbours are allowed because sine flattens near the quarter turn; a drop would
        // show up as a kink between samples.
        ASSERT_GE(s, previous) << u;
        ASSERT_LE(s, IntMath::TrigScale) << u;
        previous = s;
    }
}

TEST(IntMathTrig, CosineAndSineOfMilliradianAngles)
{
    struct Case
    {
        int32_t milliRad;
        int32_t cos;
        int32_t sin;
    };
    // Milliradians become microradians before the reduction, which needs 64 bits: Int32Max * 1000
    // is far past int32. Near an axis the small result is the distance to it: 1571000 - 1570796 =
    // 204, so the cosine is -204, and 6283000 - 6283185 = -185 is the sine.
    const Case cases[] = {
        {0, 1000000, 0},
        {1, 999999, 1000},
        {785, 707388, 706825},
        {1047, 500171, 865927},
        {1571, -204, 1000000},
        {2094, -499658, 866223},
        {3142, -1000000, -407},
        {4712, -389, -1000000},
        {5236, 500011, -866019},
        {6282, 999999, -1185},
        {6283, 1000000, -185},
        // Negative angles are reduced into the circle first.
        {-1, 999999, -1000},
        {-1571, -204, -1000000},
        {-6283, 1000000, 185},
        // Reduction is modulo 6283185 microradians, not the exact full turn.
        {Int32Max, -565516, -824737},
        {Int32Min, -564691, 825302},
    };
    for (const Case& c : cases)
    {
        // A value that is no expected answer, so an output left unwritten fails even where 0 would
        // be right.
        int32_t cos = 12345;
        int32_t sin = 12345;
        IntMath::CosSinMicro(c.milliRad, cos, sin);
        EXPECT_EQ(cos, c.cos) << "milliRad " << c.milliRad;
        EXPECT_EQ(sin, c.sin) << "milliRad " << c.milliRad;
    }
}

TEST(IntMathTrig, CosineAndSineStayOnTheUnitCircle)
{
    // The range passes a full turn, 6283, in both directions, so reduction of negative and of
    // larger angles is exercised too.
    for (int32_t m = -7000; m <= 7000; ++m)
    {
        int32_t cos = 0;
        int32_t sin = 0;
        IntMath::CosSinMicro(m, cos, sin);
        ASSERT_LE(IntMath::Abs(cos), IntMath::TrigScale) << m;
        ASSERT_LE(IntMath::Abs(sin), IntMath::TrigScale) << m;
        // Widened before multiplying, since a square can reach 10^12.
        const int64_t radiusSquared = int64_t{cos} * cos + int64_t{sin} * sin;
        // The tolerance on the squared radius is about 2 millionths on the radius itself: 2 *
        // 1000000 * 2 = 4000000.
        ASSERT_NEAR(static_cast<double>(radiusSquared), 1e12, 4e6) << m;
    }
}

// --- Small helpers ----------------------------------------------------------------------------------

TEST(IntMathHelpers, MinMaxAbsClamp)
{
    EXPECT_EQ(IntMath::Min(-3, 2), -3);
    EXPECT_EQ(IntMath::Max(-3, 2), 2);
    // Comparing by the sign of a difference would fail here, as the difference does not fit in
    // int32.
    EXPECT_EQ(IntMath::Min(Int32Min, Int32Max), Int32Min);
    EXPECT_EQ(IntMath::Abs(-7), 7);
    EXPECT_EQ(IntMath::Abs(7), 7);
    EXPECT_EQ(IntMath::Abs(Int32Max), Int32Max);
    // The most negative value has no positive counterpart; it wraps to itself.
    EXPECT_EQ(IntMath::Abs(Int32Min), Int32Min);

    EXPECT_EQ(IntMath::Clamp(-1, 0, 10), 0);
    EXPECT_EQ(IntMath::Clamp(5, 0, 10), 5);
    EXPECT_EQ(IntMath::Clamp(10, 0, 10), 10);
    EXPECT_EQ(IntMath::Clamp(11, 0, 10), 10);
    // Inverted bounds: lo for a value below lo, hi for any other.
    EXPECT_EQ(IntMath::Clamp(-1, 10, 0), 10);
    // Shows that the lower bound is tested first: 5 is below 10 and gives 10, although it is also
    // above 0.
    EXPECT_EQ(IntMath::Clamp(5, 10, 0), 10);
    EXPECT_EQ(IntMath::Clamp(20, 10, 0), 0);
}

} // namespace
} // namespace Duskvane
