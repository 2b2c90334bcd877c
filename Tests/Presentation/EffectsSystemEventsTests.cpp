// The battle-event entry points: what one shot, death, impact or power spawns on each half.

#include "EffectsSystemFixture.h"

#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/Effects/Pure/FxExplosion.h"
#include "Presentation/Effects/Pure/FxScale.h"
#include "Presentation/OverlayColors.h"

#include <array>
#include <functional>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using V3Kind = Presentation::EffectsSystem::V3Kind;
using Presentation::FxCensus;

constexpr float U = 0.001f; // metres per model millimetre

// Answers the same height for every x and z, so a test controls the ground with one number: level
// with the event for normal ground, far above it for a cliff.
class FlatGround final : public Presentation::EffectsSystem::IGroundProbe
{
public:
    explicit FlatGround(float height) : Height(height) {}
    float GroundAt(float, float) override { return Height; }
    float Height;
};

// GoogleTest builds a new instance for each test, so no effects or seeds carry over between tests.
// Loops inside one test have to call Clear themselves, or the counts of one case would include
// what the previous case spawned.
class EffectsEventsTest : public EffectsSystemTest
{
protected:
    // Passes neither a ground probe nor anchors. Tests that depend on either call SetV3 directly
    // with their own object.
    void V3On() { effects.SetV3(true, renderer.get(), nullptr, nullptr); }
    // Slot k holds the count of the Kind whose numeric value is k, so the literal arrays the tests
    // compare against follow the enum's order. Reordering Kind would silently change what those
    // arrays mean.
    std::array<int32_t, 8> ClassicCounts() const
    {
        std::array<int32_t, 8> counts{};
        for (int32_t k = 0; k < 8; ++k)
        {
            counts[static_cast<size_t>(k)] = effects.ActiveOf(static_cast<Kind>(k));
        }
        return counts;
    }

    const Presentation::OverlayColors colors{false};
    std::unique_ptr<Presentation::FxRenderer> renderer = Presentation::FxRenderer::CreateHeadless();
};

// Insets are cut along the horizontal direction and each is limited to 0.4 of the horizontal
// length, with heights left alone. The first case proves which length counts: it is 10 mm flat but
// about 14.1 mm in space, and the expected 4 mm inset is 0.4 of the flat one.
TEST_F(EffectsEventsTest, ShotEndsAreInsetByReachAndHullAtMostFourTenthsOfTheShot)
{
    struct Case
    {
        const char* name;
        Vector3 from, to;
        float reach, hull;
        Vector3 start, end, dir;
    };
    // In the plain case the limit is 40 mm, so insets of 10 and 20 mm pass unchanged and z runs
    // from 0.01 to 0.08. In the vertical case the flat length is zero, so the limit is zero too,
    // the ends stay put, and the direction needs a fixed fallback because there is nothing to
    // normalise.
    const std::vector<Case> cases = {
        // 10 mm long with 8 mm insets: each clamps to 4 mm, leaving the middle 2 mm.
        {"clamped",
         {0, 0.01f, 0},
         {0.01f, 0.02f, 0},
         0.008f,
         0.008f,
         {0.004f, 0.01f, 0},
         {0.006f, 0.02f, 0},
         {1, 0, 0}},
        {"plain", {0, 0, 0}, {0, 0, 0.1f}, 0.01f, 0.02f, {0, 0, 0.01f}, {0, 0, 0.08f}, {0, 0, 1}},
        {"negative insets count as none",
         {0, 0, 0},
         {0, 0, 0.1f},
         -1.0f,
         -1.0f,
         {0, 0, 0},
         {0, 0, 0.1f},
         {0, 0, 1}},
        {"a vertical shot points along x",
         {0.1f, 0, 0.1f},
         {0.1f, 0.05f, 0.1f},
         0.01f,
         0.01f,
         {0.1f, 0, 0.1f},
         {0.1f, 0.05f, 0.1f},
         {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3 start;
        Vector3 end;
        Vector3 dir;
        effects.ShotCore(c.from, c.to, c.reach, c.hull, U, 1.0f, 2.7f, Side::Player, colors, -1.0f, start,
                         end, dir);
        EXPECT_NEAR(c.start.x, start.x, 1e-7f);
        EXPECT_NEAR(c.start.y, start.y, 1e-7f);
        EXPECT_NEAR(c.start.z, start.z, 1e-7f);
        EXPECT_NEAR(c.end.x, end.x, 1e-7f);
        EXPECT_NEAR(c.end.y, end.y, 1e-7f);
        EXPECT_NEAR(c.end.z, end.z, 1e-7f);
        // Compared exactly, unlike the ends, which works because every case points along an axis
        // and its direction has no rounded components.
        EXPECT_EQ(c.dir, dir);
    }
}

// A spark streak has a fixed vertex count, so the number of sparks can be read back from the drawn
// geometry instead of from the system's internals.
TEST_F(EffectsEventsTest, AClassicShotsSparksLandWithItsTracerAndNumberFourToSix)
{
    // Only the sparks outlive the flash, so after it every drawn vertex is a spark streak's.
    std::vector<int32_t> streaks;
    for (int32_t shot = 0; shot < 12; ++shot)
    {
        effects.Clear();
        Vector3 start;
        Vector3 end;
        Vector3 dir;
        effects.ShotCore({0, 0.01f, 0}, {0.1f, 0.01f, 0}, 0, 0, U, 0.0f, 2.7f, Side::Player, colors,
                         EffectsSystem::TracerLandingSeconds, start, end, dir);
        // The two steps bracket the landing: nothing is drawn at 0.08 s and the sparks are out at
        // 0.09 s. Changing the tracer's landing time means moving both steps.
        effects.Update(0.08f);
        Raised();
        EXPECT_EQ(0, fx.VertexCount()) << "the flash is over and the sparks still wait";
        effects.Update(0.01f);
        Raised();
        // A remainder would mean something other than streaks was drawn, and the division below
        // would then give a wrong spark count.
        ASSERT_EQ(0, fx.VertexCount() % EffectsSystem::StreakVertices);
        streaks.push_back(fx.VertexCount() / EffectsSystem::StreakVertices);
        EXPECT_GE(streaks.back(), EffectsSystem::ImpactSparksMin);
        EXPECT_LE(streaks.back(), EffectsSystem::ImpactSparksMin + 2);
    }
    // All twelve shots have identical arguments and follow a Clear, so a varying count shows that
    // the shot seed keeps advancing across Clear. If Clear reset it, every count would equal the
    // first and this would fail.
    EXPECT_NE(std::count(streaks.begin(), streaks.end(), streaks.front()), static_cast<long>(streaks.size()))
        << "the count follows the shot seed";

    effects.Clear();
    effects.Shot({0, 0.01f, 0}, {0.1f, 0.01f, 0}, 0, 0, U, true, Side::Opponent, colors);
    // The first three slots are the tracer, the flash and the sparks, one of each.
    EXPECT_EQ((std::array<int32_t, 8>{1, 1, 1, 0, 0, 0, 0, 0}), ClassicCounts());
}

TEST_F(EffectsEventsTest, OnTheV3HalfEachWeaponKindSpawnsItsOwnLook)
{
    const Vector3 from{0, 0.01f, 0};
    const Vector3 to{0.1f, 0.01f, 0.05f};
    struct Case
    {
        const char* name;
        EntityType shooter;
        // Seconds until the simulation's shell lands. Negative means no shell is pending, while
        // zero still counts as a pending one.
        float impactSeconds;
        int32_t missiles, shells, explosions, sprites, tracers, sparks;
    };
    // Whether a shell is pending changes the look of the same shooter. Howler fires a missile both
    // ways but drops from 3 sprites and a spark burst to 1 sprite and none when a shell is
    // pending, while Battery switches from a tracer to a shell.
    const std::vector<Case> cases = {
        {"light shot", EntityType::Skimmer, -1.0f, 0, 0, 0, 2, 1, 1},
        {"missile", EntityType::Harpooners, -1.0f, 1, 0, 0, 3, 0, 1},
        // With impacts reported as events, a pending shell explodes with its event, not here.
        {"rocket with a pending shell", EntityType::Howler, 1.0f, 1, 0, 0, 1, 0, 0},
        {"shell with a pending shell", EntityType::Battery, 1.0f, 0, 1, 0, 1, 0, 0},
        // Without a pending shell a lobbing shooter fires a plain shot.
        {"rocket shooter without a shell", EntityType::Howler, -1.0f, 1, 0, 0, 3, 0, 1},
        {"gun without a shell", EntityType::Battery, -1.0f, 0, 0, 0, 2, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        effects.Clear();
        V3On();
        effects.Shot(from, to, 0.005f, 0.005f, U, c.shooter, Side::Player, colors, c.impactSeconds, to);
        EXPECT_EQ(c.missiles, effects.ActiveOf(V3Kind::Missile));
        EXPECT_EQ(c.shells, effects.ActiveOf(V3Kind::Shell));
        EXPECT_EQ(c.explosions, effects.ActiveOf(V3Kind::Explosion));
        EXPECT_EQ(c.sprites, effects.ActiveOf(V3Kind::Sprite));
        EXPECT_EQ(c.tracers, effects.ActiveOf(Kind::Tracer));
        EXPECT_EQ(c.sparks, effects.ActiveOf(Kind::Sparks));
        EXPECT_EQ(1, effects.ActiveOf(Kind::Flash)) << "every shot flashes at the muzzle";
    }

    // Off, the same shooter fires the classic shot.
    effects.SetV3(false, nullptr, nullptr, nullptr);
    effects.Clear();
    effects.Shot(from, to, 0, 0, U, EntityType::Howler, Side::Player, colors, 1.0f, to);
    // The pending shell of 1 s makes no difference here: the classic half spawns the same three
    // effects as for a plain shot.
    EXPECT_EQ(0, effects.ActiveV3Count());
    EXPECT_EQ((std::array<int32_t, 8>{1, 1, 1, 0, 0, 0, 0, 0}), ClassicCounts());
}

TEST_F(EffectsEventsTest, APendingShellTakesTheSimulationsFlightAndLandsOnTheGround)
{
    FlatGround ground(0.004f);
    effects.SetV3(true, renderer.get(), &ground, nullptr);
    // Flight 0 is stored as the shortest flight: the rocket has landed after 0.01 s.
    effects.Shot({0, 0.01f, 0}, {0.1f, 0.01f, 0}, 0, 0, U, EntityType::Howler, Side::Player, colors, 0.0f,
                 {0.2f, 0.5f, 0.0f});
    EXPECT_EQ(1, effects.TakeCensus().Rocket);
    // The steps add up to 0.009 s and then 0.011 s, one on each side of the 0.01 s minimum flight.
    // The repeated count of 1 also shows that taking a census does not use up what it counts.
    effects.Update(0.009f);
    EXPECT_EQ(1, effects.TakeCensus().Rocket);
    effects.Update(0.002f);
    EXPECT_EQ(0, effects.TakeCensus().Rocket);

    // A shot without a shell flies for the kind's own time and explodes at its target's ground.
    effects.Clear();
    effects.Shot({0, 0.01f, 0}, {0.3f, 0.05f, 0}, 0, 0, U, EntityType::Battery, Side::Player, colors, 0.0f,
                 {0.3f, 0.05f, 0});
    ASSERT_EQ(1, effects.ActiveOf(V3Kind::Shell));
    // The shell is in the air and its explosion must not exist yet, since the impact event brings
    // it.
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Explosion));
    effects.Clear();
    effects.Shot({0, 0.01f, 0}, {0.3f, 0.05f, 0}, 0, 0, U, EntityType::Harpooners, Side::Player, colors);
    Vector3 at;
    float radius = 0.0f;
    bool large = true;
    EXPECT_FALSE(effects.TryGetNewestExplosion(at, radius, large)) << "a missile's hit has no explosion";
}

// The V3 death keeps the classic rings and sparks but replaces chips, puffs and flash with an
// explosion and a crater. Whether a smoke column follows depends on the wreck flag and not on the
// structure flag.
TEST_F(EffectsEventsTest, AV3DeathExplodesLeavesACraterAndASmokeColumnOnlyForAWreck)
{
    V3On();
    // The expected radii come from the same scale and radius functions the effects use, so
    // retuning those does not break this test. What it pins is the size factor: 0.6 for a unit and
    // 1.0 for a structure.
    const float unitLength = Presentation::FxScale::UnitLength(U);
    struct Case
    {
        const char* name;
        bool structure;
        bool wreck;
        float radius;
        int32_t columns;
    };
    const std::vector<Case> cases = {
        {"unit", false, false, Presentation::FxExplosion::Radius(unitLength, 0.6f), 0},
        {"unit wreck", false, true, Presentation::FxExplosion::Radius(unitLength, 0.6f), 1},
        {"structure wreck", true, true, Presentation::FxExplosion::Radius(unitLength, 1.0f), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        effects.Clear();
        effects.Death(0.2f, 0.3f, 0.01f, 0.005f, c.structure, 0.04f, U, Side::Opponent, colors, 77u, nullptr,
                      c.wreck, 9);
        EXPECT_EQ(2, effects.ActiveOf(Kind::Ring));
        EXPECT_EQ(1, effects.ActiveOf(Kind::Sparks));
        EXPECT_EQ(0, effects.ActiveOf(Kind::Chip) + effects.ActiveOf(Kind::Puff) +
                         effects.ActiveOf(Kind::Flash));
        Vector3 ground;
        float radius = 0.0f;
        bool large = false;
        ASSERT_TRUE(effects.TryGetNewestExplosion(ground, radius, large));
        EXPECT_TRUE(large) << "every death is large outside the dive";
        EXPECT_FLOAT_EQ(c.radius, radius);
        // Death takes x, then z, then the ground height, so the first arguments 0.2, 0.3, 0.01
        // become the point (0.2, 0.01, 0.3).
        EXPECT_EQ(Vector3(0.2f, 0.01f, 0.3f), ground);
        EXPECT_EQ(1, effects.ActiveOf(V3Kind::Crater));
        EXPECT_EQ(c.columns, effects.ActiveOf(V3Kind::SmokeColumn));
    }

    // Nobody's wreck anchor takes the column over: it is retired before it would start.
    std::vector<Presentation::EntityVisual*> none;
    // Refuses every anchor, as if no entity on the field offered a place for smoke or fire to
    // attach.
    class NoSmoke final : public Presentation::EffectsSystem::IAnchors
    {
    public:
        bool TryRoofFire(const Presentation::EntityVisual&, int32_t, Vector3&) override { return false; }
        float RoofHeight(const Presentation::EntityVisual&) override { return 0.0f; }
        bool TryWreckSmoke(const Presentation::EntityVisual&, Vector3&, float&) override { return false; }
    } anchors;
    // There is no Clear before this, because the column left by the last case, the structure
    // wreck, is the one being watched.
    effects.SetV3(true, renderer.get(), nullptr, &anchors);
    // Thirty frames at 60 per second cover half a second. Observe runs before Update in each
    // frame, so the column meets the missing anchor before its time advances.
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        effects.Observe(none, none, U, 1.0f / 60.0f, colors);
        effects.Update(1.0f / 60.0f);
    }
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::SmokeColumn));
    EXPECT_EQ(0, effects.TakeCensus().Wreck);
}

// Large explosions are rationed during the dive: four on-screen deaths may be large at once, and
// the next is still drawn but small.
TEST_F(EffectsEventsTest, TheDiveCapShrinksTheFifthLargeOnScreenDeath)
{
    V3On();
    // The viewer stands at z = -0.5 looking towards +z, so a death at z = 0.2 is in view and one
    // at z = -1 is behind.
    effects.SetViewState(1.0f, {0, 0.1f, -0.5f}, {0, 0, 1});
    ASSERT_TRUE(effects.InDive());
    // Spawns a death at the given depth and reports whether its explosion came out large. It reads
    // the newest explosion, so nothing else may spawn between the two calls.
    const auto death = [&](float z)
    {
        effects.Death(0.0f, z, 0.0f, 0.005f, false, 0.0f, U, Side::Player, colors, 5u, nullptr, false, 1);
        Vector3 ground;
        float radius = 0.0f;
        bool large = false;
        effects.TryGetNewestExplosion(ground, radius, large);
        return large;
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(death(0.2f)) << i;
    }
    // The cap is already full here, so a large result shows that a death out of view skips the
    // check. The next death in view is then refused, being the fifth that asks.
    EXPECT_TRUE(death(-1.0f)) << "behind the viewer the cap is not asked";
    EXPECT_FALSE(death(0.2f));
    EXPECT_EQ(1, effects.DiveCapRefusals());
    // 1.2 s later the cap has room again.
    effects.Update(1.2f);
    EXPECT_TRUE(death(0.2f));

    // Outside the dive nothing is refused.
    effects.SetViewState(0.4f, {0, 0.1f, -0.5f}, {0, 0, 1});
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(death(0.2f));
    }
    // Six deaths at one instant exceed the cap of four, yet the refusal total stays at the 1
    // counted during the dive.
    EXPECT_EQ(1, effects.DiveCapRefusals());
}

TEST_F(EffectsEventsTest, AClassicDeathThrowsChipsStraightUpWhenTheGroundAheadIsAboveTheirApex)
{
    struct Case
    {
        const char* name;
        bool structure;
        std::array<int32_t, 8> counts;
    };
    for (const Case& c :
         {Case{"unit", false, {0, 1, 1, 8, 2, 1, 2, 0}}, Case{"structure", true, {0, 1, 1, 14, 3, 1, 2, 0}}})
    {
        SCOPED_TRACE(c.name);
        effects.Clear();
        effects.Death(0.2f, 0.3f, 0.01f, 0.005f, c.structure, 0.04f, U, Side::Player, colors, 1234u, nullptr,
                      true, 3);
        // A structure throws 14 chips and 3 puffs where a unit throws 8 and 2; the other slots are
        // equal.
        EXPECT_EQ(c.counts, ClassicCounts());
        EXPECT_EQ(0, effects.ActiveV3Count()) << "the wreck column is the V3 half's";
    }

    // A cliff everywhere: every chip of a unit's death goes straight up and falls back where it
    // rose, so after landing each lies within its own half-size of the death's position. At 1 s
    // only the chips are left; a flat view keeps the scorch off the effects batch.
    const auto chipSpread = [&](float cliff)
    {
        effects.Clear();
        FlatGround ground(cliff);
        effects.Death(0.2f, 0.3f, 0.01f, 0.005f, false, 0.0f, U, Side::Player, colors, 99u, &ground);
        effects.Update(1.0f);
        // Guards the vertex check below: had a puff or ring survived to 1 s, its geometry would be
        // measured as chip spread.
        EXPECT_EQ(effects.ActiveOf(Kind::Chip) + effects.ActiveOf(Kind::Scorch), effects.ActiveCount());
        fx.Begin();
        effects.EmitSolids(fx, 0.02f, 0.0f, Viewer);
        EXPECT_EQ(8 * EffectsSystem::ChipVertices, fx.VertexCount());
        float spread = 0.0f;
        for (int32_t i = 0; i < fx.VertexCount(); ++i)
        {
            // Measures horizontal distance from the death's position and keeps the largest, so a
            // single chip that flew sideways is enough to show.
            spread = std::max(spread, std::hypot(At(i).x - 0.2f, At(i).z - 0.3f));
        }
        return spread;
    };
    // Both calls use seed 99, so the ground alone differs. At 1 m it stands above the chips' apex
    // and they stay within 2 mm; at 0.01 m it is level with the death's own ground and they
    // scatter beyond 5 mm.
    EXPECT_LT(chipSpread(1.0f), 0.002f);
    EXPECT_GT(chipSpread(0.01f), 0.005f);
}

TEST_F(EffectsEventsTest, ImpactsAndPowersSpawnOnlyOnTheV3Half)
{
    // Kept as callables so that the very same events can be replayed with the V3 half off and then
    // on.
    const std::vector<std::function<void()>> events = {
        [&] {
            effects.Impact({0.1f, 0.01f, 0.1f}, U, Side::Player, colors);
        },
        [&] {
            effects.BarrageWarning({0.1f, 0, 0.1f}, U, Side::Player, colors, 4u);
        },
        [&] {
            effects.BarrageShell({0.1f, 0, 0.1f}, 2.0f, 0.01f, U, Side::Player, colors, 6u);
        },
        [&] {
            effects.FieldRepair({0.1f, 0, 0.1f}, 0.05f, Side::Player, colors);
        },
    };
    for (const auto& event : events)
    {
        event();
    }
    EXPECT_EQ(0, effects.ActiveCount());

    V3On();
    for (const auto& event : events)
    {
        event();
    }
    EXPECT_EQ(1, effects.ActiveOf(V3Kind::Explosion));
    EXPECT_EQ(1, effects.ActiveOf(V3Kind::Crater));
    EXPECT_EQ(1, effects.ActiveOf(V3Kind::Flare));
    EXPECT_EQ(1, effects.ActiveOf(V3Kind::RainShell));
    EXPECT_EQ(1, effects.ActiveOf(V3Kind::Repair));
    Vector3 ground;
    float radius = 0.0f;
    bool large = true;
    ASSERT_TRUE(effects.TryGetNewestExplosion(ground, radius, large));
    // The flag starts as true, so false has to come from the call: an impact's explosion is a
    // small one.
    EXPECT_FALSE(large);

    // The barrage shell waits until 0.6 s before its landing, then falls.
    EXPECT_EQ(0, effects.TakeCensus().Shell);
    // The landing is at 2 s, so the fall starts at 1.4 s. Stepping to 1.41 s finds the shell
    // falling, and 2.01 s finds it landed.
    effects.Update(1.41f);
    EXPECT_EQ(1, effects.TakeCensus().Shell);
    effects.Update(0.6f);
    EXPECT_EQ(0, effects.TakeCensus().Shell);

    // Two flares at most: a third warning replaces the oldest.
    effects.BarrageWarning({0.2f, 0, 0.1f}, U, Side::Player, colors, 8u);
    effects.BarrageWarning({0.3f, 0, 0.1f}, U, Side::Player, colors, 9u);
    EXPECT_EQ(2, effects.ActiveOf(V3Kind::Flare));
}

TEST_F(EffectsEventsTest, TheCensusCountsStartedEffectsByWhatTheyShow)
{
    EXPECT_EQ(12u, FxCensus::Names.size());
    EXPECT_EQ("flash", FxCensus::Names.front());
    EXPECT_EQ("scorch", FxCensus::Names.back());
    FxCensus numbered;
    numbered.Flash = 1;
    numbered.Scorch = 12;
    // CountAt numbers the fields from 0 in the same order as Names, and an index outside 0 to 11
    // gives 0 instead of failing.
    EXPECT_EQ(1, numbered.CountAt(0));
    EXPECT_EQ(12, numbered.CountAt(11));
    EXPECT_EQ(0, numbered.CountAt(12));
    EXPECT_EQ(0, numbered.CountAt(-1));

    // A classic death: a star flash (not a muzzle flash), puffs, chips and a scorch.
    effects.Death(0.2f, 0.3f, 0.01f, 0.005f, false, 0.0f, U, Side::Player, colors, 1u, nullptr);
    FxCensus census = effects.TakeCensus();
    EXPECT_EQ(0, census.Flash);
    EXPECT_EQ(0, census.Smoke) << "the puffs wait for their delay";
    EXPECT_EQ(0, census.Debris);
    EXPECT_EQ(1, census.Scorch);
    // Chips and puffs are active from the moment of death but enter the census once their delay
    // has passed, so the same death now shows 2 and 8.
    effects.Update(0.2f);
    census = effects.TakeCensus();
    EXPECT_EQ(2, census.Smoke);
    EXPECT_EQ(8, census.Debris);

    // The V3 half adds its own: a large death's fireball, shockwave and debris, and its crater.
    effects.Clear();
    V3On();
    effects.Death(0.2f, 0.3f, 0.01f, 0.005f, true, 0.04f, U, Side::Player, colors, 1u, nullptr, false, 3);
    // The flash and the tracer counted below come from this shot; the fireball, shockwave and
    // debris come from the death.
    effects.Shot({0, 0.01f, 0}, {0.1f, 0.01f, 0}, 0, 0, U, EntityType::Skimmer, Side::Player, colors);
    census = effects.TakeCensus();
    EXPECT_EQ(1, census.Flash);
    EXPECT_EQ(1, census.Tracer);
    EXPECT_EQ(1, census.Fireball);
    EXPECT_EQ(1, census.Shockwave);
    EXPECT_GE(census.Debris, 6);
    EXPECT_EQ(0, census.Scorch) << "the crater waits 0.04 s";
    effects.Update(0.05f);
    census = effects.TakeCensus();
    EXPECT_EQ(1, census.Scorch);
    effects.Update(0.3f);
    EXPECT_EQ(0, effects.TakeCensus().Shockwave);
}

// Effects must depend on their inputs and seeds alone, with no shared random state. Two
// independent systems play one script and their output is compared bit for bit.
TEST_F(EffectsEventsTest, TheSameEventsGiveTheSameGeometry)
{
    const auto play = [&](EffectsSystem& system, Presentation::FxRenderer& fxRenderer, OverlayBatch& batch)
    {
        FlatGround ground(0.002f);
        system.SetV3(true, &fxRenderer, &ground, nullptr);
        for (int32_t i = 0; i < 6; ++i)
        {
            const float x = 0.05f * static_cast<float>(i);
            // The cast gives types 12, 1, 2, 12, 4, 5 over the six rounds, so several weapon looks
            // take part.
            system.Shot({x, 0.01f, 0}, {x + 0.1f, 0.01f, 0.1f}, 0.002f, 0.003f, U,
                        static_cast<EntityType>(i % 3 == 0 ? 12 : i), Side::Player, colors);
            system.Death(x, 0.2f, 0.002f, 0.004f, i % 2 == 0, 0.03f, U, Side::Opponent, colors, 17u * i,
                         &ground, true, i + 1);
            // Spreading the rounds over time leaves effects of many ages at the final draw, from
            // about 0.3 s to 0.8 s old.
            system.Update(0.1f);
        }
        // With 0.7 s to its landing the shell starts falling after 0.1 s, so the 0.2 s update
        // below catches it in the air.
        system.BarrageShell({0.1f, 0, 0.1f}, 0.7f, 0.01f, U, Side::Player, colors, 3u);
        system.BarrageWarning({0.1f, 0, 0.1f}, U, Side::Player, colors, 3u);
        system.FieldRepair({0.2f, 0, 0.1f}, 0.04f, Side::Opponent, colors);
        system.Update(0.2f);
        batch.Begin();
        system.EmitSolids(batch, 0.7f, 0.003f, Viewer);
    };
    EffectsSystem other;
    auto otherRenderer = Presentation::FxRenderer::CreateHeadless();
    OverlayBatch otherFx{OverlayBatch::EffectsVertices, OverlayBatch::EffectsIndices};
    play(effects, *renderer, fx);
    play(other, *otherRenderer, otherFx);
    // Comparing two empty batches would succeed without proving anything. The size check that
    // follows must also stop the test on failure, because std::equal with three iterators reads as
    // many elements from the second range as the first one has.
    ASSERT_GT(fx.VertexCount(), 0);
    ASSERT_EQ(fx.VertexCount(), otherFx.VertexCount());
    EXPECT_TRUE(std::equal(fx.Positions().begin(), fx.Positions().begin() + fx.VertexCount(),
                           otherFx.Positions().begin()));
    EXPECT_TRUE(
        std::equal(fx.Colors().begin(), fx.Colors().begin() + fx.VertexCount(), otherFx.Colors().begin()));
    const std::vector<std::pair<const Presentation::FxBatch*, const Presentation::FxBatch*>> batches = {
        {&renderer->Clip(), &otherRenderer->Clip()}, {&renderer->Additive(), &otherRenderer->Additive()}};
    for (const auto& [pa, pb] : batches)
    {
        const Presentation::FxBatch& a = *pa;
        const Presentation::FxBatch& b = *pb;
        ASSERT_GT(a.VertexCount(), 0) << (pa == &renderer->Clip() ? "clip" : "additive");
        ASSERT_EQ(a.VertexCount(), b.VertexCount());
        EXPECT_TRUE(std::equal(a.Positions().begin(), a.Positions().begin() + a.VertexCount(),
                               b.Positions().begin()));
        EXPECT_TRUE(std::equal(a.Colors().begin(), a.Colors().begin() + a.VertexCount(), b.Colors().begin()));
    }
    EXPECT_EQ(renderer->CountOf(Presentation::FxRenderer::Group::Fireball),
              otherRenderer->CountOf(Presentation::FxRenderer::Group::Fireball));
    for (int32_t i = 0; i < renderer->DebrisCount() && i < 8; ++i)
    {
        EXPECT_EQ(renderer->LocalOf(Presentation::FxRenderer::Group::DebrisGroup, i),
                  otherRenderer->LocalOf(Presentation::FxRenderer::Group::DebrisGroup, i));
    }
}

} // namespace
} // namespace Duskvane::Tests
