/*
 * Builds the shaders described by the .json files of the source tree on the desktop backend, then
 * checks how that backend reports sources it cannot build. The first two tests take their names
 * from a directory walk, so a newly added description is covered without editing them, but
 * ShaderLibrary must already know each name. The last test swaps in a backend that reads from a
 * temporary folder, which keeps its broken sources apart from the real ones.
 */
#include "DesktopTestSupport.h"

#include "Platform/Render/Shader.h"
#include "Platform/Services/Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Duskvane::Tests
{
namespace
{

using Platform::Log;
using Platform::LogLevel;

using GlShaderTest = DesktopTest;

// A description that does not parse is reported as a non-fatal failure and left out, so the others
// are still tested. The order of the names is whatever the directory iterator yields.
std::vector<std::string> EveryShaderName()
{
    std::vector<std::string> names;
    const std::filesystem::path root = std::filesystem::path(DUSKVANE_SOURCE_DIR) / "Resources" / "Shaders";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (entry.path().extension() != ".json")
        {
            continue;
        }
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        Platform::ShaderDescription description;
        std::string error;
        if (Platform::ShaderDescription::TryParse(text.str(), description, error))
        {
            names.push_back(description.Name);
        }
        else
        {
            ADD_FAILURE() << entry.path() << ": " << error;
        }
    }
    return names;
}

TEST_F(GlShaderTest, EveryShaderOfTheProgramCompilesAndLinksOnTheCoreProfile)
{
    const std::vector<std::string> names = EveryShaderName();
    // A walk that found nothing would let the loop below pass without testing anything, hence the
    // lower bound.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names)
    {
        std::string error;
        EXPECT_TRUE(backend->CompileShader(name, error)) << name << ": " << error;
        const auto shader = Platform::ShaderLibrary::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_TRUE(shader->IsSupported()) << name;
    }
}

TEST_F(GlShaderTest, EveryKeywordOfEveryShaderCompiles)
{
    for (const std::string& name : EveryShaderName())
    {
        const auto shader = Platform::ShaderLibrary::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        Platform::Material material(shader);
        for (const std::string& keyword : shader->Keywords())
        {
            // The keywords are all enabled on the same material before its single draw, so they
            // are compiled together and not one at a time.
            material.EnableKeyword(keyword);
        }
        // A fresh capture for each shader ties an error to the name printed with it. It has to be
        // alive through both the draw and EndFrame.
        Log::Capture capture;
        Draw(material, Quad());
        Platform::Graphics::EndFrame();
        EXPECT_TRUE(capture.Texts(LogLevel::Error).empty()) << name;
    }
}

// Sources written into a folder of the test's own: one that does not compile, one missing.
class BrokenShaderTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it is tested again here
        // before the backend is replaced.
        if (IsSkipped())
        {
            return;
        }
        folder = std::filesystem::temp_directory_path() /
                 ("dv-glsl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder / "Shaders" / "GLSL" / "Test");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the backend reads it. Only the vertex branch uses the unknown identifier, whose name the
        // test later looks for in the log.
        std::ofstream(folder / "Shaders" / "GLSL" / "Test" / "Broken.glsl")
            << "#ifdef DV_VERTEX_STAGE\nvoid main() { gl_Position = vec4(undeclared, 1.0); }\n#else\n"
               "void main() { dv_Target = vec4(1.0); }\n#endif\n";
        std::ofstream(folder / "Shaders" / "GLSL" / "Test" / "Includes.glsl") << "#include \"Include/Nowhere\"\n";
        // Graphics holds a plain pointer, so the old backend is detached before the assignment
        // below destroys it.
        Platform::Graphics::SetBackend(nullptr);
        backend = std::make_unique<Platform::GlRenderBackend>(std::make_shared<Platform::Resources>(folder));
        Platform::Graphics::SetBackend(backend.get());
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. The error_code overload keeps a failed removal
        // from throwing.
        DesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
};

TEST_F(BrokenShaderTest, ASourceThatFailsIsUnsupportedAndLoggedOnceWithTheDriversMessage)
{
    struct Case
    {
        const char* name;
        // Text that the logged error must contain, besides the quoted shader name.
        const char* reason;
    };
    // Three ways to fail: a compile error, a file that SetUp did not write, and an include that
    // cannot be resolved.
    for (const Case& c : {Case{"Test/Broken", "undeclared"}, Case{"Test/Missing", "no GLSL source 'Shaders/GLSL/Test/Missing'"},
                          Case{"Test/Includes", "Include/Nowhere"}})
    {
        Platform::ShaderDescription description;
        description.Name = c.name;
        const auto shader = Platform::Shader::Create(description);
        Log::Capture capture;
        // Asked twice on purpose: the second call must give the same answer without logging again.
        EXPECT_FALSE(backend->SupportsShader(*shader)) << c.name;
        EXPECT_FALSE(backend->SupportsShader(*shader)) << c.name;
        // Drawing with it draws nothing and says nothing more.
        Platform::Material material(shader);
        Draw(material, Quad());
        Platform::Graphics::EndFrame();
        EXPECT_EQ(backend->IssuedDrawCalls(), 0) << c.name;
        // The count spans both queries and the draw, so one error in total proves that the failure
        // is remembered.
        const auto errors = capture.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(std::string("'") + c.name + "'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

} // namespace
} // namespace Duskvane::Tests
