/*
 * Checks the pure effect helpers, those that pick a weapon's kind and look, time a flight, search
 * the shell queue, test a view cone and place roof anchors, by comparing their return values with
 * fixed expectations. Most tests loop over a local table of cases and stream the failing case's
 * name or inputs into the message. The small builders fix the constructor arguments the tests do
 * not care about. The queue tests share a counter of shell reads with their fake queue, so it has
 * to be reset before a count is checked.
 */
#include "Presentation/Effects/Pure/FxImpactTiming.h"
#include "Presentation/Effects/Pure/FxRoofAnchors.h"
#include "Presentation/Effects/Pure/FxScale.h"
#include "Presentation/Effects/Pure/FxShellQueue.h"
#include "Presentation/Effects/Pure/FxViewCone.h"
#include "Presentation/Effects/Pure/FxWeaponTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using namespace Presentation;

// Stands for a distance that cannot be compared: tests such as mm < limit are false for it, so a
// clamp needs care to give a usable time.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// The default sizes of 0 leave the table row's sizes in place, so the kind tests need to give only
// tracer and arc. The constructor takes arcs last, after the two sizes, unlike this helper.
WeaponLook Weapon(TracerKind tracer, bool arcs, float flashMm = 0.0f, float widthMm = 0.0f)
{
    return WeaponLook(EntityType::Skimmer, tracer, "", "", flashMm, widthMm, arcs);
}

TEST(FxWeaponTable, KindOfAShooter)
{
    struct Case
    {
        TracerKind tracer;
        bool arcs;
        FxWeaponKind kind;
    };
    // Each tracer appears with and without an arc. The arc changes the result only for Missile
    // (Missile or Rocket) and Shell (HeavyShot or Shell); for the other tracers both rows agree.
    const Case cases[] = {
        {TracerKind::None, false, FxWeaponKind::LightShot},
        {TracerKind::None, true, FxWeaponKind::LightShot},
        {TracerKind::Bullet, false, FxWeaponKind::LightShot},
        {TracerKind::Bullet, true, FxWeaponKind::LightShot},
        {TracerKind::Heavy, false, FxWeaponKind::HeavyShot},
        {TracerKind::Heavy, true, FxWeaponKind::HeavyShot},
        {TracerKind::Missile, false, FxWeaponKind::Missile},
        {TracerKind::Missile, true, FxWeaponKind::Rocket},
        {TracerKind::Shell, false, FxWeaponKind::HeavyShot},
        {TracerKind::Shell, true, FxWeaponKind::Shell},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxWeaponTable::KindOf(Weapon(c.tracer, c.arcs)), c.kind)
            << ToString(c.tracer) << " arcs " << c.arcs;

    // Through the board's own weapon table: a lobbing missile launcher fires rockets.
    EXPECT_EQ(FxWeaponTable::KindOf(EntityType::Howler), FxWeaponKind::Rocket);
    // The flag overrides the entity's own kind: Howler is a Rocket by itself, yet becomes a
    // Missile when the flag is false.
    EXPECT_EQ(FxWeaponTable::KindFor(EntityType::Howler, false), FxWeaponKind::Missile);
    EXPECT_EQ(FxWeaponTable::KindFor(EntityType::Howler, true), FxWeaponKind::Rocket);
    EXPECT_EQ(FxWeaponTable::KindOf(EntityType::Lancer), FxWeaponKind::HeavyShot);
    EXPECT_EQ(FxWeaponTable::KindOf(EntityType::Core), FxWeaponKind::LightShot);
    EXPECT_EQ(FxWeaponTable::KindFor(EntityType::Battery, true), FxWeaponKind::Shell);
}

TEST(FxWeaponTable, KindDrawnDependsOnAQueuedShell)
{
    struct Case
    {
        FxWeaponKind kindOf;
        FxWeaponKind notQueued;
        FxWeaponKind queued;
    };
    // A queued shell forces a lobbed kind: Rocket for the two missile kinds, Shell for the rest.
    // Without one, the lobbed kinds fall back to their direct partners, Rocket to Missile and
    // Shell to HeavyShot, and the direct kinds stay as they are.
    const Case cases[] = {
        {FxWeaponKind::LightShot, FxWeaponKind::LightShot, FxWeaponKind::Shell},
        {FxWeaponKind::HeavyShot, FxWeaponKind::HeavyShot, FxWeaponKind::Shell},
        {FxWeaponKind::Missile, FxWeaponKind::Missile, FxWeaponKind::Rocket},
        {FxWeaponKind::Rocket, FxWeaponKind::Missile, FxWeaponKind::Rocket},
        {FxWeaponKind::Shell, FxWeaponKind::HeavyShot, FxWeaponKind::Shell},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FxWeaponTable::KindFor(c.kindOf, false), c.notQueued) << ToString(c.kindOf);
        EXPECT_EQ(FxWeaponTable::KindFor(c.kindOf, true), c.queued) << ToString(c.kindOf);
    }

    struct Flags
    {
        FxWeaponKind kind;
        bool projectile;
        bool damageAtImpact;
    };
    // The two flags are separate: a Missile is a projectile, but its damage does not wait for the
    // impact as it does for Rocket and Shell. The value 9 lies outside the set and must give false
    // for both.
    const Flags flags[] = {
        {FxWeaponKind::LightShot, false, false}, {FxWeaponKind::HeavyShot, false, false},
        {FxWeaponKind::Missile, true, false},    {FxWeaponKind::Rocket, true, true},
        {FxWeaponKind::Shell, true, true},       {static_cast<FxWeaponKind>(9), false, false},
    };
    for (const Flags& c : flags)
    {
        EXPECT_EQ(FxWeaponTable::IsProjectile(c.kind), c.projectile) << ToString(c.kind);
        EXPECT_EQ(FxWeaponTable::DamageAtImpact(c.kind), c.damageAtImpact) << ToString(c.kind);
    }
    EXPECT_EQ(ToString(FxWeaponKind::Rocket), "Rocket");
    // An unknown kind prints as its number, which keeps the failure messages of the out-of-range
    // cases readable.
    EXPECT_EQ(ToString(static_cast<FxWeaponKind>(9)), "9");
}

TEST(FxWeaponTable, LooksFromTheRowAndTheShooter)
{
    struct Row
    {
        FxWeaponKind kind;
        FxWeaponLook look;
    };
    // In each look the first two numbers after the kind are flash size and tracer width, as the
    // zero-size cases further down confirm. The projectile kinds have a width of 0.
    const Row rows[] = {
        {FxWeaponKind::LightShot,
         {FxWeaponKind::LightShot, 2.7f, 1.0f, 2.6f, FxSequence::MuzzleFlashA, 2.2f}},
        {FxWeaponKind::HeavyShot,
         {FxWeaponKind::HeavyShot, 3.4f, 1.5f, 3.6f, FxSequence::MuzzleFlashB, 3.2f}},
        {FxWeaponKind::Missile, {FxWeaponKind::Missile, 2.8f, 0.0f, 3.2f, FxSequence::MuzzleFlashC, 4.0f}},
        {FxWeaponKind::Rocket, {FxWeaponKind::Rocket, 3.2f, 0.0f, 4.0f, FxSequence::MuzzleFlashC, 0.0f}},
        {FxWeaponKind::Shell, {FxWeaponKind::Shell, 4.2f, 0.0f, 5.0f, FxSequence::MuzzleFlashB, 0.0f}},
        // A kind outside the set takes the light shot's row and kind.
        {static_cast<FxWeaponKind>(7),
         {FxWeaponKind::LightShot, 2.7f, 1.0f, 2.6f, FxSequence::MuzzleFlashA, 2.2f}},
    };
    for (const Row& c : rows)
    {
        EXPECT_EQ(FxWeaponTable::LookOf(c.kind), c.look) << ToString(c.kind);
        // An unarmed shooter keeps the row whatever sizes its look carries.
        EXPECT_EQ(FxWeaponTable::LookFor(Weapon(TracerKind::None, false, 9.0f, 9.0f), c.kind), c.look);
    }

    struct Case
    {
        const char* what;
        WeaponLook weapon;
        FxWeaponKind kind;
        float flash;
        float width;
    };
    // A positive size from the shooter replaces the row's, while zero or less keeps it. Rocket and
    // Shell ignore the width: a look of 3.6 and 1.2 on a Rocket gives a flash of 3.6 and a width
    // of 0.
    const Case cases[] = {
        {"light shot takes both", Weapon(TracerKind::Bullet, false, 1.6f, 0.7f), FxWeaponKind::LightShot,
         1.6f, 0.7f},
        {"heavy shot takes both", Weapon(TracerKind::Heavy, false, 5.0f, 2.0f), FxWeaponKind::HeavyShot, 5.0f,
         2.0f},
        {"rocket takes the flash only", Weapon(TracerKind::Missile, true, 3.6f, 1.2f), FxWeaponKind::Rocket,
         3.6f, 0.0f},
        {"shell takes the flash only", Weapon(TracerKind::Shell, true, 4.5f, 1.4f), FxWeaponKind::Shell, 4.5f,
         0.0f},
        {"zero sizes keep the row", Weapon(TracerKind::Bullet, false, 0.0f, 0.0f), FxWeaponKind::LightShot,
         2.7f, 1.0f},
        {"negative sizes keep the row", Weapon(TracerKind::Heavy, false, -1.0f, -1.0f),
         FxWeaponKind::HeavyShot, 3.4f, 1.5f},
    };
    for (const Case& c : cases)
    {
        const FxWeaponLook look = FxWeaponTable::LookFor(c.weapon, c.kind);
        const FxWeaponLook row = FxWeaponTable::LookOf(c.kind);
        EXPECT_EQ(look.Kind, row.Kind) << c.what;
        EXPECT_EQ(look.FlashMm, c.flash) << c.what;
        EXPECT_EQ(look.TracerWidthMm, c.width) << c.what;
        // The glow always comes from the row.
        EXPECT_EQ(look.GlowMm, row.GlowMm) << c.what;
        EXPECT_EQ(look.GlowSequence, row.GlowSequence) << c.what;
        EXPECT_EQ(look.HitGlowMm, row.HitGlowMm) << c.what;
    }
}

TEST(FxImpactTiming, SecondsFromTicksAndFromDistance)
{
    struct TickCase
    {
        int32_t launch;
        int32_t land;
        int32_t rate;
        float seconds;
    };
    // The time is the tick difference over the rate: (130 - 100) / 20 = 1.5 s. A zero or negative
    // rate, or a landing before the launch, gives 0. In the last row the difference is
    // 4,000,000,000, beyond the int32_t range, so it needs a wider type before the division.
    const TickCase ticks[] = {
        {100, 100, 20, 0.0f},
        {100, 140, 0, 0.0f},
        {100, 130, 20, 1.5f},
        {140, 100, 20, 0.0f},
        {100, 140, -20, 0.0f},
        // Far-apart ticks must not wrap into a negative time.
        {-2000000000, 2000000000, 1000000000, 4.0f},
    };
    for (const TickCase& c : ticks)
        EXPECT_EQ(FxImpactTiming::SecondsBetween(c.launch, c.land, c.rate), c.seconds)
            << c.launch << ".." << c.land;

    struct FlightCase
    {
        FxWeaponKind kind;
        float mm;
        float seconds;
    };
    // Shell, Rocket and Missile each get a short, a long and a middle distance; for Shell these
    // give 0.8, 1.3 and 1.0 s. A NaN or negative distance yields the same time as the short one.
    // Kinds that are not projectiles, and unknown ones, take 0 s at whatever distance is listed.
    const FlightCase flights[] = {
        {FxWeaponKind::Shell, 100.0f, 0.8f},      {FxWeaponKind::Shell, 1000.0f, 1.3f},
        {FxWeaponKind::Shell, 520.0f, 1.0f},      {FxWeaponKind::Rocket, 100.0f, 0.9f},
        {FxWeaponKind::Rocket, 2000.0f, 1.3f},    {FxWeaponKind::Rocket, 462.0f, 1.1f},
        {FxWeaponKind::Missile, 10.0f, 0.1f},     {FxWeaponKind::Missile, 1000.0f, 0.35f},
        {FxWeaponKind::Missile, 140.0f, 0.2f},    {FxWeaponKind::LightShot, 1000.0f, 0.0f},
        {FxWeaponKind::HeavyShot, 1000.0f, 0.0f}, {FxWeaponKind::Shell, Nan, 0.8f},
        {FxWeaponKind::Rocket, -500.0f, 0.9f},    {static_cast<FxWeaponKind>(6), 500.0f, 0.0f},
    };
    for (const FlightCase& c : flights)
        EXPECT_FLOAT_EQ(FxImpactTiming::FlightSeconds(c.kind, c.mm), c.seconds)
            << ToString(c.kind) << " " << c.mm;
    EXPECT_TRUE(FxImpactTiming::FromImpactEvents);
}

// A queue over a plain list that counts how many shells were read.
struct ListQueue
{
    // Not owned: the vector must outlive the queue, and the pointer must be set before use, since
    // ShellCount dereferences it unchecked.
    const std::vector<ImpactView>* Shells = nullptr;
    // The counter lives outside the queue so that the const ShellAt can still increase it.
    int32_t* Reads = nullptr;

    int32_t ShellCount() const { return static_cast<int32_t>(Shells->size()); }
    ImpactView ShellAt(int32_t index) const
    {
        // Counted before the bounds-checked access, so a read with a bad index is counted too
        // before at() throws.
        ++*Reads;
        return Shells->at(static_cast<size_t>(index));
    }
};
// Stops the build here, at the fake itself, if it no longer meets what FxShellQueueView asks for.
static_assert(FxShellQueueView<ListQueue>);

// With the default power of None the shell counts as an ordinary shot; any other power hides it
// from FindShot.
ImpactView Shell(int32_t launch, int32_t source, PowerKind power = PowerKind::None, Side side = Side::Player)
{
    return ImpactView(launch, launch + 20, LogicalPoint(), 12, side, source, EntityType::Battery, 0, power);
}

TEST(FxShellQueue, FindsTheShellOfAShot)
{
    // Launch ticks never fall along the list. FindShot walks from the newest end and relies on
    // this order to stop early.
    const std::vector<ImpactView> shells = {
        Shell(10, 5), Shell(12, 7), Shell(14, 5), Shell(14, 5), Shell(14, 9, PowerKind::Barrage),
        Shell(16, 9),
    };
    int32_t reads = 0;
    const ListQueue queue{&shells, &reads};

    struct Case
    {
        const char* what;
        int32_t source;
        int32_t launch;
        int32_t index;
    };
    // Source 5 at tick 14 matches indices 2 and 3, and the higher index wins. Source 9 at tick 14
    // does have an entry, index 4, but it is a Barrage shell, so the answer is -1.
    const Case cases[] = {
        {"two in one tick: the newer", 5, 14, 3},
        {"the oldest", 5, 10, 0},
        {"newest", 9, 16, 5},
        {"power shells are never a shot's", 9, 14, -1},
        {"no shell that tick", 7, 13, -1},
        {"not yet launched", 5, 20, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxShellQueue::FindShot(queue, c.source, c.launch), c.index) << c.what;

    // No source: nothing is read.
    reads = 0;
    // Source 0 means no source. Tick 14 does occur in the list, so the zero read count shows that
    // the search ended before the walk.
    EXPECT_EQ(FxShellQueue::FindShot(queue, 0, 14), -1);
    EXPECT_EQ(reads, 0);
    // The walk stops at the first older launch.
    reads = 0;
    EXPECT_EQ(FxShellQueue::FindShot(queue, 7, 15), -1);
    // Index 5 (launch 16) is newer than 15 and is passed over; index 4 (launch 14) is older and
    // ends the walk. The other four shells stay unread.
    EXPECT_EQ(reads, 2);

    const std::vector<ImpactView> empty;
    const ListQueue none{&empty, &reads};
    EXPECT_EQ(FxShellQueue::FindShot(none, 5, 14), -1);
}

TEST(FxShellQueue, EnumeratesTheShellsOfABarrage)
{
    // Indices 0, 3 and 6 match the search below; each of the others differs in one respect: power
    // at 1 and 5, side at 2, tick at 4. The later tick at index 4 comes before a match, so this
    // search may not stop at a newer launch.
    const std::vector<ImpactView> shells = {
        Shell(30, 0, PowerKind::Barrage),
        Shell(30, 4),
        Shell(30, 0, PowerKind::Barrage, Side::Opponent),
        Shell(30, 0, PowerKind::Barrage),
        Shell(31, 0, PowerKind::Barrage),
        Shell(30, 0, PowerKind::FieldRepair),
        Shell(30, 0, PowerKind::Barrage),
    };
    int32_t reads = 0;
    const ListQueue queue{&shells, &reads};

    std::vector<int32_t> found;
    // A negative start counts as 0. The start index is itself searched, so the loop must resume at
    // i + 1; passing i again would find the same shell forever.
    for (int32_t i = FxShellQueue::NextPowerShell(queue, -5, PowerKind::Barrage, 30, Side::Player); i >= 0;
         i = FxShellQueue::NextPowerShell(queue, i + 1, PowerKind::Barrage, 30, Side::Player))
        found.push_back(i);
    EXPECT_EQ(found, (std::vector<int32_t>{0, 3, 6}));

    EXPECT_EQ(FxShellQueue::NextPowerShell(queue, 0, PowerKind::Barrage, 30, Side::Opponent), 2);
    EXPECT_EQ(FxShellQueue::NextPowerShell(queue, 0, PowerKind::FieldRepair, 30, Side::Player), 5);
    // 7 is the shell count, one past the last index. Resuming after the match at 6 gives exactly
    // this start, so it must end the loop with -1.
    EXPECT_EQ(FxShellQueue::NextPowerShell(queue, 7, PowerKind::Barrage, 30, Side::Player), -1);
    EXPECT_EQ(FxShellQueue::NextPowerShell(queue, 100, PowerKind::Barrage, 30, Side::Player), -1);
    reads = 0;
    // Index 1 has no power and fits the tick and side, so a plain comparison would return 1. None
    // has to be refused before the first read.
    EXPECT_EQ(FxShellQueue::NextPowerShell(queue, 0, PowerKind::None, 30, Side::Player), -1);
    EXPECT_EQ(reads, 0);
}

TEST(FxViewCone, InsideTheGaze)
{
    // Away from the origin, so that a test which forgets to subtract the eye from the point fails.
    const FxVec3 eye(1.0f, 2.0f, 3.0f);
    const FxVec3 forward(0.0f, 0.0f, 2.0f); // need not be unit length
    // Gives a point 5 units from the eye, turned from +z towards +x by the angle; negative angles
    // go to the other side.
    auto at = [&](float degrees)
    {
        const float r = degrees * 3.14159265f / 180.0f;
        return eye + FxVec3(std::sin(r), 0.0f, std::cos(r)) * 5.0f;
    };
    struct Case
    {
        const char* what;
        FxVec3 point;
        FxVec3 forward;
        float cosHalf;
        bool inside;
    };
    // The dive cone's half angle is 55 degrees, so 50 is inside and 60 outside. A point at the
    // eye, or a zero gaze, has no angle to measure and counts as inside. With a cosine of 1 the
    // comparison must include equality, yet 0.01 sideways over 7 lowers the cosine by about
    // 0.000001 and must already fall outside.
    const Case cases[] = {
        {"straight ahead", at(0.0f), forward, FxViewCone::DiveCosHalfAngle, true},
        {"50 degrees off", at(50.0f), forward, FxViewCone::DiveCosHalfAngle, true},
        {"60 degrees off", at(-60.0f), forward, FxViewCone::DiveCosHalfAngle, false},
        {"behind", at(180.0f), forward, FxViewCone::DiveCosHalfAngle, false},
        {"at the eye", eye, forward, FxViewCone::DiveCosHalfAngle, true},
        {"no gaze", at(180.0f), FxVec3::Zero, FxViewCone::DiveCosHalfAngle, true},
        {"zero-width cone along the gaze", eye + FxVec3(0.0f, 0.0f, 7.0f), forward, 1.0f, true},
        {"zero-width cone slightly off", eye + FxVec3(0.01f, 0.0f, 7.0f), forward, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FxViewCone::Contains(c.point, eye, c.forward, c.cosHalf), c.inside) << c.what;
    // The reference is computed in double; the tolerance leaves room for the rounding of a float
    // constant.
    EXPECT_NEAR(FxViewCone::DiveCosHalfAngle, std::cos(55.0 * 3.14159265358979 / 180.0), 1e-7);
}

TEST(FxScaleAndRoofAnchors, UnitLengthAndFallbackAnchors)
{
    // A scale of 0.001 gives 20 times that length. A negative scale gives 0, not a negative
    // length.
    EXPECT_FLOAT_EQ(FxScale::UnitLength(0.001f), 0.02f);
    EXPECT_EQ(FxScale::UnitLength(-1.0f), 0.0f);

    struct Case
    {
        int32_t k;
        float roof;
        bool found;
        FxVec3 offset;
    };
    // The size of 2 scales x and z, while the roof scales only the height: anchor 2 with a roof of
    // 0.5 sits at 0.78 x 0.5 = 0.39. Valid indices are 0 to 2.
    const Case cases[] = {
        {0, 1.0f, true, FxVec3(-0.22f * 2.0f, 0.92f, -0.16f * 2.0f)},
        {1, 1.0f, true, FxVec3(0.24f * 2.0f, 0.85f, 0.12f * 2.0f)},
        {2, 0.5f, true, FxVec3(0.03f * 2.0f, 0.78f * 0.5f, 0.27f * 2.0f)},
        // A negative roof puts the anchors at base height.
        {1, -3.0f, true, FxVec3(0.24f * 2.0f, 0.0f, 0.12f * 2.0f)},
        {3, 1.0f, false, FxVec3::Zero},
        {-1, 1.0f, false, FxVec3::Zero},
    };
    for (const Case& c : cases)
    {
        // Starts with a value no case expects, so a call that returns false must still write zero
        // to the offset to pass.
        FxVec3 offset(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(FxRoofAnchors::Fallback(c.k, 2.0f, c.roof, offset), c.found) << c.k;
        EXPECT_EQ(offset, c.offset) << c.k;
    }
}

} // namespace
} // namespace Duskvane::Tests
