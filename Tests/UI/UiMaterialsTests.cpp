/*
 * Checks how the table UI gets its materials: each one walks a chain of shaders, takes the first
 * that is present and supported, and is then kept until Reset. The tests stand in for different
 * builds by removing shaders or marking them unsupported, and read the result from the material's
 * properties and the captured log. Since lookups are cached, shaders must be changed after Reset
 * and before a material is first asked for. A second fixture covers the tints, which go through a
 * property block on each renderer and leave the shared materials alone.
 */
#include "UI/UiMaterials.h"

#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Support/AllocationScope.h"
#include "UI/UiLighting.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::LogLevel;
using Platform::Material;
using Platform::ShaderLibrary;
using UI::UiMaterials;
using UI::UiPalette;

constexpr std::string_view SimpleLit = ShaderLibrary::SimpleLitShaderName;
constexpr std::string_view Lit = ShaderLibrary::LitShaderName;
constexpr std::string_view Unlit = ShaderLibrary::UnlitShaderName;
constexpr std::string_view Sprite = ShaderLibrary::SpriteShaderName;

// Every shader the UI materials may choose from.
constexpr std::string_view ChainShaders[] = {UiMaterials::LitShaderName, SimpleLit, Lit, Unlit, Sprite};

// Resets the cached materials on both sides of a test, so that no test sees a material chosen
// under another test's set of shaders.
class UiMaterialsTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        UiMaterials::Reset();
    }
    void TearDown() override
    {
        UiMaterials::Reset();
        RenderTest::TearDown();
    }

    // A build holding only these of the chains' shaders.
    static void OnlyShaders(std::vector<std::string_view> available)
    {
        // This can only take shaders away. A test that goes through several builds has to call
        // ResetAll first, or shaders removed for one build would still be gone in the next.
        for (const std::string_view name : ChainShaders)
        {
            if (std::find(available.begin(), available.end(), name) == available.end())
            {
                ShaderLibrary::Remove(name);
            }
        }
    }

    // Gives "none" for a null material, so that a table can expect a failed lookup the same way as
    // a shader name.
    static std::string ShaderOf(const Material* material)
    {
        return material == nullptr ? "none" : material->Shader()->Name();
    }

    // Being a member, the capture is in place before SetUp runs and lasts through the whole test.
    Platform::Log::Capture log;
};

TEST_F(UiMaterialsTest, WithEveryShaderEachMaterialIsSetUpAsTheTableUiDrawsWithIt)
{
    Material* lit = UiMaterials::Lit();
    Material* card = UiMaterials::LitCard();
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(UiMaterials::HasLitShader());
    // The two lit materials share these settings. They differ in name and in the direction of the
    // key light: one is lit for the rail, the other for the wall.
    for (Material* m : {lit, card})
    {
        EXPECT_EQ(ShaderOf(m), "Duskvane/UiLit");
        EXPECT_EQ(m->RenderQueue(), 2000);
        EXPECT_TRUE(m->InstancingEnabled());
        EXPECT_EQ(m->GetColor(UiMaterials::BaseColorId), Color::White());
        EXPECT_EQ(m->GetColor(UiMaterials::MetalColorId), UiPalette::Brass);
    }
    EXPECT_EQ(lit->Name(), "Duskvane.UI.Lit");
    EXPECT_EQ(card->Name(), "Duskvane.UI.LitCard");
    EXPECT_EQ(lit->GetVector(UiMaterials::KeyLightDirId), UI::UiLighting::RailKeyLight);
    EXPECT_EQ(card->GetVector(UiMaterials::KeyLightDirId), UI::UiLighting::WallKeyLight);

    Material* ceramic = UiMaterials::Ceramic();
    ASSERT_NE(ceramic, nullptr);
    EXPECT_EQ(ceramic->Name(), "Duskvane.UI.Ceramic");
    EXPECT_EQ(ShaderOf(ceramic), SimpleLit);
    EXPECT_EQ(ceramic->RenderQueue(), 2000);
    EXPECT_TRUE(ceramic->InstancingEnabled());
    EXPECT_FLOAT_EQ(ceramic->GetFloat(Platform::ShaderProperty::ToId("_Smoothness")), 0.2f);
    // GetFloat alone does not show whether the material itself sets the value, so Has is asked as
    // well. In the same way the metallic value must be absent, not just zero.
    EXPECT_TRUE(ceramic->Values().Has(Platform::ShaderProperty::ToId("_Smoothness")));
    EXPECT_FALSE(ceramic->Values().Has(Platform::ShaderProperty::ToId("_Metallic")))
        << "the simple lit shader has no metallic switch";

    Material* flat = UiMaterials::Flat();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->Name(), "Duskvane.UI.Flat");
    EXPECT_EQ(ShaderOf(flat), Unlit);
    EXPECT_EQ(flat->RenderQueue(), 2010);
    EXPECT_TRUE(flat->InstancingEnabled());
    EXPECT_EQ(flat->GetFloat(Platform::ShaderProperty::ToId("_Cull")), 0.0f);

    // Both colour names are set to white, because the shaders in a chain do not agree on one name.
    // White leaves a renderer's tint unchanged when it is multiplied in.
    for (Material* m : {ceramic, flat})
    {
        EXPECT_EQ(m->GetColor(UiMaterials::BaseColorId), Color::White());
        EXPECT_EQ(m->GetColor(UiMaterials::ColorId), Color::White());
    }
    // With each first choice available there is nothing to report, so even a single line would be
    // a false alarm.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UiMaterialsTest, GlowBlendsByAlphaOverTheRampWithoutInstancing)
{
    Material* glow = UiMaterials::Glow();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->Name(), "Duskvane.UI.Glow");
    EXPECT_EQ(ShaderOf(glow), Unlit);
    EXPECT_EQ(glow->RenderQueue(), 2950);
    EXPECT_FALSE(glow->InstancingEnabled());
    // The ramp is bound under both texture names, so the glow still finds it after falling back to
    // a shader that reads the other one.
    EXPECT_EQ(glow->GetTexture(UiMaterials::BaseMapId), UiMaterials::GlowRamp());
    EXPECT_EQ(glow->GetTexture(UiMaterials::MainTexId), UiMaterials::GlowRamp());
    const struct
    {
        std::string_view Name;
        float Value;
    } switches[] = {{"_Surface", 1},       {"_Blend", 0},          {"_SrcBlend", 5}, {"_DstBlend", 10},
                    {"_SrcBlendAlpha", 1}, {"_DstBlendAlpha", 10}, {"_ZWrite", 0},   {"_Cull", 0}};
    // Each switch is checked for being set and for its value. Several of them are 0, and for those
    // the value alone would not prove that the material sets them.
    for (const auto& s : switches)
    {
        EXPECT_TRUE(glow->Values().Has(Platform::ShaderProperty::ToId(s.Name))) << s.Name;
        EXPECT_EQ(glow->GetFloat(Platform::ShaderProperty::ToId(s.Name)), s.Value) << s.Name;
    }
    EXPECT_TRUE(glow->IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
    EXPECT_EQ(glow->Tag("RenderType"), "Transparent");
}

TEST_F(UiMaterialsTest, GlowOnTheSpriteShaderKeepsItsQueueAndSkipsTheSurfaceSwitches)
{
    // With only the sprite shader left, the glow takes the last link of its chain. The surface
    // switches belong to the unlit shader and must not be written here, while the queue and the
    // ramp stay the same.
    OnlyShaders({Sprite});
    Material* glow = UiMaterials::Glow();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->RenderQueue(), 2950);
    EXPECT_EQ(glow->GetTexture(UiMaterials::MainTexId), UiMaterials::GlowRamp());
    EXPECT_FALSE(glow->Values().Has(Platform::ShaderProperty::ToId("_Surface")));
    EXPECT_FALSE(glow->IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
}

// Which shader each plain material takes in a build that has only some of them, its queue, and
// the one line logged for it.
TEST_F(UiMaterialsTest, EachChainTakesItsFirstUsableShaderWithOneLineWhenItIsNotTheFirst)
{
    struct Expect
    {
        std::string_view Shader;
        int32_t Queue;
    };
    // A warning names the first choice and the shader used instead, and each chain reports for
    // itself. With sprite only, the flat and the glow chain both miss the unlit shader, so that
    // line appears twice. With standard lit only, these two find nothing and log an error each. On
    // the sprite shader the queues become 2940, 2945 and 2950, which keeps ceramic before flat
    // before glow.
    const struct
    {
        std::string_view Build;
        std::vector<std::string_view> Available;
        Expect Ceramic, Flat, Glow;
        std::vector<std::string> Warnings;
        int Errors;
    } builds[] = {
        {"unlit only",
         {Unlit},
         {Unlit, 2000},
         {Unlit, 2010},
         {Unlit, 2950},
         {"[Duskvane.UI] Shader 'Builtin/SimpleLit' is not available in this build; using 'Builtin/Unlit'."},
         0},
        {"sprite only",
         {Sprite},
         {Sprite, 2940},
         {Sprite, 2945},
         {Sprite, 2950},
         {"[Duskvane.UI] Shader 'Builtin/SimpleLit' is not available in this build; using 'Builtin/Sprite'.",
          "[Duskvane.UI] Shader 'Builtin/Unlit' is not available in this build; using 'Builtin/Sprite'.",
          "[Duskvane.UI] Shader 'Builtin/Unlit' is not available in this build; using 'Builtin/Sprite'."},
         0},
        {"standard lit and unlit",
         {Lit, Unlit},
         {Lit, 2000},
         {Unlit, 2010},
         {Unlit, 2950},
         {"[Duskvane.UI] Shader 'Builtin/SimpleLit' is not available in this build; using 'Builtin/Lit'."},
         0},
        {"standard lit only",
         {Lit},
         {Lit, 2000},
         {"none", 0},
         {"none", 0},
         {"[Duskvane.UI] Shader 'Builtin/SimpleLit' is not available in this build; using 'Builtin/Lit'."},
         2},
        {"none", {}, {"none", 0}, {"none", 0}, {"none", 0}, {}, 3},
    };
    for (const auto& b : builds)
    {
        SCOPED_TRACE(b.Build);
        // The order matters: bring back the shaders, forget the cached materials, remove what this
        // build lacks, and only then empty the log, so that it holds just the lines from the
        // lookups below.
        ResetAll();
        UiMaterials::Reset();
        OnlyShaders(b.Available);
        log.Clear();
        // Asked for many times, as every view does: each chain is looked up once.
        for (int round = 0; round < 3; ++round)
        {
            const struct
            {
                Material* Got;
                Expect Want;
            } got[] = {{UiMaterials::Ceramic(), b.Ceramic},
                       {UiMaterials::Flat(), b.Flat},
                       {UiMaterials::Glow(), b.Glow}};
            for (const auto& g : got)
            {
                EXPECT_EQ(ShaderOf(g.Got), g.Want.Shader);
                // A failed chain has no material and so no queue; the 0 in those rows is never
                // compared.
                if (g.Got != nullptr)
                {
                    EXPECT_EQ(g.Got->RenderQueue(), g.Want.Queue) << g.Want.Shader;
                }
            }
        }
        EXPECT_EQ(log.Texts(LogLevel::Warning), b.Warnings);
        EXPECT_EQ(static_cast<int>(log.Texts(LogLevel::Error).size()), b.Errors);
    }
}

TEST_F(UiMaterialsTest, AnUnsupportedShaderIsSkippedLikeAMissingOne)
{
    // The shader can still be found by name here, so this shows that the chain asks for support
    // too and not just for presence. The warning is worded as for an absent shader.
    Platform::Graphics::Headless().SetShaderSupported(SimpleLit, false);
    EXPECT_EQ(ShaderOf(UiMaterials::Ceramic()), Lit);
    EXPECT_EQ(
        log.Texts(LogLevel::Warning),
        std::vector<std::string>{
            "[Duskvane.UI] Shader 'Builtin/SimpleLit' is not available in this build; using 'Builtin/Lit'."});
}

TEST_F(UiMaterialsTest, AWholeChainMissingIsOneErrorNamingTheFirstChoice)
{
    // FindFirst is called directly, without a material around it, so exactly one chain is walked
    // and exactly one error is due.
    OnlyShaders({});
    EXPECT_EQ(UiMaterials::FindFirst(UiMaterials::FlatChain), nullptr);
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with(
        "[Duskvane.UI] None of the table-UI shaders are available (first choice 'Builtin/Unlit')."))
        << errors[0];
    // Only the start of the message and this hint are pinned down; the wording between them is
    // free to change.
    EXPECT_NE(errors[0].find("unlit and simple lit shaders"), std::string::npos) << errors[0];
}

TEST_F(UiMaterialsTest, WithoutTheLitShaderBothLitMaterialsAreTheCeramicAfterOneWarning)
{
    // The lit shader can be absent or present but unsupported, and both must lead to the same
    // fallback and the same single warning.
    const struct
    {
        std::string_view Case;
        bool Remove;
    } cases[] = {{"absent", true}, {"unsupported", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Case);
        ResetAll();
        UiMaterials::Reset();
        if (c.Remove)
        {
            ShaderLibrary::Remove(UiMaterials::LitShaderName);
        }
        else
        {
            Platform::Graphics::Headless().SetShaderSupported(UiMaterials::LitShaderName, false);
        }
        log.Clear();
        EXPECT_FALSE(UiMaterials::HasLitShader());
        for (int round = 0; round < 3; ++round)
        {
            // Falling back means handing out the ceramic material itself, not a copy, so the
            // pointers are equal. The simple lit shader is still present, so the ceramic adds no
            // warning of its own.
            EXPECT_EQ(UiMaterials::Lit(), UiMaterials::Ceramic());
            EXPECT_EQ(UiMaterials::LitCard(), UiMaterials::Ceramic());
        }
        // Without this check two null pointers would pass as equal above.
        ASSERT_NE(UiMaterials::Ceramic(), nullptr);
        EXPECT_EQ(log.Texts(LogLevel::Warning),
                  std::vector<std::string>{
                      "[Duskvane.UI] Shader 'Duskvane/UiLit' is not available in this build; "
                      "the table UI falls back to plain ceramic (no icon plates, brass or glow "
                      "from within)."});
    }
}

TEST_F(UiMaterialsTest, MaterialsAreMadeOnceAndOutliveTheRenderersThatDrawWithThem)
{
    Material* const lit = UiMaterials::Lit();
    Material* const glow = UiMaterials::Glow();
    {
        // The inner block ends the scene as well as the node, so the materials have to outlast
        // both. Renderers only borrow them.
        Platform::Scene scene;
        Platform::SceneNode* node = scene.CreateNode("Key");
        auto* renderer = node->AddComponent<Platform::MeshRenderer>();
        renderer->SetSharedMaterial(lit);
        scene.Destroy(node);
    }
    EXPECT_EQ(UiMaterials::Lit(), lit);
    EXPECT_EQ(UiMaterials::Glow(), glow);
    // Reads through the old pointer, to show that the material is still alive and not merely that
    // its address was kept.
    EXPECT_EQ(lit->Name(), "Duskvane.UI.Lit");
    EXPECT_EQ(UiMaterials::GlowRamp(), UiMaterials::GlowRamp());
}

TEST_F(UiMaterialsTest, GlowRampIsAWhiteClampedLinearStripWhoseAlphaFallsOffAcross)
{
    const Platform::Texture2D* ramp = UiMaterials::GlowRamp();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->Name(), "Duskvane.UI.GlowRamp");
    EXPECT_EQ(ramp->Width(), 64);
    EXPECT_EQ(ramp->Height(), 4);
    EXPECT_EQ(ramp->Format(), Platform::TextureFormat::RGBA32);
    EXPECT_EQ(ramp->MipCount(), 1);
    EXPECT_TRUE(ramp->IsLinear());
    EXPECT_EQ(ramp->Wrap(), Platform::TextureWrap::Clamp);
    EXPECT_EQ(ramp->Filter(), Platform::TextureFilter::Bilinear);
    EXPECT_FALSE(ramp->IsReadable());

    // The ramp is not readable, so its pixels are checked in the bytes handed over for upload: 64
    // x 4 texels of 4 bytes make 1024.
    const auto bytes = ramp->UploadBytes(0);
    ASSERT_EQ(bytes.size(), 64u * 4u * 4u);
    // Texels are stored row by row, four bytes each with alpha last. The alpha of column 15 in row
    // 0 is therefore byte 15 x 4 + 3 = 63.
    const auto texel = [&](int x, int y, int channel)
    { return static_cast<int>(bytes[(y * 64 + x) * 4 + channel]); };
    // The bright band covers 0.22 of the width, 0.22 x 64 = 14.08 columns, so column 14 is still
    // opaque and column 15 is the first below 255. The last two columns are fully clear, so
    // clamping past the edge adds no glow.
    const struct
    {
        int Column;
        int Alpha;
    } columns[] = {{0, 255}, {14, 255}, {15, 251}, {34, 122}, {62, 0}, {63, 0}};
    for (const auto& c : columns)
    {
        EXPECT_EQ(texel(c.Column, 0, 3), c.Alpha) << c.Column;
    }
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            ASSERT_EQ(texel(x, y, 3), texel(x, 0, 3)) << x << "," << y;
            // A byte is at most 255, so the sum can reach 3 x 255 only if red, green and blue are
            // all full.
            ASSERT_EQ(texel(x, y, 0) + texel(x, y, 1) + texel(x, y, 2), 3 * 255) << x << "," << y;
            if (x > 0)
            {
                // Alpha may stay level or fall from one column to the next. A rise would show as a
                // bright line in the glow.
                ASSERT_LE(texel(x, 0, 3), texel(x - 1, 0, 3)) << x;
            }
        }
    }
}

TEST(UiMaterialsFalloff, OpaqueThroughTheBrightBandThenEasingToClear)
{
    // Values outside 0 to 1 take the nearest end. 0.61 is the middle between the band's edge at
    // 0.22 and the outer end at 1; an alpha of 0.35 there, and not 0.5, shows that the falloff is
    // not a straight line.
    const struct
    {
        float U;
        float Alpha;
    } cases[] = {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.22f, 1.0f}, {0.61f, 0.35f}, {1.0f, 0.0f}, {3.0f, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(UiMaterials::GlowFalloff(c.U), c.Alpha, 1e-6f) << c.U;
    }
}

// Adds one renderer to tint. The scene is declared before it because the renderer's initialiser
// creates its node there. The block is the one handed to the tint calls, while a separate one
// receives what the renderer holds.
class UiTintTest : public UiMaterialsTest
{
protected:
    Platform::Scene scene;
    Platform::MeshRenderer* renderer = scene.CreateNode("Key")->AddComponent<Platform::MeshRenderer>();
    Platform::PropertyBlock block;
    Platform::PropertyBlock applied;

    // Refills the member block on each call, so a test that checks its Count() must call this
    // first.
    Color Applied(int32_t id)
    {
        renderer->GetPropertyBlock(applied);
        return applied.GetColor(id);
    }
};

TEST_F(UiTintTest, TintRefillsTheBlockWithBothColourNames)
{
    // A value left over from earlier use of the block. It has to be gone after the tint, which
    // leaves just the two colour names.
    block.SetFloat(Platform::ShaderProperty::ToId("_Stale"), 3.0f);
    UiMaterials::Tint(renderer, block, UiPalette::WithAlpha(UiPalette::Teal, 0.6f));
    EXPECT_EQ(Applied(UiMaterials::BaseColorId), UiPalette::WithAlpha(UiPalette::Teal, 0.6f));
    EXPECT_EQ(Applied(UiMaterials::ColorId), UiPalette::WithAlpha(UiPalette::Teal, 0.6f));
    EXPECT_EQ(applied.Count(), 2) << "the block is cleared first";
}

TEST_F(UiTintTest, TintLitGivesTheShellOpaqueToTheOlderColourName)
{
    // A shell alpha of 0 makes the difference visible: the newer colour name keeps it as given,
    // while the older one gets the same colour fully opaque, so a fallback material does not
    // receive the 0.
    const Color shell = UiPalette::WithAlpha(UiPalette::CeramicDisabled, 0.0f);
    const Color emission{0.0f, 0.0f, 0.0f, 1.0f};
    UiMaterials::TintLit(renderer, block, shell, UiPalette::PlateDisabled, emission);
    EXPECT_EQ(Applied(UiMaterials::BaseColorId), shell);
    EXPECT_EQ(Applied(UiMaterials::ColorId), UiPalette::CeramicDisabled);
    EXPECT_EQ(Applied(UiMaterials::AccentColorId), UiPalette::PlateDisabled);
    EXPECT_EQ(Applied(UiMaterials::EmissionId), emission);
    EXPECT_EQ(applied.Count(), 4);
}

TEST_F(UiTintTest, ANullRendererIsIgnoredAndTheBlockLeftAlone)
{
    // The block holds one value beforehand. It must still be there afterwards, so the null check
    // has to come before the block is cleared.
    block.SetFloat(Platform::ShaderProperty::ToId("_Kept"), 1.0f);
    UiMaterials::Tint(nullptr, block, UiPalette::Rust);
    UiMaterials::TintLit(nullptr, block, UiPalette::Rust, UiPalette::Rust, UiPalette::Rust);
    UiMaterials::Configure(nullptr);
    EXPECT_EQ(block.Count(), 1);
}

TEST_F(UiTintTest, TintingEveryFrameAllocatesNothing)
{
    // A first call outside the scope lets both the block and the renderer's copy grow to four
    // values, the larger of the two tints. The loop then alternates between two and four values
    // within that room.
    UiMaterials::TintLit(renderer, block, UiPalette::Ceramic, UiPalette::Plate, UiPalette::Teal);
    Testing::AllocationScope scope;
    for (int frame = 0; frame < 30; ++frame)
    {
        const float t = static_cast<float>(frame) / 30.0f;
        UiMaterials::Tint(renderer, block, UiPalette::WithAlpha(UiPalette::Teal, t));
        UiMaterials::TintLit(renderer, block, UiPalette::Ceramic, UiPalette::Plate,
                             UiPalette::WithAlpha(UiPalette::Teal, t));
    }
    EXPECT_EQ(scope.Close(), 0);
}

// The renderer is passed in as created, and all six switches must read off afterwards, whatever
// they were before the call.
TEST_F(UiTintTest, ConfigureTurnsOffEverySwitchAUiRendererDoesNotNeed)
{
    UiMaterials::Configure(renderer);
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->ReceiveShadows());
    EXPECT_FALSE(renderer->LightProbes());
    EXPECT_FALSE(renderer->ReflectionProbes());
    EXPECT_FALSE(renderer->MotionVectors());
    EXPECT_FALSE(renderer->DynamicOcclusion());
}

} // namespace
} // namespace Duskvane::Tests
