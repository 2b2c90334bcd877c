/*
 * Builds radar views on a real scene node and reads the outcome from the overlay buffer, the
 * meshes and the materials. A frame is BeginFrame, any number of Add calls, then EndFrame, which
 * uploads the buffer. Positions are given as fractions of the map content and come out in the
 * node's local x and z, centred on 0; the standard window is 0.096 by 0.055, so its edges lie at
 * 0.048 and 0.0275. The choice of shader is shared between views, and the fixture resets it around
 * each test.
 */
#include "UI/RadarView.h"

#include "Contracts/ScenarioDef.h"
#include "Interaction/Deck/RadarPlot.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Support/AllocationScope.h"
#include "UI/RadarOverlay.h"
#include "UI/RadarTestSupport.h"
#include "UI/UiMaterials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Platform::Vector3;
using UI::RadarLook;
using UI::RadarPingTone;
using UI::RadarSide;
using UI::RadarSymbol;
using UI::RadarView;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Pi = std::numbers::pi_v<float>;

// --- The look's pure rules -------------------------------------------------------------------------

TEST(RadarLookTest, LookupsPickTheSidesAndTonesAndFallBackForUnknownValues)
{
    // 7 is no named side. Such values must land on the neutral colours, brass fill and neutral
    // ink, and an unknown ping tone on Info.
    const auto unknownSide = static_cast<RadarSide>(7);
    EXPECT_EQ(RadarLook::PlayerFill, RadarLook::Fill(RadarSide::Player));
    EXPECT_EQ(RadarLook::OpponentFill, RadarLook::Fill(RadarSide::Opponent));
    EXPECT_EQ(RadarLook::BrassFill, RadarLook::Fill(RadarSide::Neutral));
    EXPECT_EQ(RadarLook::BrassFill, RadarLook::Fill(unknownSide));
    EXPECT_EQ(RadarLook::PlayerInk, RadarLook::InkOf(RadarSide::Player));
    EXPECT_EQ(RadarLook::OpponentInk, RadarLook::InkOf(RadarSide::Opponent));
    EXPECT_EQ(RadarLook::NeutralInk, RadarLook::InkOf(RadarSide::Neutral));
    EXPECT_EQ(RadarLook::NeutralInk, RadarLook::InkOf(unknownSide));
    EXPECT_EQ(RadarLook::PingAttack, RadarLook::PingColor(RadarPingTone::Attack));
    EXPECT_EQ(RadarLook::PingObjective, RadarLook::PingColor(RadarPingTone::Objective));
    EXPECT_EQ(RadarLook::PingInfo, RadarLook::PingColor(RadarPingTone::Info));
    EXPECT_EQ(RadarLook::PingInfo, RadarLook::PingColor(static_cast<RadarPingTone>(9)));
    EXPECT_EQ("Opponent", UI::ToString(RadarSide::Opponent));
    EXPECT_EQ("Uplink", UI::ToString(RadarSymbol::Uplink));
    // A value without a name prints as its number, so a log still tells which one it was.
    EXPECT_EQ("9", UI::ToString(static_cast<RadarPingTone>(9)));

    // Bridge and the unnamed kind 40 share the colour of Ground, which is the fallback for kinds
    // without an entry of their own.
    const struct
    {
        TerrainKind Kind;
        Color32 Expected;
    } terrain[] = {
        {TerrainKind::Water, {111, 168, 166, 255}},
        {TerrainKind::Cliff, {140, 107, 71, 255}},
        {TerrainKind::Hill, {214, 194, 147, 255}},
        {TerrainKind::Shore, {241, 226, 180, 255}},
        {TerrainKind::Ground, {233, 221, 188, 255}},
        {TerrainKind::Bridge, {233, 221, 188, 255}},
        {static_cast<TerrainKind>(40), {233, 221, 188, 255}},
    };
    for (const auto& row : terrain)
    {
        SCOPED_TRACE(static_cast<int>(row.Kind));
        EXPECT_EQ(row.Expected, RadarLook::Terrain(row.Kind));
    }
}

TEST(RadarLookTest, WithAlphaScalesTheAlphaByteRoundingHalvesToEven)
{
    // Rounding halves upwards would turn 2.5 into 3, so the row with alpha 5 tells the two rules
    // apart. Results beyond the byte range stop at 0 or 255 and NaN counts as 0. That has to be
    // settled before the conversion, because casting an out-of-range float to a byte is undefined.
    const struct
    {
        uint8_t Alpha;
        float Scale;
        uint8_t Expected;
    } rows[] = {
        {255, 1.0f, 255}, {255, 0.0f, 0},   {255, 0.5f, 128}, // 127.5 goes to the even 128
        {3, 0.5f, 2},                                         // 1.5 to 2
        {5, 0.5f, 2},                                         // 2.5 to 2
        {176, 0.25f, 44}, {255, 2.0f, 255}, {255, -1.0f, 0},  {255, NaN, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << int(row.Alpha) << " x " << row.Scale);
        const Color32 out = RadarLook::WithAlpha({10, 20, 30, row.Alpha}, row.Scale);
        EXPECT_EQ(Color32(10, 20, 30, row.Expected), out);
    }
}

// --- The view --------------------------------------------------------------------------------------

class RadarViewTest : public RadarSceneTest
{
protected:
    // The offset places the node only. Overlay and chart coordinates are local to it, so the tests
    // measure from 0 in spite of it.
    RadarView* Standard() { return RadarView::Attach(*holder, {0.1f, 0.0f, 0.2f}); }

    // Copies the used vertices out, so a result stays valid when the next frame rewrites the
    // buffer.
    static std::vector<UI::RadarVertex> Drawn(const RadarView& view)
    {
        const auto* overlay = view.Overlay();
        return {overlay->Vertices.begin(), overlay->Vertices.begin() + overlay->VertexCount};
    }
    // Measured in the x-z plane; the height is left out because a whole frame lies on one plane.
    static float Distance(const UI::RadarVertex& vertex, float x, float z)
    {
        return std::hypot(vertex.Position.x - x, vertex.Position.z - z);
    }
    // One mark drawn alone in a frame.
    static std::vector<UI::RadarVertex> MarkAlone(RadarView& view, float u, float v, float size,
                                                  RadarSymbol symbol, RadarSide side)
    {
        // Starting a frame drops what was drawn before, so vertex 0 of the result belongs to this
        // mark. The one size goes in for both directions, as a fraction of the content's width and
        // of its depth.
        view.BeginFrame();
        view.AddMark(u, v, size, size, symbol, side);
        view.EndFrame();
        return Drawn(view);
    }
};

TEST_F(RadarViewTest, AttachBuildsTheStandardWindowWithAnOpaqueChartAndABlendedOverlay)
{
    RadarView* view = Standard();
    Platform::SceneNode& node = view->Node();
    EXPECT_EQ("RadarView", node.Name());
    EXPECT_EQ(holder, node.Parent());
    EXPECT_EQ(Vector3(0.1f, 0.0f, 0.2f), node.LocalPosition());
    ASSERT_TRUE(view->IsInitialized());
    ASSERT_TRUE(RadarView::HasRadarShader());
    EXPECT_FLOAT_EQ(1.0f, view->MarkScale());
    EXPECT_FLOAT_EQ(0.096f, view->WindowSize().x);
    EXPECT_FLOAT_EQ(0.055f, view->WindowSize().y);
    // Until SetContent is called the map content fills the whole window.
    EXPECT_EQ(view->WindowSize(), view->ContentSize());
    EXPECT_FLOAT_EQ(0.0005f, view->SurfaceY());
    EXPECT_FALSE(view->HasHousing());

    Platform::SceneNode* root = node.FindChild("Radar");
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(2, root->ChildCount());
    EXPECT_EQ("Chart", root->GetChild(0)->Name());
    EXPECT_EQ("Overlay", root->GetChild(1)->Name());

    // Both materials use the same shader and differ in their values alone. The chart writes depth;
    // the overlay does not and has the higher queue number, as it lies blended over the chart.
    const struct
    {
        Platform::Material* Material;
        const char* Name;
        int32_t Queue;
        float Mode, Src, Dst, SrcAlpha, DstAlpha, ZWrite;
        const char* Type;
    } materials[] = {
        {view->ChartMaterial(), "Duskvane.UI.RadarChart", 2000, 1, 1, 0, 1, 0, 1, "Opaque"},
        {view->OverlayMaterial(), "Duskvane.UI.RadarOverlay", 2960, 0, 5, 10, 1, 10, 0, "Transparent"},
    };
    for (const auto& m : materials)
    {
        SCOPED_TRACE(m.Name);
        ASSERT_NE(nullptr, m.Material);
        EXPECT_EQ(m.Name, m.Material->Name());
        EXPECT_EQ("Duskvane/UiRadar", m.Material->Shader()->Name());
        EXPECT_EQ(m.Queue, m.Material->RenderQueue());
        // Exact comparison works for these floats because small whole numbers are stored without
        // rounding.
        EXPECT_EQ(m.Mode, m.Material->GetFloat(RadarView::ChartModeId));
        EXPECT_EQ(m.Src, m.Material->GetFloat(RadarView::SrcBlendId));
        EXPECT_EQ(m.Dst, m.Material->GetFloat(RadarView::DstBlendId));
        EXPECT_EQ(m.SrcAlpha, m.Material->GetFloat(RadarView::SrcBlendAlphaId));
        EXPECT_EQ(m.DstAlpha, m.Material->GetFloat(RadarView::DstBlendAlphaId));
        EXPECT_EQ(m.ZWrite, m.Material->GetFloat(RadarView::ZWriteId));
        EXPECT_EQ(m.Type, m.Material->Tag("RenderType"));
    }
    // Nothing bound yet: the plain white texture.
    EXPECT_EQ(&Platform::Texture2D::White(), view->ChartMaterial()->GetTexture(RadarView::MainTexId));

    // The chart is one quad filling the window, mapped 0..1, at the chart's height.
    const Platform::Mesh& chart = *view->ChartMesh();
    EXPECT_EQ("RadarChart", chart.Name());
    ASSERT_EQ(4, chart.VertexCount());
    for (const Vector3& p : chart.Vertices())
    {
        // Half the window on each side: 0.096 / 2 and 0.055 / 2. The absolute value covers all
        // four corners at once.
        EXPECT_FLOAT_EQ(0.048f, std::fabs(p.x));
        EXPECT_FLOAT_EQ(0.0275f, std::fabs(p.z));
        EXPECT_FLOAT_EQ(0.0008f, p.y);
    }
    std::vector<int32_t> indices;
    chart.GetIndices(indices, 0);
    // Two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ((std::vector<int32_t>{0, 3, 2, 0, 2, 1}), indices);
    // The overlay starts empty, one plane above the chart.
    EXPECT_EQ("RadarOverlay", view->OverlayMesh()->Name());
    EXPECT_EQ(0, view->OverlayVertexCount());
    // The planes are stacked 0.0003 apart: surface 0.0005, chart 0.0008, overlay 0.0011. At equal
    // heights the layers would compete for the same depth.
    EXPECT_FLOAT_EQ(0.0011f, view->Overlay()->Y);
    EXPECT_FLOAT_EQ(0.0011f, view->UvToLocal(0.5f, 0.5f).y);
    // u runs along x from left to right and v along z, so (0, 1) is the corner at negative x and
    // positive z.
    EXPECT_FLOAT_EQ(-0.048f, view->UvToLocal(0.0f, 1.0f).x);
    EXPECT_FLOAT_EQ(0.0275f, view->UvToLocal(0.0f, 1.0f).z);
}

TEST_F(RadarViewTest, TheMarkScaleFollowsTheWindowDepthUntilItIsSet)
{
    RadarView* view = Standard();
    view->Initialize(0.3f, 0.17f, 0.003f);
    // The scale is the window's depth over the standard depth: 0.17 / 0.055 = 3.0909. The width
    // has no part in it.
    EXPECT_NEAR(3.0909f, view->MarkScale(), 1e-4f);
    // The content still fits, so it waits for the game host to fit the map again.
    EXPECT_FLOAT_EQ(0.096f, view->ContentSize().x);

    // Set scales are held between 0.1 and 20. NaN becomes 1, since clamping by comparisons alone
    // would not settle it.
    const struct
    {
        float Set;
        float Expected;
    } rows[] = {{2.0f, 2.0f}, {NaN, 1.0f}, {0.01f, 0.1f}, {50.0f, 20.0f}};
    for (const auto& row : rows)
    {
        view->SetMarkScale(row.Set);
        EXPECT_FLOAT_EQ(row.Expected, view->MarkScale()) << row.Set;
    }
    view->SetMarkScale(2.0f);
    view->Initialize(0.096f, 0.11f, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, view->MarkScale()) << "a set scale is kept on resizing";

    // Sides too small or not numbers take the smallest window; a NaN surface is the table.
    view->Initialize(NaN, 0.001f, NaN);
    EXPECT_FLOAT_EQ(RadarView::MinWindow, view->WindowSize().x);
    EXPECT_FLOAT_EQ(RadarView::MinWindow, view->WindowSize().y);
    EXPECT_EQ(0.0f, view->SurfaceY());
    EXPECT_EQ(view->WindowSize(), view->ContentSize()) << "content larger than the window shrinks to it";
    // Resizing builds nothing new under the root.
    EXPECT_EQ(2, view->Root()->ChildCount());
}

TEST_F(RadarViewTest, ContentSmallerThanTheWindowIsFramedByOpaqueBedBars)
{
    RadarView* view = Standard();
    // Each quad has its own four vertices: 4 for the picture and 4 for each bar. A gap in one
    // direction takes two bars, 4 + 8 = 12 vertices, and gaps in both take four, 20. Zero,
    // negative and NaN sides are replaced separately, so a bad width leaves a good depth in place.
    const struct
    {
        float W, D;
        float ExpectW, ExpectD;
        int32_t Vertices;
    } rows[] = {
        {0.2f, 0.02f, 0.096f, 0.02f, 12},   // too wide: the window's width, bars before and behind
        {0.05f, 0.055f, 0.05f, 0.055f, 12}, // bars left and right only
        {0.05f, 0.03f, 0.05f, 0.03f, 20},   // both
        {NaN, -1.0f, 0.096f, 0.055f, 4},    // bad sizes take the window's
        {0.0f, 0.04f, 0.096f, 0.04f, 12},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.W << " x " << row.D);
        view->SetContent(row.W, row.D);
        EXPECT_FLOAT_EQ(row.ExpectW, view->ContentSize().x);
        EXPECT_FLOAT_EQ(row.ExpectD, view->ContentSize().y);
        const Platform::Mesh& chart = *view->ChartMesh();
        ASSERT_EQ(row.Vertices, chart.VertexCount());
        const auto colours = chart.Colors();
        const auto positions = chart.Vertices();
        // The start values lie beyond the window on the wrong side, so the first vertex replaces
        // all four.
        float minX = 1.0f, maxX = -1.0f, minZ = 1.0f, maxZ = -1.0f;
        for (int32_t i = 0; i < chart.VertexCount(); ++i)
        {
            minX = std::min(minX, positions[i].x);
            maxX = std::max(maxX, positions[i].x);
            minZ = std::min(minZ, positions[i].z);
            maxZ = std::max(maxZ, positions[i].z);
            // The picture is white and opaque, the bars are the bed with alpha 0.
            const Color32 expected = i < 4 ? Color32(255, 255, 255, 255) : Color32(20, 38, 41, 0);
            // The picture's quad comes first in the mesh, which is why the index alone tells
            // picture from bar.
            EXPECT_EQ(expected, colours[i]) << i;
            if (i < 4)
            {
                EXPECT_FLOAT_EQ(row.ExpectW / 2.0f, std::fabs(positions[i].x));
                EXPECT_FLOAT_EQ(row.ExpectD / 2.0f, std::fabs(positions[i].z));
            }
        }
        // Bars and picture together cover exactly the window.
        EXPECT_FLOAT_EQ(-0.048f, minX);
        EXPECT_FLOAT_EQ(0.048f, maxX);
        EXPECT_FLOAT_EQ(-0.0275f, minZ);
        EXPECT_FLOAT_EQ(0.0275f, maxZ);
    }

    // A change below a millionth of the size is no change.
    view->SetContent(0.05f, 0.03f);
    // Near 0.05 neighbouring floats are about 4e-9 apart, so this sum really is another number.
    // The exact comparison below shows that it was not taken over.
    view->SetContent(0.05f + 1e-8f, 0.03f + 1e-8f);
    EXPECT_EQ(0.05f, view->ContentSize().x);
    EXPECT_EQ(0.03f, view->ContentSize().y);

    // Before Initialize the content is not touched.
    auto* bare = scene.CreateNode("Bare")->AddComponent<RadarView>();
    // Adding the component alone does not initialise it; Attach does that for the other views in
    // these tests.
    bare->SetContent(0.05f, 0.03f);
    EXPECT_EQ(0.0f, bare->ContentSize().x);
    EXPECT_FALSE(bare->IsInitialized());
}

TEST_F(RadarViewTest, TheTerrainPictureHasOneTexelPerCellAndGivesWayToAChart)
{
    RadarView* view = Standard();
    ScenarioDef scenario;
    // Cells are stored row by row: cell (x, z) is element z * width + x, so cell (2, 1) is element
    // 6 and cell (0, 2) element 8.
    scenario.GridWidth = 4;
    scenario.GridDepth = 3;
    scenario.Terrain.assign(12, TerrainKind::Ground);
    scenario.Terrain[1 * 4 + 2] = TerrainKind::Water; // cell (2, 1)
    scenario.Terrain[2 * 4 + 0] = TerrainKind::Cliff; // cell (0, 2)
    view->SetTerrain(&scenario);

    Platform::Texture2D* terrain = view->TerrainTexture();
    ASSERT_NE(nullptr, terrain);
    EXPECT_EQ("Duskvane.UI.RadarTerrain", terrain->Name());
    EXPECT_EQ(4, terrain->Width());
    EXPECT_EQ(3, terrain->Height());
    EXPECT_EQ(1, terrain->MipCount());
    EXPECT_EQ(Platform::TextureWrap::Clamp, terrain->Wrap());
    EXPECT_EQ(Platform::TextureFilter::Bilinear, terrain->Filter());
    EXPECT_FALSE(terrain->IsReadable());
    const auto bytes = terrain->UploadBytes(0);
    // 4 by 3 cells at four bytes each.
    ASSERT_EQ(48u, bytes.size());
    const auto texel = [&](int x, int z)
    {
        // The texture keeps the order of the grid, with row z = 0 first. Texel (2, 1) begins at
        // byte 4 * 6 = 24.
        const std::size_t i = 4u * static_cast<std::size_t>(z * 4 + x);
        return Color32(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]);
    };
    EXPECT_EQ(RadarLook::Terrain(TerrainKind::Water), texel(2, 1));
    EXPECT_EQ(RadarLook::Terrain(TerrainKind::Cliff), texel(0, 2));
    EXPECT_EQ(RadarLook::Terrain(TerrainKind::Ground), texel(3, 0));
    EXPECT_EQ(terrain, view->ChartMaterial()->GetTexture(RadarView::MainTexId));

    // A chart wins over the terrain and hands back to it when taken away.
    Platform::Texture2D chart(8, 8, Platform::TextureFormat::RGBA32, false, false, "Chart");
    // The view holds on to the caller's own texture, not a copy, as the pointer comparisons show.
    view->SetChart(&chart);
    EXPECT_EQ(&chart, view->Chart());
    EXPECT_EQ(&chart, view->ChartMaterial()->GetTexture(RadarView::MainTexId));

    // A terrain array short of the grid leaves no picture; the chart stays shown.
    scenario.Terrain.resize(11);
    view->SetTerrain(&scenario);
    EXPECT_EQ(nullptr, view->TerrainTexture());
    EXPECT_EQ(&chart, view->ChartMaterial()->GetTexture(RadarView::MainTexId));
    view->SetChart(nullptr);
    EXPECT_EQ(&Platform::Texture2D::White(), view->ChartMaterial()->GetTexture(RadarView::MainTexId));

    scenario.Terrain.resize(12);
    view->SetTerrain(&scenario);
    ASSERT_NE(nullptr, view->TerrainTexture());
    // A zero width and a negative depth. The good scenario is set again after each, so there is a
    // texture to lose every time.
    for (const auto& bad : {std::pair{0, 3}, std::pair{4, -1}})
    {
        ScenarioDef empty = scenario;
        empty.GridWidth = bad.first;
        empty.GridDepth = bad.second;
        view->SetTerrain(&empty);
        EXPECT_EQ(nullptr, view->TerrainTexture());
        view->SetTerrain(&scenario);
    }
    // A grid wider than any texture can be is left without a picture rather than failing.
    ScenarioDef strip;
    // The terrain array has the right length here, so the texture's size limit is the sole reason
    // to refuse.
    strip.GridWidth = Platform::Texture2D::MaxSize + 1;
    strip.GridDepth = 1;
    strip.Terrain.assign(static_cast<std::size_t>(strip.GridWidth), TerrainKind::Water);
    view->SetTerrain(&strip);
    EXPECT_EQ(nullptr, view->TerrainTexture());
    // A valid picture is put back first; otherwise the null call would have nothing to remove.
    view->SetTerrain(&scenario);
    view->SetTerrain(nullptr);
    EXPECT_EQ(nullptr, view->TerrainTexture());
    EXPECT_EQ(&Platform::Texture2D::White(), view->ChartMaterial()->GetTexture(RadarView::MainTexId));
}

// Each mark on its own at the centre of the standard window (mark scale 1): the ink shape
// under the fill shape, their sizes and colours.
TEST_F(RadarViewTest, EachSymbolDrawsItsShapeInItsSidesColours)
{
    RadarView* view = Standard();
    // A side of a regular polygon lies R * cos(pi / n) from the centre. Dividing the border width
    // by that cosine moves each side out by exactly the border width. A triangle, with cosine 0.5,
    // needs twice the width at its corners.
    const float ink8 = RadarLook::Ink / std::cos(Pi / 8.0f);
    const float ink4 = RadarLook::Ink / std::cos(Pi / 4.0f);
    const float ink3 = RadarLook::Ink / std::cos(Pi / 3.0f);
    const float ink6 = RadarLook::Ink / std::cos(Pi / 6.0f);
    const struct
    {
        const char* Name;
        RadarSymbol Symbol;
        RadarSide Side;
        // Size is a fraction of the content. 0.1 gives 0.0096 in width and 0.0055 in depth, and
        // the larger half, 0.0048, becomes the radius. Size 0 falls back to the symbol's smallest
        // radius.
        float Size;
        int32_t Sides;
        float FillRadius;
        float InkRadius;
        // The angle of the first corner. Pi / 8 turns the octagon so that flat sides face the
        // axes, 0 stands a square on its corner, and pi / 2 points the triangle towards positive
        // z.
        float StartAngle;
        Color32 Fill;
        Color32 Ink;
    } rows[] = {
        {"player unit", RadarSymbol::Unit, RadarSide::Player, 0.0f, 8, 0.0009f, 0.0009f + ink8, Pi / 8.0f,
         RadarLook::PlayerFill, RadarLook::PlayerInk},
        {"neutral unit", RadarSymbol::Unit, RadarSide::Neutral, 0.0f, 8, 0.0009f, 0.0009f + ink8, Pi / 8.0f,
         RadarLook::BrassFill, RadarLook::NeutralInk},
        {"opponent unit", RadarSymbol::Unit, RadarSide::Opponent, 0.0f, 4, 0.00115f, 0.00115f + ink4, 0.0f,
         RadarLook::OpponentFill, RadarLook::OpponentInk},
        {"small field", RadarSymbol::AlloyField, RadarSide::Neutral, 0.0f, 4, 0.0013f, 0.0013f + ink4, 0.0f,
         RadarLook::FieldFill, RadarLook::FieldInk},
        // 0.1 of the content depth (0.0055) is wider than the width share: the larger half counts.
        {"large field", RadarSymbol::AlloyField, RadarSide::Player, 0.1f, 4, 0.0048f * 1.0f, 0.0048f + ink4,
         0.0f, RadarLook::FieldFill, RadarLook::FieldInk},
        {"neutral derrick", RadarSymbol::Derrick, RadarSide::Neutral, 0.0f, 3, 0.0017f, 0.0017f + ink3,
         Pi / 2.0f, RadarLook::BrassFill, RadarLook::BrassInk},
        {"opponent derrick", RadarSymbol::Derrick, RadarSide::Opponent, 0.0f, 3, 0.0017f, 0.0017f + ink3,
         Pi / 2.0f, RadarLook::OpponentFill, RadarLook::OpponentInk},
        {"neutral uplink", RadarSymbol::Uplink, RadarSide::Neutral, 0.0f, 6, 0.0019f, 0.0019f + ink6, 0.0f,
         RadarLook::UplinkFill, RadarLook::NeutralInk},
        {"player uplink", RadarSymbol::Uplink, RadarSide::Player, 0.0f, 6, 0.0019f, 0.0019f + ink6, 0.0f,
         RadarLook::PlayerFill, RadarLook::NeutralInk},
        {"unknown symbol", static_cast<RadarSymbol>(12), RadarSide::Neutral, 0.0f, 6, 0.0019f, 0.0019f + ink6,
         0.0f, RadarLook::UplinkFill, RadarLook::NeutralInk},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        const auto v = MarkAlone(*view, 0.5f, 0.5f, row.Size, row.Symbol, row.Side);
        const int32_t n = row.Sides;
        // Two fans of n corners and a centre each, with 3 * n indices apiece.
        ASSERT_EQ(2 * (n + 1), static_cast<int32_t>(v.size()));
        EXPECT_EQ(6 * n, view->OverlayIndexCount());
        // Ink first (centre and corners), then the fill on top.
        EXPECT_EQ(row.Ink, v[0].Color);
        // The fill begins after the n + 1 ink vertices: its centre is at n + 1 and its first
        // corner at n + 2. It has to come second, as later triangles paint over earlier ones.
        EXPECT_EQ(row.Fill, v[n + 1].Color);
        EXPECT_NEAR(row.InkRadius, Distance(v[1], 0.0f, 0.0f), 1e-7f);
        EXPECT_NEAR(row.FillRadius, Distance(v[n + 2], 0.0f, 0.0f), 1e-7f);
        // The mark sits at the local origin, so this is the direction of the first fill corner.
        const float angle = std::atan2(v[n + 2].Position.z, v[n + 2].Position.x);
        EXPECT_NEAR(row.StartAngle, angle, 1e-5f);
    }
}

TEST_F(RadarViewTest, StructuresAndUplinksTakeTheirSizeWithMinimaAndTheirExtras)
{
    RadarView* view = Standard();
    view->SetMarkScale(2.0f);
    const float k = 2.0f;
    // These rely on the corner order of a rectangle: corner 0 to 1 runs along x, corner 1 to 2
    // along z.
    const auto extentX = [](const std::vector<UI::RadarVertex>& v, int32_t first)
    { return v[first + 1].Position.x - v[first].Position.x; };
    const auto extentZ = [](const std::vector<UI::RadarVertex>& v, int32_t first)
    { return v[first + 2].Position.z - v[first + 1].Position.z; };

    // A structure of size 0: the smallest square on an ink square with a 0.0004 k border.
    auto v = MarkAlone(*view, 0.25f, 0.5f, 0.0f, RadarSymbol::Structure, RadarSide::Player);
    ASSERT_EQ(8u, v.size());
    EXPECT_EQ(RadarLook::PlayerInk, v[0].Color);
    EXPECT_EQ(RadarLook::PlayerFill, v[4].Color);
    // The border adds 0.0004 k on both sides: 0.0044 + 0.0016 = 0.006 across at scale 2.
    EXPECT_NEAR(0.0022f * k + 0.0008f * k, extentX(v, 0), 1e-7f);
    EXPECT_NEAR(0.0022f * k, extentX(v, 4), 1e-7f);
    EXPECT_NEAR(0.0022f * k, extentZ(v, 4), 1e-7f);
    // u = 0.25 lies a quarter of the width left of the centre: -0.25 * 0.096 = -0.024.
    EXPECT_NEAR(-0.024f, (v[4].Position.x + v[5].Position.x) / 2.0f, 1e-7f);

    // A large opponent structure keeps its own size and gets a dark core.
    v = MarkAlone(*view, 0.5f, 0.5f, 0.1f, RadarSymbol::Structure, RadarSide::Opponent);
    // Three rectangles: ink, fill and core. The sides 0.0096 and 0.0055 both exceed the minimum of
    // 0.0044 at this scale, so they are used as they are.
    ASSERT_EQ(12u, v.size());
    EXPECT_NEAR(0.0096f, extentX(v, 4), 1e-7f);
    EXPECT_NEAR(0.0055f, extentZ(v, 4), 1e-7f);
    EXPECT_EQ(RadarLook::OpponentInk, v[8].Color);
    EXPECT_NEAR(0.36f * 0.0096f, extentX(v, 8), 1e-7f);

    // An uplink twice the hexagon's size gets its capture ring first; a small one does not.
    const float r = RadarLook::UplinkRadius * k;
    // The larger of the two sides counts: here the width.
    v = MarkAlone(*view, 0.5f, 0.5f, 4.0f * r / 0.096f, RadarSymbol::Uplink, RadarSide::Neutral);
    // The ring has 32 segments of two vertices, and the two hexagons have 7 vertices each. The
    // ring comes first, so the hexagon is painted over it.
    ASSERT_EQ(64u + 14u, v.size());
    EXPECT_EQ(RadarLook::CaptureRing, v[0].Color);
    // Half the width is 2 r, where the ring is centred, with 0.00015 k to each side.
    EXPECT_NEAR(2.0f * r - 0.00015f * k, Distance(v[0], 0.0f, 0.0f), 1e-6f);
    EXPECT_NEAR(2.0f * r + 0.00015f * k, Distance(v[1], 0.0f, 0.0f), 1e-6f);
    v = MarkAlone(*view, 0.5f, 0.5f, (r + 0.0002f * k) * 2.0f / 0.096f, RadarSymbol::Uplink,
                  RadarSide::Neutral);
    // This size reaches 0.0002 k past the hexagon, so being slightly larger is not enough to earn
    // a ring.
    EXPECT_EQ(14u, v.size());
}

TEST_F(RadarViewTest, BadMarksAndMarksOutsideAFrameAreIgnored)
{
    RadarView* view = Standard();
    // No frame is open yet, so all three Add calls must return without touching the buffer.
    view->AddMark(0.5f, 0.5f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    view->AddViewRect(0.1f, 0.1f, 0.9f, 0.9f);
    view->AddPing(0.5f, 0.5f, 0.1f, 1.0f, RadarPingTone::Info);
    EXPECT_EQ(0, view->OverlayVertexCount());

    view->BeginFrame();
    view->AddMark(NaN, 0.5f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    view->AddMark(0.5f, NaN, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    EXPECT_EQ(0, view->OverlayVertexCount());
    // A NaN or negative size counts as 0: the smallest structure.
    view->AddMark(0.5f, 0.5f, NaN, -3.0f, RadarSymbol::Structure, RadarSide::Player);
    // Two rectangles, ink and fill. A bad size still draws, whereas a bad position has nowhere to
    // go.
    EXPECT_EQ(8, view->OverlayVertexCount());
    view->EndFrame();
    // A second EndFrame without a frame changes nothing.
    view->AddMark(0.5f, 0.5f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    view->EndFrame();
    EXPECT_EQ(8, view->OverlayVertexCount());
}

TEST_F(RadarViewTest, TheViewRectangleIsOrderedClampedAndKeptInsideTheContent)
{
    RadarView* view = Standard();
    // Half the shadow's width. A rectangle that touches the map's edge is pulled in by this much,
    // so the shadow around it ends exactly on the edge.
    const float m = 0.00065f;
    const struct
    {
        const char* Name;
        float U0, V0, U1, V1;
        float X0, Z0, X1, Z1;
    } rows[] = {
        {"inside", 0.25f, 0.5f, 0.75f, 1.0f, -0.024f, 0.0f, 0.024f, 0.0275f - m},
        {"reversed", 0.75f, 1.0f, 0.25f, 0.5f, -0.024f, 0.0f, 0.024f, 0.0275f - m},
        {"beyond the map", -1.0f, -0.5f, 2.0f, 3.0f, -0.048f + m, -0.0275f + m, 0.048f - m, 0.0275f - m},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        view->BeginFrame();
        view->AddViewRect(row.U0, row.V0, row.U1, row.V1);
        view->EndFrame();
        const auto v = Drawn(*view);
        // The fill, the shadow outline and the bright outline over it.
        ASSERT_EQ(4u + 8u + 8u, v.size());
        EXPECT_EQ(RadarLook::ViewFill, v[0].Color);
        EXPECT_EQ(RadarLook::ViewShadow, v[4].Color);
        EXPECT_EQ(RadarLook::ViewBright, v[12].Color);
        EXPECT_NEAR(row.X0, v[0].Position.x, 1e-7f);
        EXPECT_NEAR(row.Z0, v[0].Position.z, 1e-7f);
        EXPECT_NEAR(row.X1, v[2].Position.x, 1e-7f);
        EXPECT_NEAR(row.Z1, v[2].Position.z, 1e-7f);
        // Outlines are centred on the edge: the shadow reaches half its width beyond it.
        EXPECT_NEAR(row.X0 - 0.00065f, v[4].Position.x, 1e-7f);
        // The bright line is narrower, 0.0003 to each side against 0.00065, so a dark rim stays
        // visible on both sides of it.
        EXPECT_NEAR(row.X0 - 0.0003f, v[12].Position.x, 1e-7f);
    }
    // No width, no depth, a NaN bound, and a rectangle wholly to the right of the map: 1.2 and 1.5
    // both clamp to 1, which leaves no width.
    const float empty[][4] = {{0.3f, 0.2f, 0.3f, 0.8f},
                              {0.2f, 0.5f, 0.8f, 0.5f},
                              {NaN, 0.0f, 1.0f, 1.0f},
                              {1.2f, 0.0f, 1.5f, 1.0f}};
    for (const auto& row : empty)
    {
        view->BeginFrame();
        view->AddViewRect(row[0], row[1], row[2], row[3]);
        view->EndFrame();
        EXPECT_EQ(0, view->OverlayVertexCount()) << row[0] << " " << row[1] << " " << row[2] << " " << row[3];
    }
    // On a map picture narrower than the two margins the rectangle has no room and draws nothing.
    view->SetContent(0.001f, 0.055f);
    // The margins take 2 * 0.00065 = 0.0013, more than the content's width of 0.001, so the
    // pulled-in edges would cross.
    view->BeginFrame();
    view->AddViewRect(0.0f, 0.0f, 1.0f, 1.0f);
    view->EndFrame();
    EXPECT_EQ(0, view->OverlayVertexCount());
}

TEST_F(RadarViewTest, PingsDrawAShadowAndARingAndADotOnlyWhenBright)
{
    RadarView* view = Standard();
    // A ring of 32 segments has 64 vertices, once for the shadow and once for the colour, and the
    // dot is an octagon with 9. The dot needs an alpha above 0.6: 0.61 has it, 0.6 itself does
    // not.
    const struct
    {
        float Alpha;
        RadarPingTone Tone;
        int32_t Vertices;
    } rows[] = {
        {1.0f, RadarPingTone::Attack, 64 + 64 + 9},
        {0.61f, RadarPingTone::Info, 64 + 64 + 9},
        {0.6f, RadarPingTone::Objective, 64 + 64},
        {0.2f, RadarPingTone::Info, 64 + 64},
        {0.0f, RadarPingTone::Info, 0},
        {NaN, RadarPingTone::Info, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Alpha);
        view->BeginFrame();
        view->AddPing(0.5f, 0.5f, 0.1f, row.Alpha, row.Tone);
        view->EndFrame();
        const auto v = Drawn(*view);
        ASSERT_EQ(row.Vertices, static_cast<int32_t>(v.size()));
        EXPECT_FALSE(view->Overlay()->HasClip()) << "the clip is only for the ping";
        // An invisible ping left no vertices, and the checks below would read past the end of the
        // vector.
        if (v.empty())
        {
            continue;
        }
        const float r = 0.0055f; // a tenth of the content depth
        // The shadow fades along with the ping at 0.55 of its alpha. Its vertices are 0 to 63, so
        // the coloured ring starts at 64.
        EXPECT_EQ(RadarLook::WithAlpha(RadarLook::PingShadow, row.Alpha * 0.55f), v[0].Color);
        EXPECT_NEAR(r - 0.00065f, Distance(v[0], 0.0f, 0.0f), 1e-6f);
        EXPECT_NEAR(r + 0.00065f, Distance(v[1], 0.0f, 0.0f), 1e-6f);
        EXPECT_EQ(RadarLook::WithAlpha(RadarLook::PingColor(row.Tone), row.Alpha), v[64].Color);
        // The coloured ring extends 0.00035 to each side of the radius, inside the shadow's
        // 0.00065.
        EXPECT_NEAR(r - 0.00035f, Distance(v[64], 0.0f, 0.0f), 1e-6f);
        EXPECT_NEAR(r + 0.00035f, Distance(v[65], 0.0f, 0.0f), 1e-6f);
    }

    // A tiny ring is held at its smallest radius; NaN positions and radii draw nothing.
    view->BeginFrame();
    // The radius 0 is raised to 0.00195, and the shadow's outer edge adds its half width. At alpha
    // 0.5 there is no dot.
    view->AddPing(0.5f, 0.5f, 0.0f, 0.5f, RadarPingTone::Info);
    view->EndFrame();
    EXPECT_NEAR(0.00195f + 0.00065f, Distance(Drawn(*view)[1], 0.0f, 0.0f), 1e-6f);
    view->BeginFrame();
    view->AddPing(NaN, 0.5f, 0.1f, 1.0f, RadarPingTone::Info);
    view->AddPing(0.5f, 0.5f, NaN, 1.0f, RadarPingTone::Info);
    view->EndFrame();
    EXPECT_EQ(0, view->OverlayVertexCount());
}

TEST_F(RadarViewTest, APingAtTheMapsEdgeIsCutAtTheWindowNotAtTheContent)
{
    RadarView* view = Standard();
    // A map picture narrower than the window: its right edge is at x = 0.025, the window's at 0.048.
    view->SetContent(0.05f, 0.055f);
    view->BeginFrame();
    // The centre lies at x = (1.02 - 0.5) * 0.05 = 0.026 with a radius of 0.0275, so the ring
    // would reach beyond 0.053. Cutting at the content would stop it at 0.025.
    view->AddPing(1.02f, 0.5f, 0.5f, 1.0f, RadarPingTone::Attack);
    view->EndFrame();
    const auto v = Drawn(*view);
    ASSERT_FALSE(v.empty());
    float maxX = -1.0f;
    for (const auto& vertex : v)
    {
        maxX = std::max(maxX, vertex.Position.x);
    }
    EXPECT_FLOAT_EQ(0.048f, maxX);
    EXPECT_EQ(0, view->OverlaySkipped());

    // Entirely beyond the window: nothing, and nothing counted as dropped.
    view->BeginFrame();
    // The centre is at x = 0.125, far to the right of the window, and the ring is tiny. Skipped
    // stays at 0 because no room was asked for.
    view->AddPing(3.0f, 0.5f, 0.01f, 1.0f, RadarPingTone::Attack);
    view->EndFrame();
    EXPECT_EQ(0, view->OverlayVertexCount());
    EXPECT_EQ(0, view->OverlaySkipped());
}

TEST_F(RadarViewTest, EndFrameUploadsTheFrameAndTheOverlayKeepsItUntilTheNext)
{
    RadarView* view = Standard();
    view->BeginFrame();
    view->AddMark(0.2f, 0.2f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    view->AddMark(0.7f, 0.3f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Opponent);
    view->AddViewRect(0.1f, 0.1f, 0.6f, 0.6f);
    view->EndFrame();
    const int32_t indices = view->OverlayIndexCount();
    ASSERT_GT(indices, 0);
    const Platform::Mesh& mesh = *view->OverlayMesh();
    // The uploaded range must match the buffer; a larger one would show leftovers from an earlier
    // frame.
    EXPECT_EQ(indices, mesh.SubMesh(0).IndexCount);
    EXPECT_EQ(view->OverlayVertexCount(), mesh.SubMesh(0).VertexCount);
    // The bounds span the window however little was drawn, and lie at the chart's height.
    EXPECT_FLOAT_EQ(0.096f, mesh.Bounds().Size().x);
    EXPECT_FLOAT_EQ(0.0008f, mesh.Bounds().center.y);

    view->BeginFrame();
    view->AddMark(0.2f, 0.2f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    // At this point the buffer already holds the new frame while the mesh still has the old one,
    // so a half-built frame is not shown.
    EXPECT_EQ(indices, mesh.SubMesh(0).IndexCount) << "the last frame shows until the next EndFrame";
    view->EndFrame();
    // One unit is two octagons of 8 triangles each: 2 * 24 = 48 indices.
    EXPECT_EQ(48, mesh.SubMesh(0).IndexCount);
}

TEST_F(RadarViewTest, MarksBeyondTheOverlaysRoomAreDroppedWholeAndCounted)
{
    RadarView* view = Standard();
    view->BeginFrame();
    // Two shapes of 9 vertices each per unit: 1333 of the 1400 shapes fit.
    for (int i = 0; i < 700; ++i)
    {
        view->AddMark(0.001f * static_cast<float>(i), 0.5f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    }
    view->EndFrame();
    // The marks overlap freely; the test is about the number of vertices, not about where they
    // lie.
    EXPECT_LE(view->OverlayVertexCount(), RadarView::OverlayVertices);
    EXPECT_EQ(0, view->OverlayVertexCount() % 9) << "no shape half-written";
    // Shapes are dropped one by one, not by mark. 1333 is odd, so the last unit with any room
    // keeps its ink octagon and loses its fill, and 67 shapes are counted as skipped.
    EXPECT_EQ(2 * 700 - view->OverlayVertexCount() / 9, view->OverlaySkipped());
}

// The radar draws the plot's pings as the plot ages them: bright at first, fainter, then gone.
TEST_F(RadarViewTest, PingsFromThePlotFadeAndAgeOut)
{
    RadarView* view = Standard();
    Interaction::RadarPlot plot;
    plot.SetMap(100.0, 50.0);
    // The middle of a 100 by 50 map, well away from the window's edges, so the vertex counts below
    // are those of whole rings.
    ASSERT_TRUE(plot.Ping(50.0, 25.0, Interaction::RadarPingKind::Attack, 10.0));
    const auto drawAt = [&](double now)
    {
        // The plot is aged first, because the pings are read from it right afterwards.
        plot.Advance(now);
        view->BeginFrame();
        for (int32_t i = 0; i < plot.PingCount(); ++i)
        {
            const Interaction::RadarPing ping = plot.GetPing(i);
            // The kind is turned into a tone by its number, so the two enumerations must keep
            // their values in step.
            view->AddPing(ping.U, ping.V, ping.Radius, ping.Alpha, static_cast<RadarPingTone>(ping.Kind));
        }
        view->EndFrame();
        return view->OverlayVertexCount();
    };
    EXPECT_EQ(0, drawAt(10.0)) << "a ping fades in from nothing";
    // The 9 extra vertices are the dot, so a tenth of a second in the alpha is already above 0.6.
    ASSERT_EQ(64 + 64 + 9, drawAt(10.1));
    EXPECT_EQ(RadarLook::PingAttack.r, Drawn(*view)[64].Color.r);
    // Saved now, as the next drawAt overwrites the frame. Vertex 64 is the first one of the
    // coloured ring, on its inner edge.
    const uint8_t brightAlpha = Drawn(*view)[64].Color.a;
    const float brightRadius = Distance(Drawn(*view)[64], 0.0f, 0.0f);
    // Has to stop the test on failure: without a ring, reading vertex 64 below would go out of
    // range.
    ASSERT_GT(drawAt(10.9), 0);
    EXPECT_LT(Drawn(*view)[64].Color.a, brightAlpha);
    EXPECT_GT(Distance(Drawn(*view)[64], 0.0f, 0.0f), brightRadius) << "the ring widens as it fades";
    EXPECT_EQ(0, drawAt(11.3)) << "an aged ping is gone";
}

TEST_F(RadarViewTest, ASteadyFrameAllocatesNothing)
{
    RadarView* view = Standard();
    const auto frame = [view]
    {
        view->BeginFrame();
        // A grid of 20 by 15 marks. Since 5 and 3 share no factor, the symbol and side numbers run
        // through all 15 pairings.
        for (int i = 0; i < 300; ++i)
        {
            const float u = static_cast<float>(i % 20) / 20.0f;
            const float v = static_cast<float>(i / 20) / 15.0f;
            view->AddMark(u, v, 0.02f, 0.02f, static_cast<RadarSymbol>(i % 5), static_cast<RadarSide>(i % 3));
        }
        view->AddViewRect(0.2f, 0.2f, 0.7f, 0.6f);
        for (int i = 0; i < 6; ++i)
        {
            // The ping at u = 0 sits on the window's left edge and is cut there, so the clipped
            // path is part of the measured frame.
            view->AddPing(0.15f * static_cast<float>(i), 0.5f, 0.08f, 0.9f, RadarPingTone::Attack);
        }
        view->EndFrame();
    };
    // One frame before the count begins takes care of anything allocated on first use.
    frame();
    Testing::AllocationScope scope;
    frame();
    frame();
    EXPECT_EQ(0, scope.Close());
    // A full overlay would skip work and make the result above easier to reach, so the frame must
    // have been drawn whole.
    EXPECT_EQ(0, view->OverlaySkipped());
}

TEST_F(RadarViewTest, WithoutTheRadarShaderItWarnsOnceAndFallsBackToTheSpriteShader)
{
    // Removed before the first view is attached, because the shader is chosen then and the choice
    // is kept for later views.
    Platform::ShaderLibrary::Remove(RadarView::ShaderName);
    // The capture opens before the first Attach, or the single warning would be missed.
    Platform::Log::Capture capture;
    RadarView* first = Standard();
    RadarView* second = Standard();
    EXPECT_FALSE(RadarView::HasRadarShader());
    const auto warnings = capture.Texts(Platform::LogLevel::Warning);
    // Two views and one warning: the second finds the choice already made.
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(
        "[Duskvane.UI] Shader 'Duskvane/UiRadar' is not available in this build; the radar falls back to "
        "Builtin/Sprite (no opaque bed).",
        warnings[0]);
    for (RadarView* view : {first, second})
    {
        ASSERT_NE(nullptr, view->ChartMaterial());
        EXPECT_EQ("Builtin/Sprite", view->ChartMaterial()->Shader()->Name());
        EXPECT_EQ(2000, view->ChartMaterial()->RenderQueue());
        EXPECT_EQ(2960, view->OverlayMaterial()->RenderQueue());
        // The sprite shader has no chart mode, so the property must not appear on the material.
        // The queue numbers stay as they were and still place the overlay after the chart.
        EXPECT_FALSE(view->ChartMaterial()->HasProperty(RadarView::ChartModeId));
    }

    // With no usable shader at all there are no materials and the renderers stay off.
    RadarView::ResetShader();
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::SpriteShaderName);
    RadarView* bare = Standard();
    EXPECT_EQ(nullptr, bare->ChartMaterial());
    EXPECT_EQ(nullptr, bare->OverlayMaterial());
    const auto* chart = bare->Root()->FindChild("Chart")->GetComponent<Platform::MeshRenderer>();
    EXPECT_FALSE(chart->Enabled());
    bare->BeginFrame();
    bare->AddMark(0.5f, 0.5f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    bare->EndFrame();
    // Two octagons of 9 vertices. Drawing into the buffer does not depend on a material, so
    // callers need no special case.
    EXPECT_EQ(18, bare->OverlayVertexCount()) << "the overlay still draws into its buffer";
}

TEST_F(RadarViewTest, VisibilityHousingAndDestructionLeaveTheCallersObjectsAlone)
{
    RadarView* view = Standard();
    view->SetVisible(false);
    // Hiding switches the view's own node off and keeps it in the scene, ready to be shown again.
    EXPECT_FALSE(view->Node().ActiveSelf());
    view->SetVisible(true);
    EXPECT_TRUE(view->Node().ActiveSelf());

    Platform::Mesh housing("RadarHousing");
    view->ShowHousing(&housing);
    // The second call has to reuse the housing node; the loop below counts the children by name to
    // catch a duplicate.
    view->ShowHousing(&housing);
    ASSERT_TRUE(view->HasHousing());
    Platform::SceneNode* shown = view->Node().FindChild("Housing");
    ASSERT_NE(nullptr, shown);
    int housings = 0;
    for (int32_t i = 0; i < view->Node().ChildCount(); ++i)
    {
        housings += view->Node().GetChild(i)->Name() == "Housing" ? 1 : 0;
    }
    EXPECT_EQ(1, housings);
    // The housing wears the shared lit material itself, not an instance of its own.
    EXPECT_EQ(UI::UiMaterials::Lit(), shown->GetComponent<Platform::MeshRenderer>()->SharedMaterial());

    Platform::Texture2D chart(2, 2, Platform::TextureFormat::RGBA32, false, false, "Chart");
    view->SetChart(&chart);
    // The view goes with its node, so its pointer is not used after this line. The mesh and the
    // texture are locals of this test: had the view destroyed them, they would be destroyed a
    // second time at the end of the scope.
    scene.Destroy(&view->Node());
    EXPECT_EQ(nullptr, holder->FindChild("RadarView"));
    EXPECT_EQ("Chart", chart.Name());
    EXPECT_EQ("RadarHousing", housing.Name());
}

} // namespace
} // namespace Duskvane::Tests
