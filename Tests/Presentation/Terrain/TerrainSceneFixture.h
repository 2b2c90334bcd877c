#pragma once
// A clean rendering state with the repository's resources as the packed content, a scene with a
// "Terrain" node, and the packed scenarios' terrain fields.

#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Resources.h"
#include "Presentation/PackedScenario.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/Terrain/TerrainField.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Tests
{

class TerrainSceneTest : public RenderTest
{
public:
    void SetUp() override
    {
        RenderTest::SetUp();
        Presentation::PresentationTuning::Reset();
        UseResources(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
        terrain = scene.CreateNode("Terrain");
    }
    void TearDown() override
    {
        Presentation::PresentationTuning::Reset();
        Platform::Resources::SetDefaultRoot({});
        RenderTest::TearDown();
    }

protected:
    // The packed content (textures, bridge kit) is read from this root from now on.
    static void UseResources(const std::filesystem::path& root)
    {
        Platform::Resources::SetDefaultRoot(root);
        Platform::RenderResources::UnloadAll();
    }

public:
    static std::shared_ptr<const Presentation::TerrainField> PackedField(std::string_view id)
    {
        const auto scenario = Presentation::Testing::LoadPacked(id);
        return std::make_shared<const Presentation::TerrainField>(
            Presentation::TerrainField::Build(scenario.get(), nullptr, nullptr));
    }

    // A small hand-made map: rows given top (z = 0) first, one character per cell:
    // '.' ground, '~' water, '#' cliff, 'h' hill, 's' shore, '=' bridge.
    static std::shared_ptr<const Presentation::TerrainField>
    MapField(std::initializer_list<std::string_view> rows, int32_t cellMm = 1000)
    {
        ScenarioDef def;
        def.Id = "test-map";
        def.GridDepth = static_cast<int32_t>(rows.size());
        def.GridWidth = static_cast<int32_t>(rows.begin()->size());
        def.CellMm = cellMm;
        for (const std::string_view row : rows)
            for (const char c : row)
                def.Terrain.push_back(c == '~'   ? TerrainKind::Water
                                      : c == '#' ? TerrainKind::Cliff
                                      : c == 'h' ? TerrainKind::Hill
                                      : c == 's' ? TerrainKind::Shore
                                      : c == '=' ? TerrainKind::Bridge
                                                 : TerrainKind::Ground);
        return std::make_shared<const Presentation::TerrainField>(
            Presentation::TerrainField::Build(&def, nullptr, nullptr));
    }

protected:
    Platform::Scene scene;
    Platform::SceneNode* terrain = nullptr;
};

} // namespace Duskvane::Tests
