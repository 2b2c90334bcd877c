// The terrain's arrays are pinned by digest: the same scenario must give the same bytes in every
// build (optimised, unoptimised, sanitized) and on every run.

#include "Presentation/Chart/Pure/ChartHeightField.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/Terrain/TerrainBorderPlan.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainTiles.h"

#include <gtest/gtest.h>

#include <cstdint>


namespace Duskvane::Presentation
{
namespace
{

using Testing::Digest;
using Testing::LoadPacked;

// Hashes the stored arrays first, then the values that are read point by point. The sequence of
// Add calls and the row-by-row walk are part of the result: reordering either changes the digest
// even when the terrain is the same.
uint64_t FieldDigest(const TerrainField& f)
{
    Digest d;
    d.Add(f.Heights());
    d.Add(f.PointDecks());
    d.Add(f.Splats());
    for (int32_t j = 0; j < f.LatticeZ(); ++j)
        for (int32_t i = 0; i < f.LatticeX(); ++i)
        {
            float n[3];
            f.LatticeNormal(i, j, n[0], n[1], n[2]);
            // The three components come back separately, so they are gathered in an array to be
            // hashed as one run of floats.
            d.Add(std::span<const float>(n, 3));
            d.AddValue(f.LatticeTint(i, j));
            d.AddValue(f.LatticeCliff(i, j));
        }
    return d.Value();
}

// Covers each tile at each level of detail, including the four edge lists, so a change in how a
// tile meets its neighbours shows up even if its triangles stay the same.
uint64_t PlansDigest(const TerrainField& f)
{
    Digest d;
    for (int32_t tz = 0; tz < TerrainTiles::TileCountZ(f); ++tz)
        for (int32_t tx = 0; tx < TerrainTiles::TileCountX(f); ++tx)
            for (int32_t lod = 0; lod < TerrainTiles::LodCount; ++lod)
            {
                const TerrainTilePlan plan = TerrainTiles::Plan(&f, tx, tz, lod);
                d.Add(plan.VertexI());
                d.Add(plan.VertexJ());
                d.Add(plan.Triangles());
                d.Add(plan.SouthEdge());
                d.Add(plan.EastEdge());
                d.Add(plan.NorthEdge());
                d.Add(plan.WestEdge());
            }
    return d.Value();
}

TEST(TerrainDeterminism, HarbourDeltaGivesThePinnedBytes)
{
    const auto scenario = LoadPacked("harbour-delta");
    const ChartHeightField chart = ChartHeightField::Build(scenario.get());
    Digest chartDigest;
    chartDigest.Add(chart.Heights());
    const TerrainField field = TerrainField::Build(scenario.get());
    // Kept in a variable because the rebuild at the end of the test is compared with it, not only
    // with the pinned constant.
    const uint64_t fieldDigest = FieldDigest(field);
    const uint64_t plansDigest = PlansDigest(field);
    EXPECT_EQ(chartDigest.Value(), 0xf15f54c6fbd51e78ull);
    EXPECT_EQ(fieldDigest, 0x495380cf48fa47dbull);
    EXPECT_EQ(plansDigest, 0x372501a11dea32c9ull);
    const TerrainBorderPlan border = TerrainBorderPlan::Build(&field);
    Digest borderDigest;
    borderDigest.AddValue(border.Seed());
    for (const TerrainBorderFeature& b : border.Features())
    {
        // The members are copied out one by one instead of hashing the struct's memory, whose
        // padding bytes, if it has some, would have no fixed value.
        const double values[] = {b.CentreX, b.CentreZ, b.AxisX, b.AxisZ, b.A, b.B, b.PeakY, b.Exponent,
                                 b.Phase2, b.Phase3, b.Phase5, b.PhaseCrest};
        borderDigest.Add(std::span<const double>(values));
        borderDigest.AddValue(b.Chunk);
        borderDigest.AddValue(b.Kind);
    }
    EXPECT_EQ(borderDigest.Value(), 0x474cd0e4d66bc231ull);
    EXPECT_EQ(border.Features().size(), 12u);
    Digest meshDigest;
    const TerrainBorderMesh sea = border.BuildWater();
    meshDigest.Add(std::span<const double>(sea.X));
    meshDigest.Add(std::span<const double>(sea.Z));
    meshDigest.Add(std::span<const int32_t>(sea.Triangles));
    // A chunk for which BuildChunk returns nothing is skipped and adds nothing to the digest.
    for (int32_t chunk = 0; chunk < TerrainBorderPlan::ChunkCount; ++chunk)
        if (const auto land = border.BuildChunk(chunk, 0))
        {
            meshDigest.Add(std::span<const double>(land->Y));
            meshDigest.Add(std::span<const float>(land->Uv0));
            meshDigest.Add(std::span<const int32_t>(land->Triangles));
        }
    // One digest covers the sea and the land chunks together, so a mismatch here does not tell
    // which of them changed.
    EXPECT_EQ(meshDigest.Value(), 0x0e73ed702597d0afull);
    // A second build is the same.
    EXPECT_EQ(FieldDigest(TerrainField::Build(scenario.get())), fieldDigest);
}

} // namespace
} // namespace Duskvane::Presentation
