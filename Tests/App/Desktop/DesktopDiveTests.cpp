// The DIVE surroundings in the window: standing on the command post, the player sees the
// panorama sky beyond the railing, the post's stone and brass, and ground that fades into the
// dive haze with distance; out of DIVE the camera clears as before and no sky is drawn.

#include "../../Platform/Desktop/DesktopTestSupport.h"

#include "App/CommandPost.h"
#include "App/DiveEnvironment.h"
#include "Platform/Desktop/Screenshot.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/Resources.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector3;

class DesktopDiveTest : public DesktopTest
{
protected:
    static constexpr int32_t ShotWidth = 480;
    static constexpr int32_t ShotHeight = 320;
    // In DIVE one logical metre is six world metres.
    static constexpr float Sigma = 6.0f;

    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
        Platform::Graphics::SetBackend(nullptr);
        backend.reset();
        window = std::make_unique<Platform::DesktopWindow>("Duskvane dive", ShotWidth, ShotHeight);
        ASSERT_TRUE(window->IsOpen()) << window->Error();
        backend = std::make_unique<Platform::GlRenderBackend>(DesktopResources());
        backend->SetViewport(window->Width(), window->Height());
        Platform::Graphics::SetBackend(backend.get());

        // The player's eye on the post, a little behind its middle, looking out over the front
        // railing and slightly down.
        Platform::SceneNode& eye = camera->Node();
        eye.SetPosition({0.0f, 1.7f, -4.0f});
        eye.SetRotation(Platform::Quaternion::Euler(12.0f, 0.0f, 0.0f));
        camera->SetScreenSize(window->Width(), window->Height());
        camera->SetClear(Platform::CameraClear::SolidColor);
        camera->SetClearColor({0.1f, 0.1f, 0.1f, 1.0f});
        camera->SetNearPlane(0.3f);
        camera->SetFarPlane(100.0f);

        Platform::SceneNode* world = scene->CreateNode("World");
        post = App::CommandPost::Create(world);
        ASSERT_NE(nullptr, post);
        post->Place({0.0f, 0.0f, 0.0f}, Sigma, 1.0f);
        post->SetVisible(true);

        // Wide ground below the post, far enough out to meet the haze.
        ground = std::make_unique<Platform::Mesh>("Ground");
        const std::array<Vector3, 4> corners{Vector3(-2000, 0, -2000), Vector3(-2000, 0, 2000),
                                             Vector3(2000, 0, 2000), Vector3(2000, 0, -2000)};
        const std::array<Vector3, 4> up{Vector3::Up(), Vector3::Up(), Vector3::Up(), Vector3::Up()};
        const std::array<int32_t, 6> triangles{0, 1, 2, 0, 2, 3};
        ground->SetVertices(corners);
        ground->SetNormals(up);
        ground->SetTriangles(triangles, 0);
        groundMaterial = std::make_unique<Platform::Material>(
            Platform::ShaderLibrary::Find(App::CommandPost::PieceShaderName), "Ground");
        groundMaterial->SetColor(Platform::ShaderProperty::ToId("_BaseColor"), {0.55f, 0.62f, 0.33f, 1.0f});
        Platform::SceneNode* groundNode = scene->CreateNode("Ground", world);
        groundNode->SetLocalPosition({0.0f, -1.2f * Sigma, 0.0f});
        groundNode->AddComponent<Platform::MeshFilter>(ground.get());
        groundNode->AddComponent<Platform::MeshRenderer>()->SetSharedMaterial(groundMaterial.get());

        environment = scene->CreateNode("DiveEnvironment")->AddComponent<App::DiveEnvironment>();
        environment->Configure(camera);
        environment->FaceSunFrom({0.0f, 0.0f, 1.0f});
    }

    void TearDown() override
    {
        if (scene.has_value())
        {
            scene->Unload();
        }
        ground.reset();
        groundMaterial.reset();
        DesktopTest::TearDown();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->RunFrame(1.0f / 72.0f);
            Platform::Graphics::EndFrame();
        }
        window->ReadPixels(pixels);
    }

    std::array<int, 3> At(float u, float v)
    {
        const auto p =
            Pixel(static_cast<int32_t>(u * (ShotWidth - 1)), static_cast<int32_t>(v * (ShotHeight - 1)));
        return {p[0], p[1], p[2]};
    }

    void Keep(const std::string& name)
    {
        const char* folder = std::getenv("DUSKVANE_DIVE_SHOTS");
        const std::filesystem::path path =
            std::filesystem::path(folder != nullptr && *folder != '\0'
                                      ? folder
                                      : std::filesystem::temp_directory_path().string()) /
            ("dv-dive-" + name + "-" + std::to_string(::getpid()) + ".png");
        std::string error;
        EXPECT_TRUE(Platform::WritePng(path.string(), pixels, window->Width(), window->Height(), error))
            << error;
        if (folder == nullptr && !HasFailure())
        {
            std::filesystem::remove(path);
        }
    }

    App::CommandPost* post = nullptr;
    App::DiveEnvironment* environment = nullptr;
    std::unique_ptr<Platform::Mesh> ground;
    std::unique_ptr<Platform::Material> groundMaterial;
};

TEST_F(DesktopDiveTest, StandingOnThePostShowsSkyStoneAndGroundFadingIntoTheHaze)
{
    Frames(2);
    const auto roomSky = At(0.5f, 0.05f);
    EXPECT_LT(roomSky[0] + roomSky[1] + roomSky[2], 3 * 40)
        << "before the dive the camera clears to its own colour";

    environment->SetDive(1.0, View::DiveStyle::Swoop, 0.0);
    Frames(2);
    Keep("full");
    EXPECT_EQ(backend->IssuedDrawCalls(), Platform::Graphics::LastFrame().Count());

    // Above the horizon: the panorama's bright dusk haze instead of the room's dark clear colour.
    const auto sky = At(0.5f, 0.03f);
    EXPECT_GT(sky[0] + sky[1] + sky[2], 3 * 120);
    // Underfoot: the flagstones' warm stone, red above blue.
    const auto floor = At(0.5f, 0.97f);
    EXPECT_GT(floor[0], 90);
    EXPECT_GT(floor[0], floor[2]);
    // The ground near the horizon has turned toward the haze colour, and is warmer than the
    // green ground seen nearer.
    const auto nearGround = At(0.05f, 0.45f);
    const auto farGround = At(0.05f, 0.33f);
    const std::array<int, 3> haze{200, 173, 148};
    const auto distance = [&haze](const std::array<int, 3>& c)
    { return std::abs(c[0] - haze[0]) + std::abs(c[1] - haze[1]) + std::abs(c[2] - haze[2]); };
    EXPECT_LT(distance(farGround), distance(nearGround))
        << "far " << farGround[0] << "," << farGround[1] << "," << farGround[2] << " near " << nearGround[0]
        << "," << nearGround[1] << "," << nearGround[2];

    // Out of DIVE again: the room's clear colour and no sky.
    environment->SetDive(0.0, View::DiveStyle::Swoop, 0.0);
    Frames(2);
    const auto after = At(0.5f, 0.05f);
    EXPECT_EQ(roomSky, after);
}

TEST_F(DesktopDiveTest, TheBlinkFadeWashesTheViewAndTheVignetteDarkensItsEdges)
{
    environment->SetDive(0.55, View::DiveStyle::Blink, 1.0);
    Frames(2);
    Keep("blink");
    const auto centre = At(0.5f, 0.5f);
    EXPECT_GT(centre[0], 240);
    EXPECT_GT(centre[2], 220);

    environment->SetDive(0.55, View::DiveStyle::Swoop, 0.0);
    Frames(2);
    Keep("vignette");
    const auto corner = At(0.02f, 0.03f);
    const auto middle = At(0.5f, 0.03f);
    EXPECT_LT(corner[0] + corner[1] + corner[2], middle[0] + middle[1] + middle[2]);
}

} // namespace
} // namespace Duskvane::Tests
