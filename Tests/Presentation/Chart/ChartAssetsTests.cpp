/*
 * Checks how a scenario's chart is obtained: loaded from baked resources when they are complete
 * and current, otherwise generated with a warning. A small map is baked into a temporary resource
 * folder, and LoadOrGenerate is then asked for it with parts missing, outdated or malformed. The
 * resulting ChartSet gives the terrace heights and feeds the chart material, whose choice of
 * shader is tested last. The resource root and the loaded baked meshes are shared static state, so
 * the fixture resets both around each test.
 */
#include "Presentation/Chart/ChartAssets.h"

#include "../PackedScenario.h"
#include "../Pieces/PieceTestSupport.h"
#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"
#include "Presentation/Chart/ChartMaterial.h"
#include "Presentation/Chart/ChartReliefBuilder.h"
#include "Presentation/Chart/ChartTextureBuilder.h"
#include "Presentation/Chart/Pure/ChartMeshData.h"
#include "Presentation/Chart/Pure/ChartPainter.h"
#include "Presentation/Chart/Pure/ChartReliefGeometry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::ChartAssets;
using Presentation::ChartMaterial;
using Presentation::ChartMetrics;
using Presentation::ChartSet;
using Presentation::Testing::LoadPacked;
using Presentation::Testing::Synthetic;
using BakeInfo = ChartAssets::BakeInfo;

// Seven cells by three, small enough to bake and generate quickly. The hash is in capitals while
// the bake record has it in small letters, so the two only match if case is ignored.
ScenarioDef Small()
{
    ScenarioDef s = Synthetic({"~~~..^^", "~~,..^#", "~~,..^#"});
    s.Id = "small";
    s.Sha256 = "ABCDEF0123";
    return s;
}

// A record that passes every check for the small map. Each stale case starts from a fresh copy and
// spoils it.
BakeInfo Current()
{
    BakeInfo info;
    info.ScenarioSha256 = "abcdef0123";
    info.ChartVersion = 3;
    info.MetersPerLogicalMeter = 0.025f;
    info.SeaLevelM = 0.0052f;
    info.MaxTerrainHeightM = 0.05f;
    return info;
}

// Writes the five arrays flat under the names the baked mesh files use, so data from the geometry
// builder can be read back as a baked resource.
std::string MeshJson(const Presentation::ChartMeshData& m)
{
    nlohmann::json j;
    j["positions"] = m.Positions;
    j["normals"] = m.Normals;
    j["uvs"] = m.Uvs;
    j["colors"] = m.Colors;
    j["indices"] = m.Indices;
    return j.dump();
}

class ChartAssetsTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Meshes loaded by an earlier test are dropped before the root changes, or they could be
        // used in place of this folder's files. TearDown does the same in its turn before it gives
        // back the repository root.
        ChartAssets::UnloadBakedMeshes();
        Platform::Resources::SetDefaultRoot(_folder.Path());
    }
    void TearDown() override
    {
        ChartAssets::UnloadBakedMeshes();
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        RenderTest::TearDown();
    }

    // Bakes the scenario's chart into the temporary resources at the reference scale.
    void Bake(const ScenarioDef& s, bool withSea)
    {
        // Field, then metrics, then meshes: each step needs the one before. The picture is just an
        // existing repository texture, since these tests don't look at the pixels of a baked
        // chart.
        const Presentation::ChartHeightField field = ChartAssets::BuildField(s);
        const ChartMetrics m = ChartMetrics::For(&field, 0.025);
        _folder.Write("Charts/" + s.Id + "_chart.png", ReadRepositoryFile("terrain_sand.png"));
        _folder.Write("Charts/" + s.Id + "_relief.json",
                      MeshJson(Presentation::ChartReliefGeometry::BuildRelief(&field, &m)));
        // Leaving the sea out gives an incomplete bake, which the loader must not accept.
        if (withSea)
            _folder.Write("Charts/" + s.Id + "_sea.json",
                          MeshJson(Presentation::ChartReliefGeometry::BuildSea(&field, &m)));
    }

    TempFolder _folder;
};

// StaleReason gives the first mismatch as text, or nothing when the bake is current. The last case
// spoils both version and hash and expects only the version to be named.
TEST_F(ChartAssetsTest, StaleReasonsComeInOrderWithRoundTripNumbers)
{
    const ScenarioDef s = Small();
    // A null reason stands for a bake that is still current.
    struct Case
    {
        const char* what;
        void (*change)(BakeInfo&);
        const char* reason;
    };
    // The texts fix how numbers are printed. A float from the record uses its shortest form, 0.05,
    // while the presenter's sea level is a double and shows all its digits, 0.0052000004798173904.
    const Case cases[] = {
        {"current", [](BakeInfo&) {}, nullptr},
        {"version", [](BakeInfo& b) { b.ChartVersion = 2; }, "generator version 2 != 3"},
        {"missing version", [](BakeInfo& b) { b = BakeInfo{}; }, "generator version 0 != 3"},
        {"hash", [](BakeInfo& b) { b.ScenarioSha256 = "abcdef0124"; },
         "scenario bytes changed since the bake"},
        {"scale", [](BakeInfo& b) { b.MetersPerLogicalMeter = 0.05f; },
         "baked at 0.05 board m per logical m, not the default 0.025"},
        {"sea", [](BakeInfo& b) { b.SeaLevelM = 0.0055f; },
         "sea level baked at 0.0055 m, the presenter's water surface is now 0.0052000004798173904 m"},
        {"top", [](BakeInfo& b) { b.MaxTerrainHeightM = 0.06f; }, "top terrace baked at 0.06 m, now 0.05 m"},
        {"version before hash",
         [](BakeInfo& b)
         {
             b.ChartVersion = 4;
             b.ScenarioSha256 = "x";
         },
         "generator version 4 != 3"},
    };
    for (const Case& c : cases)
    {
        BakeInfo info = Current();
        c.change(info);
        const std::optional<std::string> reason = ChartAssets::StaleReason(&s, &info);
        if (c.reason == nullptr)
            EXPECT_FALSE(reason.has_value()) << c.what << ": " << reason.value_or("");
        else
            EXPECT_EQ(std::optional<std::string>(c.reason), reason) << c.what;
    }
    ScenarioDef unhashed = s;
    unhashed.Sha256.clear();
    BakeInfo other = Current();
    other.ScenarioSha256 = "something else";
    EXPECT_FALSE(ChartAssets::StaleReason(&unhashed, &other).has_value()) << "no hash, no hash check";
    EXPECT_EQ(std::optional<std::string>("no scenario"), ChartAssets::StaleReason(nullptr, &other));
    // A missing record is not a reason to reject, which is why a bake without a chartinfo file is
    // accepted by LoadOrGenerate.
    EXPECT_FALSE(ChartAssets::StaleReason(&s, nullptr).has_value());
    EXPECT_EQ(0.0052000004798173904, ChartAssets::DefaultBoardSeaLevelM());
    // The field wants the sea level as a share of the 0.05 m terrain height, about 0.104. Exact
    // equality holds only if both sides start from the same double.
    EXPECT_EQ(0.0052000004798173904 / 0.05, ChartAssets::FieldSettings().SeaLevel01);
}

TEST_F(ChartAssetsTest, WithoutBakesTheChartIsGeneratedWithOneWarning)
{
    const ScenarioDef s = Small();
    Platform::Log::Capture log;
    // The temporary folder is empty at this point, so nothing can be loaded and the whole set has
    // to be generated.
    std::unique_ptr<ChartSet> set = ChartAssets::LoadOrGenerate(&s, 0.025);
    EXPECT_EQ((std::vector<std::string>{
                  "[Duskvane.Chart] No baked chart for 'small' in Resources/Charts; generating "
                  "at runtime. Run Duskvane/Art/Bake Charts."}),
              log.Texts(Platform::LogLevel::Warning));
    ASSERT_NE(nullptr, set);
    EXPECT_FALSE(set->FromBake());
    // A generated mesh is built at the scale asked for, so it needs no further scaling, unlike a
    // bake used at another scale.
    EXPECT_EQ(1.0f, set->MeshScale());
    ASSERT_NE(nullptr, set->Chart());
    EXPECT_EQ(2048, set->Chart()->Width());
    EXPECT_EQ(Presentation::ChartPainter::HeightFor(&set->Field(), 2048), set->Chart()->Height());
    EXPECT_EQ("Duskvane.Chart", set->Chart()->Name());
    EXPECT_FALSE(set->Chart()->IsReadable());
    EXPECT_EQ(Platform::TextureWrap::Clamp, set->Chart()->Wrap());
    EXPECT_EQ(Platform::TextureFilter::Trilinear, set->Chart()->Filter());
    EXPECT_EQ(4, set->Chart()->Anisotropy());
    EXPECT_FALSE(set->Chart()->IsLinear());
    EXPECT_GT(set->Chart()->MipCount(), 1);
    ASSERT_NE(nullptr, set->Relief());
    EXPECT_EQ("Duskvane.ChartRelief", set->Relief()->Name());
    EXPECT_GT(set->Relief()->VertexCount(), 0);
    ASSERT_NE(nullptr, set->Sea());
    EXPECT_EQ("Duskvane.ChartSea", set->Sea()->Name());
    // Four vertices are a single flat quad.
    EXPECT_EQ(4, set->Sea()->VertexCount());
    // The set made these three objects itself, so Release lets them go and its getters give null.
    // For a baked set the objects stay.
    set->Release();
    EXPECT_EQ(nullptr, set->Chart());
    EXPECT_EQ(nullptr, set->Relief());
    EXPECT_EQ(nullptr, set->Sea());

    EXPECT_THROW(ChartAssets::LoadOrGenerate(nullptr, 0.025), ArgumentNullError);
    // Zero, negative, infinite and NaN scales are all refused before any chart is made.
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_THROW(ChartAssets::LoadOrGenerate(&s, bad), ArgumentOutOfRangeError);
}

// Goes through the states of a bake in turn, writing to the same folder: no sea, complete without
// a record, with a malformed record, and with an old record.
TEST_F(ChartAssetsTest, ACurrentBakeIsUsedAndAStaleOrIncompleteOneIsRegenerated)
{
    const ScenarioDef s = Small();
    Bake(s, false);
    {
        Platform::Log::Capture log;
        const std::unique_ptr<ChartSet> set = ChartAssets::LoadOrGenerate(&s, 0.025);
        EXPECT_FALSE(set->FromBake()) << "no sea mesh: not a bake";
        ASSERT_EQ(1u, log.Texts(Platform::LogLevel::Warning).size());
        EXPECT_NE(std::string::npos, log.Texts(Platform::LogLevel::Warning)[0].find("No baked chart"));
    }
    // Writes the same files again and adds the sea. The next load finds it without
    // UnloadBakedMeshes, so an earlier failed lookup is not remembered.
    Bake(s, true);
    {
        Platform::Log::Capture log;
        // The bake was made at 0.025 and is asked for at 0.05, so the mesh is shown at 0.05 /
        // 0.025 = 2 times its size. MeshMetrics keeps the baked scale and Metrics has the
        // requested one.
        const std::unique_ptr<ChartSet> set = ChartAssets::LoadOrGenerate(&s, 0.05);
        EXPECT_TRUE(set->FromBake()) << "no record: the bake counts as current";
        EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());
        EXPECT_EQ(2.0f, set->MeshScale());
        EXPECT_DOUBLE_EQ(0.025, set->MeshMetrics().MetersPerLogicalMeter());
        EXPECT_DOUBLE_EQ(0.05, set->Metrics().MetersPerLogicalMeter());
        // Taken before Release to compare with afterwards: the set only borrows baked objects,
        // which other sets may share.
        Platform::Mesh* relief = set->Relief();
        set->Release();
        EXPECT_EQ(relief, set->Relief()) << "baked objects are never destroyed";
    }
    _folder.Write("Charts/small_chartinfo.json", "{ not json");
    EXPECT_TRUE(ChartAssets::LoadOrGenerate(&s, 0.025)->FromBake()) << "a malformed record is no record";
    // The new record counts at once although the meshes are already loaded, so the record is read
    // again on each load.
    _folder.Write("Charts/small_chartinfo.json", R"({"chart_version": 2})");
    Platform::Log::Capture log;
    EXPECT_FALSE(ChartAssets::LoadOrGenerate(&s, 0.025)->FromBake());
    EXPECT_EQ(
        (std::vector<std::string>{"[Duskvane.Chart] Baked chart for 'small' is stale (generator version 2 != "
                                  "3); generating at runtime. Re-run Duskvane/Art/Bake Charts."}),
        log.Texts(Platform::LogLevel::Warning));
    BakeInfo info;
    EXPECT_FALSE(ChartAssets::TryLoadInfo("", info));
    // One field is enough for the record to load. LoadOrGenerate above still turned it down,
    // because loading a record and judging it are separate steps.
    EXPECT_TRUE(ChartAssets::TryLoadInfo("small", info));
    EXPECT_EQ(2, info.ChartVersion);
}

// With 65535 vertices the highest index is 65534. With 65536 it is 65535, the last value 16 bits
// can hold, so the switch comes just before they run out.
TEST_F(ChartAssetsTest, MeshesSwitchTo32BitIndicesAt65536Vertices)
{
    for (const int32_t n : {65535, 65536})
    {
        Presentation::ChartMeshData data;
        data.Positions.assign(static_cast<size_t>(n) * 3, 0.0f);
        // Only x is filled, with the vertex's own number, so the bounds end at n - 1 only if the
        // last vertex was taken over.
        for (int32_t v = 0; v < n; ++v)
            data.Positions[static_cast<size_t>(v) * 3] = static_cast<float>(v);
        data.Indices = {0, 1, n - 1};
        const std::unique_ptr<Platform::Mesh> mesh = Presentation::ChartReliefBuilder::ToMesh(&data, "m");
        EXPECT_EQ(n == 65535 ? Platform::IndexFormat::Bits16 : Platform::IndexFormat::Bits32,
                  mesh->IndexFormat());
        EXPECT_EQ(static_cast<float>(n - 1), mesh->Bounds().Max().x);
    }
    EXPECT_THROW(Presentation::ChartReliefBuilder::ToMesh(nullptr, "m"), ArgumentNullError);
    EXPECT_THROW(Presentation::ChartTextureBuilder::Build(nullptr, 64, 0, false), ArgumentNullError);
}

TEST_F(ChartAssetsTest, TerraceQueriesReadTheBandsUnderThePoint)
{
    const ScenarioDef s = Small();
    // Seven cells of 0.5 m at 0.025 are 0.0875 m wide, which brings the scale back to exactly the
    // reference one. A depth of 0 is accepted, while a width of 0 is refused below.
    const std::unique_ptr<ChartSet> set = ChartAssets::Generate(&s, 7 * 0.5 * 0.025, 0.0, 64, 0);
    const Presentation::ChartHeightField& f = set->Field();
    const ChartMetrics& m = set->Metrics();
    const float x = 0.03f, z = 0.01f;
    // Board metres are divided by the scale to find the band: 0.03 / 0.025 = 1.2 and 0.01 / 0.025
    // = 0.4 logical metres.
    EXPECT_EQ(static_cast<float>(m.TerraceTopM(f.BandAt(x / 0.025, z / 0.025))),
              set->SampleReliefHeightM(x, z));
    EXPECT_EQ(set->SampleReliefHeightM(x, z), set->MaxReliefHeightInRectM(x, z, x, z))
        << "a zero-size rectangle";
    // The corners may come in either order.
    EXPECT_EQ(set->MaxReliefHeightInRectM(0.0f, 0.0f, 0.08f, 0.03f),
              set->MaxReliefHeightInRectM(0.08f, 0.03f, 0.0f, 0.0f));
    // The sampled point lies inside the rectangle, so the maximum can't be lower than it.
    EXPECT_GE(set->MaxReliefHeightInRectM(0.0f, 0.0f, 0.08f, 0.03f), set->SampleReliefHeightM(0.07f, 0.02f));
    EXPECT_FLOAT_EQ(static_cast<float>(m.TerraceTopM(1)), static_cast<float>(set->FadeFloorObjectM()));

    Platform::Log::Capture log;
    // At this width three rows call for a depth of 3 x 0.5 x 0.025 = 0.0375, so 1 m is far off the
    // map's shape. The chart is still made, with one warning and the width deciding the scale.
    ChartAssets::Generate(&s, 0.0875, 1.0, 32, 0);
    ASSERT_EQ(1u, log.Texts(Platform::LogLevel::Warning).size());
    EXPECT_EQ("[Duskvane.Chart] Board 0.0875 x 1 m does not match the map aspect; scaling by width.",
              log.Texts(Platform::LogLevel::Warning)[0]);
    EXPECT_THROW(ChartAssets::Generate(&s, 0.0, 0.0, 32, 0), ArgumentOutOfRangeError);
    EXPECT_THROW(ChartAssets::Generate(nullptr, 1.0, 0.0, 32, 0), ArgumentNullError);
}

// Create takes a usable override first, then the chart shader, then Unlit, and throws when none is
// left. The steps switch shaders off one after another, so their order matters.
TEST_F(ChartAssetsTest, TheMaterialFallsBackToUnlitAndRaisesOnlyWithoutAnyShader)
{
    const ScenarioDef s = Small();
    const std::unique_ptr<ChartSet> set = ChartAssets::Generate(&s, 0.0875, 0.0, 32, 0);
    const int32_t layer = Platform::ShaderProperty::ToId("_LayerHeight");
    const int32_t fade = Platform::ShaderProperty::ToId("_FingerFade");
    const int32_t light = Platform::ShaderProperty::ToId("_KeyLightDir");
    const int32_t mainTex = Platform::ShaderProperty::ToId("_MainTex");
    {
        const std::unique_ptr<Platform::Material> m = ChartMaterial::Create(set.get(), nullptr);
        EXPECT_EQ("Duskvane.Chart", m->Name());
        EXPECT_EQ(ChartMaterial::ShaderName, m->Shader()->Name());
        EXPECT_EQ(2000, m->RenderQueue());
        EXPECT_EQ(set->Chart(), m->GetTexture(mainTex));
        // The layer height comes from the mesh metrics, because the shader works on the mesh
        // before any scaling to the board.
        EXPECT_FLOAT_EQ(static_cast<float>(set->MeshMetrics().LayerHeightM()), m->GetFloat(layer));
        EXPECT_TRUE(ChartMaterial::IsChartShader(m.get()));
        ChartMaterial::SetKeyLight(m.get(), {0.1f, 0.9f, 0.2f}, false);
        EXPECT_EQ(0.9f, m->GetVector(light).y);
        ChartMaterial::SetFingerFade(m.get(), set.get(), 0.02f, 0.03f, 0.06f, 0.7f);
        EXPECT_EQ(0.7f, m->GetVector(fade).w);
        EXPECT_EQ(0.06f, m->GetVector(fade).z);
    }
    {
        // A usable override that is not the chart shader gets the mesh values but no frame updates.
        auto other = RequireShader("Duskvane/ReliefLit");
        const std::unique_ptr<Platform::Material> m = ChartMaterial::Create(set.get(), other);
        EXPECT_EQ(other.get(), m->Shader());
        EXPECT_FALSE(ChartMaterial::IsChartShader(m.get()));
        EXPECT_FLOAT_EQ(static_cast<float>(set->MeshMetrics().LayerHeightM()), m->GetFloat(layer));
        const Platform::Vector4 before = m->GetVector(light);
        ChartMaterial::SetKeyLight(m.get(), {0.5f, 0.5f, 0.5f}, true);
        ChartMaterial::SetFingerFade(m.get(), set.get(), 1.0f, 1.0f, 1.0f, 1.0f);
        EXPECT_EQ(before.x, m->GetVector(light).x);
        // The value from before the call. Had the update with ones gone through, this would read
        // 1.
        EXPECT_EQ(0.06f, m->GetVector(fade).z);
    }
    auto& headless = Platform::Graphics::Headless();
    // The chart shader stays unavailable for the rest of the test, so switching Unlit off as well
    // further down leaves Create with nothing to use.
    headless.SetShaderSupported(ChartMaterial::ShaderName, false);
    {
        Platform::Log::Capture log;
        const std::unique_ptr<Platform::Material> m = ChartMaterial::Create(set.get(), nullptr);
        EXPECT_EQ(Platform::ShaderLibrary::UnlitShaderName, m->Shader()->Name());
        EXPECT_EQ((std::vector<std::string>{
                      "[Duskvane.Chart] Shader 'Duskvane/ChartLit' is unavailable or failed to "
                      "compile; showing the chart with Unlit."}),
                  log.Texts(Platform::LogLevel::Error));
    }
    headless.SetShaderSupported(Platform::ShaderLibrary::UnlitShaderName, false);
    try
    {
        ChartMaterial::Create(set.get(), nullptr);
        // Reached only when Create returns, which would otherwise pass unnoticed. The catch is
        // written out because the message is checked as well as the type.
        ADD_FAILURE();
    }
    catch (const InvalidOperationError& e)
    {
        EXPECT_EQ(std::string("[Duskvane.Chart] No usable shader for the chart."), e.what());
    }
    // The cast makes clear which Create is meant, since a bare null does not say whether it stands
    // for a set or a texture.
    EXPECT_THROW(ChartMaterial::Create(static_cast<const ChartSet*>(nullptr), nullptr), ArgumentNullError);
    EXPECT_THROW(ChartMaterial::Create(set->Chart(), nullptr, nullptr), ArgumentNullError);
}

} // namespace
} // namespace Duskvane::Tests
