/*
 * Pins down the timelines of the visual effects: functions that turn an age, a seed and a few
 * sizes into positions, sizes, opacity and a texture frame, and return whether there is something
 * to draw. Most tests sample the key ages of an effect, then the exact age at which it ends, and
 * require hidden results to be reset. Timings and proportions are repeated here as numbers, some
 * to the last bit of a float, so tuning an effect means changing its test too. FxExplosionCap
 * differs in that it keeps slots between calls, so there the order of calls matters. The last test
 * runs a sequence of frames under an allocation counter.
 */
#include "Presentation/Effects/Pure/FxBarrage.h"
#include "Presentation/Effects/Pure/FxConstructionSparks.h"
#include "Presentation/Effects/Pure/FxCrater.h"
#include "Presentation/Effects/Pure/FxDebris.h"
#include "Presentation/Effects/Pure/FxDustWake.h"
#include "Presentation/Effects/Pure/FxExplosion.h"
#include "Presentation/Effects/Pure/FxExplosionCap.h"
#include "Presentation/Effects/Pure/FxFlames.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxMissile.h"
#include "Presentation/Effects/Pure/FxRandom.h"
#include "Presentation/Effects/Pure/FxRepairPulse.h"
#include "Presentation/Effects/Pure/FxShell.h"
#include "Presentation/Effects/Pure/FxSmokeColumn.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace Duskvane::Tests
{
namespace
{

using namespace Presentation;

// Comparisons such as < and >= are false for NaN, so a range check that only rejects bad values
// would let it through; the tables below feed it in for that reason.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(FxExplosion, RadiusCentreAndPhases)
{
    // The second argument scales the radius but counts as at most 1, so 2.0 still gives 20; a
    // negative radius becomes 0.
    EXPECT_EQ(FxExplosion::Radius(20.0f, 0.6f), 12.0f);
    EXPECT_EQ(FxExplosion::Radius(20.0f, 2.0f), 20.0f);
    EXPECT_EQ(FxExplosion::Radius(-5.0f, 1.0f), 0.0f);
    // The centre is raised by 0.3 of the radius: 2 + 0.3 * 10 = 5.
    EXPECT_EQ(FxExplosion::Centre(FxVec3(1.0f, 2.0f, 3.0f), 10.0f), FxVec3(1.0f, 5.0f, 3.0f));

    const float r = 10.0f;
    float a = 0.0f;
    float b = 0.0f;
    int32_t frame = -1;
    ASSERT_TRUE(FxExplosion::Fireball(0.0f, r, a, b, frame));
    EXPECT_EQ(b, r);
    EXPECT_EQ(frame, 0);
    // The age comes back unchanged in the first output. Frame 15 fits 16 equal frames over 1.2 s:
    // 1.19 / 1.2 * 16 is 15.87, cut to 15.
    ASSERT_TRUE(FxExplosion::Fireball(1.19f, r, a, b, frame));
    EXPECT_EQ(a, 1.19f);
    EXPECT_EQ(frame, 15);

    ASSERT_TRUE(FxExplosion::Shockwave(0.0f, r, a, b));
    EXPECT_FLOAT_EQ(a, 0.3f * r);
    EXPECT_EQ(b, 1.0f);
    ASSERT_TRUE(FxExplosion::Shockwave(0.15f, r, a, b));
    // Halfway through its 0.3 s the wave has covered 1 - 0.5^3 = 0.875 of its growth, so the
    // radius is 9.125, while the opacity is down to 0.5^2 = 0.25.
    EXPECT_FLOAT_EQ(a, r * (0.3f + 0.7f * 0.875f));
    EXPECT_FLOAT_EQ(b, 0.25f);

    ASSERT_TRUE(FxExplosion::Flash(0.0f, r, a, b));
    EXPECT_FLOAT_EQ(a, 0.51f * r);
    EXPECT_EQ(b, 1.0f);
    ASSERT_TRUE(FxExplosion::Flash(0.05f, r, a, b));
    // By the middle of its 0.1 s the flash has grown from 0.51 to 0.85 of the radius.
    EXPECT_FLOAT_EQ(a, 0.85f * r);

    // Each phase ends on its own length, and hidden phases report zeros.
    EXPECT_FALSE(FxExplosion::Fireball(1.2f, r, a, b, frame));
    EXPECT_EQ(a + b + static_cast<float>(frame), 0.0f);
    EXPECT_FALSE(FxExplosion::Shockwave(0.3f, r, a, b));
    EXPECT_EQ(a + b, 0.0f);
    EXPECT_FALSE(FxExplosion::Flash(0.1f, r, a, b));
    EXPECT_EQ(a + b, 0.0f);
    EXPECT_FALSE(FxExplosion::Flash(Nan, r, a, b));
    EXPECT_FALSE(FxExplosion::Fireball(-0.01f, r, a, b, frame));
}

TEST(FxDebris, TablesCountsAndLanding)
{
    struct MeshCase
    {
        int32_t mesh;
        float mm;
    };
    // Numbers outside 0..7 do not fail but fall back to 3.24, the radius of mesh 3.
    const MeshCase meshes[] = {{0, 2.01f}, {3, 3.24f}, {4, 1.90f}, {7, 2.93f}, {-1, 3.24f}, {8, 3.24f}};
    for (const MeshCase& c : meshes)
        EXPECT_EQ(FxDebris::MeshRadiusMm(c.mesh), c.mm) << c.mesh;
    // Radii are in millimetres, so a scale of 1000 cancels the conversion to metres and gives
    // 3.24; a negative scale draws nothing.
    EXPECT_FLOAT_EQ(FxDebris::DrawnRadius(3, 1000.0f), 3.24f);
    EXPECT_EQ(FxDebris::DrawnRadius(3, -5.0f), 0.0f);

    std::set<int32_t> counts;
    for (uint32_t seed = 0; seed < 200; ++seed)
    {
        const int32_t n = FxDebris::Count(seed);
        EXPECT_GE(n, 6);
        EXPECT_LE(n, 10);
        counts.insert(n);
    }
    // Five distinct values within 6..10 means that each count in the range turned up.
    EXPECT_EQ(counts.size(), 5u);

    struct LandCase
    {
        const char* what;
        float y0;
        float vy;
        float g;
        float floor;
        float seconds;
    };
    const LandCase landings[] = {
        {"up and back down", 0.0f, 10.0f, 10.0f, 0.0f, 2.0f},
        {"dropped from above", 5.0f, 0.0f, 10.0f, 0.0f, 1.0f},
        {"never reaches a high floor: the apex", 0.0f, 10.0f, 10.0f, 100.0f, 1.0f},
        {"thrown down under a high floor", 0.0f, -10.0f, 10.0f, 100.0f, 0.0f},
        {"no gravity", 0.0f, 10.0f, 0.0f, 0.0f, std::numeric_limits<float>::max()},
    };
    // The result is the later time at which y0 + vy * t - g * t * t / 2 meets the floor: 10 t - 5
    // t^2 = 0 gives 2 s. With the floor out of reach it is the time of the apex, vy / g, but not
    // below 0, so a downward throw gives 0. Without gravity the largest float stands for never
    // landing.
    for (const LandCase& c : landings)
        EXPECT_FLOAT_EQ(FxDebris::LandingTime(c.y0, c.vy, c.g, c.floor), c.seconds) << c.what;
}

TEST(FxDebris, ChunkVisibilityAndZeroPose)
{
    const uint32_t seed = 1234u;
    // Valid chunk numbers run from 0 to count - 1, so count itself is the first hidden one.
    const int32_t count = FxDebris::Count(seed);
    struct Case
    {
        const char* what;
        int32_t i;
        float age;
        float u;
        float unitLength;
    };
    const Case hidden[] = {
        {"index at the count", count, 0.1f, 0.001f, 0.02f},
        {"negative index", -1, 0.1f, 0.001f, 0.02f},
        {"the end of the life", 0, 1.6f, 0.001f, 0.02f},
        {"before the burst", 0, -0.01f, 0.001f, 0.02f},
        {"NaN age", 0, Nan, 0.001f, 0.02f},
        {"zero scale", 0, 0.1f, 0.0f, 0.02f},
        {"no unit length", 0, 0.1f, 0.001f, 0.0f},
        {"NaN unit length", 0, 0.1f, 0.001f, Nan},
    };
    for (const Case& c : hidden)
    {
        FxDebrisPose pose;
        // The pose is filled with other values first, so equality with a default pose proves that
        // a hidden chunk resets it.
        pose.Angle = 5.0f;
        pose.Landed = true;
        EXPECT_FALSE(
            FxDebris::Chunk(c.i, c.age, seed, FxVec3(1.0f, 2.0f, 3.0f), 2.0f, c.unitLength, c.u, pose))
            << c.what;
        EXPECT_EQ(pose, FxDebrisPose{}) << c.what;
    }
    FxDebrisPose pose;
    // The life includes its first instant: at age 0 the last valid chunk is already visible.
    EXPECT_TRUE(FxDebris::Chunk(count - 1, 0.0f, seed, FxVec3::Zero, 0.0f, 0.02f, 0.001f, pose));
}

TEST(FxDebris, ScaleIsJitteredThenCappedAtHalfAUnit)
{
    const float u = 0.001f;
    const FxVec3 origin(0.0f, 0.01f, 0.0f);
    bool roundedSpanWouldDiffer = false;
    bool capped = false;
    for (uint32_t seed = 1; seed < 40; ++seed)
    {
        for (int32_t i = 0; i < FxDebris::Count(seed); ++i)
        {
            // Each chunk draws its random numbers from its own block of 16, beginning at 16 for
            // chunk 0. Offset 2 is the size jitter and offset 6 the mesh; moving either changes
            // the look for a given seed.
            const int32_t b = 16 * (i + 1);
            // A roomy unit: the jitter of 0.8 .. 1.3 stands, with the span as single precision
            // has it (1.3f - 0.8f).
            FxDebrisPose pose;
            ASSERT_TRUE(FxDebris::Chunk(i, 0.05f, seed, origin, 0.0f, 1.0f, u, pose));
            const float v = FxRandom::Value(seed, b + 2);
            // Compared exactly, so the order of the multiplications matters too: regrouping them
            // may change the last bit.
            const float expected = 1000.0f * u * (0.8f + 0.49999994f * v);
            EXPECT_EQ(pose.Scale, expected) << seed << " " << i;
            // Remembers whether at least one sample tells the two constants apart. If none did,
            // the exact comparison would say nothing about which span is in use.
            roundedSpanWouldDiffer |= expected != 1000.0f * u * (0.8f + 0.5f * v);
            // The low three bits of the hash pick one of eight meshes.
            EXPECT_EQ(pose.Mesh, static_cast<int32_t>(FxRandom::Hash(seed, b + 6) & 7u));
            EXPECT_NEAR(pose.Axis.Length(), 1.0f, 1e-6f);

            // A small unit: no chunk is drawn wider than half of it, and the cap is exact.
            const float unit = 0.005f;
            ASSERT_TRUE(FxDebris::Chunk(i, 0.05f, seed, origin, 0.0f, unit, u, pose));
            const float drawn = FxDebris::DrawnRadius(pose.Mesh, pose.Scale);
            EXPECT_LE(drawn, 0.5f * unit * 1.000001f);
            const float jittered = 0.8f + 0.49999994f * v;
            const float meshR = FxDebris::MeshRadiusMm(pose.Mesh) * u;
            // The cap is 0.0025 here. Mesh 3 (3.24 mm) passes it from a jitter of 0.77 and is
            // therefore always cut, while mesh 4 (1.90 mm) would need 1.32 and never is.
            if (jittered > 0.5f * unit / meshR)
            {
                capped = true;
                EXPECT_NEAR(drawn, 0.5f * unit, 2e-9f) << seed << " " << i;
            }
        }
    }
    EXPECT_TRUE(roundedSpanWouldDiffer) << "the table cannot tell 0.49999994 from 0.5";
    EXPECT_TRUE(capped);
}

TEST(FxDebris, ChunksFlyOutLandSettleAndShrink)
{
    const float u = 0.001f;
    const float unit = 0.02f;
    const FxVec3 origin(0.5f, 0.0f, -0.5f);
    bool roundedShrinkWouldDiffer = false;
    for (uint32_t seed = 3; seed < 30; seed += 2)
    {
        const int32_t count = FxDebris::Count(seed);
        for (int32_t i = 0; i < count; ++i)
        {
            // Each chunk leaves within its own slot of the circle.
            FxDebrisPose pose;
            ASSERT_TRUE(FxDebris::Chunk(i, 0.05f, seed, origin, 0.0f, unit, u, pose));
            EXPECT_FALSE(pose.Landed);
            EXPECT_GT(pose.Position.Y, origin.Y);
            float azimuth = std::atan2(pose.Position.Z - origin.Z, pose.Position.X - origin.X);
            // The first slot starts at angle 0, where atan2 may come back just below it.
            if (azimuth < -1e-4f)
                azimuth += FxMath::TwoPi;
            // Measures the direction in slots of the circle. With 8 chunks a slot is 45 degrees
            // wide and a chunk leaves within its first 0.7, or 31.5 degrees, which keeps
            // neighbours apart.
            const float slot = azimuth / FxMath::TwoPi * static_cast<float>(count);
            EXPECT_GE(slot, static_cast<float>(i) - 1e-3f) << seed << " " << i;
            EXPECT_LE(slot, static_cast<float>(i) + 0.7f + 1e-3f) << seed << " " << i;

            // Landed at its resting height, the angle settled onto a flat side.
            FxDebrisPose late;
            ASSERT_TRUE(FxDebris::Chunk(i, 1.2f, seed, origin, 0.0f, unit, u, late));
            EXPECT_TRUE(late.Landed);
            // Dividing the scale by 1000 * u leaves the bare size factor after jitter and cap, so
            // larger chunks rest higher, in proportion to their size.
            const float rest = 0.7f * u * (late.Scale / (1000.0f * u));
            EXPECT_NEAR(late.Position.Y, rest, 1e-7f);
            // A whole number of half turns means that the chunk has come to lie flat.
            const float turns = late.Angle / FxMath::Pi;
            EXPECT_NEAR(turns, std::nearbyint(turns), 1e-4f);
            // Evaluating again gives the same pose.
            FxDebrisPose again;
            // The pose depends on the arguments alone, so frames can be evaluated in another order
            // or skipped.
            FxDebris::Chunk(i, 1.2f, seed, origin, 0.0f, unit, u, again);
            EXPECT_EQ(again, late);

            // Over the last fifth of the life the chunk shrinks, over the span single
            // precision gives 1 - 0.8f.
            const float full = late.Scale;
            const float shrinking[] = {1.3f, 1.37f, 1.45f, 1.53f, 1.59f};
            for (float age : shrinking)
            {
                ASSERT_TRUE(FxDebris::Chunk(i, age, seed, origin, 0.0f, unit, u, pose));
                const float share = age / 1.6f;
                // At 1.45 s the share of the life is 0.906, which puts the chunk (0.906 - 0.8) /
                // 0.2 = 0.53 of the way through the shrink.
                const float expected = full * (1.0f - FxMath::Smoothstep((share - 0.8f) / 0.19999999f));
                EXPECT_EQ(pose.Scale, expected) << age;
                roundedShrinkWouldDiffer |=
                    expected != full * (1.0f - FxMath::Smoothstep((share - 0.8f) / 0.2f));
            }
        }
    }
    EXPECT_TRUE(roundedShrinkWouldDiffer) << "the table cannot tell 0.19999999 from 0.2";
}

TEST(FxSmokeColumn, BurnCoverageAndColumnLife)
{
    struct BurnCase
    {
        float burn;
        float coverage;
    };
    // Coverage is twice the burn, limited to 0..1, so half burnt already means full smoke; NaN
    // counts as no fire.
    const BurnCase burns[] = {{0.0f, 0.0f},  {-1.0f, 0.0f}, {Nan, 0.0f},
                              {0.25f, 0.5f}, {0.5f, 1.0f},  {2.0f, 1.0f}};
    for (const BurnCase& c : burns)
        EXPECT_EQ(FxSmokeColumn::BurnCoverage(c.burn), c.coverage) << c.burn;

    struct Case
    {
        const char* what;
        float age;
        float life;
        bool visible;
        float coverage;
    };
    // The fade takes the last 1.5 s or half the life, whichever is shorter: it starts at 4.5 s for
    // a life of 6 and at 1.0 s for a life of 2. A coverage of -1 marks a visible case whose
    // coverage is not compared.
    const Case cases[] = {
        {"life 10 is cut to 6", 5.99f, 10.0f, true, -1.0f},
        {"the cut life ends", 6.0f, 10.0f, false, 0.0f},
        {"long life: fade starts 1.5 s before the end", 4.5f, 6.0f, true, 1.0f},
        {"long life: halfway through the fade", 5.25f, 6.0f, true, 0.5f},
        {"short life: fade starts at half the life", 1.0f, 2.0f, true, 1.0f},
        {"short life: halfway through the fade", 1.5f, 2.0f, true, 0.5f},
        {"no life", 0.0f, 0.0f, false, 0.0f},
        {"negative age", -0.1f, 6.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        FxColumnPose pose;
        // Set to a value other than the default so that a hidden column has something to reset.
        pose.Frame = 3;
        EXPECT_EQ(FxSmokeColumn::Column(c.age, c.life, 42.0f, 7u, 0.001f, pose), c.visible) << c.what;
        if (!c.visible)
        {
            EXPECT_EQ(pose, FxColumnPose{}) << c.what;
        }
        else if (c.coverage >= 0.0f)
        {
            EXPECT_NEAR(pose.Coverage, c.coverage, 1e-5f) << c.what;
        }
    }

    // It grows from a fifth of its height to the full (capped) height, half as wide, leaning
    // sideways only.
    FxColumnPose pose;
    ASSERT_TRUE(FxSmokeColumn::Column(0.0f, 6.0f, 100.0f, 7u, 0.5f, pose));
    // The requested height of 100 is capped at 60 and scaled by 0.5 to 30, of which a fifth is 6
    // at the start; the full 30 is reached by age 2.
    EXPECT_FLOAT_EQ(pose.Height, 0.2f * 60.0f * 0.5f);
    ASSERT_TRUE(FxSmokeColumn::Column(2.0f, 6.0f, 100.0f, 7u, 0.5f, pose));
    EXPECT_FLOAT_EQ(pose.Height, 30.0f);
    EXPECT_EQ(pose.Width, 0.5f * pose.Height);
    EXPECT_EQ(pose.Lean.Y, 0.0f);
    // The sideways lean is 0.6 to 1.0 of 0.18 times the height, here 3.24 to 5.4. The factors
    // close to 1 allow for rounding.
    EXPECT_GE(pose.Lean.HorizontalLength(), 0.6f * 0.18f * pose.Height * 0.9999f);
    EXPECT_LE(pose.Lean.HorizontalLength(), 0.18f * pose.Height * 1.0001f);
    for (float age = 0.0f; age < 6.0f; age += 0.37f)
    {
        ASSERT_TRUE(FxSmokeColumn::Column(age, 6.0f, 42.0f, 7u, 1.0f, pose));
        EXPECT_GE(pose.Frame, 0);
        EXPECT_LT(pose.Frame, 8);
    }
}

TEST(FxFlames, AnchorsLightWithDamage)
{
    struct Case
    {
        float hp;
        int32_t anchors;
        int32_t active;
    };
    // Anchors light in proportion to the health lost below one half, rounded up: health 0.3 with 3
    // anchors gives 0.4 * 3 = 1.2, so 2. Exactly 0.5 lights none, negative health lights all, and
    // NaN lights none.
    const Case cases[] = {
        {0.5f, 4, 0}, {0.49f, 4, 1}, {0.25f, 4, 2}, {0.0f, 4, 4}, {-1.0f, 4, 4},
        {0.3f, 3, 2}, {0.1f, 0, 0},  {0.1f, -2, 0}, {Nan, 4, 0},  {0.4999f, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxFlames::ActiveAnchors(c.hp, c.anchors), c.active) << c.hp << " " << c.anchors;

    float height = 1.0f;
    float width = 1.0f;
    int32_t frame = 1;
    struct Hidden
    {
        const char* what;
        int32_t anchor;
        float burning;
    };
    // Health 0.25 with 4 anchors lights two of them, numbers 0 and 1, so anchor 2 is the first
    // dark one.
    const Hidden hidden[] = {
        {"anchor not lit yet", 2, 1.0f}, {"negative anchor", -1, 1.0f}, {"not burning yet", 0, -0.1f},
        {"NaN burning", 0, Nan},         {"just caught fire", 0, 0.0f},
    };
    for (const Hidden& c : hidden)
    {
        EXPECT_FALSE(FxFlames::Flame(c.anchor, 4, 0.25f, 3.0f, c.burning, 11u, 1.0f, height, width, frame))
            << c.what;
        EXPECT_EQ(height + width + static_cast<float>(frame), 0.0f) << c.what;
    }

    // A fully grown flame flickers within 0.76 .. 1.0 of its height, which grows with damage.
    for (float time = 0.0f; time < 3.0f; time += 0.13f)
    {
        ASSERT_TRUE(FxFlames::Flame(0, 4, 0.25f, time, 1.0f, 11u, 1.0f, height, width, frame));
        // Health 0.25 is half the damage range, so the size factor is 0.7 + 0.6 * 0.5 = 1 and the
        // full height is 7; the flicker then keeps it between 5.32 and 7.
        const float full = 7.0f * (0.7f + 0.6f * 0.5f);
        EXPECT_GE(height, 0.76f * full * 0.9999f);
        EXPECT_LE(height, full * 1.0001f);
        EXPECT_EQ(width, 0.5f * height);
        EXPECT_GE(frame, 0);
        EXPECT_LT(frame, 8);
    }
    float growing = 0.0f;
    ASSERT_TRUE(FxFlames::Flame(0, 4, 0.25f, 1.0f, 0.2f, 11u, 1.0f, growing, width, frame));
    ASSERT_TRUE(FxFlames::Flame(0, 4, 0.25f, 1.0f, 0.4f, 11u, 1.0f, height, width, frame));
    // Both calls use the same time and seed, so the flicker is identical and cancels out. What
    // remains is linear growth: twice the burning time, twice the height.
    EXPECT_FLOAT_EQ(growing, 0.5f * height);
}

TEST(FxCrater, DecalPopsAndFades)
{
    const float radius = 3.0f;
    float decal = 0.0f;
    float coverage = 0.0f;
    float rotation = 0.0f;
    ASSERT_TRUE(FxCrater::Decal(0.0f, 6.0f, radius, 5u, decal, coverage, rotation));
    // The mark appears at 0.6 of its radius, already fully opaque, and reaches the full radius
    // after 0.08 s.
    EXPECT_FLOAT_EQ(decal, 0.6f * radius);
    EXPECT_EQ(coverage, 1.0f);
    EXPECT_GE(rotation, 0.0f);
    EXPECT_LT(rotation, FxMath::TwoPi);

    // The pop grows by 1 - 0.6f as single precision has it.
    bool roundedPopWouldDiffer = false;
    const float popping[] = {0.005f, 0.013f, 0.021f, 0.034f, 0.047f, 0.059f, 0.071f, 0.079f};
    for (float age : popping)
    {
        // Several radii are tried because whether the two constants round to different results
        // depends on the factor in front.
        for (float r : {radius, 0.7f, 11.3f})
        {
            ASSERT_TRUE(FxCrater::Decal(age, 6.0f, r, 5u, decal, coverage, rotation));
            const float expected = r * (0.6f + 0.39999998f * FxMath::EaseOut(age / 0.08f));
            EXPECT_EQ(decal, expected) << age;
            roundedPopWouldDiffer |= expected != r * (0.6f + 0.4f * FxMath::EaseOut(age / 0.08f));
        }
    }
    EXPECT_TRUE(roundedPopWouldDiffer) << "the table cannot tell 0.39999998 from 0.4";

    // The fade is half done at 5.1 s and complete at 6.0 s, which puts its start at 4.2 s; at 4.1
    // s the mark is still opaque.
    ASSERT_TRUE(FxCrater::Decal(4.1f, 6.0f, radius, 5u, decal, coverage, rotation));
    EXPECT_EQ(coverage, 1.0f);
    ASSERT_TRUE(FxCrater::Decal(5.1f, 6.0f, radius, 5u, decal, coverage, rotation));
    EXPECT_NEAR(coverage, 0.5f, 1e-5f);
    EXPECT_FALSE(FxCrater::Decal(6.0f, 6.0f, radius, 5u, decal, coverage, rotation));
    EXPECT_EQ(decal + coverage + rotation, 0.0f);
}

TEST(FxDustWake, SpacingAndPuffs)
{
    struct Case
    {
        float speed;
        float u;
        float spacing;
    };
    // Spacing is the larger of 4 * u and speed * u / 14: speed 6 gives 4 and speed 100 gives 7.14.
    // Infinity means that no puff is laid, as for a speed of 5 or NaN.
    const Case cases[] = {{5.0f, 1.0f, Inf},
                          {Nan, 1.0f, Inf},
                          {6.0f, 1.0f, 4.0f},
                          {100.0f, 1.0f, 100.0f / 14.0f},
                          {100.0f, 0.5f, 50.0f / 14.0f},
                          {56.0f, 2.0f, 8.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FxDustWake::Spacing(c.speed, c.u), c.spacing) << c.speed;

    const FxVec3 origin(1.0f, 0.0f, 2.0f);
    const FxVec3 back(0.0f, 0.0f, -1.0f);
    const float u = 0.5f;
    FxVec3 position;
    float size = 0.0f;
    int32_t frame = -1;
    ASSERT_TRUE(FxDustWake::Puff(0.0f, 9u, origin, back, u, position, size, frame));
    // At age 0 the eased share is 0, so the puff starts exactly at its origin.
    EXPECT_EQ(position, origin);
    EXPECT_EQ(frame, 0);

    // The puff grows by 2.4f - 0.9f as single precision has it.
    bool roundedGrowthWouldDiffer = false;
    const float ages[] = {0.01f, 0.07f, 0.13f, 0.21f, 0.29f, 0.37f, 0.44f, 0.49f};
    for (uint32_t seed = 1; seed < 6; ++seed)
    {
        for (float age : ages)
        {
            ASSERT_TRUE(FxDustWake::Puff(age, seed, origin, back, u, position, size, frame));
            const float a = FxMath::EaseOut(age / 0.5f);
            // A width factor of 0.85 to 1.15 from the seed multiplies a growth from 0.9 to 2.4
            // units over the 0.5 s life.
            const float expected = (0.85f + 0.3f * FxRandom::Value(seed, 1)) * u * (0.9f + 1.5000001f * a);
            EXPECT_EQ(size, expected) << age;
            roundedGrowthWouldDiffer |=
                expected != (0.85f + 0.3f * FxRandom::Value(seed, 1)) * u * (0.9f + 1.5f * a);
            // Back, up and sideways only by the eased share.
            EXPECT_NEAR(position.Z - origin.Z, -4.0f * u * a, 1e-6f);
            // With u = 0.5 the puff has risen at most 0.75 by the end. The sideways part depends
            // on the seed, so only its limit is checked.
            EXPECT_NEAR(position.Y - origin.Y, 1.5f * u * a, 1e-6f);
            EXPECT_LE(std::fabs(position.X - origin.X), 1.2f * u * a + 1e-6f);
        }
    }
    EXPECT_TRUE(roundedGrowthWouldDiffer) << "the table cannot tell 1.5000001 from 1.5";

    // The life excludes its end: at exactly 0.5 s the puff is gone and its outputs are zeroed.
    EXPECT_FALSE(FxDustWake::Puff(0.5f, 9u, origin, back, u, position, size, frame));
    EXPECT_EQ(position, FxVec3::Zero);
    EXPECT_EQ(size, 0.0f);
}

TEST(FxConstructionSparks, BurstsAndStreaks)
{
    const FxVec3 base(1.0f, 0.5f, -1.0f);
    const float footprint = 0.04f;
    const float cut = 0.02f;
    const float u = 0.001f;
    FxVec3 head;
    FxVec3 tail;
    float width = 0.0f;
    float heat = 0.0f;

    struct Hidden
    {
        const char* what;
        int32_t k;
        float time;
    };
    // Bursts start every 0.3 s and last 0.22 s, so 0.25 s falls in the pause between two. A time
    // of 1e10 s would be burst number 33 billion, more than an int32_t can count.
    const Hidden hidden[] = {
        {"between bursts", 0, 0.25f}, {"fifth streak", 4, 0.01f}, {"negative streak", -1, 0.01f},
        {"negative time", 0, -0.01f}, {"NaN time", 0, Nan},       {"infinite time", 0, Inf},
        {"huge time", 0, 1e10f},
    };
    for (const Hidden& c : hidden)
    {
        EXPECT_FALSE(
            FxConstructionSparks::Streak(c.k, c.time, 3u, base, footprint, cut, u, head, tail, width, heat))
            << c.what;
        EXPECT_EQ(head, FxVec3::Zero) << c.what;
        EXPECT_EQ(tail, FxVec3::Zero) << c.what;
        EXPECT_EQ(width + heat, 0.0f) << c.what;
    }

    // Early in a burst every streak's tail is still at the burst's one origin; the next burst
    // starts from another point.
    FxVec3 origins[2][4];
    // 0.31 s is 0.01 s into the second burst, so both rounds expect the same heat.
    const float times[2] = {0.01f, 0.31f};
    for (int burst = 0; burst < 2; ++burst)
    {
        for (int32_t k = 0; k < 4; ++k)
        {
            ASSERT_TRUE(FxConstructionSparks::Streak(k, times[burst], 3u, base, footprint, cut, u, head, tail,
                                                     width, heat));
            origins[burst][k] = tail;
            EXPECT_NEAR(heat, 1.0f - 0.01f / 0.22f, 1e-5f);
            // The streak thins as it cools, from 0.5 * u when hot towards half of that.
            EXPECT_FLOAT_EQ(width, 0.5f * u * (0.5f + 0.5f * heat));
            EXPECT_GT(head.Y, tail.Y);
        }
        EXPECT_EQ(origins[burst][0], origins[burst][3]);
        const FxVec3 offset = origins[burst][0] - base;
        // The origin stays within 0.4 of the footprint from the middle, here 0.016, and between
        // 0.3 and 1.0 of the cut height, here 0.006 to 0.02.
        EXPECT_LE(std::fabs(offset.X), 0.4f * footprint);
        EXPECT_GE(offset.Y, 0.3f * cut * 0.9999f);
        EXPECT_LT(offset.Y, cut);
    }
    EXPECT_NE(origins[0][0], origins[1][0]);

    // The tail trails the head by 0.035 s; the streak cools over 0.22 s.
    ASSERT_TRUE(FxConstructionSparks::Streak(1, 0.2f, 3u, base, footprint, cut, u, head, tail, width, heat));
    // After 0.2 s the tail's delay of 0.035 s has long passed, so it has left the origin it still
    // marked at 0.01 s.
    EXPECT_NE(tail, origins[0][1]);
    EXPECT_NEAR(heat, 1.0f - 0.2f / 0.22f, 1e-5f);
    EXPECT_FALSE(
        FxConstructionSparks::Streak(1, 0.22f, 3u, base, footprint, cut, u, head, tail, width, heat));

    // A site not yet risen sparks from its base height.
    ASSERT_TRUE(
        FxConstructionSparks::Streak(0, 0.01f, 3u, base, footprint, -1.0f, u, head, tail, width, heat));
    EXPECT_EQ(tail.Y, base.Y);
}

TEST(FxBarrage, FlareClimbsHoversAndFades)
{
    const FxVec3 centre(2.0f, 1.0f, 3.0f);
    const float u = 0.5f;
    FxVec3 position;
    float size = 0.0f;
    float intensity = 0.0f;
    ASSERT_TRUE(FxBarrage::Flare(0.0f, 8u, centre, u, position, size, intensity));
    EXPECT_EQ(position.Y, centre.Y);
    // The seed chooses the direction of the sideways offset but not its length, so the distance is
    // checked instead of x and z.
    EXPECT_NEAR(FxVec3(position.X - centre.X, 0.0f, position.Z - centre.Z).HorizontalLength(), 1.5f * u,
                1e-5f);
    ASSERT_TRUE(FxBarrage::Flare(0.45f, 8u, centre, u, position, size, intensity));
    // The climb reaches 40 * u after 0.45 s; one second later the flare has sunk by 6 * u. With u
    // = 0.5 that is 20 and then 17 above the centre.
    EXPECT_FLOAT_EQ(position.Y, centre.Y + 40.0f * u);
    ASSERT_TRUE(FxBarrage::Flare(1.45f, 8u, centre, u, position, size, intensity));
    EXPECT_FLOAT_EQ(position.Y, centre.Y + 34.0f * u);

    struct Case
    {
        float age;
        bool visible;
        float intensity;
    };
    // Full brightness holds up to 2.0 s and then falls evenly over 0.3 s: at 2.29 s there is 0.01
    // / 0.3 = 0.033 left.
    const Case cases[] = {{1.9f, true, 1.0f},     {2.0f, true, 1.0f},  {2.15f, true, 0.5f},
                          {2.29f, true, 0.0333f}, {2.3f, false, 0.0f}, {-0.1f, false, 0.0f}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(FxBarrage::Flare(c.age, 8u, centre, u, position, size, intensity), c.visible) << c.age;
        EXPECT_NEAR(intensity, c.intensity, 1e-3f) << c.age;
        if (c.visible)
        {
            // The size flickers between 0.85 and 1.0 of 4.5 * u, here 1.91 to 2.25.
            EXPECT_GE(size, 4.5f * u * 0.85f) << c.age;
            EXPECT_LT(size, 4.5f * u) << c.age;
        }
        else
        {
            EXPECT_EQ(size, 0.0f);
            EXPECT_EQ(position, FxVec3::Zero);
        }
    }
}

TEST(FxRepairPulse, ThreeStaggeredRings)
{
    struct Case
    {
        const char* what;
        int32_t k;
        float age;
        bool visible;
        float ring;
        float intensity;
    };
    // Ring k starts at k * 0.4 s, and the third one, started at 0.8 s, ends at 1.5 s after 0.7 s.
    // The second and third rings begin at an intensity of 0.7. Negative expectations mark the case
    // checked only against bounds.
    const Case cases[] = {
        {"first ring starts", 0, 0.0f, true, 1.0f, 1.0f},
        {"second ring starts dimmer", 1, 0.4f, true, 1.0f, 0.7f},
        {"second ring not yet", 1, 0.39f, false, 0.0f, 0.0f},
        {"third ring starts", 2, 0.8f, true, 1.0f, 0.7f},
        {"third ring just before the end", 2, 1.4999f, true, -1.0f, -1.0f},
        {"third ring ends with the effect", 2, 1.5f, false, 0.0f, 0.0f},
        {"no fourth ring", 3, 1.0f, false, 0.0f, 0.0f},
        {"negative ring", -1, 0.1f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starting from 9 makes sure that the zeros expected for hidden rings were written by the
        // call.
        float ring = 9.0f;
        float intensity = 9.0f;
        EXPECT_EQ(FxRepairPulse::Pulse(c.k, c.age, 10.0f, ring, intensity), c.visible) << c.what;
        if (c.ring >= 0.0f)
        {
            EXPECT_NEAR(ring, c.ring, 1e-5f) << c.what;
            EXPECT_NEAR(intensity, c.intensity, 1e-5f) << c.what;
        }
        else
        {
            // The ring widens from 1 towards the radius of 10 passed in while its intensity runs
            // out.
            EXPECT_GT(ring, 9.9f) << c.what;
            EXPECT_LT(intensity, 0.01f) << c.what;
        }
    }
}

TEST(FxExplosionCap, SlotsFreeAtTheirEndTime)
{
    FxExplosionCap cap(FxExplosionCap::DiveLimit);
    EXPECT_EQ(cap.Limit(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(cap.TryAcquire(0.0f, 1.2f)) << i;
    // A refused request takes no slot, so the count below is still 4.
    EXPECT_FALSE(cap.TryAcquire(0.0f, 1.2f));
    EXPECT_EQ(cap.ActiveAt(0.0f), 4);
    EXPECT_EQ(cap.ActiveAt(1.19f), 4);
    // An end time not later than now is free.
    EXPECT_EQ(cap.ActiveAt(1.2f), 0);
    // All four slots end at 1.2 and can be taken again at that very moment; the new ones run to
    // 2.2, so the request at 1.5 is refused.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(cap.TryAcquire(1.2f, 1.0f)) << i;
    EXPECT_FALSE(cap.TryAcquire(1.5f, 1.0f));
    EXPECT_EQ(cap.ActiveAt(1.5f), 4);

    cap.Clear();
    // Asked for a time far before zero because a slot cleared to an end time of 0 would still
    // count as taken there.
    EXPECT_EQ(cap.ActiveAt(-1e30f), 0);
    // A negative length holds no slot beyond now.
    EXPECT_TRUE(cap.TryAcquire(3.0f, -5.0f));
    EXPECT_EQ(cap.ActiveAt(3.0f), 0);
    // The negative length is treated as 0, so the slot ends at 3.0 and still counts at 2.9. An end
    // at 3.0 - 5.0 = -2.0 would give 0 here.
    EXPECT_EQ(cap.ActiveAt(2.9f), 1);

    // Staggered ends free one slot at a time.
    cap.Clear();
    cap.TryAcquire(0.0f, 1.0f);
    cap.TryAcquire(0.0f, 2.0f);
    cap.TryAcquire(0.0f, 3.0f);
    cap.TryAcquire(0.0f, 4.0f);
    // The slot that ended at 1.0 is free while those ending at 2, 3 and 4 are held. The next
    // request takes the free one until 11.5, which is why one slot is left at 4.5.
    EXPECT_EQ(cap.ActiveAt(1.5f), 3);
    EXPECT_TRUE(cap.TryAcquire(1.5f, 10.0f));
    EXPECT_FALSE(cap.TryAcquire(1.5f, 10.0f));
    EXPECT_EQ(cap.ActiveAt(4.5f), 1);

    // Limits below 1 are raised to 1, so at least one explosion can be shown.
    for (int32_t limit : {0, -3})
    {
        FxExplosionCap one(limit);
        EXPECT_EQ(one.Limit(), 1) << limit;
        EXPECT_TRUE(one.TryAcquire(0.0f, 1.0f));
        EXPECT_FALSE(one.TryAcquire(0.5f, 1.0f));
    }
}

// Every live effect evaluates its timeline each frame: none of them may allocate.
TEST(FxTimelines, EvaluatingAFrameAllocatesNothing)
{
    const FxVec3 from(0.0f, 0.01f, 0.0f);
    const FxVec3 to(0.3f, 0.0f, 0.2f);
    const float u = 0.001f;
    float sink = 0.0f;
    // Counting begins here. The loop holds no assertions, since these may allocate themselves and
    // would spoil the count.
    Testing::AllocationScope scope;
    for (int frame = 0; frame < 30; ++frame)
    {
        // Ages run from 0 to 1.45 s, past the end of short phases such as the flash (0.1 s) and
        // the fireball (1.2 s), so drawn and hidden results are both evaluated.
        const float age = 0.05f * static_cast<float>(frame);
        const uint32_t seed = 17u + static_cast<uint32_t>(frame);
        FxVec3 a;
        FxVec3 b;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;
        int32_t f = 0;
        const FxBezier3 arc = FxMissile::Arc(from, to, seed, u);
        const float flight = FxMissile::FlightSeconds(from, to, u);
        FxMissile::Body(arc, age, flight, a, b);
        FxMissile::Exhaust(arc, age, flight, seed, u, a, x);
        for (int32_t k = 0; k < FxMissile::TrailPuffCount(flight); ++k)
            FxMissile::TrailPuff(arc, k, age, flight, seed, u, a, x, f);
        FxShell::Body(from, to, FxShell::Apex(from, to, u), age, 1.0f, a, b);
        FxShell::TargetRing(age, 1.0f, 0.01f, x, y, z);
        FxExplosion::Fireball(age, 0.01f, x, y, f);
        FxExplosion::Shockwave(age, 0.01f, x, y);
        FxExplosion::Flash(age, 0.01f, x, y);
        FxDebrisPose pose;
        for (int32_t i = 0; i < FxDebris::Count(seed); ++i)
            FxDebris::Chunk(i, age, seed, from, 0.0f, 0.02f, u, pose);
        FxColumnPose column;
        FxSmokeColumn::Column(age, 6.0f, 42.0f, seed, u, column);
        FxFlames::Flame(0, 4, 0.2f, age, age, seed, u, x, y, f);
        FxCrater::Decal(age, 6.0f, 0.01f, seed, x, y, z);
        FxDustWake::Puff(age, seed, from, FxVec3(0.0f, 0.0f, -1.0f), u, a, x, f);
        FxConstructionSparks::Streak(1, age, seed, from, 0.04f, 0.02f, u, a, b, x, y);
        FxBarrage::Flare(age, seed, from, u, a, x, y);
        FxBarrage::RainShell(age, to, seed, u, a, b);
        FxRepairPulse::Pulse(1, age, 0.01f, x, y);
        // Outputs are summed and the sum is checked at the end, so the compiler cannot drop these
        // calls as having no effect; a NaN or infinity among the summed values would also show up
        // there.
        w = a.X + b.Y + x + y + z + pose.Scale + column.Height + static_cast<float>(f);
        sink += w;
    }
    EXPECT_EQ(scope.Close(), 0);
    EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
} // namespace Duskvane::Tests
