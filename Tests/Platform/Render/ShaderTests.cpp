/*
 * Tests shader property ids, the library that finds shaders by name, and the parser for their JSON
 * descriptions. Library tests use a fixture that resets the rendering state before and after each
 * one and reads the repository's own shaders, and some then swap in a temporary folder of made-up
 * descriptions. Log captures show which failures the library reports itself and which it leaves to
 * the caller. The parser is also run directly on bad input, where the exact error text is
 * compared.
 */
#include "Platform/Render/Shader.h"

#include "Contracts/Errors.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace Duskvane::Tests
{
namespace
{

using namespace Platform;

TEST(ShaderProperty, IdsAreStableAndDistinct)
{
    const int32_t color = ShaderProperty::ToId("_BaseColor");
    // Ids start above 0 because 0 is the invalid id, as checked below.
    EXPECT_GT(color, 0);
    EXPECT_EQ(ShaderProperty::ToId("_BaseColor"), color);
    EXPECT_NE(ShaderProperty::ToId("_basecolor"), color) << "names are case-sensitive";
    EXPECT_EQ(ShaderProperty::NameOf(color), "_BaseColor");
    EXPECT_TRUE(ShaderProperty::IsValid(color));
    EXPECT_FALSE(ShaderProperty::IsValid(0));
    // Looking up the name of an id that was never issued gives an empty string, whereas asking for
    // the id of an empty name throws.
    EXPECT_EQ(ShaderProperty::NameOf(-3), "");
    EXPECT_THROW(ShaderProperty::ToId(""), ArgumentError);
}

TEST(ShaderProperty, ResolvingFromSeveralThreadsAgrees)
{
    // Sized before any thread starts, so the elements never move and each thread writes only its
    // own, with no lock needed.
    std::vector<int32_t> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
    {
        threads.emplace_back([&seen, t] { seen[t] = ShaderProperty::ToId("_ThreadedProbe"); });
    }
    for (std::thread& thread : threads)
    {
        // Every thread must be joined before the results are read. Destroying a thread that is
        // still joinable would also end the program.
        thread.join();
    }
    for (const int32_t id : seen)
    {
        EXPECT_EQ(id, seen.front());
    }
}

class ShaderLibraryTest : public RenderTest
{
};

TEST_F(ShaderLibraryTest, EveryPackedDescriptionIsValidAndNamedByItsPath)
{
    const std::filesystem::path root = std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources" / "Shaders";
    int count = 0;
    // An explicit iterator rather than a range-for, because skipping a folder's contents needs a
    // call on the iterator itself.
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator(); ++it)
    {
        const auto& entry = *it;
        // The desktop backend's GLSL sources live beside the descriptions.
        if (entry.is_directory() && entry.path() == root / "GLSL")
        {
            // Without this, continue would pass over only the folder entry, and the walk would
            // still descend into it and fail on the first file that is not .json.
            it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file())
        {
            continue;
        }
        ASSERT_EQ(entry.path().extension(), ".json") << entry.path();
        // The path below the root, without extension and with forward slashes, is the shader's
        // name: Duskvane/Overlay.json gives "Duskvane/Overlay" on every platform.
        std::string name = std::filesystem::relative(entry.path(), root).replace_extension().generic_string();
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        ShaderDescription description;
        std::string error;
        ASSERT_TRUE(ShaderDescription::TryParse(text.str(), description, error)) << name << ": " << error;
        EXPECT_EQ(description.Name, name);
        EXPECT_NE(ShaderLibrary::Find(name), nullptr) << name;
        ++count;
    }
    // An empty or misplaced folder would pass every check in the loop, so a minimum count is
    // required.
    EXPECT_GE(count, 25);
}

TEST_F(ShaderLibraryTest, ProgramShadersDeclareWhatTheirMaterialsSet)
{
    const auto overlay = RequireShader("Duskvane/Overlay");
    EXPECT_TRUE(overlay->HasProperty("_BaseColor"));
    // HasProperty takes either a name or an id from ToId.
    EXPECT_TRUE(overlay->HasProperty(ShaderProperty::ToId("_ZTest")));
    EXPECT_TRUE(overlay->HasProperty("_DvProject"));
    EXPECT_TRUE(overlay->DeclaresKeyword("DV_CLIP_WINDOW"));
    EXPECT_FALSE(overlay->HasProperty("_Surface"));
    const auto terrain = RequireShader("Duskvane/TerrainLit");
    EXPECT_TRUE(terrain->DeclaresKeyword("DV_TERRAIN_CURTAIN"));
    EXPECT_EQ(RequireShader("Duskvane/Sky")->RenderQueue(), 2490);
    EXPECT_TRUE(RequireShader("ClockworkHand/ClockworkHandVertex")->HasProperty("_DepthBiasM"));
    // The plain fallback shaders: only the pipeline's unlit and lit ones take a transparent surface.
    EXPECT_TRUE(RequireShader(ShaderLibrary::UnlitShaderName)->HasProperty("_Surface"));
    EXPECT_FALSE(RequireShader(ShaderLibrary::SpriteShaderName)->HasProperty("_Surface"));
    EXPECT_EQ(RequireShader(ShaderLibrary::SpriteShaderName)->Tag("RenderType"), "Transparent");
    const ShaderPropertyDescription* base = overlay->FindProperty(ShaderProperty::ToId("_BaseMap"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->Type, ShaderPropertyType::Texture);
    EXPECT_EQ(base->DefaultTexture, "white");
}

TEST_F(ShaderLibraryTest, AMissingShaderIsReportedNotACrash)
{
    // The capture must exist before the lookups, since it is what shows that they log nothing.
    Log::Capture capture;
    EXPECT_EQ(ShaderLibrary::Find("Duskvane/DoesNotExist"), nullptr);
    EXPECT_FALSE(ShaderLibrary::IsUsable("Duskvane/DoesNotExist"));
    EXPECT_FALSE(ShaderLibrary::IsUsable(""));
    EXPECT_FALSE(ShaderLibrary::IsUsable("../../etc/passwd"));
    EXPECT_TRUE(capture.Lines().empty()) << "a plain miss is the caller's to report";

    EXPECT_TRUE(ShaderLibrary::IsUsable("Duskvane/Overlay"));
    // Removal holds even though the description is still in the source: later lookups miss. The
    // fixture's reset then sets the library up again for the next test.
    ShaderLibrary::Remove("Duskvane/Overlay");
    EXPECT_EQ(ShaderLibrary::Find("Duskvane/Overlay"), nullptr);
    EXPECT_FALSE(ShaderLibrary::IsUsable("Duskvane/Overlay"));
}

TEST_F(ShaderLibraryTest, AnUnsupportedShaderIsFoundButNotUsable)
{
    // The shader is held across both switches to show that support is asked of the backend at each
    // call, not fixed when the shader was loaded.
    const auto relief = RequireShader("Duskvane/ReliefLit");
    Graphics::Headless().SetShaderSupported("Duskvane/ReliefLit", false);
    EXPECT_FALSE(relief->IsSupported());
    EXPECT_FALSE(ShaderLibrary::IsUsable("Duskvane/ReliefLit"));
    EXPECT_TRUE(ShaderLibrary::IsUsable("Duskvane/Overlay"));
    Graphics::Headless().SetShaderSupported("Duskvane/ReliefLit", true);
    EXPECT_TRUE(relief->IsSupported());
}

TEST_F(ShaderLibraryTest, AnInvalidDescriptionWarnsOnceAndCountsAsMissing)
{
    TempFolder folder;
    // Two different faults: a queue of 9000 is above the limit of 5000, and the next file declares
    // a name that differs from its path.
    folder.Write("Shaders/Test/Broken.json", R"({"name": "Test/Broken", "renderQueue": 9000})");
    folder.Write("Shaders/Test/Misnamed.json", R"({"name": "Test/Other"})");
    folder.Write("Shaders/Test/Good.json",
                 R"({"name": "Test/Good", "properties": [{"name": "_A", "type": "float"}]})");
    ShaderLibrary::SetSource(std::make_shared<Resources>(folder.Path()));

    Log::Capture capture;
    EXPECT_EQ(ShaderLibrary::Find("Test/Broken"), nullptr);
    // The repeated lookup must miss again without a second warning: three failed lookups of two
    // names leave exactly two warnings.
    EXPECT_EQ(ShaderLibrary::Find("Test/Broken"), nullptr);
    EXPECT_EQ(ShaderLibrary::Find("Test/Misnamed"), nullptr);
    const auto good = ShaderLibrary::Find("Test/Good");
    ASSERT_NE(good, nullptr);
    // The description gives no queue, so this is the default.
    EXPECT_EQ(good->RenderQueue(), 2000);
    // A second lookup returns the same shader object, not a new one parsed from the file.
    EXPECT_EQ(ShaderLibrary::Find("Test/Good"), good);
    const auto warnings = capture.Texts(LogLevel::Warning);
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0],
              "[Render] shader description 'Shaders/Test/Broken' is invalid: $.renderQueue: the render "
              "queue must be a whole number 0..5000");
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the message open.
    EXPECT_EQ(warnings[1].rfind("[Render] shader description 'Shaders/Test/Misnamed' is invalid: $.name:", 0),
              0u);
}

TEST_F(ShaderLibraryTest, ADescriptionFileLargerThanTheLimitIsInvalid)
{
    // Valid descriptions padded with spaces: one just at the limit, one a byte over it.
    const auto padded = [](std::string json)
    {
        // Whitespace after a JSON value is allowed, so padding changes the size but not the
        // validity. The text is shorter than the limit, so resize lengthens it to exactly that
        // many bytes, and the extra space added for the second file makes it one too many.
        json.resize(ShaderLibrary::MaxDescriptionFileBytes, ' ');
        return json;
    };
    TempFolder folder;
    folder.Write("Shaders/Test/AtLimit.json", padded(R"({"name": "Test/AtLimit"})"));
    folder.Write("Shaders/Test/Over.json", padded(R"({"name": "Test/Over"})") + " ");
    ShaderLibrary::SetSource(std::make_shared<Resources>(folder.Path()));

    Log::Capture capture;
    EXPECT_NE(ShaderLibrary::Find("Test/AtLimit"), nullptr);
    EXPECT_EQ(ShaderLibrary::Find("Test/Over"), nullptr);
    EXPECT_EQ(ShaderLibrary::Find("Test/Over"), nullptr);
    // Comparing the whole list proves that the file at the limit logged nothing and that the two
    // lookups of the larger one warned once. The 1048576 in the text is 1024 * 1024.
    EXPECT_EQ(capture.Texts(LogLevel::Warning),
              std::vector<std::string>{"[Render] shader description 'Shaders/Test/Over' is invalid: the file is "
                                       "larger than 1048576 bytes"});
}

TEST(ShaderDescription, ReportsEveryProblemWithItsPath)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // Each error starts with the JSON path of the fault, with array positions counted from 0.
    // Parsing goes on after a fault and joins the messages with "; " in document order: for the
    // keywords "K", "K", 3 the duplicate at [1] comes first, then the number at [2].
    const Case cases[] = {
        {"[1]", "$: a shader description must be a JSON object"},
        {"{", "$: not valid JSON"},
        {"{}", "$.name: a shader needs a non-empty name"},
        {R"({"name": "A", "properties": [{"name": "_X", "type": "float", "default": "1"}]})",
         "$.properties[0].default: a float default must be a finite number"},
        {R"({"name": "A", "properties": [{"name": "_X", "type": "matrix"}]})",
         "$.properties[0].type: type must be \"float\", \"color\", \"vector\" or \"texture\""},
        {R"({"name": "A", "properties": [{"name": "_X", "type": "color", "default": [1, 2]}, {"name": "_X", "type": "float"}]})",
         "$.properties[0].default: a colour or vector default must be an array of 4 numbers; "
         "$.properties[1].name: "
         "property '_X' is declared twice"},
        {R"({"name": "A", "keywords": ["K", "K", 3]})",
         "$.keywords[1]: keyword 'K' is listed twice; $.keywords[2]: a keyword must be a non-empty string"},
        {R"({"name": "A", "tags": {"RenderType": 1}})", "$.tags.RenderType: a tag value must be a string"},
        // Finite as doubles, but a float would hold infinity.
        {R"({"name": "A", "properties": [{"name": "_X", "type": "float", "default": 1e300}]})",
         "$.properties[0].default: 1e+300 is out of range"},
        {R"({"name": "A", "properties": [{"name": "_V", "type": "vector", "default": [0, 0, -1e39, 0]}]})",
         "$.properties[0].default[2]: -1e+39 is out of range"},
        {R"({"name": "A", "properties": [{"name": "_T", "type": "texture", "default": "pink"}]})",
         "$.properties[0].default: a texture default must be \"white\", \"black\", \"gray\" or \"bump\""},
    };
    for (const Case& c : cases)
    {
        ShaderDescription out;
        // A marker value: a failed parse must leave the caller's description as it was, not partly
        // filled in.
        out.Name = "untouched";
        std::string error;
        EXPECT_FALSE(ShaderDescription::TryParse(c.json, out, error)) << c.json;
        // The full text is compared, so a missing, extra or reordered problem fails the case.
        EXPECT_EQ(error, c.error) << c.json;
        EXPECT_EQ(out.Name, "untouched");
    }
}

} // namespace
} // namespace Duskvane::Tests
