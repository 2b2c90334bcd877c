/*
 * Drives the overlay emitters directly and inspects the vertices they append to a batch, without
 * rendering anything. A case calls Begin to empty the batch, runs one or more Emit calls, then
 * compares the vertex count with a sum of known shapes and reads single positions or colours by
 * index. Those indices depend on the order in which an emitter lays down its layers, so reordering
 * layers breaks cases even when the picture looks the same. Counts add up across Emit calls until
 * the next Begin. The last case runs the emitters together and requires that a repeated frame
 * allocates nothing.
 */
#include "Contracts/ScenarioDef.h"
#include "Presentation/BoardOverlays.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/OverlayBatch.h"
#include "Presentation/OverlayIcons.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Duskvane::Presentation
{
namespace
{

using Platform::Color32;

// Cells are 500 mm, which at the fixture's scale of 0.025 is 0.0125 m, and 1 mm on the map is
// 0.000025 m. The relay therefore sits at (0.05, 0.0375) with a radius of 0.02 m. The terrain list
// must hold 8 * 6 = 48 cells.
ScenarioDef SmallScenario()
{
    ScenarioDef scenario;
    scenario.GridWidth = 8;
    scenario.GridDepth = 6;
    scenario.CellMm = 500;
    scenario.Terrain.assign(48, TerrainKind{});
    scenario.Relay = {2000, 1500};
    scenario.RelayRadiusMm = 800;
    return scenario;
}

bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Members are initialised in the order they are declared: the overlays read the scenario, and
// colors refers into the overlays, so neither may move above what it uses. GoogleTest builds a new
// fixture for each case, so a case may change the scenario freely.
class BoardOverlaysTest : public ::testing::Test
{
protected:
    void SetUp() override { batch.Begin(); }

    // Arc of n segments: 2n + 2 vertices; a ring of n the same.
    static int32_t ArcVertices(int32_t segments) { return 2 * segments + 2; }
    Color32 ColorAt(int32_t vertex) const { return batch.Colors()[static_cast<std::size_t>(vertex)]; }

    ScenarioDef scenario = SmallScenario();
    BoardOverlays overlays{BoardGeometry(scenario, 0.025f), OverlayColors(false)};
    const OverlayColors& colors = overlays.Colors();
    OverlayBatch batch{32768, 98304};
};

TEST_F(BoardOverlaysTest, RelayRingWithProgressContestAndCapture)
{
    overlays.EmitRelay(batch, &scenario, 0.02f, false, false, 0.0f);
    // Backing and track rings of 64, then the progress arc: 1.28 segments raised to 2.
    EXPECT_EQ(batch.VertexCount(), ArcVertices(64) * 2 + ArcVertices(2));
    EXPECT_TRUE(Same(ColorAt(0), colors.Backing));
    // The backing ring fills the first 130 vertices, so index 130 is the first vertex of the track
    // drawn over it.
    EXPECT_TRUE(Same(ColorAt(ArcVertices(64)), colors.RelayTrack));

    batch.Begin();
    overlays.EmitRelay(batch, &scenario, 1.0f, false, false, 0.0f);
    const int32_t arc = ArcVertices(64) * 2;
    EXPECT_EQ(batch.VertexCount(), arc + ArcVertices(64));
    // The full arc starts at +z and ends where it started.
    const Platform::Vector3 first = batch.Positions()[static_cast<std::size_t>(arc + 1)];
    const Platform::Vector3 last = batch.Positions()[static_cast<std::size_t>(batch.VertexCount() - 1)];
    EXPECT_NEAR(first.x, last.x, 1e-5f);
    EXPECT_NEAR(first.z, last.z, 1e-5f);
    // The relay centre lies at z = 1500 * 0.000025 = 0.0375, so a larger z means the arc begins on
    // the +z side. Both compared vertices are the second of their pair and so lie on the same rim.
    EXPECT_GT(first.z, 1500 * 0.000025f);

    // The contest warning alternates colours every 0.125 s.
    for (const auto& [time, opponent] : {std::pair{0.05f, true}, std::pair{0.2f, false}, std::pair{0.26f, true}})
    {
        // Dividing the times by 0.125 gives 0.4, 1.6 and 2.08, so they fall in intervals 0, 1 and
        // 2: opponent, candidate, opponent. With progress at 0 there is no progress arc, and the
        // 16 dashes follow the two rings directly.
        batch.Begin();
        overlays.EmitRelay(batch, &scenario, 0.0f, true, false, time);
        EXPECT_EQ(batch.VertexCount(), ArcVertices(64) * 2 + 16 * ArcVertices(3));
        EXPECT_TRUE(Same(ColorAt(ArcVertices(64) * 2), opponent ? colors.TeamOf(Side::Opponent) : colors.Candidate))
            << time;
    }

    batch.Begin();
    overlays.EmitRelay(batch, &scenario, 0.5f, false, true, 0.0f);
    EXPECT_EQ(batch.VertexCount(), ArcVertices(64) * 3); // no progress arc once captured, a glow ring
    EXPECT_TRUE(Same(ColorAt(ArcVertices(64)), colors.TeamOf(Side::Player)));

    batch.Begin();
    // A missing scenario and a zero relay radius both emit nothing, so one count after the two
    // calls covers them.
    overlays.EmitRelay(batch, nullptr, 0.5f, false, false, 0.0f);
    scenario.RelayRadiusMm = 0;
    overlays.EmitRelay(batch, &scenario, 0.5f, false, false, 0.0f);
    EXPECT_EQ(batch.VertexCount(), 0);
}

TEST_F(BoardOverlaysTest, ObjectiveRingsAndDepositBrackets)
{
    overlays.EmitObjective(batch, {1000, 1000}, 120, false, Side::Player, 0.0f, Side::Player); // 3 mm: nothing
    EXPECT_EQ(batch.VertexCount(), 0);
    // A radius of 400 mm is 10 mm on the table, enough to draw. Progress 3.0 without the cap would
    // ask for 144 segments instead of 48. The two sides differ so that the ring colour and the
    // progress colour can be told apart.
    overlays.EmitObjective(batch, {1000, 1000}, 400, true, Side::Opponent, 3.0f, Side::Player);
    EXPECT_EQ(batch.VertexCount(), ArcVertices(48) * 3 + ArcVertices(48)); // progress capped at 1
    EXPECT_TRUE(Same(ColorAt(ArcVertices(48)), colors.TeamOf(Side::Opponent)));
    EXPECT_TRUE(Same(ColorAt(batch.VertexCount() - 1), colors.TeamLightOf(Side::Player)));

    batch.Begin();
    const std::vector<GridCell> deposits{{1, 2}, {4, 0}};
    overlays.EmitDepositMarks(batch, deposits);
    // Two deposits with eight quads of four vertices make 64. The first vertex belongs to cell (1,
    // 2), whose left edge is at 0.0125 m, and is inset by 0.6 mm.
    EXPECT_EQ(batch.VertexCount(), 2 * 8 * 4);
    EXPECT_NEAR(batch.Positions()[0].x, 0.0125f + 0.0006f, 1e-6f);
    EXPECT_NEAR(batch.Positions()[0].y, 0.002f, 1e-7f);
}

TEST_F(BoardOverlaysTest, PathDotsAreCappedAndTheEndRingMarksWhereTheyStopped)
{
    // Setting X and Z directly places the unit at the origin, so distances along the path equal x.
    // The waypoints lie far beyond the 0.1 m board on purpose: paths are not clipped to it, and
    // the long legs reach the dot limit.
    EntityVisual owner(1, EntityType::Skimmer, Side::Player);
    owner.X = 0.0f;
    owner.Z = 0.0f;
    const int32_t dot = 3 * static_cast<int32_t>(OverlayIcons::Dot().size() / 3);
    // 0.5 m straight ahead would take 100 dots; three legs of it take 300.
    const std::vector<LogicalPoint> waypoints{{20000, 0}, {40000, 0}, {60000, 0}, {80000, 0}};
    // The last argument limits how many waypoints are used. Two legs take 200 dots and the third
    // gets the remaining 20, yet the ring stands at the end of that leg, at 1.5 m, and not at the
    // last dot.
    overlays.EmitPath(batch, &owner, waypoints, 4);
    EXPECT_EQ(batch.VertexCount(), 220 * dot + ArcVertices(16));
    // The limit is reached in the third leg, so the ring sits on the third waypoint.
    const Platform::Vector3 ringVertex = batch.Positions()[static_cast<std::size_t>(220 * dot + 1)];
    EXPECT_NEAR(ringVertex.x, 60000 * 0.000025f + 0.0033f, 1e-5f);
    EXPECT_NEAR(batch.Positions()[0].x, 0.003f, 0.0011f + 1e-6f); // the first dot (2.2 mm across) 3 mm from the unit

    batch.Begin();
    overlays.EmitPath(batch, &owner, waypoints, 1);
    EXPECT_EQ(batch.VertexCount(), 100 * dot + ArcVertices(16)); // 3 mm, 8 mm ... 498 mm
    batch.Begin();
    EntityVisual structure(2, EntityType::Foundry, Side::Player);
    // A structure as owner, no owner, and an empty waypoint list are all quiet no-ops, even with a
    // count of 4.
    overlays.EmitPath(batch, &structure, waypoints, 4);
    overlays.EmitPath(batch, nullptr, waypoints, 4);
    overlays.EmitPath(batch, &owner, {}, 4);
    EXPECT_EQ(batch.VertexCount(), 0);

    // The rally guide leaves the producer's footprint square and stops short of the flag.
    EntityVisual producer(3, EntityType::Foundry, Side::Opponent);
    producer.X = 0.1f;
    producer.Z = 0.1f;
    producer.FootprintSize = 0.0375f;
    overlays.EmitRallyGuide(batch, &producer, 0.2f, 0.1f);
    // The producer's half size plus two margins gives 0.02195. Dots start 3 mm beyond it, at
    // 0.02495, and must end by 0.1 - 0.0045 = 0.0955. That leaves 0.07055, or 14 whole steps of 5
    // mm, so 15 dots.
    const float h = 0.0375f / 2.0f + 0.001f + 0.0022f;
    const int32_t dots = static_cast<int32_t>(std::floor((0.1f - 0.0045f - (h + 0.003f)) / 0.005f)) + 1;
    EXPECT_EQ(batch.VertexCount(), dots * dot + ArcVertices(16));
    EXPECT_TRUE(Same(ColorAt(0), colors.TeamLightOf(Side::Opponent)));
    batch.Begin();
    overlays.EmitRallyGuide(batch, &producer, 0.1f, 0.1f); // on the producer: the flag ring only
    EXPECT_EQ(batch.VertexCount(), ArcVertices(16));
}

TEST_F(BoardOverlaysTest, TokensHighlightsAndTheStatusRow)
{
    EntityVisual mine(1, EntityType::Bulwark, Side::Player);
    EntityVisual theirs(2, EntityType::Bulwark, Side::Opponent);
    mine.X = theirs.X = 0.05f;
    mine.Z = theirs.Z = 0.05f;
    EntityVisual* mineOnly[] = {&mine};
    EntityVisual* theirsOnly[] = {&theirs};
    const OverlayFrame frame = OverlayFrame::At(0.0f, 0.0f);

    overlays.EmitTokens(batch, theirsOnly, frame);
    EXPECT_EQ(batch.VertexCount(), ArcVertices(32) * 2); // a backed ring of 32 segments
    batch.Begin();
    overlays.EmitTokens(batch, mineOnly, frame);
    // One rounded triangle is three corner arcs of 14 vertices and three sides of 4, or 54. It is
    // laid down twice, like the backed ring above, which makes 108.
    EXPECT_EQ(batch.VertexCount(), 2 * 3 * (ArcVertices(6) + 4)); // two rounded triangles
    mine.FlashTimer = 0.1f;
    EXPECT_TRUE(Same(overlays.MarkerColor(mine), BoardOverlays::Blend(colors.TeamOf(Side::Player), colors.White, 0.75f)));

    // Health bars: a selected undamaged unit gets one; at 0.999 none, at 0.998 one.
    const auto bars = [&](EntityVisual& v, float health, bool selected) {
        v.HealthFraction = health;
        v.Selected = selected;
        batch.Begin();
        EntityVisual* list[] = {&v};
        overlays.EmitStatus(batch, list, frame);
        return batch.VertexCount() / 4;
    };
    EXPECT_EQ(bars(theirs, 1.0f, true), 3);
    EXPECT_EQ(bars(theirs, 0.999f, false), 0);
    EXPECT_EQ(bars(theirs, 0.998f, false), 3);
    EXPECT_EQ(bars(theirs, 0.0f, false), 2); // no fill at 0

    // Candidate rings: the same radii whatever the side; blinking white late in each third of a second.
    theirs.Candidate = true;
    theirs.Selected = false;
    batch.Begin();
    overlays.EmitHighlights(batch, theirsOnly, OverlayFrame::At(0.0f, 0.0f));
    // Twelve dashes of three segments, 8 vertices apiece. The unit is opponent-owned, yet the
    // colour checked below is the candidate colour and not its team's.
    EXPECT_EQ(batch.VertexCount(), 12 * ArcVertices(3));
    const Platform::Vector3 spoke = batch.Positions()[0];
    EXPECT_NEAR(std::hypot(spoke.x - 0.05f, spoke.z - 0.05f), 0.0182f, 1e-6f);
    EXPECT_TRUE(Same(ColorAt(0), colors.Candidate));
    batch.Begin();
    overlays.EmitHighlights(batch, theirsOnly, OverlayFrame::At(0.0f, 0.25f)); // 0.75 of the blink
    EXPECT_TRUE(Same(ColorAt(0), colors.White));

    // The selection outline breathes at 1.6 Hz.
    EXPECT_FLOAT_EQ(BoardOverlays::SelectionPulse(0.0f), 0.5f);
    // A period is 1 / 1.6 = 0.625 s, so 1 / 6.4 is a quarter of it, where the wave peaks, and a
    // full period returns to the middle value 0.5.
    EXPECT_NEAR(BoardOverlays::SelectionPulse(1.0f / 6.4f), 1.0f, 1e-6f);
    EXPECT_NEAR(BoardOverlays::SelectionPulse(1.0f / 1.6f), 0.5f, 1e-5f);
    // The candidate mark must be off here, or its dashes could take vertex 1, which the helper
    // below reads as the outline's outer rim.
    theirs.Candidate = false;
    theirs.Selected = true;
    const auto outerRadius = [&](float time) {
        batch.Begin();
        overlays.EmitHighlights(batch, theirsOnly, OverlayFrame::At(0.0f, time));
        const Platform::Vector3 p = batch.Positions()[1];
        return std::hypot(p.x - 0.05f, p.z - 0.05f);
    };
    // The times are a quarter and three quarters of a period, the pulse's 1 and 0, so the
    // difference is its full swing of 0.5 mm.
    EXPECT_NEAR(outerRadius(1.0f / 6.4f) - outerRadius(3.0f / 6.4f), 0.0005f, 1e-6f);
}

TEST_F(BoardOverlaysTest, StructureStatusRowFollowsItsFootprint)
{
    EntityVisual wide(1, EntityType::Foundry, Side::Opponent);
    wide.FootprintX0 = 0.1f;
    wide.FootprintZ0 = 0.1f;
    wide.FootprintSize = 0.0375f;
    wide.HealthFraction = 0.5f;
    wide.ProductionFraction = 0.25f;
    EntityVisual* list[] = {&wide};
    overlays.EmitStatus(batch, list, OverlayFrame::At(0.0f, 0.0f));
    // Bar (3 quads), progress ring (disc, track, 6-segment arc), badge (disc, ring).
    EXPECT_EQ(batch.VertexCount(), 12 + 25 + ArcVertices(24) + ArcVertices(6) + 25 + ArcVertices(24));
    const float x1 = 0.1f + 0.0084f + 0.024f;
    EXPECT_NEAR(batch.Positions()[5].x, x1, 1e-6f); // the track quad ends 24 mm after its start

    EntityVisual narrow = EntityVisual(2, EntityType::Extractor, Side::Player);
    narrow.FootprintX0 = 0.2f;
    narrow.FootprintZ0 = 0.2f;
    narrow.FootprintSize = 0.025f;
    narrow.Selected = true;
    narrow.UnderConstruction = true;
    narrow.BuildFraction = 0.5f;
    EntityVisual* narrowList[] = {&narrow};
    batch.Begin();
    overlays.EmitStatus(batch, narrowList, OverlayFrame::At(0.0f, 0.0f));
    // Placed like the wide one, this bar would end at 0.2 + 0.0084 + 0.024 = 0.2324, past the
    // limit of 0.226, so it ends at the limit instead.
    const float end = 0.2f + 0.025f + 0.001f; // 1 mm beyond the footprint
    EXPECT_NEAR(batch.Positions()[5].x, end, 1e-6f);
    EXPECT_NEAR(batch.Positions()[12].x, end + 0.0008f + 0.006f + 0.0006f, 1e-6f); // the ring moves with it
    EXPECT_TRUE(Same(ColorAt(batch.VertexCount() - 1), colors.TeamOf(Side::Player)));
}

TEST_F(BoardOverlaysTest, ImpostorsConnectorsPreviewLassoAndCursor)
{
    EntityVisual unit(1, EntityType::Lancer, Side::Player);
    unit.X = 0.05f;
    unit.Z = 0.05f;
    unit.BaseHeight = 0.01f;
    unit.FacingRadians = 1.0f;
    EntityVisual* list[] = {&unit};

    // Impostors vanish at a view blend of 1 and show at 0. The first call leaves the batch empty,
    // so no Begin is needed before the second.
    overlays.EmitImpostors(batch, list, OverlayFrame::At(1.0f, 0.0f));
    EXPECT_EQ(batch.VertexCount(), 0);
    overlays.EmitImpostors(batch, list, OverlayFrame::At(0.0f, 0.0f));
    EXPECT_GT(batch.VertexCount(), 0);

    batch.Begin();
    OverlayFrame risen = OverlayFrame::At(1.0f, 0.0f);
    overlays.EmitConnectors(batch, list, risen);
    EXPECT_EQ(batch.VertexCount(), 8);
    risen.ConnectorShrink = 1.0f;
    unit.Selected = true;
    batch.Begin();
    overlays.EmitConnectors(batch, list, risen);
    // Full shrink removes the selection ring along with the stem, although the unit is selected by
    // now.
    EXPECT_EQ(batch.VertexCount(), 0);
    risen.ConnectorShrink = 0.0f;
    overlays.EmitConnectors(batch, list, risen);
    EXPECT_EQ(batch.VertexCount(), 8 + ArcVertices(24)); // the stem and its selection ring

    batch.Begin();
    overlays.EmitBuildPreview(batch, EntityType::Foundry, {2, 1}, false);
    EXPECT_EQ(batch.VertexCount(), 4 * 4 * 2 + 8 * 4 + 4 * 4); // outlines, brackets, a backed cross
    // The first outline takes vertices 0 to 15, so 16 opens the second, which starts exactly on
    // the left edge of cell 2.
    EXPECT_NEAR(batch.Positions()[16].x, 2 * 0.0125f, 1e-6f);
    EXPECT_NEAR(batch.Positions()[16].y, 0.0023f, 1e-7f);
    const int32_t invalid = batch.VertexCount();
    batch.Begin();
    overlays.EmitBuildPreview(batch, EntityType::Foundry, {2, 1}, true);
    EXPECT_NE(batch.VertexCount(), invalid);
    EXPECT_TRUE(Same(ColorAt(batch.VertexCount() - 1), colors.White) ||
                Same(ColorAt(batch.VertexCount() - 1), colors.PreviewValid));

    // Only catalogued structures have a footprint; an unknown type value is one cell, not an error.
    EXPECT_EQ(BoardOverlays::FootprintCells(EntityType::Foundry), 3);
    EXPECT_EQ(BoardOverlays::FootprintCells(EntityType::Skimmer), 1);
    EXPECT_EQ(BoardOverlays::FootprintCells(static_cast<EntityType>(40)), 1);
    batch.Begin();
    overlays.EmitBuildPreview(batch, static_cast<EntityType>(40), {0, 0}, false);
    // The one-cell preview has as many vertices as the three-cell one: footprint size moves the
    // marks but does not add any.
    EXPECT_EQ(batch.VertexCount(), invalid);

    batch.Begin();
    const std::vector<LogicalPoint> lasso{{0, 0}, {4000, 0}, {4000, 4000}};
    overlays.EmitLasso(batch, lasso, 1);
    EXPECT_EQ(batch.VertexCount(), 0);
    overlays.EmitLasso(batch, lasso, 3);
    // Three points make three edges, since the loop closes back to the first. An edge takes two
    // quads, and a point adds 7 vertices: 24 + 21 = 45.
    EXPECT_EQ(batch.VertexCount(), 2 * 3 * 4 + 3 * 7);
    EXPECT_FLOAT_EQ(batch.Positions()[0].y, 0.0024f);

    batch.Begin();
    overlays.EmitCursor(batch, {2000, 2000}, 0.5f, true, -1.0f);
    // On contact there are two rings and a 13-vertex disc; the hovering cursor further down has
    // three rings and no disc.
    EXPECT_EQ(batch.VertexCount(), 2 * ArcVertices(24) + 13);
    EXPECT_TRUE(Same(ColorAt(ArcVertices(24)), colors.White)); // white on contact, whatever the height
    batch.Begin();
    overlays.EmitCursor(batch, {2000, 2000}, 0.0f, false, 0.5f);
    EXPECT_EQ(batch.VertexCount(), 3 * ArcVertices(24));
    const Platform::Vector3 inner = batch.Positions()[static_cast<std::size_t>(ArcVertices(24))];
    EXPECT_NEAR(std::hypot(inner.x - 0.05f, inner.z - 0.05f), 0.0014f, 1e-6f);
    EXPECT_TRUE(Same(ColorAt(ArcVertices(24)), colors.Cursor));
}

// The visuals are owned by one list and passed as raw pointers through another, both filled before
// counting starts. Index 1 is a Skimmer, as the path emitter ignores structures. Half blend lies
// between the two view states tested separately above.
TEST_F(BoardOverlaysTest, AFullFrameOfMarksAllocatesNothing)
{
    std::vector<std::unique_ptr<EntityVisual>> visuals;
    std::vector<EntityVisual*> active;
    for (int32_t i = 0; i < 40; ++i)
    {
        visuals.push_back(std::make_unique<EntityVisual>(i + 1, i % 3 == 0 ? EntityType::Foundry : EntityType::Skimmer,
                                                         i % 2 == 0 ? Side::Player : Side::Opponent));
        visuals.back()->X = 0.01f * static_cast<float>(i);
        visuals.back()->Selected = i % 4 == 0;
        visuals.back()->HealthFraction = 0.5f;
        active.push_back(visuals.back().get());
    }
    const std::vector<LogicalPoint> waypoints{{20000, 0}, {40000, 0}};
    const auto frame = [&](float time) {
        batch.Begin();
        const OverlayFrame f = OverlayFrame::At(0.5f, time);
        overlays.EmitRelay(batch, &scenario, 0.4f, true, false, time);
        overlays.EmitPath(batch, active[1], waypoints, 2);
        overlays.EmitImpostors(batch, active, f);
        overlays.EmitTokens(batch, active, f);
        overlays.EmitHighlights(batch, active, f);
        overlays.EmitStatus(batch, active, f);
        overlays.EmitConnectors(batch, active, f);
        overlays.EmitCursor(batch, {100, 100}, 0.01f, false, 0.3f);
    };
    frame(1.0f); // the first frame builds the shared glyphs
    Testing::AllocationScope scope;
    frame(1.25f);
    EXPECT_EQ(scope.Close(), 0);
    // A full batch would drop marks and could still pass the allocation check, so this shows that
    // the whole frame was really written.
    EXPECT_EQ(batch.DroppedPrimitives(), 0);
}

} // namespace
} // namespace Duskvane::Presentation
