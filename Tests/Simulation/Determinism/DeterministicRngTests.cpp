/*
 * Pins a seeded random generator to exact values, so any change to the sequence a seed yields
 * makes a test fail. The seeded state and raw 64-bit outputs are compared with reference numbers
 * first; the other tests check how 32-bit, bounded and ranged draws are derived from those
 * outputs. State0 and State1 are read around calls to show whether, and how far, the generator
 * moved. Each test builds its own generators, so tests are independent, but inside a test the
 * order of draws decides the expected values.
 */
#include "Simulation/Determinism/DeterministicRng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace Duskvane
{
namespace
{

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// The reference values below were worked out apart from this code, from the published
// SplitMix64 and xorshift128+ (shifts 23, 17, 26) started as the seeding rule says.
struct SeedVector
{
    uint32_t seed;
    // Both state words as they stand right after construction, before any draw.
    uint64_t state0;
    uint64_t state1;
    uint64_t outputs[5];
};

// Covers the smallest and largest 32-bit seeds besides two ordinary ones. Outputs are listed in
// draw order.
constexpr SeedVector SeedVectors[] = {
    {0u,
     0xe220a8397b1dcdafull,
     0x6e789e6aa1b965f4ull,
     {0xff5e664aa2264ab1ull, 0x5cb3706844353952ull, 0x76f611e25a5011e3ull, 0xcfeccb7f0a0c7948ull,
      0x47abadddd9de9345ull}},
    {1u,
     0x910a2dec89025cc1ull,
     0xbeeb8da1658eec67ull,
     {0x9890a08cc61d98a5ull, 0x91a182125b3dfdc4ull, 0xd3e5dbe3cb93dd47ull, 0x5b51b331603c7565ull,
      0xba51c0b779b65118ull}},
    {42u,
     0xbdd732262feb6e95ull,
     0x28efe333b266f103ull,
     {0xaf1f56fc41a4d2d2ull, 0xbd496f01ee605cebull, 0x8c8b2271e69fdbf6ull, 0x5438402ac6921e50ull,
      0x36bcfece67805193ull}},
    {0xFFFFFFFFu,
     0x73b13ba2aff181c0ull,
     0x612043051340d3b4ull,
     {0x24e714118851887cull, 0xe43614913162f589ull, 0x86027ba9568b5e6full, 0xed355ba631b057ceull,
      0x781e6066b80b1b97ull}},
};

TEST(DeterministicRng, SeedsAndOutputsMatchTheReferenceAlgorithms)
{
    for (const SeedVector& v : SeedVectors)
    {
        DeterministicRng rng(v.seed);
        // The state is compared before the first draw because drawing changes it. A mismatch here
        // points to the seeding; right states with wrong outputs point to the step.
        EXPECT_EQ(rng.State0(), v.state0) << "seed " << v.seed;
        EXPECT_EQ(rng.State1(), v.state1) << "seed " << v.seed;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(rng.NextULong(), v.outputs[i]) << "seed " << v.seed << ", output " << i;
        }
    }
}

TEST(DeterministicRng, SeedingIsTheFirstTwoSplitMix64OutputsAndZeroIsNotLeftAllZero)
{
    // The state is passed by reference and moves on with each call. Starting from 0, one call
    // leaves exactly the additive constant in it, and the next call continues from there.
    uint64_t state = 0;
    EXPECT_EQ(DeterministicRng::SplitMix64(state), 0xe220a8397b1dcdafull);
    EXPECT_EQ(state, 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(DeterministicRng::SplitMix64(state), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ(DeterministicRng::SplitMix64(state), 0x06c45d188009454full);

    const DeterministicRng zero(0);
    // An xorshift generator whose words are both zero yields zero for ever, so seed 0 has to be
    // mixed into something else.
    EXPECT_FALSE(zero.State0() == 0 && zero.State1() == 0);
    EXPECT_NE(DeterministicRng(1).State0(), zero.State0());
}

TEST(DeterministicRng, NarrowDrawsTakeTheUpperBitsOfOneOutput)
{
    DeterministicRng rng(1);
    // These are the high halves of the seed 1 outputs in the table: 0x9890a08cc61d98a5 gives
    // 0x9890a08c, which is 2559615116.
    const uint32_t uints[] = {2559615116u, 2443280914u, 3555056611u, 1532080945u, 3125919927u};
    for (const uint32_t expected : uints)
    {
        EXPECT_EQ(rng.NextUInt(), expected);
    }

    DeterministicRng dice(1);
    // The same draws scaled to the bound, not reduced by remainder: 2559615116 * 10 / 2^32 is
    // 5.96, so 5, where a remainder would give 6.
    const int32_t tens[] = {5, 5, 8, 3, 7, 9};
    for (const int32_t expected : tens)
    {
        EXPECT_EQ(dice.NextInt(10), expected);
    }

    DeterministicRng ranged(7);
    const int32_t offsets[] = {1, 1, -3, -2, -2, 1};
    for (const int32_t expected : offsets)
    {
        EXPECT_EQ(ranged.Range(-3, 5), expected);
    }
}

TEST(DeterministicRng, FullThirtyTwoBitRangeDrawsInsteadOfAnsweringTheMinimum)
{
    // The span of int32 min .. max is 2^32 - 1: it must be taken in 64 bits and drawn from.
    DeterministicRng rng(7);
    // Same seed as the -3 to 5 draws above, hence the same raw numbers. The first is 2583120286:
    // minus 2^31 it gives 435636638 here, while 2583120286 * 8 / 2^32 floors to 4 and gives -3 + 4
    // = 1 there.
    const int32_t expected[] = {435636638, 264775332, -2040549404, -1523691237};
    for (const int32_t value : expected)
    {
        // A span taken in 32 bits would wrap to -1 and look empty. The changed state proves that a
        // number was really drawn.
        const uint64_t before = rng.State1();
        EXPECT_EQ(rng.Range(Int32Min, Int32Max), value);
        EXPECT_NE(rng.State1(), before);
    }

    // Spans just past the 32-bit signed range stay inside their bounds.
    DeterministicRng wide(99);
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t v = wide.Range(-2000000000, 2000000000);
        ASSERT_GE(v, -2000000000);
        ASSERT_LT(v, 2000000000);
        // The upper bound is exclusive, so only three values are possible, and adding the offset
        // to the minimum must not run past int32.
        const int32_t top = wide.Range(Int32Max - 3, Int32Max);
        ASSERT_GE(top, Int32Max - 3);
        ASSERT_LT(top, Int32Max);
    }
}

TEST(DeterministicRng, DegenerateBoundsAnswerWithoutDrawing)
{
    DeterministicRng rng(5);
    // Snapshot taken before the calls: with at most one possible answer, the state must stay as it
    // was. Drawing here would shift all later numbers for the same seed.
    const uint64_t s0 = rng.State0();
    const uint64_t s1 = rng.State1();

    EXPECT_EQ(rng.NextInt(1), 0);
    EXPECT_EQ(rng.NextInt(0), 0);
    EXPECT_EQ(rng.NextInt(-9), 0);
    EXPECT_EQ(rng.NextInt(Int32Min), 0);
    EXPECT_EQ(rng.Range(5, 6), 5);
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(6, 5), 6);
    EXPECT_EQ(rng.Range(Int32Max, Int32Min), Int32Max);

    EXPECT_EQ(rng.State0(), s0);
    EXPECT_EQ(rng.State1(), s1);
}

TEST(DeterministicRng, EveryDrawAdvancesByExactlyOneOutput)
{
    DeterministicRng drawn(2024);
    DeterministicRng twin(2024);
    const auto stepTwin = [&twin]() { twin.NextULong(); };

    drawn.NextUInt();
    stepTwin();
    EXPECT_EQ(drawn.State0(), twin.State0());
    // 2 is the smallest bound that draws, since a bound of 1 has a single answer.
    drawn.NextInt(2);
    stepTwin();
    EXPECT_EQ(drawn.State0(), twin.State0());
    drawn.NextInt(Int32Max);
    stepTwin();
    EXPECT_EQ(drawn.State0(), twin.State0());
    drawn.Range(0, 2);
    stepTwin();
    EXPECT_EQ(drawn.State0(), twin.State0());
    drawn.Range(Int32Min, Int32Max);
    stepTwin();
    EXPECT_EQ(drawn.State0(), twin.State0());
    // The checks between steps look at one word only; this one completes the comparison of the
    // full state.
    EXPECT_EQ(drawn.State1(), twin.State1());
}

TEST(DeterministicRng, BoundedDrawsStayInRangeAndReachBothEnds)
{
    // The seed is fixed, so whether both ends turn up is the same on each run and not a matter of
    // chance.
    DeterministicRng rng(3);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 4000; ++i)
    {
        const int32_t n = rng.NextInt(6283);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 6283);
        const int32_t r = rng.Range(-2, 3);
        ASSERT_GE(r, -2);
        ASSERT_LT(r, 3);
        sawLow = sawLow || r == -2;
        // The highest reachable value is 2, one below the exclusive bound 3.
        sawHigh = sawHigh || r == 2;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

} // namespace
} // namespace Duskvane
