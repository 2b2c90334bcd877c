// The effects system's frame: pools and their slot rule, ageing, delays, Clear, the shot seed,
// the view state and the depth layers of the flattened view, the whole-frame budgets, and a
// steady frame that allocates nothing.

#include "EffectsSystemFixture.h"

#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

// Comparisons with NaN are false, so a clamp or an "age reached its duration" check can let it
// slip through. The tests below pass it as a duration, a delay, a height scale and a rise, and
// expect a defined result each time.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(EffectsSystemTest, PoolsReportTheirCapacitiesAndStartEmpty)
{
    // The last two entries are not enumerators. CapacityOf must still answer them, with the same 4
    // as Beam, and ActiveOf must answer 0 instead of indexing past the pools.
    const std::vector<std::pair<Kind, int32_t>> cases = {
        {Kind::Tracer, 64},         {Kind::Flash, 40},          {Kind::Sparks, 32}, {Kind::Chip, 96},
        {Kind::Puff, 32},           {Kind::Scorch, 10},         {Kind::Ring, 48},   {Kind::Beam, 4},
        {static_cast<Kind>(99), 4}, {static_cast<Kind>(-1), 4},
    };
    for (const auto& [kind, capacity] : cases)
    {
        EXPECT_EQ(EffectsSystem::CapacityOf(kind), capacity) << static_cast<int32_t>(kind);
        EXPECT_EQ(effects.ActiveOf(kind), 0) << static_cast<int32_t>(kind);
    }
    EXPECT_EQ(effects.ActiveCount(), 0);
    // Starts at a non-zero value so that the check after the failed call proves the call wrote
    // zeros, not that the vector was zero to begin with.
    Vector3 from{9, 9, 9};
    Vector3 to;
    Color32 color;
    EXPECT_FALSE(effects.TryGetNewestTracer(from, to, color));
    EXPECT_EQ(from, Vector3(0, 0, 0));
    Vector3 flash{9, 9, 9};
    EXPECT_FALSE(effects.TryGetNewestFlash(flash));
}

TEST_F(EffectsSystemTest, AFullPoolReplacesItsOldestRecord)
{
    // The bound is inclusive, so this makes 65 spawns for 64 slots. The tracer from x = 64 takes
    // the slot of the one from x = 0, the live count stays at 64, and the newest tracer is the
    // replacement.
    for (int32_t i = 0; i <= EffectsSystem::TracerCapacity; ++i)
    {
        const float x = static_cast<float>(i);
        effects.SpawnTracer({x, 0, 0}, {x, 0, 1}, 1.0f, 0.01f, ColorA);
    }
    EXPECT_EQ(effects.ActiveTracerCount(), EffectsSystem::TracerCapacity);
    Vector3 from;
    Vector3 to;
    Color32 color;
    ASSERT_TRUE(effects.TryGetNewestTracer(from, to, color));
    EXPECT_EQ(from, Vector3(64, 0, 0));
    EXPECT_EQ(to, Vector3(64, 0, 1));
    EXPECT_EQ(color, ColorA);

    // The chips' flattened layer follows the pool slot: the 97th chip lands in slot 0 (layer 2)
    // in place of the first one, and the second one still sits in slot 1.
    // Told apart after shading by which channels stay zero.
    const Color32 first(0, 0, 255, 255);
    // Shading scales the channels, so exact colours cannot be compared afterwards, but a zero
    // channel stays zero and an equal grey stays grey. That is what the classification below
    // relies on.
    const Color32 second(0, 255, 0, 255);
    const Color32 last(255, 255, 255, 255);
    OneChip(first);
    OneChip(second);
    // Starts at 2 because two chips are already in the pool. These fillers use ColorA, whose
    // channels are all different and non-zero, so they fall into class 0 below.
    for (int32_t i = 2; i < EffectsSystem::ChipCapacity; ++i)
    {
        OneChip();
    }
    OneChip(last);
    EXPECT_EQ(effects.ActiveOf(Kind::Chip), EffectsSystem::ChipCapacity);
    Flattened();
    // Holds the alpha last seen for each class: 0 the fillers, 1 the first chip, 2 the second, 3
    // the last. A class that stays at -1 was not drawn at all.
    std::vector<int32_t> seen(4, -1);
    for (int32_t v = 0; v < fx.VertexCount(); ++v)
    {
        const Color32 c = ColorAt(v);
        const int32_t which = c.r == 0 && c.g == 0       ? 1
                              : c.r == 0 && c.b == 0     ? 2
                              : c.r == c.g && c.g == c.b ? 3
                                                         : 0;
        seen[static_cast<size_t>(which)] = c.a;
    }
    EXPECT_EQ(seen[1], -1) << "the first chip was replaced";
    // Chip layers start at 2, so slot 1 has layer 3 and alpha 252, and slot 0 has layer 2 and
    // alpha 253. The second chip keeping 252 shows that the replacement moved no other record.
    EXPECT_EQ(seen[2], 255 - 3);
    EXPECT_EQ(seen[3], 255 - 2);
}

TEST_F(EffectsSystemTest, DelayedRecordsCountAsLiveButDrawFromAgeZero)
{
    // One entry for each spawn helper of the fixture that takes a delay. All of them wait 0.3 s.
    const std::vector<std::pair<const char*, std::function<void()>>> delayed = {
        {"flash", [this] { OneFlash(0.3f); }},
        {"sparks", [this] { OneSparks(6, 0.3f); }},
        {"chip", [this] { OneChip(ColorA, 0.3f); }},
        {"puff", [this] { OnePuff(0.3f); }},
    };
    for (const auto& [name, spawn] : delayed)
    {
        // Starts each case from empty pools, so the live count of exactly 1 belongs to the record
        // just spawned.
        effects.Clear();
        spawn();
        EXPECT_EQ(effects.ActiveCount(), 1) << name;
        Raised();
        EXPECT_EQ(fx.VertexCount(), 0) << name;
        // At 0.25 s the record is still 0.05 s short of its delay. The next step takes it to 0.35
        // s, which is 0.05 s into its own life, and it must then draw.
        effects.Update(0.25f);
        Raised();
        EXPECT_EQ(fx.VertexCount(), 0) << name << " still waiting";
        effects.Update(0.1f);
        Raised();
        EXPECT_GT(fx.VertexCount(), 0) << name;
    }
}

TEST_F(EffectsSystemTest, RecordsRetireOnceTheirDurationIsReached)
{
    OneTracer(0.0f); // raised to the shortest duration, 0.01 s
    OneTracer(NaN);  // treated the same, instead of never retiring
    OneTracer(0.5f);
    // The first step leaves the two shortest tracers at 0.006 s, under the 0.01 s minimum. The
    // second takes them to 0.012 s and both retire, while the third lasts until the total of 0.502
    // s passes its 0.5 s.
    effects.Update(0.006f);
    EXPECT_EQ(effects.ActiveTracerCount(), 3);
    effects.Update(0.006f);
    EXPECT_EQ(effects.ActiveTracerCount(), 1);
    effects.Update(0.49f);
    EXPECT_EQ(effects.ActiveTracerCount(), 0);

    // A non-number delay starts at once rather than freezing the record.
    OneFlash(NaN);
    // Drawn without any Update in between, so the full vertex count shows that the flash is
    // already running at age zero.
    Raised();
    EXPECT_EQ(fx.VertexCount(), EffectsSystem::FlashVertices);
    effects.Update(1.0f);
    EXPECT_EQ(effects.ActiveCount(), 0);
}

TEST_F(EffectsSystemTest, ClearRetiresEverythingButKeepsCursorsAndSeed)
{
    // A fresh system supplies the second seed of the sequence. The tested system takes its first
    // seed before the spawns and must give this same second one afterwards, so neither those
    // spawns nor Clear may step the seed state.
    EffectsSystem reference;
    reference.NextSeed();
    const uint32_t expectedSeed = reference.NextSeed();

    effects.NextSeed();
    OneChip();
    OneChip();
    OneChip();
    OneTracer();
    OneFlash();
    OneScorch();
    OneRing();
    OneBeam();
    OnePuff();
    OneSparks();
    // Three chips and one record of each of the other seven kinds.
    EXPECT_EQ(effects.ActiveCount(), 10);
    effects.Clear();
    EXPECT_EQ(effects.ActiveCount(), 0);
    // Solids and ground marks go to different batches, so both have to be drawn to show that
    // nothing is left.
    Raised();
    Ground(0.0f);
    EXPECT_EQ(fx.VertexCount(), 0);
    EXPECT_EQ(table.VertexCount(), 0);

    EXPECT_EQ(effects.NextSeed(), expectedSeed);
    OneChip();
    Flattened();
    ASSERT_EQ(fx.VertexCount(), EffectsSystem::ChipVertices);
    // The three earlier chips used slots 0 to 2. Because Clear keeps the cursor, this one goes to
    // slot 3, with layer 2 + 3 = 5 and alpha 250. A cursor reset to 0 would give 253.
    EXPECT_EQ(ColorAt(0).a, 255 - (EffectsSystem::ChipDepthLayer0 + 3)) << "the chip went to slot 3";
}

TEST_F(EffectsSystemTest, NextSeedStepsTheSharedStateWithWrappingArithmetic)
{
    // 0x2545F491 x 1664525 + 1013904223 wraps past 2^32; bit 0 is set on the answer only.
    EXPECT_EQ(effects.NextSeed(), 0xE29724BDu);
    // Shows that the state is kept without the forced bit. In the low byte, 0x91 x 0x0D + 0x5F
    // ends in 0xBC, which is answered as 0xBD. Stepping on from 0xBC ends in 0xEB as expected
    // here, while stepping from 0xBD would end in 0xF8.
    EXPECT_EQ(effects.NextSeed(), 0x8D1AB8EBu);
    EXPECT_EQ(effects.NextSeed(), 0x1B6AF94Fu);
}

// A plain TEST is enough because Raise is static. Its suite name must differ from the fixture's,
// since GoogleTest does not allow TEST and TEST_F in one suite.
TEST(EffectsSystem, RaiseRampsFromTheFlatChartToTheRisenBoard)
{
    // The ramp starts at 0.02 and spans the remaining 0.98, so 0.51 gives 0.49 / 0.98 = 0.5.
    // Values outside the ramp are held to 0 and 1, and a non-number counts as flat.
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f}, {0.02f, 0.0f}, {0.51f, 0.5f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {NaN, 0.0f},
    };
    for (const auto& [heightScale, raise] : cases)
    {
        EXPECT_NEAR(Presentation::EffectsSystem::Raise(heightScale), raise, 1e-6f) << heightScale;
    }
}

// The alpha byte of each piece: its colour's own alpha in the raised views, 255 - layer in the
// flattened one where the piece has a layer.
TEST_F(EffectsSystemTest, FlattenedViewWritesDepthLayersIntoAlpha)
{
    struct Case
    {
        const char* name;
        std::function<void()> spawn;
        // (first vertex, own alpha, flattened alpha) of each piece.
        std::vector<std::array<int32_t, 3>> pieces;
    };
    // Where both alphas are equal the piece has no layer and keeps its own alpha in both views.
    // Otherwise 254 is layer 1 and 253 is layer 2. A 0 marks an alpha that is not checked, as with
    // the raised alpha of the puff.
    const std::vector<Case> cases = {
        {"tracer", [this] { OneTracer(); }, {{0, 170, 170}, {4, 180, 254}, {8, 160, 253}}},
        {"flash", [this] { OneFlash(); }, {{0, 180, 180}, {8, 170, 254}, {16, 160, 253}}},
        {"sparks", [this] { OneSparks(1); }, {{0, 170, 170}}},
        {"chip", [this] { OneChip(); }, {{0, 180, 253}}},
        {"puff", [this] { OnePuff(); }, {{0, 0, 255}, {16, 0, 254}}},
        {"scorch", [this] { OneScorch(); }, {{0, 170, 170}, {27, 180, 254}}},
        {"beam", [this] { OneBeam(); }, {{0, 180, 180}, {4, 170, 254}, {8, 170, 253}}},
    };
    for (const Case& c : cases)
    {
        effects.Clear();
        c.spawn();
        // The records last 1 s and have no delay, so at 0.3 s each of them is part way through its
        // life and draws its pieces.
        effects.Update(0.3f);
        Raised();
        const int32_t raisedCount = fx.VertexCount();
        // Has to be a copy: Flattened begins the same batch again and overwrites these colours.
        std::vector<Color32> raised(fx.Colors().begin(), fx.Colors().begin() + raisedCount);
        Flattened();
        ASSERT_EQ(fx.VertexCount(), raisedCount) << c.name;
        for (const auto& [first, own, layered] : c.pieces)
        {
            if (own != 0)
            {
                EXPECT_EQ(raised[static_cast<size_t>(first)].a, own) << c.name << " vertex " << first;
            }
            if (layered != 0)
            {
                EXPECT_EQ(ColorAt(first).a, layered) << c.name << " vertex " << first;
            }
            // Only alpha carries the layer. Red must match between the views, so the shading may
            // not depend on which one is drawn.
            EXPECT_EQ(ColorAt(first).r, raised[static_cast<size_t>(first)].r) << c.name;
        }
    }
}

TEST_F(EffectsSystemTest, LayersFollowThePoolIndexOfChipsAndPuffs)
{
    for (int32_t i = 0; i < 21; ++i)
    {
        OneChip();
    }
    for (int32_t i = 0; i < 6; ++i)
    {
        OnePuff();
    }
    effects.Update(0.3f);
    Flattened();
    // Chips come before puffs in the batch, so the first puff starts after all 21 chips.
    const int32_t chips = 21 * EffectsSystem::ChipVertices;
    // Slot 20 wraps to 20 - 16 = 4, which gives layer 2 + 4 = 6 and alpha 249. Slot 17 wraps to 1
    // and shares layer 3 with slot 1.
    EXPECT_EQ(ColorAt(20 * EffectsSystem::ChipVertices).a, 249);
    EXPECT_EQ(ColorAt(17 * EffectsSystem::ChipVertices).a, 255 - 3) << "16 layers repeat";
    const int32_t puff5 = chips + 5 * EffectsSystem::PuffVertices;
    // The puff in slot 5 writes layers 2 and 3, not 10 and 11, so puff layers repeat as well. Its
    // second piece starts 16 vertices in and lies one layer above the first.
    EXPECT_EQ(ColorAt(puff5).a, 253);
    EXPECT_EQ(ColorAt(puff5 + 16).a, 252);
}

TEST_F(EffectsSystemTest, ScorchesMoveFromTheTableToTheReliefAsTheViewRises)
{
    OneScorch();
    effects.Update(0.2f);
    struct Case
    {
        float heightScale;
        bool onTable;
        bool onRelief;
    };
    // The three scales are one below the start of the raise ramp, one inside it and one at its
    // end. Inside the ramp the scorch is drawn in both batches at once, so the change from table
    // to relief has no gap.
    for (const Case& c : {Case{0.01f, true, false}, Case{0.5f, true, true}, Case{1.0f, false, true}})
    {
        Ground(c.heightScale);
        Raised(c.heightScale, 0.003f);
        EXPECT_EQ(table.VertexCount(), c.onTable ? EffectsSystem::ScorchVertices : 0) << c.heightScale;
        EXPECT_EQ(fx.VertexCount(), c.onRelief ? EffectsSystem::ScorchVertices : 0) << c.heightScale;
        if (c.onTable)
        {
            // The table copy lies at a fixed height. The lift of 0.003 given to the raised view
            // does not reach it.
            EXPECT_FLOAT_EQ(table.Positions()[0].y, 0.002f);
        }
        if (c.onRelief)
        {
            // The scorch was spawned at height 0, so scaling adds nothing and only the lift and
            // the scorch's own offset remain.
            EXPECT_FLOAT_EQ(At(0).y, 0.003f + EffectsSystem::ScorchLift);
        }
    }
    // Full weight at both ends: the first outer disc's radius is 0.7 R.
    Ground(0.0f);
    Raised(1.0f);
    // Vertex 0 is the disc's centre and vertex 1 is on its rim along x. With a scorch radius of 1
    // their distance in x is the 0.7 itself.
    EXPECT_NEAR(table.Positions()[1].x - table.Positions()[0].x, 0.7f, 1e-5f);
    EXPECT_NEAR(At(1).x - At(0).x, 0.7f, 1e-5f);
}

TEST_F(EffectsSystemTest, BillboardsLieFlatAtRaiseZeroAndFaceTheViewerAtOne)
{
    OneFlash();
    effects.Update(0.25f);
    const Vector3 centre(0, 0.01f, 0);
    // How far the outline star's vertices spread in height.
    auto heightSpan = [this]
    {
        float lo = std::numeric_limits<float>::max();
        float hi = -lo;
        for (int32_t v = 0; v < 8; ++v)
        {
            lo = std::min(lo, At(v).y);
            hi = std::max(hi, At(v).y);
        }
        return hi - lo;
    };
    // 0.02 is the last height scale at which Raise still gives 0.
    Raised(0.02f);
    EXPECT_LT(heightSpan(), 1e-6f) << "lying flat";
    Raised(1.0f);
    EXPECT_GT(heightSpan(), 0.5f);
    // At raise 1 the star stands across the line to the viewer.
    for (int32_t v = 0; v < 8; ++v)
    {
        // The star is turned about its centre, so each vertex offset must be at a right angle to
        // the direction from the centre to the viewer.
        EXPECT_NEAR(Vector3::Dot(At(v) - centre, (Viewer - centre).Normalized()), 0.0f, 1e-5f) << v;
    }
    // The flattened view with no rise (a non-number too) and no camera direction faces up.
    for (float rise : {0.0f, NaN})
    {
        Flattened(rise, Vector3(0, 0, 0));
        EXPECT_LT(heightSpan(), 1e-6f) << rise;
        EXPECT_FLOAT_EQ(At(0).y, 0.01f) << "heights are drawn as they are";
    }
    // Turned toward the virtual camera.
    Flattened(0.0f, Vector3(0, 0, -2));
    // The direction has length 2, so it must be normalized or the star would change size. Facing
    // along z through a centre at z = 0 puts the whole star in the plane z = 0.
    for (int32_t v = 0; v < 8; ++v)
    {
        EXPECT_NEAR(At(v).z, 0.0f, 1e-6f) << v;
    }
}

TEST_F(EffectsSystemTest, RaisedHeightsAreScaledAndLifted)
{
    OneFlash();
    effects.Update(0.25f);
    Raised(0.5f, 0.004f);
    // The outline star's first diamond is centred on the drawn position.
    const Vector3 middle = (At(0) + At(2)) * 0.5f;
    EXPECT_NEAR(middle.y, 0.004f + 0.01f * 0.5f, 1e-6f);
}

// Every pool full, every piece drawn: the batches receive exactly the budgets they are sized for.
TEST_F(EffectsSystemTest, FullPoolsFillTheirBudgetsExactly)
{
    // Written as pool size times vertices per record, in the order tracer, flash, sparks, chip,
    // puff, beam, scorch, which comes to 3748. A change to a pool or to the shape of a piece must
    // be matched here and in the index sum below.
    EXPECT_EQ(EffectsSystem::MaxSolidVertices,
              64 * 12 + 40 * 20 + 32 * 6 * 3 + 96 * 4 + 32 * 24 + 4 * 28 + 10 * 34);
    EXPECT_EQ(EffectsSystem::MaxSolidIndices,
              64 * 18 + 40 * 30 + 32 * 6 * 3 + 96 * 6 + 32 * 36 + 4 * 42 + 10 * 90);
    EXPECT_EQ(EffectsSystem::MaxGroundVertices, 10 * 34 + 48 * 58);
    EXPECT_EQ(EffectsSystem::MaxGroundIndices, 10 * 90 + 48 * 168);
    EXPECT_EQ(EffectsSystem::MaxSolidVerticesV3,
              EffectsSystem::MaxSolidVertices + EffectsSystem::SiteSparkVertices);
    EXPECT_EQ(EffectsSystem::MaxSolidIndicesV3,
              EffectsSystem::MaxSolidIndices + EffectsSystem::SiteSparkIndices);
    EXPECT_EQ(EffectsSystem::EffectsVertexBudget,
              EffectsSystem::SolidBatchVertices +
                  4 * (EffectsSystem::MaxClipQuads + EffectsSystem::MaxAdditiveQuads +
                       EffectsSystem::MaxMultiplyQuads));
    EXPECT_EQ(EffectsSystem::SolidBatchVertices, OverlayBatch::EffectsVertices);
    EXPECT_EQ(EffectsSystem::EffectsVertexBudget, OverlayBatch::EffectsIndices);

    // 96 is the chip pool's capacity, the largest of all, so the other pools are full too and have
    // replaced their oldest records.
    for (int32_t i = 0; i < 96; ++i)
    {
        OneTracer();
        OneFlash();
        OneSparks();
        OneChip();
        OnePuff();
        OneScorch();
        OneRing();
        OneBeam();
    }
    effects.Update(0.3f);
    // Scorches count in both budgets. Scale 1 draws them all into the solids and scale 0 draws
    // them all onto the table, so each batch reaches its maximum.
    Raised(1.0f);
    Ground(0.0f);
    EXPECT_EQ(fx.VertexCount(), EffectsSystem::MaxSolidVertices);
    EXPECT_EQ(fx.IndexCount(), EffectsSystem::MaxSolidIndices);
    EXPECT_EQ(fx.DroppedPrimitives(), 0);
    EXPECT_EQ(table.VertexCount(), EffectsSystem::MaxGroundVertices);
    EXPECT_EQ(table.IndexCount(), EffectsSystem::MaxGroundIndices);
    Flattened(0.7f, Vector3(0.2f, 1.0f, -0.3f));
    EXPECT_EQ(fx.VertexCount(), EffectsSystem::MaxSolidVertices);
    EXPECT_EQ(fx.IndexCount(), EffectsSystem::MaxSolidIndices);
}

TEST_F(EffectsSystemTest, TheSameCallsDrawTheSameBytes)
{
    // Takes the system and both batches as parameters, so the same script can run on two separate
    // sets. The parameter named effects hides the fixture's member.
    auto play = [](EffectsSystem& effects, OverlayBatch& batch, OverlayBatch& ground)
    {
        for (int32_t i = 0; i < 5; ++i)
        {
            const float x = 0.01f * static_cast<float>(i);
            effects.SpawnTracer({x, 0, 0}, {x, 0.01f, 0.2f}, 0.12f, 0.001f, ColorA);
            // The seed comes from the system under test, so equal bytes also need both systems to
            // hand out the same seeds.
            effects.SpawnSparks({x, 0, 0}, {0, 1, 1}, 6, 0.4f, 0.07f, 0.25f, 0.0005f, 0.3f, 0.0f,
                                effects.NextSeed(), ColorA, ColorB, ColorC);
            effects.SpawnChip({x, 0.01f, 0}, {0.01f, 0.05f, 0.02f}, 0.0f, 0.65f, 0.001f, 0.0006f, 1.3f, 0.0f,
                              0.3f, 4.0f, 1.7f, 9.0f, ColorB);
            effects.SpawnPuff({x, 0.01f, 0}, {0, 0.01f, 0}, 0.001f, 0.004f, 0.75f, 0.02f, 1.0f, 0.0002f,
                              ColorA, ColorC);
            effects.SpawnScorch({x, 0.003f, 0}, 0.0045f, 1.6f, 0.5f, ColorA, ColorB);
            effects.SpawnRing({x, 0.002f, 0}, 0.004f, 0.03f, 0.002f, 0.35f, ColorC);
            effects.SpawnFlash({x, 0.01f, 0}, {1, 0, 0}, 0.003f, 0.07f, 0.0f, 0.0f, 0.0f, ColorA, ColorB,
                               ColorC);
        }
        effects.SpawnBeam({0, 0.01f, 0}, 0.07f, 0.004f, 1.6f, ColorA, ColorB);
        std::vector<uint8_t> bytes;
        // The first step draws the records at age zero. The total then passes 0.016, 0.066 and
        // 0.166 s, so the flash of 0.07 s and the tracers of 0.12 s retire before the last
        // drawing.
        for (float dt : {0.0f, 0.016f, 0.05f, 0.1f})
        {
            effects.Update(dt);
            for (int32_t view = 0; view < 2; ++view)
            {
                batch.Begin();
                ground.Begin();
                effects.EmitScorchMarks(ground, 0.3f);
                effects.EmitRings(ground);
                if (view == 0)
                {
                    effects.EmitSolids(batch, 0.3f, 0.002f, Viewer);
                }
                else
                {
                    effects.EmitSolidsFlattened(batch, Viewer, 0.4f, {0.1f, 1.0f, -0.5f});
                }
                for (const OverlayBatch* b : {&batch, &ground})
                {
                    // Raw bytes are stricter than float comparison: 0 and -0 would count as
                    // different. Only the used part of each array is copied, as the rest may hold
                    // data from earlier frames.
                    const auto* p = reinterpret_cast<const uint8_t*>(b->Positions().data());
                    bytes.insert(bytes.end(), p, p + b->VertexCount() * sizeof(Vector3));
                    const auto* c = reinterpret_cast<const uint8_t*>(b->Colors().data());
                    bytes.insert(bytes.end(), c, c + b->VertexCount() * sizeof(Color32));
                    const auto* k = reinterpret_cast<const uint8_t*>(b->Indices().data());
                    bytes.insert(bytes.end(), k, k + b->IndexCount() * sizeof(int32_t));
                }
            }
        }
        return bytes;
    };
    EffectsSystem other;
    OverlayBatch otherFx(OverlayBatch::EffectsVertices, OverlayBatch::EffectsIndices);
    OverlayBatch otherTable(OverlayBatch::TableOverlayVertices, OverlayBatch::TableOverlayIndices);
    const std::vector<uint8_t> first = play(effects, fx, table);
    const std::vector<uint8_t> second = play(other, otherFx, otherTable);
    // Guards against a pass on two empty or nearly empty recordings.
    ASSERT_GT(first.size(), 10000u);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);

    // Emitting twice in one frame gives the same triangles too.
    Raised(0.3f, 0.002f);
    // Copied because the second Raised begins the same batch again. The two must match, so drawing
    // may not change the records.
    const std::vector<Vector3> once(fx.Positions().begin(), fx.Positions().begin() + fx.VertexCount());
    Raised(0.3f, 0.002f);
    ASSERT_EQ(fx.VertexCount(), static_cast<int32_t>(once.size()));
    EXPECT_EQ(std::memcmp(once.data(), fx.Positions().data(), once.size() * sizeof(Vector3)), 0);
}

TEST_F(EffectsSystemTest, ASteadyFrameAllocatesNothing)
{
    auto frame = [this](int32_t n)
    {
        const float x = 0.001f * static_cast<float>(n);
        OneTracer();
        effects.SpawnSparks({x, 0.01f, 0}, {0, 1, 0}, 6, 0.5f, 1.0f, 0.5f, 0.002f, 1.0f, 0.0f,
                            effects.NextSeed(), ColorA, ColorB, ColorC);
        OneChip();
        OnePuff();
        OneFlash();
        OneScorch();
        OneRing();
        OneBeam();
        effects.Update(0.016f);
        table.Begin();
        effects.EmitScorchMarks(table, 0.5f);
        effects.EmitRings(table);
        Raised(0.5f, 0.002f);
        Flattened(0.5f, {0.0f, 1.0f, -1.0f});
    };
    // Warm-up outside the measured scope, so buffers that grow on first use have already done so.
    // 100 frames exceed the largest pool of 96.
    for (int32_t n = 0; n < 100; ++n)
    {
        frame(n); // every pool wraps at least once
    }
    // Checks the flattened drawing, the last one in the frame, so that the zero below cannot come
    // from frames that draw nothing.
    ASSERT_GT(fx.VertexCount(), 1000);
    Testing::AllocationScope scope;
    for (int32_t n = 0; n < 10; ++n)
    {
        frame(n);
    }
    EXPECT_EQ(scope.Close(), 0);
}

} // namespace
} // namespace Duskvane::Tests
