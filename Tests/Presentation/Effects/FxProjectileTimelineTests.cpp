/*
 * Checks the timing, paths and visibility of projectile effects, which are computed from age,
 * flight time, end points, seed and model scale. For missiles the flight time sets the number and
 * spacing of the trail puffs, while a seeded Bezier arc places body, exhaust and puffs. The shell
 * tests cover a parabola and the ring that announces its landing, and the barrage test a shell
 * diving onto an impact point. The tables mix ordinary values with clamps, time boundaries and
 * degenerate input. A hidden pose must overwrite its outputs with zeros, which is why some outputs
 * are filled with other values first.
 */
#include "Presentation/Effects/Pure/FxBarrage.h"
#include "Presentation/Effects/Pure/FxMath.h"
#include "Presentation/Effects/Pure/FxMissile.h"
#include "Presentation/Effects/Pure/FxShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Presentation::FxBarrage;
using Presentation::FxBezier3;
using Presentation::FxMath;
using Presentation::FxMissile;
using Presentation::FxShell;
using Presentation::FxVec3;

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Flight time is the board distance divided by the scale, which gives mm, at 700 mm/s and held
// between 0.1 and 0.35 s. 35 mm would take 0.05 s and becomes 0.1 s; 1000 mm would take 1.43 s and
// becomes 0.35 s.
TEST(FxMissile, FlightAndTrailTiming)
{
    struct FlightCase
    {
        const char* what;
        float mm;
        float u;
        float expected;
    };
    const FlightCase flights[] = {
        {"35 mm clamps up", 35.0f, 1.0f, 0.1f},
        {"1000 mm clamps down", 1000.0f, 1.0f, 0.35f},
        {"140 mm at 700 mm/s", 140.0f, 1.0f, 0.2f},
        {"140 mm in board units", 0.14f, 0.001f, 0.2f},
        {"no distance", 0.0f, 1.0f, 0.1f},
        // A zero model scale must not divide by zero: the distance reads as very long.
        {"zero scale", 1.0f, 0.0f, 0.35f},
    };
    for (const FlightCase& c : flights)
    {
        const float flight =
            FxMissile::FlightSeconds(FxVec3(1.0f, 2.0f, 3.0f), FxVec3(1.0f + c.mm, 2.0f, 3.0f), c.u);
        EXPECT_FLOAT_EQ(flight, c.expected) << c.what;
    }

    struct TrailCase
    {
        float flight;
        int32_t puffs;
        float interval;
        float hitDelay;
    };
    // One puff is due per started 0.03 s, between 1 and 12 in all: 0.1 s gives 4 and 0.09 s gives
    // 3. A 0.6 s flight would need 20, so the count stops at 12 and the interval stretches to 0.6
    // / 12 = 0.05 s. Negative, NaN and infinite flights leave a single puff.
    const TrailCase trails[] = {
        {0.35f, 12, 0.03f, 0.35f}, {0.1f, 4, 0.03f, 0.1f},   {0.01f, 1, 0.03f, 0.01f},
        {0.09f, 3, 0.03f, 0.09f},  {0.6f, 12, 0.05f, 0.35f}, {-1.0f, 1, 0.03f, 0.0f},
        {Nan, 1, 0.03f, Nan},      {Inf, 1, Inf, 0.35f},
    };
    for (const TrailCase& c : trails)
    {
        EXPECT_EQ(FxMissile::TrailPuffCount(c.flight), c.puffs) << c.flight;
        EXPECT_FLOAT_EQ(FxMissile::PuffInterval(c.flight), c.interval) << c.flight;
        // NaN never compares equal, not even to itself, so this row needs its own check.
        if (std::isnan(c.hitDelay))
        {
            EXPECT_TRUE(std::isnan(FxMissile::HitDelay(c.flight)));
        }
        else
        {
            EXPECT_EQ(FxMissile::HitDelay(c.flight), c.hitDelay) << c.flight;
        }
    }
    // The effect lasts until its last puff has died: interval * (count - 1) plus a puff life of
    // 0.75 s. For 0.1 s that is 0.03 * 3 + 0.75 = 0.84 s. A NaN flight has one puff, born at 0,
    // which leaves 0.75 s.
    EXPECT_FLOAT_EQ(FxMissile::LifeSeconds(0.1f), 0.84f);
    EXPECT_FLOAT_EQ(FxMissile::LifeSeconds(0.35f), 0.03f * 11.0f + 0.75f);
    EXPECT_EQ(FxMissile::LifeSeconds(Nan), 0.75f);
}

// Lift and sway depend on the seed, so the checks state ranges and run over 13 seeds. The nominal
// arc is 0.16 of the distance up to 12 for missiles, and 0.45 of it up to 50 for rockets.
TEST(FxMissile, ArcLiftsSwaysAndDegenerates)
{
    const FxVec3 from(10.0f, 1.0f, -4.0f);
    struct Case
    {
        const char* what;
        FxVec3 to;
        bool rocket;
        float arc;
    };
    const Case cases[] = {
        {"short missile: share of the distance", FxVec3(60.0f, 1.0f, -4.0f), false, 50.0f * 0.16f},
        {"long missile: capped", FxVec3(10.0f, 1.0f, 996.0f), false, 12.0f},
        {"long rocket: capped higher", FxVec3(-990.0f, 1.0f, -4.0f), true, 50.0f},
        {"short rocket", FxVec3(10.0f, 1.0f, 36.0f), true, 40.0f * 0.45f},
    };
    for (uint32_t seed = 1; seed < 40; seed += 3)
    {
        for (const Case& c : cases)
        {
            const FxBezier3 arc = c.rocket ? FxMissile::RocketArc(from, c.to, seed, 1.0f)
                                           : FxMissile::Arc(from, c.to, seed, 1.0f);
            EXPECT_EQ(arc.P0, from) << c.what;
            EXPECT_EQ(arc.P3, c.to) << c.what;
            // Both inner points carry the same lift; the curve's midpoint peaks at 0.75 of it,
            // 0.8 .. 1.2 times the arc.
            EXPECT_EQ(arc.P1.Y, arc.P2.Y) << c.what;
            const float peak = arc.Evaluate(0.5f).Y - from.Y;
            EXPECT_GE(peak, 0.8f * c.arc * 0.9999f) << c.what;
            EXPECT_LT(peak, 1.2f * c.arc * 1.0001f) << c.what;
            // The sway is sideways only and within 8 % of the distance.
            const FxVec3 d = c.to - from;
            const float h = d.HorizontalLength();
            // P1 lies 0.3 of the way to the target before lift and sway are added, so subtracting
            // that point and dropping Y leaves the sway alone.
            const FxVec3 straight1 = from + 0.3f * d;
            const FxVec3 sideways(arc.P1.X - straight1.X, 0.0f, arc.P1.Z - straight1.Z);
            // A zero dot product means the sway is at right angles to the shot. Rounding error
            // grows with the distance, so the tolerance scales with h.
            EXPECT_NEAR(FxVec3::Dot(sideways, d), 0.0f, 1e-3f * h) << c.what;
            EXPECT_LE(sideways.HorizontalLength(), 0.08f * h * 1.0001f) << c.what;
        }
    }

    // A shot onto its own spot: no arc, no sway, and the body falls back to Right.
    const FxBezier3 still = FxMissile::Arc(from, from, 9u, 1.0f);
    EXPECT_EQ(still.P1, from);
    EXPECT_EQ(still.P2, from);
    EXPECT_EQ(still.P3, from);
    FxVec3 position;
    FxVec3 forward;
    ASSERT_TRUE(FxMissile::Body(still, 0.0f, 0.1f, position, forward));
    EXPECT_EQ(position, from);
    EXPECT_EQ(forward, FxVec3::Right);

    // A vertical shot has no horizontal distance: no arc and no sway.
    const FxBezier3 up = FxMissile::Arc(from, from + FxVec3(0.0f, 30.0f, 0.0f), 9u, 1.0f);
    // Exact equality also rules out a NaN from normalising a horizontal direction of zero length.
    EXPECT_EQ(up.P1.X, from.X);
    EXPECT_EQ(up.P1.Z, from.Z);
}

TEST(FxMissile, PathAndBodyOverTheFlight)
{
    struct Case
    {
        float t;
        float p;
    };
    // Time is clamped to 0..1 and then eased: at half time 38.75 % of the path is done, so the
    // rest is covered faster.
    const Case path[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.3875f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : path)
        EXPECT_FLOAT_EQ(FxMissile::PathAt(c.t), c.p) << c.t;

    const FxVec3 from(0.0f, 0.0f, 0.0f);
    const FxVec3 to(100.0f, 0.0f, 0.0f);
    const FxBezier3 arc = FxMissile::Arc(from, to, 77u, 1.0f);
    const float flight = FxMissile::FlightSeconds(from, to, 1.0f);
    FxVec3 position;
    FxVec3 forward;
    ASSERT_TRUE(FxMissile::Body(arc, 0.0f, flight, position, forward));
    EXPECT_EQ(position, from);
    EXPECT_NEAR(forward.Length(), 1.0f, 1e-6f);
    EXPECT_GT(forward.X, 0.0f);

    // The range is half-open, and hidden poses are zero.
    const float hidden[] = {flight, -0.001f, Nan, 10.0f};
    for (float age : hidden)
    {
        position = FxVec3(1.0f, 1.0f, 1.0f);
        forward = FxVec3(1.0f, 1.0f, 1.0f);
        EXPECT_FALSE(FxMissile::Body(arc, age, flight, position, forward)) << age;
        EXPECT_EQ(position, FxVec3::Zero) << age;
        EXPECT_EQ(forward, FxVec3::Zero) << age;
        float size = 1.0f;
        EXPECT_FALSE(FxMissile::Exhaust(arc, age, flight, 77u, 1.0f, position, size)) << age;
        EXPECT_EQ(size, 0.0f);
    }

    // The body speeds up: the second half of the flight covers more of the path.
    FxVec3 quarter;
    FxVec3 half;
    FxVec3 threeQuarters;
    FxMissile::Body(arc, 0.25f * flight, flight, quarter, forward);
    FxMissile::Body(arc, 0.5f * flight, flight, half, forward);
    FxMissile::Body(arc, 0.75f * flight, flight, threeQuarters, forward);
    // The shot runs along x and the sway is at right angles to it, so X alone measures progress.
    EXPECT_GT(threeQuarters.X - half.X, half.X - quarter.X);

    // The exhaust sits behind the nozzle and flickers per 60 Hz slot.
    float size = 0.0f;
    FxVec3 body;
    FxMissile::Body(arc, 0.1f, flight, body, forward);
    ASSERT_TRUE(FxMissile::Exhaust(arc, 0.1f, flight, 77u, 0.5f, position, size));
    EXPECT_EQ(position, body - forward * (3.6f * 0.5f));
    EXPECT_GE(size, 2.4f * 0.5f * 0.8f);
    EXPECT_LT(size, 2.4f * 0.5f);
    // Both ages fall in slot 6, as 0.1 * 60 = 6 and 0.101 * 60 = 6.06, so the flicker must give
    // the identical size.
    float sameSlot = 0.0f;
    FxMissile::Exhaust(arc, 0.1f + 0.001f, flight, 77u, 0.5f, position, sameSlot);
    EXPECT_EQ(sameSlot, size);
}

TEST(FxMissile, TrailPuffsAreBornAlongThePath)
{
    const FxVec3 from(0.0f, 0.0f, 0.0f);
    const FxVec3 to(70.0f, 0.0f, 0.0f);
    const FxBezier3 arc = FxMissile::Arc(from, to, 5u, 1.0f);
    const float flight = 0.1f; // four puffs, 0.03 s apart
    ASSERT_EQ(FxMissile::TrailPuffCount(flight), 4);

    struct Case
    {
        const char* what;
        int32_t k;
        float age;
        bool visible;
    };
    // Puff k is born at k * 0.03 s and lives 0.75 s, so puff 3 shows from 0.09 s to 0.84 s, long
    // after the 0.1 s flight is over. Without a check on the count, puff 4 would be born at 0.12 s
    // and be visible at 0.2 s.
    const Case cases[] = {
        {"puff 3 before its birth", 3, 0.0899f, false},
        {"puff 3 at its birth", 3, 0.09f, true},
        {"puff 3 near its end", 3, 0.8399f, true},
        {"puff 3 after its life", 3, 0.8401f, false},
        {"puff 0 at the shot", 0, 0.0f, true},
        {"past the count", 4, 0.2f, false},
        {"negative index", -1, 0.2f, false},
    };
    for (const Case& c : cases)
    {
        FxVec3 position(9.0f, 9.0f, 9.0f);
        float size = 9.0f;
        int32_t frame = 9;
        EXPECT_EQ(FxMissile::TrailPuff(arc, c.k, c.age, flight, 5u, 1.0f, position, size, frame), c.visible)
            << c.what;
        if (!c.visible)
        {
            EXPECT_EQ(position, FxVec3::Zero) << c.what;
            EXPECT_EQ(size, 0.0f) << c.what;
            EXPECT_EQ(frame, 0) << c.what;
        }
    }

    // A puff is born at the nozzle, with no rise yet; it rises 5 mm a second and grows from
    // 1 mm to 2.8 mm (times its 0.85 .. 1.15 jitter) while its flipbook plays once.
    FxVec3 born;
    float bornSize = 0.0f;
    int32_t frame = -1;
    ASSERT_TRUE(FxMissile::TrailPuff(arc, 0, 0.0f, flight, 5u, 1.0f, born, bornSize, frame));
    // Rebuilds the nozzle from the start of the arc and its tangent, with the same 3.6 mm setback
    // as the exhaust. Height must match exactly, while X and Z may be off by up to 0.4.
    const FxVec3 nozzle = arc.P0 - arc.Derivative(0.0f).NormalizedOr(FxVec3::Right) * 3.6f;
    EXPECT_EQ(born.Y, nozzle.Y);
    EXPECT_NEAR(born.X, nozzle.X, 0.4f);
    EXPECT_NEAR(born.Z, nozzle.Z, 0.4f);
    EXPECT_EQ(frame, 0);
    EXPECT_GE(bornSize, 0.85f);
    EXPECT_LT(bornSize, 1.15f);

    FxVec3 old;
    float oldSize = 0.0f;
    ASSERT_TRUE(FxMissile::TrailPuff(arc, 0, 0.74f, flight, 5u, 1.0f, old, oldSize, frame));
    EXPECT_NEAR(old.Y - born.Y, 5.0f * 0.74f, 1e-5f);
    EXPECT_EQ(old.X, born.X);
    // Dividing by the size at birth cancels the puff's own jitter and leaves the growth alone.
    EXPECT_NEAR(oldSize / bornSize, 1.0f + 1.8f * FxMath::EaseOut(0.74f / 0.75f), 1e-5f);
    EXPECT_EQ(frame, 7);
}

TEST(FxShell, ApexParabolaAndBody)
{
    struct Case
    {
        float mm;
        float u;
        float apex;
    };
    // The apex is 0.3 of the horizontal distance, held between 8 and 60 mm: 100 mm gives 30, 10 mm
    // would give 3 and becomes 8, 500 mm would give 150 and becomes 60. The last row is 5 board
    // units at scale 0.5, again 10 mm, and expects 8 * 0.5 = 4 units.
    const Case apexes[] = {
        {10.0f, 1.0f, 8.0f}, {500.0f, 1.0f, 60.0f}, {100.0f, 1.0f, 30.0f}, {10.0f, 0.5f, 8.0f}};
    for (const Case& c : apexes)
    {
        // Height differences do not count.
        EXPECT_FLOAT_EQ(FxShell::Apex(FxVec3::Zero, FxVec3(0.0f, 400.0f, c.mm * c.u), c.u), c.apex * c.u)
            << c.mm;
    }

    const FxVec3 from(0.0f, 1.0f, 0.0f);
    const FxVec3 to(40.0f, 1.0f, 0.0f);
    const float apex = 12.0f;
    EXPECT_EQ(FxShell::PositionAt(from, to, apex, 0.0f), from);
    EXPECT_EQ(FxShell::PositionAt(from, to, apex, 1.0f), to);
    // The height above the straight line is 4 * apex * s * (1 - s): s = 0.5 gives 1 + 12 = 13, and
    // s = 1.5 gives 1 - 36 = -35.
    EXPECT_EQ(FxShell::PositionAt(from, to, apex, 0.5f), FxVec3(20.0f, 13.0f, 0.0f));
    // s is not clamped: past the landing the parabola goes below the target.
    EXPECT_LT(FxShell::PositionAt(from, to, apex, 1.5f).Y, to.Y);

    FxVec3 position;
    FxVec3 forward;
    ASSERT_TRUE(FxShell::Body(from, to, apex, 0.5f, 1.0f, position, forward));
    EXPECT_EQ(position, FxVec3(20.0f, 13.0f, 0.0f));
    EXPECT_EQ(forward, FxVec3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(FxShell::Body(from, to, apex, 0.0f, 1.0f, position, forward));
    EXPECT_GT(forward.Y, 0.0f);
    EXPECT_FALSE(FxShell::Body(from, to, apex, 1.0f, 1.0f, position, forward));
    EXPECT_EQ(position, FxVec3::Zero);
    // A straight drop with no apex has no usable tangent at the top: Right.
    ASSERT_TRUE(FxShell::Body(from, from, 0.0f, 0.5f, 1.0f, position, forward));
    EXPECT_EQ(forward, FxVec3::Right);
}

TEST(FxShell, TargetRingLeadsShrinksAndLingers)
{
    const float radius = 10.0f;
    struct Case
    {
        const char* what;
        float age;
        float flight;
        bool visible;
        float ring;
        float coverage;
    };
    // The ring leads the landing by 0.3 s, or starts with the shot if the flight is shorter. It
    // shrinks from 1.6 times the radius to the radius, then lingers for 0.06 s while coverage
    // fades: at 0.23 s half of that time has passed, so 0.5 is left.
    const Case cases[] = {
        {"short flight starts with the shot", 0.0f, 0.2f, true, 16.0f, 1.0f},
        {"within the tolerance before the shot", -0.00005f, 0.2f, true, 16.0f, 1.0f},
        {"before the shot", -0.001f, 0.2f, false, 0.0f, 0.0f},
        {"long flight: before the lead", 0.6f, 1.0f, false, 0.0f, 0.0f},
        {"long flight: the lead begins", 0.7f, 1.0f, true, 16.0f, 1.0f},
        {"landing", 0.2f, 0.2f, true, 10.0f, 1.0f},
        {"halfway through the linger", 0.23f, 0.2f, true, 10.0f, 0.5f},
        {"the linger ends", 0.26f, 0.2f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        float ring = 9.0f;
        float spin = 9.0f;
        float coverage = 9.0f;
        EXPECT_EQ(FxShell::TargetRing(c.age, c.flight, radius, ring, spin, coverage), c.visible) << c.what;
        EXPECT_NEAR(ring, c.ring, 1e-4f) << c.what;
        EXPECT_NEAR(coverage, c.coverage, 1e-4f) << c.what;
        if (!c.visible)
        {
            EXPECT_EQ(spin, 0.0f) << c.what;
        }
    }

    float ring = 0.0f;
    float spin = 0.0f;
    float coverage = 0.0f;
    ASSERT_TRUE(FxShell::TargetRing(0.9f, 1.0f, radius, ring, spin, coverage));
    // Spin counts from the start of the lead, not from the shot: 0.9 - 0.7 = 0.2 s at 2.5 per
    // second gives 0.5.
    EXPECT_FLOAT_EQ(spin, 2.5f * 0.2f);
    EXPECT_GT(ring, radius);
    EXPECT_LT(ring, 1.6f * radius);
    // A flight of zero: the ring is at its landing size at once.
    ASSERT_TRUE(FxShell::TargetRing(0.0f, 0.0f, radius, ring, spin, coverage));
    EXPECT_EQ(ring, radius);
}

TEST(FxBarrage, RainShellFallsOntoTheImpact)
{
    const FxVec3 impact(5.0f, 2.0f, -3.0f);
    const float u = 0.5f;
    FxVec3 position;
    FxVec3 forward;
    // At age 0 the shell is 90 mm above the impact and 0.35 * 90 = 31.5 mm to the side, which is
    // 45 and 15.75 board units at this scale.
    ASSERT_TRUE(FxBarrage::RainShell(0.0f, impact, 42u, u, position, forward));
    const FxVec3 offset = position - impact;
    EXPECT_FLOAT_EQ(offset.Y, 90.0f * u);
    EXPECT_FLOAT_EQ(offset.HorizontalLength(), 0.35f * 90.0f * u);
    // It starts heading straight in towards the impact, then dives.
    EXPECT_NEAR(forward.Y, 0.0f, 1e-6f);
    // The offset points from the impact to the shell, so a negative product means it moves
    // inwards.
    EXPECT_LT(FxVec3::Dot(forward, offset), 0.0f);
    ASSERT_TRUE(FxBarrage::RainShell(0.59f, impact, 42u, u, position, forward));
    EXPECT_LT(forward.Y, -0.9f);
    // With 0.01 s of the 0.6 s fall left, the shell must be within 5 % of its drop height, here
    // 2.25 units.
    EXPECT_NEAR((position - impact).Length(), 0.0f, 0.05f * 90.0f * u);

    const float hidden[] = {0.6f, -0.01f, Nan};
    for (float age : hidden)
    {
        EXPECT_FALSE(FxBarrage::RainShell(age, impact, 42u, u, position, forward)) << age;
        EXPECT_EQ(position, FxVec3::Zero);
        EXPECT_EQ(forward, FxVec3::Zero);
    }
}

} // namespace
} // namespace Duskvane::Tests
