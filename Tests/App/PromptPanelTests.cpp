/*
 * Drives the prompt panel in a small scene with a head node, and checks where its card sits, how
 * its texts are laid out and how the globe above it is built. The fixture places the head before
 * it initializes the panel, since the card takes its first position from the head. Showing texts
 * sizes the card and places the globe on it, while scene frames move the card after the gaze. The
 * globe's mesh builders are static and are tested without the fixture.
 */
#include "App/PromptPanel.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/SceneNode.h"

#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using App::PromptPanel;

// Each test gets a new scene, head and panel. Time is static, so it is reset on both sides of a
// test to keep frames run here out of the next one.
class PromptPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Time::Reset();
        _head = _scene.CreateNode("Head");
        _head->SetPosition({0.0f, 1.5f, 0.0f});
        _panel = _scene.CreateNode("PromptPanel")->AddComponent<PromptPanel>();
        _panel->Initialize(_head);
    }
    void TearDown() override { Platform::Time::Reset(); }

    Platform::Scene _scene;
    Platform::SceneNode* _head = nullptr;
    PromptPanel* _panel = nullptr;
};

TEST_F(PromptPanelTest, SnapsInFrontOfTheHeadAndLaysOutOnlyOnChange)
{
    // Read before a frame has run: Initialize alone must put the card 0.55 m ahead of the head and
    // 0.12 m below it, with no glide from the origin.
    const Platform::Vector3 card = _panel->Card()->Position();
    EXPECT_NEAR(0.0f, card.x, 1e-6f);
    EXPECT_NEAR(1.5f - 0.12f, card.y, 1e-6f);
    EXPECT_NEAR(0.55f, card.z, 1e-6f);

    _panel->Show("Show your hands", "Hold your hands in front of you.");
    EXPECT_TRUE(_panel->Visible());
    // Counted after the first Show, so the test holds however many layouts initialization made.
    const int32_t layouts = _panel->LayoutCount();
    _panel->Show("Show your hands", "Hold your hands in front of you.");
    EXPECT_EQ(layouts, _panel->LayoutCount()) << "the same texts are not laid out again";
    _panel->Hide();
    EXPECT_FALSE(_panel->Visible());
    _panel->Show("Paused", "Touch RESUME.");
    EXPECT_EQ(layouts + 1, _panel->LayoutCount());
}

TEST_F(PromptPanelTest, TextHeightsAreClampedAndTheCardStopsGrowing)
{
    _panel->Show("", "short");
    EXPECT_NEAR(0.034f, _panel->TitleBounds().height, 1e-6f) << "an empty title takes the minimum height";
    std::string body;
    for (int i = 0; i < 80; ++i)
    {
        body += "a very long body that goes on ";
    }
    // The body is 80 times 30 characters, far more than fits, so its height stops at 0.25. The
    // card can then reach at most 0.065 for the title, twice 0.018 at the edges, 0.012 between the
    // texts and 0.25, which is 0.363 in all.
    _panel->Show("Title", body);
    EXPECT_NEAR(0.25f, _panel->BodyBounds().height, 1e-6f);
    EXPECT_LE(_panel->CardBounds().height, 0.065f + 0.036f + 0.012f + 0.25f + 1e-6f);
    const Platform::Rect title = _panel->TitleBounds();
    // A rect's y is its lower edge and y grows upwards from the card's centre, so y plus height is
    // the top of a text.
    EXPECT_NEAR(_panel->CardBounds().height / 2.0f - 0.018f, title.y + title.height, 1e-6f);
    EXPECT_NEAR(title.y - 0.012f, _panel->BodyBounds().y + _panel->BodyBounds().height, 1e-6f);
}

TEST_F(PromptPanelTest, FollowsTheLevelGazeAndFreezesLookingStraightDown)
{
    _panel->Show("Title", "Body");
    _head->SetRotation(Platform::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    // 200 frames of 0.05 s give the card 10 s to come round from +z to +x. The check pins where it
    // ends, not how fast it gets there.
    for (int i = 0; i < 200; ++i)
    {
        _scene.RunFrame(0.05f);
    }
    Platform::Vector3 card = _panel->Card()->Position();
    EXPECT_NEAR(0.55f, card.x, 1e-3f);
    EXPECT_NEAR(0.0f, card.z, 1e-3f);

    // Looking straight down leaves no horizontal direction to follow, so the card has to keep its
    // last place instead of jumping.
    _head->SetRotation(Platform::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    _scene.RunFrame(0.05f);
    const Platform::Vector3 frozen = _panel->Card()->Position();
    EXPECT_NEAR(card.x, frozen.x, 1e-6f);
    EXPECT_NEAR(card.z, frozen.z, 1e-6f);
}

TEST(HarbourGlobe, SphereAndDiscMeshesHaveTheirShapes)
{
    const auto sphere = App::HarbourGlobe::BuildSphere(24, 48);
    // A grid of 24 by 48 cells has 25 by 49 corners, so the seam column is stored twice and the
    // texture can wrap. Each cell takes two triangles, or six indices.
    EXPECT_EQ(25 * 49, sphere->VertexCount());
    EXPECT_EQ(24 * 48 * 6, sphere->IndexCount(0));
    const auto disc = App::HarbourGlobe::BuildDisc(0.05f, 0.004f, 40);
    // Two vertices per segment and two more make 82; each segment takes four triangles. The last
    // vertex lies at the disc's full height.
    EXPECT_EQ(82, disc->VertexCount());
    EXPECT_EQ(40 * 12, disc->IndexCount(0));
    EXPECT_FLOAT_EQ(0.004f, disc->Vertices()[81].y);
}

} // namespace
} // namespace Duskvane::Tests

namespace Duskvane::Tests
{
namespace
{

TEST_F(PromptPanelTest, TheGlobeShowsTheHarbourPanoramaOnBrassRings)
{
    App::HarbourGlobe* globe = _panel->Globe();
    ASSERT_TRUE(globe->Available()) << "the panorama and the vista shader are packed";
    EXPECT_FALSE(globe->Node().ActiveSelf()) << "hidden until a greeting or the results";
    Platform::SceneNode* sphere = globe->Node().FindChild("Globe");
    ASSERT_NE(nullptr, sphere);
    const Platform::Material* material = sphere->GetComponent<Platform::MeshRenderer>()->SharedMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ("Duskvane.HarbourGlobe", material->Name());
    const Platform::Texture2D* panorama = material->GetTexture(Platform::ShaderProperty::ToId("_Pano"));
    ASSERT_NE(nullptr, panorama);
    EXPECT_EQ(256, panorama->Width());
    EXPECT_EQ(128, panorama->Height());
    EXPECT_NE(nullptr, globe->Node().FindChild("BrassRing"));
    EXPECT_NE(nullptr, globe->Node().FindChild("BrassFoot"));

    _panel->SetGlobeVisible(true);
    EXPECT_TRUE(globe->Node().ActiveSelf());
    _panel->Show("Title", "Body");
    // The card is centred on its node, so half its height is its top edge and the globe stands 14
    // mm above that. A card 0.2 high would put it at 0.114, so a new layout has to move the globe
    // too.
    EXPECT_NEAR(_panel->CardBounds().height / 2.0f + 0.014f, globe->Node().LocalPosition().y, 1e-6f);
}

} // namespace
} // namespace Duskvane::Tests
