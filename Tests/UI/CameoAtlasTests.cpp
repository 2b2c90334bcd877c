// The cameo atlas: its index's checks, bad entries counted and skipped, lookups with the side
// falling back to the neutral portrait, the packed atlas read back, and its material.

#include "UI/CameoAtlas.h"

#include "Contracts/Catalog.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector4;
using UI::CameoAtlas;
using UI::CameoTeam;

// Wraps the given entries in an index object. The default head gives a 512 by 256 image, the
// divisors behind the expected coordinates below. Passing another head replaces all three fields,
// so a size left out of it has to come from the texture size given to FromJson.
std::string Index(const std::string& entries,
                  const std::string& head = R"("version": 1, "width": 512, "height": 256)")
{
    return "{" + head + R"(, "cameos": [)" + entries + "]}";
}

// FromJson returns an atlas even for unusable input and keeps the reason in Problem, so callers
// test that or Available rather than a null pointer.
TEST(CameoAtlasParseTest, AnUnusableIndexNamesItsProblem)
{
    // A valid entry, so the rows that use it can fail only through their head.
    const std::string one = R"({"id": "skimmer", "x": 0, "y": 0, "w": 8, "h": 8})";
    struct Row
    {
        std::string Json;
        int32_t TextureSize;
        std::string Problem;
    };
    // A "cameos" of the wrong type is a parse failure, while an array as root, a missing list or
    // an empty list all count as listing no cameos. The width row passes a texture size of 0 as
    // well, since a real texture would supply the size. In the last row an empty id, a null and a
    // zero width leave nothing to keep.
    const std::array<Row, 9> table{{
        {"", 512, "empty cameos.json"},
        {"{ nope", 512, "cameos.json does not parse ("},
        {R"({"cameos": 5})", 512, "cameos.json does not parse ("},
        {"[1, 2]", 512, "cameos.json lists no cameos"},
        {R"({"version": 1})", 512, "cameos.json lists no cameos"},
        {Index(""), 512, "cameos.json lists no cameos"},
        {Index(one, R"("version": 2)"), 512, "cameos.json version 2 is newer than this reader"},
        {Index(one, R"("width": 0)"), 0, "no atlas size"},
        {Index(R"({"id": "", "w": 8, "h": 8}, null, {"id": "a", "w": 0, "h": 8})"), 512,
         "cameos.json has no valid entries"},
    }};
    for (const Row& row : table)
    {
        const auto atlas = CameoAtlas::FromJson(row.Json, row.TextureSize, row.TextureSize);
        // Stops the test here on a missing problem, because the next line dereferences the
        // optional.
        ASSERT_TRUE(atlas->Problem().has_value()) << row.Json;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The parse rows end at the opening bracket and leave the parser's own detail
        // unchecked.
        EXPECT_EQ(atlas->Problem()->rfind(row.Problem, 0), 0u) << *atlas->Problem();
        EXPECT_FALSE(atlas->Available());
        EXPECT_FALSE(atlas->Contains("skimmer", CameoTeam::Neutral));
    }
}

// One bad entry doesn't make the index unusable: Problem stays empty as long as something valid
// remains. Two entries survive here, "edge" (500 + 12 = 512) and "capital". The seven others are
// dropped for 513 > 512, 250 + 7 = 257 > 256, a negative x, an unknown team, a null, an empty id
// and a zero height.
TEST(CameoAtlasParseTest, BadEntriesAreCountedAndSkipped)
{
    // Missing width: the texture's 512 pixels serve; x + w may reach the edge but not pass it.
    const std::string entries = R"({"id": "edge", "x": 500, "y": 0, "w": 12, "h": 4},
        {"id": "past", "x": 500, "y": 0, "w": 13, "h": 4},
        {"id": "low", "x": 0, "y": 250, "w": 4, "h": 7},
        {"id": "neg", "x": -1, "y": 0, "w": 4, "h": 4},
        {"id": "capital", "team": "Teal", "x": 0, "y": 0, "w": 4, "h": 4},
        {"id": "blue", "team": "blue", "x": 0, "y": 0, "w": 4, "h": 4},
        null,
        {"id": "", "x": 0, "y": 0, "w": 4, "h": 4},
        {"id": "flat", "x": 0, "y": 0, "w": 4, "h": 0})";
    // The index's own height of 256 wins over the texture's 1024. With 1024 the entry "low" would
    // fit and both counts would change.
    const auto atlas = CameoAtlas::FromJson(Index(entries, R"("height": 256)"), 512, 1024);
    EXPECT_FALSE(atlas->Problem().has_value());
    EXPECT_EQ(atlas->Count(), 2);
    EXPECT_EQ(atlas->Skipped(), 7);
    EXPECT_TRUE(atlas->Contains("edge", CameoTeam::Neutral));
    EXPECT_FALSE(atlas->Contains("past", CameoTeam::Neutral));
    EXPECT_TRUE(atlas->Contains("capital", CameoTeam::Teal));
    // An unknown team drops the entry; it is not filed under Neutral.
    EXPECT_FALSE(atlas->Contains("blue", CameoTeam::Neutral));
    // Without a texture the index alone is never usable.
    EXPECT_FALSE(atlas->Available());
}

TEST(CameoAtlasParseTest, RectanglesAreInTextureCoordinatesWithVUpwards)
{
    // No texture size is needed, as the index states both dimensions.
    const auto atlas = CameoAtlas::FromJson(
        Index(
            R"({"id": "top", "x": 64, "y": 0, "w": 32, "h": 64}, {"id": "top", "x": 128, "y": 64, "w": 64, "h": 64})"),
        0, 0);
    // A repeated id and side counts again and the later rectangle wins.
    EXPECT_EQ(atlas->Count(), 2);
    Vector4 rect;
    ASSERT_TRUE(atlas->TryGetUvRect("top", CameoTeam::Neutral, rect));
    EXPECT_FLOAT_EQ(rect.x, 0.25f);
    EXPECT_FLOAT_EQ(rect.y, 1.0f - 128.0f / 256.0f);
    EXPECT_FLOAT_EQ(rect.z, 0.125f);
    EXPECT_FLOAT_EQ(rect.w, 0.25f);

    const auto first =
        CameoAtlas::FromJson(Index(R"({"id": "top", "x": 0, "y": 0, "w": 32, "h": 64})"), 0, 0);
    ASSERT_TRUE(first->TryGetUvRect("top", CameoTeam::Neutral, rect));
    // An entry on the image's top edge reaches v = 1.
    EXPECT_FLOAT_EQ(rect.y, 0.75f);
    // y is 1 - 64 / 256 = 0.75 and the height 0.25, which together reach exactly 1.
    EXPECT_FLOAT_EQ(rect.y + rect.w, 1.0f);
}

// A lookup tries the requested side first and then the neutral portrait. It never goes the other
// way or across: "bulwark" exists only for Teal, so Rust and Neutral both miss.
TEST(CameoAtlasParseTest, LookupsIgnoreCaseAndFallBackFromASideToNeutral)
{
    const auto atlas = CameoAtlas::FromJson(Index(R"({"id": "Skimmer", "x": 0, "y": 0, "w": 8, "h": 8},
        {"id": "lancer", "team": "teal", "x": 8, "y": 0, "w": 8, "h": 8},
        {"id": "lancer", "team": "RUST", "x": 16, "y": 0, "w": 8, "h": 8},
        {"id": "bulwark", "team": "teal", "x": 24, "y": 0, "w": 8, "h": 8})"),
                                            0, 0);
    struct Row
    {
        std::string_view Id;
        CameoTeam Team;
        float X; // the found rectangle's x, or -1 for none
    };
    // A team value outside the enum, such as 7, still finds the neutral portrait. "skimmers"
    // misses because the whole id must match, not just its beginning.
    const std::array<Row, 11> table{{
        {"skimmer", CameoTeam::Neutral, 0.0f},
        {"SKIMMER", CameoTeam::Teal, 0.0f},
        {"sKiMmEr", CameoTeam::Rust, 0.0f},
        {"skimmer", static_cast<CameoTeam>(7), 0.0f},
        {"LANCER", CameoTeam::Teal, 8.0f / 512.0f},
        {"lancer", CameoTeam::Rust, 16.0f / 512.0f},
        {"lancer", CameoTeam::Neutral, -1.0f},
        {"bulwark", CameoTeam::Rust, -1.0f},
        {"bulwark", CameoTeam::Neutral, -1.0f},
        {"", CameoTeam::Neutral, -1.0f},
        {"skimmers", CameoTeam::Neutral, -1.0f},
    }};
    for (const Row& row : table)
    {
        // Filled with nines so that a miss has to overwrite it: the output is zeroed on failure,
        // not left as it was.
        Vector4 rect{9.0f, 9.0f, 9.0f, 9.0f};
        const bool found = atlas->TryGetUvRect(row.Id, row.Team, rect);
        // Zero is a real position, the one "Skimmer" has, so only a negative X stands for a miss.
        EXPECT_EQ(found, row.X >= 0.0f) << row.Id << " " << static_cast<int>(row.Team);
        if (found)
        {
            EXPECT_FLOAT_EQ(rect.x, row.X) << row.Id;
        }
        else
        {
            EXPECT_EQ(rect, (Vector4{0.0f, 0.0f, 0.0f, 0.0f})) << row.Id;
        }
    }
}

TEST(CameoAtlasParseTest, TeamNamesParseInAnyCase)
{
    // Starts away from Neutral, so the first check proves that an empty name is accepted and
    // written as Neutral.
    CameoTeam team = CameoTeam::Rust;
    EXPECT_TRUE(CameoAtlas::TryTeam("", team));
    EXPECT_EQ(team, CameoTeam::Neutral);
    EXPECT_TRUE(CameoAtlas::TryTeam("NeUtRaL", team));
    EXPECT_EQ(team, CameoTeam::Neutral);
    EXPECT_TRUE(CameoAtlas::TryTeam("TEAL", team));
    EXPECT_EQ(team, CameoTeam::Teal);
    EXPECT_TRUE(CameoAtlas::TryTeam("rust", team));
    EXPECT_EQ(team, CameoTeam::Rust);
    EXPECT_FALSE(CameoAtlas::TryTeam("blue", team));
    // Only case is forgiven: a trailing space makes the name unknown.
    EXPECT_FALSE(CameoAtlas::TryTeam("teal ", team));
}

// The shared atlas and its material outlive a single call, so each test drops them before and
// after. Otherwise the result of one resource root would leak into a test that uses another.
class CameoAtlasSharedTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        CameoAtlas::ResetShared();
    }
    void TearDown() override
    {
        CameoAtlas::ResetShared();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
        RenderTest::TearDown();
    }
    Platform::Log::Capture log;
};

TEST_F(CameoAtlasSharedTest, ThePackedAtlasHasEveryEntityTypeForEverySideAndItsMaterial)
{
    // The root has to be set before the first Shared call, which loads from it and keeps the
    // outcome.
    Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
    CameoAtlas& atlas = CameoAtlas::Shared();
    ASSERT_FALSE(atlas.Problem().has_value()) << *atlas.Problem();
    ASSERT_TRUE(atlas.Available());
    EXPECT_EQ(atlas.Skipped(), 0);
    EXPECT_EQ(&CameoAtlas::Shared(), &atlas);
    // Covers the entity values 0 to 12. Since a side falls back to the neutral portrait, a missing
    // side of its own would still be found here.
    for (int t = 0; t < 13; ++t)
    {
        std::string id(Catalog::DisplayName(static_cast<EntityType>(t)));
        for (char& c : id)
        {
            // The cast to unsigned char matters because tolower is undefined for negative values
            // other than EOF, and plain char may be signed.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        for (const CameoTeam team : {CameoTeam::Neutral, CameoTeam::Teal, CameoTeam::Rust})
        {
            Vector4 rect;
            EXPECT_TRUE(atlas.TryGetUvRect(id, team, rect)) << id;
            EXPECT_GT(rect.z, 0.0f);
        }
    }
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());

    Platform::Material* material = CameoAtlas::SharedMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Name(), "Duskvane.UI.Cameo");
    EXPECT_EQ(material->RenderQueue(), 2000);
    // The material must sample the very texture that the rectangles were computed for.
    EXPECT_EQ(material->GetTexture(CameoAtlas::CameoMapId), atlas.Texture());
    EXPECT_EQ(CameoAtlas::SharedMaterial(), material);
}

TEST_F(CameoAtlasSharedTest, WithoutThePackedFilesTheAtlasStaysUnavailableWithOneLine)
{
    Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Tests/NoSuchFolder");
    CameoAtlas& atlas = CameoAtlas::Shared();
    EXPECT_FALSE(atlas.Available());
    EXPECT_EQ(atlas.Problem(), std::optional<std::string>("Resources/UiCameos/cameos.png/.json not found"));
    EXPECT_EQ(CameoAtlas::SharedMaterial(), nullptr);
    // A repeated call must not log again, which the single line expected below checks.
    CameoAtlas::Shared();
    const auto lines = log.Texts(Platform::LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "[Duskvane.UI] Cameo atlas unavailable (Resources/UiCameos/cameos.png/.json not found); "
              "cameo keys show glyphs instead.");
}

TEST_F(CameoAtlasSharedTest, WithoutTheShaderThereIsNoMaterialAndOneWarning)
{
    Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
    // With the packed files present, the shader is the only thing lacking. It has to go before the
    // first SharedMaterial call, since a material already built is handed out again.
    Platform::ShaderLibrary::Remove(CameoAtlas::ShaderName);
    // Asking twice shows that the failure is remembered: both calls return null, but only one
    // warning is logged.
    EXPECT_EQ(CameoAtlas::SharedMaterial(), nullptr);
    EXPECT_EQ(CameoAtlas::SharedMaterial(), nullptr);
    const auto lines = log.Texts(Platform::LogLevel::Warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "[Duskvane.UI] Shader 'Duskvane/UiCameo' is not available in this build; cameo keys show "
              "glyphs.");
}

} // namespace
} // namespace Duskvane::Tests
