/*
 * Checks the desk map, a dark glass panel whose raised frame surrounds a large radar window. Its
 * size is worked out at compile time and compared with the mesh that Attach builds. The radar
 * inside is then checked for its size, height and scale, and driven through a frame like any
 * other. The fixture supplies the holder node that each map is attached to.
 */
#include "UI/DeskMapView.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "UI/RadarTestSupport.h"
#include "UI/RadarView.h"
#include "UI/UiMaterials.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using UI::DeskMapView;
using UI::RadarView;

using DeskMapViewTest = RadarSceneTest;

// The band of 0.011 counts twice in each direction: 0.3 + 0.022 = 0.322 and 0.17 + 0.022 = 0.192.
TEST(DeskMapViewSizeTest, TheOuterSizeIsTheWindowWithTheFrameBandOnBothSides)
{
    static_assert(DeskMapView::OuterSize().x > 0.0f, "known without a desk map");
    EXPECT_FLOAT_EQ(0.322f, DeskMapView::OuterSize().x);
    EXPECT_FLOAT_EQ(0.192f, DeskMapView::OuterSize().y);
    const UI::FrameShape frame = DeskMapView::Frame();
    EXPECT_FLOAT_EQ(0.003f, frame.Height);
    EXPECT_FLOAT_EQ(0.002f, frame.Rise);
    EXPECT_FLOAT_EQ(0.011f, frame.Width);
}

TEST_F(DeskMapViewTest, AttachBuildsAGlassFrameAroundALargeRadarPicture)
{
    DeskMapView* map = DeskMapView::Attach(*holder, {0.0f, 0.0f, 0.4f});
    Platform::SceneNode& node = map->Node();
    EXPECT_EQ("DeskMapView", node.Name());
    EXPECT_EQ(Platform::Vector3(0.0f, 0.0f, 0.4f), node.LocalPosition());
    ASSERT_TRUE(map->IsInitialized());

    // The frame: a framed panel of the outer size, lit and tinted as dark glass.
    Platform::SceneNode* frame = node.FindChild("Frame");
    ASSERT_NE(nullptr, frame);
    Platform::SceneNode* plate = frame->FindChild("Plate");
    ASSERT_NE(nullptr, plate);
    EXPECT_EQ(map->Plate(), plate->GetComponent<Platform::MeshRenderer>());
    EXPECT_EQ(UI::UiMaterials::Lit(), map->Plate()->SharedMaterial());
    Platform::PropertyBlock block;
    map->Plate()->GetPropertyBlock(block);
    EXPECT_EQ(DeskMapView::PanelColor, block.GetColor(UI::UiMaterials::BaseColorId));
    const Platform::Mesh& mesh = *map->FrameMesh();
    EXPECT_EQ("DeskMapFrame", mesh.Name());
    EXPECT_NEAR(0.322f, mesh.Bounds().Size().x, 1e-6f);
    EXPECT_NEAR(0.192f, mesh.Bounds().Size().z, 1e-6f);
    // Panel height plus rise: 0.003 + 0.002.
    EXPECT_NEAR(0.005f, mesh.Bounds().Max().y, 1e-6f) << "the frame rises above the panel";

    // The picture: a radar window of 0.3 x 0.17 on the panel's top, its marks scaled up.
    Platform::SceneNode* picture = node.FindChild("Picture");
    ASSERT_NE(nullptr, picture);
    RadarView* radar = map->Radar();
    ASSERT_NE(nullptr, radar);
    EXPECT_EQ(radar, picture->GetComponent<RadarView>());
    EXPECT_FLOAT_EQ(0.3f, radar->WindowSize().x);
    EXPECT_FLOAT_EQ(0.17f, radar->WindowSize().y);
    EXPECT_EQ(radar->WindowSize(), radar->ContentSize());
    EXPECT_FLOAT_EQ(0.003f, radar->SurfaceY());
    // Marks grow with the window's depth, 0.17 against a reference of 0.055, which makes them
    // about 3.1 times as large.
    EXPECT_NEAR(0.17f / 0.055f, radar->MarkScale(), 1e-5f);

    // A second Initialize builds nothing new.
    const int32_t children = node.ChildCount();
    Platform::Mesh* frameMesh = map->FrameMesh();
    // Attach has already initialized the map, so this call must leave early; a second build would
    // show as more children or as another mesh or radar.
    map->Initialize();
    EXPECT_EQ(children, node.ChildCount());
    EXPECT_EQ(frameMesh, map->FrameMesh());
    EXPECT_EQ(radar, map->Radar());
}

TEST_F(DeskMapViewTest, ItShowsAndHidesAndTakesItsPictureAlongWhenDestroyed)
{
    DeskMapView* map = DeskMapView::Attach(*holder, {});
    map->SetVisible(false);
    EXPECT_FALSE(map->Node().ActiveSelf());
    // Only the map's own node is switched off. The radar goes dark through its parent, so the
    // check asks for the state in the hierarchy.
    EXPECT_FALSE(map->Radar()->Node().ActiveInHierarchy());
    map->SetVisible(true);
    EXPECT_TRUE(map->Radar()->Node().ActiveInHierarchy());

    // The picture draws like any radar.
    RadarView* radar = map->Radar();
    radar->BeginFrame();
    radar->AddMark(0.5f, 0.5f, 0.0f, 0.0f, UI::RadarSymbol::Unit, UI::RadarSide::Player);
    radar->EndFrame();
    EXPECT_EQ(18, radar->OverlayVertexCount());

    scene.Destroy(&map->Node());
    // The map was the holder's only child, and nothing it made may be left beside it.
    EXPECT_EQ(0, holder->ChildCount());
}

} // namespace
} // namespace Duskvane::Tests
