// The deck's housings: the per-kind table, the authored pieces built as meshes (deepened only
// below the table, colours from surface codes, accent vertices assigned to wells) and one well's
// glow changing alone.

#include "UI/DeckHousing.h"
#include "UI/DeckHousings.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "UI/DvmsMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector2;
using Platform::Vector3;
using UI::DeckHousingGeometry;
using UI::DeckHousingKind;
using UI::DeckHousings;

// All five lookups must agree on how they treat a kind. The floats are compared exactly, since
// they are table constants and not computed values.
TEST(DeckHousingsTest, EachKindHasItsResourceFootprintHeightsAndWells)
{
    struct Row
    {
        int Kind;
        std::string_view Resource;
        Vector2 Footprint;
        float Top;
        float Floor;
        int32_t Wells;
    };
    // The values 7 and -1 are no housing kinds and get the cameo grid's row in every lookup.
    const std::array<Row, 6> table{{
        {0, "UiMeshes/deck_radar", {0.108f, 0.067f}, 0.002f, 0.0005f, 1},
        {1, "UiMeshes/deck_view_tray", {0.132f, 0.044f}, 0.0014f, 0.0002f, 3},
        {2, "UiMeshes/deck_powers", {0.108f, 0.058f}, 0.002f, 0.0004f, 2},
        {3, "UiMeshes/deck_cameo_grid", {0.162f, 0.08f}, 0.0014f, 0.0002f, 8},
        {7, "UiMeshes/deck_cameo_grid", {0.162f, 0.08f}, 0.0014f, 0.0002f, 8},
        {-1, "UiMeshes/deck_cameo_grid", {0.162f, 0.08f}, 0.0014f, 0.0002f, 8},
    }};
    for (const Row& row : table)
    {
        const auto kind = static_cast<DeckHousingKind>(row.Kind);
        EXPECT_EQ(DeckHousings::ResourceFor(kind), row.Resource) << row.Kind;
        EXPECT_EQ(DeckHousings::Footprint(kind), row.Footprint) << row.Kind;
        EXPECT_EQ(DeckHousings::TopOf(kind), row.Top) << row.Kind;
        EXPECT_EQ(DeckHousings::FloorOf(kind), row.Floor) << row.Kind;
        EXPECT_EQ(DeckHousings::WellCount(kind), row.Wells) << row.Kind;
    }
}

// Well centres are flat: their y is compared with a point's z, and the point's height plays no
// part. That is why 0.5 as height doesn't disturb the first nearest-well check.
TEST(DeckHousingsTest, WellCentresClampTheirIndexAndTheNearestWellPrefersTheLowerOne)
{
    EXPECT_EQ(DeckHousings::WellCentre(DeckHousingKind::ViewTray, 5),
              DeckHousings::WellCentre(DeckHousingKind::ViewTray, 2));
    EXPECT_EQ(DeckHousings::WellCentre(DeckHousingKind::ViewTray, 0), (Vector2{-0.042f, 0.0f}));
    // Indices clamp at both ends, so -3 reads as well 0 and 4 as the last of the two wells.
    EXPECT_EQ(DeckHousings::WellCentre(DeckHousingKind::Powers, -3), (Vector2{-0.025f, 0.0f}));
    EXPECT_EQ(DeckHousings::WellCentre(DeckHousingKind::Powers, 4), (Vector2{0.025f, 0.0f}));
    // The grid is two rows of four, with wells 0 to 3 in the far row at positive y. Index 6 is
    // therefore the third column of the near row.
    const Vector2 six = DeckHousings::WellCentre(DeckHousingKind::CameoGrid, 6);
    EXPECT_FLOAT_EQ(six.x, 0.0195f);
    EXPECT_FLOAT_EQ(six.y, -0.0185f);
    EXPECT_FLOAT_EQ(DeckHousings::WellCentre(DeckHousingKind::CameoGrid, 1).y, 0.0185f);

    // Exactly between view wells 0 and 1, and between cameo wells 1 and 2 (far row).
    EXPECT_EQ(DeckHousings::NearestWell(DeckHousingKind::ViewTray, {-0.021f, 0.5f, 0.0f}), 0);
    // Just off the midpoint: 0.0209 from well 1 against 0.0211 from well 0. At the exact midpoint
    // the lower index wins.
    EXPECT_EQ(DeckHousings::NearestWell(DeckHousingKind::ViewTray, {-0.0209f, 0.0f, 0.0f}), 1);
    // x = 0 ties wells 1 and 2, while z = 0.01 is 0.0085 from the far row and 0.0285 from the near
    // one.
    EXPECT_EQ(DeckHousings::NearestWell(DeckHousingKind::CameoGrid, {0.0f, 0.0f, 0.01f}), 1);
    EXPECT_EQ(DeckHousings::NearestWell(DeckHousingKind::CameoGrid, {0.06f, 0.0f, -0.02f}), 7);
    EXPECT_EQ(DeckHousings::NearestWell(DeckHousingKind::Radar, {5.0f, 0.0f, 5.0f}), 0);
}

TEST(DeckHousingGeometryTest, SettingAWellsGlowWritesOnlyItsVerticesAlphaOnceItChanges)
{
    // Four vertices with alpha 0 and two wells. Vertices 1 and 3 belong to well 1, vertex 0 to
    // well 0, and vertex 2, marked -1, to none.
    DeckHousingGeometry geometry({{}, {}, {}, {}}, {{1, 2, 3, 0}, {1, 2, 3, 0}, {1, 2, 3, 0}, {1, 2, 3, 0}},
                                 {0, 1, -1, 1}, 2);
    // Only 0 and 1 are wells here. An index outside that range is ignored and reported as no
    // change.
    EXPECT_FALSE(geometry.SetWellGlow(2, 1.0f));
    EXPECT_FALSE(geometry.SetWellGlow(-1, 1.0f));
    EXPECT_TRUE(geometry.SetWellGlow(1, 0.5f));
    // The same glow again returns false, which tells a caller that there is nothing new to pass
    // on.
    EXPECT_FALSE(geometry.SetWellGlow(1, 0.5f));
    // 0.5 of 255 is 127.5 and rounds up to 128.
    EXPECT_EQ(geometry.Colors[1].a, 128);
    EXPECT_EQ(geometry.Colors[3].a, 128);
    EXPECT_EQ(geometry.Colors[0].a, 0);
    EXPECT_EQ(geometry.Colors[2].a, 0);
    EXPECT_EQ(geometry.Colors[1].r, 1);
    // Glow is clamped to 1 before it becomes an alpha, so 7 gives 255.
    EXPECT_TRUE(geometry.SetWellGlow(1, 7.0f));
    EXPECT_EQ(geometry.Colors[1].a, 255);
    // NaN counts as 0. It returns true because the alpha really drops from 255 to 0.
    EXPECT_TRUE(geometry.SetWellGlow(1, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(geometry.Colors[3].a, 0);
    EXPECT_EQ(geometry.WellGlow(1), 0.0f);
    EXPECT_EQ(geometry.WellGlow(9), 0.0f);
    EXPECT_EQ(geometry.WellOf(2), -1);
    EXPECT_EQ(geometry.WellOf(3), 1);
    // A vertex index past the end answers -1, just like a vertex outside the wells.
    EXPECT_EQ(geometry.WellOf(4), -1);
}

// Loaded pieces and warnings already given are remembered between calls, so Forget runs on both
// sides of each test. Without it, the missing-piece test could find a piece that an earlier test
// had loaded.
class DeckHousingsContentTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
        DeckHousings::Forget();
    }
    void TearDown() override
    {
        DeckHousings::Forget();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
        RenderTest::TearDown();
    }
    Platform::Log::Capture log;
};

TEST_F(DeckHousingsContentTest, EveryHousingIsBuiltWithItsAccentVerticesInWells)
{
    for (int k = 0; k < UI::DeckHousingKindCount; ++k)
    {
        const auto kind = static_cast<DeckHousingKind>(k);
        // Bottom is the depth at which the authored pieces need no lowering, so their positions
        // can be compared one to one below.
        const std::unique_ptr<UI::DeckHousing> housing = DeckHousings::Create(kind, DeckHousings::Bottom);
        ASSERT_NE(housing, nullptr) << k;
        EXPECT_EQ(housing->Mesh()->Name(), "Deck" + UI::ToString(kind));
        EXPECT_EQ(housing->WellCount(), DeckHousings::WellCount(kind));
        const UI::DvmsMesh& piece = *DeckHousings::Load(kind);
        // The authored heights are kept when nothing needs deepening.
        EXPECT_EQ(housing->Geometry().Positions, piece.Positions);
        std::vector<int32_t> perWell(static_cast<std::size_t>(housing->WellCount()), 0);
        for (int32_t v = 0; v < piece.VertexCount(); ++v)
        {
            const int32_t well = housing->Geometry().WellOf(v);
            // A first texture coordinate above 1.5 marks an accent vertex. These vertices, and no
            // others, are assigned to a well.
            EXPECT_EQ(well >= 0, piece.Uvs[static_cast<std::size_t>(v)].x > 1.5f);
            if (well >= 0)
            {
                ++perWell[static_cast<std::size_t>(well)];
            }
            // Alpha carries the glow, so a new housing starts with every well dark.
            EXPECT_EQ(housing->Mesh()->Colors()[static_cast<std::size_t>(v)].a, 0);
        }
        // Every well has a floor of its own.
        EXPECT_TRUE(std::all_of(perWell.begin(), perWell.end(), [](int32_t n) { return n > 0; })) << k;
        // Comes last in the loop, because the mesh is gone afterwards and Mesh returns null.
        housing->Destroy();
        EXPECT_EQ(housing->Mesh(), nullptr);
    }
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());
}

TEST_F(DeckHousingsContentTest, ADeeperBottomLowersTheUndersideAndTheGlowReachesTheMesh)
{
    const auto housing = DeckHousings::Create(DeckHousingKind::Radar, -0.003f);
    ASSERT_NE(housing, nullptr);
    // Starts above any housing, whose highest top is 0.002, so the first vertex already replaces
    // it.
    float lowest = 1.0f;
    for (const Vector3 p : housing->Geometry().Positions)
    {
        lowest = std::min(lowest, p.y);
    }
    EXPECT_NEAR(lowest, -0.003f, 1e-6f);

    const auto grid = DeckHousings::Create(DeckHousingKind::CameoGrid, DeckHousings::Bottom);
    grid->SetWellGlow(5, 1.0f);
    // The grid's wells run from 0 to 7, so 8 must change nothing, which the loop below confirms.
    grid->SetWellGlow(8, 1.0f);
    // Read from the mesh and not from the geometry, to show that a changed glow is passed on to
    // what is drawn.
    const auto colors = grid->Mesh()->Colors();
    for (std::size_t v = 0; v < colors.size(); ++v)
    {
        EXPECT_EQ(colors[v].a, grid->Geometry().WellOf(static_cast<int32_t>(v)) == 5 ? 255 : 0);
    }
}

// Each failed Create returns null, but the warning for a kind comes only once.
TEST_F(DeckHousingsContentTest, AMissingPieceIsWarnedAboutOnceAndBuildsNothing)
{
    Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Tests/NoSuchFolder");
    EXPECT_EQ(DeckHousings::Create(DeckHousingKind::Powers, DeckHousings::Bottom), nullptr);
    EXPECT_EQ(DeckHousings::Create(DeckHousingKind::Powers, DeckHousings::Bottom), nullptr);
    // Value 4 is no housing kind. The call returns null and adds no line, so the single warning
    // below is the one for Powers.
    EXPECT_EQ(DeckHousings::Load(static_cast<DeckHousingKind>(4)), nullptr);
    const auto lines = log.Texts(Platform::LogLevel::Warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Duskvane.UI] Resources/UiMeshes/deck_powers.bytes not found; no Powers housing.");
}

} // namespace
} // namespace Duskvane::Tests
