// The classic effects as drawn: each kind's vertex and index counts and key positions at a few
// ages, its degenerate cases, the spawn rules that reshape the inputs, the helpers, and the
// records the board events spawn.

#include "EffectsSystemFixture.h"

#include "Presentation/OverlayColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

constexpr float Pi = 3.1415927f;

void ExpectNear(Platform::Vector3 actual, Platform::Vector3 expected, float tolerance,
                const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// One record of a kind drawn at several ages: what the batch receives and where.
TEST_F(EffectsSystemTest, EachKindDrawsItsBudgetAtEveryAge)
{
    struct Case
    {
        const char* name;
        std::function<void()> spawn;
        int32_t vertices;
        int32_t indices;
        bool ground;
    };
    const std::vector<Case> cases = {
        {"tracer", [this] { OneTracer(); }, 12, 18, false},
        {"flash", [this] { OneFlash(); }, 20, 30, false},
        {"directional flash",
         [this] {
             OneFlash(0.0f, {1, 0, 0});
         },
         20, 30, false},
        {"sparks", [this] { OneSparks(); }, 18, 18, false},
        {"chip", [this] { OneChip(); }, 4, 6, false},
        {"puff", [this] { OnePuff(); }, 24, 36, false},
        {"scorch", [this] { OneScorch(); }, 34, 90, false},
        {"beam", [this] { OneBeam(); }, 28, 42, false},
        {"ring", [this] { OneRing(); }, 58, 168, true},
    };
    for (const Case& c : cases)
    {
        for (float age : {0.05f, 0.3f, 0.7f, 0.95f})
        {
            effects.Clear();
            c.spawn();
            effects.Update(age);
            Raised();
            Ground(1.0f);
            const OverlayBatch& batch = c.ground ? table : fx;
            EXPECT_EQ(batch.VertexCount(), c.vertices) << c.name << " at " << age;
            EXPECT_EQ(batch.IndexCount(), c.indices) << c.name << " at " << age;
        }
    }
}

TEST_F(EffectsSystemTest, TracerHeadLeadsAndTailFollows)
{
    // (age, tail x, head x) along a 1 m line: the head arrives at 70 %, the tail leaves at 30 %.
    const std::vector<std::array<float, 3>> cases = {
        {0.2f, 0.0f, 0.2f / 0.7f}, {0.35f, 0.05f / 0.7f, 0.5f}, {0.8f, 0.5f / 0.7f, 1.0f}};
    for (const auto& [age, tail, head] : cases)
    {
        effects.Clear();
        OneTracer();
        effects.Update(age);
        Raised();
        ASSERT_EQ(fx.VertexCount(), EffectsSystem::TracerVertices) << age;
        EXPECT_NEAR(At(0).x, tail, 1e-5f) << age;
        // The outline's nose is half a width beyond the head.
        EXPECT_NEAR(At(2).x, head + 0.005f, 1e-5f) << age;
        // Its sides are a width apart, across the streak.
        EXPECT_NEAR((At(3) - At(1)).Length(), 0.01f, 1e-5f) << age;
        EXPECT_NEAR(At(3).x - At(1).x, 0.0f, 1e-6f) << age;
    }
    effects.Update(0.2f);
    EXPECT_EQ(effects.ActiveTracerCount(), 0);

    // A streak too short to see draws nothing.
    effects.SpawnTracer({0, 0, 0}, {0.000001f, 0, 0}, 1.0f, 0.01f, ColorA);
    effects.Update(0.5f);
    Raised();
    EXPECT_EQ(fx.VertexCount(), 0);
}

TEST_F(EffectsSystemTest, FlashSwellsThenFades)
{
    // The outline's tip lies at 1.2 r from the centre; r = size x envelope.
    const std::vector<std::pair<float, float>> cases = {{0.0f, 0.55f}, {0.25f, 1.0f}, {0.625f, 0.5f}};
    for (const auto& [age, radius] : cases)
    {
        effects.Clear();
        OneFlash();
        effects.Update(age);
        Raised();
        ASSERT_EQ(fx.VertexCount(), EffectsSystem::FlashVertices) << age;
        EXPECT_NEAR((At(2) - Vector3(0, 0.01f, 0)).Length(), 1.2f * radius, 1e-5f) << age;
        // The core diamond spans 0.32 r each way.
        EXPECT_NEAR((At(18) - At(16)).Length(), 0.64f * radius, 1e-5f) << age;
    }
}

TEST_F(EffectsSystemTest, DirectionalFlashPointsAlongItsForward)
{
    const Vector3 centre(0, 0.01f * 0.02f, 0); // drawn at the flat chart's height scale
    OneFlash(0.0f, {1, 0, 0});
    effects.Update(0.25f);
    Raised(0.02f); // lying flat: the forward lies in the drawing plane
    EXPECT_NEAR(At(2).x - centre.x, 1.2f, 1e-5f) << "front tip";
    EXPECT_NEAR(centre.x - At(0).x, 0.6f, 1e-5f) << "short back";

    // A forward straight at the eye has no direction left: the facing right is used.
    effects.Clear();
    OneFlash(0.0f, {0, 1, 0});
    effects.Update(0.25f);
    Raised(0.02f);
    ASSERT_EQ(fx.VertexCount(), EffectsSystem::FlashVertices);
    const Vector3 tip = At(2) - centre;
    EXPECT_NEAR(std::abs(tip.y), 0.0f, 1e-6f);
    EXPECT_NEAR(tip.Length(), 1.2f, 1e-5f);
}

TEST_F(EffectsSystemTest, SparkBurstsKeepTheirShapeFromFrameToFrame)
{
    OneSparks(9);
    OneSparks(-1);
    effects.Update(0.05f);
    Raised();
    EXPECT_EQ(fx.VertexCount(), 6 * EffectsSystem::StreakVertices) << "9 streaks stored as 6, -1 as none";
    EXPECT_EQ(effects.ActiveOf(Kind::Sparks), 2);

    // Without gravity each streak's head moves along one fixed direction.
    std::vector<Vector3> first;
    for (int32_t s = 0; s < 6; ++s)
    {
        first.push_back((At(3 * s + 1) + At(3 * s + 2)) * 0.5f - Vector3(0, 0.01f, 0));
    }
    effects.Update(0.2f);
    Raised();
    for (int32_t s = 0; s < 6; ++s)
    {
        const Vector3 head = (At(3 * s + 1) + At(3 * s + 2)) * 0.5f - Vector3(0, 0.01f, 0);
        ExpectNear(head.Normalized(), first[static_cast<size_t>(s)].Normalized(), 1e-4f, "streak direction");
        EXPECT_GT(head.Length(), first[static_cast<size_t>(s)].Length());
    }

    // A zero direction shoots up, and the colour runs hot to cool to ember.
    effects.Clear();
    effects.SpawnSparks({0, 0, 0}, {0, 0, 0}, 1, 0.0f, 1.0f, 0.0f, 0.002f, 1.0f, 0.0f, 7u, ColorA, ColorB,
                        ColorC);
    effects.Update(0.15f);
    Raised();
    ASSERT_EQ(fx.VertexCount(), 3);
    EXPECT_NEAR(At(0).x, 0.0f, 1e-6f);
    EXPECT_GT(At(0).y, 0.0f);
    EXPECT_NEAR(ColorAt(0).g, 120, 1) << "half-way from hot to cool";
    effects.Update(0.15f + 0.35f);
    Raised();
    EXPECT_NEAR(ColorAt(0).b, 120, 1) << "half-way from cool to ember";
}

// A chip's quad: vertex 3 - vertex 0 is twice its width axis, (0, sin a x flatten, cos a) x w
// for a chip with yaw 0.
TEST_F(EffectsSystemTest, ChipsFlyLandAndSettleOnAFace)
{
    struct Case
    {
        float tilt;
        float settled;
    };
    int32_t slot = 0;
    for (const Case& c : {Case{1.7f, Pi}, Case{1.4f, 0.0f}, Case{-1.7f, -Pi}})
    {
        effects.Clear();
        // Falls 0.01 m under gravity 1: lands after sqrt(0.02) s.
        effects.SpawnChip({0, 0.01f, 0}, {0, 0, 0}, 0.0f, 1.0f, 0.002f, 0.001f, 1.0f, 0.0f, 0.0f, 0.0f,
                          c.tilt, 0.0f, ColorA);
        effects.Update(std::sqrt(0.02f) + 0.121f);
        Raised();
        ASSERT_EQ(fx.VertexCount(), EffectsSystem::ChipVertices);
        const Vector3 width = (At(3) - At(0)) * 0.5f;
        ExpectNear(width, Vector3(0, std::sin(c.settled), std::cos(c.settled)) * 0.001f, 1e-6f,
                   "settled width");
        // Resting on the floor, lifted by the slot's hair (Clear keeps the cursor moving).
        const float lift =
            EffectsSystem::ChipRestLift + EffectsSystem::ChipLayerStep * static_cast<float>(slot++);
        EXPECT_NEAR((At(0) + At(2)).y * 0.5f, lift, 1e-6f) << c.tilt;
    }
}

TEST_F(EffectsSystemTest, ChipFloorAboveTheApexFallsToTheApex)
{
    // Rising at 1 m/s under gravity 10 peaks at 0.05 m, far below the asked floor of 5 m.
    effects.SpawnChip({0, 0, 0}, {0, 1, 0}, 5.0f, 10.0f, 0.002f, 0.001f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                      ColorA);
    effects.Update(0.5f);
    Raised();
    ASSERT_EQ(fx.VertexCount(), EffectsSystem::ChipVertices);
    EXPECT_NEAR((At(0) + At(2)).y * 0.5f, 0.05f + EffectsSystem::ChipRestLift, 1e-5f);
}

TEST_F(EffectsSystemTest, ChipWithoutGravityFliesUntilItShrinksAway)
{
    effects.SpawnChip({0, 0.01f, 0}, {0.1f, 0, 0}, 0.0f, 0.0f, 0.002f, 0.001f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, ColorA);
    // (age, centre x, half length)
    const std::vector<std::array<float, 3>> cases = {
        {0.5f, 0.05f, 0.002f}, {0.78f, 0.078f, 0.002f}, {0.89f, 0.089f, 0.001f}};
    float age = 0.0f;
    for (const auto& [at, x, halfLength] : cases)
    {
        effects.Update(at - age);
        age = at;
        Raised();
        ASSERT_EQ(fx.VertexCount(), EffectsSystem::ChipVertices) << at;
        const Vector3 centre = (At(0) + At(2)) * 0.5f;
        EXPECT_NEAR(centre.x, x, 1e-5f) << at;
        EXPECT_NEAR(centre.y, 0.01f + EffectsSystem::ChipRestLift, 1e-6f) << at;
        EXPECT_NEAR((At(1) - At(0)).x * 0.5f, halfLength, 1e-5f) << at;
    }
}

TEST_F(EffectsSystemTest, ChipsAreSquashedByTheViewHeightAndShadedByTheKeyLight)
{
    // Tilted a quarter turn, the width axis stands upright; the relief's squash flattens it.
    effects.SpawnChip({0, 0.01f, 0}, {0, 0, 0}, 0.0f, 0.0f, 0.002f, 0.001f, 1.0f, 0.0f, 0.0f, 0.0f, Pi / 2.0f,
                      0.0f, Color32(200, 100, 50, 255));
    effects.Update(0.1f);
    for (float heightScale : {1.0f, 0.5f, 0.01f})
    {
        Raised(heightScale);
        EXPECT_NEAR((At(3) - At(0)).y * 0.5f, 0.001f * std::max(heightScale, EffectsSystem::MinFlatten),
                    1e-6f)
            << heightScale;
    }
    // Normal (0, 0, 1) against the key light: 0.62 + 0.38 x 0.439679.
    const float k = 0.62f + 0.38f * 0.439679f;
    EXPECT_EQ(ColorAt(0), Color32(static_cast<uint8_t>(200 * k), static_cast<uint8_t>(100 * k),
                                  static_cast<uint8_t>(50 * k), 255));
}

TEST_F(EffectsSystemTest, PuffGrowsDriftsAndShrinks)
{
    effects.SpawnPuff({0, 0.01f, 0}, {0.1f, 0, 0}, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, ColorA, ColorB);
    // (age, radius); the drift slows: x = age (1 - 0.35 t) x 0.1.
    const std::vector<std::pair<float, float>> cases = {{0.5f, 0.875f}, {0.8f, 0.992f * 0.5f}};
    float age = 0.0f;
    for (const auto& [at, radius] : cases)
    {
        effects.Update(at - age);
        age = at;
        Raised();
        ASSERT_EQ(fx.VertexCount(), EffectsSystem::PuffVertices) << at;
        // Rim points 0 and 5 are opposite: vertices 0 and 7 of the body quads.
        EXPECT_NEAR((At(7) - At(0)).Length(), 2.0f * radius, 1e-5f) << at;
        const Vector3 centre = (At(0) + At(7)) * 0.5f;
        EXPECT_NEAR(centre.x, at * (1.0f - 0.35f * at) * 0.1f, 1e-5f) << at;
    }
    // The highlight is the body colour brightened.
    const Color32 body = ColorAt(0);
    EXPECT_EQ(ColorAt(16), EffectsSystem::Shade(body, EffectsSystem::PuffLit));
}

TEST_F(EffectsSystemTest, ScorchStartsAtHalfSizeAndWeightScalesIt)
{
    OneScorch();
    Ground(0.0f);
    ASSERT_EQ(table.VertexCount(), EffectsSystem::ScorchVertices);
    // R = 0.5 at age 0: the first outer disc sits 0.2 R off the centre with radius 0.7 R, the
    // core (the last disc) has radius 0.42 R.
    ExpectNear(table.Positions()[0], {0.1f, 0.002f, 0}, 1e-6f, "first disc centre");
    EXPECT_NEAR(table.Positions()[1].x, 0.1f + 0.35f, 1e-6f);
    ExpectNear(table.Positions()[27], {0.04f, 0.002f, 0}, 1e-6f, "core centre");
    EXPECT_NEAR(table.Positions()[28].x - table.Positions()[27].x, 0.21f, 1e-6f);

    // On the relief the core is lifted a further hair.
    effects.Update(0.1f);
    Raised(1.0f, 0.0f);
    EXPECT_NEAR(At(27).y - At(0).y, EffectsSystem::ScorchCoreLayer, 1e-7f);
    // A view partly risen draws the table copy at the remaining weight.
    Ground(0.51f);
    EXPECT_NEAR(table.Positions()[1].x - table.Positions()[0].x, 0.7f * 0.5f, 1e-5f);
}

TEST_F(EffectsSystemTest, RingsEaseOutwardAndKeepAHairline)
{
    OneRing(0.0f);
    // (age, inner, outer) for 0.01 -> 0.03 with width 0: never thinner than 0.0004.
    const std::vector<std::array<float, 3>> cases = {
        {0.0f, 0.0096f, 0.01f}, {0.5f, 0.025f - 0.0004f, 0.025f}, {0.9f, 0.0298f - 0.0004f, 0.0298f}};
    float age = 0.0f;
    for (const auto& [at, inner, outer] : cases)
    {
        effects.Update(at - age);
        age = at;
        Ground(1.0f);
        ASSERT_EQ(table.VertexCount(), EffectsSystem::RingVertices) << at;
        EXPECT_NEAR(table.Positions()[0].x, inner, 1e-6f) << at;
        EXPECT_NEAR(table.Positions()[1].x, outer, 1e-6f) << at;
        EXPECT_FLOAT_EQ(table.Positions()[0].y, 0.002f) << "rings are drawn where they were put";
    }
    // A wider ring thins as it grows.
    effects.Clear();
    OneRing(0.004f);
    effects.Update(0.5f);
    Ground(1.0f);
    EXPECT_NEAR(table.Positions()[1].x - table.Positions()[0].x, 0.002f, 1e-6f);
}

TEST_F(EffectsSystemTest, BeamGrowsWithTheViewAndCarriesMotes)
{
    OneBeam();
    // Fully grown from a quarter of its life; its height follows the view's height scale, but
    // not below a quarter.
    effects.Update(0.3f);
    for (float heightScale : {1.0f, 0.5f, 0.1f})
    {
        Raised(heightScale);
        ASSERT_EQ(fx.VertexCount(), EffectsSystem::BeamVertices) << heightScale;
        EXPECT_NEAR(At(1).y - At(0).y, 0.07f * std::max(heightScale, 0.25f), 1e-6f) << heightScale;
    }
    // Half-grown at an eighth: smoothstep(0.5) = 0.5.
    effects.Clear();
    OneBeam();
    effects.Update(0.125f);
    Raised();
    EXPECT_NEAR(At(1).y - At(0).y, 0.035f, 1e-6f);

    // No width: neither quads nor motes.
    effects.Clear();
    OneBeam(0.0f);
    effects.Update(0.3f);
    Raised();
    EXPECT_EQ(fx.VertexCount(), 0);
}

TEST(EffectsSystemHelpers, RandomLandingSparkAndShade)
{
    using Presentation::EffectsSystem;
    uint32_t state = 1;
    EXPECT_FLOAT_EQ(EffectsSystem::NextRandom(state), 270369.0f / 16777215.0f);
    EXPECT_EQ(state, 270369u);
    state = 0x00FFFFFFu;
    for (int32_t i = 0; i < 1000; ++i)
    {
        const float r = EffectsSystem::NextRandom(state);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }

    // (y0, vy, g, floor, landing)
    const std::vector<std::array<float, 5>> landings = {
        {0.01f, 0.0f, 1.0f, 0.0f, std::sqrt(0.02f)}, // falls
        {0.0f, 1.0f, 10.0f, 0.0f, 0.2f},             // up and back down
        {0.0f, 1.0f, 10.0f, 0.05f, 0.1f},            // floor at the apex
        {0.0f, 1.0f, 10.0f, 1.0f, 0.1f},             // never reaches the floor: lands at the apex
        {0.0f, -1.0f, 10.0f, 1.0f, 0.0f},            // already below and falling
        {0.0f, 1.0f, 0.0f, 0.0f, std::numeric_limits<float>::max()},
        {0.0f, 1.0f, -1.0f, 0.0f, std::numeric_limits<float>::max()},
    };
    for (const auto& [y0, vy, g, floor, landing] : landings)
    {
        EXPECT_NEAR(EffectsSystem::LandingTime(y0, vy, g, floor), landing, 1e-6f)
            << y0 << " " << vy << " " << g;
    }

    // The launch speed has died away at the end of the life: v t - v t^2 / 2 life.
    const Platform::Vector3 p = EffectsSystem::SparkAt({1, 2, 3}, {0, 0, 1}, 2.0f, 4.0f, 0.5f, 0.5f);
    EXPECT_NEAR(p.z, 3.0f + 2.0f * 0.25f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f - 4.0f * 0.125f, 1e-6f);

    EXPECT_EQ(EffectsSystem::Shade({200, 100, 3, 7}, 1.3f), Platform::Color32(255, 130, 3, 7));
    EXPECT_EQ(EffectsSystem::Shade({200, 101, 3, 7}, 0.5f), Platform::Color32(100, 50, 1, 7));
    EXPECT_EQ(EffectsSystem::Channel(10, -1.0f), 0);
    EXPECT_EQ(EffectsSystem::Channel(10, std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(EffectsSystemTest, BoardEventsSpawnTheirRingsPuffsFlashesAndBeams)
{
    const Presentation::OverlayColors colors(false);
    const float u = 0.001f;
    struct Case
    {
        const char* name;
        std::function<void()> event;
        std::array<int32_t, 8> counts; // tracer, flash, sparks, chip, puff, scorch, ring, beam
    };
    const std::vector<Case> cases = {
        {"started",
         [&] { effects.ConstructionStarted(0.1f, 0.2f, 0.01f, 0.04f, u, colors); },
         {0, 0, 0, 0, 8, 0, 1, 0}},
        {"completed",
         [&] { effects.ConstructionCompleted(0.1f, 0.2f, 0.01f, 0.04f, 0.02f, u, Side::Opponent, colors); },
         {0, 5, 0, 0, 0, 0, 2, 0}},
        {"produced",
         [&] { effects.UnitProduced(0.1f, 0.2f, 0.01f, 0.015f, u, Side::Player, colors); },
         {0, 1, 0, 0, 0, 0, 2, 0}},
        {"relay",
         [&] {
             effects.RelayCapture({0.1f, 0.03f, 0.2f}, u, colors);
         },
         {0, 1, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        effects.Clear();
        c.event();
        for (int32_t kind = 0; kind < 8; ++kind)
        {
            EXPECT_EQ(effects.ActiveOf(static_cast<Kind>(kind)), c.counts[static_cast<size_t>(kind)])
                << c.name << " kind " << kind;
        }
    }

    // Construction finished: the team ring first, then the white footprint ring on the table.
    effects.Clear();
    effects.ConstructionCompleted(0.1f, 0.2f, 0.01f, 0.04f, 0.02f, u, Side::Opponent, colors);
    effects.Update(0.01f);
    Ground(1.0f);
    ASSERT_EQ(table.VertexCount(), 2 * EffectsSystem::RingVertices);
    EXPECT_EQ(table.Colors()[0], colors.TeamLightOf(Side::Opponent));
    EXPECT_EQ(table.Colors()[EffectsSystem::RingVertices], colors.White);
    EXPECT_FLOAT_EQ(table.Positions()[0].y, 0.002f);
    // The roof glint waits 0.04 s and the corner glints longer: nothing is drawn yet.
    Raised();
    EXPECT_EQ(fx.VertexCount(), 0);
    effects.Update(0.04f);
    Raised();
    ASSERT_EQ(fx.VertexCount(), EffectsSystem::FlashVertices);
    EXPECT_EQ(ColorAt(0), colors.GlintEdge);
    EXPECT_NEAR((At(0) + At(2)).y * 0.5f, 0.03f, 1e-6f) << "on the roof";
    effects.Update(0.2f);
    Raised();
    EXPECT_EQ(fx.VertexCount(), 5 * EffectsSystem::FlashVertices) << "the four corners follow";

    // The relay shows the player's colours whoever the board reveals it for.
    effects.Clear();
    effects.RelayCapture({0.1f, 0.03f, 0.2f}, u, colors);
    effects.Update(0.2f);
    Raised();
    ASSERT_EQ(fx.VertexCount(), EffectsSystem::FlashVertices + EffectsSystem::BeamVertices);
    EXPECT_EQ(ColorAt(0), colors.ChipEnamelOf(Side::Player)) << "flash outline";
    EXPECT_EQ(ColorAt(EffectsSystem::FlashVertices), colors.TeamOf(Side::Player)) << "beam";
    // Half-grown after an eighth of its 1.6 s: 70 u x smoothstep(0.5).
    EXPECT_NEAR(At(EffectsSystem::FlashVertices + 1).y - At(EffectsSystem::FlashVertices).y, 0.035f, 1e-6f);

    // Construction started: eight dust puffs around the footprint, one every 12 ms.
    effects.Clear();
    effects.ConstructionStarted(0.1f, 0.2f, 0.01f, 0.04f, u, colors);
    effects.Update(0.03f);
    Raised();
    EXPECT_EQ(fx.VertexCount(), 3 * EffectsSystem::PuffVertices);
}

} // namespace
} // namespace Duskvane::Tests
