#pragma once
// What the desktop game's tests read back: a frame's draw submissions as text (as both backends
// must record them) and a PNG screenshot's pixels.

#include "../../Platform/Desktop/DesktopTestSupport.h"

#include "App/AppMath.h"
#include "App/Desktop/DesktopGame.h"
#include "App/Desktop/PlacementScript.h"
#include "App/GameBootstrap.h"
#include "Contracts/EntityView.h"
#include "Interaction/Calibration/SurfaceCalibration.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Desktop/Screenshot.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderFrame.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Preferences.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/View/ViewUniforms.h"
#include "Session/SessionEnums.h"
#include "UI/BezelMesh.h"
#include "UI/CameoAtlas.h"
#include "UI/DeckHousings.h"
#include "UI/UiMaterials.h"
#include "View/MapViewport.h"
#include "View/ViewportOpening.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace Duskvane::Tests
{

// What a draw submission is, as both backends must see it.
inline std::string Describe(const Platform::RenderFrame& frame)
{
    std::ostringstream out;
    for (const Platform::DrawSubmission& draw : frame.Submissions())
    {
        out << Platform::ToString(draw.Kind) << ' ' << (draw.Mesh ? draw.Mesh->Name() : "-") << '/'
            << draw.SubMesh << ' ' << (draw.Material ? draw.Material->Name() : "-") << " q"
            << draw.RenderQueue << " x" << draw.InstanceCount << " t" << draw.Triangles;
        for (const float v : draw.ObjectToWorld.m)
        {
            out << ' ' << v;
        }
        out << '\n';
    }
    const auto& s = frame.Statistics();
    out << "stats " << s.DrawCalls << ' ' << s.Triangles << ' ' << s.Vertices << ' ' << s.SetPassCalls << ' '
        << s.Batches << '\n';
    return out.str();
}

// Where the surface shaders draw a world point: folded into the flat picture by the view's
// globals and raised with the rise, as the vertex stage does it.
inline Platform::Vector3 ViewedWorldPoint(Platform::Vector3 world)
{
    using Presentation::ViewUniforms;
    const Platform::Vector4 p(world.x, world.y, world.z, 1.0f);
    const Platform::Vector4 board = Platform::ShaderGlobals::GetMatrix(ViewUniforms::WorldToBoardId) * p;
    const Platform::Vector4 flat = Platform::ShaderGlobals::GetMatrix(ViewUniforms::FlattenId) * board;
    const float rise = std::clamp(Platform::ShaderGlobals::GetVector(ViewUniforms::ViewId).x, 0.0f, 1.0f);
    const Platform::Vector4 mixed(flat.x + (board.x - flat.x) * rise, flat.y + (board.y - flat.y) * rise,
                                  flat.z + (board.z - flat.z) * rise, flat.w + (board.w - flat.w) * rise);
    const Platform::Vector4 out = Platform::ShaderGlobals::GetMatrix(ViewUniforms::BoardToWorldId) * mixed;
    return {out.x, out.y, out.z};
}

// The board's placement standing in as accepted: a 0.6 m by 0.4 m board area on the table, the
// board shown and the tutorial taken as done.
inline void AcceptBoardOnTable(App::GameBootstrap& host)
{
    auto frame = std::make_shared<const Interaction::TableFrame>(
        Interaction::Vec3d(-0.3, 0.75, 0.35), Interaction::Vec3d(1, 0, 0), Interaction::Vec3d(0, 0, 1),
        Interaction::Vec3d(0, 1, 0));
    auto layout = std::make_shared<Interaction::BoardLayout>(0.0, 0.0, 0.6, 0.4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    host.SetSurface(std::make_shared<Interaction::SurfaceCalibration>(frame, layout, nan, false, nan, false));
    host.BoardRoot()->SetActive(true);
    host.Session().MarkTutorialDone();
    host.Session().Signal(SessionSignal::CalibrationAccepted);
}

// Moves the view at once over the first Core of a side, as a palm pan there would.
inline bool JumpViewToCore(App::GameBootstrap& host, Side side)
{
    View::MapViewport* viewport = host.Viewport();
    for (int32_t i = 0; viewport != nullptr && host.Sim() != nullptr && i < host.Sim()->EntityCount(); ++i)
    {
        const EntityView e = host.Sim()->GetEntityByIndex(i);
        if (e.Side == side && e.Type == EntityType::Core)
        {
            double x = 0.0;
            double z = 0.0;
            View::ViewportOpening::Centre(e.Position.X / 1000.0, e.Position.Z / 1000.0, viewport->MapWidthM(),
                                          viewport->MapDepthM(), viewport->VisibleWidth(),
                                          viewport->VisibleDepth(), x, z);
            viewport->JumpTo(x, z, 0.0);
            return true;
        }
    }
    return false;
}

// The size of the window the whole-game pictures are taken at.
constexpr int32_t GameShotWidth = 1280;
constexpr int32_t GameShotHeight = 720;

// The hue (degrees), saturation and value of a pixel.
inline std::array<float, 3> Hsv(const std::array<int, 3>& rgb)
{
    const float r = static_cast<float>(rgb[0]) / 255.0f;
    const float g = static_cast<float>(rgb[1]) / 255.0f;
    const float b = static_cast<float>(rgb[2]) / 255.0f;
    const float high = std::max({r, g, b});
    const float span = high - std::min({r, g, b});
    float hue = 0.0f;
    if (span > 0.0f)
    {
        hue = high == r   ? 60.0f * std::fmod((g - b) / span + 6.0f, 6.0f)
              : high == g ? 60.0f * ((b - r) / span + 2.0f)
                          : 60.0f * ((r - g) / span + 4.0f);
    }
    return {hue, high > 0.0f ? span / high : 0.0f, high};
}

// A shaded pixel of a team's colour: its hue near the team's, saturated (the screen's faint sheen
// lies over the picture), not black.
inline bool OfTeam(const std::array<int, 3>& pixel, Platform::Color team)
{
    const std::array<float, 3> seen = Hsv(pixel);
    const std::array<float, 3> want =
        Hsv({static_cast<int>(std::lround(team.r * 255.0f)), static_cast<int>(std::lround(team.g * 255.0f)),
             static_cast<int>(std::lround(team.b * 255.0f))});
    const float apart = std::fabs(seen[0] - want[0]);
    return std::min(apart, 360.0f - apart) <= 14.0f && seen[1] >= 0.45f && seen[2] >= 0.12f;
}

// A window of the program's size for a whole game: the game brings its own head camera and
// backend, so the base's scene and backend are dropped.
class GameWindowTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // The table UI's shared materials, atlas and meshes hold what the rendering reset above
        // unloaded: each game builds its own, as the program's only game does.
        UI::UiMaterials::Reset();
        UI::CameoAtlas::ResetShared();
        UI::DeckHousings::Forget();
        UI::BezelMesh::ForgetPieces();
        // The game brings its own head camera, and the picture is the program's size.
        scene.reset();
        camera = nullptr;
        Reopen(GameShotWidth, GameShotHeight);
    }
};

struct Picture
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgba;

    std::array<int, 3> At(int32_t x, int32_t y) const
    {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4;
        return {Rgba[i], Rgba[i + 1], Rgba[i + 2]};
    }
};

inline bool ReadPng(const std::string& path, Picture& out)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.Width = static_cast<int32_t>(image.width);
    out.Height = static_cast<int32_t>(image.height);
    out.Rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.Rgba.data(), 0, nullptr) != 0;
}

// A returning player's whole game in the window, with the picture read back.
class DesktopViewTest : public GameWindowTest
{
protected:
    static constexpr float Step = 1.0f / 72.0f;

    // A returning player's game (the tutorial done) in the window.
    void StartGame()
    {
        Platform::Resources::SetDefaultRoot(DesktopResources()->Root());
        preferences.SetInt(App::GameBootstrap::TutorialDonePref, 1);
        game.emplace(App::ProductKind::V3,
                     [this](App::GameBootstrap& host)
                     {
                         host.resources = DesktopResources();
                         host.preferences = &preferences;
                     });
    }

    void Frame() { game->Frame(Step, input, GameShotWidth, GameShotHeight); }

    // The game placed by the placement script; the frames after it are left to the test.
    void Place()
    {
        App::PlacementScript script;
        ASSERT_TRUE(script.Run(*game, GameShotWidth, GameShotHeight,
                               [this](const Platform::DesktopInput& in)
                               {
                                   input = in;
                                   Frame();
                               }))
            << script.Failure();
        input = script.Input();
    }

    // A returning player's game placed by the script and run until its battle is built.
    void StartBattle()
    {
        StartGame();
        Place();
        if (HasFatalFailure())
        {
            return;
        }
        for (int i = 0; i < 72 * 3 && Host().Sim() == nullptr; ++i)
        {
            Frame();
        }
        ASSERT_NE(Host().Sim(), nullptr);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame();
        }
    }

    // The window's last frame as a picture, also written to a file kept on failure (or always,
    // with DUSKVANE_KEEP_PICTURES set) for a look.
    Picture Shoot(const std::string& name)
    {
        Picture picture;
        window->ReadPixels(pixels);
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("dv-" + name + "-" + std::to_string(::getpid()) + ".png"))
                                     .string();
        std::string error;
        EXPECT_TRUE(Platform::WritePng(file, pixels, window->Width(), window->Height(), error)) << error;
        EXPECT_TRUE(ReadPng(file, picture));
        files.push_back(file);
        return picture;
    }

    void TearDown() override
    {
        const bool keep = HasFailure() || std::getenv("DUSKVANE_KEEP_PICTURES") != nullptr;
        for (const std::string& file : files)
        {
            if (keep)
            {
                std::cout << "picture kept: " << file << '\n';
            }
            else
            {
                std::filesystem::remove(file);
            }
        }
        game.reset();
        GameWindowTest::TearDown();
    }

    App::GameBootstrap& Host() { return game->Game(); }

    // Where the window shows a world point of the map (window pixels from the bottom-left).
    Platform::Vector3 Drawn(Platform::Vector3 world)
    {
        return game->HeadCamera().WorldToPixel(ViewedWorldPoint(world));
    }
    Platform::Vector3 DrawnTable(double u, double v)
    {
        const Platform::SceneNode& board = *Host().BoardRoot();
        return game->HeadCamera().WorldToPixel(
            board.TransformPoint({static_cast<float>(u), 0.0f, static_cast<float>(v)}));
    }
    // Where the window draws an entity's miniature standing on the ground.
    std::optional<Platform::Vector3> DrawnEntity(int32_t id)
    {
        const Presentation::EntityVisual* visual = Host().Presenter()->FindVisual(id);
        if (visual == nullptr || visual->SceneTransform == nullptr)
        {
            return std::nullopt;
        }
        return Drawn(visual->SceneTransform->Position());
    }

    // A quick click with the pointer on a window pixel, then half a second of rest.
    void ClickAt(Platform::Vector3 pixel)
    {
        input.PointerX = pixel.x;
        input.PointerY = pixel.y;
        Frames(24);
        input.PrimaryButton = true;
        Frame();
        input.PrimaryButton = false;
        Frames(36);
    }

    static std::array<int, 3> At(const Picture& picture, float x, float y)
    {
        const int32_t px = std::clamp(static_cast<int32_t>(x), 0, picture.Width - 1);
        const int32_t py = std::clamp(picture.Height - 1 - static_cast<int32_t>(y), 0, picture.Height - 1);
        return picture.At(px, py);
    }
    static int Difference(const std::array<int, 3>& a, const std::array<int, 3>& b)
    {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
    // How many pixels of a box around a window point differ between two pictures.
    static int Changed(const Picture& a, const Picture& b, Platform::Vector3 centre, int halfW, int halfH)
    {
        int changed = 0;
        for (int dy = -halfH; dy <= halfH; ++dy)
        {
            for (int dx = -halfW; dx <= halfW; ++dx)
            {
                const float x = centre.x + static_cast<float>(dx);
                const float y = centre.y + static_cast<float>(dy);
                changed += Difference(At(a, x, y), At(b, x, y)) > 24 ? 1 : 0;
            }
        }
        return changed;
    }
    // Where the window shows a point of the table (u, v) and one above it.
    Platform::Vector3 DrawnOnTable(double u, double v, double up = 0.0)
    {
        const Interaction::Vec3d world = Host().Surface()->Frame()->FromTable(u, v, up);
        return game->HeadCamera().WorldToPixel(App::AppMath::ToVector3(world));
    }

    Platform::Preferences preferences{std::filesystem::path()};
    std::optional<App::DesktopGame> game;
    Platform::DesktopInput input;
    std::vector<std::string> files;
};

} // namespace Duskvane::Tests
