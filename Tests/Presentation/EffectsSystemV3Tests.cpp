// The larger look's half of the effects: its switch, keyed tracking of the board's visuals, wreck
// columns, ageing, and what its emitters write into the renderer.

#include "EffectsSystemFixture.h"

#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/Effects/Pure/FxMissile.h"
#include "Presentation/Effects/Pure/FxRoofAnchors.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/OverlayColors.h"
#include "Support/AllocationScope.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using V3Kind = Presentation::EffectsSystem::V3Kind;
using Presentation::EntityVisual;
using Presentation::FxRenderer;

// One millimetre in scene lengths: the 3 mm steps of the dust test are written as 0.003f. The
// effects calls take it as their unit.
constexpr float U = 0.001f;
constexpr float Frame = 1.0f / 60.0f;
using Vector3 = Platform::Vector3;

// Roof fires and wreck smoke as a test sets them.
class TestAnchors final : public Presentation::EffectsSystem::IAnchors
{
public:
    // Anchors stand 1 mm apart along x, so a flame on the wrong anchor shows up in the positions.
    // Past the last one the output is zeroed and false is returned, and with RoofFires at 0 that
    // happens from the first request.
    bool TryRoofFire(const EntityVisual& v, int32_t k, Vector3& local) override
    {
        if (k >= RoofFires)
        {
            local = Vector3::Zero();
            return false;
        }
        local = {v.X + 0.001f * static_cast<float>(k + 1), v.BaseHeight + 0.02f, v.Z};
        return true;
    }
    float RoofHeight(const EntityVisual&) override { return Roof; }
    // Writes the smoke point and the burn even when HasSmoke is false, so a caller has to go by
    // the return value.
    bool TryWreckSmoke(const EntityVisual&, Vector3& local, float& burn) override
    {
        local = Smoke;
        burn = Burn;
        return HasSmoke;
    }
    int32_t RoofFires = 0;
    float Roof = 0.02f;
    bool HasSmoke = true;
    Vector3 Smoke{0.1f, 0.02f, 0.1f};
    float Burn = 1.0f;
};

class EffectsV3Test : public EffectsSystemTest
{
protected:
    // Each test starts with this half switched on, a headless renderer and the test anchors. Tests
    // that need other helpers call SetV3 again.
    void SetUp() override { effects.SetV3(true, renderer.get(), nullptr, &anchors); }

    // A finished structure at full health, which is neither a site nor burning until the test
    // changes it. The returned reference stays valid while further visuals are added, because the
    // list holds pointers, but not after visuals.clear().
    EntityVisual& Structure(int32_t id, float x = 0.1f)
    {
        auto& v =
            *visuals.emplace_back(std::make_unique<EntityVisual>(id, EntityType::Foundry, Side::Player));
        v.IsUnit = false;
        v.X = x;
        v.Z = 0.2f;
        v.BaseHeight = 0.005f;
        v.FootprintSize = 0.04f;
        v.HealthFraction = 1.0f;
        return v;
    }
    EntityVisual& Unit(int32_t id, EntityType type = EntityType::Skimmer)
    {
        auto& v = *visuals.emplace_back(std::make_unique<EntityVisual>(id, type, Side::Player));
        v.IsUnit = true;
        v.X = 0.1f;
        v.Z = 0.1f;
        v.HealthFraction = 1.0f;
        return v;
    }
    // Gives every visual, also those marked as destroyed or wrecked. Leaving them out of the
    // tracking is up to the effects system.
    std::vector<EntityVisual*> Shown() const
    {
        std::vector<EntityVisual*> shown;
        for (const auto& v : visuals)
        {
            shown.push_back(v.get());
        }
        return shown;
    }
    // One frame in its order: Observe tracks what is visible, then Update ages the records and
    // retires those that ended. It builds a new list on each call, so the allocation test calls
    // the effects system directly.
    void Observe(const std::vector<EntityVisual*>& wrecks = {}, float dt = Frame)
    {
        const std::vector<EntityVisual*> shown = Shown();
        effects.Observe(shown, wrecks, U, dt, colors);
        effects.Update(dt);
    }
    const Presentation::FxBatch& Clip() const { return renderer->Clip(); }

    const Presentation::OverlayColors colors{false};
    std::unique_ptr<FxRenderer> renderer = FxRenderer::CreateHeadless();
    TestAnchors anchors;
    std::vector<std::unique_ptr<EntityVisual>> visuals;
};

TEST_F(EffectsV3Test, SwitchingOffClearsTheHalfAndForgetsItsHelpers)
{
    effects.Impact({0.1f, 0, 0.1f}, U, Side::Player, colors);
    // An impact makes two records. Switching on while already on must not clear them, otherwise
    // repeated calls would wipe running effects.
    effects.SetV3(true, renderer.get(), nullptr, &anchors);
    EXPECT_EQ(2, effects.ActiveV3Count()) << "switching on again keeps everything";
    EXPECT_EQ(renderer.get(), effects.Renderer());

    // The renderer is passed along with false on purpose: it must be dropped all the same.
    effects.SetV3(false, renderer.get(), nullptr, &anchors);
    EXPECT_EQ(0, effects.ActiveV3Count());
    EXPECT_EQ(nullptr, effects.Renderer()) << "the renderer is kept only while on";
    EXPECT_FALSE(effects.V3());

    // The clock runs while the half is off, and Clear keeps it.
    const float clock = effects.Clock();
    // Retiring and switching off both leave the clock alone, so it must have moved by exactly this
    // step after the Clear.
    effects.Update(0.5f);
    effects.Clear();
    EXPECT_FLOAT_EQ(clock + 0.5f, effects.Clock());
}

TEST_F(EffectsV3Test, KeyedPoolsTrackSitesAndBurnsWhileTheirStructuresAreSeen)
{
    // Nine sites: the ninth finds no free record until another site is finished.
    for (int32_t id = 1; id <= 9; ++id)
    {
        EntityVisual& v = Structure(id, 0.05f * static_cast<float>(id));
        v.UnderConstruction = true;
        v.BuildFraction = 0.5f;
    }
    Observe();
    EXPECT_EQ(8, effects.ActiveOf(V3Kind::Site));
    // In the next frame the finished site still holds its record while the ninth looks for a free
    // one. The record is released at the end of that frame, so the count drops to 7 and returns to
    // 8 one frame later.
    visuals[0]->UnderConstruction = false; // finished, at full health: neither site nor burn
    Observe();
    EXPECT_EQ(7, effects.ActiveOf(V3Kind::Site)) << "the finished site's record goes at the end of the frame";
    Observe();
    EXPECT_EQ(8, effects.ActiveOf(V3Kind::Site)) << "the ninth takes the freed record";

    // Burning starts below half health and stops at half health, in the same frame.
    visuals.clear();
    EntityVisual& hurt = Structure(20);
    // Just under the limit. The later 0.5 is exactly on it, so the pair shows that burning needs
    // health strictly below one half.
    hurt.HealthFraction = 0.49f;
    Observe();
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Site)) << "unseen sites are retired";
    EXPECT_EQ(1, effects.ActiveOf(V3Kind::Burning));
    hurt.HealthFraction = 0.5f;
    Observe();
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Burning));

    // Destroyed and wrecked visuals are not tracked at all.
    hurt.HealthFraction = 0.2f;
    // At 0.2 health the structure would burn, so the empty pool is due to this flag alone.
    hurt.Destroyed = true;
    Observe();
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Burning));
}

TEST_F(EffectsV3Test, FlamesStandOnTheRoofAnchorsOrOnTheFallbackPoints)
{
    struct Case
    {
        const char* name;
        bool anchored;
        int32_t roofFires;
    };
    for (const Case& c :
         {Case{"two roof fires", true, 2}, Case{"no roof fire", true, 0}, Case{"no anchors", false, 0}})
    {
        SCOPED_TRACE(c.name);
        // Switching off clears the flames of the previous case and lets go of its anchors, so the
        // next call starts fresh with the ones of this case.
        effects.SetV3(false, nullptr, nullptr, nullptr);
        effects.SetV3(true, renderer.get(), nullptr, c.anchored ? &anchors : nullptr);
        anchors.RoofFires = c.roofFires;
        visuals.clear();
        EntityVisual& v = Structure(5);
        v.HealthFraction = 0.05f;        // every anchor burns
        // 60 frames of 1/60 s make one second.
        for (int32_t i = 0; i < 60; ++i) // past the flames' ignition
        {
            Observe();
        }
        Raised();
        std::vector<Vector3> expected;
        if (c.roofFires > 0)
        {
            for (int32_t k = 0; k < c.roofFires; ++k)
            {
                // Repeats the rule of TestAnchors::TryRoofFire, because these flames must stand
                // exactly where the anchors put them.
                expected.push_back({v.X + 0.001f * static_cast<float>(k + 1), v.BaseHeight + 0.02f, v.Z});
            }
        }
        else
        {
            const float roof = c.anchored ? anchors.Roof : EffectsSystem::FallbackRoofMm;
            for (int32_t k = 0; k < Presentation::FxRoofAnchors::FallbackCount; ++k)
            {
                Presentation::FxVec3 offset;
                // Uses the same helper as the effects system. It gives an offset from the
                // structure's base, so the position and base height are added afterwards.
                Presentation::FxRoofAnchors::Fallback(k, v.FootprintSize, roof, offset);
                expected.push_back(Vector3(v.X, v.BaseHeight, v.Z) + EffectsSystem::V(offset));
            }
        }
        // One quad for each flame and nothing else in the clip batch, which is why quad k can be
        // matched with point k below.
        ASSERT_EQ(static_cast<int32_t>(expected.size()), Clip().QuadCount());
        for (size_t k = 0; k < expected.size(); ++k)
        {
            // A quad has four vertices, so its first one is at k * 4. The pivot is compared
            // because the corners depend on the flame's size and on the view.
            const Vector3 pivot = Clip().Pivots()[k * 4];
            EXPECT_NEAR(expected[k].x, pivot.x, 1e-6f) << k;
            EXPECT_NEAR(expected[k].y, pivot.y, 1e-6f) << k;
            EXPECT_NEAR(expected[k].z, pivot.z, 1e-6f) << k;
            EXPECT_EQ(255 - EffectsSystem::FxFlameDepthLayer, Clip().Colors()[k * 4].a);
        }
        // Stays at 1 even in the case with two flames: the census counts the burning structure,
        // not its flames.
        EXPECT_EQ(1, effects.TakeCensus().Flames);
    }
}

TEST_F(EffectsV3Test, MovingUnitsLayDustAtTheirSpacingButNotAfterAJumpOrWhenSquads)
{
    EntityVisual& tank = Unit(1);
    Observe(); // the first sight lays nothing
    int32_t frames = 0;
    std::vector<int32_t> puffFrames;
    int32_t puffs = 0;
    // 3 mm a frame at 60 frames a second: a puff every 12.86 mm, every fourth or fifth frame.
    for (; frames < 40; ++frames)
    {
        // 3 mm in 1/60 s is 180 mm/s. The spacing of 12.86 mm is then 14 puffs a second, and 12.86
        // / 3 = 4.29 frames explains the gaps of four or five. The long frame further down gives
        // the same rate: 56 mm/s at 4 mm.
        tank.X += 0.003f;
        Observe();
        // A higher live count than in the frame before marks a new puff. The old count is
        // refreshed each frame, so puffs that retire lower the mark as well.
        if (effects.ActiveOf(V3Kind::Dust) + 0 > puffs)
        {
            puffFrames.push_back(frames);
        }
        puffs = effects.ActiveOf(V3Kind::Dust);
    }
    ASSERT_GE(puffFrames.size(), 2u);
    for (size_t i = 1; i < puffFrames.size(); ++i)
    {
        const int32_t gap = puffFrames[i] - puffFrames[i - 1];
        EXPECT_TRUE(gap == 4 || gap == 5) << gap;
    }

    // A jump of 31 mm lays nothing and drops the carried distance: with 9 mm carried before it,
    // two more 3 mm frames would reach the 12.86 mm spacing, but from nothing they do not.
    effects.ClearV3();
    Observe();
    // Three steps carry 9 mm, still under the spacing. Two more after the jump would make 15 mm
    // and lay a puff if the jump had not dropped the carried distance.
    for (int32_t i = 0; i < 3; ++i)
    {
        tank.X += 0.003f;
        Observe();
    }
    ASSERT_EQ(0, effects.ActiveOf(V3Kind::Dust));
    tank.X += 0.031f;
    Observe();
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Dust));
    for (int32_t i = 0; i < 2; ++i)
    {
        tank.X += 0.003f;
        Observe();
    }
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Dust));

    // A long frame lays at most two puffs and drops the rest of its distance: 28 mm in half a
    // second at a 4 mm spacing, then 3.5 mm more lays one puff, not two.
    effects.ClearV3();
    const std::vector<EntityVisual*> shown{&tank};
    const std::vector<EntityVisual*> wrecks;
    // Calls Observe directly and leaves out Update, so no puff ages during the half-second frames
    // and the counts below add up.
    effects.Observe(shown, wrecks, U, 0.5f, colors);
    // 28 mm at a spacing of 4 mm would be seven puffs. The limit of two keeps one slow frame from
    // filling the pool.
    tank.X += 0.028f;
    effects.Observe(shown, wrecks, U, 0.5f, colors);
    EXPECT_EQ(2, effects.ActiveOf(V3Kind::Dust));
    tank.X += 0.0035f;
    effects.Observe(shown, wrecks, U, 0.5f, colors);
    EXPECT_EQ(3, effects.ActiveOf(V3Kind::Dust));

    // A unit out of sight for a frame starts again from its first sight when it comes back.
    effects.ClearV3();
    Observe();
    tank.X += 0.003f;
    Observe();
    // The tank is missing from the visible list for this one frame, which must erase its last
    // position and its 3 mm of carried distance.
    effects.Observe({}, wrecks, U, Frame, colors);
    tank.X += 0.0035f; // with the 3 mm carried before, a puff's worth at this speed
    effects.Observe(shown, wrecks, U, 0.5f, colors);
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Dust));

    // An infantry squad raises no dust.
    visuals.clear();
    effects.ClearV3();
    EntityVisual& squad = Unit(2, EntityType::Deckhands);
    Observe();
    // 20 steps make 60 mm, over four times the spacing at which the tank laid a puff at the same
    // speed.
    for (int32_t i = 0; i < 20; ++i)
    {
        squad.X += 0.003f;
        Observe();
    }
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::Dust));
}

TEST_F(EffectsV3Test, WreckColumnsFollowTheirAnchorAndFadeWhenTheWreckIsGone)
{
    EntityVisual& wreck = Unit(7);
    wreck.Wrecked = true;
    const std::vector<EntityVisual*> wrecks{&wreck};

    // A late wreck gets a column only while a second of its smoke time is left.
    effects.TrackWreckSmoke(7, {0.1f, 0.02f, 0.1f}, 1.0f, 5.5f, false, U);
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::SmokeColumn));
    effects.TrackWreckSmoke(7, {0.1f, 0.02f, 0.1f}, 0.0f, 2.0f, false, U);
    EXPECT_EQ(0, effects.ActiveOf(V3Kind::SmokeColumn)) << "a wreck that no longer burns";
    effects.TrackWreckSmoke(7, {0.1f, 0.02f, 0.1f}, 0.8f, 2.0f, false, U);
    Vector3 base;
    float burn = 0.0f;
    float age = 0.0f;
    float life = 0.0f;
    ASSERT_TRUE(effects.TryGetColumnOf(7, base, burn, age, life));
    EXPECT_FLOAT_EQ(4.35f, life);
    EXPECT_FLOAT_EQ(0.8f, burn);
    // The same wreck is reported again. The existing column has to be found by its id, or each
    // report would add another one.
    effects.TrackWreckSmoke(7, {0.1f, 0.02f, 0.1f}, 1.0f, 2.0f, false, U);
    EXPECT_EQ(1, effects.ActiveOf(V3Kind::SmokeColumn)) << "one column per wreck";

    // It follows the wreck's smoke point; once the wreck is gone it fades out in half a second.
    anchors.Smoke = {0.15f, 0.03f, 0.1f};
    // Moves the base to the new smoke point and also takes the burn from the anchors, which is 1.
    // The fade below starts from that and not from the earlier 0.8.
    Observe(wrecks);
    ASSERT_TRUE(effects.TryGetColumnOf(7, base, burn, age, life));
    EXPECT_EQ(anchors.Smoke, base);
    // The unit is still among the visible ones here, so what ends the column is its absence from
    // the wreck list. Burn falls from 1 to 0.5 in a quarter second and reaches 0 with the next
    // one, which retires the record.
    Observe({}, 0.25f);
    ASSERT_TRUE(effects.TryGetColumnOf(7, base, burn, age, life));
    EXPECT_FLOAT_EQ(0.5f, burn);
    Observe({}, 0.25f);
    EXPECT_FALSE(effects.TryGetColumnOf(7, base, burn, age, life));
    // A failed lookup overwrites the values of the earlier successful one, so callers do not read
    // an old column.
    EXPECT_EQ(Vector3::Zero(), base);
    EXPECT_EQ(0.0f, life);

    // A death's delayed column lives on when the wreck's anchor takes it over in time.
    effects.Death(0.1f, 0.1f, 0.0f, 0.005f, false, 0.0f, U, Side::Player, colors, 3u, nullptr, true, 7);
    for (int32_t i = 0; i < 30; ++i)
    {
        Observe(wrecks);
    }
    ASSERT_TRUE(effects.TryGetColumnOf(7, base, burn, age, life));
    // A column still waiting for its delay would not have a positive age, so this shows that it
    // has started within the half second.
    EXPECT_GT(age, 0.0f);
    EXPECT_EQ(1, effects.TakeCensus().Wreck);
}

TEST_F(EffectsV3Test, ColumnsReplaceTheOneWithLeastLifeLeftButNeverABurningOne)
{
    for (int32_t i = 0; i < EffectsSystem::SmokeColumnCapacity; ++i)
    {
        // The return value is the slot taken. Free slots are filled in order, and each column gets
        // its own wreck id from 1 up.
        EXPECT_EQ(i, effects.SpawnColumn({0, 0, 0}, 42.0f, 6.0f, 0.0f, U, 1u, i + 1));
    }
    EXPECT_EQ(-1, effects.SpawnColumn({0, 0, 0}, 42.0f, 6.0f, 0.0f, U, 1u, 99)) << "every column burns";

    // A column past its burning time (age >= life - 1.5 s) may be replaced.
    effects.SpawnColumn({0, 0, 0}, 42.0f, 6.0f, 0.0f, U, 1u, 0); // still refused
    // The columns live 6 s and burn until 6 - 1.5 = 4.5 s. At 4.6 s all of them have passed that
    // point and may be replaced.
    effects.Update(4.6f);
    // Asks for a height of 100 and a life of 9 s to reach the two limits checked below, 60 and 6
    // s.
    const int32_t slot = effects.SpawnColumn({0.1f, 0, 0}, 100.0f, 9.0f, 0.5f, U, 2u, 50);
    EXPECT_EQ(0, slot) << "all have the same life left: the first";
    Vector3 base;
    float height = 0.0f;
    float life = 0.0f;
    ASSERT_TRUE(effects.TryGetNewestColumn(base, height, life));
    EXPECT_FLOAT_EQ(60.0f, height) << "capped";
    EXPECT_FLOAT_EQ(6.0f, life) << "capped";
}

TEST_F(EffectsV3Test, RecordsRetireAtTheirPoolsEnds)
{
    struct Case
    {
        const char* name;
        std::function<void()> spawn;
        V3Kind kind;
        float end;
    };
    const std::vector<Case> cases = {
        {"missile",
         [&] {
             // The colours are left at their defaults in this and the following cases because only
             // the lifetimes are checked.
             effects.SpawnMissile({0, 0, 0}, {0.2f, 0, 0}, 0.3f, false, U, {}, {}, {});
         },
         V3Kind::Missile, Presentation::FxMissile::LifeSeconds(0.3f)},
        {"shell",
         [&] {
             effects.SpawnShell({0, 0, 0}, {0.2f, 0, 0}, 1.0f, 0.01f, U, {}, {});
         },
         V3Kind::Shell, 1.06f},
        {"small explosion",
         [&] {
             effects.SpawnExplosion({0, 0, 0}, 0.01f, 0.02f, U, false, 0.0f, 1u, {}, {}, {});
         },
         V3Kind::Explosion, 1.2f},
        {"large explosion",
         [&] {
             effects.SpawnExplosion({0, 0, 0}, 0.01f, 0.02f, U, true, 0.0f, 1u, {}, {}, {});
         },
         V3Kind::Explosion, 1.6f},
        {"sprite",
         [&]
         {
             effects.SpawnSprite({0, 0, 0}, true, Presentation::FxSequence::Flare, 0.01f, 0.02f, 1, 0.01f, 0,
                                 0, 0, {}, 0);
         },
         V3Kind::Sprite, 0.01f},
        {"flare",
         [&] {
             effects.BarrageWarning({0, 0, 0}, U, Side::Player, colors, 1u);
         },
         V3Kind::Flare, 2.3f},
        {"repair",
         [&] {
             effects.FieldRepair({0, 0, 0}, 0.03f, Side::Player, colors);
         },
         V3Kind::Repair, 1.5f},
    };
    EXPECT_GT(Presentation::FxMissile::LifeSeconds(0.3f), 0.3f + 0.7f) << "the trail outlives the missile";
    // The census sees the missile while it flies and its trail while a puff of it lives.
    effects.SpawnMissile({0, 0, 0}, {0.2f, 0, 0}, 0.3f, false, U, {}, {}, {});
    EXPECT_EQ(1, effects.TakeCensus().Rocket);
    EXPECT_EQ(1, effects.TakeCensus().Trail);
    // The missile flies for 0.3 s, so at 0.5 s it has landed while its trail still shows.
    effects.Update(0.5f);
    EXPECT_EQ(0, effects.TakeCensus().Rocket);
    EXPECT_EQ(1, effects.TakeCensus().Trail);
    EXPECT_TRUE(EffectsSystem::TrailShows(0.5f, 0.3f));
    EXPECT_FALSE(EffectsSystem::TrailShows(-0.01f, 0.3f));
    // The end itself no longer counts as showing, just as a record is gone once its life is
    // reached.
    EXPECT_FALSE(EffectsSystem::TrailShows(Presentation::FxMissile::LifeSeconds(0.3f), 0.3f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        effects.ClearV3();
        c.spawn();
        // Stops 2 ms before the end, and the next step goes to 2 ms after it. Testing on both
        // sides avoids relying on sums of floats landing exactly on the end time.
        effects.Update(c.end - 0.002f);
        EXPECT_EQ(1, effects.ActiveOf(c.kind));
        effects.Update(0.004f);
        EXPECT_EQ(0, effects.ActiveOf(c.kind));
    }
}

TEST_F(EffectsV3Test, QuadAndColourHelpersFollowTheirCornerAndRoundingRules)
{
    // Scale 1 and lift 0 draw heights unchanged, so the expected corners need no conversion.
    effects.SetView(1.0f, 0.0f, Viewer);
    Presentation::FxBatch batch(4);
    batch.Begin();
    effects.GroundQuad(batch, {0, 0, 0}, 1.0f, 0.0f, {}, 0.0f, 1.0f, ColorA);
    ASSERT_EQ(1, batch.QuadCount());
    // The size is half the side, so 1 reaches from -1 to 1. Corners run from (-x, -z) to (+x, -z),
    // (+x, +z) and (-x, +z), each 0.0002 above the given point.
    const std::array<Vector3, 4> corners{
        {{-1, 0.0002f, -1}, {1, 0.0002f, -1}, {1, 0.0002f, 1}, {-1, 0.0002f, 1}}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(corners[i], batch.Positions()[i]) << i;
    }
    // A lean moves the top sideways only.
    batch.Begin();
    // The lean has a y part of 0.5, which must be ignored: the quad stays 0.05 high and its top
    // moves by the 0.01 in x alone.
    effects.StandingQuad(batch, {0, 0, 0}, 0.02f, 0.05f, {0.01f, 0.5f, 0}, {}, 0, 1, ColorA);
    ASSERT_EQ(1, batch.QuadCount());
    // Corners 0 and 1 are the bottom edge, 2 and 3 the top. Their midpoints give lean and height
    // whichever way the quad is turned.
    const Vector3 bottomMid = (batch.Positions()[0] + batch.Positions()[1]) * 0.5f;
    const Vector3 topMid = (batch.Positions()[2] + batch.Positions()[3]) * 0.5f;
    EXPECT_NEAR(0.01f, topMid.x - bottomMid.x, 1e-6f);
    EXPECT_NEAR(0.05f, topMid.y - bottomMid.y, 1e-6f);
    // Nothing for no size or no coverage.
    batch.Begin();
    effects.GroundQuad(batch, {0, 0, 0}, 0.0f, 0.0f, {}, 0, 1, ColorA);
    effects.StandingQuad(batch, {0, 0, 0}, 0.02f, 0.05f, {}, {}, 0, 0.0f, ColorA);
    EXPECT_EQ(0, batch.QuadCount());

    // A raised view with height scale 0.5 and lift 0.01 draws a relief height of 0.02 at 0.02.
    effects.SetView(0.5f, 0.01f, Viewer);
    batch.Begin();
    effects.GroundQuad(batch, {0, 0.02f, 0}, 1.0f, 0.0f, {}, 0, 1, ColorA);
    EXPECT_FLOAT_EQ(0.02f + EffectsSystem::GroundFxLift, batch.Positions()[0].y);

    EXPECT_EQ(128, EffectsSystem::Strength(ColorA, 0.5f).a) << "127.5 rounds to even";
    // This case tells the rounding rules apart. Half to even turns 0.5 into 0, where half up would
    // give 1, while 127.5 becomes 128 under both.
    EXPECT_EQ(0, EffectsSystem::Strength(ColorA, 0.5f / 255.0f).a);
    // The strength replaces the colour's own alpha of 180 and does not scale it: 0.2 x 255 = 51,
    // where scaling would give 36.
    EXPECT_EQ(51, EffectsSystem::Strength(ColorA, 0.2f).a);
    EXPECT_EQ(0, EffectsSystem::Strength(ColorA, std::nanf("")).a);
    EXPECT_EQ(255, EffectsSystem::Strength(ColorA, 3.0f).a);
    EXPECT_EQ(248, EffectsSystem::Layered255(ColorA, 7).a);
    EXPECT_EQ(ColorA.r, EffectsSystem::Layered255(ColorA, 7).r);
    // Channels are divided by 255, so 51 becomes 0.2. The alpha of 7 is ignored and the last
    // component is 1.
    const Platform::Vector4 tint = EffectsSystem::Tint({255, 0, 51, 7});
    EXPECT_EQ(Platform::Vector4(1.0f, 0.0f, 0.2f, 1.0f), tint);
}

TEST_F(EffectsV3Test, SmallAndLargeExplosionsDrawTheirOwnPieces)
{
    const Color32 chunkA{10, 20, 30, 255};
    const Color32 chunkB{200, 100, 50, 255};
    effects.SpawnExplosion({0.1f, 0, 0.1f}, 0.012f, 0.02f, U, false, 0.0f, 5u, chunkA, chunkB, ColorA);
    // At 0.2 s the flash has ended and the puff, which starts at 0.15 s, is visible, so one
    // drawing can check both.
    effects.Update(0.2f);
    Raised();
    // A small explosion draws its fireball as a clip quad and throws no debris. The renderer's
    // fireball group is used by the large one.
    EXPECT_EQ(0, renderer->CountOf(FxRenderer::Group::Fireball));
    EXPECT_EQ(0, renderer->DebrisCount());
    bool fireball = false;
    bool puff = false;
    for (int32_t q = 0; q < Clip().QuadCount(); ++q)
    {
        // The raised view writes layers into the alpha of these quads too, so 255 - layer tells
        // which piece a quad belongs to.
        const uint8_t alpha = Clip().Colors()[static_cast<size_t>(q * 4)].a;
        fireball = fireball || alpha == 255 - EffectsSystem::FxFireballDepthLayer;
        puff = puff || alpha == 255 - EffectsSystem::FxPuffDepthLayer0;
    }
    EXPECT_TRUE(fireball);
    EXPECT_TRUE(puff) << "the smoke puff rises from 0.15 s";
    EXPECT_EQ(0, renderer->Additive().QuadCount()) << "no shockwave, and the flash is over";

    effects.ClearV3();
    effects.SpawnExplosion({0.1f, 0, 0.1f}, 0.012f, 0.02f, U, true, 0.0f, 5u, chunkA, chunkB, ColorA);
    effects.Update(0.1f);
    Raised();
    EXPECT_EQ(1, renderer->CountOf(FxRenderer::Group::Fireball));
    EXPECT_GE(renderer->Additive().QuadCount(), 1) << "the shockwave";
    ASSERT_GE(renderer->DebrisCount(), 6);
    // Chunks 0, 3, 6 and 9 take the second colour: count them over every debris mesh.
    int32_t second = 0;
    // The chunks are spread over several meshes and their original order is lost, so the second
    // colour is counted over all of them.
    for (int32_t mesh = 0; mesh < FxRenderer::DebrisMeshes; ++mesh)
    {
        for (int32_t i = 0; i < renderer->CountOf(FxRenderer::Group::DebrisGroup, mesh); ++i)
        {
            second +=
                renderer->ParamsOf(FxRenderer::Group::DebrisGroup, i, mesh) == EffectsSystem::Tint(chunkB)
                    ? 1
                    : 0;
        }
    }
    // Every third chunk starting with chunk 0 is the count divided by 3, rounded up: 6 chunks give
    // 2 and 10 give 4.
    EXPECT_EQ((renderer->DebrisCount() + 2) / 3, second);
    const Platform::Vector4 params = renderer->ParamsOf(FxRenderer::Group::Fireball, 0);
    // The seed is reduced below 997 before scaling, so this offset stays under 13.1 however large
    // the seed is. Seed 5 gives 0.0655.
    EXPECT_FLOAT_EQ(static_cast<float>(5u % 997u) * 0.0131f, params.y);
}

TEST_F(EffectsV3Test, WithoutARendererOnlyTheSiteSparksAreDrawn)
{
    EntityVisual& site = Structure(3);
    site.UnderConstruction = true;
    site.BuildFraction = 0.5f;
    // SetUp has already switched this half on with a renderer. Passing null while it is on must
    // take the renderer away.
    effects.SetV3(true, nullptr, nullptr, &anchors);
    // Creates records that need the renderer to be drawn, so they must leave no trace in the batch
    // below.
    effects.Impact({0.1f, 0, 0.1f}, U, Side::Player, colors);
    int32_t drawn = 0;
    for (int32_t i = 0; i < 40; ++i)
    {
        Observe();
        Raised();
        // Sparks come and go during the 40 frames, so the largest frame is kept instead of the
        // last one.
        drawn = std::max(drawn, fx.VertexCount());
        // Whole streaks and nothing else: a leftover would mean that some other shape was drawn.
        EXPECT_EQ(0, fx.VertexCount() % EffectsSystem::StreakVertices);
    }
    EXPECT_GT(drawn, 0);
    // A single site may use at most half of the vertices set aside for site sparks.
    EXPECT_LE(drawn, EffectsSystem::SiteSparkVertices / 2);
}

TEST_F(EffectsV3Test, ASteadyFrameOfTheLayeredHalfAllocatesNothing)
{
    EntityVisual& site = Structure(1);
    site.UnderConstruction = true;
    EntityVisual& hurt = Structure(2, 0.3f);
    hurt.HealthFraction = 0.2f;
    EntityVisual& tank = Unit(3);
    // Built once outside the frame, because the fixture's Observe helper would allocate new lists
    // and spoil the count.
    const std::vector<EntityVisual*> shown = Shown();
    const std::vector<EntityVisual*> wrecks;
    const auto frame = [&]
    {
        tank.X += 0.002f;
        // A shot and a large death in each frame keep adding records, so the measured frames
        // include the replacing of old ones and not just their ageing.
        effects.Shot({0, 0.01f, 0}, {0.2f, 0.01f, 0.1f}, 0, 0, U, EntityType::Harpooners, Side::Player,
                     colors);
        effects.Death(0.2f, 0.1f, 0, 0.004f, true, 0.04f, U, Side::Opponent, colors, 9u, nullptr, true, 4);
        effects.Observe(shown, wrecks, U, Frame, colors);
        effects.Update(Frame);
        Raised();
        Flattened();
    };
    // Two seconds of frames as a warm-up, so storage that grows with use has settled before the
    // counting starts.
    for (int32_t i = 0; i < 120; ++i)
    {
        frame();
    }
    Testing::AllocationScope scope;
    for (int32_t i = 0; i < 30; ++i)
    {
        frame();
    }
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Tests
