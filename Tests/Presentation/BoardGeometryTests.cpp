/*
 * Checks the numbers behind the board picture: where cells and corner heights land in table
 * metres, which glyph an entity type gets, and how token measures add up. Grid builds an in-memory
 * scenario that the board cases turn into a BoardGeometry, while the glyph and layout cases call
 * static members and need no setup. Many expected values are literals, so a changed constant fails
 * here first and must be changed in both places.
 */
#include "Presentation/BoardGeometry.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"
#include "Presentation/OverlayIcons.h"
#include "Presentation/TokenLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardGeometry;
using Presentation::OverlayIcons;
using Presentation::TokenLayout;

// A zero side yields an empty terrain list, which the empty-grid case relies on. The product is
// taken in int32_t before the cast, so both sides must stay small and non-negative.
ScenarioDef Grid(int32_t width, int32_t depth, int32_t cellMm)
{
    ScenarioDef scenario;
    scenario.GridWidth = width;
    scenario.GridDepth = depth;
    scenario.CellMm = cellMm;
    scenario.Terrain.assign(static_cast<size_t>(width * depth), TerrainKind::Ground);
    return scenario;
}

// At 0.025 table metres per logical metre a 1000 mm cell is 0.025 m, so 40 by 30 cells span 1.0 by
// 0.75 m. Corners number one more than cells along both sides, hence 41 * 31.
TEST(BoardGeometry, LaysTheGridOutInTableMetres)
{
    ScenarioDef scenario = Grid(40, 30, 1000);
    scenario.Terrain[0] = TerrainKind::Cliff;
    const BoardGeometry board(scenario, 0.025f);
    EXPECT_NEAR(board.CellMeters(), 0.025f, 1e-7f);
    EXPECT_NEAR(board.WidthMeters(), 1.0f, 1e-6f);
    EXPECT_NEAR(board.DepthMeters(), 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(board.ModelScale(), 1.0f);
    EXPECT_NEAR(board.WaterSurfaceHeight(), 0.0052f, 1e-7f);
    EXPECT_EQ(board.CornerHeights().size(), 41u * 31u);
    EXPECT_FLOAT_EQ(board.CornerHeight(0, 0), 0.048f);
    // Height lookups clamp their indices, here to corner (0, 30); CellCornerLocal below does not,
    // so column -1 lies one cell left of the origin.
    EXPECT_FLOAT_EQ(board.CornerHeight(-3, 999), board.CornerHeight(0, 30));
    EXPECT_FLOAT_EQ(board.MmToMeters(2000.0f), 0.05f);
    const Platform::Vector3 corner = board.CellCornerLocal(-1, 2, 0.5f);
    EXPECT_NEAR(corner.x, -0.025f, 1e-7f);
    EXPECT_FLOAT_EQ(corner.y, 0.5f);

    const BoardGeometry doubled(scenario, 0.05f);
    EXPECT_FLOAT_EQ(doubled.ModelScale(), 2.0f);
    EXPECT_FLOAT_EQ(doubled.CornerHeight(0, 0), 2.0f * board.CornerHeight(0, 0));
}

TEST(BoardGeometry, SamplesLikeTheReliefAndClampsToTheEdge)
{
    ScenarioDef scenario = Grid(2, 2, 1000);
    scenario.Terrain = {TerrainKind::Water, TerrainKind::Hill, TerrainKind::Cliff, TerrainKind::Shore};
    const BoardGeometry board(scenario, 0.025f);
    const float cell = board.CellMeters();
    EXPECT_FLOAT_EQ(board.SampleHeight(cell, cell), board.CornerHeight(1, 1));
    // The centre is the mean of two opposite corners, not of four, as on a cell split into two
    // triangles along that diagonal.
    const float centre = board.SampleHeight(0.5f * cell, 0.5f * cell);
    EXPECT_NEAR(centre, (board.CornerHeight(0, 0) + board.CornerHeight(1, 1)) / 2.0f, 1e-7f);
    // The board is 0.05 m wide, so x = 5 reads the height at its right edge.
    EXPECT_NEAR(board.SampleHeight(5.0f, 0.5f * cell), board.SampleHeight(2.0f * cell, 0.5f * cell), 1e-7f);
}

TEST(BoardGeometry, RefusesAnEmptyGrid)
{
    const ScenarioDef empty = Grid(0, 3, 500);
    EXPECT_THROW(BoardGeometry(empty, 0.025f), ArgumentOutOfRangeError);
}

// Addresses are compared, not contents, so these lookups must return the shared glyph itself and
// not a copy. An unknown type such as 40 falls back to the Extractor glyph.
TEST(OverlayIcons, RolesPickTheirGlyphs)
{
    for (const EntityType type : {EntityType::Wright, EntityType::Howler, EntityType::Deckhands, EntityType::Harpooners})
    {
        EXPECT_EQ(&OverlayIcons::Role(type), &OverlayIcons::Dot());
    }
    for (const EntityType type : {EntityType::Battery, EntityType::Dynamo, EntityType::Muster, static_cast<EntityType>(40)})
    {
        EXPECT_EQ(&OverlayIcons::Role(type), &OverlayIcons::Extractor());
    }
    EXPECT_EQ(&OverlayIcons::Role(EntityType::Lancer), &OverlayIcons::Lancer());
    EXPECT_EQ(&OverlayIcons::RoleHalo(EntityType::Core), &OverlayIcons::CoreHalo());
    EXPECT_EQ(&OverlayIcons::RoleHalo(EntityType::Skimmer), &OverlayIcons::Skimmer());
    EXPECT_EQ(OverlayIcons::RoleInner(EntityType::Core), &OverlayIcons::CoreInner());
    EXPECT_EQ(OverlayIcons::RoleInner(EntityType::Foundry), nullptr);
}

TEST(OverlayIcons, GlyphsHaveTheirShapes)
{
    EXPECT_FLOAT_EQ(OverlayIcons::MaxRadius(OverlayIcons::Skimmer()), 0.54f);
    EXPECT_EQ(OverlayIcons::Core().size(), 24u);
    EXPECT_FLOAT_EQ(OverlayIcons::MaxRadius(OverlayIcons::CoreHalo()), 0.5f);
    EXPECT_FLOAT_EQ(OverlayIcons::MaxRadius(OverlayIcons::CoreInner()), 0.12f);
    EXPECT_EQ(OverlayIcons::Bulwark().size(), 12u);
    EXPECT_EQ(OverlayIcons::Foundry().size(), 9u);
    EXPECT_EQ(OverlayIcons::Extractor().size(), 9u);
    // Every glyph is whole triangles and stays within the unit glyph radius.
    for (const auto* glyph : {&OverlayIcons::Skimmer(), &OverlayIcons::Bulwark(), &OverlayIcons::Lancer(),
                              &OverlayIcons::Core(), &OverlayIcons::Dot(), &OverlayIcons::Foundry(),
                              &OverlayIcons::Extractor(), &OverlayIcons::FactionTriangle()})
    {
        EXPECT_EQ(glyph->size() % 3, 0u);
        EXPECT_LE(OverlayIcons::MaxRadius(*glyph), 0.72f);
    }

    const Platform::Rect lancer = OverlayIcons::Extents(OverlayIcons::Lancer());
    EXPECT_FLOAT_EQ(lancer.x, -0.46f);
    EXPECT_FLOAT_EQ(lancer.y, -0.24f);
    EXPECT_FLOAT_EQ(lancer.width, 0.994f);
    EXPECT_FLOAT_EQ(lancer.height, 0.48f);

    const OverlayIcons::Glyph empty;
    EXPECT_EQ(OverlayIcons::MaxRadius(empty), 0.0f);
    const Platform::Rect none = OverlayIcons::Extents(empty);
    // With no vertices the running minimum stays at the largest float, and the negative width
    // overflows to minus infinity. Callers must rule out an empty glyph before using its extents.
    EXPECT_EQ(none.x, std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isinf(none.width) && none.width < 0.0f);
}

TEST(TokenLayout, MeasuresCombineAsTheTokensAreDrawn)
{
    // The three results fit half the argument clamped to 13 to 18 mm: 5 mm is raised to 13, 15
    // stays, 25 is cut to 18.
    EXPECT_FLOAT_EQ(TokenLayout::StructureGlyphSize(0.01f), 0.013f);
    EXPECT_FLOAT_EQ(TokenLayout::StructureGlyphSize(0.03f), 0.015f);
    EXPECT_FLOAT_EQ(TokenLayout::StructureGlyphSize(0.05f), 0.018f);
    EXPECT_FLOAT_EQ(TokenLayout::SelectionOffset(0.0f), 0.0028f);
    EXPECT_FLOAT_EQ(TokenLayout::SelectionOffset(1.0f), 0.0033f);
    EXPECT_FLOAT_EQ(TokenLayout::StructureSelectionMargin(1.0f), 0.0037f);
    // The folded constants agree with the measures they are made of.
    for (const bool triangle : {true, false})
    {
        const float radius = triangle ? TokenLayout::TriangleInradius : TokenLayout::RingRadius;
        EXPECT_NEAR(TokenLayout::TokenInnerRadius(triangle), radius - TokenLayout::Stroke / 2.0f, 1e-7f);
        // The pulse gap counts in full, so the extent holds when the selection outline is at its
        // widest.
        const float near = radius + TokenLayout::Stroke / 2.0f + TokenLayout::SelectionGap +
                           TokenLayout::SelectionPulseGap + TokenLayout::SelectionStroke;
        EXPECT_NEAR(TokenLayout::UnitNearExtent(triangle), near, 1e-7f);
        EXPECT_NEAR(TokenLayout::UnitBarCentreZ(triangle),
                    -(near + TokenLayout::BarGap + TokenLayout::BackingPad + TokenLayout::BarHeight / 2.0f), 1e-7f);
    }
    EXPECT_NEAR(TokenLayout::SelectionOffset(0.4f),
                TokenLayout::SelectionGap + TokenLayout::Stroke / 2.0f + TokenLayout::SelectionStroke / 2.0f +
                    TokenLayout::SelectionPulseGap * 0.4f,
                1e-7f);
    // In an equilateral triangle a fillet centre lies 2 * (0.0082 - 0.003) = 0.0104 from the
    // middle. The outer extent adds the fillet and half the stroke: 0.0104 + 0.003 + 0.0008 =
    // 0.0142.
    EXPECT_FLOAT_EQ(TokenLayout::FilletCentreDistance(0.0082f, 0.003f), 0.0104f);
    EXPECT_FLOAT_EQ(TokenLayout::TriangleOuterExtent(0.0082f, 0.003f, 0.0016f), 0.0142f);
}

} // namespace
} // namespace Duskvane::Tests
