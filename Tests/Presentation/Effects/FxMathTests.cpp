/*
 * Pins the arithmetic beneath the effects: vectors, a cubic curve, clamps and easings, the choice
 * of flipbook frame, saturating truncation and hashed random draws. The functions are called with
 * plain numbers, without a fixture, resources or a render device, so no test depends on another.
 * Expected floats are compared exactly, so rewriting a formula in a form that rounds differently
 * can fail here. NaN, infinity, crossed bounds and empty counts have fixed answers too, and those
 * are part of the contract.
 */
#include "Presentation/Effects/Pure/FxBezier3.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxRandom.h"
#include "Presentation/Effects/Pure/FxVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Presentation::FxBezier3;
using Presentation::FxMath;
using Presentation::FxRandom;
using Presentation::FxVec3;

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(FxVec3, LengthsNormalisingAndProducts)
{
    // The y component is left out: 3 and 4 give 5, whatever the height of 100.
    EXPECT_EQ(FxVec3(3.0f, 100.0f, 4.0f).HorizontalLength(), 5.0f);
    EXPECT_EQ(FxVec3(2.0f, 3.0f, 6.0f).Length(), 7.0f);
    EXPECT_EQ(FxVec3(0.0f, 0.0f, 4.0f).NormalizedOr(FxVec3::Up), FxVec3(0.0f, 0.0f, 1.0f));

    // At or below 1e-9 the fallback comes back unchanged, never a scaled tiny vector.
    const FxVec3 fallback(0.0f, -1.0f, 0.0f);
    EXPECT_EQ(FxVec3(1e-9f, 0.0f, 0.0f).NormalizedOr(fallback), fallback);
    // The limit applies to the length, not to single components. Here it is about 7.1e-10, still
    // below 1e-9.
    EXPECT_EQ(FxVec3(5e-10f, 5e-10f, 0.0f).NormalizedOr(FxVec3::Zero), FxVec3::Zero);
    // Comparisons with NaN are false, so the code has to ask whether the length is above the
    // limit. Asking whether it is at or below would let the NaN through to the division.
    EXPECT_EQ(FxVec3(Nan, 0.0f, 0.0f).NormalizedOr(FxVec3::Right), FxVec3::Right);
    EXPECT_EQ(FxVec3(2e-9f, 0.0f, 0.0f).NormalizedOr(fallback), FxVec3::Right);

    const FxVec3 a(1.0f, 2.0f, 3.0f);
    const FxVec3 b(4.0f, 5.0f, 6.0f);
    EXPECT_EQ(FxVec3::Dot(a, b), 32.0f);
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    EXPECT_EQ(FxVec3::Cross(a, b), FxVec3(-3.0f, 6.0f, -3.0f));
    EXPECT_EQ(FxVec3::Cross(FxVec3::Right, FxVec3::Up), FxVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(a + b, FxVec3(5.0f, 7.0f, 9.0f));
    EXPECT_EQ(b - a, FxVec3(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(-a, FxVec3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(a * 2.0f, 2.0f * a);
    // Lerp does not clamp: t = 2 extrapolates.
    EXPECT_EQ(FxVec3::Lerp(a, b, 2.0f), FxVec3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(FxVec3::Lerp(a, b, -1.0f), FxVec3(-2.0f, -1.0f, 0.0f));
}

TEST(FxVec3, EqualityHashAndText)
{
    EXPECT_EQ(FxVec3(0.0f, -0.0f, 1.0f), FxVec3(-0.0f, 0.0f, 1.0f));
    // 0 and -0 compare equal but differ in their bits, so hashing the raw bits would break the
    // rule that equal values have equal hashes.
    EXPECT_EQ(FxVec3(0.0f, -0.0f, 1.0f).GetHashCode(), FxVec3(-0.0f, 0.0f, 1.0f).GetHashCode());
    EXPECT_NE(FxVec3(Nan, 0.0f, 0.0f), FxVec3(Nan, 0.0f, 0.0f));
    // The order of the components has to enter the hash. A plain sum or exclusive-or of the three
    // would make these two collide.
    EXPECT_NE(FxVec3(1.0f, 2.0f, 3.0f).GetHashCode(), FxVec3(3.0f, 2.0f, 1.0f).GetHashCode());

    struct Case
    {
        FxVec3 v;
        const char* text;
    };
    // Text has at most five decimals, no trailing zeros and no exponent: 0.123456 becomes 0.12346
    // and 1234567 is written out. A small negative number that rounds to zero keeps its sign,
    // giving -0.
    const Case cases[] = {
        {FxVec3::Zero, "(0, 0, 0)"},
        {FxVec3(1.5f, -2.0f, 0.1f), "(1.5, -2, 0.1)"},
        {FxVec3(0.123456f, 1234567.0f, -0.000004f), "(0.12346, 1234567, -0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.ToString(), c.text);
}

TEST(FxBezier3, EndsTangentsAndNoClamp)
{
    const FxBezier3 curve(FxVec3(0.0f, 0.0f, 0.0f), FxVec3(1.0f, 2.0f, 0.0f), FxVec3(3.0f, 2.0f, 0.0f),
                          FxVec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(curve.Evaluate(0.0f), curve.P0);
    EXPECT_EQ(curve.Evaluate(1.0f), curve.P3);
    // At the middle the weights are 1/8, 3/8, 3/8, 1/8, so x = (3 + 9 + 4) / 8 = 2 and y = (6 + 6)
    // / 8 = 1.5.
    EXPECT_EQ(curve.Evaluate(0.5f), FxVec3(2.0f, 1.5f, 0.0f));
    EXPECT_EQ(curve.Derivative(0.0f), 3.0f * (curve.P1 - curve.P0));
    EXPECT_EQ(curve.Derivative(1.0f), 3.0f * (curve.P3 - curve.P2));
    EXPECT_EQ(curve.Derivative(0.5f), FxVec3(4.5f, 0.0f, 0.0f));
    // Neither clamps t: outside 0..1 the cubic carries on past its ends.
    EXPECT_EQ(curve.Evaluate(2.0f), FxVec3(2.0f, -12.0f, 0.0f));
    // At t = -1 the edges (1,2), (2,0) and (1,-2) have the weights 4, -4 and 1. They add up to
    // (-3, 6), and the factor 3 makes that (-9, 18).
    EXPECT_EQ(curve.Derivative(-1.0f), FxVec3(-9.0f, 18.0f, 0.0f));
}

TEST(FxMath, ClampsAndEasing)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
    };
    // Both curves clamp their input first. Smoothstep is t*t*(3 - 2t), so 0.25 gives 0.0625 * 2.5
    // = 0.15625. EaseOut is 1 - (1 - t)^3, so 0.5 gives 1 - 0.125 = 0.875.
    const Case cases[] = {
        {"Clamp01(-1)", FxMath::Clamp01(-1.0f), 0.0f},
        {"Clamp01(2)", FxMath::Clamp01(2.0f), 1.0f},
        {"Clamp01(0.25)", FxMath::Clamp01(0.25f), 0.25f},
        {"Clamp01(-inf)", FxMath::Clamp01(-Inf), 0.0f},
        // The lower bound is tested first, even when the bounds cross.
        {"Clamp(5, 10, 0)", FxMath::Clamp(5.0f, 10.0f, 0.0f), 10.0f},
        {"Clamp(-1, 10, 0)", FxMath::Clamp(-1.0f, 10.0f, 0.0f), 10.0f},
        {"Clamp(20, 0, 10)", FxMath::Clamp(20.0f, 0.0f, 10.0f), 10.0f},
        {"Smoothstep(0.5)", FxMath::Smoothstep(0.5f), 0.5f},
        {"Smoothstep(-3)", FxMath::Smoothstep(-3.0f), 0.0f},
        {"Smoothstep(3)", FxMath::Smoothstep(3.0f), 1.0f},
        {"Smoothstep(0.25)", FxMath::Smoothstep(0.25f), 0.15625f},
        {"EaseOut(0.5)", FxMath::EaseOut(0.5f), 0.875f},
        {"EaseOut(-3)", FxMath::EaseOut(-3.0f), 0.0f},
        {"EaseOut(3)", FxMath::EaseOut(3.0f), 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    // Unlike the board's own Clamp01, a NaN passes through the effects' clamp and its curves.
    EXPECT_TRUE(std::isnan(FxMath::Clamp01(Nan)));
    EXPECT_TRUE(std::isnan(FxMath::Smoothstep(Nan)));
    EXPECT_TRUE(std::isnan(FxMath::EaseOut(Nan)));
    // Neither comparison with a bound is true for NaN, so neither bound replaces it. Callers that
    // may hold a NaN have to deal with it themselves.
    EXPECT_TRUE(std::isnan(FxMath::Clamp(Nan, 0.0f, 1.0f)));
}

TEST(FxMath, FlipbookFrames)
{
    struct Case
    {
        const char* what;
        float age;
        int32_t frames;
        float fps;
        bool loop;
        int32_t expected;
    };
    // The largest float below 0.125, which is the length of one frame at 8 frames per second. It
    // is the last age that still shows frame 0.
    const float justUnderOneStep = std::nextafter(0.125f, 0.0f);
    // The step is age times rate, with the fraction dropped. At 8 frames per second an age of 1.25
    // is step 10: a loop of 8 frames shows 10 - 8 = 2, and a one-shot would stay on 7. An age or
    // rate that is zero, negative or NaN gives frame 0, and so does a count of one or less.
    const Case cases[] = {
        {"age 0", 0.0f, 8, 8.0f, false, 0},
        {"negative age", -1.0f, 8, 8.0f, true, 0},
        {"NaN age", Nan, 8, 8.0f, true, 0},
        {"one frame", 5.0f, 1, 8.0f, true, 0},
        {"no frames", 5.0f, 0, 8.0f, false, 0},
        {"rate 0", 5.0f, 8, 0.0f, false, 0},
        {"NaN rate", 5.0f, 8, Nan, true, 0},
        {"just under one step", justUnderOneStep, 8, 8.0f, false, 0},
        {"one step", 0.125f, 8, 8.0f, false, 1},
        {"one-shot holds the last frame", 5.0f, 8, 8.0f, false, 7},
        {"one-shot at the last frame", 0.875f, 8, 8.0f, false, 7},
        {"one-shot before the last", 0.8f, 8, 8.0f, false, 6},
        {"looping wraps", 1.25f, 8, 8.0f, true, 2},
        {"looping at a whole turn", 2.0f, 8, 8.0f, true, 0},
        // Ages too large to index must not reach an undefined float-to-int conversion.
        {"infinite age, one-shot", Inf, 8, 8.0f, false, 7},
        {"infinite age, looping", Inf, 8, 8.0f, true, 0},
        {"infinite rate, looping", 1.0f, 8, Inf, true, 0},
        {"huge age, one-shot", 3e38f, 16, 13.333333f, false, 15},
        {"max float age, looping", std::numeric_limits<float>::max(), 8, 8.0f, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxMath::FlipbookFrame(c.age, c.frames, c.fps, c.loop), c.expected) << c.what;

    // A long-running loop stays in range.
    for (float age = 1000.0f; age < 1e9f; age *= 3.7f)
    {
        // The ages rise to about 4.8e8, and times 12 that is well past the range of int32_t. The
        // step therefore has to be wrapped before it becomes an integer.
        const int32_t frame = FxMath::FlipbookFrame(age, 8, 12.0f, true);
        EXPECT_GE(frame, 0) << age;
        EXPECT_LT(frame, 8) << age;
    }
}

TEST(FxMath, TruncateToIntSaturates)
{
    struct Case
    {
        double v;
        int32_t expected;
    };
    // The fraction is dropped toward zero, so -2.9 gives -2. Converting a double outside the range
    // of int32_t is undefined in C++, so such values stop at the nearest limit and NaN becomes 0.
    // The last row lies half a unit below the maximum and must still truncate normally.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {Nan, 0},
        {Inf, std::numeric_limits<int32_t>::max()},
        {-Inf, std::numeric_limits<int32_t>::min()},
        {3e9, std::numeric_limits<int32_t>::max()},
        {-3e9, std::numeric_limits<int32_t>::min()},
        {2147483646.5, 2147483646},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxMath::TruncateToInt(c.v), c.expected) << c.v;
}

TEST(FxRandom, HashIsAFixedFunctionOfSeedAndKey)
{
    // Pinned values: a change to the mix changes every effect's look.
    struct Case
    {
        uint32_t seed;
        int32_t k;
        uint32_t expected;
    };
    // The rows include zero for both inputs, the largest seed and a negative key, so a change in
    // how the key is converted to unsigned also shows up.
    const Case cases[] = {
        {0u, 0, 0x218F0C4Eu},      {1u, 0, 0x435B79C3u},           {0u, 1, 0x7A90B386u},
        {12345u, 17, 0x13F9D412u}, {0xFFFFFFFFu, -1, 0x034288CBu}, {2024u, 100, 0x150B9328u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxRandom::Hash(c.seed, c.k), c.expected);

    // Negative keys are valid and distinct from their magnitudes.
    EXPECT_NE(FxRandom::Hash(7u, -1), FxRandom::Hash(7u, 1));
    // Seed and key are not interchangeable.
    EXPECT_NE(FxRandom::Hash(3u, 5), FxRandom::Hash(5u, 3));
}

TEST(FxRandom, DrawsStayInTheirRanges)
{
    std::set<uint32_t> distinct;
    // 64 seeds with the 48 keys from -8 to 39 make 3072 draws.
    for (uint32_t seed = 0; seed < 64; ++seed)
    {
        for (int32_t k = -8; k < 40; ++k)
        {
            const uint32_t h = FxRandom::Hash(seed, k);
            distinct.insert(h);
            const float v = FxRandom::Value(seed, k);
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 1.0f);
            // The upper 24 bits are divided by 2^24. A float holds 24 bits exactly, so the largest
            // result is 16777215 / 16777216, still below 1. Converting all 32 bits could round up
            // to 1 and break the range.
            EXPECT_EQ(v, static_cast<float>(h >> 8) * (1.0f / 16777216.0f));
            const float s = FxRandom::Signed(seed, k);
            EXPECT_GE(s, -1.0f);
            EXPECT_LT(s, 1.0f);
            EXPECT_EQ(FxRandom::Range(seed, k, 2), static_cast<int32_t>(h & 1u));
            // Range is the hash modulo the count. The low bits decide it, whereas Value drops the
            // lowest eight.
            EXPECT_EQ(FxRandom::Range(seed, k, 7), static_cast<int32_t>(h % 7u));
            EXPECT_EQ(FxRandom::Range(seed, k, 1), 0);
            // A count of zero or less gives 0 instead of a division by zero, so a caller choosing
            // from an empty list still has to check the list itself.
            EXPECT_EQ(FxRandom::Range(seed, k, 0), 0);
            EXPECT_EQ(FxRandom::Range(seed, k, -5), 0);
        }
    }
    // No collisions in a small block: the keys give independent draws.
    EXPECT_EQ(distinct.size(), 64u * 48u);
}

} // namespace
} // namespace Duskvane::Tests
