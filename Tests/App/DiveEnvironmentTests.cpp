// The DIVE surroundings: the camera taken over and given back, the three late draws and their
// material values, the desk window, the sky's sun and panorama, the fog global, and how each
// missing resource degrades alone.

#include "AppTestSupport.h"

#include "Support/AllocationScope.h"

#include "App/DiveEnvironment.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "View/DivePose.h"
#include "View/SkySun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::DiveEnvironment;
using Platform::LogLevel;
using Platform::Vector2;
using Platform::Vector3;
using View::DiveStyle;

// Double, for the curve functions that take the dive amount; the desk window test makes its own
// float NaN because window sizes are floats.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

int32_t Id(const char* name)
{
    return Platform::ShaderProperty::ToId(name);
}

// A scene with a main camera set up as the room view has it, and the environment on its own
// object, drawing from the repository's resources.
class DiveEnvironmentTest : public ::testing::Test
{
protected:
    // The resource root, shader library, texture cache and graphics state are shared by the whole
    // process, so they are reset before the scene is built. The missing-resource test also calls
    // this by hand to get a fresh environment for each of its rows.
    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        Platform::ShaderLibrary::Reset();
        Platform::RenderResources::UnloadAll();
        Platform::Graphics::Reset();
        Platform::SceneNode* eye = scene.CreateNode("Eye");
        eye->SetLocalPosition({0.0f, 1.2f, 0.0f});
        camera = eye->AddComponent<Platform::Camera>();
        camera->SetIsMain(true);
        // The clear mode, clear colour and planes all differ from the values DIVE sets (solid
        // transparent black, near 0.05, far 1500), so a camera that was not given back shows up in
        // each comparison.
        camera->SetClear(Platform::CameraClear::Sky);
        camera->SetClearColor({0.25f, 0.5f, 0.75f, 1.0f});
        camera->SetNearPlane(0.3f);
        camera->SetFarPlane(120.0f);
        // The environment sits on a node apart from the camera's, and nothing calls Configure
        // here, so it has to find its camera through the main flag set above.
        environment = scene.CreateNode("DiveEnvironment")->AddComponent<DiveEnvironment>();
    }
    void TearDown() override
    {
        // The scene goes first, while the graphics and resource state its components use is still
        // in place. The root is set again because a test may have pointed it at an empty folder,
        // and the library reset brings back shaders a test removed.
        scene.Unload();
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        Platform::ShaderLibrary::Reset();
        Platform::RenderResources::UnloadAll();
        Platform::Graphics::Reset();
    }

    // One frame: the late draws land in the finished frame.
    const Platform::RenderFrame& Frame()
    {
        // The draws can be read from LastFrame only after EndFrame has closed the frame. The
        // result is a reference to the frame Graphics keeps, so tests finish reading one before
        // they ask for the next.
        scene.RunFrame(1.0f / 72.0f);
        Platform::Graphics::EndFrame();
        return Platform::Graphics::LastFrame();
    }

    // Counts by material identity. A null material gives 0 even if some draw had no material, so a
    // test can pass the material of a shader that failed to load and still get a meaningful count.
    int32_t DrawsOf(const Platform::RenderFrame& frame, const Platform::Material* material) const
    {
        const auto draws = frame.Submissions();
        return static_cast<int32_t>(std::count_if(
            draws.begin(), draws.end(),
            [material](const auto& draw) { return material != nullptr && draw.Material.Get() == material; }));
    }

    Platform::Scene scene;
    // Both components belong to the scene; these pointers do not own them and are stale after
    // Unload until SetUp assigns them again.
    Platform::Camera* camera = nullptr;
    DiveEnvironment* environment = nullptr;
};

TEST_F(DiveEnvironmentTest, LeavingDiveGivesTheCameraBackExactlyAsItWas)
{
    environment->SetDive(0.2, DiveStyle::Swoop, 0.0);
    ASSERT_TRUE(environment->IsActive());
    EXPECT_EQ(Platform::CameraClear::SolidColor, camera->Clear());
    EXPECT_EQ(Platform::Color(0.0f, 0.0f, 0.0f, 0.0f), camera->ClearColor());
    EXPECT_EQ(DiveEnvironment::DiveNear, camera->NearPlane());
    EXPECT_EQ(DiveEnvironment::DiveFar, camera->FarPlane());

    // Later frames do not save again, whatever the camera holds meanwhile.
    environment->SetDive(0.6, DiveStyle::Swoop, 0.0);
    // A near plane of 0.2 stands for a foreign write during the dive. The next frame must force it
    // back to the dive's value, and leaving must give 0.3 rather than 0.2, which shows the camera
    // was saved once, on entry.
    camera->SetNearPlane(0.2f);
    Frame();
    EXPECT_EQ(DiveEnvironment::DiveNear, camera->NearPlane())
        << "the planes are forced back late in the frame";

    // An amount of zero is what ends a dive: it switches the environment off, disables the
    // component and restores the four saved camera values.
    environment->SetDive(0.0, DiveStyle::Swoop, 0.0);
    EXPECT_FALSE(environment->IsActive());
    EXPECT_FALSE(environment->Enabled());
    EXPECT_EQ(Platform::CameraClear::Sky, camera->Clear());
    EXPECT_EQ(Platform::Color(0.25f, 0.5f, 0.75f, 1.0f), camera->ClearColor());
    EXPECT_EQ(0.3f, camera->NearPlane());
    EXPECT_EQ(120.0f, camera->FarPlane());

    // A second dive saves the camera as it is then.
    camera->SetFarPlane(40.0f);
    // Switching through SetActive must save and restore just as SetDive does. Getting 40 back
    // instead of 120 shows that the values of the first dive are not reused.
    environment->SetActive(true);
    environment->SetActive(false);
    EXPECT_EQ(40.0f, camera->FarPlane());
}

TEST_F(DiveEnvironmentTest, ACameraWhoseNearPlaneLiesBeyondTheDiveFarPlaneIsRestoredToo)
{
    // Near 2000 lies beyond the dive's far plane of 1500. To keep near below far at each step,
    // entering has to move the near plane first (0.05, then 1500) and leaving the far plane first
    // (3000, then 2000). This test fails if a wrong order lets one plane alter the other.
    camera->SetFarPlane(3000.0f);
    camera->SetNearPlane(2000.0f);
    environment->SetDive(1.0, DiveStyle::Swoop, 0.0);
    environment->SetDive(0.0, DiveStyle::Swoop, 0.0);
    EXPECT_EQ(2000.0f, camera->NearPlane());
    EXPECT_EQ(3000.0f, camera->FarPlane());
}

TEST_F(DiveEnvironmentTest, DisablingOrDestroyingWhileOnRestoresTheCameraAndClearsTheFog)
{
    environment->SetDive(1.0, DiveStyle::Swoop, 0.0);
    Frame();
    // Fog must be present before the environment is destroyed, or the zero checked at the end
    // would prove nothing.
    EXPECT_GT(Platform::ShaderGlobals::GetVector(Id("_DvFog")).w, 0.0f);

    // Destroying the component bypasses SetDive(0), so the clean-up has to come from its own
    // shutdown. The fog is a shader global that outlives the component and would otherwise stay
    // set for whatever is drawn next.
    scene.Destroy(environment);
    Frame();
    EXPECT_EQ(Platform::CameraClear::Sky, camera->Clear());
    EXPECT_EQ(0.3f, camera->NearPlane());
    EXPECT_EQ(Platform::Vector4(0.0f, 0.0f, 0.0f, 0.0f), Platform::ShaderGlobals::GetVector(Id("_DvFog")));
}

TEST_F(DiveEnvironmentTest, TheLookFollowsTheDiveAmountAndTheOverlayIsDrawnOnlyWhenVisible)
{
    // At 0.2 the sky is partly in while vignette and fog are still zero, so the overlay has
    // nothing to show and is not submitted. The expected alpha fits a smoothstep over 0 to 0.3: t
    // = 2/3 gives 3 * 4/9 - 2 * 8/27 = 0.7407.
    environment->SetDive(0.2, DiveStyle::Swoop, 0.0);
    const auto& early = Frame();
    EXPECT_NEAR(0.7407, environment->SkyAlpha(), 1e-4);
    EXPECT_EQ(0.0f, environment->VignetteStrength());
    EXPECT_EQ(0.0f, environment->FogAmount());
    EXPECT_EQ(1, DrawsOf(early, environment->SkyMaterial()));
    EXPECT_EQ(0, DrawsOf(early, environment->OverlayMaterial()));
    EXPECT_FLOAT_EQ(environment->SkyAlpha(), environment->SkyMaterial()->GetFloat(Id("_SkyAlpha")));

    // The white fade is the caller's to supply: SetDive takes it as its third argument. At 0.55
    // the Blink curve is at its peak of 1, which reaches the material as _Fade.
    environment->SetDive(0.55, DiveStyle::Blink, DiveEnvironment::BlinkFadeAt(0.55));
    const auto& blink = Frame();
    EXPECT_EQ(1.0f, environment->WhiteFade());
    EXPECT_EQ(1, DrawsOf(blink, environment->OverlayMaterial()));
    EXPECT_EQ(1.0f, environment->OverlayMaterial()->GetFloat(Id("_Fade")));

    // The three draws sit in their queues, for this camera only, never casting shadows.
    for (const auto& draw : blink.Submissions())
    {
        if (draw.Material.Get() == environment->SkyMaterial())
        {
            EXPECT_EQ(DiveEnvironment::SkyQueue, draw.RenderQueue);
        }
        if (draw.Material.Get() == environment->OverlayMaterial())
        {
            EXPECT_EQ(DiveEnvironment::OverlayQueue, draw.RenderQueue);
        }
        // Camera and shadow flags are checked on every submission, not just the matched ones,
        // since nothing else in this scene draws.
        EXPECT_EQ(camera, draw.Camera);
        EXPECT_FALSE(draw.CastShadows);
    }
}

TEST_F(DiveEnvironmentTest, TheFogGlobalCarriesTheLinearColourAndTheDensityOfTheCurrentDive)
{
    // The global packs the colour in xyz and the density in w. Gamma 0.5 becomes ((0.5 + 0.055) /
    // 1.055) ^ 2.4 = 0.2140 in linear, and w is the base density of 0.01 scaled by the fog curve
    // at 0.85.
    environment->SetFog({0.5f, 0.5f, 0.5f, 1.0f}, 0.01f);
    environment->SetDive(0.85, DiveStyle::Swoop, 0.0);
    Frame();
    const Platform::Vector4 fog = Platform::ShaderGlobals::GetVector(Id("_DvFog"));
    EXPECT_NEAR(0.2140, fog.x, 1e-4) << "gamma to linear in the linear colour space";
    EXPECT_NEAR(0.01 * DiveEnvironment::FogAt(0.85), fog.w, 1e-7);

    // In gamma space the colour passes through unconverted. The colour space is global state, so
    // it is put back to linear before the next frame is drawn.
    Platform::Graphics::SetActiveColorSpace(Platform::ColorSpace::Gamma);
    EXPECT_EQ(0.5f, DiveEnvironment::FogLinear({0.5f, 0.5f, 0.5f, 1.0f}).r);
    Platform::Graphics::SetActiveColorSpace(Platform::ColorSpace::Linear);

    // The dive amount is still 0.85, so the zero in w comes from clamping the density and not from
    // the fog curve.
    environment->SetFog({0.5f, 0.5f, 0.5f, 1.0f}, -3.0f);
    Frame();
    EXPECT_EQ(0.0f, Platform::ShaderGlobals::GetVector(Id("_DvFog")).w) << "a negative density is no fog";
}

TEST_F(DiveEnvironmentTest, MaterialValuesAreWrittenOnlyWhenTheyChange)
{
    environment->SetDive(0.1, DiveStyle::Swoop, 0.0);
    Platform::Material* sky = environment->SkyMaterial();
    ASSERT_NE(nullptr, sky);
    // A value written by someone else stays while the dive's own value has not moved.
    sky->SetFloat(Id("_SkyAlpha"), 0.123f);
    // Repeating the same amount must not write the material again, so the marker 0.123 survives.
    // Moving to 0.15 does write: that is halfway through the 0 to 0.3 ramp, hence exactly 0.5.
    environment->SetDive(0.1, DiveStyle::Swoop, 0.0);
    EXPECT_EQ(0.123f, sky->GetFloat(Id("_SkyAlpha")));
    environment->SetDive(0.15, DiveStyle::Swoop, 0.0);
    EXPECT_EQ(0.5f, sky->GetFloat(Id("_SkyAlpha")));
}

TEST_F(DiveEnvironmentTest, TheStateLineReportsTheDiveAndTheCameraPlanes)
{
    // Capturing starts before the first SetDive because the line is logged as the state switches.
    // The planes in it are the camera's after the switch: 0.05 and 1500 on entry, 0.3 and 120 once
    // restored, so the restore has to come before the "off" line.
    Platform::Log::Capture capture;
    environment->SetDive(0.25, DiveStyle::Blink, 0.0);
    environment->SetDive(0.0, DiveStyle::Blink, 0.0);
    const auto info = capture.Texts(LogLevel::Info);
    EXPECT_NE(info.end(),
              std::find(info.begin(), info.end(), "[Dive] sky=on d=0.25 style=Blink near=0.05 far=1500"));
    EXPECT_NE(info.end(),
              std::find(info.begin(), info.end(), "[Dive] sky=off d=0 style=Blink near=0.3 far=120"));
}

TEST_F(DiveEnvironmentTest, WithoutACameraDiveStaysOffWithOneWarning)
{
    camera->SetIsMain(false);
    Platform::Log::Capture capture;
    // Two attempts must give a single warning, or a dive driven each frame would flood the log.
    environment->SetDive(0.5, DiveStyle::Swoop, 0.0);
    environment->SetDive(0.7, DiveStyle::Swoop, 0.0);
    EXPECT_FALSE(environment->IsActive());
    EXPECT_EQ(std::vector<std::string>{"[Dive] no XR camera: DIVE stays off"},
              capture.Texts(LogLevel::Warning));
    EXPECT_EQ(0, Frame().Count());
}

TEST_F(DiveEnvironmentTest, ConfigureIsRefusedWhileDiveIsOn)
{
    Platform::Camera* other = scene.CreateNode("Other")->AddComponent<Platform::Camera>();
    environment->Configure(camera);
    environment->SetActive(true);
    Platform::Log::Capture capture;
    // While DIVE is on, the saved values belong to the current camera. Changing the target now
    // would leave that camera with the dive's settings and hand its saved ones to another, so the
    // call must change nothing but the log.
    environment->Configure(other);
    EXPECT_EQ(camera, environment->TargetCamera());
    EXPECT_EQ(std::vector<std::string>{"[Dive] Configure ignored while DIVE is on"},
              capture.Texts(LogLevel::Warning));
}

// Each missing piece warns once and takes only its own draw away.
TEST_F(DiveEnvironmentTest, EachMissingResourceWarnsOnceAndDegradesAlone)
{
    const struct
    {
        const char* Shader; // removed from the library; null for the panorama
        const char* Warning;
        // Draws expected per frame for each material. The panorama row keeps all three, because
        // the sky is still drawn from its gradient.
        int32_t Sky, Window, Overlay;
    } cases[] = {
        {"Duskvane/Sky",
         "[Dive] shader 'Duskvane/Sky' missing: DIVE shows no sky (passthrough stays visible)", 0, 1, 1},
        {"Duskvane/PassthroughMask",
         "[Dive] shader 'Duskvane/PassthroughMask' missing: no desk window (the real desk is hidden in DIVE)",
         1, 0, 1},
        {"Duskvane/DiveOverlay",
         "[Dive] shader 'Duskvane/DiveOverlay' missing: no comfort vignette or Blink fade", 1, 1, 0},
        {nullptr, "[Dive] panorama 'Resources/World/dive_pano' missing: gradient-only sky", 1, 1, 1},
    };
    // The folder exists but holds nothing, so the panorama lookup fails for want of the file and
    // not for want of a valid root.
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "duskvane-dive-no-pano";
    std::filesystem::create_directories(empty);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Warning);
        // The fixture is rebuilt for each row so that neither a removed shader nor a warning
        // already given carries over. The first pass undoes the SetUp that gtest ran, and the last
        // pass leaves its scene to gtest's own TearDown.
        TearDown();
        SetUp();
        if (c.Shader != nullptr)
        {
            Platform::ShaderLibrary::Remove(c.Shader);
        }
        else
        {
            // Shaders from the repository, textures from an empty root.
            Platform::ShaderLibrary::SetSource(
                std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
            Platform::Resources::SetDefaultRoot(empty);
        }
        Platform::Log::Capture capture;
        // Without a desk window the middle count would be 0 in all rows. The fade passed next is
        // 0, so the overlay's draw at 0.5 comes from the vignette alone.
        environment->SetDeskWindow({0, 0.75f, 0}, {1, 0, 0}, {0, 0, 1}, {0.6f, 0.3f}, 0.03f);
        environment->SetDive(0.5, DiveStyle::Swoop, 0.0);
        Frame();
        // Leaving and entering again must not repeat the warning; the comparison below is with the
        // whole list, so a second copy or an unrelated warning fails it.
        environment->SetDive(0.0, DiveStyle::Swoop, 0.0);
        environment->SetDive(0.5, DiveStyle::Swoop, 0.0);
        Frame();
        EXPECT_EQ(std::vector<std::string>{c.Warning}, capture.Texts(LogLevel::Warning));
        const auto& again = Platform::Graphics::LastFrame();
        EXPECT_EQ(c.Sky, DrawsOf(again, environment->SkyMaterial()));
        EXPECT_EQ(c.Window, DrawsOf(again, environment->DeskWindowMaterial()));
        EXPECT_EQ(c.Overlay, DrawsOf(again, environment->OverlayMaterial()));
        if (c.Shader == nullptr)
        {
            EXPECT_EQ(0.0f, environment->SkyMaterial()->GetFloat(Id("_PanoStrength")));
            EXPECT_EQ(nullptr, environment->SkyMaterial()->GetTexture(Id("_Pano")));
        }
    }
    std::filesystem::remove_all(empty);
}

TEST_F(DiveEnvironmentTest, TheSkyTriangleCoversTheScreenAndTheQuadIsAUnitSquare)
{
    environment->SetActive(true);
    ASSERT_NE(nullptr, environment->Triangle());
    const auto corners = environment->Triangle()->Vertices();
    ASSERT_EQ(3u, corners.size());
    // One oversized triangle covers the square from -1 to 1: its long side runs along x + y = 2
    // and just touches the corner (1, 1).
    EXPECT_EQ(Vector3(-1, -1, 0), corners[0]);
    EXPECT_EQ(Vector3(-1, 3, 0), corners[1]);
    EXPECT_EQ(Vector3(3, -1, 0), corners[2]);
    const auto quad = environment->Quad()->Vertices();
    ASSERT_EQ(4u, quad.size());
    // The quad lies flat in the xz plane from 0 to 1, so the desk window's matrix alone gives it
    // place and size.
    EXPECT_EQ(Vector3(1, 0, 1), quad[2]);
    EXPECT_NE(nullptr, environment->SkyMaterial()->GetTexture(Id("_Pano"))) << "the packed panorama is found";
    EXPECT_EQ("Duskvane.DiveSky", environment->SkyMaterial()->Name());
}

TEST_F(DiveEnvironmentTest, DegenerateDeskWindowsAreRefusedAndTheOldWindowStays)
{
    // The margin is 0 here but 0.03 in the refused calls, so a call wrongly accepted would show in
    // the size: 0.6 x 0.3 would become 0.66 x 0.36.
    environment->SetDeskWindow({0, 0.75f, 0}, {1, 0, 0}, {0, 0, 1}, {0.6f, 0.3f}, 0.0f);
    ASSERT_TRUE(environment->HasDeskWindow());
    const Platform::Matrix4x4 kept = environment->DeskWindowMatrix();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Vector3 U, V;
        Vector2 Size;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0.6f, 0.3f}},     // no u
        {{1, 0, 0}, {0, 0, 1e-6f}, {0.6f, 0.3f}}, // v too short to have a direction
        {{1, 0, 0}, {2, 0, 0}, {0.6f, 0.3f}},     // parallel axes
        {{1, 0, 0}, {1, 0, 1e-5f}, {0.6f, 0.3f}}, // nearly parallel
        {{1, 0, 0}, {0, 0, 1}, {0.0f, 0.3f}},     // zero width
        {{1, 0, 0}, {0, 0, 1}, {0.6f, -0.3f}},    // negative depth
        {{1, 0, 0}, {0, 0, 1}, {nan, 0.3f}},      // NaN width
        {{inf, 0, 0}, {0, 0, 1}, {0.6f, 0.3f}},   // an axis that is not finite
    };
    for (const auto& c : cases)
    {
        Platform::Log::Capture capture;
        // The size has to be judged before the margins are added: a width of 0 would otherwise
        // grow to 0.06 and pass as valid.
        environment->SetDeskWindow({0, 0.75f, 0}, c.U, c.V, c.Size, 0.03f);
        EXPECT_EQ(std::vector<std::string>{"[Dive] SetDeskWindow: degenerate rect ignored"},
                  capture.Texts(LogLevel::Warning));
        EXPECT_EQ(kept, environment->DeskWindowMatrix());
        EXPECT_EQ(Vector2(0.6f, 0.3f), environment->DeskWindowSize());
    }
}

TEST_F(DiveEnvironmentTest, ADeskWindowAlwaysFacesUpOneMillimetreBelowTheSurface)
{
    Platform::Log::Capture capture;
    // x across, z away: v x u points up. Spanned the other way round it points down, and the
    // window is turned over into the same rectangle.
    environment->SetDeskWindow({0.1f, 0.75f, 0.2f}, {1, 0, 0}, {0, 0, 1}, {0.6f, 0.3f}, 0.03f);
    const Platform::Matrix4x4 up = environment->DeskWindowMatrix();
    const Vector2 upSize = environment->DeskWindowSize();
    // Axes and sizes are swapped together, so this describes the same rectangle with the opposite
    // winding; matrix and size must come out identical.
    environment->SetDeskWindow({0.1f, 0.75f, 0.2f}, {0, 0, 1}, {1, 0, 0}, {0.3f, 0.6f}, 0.03f);
    EXPECT_EQ(up, environment->DeskWindowMatrix());
    EXPECT_EQ(upSize, environment->DeskWindowSize());

    EXPECT_NEAR(0.66f, upSize.x, 1e-6f) << "the margins grow both sides";
    EXPECT_NEAR(0.36f, upSize.y, 1e-6f);
    const Platform::Matrix4x4& m = environment->DeskWindowMatrix();
    EXPECT_EQ(Vector3(0, 1, 0), m.TransformDirection({0, 1, 0}));
    // The unit quad's origin lands one margin outside the given corner: 0.1 - 0.03 = 0.07 and 0.2
    // - 0.03 = 0.17, with the height lowered from 0.75 to 0.749. The opposite corner follows from
    // the grown size: 0.07 + 0.66 = 0.73 and 0.17 + 0.36 = 0.53.
    const Vector3 corner = m.TransformPoint({0, 0, 0});
    EXPECT_NEAR(0.07f, corner.x, 1e-6f);
    EXPECT_NEAR(0.749f, corner.y, 1e-6f);
    EXPECT_NEAR(0.17f, corner.z, 1e-6f);
    const Vector3 far = m.TransformPoint({1, 0, 1});
    EXPECT_NEAR(0.73f, far.x, 1e-6f);
    EXPECT_NEAR(0.53f, far.z, 1e-6f);
    const auto info = capture.Texts(LogLevel::Info);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ("[Dive] desk window 0.660 x 0.360 m at (0.070, 0.749, 0.170)", info.back());

    environment->ClearDeskWindow();
    environment->SetActive(true);
    EXPECT_EQ(0, DrawsOf(Frame(), environment->DeskWindowMaterial()));
}

TEST_F(DiveEnvironmentTest, TheSunFacesFromTheTableAndThePanoramaTurnsWithIt)
{
    // The sun can be placed before any dive; the sky material has to exist by the time this
    // returns.
    environment->FaceSunFrom({1, 0, 0});
    Platform::Material* sky = environment->SkyMaterial();
    ASSERT_NE(nullptr, sky);
    // The expected values come from SkySun itself, so the test pins the agreement between sun
    // direction and panorama yaw and not particular angles.
    const double az = View::SkySun::SunAzimuthDeg(1, 0);
    double x = 0, y = 0, z = 0;
    View::SkySun::Direction(az, x, y, z);
    const Platform::Vector4 sun = sky->GetVector(Id("_SunDirection"));
    EXPECT_FLOAT_EQ(static_cast<float>(x), sun.x);
    EXPECT_FLOAT_EQ(static_cast<float>(y), sun.y);
    EXPECT_EQ(0.0f, sun.w);
    EXPECT_FLOAT_EQ(static_cast<float>(View::SkySun::PanoYawTurns(az)), sky->GetFloat(Id("_PanoYaw")));

    Platform::Texture2D own(4, 2, Platform::TextureFormat::RGBA32, false, false);
    // A strength of 1.7 is limited to 1, and the yaw given here replaces the one derived from the
    // sun.
    environment->SetPano(&own, 1.7f, 0.25f);
    EXPECT_EQ(&own, sky->GetTexture(Id("_Pano")));
    EXPECT_EQ(1.0f, sky->GetFloat(Id("_PanoStrength")));
    EXPECT_EQ(0.25f, sky->GetFloat(Id("_PanoYaw")));
    environment->SetPano(nullptr, 0.8f, 0.0f);
    EXPECT_EQ(0.0f, sky->GetFloat(Id("_PanoStrength"))) << "no texture, no panorama";
}

// The packed panorama, read back by the program's texture reader: the painted sun stands where
// the sky's sun is placed, the sky is a dusk gradient from a warm horizon, and it wraps.
TEST(DivePanorama, TheSunIsPaintedWhereTheSkyPutsItOverAWarmHorizon)
{
    Platform::Resources resources(RepositoryResourceRoot());
    Platform::Texture2D* pano =
        Platform::RenderResources::LoadTexture(resources, DiveEnvironment::PanoResource);
    ASSERT_NE(nullptr, pano);
    ASSERT_EQ(512, pano->Width());
    ASSERT_EQ(256, pano->Height());
    const auto brightness = [pano](int32_t x, int32_t y)
    {
        const Platform::Color c = pano->GetPixel(x, y);
        return c.r + c.g + c.b;
    };
    // Rows from the bottom: the brightest texel of the sky is the sun.
    int32_t bestX = 0;
    int32_t bestY = 0;
    // Only the upper half is searched, so a bright patch below the horizon cannot be taken for the
    // sun. The strict comparison keeps the first of equally bright texels.
    for (int32_t y = pano->Height() / 2; y < pano->Height(); ++y)
    {
        for (int32_t x = 0; x < pano->Width(); ++x)
        {
            if (brightness(x, y) > brightness(bestX, bestY))
            {
                bestX = x;
                bestY = y;
            }
        }
    }
    // Adding 0.5 measures from the texel's centre. The tolerance is three texels, about 0.006
    // across and 0.012 up.
    EXPECT_NEAR(View::SkySun::PanoSunU, (bestX + 0.5) / pano->Width(), 3.0 / pano->Width());
    EXPECT_NEAR(View::SkySun::PanoSunV, (bestY + 0.5) / pano->Height(), 3.0 / pano->Height());

    const Platform::Color zenith = pano->GetPixel(100, pano->Height() - 1);
    const Platform::Color horizon = pano->GetPixel(100, pano->Height() / 2 + 12);
    EXPECT_GT(zenith.b, zenith.r) << "a dusk blue overhead";
    EXPECT_GT(horizon.r, horizon.b) << "a warm haze low down";
    // The first and last columns become neighbours when the panorama wraps round, so their summed
    // channels must nearly match. One row in 16 is sampled.
    for (int32_t y = 0; y < pano->Height(); y += 16)
    {
        const Platform::Color left = pano->GetPixel(0, y);
        const Platform::Color right = pano->GetPixel(pano->Width() - 1, y);
        EXPECT_NEAR(left.r + left.g + left.b, right.r + right.g + right.b, 0.08f) << "no seam at row " << y;
    }
}

TEST(DiveEnvironmentCurves, TwinTheDivePoseCurvesAndClampTheirInput)
{
    // DivePose is the reference and DiveEnvironment keeps its own copies of the curves; a change
    // to one without the other fails here. The amounts cover both ends and the points around the
    // Blink peak.
    for (double d : {0.0, 0.1, 0.2, 0.3, 0.5, 0.55, 0.6, 0.75, 0.9, 1.0})
    {
        SCOPED_TRACE(d);
        const View::DiveCurves swoop = View::DivePose::Curves(d, DiveStyle::Swoop);
        const View::DiveCurves blink = View::DivePose::Curves(d, DiveStyle::Blink);
        EXPECT_NEAR(swoop.SkyAlpha, DiveEnvironment::SkyAlphaAt(d), 1e-12);
        EXPECT_NEAR(swoop.Vignette, DiveEnvironment::VignetteAt(d), 1e-12);
        EXPECT_NEAR(swoop.Fog, DiveEnvironment::FogAt(d), 1e-12);
        EXPECT_NEAR(blink.WhiteFade, DiveEnvironment::BlinkFadeAt(d), 1e-12);
        EXPECT_EQ(blink.ScaleBlend, DiveEnvironment::ScaleBlendAt(d, DiveStyle::Blink));
    }
    EXPECT_EQ(0.0, DiveEnvironment::VignetteAt(0.85)) << "exactly off past the window";
    // NaN counts as no dive and 7 as a full one, so a bad amount cannot reach a material.
    EXPECT_EQ(0.0, DiveEnvironment::SkyAlphaAt(NaN));
    EXPECT_EQ(1.0, DiveEnvironment::SkyAlphaAt(7.0));
    EXPECT_EQ(1.0, DiveEnvironment::BlinkFadeAt(0.55));
    // The fade reaches exactly 0 at 1/14 past its peak, near 0.6214.
    EXPECT_EQ(0.0, DiveEnvironment::BlinkFadeAt(0.55 + 1.0 / 14.0));
}

TEST_F(DiveEnvironmentTest, ASteadyDiveFrameAllocatesNothing)
{
    environment->SetDeskWindow({0, 0.75f, 0}, {1, 0, 0}, {0, 0, 1}, {0.6f, 0.3f}, 0.03f);
    environment->SetDive(0.5, DiveStyle::Blink, 0.3);
    // The warm-up frames let first-use work such as loading and buffer growth happen before
    // counting starts.
    for (int i = 0; i < 3; ++i)
    {
        Frame();
    }
    Testing::AllocationScope scope;
    for (int i = 0; i < 10; ++i)
    {
        // The amount moves from 0.50 to 0.59, so the path that writes changed values is measured
        // too, not just the one that skips equal ones.
        environment->SetDive(0.5 + 0.01 * i, DiveStyle::Blink, 0.3);
        Frame();
    }
    EXPECT_EQ(0, scope.Close());
}

TEST_F(DiveEnvironmentTest, TheDeveloperHooksDriveTheSceneEnvironment)
{
    EXPECT_EQ(environment, DiveEnvironment::DebugFindOrCreate(scene));
    EXPECT_EQ("dive environment on", DiveEnvironment::DebugSetActive(scene, true));
    // The hook takes no fade argument, so a white fade of 1 shows that it works the value out from
    // the Blink curve itself.
    const std::string status = DiveEnvironment::DebugSetDive(scene, 0.55, DiveStyle::Blink);
    EXPECT_EQ(1.0f, environment->WhiteFade()) << status;

    Platform::SceneNode* rail = scene.CreateNode("Rail");
    rail->SetLocalPosition({0.0f, 0.75f, 0.3f});
    // The rail's 0.4 x 0.1 grows by 0.03 on each side, giving 0.46 x 0.16.
    EXPECT_EQ("desk window 0.460 x 0.160 m",
              DiveEnvironment::DebugDeskWindowFromRail(scene, *rail, {0.4f, 0.1f}));
    EXPECT_EQ("dive environment off", DiveEnvironment::DebugSetActive(scene, false));

    Platform::Scene empty;
    // With the flag cleared, neither this empty scene nor the fixture's offers a main camera, and
    // the hook returns null instead of creating an environment.
    camera->SetIsMain(false);
    EXPECT_EQ(nullptr, DiveEnvironment::DebugFindOrCreate(empty));
}

} // namespace
} // namespace Duskvane::Tests
