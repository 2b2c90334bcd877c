// A radar built on its own, drawn by the OpenGL backend from straight above: the terrain
// picture on the content, the opaque bed beside it, both sides' marks, the view rectangle and
// a ping over them. The picture is left in the temporary folder to be looked at.

#include "DesktopTestSupport.h"

#include "Contracts/ScenarioDef.h"
#include "Platform/Desktop/Screenshot.h"
#include "UI/RadarView.h"
#include "UI/UiMaterials.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace Duskvane::Tests
{
namespace
{

using UI::RadarLook;
using UI::RadarPingTone;
using UI::RadarSide;
using UI::RadarSymbol;
using UI::RadarView;

class GlRadarViewTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        UI::UiMaterials::Reset();
        RadarView::ResetShader();
        // Straight down onto the radar, the whole window in the picture.
        Platform::SceneNode& eye = camera->Node();
        eye.SetPose({0.0f, 0.1f, 0.0f},
                    Platform::Quaternion::LookRotation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
        camera->SetNearPlane(0.01f);
        camera->SetFarPlane(1.0f);
        camera->SetVerticalFov(45.0f);
    }
    void TearDown() override
    {
        RadarView::ResetShader();
        UI::UiMaterials::Reset();
        DesktopTest::TearDown();
    }

    // The drawn colour at a local point of the radar.
    std::array<uint8_t, 4> At(const RadarView& view, float u, float v)
    {
        const Platform::Vector3 pixel =
            camera->WorldToPixel(view.Node().TransformPoint(view.UvToLocal(u, v)));
        return Pixel(static_cast<int32_t>(std::lround(pixel.x)),
                     static_cast<int32_t>(std::lround(static_cast<float>(Height) - 1.0f - pixel.y)));
    }
    static bool Near(const std::array<uint8_t, 4>& p, Platform::Color32 c, int tolerance = 12)
    {
        return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
               std::abs(p[2] - c.b) <= tolerance;
    }
    // Vertex colours (the bed, the marks) reach the sRGB window as linear values; the chart's
    // texels are decoded first and come out as they are.
    static Platform::Color32 AsVertexColour(Platform::Color32 c)
    {
        const auto encode = [](uint8_t channel)
        {
            const double v = channel / 255.0;
            const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
            return static_cast<uint8_t>(std::lround(255.0 * s));
        };
        return {encode(c.r), encode(c.g), encode(c.b), c.a};
    }
};

TEST_F(GlRadarViewTest, TheRadarShowsTerrainBedMarksViewRectangleAndPing)
{
    Platform::SceneNode* holder = scene->CreateNode("Table");
    RadarView* view = RadarView::Attach(*holder, {});
    ASSERT_TRUE(RadarView::HasRadarShader());
    // A map twice as wide as deep: a narrower picture with bed bars left and right.
    view->SetContent(0.08f, 0.04f);
    ScenarioDef scenario;
    scenario.GridWidth = 16;
    scenario.GridDepth = 8;
    scenario.Terrain.assign(16 * 8, TerrainKind::Ground);
    for (int z = 0; z < 8; ++z)
    {
        for (int x = 0; x < 4; ++x)
        {
            scenario.Terrain[static_cast<std::size_t>(z * 16 + x)] = TerrainKind::Water;
        }
    }
    view->SetTerrain(&scenario);

    view->BeginFrame();
    view->AddMark(0.4f, 0.3f, 0.1f, 0.15f, RadarSymbol::Structure, RadarSide::Player);
    view->AddMark(0.8f, 0.7f, 0.1f, 0.15f, RadarSymbol::Structure, RadarSide::Opponent);
    view->AddMark(0.5f, 0.6f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Player);
    view->AddMark(0.7f, 0.4f, 0.0f, 0.0f, RadarSymbol::Unit, RadarSide::Opponent);
    view->AddMark(0.6f, 0.2f, 0.06f, 0.06f, RadarSymbol::AlloyField, RadarSide::Neutral);
    view->AddMark(0.3f, 0.8f, 0.0f, 0.0f, RadarSymbol::Derrick, RadarSide::Neutral);
    view->AddMark(0.55f, 0.85f, 0.12f, 0.12f, RadarSymbol::Uplink, RadarSide::Neutral);
    view->AddViewRect(0.25f, 0.4f, 0.6f, 0.65f);
    view->AddPing(0.9f, 0.3f, 0.15f, 0.9f, RadarPingTone::Attack);
    view->EndFrame();
    Platform::Graphics::EndFrame();

    window->ReadPixels(pixels);
    std::string error;
    const std::string path = (std::filesystem::temp_directory_path() / "dv-radar-view.png").string();
    ASSERT_TRUE(Platform::WritePng(path, pixels, window->Width(), window->Height(), error)) << error;

    EXPECT_TRUE(Near(At(*view, 0.1f, 0.9f), RadarLook::Terrain(TerrainKind::Water))) << "water on the left";
    EXPECT_TRUE(Near(At(*view, 0.35f, 0.95f), RadarLook::Terrain(TerrainKind::Ground))) << "ground beside it";
    EXPECT_TRUE(Near(At(*view, -0.08f, 0.5f), AsVertexColour(RadarLook::Bed)))
        << "the bed beside the picture";
    EXPECT_TRUE(Near(At(*view, 0.4f, 0.3f), AsVertexColour(RadarLook::PlayerFill)))
        << "the player's structure";
    EXPECT_TRUE(Near(At(*view, 0.8f + 0.035f, 0.7f), AsVertexColour(RadarLook::OpponentFill)))
        << "the opponent's structure";
    EXPECT_TRUE(Near(At(*view, 0.8f, 0.7f), AsVertexColour(RadarLook::OpponentInk))) << "with its dark core";
    EXPECT_TRUE(Near(At(*view, 0.6f, 0.2f), AsVertexColour(RadarLook::FieldFill))) << "the alloy field";
}

} // namespace
} // namespace Duskvane::Tests
