#pragma once
// A clean rendering state for each test: fresh frames and globals on the headless backend,
// shaders read from the repository's Resources/Shaders, nothing loaded, the application not
// playing.

#include "Platform/Render/Graphics.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Application.h"
#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Duskvane::Tests
{

inline std::shared_ptr<const Platform::Resources> RepositoryResources()
{
    return std::make_shared<Platform::Resources>(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
}

class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll()
    {
        Platform::Graphics::Reset();
        Platform::RenderResources::UnloadAll();
        Platform::ShaderLibrary::Reset();
        Platform::ShaderLibrary::SetSource(RepositoryResources());
        Platform::Application::Reset();
    }

    // A shader of the repository's that must exist.
    static std::shared_ptr<const Platform::Shader> RequireShader(std::string_view name)
    {
        auto shader = Platform::ShaderLibrary::Find(name);
        if (!shader)
        {
            throw std::runtime_error("missing shader " + std::string(name));
        }
        return shader;
    }
};

} // namespace Duskvane::Tests
