#include "Contracts/Errors.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/Terrain/BridgeKitLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace Duskvane::Presentation
{
namespace
{

using Testing::LoadPacked;
using Testing::Synthetic;

TEST(BridgeKitLayout, SpansAndStretchFollowTheTable)
{
    const BridgeKitSpec spec;
    struct Case
    {
        double RunM;
        int32_t Spans;
        double Scale;
        bool Fits;
    };
    const Case cases[] = {{3.0, 2, 1.0, true},    {3.5, 2, 1.25, true}, {4.5, 4, 0.875, true}, {2.5, 2, 0.75, true},
                          {1.5, 1, 0.5, false},   {1.0, 1, 0.0, false}, {0.5, 1, -0.5, false}, {4.0, 3, 1.0, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(BridgeKitLayout::SpanCount(c.RunM, &spec), c.Spans) << c.RunM;
        EXPECT_DOUBLE_EQ(BridgeKitLayout::SpanScale(c.RunM, c.Spans, &spec), c.Scale) << c.RunM;
        EXPECT_EQ(BridgeKitLayout::StretchFits(c.RunM, &spec), c.Fits) << c.RunM;
    }
    EXPECT_EQ(BridgeKitLayout::SpanCount(std::numeric_limits<double>::quiet_NaN(), &spec), 1);
    EXPECT_GT(BridgeKitLayout::SpanCount(std::numeric_limits<double>::infinity(), &spec), 1);
    EXPECT_THROW((void)BridgeKitLayout::SpanCount(3.0, nullptr), ArgumentNullError);
    EXPECT_THROW((void)BridgeKitLayout::StretchFits(3.0, nullptr), ArgumentNullError);

    const std::vector<BridgePiece> pieces = BridgeKitLayout::Pieces(3.5, 2, 1.25, &spec);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].Kind, BridgePieceKind::NearEnd);
    EXPECT_DOUBLE_EQ(pieces[2].OriginM, 0.5 + 1.25);
    EXPECT_EQ(pieces[3].Kind, BridgePieceKind::FarEnd);
    EXPECT_TRUE(pieces[3].Turned());
    EXPECT_EQ(pieces[3].OriginM, 3.5);
}

TEST(BridgeKitLayout, RunsAreFoundAndDescribed)
{
    // Cells x 4-9, z 7-8 of 1 m: along x, 6 m by 2 m, 5 spans at 1.
    const BridgeRun run = BridgeKitLayout::Describe(4, 9, 7, 8, 12, 1.0, nullptr);
    EXPECT_EQ(run.ToString(), "bridge cells x 4-9, z 7-8 (along x, 6 m x 2 m, 5 spans at 1)");
    EXPECT_TRUE(run.Fits);
    EXPECT_FALSE(run.AlongZ);
    EXPECT_TRUE(std::signbit(run.AcrossX));
    EXPECT_EQ(run.CentreLine, 8.0);
    EXPECT_EQ(run.Pieces.size(), 7u);
    double x, z;
    run.ToLogical(1.0, 0.5, x, z);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(z, 8.5);

    // An L of bridge cells, a square group, and two groups touching at a corner.
    const ScenarioDef s = Synthetic({
        "~~~~~~~~~~",
        "~===~~~~~~",
        "~=~~~~==~~",
        "~=~~~~==~~",
        "~~~~~~~~=~",
        "~~~~~~~~=~",
    });
    const TerrainField f = TerrainField::Build(&s);
    EXPECT_THROW((void)BridgeKitLayout::FindRuns(nullptr, nullptr), ArgumentNullError);
    const std::vector<BridgeRun> runs = BridgeKitLayout::FindRuns(&f, nullptr);
    ASSERT_EQ(runs.size(), 3u);
    const BridgeRun& l = runs[0];
    EXPECT_EQ(l.CellCount, 5);
    EXPECT_FALSE(l.Rectangular);
    EXPECT_FALSE(l.Fits);
    EXPECT_TRUE(l.Pieces.empty());
    EXPECT_GT(l.Spans, 0);
    const BridgeRun& square = runs[1];
    EXPECT_EQ(square.CellX0, 6);
    EXPECT_TRUE(square.AlongZ);
    EXPECT_TRUE(square.Rectangular);
    EXPECT_EQ(runs[2].CellX0, 8); // touches the square only at a corner
    EXPECT_EQ(runs[2].CellZ0, 4);
    EXPECT_EQ(square.AcrossX, -1.0);

    // Every packed bridge cell belongs to exactly one run.
    for (std::string_view id : Testing::PackedIds)
    {
        const auto scenario = LoadPacked(id);
        const TerrainField g = TerrainField::Build(scenario.get());
        int32_t cells = 0;
        for (const BridgeRun& r : BridgeKitLayout::FindRuns(&g, nullptr))
            cells += r.CellCount;
        int32_t bridges = 0;
        for (TerrainKind k : scenario->Terrain)
            bridges += k == TerrainKind::Bridge ? 1 : 0;
        EXPECT_EQ(cells, bridges) << id;
    }
}

// A bridge of six cells from a low shore to a hill: its deck climbs and bends at lattice lines.
struct SlopedBridge
{
    ScenarioDef Scenario = Synthetic({"~~~~~~~~", ",======^", "~~~~~~~~"});
    TerrainField Field = TerrainField::Build(&Scenario);
    BridgeRun Run = BridgeKitLayout::FindRuns(&Field, nullptr).at(0);
};

TEST(BridgeKitLayout, DeckQueriesClampIntoTheRun)
{
    const SlopedBridge b;
    const TerrainField& f = b.Field;
    const BridgeRun& run = b.Run;
    ASSERT_TRUE(run.Fits);
    double inside, outside;
    ASSERT_TRUE(BridgeKitLayout::TryDeckY(f, run, 1e-6, 0.0, inside));
    ASSERT_TRUE(BridgeKitLayout::TryDeckY(f, run, -5.0, outside));
    EXPECT_EQ(inside, outside);
    ASSERT_TRUE(BridgeKitLayout::TryDeckY(f, run, 1.0, run.WidthM / 2 - 1e-6, inside));
    ASSERT_TRUE(BridgeKitLayout::TryDeckY(f, run, 1.0, 40.0, outside));
    EXPECT_EQ(inside, outside);

    double da, dc;
    ASSERT_TRUE(BridgeKitLayout::TryDeckGradient(f, run, 1.3, 9.0, da, dc));
    EXPECT_GT(da, 0.0); // climbing towards the hill
    EXPECT_EQ(dc, 0.0);
    ASSERT_TRUE(BridgeKitLayout::TryDeckGradient(f, run, -1.0, 0.0, da, dc));
    EXPECT_EQ(da, 0.0);
    double slope;
    ASSERT_TRUE(BridgeKitLayout::TryDeckSlope(f, run, 1.3, slope));
    EXPECT_GT(slope, 0.0);

    const std::vector<double> knots = BridgeKitLayout::DeckKnots(&f, &run);
    EXPECT_FALSE(knots.empty());
    for (double k : knots)
    {
        EXPECT_GT(k, 0.0);
        EXPECT_LT(k, run.RunM);
        EXPECT_NEAR(std::fmod(k, f.StepM()), 0.0, 1e-12);
    }
    EXPECT_THROW((void)BridgeKitLayout::DeckKnots(nullptr, &run), ArgumentNullError);
    EXPECT_THROW((void)BridgeKitLayout::DeckKnots(&f, nullptr), ArgumentNullError);

    // A straight ramp has no knots: between equal banks the deck is flat.
    const ScenarioDef level = Synthetic({"~~~~~~", ".====.", "~~~~~~"});
    const TerrainField g = TerrainField::Build(&level);
    const BridgeRun flat = BridgeKitLayout::FindRuns(&g, nullptr).at(0);
    std::vector<double> inner;
    for (double k : BridgeKitLayout::DeckKnots(&g, &flat))
        inner.push_back(k);
    for (double k : inner) // only the landings' bends remain, next to the ends
        EXPECT_TRUE(k <= g.StepM() + 1e-12 || k >= flat.RunM - g.StepM() - 1e-12) << k;

    const BridgePiece far(BridgePieceKind::FarEnd, 3.0, 1.0);
    const std::vector<double> some{2.0, 2.5, 2.9999995, 3.0};
    // Kit x of the knots on the turned end: 1, 0.5, 5e-7 (within 1e-6 of its end: dropped), 0.
    EXPECT_EQ(BridgeKitLayout::PiecePlanes(far, &some, 0.0, 1.5), (std::vector<double>{1.0, 0.5}));
    EXPECT_THROW((void)BridgeKitLayout::PiecePlanes(far, nullptr, 0.0, 1.0), ArgumentNullError);
}

// A synthetic span piece in kit metres: a deck quad (two triangles sharing a diagonal) from
// x 0..1, z -1..1 at y 0, facing up, and a wall hanging 0.2 under its z = 1 side.
struct KitPiece
{
    std::vector<double> Positions{0, 0, -1, 1, 0, -1, 1, 0, 1, 0, 0, 1, 0, -0.2, 1, 1, -0.2, 1};
    std::vector<double> Normals{0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
    std::vector<double> Uvs{0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0};
    std::vector<int32_t> Indices{0, 3, 2, 0, 2, 1, 4, 2, 3, 4, 5, 2};
};

double CrossY(const std::vector<double>& p, int32_t a, int32_t b, int32_t c)
{
    const auto at = [&](int32_t v, int k) { return p[3 * static_cast<size_t>(v) + static_cast<size_t>(k)]; };
    return (at(b, 2) - at(a, 2)) * (at(c, 0) - at(a, 0)) - (at(b, 0) - at(a, 0)) * (at(c, 2) - at(a, 2));
}

TEST(BridgeKitLayout, APieceFollowsASlopedDeckWithoutFolding)
{
    const SlopedBridge b;
    const TerrainField& f = b.Field;
    const BridgeRun& run = b.Run;
    for (size_t p = 0; p < run.Pieces.size(); ++p)
    {
        SCOPED_TRACE(testing::Message() << "piece " << p);
        const BridgePiece& piece = run.Pieces[p];
        KitPiece kit;
        if (piece.Kind != BridgePieceKind::Span)
            for (size_t v = 0; v < kit.Positions.size(); v += 3)
                kit.Positions[v] *= 0.5; // the end pieces are half as long
        int32_t added = -1;
        ASSERT_TRUE(BridgeKitLayout::TryFollowDeck(&f, &run, piece, &kit.Positions, kit.Normals, kit.Uvs, kit.Indices,
                                                   BridgeKitLayout::DeckToleranceM,
                                                   std::numeric_limits<double>::infinity(), added));
        const size_t vertices = kit.Positions.size() / 3;
        EXPECT_EQ(kit.Normals.size(), 3 * vertices);
        EXPECT_EQ(kit.Uvs.size(), 2 * vertices);
        EXPECT_EQ(static_cast<int32_t>(kit.Indices.size() / 3), 4 + added);
        EXPECT_GT(added, 0);

        // Cut vertices are shared: no two vertices at one place.
        std::set<std::tuple<double, double, double>> places;
        for (size_t v = 0; v < vertices; ++v)
            places.insert({kit.Positions[3 * v], kit.Positions[3 * v + 1], kit.Positions[3 * v + 2]});
        EXPECT_EQ(places.size(), vertices);

        // The wall (below deck level) is never cut: it keeps its two triangles' area in kit x.
        std::vector<BridgeVertex> placed(vertices);
        for (size_t v = 0; v < vertices; ++v)
            ASSERT_TRUE(BridgeKitLayout::TryPlace(&f, &run, piece, kit.Positions[3 * v], kit.Positions[3 * v + 1],
                                                  kit.Positions[3 * v + 2], kit.Normals[3 * v], kit.Normals[3 * v + 1],
                                                  kit.Normals[3 * v + 2], placed[v]));
        std::vector<double> world;
        for (const BridgeVertex& v : placed)
        {
            world.insert(world.end(), {v.X, v.Y, v.Z});
            EXPECT_NEAR(v.NX * v.NX + v.NY * v.NY + v.NZ * v.NZ, 1.0, 1e-12);
        }
        for (size_t t = 0; t < kit.Indices.size(); t += 3)
        {
            const int32_t a = kit.Indices[t], c1 = kit.Indices[t + 1], c2 = kit.Indices[t + 2];
            const bool deck = kit.Positions[3 * static_cast<size_t>(a) + 1] >= -1e-6 &&
                              kit.Positions[3 * static_cast<size_t>(c1) + 1] >= -1e-6 &&
                              kit.Positions[3 * static_cast<size_t>(c2) + 1] >= -1e-6;
            if (!deck)
                continue;
            const double before = CrossY(kit.Positions, a, c1, c2);
            const double after = CrossY(world, a, c1, c2);
            ASSERT_NE(before, 0.0);
            EXPECT_GT(before * after, 0.0) << "triangle " << t / 3 << " folded over";
            // Every deck edge's midpoint lies on the deck within the tolerance.
            for (auto [p0, p1] : {std::pair{a, c1}, std::pair{c1, c2}, std::pair{c2, a}})
            {
                const BridgeVertex& u = placed[static_cast<size_t>(p0)];
                const BridgeVertex& w = placed[static_cast<size_t>(p1)];
                double along, across, deck;
                BridgeKitLayout::RunCoordinates(run, piece,
                                                (kit.Positions[3 * static_cast<size_t>(p0)] + kit.Positions[3 * static_cast<size_t>(p1)]) / 2,
                                                (kit.Positions[3 * static_cast<size_t>(p0) + 2] + kit.Positions[3 * static_cast<size_t>(p1) + 2]) / 2,
                                                along, across);
                ASSERT_TRUE(BridgeKitLayout::TryDeckY(f, run, along, across, deck));
                EXPECT_LE(std::fabs((u.Y + w.Y) / 2 - deck), BridgeKitLayout::DeckToleranceM + 1e-9);
            }
        }
    }
}

TEST(BridgeKitLayout, SlicingRulesAndPlacementEdges)
{
    // One triangle across plane x = 0.5, a second sharing the crossing edge: one shared cut vertex.
    std::vector<double> pos{0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
    std::vector<double> nrm(12, 0.0);
    std::vector<double> uv(8, 0.0);
    std::vector<int32_t> idx{0, 2, 1, 1, 2, 3};
    const std::vector<double> planes{0.5};
    EXPECT_EQ(BridgeKitLayout::SliceAtX(&pos, &nrm, &uv, &idx, &planes, {}), 4);
    EXPECT_EQ(pos.size() / 3, 4u + 3u); // bottom, top, and the shared diagonal cut once
    // A triangle touching the plane with one vertex, the rest on one side, is left alone.
    std::vector<double> touch{0.5, 0, 0, 1, 0, 0, 1, 0, 1};
    std::vector<double> tn(9, 0.0), tu(6, 0.0);
    std::vector<int32_t> ti{0, 2, 1};
    EXPECT_EQ(BridgeKitLayout::SliceAtX(&touch, &tn, &tu, &ti, &planes, {}), 0);
    // A refused cut on one edge of the lone vertex leaves two triangles, one still crossing;
    // the passes still end.
    std::vector<double> rp{0, 0, 0, 1, 0, 0, 1, 0, 1};
    std::vector<double> rn(9, 0.0), ru(6, 0.0);
    std::vector<int32_t> ri{0, 2, 1};
    const BridgeKitLayout::EdgeFilter refuseOne = [](int32_t lo, int32_t hi, double) { return !(lo == 0 && hi == 1); };
    EXPECT_EQ(BridgeKitLayout::SliceAtX(&rp, &rn, &ru, &ri, &planes, refuseOne), 1);
    EXPECT_THROW((void)BridgeKitLayout::SliceAtX(nullptr, &rn, &ru, &ri, &planes, {}), ArgumentNullError);
    EXPECT_THROW((void)BridgeKitLayout::SliceAtX(&rp, &rn, &ru, &ri, nullptr, {}), ArgumentNullError);

    // Nothing to do: no vertices, or both tolerances infinite.
    const SlopedBridge b;
    KitPiece kit;
    const KitPiece original;
    int32_t added = -1;
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(BridgeKitLayout::TryFollowDeck(&b.Field, &b.Run, b.Run.Pieces[1], &kit.Positions, kit.Normals, kit.Uvs,
                                               kit.Indices, inf, inf, added));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(kit.Positions, original.Positions);
    EXPECT_EQ(kit.Indices, original.Indices);
    EXPECT_THROW(BridgeKitLayout::TryFollowDeck(&b.Field, &b.Run, b.Run.Pieces[1], nullptr, kit.Normals, kit.Uvs,
                                                kit.Indices, 0.001, inf, added),
                 ArgumentNullError);

    // A kit vertex 0.2 under a deck at 0.1 stands on the datum; a vanishing normal points up.
    TerrainFieldSettings low;
    low.WaterSurfaceY = -0.02;
    const ScenarioDef lone = Synthetic({"~~~", "~=~", "~~~"});
    const TerrainField f = TerrainField::Build(&lone, &low);
    const BridgeRun run = BridgeKitLayout::Describe(1, 1, 1, 1, 1, f.CellSizeM(), nullptr);
    const BridgePiece piece(BridgePieceKind::Span, 0.25, 1.0);
    BridgeVertex v;
    ASSERT_TRUE(BridgeKitLayout::TryPlace(&f, &run, piece, 0.0, -0.2, 0.0, 0.0, 0.0, 0.0, v));
    EXPECT_NEAR(v.DeckY, 0.1, 1e-12);
    EXPECT_EQ(v.Y, 0.0);
    EXPECT_EQ(v.NY, 1.0);
    EXPECT_THROW((void)BridgeKitLayout::TryPlace(nullptr, &run, piece, 0, 0, 0, 0, 1, 0, v), ArgumentNullError);
    // Off the bridge there is no deck.
    const BridgeRun elsewhere = BridgeKitLayout::Describe(0, 0, 0, 0, 1, f.CellSizeM(), nullptr);
    EXPECT_FALSE(BridgeKitLayout::TryPlace(&f, &elsewhere, piece, 0, 0, 0, 0, 1, 0, v));

    // Across planes of the turned far end are mirrored.
    const BridgePiece far(BridgePieceKind::FarEnd, b.Run.RunM, 1.0);
    double along, across;
    BridgeKitLayout::RunCoordinates(b.Run, far, 0.1, 0.3, along, across);
    EXPECT_DOUBLE_EQ(along, b.Run.RunM - 0.1);
    EXPECT_DOUBLE_EQ(across, -0.3 * b.Run.WidthScale);
}

TEST(BridgeKitLayout, RefinementStopsWhenFlatAndGivesUpWhenUnbounded)
{
    // Between equal banks the middle of the deck is flat: one pass, nothing split.
    const ScenarioDef level = Synthetic({"~~~~~~~~", ".======.", "~~~~~~~~"});
    const TerrainField f = TerrainField::Build(&level);
    const BridgeRun run = BridgeKitLayout::FindRuns(&f, nullptr).at(0);
    const BridgePiece middle = run.Pieces.at(1);
    KitPiece kit;
    const size_t indices = kit.Indices.size();
    EXPECT_TRUE(BridgeKitLayout::RefineDeckEdges(f, run, middle, kit.Positions, kit.Normals, kit.Uvs, kit.Indices,
                                                 BridgeKitLayout::DeckToleranceM));
    EXPECT_EQ(kit.Indices.size(), indices);

    // A tolerance nothing can meet splits every deck edge each pass until the index limit.
    KitPiece endless;
    EXPECT_FALSE(BridgeKitLayout::RefineDeckEdges(f, run, middle, endless.Positions, endless.Normals, endless.Uvs,
                                                  endless.Indices, -1.0));
    EXPECT_GT(endless.Indices.size(), 120000u);
    EXPECT_EQ(endless.Positions.size() / 3, endless.Normals.size() / 3);

    // A run laid over cells without a deck: nothing changes and the answer is false.
    const BridgeRun dry = BridgeKitLayout::Describe(0, 3, 0, 0, 4, f.CellSizeM(), nullptr);
    KitPiece untouched;
    const KitPiece original;
    EXPECT_FALSE(BridgeKitLayout::RefineDeckEdges(f, dry, dry.Pieces.at(1), untouched.Positions, untouched.Normals,
                                                  untouched.Uvs, untouched.Indices, BridgeKitLayout::DeckToleranceM));
    EXPECT_EQ(untouched.Positions, original.Positions);
    EXPECT_EQ(untouched.Indices, original.Indices);
}

} // namespace
} // namespace Duskvane::Presentation
