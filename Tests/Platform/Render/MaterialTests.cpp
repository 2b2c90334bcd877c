/*
 * Checks how materials and property blocks store shader values and how materials are built from
 * JSON descriptions. Values are addressed by integer ids resolved from property names; a read
 * gives the value set on the material, or else the shader's default. The loading tests write files
 * to a temporary folder, point ShaderLibrary at it before anything is parsed, and compare warnings
 * and error strings word for word, so changed wording breaks them.
 */
#include "Platform/Render/Material.h"

#include "Contracts/Errors.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace Duskvane::Tests
{
namespace
{

using namespace Platform;

// Resolved once, as the callers do.
const int32_t BaseColorId = ShaderProperty::ToId("_BaseColor");
// These ids are resolved during static initialisation, before main, so ToId must not depend on
// anything a test sets up, and the ids must stay valid from one test to the next.
const int32_t ZTestId = ShaderProperty::ToId("_ZTest");
const int32_t KeyLightDirId = ShaderProperty::ToId("_KeyLightDir");
const int32_t BaseMapId = ShaderProperty::ToId("_BaseMap");
const int32_t FxColorId = ShaderProperty::ToId("_FxColor");
const int32_t WorldToBoardId = ShaderProperty::ToId("_DvWorldToBoard");
const int32_t UnknownId = ShaderProperty::ToId("_NotDeclaredAnywhere");

class MaterialTest : public RenderTest
{
};

TEST_F(MaterialTest, PropertiesKeywordsAndQueueReadBack)
{
    Material material(*RequireShader("Duskvane/Overlay"), "Duskvane.TableOverlay");
    EXPECT_EQ(material.Name(), "Duskvane.TableOverlay");
    EXPECT_EQ(material.RenderQueue(), 3000) << "the shader's queue until one is set";
    material.SetRenderQueue(2001);
    material.SetInstancingEnabled(true);
    material.SetColor(BaseColorId, Color(0.1f, 0.2f, 0.3f, 0.4f));
    material.SetFloat(ZTestId, 8.0f);
    material.SetVector(KeyLightDirId, Vector4(-0.35f, 0.85f, -0.4f, 0.0f));
    const std::array<Vector4, 3> colours{Vector4(1, 0, 0, 1), Vector4(0, 1, 0, 1), Vector4(0, 0, 1, 1)};
    material.SetVectorArray(FxColorId, colours);
    Matrix4x4 m = Matrix4x4::Translate({1, 2, 3});
    material.SetMatrix(WorldToBoardId, m);
    material.EnableKeyword("DV_CLIP_WINDOW");
    // Enabled twice on purpose: the single enabled keyword counted below shows that a repeat adds
    // no second entry and that a disabled keyword leaves none.
    material.EnableKeyword("DV_CLIP_WINDOW");
    material.SetKeyword("DV_OTHER", true);
    material.DisableKeyword("DV_OTHER");
    material.SetTag("RenderType", "Transparent");

    EXPECT_EQ(material.RenderQueue(), 2001);
    EXPECT_TRUE(material.InstancingEnabled());
    EXPECT_EQ(material.GetColor(BaseColorId), Color(0.1f, 0.2f, 0.3f, 0.4f));
    // A colour can be read as a vector and gives the same four numbers, without conversion.
    EXPECT_EQ(material.GetVector(BaseColorId), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(material.GetFloat(ZTestId), 8.0f);
    EXPECT_EQ(material.GetVector(KeyLightDirId), Vector4(-0.35f, 0.85f, -0.4f, 0.0f));
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), material.GetVectorArray(FxColorId).begin()));
    EXPECT_EQ(material.GetMatrix(WorldToBoardId), m);
    EXPECT_TRUE(material.IsKeywordEnabled("DV_CLIP_WINDOW"));
    EXPECT_FALSE(material.IsKeywordEnabled("DV_OTHER"));
    EXPECT_EQ(material.EnabledKeywords().size(), 1u);
    EXPECT_EQ(material.Tag("RenderType"), "Transparent");

    // A marker, not a queue: the material goes back to its shader's value. The two refused numbers
    // lie just outside the range -1..5000 that the parser's message names.
    material.SetRenderQueue(Material::QueueFromShader);
    EXPECT_EQ(material.RenderQueue(), 3000);
    EXPECT_THROW(material.SetRenderQueue(5001), ArgumentOutOfRangeError);
    EXPECT_THROW(material.SetRenderQueue(-2), ArgumentOutOfRangeError);
}

// Shows the order of fallback: the shader's declared default first, then a neutral value for an
// undeclared property, 0 for a float and the identity for a matrix.
TEST_F(MaterialTest, UnsetValuesReadTheShadersDefaults)
{
    Material material(RequireShader("Duskvane/ReliefLit"));
    EXPECT_EQ(material.GetColor(BaseColorId), Color::White());
    EXPECT_EQ(material.GetFloat(ShaderProperty::ToId("_Ambient")), 0.42f);
    EXPECT_EQ(material.GetFloat(UnknownId), 0.0f);
    EXPECT_EQ(material.GetMatrix(UnknownId), Matrix4x4::Identity());
    EXPECT_EQ(material.GetTexture(BaseMapId), nullptr);
    EXPECT_TRUE(material.HasProperty(BaseColorId));
    EXPECT_TRUE(material.HasProperty("_FadeKeep"));
    EXPECT_FALSE(material.HasProperty(UnknownId));
    // A value can be set for a property the shader does not declare; it still reads back.
    material.SetFloat(UnknownId, 3.0f);
    EXPECT_EQ(material.GetFloat(UnknownId), 3.0f);
    // HasProperty goes by what the shader declares, not by what was set, so it stays false
    // although the value reads back.
    EXPECT_FALSE(material.HasProperty(UnknownId));
    EXPECT_EQ(material.Tag("RenderType"), "Opaque");
    EXPECT_EQ(material.Tag("Missing", "fallback"), "fallback");
    EXPECT_THROW(Material(std::shared_ptr<const Shader>{}), ArgumentNullError);
}

TEST_F(MaterialTest, TextureSlotsForgetDestroyedTextures)
{
    Material material(RequireShader("Duskvane/PieceLit"));
    auto texture = std::make_unique<Texture2D>(4, 4, TextureFormat::RGBA32, false, false, "Duskvane.Albedo");
    material.SetTexture(BaseMapId, texture.get());
    EXPECT_EQ(material.GetTexture(BaseMapId), texture.get());
    // The material does not keep the texture alive, so the slot must read null afterwards and not
    // a stale pointer.
    texture.reset();
    EXPECT_EQ(material.GetTexture(BaseMapId), nullptr);
    Texture2D other(1, 1, TextureFormat::RGBA32, false, false);
    material.SetTexture(BaseMapId, &other);
    material.SetTexture(BaseMapId, nullptr);
    EXPECT_EQ(material.GetTexture(BaseMapId), nullptr) << "null clears the slot";
}

// Contrasts two ways of copying. The copy constructor brings shader, queue, instancing and values;
// CopyPropertiesFrom brings values and keywords but leaves queue and name alone.
TEST_F(MaterialTest, CloneIsIndependentAndCopyPropertiesTakesValuesAndKeywords)
{
    Material base(RequireShader("Duskvane/TerrainLit"), "Duskvane.Terrain");
    base.SetRenderQueue(2000);
    base.SetColor(BaseColorId, Color(0.5f, 0.5f, 0.5f, 1));
    base.SetInstancingEnabled(true);
    base.SetTag("RenderType", "Opaque");

    Material clip(base);
    clip.SetName(base.Name() + ".Clip");
    clip.EnableKeyword("DV_CLIP_WINDOW");
    EXPECT_EQ(clip.Shader(), base.Shader());
    EXPECT_EQ(clip.RenderQueue(), 2000);
    EXPECT_TRUE(clip.InstancingEnabled());
    EXPECT_EQ(clip.GetColor(BaseColorId), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(base.IsKeywordEnabled("DV_CLIP_WINDOW"));
    EXPECT_EQ(base.Name(), "Duskvane.Terrain");

    // The base changes; the clone follows by copying properties, then puts its keyword back.
    base.SetColor(BaseColorId, Color(1, 0, 0, 1));
    // The queue has to differ from the clone's 2000, or the check below could not tell whether it
    // was copied.
    base.SetRenderQueue(2010);
    clip.CopyPropertiesFrom(base);
    EXPECT_EQ(clip.GetColor(BaseColorId), Color(1, 0, 0, 1));
    // The copy replaces the keyword set and does not merge it: the base has no keyword, so the
    // clone loses its own and must have it enabled again after such a copy.
    EXPECT_FALSE(clip.IsKeywordEnabled("DV_CLIP_WINDOW")) << "keywords come with the properties";
    EXPECT_EQ(clip.RenderQueue(), 2000) << "the queue does not";
    EXPECT_EQ(clip.Name(), "Duskvane.Terrain.Clip");
    const uint64_t version = clip.Version();
    clip.EnableKeyword("DV_CLIP_WINDOW");
    EXPECT_GT(clip.Version(), version);
}

TEST(PropertyBlock, ClearKeepsStorageAndValuesReadBack)
{
    PropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    block.SetColor(BaseColorId, Color(1, 0.5f, 0, 1));
    block.SetFloat(ZTestId, 4);
    const std::vector<Vector4> params(28, Vector4(1, 2, 3, 4));
    block.SetVectorArray(FxColorId, params);
    EXPECT_EQ(block.Count(), 3);
    EXPECT_EQ(block.IdAt(0), BaseColorId);
    EXPECT_EQ(block.GetColor(BaseColorId), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(block.VectorArray(FxColorId).size(), 28u);
    // The starting value lets the check below show that a failed TryGetFloat leaves its output
    // untouched.
    float f = -1;
    EXPECT_FALSE(block.TryGetFloat(BaseColorId, f)) << "a colour is not a float";
    EXPECT_EQ(f, -1);
    block.SetFloat(BaseColorId, 2);
    EXPECT_EQ(block.GetFloat(BaseColorId), 2) << "a new kind replaces the old value";
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(block.Has(FxColorId));
    EXPECT_EQ(block.GetTexture(BaseMapId), nullptr);
}

TEST_F(MaterialTest, ParsesAndLoadsMaterialDescriptions)
{
    TempFolder folder;
    folder.Write(
        "Shaders/Test/Mask.json",
        R"({"name": "Test/Mask", "renderQueue": 1999, "properties": [{"name": "_ZTest", "type": "float"}]})");
    // Queue 1990 differs from the shader's 1999, so the check below can tell that the
    // description's value wins.
    folder.Write("DuskvanePassthroughMaskPre.json", R"({"shader": "Test/Mask", "renderQueue": 1990,
        "instancing": true, "floats": {"_ZTest": 4, "_ZWrite": 1}, "colors": {"_BaseColor": [0, 0, 0, 0]},
        "keywords": ["MASK_PRE"], "tags": {"RenderType": "Opaque"}})");
    folder.Write("Broken.json", R"({"shader": "Test/Missing"})");
    const auto resources = std::make_shared<Resources>(folder.Path());
    // Must come before the first load or parse: descriptions name their shader, and the
    // ParseMaterial call further down is given no resources to find it in.
    ShaderLibrary::SetSource(resources);

    Log::Capture capture;
    Material* pre = RenderResources::LoadMaterial(*resources, "DuskvanePassthroughMaskPre");
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->Name(), "DuskvanePassthroughMaskPre");
    EXPECT_EQ(pre->RenderQueue(), 1990);
    EXPECT_TRUE(pre->InstancingEnabled());
    EXPECT_EQ(pre->GetFloat(ZTestId), 4.0f);
    EXPECT_TRUE(pre->IsKeywordEnabled("MASK_PRE"));
    // A second load returns the same object, so a change made through one pointer shows through
    // the other.
    EXPECT_EQ(RenderResources::LoadMaterial(*resources, "DuskvanePassthroughMaskPre"), pre);
    EXPECT_EQ(RenderResources::LoadMaterial(*resources, "Broken"), nullptr);
    EXPECT_EQ(RenderResources::LoadMaterial(*resources, "Absent"), nullptr);
    const auto warnings = capture.Texts(LogLevel::Warning);
    // The broken description warns, while the absent one returns null without a warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "[Render] material 'Broken' is invalid: $.shader: shader 'Test/Missing' not found");

    std::string error;
    EXPECT_EQ(RenderResources::ParseMaterial(
                  R"({"shader": "Test/Mask", "floats": {"_A": "x"}, "renderQueue": 6000})", "X", error),
              nullptr);
    // Both faults land in one string, separated by a semicolon, and the queue comes first although
    // the floats precede it in the text. Each part starts with the JSON path of the value.
    EXPECT_EQ(
        error,
        "$.renderQueue: the render queue must be a whole number -1..5000; $.floats._A: must be a finite "
        "number");
}

// A number can be finite as it is parsed and still be too large for the float that stores it, so
// the range needs a check of its own, separate from the check for finite numbers.
TEST_F(MaterialTest, NumbersBeyondSinglePrecisionAreRefused)
{
    TempFolder folder;
    folder.Write("Shaders/Test/Mask.json", R"({"name": "Test/Mask"})");
    const auto resources = std::make_shared<Resources>(folder.Path());
    ShaderLibrary::SetSource(resources);

    struct Case
    {
        const char* groups;
        const char* error;
    };
    // Finite as doubles, but a float would hold infinity.
    const Case cases[] = {
        {R"("floats": {"_A": 1e300})", "$.floats._A: 1e+300 is out of range"},
        {R"("floats": {"_A": -3.5e38})", "$.floats._A: -3.5e+38 is out of range"},
        {R"("colors": {"_C": [0, 0, 1e300, 1]})", "$.colors._C: 1e+300 is out of range"},
        {R"("vectors": {"_V": [1e39, 0, 0, 0]})", "$.vectors._V: 1e+39 is out of range"},
        {R"("vectors": {"_V": [0, "x", 0, 0]})", "$.vectors._V: must be an array of 4 finite numbers"},
    };
    // One bad component refuses the whole material. For an array the path stops at the property's
    // name and does not say which component it was.
    for (const Case& c : cases)
    {
        const std::string json = std::string(R"({"shader": "Test/Mask", )") + c.groups + "}";
        std::string error;
        EXPECT_EQ(RenderResources::ParseMaterial(json, "X", error, resources.get()), nullptr) << json;
        EXPECT_EQ(error, c.error) << json;
    }

    // The largest float itself still fits.
    std::string error;
    // The literal is the largest float written out as a double, so both signs sit exactly on the
    // limit and must pass.
    const auto edge = RenderResources::ParseMaterial(
        R"({"shader": "Test/Mask", "floats": {"_A": 3.4028234663852886e38, "_B": -3.4028234663852886e38}})", "X",
        error, resources.get());
    ASSERT_NE(edge, nullptr) << error;
    EXPECT_EQ(edge->GetFloat(ShaderProperty::ToId("_A")), std::numeric_limits<float>::max());
    EXPECT_EQ(edge->GetFloat(ShaderProperty::ToId("_B")), -std::numeric_limits<float>::max());

    // The same refusal through a file: LoadMaterial returns null and puts the parser's text into
    // one warning naming the material.
    folder.Write("Huge.json", R"({"shader": "Test/Mask", "floats": {"_A": 1e300}})");
    Log::Capture capture;
    EXPECT_EQ(RenderResources::LoadMaterial(*resources, "Huge"), nullptr);
    const auto warnings = capture.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "[Render] material 'Huge' is invalid: $.floats._A: 1e+300 is out of range");
}

} // namespace
} // namespace Duskvane::Tests
