/*
 * Feeds made-up paths to UnitMotion::Step and checks the smoothed velocity, turn rate, pitch and
 * roll that come out, then checks what WeaponTable answers for unit types. The motion lives in a
 * UnitMotionState that the caller owns and hands back on each frame. The first step merely seeds
 * that state, so the motion tests begin with Started(), which has already taken it. Positions are
 * in millimetres, headings in radians and times in seconds.
 */
#include "Presentation/Pieces/UnitMotion.h"

#include "Presentation/Pieces/WeaponTable.h"
#include "Presentation/Pieces/WreckAnchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Presentation::UnitMotion;
using Presentation::UnitMotionState;

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Returns a state whose seeding step is done, so the next Step call made by a test is the first
// one that measures motion.
UnitMotionState Started(float x = 0.0f, float z = 0.0f, float facing = 0.0f)
{
    UnitMotionState s;
    UnitMotion::Step(s, x, z, facing, 0.0f, 0.0f, false, 0.016f);
    return s;
}

TEST(UnitMotion, TheFirstStepOnlyRecordsThePosition)
{
    const UnitMotionState s = Started(10.0f, 20.0f, 1.0f);
    EXPECT_TRUE(s.Valid);
    EXPECT_EQ(s.X, 10.0f);
    EXPECT_EQ(s.Facing, 1.0f);
    EXPECT_EQ(s.VelX, 0.0f);
    EXPECT_EQ(s.AccelForward, 0.0f);
    EXPECT_EQ(s.Pitch, 0.0f);
    EXPECT_EQ(s.Roll, 0.0f);
}

TEST(UnitMotion, BadTimeStepsChangeNothing)
{
    for (const float dt : {0.0f, -0.1f, Nan, Inf})
    {
        UnitMotionState s = Started();
        // A velocity that no real step produced: if a refused time step still smoothed or reset
        // the state, this 3 would change.
        s.VelX = 3.0f;
        const UnitMotionState before = s;
        UnitMotion::Step(s, 5.0f, 0.0f, 0.0f, 1.0f, 1.0f, false, dt);
        EXPECT_EQ(s.X, before.X) << dt;
        EXPECT_EQ(s.VelX, before.VelX) << dt;
        EXPECT_EQ(s.TreadMm, 0.0f) << dt;
    }
}

TEST(UnitMotion, JumpsAndPositionsThatAreNotNumbersRestart)
{
    UnitMotionState s = Started();
    // The state was seeded at x = 0, so this one step covers the full 60 mm that still counts as
    // motion.
    UnitMotion::Step(s, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.016f);
    EXPECT_FLOAT_EQ(s.TreadMm, 60.0f); // exactly 60 mm is smoothed
    EXPECT_GT(s.VelX, 0.0f);
    UnitMotion::Step(s, 120.01f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.016f);
    EXPECT_EQ(s.TreadMm, 0.0f); // 60.01 mm restarts
    EXPECT_EQ(s.VelX, 0.0f);
    EXPECT_EQ(s.X, 120.01f);

    // A position that is not a number restarts instead of poisoning every later frame.
    UnitMotion::Step(s, 121.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.016f);
    // The step before this one left a normal 1 mm history, so the zeros below come from the NaN
    // and not from the earlier jump.
    UnitMotion::Step(s, Nan, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.016f);
    EXPECT_EQ(s.VelX, 0.0f);
    EXPECT_EQ(s.TreadMm, 0.0f);
    // Two finite steps follow because a NaN left in the stored position would spread into the
    // velocity through the difference between frames.
    UnitMotion::Step(s, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.016f);
    UnitMotion::Step(s, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.016f);
    EXPECT_TRUE(std::isfinite(s.VelX));
    EXPECT_TRUE(std::isfinite(s.Pitch));
    // The bad value now sits in z while x stays put, so both coordinates have to be tested for
    // being finite.
    UnitMotion::Step(s, 6.0f, Inf, 0.0f, 0.0f, 0.0f, false, 0.016f);
    EXPECT_EQ(s.VelX, 0.0f);
}

TEST(UnitMotion, SteadyMotionSettlesOnTheSlope)
{
    UnitMotionState s = Started();
    const float dt = 1.0f / 60.0f;
    const float speed = 300.0f; // mm/s along +x
    for (int i = 1; i <= 600; ++i)
    {
        // The position is computed from the step index rather than summed, which keeps rounding
        // from building up. Each step moves 300 / 60 = 5 mm, far below the 60 mm restart limit.
        UnitMotion::Step(s, speed * dt * static_cast<float>(i), 0.0f, 0.0f, 4.0f, 0.0f, false, dt);
    }
    EXPECT_NEAR(s.VelX, speed, 0.5f);
    EXPECT_NEAR(s.SpeedMm(), speed, 0.5f);
    EXPECT_NEAR(s.AccelForward, 0.0f, 0.5f);
    EXPECT_NEAR(s.Pitch, 4.0f, 0.05f);
    // 600 steps of 1/60 s make 10 s, and at 300 mm/s that is 3000 mm of tread travel.
    EXPECT_NEAR(s.TreadMm, speed * 10.0f, 1.0f);
}

TEST(UnitMotion, HeadingsCrossTheSeamTheShortWay)
{
    // From 6.2 to 0.05 the short way is +0.1332 rad through 2 pi, while plain subtraction would
    // give -6.15 and a spin in the wrong direction.
    UnitMotionState s = Started(0.0f, 0.0f, 6.2f);
    UnitMotion::Step(s, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, false, 0.1f);
    // Share of the gap closed in one 0.1 s step with a 0.12 s time constant, about 0.565. The
    // expected turn rate is then 0.565 * 0.1332 / 0.1, roughly 0.75 rad/s.
    const float k = 1.0f - std::exp(-0.1f / 0.12f);
    EXPECT_NEAR(s.TurnRate, k * (0.05f + 6.2831855f - 6.2f) / 0.1f, 1e-3f);
    EXPECT_NEAR(UnitMotion::WrapRadians(0.05f - 6.2f), 0.1331853f, 1e-5f);
    EXPECT_EQ(UnitMotion::WrapRadians(Nan), 0.0f);
}

TEST(UnitMotion, HoverUnitsBankInwardsAndGroundUnitsRollOutwards)
{
    auto turn = [](bool hover) {
        UnitMotionState s = Started();
        const float dt = 1.0f / 60.0f;
        const float radius = 100.0f;
        const float rate = 2.0f; // rad/s
        for (int i = 1; i <= 240; ++i)
        {
            const float a = rate * dt * static_cast<float>(i);
            // A circle that starts at the origin heading along +x and curves towards +z. The
            // facing equals the tangent angle, so the unit drives straight ahead while its
            // sideways acceleration is radius * rate squared = 400 mm/s2.
            UnitMotion::Step(s, radius * std::sin(a), radius * (1.0f - std::cos(a)), a, 0.0f, 0.0f, hover, dt);
        }
        return s.Roll;
    };
    const float bank = turn(true);
    const float roll = turn(false);
    // The two signs must differ for the same curve. The upper bounds of 16 and 8 degrees carry
    // half a degree of slack.
    EXPECT_GT(bank, 10.0f);
    EXPECT_LE(bank, 16.0f + 0.5f);
    EXPECT_LT(roll, -5.0f);
    EXPECT_GE(roll, -8.0f - 0.5f);
}

TEST(UnitMotion, SpringSubstepsAndSlopes)
{
    // Substep counts show in the result of one step from rest towards 1.
    auto once = [](float dt, int n) {
        float value = 0.0f;
        float velocity = 0.0f;
        const float h = dt / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
        {
            // The velocity is updated before the value and the value uses the new velocity;
            // swapping the two lines gives different numbers and breaks the comparison. Critical
            // damping for a stiffness of 169 would be 26, so at 10.92 the spring overshoots.
            velocity += h * ((1.0f - value) * 169.0f - velocity * 10.92f);
            value += h * velocity;
        }
        return value;
    };
    float value = 0.0f;
    float velocity = 0.0f;
    UnitMotion::Spring(value, velocity, 1.0f, 1.0f);
    // One second is cut into 32 substeps of 0.03125 s, and the 0.01 s step further down into 2 of
    // 0.005 s.
    EXPECT_FLOAT_EQ(value, once(1.0f, 32));
    value = 0.0f;
    velocity = 0.0f;
    UnitMotion::Spring(value, velocity, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(value, once(0.01f, 2));
    value = 0.0f;
    velocity = 0.0f;
    UnitMotion::Spring(value, velocity, 1.0f, 1e30f); // blows up: lands on the target
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(velocity, 0.0f);

    // A rise of 5 over 10 is 26.6 degrees and is held at the limit of 10, whereas 1 over 10 passes
    // through as 5.71. A run of zero gives 0 instead of a division.
    EXPECT_FLOAT_EQ(UnitMotion::SlopeDeg(5.0f, 10.0f), 10.0f);
    EXPECT_NEAR(UnitMotion::SlopeDeg(1.0f, 10.0f), 5.7105932f, 1e-5f);
    EXPECT_EQ(UnitMotion::SlopeDeg(1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(UnitMotion::SlopeDeg(-50.0f, 1.0f), -10.0f);
}

TEST(WeaponTable, ArmedTypesAndTheirLooks)
{
    using Presentation::TracerKind;
    using Presentation::WeaponTable;
    // The count over the whole table together with the seven names below pins the armed set:
    // arming another type in the table fails here even if the list still holds.
    int32_t armed = 0;
    for (int32_t type = 0; type < WeaponTable::Count; ++type)
    {
        armed += WeaponTable::IsArmed(static_cast<EntityType>(type)) ? 1 : 0;
    }
    EXPECT_EQ(armed, 7);
    for (const EntityType type : {EntityType::Skimmer, EntityType::Bulwark, EntityType::Lancer, EntityType::Howler,
                                  EntityType::Battery, EntityType::Deckhands, EntityType::Harpooners})
    {
        EXPECT_TRUE(WeaponTable::IsArmed(type)) << ToString(type);
        EXPECT_EQ(WeaponTable::For(type).MuzzleAnchor, "muzzle");
        EXPECT_EQ(WeaponTable::IsHeavy(type), type == EntityType::Lancer);
    }
    const auto howler = WeaponTable::For(EntityType::Howler);
    EXPECT_EQ(howler.Tracer, TracerKind::Missile);
    EXPECT_EQ(howler.MuzzlePart, "launcher");
    EXPECT_TRUE(howler.Arcs);
    EXPECT_FALSE(WeaponTable::For(EntityType::Battery).Arcs);
    EXPECT_FLOAT_EQ(WeaponTable::For(EntityType::Battery).FlashMm, 4.2f);
    EXPECT_EQ(WeaponTable::For(EntityType::Skimmer).MuzzlePart, "");

    const auto core = WeaponTable::For(EntityType::Core);
    EXPECT_FALSE(core.Armed());
    EXPECT_EQ(core.MuzzleAnchor, "");
    const auto beyond = WeaponTable::For(static_cast<EntityType>(13));
    EXPECT_FALSE(beyond.Armed());
    // The answer for an unarmed type still carries the type that was asked for.
    EXPECT_EQ(static_cast<int>(beyond.Type), 13);
    EXPECT_FALSE(WeaponTable::IsArmed(static_cast<EntityType>(200)));
    EXPECT_EQ(Presentation::ToString(TracerKind::Shell), "Shell");
    EXPECT_EQ(Presentation::ToString(Presentation::WreckKind::Figure), "Figure");
}

} // namespace
} // namespace Duskvane::Tests
