// The engine meshes of the layered terrain (tiles, water, deck slab) and the border component.

#include "Presentation/Terrain/TerrainBorder.h"
#include "Presentation/Terrain/TerrainTileBuilder.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainBorderMesh.h"
#include "Presentation/Terrain/TerrainPalette.h"
#include "Presentation/Terrain/TerrainSceneFixture.h"
#include "Presentation/Terrain/TerrainTilePlan.h"
#include "Presentation/Terrain/TerrainTiles.h"
#include "Presentation/Terrain/TerrainView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Mesh;
using Platform::Vector2;
using Platform::Vector4;
using Presentation::TerrainBorder;
using Presentation::TerrainTileBuilder;
using Presentation::TerrainTiles;

// Board units per logical metre: a map cell of 1000 mm becomes 0.025 units wide, and a field
// height h is drawn at h * K.
constexpr float K = 0.025f;

class TerrainTileMeshTest : public TerrainSceneTest
{
};

// The mesh has two parts: first the plan's own vertices in plan order, so that a plan index
// addresses the mesh directly, then a top and bottom pair for each entry of the edge runs,
// beginning with the south run. The index arithmetic below depends on this layout.
TEST_F(TerrainTileMeshTest, ATileHoldsItsPlanThenSkirtsDownToZeroAroundIt)
{
    const auto f = PackedField("harbour-delta");
    const auto plan = TerrainTiles::Plan(f.get(), 0, 0, 0);
    const auto mesh = TerrainTileBuilder::BuildTile(f.get(), 0, 0, 0, K, true);
    EXPECT_EQ(mesh->Name(), "TerrainTile_0_0_LOD0");
    EXPECT_TRUE(mesh->Generated());
    // A corner belongs to two runs, so this sum counts the four corners twice, and each run brings
    // its own pair for them. A run of n entries has n - 1 segments of two triangles, or 6 indices
    // each; over four runs that is 6 * (rim - 4), the 6 * rim - 24 checked below.
    const size_t rim =
        plan.SouthEdge().size() + plan.EastEdge().size() + plan.NorthEdge().size() + plan.WestEdge().size();
    ASSERT_EQ(mesh->VertexCount(), plan.VertexCount() + 2 * static_cast<int32_t>(rim));
    EXPECT_EQ(mesh->IndexCount(0), 3 * plan.TriangleCount() + 6 * static_cast<int32_t>(rim) - 24);
    // With 64 steps per tile the plan has at most 65 x 65 = 4225 vertices and the skirts 2 * 4 *
    // 65 = 520, so the 4745 in total fit 16-bit indices.
    EXPECT_EQ(mesh->IndexFormat(), Platform::IndexFormat::Bits16);

    const auto positions = mesh->Vertices();
    std::vector<Vector4> c0, c1;
    std::vector<Vector2> c2;
    mesh->GetUVs(0, c0);
    mesh->GetUVs(1, c1);
    mesh->GetUVs(2, c2);
    // A surface vertex: board position from the lattice, height in logical metres in channel 1.
    const int32_t i = plan.VertexI()[5];
    const int32_t j = plan.VertexJ()[5];
    const double h = f->LatticeHeight(i, j);
    EXPECT_FLOAT_EQ(positions[5].y, static_cast<float>(h * K));
    EXPECT_FLOAT_EQ(c1[5].y, static_cast<float>(h));
    EXPECT_FLOAT_EQ(c2[5].x, static_cast<float>(i * f->StepM()));
    EXPECT_EQ(c1[5].w, 0.0f);
    // Skirts: top copies its rim vertex exactly, bottom at board height 0; full rock, wall flag.
    const size_t first = static_cast<size_t>(plan.VertexCount());
    for (size_t s = 0; s < plan.SouthEdge().size(); ++s)
    {
        const auto rimVertex = static_cast<size_t>(plan.SouthEdge()[s]);
        const auto top = positions[first + 2 * s];
        const auto bottom = positions[first + 2 * s + 1];
        // Compared exactly: a top that differed from its rim vertex even by rounding would leave a
        // slit between surface and skirt.
        EXPECT_EQ(top, positions[rimVertex]);
        EXPECT_EQ(bottom.y, 0.0f);
        EXPECT_EQ(bottom.x, top.x);
        EXPECT_EQ(c0[first + 2 * s].z, 1.0f);
        EXPECT_EQ(c1[first + 2 * s + 1].w, 1.0f);
        // South is the low z side, so its skirt faces along -z. The top vertex carries the wall's
        // normal, so it cannot be shared with the surface.
        EXPECT_EQ(mesh->Normals()[first + 2 * s].z, -1.0f);
    }
    EXPECT_THROW(TerrainTileBuilder::BuildTile(nullptr, 0, 0, 0, K, true), ArgumentNullError);
    EXPECT_THROW(TerrainTileBuilder::BuildTile(f.get(), nullptr, "x", K, true), ArgumentNullError);
}

TEST_F(TerrainTileMeshTest, WaterCoversOnlyWetCellsWithSharedCorners)
{
    // A tile without water gives a null pointer, not an empty mesh, so a caller has to test the
    // result before using it.
    const auto dry = MapField({"....", "....", "...."});
    EXPECT_EQ(TerrainTileBuilder::BuildWater(dry.get(), 0, 0, K, true), nullptr);

    const auto wet = MapField({".....", ".~~..", ".~~..", "....."});
    const auto water = TerrainTileBuilder::BuildWater(wet.get(), 0, 0, K, true);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->Name(), "TerrainWater_0_0");
    // Six indices make one quad. Four separate quads would need 16 vertices, while a 2 x 2 block
    // with shared corners needs 3 x 3 = 9.
    const int32_t cells = water->IndexCount(0) / 6;
    EXPECT_GE(cells, 4);
    EXPECT_LT(water->VertexCount(), 4 * cells); // corners are shared
    const float ws = static_cast<float>(wet->WaterSurfaceY() * K);
    std::vector<Vector4> c1;
    water->GetUVs(1, c1);
    for (int32_t v = 0; v < water->VertexCount(); ++v)
    {
        EXPECT_EQ(water->Vertices()[static_cast<size_t>(v)].y, ws);
        EXPECT_EQ(c1[static_cast<size_t>(v)].x, 1.0f);
    }
}

TEST_F(TerrainTileMeshTest, DeckSlabsGetWallsOnlyTowardWaterCliffsAndTheMapEdge)
{
    EXPECT_EQ(TerrainTileBuilder::BuildBridges(MapField({"...", "..."}).get(), K, true), nullptr);
    // Between two banks: walls on the two water sides only.
    const auto banks = MapField({"...", "~=~", "..."});
    const auto between = TerrainTileBuilder::BuildBridges(banks.get(), K, true);
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->Name(), "TerrainBridges");
    // The deck top of one cell is a 3 x 3 grid: 9 vertices, 4 quads, 8 triangles. A wall runs
    // along three of them with a top and bottom vertex each, so it adds 6 vertices and 2 segments
    // of 2 triangles. Two walls give 21 vertices and 48 indices.
    EXPECT_EQ(between->VertexCount(), 9 + 2 * 6);
    EXPECT_EQ(between->IndexCount(0), 3 * (8 + 2 * 4));
    // Alone in open water: all four walls.
    const auto lone = TerrainTileBuilder::BuildBridges(MapField({"~~~", "~=~", "~~~"}).get(), K, true);
    // The field was a temporary that died with the statement above, so the mesh has to hold its
    // own data by now.
    EXPECT_EQ(lone->VertexCount(), 9 + 4 * 6);
    std::vector<Vector4> c0;
    lone->GetUVs(0, c0);
    for (const Vector4& w : c0)
        EXPECT_EQ(w.w, 1.0f); // full road
    // Wall bottoms hang the deck thickness below the top.
    const auto p = lone->Vertices();
    // Vertices 0 to 8 are the deck top; 9 and 10 are the first wall's top and bottom pair. A
    // thickness of 0.08 logical metres gives 0.08 * 0.025 = 0.002 board units.
    EXPECT_NEAR(p[9].y - p[10].y, 0.08f * K, 1e-7f);
}

TEST_F(TerrainTileMeshTest, VertexColoursQuantiseLinearlyOrEncodeSrgb)
{
    const Presentation::LinearRgb c(0.2, 0.5, 0.8);
    const auto linear = TerrainTileBuilder::Vertex(c, true);
    const auto gamma = TerrainTileBuilder::Vertex(c, false);
    // 0.2 * 255 is 51, and 0.5 * 255 = 127.5 rounds up to 128. The other path encodes the colour
    // before it is quantised; alpha stays 255 in both.
    EXPECT_EQ(linear.r, 51);
    EXPECT_EQ(linear.g, 128);
    EXPECT_NE(linear, gamma);
    EXPECT_EQ(gamma.r, c.ToSrgb().R);
    EXPECT_EQ(linear.a, 255);
    EXPECT_EQ(gamma.a, 255);
    // Input outside 0 to 1 is clamped and NaN becomes 0. The last entry tells rounding from
    // truncation: 0.501960784 * 255 is just under 128, so cutting off the fraction would give 127.
    const std::pair<double, int> bytes[] = {{-1.0, 0},         {std::numeric_limits<double>::quiet_NaN(), 0},
                                            {0.0, 0},          {1.0, 255},
                                            {7.0, 255},        {0.5, 128},
                                            {0.501960784, 128}};
    for (const auto& [v, b] : bytes)
        EXPECT_EQ(TerrainTileBuilder::Byte(v), b) << v;
}

class TerrainBorderTest : public TerrainSceneTest
{
protected:
    // The base has to run first: it sets the resource root that the packed field and the shaders
    // are loaded under, and creates the terrain node that Build hangs the border on.
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        field = PackedField("harbour-delta");
        terrainMaterial = std::make_unique<Platform::Material>(RequireShader("Duskvane/TerrainLit"), "T");
        waterMaterial = std::make_unique<Platform::Material>(RequireShader("Duskvane/Water"), "W");
    }
    // The border gets raw pointers, and the fixture keeps ownership of the field and both
    // materials. A test's local border dies before the fixture's members do. The water material is
    // a parameter so that a test can pass the terrain material twice.
    std::unique_ptr<TerrainBorder> Build(Platform::Material* water)
    {
        return TerrainBorder::Build(field.get(), terrain, K, terrainMaterial.get(), water, true, 256.0,
                                    230.0);
    }
    // A border has four chunk slots, and a slot may be empty, so the tests count the filled ones
    // instead of expecting four.
    int32_t Chunks(const TerrainBorder& b) const
    {
        int32_t n = 0;
        for (int32_t c = 0; c < 4; ++c)
            n += b.ChunkRenderer(c) != nullptr ? 1 : 0;
        return n;
    }

    std::shared_ptr<const Presentation::TerrainField> field;
    std::unique_ptr<Platform::Material> terrainMaterial, waterMaterial;
};

TEST_F(TerrainBorderTest, BuildsHiddenSeaAndChunksThatShowAndCullInTheDive)
{
    auto border = Build(waterMaterial.get());
    Platform::SceneNode* root = terrain->FindChild("TerrainBorder");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FindChild("BorderWater"), nullptr);
    EXPECT_EQ(border->WaterMesh()->Name(), "TerrainBorderWater");
    EXPECT_EQ(border->DrawCount(), 0);
    const int32_t chunks = Chunks(*border);
    ASSERT_GT(chunks, 0);
    int32_t c = 0;
    // Ends within the four slots because at least one chunk was asserted above.
    while (border->ChunkRenderer(c) == nullptr)
        ++c;
    EXPECT_NE(root->FindChild("BorderChunk_" + std::to_string(c)), nullptr);
    EXPECT_EQ(border->ChunkMesh(c, 1)->Name(), "TerrainBorder_" + std::to_string(c) + "_LOD1");
    EXPECT_EQ(border->TerrainClipMaterial()->Name(), "T.BorderClip");
    EXPECT_TRUE(border->WaterClipMaterial()->IsKeywordEnabled("DV_CLIP_WINDOW"));

    border->SetVisible(true);
    EXPECT_EQ(border->DrawCount(), 1 + chunks);
    // Compared with the sea's triangles alone, so the chunks must be counted too.
    EXPECT_GT(border->VisibleTriangles(), border->WaterMesh()->IndexCount(0) / 3);

    // Inside the chunk's box: distance 0, level 0, drawn. Far off: level 1, culled by distance.
    const auto box = border->ChunkBounds(c);
    border->UpdateLods(box.center, 1.0f, 1.0f, 64.0);
    EXPECT_EQ(border->ChunkLod(c), 0);
    EXPECT_FALSE(border->ChunkCulled(c));
    Platform::Vector3 far = box.center;
    // Only x leaves the box, so the distance is exactly the offset: 70 logical metres, or 1.75
    // board units. The infinite limit in the next call rules out culling, which leaves the level
    // as the one thing under test.
    far.x = box.Max().x + 70.0f * K;
    border->UpdateLods(far, 1.0f, std::numeric_limits<float>::infinity(), 64.0);
    EXPECT_EQ(border->ChunkLod(c), 0); // 70 m is inside the hysteresis band from level 0
    far.x = box.Max().x + 80.0f * K;
    border->UpdateLods(far, 1.0f, 1.0f, 64.0);
    EXPECT_EQ(border->ChunkLod(c), 1);
    EXPECT_EQ(border->ChunkRenderer(c)->GetComponent<Platform::MeshFilter>()->SharedMesh(),
              border->ChunkMesh(c, 1));
    // At 80 logical metres the eye is 2 board units from the box, beyond the limit of 1. Culling
    // disables the renderer but the level is still updated, so the chunk returns with the right
    // mesh.
    EXPECT_TRUE(border->ChunkCulled(c));
    EXPECT_FALSE(border->ChunkRenderer(c)->Enabled());
    far.x = box.Max().x + 70.0f * K;
    border->UpdateLods(far, 1.0f, std::numeric_limits<float>::infinity(), 64.0);
    EXPECT_EQ(border->ChunkLod(c), 1); // and from level 1
    EXPECT_TRUE(border->ChunkRenderer(c)->Enabled());
}

TEST_F(TerrainBorderTest, ClipVariantSyncsOnEveryCallButSwitchesOnce)
{
    auto border = Build(waterMaterial.get());
    border->SetClipVariant(false); // never switched: nothing
    EXPECT_FALSE(border->ClipVariant());
    terrainMaterial->SetFloat(Presentation::TerrainView::StrataPeriodId, 0.5f);
    border->SetClipVariant(true);
    EXPECT_EQ(border->TerrainClipMaterial()->GetFloat(Presentation::TerrainView::StrataPeriodId), 0.5f);
    EXPECT_EQ(border->WaterRenderer()->SharedMaterial(), border->WaterClipMaterial());
    // Changed while the clones are already in use: the second call has to copy the values again
    // although there is no material left to switch.
    terrainMaterial->SetFloat(Presentation::TerrainView::StrataPeriodId, 0.7f);
    border->SetClipVariant(true);
    EXPECT_EQ(border->TerrainClipMaterial()->GetFloat(Presentation::TerrainView::StrataPeriodId), 0.7f);
    EXPECT_TRUE(border->TerrainClipMaterial()->IsKeywordEnabled("DV_CLIP_WINDOW"));
    border->SetClipVariant(false);
    EXPECT_EQ(border->WaterRenderer()->SharedMaterial(), waterMaterial.get());
}

TEST_F(TerrainBorderTest, OneSharedMaterialGivesOneCloneAndClearLeavesNothingToDrive)
{
    // The same material in both roles must be cloned once; two clones would let terrain and water
    // drift apart where the caller meant them to be one.
    auto border = Build(terrainMaterial.get());
    EXPECT_EQ(border->TerrainClipMaterial(), border->WaterClipMaterial());
    border->SetClipVector(Presentation::RenderSetup::KeyLightDirId, {0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(border->TerrainClipMaterial()->GetVector(Presentation::RenderSetup::KeyLightDirId).y, 1.0f);
    // The reference turns false when the clone is destroyed, which a raw pointer could not show
    // after Clear.
    Platform::RenderRef<Platform::Material> clone(border->TerrainClipMaterial());
    border->Clear();
    EXPECT_FALSE(clone);
    EXPECT_EQ(terrain->FindChild("TerrainBorder"), nullptr);
    // A cleared border accepts the whole per-frame sequence and a second Clear as no-ops, and
    // SetVisible does not even record the wish to be visible.
    border->SetVisible(true);
    border->UpdateLods({}, 1.0f, 1.0f, 64.0);
    border->SetClipVariant(true);
    EXPECT_EQ(border->DrawCount(), 0);
    EXPECT_FALSE(border->Visible());
    EXPECT_EQ(border->Plan().ExtentM(), 256.0); // the plan survives
    border->Clear();

    EXPECT_THROW(TerrainBorder::Build(nullptr, terrain, K, nullptr, nullptr, true, 256.0, 230.0),
                 ArgumentError);
    EXPECT_THROW(TerrainBorder::Build(field.get(), nullptr, K, nullptr, nullptr, true, 256.0, 230.0),
                 ArgumentError);
    EXPECT_THROW(TerrainBorder::ToMesh(nullptr, "x", K, true), ArgumentError);
    // Null materials give no clones, and every clip operation skips them.
    auto bare = TerrainBorder::Build(field.get(), terrain, K, nullptr, nullptr, true, 256.0, 230.0);
    EXPECT_EQ(bare->TerrainClipMaterial(), nullptr);
    bare->SetClipVariant(true);
    bare->SetClipVector(Presentation::RenderSetup::KeyLightDirId, {});
    bare->SetWaterClipFloat(Presentation::TerrainView::DiveLayerId, 1.0f);
}

} // namespace
} // namespace Duskvane::Tests
