// The rally flag mesh: its zones repainted over the effect kit's bake (the skin in ceramic, the
// cloth in the player's colour) and the one warning of a missing or unreadable flag.

#include "Presentation/BoardPresenter.h"

#include "Pieces/PieceTestSupport.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Services/Log.h"
#include "Presentation/Effects/FxKit.h"
#include "Presentation/Palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::LogLevel;
using Presentation::BoardPresenter;
using Presentation::FxKit;
using Presentation::Palette;

// Writes a small mesh file by hand, loads it through LoadRallyMesh and compares its vertex colours
// with the palette, then checks what is logged when no mesh can be loaded. DvmsOfZones turns zone
// and brightness pairs into the bytes of the file. The fixture points the resource root at a
// folder that starts without a flag, so a test writes just what the loader shall find. Whether the
// warning was given is static state of BoardPresenter that outlives a test, so the fixture clears
// it before and after.
struct ZoneVertex
{
    float zone;
    float brightness;
};

// A Dvms file of triangles whose vertices carry (zone code, brightness) in their first texture
// coordinate, as the effect meshes do.
std::string DvmsOfZones(const std::vector<ZoneVertex>& vertices)
{
    std::string out = "DVMS";
    const auto put = [&out](const void* data, std::size_t size)
    { out.append(static_cast<const char*>(data), size); };
    const auto n = static_cast<int32_t>(vertices.size());
    // The last two numbers are the vertex and index counts. They are equal because no vertex is
    // shared: six vertices give six indices and two triangles.
    const int32_t header[3] = {1, n, n};
    put(header, sizeof header);
    for (int32_t i = 0; i < n; ++i)
    {
        // Every three vertices form a right triangle with legs of 0.001, and each triangle lies
        // 0.001 further along z. Vertex 4 lands at (0.001, 0, 0.001), so no two vertices share a
        // place.
        const float p[3] = {i % 3 == 1 ? 0.001f : 0.0f, i % 3 == 2 ? 0.001f : 0.0f,
                            0.001f * static_cast<float>(i / 3)};
        put(p, sizeof p);
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const float normal[3] = {0.0f, 0.0f, 1.0f};
        put(normal, sizeof normal);
    }
    for (const ZoneVertex& v : vertices)
    {
        const float uv[2] = {v.zone, v.brightness};
        put(uv, sizeof uv);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
    {
        put(&i, sizeof i);
    }
    return out;
}

class RallyFlagMeshTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Platform::Resources::SetDefaultRoot(folder.Path());
        BoardPresenter::ForgetRallyWarning();
    }
    void TearDown() override
    {
        BoardPresenter::ForgetRallyWarning();
        RenderTest::TearDown();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    TempFolder folder;
};

TEST_F(RallyFlagMeshTest, SkinTakesCeramicAndClothThePlayersColourOverTheBake)
{
    // Covers the four zones, the cloth at two brightness values, and a last vertex whose
    // brightness lies above the valid range.
    const std::vector<ZoneVertex> vertices{
        {0.0f, 0.5f}, {1.0f, 0.8f}, {2.0f, 0.6f}, {3.0f, 0.5f}, {3.0f, 1.0f}, {0.0f, 1.7f},
    };
    folder.Write("Fx/fx_rally_flag.bytes", DvmsOfZones(vertices));
    for (const bool linear : {false, true})
    {
        SCOPED_TRACE(linear);
        std::unique_ptr<Platform::Mesh> mesh = BoardPresenter::LoadRallyMesh(linear);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ("Duskvane.RallyFlag", mesh->Name());
        // The colour is shaded first and converted for the colour space afterwards; the other
        // order would give different values in the linear case.
        const auto vertex = [linear](Platform::Color c, float b)
        { return Palette::Vertex(Palette::Scale(c, b), linear, 1.0f); };
        const std::vector<Platform::Color32> expected{
            vertex(Palette::Ceramic, 0.5f),
            vertex(FxKit::ZoneDark, 0.8f),                 // the dark zone keeps its bake
            Palette::Vertex(FxKit::ZoneHot, linear, 1.0f), // hot parts glow unshaded
            vertex(Palette::Team(Side::Player), 0.5f),
            vertex(Palette::Team(Side::Player), 1.0f),
            vertex(Palette::Ceramic, 1.0f), // a brightness above 1 counts as 1
        };
        const auto colors = mesh->Colors();
        // The sizes must match before the loop indexes both lists.
        ASSERT_EQ(expected.size(), colors.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(expected[i], colors[i]) << "vertex " << i;
        }
        // Vertex 3 is cloth at brightness 0.5; this shows the two teams' colours really differ, so
        // the match above is not a coincidence.
        EXPECT_NE(vertex(Palette::Team(Side::Opponent), 0.5f), colors[3]);
    }
    EXPECT_NE(BoardPresenter::LoadRallyMesh(false)->Colors()[0],
              BoardPresenter::LoadRallyMesh(true)->Colors()[0])
        << "the colour space of the look is honoured";
}

TEST_F(RallyFlagMeshTest, OnlyTheFirstFailureOfTheProcessIsLogged)
{
    Platform::Log::Capture capture;
    EXPECT_EQ(nullptr, BoardPresenter::LoadRallyMesh(false));
    // The second failure has another cause, a file that is there but cannot be read, and still
    // adds no warning.
    folder.Write("Fx/fx_rally_flag.bytes", "DVMS broken");
    EXPECT_EQ(nullptr, BoardPresenter::LoadRallyMesh(false));
    const std::vector<std::string> warnings = capture.Texts(LogLevel::Warning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("[Duskvane.Presentation] Resources/Fx/fx_rally_flag.bytes is missing; rally flags stay off",
              warnings[0]);
    EXPECT_TRUE(BoardPresenter::RallyWarned());

    // With the flag cleared the next failure is logged again, now with the text for an unreadable
    // file.
    BoardPresenter::ForgetRallyWarning();
    EXPECT_EQ(nullptr, BoardPresenter::LoadRallyMesh(false));
    ASSERT_EQ(2u, capture.Texts(LogLevel::Warning).size());
    // Searching backwards from position 0 finds the text only at the very start, so this tests a
    // prefix and leaves the reason in the brackets open.
    EXPECT_EQ(0u, capture.Texts(LogLevel::Warning)[1].rfind(
                      "[Duskvane.Presentation] Resources/Fx/fx_rally_flag.bytes is unreadable (", 0));
}

} // namespace
} // namespace Duskvane::Tests
