/*
 * Builds what a drawing test needs in a fixed order (global rendering state, window, backend,
 * scene, main camera) and takes it down again afterwards. A test submits draws through Draw or
 * through scene components, calls Graphics::EndFrame to have them drawn, and then checks colours
 * with Pixel. Graphics is handed a plain pointer to a backend the fixture owns, so that pointer
 * has to be cleared before the backend is destroyed. Fixtures that extend SetUp must stop when the
 * base has skipped, because the backend, scene and camera do not exist then.
 */
#pragma once
// A window with the OpenGL backend active for each desktop test, on a clean rendering state;
// the test skips, saying why, when no display can be had.

#include "Platform/Desktop/DesktopWindow.h"
#include "Platform/Desktop/GlRenderBackend.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Primitives.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane::Tests
{

// The root is built from the source directory, so shaders are found whatever folder the tests are
// started in. Each call makes a new Resources object.
inline std::shared_ptr<const Platform::Resources> DesktopResources()
{
    return std::make_shared<Platform::Resources>(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
}

class DesktopTest : public ::testing::Test
{
protected:
    static constexpr int32_t Width = 160;
    static constexpr int32_t Height = 120;

    void SetUp() override
    {
        ResetRendering();
        window = std::make_unique<Platform::DesktopWindow>("Duskvane test", Width, Height);
        if (!window->IsOpen())
        {
            // GTEST_SKIP returns from this function only. The test body is not run, but TearDown
            // still is, so it must cope with an empty backend and scene.
            GTEST_SKIP() << "no display for the desktop tests: " << window->Error();
        }
        backend = std::make_unique<Platform::GlRenderBackend>(DesktopResources());
        backend->SetViewport(window->Width(), window->Height());
        Platform::Graphics::SetBackend(backend.get());
        // The main camera 2 m before the origin, looking along +z at the XY plane.
        scene.emplace();
        scene->MakeActive();
        Platform::SceneNode* eye = scene->CreateNode("Eye");
        eye->SetPosition({0.0f, 0.0f, -2.0f});
        camera = eye->AddComponent<Platform::Camera>();
        camera->SetIsMain(true);
        camera->SetClear(Platform::CameraClear::SolidColor);
        camera->SetClearColor(Platform::Color(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetScreenSize(window->Width(), window->Height());
    }

    void TearDown() override
    {
        // The scene goes while its backend is still set, and the backend goes before the window
        // whose OpenGL context its objects belong to. Each reset does nothing on an empty holder.
        scene.reset();
        Platform::Graphics::SetBackend(nullptr);
        backend.reset();
        window.reset();
        ResetRendering();
    }

    // Replaces the window and its backend with ones of another size; the scene and camera stay.
    void Reopen(int32_t width, int32_t height)
    {
        Platform::Graphics::SetBackend(nullptr);
        backend.reset();
        window = std::make_unique<Platform::DesktopWindow>("Duskvane test", width, height);
        ASSERT_TRUE(window->IsOpen()) << window->Error();
        backend = std::make_unique<Platform::GlRenderBackend>(DesktopResources());
        backend->SetViewport(window->Width(), window->Height());
        Platform::Graphics::SetBackend(backend.get());
        if (camera != nullptr)
        {
            // The camera outlives the old window, so without this it would go on projecting for
            // the old size.
            camera->SetScreenSize(window->Width(), window->Height());
        }
    }

    static void ResetRendering()
    {
        Platform::Graphics::Reset();
        Platform::RenderResources::UnloadAll();
        Platform::ShaderLibrary::Reset();
        // Resetting comes first, then the source is given, so shaders can be looked up as soon as
        // this returns.
        Platform::ShaderLibrary::SetSource(DesktopResources());
        Platform::Application::Reset();
    }

    // The drawn picture's pixel (x right, y down from the top-left), after the frame.
    std::array<uint8_t, 4> Pixel(int32_t x, int32_t y)
    {
        window->ReadPixels(pixels);
        // Four bytes per pixel, rows from the top: in the 160 wide window, pixel (80, 60) starts
        // at (60 * 160 + 80) * 4 = 38720. Both coordinates must lie inside the window, since the
        // vector is indexed unchecked.
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(window->Width()) +
                                static_cast<std::size_t>(x)) *
                               4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    // Draws one sub-mesh this frame.
    static void Draw(Platform::Material& material, Platform::Mesh& mesh,
                     const Platform::Matrix4x4& at = Platform::Matrix4x4::Identity(),
                     const Platform::PropertyBlock* block = nullptr)
    {
        Platform::DrawSettings settings;
        settings.Material = &material;
        settings.PropertyBlock = block;
        Platform::Graphics::SubmitMesh(settings, mesh, 0, at);
    }

    static Platform::Mesh& Quad() { return Platform::Primitives::SharedMesh(Platform::PrimitiveType::Quad); }

    std::unique_ptr<Platform::DesktopWindow> window;
    std::unique_ptr<Platform::GlRenderBackend> backend;
    std::vector<uint8_t> pixels;
    // Optional so that SetUp can build it after the backend and TearDown can destroy it before.
    std::optional<Platform::Scene> scene;
    Platform::Camera* camera = nullptr;
};

} // namespace Duskvane::Tests
