/*
 * Drives the terrain component as the game does: attach it to the "Terrain" node, build it from a
 * field, then change dive, eye position, light and water bias and read back nodes, meshes and
 * materials. Build creates a "TerrainTiles" node with tiles, water, bridges and a hidden border;
 * SetDive shows the border, and UpdateLods then picks the tile levels by distance. The tests also
 * cover which shader is taken when others are unsupported, what missing textures leave behind, and
 * who owns the materials. Clear takes down the build but keeps the settings.
 */
#include "Presentation/Terrain/TerrainView.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/TempFolder.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainBorder.h"
#include "Presentation/Terrain/TerrainSceneFixture.h"
#include "Presentation/Terrain/TerrainTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::LogLevel;
using Platform::Material;
using Platform::MeshRenderer;
using Platform::SceneNode;
using Platform::ShaderProperty;
using Platform::Vector3;
using Presentation::TerrainView;

// Logical metres to board units, used both to build the view and to place the eye: 28 logical
// metres are 0.7 units.
constexpr float K = 0.025f;

class TerrainViewTest : public TerrainSceneTest
{
protected:
    // The component belongs to the terrain node, so the pointer is not to be deleted. Tests that
    // build several views remove each through scene.Destroy.
    TerrainView* NewView() { return terrain->AddComponent<TerrainView>(); }

    // Counts from the field itself, so that the expectation for the bridge node does not depend on
    // the view under test.
    static int32_t CountBridgeCells(const Presentation::TerrainField& f)
    {
        int32_t n = 0;
        for (int32_t z = 0; z < f.GridDepth(); ++z)
            for (int32_t x = 0; x < f.GridWidth(); ++x)
                n += f.ClassAt(x, z) == Presentation::TerrainClass::Bridge ? 1 : 0;
        return n;
    }

    // The world eye position `logical` logical metres east of tile 0's box, level with its centre.
    static Vector3 EastOfTile(const TerrainView& view, int32_t tile, double logical)
    {
        const auto& b = view.TileBounds(tile);
        // With y and z at the box's centre the distance to the box is the x offset alone, so a
        // test can state distances that hit one side of a threshold.
        return {b.Max().x + static_cast<float>(logical * K), b.center.y, b.center.z};
    }
};

TEST_F(TerrainViewTest, BuildsEveryPackedScenarioWithItsNamedObjectsAndThreeLevels)
{
    for (const auto id : Presentation::Testing::PackedIds)
    {
        SCOPED_TRACE(std::string(id));
        // Has to be opened before Build, or the warnings Build writes would be missed.
        Platform::Log::Capture log;
        TerrainView* view = NewView();
        const auto field = PackedField(id);
        view->Build(field, K, nullptr, nullptr);

        SceneNode* root = terrain->FindChild("TerrainTiles");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(view->TileCountX(), Presentation::TerrainTiles::TileCountX(*field));
        EXPECT_EQ(view->TileCountZ(), Presentation::TerrainTiles::TileCountZ(*field));
        EXPECT_TRUE(view->UsesLayeredShader());
        EXPECT_EQ(view->TerrainMaterial()->Name(), "Duskvane.Terrain");
        EXPECT_EQ(view->WaterMaterial()->Name(), "Duskvane.Water");
        int32_t waters = 0;
        for (int32_t tz = 0; tz < view->TileCountZ(); ++tz)
            for (int32_t tx = 0; tx < view->TileCountX(); ++tx)
            {
                const int32_t tile = view->TileIndex(tx, tz);
                const std::string suffix = std::to_string(tx) + "_" + std::to_string(tz);
                SceneNode* node = root->FindChild("Tile_" + suffix);
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(node->GetComponent<MeshRenderer>(), view->TileRenderer(tile));
                EXPECT_EQ(view->TileRenderer(tile)->SharedMaterial(), view->TerrainMaterial());
                for (int32_t lod = 0; lod < 3; ++lod)
                    EXPECT_EQ(view->TileMesh(tile, lod)->Name(),
                              "TerrainTile_" + suffix + "_LOD" + std::to_string(lod));
                // A new build starts at level 0, and the mesh filter must already agree with
                // Lod(); later switches replace the shared mesh and keep the same node.
                EXPECT_EQ(node->GetComponent<Platform::MeshFilter>()->SharedMesh(), view->TileMesh(tile, 0));
                EXPECT_GT(view->TileMesh(tile, 0)->IndexCount(0), view->TileMesh(tile, 2)->IndexCount(0));
                EXPECT_EQ(view->Lod(tile), 0);
                // The tile's box holds all three levels and the water.
                for (int32_t lod = 0; lod < 3; ++lod)
                {
                    // Level choice measures the distance to this box, so it may not depend on
                    // which level is shown. A box fitted to the current mesh would move with each
                    // switch. The 1e-6 covers rounding when boxes are merged.
                    const auto outer = view->TileBounds(tile);
                    const auto inner = view->TileMesh(tile, lod)->Bounds();
                    EXPECT_LE(outer.Min().y, inner.Min().y + 1e-6f);
                    EXPECT_GE(outer.Max().y, inner.Max().y - 1e-6f);
                    EXPECT_LE(outer.Min().x, inner.Min().x + 1e-6f);
                    EXPECT_GE(outer.Max().z, inner.Max().z - 1e-6f);
                }
                SceneNode* water = root->FindChild("Water_" + suffix);
                // Node and mesh exist together or not at all: a dry tile has neither, so code that
                // walks the tiles has to expect null here.
                EXPECT_EQ(water != nullptr, view->WaterMesh(tile) != nullptr);
                if (water != nullptr)
                {
                    ++waters;
                    EXPECT_EQ(view->WaterRenderer(tile)->SharedMaterial(), view->WaterMaterial());
                    EXPECT_EQ(view->WaterMesh(tile)->Name(), "TerrainWater_" + suffix);
                }
            }
        EXPECT_GT(waters, 0);
        // The default look here is not the v3 one: no kit is tried, bridges are procedural.
        EXPECT_EQ(view->BridgeKitSkipReason(), std::optional<std::string>("the R2 look"));
        const bool bridges = CountBridgeCells(*field) > 0;
        EXPECT_EQ(root->FindChild("Bridges") != nullptr, bridges);
        EXPECT_EQ(view->BridgeRenderer() != nullptr, bridges);
        if (bridges)
        {
            EXPECT_EQ(view->BridgeMesh()->Name(), "TerrainBridges");
            // The procedural deck shares the terrain material, so whatever is set on that material
            // reaches the bridges too.
            EXPECT_EQ(view->BridgeMaterial(), view->TerrainMaterial());
        }
        ASSERT_NE(view->Border(), nullptr);
        EXPECT_NE(root->FindChild("TerrainBorder"), nullptr);
        // The border is built along with the tiles but stays hidden until SetDive is given a value
        // that shows the dive.
        EXPECT_FALSE(view->Border()->Visible());
        EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
        // Destroying the component has to take its node tree along. Otherwise the next scenario
        // would find this one's "TerrainTiles" node under the same parent.
        scene.Destroy(view);
        EXPECT_EQ(terrain->FindChild("TerrainTiles"), nullptr);
    }
}

TEST_F(TerrainViewTest, AMapSmallerThanOneTileGivesOneTile)
{
    TerrainView* view = NewView();
    // The map is 4 x 3 cells of one metre, far less than a tile's side. The tile count must round
    // up to one and not down to none.
    view->Build(MapField({"....", ".~~.", "...."}), K, nullptr, nullptr);
    EXPECT_EQ(view->TileCount(), 1);
    EXPECT_NE(terrain->FindChild("TerrainTiles")->FindChild("Tile_0_0"), nullptr);
    EXPECT_NE(terrain->FindChild("TerrainTiles")->FindChild("Water_0_0"), nullptr);
    // No bridge cell: no bridge object and no warning, whichever look.
    EXPECT_EQ(view->BridgeRenderer(), nullptr);
}

TEST_F(TerrainViewTest, UpdateLodsSwitchesWithHysteresisOnlyForUnpinnedTiles)
{
    TerrainView* view = NewView();
    view->Build(PackedField("harbour-delta"), K, nullptr, nullptr);
    // Tile 1 is needed below as the unpinned one to compare with.
    ASSERT_GE(view->TileCount(), 2);
    // Comes before the level checks because levels belong to the dive: leaving it sets them back
    // to 0, as the next test shows.
    view->SetDive(1.0f);
    // Level 1 starts beyond 24 x 1.15 = 27.6 logical metres and ends below 24 x 0.85 = 20.4.
    struct Step
    {
        double distance;
        int32_t lod;
    };
    // The order matters, since each step starts from the level the last one left. 27 is short of
    // 27.6 and stays at 0, 28 goes to 1, 21 is still above 20.4 and stays, 20 returns to 0. From
    // there 100 jumps straight to 2, 45 is above 48 x 0.85 = 40.8 and stays, and 40 falls to 1.
    const Step steps[] = {{27.0, 0}, {28.0, 1}, {21.0, 1}, {20.0, 0}, {100.0, 2}, {45.0, 2}, {40.0, 1}};
    for (const Step& s : steps)
    {
        view->UpdateLods(EastOfTile(*view, 0, s.distance));
        EXPECT_EQ(view->Lod(0), s.lod) << "at " << s.distance;
        // The level number and the mesh in the filter must change together, or the triangle counts
        // would describe a mesh that is not drawn.
        EXPECT_EQ(view->TileRenderer(0)->GetComponent<Platform::MeshFilter>()->SharedMesh(),
                  view->TileMesh(0, s.lod));
    }

    // A window whose south edge crosses only tile 0 pins it at level 0.
    view->SetLod0Window(2.0, 2.0, 5.0, 5.0, true, false, false, false);
    EXPECT_TRUE(view->IsLod0Pinned(0));
    EXPECT_FALSE(view->IsLod0Pinned(1));
    // The last step left tile 0 at level 1, so the pin itself brings it to 0 without waiting for
    // UpdateLods.
    EXPECT_EQ(view->Lod(0), 0);
    view->UpdateLods(EastOfTile(*view, 0, 1000.0));
    EXPECT_EQ(view->Lod(0), 0);
    // A pinned tile refuses both ways of changing its level: the far eye above and this direct
    // call. Tile 1 is not pinned and stands at 2 because of the far eye.
    view->SetLod(0, 2);
    EXPECT_EQ(view->Lod(0), 0);
    EXPECT_EQ(view->Lod(1), 2);
    // Taking the pin away does not move the level. It lets the next UpdateLods choose again, which
    // is why the tile is still at 0 right after the call.
    view->ClearLod0Pins();
    EXPECT_EQ(view->Lod(0), 0);
    view->UpdateLods(EastOfTile(*view, 0, 1000.0));
    EXPECT_EQ(view->Lod(0), 2);
    EXPECT_LT(view->VisibleTileTriangles(),
              [&]
              {
                  // The sum with each tile at level 0, which is the most the tiles can draw; with
                  // tile 0 at level 2 the visible count must lie below it.
                  int64_t full = 0;
                  for (int32_t t = 0; t < view->TileCount(); ++t)
                      full += view->TileMesh(t, 0)->IndexCount(0) / 3;
                  return full;
              }());
}

TEST_F(TerrainViewTest, TheDiveShowsTheBorderTogglesItsClipVariantAndLeavingResetsTheLevels)
{
    TerrainView* view = NewView();
    view->Build(PackedField("harbour-delta"), K, nullptr, nullptr);
    Presentation::TerrainBorder* border = view->Border();

    // At 0.3 the border is drawn with its clip materials, at 0.6 with the view's own. SetDive
    // alone makes the switch; no UpdateLods call is needed in between.
    view->SetDive(0.3f);
    EXPECT_TRUE(view->DiveVisible());
    EXPECT_TRUE(border->Visible());
    EXPECT_TRUE(border->ClipVariant());
    EXPECT_TRUE(border->WaterRenderer()->Enabled());
    EXPECT_EQ(border->WaterRenderer()->SharedMaterial(), border->WaterClipMaterial());

    view->SetDive(0.6f);
    EXPECT_TRUE(border->Visible());
    EXPECT_FALSE(border->ClipVariant());
    // The renderer must go back to the view's own water material and not to another copy, so that
    // later changes to that material are seen in the border as well.
    EXPECT_EQ(border->WaterRenderer()->SharedMaterial(), view->WaterMaterial());

    // Puts tile 0 at level 2 first; otherwise the reset checked below would pass without having
    // done anything.
    view->UpdateLods(EastOfTile(*view, 0, 1000.0));
    ASSERT_EQ(view->Lod(0), 2);
    // A dive of 0 hides the border, disables its renderers and returns the tiles to level 0 in the
    // same call.
    view->SetDive(0.0f);
    EXPECT_FALSE(view->DiveVisible());
    EXPECT_FALSE(border->Visible());
    EXPECT_FALSE(border->WaterRenderer()->Enabled());
    for (int32_t t = 0; t < view->TileCount(); ++t)
        EXPECT_EQ(view->Lod(t), 0);
    EXPECT_FALSE(view->BridgeLod1());
}

TEST_F(TerrainViewTest, TheWaterDiveBiasIsClampedAndReachesEveryWaterMaterial)
{
    TerrainView* view = NewView();
    // There is no material yet, so the component has to keep the value and write it when Build
    // creates one.
    view->SetWaterDiveBias(1.5f); // before the build: carried into the new materials
    view->Build(PackedField("harbour-delta"), K, nullptr, nullptr);
    EXPECT_FLOAT_EQ(view->WaterMaterial()->GetFloat(TerrainView::DiveLayerId), 1.5f);
    // Values are limited to 0 to 2. NaN becomes 0: it compares false with both limits, so clamping
    // by comparison alone could let it through to the shader.
    const std::pair<float, float> cases[] = {
        {5.0f, 2.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.5f, 0.5f}};
    for (const auto& [given, stored] : cases)
    {
        view->SetWaterDiveBias(given);
        EXPECT_EQ(view->WaterDiveBias(), stored);
        EXPECT_EQ(view->WaterMaterial()->GetFloat(TerrainView::DiveLayerId), stored);
        // The border's clone is a separate material, so the bias has to be written there too and
        // not just to its source.
        EXPECT_EQ(view->Border()->WaterClipMaterial()->GetFloat(TerrainView::DiveLayerId), stored);
    }
    // The bias stands at 0.5 by now, so the 2 found here shows that "_DvLayer" is another
    // property, which setting the bias leaves alone.
    EXPECT_EQ(view->WaterMaterial()->GetFloat(ShaderProperty::ToId("_DvLayer")), 2.0f);
}

TEST_F(TerrainViewTest, CallerMaterialsAreUsedAsGivenAndSurviveClear)
{
    // The test owns both materials and has to keep them alive for as long as the view uses them.
    auto terrainMaterial = std::make_unique<Material>(RequireShader("Duskvane/TerrainLit"), "Caller.Terrain");
    auto waterMaterial = std::make_unique<Material>(RequireShader("Duskvane/Water"), "Caller.Water");
    Platform::RenderRef<Material> terrainRef(terrainMaterial.get());
    TerrainView* view = NewView();
    // These three settings differ from what a build without a caller's choices would use, so that
    // the checks after Clear can tell kept values from defaults.
    view->BridgeKitOverride = false;
    view->Lod1DistanceM = 30.0;
    view->SetWaterDiveBias(1.0f);
    view->Build(PackedField("harbour-delta"), K, terrainMaterial.get(), waterMaterial.get());
    EXPECT_EQ(view->TerrainMaterial(), terrainMaterial.get());
    EXPECT_EQ(view->WaterMaterial(), waterMaterial.get());
    // The caller's material has the layered shader, yet this is false: the view configures the
    // materials it makes itself, and a given one gets neither layer textures nor the water's layer
    // value.
    EXPECT_FALSE(view->UsesLayeredShader());
    EXPECT_EQ(terrainMaterial->GetTexture(TerrainView::LayerMapIds()[0]), nullptr);
    EXPECT_FALSE(waterMaterial->Values().Has(ShaderProperty::ToId("_DvLayer")));

    view->Clear();
    // The tracked reference still holds, so Clear dropped the view's pointer without destroying a
    // material it does not own.
    EXPECT_TRUE(terrainRef);
    EXPECT_EQ(view->Field(), nullptr);
    EXPECT_EQ(view->TerrainMaterial(), nullptr);
    EXPECT_EQ(view->Border(), nullptr);
    EXPECT_EQ(view->TileCount(), 0);
    // The reason describes one build, so it goes with the build, unlike the settings below.
    EXPECT_EQ(view->BridgeKitSkipReason(), std::nullopt);
    EXPECT_EQ(terrain->FindChild("TerrainTiles"), nullptr);
    // Settings outlive the clear.
    EXPECT_EQ(view->MetersPerLogicalMeter(), K);
    EXPECT_EQ(view->WaterDiveBias(), 1.0f);
    EXPECT_EQ(view->BridgeKitOverride, std::optional<bool>(false));
    EXPECT_EQ(view->Lod1DistanceM, 30.0);
}

TEST_F(TerrainViewTest, BadArgumentsRaiseBeforeTheOldBuildIsCleared)
{
    TerrainView* view = NewView();
    // A good build comes first, so that the checks at the end can see whether a refused call has
    // damaged it.
    view->Build(PackedField("tutorial-capture"), K, nullptr, nullptr);
    try
    {
        // The typed empty pointer selects the overload that takes a field; the null ScenarioDef
        // pointer further down selects the other one.
        view->Build(TerrainView::FieldPtr{}, K, nullptr, nullptr);
        FAIL();
    }
    catch (const ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "field");
    }
    EXPECT_THROW(view->Build(static_cast<const ScenarioDef*>(nullptr), K, nullptr, nullptr, nullptr),
                 ArgumentNullError);
    // Infinity and NaN are in the list because a test for k <= 0 alone lets both pass: infinity is
    // positive, and any comparison with NaN is false.
    for (const float k :
         {0.0f, -0.025f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        try
        {
            view->Build(PackedField("tutorial-capture"), k, nullptr, nullptr);
            FAIL() << k;
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ(e.ParamName(), "metersPerLogicalMeter");
            EXPECT_STREQ(e.what(), "must be a positive finite scale");
        }
    }
    // Arguments have to be checked before the old build is taken down. With the order reversed,
    // one bad call would leave the view without field and tiles.
    EXPECT_NE(view->Field(), nullptr);
    EXPECT_GT(view->TileCount(), 0);
    EXPECT_THROW(TerrainView::ConfigureTerrainMaterial(nullptr, K), ArgumentNullError);
    EXPECT_THROW(TerrainView::ConfigureWaterMaterial(nullptr), ArgumentNullError);
}

TEST_F(TerrainViewTest, ShaderFallbacksFollowTheirChain)
{
    // The test backend can declare a shader unsupported, which stands for hardware or a package
    // that cannot run it.
    auto& headless = Platform::Graphics::Headless();
    // Which shaders are supported, and the names of the materials and the terrain shader the view
    // must end up with.
    struct Case
    {
        bool terrainLit, water, relief;
        const char* terrainName;
        const char* terrainShader;
        const char* waterName;
    };
    // Terrain tries its layered shader, then the relief shader, then the built-in one. Water
    // missing by itself gets its own interim material; if the layered terrain shader is missing
    // too, water takes the terrain's interim material, so both names are the same.
    const Case cases[] = {
        {false, true, true, "Duskvane.TerrainInterim", "Duskvane/ReliefLit", "Duskvane.Water"},
        {true, false, true, "Duskvane.Terrain", "Duskvane/TerrainLit", "Duskvane.WaterInterim"},
        // Both missing: the water shares the interim terrain material.
        {false, false, true, "Duskvane.TerrainInterim", "Duskvane/ReliefLit", "Duskvane.TerrainInterim"},
        {false, false, false, "Duskvane.TerrainInterim", "Builtin/SimpleLit", "Duskvane.TerrainInterim"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.terrainName + std::string(" / ") + c.waterName);
        // Clears what the last case declared. Support has to be set before Build, because that is
        // when the shaders are chosen.
        headless.Reset();
        headless.SetShaderSupported("Duskvane/TerrainLit", c.terrainLit);
        headless.SetShaderSupported("Duskvane/Water", c.water);
        headless.SetShaderSupported("Duskvane/ReliefLit", c.relief);
        TerrainView* view = NewView();
        view->Build(PackedField("tutorial-capture"), K, nullptr, nullptr);
        EXPECT_EQ(view->TerrainMaterial()->Name(), c.terrainName);
        EXPECT_EQ(view->TerrainMaterial()->Shader()->Name(), c.terrainShader);
        // The render queue must be the same at each stage of the chain, so that a fallback does
        // not change when the terrain is drawn.
        EXPECT_EQ(view->TerrainMaterial()->RenderQueue(), 2000);
        EXPECT_EQ(view->WaterMaterial()->Name(), c.waterName);
        EXPECT_EQ(view->UsesLayeredShader(), c.terrainLit);
        scene.Destroy(view);
    }
    // Water stays supported here, so the error below is about the terrain alone. The built-in
    // shader is taken out of the library, since it is the last one in the chain and would
    // otherwise still be found.
    headless.Reset();
    headless.SetShaderSupported("Duskvane/TerrainLit", false);
    headless.SetShaderSupported("Duskvane/ReliefLit", false);
    Platform::ShaderLibrary::Remove("Builtin/SimpleLit");
    TerrainView* view = NewView();
    try
    {
        view->Build(PackedField("tutorial-capture"), K, nullptr, nullptr);
        FAIL();
    }
    catch (const InvalidOperationError& e)
    {
        EXPECT_STREQ(e.what(), "[Duskvane.Terrain] no usable terrain shader");
    }
}

TEST_F(TerrainViewTest, MissingTexturesClearTheirSlotsAndTurnTheLayeredLookOff)
{
    TempFolder empty;
    // Also unloads cached resources. Without that, a texture loaded earlier could still be served,
    // and nothing would count as missing.
    UseResources(empty.Path());
    Platform::Log::Capture log;
    TerrainView* view = NewView();
    view->Build(PackedField("tutorial-capture"), K, nullptr, nullptr);
    EXPECT_FALSE(view->UsesLayeredShader());
    // Each missing texture is said once, however many materials would have used it.
    EXPECT_FALSE(TerrainView::ConfigureTerrainMaterial(view->TerrainMaterial(), K));
    // Read after the second ConfigureTerrainMaterial, which meets the same four missing files
    // again. The count of 1 per name below therefore proves that the repeat stayed silent.
    const auto warnings = log.Texts(LogLevel::Warning);
    for (const char* name : {"terrain_grass", "terrain_sand", "terrain_rock", "terrain_road"})
    {
        const std::string line = std::string("[Duskvane.Terrain] texture '") + name +
                                 "' not found: the terrain is drawn without it";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), line), 1) << name;
    }
    Material* m = view->TerrainMaterial();
    // An absent layer must be cleared and its reference vector set as well. A slot left as it was
    // could keep a texture from an earlier setup.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m->GetTexture(TerrainView::LayerMapIds()[i]), nullptr);
        const auto ref = m->GetVector(TerrainView::LayerRefIds()[i]);
        EXPECT_EQ(ref.x, 1.0f);
        EXPECT_EQ(ref.w, 0.0f);
    }
    // Without a normal map the strength has to be 0, so that the shader does not bend the light by
    // whatever an empty slot returns.
    EXPECT_EQ(view->WaterMaterial()->GetFloat(TerrainView::NormalStrengthId), 0.0f);
    EXPECT_EQ(view->WaterMaterial()->GetTexture(TerrainView::FoamMapId), nullptr);
    EXPECT_FALSE(TerrainView::ConfigureWaterMaterial(view->WaterMaterial()));
}

TEST_F(TerrainViewTest, ThePackedTexturesLoadThroughTheProgramsLoader)
{
    TerrainView* view = NewView();
    view->Build(PackedField("tutorial-capture"), K, nullptr, nullptr);
    Material* m = view->TerrainMaterial();
    for (size_t i = 0; i < 4; ++i)
    {
        const Platform::Texture2D* t = m->GetTexture(TerrainView::LayerMapIds()[i]);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->Width(), 0);
        // More than one mip level is required, because terrain seen from far off would flicker if
        // sampled from the full-size image.
        EXPECT_GT(t->MipCount(), 1);
        const auto ref = m->GetVector(TerrainView::LayerRefIds()[i]);
        // Three components of 1 would add up to 3, so a smaller sum shows that the reference was
        // taken from a loaded texture and is not a plain white filler.
        EXPECT_LT(ref.x + ref.y + ref.z, 3.0f);
    }
    EXPECT_NE(view->WaterMaterial()->GetTexture(TerrainView::WaterNormalId), nullptr);
    EXPECT_NE(view->WaterMaterial()->GetTexture(TerrainView::FoamMapId), nullptr);
    EXPECT_FLOAT_EQ(m->GetFloat(TerrainView::MetersPerLogicalId), K);
    EXPECT_FLOAT_EQ(m->GetFloat(TerrainView::StrataPeriodId), 0.18f);
}

TEST_F(TerrainViewTest, TheKeyLightReachesEveryMaterialAndTheBorderClones)
{
    TerrainView* view = NewView();
    view->Build(PackedField("harbour-delta"), K, nullptr, nullptr);
    // A new node has no rotation, so the direction given in board space must arrive unchanged.
    SceneNode* board = scene.CreateNode("Board");
    view->SetKeyLightFromBoard(board);
    const auto key = Presentation::RenderSetup::KeyLightDirId;
    const Vector3 k = TerrainView::KeyLightBoard;
    // The clones are checked while the border is still hidden: they have to receive the light at
    // once, since no later call in this test would pass it on.
    for (Material* m : {view->TerrainMaterial(), view->WaterMaterial(), view->Border()->TerrainClipMaterial(),
                        view->Border()->WaterClipMaterial()})
    {
        const auto v = m->GetVector(key);
        // The tolerance allows for rounding when the direction goes through the board's transform.
        // The w of 0 is exact and marks a direction, not a position.
        EXPECT_NEAR(v.x, k.x, 1e-6f);
        EXPECT_NEAR(v.y, k.y, 1e-6f);
        EXPECT_NEAR(v.z, k.z, 1e-6f);
        EXPECT_EQ(v.w, 0.0f);
    }
    view->SetKeyLightFromBoard(nullptr); // nothing
}

} // namespace
} // namespace Duskvane::Tests
