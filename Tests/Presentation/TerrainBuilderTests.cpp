/*
 * Checks the geometry TerrainBuilder makes from small synthetic maps and from packed scenarios.
 * The synthetic cases compare vertex and index counts with figures worked out from the map: skirt
 * and frame, docks, water plane. The chart cases build a height field, generate a chart set from
 * it and wrap that in a ChartGround, which then supplies the heights for deposits, relay and
 * scenery. The last test hashes relief, sea and scenery together, so a change in one of them shows
 * even where the counts stay equal.
 */
#include "Presentation/TerrainBuilder.h"

#include "PackedScenario.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Presentation/BoardGeometry.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/Chart/Pure/ChartReliefGeometry.h"
#include "Presentation/ChartGround.h"
#include "Presentation/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardGeometry;
using Presentation::SceneryData;
using Presentation::TerrainBuilder;
using Presentation::Testing::Synthetic;

// Builds one row of w ground cells through Synthetic, then stretches it to d rows. GridDepth and
// the Terrain array have to change together, because Terrain holds w * d entries. Deposits and
// Relay are cleared so that neither adds geometry of its own.
ScenarioDef Bare(int32_t w, int32_t d)
{
    ScenarioDef s = Synthetic({std::string(static_cast<size_t>(w), '.')});
    s.GridDepth = d;
    s.Terrain.assign(static_cast<size_t>(w * d), TerrainKind::Ground);
    s.Deposits = std::vector<GridCell>{};
    s.Relay = LogicalPoint();
    return s;
}

// For the 6 by 4 map the skirt has 20 edge cells, corner cells counting once per side, which gives
// 2 * 20 * 6 = 240 vertices. The frame adds 4 * 4 * 6 = 96, so the slab holds 336.
TEST(TerrainBuilderTest, ABareMapIsOnlyTheSkirtAndTheFrame)
{
    const ScenarioDef s = Bare(6, 4);
    const BoardGeometry g(s, 0.025f);
    const SceneryData data = TerrainBuilder::Scenery(g, s, false, false, false, nullptr, true, true);
    EXPECT_TRUE(data.Terrain.IsEmpty());
    EXPECT_TRUE(data.Water.IsEmpty());
    EXPECT_TRUE(data.Features.IsEmpty());
    // Two flat-shaded quads (six vertices each) per board-edge cell, then two walls and two bands
    // of four quads for the frame.
    EXPECT_EQ(2 * (6 + 6 + 4 + 4) * 6 + 4 * 4 * 6, data.Slab.VertexCount);
    // The total equals the slab alone, so no vertices were added outside the four ranges checked
    // here.
    EXPECT_EQ(data.VertexCount(), data.Slab.VertexCount);
    EXPECT_FALSE(TerrainBuilder::HasRelay(s));
    ScenarioDef radius = s;
    radius.Relay = {1000, 1000};
    // A relay position is not enough: with radius 0 the map still counts as having no relay, and
    // only the positive radius below turns it on.
    radius.RelayRadiusMm = 0;
    EXPECT_FALSE(TerrainBuilder::HasRelay(radius));
    radius.RelayRadiusMm = 1500;
    EXPECT_TRUE(TerrainBuilder::HasRelay(radius));
}

// Going along row 0, column 0 gets a dock, 3 is too close to it, 7 is seven cells away and gets
// one, 8 is too close to 7, and 15 is eight cells from 7 and gets the third.
TEST(TerrainBuilderTest, DocksStandMoreThanSixCellsApart)
{
    // Shore cells at columns 0, 3, 7, 8 and 15 of row 0, water beyond them.
    ScenarioDef s = Synthetic({",..,...,,......,", "~~~~~~~~~~~~~~~~"});
    s.Deposits = std::vector<GridCell>{};
    s.Relay = LogicalPoint();
    const BoardGeometry g(s, 0.025f);
    Presentation::MeshBuilder docks;
    TerrainBuilder::Docks(docks, g, s, false);
    // Each dock: a deck box (24 vertices) and four capped posts.
    Presentation::MeshBuilder one;
    // A map with a single shore cell gives the vertex count of one dock, so the comparison does
    // not depend on how the posts are modelled.
    ScenarioDef single = Synthetic({",...............", "~~~~~~~~~~~~~~~~"});
    TerrainBuilder::Docks(one, BoardGeometry(single, 0.025f), single, false);
    // Without this check the comparison below would also hold as 3 * 0 == 0 if no docks were built
    // at all.
    ASSERT_GT(one.VertexCount(), 0);
    EXPECT_EQ(3 * one.VertexCount(), docks.VertexCount()) << "columns 0, 7 and 15";
    int32_t dirX = 0, dirZ = 0;
    // The direction is a step in cells: from column 3 of row 0 the water lies in row 1, hence (0,
    // 1).
    EXPECT_TRUE(TerrainBuilder::WaterNeighbour(s, 3, 0, dirX, dirZ));
    EXPECT_EQ(0, dirX);
    EXPECT_EQ(1, dirZ);
    EXPECT_FALSE(TerrainBuilder::WaterNeighbour(Bare(4, 4), 1, 1, dirX, dirZ));
}

// Counts the cells that must be missing from the water plane and derives the index count from
// them. Each of the 12 cells that stays contributes two triangles, so 3 dry cells, for example,
// would leave 6 * 9 = 54 indices.
TEST(TerrainBuilderTest, TheWaterPlaneLeavesOutCellsWhollyAboveIt)
{
    const ScenarioDef s = Synthetic({"~~^^", "~~^^", "~~^^"});
    const BoardGeometry g(s, 0.025f);
    const TerrainBuilder::GridMeshData water = TerrainBuilder::WaterData(g, false);
    int32_t dry = 0;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 4; ++col)
        {
            // A cell is dry only if all four corners clear the water surface by this scaled
            // margin; one corner at or below it keeps the cell in the plane.
            const float above = g.WaterSurfaceHeight() + 0.0015f * g.ModelScale();
            dry += g.CornerHeight(col, row) > above && g.CornerHeight(col + 1, row) > above &&
                           g.CornerHeight(col, row + 1) > above && g.CornerHeight(col + 1, row + 1) > above
                       ? 1
                       : 0;
        }
    // Makes sure the map really has a dry cell, as the count below would otherwise pass with
    // nothing left out.
    ASSERT_GT(dry, 0);
    EXPECT_EQ(static_cast<size_t>(6 * (12 - dry)), water.Indices.size());
    // Only the used corners are copied into the scenery.
    SceneryData data;
    // Positions in the water data also include corners no triangle refers to. Add drops those but
    // keeps every index, so the vertex count shrinks while the index count stays the same.
    const Presentation::MeshRange range = data.Add(water);
    EXPECT_LT(range.VertexCount, static_cast<int32_t>(water.Positions.size()));
    EXPECT_EQ(static_cast<int32_t>(water.Indices.size()), range.IndexCount);
}

// Adds nothing to RenderTest; it groups the cases here that place scenery on a generated chart.
class TerrainBuilderChartTest : public RenderTest
{
};

// Recomputes the expected heights from ChartGround::Footprint and compares them exactly, so the
// builder has to query the same rectangles as this test.
TEST_F(TerrainBuilderChartTest, DepositsAndTheRelayStandOnTheChartGround)
{
    const ScenarioDef s = *Presentation::Testing::LoadPacked("last-harbor");
    const BoardGeometry g(s, 0.025f);
    auto field =
        std::make_shared<const Presentation::ChartHeightField>(Presentation::ChartAssets::BuildField(s));
    const auto set = Presentation::ChartAssets::Generate(
        s.Id, field, Presentation::ChartMetrics::For(field.get(), 0.025), 32, 0);
    const Presentation::ChartGround ground(set.get());
    // Deposits is optional, so both its presence and a first element are required before it is
    // indexed below.
    ASSERT_TRUE(s.Deposits.has_value() && !s.Deposits->empty());
    const GridCell cell = (*s.Deposits)[0];
    const Platform::Vector3 anchor = TerrainBuilder::DepositAnchor(g, cell, &ground);
    const float c = g.CellMeters();
    // A deposit covers two by two cells and is anchored at the centre: with cell.X = 4 it spans 4c
    // to 6c and the anchor is at 5c. Its height is the footprint of that whole patch.
    EXPECT_FLOAT_EQ((cell.X + 1) * c, anchor.x);
    EXPECT_EQ(ground.Footprint(cell.X * c, cell.Z * c, cell.X * c + 2 * c, cell.Z * c + 2 * c), anchor.y);
    const float rx = g.MmToMeters(static_cast<float>(s.Relay.X));
    const float rz = g.MmToMeters(static_cast<float>(s.Relay.Z));
    // Half the side of the square under the relay, in metres: 6.5 mm times the model scale.
    // Without a chart ground the height is a single sample at the relay's centre instead.
    const float half = 6.5f * g.ModelScale() * 0.001f;
    EXPECT_EQ(ground.Footprint(rx - half, rz - half, rx + half, rz + half),
              TerrainBuilder::RelayBaseHeight(g, s, &ground));
    EXPECT_EQ(g.SampleHeight(rx, rz), TerrainBuilder::RelayBaseHeight(g, s, nullptr));
    const SceneryData all = TerrainBuilder::Scenery(g, s, false, false, false, &ground, true, true);
    // Only the last two flags differ from the call above, so the difference in Features comes from
    // them alone.
    const SceneryData props = TerrainBuilder::Scenery(g, s, false, false, false, &ground, false, false);
    EXPECT_GT(all.Features.VertexCount, props.Features.VertexCount) << "the tower and the crystals";
    EXPECT_FALSE(props.Features.IsEmpty()) << "the plates and docks stay";
}

// A box has 24 vertices, so 2800 boxes give 67200, past the 65535 checked below; 2730 boxes would
// give 65520 and still fit. An empty scenery keeps 16-bit indices.
TEST(TerrainBuilderTest, ManyVerticesSwitchTheMeshTo32BitIndices)
{
    SceneryData data;
    Presentation::MeshBuilder b;
    for (int32_t i = 0; i < 2800; ++i)
        b.Box({static_cast<float>(i), 0, 0}, {static_cast<float>(i) + 0.5f, 1, 1}, {255, 255, 255, 255});
    data.Add(b);
    EXPECT_EQ(Platform::IndexFormat::Bits32, data.ToMesh("big")->IndexFormat());
    EXPECT_GT(data.VertexCount(), 65535);
    SceneryData small;
    small.Add(Presentation::MeshBuilder());
    EXPECT_EQ(Platform::IndexFormat::Bits16, small.ToMesh("small")->IndexFormat());
}

// The digests are matched to PackedIds by position, so a scenario added or moved there needs its
// value at the same index here. An intended change to the generated geometry or colours needs new
// values too.
TEST_F(TerrainBuilderChartTest, ChartMeshesAndSceneryArePinnedPerPackedScenario)
{
    // The same digests from every compiler: relief, sea and scenery of each packed map.
    const uint64_t expected[] = {4255737999805747814ull, 11152053962376318051ull, 9160067859128664ull,
                                 4876038481913917390ull};
    for (size_t i = 0; i < Presentation::Testing::PackedIds.size(); ++i)
    {
        const ScenarioDef s = *Presentation::Testing::LoadPacked(Presentation::Testing::PackedIds[i]);
        auto field =
            std::make_shared<const Presentation::ChartHeightField>(Presentation::ChartAssets::BuildField(s));
        const Presentation::ChartMetrics m = Presentation::ChartMetrics::For(field.get(), 0.025);
        const Presentation::ChartMeshData relief =
            Presentation::ChartReliefGeometry::BuildRelief(field.get(), &m);
        const Presentation::ChartMeshData sea = Presentation::ChartReliefGeometry::BuildSea(field.get(), &m);
        const auto set = Presentation::ChartAssets::Generate(s.Id, field, m, 32, 0);
        const Presentation::ChartGround ground(set.get());
        const BoardGeometry g(s, 0.025f);
        const SceneryData scenery = TerrainBuilder::Scenery(g, s, false, false, false, &ground, true, true);
        Presentation::Testing::Digest digest;
        // Relief, then sea, then scenery are fed into one digest, and the pinned values belong to
        // this sequence of calls.
        for (const Presentation::ChartMeshData* d : {&relief, &sea})
        {
            digest.Add(std::span<const float>(d->Positions));
            digest.Add(std::span<const float>(d->Normals));
            digest.Add(std::span<const float>(d->Uvs));
            digest.Add(std::span<const uint8_t>(d->Colors));
            digest.Add(std::span<const int32_t>(d->Indices));
        }
        digest.Add(std::span<const Platform::Vector3>(scenery.Positions));
        digest.Add(std::span<const Platform::Vector3>(scenery.Normals));
        digest.Add(std::span<const Platform::Color32>(scenery.Colors));
        digest.Add(std::span<const int32_t>(scenery.Indices));
        EXPECT_EQ(expected[i], digest.Value()) << Presentation::Testing::PackedIds[i];
    }
}

} // namespace
} // namespace Duskvane::Tests
